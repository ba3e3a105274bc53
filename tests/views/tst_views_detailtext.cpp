// The detail text without a window: the value lines, the clock-port lines, the PoE
// class table, the look-up of the device on a port, and the whole text as a table over
// device kinds and records held by a fake registry and network model.

#include "views/DetailText.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Replaces the last byte of a fixed six-byte base with n, so Mac(1) gives 02:a0:de:00:00:01, the
// address spelled out in SwitchIdentity. The cast keeps one byte, so numbers stay distinct only
// within 0 to 255.
QByteArray Mac(int n)
{
    QByteArray mac = QByteArray::fromHex("02a0de000000");
    mac[5] = static_cast<char>(n);
    return mac;
}

// The device whose text or port is asked for in these tests. Its number is tied to the MAC line in
// the expected texts, so changing it breaks those rows.
const QByteArray kSwitch = Mac(1);
const QByteArray kDevA = Mac(2);
const QByteArray kDevB = Mac(3);
// Serves two roles: in portLookups a foreign switch whose ports must be ignored, and in the PoE
// setup simply the address of a terminal on port 9.
const QByteArray kOtherSwitch = Mac(4);

// Model indices of the catalogue used below.
constexpr int kModelEco = 14;     // JXQ4700-8G: energy text "economy / normal", no supply per port
constexpr int kModelPlain = 17;   // JXQ4710-8G: no energy text, no supply per port
constexpr int kModelPoe = 20;     // JXQ4710P-10G: supply per port, 124 W at most
constexpr int kModelPoe70 = 8;    // JXQ4600-5PoE: supply per port, 70 W at most

class CFakeFacts : public IQvzDetailFacts
{
public:
    QHash<QByteArray, CModelDataInfo> records;
    QHash<QByteArray, CModelDetailInfo> details;
    QHash<QByteArray, CModelLabelInfo> labels;
    QHash<QByteArray, QString> comments;
    QHash<QByteArray, QList<CModelPortInfo>> ports;
    // A missing address reads as model index 0, which the stacking and unknown-fan rows rely on
    // because they set no model.
    QHash<QByteArray, int> nameTypes;
    QHash<QByteArray, CDanteInfo> dante;
    QList<CConnectInfo> links;
    // Handed out whole by Terminals(), whatever switch an entry belongs to, unlike links. The code
    // under test therefore has to compare the switch address itself, which portLookups checks with
    // an entry of another switch.
    QList<CTermConnectInfo> terminals;

    CModelDataInfo Record(const QByteArray &mac) override { return records.value(mac); }
    CModelDetailInfo Detail(const QByteArray &mac) override { return details.value(mac); }
    CModelLabelInfo Label(const QByteArray &mac) override { return labels.value(mac); }
    QString Comment(const QByteArray &mac) override { return comments.value(mac); }
    QList<CModelPortInfo> Ports(const QByteArray &mac) override { return ports.value(mac); }
    int NameType(const QByteArray &mac) override { return nameTypes.value(mac, 0); }
    CDanteInfo Dante(const QByteArray &mac) override { return dante.value(mac); }
    QList<CConnectInfo> Links(const QByteArray &switchMac) override
    {
        QList<CConnectInfo> out;
        // qAsConst keeps the loop from detaching the shared list. Matches are copied in list
        // order, so a row controls which link is met first.
        for (const CConnectInfo &link : qAsConst(links)) {
            if (link.GetParentMacAddr() == switchMac)
                out.append(link);
        }
        return out;
    }
    QList<CTermConnectInfo> Terminals() override { return terminals; }
};

using FactsSetup = std::function<void(CFakeFacts &)>;

// Builds a record for kSwitch only, since the address is fixed inside. Snapshot defaults to on, so
// a row that wants "Off" has to pass false.
CModelLabelInfo Label(const QString &label, const QString &name, const QString &maker, bool snapshot = true)
{
    CModelLabelInfo info;
    info.SetMacAddr(kSwitch);
    info.SetModelLabel(label);
    info.SetModelName(name);
    info.SetModelMaker(maker);
    info.SetSnapShotUse(snapshot);
    return info;
}

