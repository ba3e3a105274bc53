// Socket address records: constructors, tests, text forms, local paths and
// name resolution.

#include "dante/platform_shared/aud_sockaddr.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the address in network byte order, the form the record functions take, so the tests can
// compare values without swapping. inet_addr also accepts short forms such as "10.1".
uint32_t ipv4(const char *text)
{
    return inet_addr(text);
}

// The size argument is the limit passed to aud_sockaddr_to_string, not the size of the local
// buffer, so it must not exceed 128. The status is dropped and the text is read up to its
// terminator, so tests expecting an empty result rely on a terminator being written.
QByteArray toString(const aud_sockaddr_t &address, size_t size = 64)
{
    char text[128];
    aud_sockaddr_to_string(&address, text, size);
    return QByteArray(text);
}

} // namespace

// QtTest runs each private slot as a separate test, and a slot ending in _data supplies the rows
// for the slot it is named after. The records are local to each test, so the slots share no state
// and do not depend on their order.
class TestDanteSockaddr : public QObject
{
    Q_OBJECT

private slots:
    void recordLayout();
    void initFromText_data();
    void initFromText();
    void otherFamiliesLeaveTheRecordAlone();
    void constructors();
    void queries();
    void equality();
    void ntoa_data();
    void ntoa();
    void toStringForms();
    void uniquePath();
    void unixPaths();
    void hostName();
    void resolution();
};

void TestDanteSockaddr::recordLayout()
{
    QCOMPARE(sizeof(aud_sockaddr_t), size_t(108));
    aud_sockaddr_t address;
    // Filling the record with a non-zero pattern first shows that the constructor also writes the
    // bytes behind the address; leftovers would appear as ee.
    memset(&address, 0xee, sizeof address);
    QCOMPARE(aud_sockaddr_init_inet(&address, ipv4("192.168.0.10"), 4440), AUD_SUCCESS);
    const QByteArray bytes(reinterpret_cast<const char *>(&address), sizeof address);
    // Byte by byte: 10 is the length 16, 02 the family, 1158 the port 4440 in network order, and
    // c0a8000a is 192.168.0.10. The remaining 108 - 8 = 100 bytes must be zero.
    QCOMPARE(bytes.left(8).toHex(), QByteArray("10021158c0a8000a"));
    QCOMPARE(bytes.mid(8), QByteArray(100, '\0'));

    QCOMPARE(aud_sockaddr_init_unix(&address, "/tmp/arcp"), AUD_SUCCESS);
    // The length counts the two leading bytes, the 9 characters of the path and its terminator, so
    // 12 here.
    QCOMPARE(int(address.sa.len), 9 + 3);
    QCOMPARE(int(address.sa.family), int(AUD_AF_UNIX));
    // The path starts at offset 2, directly after the length and family bytes, and is read up to
    // its terminator.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&address) + 2), QByteArray("/tmp/arcp"));
}

void TestDanteSockaddr::initFromText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("host");
    QTest::newRow("dotted") << QByteArray("10.0.0.1") << 0 << QByteArray("10.0.0.1");
    // In the a.b form the last number fills the remaining 24 bits, so 10.1 becomes 10.0.0.1.
    QTest::newRow("short form a.b") << QByteArray("10.1") << 0 << QByteArray("10.0.0.1");
    QTest::newRow("out of range") << QByteArray("10.0.0.300") << 3 << QByteArray("");
    QTest::newRow("not an address") << QByteArray("host") << 3 << QByteArray("");
}

// Runs once per row. The 0x55 fill makes a failed call prove that it clears the record; on success
// the port is checked as well as the host text.
void TestDanteSockaddr::initFromText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, result);
    aud_sockaddr_t address;
    memset(&address, 0x55, sizeof address);
    QCOMPARE(aud_sockaddr_init(&address, AUD_AF_INET, text.constData(), 4440), result);
    char host[32];
    aud_sockaddr_host_str(&address, host, sizeof host);
    // QTEST compares with the "host" column of the current row; a cleared record must give an
    // empty host text.
    QTEST(QByteArray(host), "host");
    if (result != 0) {
        // Left cleared.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&address), sizeof address), QByteArray(108, '\0'));
    } else {
        QCOMPARE(aud_sockaddr_port(&address), uint16_t(4440));
    }
}

