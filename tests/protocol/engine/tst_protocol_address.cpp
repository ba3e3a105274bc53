// Address requests: the text conversions of addresses and masks, the management
// address read and written through "ap-ip-vlan-address", and the paged read of the MAC
// addresses learned on a port with its restarts.

#include <QtTest>

#include "support/OwnTestHome.h"
#include "support/SwitchRequestFixture.h"
#include "support/WorkerMain.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

using namespace SwitchRequestTest;
using Responder = FakeSwitchReplies::Responder;

namespace {

using C = CWinPcapController;
using M = const unsigned char *;

// Builds the octets of a page of addresses as the switch sends them: six octets each, without
// separators. An address is 02 00 00 00 followed by its number in two octets, high octet first, so
// number 300 ends in 01 2C. Numbers run from first to first + count - 1 and must fit 16 bits.
QByteArray Macs(int first, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray::fromHex("02000000") + char((first + i) >> 8) + char((first + i) & 0xFF);
    return text;
}

// Inverse of Macs for comparing results: joins the last two octets of each address back into its
// number, in list order, so order and duplicates show in the text. The first four octets are not
// looked at; an all-zero entry reads as "0" and an empty list as "".
QString Text(const std::list<StMacAddr> &list)
{
    QStringList parts;
    for (const StMacAddr &a : list)
        parts << QString::number((a.addr[4] << 8) | a.addr[5]);
    return parts.join(QLatin1Char(' '));
}

// Pages by sequence index; a pass counts the reads of page 0.
Responder Paged(std::function<FakeReply(int pass, int page)> answer)
{
    // The counter is shared because copies of the responder must count together. It starts at -1
    // so that the first read of page 0 is pass 0. A repeated send of page 0 counts as a new pass
    // too.
    auto pass = std::make_shared<int>(-1);
    return [answer, pass](const FakeRequest &r) {
        if (r.sequenceIndex == 0)
            ++*pass;
        return answer(*pass, r.sequenceIndex);
    };
}

// The request lines expected for a list of pages. Page 0 is written without a page suffix. The
// port is fixed at 3, so a row that expects requests has to use that port.
QStringList PageRequests(const QList<int> &pages)
{
    QStringList lines;
    for (int p : pages)
        lines << (p == 0 ? QStringLiteral("get status-macaddress-port [3]")
                         : QStringLiteral("get status-macaddress-port [3] page:%1").arg(p));
    return lines;
}

} // namespace

// Qt Test runs the private slots in order and calls each test once per row of the slot with the
// same name plus _data. QFETCH finds columns by name and type, so a renamed or retyped column must
// be changed in both functions.
class TestProtocolAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void convertIpAddress_data();
    void convertIpAddress();
    void convertMask_data();
    void convertMask();
    void convertPrefix_data();
    void convertPrefix();
    void addressRequests_data();
    void addressRequests();
    void learnedMacs_data();
    void learnedMacs();
};

void TestProtocolAddress::initTestCase()
{
    OwnTestHome::Enter();
    // A page that times out costs one 150 ms attempt.
    QvzTiming::SetScalePercent(5);
}

void TestProtocolAddress::convertIpAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("leading zeros dropped") << "192.168.000.001" << true << "192.168.0.1";
    QTest::newRow("every part") << "010.1.2.003" << true << "10.1.2.3";
    QTest::newRow("a blank before a part is read over") << "10. 1.2.3" << true << "10.1.2.3";
    QTest::newRow("256 is too large") << "256.1.1.1" << false << QString();
    QTest::newRow("negative") << "1.-1.1.1" << false << QString();
    QTest::newRow("two dots in a row") << "1..2.3" << false << QString();
    QTest::newRow("leading dot") << ".1.2.3" << false << QString();
    QTest::newRow("letters") << "a.b.c.d" << false << QString();
    QTest::newRow("three parts") << "1.2.3" << false << QString();
    // Refused here, while the mask conversion accepts a trailing dot.
    QTest::newRow("trailing dot") << "1.2.3.4." << false << QString();
    QTest::newRow("five parts") << "1.2.3.4.5" << false << QString();
    QTest::newRow("empty") << "" << false << QString();
}

