// The facade's switch operations against a switch scripted over the fake capture
// backend: the forwarders that change a name, the operations with logic of their own
// (energy saving that survives its time-out, wireless modules, PoE supply by the
// model's supply type, VLANs by the model's command style, the address setting, the
// terminals behind a port), the capability queries and the Dante reads with Dante off.

#include <QtTest>

#include "support/FakeModelRegistry.h"
#include "support/FakeSwitchReplies.h"
#include "support/FakeWinPcap.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "support/WorkerMain.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "facade/CNetworkController.h"

#include <QElapsedTimer>
#include <QProcess>

#include <cstring>
#include <memory>

using Responder = FakeSwitchReplies::Responder;

namespace {

const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kSwitchMac = QByteArray::fromHex("00a0de112233");
const unsigned char *Raw(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

// Catalogue indexes.
constexpr int kStyle0 = 57;       // an access point: VLAN registers by number
constexpr int kStyle1 = 16;       // JXQ4700-8POE: VLAN mode, trunk and access registers; supply type 2
constexpr int kStyle1Set7 = 10;   // JXQ4610-5G: VLAN mode style, but no VLAN register reads at all
constexpr int kStyle2 = 30;       // JXQ4810-10G: two VLAN ID lists, VLAN 1 untagged
constexpr int kStyle3 = 24;       // JXQ4721P-10NT: two VLAN ID lists; supply type 3
constexpr int kNoVlanRead = 5;    // JXQ4600-8G: no VLAN read
constexpr int kSupplyType1 = 8;   // JXQ4600-5PoE
constexpr int kNoSupply = 14;     // JXQ4700-8G
constexpr int kRevision2006 = 26; // JXQ4800-16G: extended functions after Rev.2.00.6
constexpr int kRevision120016 = 60; // JQZ602: after Rev.12.00.16
constexpr int kNoMinimum = 4;     // QVZ8
// Starting value of the int outputs. A call that leaves its output alone shows up as -7 in a row's
// expected text, as in "-7 old old 1".
constexpr int kUntouched = -7;

// A controller wired to fakes, one per test or data row. The order of the members matters: sw is
// built on backend, and the controller, which is given pointers to the fakes, is declared last so
// that it is destroyed before them.
struct Facade {
    FakeWinPcapBackend backend;
    FakeModelRegistry models;
    FakeSwitchReplies sw{backend};
    CSelectedNetworkIF selected;
    std::unique_ptr<CNetworkController> facade;

    explicit Facade(int model)
    {
        models.SetDefaultModel(model);
        selected.Set(QStringLiteral("fake0"), kOwnMac);
        StNetworkControllerSeams seams;
        seams.backend = &backend;
        seams.selectedInterface = &selected;
        // The same registry object serves as request policy and as model registry, so both sides
        // of the controller see one model and one set of records.
        seams.requestPolicy = &models;
        seams.modelRegistry = &models;
        seams.addressSource = [] { return QStringList(); };
        // Built and started on the window's thread, as the program starts it; the
        // capture opened here, a worker, as the facade's interface worker opens it.
        facade = QvzOnWindowThread([&seams] {
            auto built = std::make_unique<CNetworkController>(seams);
            built->Initialize();
            built->Start();
            return built;
        });
        // This has to follow Start() and selected.Set(): it is the step that makes the controller
        // take up the interface "fake0" chosen above.
        facade->NotifyNetworkIFChange();
    }
    // Ended and taken down as only the program's end does, after the window closed.
    ~Facade()
    {
        // The program-end object must live until reset() has returned, so End(), reset() and the
        // object share one scope. The fakes are destroyed after this body, when the controller no
        // longer exists.
        QvzOnWindowThread([this] {
            const CQvzProgramEnd end;
            facade->End();
            facade.reset();
        });
    }
    // Lets a test write facade->Call() for the controller and facade.sw or facade.models for the
    // fakes beside it.
    CNetworkController *operator->() { return facade.get(); }
};

using F = CNetworkController;
using M = const unsigned char *;
using FacadeCall = std::function<quint32(F &, M, QString &)>;

// Writes each entry as VLAN/untagged, separated by blanks: VLAN 200 tagged and VLAN 400 untagged
// give "200/0 400/1". An empty list gives an empty text, and the entry for unknown VLANs reads
// "-1/-1".
QString Text(const std::list<StWPCVlan> &list)
{
    QStringList parts;
    for (const StWPCVlan &v : list)
        parts << QStringLiteral("%1/%2").arg(v.vlanId).arg(v.untagged);
    return parts.join(QLatin1Char(' '));
}

// Twelve hex digits per address, separated by blanks. A default StMacAddr is expected to read
// "000000000000", which the terminal rows use to recognise a list that was left alone.
QString Text(const std::list<StMacAddr> &list)
{
    QStringList parts;
    for (const StMacAddr &a : list)
        parts << QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(a.addr), 6).toHex());
    return parts.join(QLatin1Char(' '));
}

// Answers by function key (and first index, when given as "key@index").
Responder ByKey(const QHash<QString, FakeReply> &replies)
{
    // The table is captured by value, because the rows pass a temporary that is gone by the time
    // the request arrives.
    return [replies](const FakeRequest &r) {
        const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(static_cast<unsigned>(r.functionId));
        const QString key = row ? QString::fromStdString(row->key) : QString();
        // A request without indexes is looked up as "key@0" first, since value(0) of an empty list
        // yields 0.
        const QString indexed = key + QLatin1Char('@') + QString::number(r.indexes.value(0));
        // The indexed entry wins over the plain one. With "vlan-id@1" and "vlan-id@5" in the
        // table, the same function can answer 10 for register 1 and 50 for register 5.
        if (replies.contains(indexed))
            return replies.value(indexed);
        // A function the row did not script is answered with type 3, which the reads below report
        // as QVZ_ERR_NTWK_RECV. An unexpected request therefore tends to spoil the result as well
        // as the list of sent requests.
        return replies.value(key, FakeReply::Type(3));
    };
}

// Packs each VLAN ID into two octets, high octet first: 30 becomes 00 1e and 300 would become 01
// 2c.
QByteArray VlanIds(const QList<int> &ids)
{
    QByteArray text;
    for (int id : ids)
        text += char(id >> 8) + QByteArray(1, char(id & 0xFF));
    return text;
}

} // namespace

// Needed so that a FacadeCall can be a test data column. The macro specialises a Qt template and
// must therefore stand outside the anonymous namespace.
Q_DECLARE_METATYPE(FacadeCall)

class TestFacadeRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void operations_data();
    void operations();
    void energySavingTimeOutCountsAsSuccess();
    void energySavingOtherFailuresAreReturned();
    void extendedFunctionCapability_data();
    void extendedFunctionCapability();
    void capabilityQueryUnderTheRequestLockIsCaught();
    void danteReadsWithDanteOff();
    void portTrafficFromReadRecords_data();
    void portTrafficFromReadRecords();
};

