// Port information: the values of one port requested one by one or decoded from the
// words "status-port-all" gives for all ports, and the get thread that refreshes
// those words and starts one update thread per port.

#include "NetworkFixture.h"

#include <QRegularExpression>

using namespace NetworkTest;

namespace {

// One port's registry record flattened for comparison. The defaults are all zero, so found is what
// separates a port without a record from a port whose record holds only zeros.
struct StPortValues {
    quint32 status = 0;
    quint32 poeStatus = 0;
    quint32 poeClass = 0;
    double power = 0.0;
    quint32 combo = 0;
    quint32 sfp = 0;
    bool found = false;
};

// Fetches the whole port list of the switch and picks out the port by number. The loop does not
// stop at a match, so if the list held a port twice the later record would win; without a match
// the defaults come back with found still false.
StPortValues PortOf(CModelInfo &registry, const QByteArray &mac, quint32 port)
{
    QList<CModelPortInfo> ports;
    registry.GetModelPortInfo(mac, ports);
    StPortValues values;
    for (const CModelPortInfo &p : ports) {
        if (p.GetPortNum() != port)
            continue;
        values.status = p.GetPortStatus();
        values.poeStatus = p.GetPoeStatus();
        values.poeClass = p.GetPoeClass();
        values.power = p.GetPortSupplyElectricEnergy();
        values.combo = p.GetComboStatus();
        values.sfp = p.GetSfpRecvPortStatus();
        values.found = true;
    }
    return values;
}

// Turns the values into one line so that a failed comparison prints every field at once. The power
// goes through arg(double), which drops trailing zeros: 12.5 prints as "12.5" and 6.0 as "6", the
// form the data rows must use.
QString Text(const StPortValues &v)
{
    // A missing record must not read like a record of zeros, which is a valid result for a port
    // without link.
    if (!v.found)
        return QStringLiteral("none");
    return QStringLiteral("speed %1 poe %2 class %3 power %4 combo %5 sfp %6")
        .arg(v.status)
        .arg(v.poeStatus)
        .arg(v.poeClass)
        .arg(v.power)
        .arg(v.combo)
        .arg(v.sfp);
}

// One unit block of a status-port-all attribute, words in port order.
StatusPortAllUnit Unit(int unitId, const QList<qint32> &words, int announced = -1)
{
    StatusPortAllUnit unit;
    unit.UnitId = unitId;
    // A negative announced means the count agrees with the words. Any other value lets the two
    // differ, as in decodedValues, where 8 ports are announced with only six words.
    unit.PortCount = announced < 0 ? words.size() : announced;
    unit.PortWordList = words;
    return unit;
}

StatusPortAll Attribute(const QList<StatusPortAllUnit> &units)
{
    StatusPortAll attribute;
    // The entry count is one more than the number of unit blocks: two units give 3. The raw reply
    // in getThreadDecodesForEveryPort follows the same rule, with 2 for its single block.
    attribute.EntryCount = units.size() + 1;
    attribute.UnitList = units;
    return attribute;
}

// Attribute-0 word: speed field 5 (code 5), link up (17), combo type 5 (state 1).
constexpr qint32 kLinkUpCombo = (5 << 25) | (17 << 16) | 5;
// Attribute-0 word of a port without link: speed field 1.
constexpr qint32 kNoLink = 1 << 25;
// Attribute-1 word: PoE function 2, state 3 (class 2).
constexpr qint32 kPoeState3 = (3 << 16) | 2;
// Attribute-2 word: 15.5 W.
constexpr qint32 kPower155 = 155;

} // namespace

// Each test function builds its own Fixture, and a data-driven one does so for each row, so
// registry records and the facade's call log never carry over. The first two tests drive a single
// update pass directly; the later ones add failure and the get thread.
class TestNetworkPortInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requestedValues_data();
    void requestedValues();
    void decodedValues_data();
    void decodedValues();
    void failedSpeedWritesNothing();
    void getThreadDecodesForEveryPort();
    void getThreadWithoutTheFunctionStartsNothing();

private:
    // Calls the thread object's work function directly on the test's own thread without starting
    // it, so the record can be checked on return. Bit n of flags says that attribute n is already
    // in the registry: 0 requests everything, 1 decodes attribute 0 only, 7 decodes all three.
    int Run(Fixture &f, const QByteArray &mac, unsigned port, unsigned char flags)
    {
        CPortInfoUpdateThread thread(f.network.get(), mac, port, flags);
        return thread.GetPortInfo();
    }
};

void TestNetworkPortInfo::initTestCase()
{
    QvzTiming::SetScalePercent(1);
}

