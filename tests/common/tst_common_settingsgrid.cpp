/*
 * Checks the fixed tables that describe the rows of two settings grids, one for a switch and one
 * for a port: how each row is laid out and for which device types it is shown. Most tests are
 * data-driven: a data function lists a grid number and a row with the expected values, the test
 * picks the map through formatMap or dispMap, and asks SettingsGridCellFormat or
 * IsSettingsGridRowShown about that row. The remaining tests walk whole maps to check sizes, spans
 * and bounds. The tests share no state and change nothing in the tables, so they don't depend on
 * the order they run in.
 */
#include <QtTest>

#include "common/SettingsGridTables.h"

namespace {

// Carried through the test data as a plain int, which QtTest can store in a column without
// registering a new type. The values also appear as 0 and 1 in the failure text of
// spansStayInsideTheGrid.
enum Grid { SwitchGrid, PortGrid };

// Any number other than SwitchGrid selects the port map, so a third grid would need its own case
// here and in dispMap.
const QMap<int, cellFormat_t> &formatMap(int grid)
{
    return grid == SwitchGrid ? switchRowFormatMap() : portRowFormatMap();
}

const QMap<int, rowDisp_t> &dispMap(int grid)
{
    return grid == SwitchGrid ? switchRowDispMap() : portRowDispMap();
}

// "WWGW" -> the four colours.
std::array<quint32, 4> colors(const char *pattern)
{
    // The pattern must have at least four characters, because the loop reads exactly four without
    // looking for the end of the string. 'G' gives grey and any other character white: "WWGW"
    // makes the third cell, index 2, grey.
    std::array<quint32, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = pattern[i] == 'G' ? SETTINGS_CELL_GREY : SETTINGS_CELL_WHITE;
    return out;
}

} // namespace

class TestCommonSettingsGrid : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests, except those ending in _data: such a slot runs first
    // and fills the table for the test of the same name. Renaming one of a pair without the other
    // leaves the test without its rows.
    void mapsHoldEveryRowAndNoOther();
    void rowFormat_data();
    void rowFormat();
    void spansStayInsideTheGrid();
    void headingRows_data();
    void headingRows();
    void rowShown_data();
    void rowShown();
    void lookupsOutsideTheMapsAreBounded_data();
    void lookupsOutsideTheMapsAreBounded();
};

void TestCommonSettingsGrid::mapsHoldEveryRowAndNoOther()
{
    // Size and end keys together prove there are no gaps: keys of a QMap are unique, so 81 whole
    // numbers from 0 to 80 must be every one of them. The same holds for the port's 87 rows from 0
    // to 86. Adding a row means changing the last keys here and the sizes in
    // lookupsOutsideTheMapsAreBounded.
    QCOMPARE(switchRowFormatMap().size(), SETTINGS_SWITCH_GRID_ROWS);
    QCOMPARE(switchRowDispMap().size(), SETTINGS_SWITCH_GRID_ROWS);
    QCOMPARE(portRowFormatMap().size(), SETTINGS_PORT_GRID_ROWS);
    QCOMPARE(portRowDispMap().size(), SETTINGS_PORT_GRID_ROWS);
    QCOMPARE(switchRowFormatMap().firstKey(), 0);
    QCOMPARE(switchRowFormatMap().lastKey(), 80);
    QCOMPARE(portRowFormatMap().firstKey(), 0);
    QCOMPARE(portRowFormatMap().lastKey(), 86);
    QCOMPARE(switchRowDispMap().lastKey(), 80);
    QCOMPARE(portRowDispMap().lastKey(), 86);
    // The value-cell spans are never used; the port grid keeps the default height.
    for (const cellFormat_t &f : switchRowFormatMap()) {
        QCOMPARE(f.valueRowSpan, 0);
        QCOMPARE(f.valueRowSpan2, 0);
    }
    for (const cellFormat_t &f : portRowFormatMap()) {
        QCOMPARE(f.valueRowSpan, 0);
        QCOMPARE(f.valueRowSpan2, 0);
        QCOMPARE(f.rowHeightFactor, 0);
    }
}