void TestFacadeRequests::initTestCase()
{
    OwnTestHome::Enter();
}

// A switch here answers at once: a reply missing for a whole request time-out is a
// hang, not a busy machine. Only a test that waits a time-out out scales it down.
void TestFacadeRequests::init()
{
    QvzTiming::SetScalePercent(100);
}

// A row names a model, a call, the switch's replies, the exact requests expected in order, the
// return value and the output as text. A request reads as verb, function key, indexes in brackets
// and a value if there is one. An empty request list states that the facade decides by itself. A
// null output text skips the output check, while "" demands an empty output.
void TestFacadeRequests::operations_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<FacadeCall>("call");
    QTest::addColumn<Responder>("responder");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<QString>("out");

    // One integer reply of 5 for whatever is asked. Where a row below expects something other than
    // 5, the facade translates the switch's value.
    auto any = FakeSwitchReplies::InOrder({FakeReply::Int(5)});
    // Adapts a read with an int output to the common call signature. The output is turned into
    // text whatever the return value, so a row can also check what a failed call left behind.
    auto intOut = [](std::function<quint32(F &, M, int *)> f) {
        return FacadeCall([f](F &c, M m, QString &out) {
            int v = kUntouched;
            const quint32 rc = f(c, m, &v);
            out = QString::number(v);
            return rc;
        });
    };
    // The same for 64-bit counters, with 777 as the value that shows an untouched output.
    auto u64Out = [](std::function<quint32(F &, M, quint64 *)> f) {
        return FacadeCall([f](F &c, M m, QString &out) {
            quint64 v = 777;
            const quint32 rc = f(c, m, &v);
            out = QString::number(v);
            return rc;
        });
    };

    // ---- Forwarders whose request has another name ----
    QTest::newRow("GetPortTxTraffic reads the transmitted octets")
        << kStyle1 << u64Out([](F &c, M m, quint64 *o) { return c.GetPortTxTraffic(m, 2, o); }) << any
        << QStringList{"get status-counter-octet-tx [2]"} << 0u << "5";
    QTest::newRow("GetPortRxTraffic reads the received octets")
        << kStyle1 << u64Out([](F &c, M m, quint64 *o) { return c.GetPortRxTraffic(m, 2, o); }) << any
        << QStringList{"get status-counter-octet-rx [2]"} << 0u << "5";
    QTest::newRow("GetPortSpeed") << kStyle1 << intOut([](F &c, M m, int *o) { return c.GetPortSpeed(m, 2, o); })
                                  << any << QStringList{"get status-port-speed [2]"} << 0u << "5";
    // The reply 5 must arrive as 3, so this read maps the switch's value to one of its own instead
    // of passing it on.
    QTest::newRow("GetLoopStatus") << kStyle1 << intOut([](F &c, M m, int *o) { return c.GetLoopStatus(m, 2, o); })
                                   << any << QStringList{"get status-loopdetect-port [2]"} << 0u << "3";
    QTest::newRow("GetPoeStatus") << kStyle1 << intOut([](F &c, M m, int *o) { return c.GetPoeStatus(m, 2, o); })
                                  << any << QStringList{"get status-poe-state [2]"} << 0u << "5";
    // Another mapped status: the switch's 5 becomes 4.
    QTest::newRow("GetBackupPortStatus")
        << kStyle1 << intOut([](F &c, M m, int *o) { return c.GetBackupPortStatus(m, 2, o); }) << any
        << QStringList{"get status-routebackup-port [2]"} << 0u << "4";
    QTest::newRow("GetPoeSupplyStatus")
        << kStyle1 << intOut([](F &c, M m, int *o) { return c.GetPoeSupplyStatus(m, 2, o); }) << any
        << QStringList{"get status-poe-supply [2]"} << 0u << "5";
    QTest::newRow("GetPoeConnectDeviceClass")
        << kStyle1 << intOut([](F &c, M m, int *o) { return c.GetPoeConnectDeviceClass(m, 2, o); }) << any
        << QStringList{"get status-poe-detect-class [2]"} << 0u << "5";
    // Sent without an index, and the reply 5 is expected to become 0, whereas the fan speed below
    // passes the 5 through.
    QTest::newRow("GetFanStatus") << kStyle1 << intOut([](F &c, M m, int *o) { return c.GetFanStatus(m, o); }) << any
                                  << QStringList{"get status-fan []"} << 0u << "0";
    QTest::newRow("GetFanRpm") << kStyle1 << intOut([](F &c, M m, int *o) { return c.GetFanRpm(m, 1, o); }) << any
                               << QStringList{"get status-fan-rpm [1]"} << 0u << "5";
    QTest::newRow("GetTemperature") << kStyle1 << intOut([](F &c, M m, int *o) { return c.GetTemperature(m, o); })
                                    << any << QStringList{"get status-poe-temperature []"} << 0u << "5";
    // Any caller sees an on/off value here: the reply 5 is expected as 1.
    QTest::newRow("GetEnergySaving") << kStyle1 << intOut([](F &c, M m, int *o) { return c.GetEnergySaving(m, o); })
                                     << any << QStringList{"get energy-saving []"} << 0u << "1";
    // Unlike its neighbours this method takes the output first and the MAC address last. The 3 is
    // a register number and becomes the request's single index.
    QTest::newRow("GetTagVLANId asks the register's VLAN")
        << kStyle1 << intOut([](F &c, M m, int *o) { return c.GetTagVLANId(o, 3, m); }) << any
        << QStringList{"get vlan-id [3]"} << 0u << "5";
    QTest::newRow("ReqRestart") << kStyle1 << FacadeCall([](F &c, M m, QString &) { return c.ReqRestart(m); }) << any
                                << QStringList{"exec restart []"} << 0u << QString();
    QTest::newRow("ChangeSwitchName")
        << kStyle1 << FacadeCall([](F &c, M m, QString &) { return c.ChangeSwitchName(QStringLiteral("sw-9"), m); })
        << any << QStringList{"set system-name [] text:sw-9"} << 0u << QString();
    // Index 0 returns the bare address text, which is passed on as it came. The address setting
    // further down asks the same function with index 1 and has to take the reply apart.
    QTest::newRow("GetIPAddress reads form 0")
        << kStyle3 << FacadeCall([](F &c, M m, QString &out) {
               std::string text;
               const quint32 rc = c.GetIPAddress(m, &text);
               out = QString::fromStdString(text);
               return rc;
           })
        << FakeSwitchReplies::InOrder({FakeReply::Text("10.1.2.3")}) << QStringList{"get ap-ip-vlan-address [0]"}
        << 0u << "10.1.2.3";
    QTest::newRow("SetIPAddress")
        << kStyle3 << FacadeCall([](F &c, M m, QString &) {
               return c.SetIPAddress(m, "10.1.2.3", "255.255.0.0", 7, false);
           })
        << any << QStringList{"set ap-ip-vlan-address [7] text:10.1.2.3/16"} << 0u << QString();
    // Switching the setting off is sent as a "reset" request with no value, not as a "set" with 0.
    QTest::newRow("a plain setting forwarder")
        << kStyle1 << FacadeCall([](F &c, M m, QString &) { return c.SetFlowControl(false, 4, m); }) << any
        << QStringList{"reset port-flow-control [4]"} << 0u << QString();

    // ---- Wireless modules ----
    auto wireless = FacadeCall([](F &c, M m, QString &out) {
        // Both flags start as true, so a row can tell a flag that was cleared from one that was
        // never written.
        bool inUse = true;
        bool enabled = true;
        const quint32 rc = c.GetWirelessApEnable(m, 18, &inUse, &enabled);
        out = QStringLiteral("inUse=%1 enabled=%2").arg(inUse).arg(enabled);
        return rc;
    });
    // Once the module is known to be disabled the answer is settled, so the bandwidth is not asked
    // for.
    QTest::newRow("a disabled module: one request, both false")
        << kStyle0 << wireless << ByKey({{"airlink-enable", FakeReply::Int(0)}})
        << QStringList{"get airlink-enable [18]"} << 0u << "inUse=0 enabled=0";
    // Being in use needs both conditions: enabled and a bandwidth other than 0. Here the second
    // one fails, in the next row a bandwidth of 40 meets it.
    QTest::newRow("enabled without bandwidth is not in use")
        << kStyle0 << wireless << ByKey({{"airlink-enable", FakeReply::Int(1)}, {"airlink-bandwidth", FakeReply::Int(0)}})
        << QStringList{"get airlink-enable [18]", "get airlink-bandwidth [18]"} << 0u << "inUse=0 enabled=1";
    QTest::newRow("enabled with bandwidth is in use")
        << kStyle0 << wireless << ByKey({{"airlink-enable", FakeReply::Int(1)}, {"airlink-bandwidth", FakeReply::Int(40)}})
        << QStringList{"get airlink-enable [18]", "get airlink-bandwidth [18]"} << 0u << "inUse=1 enabled=1";
    // The outputs are not treated alike on failure: enabled is cleared, inUse keeps the caller's
    // value. A caller has to check the return value before it uses inUse.
    QTest::newRow("a failed enable read leaves inUse, clears enabled")
        << kStyle0 << wireless << ByKey({{"airlink-enable", FakeReply::Type(9)}})
        << QStringList{"get airlink-enable [18]"} << quint32(QVZ_ERR_NTWK_NOFILE) << "inUse=1 enabled=0";
    // The first read has already stored enabled when the second one fails, so the outputs are half
    // written: enabled is the switch's answer, inUse still the caller's.
    QTest::newRow("a failed bandwidth read leaves inUse")
        << kStyle0 << wireless << ByKey({{"airlink-enable", FakeReply::Int(1)}, {"airlink-bandwidth", FakeReply::Type(3)}})
        << QStringList{"get airlink-enable [18]", "get airlink-bandwidth [18]"} << quint32(QVZ_ERR_NTWK_RECV)
        << "inUse=1 enabled=1";
    // The null pointer is refused with QVZ_ERR_PARAM before any request goes out.
    QTest::newRow("without inUse nothing is asked")
        << kStyle0 << FacadeCall([](F &c, M m, QString &) { return c.GetWirelessApEnable(m, 1, nullptr, nullptr); })
        << any << QStringList() << quint32(QVZ_ERR_PARAM) << QString();

    // ---- PoE supply by the model's supply type ----
    auto poe = [](int request) {
        // Port 3 throughout; the rows vary the request number and the model, whose supply type
        // decides which function is sent.
        return FacadeCall([request](F &c, M m, QString &) { return c.SetPoeSupply(m, 3, request); });
    };
    // A default reply carries no value and counts as a plain acknowledgement.
    const Responder ok = FakeSwitchReplies::InOrder({FakeReply()});
    // On supply type 1 the requests 0 and 2 both start the supply and 1 stops it. Request 3 lies
    // outside the range and is refused without being sent.
    QTest::newRow("type 1, request 0 starts") << kSupplyType1 << poe(0) << ok
                                              << QStringList{"exec start-poe-supply [3]"} << 0u << QString();
    QTest::newRow("type 1, request 1 stops") << kSupplyType1 << poe(1) << ok << QStringList{"exec stop-poe-supply [3]"}
                                             << 0u << QString();
    QTest::newRow("type 1, request 2 starts") << kSupplyType1 << poe(2) << ok
                                              << QStringList{"exec start-poe-supply [3]"} << 0u << QString();
    QTest::newRow("type 1, request 3 is refused") << kSupplyType1 << poe(3) << ok << QStringList()
                                                  << quint32(QVZ_ERR_PARAM) << QString();
    // Success without a request: on types 2 and 3, request 0 leaves the port as it is, while type
    // 1 starts the supply for the same number.
    QTest::newRow("type 2, request 0 sends nothing") << kStyle1 << poe(0) << ok << QStringList() << 0u << QString();
    // Type 2 has no start and stop commands in these rows. The supply is steered through the
    // port's class: request 1 sets class 0, request 2 resets the class.
    QTest::newRow("type 2, request 1 sets class 0") << kStyle1 << poe(1) << ok << QStringList{"set poe-class [3] int:0"}
                                                    << 0u << QString();
    QTest::newRow("type 2, request 2 resets the class") << kStyle1 << poe(2) << ok
                                                        << QStringList{"reset poe-class [3]"} << 0u << QString();
    QTest::newRow("type 3, request 0 sends nothing") << kStyle3 << poe(0) << ok << QStringList() << 0u << QString();
    QTest::newRow("type 3, request 1 stops") << kStyle3 << poe(1) << ok << QStringList{"exec stop-poe-supply [3]"} << 0u
                                             << QString();
    // A reply of type 6 is an error for this command. The VLAN reads below treat the same reply
    // differently: there it makes the list unknown and the call still returns 0.
    QTest::newRow("type 3, request 2 answered \"not offered\" fails")
        << kStyle3 << poe(2) << FakeSwitchReplies::InOrder({FakeReply::Type(6)})
        << QStringList{"exec start-poe-supply [3]"} << quint32(QVZ_ERR_GENERAL) << QString();
    // The model decides before the request number does: request 1, valid on the other types, is
    // refused here and nothing is sent.
    QTest::newRow("no supply type") << kNoSupply << poe(1) << ok << QStringList() << quint32(QVZ_ERR_PARAM)
                                    << QString();

    // ---- VLANs of a port by the model's style ----
    auto vlans = FacadeCall([](F &c, M m, QString &out) {
        // Reads port 6 into an empty list. The list is turned into text even if the call fails, so
        // the error rows also check that nothing was added.
        std::list<StWPCVlan> list;
        const quint32 rc = c.GetVlanId(m, 6, &list);
        out = Text(list);
        return rc;
    });
    // The register reply holds one octet per register, counted from 0: octets 00 and 04 lead to
    // reads of registers 1 and 5. The access register's 2 is used as it stands. Its VLAN comes
    // last and is the untagged one, giving "10/0 50/0 20/1".
    QTest::newRow("style 0: registers, then the access register, each turned into its VLAN")
        << kStyle0 << vlans
        << ByKey({{"ap-vlan-register-number", FakeReply::Text(QByteArray::fromHex("0004"))},
                  {"vlan-access", FakeReply::Int(2)},
                  {"vlan-id@1", FakeReply::Int(10)},
                  {"vlan-id@5", FakeReply::Int(50)},
                  {"vlan-id@2", FakeReply::Int(20)}})
        << QStringList{"get ap-vlan-register-number [0,6]", "get vlan-access [6]", "get vlan-id [1]",
                       "get vlan-id [5]", "get vlan-id [2]"}
        << 0u << "10/0 50/0 20/1";
    // The access register is still read and answers 2, but without the trunk registers the list
    // would be incomplete. The result is the single entry -1/-1 with return value 0, and no
    // register is turned into a VLAN.
    QTest::newRow("style 0: registers not offered")
        << kStyle0 << vlans
        << ByKey({{"ap-vlan-register-number", FakeReply::Type(6)}, {"vlan-access", FakeReply::Int(2)}})
        << QStringList{"get ap-vlan-register-number [0,6]", "get vlan-access [6]"} << 0u << "-1/-1";
    // Mode 1 probes the trunk registers 1 to 9 one by one, then looks up the VLANs of those that
    // answered 1. The access register is not read, and this responder would answer it with a
    // failure.
    QTest::newRow("style 1, mode 1: trunk registers tagged, no access read")
        << kStyle1 << vlans
        << Responder([](const FakeRequest &r) {
               // Written out by hand because the trunk reply depends on the second index, the
               // register, and ByKey() looks at the first one alone.
               const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(static_cast<unsigned>(r.functionId));
               const std::string key = row ? row->key : std::string();
               if (key == "vlan-port-mode")
                   return FakeReply::Int(1);
               if (key == "vlan-trunk")
                   return FakeReply::Int(r.indexes.value(1) == 2 || r.indexes.value(1) == 5 ? 1 : 0);
               // The VLAN is the register number times 100, so the expected "200/0 500/0" shows
               // directly that registers 2 and 5 were followed.
               if (key == "vlan-id")
                   return FakeReply::Int(r.indexes.value(0) * 100);
               return FakeReply::Type(3);
           })
        << (QStringList{"get vlan-port-mode [6]"}
            + QStringList{"get vlan-trunk [6,1]", "get vlan-trunk [6,2]", "get vlan-trunk [6,3]",
                          "get vlan-trunk [6,4]", "get vlan-trunk [6,5]", "get vlan-trunk [6,6]",
                          "get vlan-trunk [6,7]", "get vlan-trunk [6,8]", "get vlan-trunk [6,9]"}
            + QStringList{"get vlan-id [2]", "get vlan-id [5]"})
        << 0u << "200/0 500/0";
    // All registers are collected first and looked up afterwards: nine trunk probes, the access
    // register, then the VLANs of registers 2 and 4. Appending the access register last is what
    // puts 400/1 at the end.
    QTest::newRow("style 1, mode 2: the access VLAN comes last, untagged")
        << kStyle1 << vlans
        << Responder([](const FakeRequest &r) {
               const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(static_cast<unsigned>(r.functionId));
               const std::string key = row ? row->key : std::string();
               if (key == "vlan-port-mode")
                   return FakeReply::Int(2);
               if (key == "vlan-trunk")
                   return FakeReply::Int(r.indexes.value(1) == 2 ? 1 : 0);
               if (key == "vlan-access")
                   return FakeReply::Int(4);
               return FakeReply::Int(r.indexes.value(0) * 100);
           })
        << (QStringList{"get vlan-port-mode [6]"}
            + QStringList{"get vlan-trunk [6,1]", "get vlan-trunk [6,2]", "get vlan-trunk [6,3]",
                          "get vlan-trunk [6,4]", "get vlan-trunk [6,5]", "get vlan-trunk [6,6]",
                          "get vlan-trunk [6,7]", "get vlan-trunk [6,8]", "get vlan-trunk [6,9]"}
            + QStringList{"get vlan-access [6]", "get vlan-id [2]", "get vlan-id [4]"})
        << 0u << "200/0 400/1";
    // Mode 0 skips the trunk probes. The access register names register 3, whose VLAN 30 is
    // untagged.
    QTest::newRow("style 1, mode 0: the access register alone")
        << kStyle1 << vlans
        << ByKey({{"vlan-port-mode", FakeReply::Int(0)}, {"vlan-access", FakeReply::Int(3)}, {"vlan-id", FakeReply::Int(30)}})
        << QStringList{"get vlan-port-mode [6]", "get vlan-access [6]", "get vlan-id [3]"} << 0u << "30/1";
    // An unknown mode is neither an error nor the -1/-1 entry: the call returns 0 with an empty
    // list. The expected "" is not null, so the empty list really is compared.
    QTest::newRow("style 1, an unknown mode adds nothing")
        << kStyle1 << vlans << ByKey({{"vlan-port-mode", FakeReply::Int(9)}}) << QStringList{"get vlan-port-mode [6]"}
        << 0u << "";
    // The model alone settles this one. The caller gets 0 and the entry -1/-1, which means that
    // the VLANs cannot be told, as opposed to an empty list.
    QTest::newRow("style 1 on a model without the mode read: unknown, nothing sent")
        << kStyle1Set7 << vlans << any << QStringList() << 0u << "-1/-1";
    // A register lookup answered with type 6 does not fail the call. It turns the whole list into
    // the one entry -1/-1.
    QTest::newRow("style 1, a register without a VLAN makes the list unknown")
        << kStyle1 << vlans
        << ByKey({{"vlan-port-mode", FakeReply::Int(0)}, {"vlan-access", FakeReply::Int(3)}, {"vlan-id", FakeReply::Type(6)}})
        << QStringList{"get vlan-port-mode [6]", "get vlan-access [6]", "get vlan-id [3]"} << 0u << "-1/-1";
    // A reply of type 8 is a real failure: its error code is returned and the list stays empty,
    // without the -1/-1 entry.
    QTest::newRow("style 1, a failed mode read is returned")
        << kStyle1 << vlans << ByKey({{"vlan-port-mode", FakeReply::Type(8)}})
        << QStringList{"get vlan-port-mode [6]"} << quint32(QVZ_ERR_PARAM) << "";
    // Index 0 asks for the tagged VLANs and index 1 for the untagged ones. VLAN 1 arrives in the
    // tagged list here and must still come out as 1/1, while 30 and 10 keep the flag of their
    // list.
    QTest::newRow("style 2: VLAN 1 is untagged whichever list names it")
        << kStyle2 << vlans
        << FakeSwitchReplies::InOrder({FakeReply::Text(VlanIds({1, 30})), FakeReply::Text(VlanIds({10}))})
        << QStringList{"get port-vlan-id-all [0,6]", "get port-vlan-id-all [1,6]"} << 0u << "1/1 30/0 10/1";
    // The flag follows the list: 30 from index 0 is tagged, the three from index 1 are untagged.
    // The order is that of the replies, with the first list in front.
    QTest::newRow("style 3: the lists as they are")
        << kStyle3 << vlans
        << FakeSwitchReplies::InOrder({FakeReply::Text(VlanIds({30})), FakeReply::Text(VlanIds({1, 10, 20}))})
        << QStringList{"get port-vlan-id-all [0,6]", "get port-vlan-id-all [1,6]"} << 0u << "30/0 1/1 10/1 20/1";
    // Register 0 is skipped, but -1 ends the walk and makes the result unknown. VLAN 20, already
    // read from register 2, is replaced by -1/-1, and register 3 is not asked.
    QTest::newRow("registers 2, 0, -1, 3: 2 is read, 0 skipped, the walk ends at -1")
        << kStyle1 << FacadeCall([](F &c, M m, QString &out) {
               std::list<StVlanRegNo> registers{{2, 0}, {0, 0}, {-1, 0}, {3, 1}};
               std::list<StWPCVlan> list;
               const quint32 rc = c.GetVlanIdFromVlanRegsiterNumber(m, registers, &list);
               out = Text(list);
               return rc;
           })
        << ByKey({{"vlan-id", FakeReply::Int(20)}}) << QStringList{"get vlan-id [2]"} << 0u << "-1/-1";
    // A failure in the middle does not roll back: the caller's 7/1 stays, 20/0 from register 2 is
    // appended, and the error of register 3 is returned. A caller that ignores the error would
    // hold a partial list.
    QTest::newRow("a failed register read keeps the VLANs so far")
        << kStyle1 << FacadeCall([](F &c, M m, QString &out) {
               std::list<StVlanRegNo> registers{{2, 0}, {3, 1}};
               std::list<StWPCVlan> list{{7, 1}};
               const quint32 rc = c.GetVlanIdFromVlanRegsiterNumber(m, registers, &list);
               out = Text(list);
               return rc;
           })
        << ByKey({{"vlan-id@2", FakeReply::Int(20)}, {"vlan-id@3", FakeReply::Type(3)}})
        << QStringList{"get vlan-id [2]", "get vlan-id [3]"} << quint32(QVZ_ERR_NTWK_RECV) << "7/1 20/0";
    // The result column carries the bool as 1 or 0. The answer depends on the model, so no request
    // may be sent.
    QTest::newRow("IsEnableVlanIdGetCmd: a model that reads VLANs")
        << kStyle1 << FacadeCall([](F &c, M m, QString &) { return c.IsEnableVlanIdGetCmd(m) ? 1u : 0u; }) << any
        << QStringList() << 1u << QString();
    QTest::newRow("IsEnableVlanIdGetCmd: a model that does not")
        << kNoVlanRead << FacadeCall([](F &c, M m, QString &) { return c.IsEnableVlanIdGetCmd(m) ? 1u : 0u; }) << any
        << QStringList() << 0u << QString();

    // ---- The address setting ----
    auto setting = FacadeCall([](F &c, M m, QString &out) {
        // Each output starts with a recognisable value: "old" for the texts, true for DHCP and -7
        // for the VLAN. The expected text then shows which of them the call wrote before it
        // returned.
        std::string address = "old", mask = "old";
        bool dhcp = true;
        int vlan = kUntouched;
        const quint32 rc = c.GetIPAddressSetting(m, &address, &mask, &dhcp, &vlan);
        out = QStringLiteral("%1 %2 %3 %4").arg(vlan).arg(QString::fromStdString(address),
                                                         QString::fromStdString(mask)).arg(dhcp);
        return rc;
    });
    auto text = [](const QByteArray &t) { return FakeSwitchReplies::InOrder({FakeReply::Text(t)}); };
    // The address setting asks for form 1, which carries the VLAN and the prefix along with the
    // address. All rows of this group expect this one request.
    const QStringList form1{"get ap-ip-vlan-address [1]"};
    QTest::newRow("VLAN, address and prefix") << kStyle3 << setting << text("10 192.168.1.5/24") << form1 << 0u
                                              << "10 192.168.1.5 255.255.255.0 0";
    // With DHCP just the VLAN and the flag are written. Address and mask keep what the caller had,
    // so they mean nothing while the flag is set.
    QTest::newRow("DHCP leaves address and mask") << kStyle3 << setting << text("1 dhcp") << form1 << 0u
                                                  << "1 old old 1";
    // Without a blank the number at the start of the text is taken as the VLAN, hence 192, and the
    // same text is read again as the address. Prefix 20 leaves four bits for the third octet:
    // 11110000 is 240.
    QTest::newRow("no blank: the whole text is the VLAN and the address starts at once")
        << kStyle3 << setting << text("192.168.1.5/20") << form1 << 0u << "192 192.168.1.5 255.255.240.0 0";
    // The outputs are written while the reply is being parsed. VLAN 5, the address and the cleared
    // DHCP flag are already stored when the prefix fails, and the mask is still the old one.
    QTest::newRow("a prefix without digits: -1, the address already written")
        << kStyle3 << setting << text("5 10.0.0.1/x") << form1 << quint32(QVZ_ERR_GENERAL) << "5 10.0.0.1 old 0";
    // If the read itself fails, nothing has been parsed and all four outputs keep their starting
    // values.
    QTest::newRow("a failed read is returned") << kStyle3 << setting << FakeSwitchReplies::InOrder({FakeReply::Type(9)})
                                               << form1 << quint32(QVZ_ERR_NTWK_NOFILE) << "-7 old old 1";

    // ---- Terminals behind a port ----
    auto terminals = [](int speedCode) {
        return FacadeCall([speedCode](F &c, M m, QString &out) {
            // The list starts with one default entry, so a list that was kept (twelve zeros)
            // differs from one that was emptied or replaced.
            std::list<StMacAddr> list{StMacAddr()};
            const quint32 rc = c.GetMacAddrConnectPort(m, 3, &list, speedCode);
            out = Text(list);
            return rc;
        });
    };
    // The reply holds six octets per address, here three addresses. The middle one starts with 01:
    // the lowest bit of the first octet marks a group address, which cannot be a terminal.
    const Responder learned = ByKey(
        {{"status-macaddress-port", FakeReply::Text(QByteArray::fromHex("00a0de000001" "01005e000001" "00a0de000002"))},
         {"status-port-speed", FakeReply::Int(5)}});
    // A caller that already knows the speed code passes it in. Code 0 means no link, so the call
    // returns 0 without a request and leaves the list as it was.
    QTest::newRow("link down: nothing read, list kept") << kStyle1 << terminals(0) << learned << QStringList() << 0u
                                                        << "000000000000";
    // Besides 0, the codes 8, 11 and 17 count as no link. Each has a row of its own, because they
    // are scattered among codes that do mean a link.
    QTest::newRow("code 8 is no link") << kStyle1 << terminals(8) << learned << QStringList() << 0u << "000000000000";
    QTest::newRow("code 11 is no link") << kStyle1 << terminals(11) << learned << QStringList() << 0u
                                        << "000000000000";
    QTest::newRow("code 17 is no link") << kStyle1 << terminals(17) << learned << QStringList() << 0u
                                        << "000000000000";
    // With a link the list is replaced, not extended: the default entry is gone and two of the
    // three learned addresses remain.
    QTest::newRow("link up: group addresses dropped")
        << kStyle1 << terminals(6) << learned << QStringList{"get status-macaddress-port [3]"} << 0u
        << "00a0de000001 00a0de000002";
    // With -1 the caller leaves the speed to the facade, which costs one request more. The switch
    // answers 5, which counts as a link, so the addresses are read next.
    QTest::newRow("speed -1 reads the link first")
        << kStyle1 << terminals(-1) << learned
        << QStringList{"get status-port-speed [3]", "get status-macaddress-port [3]"} << 0u
        << "00a0de000001 00a0de000002";
    // When the speed cannot be read, the address table is not asked for and the list stays
    // untouched.
    QTest::newRow("a failed link read is returned")
        << kStyle1 << terminals(-1) << ByKey({{"status-port-speed", FakeReply::Type(8)}})
        << QStringList{"get status-port-speed [3]"} << quint32(QVZ_ERR_PARAM) << "000000000000";
}

