// Network interfaces listed inside a private network namespace: a veth pair, a
// bridge, a software interface without media and the loopback, their kinds,
// addresses and lookups, adding and removing addresses, display names and the
// interface change watch.
//
// The whole test process enters a new network and mount namespace before the
// tests start (sysfs is mounted afresh so it describes this namespace), so
// nothing it does touches the machine's own interfaces.

#include "dante/platform_shared/aud_env.h"
#include "dante/platform_shared/aud_event_loop.h"
#include "dante/platform_shared/aud_interface.h"
#include "support/RootTests.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Empty means the namespace was entered and sysfs mounted. Otherwise it holds the reason, set
// before the tests start and handed to the skip in initTestCase().
QString g_skipReason;

// Gives up at the first step that fails and records why instead of ending the process, so the test
// program still runs and can report a skip. The order matters: the mounts have to come after
// unshare(), because before it they would change the machine's own mount table.
void enterPrivateNamespace()
{
    if (geteuid() != 0) {
        g_skipReason = QStringLiteral("a private network namespace needs root");
        return;
    }
    // unshare() moves the calling thread, and threads started later inherit its namespaces.
    // CLONE_NEWNS goes with CLONE_NEWNET because sysfs has to be mounted again without the rest of
    // the system seeing it.
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        g_skipReason = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    // A new mount namespace can still share mount events with the one it was copied from. Making
    // the whole tree private first keeps the sysfs mount from spreading back. Sysfs shows the
    // network namespace of whoever mounted it, so the inherited /sys would go on describing the
    // machine's interfaces. If the first mount fails the second is not tried, and errno belongs to
    // the one that failed.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
        g_skipReason = QStringLiteral("mounting sysfs: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
}

// Tries fixed absolute paths, so PATH has no influence. Returns a null string when none of them is
// executable, which initTestCase() turns into a skip.
QString ipProgram()
{
    for (const char *candidate : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (access(candidate, X_OK) == 0)
            return QString::fromLatin1(candidate);
    }
    return QString();
}

// Runs the ip tool to its end, so a change it makes is in force when this returns. The arguments
// go to the program as a list without a shell, which is why an alias such as "Studio A" needs no
// quoting.
bool ip(const QStringList &arguments)
{
    QProcess process;
    process.start(ipProgram(), arguments);
    // Also false when the program could not be started, so a missing tool and a run of more than
    // ten seconds both count as failure.
    if (!process.waitForFinished(10000))
        return false;
    // The exit code has a meaning only after a normal exit, so a crash is ruled out as well.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The result is in network byte order, the form handed on to aud_sockaddr_init_inet(). Text that
// is no address gives INADDR_NONE, the same bits as 255.255.255.255.
uint32_t ipv4(const char *text)
{
    return inet_addr(text);
}

QByteArray host(const aud_sockaddr_t &address)
{
    char text[64];
    aud_sockaddr_host_str(&address, text, sizeof text);
    return QByteArray(text);
}

// A snapshot of the interfaces, taken on construction and freed on destruction. Pointers from
// find() point into that list, so they are valid only as long as the Listing lives. Later changes
// to the system need a new Listing.
struct Listing
{
    aud_interface_t *list = nullptr;
    size_t count = 0;
    aud_error_t result = AUD_ERR_NOTINITIALISED;
    Listing() { result = aud_interface_list(&list, &count); }
    ~Listing() { aud_interface_list_free(list); }
    // Compares whole names, so "v" does not find "v0". Null when nothing matches, which callers
    // check before they read a field.
    const aud_interface_t *find(const char *name) const
    {
        for (size_t i = 0; i < count; ++i) {
            if (strcmp(list[i].name, name) == 0)
                return &list[i];
        }
        return nullptr;
    }
};

// The bytes of 02:00:00:00:77:01, the address initTestCase() gives v0; the two have to change
// together. The leading 02 marks a locally administered unicast address.
const uint8_t kVethMac[6] = {0x02, 0x00, 0x00, 0x00, 0x77, 0x01};

} // namespace

// The slots run in the order of declaration and share the interfaces built by initTestCase().
// kinds() expects v1 without an address, so a test that gives it one has to take it away again.
// atMost32Interfaces() fills the namespace beyond the listing's limit and removes its bridges at
// the end.
class TestDanteInterface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kinds();
    void addressesOfOneInterface();
    void lookups();
    void identifiers();
    void addAndRemoveAddress();
    void refusedAddressChanges_data();
    void refusedAddressChanges();
    void displayNames();
    void changeWatch();
    void atMost32Interfaces();

private:
    // Which driver sw0 was made with, "dummy" or "ifb"; printed if kinds() cannot find the
    // interface.
    QString m_softwareKind;
};

