// Which switch functions each command set offers, and how a device's model picks its
// set. The matrix is not copied here row by row: the cases are the documented
// examples, and the rest is held by invariants that a wrong row breaks (the size of
// each set, read-only status keys, actions that are only executed, one entry per
// id), so a slip in the matrix shows.

#include <QtTest>

#include "protocol/engine/CWinPcapController.h"
#include "protocol/engine/WinPcapSwitchCapability.h"
#include "catalog/CAddDeviceInfoManager.h"
#include "common/SwitchFunctionTable.h"
#include "support/FakeModelRegistry.h"
#include "support/OwnTestHome.h"
#include "support/WorkerMain.h"

namespace {

// Expands inclusive ranges into one flat list, in the order given: {{0, 2}, {6, 10}} gives 0, 1,
// 2, 6, 7, 8, 9, 10. A single number needs both ends, such as {5, 5}, and a range whose first
// exceeds its second adds nothing.
QList<int> SetList(std::initializer_list<std::pair<int, int>> ranges)
{
    QList<int> sets;
    for (const auto &r : ranges)
        for (int s = r.first; s <= r.second; ++s)
            sets << s;
    return sets;
}

QList<int> AllSets()
{
    return SetList({{0, 19}});
}

// Gives 0 for a key without a row. That is also the id of an unused entry, so a 0 from here must
// not be taken for a function.
unsigned IdOf(const char *key)
{
    const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(std::string(key));
    return row ? row->funcId : 0;
}

// The entries of a set that name a function (the rest are all zero).
QList<StWPCSwitchFunctionCapability> Entries(int set)
{
    QList<StWPCSwitchFunctionCapability> list;
    const StWPCSwitchFunctionCapability *entries = WinPcapGetCommandSet(set);
    // A null set gives an empty list. The loop skips zero ids instead of stopping at the first
    // one, so an entry behind a gap is still returned; the gap itself is caught by
    // everyKeyListedOnceAndTheRestZero.
    for (int i = 0; entries && i < WPC_COMMAND_SET_ENTRIES; ++i) {
        if (entries[i].functionId != 0)
            list.append(entries[i]);
    }
    return list;
}

// A distinct MAC per catalogue index.
QByteArray DeviceMac(int nameType)
{
    // Five fixed bytes, then the low byte of the index: 14 gives 02 00 00 00 00 0E and -1 ends in
    // FF. Indexes 256 apart would share a MAC; those used here, from -1 to 200, do not.
    QByteArray mac = QByteArray::fromHex("0200000000");
    mac.append(char(nameType));
    return mac;
}

} // namespace

// QTest keeps column values through Qt's meta-type system, so the type of the allowedIn and
// indexes columns has to be known to it.
Q_DECLARE_METATYPE(QList<int>)

class TestProtocolFunctionsCapability : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this by its name once, before the first test function, so the home is entered
    // before any engine here is built.
    void initTestCase();
    void documentedCases_data();
    void documentedCases();
    void setSizes_data();
    void setSizes();
    void everyKeyListedOnceAndTheRestZero();
    void statusKeysAreOnlyRead();
    void actionsAreOnlyExecuted();
    void setAndResetAgreeAndOtherAccessIsRefused();
    void modelPicksItsCommandSet_data();
    void modelPicksItsCommandSet();
    void refusedWithoutPolicyOrMac();
};

void TestProtocolFunctionsCapability::initTestCase()
{
    OwnTestHome::Enter();
}

