// Which switch functions each command set offers, and how a device's model picks its set.

#include <QtTest>

#include "protocol/engine/WinPcapSwitchCapability.h"
#include "catalog/CAddDeviceInfoManager.h"
#include "common/SwitchFunctionTable.h"
#include "support/FakeModelRegistry.h"
#include "support/FakeHost.h"

namespace {

QList<int> SetList(std::initializer_list<std::pair<int, int>> ranges)
{
    QList<int> sets;
    for (const auto &r : ranges)
        for (int s = r.first; s <= r.second; ++s)
            sets << s;
    return sets;
}

QList<int> All()
{
    return SetList({{0, 19}});
}

// A distinct MAC per catalogue index.
QByteArray DeviceMac(int nameType)
{
    QByteArray mac = QByteArray::fromHex("0200000000");
    mac.append(char(nameType));
    return mac;
}

} // namespace

Q_DECLARE_METATYPE(QList<int>)

class TestProtocolFunctionsCapability : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matrix_data();
    void matrix();
    void everyKeyIsListed();
    void accessOutsideTheFourKindsIsRefused();
    void modelPicksItsCommandSet_data();
    void modelPicksItsCommandSet();
    void refusedWithoutRegistryOrMac();
};

void TestProtocolFunctionsCapability::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// Each row: the functions (by key, or by id for those without a key) whose flags
// agree, and the sets in which get, set/reset and execute are allowed.
void TestProtocolFunctionsCapability::matrix_data()
{
    QTest::addColumn<QStringList>("functions");
    QTest::addColumn<QList<int>>("getSets");
    QTest::addColumn<QList<int>>("setSets");
    QTest::addColumn<QList<int>>("execSets");

    const QList<int> none;
    QTest::newRow("identity and status reads: read everywhere, nothing else")
        << QStringList{"boot-rom-version", "firmware-revision", "serial-number", "model-name",
                       "system-macaddress", "status-port-speed", "status-macaddress-addr"}
        << All() << none << none;
    QTest::newRow("system-name written only by some families")
        << QStringList{"system-name"} << All() << (QList<int>{0, 1, 5, 7, 8} + SetList({{11, 19}})) << none;
    QTest::newRow("energy-saving")
        << QStringList{"energy-saving"} << (QList<int>{0, 1} + SetList({{6, 10}})) << QList<int>{0, 1, 7, 8} << none;
    QTest::newRow("led-brightness and control-packet blocking")
        << QStringList{"led-brightness", "port-blocking-control-packet"}
        << (QList<int>{0, 1, 7, 8} + SetList({{14, 19}})) << (QList<int>{0, 1, 7, 8} + SetList({{14, 19}})) << none;
    QTest::newRow("status-led-mode read only")
        << QStringList{"status-led-mode"} << (QList<int>{0, 1, 7, 8} + SetList({{14, 19}})) << none << none;
    QTest::newRow("status-fan") << QStringList{"status-fan"} << (QList<int>{0, 1, 15} + SetList({{17, 19}}))
                                << none << none;
    QTest::newRow("restart executes only")
        << QStringList{"restart"} << none << none << SetList({{0, 2}, {6, 10}, {14, 19}});
    QTest::newRow("system-uptime") << QStringList{"system-uptime"} << SetList({{0, 2}, {6, 10}, {14, 19}}) << none
                                   << none;
    QTest::newRow("access-point reads only on set 2")
        << QStringList{"power-supply", "airlink-enable", "airlink-mode", "airlink-channel", "airlink-bandwidth",
                       "airlink-station", "ap-system-location", "ap-vlan-register-number"}
        << QList<int>{2} << none << none;
    QTest::newRow("fan speed and PoE temperature")
        << QStringList{"status-fan-rpm", "status-poe-temperature"} << (QList<int>{1, 15} + SetList({{17, 19}}))
        << none << none;
    QTest::newRow("extended status reads")
        << QStringList{"setting-info", "stack-info", "status-vrmp-info", "status-port-all"}
        << (QList<int>{5} + SetList({{11, 13}})) << none << none;
    QTest::newRow("system-wide on/off of two families")
        << QStringList{"flow-control-system-use", "loopdetect-system-use", "igmp-snooping-system-use"}
        << QList<int>{7, 8} << QList<int>{7, 8} << none;
    QTest::newRow("cold start and factory LED execute on sets 7 and 8")
        << QStringList{"cold-start", "jxq4610-factory-led"} << none << none << QList<int>{7, 8};
    QTest::newRow("keyless 0x0115 and 0x0116") << QStringList{"0x0115", "0x0116"} << none << none
                                               << SetList({{16, 19}});
    QTest::newRow("port speed, use and crossover")
        << QStringList{"port-speed", "port-use", "port-auto-crossover"} << (QList<int>{0, 1} + SetList({{6, 10}, {14, 19}}))
        << (QList<int>{0, 1, 7, 8} + SetList({{14, 19}})) << none;
    QTest::newRow("port-speed-downshift")
        << QStringList{"port-speed-downshift"} << QList<int>{0, 1, 6, 9, 10, 14, 15} << QList<int>{0, 1, 14, 15}
        << none;
    QTest::newRow("port-flow-control")
        << QStringList{"port-flow-control"} << (QList<int>{0, 1, 6, 9, 10} + SetList({{14, 19}}))
        << (QList<int>{0, 1} + SetList({{14, 19}})) << none;
    QTest::newRow("port-blocking-data-packet")
        << QStringList{"port-blocking-data-packet"} << (QList<int>{0, 1} + SetList({{14, 19}}))
        << (QList<int>{0, 1} + SetList({{14, 19}})) << none;
    QTest::newRow("port-eee") << QStringList{"port-eee"} << SetList({{3, 5}, {11, 19}}) << SetList({{14, 19}})
                              << none;
    QTest::newRow("EEE status and port VLAN list")
        << QStringList{"status-port-eee", "port-vlan-id-all"} << SetList({{3, 5}, {11, 19}}) << none << none;
    QTest::newRow("SFP receive power and keyless 0x1203, 0x1304")
        << QStringList{"status-port-sfp-rx-power", "0x1203", "0x1304"} << SetList({{16, 19}}) << none << none;
    QTest::newRow("status-combo-port")
        << QStringList{"status-combo-port"} << (QList<int>{5} + SetList({{10, 13}}) + QList<int>{16, 19}) << none
        << none;
    QTest::newRow("MAC aging and loop detection per port")
        << QStringList{"macaddress-aging", "macaddress-aging-timer", "loopdetect-port-use"}
        << (QList<int>{0, 1} + SetList({{6, 10}, {14, 19}})) << (QList<int>{0, 1} + SetList({{14, 19}})) << none;
    QTest::newRow("counters and learned MACs per port")
        << QStringList{"status-macaddress-port", "status-counter-frame-rx", "status-counter-frame-tx",
                       "status-counter-octet-rx", "status-counter-octet-tx", "status-loopdetect-port"}
        << (QList<int>{0, 1} + SetList({{3, 19}})) << none << none;
    QTest::newRow("clear-macaddress-table executes everywhere")
        << QStringList{"clear-macaddress-table"} << none << none << All();
    QTest::newRow("port VLANs on sets 0 to 2")
        << QStringList{"vlan-id", "vlan-port-mode", "vlan-access", "vlan-trunk"} << SetList({{0, 2}})
        << SetList({{0, 2}}) << none;
    QTest::newRow("settings of sets 0 and 1 only")
        << QStringList{"vlan-multiple-use", "vlan-multiple", "qos-dscp-remark-type", "qos-dscp-remark-class",
                       "qos-speed-unit", "qos-policing-use", "qos-policing-speed", "qos-shaping-use",
                       "qos-shaping-speed", "mirroring-use", "mirroring-dest", "mirroring-src-rx",
                       "mirroring-src-tx", "loopdetect-count", "loopdetect-time", "loopdetect-recovery-timer",
                       "loopdetect-use-control-packet", "routebackup-backup-port"}
        << QList<int>{0, 1} << QList<int>{0, 1} << none;
    QTest::newRow("offered by no model")
        << QStringList{"airlink-mdm-use", "0x0508", "0x1101", "0x1102"} << none << none << none;
    QTest::newRow("keyless settings of sets 16 to 19")
        << QStringList{"0x0509", "0x050A", "0x050C", "0x1302", "0x1303"} << SetList({{16, 19}})
        << SetList({{16, 19}}) << none;
    QTest::newRow("QoS and mirroring as a whole")
        << QStringList{"qos-system-use", "mirroring-all"} << (QList<int>{7, 8} + SetList({{16, 19}}))
        << (QList<int>{7, 8} + SetList({{16, 19}})) << none;
    QTest::newRow("frame counter types")
        << QStringList{"counter-frame-rx-type", "counter-frame-tx-type"} << (QList<int>{0, 1} + SetList({{3, 19}}))
        << QList<int>{0, 1} << none;
    QTest::newRow("clear-counter") << QStringList{"clear-counter"} << none << none
                                   << (QList<int>{0, 1} + SetList({{6, 10}, {14, 19}}));
    QTest::newRow("loopdetect-linkdown")
        << QStringList{"loopdetect-linkdown"} << QList<int>{0, 1, 6, 9, 10} << QList<int>{0, 1} << none;
    QTest::newRow("loop recovery timer and backup port status")
        << QStringList{"status-loopdetect-recovery-timer", "status-routebackup-port"} << QList<int>{0, 1} << none
        << none;
    QTest::newRow("reset-loopdetect") << QStringList{"reset-loopdetect"} << none << none
                                      << QList<int>{0, 1, 6, 9, 10};
    QTest::newRow("poe-class on set 1") << QStringList{"poe-class"} << QList<int>{1} << QList<int>{1} << none;
    QTest::newRow("PoE port status")
        << QStringList{"status-poe-supply", "status-poe-detect-class", "status-poe-state"}
        << QList<int>{1, 8, 9, 11, 15, 18, 19} << none << none;
    QTest::newRow("restart-poe-supply") << QStringList{"restart-poe-supply"} << none << none << QList<int>{1};
    QTest::newRow("stop and start PoE supply")
        << QStringList{"stop-poe-supply", "start-poe-supply"} << none << none
        << QList<int>{8, 9, 11, 15, 18, 19};
    QTest::newRow("PoE supply totals")
        << QStringList{"status-poe-supply-total", "status-poe-supply-detail"} << QList<int>{8, 9, 11, 15, 18, 19}
        << none << none;
    QTest::newRow("ap-revup-go") << QStringList{"ap-revup-go"} << none << none << QList<int>{2};
    QTest::newRow("ap-ip-vlan-address")
        << QStringList{"ap-ip-vlan-address"} << SetList({{2, 5}, {11, 19}}) << SetList({{2, 5}, {11, 19}}) << none;
    QTest::newRow("vlan-port-mode-all written only")
        << QStringList{"vlan-port-mode-all"} << none << (QList<int>{7, 8} + SetList({{16, 19}})) << none;
    QTest::newRow("vlan-port-vlan-all")
        << QStringList{"vlan-port-vlan-all"} << (QList<int>{3, 5, 7, 8} + SetList({{11, 19}})) << none << none;
    QTest::newRow("lag-type") << QStringList{"lag-type"} << QList<int>{10} << none << none;
    QTest::newRow("status-peripheral-all") << QStringList{"status-peripheral-all"} << SetList({{11, 13}}) << none
                                           << none;
}