void TestDanteInterface::initTestCase()
{
    // Comes before the first ip command: without the private namespace those commands would act on
    // the machine's own network.
    if (!g_skipReason.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(g_skipReason));
    if (ipProgram().isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT("the ip tool is not installed");
    QVERIFY(ip({"link", "set", "lo", "up"}));
    QVERIFY(ip({"link", "add", "v0", "type", "veth", "peer", "name", "v1"}));
    // A fixed address in place of the random one a new veth gets, so the lookup by hardware
    // address has a known answer.
    QVERIFY(ip({"link", "set", "v0", "address", "02:00:00:00:77:01"}));
    // The forward delay of 0 keeps the bridge from holding its port back, so the wait at the end
    // can be short.
    QVERIFY(ip({"link", "add", "br0", "type", "bridge", "forward_delay", "0"}));
    QVERIFY(ip({"link", "add", "v2", "type", "veth", "peer", "name", "v3"}));
    // A bridge without a running port has no carrier. v3 becomes that port, and its peer v2 gives
    // it a link once both are up.
    QVERIFY(ip({"link", "set", "v3", "master", "br0"}));
    // A software interface without media: a dummy where the kernel has one.
    m_softwareKind = QStringLiteral("dummy");
    // Failure here is not a test failure, it only means that this kernel offers no dummy driver,
    // and ifb is tried instead.
    if (!ip({"link", "add", "sw0", "type", "dummy"})) {
        m_softwareKind = QStringLiteral("ifb");
        QVERIFY(ip({"link", "add", "sw0", "type", "ifb"}));
    }
    // A veth end has a link only while its peer is up too, so both ends of each pair are in the
    // list.
    for (const char *name : {"v0", "v1", "v2", "v3", "br0", "sw0"})
        QVERIFY(ip({"link", "set", name, "up"}));
    // Made after the loop above on purpose: this pair stays down for the last check in kinds().
    QVERIFY(ip({"link", "add", "down0", "type", "veth", "peer", "name", "down1"}));
    QVERIFY(ip({"address", "add", "10.77.0.1/24", "dev", "v0"}));
    QVERIFY(ip({"address", "add", "10.77.1.1/16", "dev", "v0"}));
    // The label gives this address the name v0:2 in the system's address list. It still has to be
    // counted as an address of v0.
    QVERIFY(ip({"address", "add", "10.77.2.1/32", "dev", "v0", "label", "v0:2"}));
    // The bridge runs once its port forwards.
    QTRY_VERIFY_WITH_TIMEOUT(Listing().find("br0") && Listing().find("br0")->up, 5000);
}

// Reads everything from one snapshot, so the fields of all interfaces belong to the same moment. A
// veth counts as Ethernet, while the bridge and the software interface count as other, with a link
// speed of 0.
void TestDanteInterface::kinds()
{
    Listing listing;
    QCOMPARE(listing.result, AUD_SUCCESS);

    const aud_interface_t *lo = listing.find("lo");
    QVERIFY(lo);
    QCOMPARE(lo->kind, uint32_t(AUD_INTERFACE_TYPE_LOOPBACK));
    QCOMPARE(lo->loopback, 1u);
    QCOMPARE(lo->up, 1u);
    QCOMPARE(lo->index, if_nametoindex("lo"));
    QCOMPARE(host(lo->address), QByteArray("127.0.0.1"));
    QCOMPARE(host(lo->netmask), QByteArray("255.0.0.0"));

    const aud_interface_t *v0 = listing.find("v0");
    QVERIFY(v0);
    QCOMPARE(v0->kind, uint32_t(AUD_INTERFACE_TYPE_ETHERNET));
    // A veth reports 10000 Mbit/s although no hardware stands behind it.
    QCOMPARE(v0->link_speed, 10000u);
    QCOMPARE(v0->up, 1u);
    QCOMPARE(v0->multicast, 1u);
    QCOMPARE(v0->loopback, 0u);
    QCOMPARE(v0->index, if_nametoindex("v0"));
    // The length of 6 is given explicitly because the address contains zero bytes; without it the
    // copy would stop after the first byte.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(v0->etheraddr), 6),
             QByteArray(reinterpret_cast<const char *>(kVethMac), 6));
    // v0 has three addresses but a record has room for one pair: the first added, together with
    // its own mask.
    QCOMPARE(host(v0->address), QByteArray("10.77.0.1"));
    QCOMPARE(host(v0->netmask), QByteArray("255.255.255.0"));
    QCOMPARE(aud_sockaddr_port(&v0->address), uint16_t(0));

    // Without an IPv4 address: unset address and netmask.
    const aud_interface_t *v1 = listing.find("v1");
    QVERIFY(v1);
    QCOMPARE(int(v1->address.sa.family), int(AUD_AF_UNSPEC));
    QCOMPARE(int(v1->netmask.sa.family), int(AUD_AF_UNSPEC));

    const aud_interface_t *bridge = listing.find("br0");
    QVERIFY(bridge);
    QCOMPARE(bridge->kind, uint32_t(AUD_INTERFACE_TYPE_OTHER));
    QCOMPARE(bridge->up, 1u);
    QCOMPARE(bridge->link_speed, 0u);

    const aud_interface_t *software = listing.find("sw0");
    // A missing sw0 is reported with the driver that was used to make it.
    QVERIFY2(software, qPrintable(m_softwareKind));
    QCOMPARE(software->kind, uint32_t(AUD_INTERFACE_TYPE_OTHER));
    QCOMPARE(software->link_speed, 0u);

    // Administratively down: listed, not up.
    const aud_interface_t *down = listing.find("down0");
    QVERIFY(down);
    QCOMPARE(down->up, 0u);
}