void TestFacadeRequests::operations()
{
    QFETCH(int, model);
    QFETCH(FacadeCall, call);
    QFETCH(Responder, responder);
    QFETCH(QStringList, sent);
    QFETCH(quint32, result);
    QFETCH(QString, out);

    // A new controller for every row, so nothing cached or left over from one row can reach the
    // next. Its destructor also runs when a comparison below fails and returns early.
    Facade facade(model);
    // The replies have to be in place before the call, which blocks until it has its answer.
    facade.sw.Script(responder);
    QString value;
    QCOMPARE(call(*facade.facade, Raw(kSwitchMac), value), result);
    QCOMPARE(facade.sw.Sent(), sent);
    // The test is for null and not for empty: a row that expects "" must still have its output
    // compared.
    if (!out.isNull())
        QCOMPARE(value, out);
}

// A missing reply is expected here, so the call waits out the request time-out, pauses to let the
// switch settle and then returns 0. The shortened time scale lasts until init() sets it back for
// the next test.
void TestFacadeRequests::energySavingTimeOutCountsAsSuccess()
{
    // The switch drops its link while it applies the setting: no reply ever comes.
    QvzTiming::SetScalePercent(5);
    Facade facade(kStyle1);
    facade.sw.Script(QList<FakeReply>{FakeReply::Silent()});
    // Announced before the call that prints it. QtTest also fails the test if the message does not
    // appear, so this line checks that the time-out path was taken.
    QTest::ignoreMessage(QtDebugMsg, "[Set]EnergySaving Timeout Detected. 2sec Sleep.");
    int value = 1;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(facade->SetEnergySaving(Raw(kSwitchMac), &value), 0u);
    // The lower bound is the sum of both waits. Leaving out the pause after the time-out would
    // make the call return too early for it.
    QVERIFY(clock.elapsed() >= QvzTiming::Ms(QvzTiming::RequestTimeout) + QvzTiming::Ms(QvzTiming::EnergySavingSettle));
    // One request is all that may be on the list: the setting is not sent again after the
    // time-out.
    QCOMPARE(facade.sw.Sent(), QStringList{"set energy-saving [] int:1"});
}

