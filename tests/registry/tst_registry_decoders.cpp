// The port counts of a search reply's stack and the decoders of the switches' extended
// status replies.

#include "registry/QvzStackPort.h"
#include "registry/QvzStatusDecoders.h"
#include "protocol/codec/StSearchReply.h"

#include <QtTest>

// Checks pure functions by feeding them hand-built replies and words and comparing the decoded
// results, with no registry or network involved. The single-word decoders run from tables, one row
// per bit pattern. The list converters get replies whose announced counts disagree with what they
// carry, and the last test reads values back out of a filled detail record. This registration lets
// lists of unit blocks travel through a QVariant, which the test table with such a column needs.
Q_DECLARE_METATYPE(StatusPortAllUnit)

class TestRegistryDecoders : public QObject
{
    Q_OBJECT

private slots:
    void searchReplyStackAlwaysTakesTheStackPorts();
    void portWords_data();
    void portWords();
    void poeClass_data();
    void poeClass();
    void convertersAreBoundedByWhatIsPresent();
    void convertersLeaveTheRecordForAnEmptyReply();
    void powerSupplies();
    void attribute1UnitValues_data();
    void attribute1UnitValues();
};

// Each 28-port unit counts as 26 once its two stack ports are taken off, and units that are absent
// count as 0. Two units cover ports 1 to 52, so port 53 belongs to neither and comes back
// unchanged.
void TestRegistryDecoders::searchReplyStackAlwaysTakesTheStackPorts()
{
    StSearchReply reply{};
    qstrcpy(reply.stackModelName[0], "JXQ4810-28GT");
    qstrcpy(reply.stackModelName[1], "JXQ4810-28GT");
    reply.stacked = 1;
    QList<unsigned> sizes;
    QList<unsigned> ends;
    QVZCMN_CalcPortSizeStack_UCI(&reply, sizes, ends);
    QCOMPARE(sizes, QList<unsigned>({26, 26, 0, 0}));
    QCOMPARE(QVZCMN_ChgPortNumStack(53, sizes, ends), 53u);
}

// One table serves seven decoders, with the first column choosing the function. The expected value
// is a double because the power decoder returns fractions; the others return whole codes.
void TestRegistryDecoders::portWords_data()
{
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<quint32>("word");
    QTest::addColumn<double>("expected");
    // Attribute 0: speed code in bits 25-31, link state in 16-23, port type in 0-7.
    QTest::newRow("speed code 7 is 1000 Mbit/s") << "speed" << (7u << 25) << 6.0;
    QTest::newRow("speed code 1 is no link") << "speed" << (1u << 25) << 0.0;
    QTest::newRow("speed code 16") << "speed" << (16u << 25) << 16.0;
    // The same speed code gives different results by port type: type 6 gives 8 and type 3, in the
    // next row, gives 11. The shift binds tighter than the OR, so the word is 0x04000006.
    QTest::newRow("speed code 2 on a stack port") << "speed" << (2u << 25 | 6u) << 8.0;
    QTest::newRow("speed code 2 on port type 3") << "speed" << (2u << 25 | 3u) << 11.0;
    QTest::newRow("all zero bits") << "speed" << 0u << 11.0;
    QTest::newRow("link state 17 is up") << "link" << (17u << 16) << 0.0;
    QTest::newRow("link state 20 is down") << "link" << (20u << 16) << 1.0;
    QTest::newRow("link state 0 is down") << "link" << 0u << 1.0;
    // The type sits in the low byte alone. 0xF05 must decode like 5, so the higher bits have to be
    // masked off before comparing.
    QTest::newRow("combo type 5 with higher bits") << "combo" << (0xF00u | 5u) << 1.0;
    QTest::newRow("combo type 4") << "combo" << 4u << 2.0;
    QTest::newRow("port type 12") << "type" << 12u << 0.0;
    // Attribute 1: PoE function kind in bits 0-3, PoE state in 16-23.
    QTest::newRow("PoE kind 3") << "poefunc" << 3u << 0.0;
    QTest::newRow("PoE kind 2") << "poefunc" << 2u << 2.0;
    QTest::newRow("PoE state 15") << "poestate" << (15u << 16) << 15.0;
    QTest::newRow("PoE state 16") << "poestate" << (16u << 16) << 16.0;
    QTest::newRow("PoE state 21") << "poestate" << (21u << 16) << 21.0;
    // States 15, 16 and 21 come back as they are, but 22 lies past the known range and falls back
    // to 15.
    QTest::newRow("PoE state 22") << "poestate" << (22u << 16) << 15.0;
    // Attribute 2: supplied power in tenths of a watt, signed 16 bits.
    QTest::newRow("100 tenths") << "watts" << 100u << 10.0;
    // The low 16 bits are 0xFFF6, which is 65526 - 65536 = -10 tenths when read as signed, so -1.0
    // W. The upper half is set to show that it is ignored.
    QTest::newRow("-10 tenths, other bits set") << "watts" << (0xFFFF0000u | 0xFFF6u) << -1.0;
    QTest::newRow("-10 tenths") << "watts" << 0xFFF6u << -1.0;
}