// Each row gives the full record expected and the calls that must not appear in the facade's log,
// written as name:port.
void TestNetworkPortInfo::requestedValues_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("poeState");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("notAsked");

    QTest::newRow("link down: a record of zeros, nothing more asked")
        << "JXQ4721P-10NT" << 3u << 0 << 4 << "speed 0 poe 0 class 0 power 0 combo 0 sfp 0"
        << QStringList{"GetPoeStatus:3", "GetStatusComboPort:3"};
    // In these rows the class is one below the state: 2 gives 1, 4 gives 3. State 7 below breaks
    // the pattern and gives 0.
    QTest::newRow("PoE state 4: class 3 and the detailed power")
        << "JXQ4721P-10NT" << 3u << 5 << 4 << "speed 5 poe 4 class 3 power 12.5 combo 0 sfp 0"
        << QStringList{"GetPoeSupplyStatus:3", "GetStatusComboPort:3"};
    QTest::newRow("PoE state 7 has no class and no power")
        << "JXQ4721P-10NT" << 3u << 5 << 7 << "speed 5 poe 7 class 0 power 0 combo 0 sfp 0"
        << QStringList{"GetPoeSupplyDetailStatus:3"};
    QTest::newRow("a model without detailed power reports the simple supply")
        << "JXQ4700-8PoE" << 2u << 5 << 2 << "speed 5 poe 2 class 1 power 6 combo 0 sfp 0"
        << QStringList{"GetPoeSupplyDetailStatus:2"};
    QTest::newRow("from the first combo port up: combo and SFP")
        << "JXQ4721P-10NT" << 10u << 5 << 0 << "speed 5 poe 0 class 0 power 0 combo 1 sfp 3" << QStringList{};
    QTest::newRow("below the first combo port: neither")
        << "JXQ4721P-10NT" << 8u << 5 << 0 << "speed 5 poe 0 class 0 power 0 combo 0 sfp 0"
        << QStringList{"GetStatusComboPort:8", "GetStatusPortSfpRxPower:8"};
    QTest::newRow("a model without combo ports: neither")
        << "JXQ4710P-10G" << 10u << 5 << 0 << "speed 5 poe 0 class 0 power 0 combo 0 sfp 0"
        << QStringList{"GetStatusComboPort:10", "GetStatusPortSfpRxPower:10"};
    // The device would answer with state 4, so the zero here shows that the model, not the device,
    // decides.
    QTest::newRow("a model without PoE asks no PoE")
        << "JXQ4720-10NT" << 3u << 5 << 4 << "speed 5 poe 0 class 0 power 0 combo 0 sfp 0"
        << QStringList{"GetPoeStatus:3"};
}

void TestNetworkPortInfo::requestedValues()
{
    QFETCH(QString, model);
    QFETCH(unsigned, port);
    QFETCH(int, speed);
    QFETCH(int, poeState);
    QFETCH(QString, stored);
    QFETCH(QStringList, notAsked);
    Fixture f;
    const QByteArray mac = M(QStringLiteral("S1"));
    f.Switch(mac, model.toLatin1().constData(), 10);
    // The device holds a value for each question whatever the row, with 12.5 and 6 to tell the two
    // power sources apart. A zero in the stored record therefore means the value was skipped, not
    // that the device lacked it.
    FakeNetworkController::Device device;
    device.portSpeed.insert(static_cast<int>(port), speed);
    device.poeStatus.insert(static_cast<int>(port), poeState);
    device.poeSupplyDetail.insert(static_cast<int>(port), 12.5);
    device.poeSupply.insert(static_cast<int>(port), 6);
    device.combo.insert(static_cast<int>(port), 1);
    device.sfpRxPower.insert(static_cast<int>(port), 3);
    f.facade.SetDevice(mac, device);

    QCOMPARE(Run(f, mac, port, 0), 0);
    QCOMPARE(Text(PortOf(*f.registry, mac, port)), stored);
    const QStringList calls = f.facade.calls();
    for (const QString &call : notAsked)
        QVERIFY2(!calls.contains(call), qPrintable(call));
}