// The documented examples: (function, access) and the sets in which it is allowed.
void TestProtocolFunctionsCapability::documentedCases_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("access");
    QTest::addColumn<QList<int>>("allowedIn");

    QTest::newRow("status-fan is not read by set 7 (catalogue index 10)")
        << "status-fan" << int(SWITCH_ACCESS_GET) << (QList<int>{0, 1, 15} + SetList({{17, 19}}));
    // An empty list is an expectation too: the test then requires every set to refuse.
    QTest::newRow("airlink-mdm-use is read by no set") << "airlink-mdm-use" << int(SWITCH_ACCESS_GET) << QList<int>{};
    QTest::newRow("airlink-mdm-use is written by no set") << "airlink-mdm-use" << int(SWITCH_ACCESS_SET)
                                                          << QList<int>{};
    QTest::newRow("system-name is read everywhere, the access points included")
        << "system-name" << int(SWITCH_ACCESS_GET) << AllSets();
    // The sets left out are 2, 3, 4, 6, 9 and 10. The reset row below has to carry the same list,
    // because setAndResetAgreeAndOtherAccessIsRefused demands equal answers for both accesses.
    QTest::newRow("system-name: an access point (set 2) may not rename itself")
        << "system-name" << int(SWITCH_ACCESS_SET) << (QList<int>{0, 1, 5, 7, 8} + SetList({{11, 19}}));
    QTest::newRow("system-name is not reset by an access point either")
        << "system-name" << int(SWITCH_ACCESS_RESET) << (QList<int>{0, 1, 5, 7, 8} + SetList({{11, 19}}));
    QTest::newRow("restart is read nowhere") << "restart" << int(SWITCH_ACCESS_GET) << QList<int>{};
    QTest::newRow("restart executes except on sets 3, 4, 5 and 11 to 13")
        << "restart" << int(SWITCH_ACCESS_EXEC) << SetList({{0, 2}, {6, 10}, {14, 19}});
}

void TestProtocolFunctionsCapability::documentedCases()
{
    QFETCH(QString, key);
    QFETCH(int, access);
    QFETCH(QList<int>, allowedIn);
    const unsigned id = IdOf(key.toLatin1().constData());
    // A misspelled key would give id 0, and the rows with an empty list could then pass without
    // testing a function.
    QVERIFY(id != 0);
    // Comparing for equality checks both directions: a listed set must allow the access and an
    // unlisted one must refuse it.
    for (int set = 0; set < WPC_COMMAND_SET_COUNT; ++set)
        QVERIFY2(IsEnableWinPcapCommandSetFunction(set, id, access) == allowedIn.contains(set),
                 qPrintable(QStringLiteral("set %1").arg(set)));
    QVERIFY(!IsEnableWinPcapCommandSetFunction(WPC_COMMAND_SET_NONE, id, access));
}

// A set holds a known number of entries, some of which may offer nothing; the
// functions it offers cannot be more. A row of the matrix that names a set it should
// not pushes that set over (sets 7 and 8 are within one of their sizes).
void TestProtocolFunctionsCapability::setSizes_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("entries");
    // These two ranges, the rows of sets 7 and 8 and the last range together cover sets 0 to 19
    // once each.
    for (int set : SetList({{0, 6}, {9, 15}}))
        QTest::addRow("set %d holds at most 93", set) << set << 93;
    QTest::newRow("set 7 holds 40") << 7 << 40;
    QTest::newRow("set 8 holds 47") << 8 << 47;
    for (int set : SetList({{16, 19}}))
        QTest::addRow("set %d holds at most 108", set) << set << 108;
}

void TestProtocolFunctionsCapability::setSizes()
{
    QFETCH(int, set);
    QFETCH(int, entries);
    QVERIFY2(Entries(set).size() <= entries, qPrintable(QStringLiteral("%1 entries").arg(Entries(set).size())));
}

// Every key of the key table is in some set; no set names an id twice; after a set's
// last function every entry is zero; only sets 0 to 19 exist.
void TestProtocolFunctionsCapability::everyKeyListedOnceAndTheRestZero()
{
    for (int set = 0; set < WPC_COMMAND_SET_COUNT; ++set) {
        const StWPCSwitchFunctionCapability *entries = WinPcapGetCommandSet(set);
        // QVERIFY leaves the test function when it fails, so a null set is not indexed below.
        QVERIFY(entries);
        QSet<quint32> ids;
        // Set at the first zero id; a function id met after that fails. Ids 5, 9, 0, 7 would fail
        // at entry 3.
        bool ended = false;
        for (int i = 0; i < WPC_COMMAND_SET_ENTRIES; ++i) {
            const StWPCSwitchFunctionCapability &e = entries[i];
            if (e.functionId == 0) {
                ended = true;
                // The access flags must be zero as well, so that an unused entry cannot offer
                // anything under id 0.
                QVERIFY(e.getAllowed == 0 && e.setAllowed == 0 && e.execAllowed == 0);
                continue;
            }
            QVERIFY2(!ended, qPrintable(QStringLiteral("set %1 entry %2 after the end").arg(set).arg(i)));
            QVERIFY2(!ids.contains(e.functionId), qPrintable(QStringLiteral("set %1 id %2").arg(set).arg(e.functionId)));
            ids.insert(e.functionId);
        }
    }
    // The opposite direction: each row of the key table is looked for in the sets. The outer loop
    // stops at the first set that has it, and a key found nowhere fails by name.
    for (const StWPCFunctionInfo &row : SwitchFunctionTable()) {
        bool listed = false;
        for (int set = 0; set < WPC_COMMAND_SET_COUNT && !listed; ++set) {
            for (const StWPCSwitchFunctionCapability &e : Entries(set))
                listed = listed || e.functionId == row.funcId;
        }
        QVERIFY2(listed, row.key.c_str());
    }
    // -1 and 20 lie just outside the valid range. The 20 is a literal, as is the 19 in AllSets, so
    // both depend on WPC_COMMAND_SET_COUNT staying 20.
    QVERIFY(!WinPcapGetCommandSet(-1));
    QVERIFY(!WinPcapGetCommandSet(20));
    QVERIFY(!WinPcapGetCommandSet(WPC_COMMAND_SET_NONE));
}