void TestDanteInterface::addressesOfOneInterface()
{
    // The count passed to aud_interface_list_all_addresses() works both ways: on entry the room in
    // the array, on return the number of addresses that exist.
    aud_interface_t v0;
    QCOMPARE(aud_interface_get_by_name(&v0, "v0"), AUD_SUCCESS);
    aud_interface_address_t pairs[4];
    // Room for one although v0 has three. The call still succeeds, so a caller learns of the
    // shortage by comparing the returned count with the room it gave.
    size_t count = 1;
    QCOMPARE(aud_interface_list_all_addresses(&v0, &count, pairs), AUD_SUCCESS);
    QCOMPARE(count, size_t(3)); // more than the room for one
    QCOMPARE(host(pairs[0].address), QByteArray("10.77.0.1"));
    count = 4;
    QCOMPARE(aud_interface_list_all_addresses(&v0, &count, pairs), AUD_SUCCESS);
    QCOMPARE(count, size_t(3));
    QList<QByteArray> seen;
    for (size_t i = 0; i < count; ++i)
        seen << host(pairs[i].address) + "/" + host(pairs[i].netmask);
    // Sorted so that the check does not depend on the order in which the addresses after the first
    // are delivered.
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, QList<QByteArray>({"10.77.0.1/255.255.255.0", "10.77.1.1/255.255.0.0",
                                      "10.77.2.1/255.255.255.255"}));
    // Counting only.
    count = 0;
    // A null array is accepted with a room of 0, so a caller can ask for the count first and
    // allocate afterwards.
    QCOMPARE(aud_interface_list_all_addresses(&v0, &count, nullptr), AUD_SUCCESS);
    QCOMPARE(count, size_t(3));
    QCOMPARE(aud_interface_list_all_addresses(nullptr, &count, nullptr), AUD_ERR_INVALIDPARAMETER);
}