void TestProtocolAddress::convertIpAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, normalised);
    // The preset matters only on success, where it must have been replaced. After a refusal the
    // output is deliberately not compared, so these rows promise nothing about it.
    std::string out = "old";
    QCOMPARE(WinPcapConvertIpAddress(text.toStdString(), out), ok);
    if (ok)
        QCOMPARE(QString::fromStdString(out), normalised);
}

void TestProtocolAddress::convertMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("/24") << "255.255.255.0" << true << "24";
    // 240 is 11110000 in binary, so the ones add up to 8 + 8 + 4 = 20.
    QTest::newRow("/20") << "255.255.240.0" << true << "20";
    QTest::newRow("/0") << "0.0.0.0" << true << "0";
    QTest::newRow("/32") << "255.255.255.255" << true << "32";
    QTest::newRow("a trailing dot belongs to the last part") << "255.255.255.0." << true << "24";
    // The ones of a mask must be contiguous; counting them alone would give 24 here and hide the
    // gap.
    QTest::newRow("a one after a zero") << "255.255.0.255" << false << "keep";
    QTest::newRow("three parts") << "255.255.255" << false << "keep";
    QTest::newRow("five parts") << "255.255.255.0.0" << false << "keep";
    QTest::newRow("256") << "256.0.0.0" << false << "keep";
    QTest::newRow("beyond the int range") << "99999999999.0.0.0" << false << "keep";
    QTest::newRow("two dots in a row") << "255..255.0" << false << "keep";
}

void TestProtocolAddress::convertMask()
{
    QFETCH(QString, mask);
    QFETCH(bool, ok);
    QFETCH(QString, prefix);
    // Refused rows expect "keep", which proves that a failed conversion leaves the caller's text
    // alone.
    std::string out = "keep";
    QCOMPARE(WinPcapConvertSubNetMask2CIDR(mask.toStdString(), out), ok);
    QCOMPARE(QString::fromStdString(out), prefix);
}

void TestProtocolAddress::convertPrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("mask");
    QTest::newRow("24") << "24" << true << "255.255.255.0";
    // One bit is left for the last part: 128.
    QTest::newRow("25") << "25" << true << "255.255.255.128";
    QTest::newRow("20") << "20" << true << "255.255.240.0";
    QTest::newRow("0") << "0" << true << "0.0.0.0";
    QTest::newRow("negative") << "-3" << true << "0.0.0.0";
    // This value has no positive counterpart in an int, so code that negates it would overflow; it
    // has to end as /0 like other negative numbers.
    QTest::newRow("the most negative int") << "-2147483648" << true << "0.0.0.0";
    QTest::newRow("33 is all ones") << "33" << true << "255.255.255.255";
    QTest::newRow("no digits") << "abc" << false << "keep";
    // This is 2 to the power of 32. Cut to 32 bits it would become 0 and pass as a valid /0, so it
    // must be refused before any narrowing.
    QTest::newRow("beyond the int range") << "4294967296" << false << "keep";
}

void TestProtocolAddress::convertPrefix()
{
    QFETCH(QString, prefix);
    QFETCH(bool, ok);
    QFETCH(QString, mask);
    std::string out = "keep";
    QCOMPARE(WinPcapConvertCIDR2SubNetMask(prefix.toStdString(), out), ok);
    QCOMPARE(QString::fromStdString(out), mask);
}