// Only silence is forgiven. A switch that does answer, here with a reply of type 8, gets its error
// passed on to the caller. The value 0 is still sent as a "set" with int:0.
void TestFacadeRequests::energySavingOtherFailuresAreReturned()
{
    Facade facade(kStyle1);
    facade.sw.Script(QList<FakeReply>{FakeReply::Type(8)});
    int value = 0;
    QCOMPARE(facade->SetEnergySaving(Raw(kSwitchMac), &value), quint32(QVZ_ERR_PARAM));
    QCOMPARE(facade.sw.Sent(), QStringList{"set energy-saving [] int:0"});
}

// A row gives the model, the function key and the revision stored in the registry. An empty
// revision makes the facade read it from the switch, with the row's replies. The last column shows
// whether that read happened. A key ending in "@set" asks for write access instead of read access.
void TestFacadeRequests::extendedFunctionCapability_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<FakeReply>>("replies");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("sent");

    const QList<FakeReply> none;
    const QStringList nothing;
    const QStringList revisionRead{"get firmware-revision []"};
    // The comparison is strict: the revision named as the limit is itself refused, and the next
    // one, 2.00.7, is the first to pass.
    QTest::newRow("26: exactly Rev.2.00.6 is too old")
        << kRevision2006 << kSwitchMac << QByteArray("vlan-port-vlan-all") << "Rev.2.00.6" << none << false << nothing;
    QTest::newRow("26: Rev.2.00.7 is new enough")
        << kRevision2006 << kSwitchMac << QByteArray("vlan-port-vlan-all") << "Rev.2.00.7" << none << true << nothing;
    QTest::newRow("26: without a stored revision it is read from the switch")
        << kRevision2006 << kSwitchMac << QByteArray("vlan-port-vlan-all") << QString()
        << QList<FakeReply>{FakeReply::Text("Rev.2.00.7")} << true << revisionRead;
    QTest::newRow("26: an older revision read from the switch")
        << kRevision2006 << kSwitchMac << QByteArray("vlan-port-vlan-all") << QString()
        << QList<FakeReply>{FakeReply::Text("Rev.2.00.5")} << false << revisionRead;
    // The query has no way to report an error, so a revision that cannot be read counts as too
    // old.
    QTest::newRow("26: a failed revision read")
        << kRevision2006 << kSwitchMac << QByteArray("vlan-port-vlan-all") << QString()
        << QList<FakeReply>{FakeReply::Type(3)} << false << revisionRead;
    // A stored text that is not a revision gives false and is not replaced by asking the switch.
    QTest::newRow("26: a revision that does not parse")
        << kRevision2006 << kSwitchMac << QByteArray("vlan-port-vlan-all") << "2.01" << none << false << nothing;
    // The command set is checked before the revision. No revision is stored here, and still no
    // request goes out.
    QTest::newRow("26: a function its command set lacks, no revision asked")
        << kRevision2006 << kSwitchMac << QByteArray("setting-info") << QString() << none << false << nothing;
    // The parts are compared as numbers from left to right: against 12.00.16 the middle part 1 > 0
    // decides, although the last part 0 is smaller than 16.
    QTest::newRow("60: Rev.12.01.0 is new enough")
        << kRevision120016 << kSwitchMac << QByteArray("airlink-enable") << "Rev.12.01.0" << none << true << nothing;
    // The first part decides: 11 is less than 12, however large the parts after it are.
    QTest::newRow("60: Rev.11.99.99 is too old")
        << kRevision120016 << kSwitchMac << QByteArray("airlink-enable") << "Rev.11.99.99" << none << false << nothing;
    // Without a minimum the revision does not matter, so the missing one is not read either.
    QTest::newRow("a model without a minimum")
        << kNoMinimum << kSwitchMac << QByteArray("setting-info") << QString() << none << true << nothing;
    QTest::newRow("a set access the model does not allow")
        << kNoMinimum << kSwitchMac << QByteArray("status-port-all@set") << QString() << none << false << nothing;
    QTest::newRow("an unknown key") << kNoMinimum << kSwitchMac << QByteArray("no-such-key") << QString() << none
                                    << false << nothing;
    // The same model and key as in the accepted row above, so the short address is what turns the
    // answer to false.
    QTest::newRow("a MAC of 5 octets") << kNoMinimum << kSwitchMac.left(5) << QByteArray("setting-info") << QString()
                                       << none << false << nothing;
}