void TestProtocolFunctionsCapability::matrix()
{
    QFETCH(QStringList, functions);
    QFETCH(QList<int>, getSets);
    QFETCH(QList<int>, setSets);
    QFETCH(QList<int>, execSets);

    for (const QString &function : functions) {
        unsigned id = 0;
        if (function.startsWith(QLatin1String("0x"))) {
            bool ok = false;
            id = function.mid(2).toUInt(&ok, 16);
            QVERIFY(ok);
            QVERIFY2(!WinPcapGetSwitchFunctionInfo(id), qPrintable(function + " should have no key"));
        } else {
            const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(function.toStdString());
            QVERIFY2(row, qPrintable(function));
            id = row->funcId;
        }
        for (int set = 0; set < WPC_COMMAND_SET_COUNT; ++set) {
            const QByteArray where = QStringLiteral("%1 in set %2").arg(function).arg(set).toUtf8();
            QVERIFY2(IsEnableWinPcapCommandSetFunction(set, id, SWITCH_ACCESS_GET) == getSets.contains(set),
                     where.constData());
            QVERIFY2(IsEnableWinPcapCommandSetFunction(set, id, SWITCH_ACCESS_SET) == setSets.contains(set),
                     where.constData());
            QVERIFY2(IsEnableWinPcapCommandSetFunction(set, id, SWITCH_ACCESS_RESET) == setSets.contains(set),
                     where.constData());
            QVERIFY2(IsEnableWinPcapCommandSetFunction(set, id, SWITCH_ACCESS_EXEC) == execSets.contains(set),
                     where.constData());
        }
        QVERIFY(!IsEnableWinPcapCommandSetFunction(WPC_COMMAND_SET_NONE, id, SWITCH_ACCESS_GET));
        QVERIFY(!IsEnableWinPcapCommandSetFunction(WPC_COMMAND_SET_NONE, id, SWITCH_ACCESS_EXEC));
    }
}

