/*
 * Expands compact lists of row ranges into per-row maps that give the layout and visibility of
 * each row in the switch and port settings grids. Each map is a function-local static, so the
 * first call builds it and later calls return the same object by reference. The two lookup
 * functions work on whichever map the caller passes, and neither adds a row to it. Within each
 * list the ranges run on without gaps or overlaps up to the grid's last row, which edits must
 * preserve.
 */
#include "SettingsGridTables.h"

namespace {

constexpr quint32 W = SETTINGS_CELL_WHITE;
constexpr quint32 G = SETTINGS_CELL_GREY;

// A setting row: white spacer and name, grey value, white button.
constexpr std::array<quint32, 4> kItemRow = {{W, W, G, W}};
// A heading row: four white cells.
constexpr std::array<quint32, 4> kHeadingRow = {{W, W, W, W}};

// Filled by position from the tables below, so reordering these fields silently shifts the numbers
// into other meanings.
struct RowRange {
    int first;
    int last;
    int nameRowSpan;
    int buttonRowSpan;
    int nameColumnSpan;
    int rowHeightFactor;
    int indentLevel;
    std::array<quint32, 4> colors;
};

// Consecutive rows with equal records are one range; the value-cell spans are zero in
// every row of both grids.
QMap<int, cellFormat_t> buildFormatMap(std::initializer_list<RowRange> ranges)
{
    QMap<int, cellFormat_t> map;
    for (const RowRange &range : ranges) {
        // Both ends are included: {10, 33} yields 24 records.
        for (int row = range.first; row <= range.last; ++row) {
            // The two value-cell spans have no source in RowRange and keep the zeros of the
            // default record.
            cellFormat_t format;
            format.nameRowSpan = range.nameRowSpan;
            format.buttonRowSpan = range.buttonRowSpan;
            format.nameColumnSpan = range.nameColumnSpan;
            format.rowHeightFactor = range.rowHeightFactor;
            format.indentLevel = range.indentLevel;
            format.cellColor = range.colors;
            // A row listed in two ranges would keep the record of the later one.
            map.insert(row, format);
        }
    }
    return map;
}

struct DispRange {
    int first;
    int last;
    bool type0;
    bool type1;
};

QMap<int, rowDisp_t> buildDispMap(std::initializer_list<DispRange> ranges)
{
    QMap<int, rowDisp_t> map;
    for (const DispRange &range : ranges) {
        for (int row = range.first; row <= range.last; ++row)
            map.insert(row, rowDisp_t(range.type0, range.type1));
    }
    return map;
}

} // namespace

// A button span counts its own row: row 9 with 25 reaches row 33, and row 35 with 33 reaches row
// 67, each stopping before the next section.
const QMap<int, cellFormat_t> &switchRowFormatMap()
{
    // first, last, name rows, button rows, name columns, height, indent, colours
    static const QMap<int, cellFormat_t> map = buildFormatMap({
        {0, 4, 0, 0, 0, 0, 1, kItemRow},
        {5, 5, 0, 0, 3, 0, 1, kHeadingRow},
        {6, 6, 0, 2, 0, 0, 2, kItemRow},
        {7, 7, 0, 0, 0, 2, 2, kItemRow},
        {8, 8, 0, 0, 3, 0, 0, kHeadingRow},
        {9, 9, 0, 25, 0, 0, 2, kItemRow},
        {10, 33, 0, 0, 0, 0, 2, kItemRow},
        {34, 34, 0, 0, 2, 0, 0, kHeadingRow},
        {35, 35, 0, 33, 0, 2, 2, kItemRow},
        {36, 67, 0, 0, 0, 2, 2, kItemRow},
        {68, 80, 0, 0, 0, 0, 1, kItemRow},
    });
    return map;
}

// Spans count row numbers, shown or not: the button of row 1 spans rows 1 to 8, though rows 4 to 6
// and 8 are hidden for types other than 0.
const QMap<int, cellFormat_t> &portRowFormatMap()
{
    static const QMap<int, cellFormat_t> map = buildFormatMap({
        {0, 0, 0, 0, 3, 0, 1, kHeadingRow},
        {1, 1, 0, 8, 0, 0, 2, kItemRow},
        {2, 8, 0, 0, 0, 0, 2, kItemRow},
        {9, 9, 0, 0, 3, 0, 1, kHeadingRow},
        {10, 10, 0, 3, 0, 0, 2, kItemRow},
        {11, 12, 0, 0, 0, 0, 2, kItemRow},
        {13, 13, 0, 0, 3, 0, 0, kHeadingRow},
        {14, 14, 0, 35, 0, 0, 2, kItemRow},
        {15, 15, 0, 0, 0, 0, 2, kItemRow},
        {16, 16, 33, 0, 0, 0, 2, kItemRow},
        {17, 48, 0, 0, 0, 0, 2, kItemRow},
        {49, 49, 0, 0, 3, 0, 0, kHeadingRow},
        {50, 50, 24, 24, 0, 0, 2, kItemRow},
        {51, 73, 0, 0, 0, 0, 2, kItemRow},
        {74, 74, 0, 0, 3, 0, 1, kHeadingRow},
        {75, 75, 5, 10, 0, 0, 2, kItemRow},
        {76, 79, 0, 0, 0, 0, 2, kItemRow},
        {80, 80, 5, 0, 0, 0, 2, kItemRow},
        {81, 84, 0, 0, 0, 0, 2, kItemRow},
        {85, 86, 0, 0, 0, 0, 1, kItemRow},
    });
    return map;
}

// Rows 34 to 67 are hidden for both types but stay listed, so later row numbers keep their place.
const QMap<int, rowDisp_t> &switchRowDispMap()
{
    static const QMap<int, rowDisp_t> map = buildDispMap({
        {0, 3, true, true},
        {4, 33, true, false},
        {34, 67, false, false},
        {68, 74, false, true},
        {75, 76, true, true},
        {77, 78, false, true},
        {79, 80, true, true},
    });
    return map;
}

const QMap<int, rowDisp_t> &portRowDispMap()
{
    static const QMap<int, rowDisp_t> map = buildDispMap({
        {0, 3, true, true},
        {4, 6, true, false},
        {7, 7, true, true},
        {8, 12, true, false},
        {13, 48, true, true},
        {49, 85, true, false},
        {86, 86, false, true},
    });
    return map;
}

cellFormat_t SettingsGridCellFormat(const QMap<int, cellFormat_t> &map, int row)
{
    return map.value(row, cellFormat_t());
}

bool IsSettingsGridRowShown(const QMap<int, rowDisp_t> &map, int row, int dispModelType)
{
    const auto it = map.constFind(row);
    if (it == map.constEnd())
        return false;
    // A QMap iterator points at the value, so first and second are the two flags of the pair, not
    // key and value.
    return dispModelType == 0 ? it->first : it->second;
}