// A status is read and nothing else, in every set that knows it.
void TestProtocolFunctionsCapability::statusKeysAreOnlyRead()
{
    int statuses = 0;
    for (const StWPCFunctionInfo &row : SwitchFunctionTable()) {
        // rfind with position 0 can match only at the start, so this is a prefix test; a key with
        // "status-" further in is skipped.
        if (row.key.rfind("status-", 0) != 0)
            continue;
        ++statuses;
        // Without this, a status key refused for every access would pass the two checks in the
        // loop.
        bool readSomewhere = false;
        for (int set = 0; set < WPC_COMMAND_SET_COUNT; ++set) {
            QVERIFY2(!IsEnableWinPcapCommandSetFunction(set, row.funcId, SWITCH_ACCESS_SET), row.key.c_str());
            QVERIFY2(!IsEnableWinPcapCommandSetFunction(set, row.funcId, SWITCH_ACCESS_EXEC), row.key.c_str());
            readSomewhere = readSomewhere || IsEnableWinPcapCommandSetFunction(set, row.funcId, SWITCH_ACCESS_GET);
        }
        QVERIFY2(readSomewhere, row.key.c_str());
    }
    // A lower bound, so new status keys need no change here, while a loop that matched few or no
    // keys fails.
    QVERIFY(statuses >= 20);
}

// A function without a value (restart, clearing, the PoE restart) is only executed.
void TestProtocolFunctionsCapability::actionsAreOnlyExecuted()
{
    int actions = 0;
    for (const StWPCFunctionInfo &row : SwitchFunctionTable()) {
        // Chosen by value kind, not by key name, so a new function without a value is held to the
        // same rule.
        if (row.valueKind != SWITCH_VALUE_NULL)
            continue;
        ++actions;
        bool executedSomewhere = false;
        for (int set = 0; set < WPC_COMMAND_SET_COUNT; ++set) {
            QVERIFY2(!IsEnableWinPcapCommandSetFunction(set, row.funcId, SWITCH_ACCESS_GET), row.key.c_str());
            QVERIFY2(!IsEnableWinPcapCommandSetFunction(set, row.funcId, SWITCH_ACCESS_SET), row.key.c_str());
            executedSomewhere = executedSomewhere || IsEnableWinPcapCommandSetFunction(set, row.funcId, SWITCH_ACCESS_EXEC);
        }
        QVERIFY2(executedSomewhere, row.key.c_str());
    }
    // An exact count, unlike the bound for statuses: adding or removing a function without a value
    // changes it.
    QCOMPARE(actions, 7);
    // Two executions that carry a port: also never read or written.
    for (const char *key : {"stop-poe-supply", "start-poe-supply"}) {
        for (int set = 0; set < WPC_COMMAND_SET_COUNT; ++set) {
            QVERIFY(!IsEnableWinPcapCommandSetFunction(set, IdOf(key), SWITCH_ACCESS_GET));
            QVERIFY(!IsEnableWinPcapCommandSetFunction(set, IdOf(key), SWITCH_ACCESS_SET));
        }
    }
}