void TestProtocolAddress::addressRequests_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QList<FakeReply>>("replies");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<QString>("out");

    // The form ends up as the index in square brackets. The text starts as "old", so rows
    // expecting an empty address prove that it was cleared. The form is captured by value because
    // the call runs after this function has returned.
    auto get = [](int form) {
        return Call([form](C &c, M m, QVariant &out) {
            std::string text = "old";
            const quint32 rc = c.FunctionRequestGetIpAddress(m, &text, eIPADDRESS_GET_TYPE(form));
            out = QString::fromStdString(text);
            return rc;
        });
    };
    // Leaves the QVariant untouched, so its rows carry a null QString() as expected output. The
    // captured pointers stay valid because the rows pass string literals.
    auto set = [](const char *address, const char *mask, int vlan, bool dhcp) {
        return Call([=](C &c, M m, QVariant &) { return c.FunctionRequestSetIpAddress(m, address, mask, vlan, dhcp); });
    };
    const QList<FakeReply> ok{FakeReply()};
    QTest::newRow("plain address") << kSet19 << get(0) << QList<FakeReply>{FakeReply::Text("192.168.1.5")}
                                   << QStringList{"get ap-ip-vlan-address [0]"} << 0u << "192.168.1.5";
    // The explicit length of 11 keeps the octets behind the zero; without it the QByteArray would
    // end at the zero and the row would test nothing.
    QTest::newRow("the text ends at its first zero octet")
        << kSet19 << get(1) << QList<FakeReply>{FakeReply::Text(QByteArray("1 dhcp\0junk", 11))}
        << QStringList{"get ap-ip-vlan-address [1]"} << 0u << "1 dhcp";
    QTest::newRow("not offered by the switch: empty") << kSet19 << get(0) << QList<FakeReply>{FakeReply::Type(6)}
                                                      << QStringList{"get ap-ip-vlan-address [0]"} << 0u << "";
    QTest::newRow("not offered by the model: empty, unsent") << kSet1 << get(0) << ok << QStringList() << 0u << "";
    // Both address and mask are invalid here, so success shows that neither is checked when DHCP
    // is chosen.
    QTest::newRow("DHCP sends dhcp whatever the address")
        << kSet19 << set("bad", "255.0.255.0", 10, true) << ok << QStringList{"set ap-ip-vlan-address [10] text:dhcp"}
        << 0u << QString();
    QTest::newRow("address and mask become address/prefix, VLAN as index")
        << kSet19 << set("192.168.001.005", "255.255.255.0", 3, false) << ok
        << QStringList{"set ap-ip-vlan-address [3] text:192.168.1.5/24"} << 0u << QString();
    // The empty list of sent requests shows that the check comes before any traffic; the scripted
    // reply stays unused.
    QTest::newRow("a mask with a hole is refused unsent")
        << kSet19 << set("192.168.1.5", "255.0.255.0", 3, false) << ok << QStringList() << quint32(QVZ_ERR_PARAM)
        << QString();
    QTest::newRow("a bad address is refused unsent")
        << kSet19 << set("192.168.1", "255.255.255.0", 3, false) << ok << QStringList() << quint32(QVZ_ERR_PARAM)
        << QString();
    QTest::newRow("a write answered \"not offered\" succeeds")
        << kSet19 << set("10.0.0.2", "255.0.0.0", 1, false) << QList<FakeReply>{FakeReply::Type(6)}
        << QStringList{"set ap-ip-vlan-address [1] text:10.0.0.2/8"} << 0u << QString();
}

void TestProtocolAddress::addressRequests()
{
    QFETCH(int, model);
    QFETCH(Call, call);
    QFETCH(QList<FakeReply>, replies);
    QFETCH(QStringList, sent);
    QFETCH(quint32, result);
    QFETCH(QString, out);

    Engine engine(model);
    engine.sw.Script(replies);
    QVariant value;
    QCOMPARE(call(*engine.ctl, Raw(kSwitchMac), value), result);
    QCOMPARE(engine.sw.Sent(), sent);
    // A null string means that the row has no output to compare. The "" of the read rows is empty
    // but not null, so it is still checked.
    if (!out.isNull())
        QCOMPARE(value.toString(), out);
}