// Every function of the key table appears in at least one set, and no set lists an id twice.
void TestProtocolFunctionsCapability::everyKeyIsListed()
{
    for (const StWPCFunctionInfo &row : SwitchFunctionTable()) {
        bool listed = false;
        for (int set = 0; set < WPC_COMMAND_SET_COUNT; ++set) {
            const StWPCSwitchFunctionCapability *entries = WinPcapGetCommandSet(set);
            QVERIFY(entries);
            int count = 0;
            for (int i = 0; i < WPC_COMMAND_SET_ENTRIES; ++i)
                count += entries[i].functionId == row.funcId ? 1 : 0;
            QVERIFY2(count <= 1, row.key.c_str());
            listed = listed || count == 1;
        }
        QVERIFY2(listed, row.key.c_str());
    }
    QVERIFY(!WinPcapGetCommandSet(-1));
    QVERIFY(!WinPcapGetCommandSet(20));
    QVERIFY(!WinPcapGetCommandSet(21));
}

void TestProtocolFunctionsCapability::accessOutsideTheFourKindsIsRefused()
{
    // clear-macaddress-table is executable everywhere, system-name readable everywhere.
    for (int set = 0; set < WPC_COMMAND_SET_COUNT; ++set) {
        for (int access : {-1, 4}) {
            QVERIFY(!IsEnableWinPcapCommandSetFunction(set, 0x0305, access));
            QVERIFY(!IsEnableWinPcapCommandSetFunction(set, 0x0106, access));
        }
    }
    QVERIFY(!IsEnableWinPcapCommandSetFunction(0, 0, SWITCH_ACCESS_GET));
}