void TestCommonSettingsGrid::rowFormat_data()
{
    // The values streamed into each row below must follow this order of columns and match their
    // types, hence the int() around the enum.
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("nameRows");
    QTest::addColumn<int>("buttonRows");
    QTest::addColumn<int>("nameColumns");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("indent");
    QTest::addColumn<QByteArray>("colors");

    // Each range's first and last row, so a shifted boundary shows.
    QTest::newRow("switch 0 name") << int(SwitchGrid) << 0 << 0 << 0 << 0 << 0 << 1 << QByteArray("WWGW");
    QTest::newRow("switch 4 last plain") << int(SwitchGrid) << 4 << 0 << 0 << 0 << 0 << 1 << QByteArray("WWGW");
    QTest::newRow("switch 6 button over 6-7") << int(SwitchGrid) << 6 << 0 << 2 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("switch 7 double height") << int(SwitchGrid) << 7 << 0 << 0 << 0 << 2 << 2 << QByteArray("WWGW");
    // A span stands on the first row it covers and counts that row too: 9 to 33 is 33 - 9 + 1 =
    // 25. Rows further down inside it, such as 10 and 33, carry 0.
    QTest::newRow("switch 9 button over 9-33") << int(SwitchGrid) << 9 << 0 << 25 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("switch 10 port 1") << int(SwitchGrid) << 10 << 0 << 0 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("switch 33 port 24") << int(SwitchGrid) << 33 << 0 << 0 << 0 << 0 << 2 << QByteArray("WWGW");
    // Span and height are independent: this row starts a button cell of 33 rows and is itself of
    // double height.
    QTest::newRow("switch 35 button over 35-67") << int(SwitchGrid) << 35 << 0 << 33 << 0 << 2 << 2 << QByteArray("WWGW");
    QTest::newRow("switch 36 double height") << int(SwitchGrid) << 36 << 0 << 0 << 0 << 2 << 2 << QByteArray("WWGW");
    QTest::newRow("switch 67 double height") << int(SwitchGrid) << 67 << 0 << 0 << 0 << 2 << 2 << QByteArray("WWGW");
    QTest::newRow("switch 68 LED") << int(SwitchGrid) << 68 << 0 << 0 << 0 << 0 << 1 << QByteArray("WWGW");
    QTest::newRow("switch 80 factory reset") << int(SwitchGrid) << 80 << 0 << 0 << 0 << 0 << 1 << QByteArray("WWGW");
    QTest::newRow("port 1 button over 1-8") << int(PortGrid) << 1 << 0 << 8 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("port 8 plain") << int(PortGrid) << 8 << 0 << 0 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("port 10 button over 10-12") << int(PortGrid) << 10 << 0 << 3 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("port 14 button over 14-48") << int(PortGrid) << 14 << 0 << 35 << 0 << 0 << 2 << QByteArray("WWGW");
    // Name and button spans may start on different rows: this name cell lies within the button
    // cell begun at row 14, and both end at row 48 (14 + 35 - 1 and 16 + 33 - 1).
    QTest::newRow("port 16 name over 16-48") << int(PortGrid) << 16 << 33 << 0 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("port 48 plain") << int(PortGrid) << 48 << 0 << 0 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("port 50 name and button over 50-73") << int(PortGrid) << 50 << 24 << 24 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("port 73 plain") << int(PortGrid) << 73 << 0 << 0 << 0 << 0 << 2 << QByteArray("WWGW");
    // Two name cells share one button cell: the names cover 75-79 and 80-84, the button all ten
    // rows. That is why row 80 has a name span of 5 but a button span of 0.
    QTest::newRow("port 75 name 75-79 button 75-84") << int(PortGrid) << 75 << 5 << 10 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("port 80 name over 80-84") << int(PortGrid) << 80 << 5 << 0 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("port 84 plain") << int(PortGrid) << 84 << 0 << 0 << 0 << 0 << 2 << QByteArray("WWGW");
    QTest::newRow("port 85 PoE class") << int(PortGrid) << 85 << 0 << 0 << 0 << 0 << 1 << QByteArray("WWGW");
    QTest::newRow("port 86 PoE supply") << int(PortGrid) << 86 << 0 << 0 << 0 << 0 << 1 << QByteArray("WWGW");
}