// Sets the entered flag along with the watts, because the demand prefers an entered figure over
// the one derived from the PoE class. With Power(50.5) on a port of class 4 the sum takes 50.5 W
// and not 30 W.
CModelLabelInfo Power(double watts)
{
    CModelLabelInfo info;
    info.SetPowerConsumption(watts);
    info.SetPowerInputted(true);
    return info;
}

// poeClass is the raw code, one above the class that is printed: code 4 appears as クラス3 in the
// port line. supplied feeds both the port's own line and the supplied total.
CModelPortInfo Port(unsigned number, unsigned status, unsigned poeClass, double supplied)
{
    CModelPortInfo port;
    port.SetPortNum(number);
    port.SetPortStatus(status);
    port.SetPoeClass(poeClass);
    port.SetPortSupplyElectricEnergy(supplied);
    return port;
}

// Leaving psus out gives a unit without any 電源ユニット lines. A temperature of 255 makes the 内部温度 line
// disappear, while other values used here, including -5, are printed.
stPeripheralInfo Unit(int id, int fanStatus, QList<stPeripheralFan> fans, int temperature,
                      QList<stPeripheralPsu> psus = {})
{
    stPeripheralInfo unit;
    unit.UnitId = id;
    unit.FanStatus = fanStatus;
    unit.FanList = fans;
    unit.Temperature = temperature;
    unit.PsuList = psus;
    return unit;
}

// The status text is printed as given, followed by the fan speed in brackets, so "Failed(FAN)"
// with 0 becomes "Failed(FAN)(FAN : 0rpm)".
stPeripheralPsu Psu(int slot, const QString &status, int rpm)
{
    stPeripheralPsu psu;
    psu.SlotId = slot;
    psu.PsuStatusText = status;
    psu.PsuFanRpm = rpm;
    return psu;
}

// The identity lines of the switch text for kSwitch with empty label fields.
QStringList SwitchIdentity(const QString &ip = QString(), bool snapshot = true)
{
    // The order matters, since the texts are compared line by line. Compared with the other two
    // device kinds this list also has the IP address, serial number and firmware lines. Rows
    // append their further lines to the returned list with <<.
    return {QStringLiteral("ラベル："), QStringLiteral("機種名："), QStringLiteral("コメント："),
            QStringLiteral("メーカー："), QStringLiteral("IPアドレス：") + ip,
            QStringLiteral("MACアドレス：02:a0:de:00:00:01"), QStringLiteral("シリアル番号："),
            QStringLiteral("ファームウェア："),
            QStringLiteral("スナップショット機能：") + (snapshot ? QStringLiteral("On") : QStringLiteral("Off"))};
}

// Selects which of the three text functions texts() calls for a row.
enum EKind { KindSwitch, KindDante, KindUnsupported };

} // namespace

// QtTest keeps column values in QVariant, which needs both types declared as metatypes. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace and before the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(FactsSetup)
Q_DECLARE_METATYPE(EKind)