// Goes through the ways to find a record and keeps two failures apart: AUD_ERR_NOTFOUND for a
// proper question without a match, AUD_ERR_INVALIDPARAMETER for one that cannot be asked.
void TestDanteInterface::lookups()
{
    aud_interface_t record;
    const uint32_t index = if_nametoindex("v0");
    QCOMPARE(aud_interface_get_by_index(&record, index), AUD_SUCCESS);
    QCOMPARE(QByteArray(record.name), QByteArray("v0"));
    // The lookup by index accepts a null record and then just tells whether the interface exists.
    // The loopback lookup further down refuses null.
    QCOMPARE(aud_interface_get_by_index(nullptr, index), AUD_SUCCESS);
    QCOMPARE(aud_interface_get_by_index(&record, 9999), AUD_ERR_NOTFOUND);
    QCOMPARE(aud_interface_get_by_name(&record, "v"), AUD_ERR_NOTFOUND); // exact names only
    QCOMPARE(aud_interface_get_by_name(&record, nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_interface_get_by_etheraddr(&record, kVethMac), AUD_SUCCESS);
    QCOMPARE(record.index, index);
    const uint8_t unknownMac[6] = {0x02, 0x99, 0x99, 0x99, 0x99, 0x99};
    QCOMPARE(aud_interface_get_by_etheraddr(&record, unknownMac), AUD_ERR_NOTFOUND);
    // A value-initialised record has a hardware address of zeros, which counts as no address.
    QVERIFY(aud_etheraddr_is_zero(aud_interface_t{}.etheraddr));
    QVERIFY(!aud_etheraddr_is_zero(kVethMac));
    QCOMPARE(aud_interface_get_loopback(&record), AUD_SUCCESS);
    QCOMPARE(QByteArray(record.name), QByteArray("lo"));
    QCOMPARE(aud_interface_get_loopback(nullptr), AUD_ERR_INVALIDPARAMETER);

    // A reference names an interface by name or by index, with null and 0 standing for the half
    // not given. Linux numbers interfaces from 1, so 0 cannot be a real index.
    aud_interface_idref_t reference = {"v0", 0};
    QCOMPARE(aud_interface_get_by_idref(&record, &reference), AUD_SUCCESS);
    reference = {nullptr, index};
    QCOMPARE(aud_interface_get_by_idref(&record, &reference), AUD_SUCCESS);
    QCOMPARE(QByteArray(record.name), QByteArray("v0"));
    // Both halves are refused even though they agree here: exactly one has to be set.
    reference = {"v0", index};
    QCOMPARE(aud_interface_get_by_idref(&record, &reference), AUD_ERR_INVALIDPARAMETER);
    reference = {nullptr, 0};
    QCOMPARE(aud_interface_get_by_idref(&record, &reference), AUD_ERR_INVALIDPARAMETER);

    // Unlike a reference, an identifier says through its flags which fields count. Without a flag
    // there is nothing to search by, which is an invalid parameter and not a failed search.
    aud_interface_identifier_t identifier = {};
    QCOMPARE(aud_interface_get(&record, &identifier), AUD_ERR_INVALIDPARAMETER);
    identifier.flags = AUD_INTERFACE_IDENTIFIER_FLAG_NAME | AUD_INTERFACE_IDENTIFIER_FLAG_INDEX;
    strcpy(identifier.name, "v0");
    identifier.index = index;
    QCOMPARE(aud_interface_get(&record, &identifier), AUD_SUCCESS);
    identifier.index = if_nametoindex("v1"); // both must match
    QCOMPARE(aud_interface_get(&record, &identifier), AUD_ERR_NOTFOUND);
}

// Completes a batch of identifiers in place: from the half that is given, name or index, the other
// is filled in. An entry that cannot be resolved does not make the call fail, so callers have to
// look at the flags of every entry.
void TestDanteInterface::identifiers()
{
    aud_interface_identifier_t identifiers[3] = {};
    identifiers[0].flags = AUD_INTERFACE_IDENTIFIER_FLAG_INDEX;
    identifiers[0].index = if_nametoindex("v1");
    // The unknown name sits in the middle, so the third entry shows that the work goes on after a
    // miss.
    identifiers[1].flags = AUD_INTERFACE_IDENTIFIER_FLAG_NAME;
    strcpy(identifiers[1].name, "nosuch0");
    identifiers[2].flags = AUD_INTERFACE_IDENTIFIER_FLAG_NAME;
    strcpy(identifiers[2].name, "br0");
    QCOMPARE(aud_interface_get_identifiers(nullptr, identifiers, 3), AUD_SUCCESS);
    // Flags of 3 go with an entry that now has both name and index; the unresolved one below ends
    // with 0.
    QCOMPARE(identifiers[0].flags, 3u);
    QCOMPARE(QByteArray(identifiers[0].name), QByteArray("v1"));
    QCOMPARE(identifiers[1].flags, 0u);
    QCOMPARE(identifiers[2].flags, 3u);
    QCOMPARE(identifiers[2].index, if_nametoindex("br0"));
    QCOMPARE(aud_interface_get_identifiers(nullptr, identifiers, 0), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_interface_get_identifiers(nullptr, nullptr, 1), AUD_ERR_INVALIDPARAMETER);
}

// Uses v1 because it starts without an address, and leaves it that way for the tests that follow.
void TestDanteInterface::addAndRemoveAddress()
{
    aud_interface_address_t pair;
    aud_sockaddr_init_inet(&pair.address, ipv4("10.88.0.5"), 0);
    aud_sockaddr_init_inet(&pair.netmask, ipv4("255.255.255.0"), 0);
    QCOMPARE(aud_interface_add_address("v1", &pair), AUD_SUCCESS);
    aud_interface_t v1;
    QCOMPARE(aud_interface_get_by_name(&v1, "v1"), AUD_SUCCESS);
    QCOMPARE(host(v1.address), QByteArray("10.88.0.5"));
    QCOMPARE(host(v1.netmask), QByteArray("255.255.255.0"));
    // The tool's refusal (the address is already there) is not success.
    QCOMPARE(aud_interface_add_address("v1", &pair), AUD_ERR_SYSTEM);

    // Removal takes the address alone, without the mask. Afterwards the record is back to the
    // unset state that kinds() saw.
    QCOMPARE(aud_interface_remove_address("v1", &pair.address), AUD_SUCCESS);
    QCOMPARE(aud_interface_get_by_name(&v1, "v1"), AUD_SUCCESS);
    QCOMPARE(int(v1.address.sa.family), int(AUD_AF_UNSPEC));
}

// Each row has one thing wrong and is otherwise usable, so the refusal can be traced to it.
void TestDanteInterface::refusedAddressChanges_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("netmask");
    QTest::newRow("shell text in the name") << QByteArray("v1; touch /tmp/x") << QByteArray("10.88.0.6")
                                            << QByteArray("255.255.255.0");
    QTest::newRow("path in the name") << QByteArray("../v1") << QByteArray("10.88.0.6")
                                      << QByteArray("255.255.255.0");
    // 16 characters: Linux allows 15 for an interface name, since its 16 bytes include the
    // terminator.
    QTest::newRow("name too long") << QByteArray("abcdefghijklmnop") << QByteArray("10.88.0.6")
                                   << QByteArray("255.255.255.0");
    QTest::newRow("empty name") << QByteArray("") << QByteArray("10.88.0.6") << QByteArray("255.255.255.0");
    QTest::newRow("mask with holes") << QByteArray("v1") << QByteArray("10.88.0.6") << QByteArray("255.0.255.0");
    // A null byte array, not an empty one: it tells the test below to leave the address unset.
    QTest::newRow("no address") << QByteArray("v1") << QByteArray() << QByteArray("255.255.255.0");
}