void TestCommonSettingsGrid::rowFormat()
{
    QFETCH(int, grid);
    QFETCH(int, row);
    const cellFormat_t f = SettingsGridCellFormat(formatMap(grid), row);
    // QTEST compares the value with the current data row's column of that name, so these strings
    // must match the names given to addColumn.
    QTEST(f.nameRowSpan, "nameRows");
    QTEST(f.buttonRowSpan, "buttonRows");
    QTEST(f.nameColumnSpan, "nameColumns");
    QTEST(f.rowHeightFactor, "height");
    QTEST(f.indentLevel, "indent");
    QFETCH(QByteArray, colors);
    // The fetched variable hides the helper function of the same name, so the helper has to be
    // called with the leading ::.
    QVERIFY(f.cellColor == ::colors(colors.constData()));
}

void TestCommonSettingsGrid::spansStayInsideTheGrid()
{
    for (int grid : {int(SwitchGrid), int(PortGrid)}) {
        const QMap<int, cellFormat_t> &map = formatMap(grid);
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const QByteArray where = QByteArray::number(grid) + ":" + QByteArray::number(it.key());
            // The last row covered is key + span - 1, which may be at most size - 1. For port row
            // 75 with a button span of 10 that is 75 + 10 = 85, within 87. The comparison relies
            // on keys running from 0 without gaps, as mapsHoldEveryRowAndNoOther checks. A failure
            // names the cell as grid:row, such as "1:75".
            QVERIFY2(it.key() + it->nameRowSpan <= map.size(), where.constData());
            QVERIFY2(it.key() + it->buttonRowSpan <= map.size(), where.constData());
            QVERIFY2(it->nameColumnSpan <= 3, where.constData());
            QVERIFY2(it->indentLevel >= 0 && it->indentLevel <= 2, where.constData());
        }
    }
}

void TestCommonSettingsGrid::headingRows_data()
{
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("indent");
    QTest::newRow("switch 5") << int(SwitchGrid) << 5 << 3 << 1;
    QTest::newRow("switch 8") << int(SwitchGrid) << 8 << 3 << 0;
    // The one heading here that spans two columns rather than three, so code or tests can't assume
    // a heading fills the full width.
    QTest::newRow("switch 34 covers columns 1 and 2 only") << int(SwitchGrid) << 34 << 2 << 0;
    QTest::newRow("port 0") << int(PortGrid) << 0 << 3 << 1;
    QTest::newRow("port 9") << int(PortGrid) << 9 << 3 << 1;
    QTest::newRow("port 13") << int(PortGrid) << 13 << 3 << 0;
    QTest::newRow("port 49") << int(PortGrid) << 49 << 3 << 0;
    QTest::newRow("port 74") << int(PortGrid) << 74 << 3 << 1;
}

void TestCommonSettingsGrid::headingRows()
{
    QFETCH(int, grid);
    QFETCH(int, row);
    const cellFormat_t f = SettingsGridCellFormat(formatMap(grid), row);
    QTEST(f.nameColumnSpan, "columns");
    QTEST(f.indentLevel, "indent");
    QVERIFY(f.cellColor == colors("WWWW"));
    // Only the heading rows are white all across.
    int headings = 0;
    for (const cellFormat_t &other : formatMap(grid))
        headings += other.nameColumnSpan > 0 ? 1 : 0;
    // A row counts as a heading when its name spans columns. The totals equal the rows listed in
    // the data function, so a new heading needs both a data row there and a higher number here.
    QCOMPARE(headings, grid == SwitchGrid ? 3 : 5);
}