void TestProtocolAddress::learnedMacs_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<Responder>("responder");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<QString>("out");

    // Macs(1, 10) gives 1 to 10 and Macs(10, 2) gives 10 and 11, so 10 arrives twice. The 1 passed
    // to Text with page 0 makes the engine ask for another page.
    QTest::newRow("two pages, an address on both listed once")
        << 3 << Paged([](int, int page) {
               return page == 0 ? FakeReply::Text(Macs(1, 10), 1) : FakeReply::Text(Macs(10, 2));
           })
        << QList<int>{0, 1} << 0u << "1 2 3 4 5 6 7 8 9 10 11";
    // 62 / 6 is 10 with two octets left over, which must not become an eleventh address.
    QTest::newRow("a reply of 62 octets holds 10 addresses")
        << 3 << Paged([](int, int) { return FakeReply::Text(Macs(1, 10) + "\x01\x02"); }) << QList<int>{0} << 0u
        << "1 2 3 4 5 6 7 8 9 10";
    // Pass 0 yields 0 and 10 before page 2 is lost. Pass 1 yields 100, 110 and 120, and only these
    // may remain: a restart discards what the earlier pass read.
    QTest::newRow("a lost page 2 restarts the read at page 0")
        << 3 << Paged([](int pass, int page) {
               if (pass == 0 && page == 2)
                   return FakeReply::Silent();
               return FakeReply::Text(Macs(100 * pass + 10 * page, 1), page < 2 ? 1 : 0);
           })
        << QList<int>{0, 1, 2, 0, 1, 2} << 0u << "100 110 120";
    // The first pass and five restarts make six passes of two requests, twelve in all. The address
    // from page 0 is not kept when the read ends this way.
    QTest::newRow("a page that is always lost ends with the time-out after 5 restarts")
        << 3 << Paged([](int, int page) { return page == 0 ? FakeReply::Text(Macs(1, 1), 1) : FakeReply::Silent(); })
        << QList<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1} << quint32(QVZ_ERR_NTWK_TIMEOUT) << "";
    // Page 0 is repeated once before it counts as lost, and that repeat raises the pass to 2,
    // hence the test for pass >= 1. Its time-out ends the read without another restart.
    QTest::newRow("page 0 lost after a restart returns its time-out (sent twice)")
        << 3 << Paged([](int pass, int page) {
               if (pass >= 1 && page == 0)
                   return FakeReply::Silent();
               return page == 0 ? FakeReply::Text(Macs(1, 1), 1) : FakeReply::Silent();
           })
        << QList<int>{0, 1, 0, 0} << quint32(QVZ_ERR_NTWK_TIMEOUT) << "";
    // Unlike a time-out, this failure causes no restart, and the caller gets the error together
    // with a partial list.
    QTest::newRow("another failure of a later page keeps what was read")
        << 3 << Paged([](int, int page) { return page == 0 ? FakeReply::Text(Macs(1, 2), 1) : FakeReply::Type(3); })
        << QList<int>{0, 1} << quint32(QVZ_ERR_NTWK_RECV) << "1 2";
    QTest::newRow("not offered: empty") << 3 << Paged([](int, int) { return FakeReply::Type(6); }) << QList<int>{0}
                                        << 0u << "";
    // The "0" is the entry the test put in the list beforehand: a refused port sends nothing and
    // leaves the list as it was.
    QTest::newRow("port 801 is refused") << 801 << Paged([](int, int) { return FakeReply(); }) << QList<int>{}
                                         << quint32(QVZ_ERR_PARAM) << "0";
}

void TestProtocolAddress::learnedMacs()
{
    QFETCH(int, port);
    QFETCH(Responder, responder);
    QFETCH(QList<int>, pages);
    QFETCH(quint32, result);
    QFETCH(QString, out);

    Engine engine(kSet1);
    engine.sw.Script(responder);
    // Starts with one zeroed entry so that a cleared list ("") can be told from an untouched one
    // ("0").
    std::list<StMacAddr> list{StMacAddr()};
    QCOMPARE(engine.ctl->FunctionRequestGetStatusMacAddressPort(Raw(kSwitchMac), port, &list), result);
    QCOMPARE(engine.sw.Sent(), PageRequests(pages));
    QCOMPARE(Text(list), out);
}

QVZ_TEST_WORKER_MAIN(TestProtocolAddress)
#include "tst_protocol_address.moc"
