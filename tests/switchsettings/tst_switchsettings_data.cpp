/*
 * Checks the in-memory settings record CJXQ4700SettingData and the free functions that turn raw
 * switch values into settings. Data functions supply rows, and the matching tests store values
 * through the record's methods and read them back from nowDataSwitch(), nowDataPort() and the VLAN
 * lists. Two marks run through the expectations: -1 for a field nobody has read yet and -2 for a
 * read that failed or gave an unusable value. Ports, groups and slots count from 1 in calls but
 * from 0 in the arrays. Each test that needs a record builds its own, so no test relies on what
 * another left behind.
 */
#include <QtTest>

#include "switchsettings/JXQ4700SettingData.h"

#include "support/BenchFigures.h"

#include <functional>

namespace {

using Conversion = std::function<int()>;

// The order of arguments is registration number, then VLAN ID, both plain ints, so swapping them
// compiles without complaint. The joined mark defaults to 0.
vlanData_t vlan(int registNum, int vlanId, const QString &name, int joined = 0)
{
    return vlanData_t{registNum, vlanId, name, joined};
}

// The registered list as the main window hands it: default first, by number.
QList<vlanData_t> registered()
{
    // Registration order and ID order differ here: numbers 1, 2, 3, 4 carry IDs 1, 30, 10, 20. A
    // sort by ID therefore gives numbers 1, 3, 4, 2, and a mix-up of number and ID shows in the
    // comparisons. Many expected rows below are written out from these four entries, so changing
    // one means changing those rows too.
    return {vlan(1, 1, QStringLiteral("default")), vlan(2, 30, QStringLiteral("video")),
            vlan(3, 10, QStringLiteral("audio")), vlan(4, 20, QStringLiteral("control"))};
}

// The arguments are qint64 so that a row can hold a port number that does not fit an int. The
// count field is taken from the list itself, so the two agree in each entry built here.
stVlanPortVlanAllRep tableEntry(qint64 port, qint64 mode, qint64 native, const QList<qint64> &ids)
{
    stVlanPortVlanAllRep rep;
    rep.portNumber = ExtFuncIntegerValue(port);
    rep.vlanMode = ExtFuncIntegerValue(mode);
    rep.thirdHeaderValue = ExtFuncIntegerValue(0);
    rep.nativeVlanId = ExtFuncIntegerValue(native);
    rep.vlanIdCount = ExtFuncIntegerValue(ids.size());
    for (qint64 id : ids)
        rep.vlanIds.append(ExtFuncIntegerValue(id));
    return rep;
}

QList<qint64> idRange(int first, int count)
{
    // The end is exclusive: idRange(100, 33) gives 100 to 132. A count of 0 or less gives an empty
    // list.
    QList<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids.append(first + i);
    return ids;
}

// (VLAN ID, registration number, joined) of each trunk entry, for comparisons.
QList<QList<int>> trunkOf(const CJXQ4700SettingData &data, int port)
{
    // Port 1 reads index 0. The port is not range-checked, and 0 would become a huge index through
    // the size_t cast, so callers must pass a port that has a record.
    QList<QList<int>> out;
    for (const vlanData_t &v : data.nowDataPort().tagVlan[size_t(port - 1)].trunkVlanList)
        out.append({v.vlanId, v.registNum, v.joinFlag});
    return out;
}

// The order the sort has always given: a selection sort that swaps the first smallest
// remaining entry into each place. Equal IDs end up where its swaps put them.
QList<vlanData_t> selectionSorted(QList<vlanData_t> list)
{
    // Writing the bound as i + 1 leaves out the last place, which needs no pass, and makes an
    // empty list or a single entry skip the loop.
    for (int i = 0; i + 1 < list.size(); ++i) {
        int smallest = i;
        // The strict comparison keeps the first of several equal smallest entries. With <= the
        // last one would win, and the expected order of equal IDs would change.
        for (int j = i + 1; j < list.size(); ++j) {
            if (list.at(j).vlanId < list.at(smallest).vlanId)
                smallest = j;
        }
        // For IDs 5, 5, 3 named "0", "1", "2", the first pass swaps places 0 and 2, giving "2",
        // "1", "0". The second pass finds two equal IDs and swaps nothing, so the equal pair stays
        // reversed. A stable sort would give "2", "0", "1" instead.
        if (smallest != i)
            list.swapItemsAt(i, smallest);
    }
    return list;
}

// Entries of these IDs, named by their first position ("0", "1", ...).
QList<vlanData_t> listOfIds(const QList<int> &ids)
{
    // Equal IDs can only be told apart by name, so the name records where an entry stood before
    // sorting. Registration numbers run from 1 and names from 0.
    QList<vlanData_t> list;
    for (int i = 0; i < ids.size(); ++i)
        list.append(vlan(i + 1, ids.at(i), QString::number(i)));
    return list;
}

// `count` IDs from a fixed sequence, with many equal ones when `spread` is small.
QList<int> mixedIds(int count, int spread)
{
    // The unsigned arithmetic wraps at 32 bits by definition, so each run and each platform gets
    // the same sequence from the same start value.
    QList<int> ids;
    quint32 x = 12345;
    for (int i = 0; i < count; ++i) {
        // The result is taken from the upper 16 bits, since the low bits of such a generator
        // repeat after short periods. The remainder plus 1 lies in 1 to spread, so spread 4 gives
        // IDs 1 to 4. A spread of 0 would divide by zero.
        x = x * 1103515245u + 12345u;
        ids.append(int((x >> 16) % quint32(spread)) + 1);
    }
    return ids;
}

QStringList namesOf(const QList<vlanData_t> &list)
{
    // Comparing names rather than whole entries makes a failure show directly which original
    // positions ended up where.
    QStringList names;
    for (const vlanData_t &v : list)
        names.append(v.vlanName);
    return names;
}

// The outer count is passed apart from the entries so that a row can give a count such as -1 with
// no entries. The monitored count of each entry does follow its list. For example {5, {{1, 2},
// {24, 0}}} becomes sniffer port 5 with two monitored pairs, for ports 1 and 24.
stMirroringAll mirroring(int count, const QList<QPair<int, QList<QPair<int, int>>>> &entries)
{
    stMirroringAll record;
    record.mirrorCount = count;
    for (const auto &e : entries) {
        stMirroringAllEntry entry;
        entry.snifferPort = e.first;
        entry.monitoredCount = e.second.size();
        for (const auto &pair : e.second)
            entry.monitoredPorts.push_back(pair);
        record.mirrors.push_back(entry);
    }
    return record;
}

} // namespace