void TestCommonSettingsGrid::rowShown_data()
{
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("row");
    // This column is the answer expected for device type 0, the next one the answer for the other
    // types.
    QTest::addColumn<bool>("jxq4700");
    QTest::addColumn<bool>("other");

    QTest::newRow("switch 0 name") << int(SwitchGrid) << 0 << true << true;
    QTest::newRow("switch 3 snapshot") << int(SwitchGrid) << 3 << true << true;
    QTest::newRow("switch 4 power saving") << int(SwitchGrid) << 4 << true << false;
    QTest::newRow("switch 33 port 24") << int(SwitchGrid) << 33 << true << false;
    // Rows 34 and 67 are expected hidden for both families, though they still have an entry and a
    // format in the maps.
    QTest::newRow("switch 34 VLAN heading") << int(SwitchGrid) << 34 << false << false;
    QTest::newRow("switch 67 VLAN 33") << int(SwitchGrid) << 67 << false << false;
    // Rows on both sides of a change are listed, so that a range shifted by one shows: 67 is
    // hidden for both families, 68 appears for the second only, and the pairs 74 and 75, 76 and
    // 77, 78 and 79 each switch the first family on or off.
    QTest::newRow("switch 68 LED") << int(SwitchGrid) << 68 << false << true;
    QTest::newRow("switch 74 IGMP") << int(SwitchGrid) << 74 << false << true;
    QTest::newRow("switch 75 counter reset") << int(SwitchGrid) << 75 << true << true;
    QTest::newRow("switch 76 firmware") << int(SwitchGrid) << 76 << true << true;
    QTest::newRow("switch 77 config export") << int(SwitchGrid) << 77 << false << true;
    QTest::newRow("switch 78 config import") << int(SwitchGrid) << 78 << false << true;
    QTest::newRow("switch 79 restart") << int(SwitchGrid) << 79 << true << true;
    QTest::newRow("switch 80 factory reset") << int(SwitchGrid) << 80 << true << true;
    QTest::newRow("port 3 speed") << int(PortGrid) << 3 << true << true;
    QTest::newRow("port 4 downshift") << int(PortGrid) << 4 << true << false;
    QTest::newRow("port 6 loop detection") << int(PortGrid) << 6 << true << false;
    QTest::newRow("port 7 VRMP blocking") << int(PortGrid) << 7 << true << true;
    QTest::newRow("port 8 data blocking") << int(PortGrid) << 8 << true << false;
    QTest::newRow("port 12 policing") << int(PortGrid) << 12 << true << false;
    QTest::newRow("port 13 tag VLAN") << int(PortGrid) << 13 << true << true;
    QTest::newRow("port 48 last trunk row") << int(PortGrid) << 48 << true << true;
    QTest::newRow("port 49 multiple VLAN") << int(PortGrid) << 49 << true << false;
    QTest::newRow("port 85 PoE class") << int(PortGrid) << 85 << true << false;
    QTest::newRow("port 86 PoE supply") << int(PortGrid) << 86 << false << true;
}

void TestCommonSettingsGrid::rowShown()
{
    QFETCH(int, grid);
    QFETCH(int, row);
    QTEST(IsSettingsGridRowShown(dispMap(grid), row, 0), "jxq4700");
    QTEST(IsSettingsGridRowShown(dispMap(grid), row, 1), "other");
    // Every type but 0 is the second family.
    QTEST(IsSettingsGridRowShown(dispMap(grid), row, 7), "other");
}

void TestCommonSettingsGrid::lookupsOutsideTheMapsAreBounded_data()
{
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("row");
    // The nearest rows outside each grid, one below 0 and one past the last key (80 and 86), catch
    // a bound that is off by one.
    QTest::newRow("switch -1") << int(SwitchGrid) << -1;
    QTest::newRow("switch 81") << int(SwitchGrid) << 81;
    QTest::newRow("port -1") << int(PortGrid) << -1;
    QTest::newRow("port 87") << int(PortGrid) << 87;
    QTest::newRow("port far away") << int(PortGrid) << 100000;
}

void TestCommonSettingsGrid::lookupsOutsideTheMapsAreBounded()
{
    QFETCH(int, grid);
    QFETCH(int, row);
    // A row without an entry must yield a plain format, with no spans, no indent and four white
    // cells, and must count as not shown for either family. Callers can then ask about any row
    // number without checking it first.
    const cellFormat_t f = SettingsGridCellFormat(formatMap(grid), row);
    QCOMPARE(f.nameRowSpan, 0);
    QCOMPARE(f.buttonRowSpan, 0);
    QCOMPARE(f.nameColumnSpan, 0);
    QCOMPARE(f.indentLevel, 0);
    QVERIFY(f.cellColor == colors("WWWW"));
    QVERIFY(!IsSettingsGridRowShown(dispMap(grid), row, 0));
    QVERIFY(!IsSettingsGridRowShown(dispMap(grid), row, 1));
    // A lookup never adds a row.
    QCOMPARE(formatMap(grid).size(), grid == SwitchGrid ? 81 : 87);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestCommonSettingsGrid)
#include "tst_common_settingsgrid.moc"