// A device's catalogue index (from the registry) chooses its set through the catalogue.
void TestProtocolFunctionsCapability::modelPicksItsCommandSet_data()
{
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<int>("commandSet");

    QTest::newRow("set 0") << QList<int>{14, 15} << 0;
    QTest::newRow("set 1") << QList<int>{16} << 1;
    QTest::newRow("set 2: the access points") << SetList({{57, 65}}) << 2;
    QTest::newRow("set 3") << SetList({{25, 27}}) << 3;
    QTest::newRow("set 4") << SetList({{1, 3}}) << 4;
    QTest::newRow("set 5") << QList<int>{4} << 5;
    QTest::newRow("set 6") << QList<int>{5, 6} << 6;
    QTest::newRow("set 7") << SetList({{10, 12}}) << 7;
    QTest::newRow("set 8") << QList<int>{13} << 8;
    QTest::newRow("set 9") << QList<int>{8, 9, 28, 29} << 9;
    QTest::newRow("set 10") << QList<int>{7} << 10;
    QTest::newRow("set 11") << QList<int>{34, 35, 36, 44, 46, 54} << 11;
    QTest::newRow("set 12") << QList<int>{30, 31, 32, 33, 37, 38, 41, 42, 43, 45, 47, 48, 53, 55} << 12;
    QTest::newRow("set 13") << QList<int>{39, 40, 56} << 13;
    QTest::newRow("set 14") << SetList({{17, 19}}) << 14;
    QTest::newRow("set 15") << SetList({{20, 22}}) << 15;
    QTest::newRow("set 16") << QList<int>{23} << 16;
    QTest::newRow("set 17") << QList<int>{49, 50} << 17;
    QTest::newRow("set 18") << QList<int>{51, 52} << 18;
    QTest::newRow("set 19") << QList<int>{24} << 19;
    QTest::newRow("terminal, Dante, unknown and out of range offer nothing")
        << QList<int>{0, 66, 67, 68, 200, -1} << WPC_COMMAND_SET_NONE;
}