// Test columns carry their values through QVariant, which needs these declarations. They have to
// stand at global scope, outside the unnamed namespace, and before the first use as a column type.
// Lists of a declared type need no declaration of their own.
Q_DECLARE_METATYPE(Conversion)
Q_DECLARE_METATYPE(stMirroringAll)
Q_DECLARE_METATYPE(stVlanPortVlanAllRep)
Q_DECLARE_METATYPE(EModelNameType)

class TestSwitchSettingsData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through these private slots. It runs initTestCase once before the
    // others, and calls a slot with the suffix _data to fill the rows of the test with the same
    // name, so a renamed test needs its data slot renamed as well.
    void initTestCase();
    void conversions_data();
    void conversions();
    void modelRules();
    void resetMarksEveryFieldNotRead();
    void factoryDefaults_data();
    void factoryDefaults();
    void importKeepsTrunkMarksOfUnchangedVlans();
    void importForTheOtherFamilyOnlyCopies();
    void smallestFreeVlanId_data();
    void smallestFreeVlanId();
    void sortByVlanId();
    void sortOrderOfTheSelectionSort_data();
    void sortOrderOfTheSelectionSort();
    void openingGrowsWithTheListNotItsSquare();
    void otherSwitchList_data();
    void otherSwitchList();
    void portValuesOutsideTheRecordsAreDropped_data();
    void portValuesOutsideTheRecordsAreDropped();
    void accessVlan_data();
    void accessVlan();
    void trunkMembership_data();
    void trunkMembership();
    void tagVlanTable_data();
    void tagVlanTable();
    void tagVlanTableFailureMarksEveryPort();
    void mirroringRecord_data();
    void mirroringRecord();
};

void TestSwitchSettingsData::initTestCase()
{
    // Registration must come before the lookups, because QMetaType::type finds a type by name only
    // once it is registered. If this slot fails, Qt Test does not run the remaining tests.
    RegisterSettingDataTypes();
    QVERIFY(QMetaType::type("nowData_Switch") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("nowData_Port") != QMetaType::UnknownType);
}

void TestSwitchSettingsData::conversions_data()
{
    QTest::addColumn<Conversion>("conversion");
    QTest::addColumn<int>("expected");

    // The parameter type turns each lambda into a Conversion before it is streamed. Streaming the
    // bare lambda would not match the column type.
    auto row = [](const char *name, Conversion c, int expected) { QTest::newRow(name) << c << expected; };
    // The arguments are two pairs of read success and value, receive first and transmit second.
    // Receive counts 2 and transmit counts 1, so both together give 3. One failed read spoils the
    // whole result and gives -2, even if the other pair is good.
    row("transmit and receive", [] { return MirroringSrcFromSwitch(true, true, true, true); }, 3);
    row("receive only", [] { return MirroringSrcFromSwitch(true, true, true, false); }, 2);
    row("transmit only", [] { return MirroringSrcFromSwitch(true, false, true, true); }, 1);
    row("neither", [] { return MirroringSrcFromSwitch(true, false, true, false); }, 0);
    row("receive read failed", [] { return MirroringSrcFromSwitch(false, true, true, true); }, -2);
    row("transmit read failed", [] { return MirroringSrcFromSwitch(true, true, false, false); }, -2);
    row("DSCP off", [] { return DscpRemarkingFromSwitch(true, 0, true, 3); }, 0);
    // For type 1 the expected setting is 5 minus the class: class 1 gives 4, class 2 gives 3 and
    // class 4 gives 1. Classes 0 and 5 lie outside that range and give -2, not a number computed
    // by the same formula.
    row("DSCP type 1 class 1 highest", [] { return DscpRemarkingFromSwitch(true, 1, true, 1); }, 4);
    row("DSCP type 1 class 2", [] { return DscpRemarkingFromSwitch(true, 1, true, 2); }, 3);
    row("DSCP type 1 class 4", [] { return DscpRemarkingFromSwitch(true, 1, true, 4); }, 1);
    row("DSCP type 1 class 5", [] { return DscpRemarkingFromSwitch(true, 1, true, 5); }, -2);
    row("DSCP type 1 class 0", [] { return DscpRemarkingFromSwitch(true, 1, true, 0); }, -2);
    row("DSCP type 2", [] { return DscpRemarkingFromSwitch(true, 2, true, 1); }, -2);
    // A failed class read gives -2 even with type 0, where a successful read would have given 0
    // whatever the class.
    row("DSCP class read failed", [] { return DscpRemarkingFromSwitch(true, 0, false, 0); }, -2);
    // Known speeds map to the speed plus 1, so 0 gives 1, 4 gives 5 and 8 gives 9. Speeds 3 and 5
    // are gaps in this run and give 0, as do values outside it. Only a failed read gives -2.
    row("speed 0 is 128kbps", [] { return QosOptionFromSpeed(true, 0); }, 1);
    row("speed 3 shows off", [] { return QosOptionFromSpeed(true, 3); }, 0);
    row("speed 4 is 10Mbps", [] { return QosOptionFromSpeed(true, 4); }, 5);
    row("speed 5 shows off", [] { return QosOptionFromSpeed(true, 5); }, 0);
    row("speed 8 is 540Mbps", [] { return QosOptionFromSpeed(true, 8); }, 9);
    row("speed 9 unknown", [] { return QosOptionFromSpeed(true, 9); }, 0);
    row("speed -1 unknown", [] { return QosOptionFromSpeed(true, -1); }, 0);
    row("speed read failed", [] { return QosOptionFromSpeed(false, 4); }, -2);
    // The sense is inverted: state 0 means power is supplied and gives 1, while state 1 gives 0.
    row("PoE state 0 supplies", [] { return PoeSupplyFromState(true, 0); }, 1);
    row("PoE state 1", [] { return PoeSupplyFromState(true, 1); }, 0);
    row("PoE read failed", [] { return PoeSupplyFromState(false, 0); }, -2);
    row("flag on", [] { return SettingFlagFromSwitch(true, true); }, 1);
    row("flag read failed", [] { return SettingFlagFromSwitch(false, true); }, -2);
    row("value", [] { return SettingValueFromSwitch(true, 300); }, 300);
    // The low 32 bits of this value are 5, so a plain cast to int would give a believable 5.
    // Clamping gives the largest int, which can't be taken for a small setting.
    row("value beyond int is clamped", [] { return SettingValueFromSwitch(true, Q_INT64_C(0x1000000005)); },
        std::numeric_limits<int>::max());
    row("negative value is no setting", [] { return SettingValueFromSwitch(true, -1); }, -2);
    row("value read failed", [] { return SettingValueFromSwitch(false, 3); }, -2);
}