// Goes through the entries of each set, so the agreement of set and reset is checked for every
// function a set names, not just for the documented ones.
void TestProtocolFunctionsCapability::setAndResetAgreeAndOtherAccessIsRefused()
{
    for (int set = 0; set < WPC_COMMAND_SET_COUNT; ++set) {
        for (const StWPCSwitchFunctionCapability &e : Entries(set)) {
            QCOMPARE(IsEnableWinPcapCommandSetFunction(set, e.functionId, SWITCH_ACCESS_SET),
                     IsEnableWinPcapCommandSetFunction(set, e.functionId, SWITCH_ACCESS_RESET));
            // Neither number is an access kind, and both must be refused even for a function the
            // set does offer.
            for (int access : {-1, 4})
                QVERIFY(!IsEnableWinPcapCommandSetFunction(set, e.functionId, access));
        }
    }
    // Id 0 marks an unused entry, so a lookup must not treat it as a function.
    QVERIFY(!IsEnableWinPcapCommandSetFunction(0, 0, SWITCH_ACCESS_GET));
}

// A device's catalogue index chooses its set through the catalogue.
void TestProtocolFunctionsCapability::modelPicksItsCommandSet_data()
{
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<int>("commandSet");

    // Together the rows name each index from 1 to 65 exactly once, so an index that moves to
    // another set fails in its old row.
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
    // Sets 11, 12 and 13 interleave between indexes 30 and 56 (36 is in set 11, 37 in 12, 39 in
    // 13), so they are listed singly instead of as ranges.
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

    // Declared before the engine, which is given a pointer to it, so it is destroyed after the
    // engine.
    FakeModelRegistry registry;
    CWinPcapController engine(nullptr, &registry);
    for (int index : indexes) {
        // The catalogue's choice is checked by itself first; the loops below then check that the
        // engine reaches the same set from nothing but the MAC.
        QCOMPARE(WinPcapCommandSetOfModel(index), commandSet);
        const QByteArray mac = DeviceMac(index);
        registry.SetModel(mac, index);
        // Points into mac's own buffer, so it is valid only while mac lives and stays unchanged,
        // here one pass of the loop.
        const auto *raw = reinterpret_cast<const unsigned char *>(mac.constData());
        for (const StWPCFunctionInfo &row : SwitchFunctionTable()) {
            // Counts on the access values being consecutive from SWITCH_ACCESS_SET to
            // SWITCH_ACCESS_EXEC.
            for (int access = SWITCH_ACCESS_SET; access <= SWITCH_ACCESS_EXEC; ++access) {
                // The expected answer comes from the matrix itself, so this shows the way from MAC
                // to model to set, not the rows; a wrong row would change both sides alike.
                const bool expected = IsEnableWinPcapCommandSetFunction(commandSet, row.funcId, access);
                QVERIFY2(engine.IsEnableWinPcapSwitchFunction(raw, row.funcId, eSwitchAccess(access)) == expected,
                         qPrintable(QStringLiteral("index %1, %2, access %3")
                                        .arg(index)
                                        .arg(QString::fromStdString(row.key))
                                        .arg(access)));
            }
        }
    }
}

void TestProtocolFunctionsCapability::refusedWithoutPolicyOrMac()
{
    // Index 14 belongs to set 0, as the table of modelPicksItsCommandSet says.
    const QByteArray mac = DeviceMac(14);
    const auto *raw = reinterpret_cast<const unsigned char *>(mac.constData());
    {
        CWinPcapController withoutPolicy;
        // The same MAC, id and access are allowed further down once a registry is given, so the
        // refusal here comes from its absence.
        QVERIFY(!withoutPolicy.IsEnableWinPcapSwitchFunction(raw, 0x0106, SWITCH_ACCESS_GET));
    }
    FakeModelRegistry registry;
    registry.SetModel(mac, 14);
    CWinPcapController engine(nullptr, &registry);
    // The counterpart to both refusals: it shows that the id is offered to this model. The next
    // line differs only in its null MAC.
    QVERIFY(engine.IsEnableWinPcapSwitchFunction(raw, 0x0106, SWITCH_ACCESS_GET));
    QVERIFY(!engine.IsEnableWinPcapSwitchFunction(nullptr, 0x0106, SWITCH_ACCESS_GET));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it
// for its meta-object to be built.
QVZ_TEST_WORKER_MAIN(TestProtocolFunctionsCapability)
#include "tst_protocol_functions_capability.moc"
