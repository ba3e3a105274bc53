#pragma once
// The rules of the whole-network map as pure functions: the texts of a row, its
// height and width, the link colours, the terminal picture, where the connectors and
// the canvas go, and how the rows are laid out on printed pages. CWholeMap places
// widgets from them; tests read them as tables.

#include "catalog/CModelPortInfo.h"
#include "views/QvzPictureReader.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QFontMetrics;
class QImage;
class QIODevice;

// One drawn row of the map.
struct stLayerInfo {
    int Depth = 0;               // tree level; 0 for the root
    QByteArray ParentMacAddr;    // empty for the root
    QByteArray MacAddr;
    int ParentPortNum = -1;      // the parent's port the device is reported on; -1 for the root
    int PortNum = 0;             // the device's own port towards its parent; 0 when none is shown
    QString VlanText;            // the VLANs of the parent's port, one a line
    int PortStatus = 0;          // status code of the parent's port; 0 when unknown
    int Width = 0;               // of the label box
    int Height = 0;              // of the row
};

// The kind of a row's label.
enum ETreeLabelKind : int {
    TREE_LABEL_SWITCH = 0,
    TREE_LABEL_DANTE = 1,
    TREE_LABEL_TERMINAL = 2,
};

namespace QvzWholeMap {

constexpr int kIndent = 100;        // pixels per tree level
constexpr int kLabelLeft = 30;      // a label box starts this far right of its level
constexpr int kLabelHeight = 100;   // a label box reaches into the next row of height 80
constexpr int kRowHeight = 80;
// A terminal's picture is shown fitted within this, keeping its proportions.
constexpr int kTerminalPictureWidth = 65;
constexpr int kTerminalPictureHeight = 50;
constexpr int kMinCanvasWidth = 853;
constexpr int kCanvasMargin = 30;
constexpr int kPrintSizeA6 = 1;     // the whole-map print size setting's A6; every other value prints A4
// A row shows at most this many VLAN lines: a port may carry all 4094 VLANs, and the
// canvas, a widget, cannot be taller than 16,777,215 pixels; rows below that would
// never be drawn. At this bound thousands of such rows still fit.
constexpr int kMaxVlanLines = 64;
// The largest picture a label shows: the bounds of the views' one picture reader.
using ::kMaxPictureSide;
using ::kMaxPicturePixels;

// The VLAN text of a port's membership list: "%1" for access entries when the list
// has no tagged entry, else "%1(A)" and "%1(T)"; an ID of -1 or -2 ends the text.
// Past kMaxVlanLines - 1 entries the last line reads "…(+n)", n the entries left out.
QString VlanText(const QList<CModelVlanPortInfo> &list);
// 80 for a text of one line, 68 + 28 per line break otherwise.
int RowHeight(const QString &vlanText);
// The width of a label box: its widest line as the metrics measure it (the first of
// equally wide ones) + 115. Lines are measured, not counted: a Japanese name is
// wider than a Latin one of the same length.
int LabelWidth(const QString &text, const QFontMetrics &metrics);
// The colour of a link of that port status (grey when it carries no speed).
QColor LinkColour(int portStatus);

// A switch's label: system name, MAC with colons, model name, IP address or "-".
QString SwitchText(const QString &systemName, const QByteArray &mac, const QString &modelName, const QString &ipAddress);
// A Dante device's or terminal's label: IP address, maker, model name and comment,
// each "-" when empty and each followed by a line break.
QString TerminalText(const QString &ipAddress, const QString &maker, const QString &modelName, const QString &comment);

// The picture of a terminal whose label names `iconFile`: the built-in pictures for
// "", "A00_default.png" and "others.png", else the file of that name in the "icon"
// folder of `applicationFolder`. Only that folder is read: the name is cut to its
// last path element, and a name that is then empty, "." or ".." gives the
// undefined picture.
QString TerminalIconPath(const QString &iconFile, const QString &applicationFolder);
// The picture in `device`, or a null image (with a debug line naming `name`) when it
// is none or any image it holds is over the picture reader's bounds
// (views/QvzPictureReader.h): every size is read before anything is decoded.
QImage ReadPicture(QIODevice *device, const QString &name);
// The same for a file (a resource path ":/…", or a regular file: nothing else is opened).
QImage ReadPictureFile(const QString &path);

// The connector of one row (every row after the first), in canvas coordinates for
// the widget and in the widget's own for its parts.
struct StConnector {
    QRect Widget;
    QRect ParentPort;
    QRect OwnPort;
    QRect Vlan;
    QRect HorizontalBar;
    QRect VerticalBar;
};
// Entry i belongs to row i + 1; empty for fewer than two rows.
QList<StConnector> Connectors(const QList<stLayerInfo> &rows);
// The y of each row: the sum of the heights before it.
QList<int> RowTops(const QList<stLayerInfo> &rows);
// The canvas: max(853, widest row + 30) wide; the rows' height, 30 more when the
// scroll area is lower than that. Empty for no rows.
QSize CanvasSize(const QList<stLayerInfo> &rows, int scrollAreaHeight);

// One printed page: the rows it holds and whether its one row is scaled down to fit
// (a row taller than a whole page).
struct StPage {
    int FirstRow = 0;
    int RowCount = 0;
    bool ScaledAlone = false;
};
// The pages for rows needing `needed` pixels each: the first page has `firstPageFree`
// pixels below the header, every later one `pageHeight`. A page takes rows while
// their sum stays below its free height; a row that fits on no page gets a page of
// its own. Always at least one page (the header's); none after a header that leaves
// no room.
QList<StPage> PagePlan(const QList<int> &needed, int firstPageFree, int pageHeight);
// The pixels a row of map height h needs at width ratio f.
int NeededPixels(double f, int height);

} // namespace QvzWholeMap