void TestSwitchSettingsData::conversions()
{
    // The conversion runs here and not while the rows are being built, so a failure is reported
    // under the name of its row.
    QFETCH(Conversion, conversion);
    QTEST(conversion(), "expected");
}

void TestSwitchSettingsData::modelRules()
{
    QCOMPARE(JXQ4700DispModelType(MODELNAME_JXQ4700_8G), 0);
    QCOMPARE(JXQ4700DispModelType(MODELNAME_JXQ4700_24G), 0);
    QCOMPARE(JXQ4700DispModelType(MODELNAME_JXQ4700_8POE), 0);
    QCOMPARE(JXQ4700DispModelType(MODELNAME_JXQ4610_8G), 1);
    QCOMPARE(JXQ4700DispModelType(MODELNAME_TERMINAL), 1);
    QCOMPARE(JXQ4700OtherSwitchMaxPort(MODELNAME_JXQ4700_24G), 24);
    QCOMPARE(JXQ4700OtherSwitchMaxPort(MODELNAME_JXQ4700_8POE), 8);
    QCOMPARE(JXQ4700OtherSwitchMaxPort(MODELNAME_JXQ4610_8G), 0);
    const int ids[] = {5, 7, 9};
    QVERIFY(JdgVlanID(7, ids, 3));
    // 9 is in the array, but at the third place, and only the first two are to be searched. The
    // next check passes a null array with a count of 3, which must give false without being read.
    QVERIFY(!JdgVlanID(9, ids, 2));
    QVERIFY(!JdgVlanID(5, nullptr, 3));
}

void TestSwitchSettingsData::resetMarksEveryFieldNotRead()
{
    CJXQ4700SettingData data;
    QCOMPARE(data.settingMacAddr, QByteArray("0"));
    QCOMPARE(data.selectedPort, 1);
    QCOMPARE(data.maxFrameCounter, 5);
    // The last index of each array is checked as well as lower ones, since a reset that stops one
    // port short would leave port 24 without its mark.
    QCOMPARE(data.nowDataSwitch().mirroringAll.mirrorCount, -1);
    QCOMPARE(data.nowDataSwitch().mirroringSrc[23], -1);
    QCOMPARE(data.nowDataPort().rxCounterType[23][4], -1);
    QCOMPARE(data.nowDataPort().multipleVlan[23][23], -1);
    QCOMPARE(data.nowDataPort().poeSupply[0], -1);
    QCOMPARE(data.nowDataPort().tagVlan[5].accessVlan.vlanId, -1);

    // A reset keeps the working VLAN list but empties the trunk lists.
    data.ReadVlanSettingFile(registered(), 0);
    // Both fields get real values first, so the checks after the reset show that it cleared them
    // and not that they were still untouched.
    data.nowDataSwitch().igmpSnoopingSystemUse = 1;
    data.nowDataSwitch().mirroringAll = mirroring(1, {{3, {}}});
    data.initNowDataSwitch(&data.nowDataSwitch());
    data.initNowDataPort(&data.nowDataPort());
    QCOMPARE(data.nowDataSwitch().igmpSnoopingSystemUse, -1);
    QVERIFY(data.nowDataSwitch().mirroringAll.mirrors.empty());
    QCOMPARE(data.getVlanList().size(), 4);
    QVERIFY(data.nowDataPort().tagVlan[0].trunkVlanList.isEmpty());
    // Each of the four initialisers must accept a null pointer and return. A crash here is the
    // failure, so no comparison follows.
    data.initNowDataSwitch(nullptr);
    data.initNowDataPort(nullptr);
    data.initNowDataSwitch_Default(nullptr);
    data.initNowDataPort_Default(nullptr);
}

void TestSwitchSettingsData::factoryDefaults_data()
{
    QTest::addColumn<EModelNameType>("model");
    QTest::addColumn<int>("snifferPort");
    QTest::addColumn<QList<int>>("poeClass"); // ports 1 to 9
    // Nine marks for eight PoE ports: the ninth shows that the defaults of the 8-port PoE model
    // stop at port 8. For the other two models the PoE classes must keep -1 throughout.
    const QList<int> untouched = QList<int>() << -1 << -1 << -1 << -1 << -1 << -1 << -1 << -1 << -1;
    QTest::newRow("JXQ4700-24G") << MODELNAME_JXQ4700_24G << 24 << untouched;
    QTest::newRow("JXQ4700-8G") << MODELNAME_JXQ4700_8G << 8 << untouched;
    QTest::newRow("JXQ4700-8PoE") << MODELNAME_JXQ4700_8POE << 8
                                  << (QList<int>() << 2 << 1 << 2 << 1 << 2 << 1 << 2 << 1 << -1);
}