class TestViewsDetailText : public QObject
{
    Q_OBJECT

private slots:
    // The functions under test already run while the table is built. The rows hold finished lines,
    // and valueLines() only compares them.
    void valueLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("label") << QvzCreateStrLabel(QStringLiteral("Stage left")) << "ラベル：Stage left\n";
        QTest::newRow("empty value leaves nothing after the label") << QvzCreateStrLabel(QString()) << "ラベル：\n";
        QTest::newRow("model name") << QvzCreateStrDeviceName(QStringLiteral("JXQ4710-8G")) << "機種名：JXQ4710-8G\n";
        // Guards against filling the value into a text that then goes through another QString::arg
        // pass, which would replace the %1 and %2 typed by a user.
        QTest::newRow("a marker in the value is kept as typed")
            << QvzCreateStrComment(QStringLiteral("rack %1 %2")) << "コメント：rack %1 %2\n";
        QTest::newRow("maker") << QvzCreateStrMaker(QStringLiteral("Korvane")) << "メーカー：Korvane\n";
        QTest::newRow("MAC") << QvzCreateStrMACAddress(QStringLiteral("00:a0:de:01:02:03"))
                             << "MACアドレス：00:a0:de:01:02:03\n";
        // The other value lines end in a line break, this one does not. In the texts it can be the
        // last line, and whatever follows brings its own leading break, as the clock-port lines
        // do.
        QTest::newRow("snapshot on, no line break") << QvzCreateStrSnapshotFunc(true) << "スナップショット機能：On";
        QTest::newRow("snapshot off") << QvzCreateStrSnapshotFunc(false) << "スナップショット機能：Off";
    }
    void valueLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(line, expected);
    }

    void leaderFollower_data()
    {
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QString>("expected");
        // Each line starts with its break, which lets the block be appended directly to the
        // snapshot line without leaving an empty line at the end.
        const QString four = QStringLiteral("\nPrimary v1 Multicast : %1\nPrimary v2 Multicast : %2"
                                            "\nSecondary v1 Multicast : %3\nSecondary v2 Multicast : %4");
        QTest::newRow("six defaults: four lines ending in a dash")
            << CDanteInfo().GetPortState() << four.arg("-", "-", "-", "-");
        // The fifth entry, "Pre-Leader", has no heading of its own and must vanish without
        // shifting the first four.
        QTest::newRow("entries from the fifth on are not shown")
            << QStringList{"Leader", "Follower", "Listening", "Passive", "Pre-Leader"}
            << four.arg("Leader", "Follower", "Listening", "Passive");
        // Two states give two lines: headings without a state are dropped and not filled with a
        // dash. The dashes of the row above come from the default states themselves.
        QTest::newRow("a short list gives fewer lines")
            << QStringList{"Leader", "Follower"} << "\nPrimary v1 Multicast : Leader\nPrimary v2 Multicast : Follower";
        QTest::newRow("none") << QStringList{} << "";
    }
    void leaderFollower()
    {
        QFETCH(QStringList, states);
        QFETCH(QString, expected);
        QCOMPARE(QvzCreateLeaderFollower(states), expected);
    }

    // The input is the raw code, one above the class: code 5 is class 4 and gives 30 W. Codes 0
    // and 10 are accepted but stand for no class, so they return 0 and write 0 W. From 11 on the
    // call returns -1.
    void convertPower_data()
    {
        QTest::addColumn<unsigned>("poeClass");
        QTest::addColumn<int>("result");
        QTest::addColumn<double>("watts");
        QTest::newRow("0: no class") << 0u << 0 << 0.0;
        QTest::newRow("1: class 0") << 1u << 0 << 15.4;
        QTest::newRow("2: class 1") << 2u << 0 << 4.0;
        QTest::newRow("4: class 3") << 4u << 0 << 15.4;
        QTest::newRow("5: class 4") << 5u << 0 << 30.0;
        QTest::newRow("9: class 8") << 9u << 0 << 90.0;
        QTest::newRow("10: no class") << 10u << 0 << 0.0;
        QTest::newRow("11: refused, watts untouched") << 11u << -1 << -7.0;
        // The largest unsigned value would turn into -1 if it were compared as a signed int and so
        // slip under an upper limit. It has to be refused just like 11.
        QTest::newRow("far above: refused") << 0xFFFFFFFFu << -1 << -7.0;
    }
    void convertPower()
    {
        QFETCH(unsigned, poeClass);
        QFETCH(int, result);
        QFETCH(double, watts);
        // A start value that no class produces. It separates "wrote 0 W" for codes 0 and 10 from
        // "wrote nothing" for refused codes.
        double out = -7.0;
        QCOMPARE(QvzConvertPowerConsumption(&out, poeClass), result);
        QCOMPARE(out, watts);
    }

    void portLookups_data()
    {
        QTest::addColumn<FactsSetup>("setup");
        QTest::addColumn<unsigned>("port");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("device");
        // Puts a terminal and a switch on the same port 3, so the result shows which source is
        // preferred. The last row reuses the setup and asks for port 4, where neither matches.
        const FactsSetup both = [](CFakeFacts &f) {
            f.terminals = {CTermConnectInfo(kSwitch, 3, kDevB, 1)};
            f.links = {CConnectInfo(kSwitch, 3, kDevA)};
        };
        QTest::newRow("a switch on the port wins over a terminal") << both << 3u << 0 << kDevA;
        QTest::newRow("of two terminals on a port the first counts")
            << FactsSetup([](CFakeFacts &f) {
                   // Both entries sit on port 5 and differ in their last argument, 2 before 1. The
                   // expected kDevB shows that list order decides and not that number.
                   f.terminals = {CTermConnectInfo(kSwitch, 5, kDevB, 2), CTermConnectInfo(kSwitch, 5, kDevA, 1)};
               })
            << 5u << 0 << kDevB;
        QTest::newRow("another switch's port does not count")
            << FactsSetup([](CFakeFacts &f) {
                   // Port number 3 is the one asked for, so only the switch address tells these
                   // entries apart. Matching on the port alone would wrongly return kDevA or
                   // kDevB.
                   f.links = {CConnectInfo(kOtherSwitch, 3, kDevA)};
                   f.terminals = {CTermConnectInfo(kOtherSwitch, 3, kDevB, 1)};
               })
            << 3u << -1 << QByteArray("untouched");
        QTest::newRow("nothing on that port") << both << 4u << -1 << QByteArray("untouched");
    }
    void portLookups()
    {
        QFETCH(FactsSetup, setup);
        QFETCH(unsigned, port);
        QFETCH(int, result);
        QFETCH(QByteArray, device);
        CFakeFacts facts;
        setup(facts);
        // Preset so that a failed look-up can be seen to leave the output argument alone; a
        // cleared array would not equal this text.
        QByteArray out("untouched");
        QCOMPARE(QvzGetConnectPortMacAddr(facts, kSwitch, port, &out), result);
        QCOMPARE(out, device);
    }

    // Each row gives a setup and the exact lines in order. poeChecked and overLevel are compared
    // for KindSwitch alone; the other two kinds return a plain string, so their rows carry false
    // and 0 as fillers.
    void texts_data()
    {
        QTest::addColumn<EKind>("kind");
        QTest::addColumn<FactsSetup>("setup");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("poeChecked");
        QTest::addColumn<unsigned>("overLevel");

        QTest::newRow("unsupported switch: identity only")
            << KindUnsupported << FactsSetup([](CFakeFacts &f) {
                   f.labels[kSwitch] = Label("Core", "XS-9", "Korvane", false);
                   f.comments[kSwitch] = QStringLiteral("rack 2");
                   // The address is filled in on purpose although no expected line shows it: the
                   // text of an unsupported switch leaves the IP address out.
                   f.details[kSwitch].SetIpAddr(QStringLiteral("192.168.0.9"));
               })
            << QStringList{"ラベル：Core", "機種名：XS-9", "コメント：rack 2", "メーカー：Korvane",
                           "MACアドレス：02:a0:de:00:00:01", "スナップショット機能：Off"}
            << false << 0u;
        QTest::newRow("a device without a label record: empty values, snapshot on")
            << KindUnsupported << FactsSetup([](CFakeFacts &) {})
            << QStringList{"ラベル：", "機種名：", "コメント：", "メーカー：", "MACアドレス：02:a0:de:00:00:01",
                           "スナップショット機能：On"}
            << false << 0u;
        QTest::newRow("Dante device with the default clock states")
            << KindDante << FactsSetup([](CFakeFacts &f) { f.labels[kSwitch] = Label("Amp", "", ""); })
            << QStringList{"ラベル：Amp", "機種名：", "コメント：", "メーカー：", "MACアドレス：02:a0:de:00:00:01",
                           "スナップショット機能：On", "Primary v1 Multicast : -", "Primary v2 Multicast : -",
                           "Secondary v1 Multicast : -", "Secondary v2 Multicast : -"}
            << false << 0u;

        // Nothing is set for link aggregation, and no line for it is expected. An explicit type 0,
        // as in the next row, does print 無効, so "not set" and "off" must stay distinct.
        QTest::newRow("switch without peripheral data or aggregation: identity only")
            << KindSwitch << FactsSetup([](CFakeFacts &f) { f.nameTypes[kSwitch] = kModelPlain; })
            << SwitchIdentity() << false << 0u;
        QTest::newRow("switch: energy text, fans, temperature, aggregation off with its blank, two supplies")
            << KindSwitch << FactsSetup([](CFakeFacts &f) {
                   // This model has an energy text, so the energy value 1 set below becomes
                   // エコノミーモード. The blank after 無効 belongs to the expected text, and trimming it in
                   // the table would break the row.
                   f.nameTypes[kSwitch] = kModelEco;
                   CModelDetailInfo &d = f.details[kSwitch];
                   d.SetIpAddr(QStringLiteral("10.1.1.1"));
                   d.SetEnergySaving(1);
                   d.SetLinkAggregationType(0);
                   // -5 must be printed as a real temperature and not be taken for a missing one.
                   // Each supply repeats its heading line, so two supplies give four lines, and
                   // they come after the aggregation line.
                   d.SetPeripheralInfo({Unit(1, 0, {{1, 4200}, {2, 4100}}, -5,
                                             {Psu(1, "Powered", 3000), Psu(2, "Failed(FAN)", 0)})});
               })
            << (SwitchIdentity("10.1.1.1")
                << "省電力機能：エコノミーモード" << "ファンの状態：正常" << "ファン1回転数：4200rpm"
                << "ファン2回転数：4100rpm" << "内部温度：-5℃" << "リンクアグリゲーション：無効 "
                << "電源ユニット" << "  Power slot 1 : Powered(FAN : 3000rpm)" << "電源ユニット"
                << "  Power slot 2 : Failed(FAN)(FAN : 0rpm)")
            << false << 0u;
        QTest::newRow("failed fan, no temperature, aggregation type B")
            << KindSwitch << FactsSetup([](CFakeFacts &f) {
                   f.nameTypes[kSwitch] = kModelPlain;
                   f.details[kSwitch].SetLinkAggregationType(2);
                   // Fan status 1 reads 異常, and a fan at 0 rpm is still listed. The temperature
                   // 255 suppresses its line, so aggregation follows the fans directly.
                   f.details[kSwitch].SetPeripheralInfo({Unit(1, 1, {{1, 0}}, 255)});
               })
            << (SwitchIdentity() << "ファンの状態：異常" << "ファン1回転数：0rpm"
                                 << "リンクアグリゲーション：タイプB (ポート21-22・ポート23-24)")
            << false << 0u;
        QTest::newRow("an unknown fan status keeps its heading, and its fans")
            << KindSwitch << FactsSetup([](CFakeFacts &f) {
                   // Status 3 has no wording, which leaves the heading with nothing after it. The
                   // fan speeds must not depend on the status being known.
                   f.details[kSwitch].SetPeripheralInfo({Unit(1, 3, {{1, 10}}, 255)});
               })
            << (SwitchIdentity() << "ファンの状態：" << "ファン1回転数：10rpm") << false << 0u;
        QTest::newRow("stacked with peripherals per unit: the chosen member's unit")
            << KindSwitch << FactsSetup([](CFakeFacts &f) {
                   SettingInfo setting;
                   // Together with stack mode 2 this word makes the text use the peripherals of
                   // the chosen member. Choice 1 then reads the unit with id 3 and prints 41℃, not
                   // the 30℃ of unit 1. The row after next drops this word and gets unit 1 again.
                   setting.Words[4] = 1;
                   StackInfo stack;
                   stack.StackMode = 2;
                   f.records[kSwitch].SetSettingInfo(setting);
                   f.records[kSwitch].SetStackInfo(stack);
                   f.details[kSwitch].SetChoiceStackID(1);
                   f.details[kSwitch].SetPeripheralInfo({Unit(1, 0, {}, 30), Unit(3, 0, {}, 41)});
               })
            << (SwitchIdentity() << "ファンの状態：正常" << "内部温度：41℃") << false << 0u;
        QTest::newRow("a member number above 3 falls back to unit 1")
            << KindSwitch << FactsSetup([](CFakeFacts &f) {
                   SettingInfo setting;
                   setting.Words[4] = 1;
                   StackInfo stack;
                   stack.StackMode = 2;
                   f.records[kSwitch].SetSettingInfo(setting);
                   f.records[kSwitch].SetStackInfo(stack);
                   // Choice 4 is outside the accepted range. Unit 6 is in the list to show that it
                   // is not picked up, so the result is the 30℃ of unit 1.
                   f.details[kSwitch].SetChoiceStackID(4);
                   f.details[kSwitch].SetPeripheralInfo({Unit(1, 0, {}, 30), Unit(6, 0, {}, 41)});
               })
            << (SwitchIdentity() << "ファンの状態：正常" << "内部温度：30℃") << false << 0u;
        QTest::newRow("stacked without peripherals per unit: unit 1")
            << KindSwitch << FactsSetup([](CFakeFacts &f) {
                   // Same stack mode, choice and units as two rows above, but without the setting
                   // word. Stack mode alone must not switch the unit.
                   StackInfo stack;
                   stack.StackMode = 2;
                   f.records[kSwitch].SetStackInfo(stack);
                   f.details[kSwitch].SetChoiceStackID(1);
                   f.details[kSwitch].SetPeripheralInfo({Unit(1, 0, {}, 30), Unit(3, 0, {}, 41)});
               })
            << (SwitchIdentity() << "ファンの状態：正常" << "内部温度：30℃") << false << 0u;

        // PoE: port 7 has a switch with its power entered and a terminal (the switch
        // counts), port 2 a terminal of class 3 without entered power, port 4 nobody
        // and status 8, port 9 class 0 (no line) with a terminal whose power counts.
        const FactsSetup poe = [](CFakeFacts &f) {
            // The ports are listed as 7, 2, 4, 9 on purpose, so the expected order 2, 7 can only
            // come from sorting.
            f.nameTypes[kSwitch] = kModelPoe;
            f.links = {CConnectInfo(kSwitch, 7, kDevA)};
            f.terminals = {CTermConnectInfo(kSwitch, 7, kDevB, 1), CTermConnectInfo(kSwitch, 2, kDevB, 1),
                           CTermConnectInfo(kSwitch, 9, kOtherSwitch, 1)};
            f.labels[kDevA] = Power(50.5);
            f.labels[kOtherSwitch] = Power(3.0);
            f.ports[kSwitch] = {Port(7, 5, 5, 25.5), Port(2, 5, 4, 12.0), Port(4, 8, 0, 0.0), Port(9, 5, 0, 0.0)};
        };
        // Demand: 50.5 W entered for the switch on port 7, 15.4 W from class 3 on port 2 and 3 W
        // entered for the terminal on port 9 make 68.9 W. Supplied: 25.5 + 12 = 37.5 W. 68.9 is
        // below 124, so the level is 0.
        QTest::newRow("PoE: demand of entered and class powers, lines in port order")
            << KindSwitch << poe
            << (SwitchIdentity() << "接続機器への最大供給電力量の合計：68.9W" << "供給電力量：37.5W / 124W"
                                 << "    ポート2：12W (クラス3)" << "    ポート7：25.5W (クラス4)")
            << true << 0u;
        // poe is captured by value because the row's function runs after texts_data() has
        // returned, when a reference to the local would dangle.
        QTest::newRow("PoE: an unknown device on a live port reads acquiring, the level still counts")
            << KindSwitch << FactsSetup([poe](CFakeFacts &f) {
                   poe(f);
                   // Port 5 has status 3, no class and nobody known on it, which turns the printed
                   // demand into 取得中. Port 4, also with nobody but with status 8, does not have
                   // this effect in the row above.
                   f.ports[kSwitch].append(Port(5, 3, 0, 0.0));
                   // Raises the sum to 200 + 15.4 + 3 = 218.4 W, above 124 W. Level 1 is expected
                   // even though the figure itself is not shown.
                   f.labels[kDevA] = Power(200.0);
               })
            << (SwitchIdentity() << "接続機器への最大供給電力量の合計：取得中" << "供給電力量：37.5W / 124W"
                                 << "    ポート2：12W (クラス3)" << "    ポート7：25.5W (クラス4)")
            << true << 1u;
        QTest::newRow("PoE: demand equal to the maximum is level 0")
            << KindSwitch << FactsSetup([](CFakeFacts &f) {
                   f.nameTypes[kSwitch] = kModelPoe70;
                   f.terminals = {CTermConnectInfo(kSwitch, 1, kDevA, 1)};
                   // Exactly the model's maximum: only a demand strictly above it raises the
                   // level. The next row checks the other side of the limit with 70.1 W.
                   f.labels[kDevA] = Power(70.0);
                   f.ports[kSwitch] = {Port(1, 5, 0, 0.0)};
               })
            << (SwitchIdentity() << "接続機器への最大供給電力量の合計：70W" << "供給電力量：0W / 70W") << true
            << 0u;
        QTest::newRow("PoE: just above the maximum is level 1")
            << KindSwitch << FactsSetup([](CFakeFacts &f) {
                   f.nameTypes[kSwitch] = kModelPoe70;
                   f.terminals = {CTermConnectInfo(kSwitch, 1, kDevA, 1)};
                   f.labels[kDevA] = Power(70.1);
                   f.ports[kSwitch] = {Port(1, 5, 0, 0.0)};
               })
            << (SwitchIdentity() << "接続機器への最大供給電力量の合計：70.1W" << "供給電力量：0W / 70W") << true
            << 1u;
        QTest::newRow("PoE: class 10 adds no line, equal ports keep their order, a class 8 device draws 90 W")
            << KindSwitch << FactsSetup([](CFakeFacts &f) {
                   f.nameTypes[kSwitch] = kModelPoe;
                   f.terminals = {CTermConnectInfo(kSwitch, 3, kDevA, 1)};
                   // Port 3 has code 9, class 8, and its device has no entered power, so the
                   // demand is 90 W. The supplied total is 3.5 + 80 + 6 = 89.5 W, so the 1 W of
                   // port 1 with code 10 is left out there as well. The two entries for port 6
                   // stay in the order given here, which needs a stable sort.
                   f.ports[kSwitch] = {Port(6, 8, 2, 3.5), Port(3, 5, 9, 80.0), Port(6, 8, 3, 6.0),
                                       Port(1, 8, 10, 1.0)};
               })
            << (SwitchIdentity() << "接続機器への最大供給電力量の合計：90W" << "供給電力量：89.5W / 124W"
                                 << "    ポート3：80W (クラス8)" << "    ポート6：3.5W (クラス1)"
                                 << "    ポート6：6W (クラス2)")
            << true << 0u;
        QTest::newRow("PoE: a supplied power that is not a number spoils the total only")
            << KindSwitch << FactsSetup([](CFakeFacts &f) {
                   f.nameTypes[kSwitch] = kModelPoe;
                   // Adding a NaN makes the supplied total NaN, while port 1 keeps its own 2 W
                   // line. Sorting has to go by port number, which keeps the order well defined
                   // whatever the power is. With no device connected the demand stays 0 W.
                   f.ports[kSwitch] = {Port(2, 8, 1, std::numeric_limits<double>::quiet_NaN()), Port(1, 8, 1, 2.0)};
               })
            << (SwitchIdentity() << "接続機器への最大供給電力量の合計：0W" << "供給電力量：nanW / 124W"
                                 << "    ポート1：2W (クラス0)" << "    ポート2：nanW (クラス0)")
            << true << 0u;
        // Pins the order of the blocks when all of them are present: fans, temperature, PoE,
        // aggregation, supplies.
        QTest::newRow("PoE lines sit between temperature and aggregation")
            << KindSwitch << FactsSetup([](CFakeFacts &f) {
                   f.nameTypes[kSwitch] = kModelPoe;
                   f.details[kSwitch].SetLinkAggregationType(3);
                   f.details[kSwitch].SetPeripheralInfo({Unit(1, 0, {}, 40, {Psu(1, "Powered", 1)})});
               })
            << (SwitchIdentity() << "ファンの状態：正常" << "内部温度：40℃" << "接続機器への最大供給電力量の合計：0W"
                                 << "供給電力量：0W / 124W" << "リンクアグリゲーション：タイプC (ポート21-24)"
                                 << "電源ユニット" << "  Power slot 1 : Powered(FAN : 1rpm)")
            << true << 0u;
    }
    void texts()
    {
        QFETCH(EKind, kind);
        QFETCH(FactsSetup, setup);
        QFETCH(QStringList, lines);
        QFETCH(bool, poeChecked);
        QFETCH(unsigned, overLevel);
        // Fresh for each row, so no fact leaks from one row into the next.
        CFakeFacts facts;
        setup(facts);
        const QString expected = lines.join(QLatin1Char('\n'));
        switch (kind) {
        case KindUnsupported:
            QCOMPARE(QvzDetailTextUnsupportSlave(facts, kSwitch), expected);
            break;
        case KindDante:
            QCOMPARE(QvzDetailTextDante(facts, kSwitch), expected);
            break;
        case KindSwitch: {
            const StQvzSwitchDetailText text = QvzDetailTextSlave(facts, kSwitch);
            // Split back into a list, because QCOMPARE then reports the index of the first
            // differing line instead of two long strings.
            QCOMPARE(text.text.split(QLatin1Char('\n')), lines);
            QCOMPARE(text.poeChecked, poeChecked);
            QCOMPARE(text.overLevel, overLevel);
            break;
        }
        }
    }

    // A stacked PoE switch writes its ports by member.
    void stackedPortNumbers()
    {
        CFakeFacts facts;
        facts.nameTypes[kSwitch] = kModelPoe;
        StackInfo stack;
        stack.StackMode = 2;
        facts.records[kSwitch].SetStackInfo(stack);
        // 203 is written as member 2, port 3, and 5, which has no hundreds, as member 1, port 5.
        // They are given in reverse to show that the lines are sorted.
        facts.ports[kSwitch] = {Port(203, 8, 1, 4.0), Port(5, 8, 1, 4.0)};
        const QStringList lines = QvzDetailTextSlave(facts, kSwitch).text.split(QLatin1Char('\n'));
        // Looks only at the last two lines, since the port lines end this text: neither
        // aggregation nor supplies are set. The brackets around the list keep its comma from
        // splitting the macro arguments.
        QCOMPARE(lines.mid(lines.size() - 2),
                 (QStringList{"    ポート1.5：4W (クラス0)", "    ポート2.3：4W (クラス0)"}));
    }
};

// Runs with a QCoreApplication only, so the text functions must work without a GUI application,
// fonts or a display.
QTEST_GUILESS_MAIN(TestViewsDetailText)
#include "tst_views_detailtext.moc"