// A family that is refused must leave the record as it was, unlike bad address text, which clears
// it. An unspecified family counts as an invalid parameter, while a family without support, such
// as 10 (AF_INET6 on Linux), gives the not-supported code.
void TestDanteSockaddr::otherFamiliesLeaveTheRecordAlone()
{
    aud_sockaddr_t address;
    memset(&address, 0x55, sizeof address);
    const aud_sockaddr_t before = address;
    QCOMPARE(aud_sockaddr_init(&address, 10, "10.0.0.1", 1), AUD_ERR_NOTSUPPORTED);
    QCOMPARE(memcmp(&address, &before, sizeof address), 0);
    QCOMPARE(aud_sockaddr_init(&address, AUD_AF_UNSPEC, "10.0.0.1", 1), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_sockaddr_init_unspec(&address, AUD_AF_UNSPEC, 1), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_sockaddr_init_unspec(&address, AUD_AF_UNIX, 1), AUD_ERR_NOTSUPPORTED);
    QCOMPARE(aud_sockaddr_init_loopback(&address, AUD_AF_UNIX, 1), AUD_ERR_NOTSUPPORTED);
    // One comparison against the snapshot covers all the refused calls above, because none of them
    // may write.
    QCOMPARE(memcmp(&address, &before, sizeof address), 0);
    // The null constructor touches nothing but the family.
    aud_sockaddr_init_null(&address);
    QCOMPARE(int(address.sa.family), 0);
    // The length byte keeps the old fill, so it means nothing in a null record; code has to look
    // at the family first.
    QCOMPARE(int(address.sa.len), 0x55);
}

void TestDanteSockaddr::constructors()
{
    aud_sockaddr_t address;
    QCOMPARE(aud_sockaddr_init_unspec(&address, AUD_AF_INET, 9875), AUD_SUCCESS);
    QVERIFY(aud_sockaddr_is_zero_addr(&address));
    QCOMPARE(aud_sockaddr_port(&address), uint16_t(9875));
    // The plain port accessor returns host order; this one returns the port as it is stored, in
    // network order.
    QCOMPARE(aud_sockaddr_port_netorder(&address), htons(9875));

    QCOMPARE(aud_sockaddr_init_loopback(&address, AUD_AF_INET, 8900), AUD_SUCCESS);
    QVERIFY(aud_sockaddr_is_loopback(&address));
    const uint32_t group = ipv4("239.255.255.255");
    // The address is passed by pointer and in network order; a null pointer is refused.
    QCOMPARE(aud_sockaddr_init_inaddr(&address, &group, 9875), AUD_SUCCESS);
    QVERIFY(aud_sockaddr_is_multicast(&address));
    QCOMPARE(aud_sockaddr_init_inaddr(&address, nullptr, 1), AUD_ERR_INVALIDPARAMETER);

    // On Linux a system sockaddr_in has a 16-bit family and no length byte, so it cannot simply be
    // copied into the record. The text below shows that the conversion supplies the length 16.
    struct sockaddr_in system;
    memset(&system, 0, sizeof system);
    system.sin_family = AF_INET;
    system.sin_port = htons(4440);
    system.sin_addr.s_addr = ipv4("10.1.2.3");
    QCOMPARE(aud_sockaddr_init_struct_sockaddr(&address, reinterpret_cast<struct sockaddr *>(&system)), AUD_SUCCESS);
    QCOMPARE(toString(address), QByteArray("10.1.2.3:4440 (len=16)"));

    QCOMPARE(aud_sockaddr_set_port(&address, 1234), AUD_SUCCESS);
    QCOMPARE(aud_sockaddr_port(&address), uint16_t(1234));
    aud_sockaddr_t local;
    QCOMPARE(aud_sockaddr_init_unix(&local, "/tmp/arcp"), AUD_SUCCESS);
    const aud_sockaddr_t before = local;
    // A local record has no port: setting one fails without changing a byte, and reading one gives
    // 0.
    QCOMPARE(aud_sockaddr_set_port(&local, 1), AUD_ERR_AFNOSUPPORT);
    QCOMPARE(memcmp(&local, &before, sizeof local), 0);
    QCOMPARE(aud_sockaddr_port(&local), uint16_t(0));
    QVERIFY(!aud_sockaddr_unix_path(&address));
    QCOMPARE(QByteArray(aud_sockaddr_unix_path(&local)), QByteArray("/tmp/arcp"));
}

void TestDanteSockaddr::queries()
{
    aud_sockaddr_t address;
    aud_sockaddr_init_inet(&address, ipv4("127.0.0.2"), 1);
    QVERIFY(!aud_sockaddr_is_loopback(&address)); // 127.0.0.1 exactly, not the whole 127/8
    QVERIFY(!aud_sockaddr_is_local(&address));
    aud_sockaddr_init_inet(&address, ipv4("127.0.0.1"), 1);
    QVERIFY(aud_sockaddr_is_local(&address));
    aud_sockaddr_t local;
    aud_sockaddr_init_unix(&local, "/tmp/anything");
    QVERIFY(aud_sockaddr_is_local(&local));
    QVERIFY(!aud_sockaddr_is_zero_addr(&local));
    aud_sockaddr_init_null(&local);
    // A null record counts as having a zero address, whereas the local record above does not.
    QVERIFY(aud_sockaddr_is_zero_addr(&local));

    QVERIFY(aud_inaddr_is_multicast(ipv4("224.0.0.0")));
    QVERIFY(aud_inaddr_is_multicast(ipv4("239.255.255.255")));
    QVERIFY(!aud_inaddr_is_multicast(ipv4("223.255.255.255")));
    QVERIFY(!aud_inaddr_is_multicast(ipv4("240.0.0.0")));
}