void TestSwitchSettingsData::factoryDefaults()
{
    QFETCH(EModelNameType, model);
    QFETCH(QList<int>, poeClass);
    CJXQ4700SettingData data;
    // The model has to be set before the defaults are filled in, because the sniffer port and the
    // PoE classes depend on it. The 24-port model gets sniffer port 24, the two others get 8.
    data.settingModel = model;
    data.initNowDataSwitch_Default(&data.nowDataSwitch());
    data.initNowDataPort_Default(&data.nowDataPort());
    QTEST(data.nowDataSwitch().mirroringDestPort, "snifferPort");
    QCOMPARE(data.nowDataSwitch().loopRecoveryTimer, 300);
    QCOMPARE(data.nowDataSwitch().mirroringSrc[23], 1);
    // The factory defaults do not cover each field. ledMode here and poeSupply below keep the -1
    // they had before.
    QCOMPARE(data.nowDataSwitch().ledMode, -1);
    for (int i = 0; i < poeClass.size(); ++i)
        QCOMPARE(data.nowDataPort().poeClass[size_t(i)], poeClass.at(i));
    QCOMPARE(data.nowDataPort().loopDetectPortUse[0], 2);
    // Index [3][4] is port 4, slot 5. The last slot differs between the directions, 19 for
    // transmit and 20 for receive, so swapped tables would be noticed.
    QCOMPARE(data.nowDataPort().txCounterType[3][4], 19);
    QCOMPARE(data.nowDataPort().rxCounterType[3][4], 20);
    QCOMPARE(data.nowDataPort().tagVlan[7].accessVlan, vlan(1, 1, QStringLiteral("default")));
    QCOMPARE(data.nowDataPort().tagVlan[7].mode, 0);
    QCOMPARE(data.nowDataPort().poeSupply[0], -1);
}

void TestSwitchSettingsData::importKeepsTrunkMarksOfUnchangedVlans()
{
    CJXQ4700SettingData data;
    data.ReadVlanSettingFile(registered(), 0);
    // Sorted by VLAN ID, the default VLAN left out of every trunk list.
    QCOMPARE(data.getVlanList().first().vlanId, 1);
    QCOMPARE(data.getVlanList().at(1).vlanId, 10);
    QCOMPARE(trunkOf(data, 1), (QList<QList<int>>{{10, 3, 0}, {20, 4, 0}, {30, 2, 0}}));
    // The import fills the trunk lists but leaves the access VLAN at its not-read mark.
    QCOMPARE(data.nowDataPort().tagVlan[0].accessVlan.registNum, -1);

    data.nowDataPort().tagVlan[0].trunkVlanList[0].joinFlag = 1; // VLAN 10, number 3
    data.nowDataPort().tagVlan[0].trunkVlanList[1].joinFlag = 1; // VLAN 20, number 4
    // A mark survives only if number and ID both still match. VLAN 10 with number 3 is unchanged
    // and keeps its 1. Number 4 moves from VLAN 20 to 25 and starts again at 0, though the number
    // is the same. Port 2 had no marks and must not pick up those of port 1.
    QList<vlanData_t> changed = registered();
    changed[3].vlanId = 25; // number 4 now carries VLAN 25
    data.ReadVlanSettingFile(changed, 0);
    QCOMPARE(trunkOf(data, 1), (QList<QList<int>>{{10, 3, 1}, {25, 4, 0}, {30, 2, 0}}));
    QCOMPARE(trunkOf(data, 2), (QList<QList<int>>{{10, 3, 0}, {25, 4, 0}, {30, 2, 0}}));

    data.selectedPort = 1;
    QCOMPARE(data.getTrunkVlanList().size(), 3);
    // A port without a record gives an empty list from both getters, checked above the range with
    // 25 and below it with 0.
    data.selectedPort = 25;
    QVERIFY(data.getTrunkVlanList().isEmpty());
    QCOMPARE(data.TrunkVlanListCopy(1).size(), 3);
    QVERIFY(data.TrunkVlanListCopy(0).isEmpty());

    // An empty registered list leaves empty trunk lists.
    data.initNowDataPort(&data.nowDataPort());
    data.ReadVlanSettingFile({}, 0);
    QVERIFY(data.nowDataPort().tagVlan[0].trunkVlanList.isEmpty());
}

void TestSwitchSettingsData::importForTheOtherFamilyOnlyCopies()
{
    CJXQ4700SettingData data;
    data.ReadVlanSettingFile(registered(), 1);
    // With 1 as the second argument the list keeps the order it was given in, 1, 30, 10, 20, and
    // no trunk lists are built. Tests that want the working list untouched or the trunk lists
    // empty import this way.
    QCOMPARE(data.getVlanList(), registered());
    QVERIFY(data.nowDataPort().tagVlan[0].trunkVlanList.isEmpty());
}

void TestSwitchSettingsData::smallestFreeVlanId_data()
{
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<int>("proposed");
    // The search covers 101 to 132, which is 32 IDs. With all of them used, the proposal is 133,
    // the first ID past the range.
    QList<int> all;
    for (int id = 101; id <= 132; ++id)
        all.append(id);
    QTest::newRow("none used") << QList<int>{1} << 101;
    QTest::newRow("101 free, higher ones too") << QList<int>{1, 102, 104} << 101;
    QTest::newRow("101 and 102 used") << QList<int>{1, 101, 102, 104} << 103;
    QTest::newRow("all 32 used") << all << 133;
    // The first 31 entries are 101 to 131, so only the last candidate is left. This catches a
    // search that stops one too early.
    QTest::newRow("only 132 free") << all.mid(0, 31) << 132;
    QTest::newRow("100 and 200 never count") << QList<int>{100, 200} << 101;
}

void TestSwitchSettingsData::smallestFreeVlanId()
{
    QFETCH(QList<int>, used);
    QList<vlanData_t> list;
    for (int id : used)
        list.append(vlan(list.size() + 1, id, QStringLiteral("v")));
    CJXQ4700SettingData data;
    // The import that only copies is enough here, since the search needs the working list and no
    // trunk lists.
    data.ReadVlanSettingFile(list, 1);
    QTEST(data.searchMostSmallVlanId(), "proposed");
}

