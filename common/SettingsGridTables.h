#pragma once
// The row layout of the two grids of the switch settings window.
//
// Each grid has four columns (0 a narrow spacer, 1 the item name, 2 the value, 3 the
// button) and one row per setting item; a row number is also the item id by which the
// item-name tables and the single-setting editors know the item. The switch grid has
// 81 rows, the port grid 87. The tables are built on first use and never change, so
// they are read from any thread without a lock.
//
// Lookups are bounded: a row number outside a table gives a record of zeros (white
// cells, no span, no indentation) and a hidden row, never an exception.

#include <QMap>
#include <QPair>
#include <QtGlobal>

#include <array>
#include <initializer_list>

// One row's layout. The integers keep this order; a zero leaves the cell or the row
// as it is.
struct cellFormat_t {
    int nameRowSpan = 0;     // rows the name cell (column 1) spans downward
    int valueRowSpan = 0;    // rows the value cell (column 2) spans
    int valueRowSpan2 = 0;   // a second value-cell row span
    int buttonRowSpan = 0;   // rows the button cell (column 3) spans; the editor shows as many
    int nameColumnSpan = 0;  // columns the name cell spans from column 1 (heading rows)
    int rowHeightFactor = 0; // the row is this many default rows high
    int indentLevel = 0;     // four blanks per level before the item name
    // Backgrounds of columns 0 to 3, opaque RGB in QRgb form (0xffRRGGBB).
    std::array<quint32, 4> cellColor = {{0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu}};
};

// Shown for display model type 0 (the JXQ4700 family), shown for type 1 (every other model).
using rowDisp_t = QPair<bool, bool>;

constexpr int SETTINGS_SWITCH_GRID_ROWS = 81;
constexpr int SETTINGS_PORT_GRID_ROWS = 87;
constexpr quint32 SETTINGS_CELL_WHITE = 0xffffffffu; // (255, 255, 255)
constexpr quint32 SETTINGS_CELL_GREY = 0xfff0f0f0u;  // (240, 240, 240)

// The four maps, keyed by row number from 0 to the grid's last row.
const QMap<int, cellFormat_t> &switchRowFormatMap();
const QMap<int, cellFormat_t> &portRowFormatMap();
const QMap<int, rowDisp_t> &switchRowDispMap();
const QMap<int, rowDisp_t> &portRowDispMap();

// The record of a row; a row the map lacks gives the default record.
cellFormat_t SettingsGridCellFormat(const QMap<int, cellFormat_t> &map, int row);
// Whether the row is shown for the display model type (0 the JXQ4700 family, any other
// value the rest); false for a row the map lacks.
bool IsSettingsGridRowShown(const QMap<int, rowDisp_t> &map, int row, int dispModelType);