void TestNetworkPortInfo::decodedValues_data()
{
    QTest::addColumn<unsigned>("port");
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QString>("stored");

    // Port 3 is the third word of each list: speed field 5 and combo type 5 give speed 5 and combo
    // 1, the PoE word gives state 3 and class 2, and 155 tenths of a watt give 15.5.
    QTest::newRow("all three attributes: nothing asked") << 3u << 7u
                                                         << "speed 5 poe 3 class 2 power 15.5 combo 1 sfp 0";
    // Port 4 has state 3 and a power word of 155 as well; the function field of 1 alone keeps both
    // out of the record.
    QTest::newRow("PoE function not 2: no PoE values") << 4u << 7u << "speed 5 poe 0 class 0 power 0 combo 1 sfp 0";
    // The link field is 20 instead of 17. The speed is still decoded, but combo type 5 is ignored.
    QTest::newRow("link down in attribute 0: no combo state") << 5u << 1u << "speed 5 poe 0 class 0 power 0 combo 0 sfp 0";
    QTest::newRow("last port of the unit gets its word") << 6u << 1u << "speed 5 poe 0 class 0 power 0 combo 1 sfp 0";
    // A word of 0 decodes as the "other" speed code 11, link down.
    QTest::newRow("a port beyond the unit's words counts as 0") << 7u << 1u
                                                                << "speed 11 poe 0 class 0 power 0 combo 0 sfp 0";
    // The second block serves the ports from 201 on although its unit id is 3. Its combo type 4
    // decodes as state 2, where type 5 gives 1.
    QTest::newRow("port 201 is word 0 of the block at 200") << 201u << 1u
                                                            << "speed 5 poe 0 class 0 power 0 combo 2 sfp 0";
}

void TestNetworkPortInfo::decodedValues()
{
    QFETCH(unsigned, port);
    QFETCH(unsigned, flags);
    QFETCH(QString, stored);
    Fixture f;
    const QByteArray mac = M(QStringLiteral("S1"));
    f.Switch(mac, "JXQ4721P-10NT", 10);
    // The device is left without values, so the speeds expected by the rows can only come from the
    // words stored below.
    f.facade.SetDevice(mac, FakeNetworkController::Device());
    // Unit 1 (id 2) has six ports, unit 2 (id 3) one.
    const qint32 linkDown = (5 << 25) | (20 << 16) | 5;
    const qint32 comboTwo = (5 << 25) | (17 << 16) | 4;
    CModelDetailInfo detail;
    // The first block announces 8 ports but carries six words, which puts port 7 inside the
    // announced count and past the end of the list.
    detail.SetStatusPortAll(Attribute({Unit(2, {0, 0, kLinkUpCombo, kLinkUpCombo, linkDown, kLinkUpCombo}, 8),
                                       Unit(3, {comboTwo})}));
    detail.SetStatusPortAll_At1(Attribute({Unit(2, {0, 0, kPoeState3, (3 << 16) | 1, 0, 0})}));
    detail.SetStatusPortAll_At2(Attribute({Unit(2, {0, 0, kPower155, kPower155, 0, 0})}));
    f.registry->SetModelDetailInfo(mac, detail);

    // QtTest fails a test whose ignored message never arrives, so this also checks that the
    // overrun is logged, and it may be set for port 7 only.
    if (port == 7)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("PortNumOverRange .* PortNum:7 MsgCountPort:8")));
    QCOMPARE(Run(f, mac, port, static_cast<unsigned char>(flags)), 0);
    QCOMPARE(Text(PortOf(*f.registry, mac, port)), stored);
    const QStringList calls = f.facade.calls();
    QVERIFY(!calls.contains(QStringLiteral("GetPortSpeed:%1").arg(port)));
    // With flags 1 the PoE attributes are not marked as present, so PoE requests are ruled out
    // only when all three are.
    if (flags == 7) {
        QVERIFY(!calls.contains(QStringLiteral("GetPoeStatus:%1").arg(port)));
        QVERIFY(!calls.contains(QStringLiteral("GetPoeSupplyDetailStatus:%1").arg(port)));
    }
}

// A failed speed request ends the pass with -1 and leaves no record at all, unlike a speed of 0,
// which is a good answer and stores zeros.
void TestNetworkPortInfo::failedSpeedWritesNothing()
{
    Fixture f;
    const QByteArray mac = M(QStringLiteral("S1"));
    f.Switch(mac, "JXQ4721P-10NT", 10);
    f.facade.SetDevice(mac, FakeNetworkController::Device());
    f.facade.Fail(QStringLiteral("GetPortSpeed"), 0x50000002);
    QCOMPARE(Run(f, mac, 3, 0), -1);
    QVERIFY(!PortOf(*f.registry, mac, 3).found);
    QCOMPARE(Run(f, QByteArray("short"), 3, 0), -1);
}