void TestSwitchSettingsData::sortByVlanId()
{
    QList<vlanData_t> list = {vlan(1, 30, "a"), vlan(2, 10, "b"), vlan(3, 20, "c"), vlan(4, 10, "d")};
    CJXQ4700SettingData::vlanListSort(list);
    QList<int> ids;
    for (const vlanData_t &v : list)
        ids.append(v.vlanId);
    QCOMPARE(ids, (QList<int>{10, 10, 20, 30}));
    QCOMPARE(list.first().vlanName, QStringLiteral("b")); // the first smallest comes first
    QList<vlanData_t> one = {vlan(1, 5, "x")};
    CJXQ4700SettingData::vlanListSort(one);
    QCOMPARE(one.size(), 1);

    CJXQ4700SettingData data;
    QList<vlanData_t> chosen = {vlan(2, 10, "b")};
    data.setDeleteVlanList(chosen);
    QCOMPARE(data.deleteVlanList, chosen);
    // The argument is the member itself. A setter that cleared the member before copying would
    // lose the list, so the same content must still be there afterwards.
    data.setDeleteVlanList(data.deleteVlanList);
    QCOMPARE(data.deleteVlanList, chosen);
}

void TestSwitchSettingsData::sortOrderOfTheSelectionSort_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("order"); // empty: as the selection sort above
    QTest::newRow("empty") << QList<int>{} << QStringList{};
    QTest::newRow("one") << QList<int>{5} << QStringList{"0"};
    QTest::newRow("in order") << QList<int>{1, 2, 3} << QStringList{"0", "1", "2"};
    QTest::newRow("reversed") << QList<int>{3, 2, 1} << QStringList{"2", "1", "0"};
    // A swap carries the first of two equal IDs behind the second.
    QTest::newRow("two equal before a smaller") << QList<int>{5, 5, 3} << QStringList{"2", "1", "0"};
    QTest::newRow("equal IDs around smaller ones") << QList<int>{7, 1, 7, 1, 7} << QStringList{"1", "3", "2", "0", "4"};
    QTest::newRow("all equal") << QList<int>{4, 4, 4, 4} << QStringList{"0", "1", "2", "3"};
    // Rows with an empty order take their expectation from selectionSorted alone. Negative IDs
    // must sort below 0 like any other int.
    QTest::newRow("negative and marker IDs") << QList<int>{0, -1, -2, 4094, -1} << QStringList{};
    QTest::newRow("33 entries, few IDs") << mixedIds(33, 4) << QStringList{};
    QTest::newRow("1000 entries, many equal") << mixedIds(1000, 20) << QStringList{};
    QTest::newRow("1000 entries, few equal") << mixedIds(1000, 4094) << QStringList{};
}

void TestSwitchSettingsData::sortOrderOfTheSelectionSort()
{
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, order);
    QList<vlanData_t> list = listOfIds(ids);
    // The reference works on its own copy, so list is still unsorted when it reaches vlanListSort.
    // Where a row gives an order written by hand, the reference is checked against that first, so
    // an error in the reference can't hide an equal error in the sort.
    const QList<vlanData_t> expected = selectionSorted(list);
    if (!order.isEmpty())
        QCOMPARE(namesOf(expected), order);
    CJXQ4700SettingData::vlanListSort(list);
    QCOMPARE(namesOf(list), namesOf(expected));
}

// Opening the window sorts the working list and a trunk list per port, and carries
// each port's marks over by ID and number: ten times the VLANs take about ten times
// the work, not a hundred. The CPU time of this thread, which other work on the
// machine does not stretch; the best of three of each.
void TestSwitchSettingsData::openingGrowsWithTheListNotItsSquare()
{
    // The size is returned and compared by the caller because QCOMPARE leaves with a plain return
    // on failure, which a lambda that returns a value can't contain.
    const auto open = [](const QList<vlanData_t> &registered) {
        CJXQ4700SettingData data;
        data.ReadVlanSettingFile(registered, 0);
        for (tagVlanData_t &entry : data.nowDataPort().tagVlan) {
            for (int i = 0; i < entry.trunkVlanList.size(); i += 2)
                entry.trunkVlanList[i].joinFlag = 1;
        }
        data.ReadVlanSettingFile(registered, 0); // the marks carried over
        return data.nowDataPort().tagVlan[0].trunkVlanList.size();
    };
    // The default VLAN counts towards the total: listOf(300) has number 1 plus numbers 2 to 300.
    // As the default is left out of trunk lists, an opening reports 299 entries.
    const auto listOf = [](int count) {
        QList<vlanData_t> list{vlan(1, 1, QStringLiteral("default"))};
        const QList<int> ids = mixedIds(count - 1, 4094);
        for (int i = 0; i < ids.size(); ++i)
            list.append(vlan(i + 2, ids.at(i), QStringLiteral("v%1").arg(i)));
        return list;
    };
    constexpr int kSmall = 300;
    const QList<vlanData_t> small = listOf(kSmall);
    const QList<vlanData_t> large = listOf(10 * kSmall);
    // The start value is far above a real measurement, so the first round replaces it and qMin
    // keeps the lowest from then on.
    double smallMs = 1e9;
    double largeMs = 1e9;
    for (int round = 0; round < 3; ++round) {
        double start = BenchFigures::ThreadCpuMs();
        // Ten openings of 300 VLANs handle as many entries as one of 3000, so linear work makes
        // both times about equal. The tenfold repeat also makes the small figure long enough to
        // measure.
        for (int k = 0; k < 10; ++k)
            QCOMPARE(open(small), kSmall - 1);
        smallMs = qMin(smallMs, BenchFigures::ThreadCpuMs() - start);
        start = BenchFigures::ThreadCpuMs();
        QCOMPARE(open(large), 10 * kSmall - 1);
        largeMs = qMin(largeMs, BenchFigures::ThreadCpuMs() - start);
    }
    qInfo("ten openings of %d VLANs: %.1f ms of CPU; one of %d: %.1f ms", kSmall, smallMs, 10 * kSmall, largeMs);
    // With quadratic work the large opening would cost about 100 small ones against the 10
    // measured, a ratio near 10. Sorting in n log n gives about 1.4, as log 3000 is 1.4 times log
    // 300. The limit of 4 lies between the two and leaves room for noise.
    QVERIFY2(largeMs < 4 * smallMs,
             qPrintable(QStringLiteral("%1 VLANs took %2 ms, ten times %3 took %4 ms")
                            .arg(10 * kSmall).arg(largeMs).arg(kSmall).arg(smallMs)));
}