void TestProtocolFunctionsCapability::modelPicksItsCommandSet()
{
    QFETCH(QList<int>, indexes);
    QFETCH(int, commandSet);

    FakeHost host;
    FakeModelRegistry registry;
    host.registry = &registry;
    for (int index : indexes)
        registry.SetModel(DeviceMac(index), index);

    for (int index : indexes) {
        const QByteArray mac = DeviceMac(index);
        const auto *raw = reinterpret_cast<const unsigned char *>(mac.constData());
        for (const StWPCFunctionInfo &row : SwitchFunctionTable()) {
            for (int access = SWITCH_ACCESS_SET; access <= SWITCH_ACCESS_EXEC; ++access) {
                const bool expected = IsEnableWinPcapCommandSetFunction(commandSet, row.funcId, access);
                QVERIFY2(IsEnableWinPcapSwitchFunction(raw, row.funcId, eSwitchAccess(access)) == expected,
                         qPrintable(QStringLiteral("index %1, %2, access %3")
                                        .arg(index)
                                        .arg(QString::fromStdString(row.key))
                                        .arg(access)));
            }
        }
    }
}

void TestProtocolFunctionsCapability::refusedWithoutRegistryOrMac()
{
    const QByteArray mac = DeviceMac(14);
    const auto *raw = reinterpret_cast<const unsigned char *>(mac.constData());
    {
        FakeHost host; // no registry installed
        QVERIFY(!IsEnableWinPcapSwitchFunction(raw, 0x0106, SWITCH_ACCESS_GET));
    }
    FakeHost host;
    FakeModelRegistry registry;
    registry.SetModel(mac, 14);
    host.registry = &registry;
    QVERIFY(IsEnableWinPcapSwitchFunction(raw, 0x0106, SWITCH_ACCESS_GET));
    QVERIFY(!IsEnableWinPcapSwitchFunction(nullptr, 0x0106, SWITCH_ACCESS_GET));
    // An access point (set 2) reads its name but may not rename itself.
    const QByteArray ap = DeviceMac(60);
    registry.SetModel(ap, 60);
    const auto *apRaw = reinterpret_cast<const unsigned char *>(ap.constData());
    QVERIFY(IsEnableWinPcapSwitchFunction(apRaw, 0x0106, SWITCH_ACCESS_GET));
    QVERIFY(!IsEnableWinPcapSwitchFunction(apRaw, 0x0106, SWITCH_ACCESS_SET));
    QVERIFY(!IsEnableWinPcapSwitchFunction(apRaw, 0x0106, SWITCH_ACCESS_RESET));
}

QTEST_GUILESS_MAIN(TestProtocolFunctionsCapability)
#include "tst_protocol_functions_capability.moc"