// Follows the whole path: the get thread learns from setting-info which attributes are offered,
// reads status-port-all once into the registry, and starts an update thread for each port that
// decodes its own word.
void TestNetworkPortInfo::getThreadDecodesForEveryPort()
{
    Fixture f;
    const QByteArray mac = M(QStringLiteral("S1"));
    f.Switch(mac, "JXQ4721P-10NT", 10);
    // The collection runs only for the selected switch, as the end of this test shows.
    f.host.Select(mac);
    FakeNetworkController::Device device;
    device.offered = {QStringLiteral("setting-info"), QStringLiteral("status-port-all")};
    stSettingInfoRep setting;
    // All settings are cleared first so that attribute 0 is the only one offered.
    for (ExtFuncStdValue &value : setting.settingValues)
        value = ExtFuncIntegerValue(0);
    setting.settingValues[3] = ExtFuncIntegerValue(1); // attribute 0 offered
    device.settingInfo = {setting};
    stStatusPortAllRep reply;
    reply.firstValue = ExtFuncIntegerValue(1);
    reply.secondValue = ExtFuncIntegerValue(0);
    reply.entryCount = ExtFuncIntegerValue(2);
    reply.fourthValue = ExtFuncIntegerValue(0);
    reply.headerValueCount = ExtFuncIntegerValue(1);
    stStatusPortAllUnitBlock block;
    block.unitId = ExtFuncIntegerValue(1);
    block.unitValueCount = ExtFuncIntegerValue(0);
    block.portWordCount = ExtFuncIntegerValue(10);
    // Index 2 is port 3, the only one with link; port 4 takes a word without link.
    for (int i = 0; i < 10; ++i)
        block.portWords.append(ExtFuncIntegerValue(i == 2 ? kLinkUpCombo : kNoLink));
    reply.blocks = {block};
    // The key is the attribute number, the 0 that the log shows in GetStatusPortAll:0.
    device.statusPortAll.insert(0, {reply});
    f.facade.SetDevice(mac, device);
    f.registry->SetModelDataInfoList_Stack(mac);

    QCOMPARE(f.network->StartPortInfoGetThread(mac, {3, 4}), 0);
    // Waited for by reaping, as the network's thread controller does: the IsFinish…
    // checks would ask the threads still at work to stop.
    QTRY_VERIFY((f.network->TerminatePortInfoGetThread(), f.network->PortInfoGetThreadCount() == 0));
    // Must come after the get thread is gone: that thread starts the update threads, so an earlier
    // count of zero could merely mean that none had started. The comma expression reaps again on
    // each try.
    QTRY_VERIFY((f.network->TerminatePortInfoUpdateThread(), f.network->PortInfoUpdateThreadCount() == 0));
    QCOMPARE(Text(PortOf(*f.registry, mac, 3)), QStringLiteral("speed 5 poe 0 class 0 power 0 combo 1 sfp 0"));
    // Speed field 1 decodes to speed 0, so the port gets a record of zeros rather than none.
    QCOMPARE(Text(PortOf(*f.registry, mac, 4)), QStringLiteral("speed 0 poe 0 class 0 power 0 combo 0 sfp 0"));
    // One request serves both ports.
    QCOMPARE(f.facade.count(QStringLiteral("GetStatusPortAll:0")), 1);
    QVERIFY(!f.facade.calls().contains(QStringLiteral("GetPortSpeed:3")));

    // Not the selected switch: no collection.
    f.host.Select(M(QStringLiteral("S2")));
    f.network->StartPortInfoGetThread(mac, {3, 4});
    QCOMPARE(f.network->PortInfoGetThreadCount(), 0);
}

// The device offers no functions, so the pass returns -1 before starting an update thread. An
// empty port list returns 0 on the same device: having nothing to do is not a failure.
void TestNetworkPortInfo::getThreadWithoutTheFunctionStartsNothing()
{
    Fixture f;
    const QByteArray mac = M(QStringLiteral("S1"));
    f.Switch(mac, "JXQ4721P-10NT", 10);
    f.facade.SetDevice(mac, FakeNetworkController::Device());
    CPortInfoGetThread thread(f.network.get(), mac, {3, 4});
    QCOMPARE(thread.GetPorInfoExtFunction(), -1);
    QCOMPARE(f.network->PortInfoUpdateThreadCount(), 0);
    CPortInfoGetThread none(f.network.get(), mac, {});
    QCOMPARE(none.GetPorInfoExtFunction(), 0);
}

// Runs without a GUI application, so no display is needed. The class with Q_OBJECT is declared in
// a .cpp, which is why its moc output is included afterwards.
QTEST_GUILESS_MAIN(TestNetworkPortInfo)
#include "tst_network_portinfo.moc"