void TestSwitchSettingsData::otherSwitchList_data()
{
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<EModelNameType>("model");
    QTest::addColumn<int>("listed");
    // The length 6 must be given, because the first byte is zero and a constructor without a
    // length would stop there and give an empty array. The expected number includes the switch
    // that the test adds before the row's own.
    QTest::newRow("another JXQ4610") << QByteArray("\x00\x01\x02\x03\x04\x06", 6) << MODELNAME_JXQ4610_8G << 2;
    QTest::newRow("a JXQ4700") << QByteArray("\x00\x01\x02\x03\x04\x07", 6) << MODELNAME_JXQ4700_24G << 2;
    QTest::newRow("the edited switch") << QByteArray("\x00\x01\x02\x03\x04\x05", 6) << MODELNAME_JXQ4610_8G << 1;
    QTest::newRow("the same MAC twice") << QByteArray("\x00\x01\x02\x03\x04\x09", 6) << MODELNAME_JXQ4610_5G << 1;
    QTest::newRow("a model without the button") << QByteArray("\x00\x01\x02\x03\x04\x08", 6)
                                                 << MODELNAME_JXQ4600_8G << 1;
}

void TestSwitchSettingsData::otherSwitchList()
{
    QFETCH(QByteArray, mac);
    QFETCH(EModelNameType, model);
    CJXQ4700SettingData data;
    // The MAC address of the edited switch must be set before any switch is offered, since the
    // list leaves that address out.
    data.settingMacAddr = QByteArray("\x00\x01\x02\x03\x04\x05", 6);
    data.setOtherJXQ4700MacAddr(QByteArray("\x00\x01\x02\x03\x04\x09", 6), MODELNAME_JXQ4610_8G);
    data.setOtherJXQ4700MacAddr(mac, model);
    QTEST(data.getOtherJXQ4700MacAddr().size(), "listed");
    data.clearOtherJXQ4700MacAddr();
    QVERIFY(data.getOtherJXQ4700MacAddr().isEmpty());
    // Emptied, the list takes the same switches again (the window refills it so).
    data.setOtherJXQ4700MacAddr(QByteArray("\x00\x01\x02\x03\x04\x09", 6), MODELNAME_JXQ4610_8G);
    QCOMPARE(data.getOtherJXQ4700MacAddr(), QList<QByteArray>{QByteArray("\x00\x01\x02\x03\x04\x09", 6)});
}

void TestSwitchSettingsData::portValuesOutsideTheRecordsAreDropped_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("stored");
    // Slot is 0 for fields that have one value per port. Fields with several take slots from 1, up
    // to 24 for groups and up to 5 for counters, so each limit is tested on both sides.
    QTest::newRow("port 0") << int(PORT_FIELD_PORT_USE) << 0 << 0 << false;
    QTest::newRow("port 1") << int(PORT_FIELD_PORT_USE) << 1 << 0 << true;
    QTest::newRow("port 24") << int(PORT_FIELD_SPEED) << 24 << 0 << true;
    QTest::newRow("port 25") << int(PORT_FIELD_SPEED) << 25 << 0 << false;
    QTest::newRow("group 24") << int(PORT_FIELD_MULTIPLE_VLAN) << 3 << 24 << true;
    QTest::newRow("group 25") << int(PORT_FIELD_MULTIPLE_VLAN) << 3 << 25 << false;
    QTest::newRow("group 0") << int(PORT_FIELD_MULTIPLE_VLAN) << 3 << 0 << false;
    QTest::newRow("transmit slot 5") << int(PORT_FIELD_TX_COUNTER_TYPE) << 3 << 5 << true;
    QTest::newRow("transmit slot 6") << int(PORT_FIELD_TX_COUNTER_TYPE) << 3 << 6 << false;
    QTest::newRow("receive slot 1") << int(PORT_FIELD_RX_COUNTER_TYPE) << 24 << 1 << true;
    QTest::newRow("receive slot 0") << int(PORT_FIELD_RX_COUNTER_TYPE) << 24 << 0 << false;
    QTest::newRow("tag VLAN mode of port 25") << int(PORT_FIELD_TAG_VLAN_MODE) << 25 << 0 << false;
    QTest::newRow("PoE supply of port 24") << int(PORT_FIELD_POE_SUPPLY) << 24 << 0 << true;
}

void TestSwitchSettingsData::portValuesOutsideTheRecordsAreDropped()
{
    QFETCH(int, field);
    QFETCH(int, port);
    QFETCH(int, slot);
    QFETCH(bool, stored);
    CJXQ4700SettingData data;
    const nowData_Port_t before = data.nowDataPort();
    // The expected message has to be announced before the call that prints it. Qt Test also fails
    // the row if the message never comes, so this proves that the drop is logged.
    if (!stored)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("dropped")));
    QCOMPARE(data.StorePortValue(EPortSettingField(field), port, 7, slot), stored);
    if (!stored) {
        // The copy taken before the call shows that a rejected value did not land in a
        // neighbouring place. For example, slot 6 of port 3 would be slot 1 of port 4 in a flat
        // array of five slots per port.
        QVERIFY(memcmp(&before.portUse, &data.nowDataPort().portUse, sizeof before.portUse) == 0);
        QVERIFY(data.nowDataPort().multipleVlan == before.multipleVlan);
        QVERIFY(data.nowDataPort().txCounterType == before.txCounterType);
        QVERIFY(data.nowDataPort().rxCounterType == before.rxCounterType);
        return;
    }
    const size_t i = size_t(port - 1);
    switch (field) {
    case PORT_FIELD_PORT_USE: QCOMPARE(data.nowDataPort().portUse[i], 7); break;
    case PORT_FIELD_SPEED: QCOMPARE(data.nowDataPort().speed[i], 7); break;
    case PORT_FIELD_MULTIPLE_VLAN: QCOMPARE(data.nowDataPort().multipleVlan[i][size_t(slot - 1)], 7); break;
    case PORT_FIELD_TX_COUNTER_TYPE: QCOMPARE(data.nowDataPort().txCounterType[i][size_t(slot - 1)], 7); break;
    case PORT_FIELD_RX_COUNTER_TYPE: QCOMPARE(data.nowDataPort().rxCounterType[i][size_t(slot - 1)], 7); break;
    case PORT_FIELD_POE_SUPPLY: QCOMPARE(data.nowDataPort().poeSupply[i], 7); break;
    // A new row that expects a stored value for a field without a case fails here instead of
    // passing unchecked.
    default: QFAIL("no check for this field");
    }
    // The mirroring source of the switch record follows the same bound.
    QCOMPARE(data.StoreSwitchValue(SWITCH_FIELD_MIRRORING_SRC, 3, port), true);
    QCOMPARE(data.nowDataSwitch().mirroringSrc[i], 3);
}