void TestFacadeRequests::extendedFunctionCapability()
{
    QFETCH(int, model);
    QFETCH(QByteArray, mac);
    QFETCH(QByteArray, key);
    QFETCH(QString, stored);
    QFETCH(QList<FakeReply>, replies);
    QFETCH(bool, enabled);
    QFETCH(QStringList, sent);

    Facade facade(model);
    // The third text of the record is the stored revision. It has to be set before the query,
    // which would otherwise go to the switch for it.
    facade.models.SetRecord(kSwitchMac, {QStringLiteral("model"), QStringLiteral("S1"), stored});
    facade.sw.Script(replies);
    eSwitchAccess access = SWITCH_ACCESS_GET;
    if (key.endsWith("@set")) {
        // Removes the four characters of "@set", so "status-port-all@set" becomes the real key
        // "status-port-all" with write access.
        key.chop(4);
        access = SWITCH_ACCESS_SET;
    }
    QCOMPARE(facade->isEnableExtendedFuncton(mac, key.constData(), access), enabled);
    QCOMPARE(facade.sw.Sent(), sent);
}

// A registry callback that asks the facade again while a request holds the lock would
// wait for itself; debug builds stop there and say why. Run in a child process.
void TestFacadeRequests::capabilityQueryUnderTheRequestLockIsCaught()
{
#ifdef QT_NO_DEBUG
    QSKIP("the request-lock check is compiled into debug builds only");
#else
    // This function plays two parts. The parent run finds the variable unset and starts its own
    // executable again with the variable set; the child then takes this branch and is expected to
    // stop inside it. The variable also keeps the child from starting another child.
    if (qEnvironmentVariableIsSet("MESHLOOK_REENTER_FACADE")) {
        FakeWinPcapBackend backend;
        struct Reentering : FakeModelRegistry {
            // Filled in after construction, because policy and controller need each other: the
            // controller takes the policy in its seams, and the policy calls back into the
            // controller.
            CNetworkController *facade = nullptr;
            bool IsFwUpdateRunning(const quint8 *mac) override
            {
                // Asked by the engine while it holds the request lock.
                facade->isEnableExtendedFuncton(QByteArray(reinterpret_cast<const char *>(mac), 6), "vlan-port-vlan-all",
                                                SWITCH_ACCESS_GET);
                return false;
            }
        } policy;
        policy.SetDefaultModel(kRevision2006);
        StNetworkControllerSeams seams;
        seams.backend = &backend;
        seams.requestPolicy = &policy;
        seams.addressSource = [] { return QStringList(); };
        CNetworkController reentered(seams);
        policy.facade = &reentered;
        reentered.Initialize();
        int value = 0;
        // An ordinary read is enough to get there: on its way the engine asks the policy whether a
        // firmware update is running, and that callback enters the facade a second time.
        reentered.GetPortSpeed(Raw(kSwitchMac), 1, &value);
        return; // not reached in a debug build
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MESHLOOK_REENTER_FACADE"), QStringLiteral("1"));
    // Turns off the leak check of a build with AddressSanitizer, so the child's output and end
    // come from the request-lock check. It replaces any options inherited from the parent.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(environment);
    // readAll() below reads standard output, so error output has to be merged into it for the
    // message to be found whichever way it is printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument limits the child to this one test function.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("capabilityQueryUnderTheRequestLockIsCaught")});
    // The limit matters: without the check, the child would wait for its own lock for ever. The
    // wait then fails, and the destructor of QProcess ends the child.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // A crash alone proves little, since the child could have died of something else. The message
    // ties it to the request-lock check.
    QVERIFY2(child.readAll().contains("asked while this thread holds the request lock"),
             "the child did not stop at the request-lock check");
#endif
}

// All outputs passed in the first group are valid, so the general error can come from nothing but
// Dante being off. The second group separates this from bad arguments, which give QVZ_ERR_PARAM
// even in this state.
void TestFacadeRequests::danteReadsWithDanteOff()
{
    Facade facade(kStyle1);
    const M mac = Raw(kSwitchMac);
    std::string name, maker, product;
    StDanteFlowData flows;
    quint32 value = 0;
    bool mute = false, locked = false;
    StDantePortStatus portStatus;
    StDanteIfStatus ifStatus;
    const quint32 off = QVZ_ERR_GENERAL;
    QCOMPARE(facade->GetDanteDeviceName(mac, &name), off);
    QCOMPARE(facade->GetDanteInputFlow(mac, &flows), off);
    QCOMPARE(facade->GetDanteOutputFlow(mac, &flows), off);
    QCOMPARE(facade->GetDanteSampleRate(mac, &value), off);
    QCOMPARE(facade->GetDanteBitDepth(mac, &value), off);
    QCOMPARE(facade->GetDanteLatency(mac, &value), off);
    QCOMPARE(facade->GetDantePullUpDown(mac, &value), off);
    QCOMPARE(facade->GetDantePortStatus(mac, &portStatus, true), off);
    QCOMPARE(facade->GetDanteIfStatus(mac, &ifStatus), off);
    // The fourth argument may be null: this call gets the general error, while a null second
    // argument further down is refused as a parameter error.
    QCOMPARE(facade->GetDanteClockStatus(mac, &mute, &locked, nullptr), off);
    QCOMPARE(facade->GetDanteManufacturerName(mac, &maker, &product), off);
    QVERIFY(!facade->IsDanteAlive(mac));
    // Null arguments are refused before the browser is asked.
    QCOMPARE(facade->GetDanteSampleRate(nullptr, &value), quint32(QVZ_ERR_PARAM));
    QCOMPARE(facade->GetDanteSampleRate(mac, nullptr), quint32(QVZ_ERR_PARAM));
    QCOMPARE(facade->GetDanteClockStatus(mac, nullptr, &locked, nullptr), quint32(QVZ_ERR_PARAM));
    QCOMPARE(facade->GetDanteManufacturerName(mac, &maker, nullptr), quint32(QVZ_ERR_PARAM));
    // None of these calls may fall back to asking the switch itself.
    QVERIFY(facade.sw.Requests().isEmpty());
}

namespace {

// One port's counters of the version-2 attribute-4 reply: (kind, value) pairs.
stStatusPortALLV2Id4SEQ2 PortCounters(int port, const QList<QPair<int, qint64>> &counters)
{
    stStatusPortALLV2Id4SEQ2 entry;
    // The counts are taken from the lists, here and in Unit(), so a record cannot announce more
    // entries than it holds.
    entry.portNumber = ExtFuncIntegerValue(port);
    entry.counterCount = ExtFuncIntegerValue(counters.size());
    for (const auto &c : counters) {
        stStatusPortALLV2Id4SEQ3 counter;
        counter.counterKind = ExtFuncIntegerValue(c.first);
        counter.counterValue = ExtFuncIntegerValue(c.second);
        entry.counters.append(counter);
    }
    return entry;
}

stStatusPortALLV2Id4SEQ1 Unit(int number, const QList<stStatusPortALLV2Id4SEQ2> &ports)
{
    stStatusPortALLV2Id4SEQ1 unit;
    unit.unitNumber = ExtFuncIntegerValue(number);
    unit.portCount = ExtFuncIntegerValue(ports.size());
    unit.ports = ports;
    return unit;
}

// Three records that cover the search: the same port number in several units, counters in either
// order, a kind that must be ignored, a port with one counter missing, and a port that turns up
// again in a later record. Kind 4 is expected as the transmitted counter and kind 3 as the
// received one.
std::list<stStatusPortAllV2AttributeId4Rep> TrafficRecords()
{
    stStatusPortAllV2AttributeId4Rep first;
    // Unit 1 has kind 3 alone for its port 5, which makes the incomplete case of the port 5 row.
    first.units = {Unit(1, {PortCounters(5, {{3, 50}})}),
                   Unit(2, {PortCounters(5, {{3, 100}, {4, 200}, {1, 9}})}),
                   Unit(3, {PortCounters(4, {{3, 1}, {4, 1}}), PortCounters(5, {{3, 300}, {4, 400}})})};
    stStatusPortAllV2AttributeId4Rep second;
    second.units = {Unit(2, {PortCounters(6, {{4, 600}, {3, 6}})}), Unit(4, {PortCounters(200, {{4, 8}, {3, 7}})})};
    stStatusPortAllV2AttributeId4Rep later;
    // Repeats port 6 of unit 2 with kind 4 alone, so the later value 666 has to replace 600 while
    // the received 6 survives from the record before.
    later.units = {Unit(2, {PortCounters(6, {{4, 666}})})};
    return {first, second, later};
}

} // namespace

// Port numbers run on from unit to unit in steps of 200: 205 is 200 + 5, port 5 of unit 2, and 800
// is 3 * 200 + 200, the last port of unit 4 and not port 0 of unit 5.
void TestFacadeRequests::portTrafficFromReadRecords_data()
{
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<int>("stackMode");
    QTest::addColumn<int>("result");
    QTest::addColumn<qulonglong>("transmitted");
    QTest::addColumn<qulonglong>("received");

    const qulonglong untouched = 7;
    QTest::newRow("port 205 is port 5 of unit 2") << 205u << 0 << 0 << 200ull << 100ull;
    // With stack mode 2 the unit looked for is one higher: the same 205 now finds unit 3 with 400
    // and 300.
    QTest::newRow("stacked: port 205 is port 5 of unit 3") << 205u << 2 << 0 << 400ull << 300ull;
    // The search does not stop at the first hit. It goes through all records, and each counter
    // found overwrites the one before.
    QTest::newRow("a later record's counter wins") << 206u << 0 << 0 << 666ull << 6ull;
    QTest::newRow("port 800 is port 200 of unit 4") << 800u << 0 << 0 << 8ull << 7ull;
    // Result 0 needs both counters. The received 50 is stored all the same, so after -1 the
    // outputs may be partly written.
    QTest::newRow("only the received counter: stored, -1") << 5u << 0 << -1 << untouched << 50ull;
    // 801 is 4 * 200 + 1, port 1 of a fifth unit that no record contains, so both outputs keep
    // their 7.
    QTest::newRow("port 801 matches nothing") << 801u << 0 << -1 << untouched << untouched;
    QTest::newRow("port 0 looks for port 0 of unit 1") << 0u << 0 << -1 << untouched << untouched;
}

void TestFacadeRequests::portTrafficFromReadRecords()
{
    QFETCH(unsigned, port);
    QFETCH(int, stackMode);
    QFETCH(int, result);
    QFETCH(qulonglong, transmitted);
    QFETCH(qulonglong, received);

    Facade facade(kStyle1);
    std::list<stStatusPortAllV2AttributeId4Rep> records = TrafficRecords();
    // Must match the untouched value 7 of the data rows, which is how they recognise an output
    // that was not written.
    unsigned long long tx = 7, rx = 7;
    // As the registry reaches it: through the facade's interface.
    IQvzNetworkController &upper = *facade.facade;
    QCOMPARE(upper.GetPortTraffic(&records, port, &tx, &rx, stackMode), result);
    QCOMPARE(qulonglong(tx), transmitted);
    QCOMPARE(qulonglong(rx), received);
    // The counters come from the records handed in, so the switch must not be asked at all.
    QVERIFY(facade.sw.Requests().isEmpty());
}

// The reads and settings are the registry's pollers', the dialogs' request workers' and
// the agents': the cases make them on a worker thread.
QVZ_TEST_WORKER_MAIN(TestFacadeRequests)
#include "tst_facade_requests.moc"