// Expects AUD_ERR_INVALIDPARAMETER, the answer to arguments found wrong, and not AUD_ERR_SYSTEM,
// which addAndRemoveAddress() gets when the tool itself refuses.
void TestDanteInterface::refusedAddressChanges()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, netmask);
    aud_interface_address_t pair;
    // Zeroed first, so the row without an address passes an address with no family instead of
    // leftover stack bytes.
    memset(&pair, 0, sizeof pair);
    if (!address.isNull())
        aud_sockaddr_init_inet(&pair.address, ipv4(address.constData()), 0);
    aud_sockaddr_init_inet(&pair.netmask, ipv4(netmask.constData()), 0);
    QCOMPARE(aud_interface_add_address(name.constData(), &pair), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_interface_add_address(name.constData(), nullptr), AUD_ERR_INVALIDPARAMETER);
    // The rows with v1 have their mistake in the pair, so their name gives no reason to refuse a
    // removal. For the others the mask serves as a well-formed IPv4 address, which leaves the name
    // as the cause.
    if (name != "v1")
        QCOMPARE(aud_interface_remove_address(name.constData(), &pair.netmask), AUD_ERR_INVALIDPARAMETER);
}

void TestDanteInterface::displayNames()
{
    QVERIFY(ip({"link", "set", "v2", "alias", "Studio A"}));
    char name[64];
    // Filled with a visible character so that a missing terminator would show up in the
    // comparison.
    memset(name, 'x', sizeof name);
    QCOMPARE(aud_osx_interface_display_name_from_bsd_name(name, "v2"), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray("Studio A (v2)"));
    QCOMPARE(aud_osx_interface_display_name_from_bsd_name(name, "v1"), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray("v1"));
    // An alias too long for the form falls back to the system name.
    QVERIFY(ip({"link", "set", "v2", "alias", QString(60, QLatin1Char('a'))}));
    // 60 characters, the five of " (v2)" and the terminator need 66 bytes, more than the 64 in the
    // buffer.
    QCOMPARE(aud_osx_interface_display_name_from_bsd_name(name, "v2"), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray("v2"));
    // A name that cannot be an interface is handed back unchanged with success, so a caller has
    // something to show.
    QCOMPARE(aud_osx_interface_display_name_from_bsd_name(name, "../../etc"), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray("../../etc"));
}