void TestSwitchSettingsData::accessVlan_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("registNum");
    QTest::addColumn<int>("vlanId");
    QTest::addColumn<QString>("name");
    // Number and ID must both match the registered list. Number 3 belongs to VLAN 10, so number 3
    // with ID 11 is treated like a failed read and gives the default VLAN.
    QTest::newRow("registered number and ID") << true << 3 << 10 << QStringLiteral("audio");
    QTest::newRow("number with another ID falls back to default") << true << 3 << 11 << QStringLiteral("default");
    QTest::newRow("failed read falls back to default") << false << 3 << 10 << QStringLiteral("default");
}

void TestSwitchSettingsData::accessVlan()
{
    QFETCH(bool, ok);
    QFETCH(int, registNum);
    QFETCH(int, vlanId);
    CJXQ4700SettingData data;
    data.ReadVlanSettingFile(registered(), 0);
    QVERIFY(data.StoreAccessVlan(4, ok, registNum, vlanId));
    QTEST(data.nowDataPort().tagVlan[3].accessVlan.vlanName, "name");
    // Announced only now, since the first call is for a valid port and should not need it. Port 25
    // must be refused and logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("dropped")));
    QVERIFY(!data.StoreAccessVlan(25, ok, registNum, vlanId));
}

void TestSwitchSettingsData::trunkMembership_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("registNum");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("joined");
    QTest::addColumn<int>("switchVlanId");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("flag");
    // Trunk list of a port after the import: VLAN 10 (3), 20 (4), 30 (2); 20 marked.
    QTest::newRow("joined, same ID") << 0 << 3 << true << 1 << 10 << true << 1;
    QTest::newRow("joined, the switch has another ID") << 0 << 3 << true << 1 << 11 << true << 0;
    QTest::newRow("not joined") << 1 << 4 << true << 0 << 20 << true << 0;
    QTest::newRow("failed read leaves the mark") << 1 << 4 << false << 0 << 20 << true << 1;
    // The caller passes the number it saw at a position. Position 1 now holds number 4, so an
    // answer for number 2 is refused and the mark stays. Without this check a late answer would
    // mark the wrong VLAN.
    QTest::newRow("list imported again since") << 1 << 2 << true << 0 << 30 << false << 1;
    QTest::newRow("position beyond the list") << 3 << 2 << true << 1 << 30 << false << 1;
}

void TestSwitchSettingsData::trunkMembership()
{
    QFETCH(int, position);
    QFETCH(int, registNum);
    QFETCH(bool, ok);
    QFETCH(int, joined);
    QFETCH(int, switchVlanId);
    CJXQ4700SettingData data;
    data.ReadVlanSettingFile(registered(), 0);
    data.nowDataPort().tagVlan[4].trunkVlanList[1].joinFlag = 1;
    QTEST(data.StoreTrunkJoined(5, position, registNum, ok, joined, switchVlanId), "stored");
    // Position 3 does not exist in a list of three, so that row looks at entry 1 instead, whose
    // mark of 1 must have survived. Positions 0 and 1 look at themselves.
    QTEST(data.nowDataPort().tagVlan[4].trunkVlanList[qMin(position, 1)].joinFlag, "flag");
}

void TestSwitchSettingsData::tagVlanTable_data()
{
    using Table = QList<stVlanPortVlanAllRep>;
    QTest::addColumn<Table>("table");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("accessId");
    QTest::addColumn<QList<QList<int>>>("trunk"); // VLAN ID, registration number, joined

    // On a trunk port the native VLAN is listed with joined 0, here VLAN 1, while the others get
    // 1. On an access port the native VLAN is listed as joined, as the row for port 3 shows.
    QTest::newRow("trunk port: native VLAN not joined, numbers from the working list")
        << Table{tableEntry(1, 1, 1, {1, 10, 20})} << 1 << 1 << 1
        << QList<QList<int>>{{1, 1, 0}, {10, 3, 1}, {20, 4, 1}};
    QTest::newRow("an unregistered VLAN gets number 0")
        << Table{tableEntry(2, 1, 0, {10, 99})} << 2 << 1 << 0 << QList<QList<int>>{{10, 3, 1}, {99, 0, 1}};
    QTest::newRow("access port") << Table{tableEntry(3, 0, 30, {30})} << 3 << 0 << 30 << QList<QList<int>>{{30, 2, 1}};
    // A mode other than 0 or 1 gives -2, access ID 0 and an empty trunk list. That differs from a
    // port the table never reached, which keeps -1 for both.
    QTest::newRow("mode 2 is not understood") << Table{tableEntry(4, 2, 30, {30})} << 4 << -2 << 0 << QList<QList<int>>{};
    QTest::newRow("port 24") << Table{tableEntry(24, 0, 10, {10})} << 24 << 0 << 10 << QList<QList<int>>{{10, 3, 1}};
    // A port number outside 1 to 24 stops the reading, so port 5 behind it keeps its not-read
    // marks though its own entry is good. Entries before the bad one stay stored.
    QTest::newRow("port 30 ends the table") << Table{tableEntry(30, 0, 10, {10}), tableEntry(5, 0, 10, {10})} << 5
                                            << -1 << -1 << QList<QList<int>>{};
    QTest::newRow("port 0 ends the table") << Table{tableEntry(2, 0, 10, {10}), tableEntry(0, 0, 10, {10}),
                                                    tableEntry(5, 0, 10, {10})}
                                           << 5 << -1 << -1 << QList<QList<int>>{};
    QTest::newRow("port 25 ends the table, earlier ports stay")
        << Table{tableEntry(2, 0, 10, {10}), tableEntry(25, 0, 10, {10})} << 2 << 0 << 10 << QList<QList<int>>{{10, 3, 1}};
    // The low 32 bits of this number are 1. Narrowing it before the range check would overwrite
    // port 1.
    QTest::newRow("a port number beyond int does not wrap to port 1")
        << Table{tableEntry(Q_INT64_C(0x100000001), 0, 10, {10})} << 1 << -1 << -1 << QList<QList<int>>{};
    QList<QList<int>> full;
    for (int id = 100; id < 133; ++id)
        full.append({id, 0, 1});
    QTest::newRow("33 VLANs are taken") << Table{tableEntry(6, 0, 100, idRange(100, 33))} << 6 << 0 << 100 << full;
    // Up to 33 VLANs are taken per port. A longer list costs only its own port, which gets -2, and
    // unlike a bad port number it does not end the table.
    QTest::newRow("a list of 34 VLANs is dropped, the next port still read")
        << Table{tableEntry(6, 0, 100, idRange(100, 34)), tableEntry(7, 0, 10, {10})} << 6 << -2 << 0
        << QList<QList<int>>{};
    QTest::newRow("the port after a dropped list")
        << Table{tableEntry(6, 0, 100, idRange(100, 34)), tableEntry(7, 0, 10, {10})} << 7 << 0 << 10
        << QList<QList<int>>{{10, 3, 1}};
}