void TestRegistryDecoders::portWords()
{
    QFETCH(QString, decoder);
    QFETCH(quint32, word);
    QFETCH(double, expected);
    const int w = static_cast<int>(word);
    // Lies outside every expected value. The last branch below takes any name not matched before
    // it, so a new decoder needs its own branch or its rows would run through the power decoder.
    double actual = -1000.0;
    if (decoder == QLatin1String("speed"))
        actual = AnalysisSPA_StatusPortSpeed(w);
    else if (decoder == QLatin1String("link"))
        actual = AnalysisSPA_LinkDownUp(w);
    else if (decoder == QLatin1String("combo"))
        actual = AnalysisSPA_StatusComboPort(w);
    else if (decoder == QLatin1String("type"))
        actual = AnalysisSPA_PortTypeInfo(w);
    else if (decoder == QLatin1String("poefunc"))
        actual = AnalysisSPA_PoeFuncJdg(w);
    else if (decoder == QLatin1String("poestate"))
        actual = AnalysisSPA_StatusPoeState(w);
    else
        actual = AnalysisSPA_StatusPoeSupplyDetail(w);
    QCOMPARE(actual, expected);
}

void TestRegistryDecoders::poeClass_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("cls");
    // Pairs of state and class. States 2 to 6 give the state less 1, and 18 to 21 the state less
    // 12, so 21 gives 9. The neighbours 1, 7, 17 and 22 and the negative state give 0.
    const int rows[][2] = {{1, 0}, {2, 1}, {6, 5}, {7, 0}, {17, 0}, {18, 6}, {21, 9}, {22, 0}, {-3, 0}};
    for (const auto &row : rows)
        QTest::addRow("state %d", row[0]) << row[0] << row[1];
}

void TestRegistryDecoders::poeClass()
{
    QFETCH(int, state);
    QFETCH(int, cls);
    QCOMPARE(PoEFuncStatus2PoEDetectClass(state), cls);
    // Bits 16 to 23 hold eight bits, so only states from 0 to 255 can be packed into a word. The
    // row with -3 tests the direct conversion alone.
    if (state >= 0 && state < 256)
        QCOMPARE(AnalysisSPA_StatusPoeDetectClass(state << 16), cls);
}

// Announced counts are limits, not promises: a converter copies no more than the reply carries,
// and the stored count is the number copied.
void TestRegistryDecoders::convertersAreBoundedByWhatIsPresent()
{
    // A status-port-all entry that announces more header values, blocks and words than it carries.
    stStatusPortAllRep rep;
    rep.firstValue = ExtFuncIntegerValue(1);
    rep.secondValue = ExtFuncIntegerValue(2);
    rep.entryCount = ExtFuncIntegerValue(1000);
    rep.fourthValue = ExtFuncIntegerValue(4);
    rep.headerValueCount = ExtFuncIntegerValue(50);
    rep.headerValues = {ExtFuncIntegerValue(7)};
    stStatusPortAllUnitBlock block;
    block.unitId = ExtFuncIntegerValue(3);
    // A negative count is taken as none, so the one value present is not copied and the list stays
    // empty.
    block.unitValueCount = ExtFuncIntegerValue(-5);
    // 100000 words are announced and two are there. Both the list and PortCount must end at 2,
    // since later readers rely on that count.
    block.portWordCount = ExtFuncIntegerValue(100000);
    block.unitStatusValues = {ExtFuncIntegerValue(1)};
    block.portWords = {ExtFuncIntegerValue(11), ExtFuncIntegerValue(12)};
    rep.blocks = {block};
    const std::list<stStatusPortAllRep> replies = {rep};
    StatusPortAll out;
    QCOMPARE(ConvertExtFuncToModelInfo_StatusPortAll(&replies, &out), 0);
    QCOMPARE(out.EntryCount, 2);
    QCOMPARE(out.HeaderValueList, QList<qint32>{7});
    QCOMPARE(out.UnitList.size(), 1);
    QCOMPARE(out.UnitList.at(0).UnitId, 3);
    QVERIFY(out.UnitList.at(0).UnitValueList.isEmpty());
    QCOMPARE(out.UnitList.at(0).PortWordList, QList<qint32>({11, 12}));
    QCOMPARE(out.UnitList.at(0).PortCount, 2);

    stStackInfoRep stack;
    stack.unitCount = ExtFuncIntegerValue(4);
    stack.stackMode = ExtFuncIntegerValue(2);
    stStackInfoUnitRep unit;
    unit.unitId = ExtFuncIntegerValue(1);
    // Longer than its target field: of 200 characters 64 remain, followed by the terminator that
    // qstrlen() needs.
    unit.textA = ExtFuncOctetsValue(QByteArray(200, 'a'));
    unit.textB = ExtFuncOctetsValue("abcdefgh");
    stack.units = {unit};
    const std::list<stStackInfoRep> stacks = {stack};
    StackInfo info;
    ConvertExtFuncToModelInfo_StackInfo(&stacks, &info);
    QCOMPARE(info.StackMode, 2u);
    QCOMPARE(info.UnitList.size(), 1);
    QCOMPARE(qstrlen(info.UnitList.at(0).UnitTextA), 64u);
    // Six of the eight bytes are kept. The length is given here so that the comparison does not
    // depend on a terminator after them.
    QCOMPARE(QByteArray(info.UnitList.at(0).UnitTextB, 6), QByteArray("abcdef"));
}