// Full equality includes the port, while address equality ignores it. The two forms also differ
// for local records: equal paths satisfy the first but not the second.
void TestDanteSockaddr::equality()
{
    aud_sockaddr_t a;
    aud_sockaddr_t b;
    aud_sockaddr_init_inet(&a, ipv4("10.0.0.1"), 4440);
    aud_sockaddr_init_inet(&b, ipv4("10.0.0.1"), 4441);
    QVERIFY(!aud_sockaddr_equal(&a, &b));
    QVERIFY(aud_sockaddr_addr_equal(&a, &b));
    aud_sockaddr_set_port(&b, 4440);
    QVERIFY(aud_sockaddr_equal(&a, &b));
    QVERIFY(!aud_sockaddr_equal(&a, nullptr));

    aud_sockaddr_t x;
    aud_sockaddr_t y;
    aud_sockaddr_init_unix(&x, "/tmp/arcp");
    aud_sockaddr_init_unix(&y, "/tmp/arcp");
    QVERIFY(aud_sockaddr_equal(&x, &y));
    QVERIFY(!aud_sockaddr_addr_equal(&x, &y));
    // Mixed families are tried in both orders, so the result cannot depend on which record comes
    // first.
    QVERIFY(!aud_sockaddr_equal(&x, &a));
    QVERIFY(!aud_sockaddr_equal(&a, &x));
    aud_sockaddr_init_null(&y);
    // A record without a family equals nothing, not even itself, so equality cannot be used to
    // find null records.
    QVERIFY(!aud_sockaddr_equal(&y, &y));
}

void TestDanteSockaddr::ntoa_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("no leading zeros") << QByteArray("10.0.0.1");
    QTest::newRow("three digits") << QByteArray("192.168.100.255");
    QTest::newRow("zero") << QByteArray("0.0.0.0");
    QTest::newRow("mixed") << QByteArray("1.20.199.9");
}

void TestDanteSockaddr::ntoa()
{
    QFETCH(QByteArray, address);
    // 16 bytes hold the longest dotted text, 15 characters, and its terminator.
    char text[16];
    QCOMPARE(aud_inet_ntoa(ipv4(address.constData()), text, sizeof text), text);
    QCOMPARE(QByteArray(text), address);
    uint32_t parsed = 0;
    QCOMPARE(aud_inet_aton(text, &parsed), AUD_SUCCESS);
    QCOMPARE(parsed, ipv4(address.constData()));
    char small[16] = "unchanged";
    QVERIFY(!aud_inet_ntoa(parsed, small, 15));
    QCOMPARE(QByteArray(small), QByteArray("unchanged"));
    QCOMPARE(aud_inet_aton("1.2.3.4.5", &parsed), AUD_ERR_INVALIDPARAMETER);
}

void TestDanteSockaddr::toStringForms()
{
    aud_sockaddr_t address;
    aud_sockaddr_init_loopback(&address, AUD_AF_INET, 8900);
    QCOMPARE(toString(address), QByteArray("127.0.0.1:8900 (len=16)"));
    QCOMPARE(toString(address, 18), QByteArray("127.0.0.1:8900 (l"));
    QCOMPARE(toString(address, 15), QByteArray("")); // no room for any dotted text
    aud_sockaddr_init_unix(&address, "/tmp/arcp");
    QCOMPARE(toString(address), QByteArray("/tmp/arcp"));
    QCOMPARE(toString(address, 5), QByteArray("/tmp"));
    aud_sockaddr_init_null(&address);
    QCOMPARE(toString(address), QByteArray(""));
}