void TestSwitchSettingsData::tagVlanTable()
{
    using Table = QList<stVlanPortVlanAllRep>;
    QFETCH(Table, table);
    QFETCH(int, port);
    CJXQ4700SettingData data;
    // This import fills the working list, where the names and registration numbers are looked up,
    // but leaves the trunk lists empty. A port the table does not reach therefore shows an empty
    // list.
    data.ReadVlanSettingFile(registered(), 1);
    data.StoreTagVlanTable(true, std::list<stVlanPortVlanAllRep>(table.begin(), table.end()));
    const tagVlanData_t &entry = data.nowDataPort().tagVlan[size_t(port - 1)];
    QTEST(entry.mode, "mode");
    QTEST(entry.accessVlan.vlanId, "accessId");
    QTEST(trunkOf(data, port), "trunk");
    // Names come from the working list, "-" where it lacks the VLAN.
    for (const vlanData_t &v : entry.trunkVlanList)
        QCOMPARE(v.vlanName.isEmpty(), false);
    // The working list is sorted by VLAN ID once an entry was taken.
    QCOMPARE(data.getVlanList().size(), 4);
}

void TestSwitchSettingsData::tagVlanTableFailureMarksEveryPort()
{
    CJXQ4700SettingData data;
    data.ReadVlanSettingFile(registered(), 1);
    // Port 3 gets real content first, so the loop below proves that a failed read also removes
    // what an earlier one stored. The failure marks the whole table, including ports that were
    // never read.
    data.StoreTagVlanTable(true, {tableEntry(3, 1, 10, {10, 20})});
    QCOMPARE(data.nowDataPort().tagVlan[2].trunkVlanList.size(), 2);
    data.StoreTagVlanTable(false, {});
    for (const tagVlanData_t &entry : data.nowDataPort().tagVlan) {
        QCOMPARE(entry.mode, -2);
        QCOMPARE(entry.accessVlan.vlanId, 0);
        QVERIFY(entry.trunkVlanList.isEmpty());
    }
}

void TestSwitchSettingsData::mirroringRecord_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<stMirroringAll>("record");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("entries");
    QTest::newRow("taken") << true << mirroring(1, {{5, {{1, 2}, {24, 0}}}}) << 1 << 1;
    QTest::newRow("not used") << true << mirroring(0, {}) << 0 << 0;
    // The record in this row is well formed, so only the failed read can be the cause of -2.
    QTest::newRow("failed read") << false << mirroring(1, {{5, {}}}) << -2 << 0;
    QTest::newRow("sniffer port 25") << true << mirroring(1, {{25, {{1, 2}}}}) << -2 << 0;
    QTest::newRow("sniffer port 0") << true << mirroring(1, {{0, {}}}) << -2 << 0;
    QTest::newRow("monitored port 25") << true << mirroring(1, {{5, {{25, 2}}}}) << -2 << 0;
    // A count of -1 would look like the not-read mark if it were stored as it came, so it is
    // turned into -2.
    QTest::newRow("a negative count reads as a mark") << true << mirroring(-1, {}) << -2 << 0;
    QList<QPair<int, QList<QPair<int, int>>>> many;
    // The remainder keeps the sniffer ports within 1 to 24, so only the number of entries can
    // cause a refusal. From the 25th entry on the ports repeat, and the row with 33 entries shows
    // that repeated sniffer ports are accepted.
    for (int i = 0; i < 34; ++i)
        many.append({1 + i % 24, {}});
    QTest::newRow("34 entries") << true << mirroring(34, many) << -2 << 0;
    // The row above already holds its own record built from the 34 entries, so shortening the list
    // does not change it.
    many.removeLast();
    QTest::newRow("33 entries") << true << mirroring(33, many) << 33 << 33;
}

void TestSwitchSettingsData::mirroringRecord()
{
    QFETCH(bool, ok);
    QFETCH(stMirroringAll, record);
    CJXQ4700SettingData data;
    // The record starts with two entries, so a refused record must clear them as well as set the
    // count to -2. Old entries beside a failure mark would make both checks disagree.
    data.nowDataSwitch().mirroringAll = mirroring(2, {{3, {}}, {4, {}}});
    data.StoreMirroringAll(ok, record);
    QTEST(data.nowDataSwitch().mirroringAll.mirrorCount, "count");
    // QTEST compares with a column of type int, so the size has to be cast to the same type.
    QTEST(int(data.nowDataSwitch().mirroringAll.mirrors.size()), "entries");
}

// This main creates a QCoreApplication only, so the tests run without a display. The moc file has
// to be included here at the end, because a class with Q_OBJECT that is defined in a source file
// has its generated code compiled as part of that file.
QTEST_GUILESS_MAIN(TestSwitchSettingsData)
#include "tst_switchsettings_data.moc"