void TestRegistryDecoders::convertersLeaveTheRecordForAnEmptyReply()
{
    SettingInfo setting;
    // A mark that must still be there after the conversion of an empty list.
    setting.Words[4] = 9;
    const std::list<stSettingInfoRep> none;
    QCOMPARE(ConvertExtFuncToModelInfo_SettingInfo(&none, &setting), 0);
    QCOMPARE(setting.Words[4], 9u);
    QList<stPeripheralInfo> peripherals;
    // A missing list is an error and gives -1, while an empty one counts as a valid reply with
    // nothing in it and gives 0.
    QCOMPARE(ConvertExtFuncToPeripheralInfo(nullptr, &peripherals), -1);
}

// Joins two replies into one list of units: form 1 brings the unit's status and form 2 its power
// supplies. Their units are matched by position.
void TestRegistryDecoders::powerSupplies()
{
    stStatusPeripheralAllRep status;
    status.replyForm = ExtFuncIntegerValue(1);
    stStatusPeripheralAllUnitRep unit;
    unit.unitId = ExtFuncIntegerValue(2);
    // The word is 0x010001FF, and the reading starts at bit 1, so 0x1FF >> 1 gives 255. Taken as a
    // signed byte it would have become -1.
    unit.unitValues = {ExtFuncIntegerValue((1 << 24) | (255 << 1) | 1)}; // no reading: never negative
    status.units = {unit};
    stStatusPeripheralAllRep supplies;
    supplies.replyForm = ExtFuncIntegerValue(2);
    stStatusPeripheralAllUnitRep psuUnit;
    psuUnit.itemCount = ExtFuncIntegerValue(4);
    // The values form one flat run that the converter walks item by item, and the 7 becomes the
    // slot. The first text is built with an explicit length of 10 to keep its zero byte, and the
    // converter must cut it there to PSU-A.
    QList<ExtFuncStdValue> values = {ExtFuncIntegerValue(1), ExtFuncIntegerValue(3), ExtFuncIntegerValue(7),
                                     ExtFuncOctetsValue(QByteArray("PSU-A\0junk", 10)), ExtFuncOctetsValue("B")};
    // Adds 0 to 6 in order, so a field's value tells its place: the fan speed of 5 checked below
    // is the sixth of them.
    for (int i = 0; i < 7; ++i)
        values.append(ExtFuncIntegerValue(i));
    values.append(ExtFuncIntegerValue(0x101)); // bits 0 and 8: Powered
    values.append(ExtFuncIntegerValue(9));     // an unknown item id, skipped
    values.append(ExtFuncIntegerValue(3));     // a supply cut short: dropped
    psuUnit.unitValues = values;
    supplies.units = {psuUnit, psuUnit}; // no unit entry 1 for the second: dropped
    const std::list<stStatusPeripheralAllRep> replies = {status, supplies};
    QList<stPeripheralInfo> out;
    QCOMPARE(ConvertExtFuncToPeripheralInfo(&replies, &out), 0);
    QCOMPARE(out.size(), 1);
    QCOMPARE(out.at(0).Temperature, 255);
    // Of the items in the run just the first is a whole supply. The unknown id does not stop the
    // walk, and the supply cut short at the end adds no half-filled entry.
    QCOMPARE(out.at(0).PsuList.size(), 1);
    QCOMPARE(out.at(0).PsuList.at(0).SlotId, 7);
    QCOMPARE(out.at(0).PsuList.at(0).PsuText1, QStringLiteral("PSU-A"));
    QCOMPARE(out.at(0).PsuList.at(0).PsuFanRpm, 5);
    QCOMPARE(out.at(0).PsuList.at(0).PsuStatusText, QStringLiteral("Powered"));
}