namespace {

// What one watch has seen so far. The watch keeps a pointer to it, so it has to outlive the
// handle.
struct WatchState
{
    int calls = 0;
    uint32_t mask = 0;
    aud_interface_handle_t *handle = nullptr;
};

// Runs inside aud_event_loop_process() and finds its state through the handle, so one function
// serves both watches. Calls with a reason other than 0 are not counted.
void onInterfacesChanged(int reason, aud_interface_handle_t *handle, uint32_t mask)
{
    auto *state = static_cast<WatchState *>(aud_interface_handle_user(handle));
    if (reason == 0) {
        state->calls++;
        // Collected with OR because one change can arrive as several calls, each with its own
        // bits.
        state->mask |= mask;
    }
}

} // namespace

void TestDanteInterface::changeWatch()
{
    aud_event_loop_t *loop = nullptr;
    QCOMPARE(aud_event_loop_new(&loop), AUD_SUCCESS);
    WatchState state;
    QCOMPARE(aud_interface_add_notify(loop, onInterfacesChanged, &state, &state.handle), AUD_SUCCESS);
    // The refused call gets the same handle variable, which must keep its value: it is needed
    // below to remove the first watch.
    QCOMPARE(aud_interface_add_notify(nullptr, onInterfacesChanged, &state, &state.handle),
             AUD_ERR_INVALIDPARAMETER);

    // The change happens before the loop runs; the watch reports it once the loop processes
    // events.
    QVERIFY(ip({"link", "add", "watch0", "type", "bridge"}));
    const uint32_t index = if_nametoindex("watch0");
    QVERIFY(index > 0);
    const aud_utime_t slice = {0, 50000};
    // An interface is reported as bit index modulo 32: index 35 gives bit 3, mask 8. Indexes 32
    // apart share a bit, so it is a hint to look again and not proof of which one changed. The
    // number of rounds is bounded, so a missing report fails the test instead of hanging it.
    for (int i = 0; i < 40 && !(state.mask & (1u << (index % 32))); ++i)
        QCOMPARE(aud_event_loop_process(loop, &slice, nullptr), AUD_SUCCESS);
    QVERIFY(state.calls > 0);
    QVERIFY(state.mask & (1u << (index % 32)));

    // Through an environment that carries the loop.
    aud_env *env = nullptr;
    QCOMPARE(aud_env_setup_local(&env, nullptr, loop), AUD_SUCCESS);
    WatchState second;
    QCOMPARE(aud_interface_add_notify_with_env(env, onInterfacesChanged, &second, &second.handle), AUD_SUCCESS);
    // An address change, not a link change, has to reach the watch as well.
    QVERIFY(ip({"address", "add", "10.99.0.1/24", "dev", "watch0"}));
    for (int i = 0; i < 40 && second.calls == 0; ++i)
        QCOMPARE(aud_event_loop_process(loop, &slice, nullptr), AUD_SUCCESS);
    QVERIFY(second.mask & (1u << (index % 32)));
    QCOMPARE(aud_interface_handle_remove(second.handle), AUD_SUCCESS);
    aud_env_release(env);

    // Watches are removed before the loop they are registered with is deleted.
    QCOMPARE(aud_interface_handle_remove(state.handle), AUD_SUCCESS);
    QCOMPARE(aud_interface_handle_remove(nullptr), AUD_ERR_INVALIDPARAMETER);
    // Deleted after both watches are gone, and before the next test counts the interfaces.
    QVERIFY(ip({"link", "del", "watch0"}));
    QCOMPARE(aud_event_loop_delete(loop), AUD_SUCCESS);
}

void TestDanteInterface::atMost32Interfaces()
{
    Listing before;
    QCOMPARE(before.result, AUD_SUCCESS);
    const int existing = int(before.count);
    // Brings the total to 40. With lo and the eight interfaces from initTestCase() there are at
    // least 9 already, so at most 31 are added.
    const int added = 40 - existing;
    for (int i = 0; i < added; ++i)
        QVERIFY(ip({"link", "add", QStringLiteral("many%1").arg(i), "type", "bridge"}));
    Listing after;
    QCOMPARE(after.result, AUD_SUCCESS);
    QCOMPARE(after.count, size_t(AUD_INTERFACE_LIST_MAX));
    // The first ones in the system's order: the older interfaces are all there.
    for (size_t i = 0; i < before.count; ++i)
        QVERIFY2(after.find(before.list[i].name), before.list[i].name);
    // Clears up without checking the results, since the outcome of the test is already settled.
    for (int i = 0; i < added; ++i)
        ip({"link", "del", QStringLiteral("many%1").arg(i)});
}

// Goes on even when the namespace could not be entered: initTestCase() reads the recorded reason
// and reports it.
int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    enterPrivateNamespace();
    QCoreApplication app(argc, argv);
    TestDanteInterface test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dante_interface.moc"