void TestDanteSockaddr::uniquePath()
{
    // The generated path has 12 characters, so 13 bytes are the least that work.
    char small[12];
    QCOMPARE(aud_get_unique_unix_path(small, sizeof small), AUD_ERR_NOBUFS);
    char path[13];
    QCOMPARE(aud_get_unique_unix_path(path, sizeof path), AUD_SUCCESS);
    QCOMPARE(int(strlen(path)), 12);
    QVERIFY(QByteArray(path).startsWith("/tmp/s"));
    struct stat info;
    // The call creates a regular file under the name it returns, so the caller has to remove it.
    // The second path is requested while the first file still exists.
    QCOMPARE(stat(path, &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    char other[13];
    QCOMPARE(aud_get_unique_unix_path(other, sizeof other), AUD_SUCCESS);
    QVERIFY(strcmp(path, other) != 0);
    unlink(path);
    unlink(other);
}

void TestDanteSockaddr::unixPaths()
{
    aud_sockaddr_t address;
    // A null path asks for a generated one, hence the 12 characters plus 3 in the length and the
    // unlink afterwards.
    QCOMPARE(aud_sockaddr_init_unix(&address, nullptr), AUD_SUCCESS);
    QVERIFY(QByteArray(address.un.path).startsWith("/tmp/s"));
    QCOMPARE(int(address.sa.len), 12 + 3);
    unlink(address.un.path);

    // Relative paths go below the working directory.
    char directory[4096];
    QVERIFY(getcwd(directory, sizeof directory));
    const QByteArray cwd(directory);
    // The longest accepted path has 103 characters. The directory, a slash and the 4 letters of
    // "sock" must fit, so the check is skipped in a deep working directory.
    if (cwd.size() + 1 + 4 <= 103) {
        QCOMPARE(aud_sockaddr_init_unix(&address, "sock"), AUD_SUCCESS);
        QCOMPARE(QByteArray(address.un.path), cwd + "/sock");
    }
    const QByteArray longRelative(200, 'r');
    QCOMPARE(aud_sockaddr_init_unix(&address, longRelative.constData()), AUD_ERR_TRUNCATED);

    // The slash and 102 letters make exactly 103 characters, giving the length 103 + 3 = 106; one
    // letter more is refused.
    const QByteArray fits = "/" + QByteArray(102, 'p');
    QCOMPARE(aud_sockaddr_init_unix(&address, fits.constData()), AUD_SUCCESS);
    QCOMPARE(int(address.sa.len), 106);
    const QByteArray tooLong = "/" + QByteArray(103, 'p');
    QCOMPARE(aud_sockaddr_init_unix(&address, tooLong.constData()), AUD_ERR_TRUNCATED);
    QCOMPARE(address.un.path[0], '\0'); // no cut path left to bind by mistake

    // A path can be set only on a record that already has the local family.
    aud_sockaddr_init_inet(&address, 0, 1);
    QCOMPARE(aud_sockaddr_set_unix_path(&address, "/tmp/x"), AUD_ERR_INVALIDPARAMETER);
}

void TestDanteSockaddr::hostName()
{
    char expected[256];
    QCOMPARE(gethostname(expected, sizeof expected), 0);
    char name[256];
    QCOMPARE(aud_inet_get_host_name(name, sizeof name), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray(expected));
    char cut[3];
    // A short buffer is no error here: the name is cut to two characters plus the terminator and
    // the call still succeeds.
    QCOMPARE(aud_inet_get_host_name(cut, sizeof cut), AUD_SUCCESS);
    QCOMPARE(QByteArray(cut), QByteArray(expected).left(2));

    // The size goes both ways. With a null buffer the call reports the bytes needed, terminator
    // included; with a buffer it states the room available.
    size_t size = 0;
    QCOMPARE(aud_inet_get_host_name_2(nullptr, &size), AUD_SUCCESS);
    QCOMPARE(size, strlen(expected) + 1);
    size = sizeof name;
    QCOMPARE(aud_inet_get_host_name_2(name, &size), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray(expected));
}

// Hosts are given as numeric text, so the expected records can be written down exactly. Both host
// and service are strings, and a service may therefore fail on its own as an unknown name.
void TestDanteSockaddr::resolution()
{
    aud_sockaddr_t address;
    QCOMPARE(aud_sockaddr_init_dns_datagram(&address, AUD_AF_INET, "127.0.0.1", "4440"), AUD_SUCCESS);
    QCOMPARE(toString(address), QByteArray("127.0.0.1:4440 (len=16)"));
    QCOMPARE(aud_sockaddr_init_dns_datagram(&address, AUD_AF_UNSPEC, "127.0.0.1", "8900"), AUD_SUCCESS);
    QCOMPARE(aud_sockaddr_port(&address), uint16_t(8900));
    // Only IPv6 answers: the preferred families list IPv4 alone.
    QCOMPARE(aud_sockaddr_init_dns_datagram(&address, AUD_AF_UNSPEC, "::1", "4440"), AUD_ERR_NOTSUPPORTED);
    QCOMPARE(aud_sockaddr_init_dns_datagram(&address, AUD_AF_INET, "127.0.0.1", "no-such-service-name"),
             AUD_ERR_NOTFOUND);
    QCOMPARE(aud_sockaddr_init_dns_datagram(&address, AUD_AF_UNIX, "127.0.0.1", "1"), AUD_ERR_NOTSUPPORTED);
}

// Supplies a main function without creating an application object. The moc include below is needed
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_APPLESS_MAIN(TestDanteSockaddr)
#include "tst_dante_sockaddr.moc"