namespace {

// Builds a unit block whose announced count equals its list size unless one is given. A row can
// pass a larger count, such as 3 for a single value, to test a block that promises more than it
// holds.
StatusPortAllUnit Unit(qint32 id, const QList<qint32> &values, qint32 count = -1)
{
    StatusPortAllUnit unit;
    unit.UnitId = id;
    unit.UnitValueCount = count < 0 ? values.size() : count;
    unit.UnitValueList = values;
    return unit;
}

} // namespace

// The displayed unit's overall PoE status and guard band: the block of the chosen
// stack unit (id = choice + 2), else the first; guarded by the block's value count,
// by the values present, and for the guard band by bit 1 of setting word 3.
void TestRegistryDecoders::attribute1UnitValues_data()
{
    QTest::addColumn<qint32>("choice");
    QTest::addColumn<qint32>("entryCount");
    QTest::addColumn<QList<StatusPortAllUnit>>("units");
    QTest::addColumn<qint32>("word3");
    QTest::addColumn<bool>("statusOk");
    QTest::addColumn<qint32>("status");
    QTest::addColumn<bool>("guardOk");
    QTest::addColumn<double>("watts");

    // In a block the second value is the PoE status and the third the guard band in tenths of a
    // watt: unit 2 gives status 1 and 30.0 W, unit 3 gives status 2 and 45.5 W.
    const QList<StatusPortAllUnit> twoAndThree{Unit(2, {0, 1, 300}), Unit(3, {0, 2, 455})};
    QTest::newRow("chosen unit 1 reads block 3") << 1 << 3 << twoAndThree << 3 << true << 2 << true << 45.5;
    QTest::newRow("no block of the chosen unit reads the first")
        << 1 << 3 << QList<StatusPortAllUnit>{Unit(2, {0, 1, 300}), Unit(4, {0, 2, 455})} << 3 << true << 1 << true
        << 30.0;
    // Setting word 1 is binary 01 and lacks bit 1, while the 3 of the other rows is binary 11. The
    // status does not depend on it and is still read.
    QTest::newRow("word 3 without bit 1 has no guard band") << 0 << 3 << twoAndThree << 1 << true << 1 << false << 0.0;
    QTest::newRow("entry count below 2") << 0 << 1 << twoAndThree << 3 << false << 0 << false << 0.0;
    // Two values reach the status but not the guard band, so the two functions answer differently
    // for the same block.
    QTest::newRow("two unit values: status only")
        << 0 << 2 << QList<StatusPortAllUnit>{Unit(2, {0, 5})} << 3 << true << 5 << false << 0.0;
    QTest::newRow("one unit value") << 0 << 2 << QList<StatusPortAllUnit>{Unit(2, {0})} << 3 << false << 0 << false
                                    << 0.0;
    // The count alone would allow both reads, but just one value is present. Checking the list
    // size as well prevents an index past its end.
    QTest::newRow("count larger than the values present")
        << 0 << 2 << QList<StatusPortAllUnit>{Unit(2, {0}, 3)} << 3 << false << 0 << false << 0.0;
    QTest::newRow("no unit blocks") << 0 << 2 << QList<StatusPortAllUnit>{} << 3 << false << 0 << false << 0.0;
}

void TestRegistryDecoders::attribute1UnitValues()
{
    QFETCH(qint32, choice);
    QFETCH(qint32, entryCount);
    QFETCH(QList<StatusPortAllUnit>, units);
    QFETCH(qint32, word3);
    QFETCH(bool, statusOk);
    QFETCH(qint32, status);
    QFETCH(bool, guardOk);
    QFETCH(double, watts);

    StatusPortAll attribute;
    attribute.EntryCount = entryCount;
    attribute.UnitList = units;
    CModelDetailInfo detail;
    detail.SetChoiceStackID(choice);
    detail.SetStatusPortAll_At1(attribute);

    // A start value that no row expects. When a function returns false its output must be left
    // untouched, so -7 has to be found again.
    qint32 gotStatus = -7;
    QCOMPARE(GetPoEOverallStatus_FromAttribute1(&detail, gotStatus), statusOk);
    QCOMPARE(gotStatus, statusOk ? status : -7);
    double gotWatts = -7;
    QCOMPARE(GetGuardBandValue_FromAttribute1(&detail, word3, gotWatts), guardOk);
    QCOMPARE(gotWatts, guardOk ? watts : -7.0);
    // Without a detail record the status function returns false and does not read through the
    // pointer.
    QVERIFY(!GetPoEOverallStatus_FromAttribute1(nullptr, gotStatus));
}

QTEST_GUILESS_MAIN(TestRegistryDecoders)
#include "tst_registry_decoders.moc"
