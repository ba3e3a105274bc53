/*
 * Paints the program's pictures with QPainter and returns them in memory: DrawAll as a list of
 * file names with images, DrawProgramIcon as the bytes of one .ico file. A picture starts as a
 * transparent canvas with a painter on it; the drawing function lays its shapes from back to front
 * and returns the image. Glyph functions take a painter from outside, so one frame such as
 * toolbarIcon can place several of them. No data is kept between calls, but pen, brush, transform
 * and composition mode stay on the painter until changed, so the order of the calls within a
 * function matters. Coordinates are pixels of the picture, except where a transform or the
 * form-to-picture shift of panelRect applies.
 */
#include "WindowPictures.h"

#include "PictureKit.h"
#include "PixelFont.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>
#include <cmath>

namespace WindowPictures {

namespace {

// The toolbar row is white; the panes, lists and the Dante panel are dark grey.
const QColor kInkOnLight(0x33, 0x3a, 0x44);
// The accent comes in two blues, a deeper one for white ground and a lighter one for dark grey, as
// the ink does. A glyph moved to the other ground has to change both of its colours.
const QColor kAccentOnLight(0x00, 0x7e, 0xe6);
const QColor kInkOnDark(0xee, 0xf0, 0xf3);
const QColor kAccentOnDark(0x4d, 0xa6, 0xff);
const QColor kCaptionOnDark(0x9a, 0xa0, 0xa8);
const QColor kAlertRed(0xe5, 0x39, 0x35);
// Shared by the toolbar tile, the strip along the panel's foot and the strip on the node picture,
// so a change here keeps the three alike.
const QColor kDanteRed(0xd3, 0x26, 0x2e);

// Premultiplied ARGB is the format QPainter blends into most directly; DrawProgramIcon converts it
// back before it saves.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size has uninitialised pixels, so without the fill stray memory would
    // show around the shapes.
    image.fill(Qt::transparent);
    return image;
}

// The round cap runs half the width past both ends of a line: a stroke 3 wide that ends at x = 31
// covers pixels up to 32.5. End points in the drawings below are set in by that much.
QPen stroke(const QColor &color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Most shapes here lie on fractions of a pixel and have curves or slopes, which would come out
// jagged without this. The two map legends leave it out, as they consist of whole-pixel
// rectangles.
void smooth(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
}

// A filled arrow head with its tip at the point, pointing along the direction.
void arrowHead(QPainter &p, QPointF tip, QPointF direction, double length, const QColor &color)
{
    // The direction may have any length but not zero, since it is divided by its own length here.
    const double norm = std::hypot(direction.x(), direction.y());
    const QPointF d(direction.x() / norm, direction.y() / norm);
    // The direction turned by a quarter gives the axis for the two rear corners. They lie 0.62 of
    // the length to either side, so a head 8 long is 9.92 wide at its base.
    const QPointF n(-d.y(), d.x());
    const QPointF base = tip - d * length;
    QPolygonF head;
    head << tip << base + n * (length * 0.62) << base - n * (length * 0.62);
    // The caller's pen and brush survive the call, so a head can be drawn in the middle of other
    // strokes.
    p.save();
    // The thin outline rounds the corners and makes the head half a pixel larger on each side, so
    // the tip reaches slightly past the given point.
    p.setPen(stroke(color, 1));
    p.setBrush(color);
    p.drawPolygon(head);
    p.restore();
}

// A point of a circle, angles counter-clockwise from three o'clock as QPainterPath takes them.
QPointF onCircle(QPointF center, double radius, double degrees)
{
    // The sine is subtracted because y grows downwards in a picture. With centre (20, 20) and
    // radius 12, 90 degrees gives (20, 8), the top of the circle.
    const double a = degrees * M_PI / 180.0;
    return QPointF(center.x() + radius * std::cos(a), center.y() - radius * std::sin(a));
}

// Tangent of a counter-clockwise turn at that angle, in picture coordinates.
QPointF counterClockwise(double degrees)
{
    // This is the derivative of the onCircle formula by the angle, so it has length 1 and a factor
    // on it counts pixels. At 0 degrees it is (0, -1): from three o'clock a counter-clockwise turn
    // sets off upwards.
    const double a = degrees * M_PI / 180.0;
    return QPointF(-std::sin(a), -std::cos(a));
}

void centredText(QPainter &p, QPoint center, const QString &text, const QColor &color)
{
    PixelFont::Draw(p, PixelFont::CenteredAt(center, text), text, color);
}

// ---------------------------------------------------------------------------
// Program mark: a mesh of three nodes seen through a lens.

// Small sizes take finer nodes, or the mesh closes up into a blot.
void drawMark(QPainter &p, const QColor &lens, const QColor &mesh, double scale, double node = 2.1)
{
    // Keeps the scale, pen and brush set below from leaking into the caller's drawing.
    p.save();
    // Pen widths are scaled along with the shapes, so every number below is in the mark's own
    // units, on a field about 28 wide.
    p.scale(scale, scale);
    const QPointF nodes[3] = {QPointF(9.7, 11.2), QPointF(18.3, 11.2), QPointF(14, 18.4)};
    // Below a pixel wide the links only blur the nodes together.
    if (node * 0.7 * scale >= 0.9) {
        // The test above uses the width after scaling. The 16 pixel icon has scale 0.47 and node
        // 2.4, so 2.4 * 0.7 * 0.47 = 0.79 and its links are dropped; at 24 pixels the same node
        // gives 1.18 and they stay. The logo, with 1.5 * 0.7 * 0.9 = 0.945, passes narrowly, so a
        // smaller scale or node there would lose its links.
        p.setPen(stroke(mesh, node * 0.7));
        p.drawLine(nodes[0], nodes[1]);
        p.drawLine(nodes[1], nodes[2]);
        p.drawLine(nodes[2], nodes[0]);
    }
    // The nodes go on after the links and cover where the lines meet.
    p.setPen(Qt::NoPen);
    p.setBrush(mesh);
    for (const QPointF &n : nodes)
        p.drawEllipse(n, node, node);
    // The brush must be off before the ring, or the ring would be filled with the mesh colour and
    // hide the nodes just drawn.
    p.setBrush(Qt::NoBrush);
    p.setPen(stroke(lens, 2.6));
    p.drawEllipse(QPointF(14, 14), 9, 9);
    p.setPen(stroke(lens, 3.6));
    // The handle starts inside the ring's stroke so that no gap shows. Its cap adds 1.8 to 26.2
    // and ends at 28, the edge of the field.
    p.drawLine(QPointF(20.8, 20.8), QPointF(26.2, 26.2));
    p.restore();
}

QImage drawIconAt(int size)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    smooth(p);
    // The tile is laid out on a grid of 32 units; s is the number of pixels per unit, 0.5 for size
    // 16 and 8 for size 256.
    const double s = size / 32.0;
    QLinearGradient tile(0, 0, 0, size);
    tile.setColorAt(0, QColor(0x2a, 0x95, 0xf2));
    tile.setColorAt(1, QColor(0x0b, 0x5a, 0xb4));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0.5 * s, 0.5 * s, 31 * s, 31 * s), 6.5 * s, 6.5 * s);
    // The shift is multiplied by s because the painter itself is not scaled yet; drawMark applies
    // its scale on top of it. The mark then spans roughly 5 to 27.8 of the tile's 32 units, near
    // enough to the middle.
    p.translate(1.5 * s, 1.5 * s);
    // Up to 24 pixels the nodes are larger in the mark's units, since at 16 pixels a radius of 2.4
    // is still just 1.13 pixels and the nodes there have to stand without links.
    drawMark(p, QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff), s * 0.94, size <= 24 ? 2.4 : 2.1);
    return image;
}

// "Meshlook" in strokes, so the banner looks the same whatever fonts a machine has.
// Letters stand on the baseline 20 with their x-height at 11 and ascenders at 6.
double drawLetter(QPainter &p, QChar letter, double x)
{
    // The path holds the centre lines of the strokes, with x at the letter's left edge; the
    // caller's pen gives them thickness, and its brush must be off or the curves would be filled.
    // The result is the distance between the outer centre lines, without a gap to the next letter.
    QPainterPath path;
    double width = 0;
    switch (letter.unicode()) {
    case 'M':
        path.moveTo(x, 20);
        path.lineTo(x, 6.5);
        path.lineTo(x + 5, 15);
        path.lineTo(x + 10, 6.5);
        path.lineTo(x + 10, 20);
        width = 10;
        break;
    case 'e':
        path.moveTo(x + 0.2, 15.6);
        path.lineTo(x + 8, 15.6);
        // The arc sets out at three o'clock, where the bar ends, and turns 300 degrees
        // counter-clockwise over the top. The 60 degrees left out are the opening at the lower
        // right.
        path.arcTo(QRectF(x, 11, 8, 9), 0, 300);
        width = 8;
        break;
    case 's':
        path.moveTo(x + 6.6, 12.3);
        path.cubicTo(x + 5, 10.6, x + 0.4, 10.6, x + 0.5, 13.3);
        path.cubicTo(x + 0.7, 15.6, x + 6.8, 14.8, x + 6.9, 17.4);
        path.cubicTo(x + 7, 20.6, x + 1.6, 20.6, x, 18.7);
        width = 7;
        break;
    case 'h':
        path.moveTo(x, 6);
        path.lineTo(x, 20);
        path.moveTo(x, 14.5);
        path.cubicTo(x + 0.5, 10.6, x + 7.5, 10.2, x + 7.5, 14.5);
        path.lineTo(x + 7.5, 20);
        width = 7.5;
        break;
    case 'l':
        path.moveTo(x, 6);
        path.lineTo(x, 20);
        // A single stem has no extent between centre lines, so the next letter follows after the
        // caller's gap alone.
        width = 0;
        break;
    case 'o':
        path.addEllipse(QRectF(x, 11, 8, 9));
        width = 8;
        break;
    case 'k':
        path.moveTo(x, 6);
        path.lineTo(x, 20);
        path.moveTo(x + 6.5, 11.2);
        path.lineTo(x + 0.6, 16.4);
        path.moveTo(x + 2.6, 14.8);
        path.lineTo(x + 7, 20);
        width = 7;
        break;
    // A letter without a case draws nothing and returns 0. A new word in the banner needs a case
    // for each of its letters, or it shows a small hole.
    default:
        break;
    }
    p.drawPath(path);
    return width;
}

QImage drawLogo()
{
    QImage image = canvas(103, 26);
    QPainter p(&image);
    smooth(p);
    // With scale 0.9 the mark's field is 25.2 high; half a pixel down, it ends at 25.7 and fits
    // the 26 rows.
    p.translate(0, 0.5);
    drawMark(p, kAccentOnDark, kInkOnDark, 0.9, 1.5);
    // The letters are given in pixels of the picture, so the mark's shift must be gone first.
    p.resetTransform();
    p.setBrush(Qt::NoBrush);
    const QString word = QStringLiteral("Meshlook");
    // The mark ends near 25. The eight letters have widths of 55.5 in sum and seven gaps of 2.2
    // between them, so the last one ends at 27 + 55.5 + 15.4 = 97.9, inside the 103 columns. A
    // longer word needs a wider canvas.
    double x = 27;
    for (int i = 0; i < word.size(); ++i) {
        // The second half of the name in the mark's colour.
        p.setPen(stroke(i < 4 ? kInkOnDark : kAccentOnDark, 1.9));
        // The gap has to hold the pen as well: between two upright stems 2.2 apart, a stroke of
        // 1.9 leaves 0.3 of a pixel clear.
        x += drawLetter(p, word.at(i), x) + 2.2;
    }
    return image;
}

// ---------------------------------------------------------------------------
// Toolbar: a glyph of 28 x 28 over a caption, on the white toolbar row.

void glyphDeviceSearch(QPainter &p)
{
    p.setPen(stroke(kInkOnLight, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 5.5, 19, 10), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kInkOnLight);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(5 + 4 * i, 10, 2.5, 2.5));
    // The lens is filled with the white of the toolbar row, so it hides the part of the device
    // behind it instead of letting lines cross the glass.
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.setPen(stroke(kAccentOnLight, 2.4));
    p.drawEllipse(QPointF(18, 17), 6, 6);
    p.setPen(stroke(kAccentOnLight, 3.6));
    p.drawLine(QPointF(22.5, 21.5), QPointF(26, 25));
}

void glyphSnapshot(QPainter &p)
{
    QPainterPath body;
    body.moveTo(2, 9.5);
    body.lineTo(8.5, 9.5);
    body.lineTo(10.5, 5.5);
    body.lineTo(17.5, 5.5);
    body.lineTo(19.5, 9.5);
    body.lineTo(26, 9.5);
    body.lineTo(26, 24.5);
    body.lineTo(2, 24.5);
    body.closeSubpath();
    p.setPen(stroke(kInkOnLight, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.setPen(stroke(kAccentOnLight, 2.3));
    p.drawEllipse(QPointF(14, 16.5), 4.6, 4.6);
    p.setPen(Qt::NoPen);
    p.setBrush(kInkOnLight);
    p.drawEllipse(QPointF(22, 13), 1.3, 1.3);
}

void glyphNotifications(QPainter &p)
{
    QPainterPath bell;
    bell.moveTo(5, 21);
    bell.quadTo(8, 18.5, 8, 13.5);
    bell.cubicTo(8, 8.5, 10.5, 6, 14, 6);
    bell.cubicTo(17.5, 6, 20, 8.5, 20, 13.5);
    bell.quadTo(20, 18.5, 23, 21);
    bell.closeSubpath();
    p.setPen(stroke(kInkOnLight, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bell);
    p.drawLine(QPointF(14, 3.5), QPointF(14, 5.5));
    // drawArc counts in sixteenths of a degree. From 180 degrees over another 180
    // counter-clockwise is the lower half of the ellipse, the clapper under the bell's rim.
    p.drawArc(QRectF(11, 20.5, 6, 5), 180 * 16, 180 * 16);
    // Something new waits.
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), 1.5));
    // The white pen set just before leaves a rim around the red dot that parts it from the bell's
    // dark outline.
    p.setBrush(kAlertRed);
    p.drawEllipse(QPointF(21.5, 7), 4, 4);
}

void glyphHistory(QPainter &p)
{
    const QPointF c(15, 15);
    const double r = 10;
    QPainterPath arc;
    // arcTo joins the arc to the path's current point by a line; moving to the arc's start first
    // avoids a stray line from the corner of the picture.
    arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 205);
    // A negative sweep runs clockwise: from 205 degrees through 315 to 250, which leaves a gap of
    // 45 degrees at the lower left. The arrow sits at the 205 end and points into that gap; its
    // tip is 3.5 past the end and its length 5.5, so its base overlaps the arc by 2.
    arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 205, -315);
    p.setPen(stroke(kInkOnLight, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    // The hand runs back: the arrow turns counter-clockwise.
    arrowHead(p, onCircle(c, r, 205) + counterClockwise(205) * 3.5, counterClockwise(205), 5.5,
              kInkOnLight);
    p.setPen(stroke(kAccentOnLight, 2.2));
    p.drawLine(c, QPointF(15, 8.5));
    p.drawLine(c, QPointF(19.5, 18));
}

void glyphWholeMap(QPainter &p)
{
    p.setPen(stroke(kInkOnLight, 1.8));
    p.setBrush(Qt::NoBrush);
    // The connecting lines come before the boxes, whose fill then covers the line ends.
    p.drawLine(QPointF(14, 9), QPointF(14, 14));
    p.drawLine(QPointF(5, 14), QPointF(23, 14));
    for (double x : {5.0, 14.0, 23.0})
        p.drawLine(QPointF(x, 14), QPointF(x, 19));
    p.setBrush(kAccentOnLight);
    p.setPen(stroke(kAccentOnLight, 1.4));
    p.drawRoundedRect(QRectF(9.5, 2.5, 9, 6.5), 1.5, 1.5);
    // White rather than no brush, so the lines do not show inside the lower boxes. They are 8 wide
    // and 9 apart, which leaves 1 between them, less the outline.
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.setPen(stroke(kInkOnLight, 1.6));
    for (double x : {5.0, 14.0, 23.0})
        p.drawRoundedRect(QRectF(x - 4, 19, 8, 6), 1.5, 1.5);
}

void glyphDante(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kDanteRed);
    p.drawRoundedRect(QRectF(2.5, 2.5, 23, 23), 4.5, 4.5);
    // An audio level trace: the Dante devices carry sound.
    const double heights[] = {4, 9, 15, 8, 12, 5};
    p.setPen(stroke(QColor(0xff, 0xff, 0xff), 2));
    for (int i = 0; i < 6; ++i) {
        // Six bars 2.8 apart run from x = 7 to 21, evenly about the tile's middle at 14. Each is
        // centred on y = 14 too, and the caps add 1 at both ends, so the tallest covers 5.5 to
        // 22.5.
        const double x = 7 + i * 2.8;
        p.drawLine(QPointF(x, 14 - heights[i] / 2), QPointF(x, 14 + heights[i] / 2));
    }
}

// Takes the glyph as a plain function that draws in its own 28 x 28 field and may leave pen and
// brush as it likes, since the caption is given its colour anew.
QImage toolbarIcon(void (*glyph)(QPainter &), const QString &caption)
{
    QImage image = canvas(96, 42);
    QPainter p(&image);
    smooth(p);
    // (96 - 28) / 2 = 34 centres the glyph over the caption, whose centre is x = 48.
    p.translate(34, 1);
    glyph(p);
    // Without the reset the caption would be moved by the glyph's shift as well.
    p.resetTransform();
    centredText(p, QPoint(48, 35), caption, kInkOnLight);
    return image;
}

// ---------------------------------------------------------------------------
// Agent-list buttons: 40 x 40, light glyphs on the pane's dark grey.

QImage agentIcon()
{
    // One place for the size the agent-list buttons share; their drawings count on a centre of
    // (20, 20) and would have to be moved if it changed.
    return canvas(40, 40);
}

QImage drawRefresh()
{
    QImage image = agentIcon();
    QPainter p(&image);
    smooth(p);
    const QPointF c(20, 20);
    const double r = 12;
    QPainterPath arc;
    arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 80);
    // From 80 degrees counter-clockwise through 290 the arc ends at 370, that is 10 degrees, and
    // leaves 70 degrees open at the upper right for the arrow.
    arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 80, 290);
    p.setPen(stroke(kInkOnDark, 3.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    // The tip lies 6.5 beyond the arc's end and the head is 9 long, so its base reaches back 2.5
    // and covers the stroke's round cap of 1.8.
    arrowHead(p, onCircle(c, r, 10) + counterClockwise(10) * 6.5, counterClockwise(10), 9, kInkOnDark);
    return image;
}

QImage drawSetting()
{
    QImage image = agentIcon();
    QPainter p(&image);
    smooth(p);
    const QPointF c(20, 20);
    QPolygonF gear;
    for (int tooth = 0; tooth < 8; ++tooth) {
        const double a = tooth * 45.0;
        // Four points per tooth: up from the root circle at 11.5 to the tip circle at 15.5 and
        // down again, narrower at the tip. The first tooth leaves the root at 17 degrees and the
        // next starts at 45 - 17 = 28, so a flat valley of 11 degrees lies between them.
        gear << onCircle(c, 11.5, a - 17) << onCircle(c, 15.5, a - 9) << onCircle(c, 15.5, a + 9)
             << onCircle(c, 11.5, a + 17);
    }
    p.setPen(stroke(kInkOnDark, 1));
    p.setBrush(kInkOnDark);
    p.drawPolygon(gear);
    // Clear makes the covered pixels transparent, so the button's ground shows through the hub. It
    // has to follow the gear and needs a brush that is on; the brush's colour has no effect.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, 5, 5);
    return image;
}

// A sheet with a folded corner, its text as lines.
void drawSheet(QPainter &p, const QRectF &r, const QColor &ink, int lines)
{
    // The folded corner is a share of the width, so both the large and the small sheet keep the
    // same look.
    const double fold = r.width() * 0.3;
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    // A second subpath for the flap: it shares the slanted edge with the outline but is left open.
    sheet.moveTo(r.right() - fold, r.top());
    sheet.lineTo(r.right() - fold, r.top() + fold);
    sheet.lineTo(r.right(), r.top() + fold);
    p.setPen(stroke(ink, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(sheet);
    p.setPen(stroke(ink, 1.5));
    // The room below the fold, less a margin of 4, is split into one more part than there are
    // lines, which leaves space above the first and below the last. For the 32 high table sheet
    // that is (32 - 6.6 - 4) / 4 = 5.35, with lines at about 14.95, 20.3 and 25.65.
    const double step = (r.height() - fold - 4) / (lines + 1);
    for (int i = 1; i <= lines; ++i) {
        const double y = r.top() + fold + i * step;
        p.drawLine(QPointF(r.left() + 3.5, y), QPointF(r.right() - 3.5, y));
    }
}

QImage drawExportCsv()
{
    QImage image = agentIcon();
    QPainter p(&image);
    smooth(p);
    // A table sheet: rows and one column line.
    drawSheet(p, QRectF(5, 3, 22, 32), kInkOnDark, 3);
    p.setPen(stroke(kInkOnDark, 1.5));
    p.drawLine(QPointF(14, 14), QPointF(14, 30));
    // The arrow leaves the sheet; a gap cut around it keeps it readable.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The black is not seen, as Clear uses just the shape. A stroke 7.5 wide removes 3.75 on
    // either side of y = 26, while the shaft drawn next takes 1.5, so 2.25 stays clear along it.
    p.setPen(stroke(Qt::black, 7.5));
    p.drawLine(QPointF(21, 26), QPointF(33, 26));
    // Must be set back before the arrow, which would otherwise be erased from the picture instead
    // of painted.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(stroke(kAccentOnDark, 3));
    p.drawLine(QPointF(20, 26), QPointF(31, 26));
    arrowHead(p, QPointF(38, 26), QPointF(1, 0), 8, kAccentOnDark);
    return image;
}

QImage drawFirmwareUpdate()
{
    QImage image = agentIcon();
    QPainter p(&image);
    smooth(p);
    p.setPen(stroke(kInkOnDark, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(9, 9, 22, 22), 2.5, 2.5);
    p.setPen(stroke(kInkOnDark, 2));
    // One value places a pin on each of the four sides. The pins at 3.5 to 8 and 32 to 36.5 mirror
    // each other about the centre at 20, as 14, 20 and 26 do.
    for (double at : {14.0, 20.0, 26.0}) {
        p.drawLine(QPointF(at, 3.5), QPointF(at, 8));
        p.drawLine(QPointF(at, 32), QPointF(at, 36.5));
        p.drawLine(QPointF(3.5, at), QPointF(8, at));
        p.drawLine(QPointF(32, at), QPointF(36.5, at));
    }
    p.setPen(stroke(kAccentOnDark, 3));
    p.drawLine(QPointF(20, 26.5), QPointF(20, 18));
    arrowHead(p, QPointF(20, 12.5), QPointF(0, -1), 7.5, kAccentOnDark);
    return image;
}

// A switch along the bottom and a configuration sheet above it; the arrow says
// which way the configuration goes.
QImage drawConfigTransfer(bool toSwitch)
{
    QImage image = agentIcon();
    QPainter p(&image);
    smooth(p);
    // The sheet ends at y = 21 and the switch starts at 27; the column right of x = 18 stays free
    // for the arrow in both directions.
    drawSheet(p, QRectF(3, 2, 15, 19), kInkOnDark, 2);
    p.setPen(stroke(kInkOnDark, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2, 27, 36, 10), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kInkOnDark);
    for (int i = 0; i < 5; ++i)
        p.drawRect(QRectF(6 + 4.5 * i, 30.5, 3, 3));
    p.setBrush(kAccentOnDark);
    p.drawEllipse(QPointF(33, 32), 1.6, 1.6);
    QPainterPath curve;
    p.setPen(stroke(kAccentOnDark, 3));
    p.setBrush(Qt::NoBrush);
    // The curve stops short of the tip in both cases, and the head covers its end. Towards the
    // switch it ends at y = 18 with the tip at 25, just above the casing; the other way it rises
    // from 24 and the tip stops at x = 19, by the sheet's edge.
    if (toSwitch) {
        curve.moveTo(21, 9);
        curve.quadTo(31, 9, 31, 18);
        p.drawPath(curve);
        arrowHead(p, QPointF(31, 25), QPointF(0, 1), 8, kAccentOnDark);
    } else {
        curve.moveTo(31, 24);
        curve.quadTo(31, 10, 25, 10);
        p.drawPath(curve);
        arrowHead(p, QPointF(19, 10), QPointF(-1, 0), 8, kAccentOnDark);
    }
    return image;
}

// ---------------------------------------------------------------------------
// Small pictures of the panes and lists.

QImage drawSearchGlass()
{
    QImage image = canvas(21, 21);
    QPainter p(&image);
    smooth(p);
    p.setPen(stroke(kInkOnLight, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
    p.setPen(stroke(kInkOnLight, 3));
    p.drawLine(QPointF(12.8, 12.8), QPointF(17.5, 17.5));
    return image;
}

// Points left: the detail text folds away to the left; turned, it brings it back.
QImage drawFoldArrow()
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    smooth(p);
    p.setPen(stroke(QColor(0xc8, 0xcc, 0xd1), 2.6));
    p.setBrush(Qt::NoBrush);
    const QPointF chevron[3] = {QPointF(13.5, 5), QPointF(7.5, 11), QPointF(13.5, 17)};
    // A polyline leaves the right side open; drawPolygon would close the chevron into a triangle.
    p.drawPolyline(chevron, 3);
    return image;
}

// A radio that is on: its lamp lit, with the wireless sign over it. The lamp sits
// where the panel draws the radio's unlit lamp.
QImage drawRadioOn()
{
    QImage image = canvas(38, 27);
    QPainter p(&image);
    smooth(p);
    const QPointF lamp(8.5, 11.5);
    QRadialGradient glow(lamp, 10);
    glow.setColorAt(0, QColor(0x3c, 0x9c, 0xf0, 160));
    // The outer stop is the same blue with alpha 0, so the glow fades out without changing its
    // hue. Its radius of 10 passes the picture's left edge by 1.5 and is cut off there, because
    // the lamp's place is fixed by the panel.
    glow.setColorAt(1, QColor(0x3c, 0x9c, 0xf0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(lamp, 10, 10);
    // The gradient's centre is moved 2 up and 2 left of the lamp's, which puts the highlight
    // off-centre and makes the disc look round.
    QRadialGradient disc(lamp - QPointF(2, 2), 9);
    disc.setColorAt(0, QColor(0x7c, 0xc2, 0xff));
    disc.setColorAt(1, QColor(0x16, 0x6c, 0xd0));
    p.setPen(QPen(QColor(0x0c, 0x3c, 0x78), 1));
    p.setBrush(disc);
    p.drawEllipse(lamp, 7.2, 7.2);
    const QPointF origin(8.5, 15.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawEllipse(origin, 1.3, 1.3);
    p.setPen(stroke(QColor(0xff, 0xff, 0xff), 1.4));
    p.setBrush(Qt::NoBrush);
    // Angles are sixteenths of a degree: 80 degrees from 50 on, so the arcs are centred on
    // straight up. Both radii stay inside the lit disc, where white stands out.
    for (double r : {3.4, 6.0})
        p.drawArc(QRectF(origin.x() - r, origin.y() - r, 2 * r, 2 * r), 50 * 16, 80 * 16);
    return image;
}

QImage drawTreeAlert()
{
    QImage image = canvas(20, 20);
    QPainter p(&image);
    smooth(p);
    QPolygonF triangle;
    triangle << QPointF(10, 1.5) << QPointF(18.8, 17.5) << QPointF(1.2, 17.5);
    p.setPen(stroke(kAlertRed.darker(135), 1.2));
    p.setBrush(kAlertRed);
    p.drawPolygon(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawRoundedRect(QRectF(9, 6, 2, 6.5), 1, 1);
    p.drawEllipse(QPointF(10, 14.8), 1.2, 1.2);
    return image;
}

QImage drawTreeInformation()
{
    QImage image = canvas(20, 20);
    QPainter p(&image);
    smooth(p);
    p.setPen(stroke(kAccentOnLight.darker(135), 1.2));
    p.setBrush(kAccentOnLight);
    p.drawEllipse(QPointF(10, 10), 8.5, 8.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawEllipse(QPointF(10, 5.6), 1.3, 1.3);
    p.drawRoundedRect(QRectF(9, 8.2, 2, 7.5), 1, 1);
    return image;
}

// The PTP clock leader: a crown over the interface's letter.
QImage drawLeader(const QString &letter)
{
    QImage image = canvas(20, 20);
    QPainter p(&image);
    smooth(p);
    p.setPen(stroke(QColor(0x8a, 0x5c, 0x00), 1));
    p.setBrush(QColor(0xf2, 0xb6, 0x2c));
    p.drawEllipse(QPointF(10, 10), 9, 9);
    QPolygonF crown;
    crown << QPointF(5, 9) << QPointF(5, 4.5) << QPointF(7.6, 6.6) << QPointF(10, 3.2)
          << QPointF(12.4, 6.6) << QPointF(15, 4.5) << QPointF(15, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x3a, 0x00));
    p.drawPolygon(crown);
    // Only the horizontal place depends on the letter, so it is taken from the text width; y stays
    // at 10, just under the foot of the crown at 9.
    PixelFont::Draw(p, QPoint(10 - PixelFont::TextWidth(letter) / 2, 10), letter, QColor(0x5a, 0x3a, 0x00));
    return image;
}

// Any other device of the list: a desktop computer, at the size of the tree's device icons.
QImage drawOtherDevice()
{
    QImage image = canvas(65, 32);
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(QColor(0x4a, 0x4f, 0x56), 1));
    p.setBrush(QColor(0xd8, 0xdc, 0xe1));
    // A pen 1 wide on half coordinates covers exactly one row or column of pixels, which keeps
    // straight edges sharp under antialiasing. The other framed shapes with such coordinates rely
    // on the same.
    p.drawRoundedRect(QRectF(14.5, 1.5, 36, 23), 2.5, 2.5);
    QLinearGradient screen(0, 4, 0, 22);
    screen.setColorAt(0, QColor(0x4a, 0x9c, 0xe4));
    screen.setColorAt(1, QColor(0x1d, 0x4f, 0x8f));
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRect(QRectF(17, 4, 31, 18));
    p.setBrush(QColor(0xb4, 0xb9, 0xbf));
    p.drawRect(QRectF(30, 24.5, 5, 3.5));
    // The foot is drawn last, over the lower end of the neck. drawUndefinedTerminal has the same
    // outlines in other colours, so a change of shape belongs in both.
    p.setPen(QPen(QColor(0x4a, 0x4f, 0x56), 1));
    p.setBrush(QColor(0xd8, 0xdc, 0xe1));
    p.drawRoundedRect(QRectF(23.5, 27.5, 18, 3), 1.5, 1.5);
    return image;
}

QImage drawOpenInBrowser()
{
    QImage image = canvas(14, 14);
    QPainter p(&image);
    smooth(p);
    p.setPen(stroke(kInkOnLight, 1.4));
    p.setBrush(Qt::NoBrush);
    QPainterPath box;
    box.moveTo(6, 2.5);
    box.lineTo(2.5, 2.5);
    box.lineTo(2.5, 11.5);
    box.lineTo(11.5, 11.5);
    box.lineTo(11.5, 8);
    p.drawPath(box);
    p.drawLine(QPointF(6.5, 7.5), QPointF(12, 2));
    p.drawLine(QPointF(8.5, 2), QPointF(12, 2));
    p.drawLine(QPointF(12, 2), QPointF(12, 5.5));
    return image;
}

// Behind the "stopped" text of a paused PoE port: a light badge with a pause sign
// at its left end, clear of the centred text.
QImage drawPoeStopped()
{
    QImage image = canvas(80, 20);
    QPainter p(&image);
    smooth(p);
    QLinearGradient fill(0, 0, 0, 20);
    fill.setColorAt(0, QColor(0xff, 0xe6, 0xab));
    fill.setColorAt(1, QColor(0xf6, 0xc8, 0x66));
    p.setPen(QPen(QColor(0xc2, 0x84, 0x18), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 79, 19), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8a, 0x55, 0x00));
    p.drawRoundedRect(QRectF(7, 5.5, 2.5, 9), 0.8, 0.8);
    p.drawRoundedRect(QRectF(11.5, 5.5, 2.5, 9), 0.8, 0.8);
    return image;
}

// ---------------------------------------------------------------------------
// Dante device panel. The form lays its value labels over this picture at fixed
// places; the picture gives them recessed fields, captions and the bar tracks.
// Rectangles are in picture coordinates (the form puts the picture at 4, -1).

constexpr int DantePanelWidth = 676;
// The gradient, frame, top light and red strip follow this height and the width above. The fields
// and captions have fixed coordinates and do not move with them.
constexpr int DantePanelHeight = 137;

// Turns a rectangle given in the form's coordinates into the picture's by undoing the placement at
// (4, -1): the name field at (35, 26) lands at (31, 27). Sizes stay as they are, so a label moved
// in the form can be followed here with its own numbers.
QRect panelRect(int formX, int formY, int width, int height)
{
    return QRect(formX - 4, formY + 1, width, height);
}

void recess(QPainter &p, const QRect &r, const QColor &fill)
{
    p.setPen(QPen(QColor(0x0a, 0x0a, 0x0c), 1));
    p.setBrush(fill);
    // The half pixel inset keeps the border inside the rectangle instead of half a pixel outside
    // it.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    // Light on the lower lip: a recess, not a bump.
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    // bottom() of a QRect is its last row, top + height - 1, so this line lies on the rectangle's
    // lowest row of pixels, over the border. For top 27 and height 23 that is row 49. The inset of
    // 3 clears the rounded corners.
    p.drawLine(QPointF(r.left() + 3, r.bottom() + 0.5), QPointF(r.right() - 3, r.bottom() + 0.5));
}

void swatch(QPainter &p, QPoint topLeft, const QColor &color)
{
    p.setPen(QPen(QColor(0x0a, 0x0a, 0x0c), 1));
    // An invalid colour selects the neutral grey, which the legend uses for the free part of a
    // bar.
    p.setBrush(color.isValid() ? color : QColor(0x3a, 0x3c, 0x41));
    p.drawRect(QRectF(topLeft.x() + 0.5, topLeft.y() + 0.5, 6, 6));
}

QImage drawDantePanel()
{
    QImage image = canvas(DantePanelWidth, DantePanelHeight);
    QPainter p(&image);
    smooth(p);
    QLinearGradient face(0, 0, 0, DantePanelHeight);
    face.setColorAt(0, QColor(0x36, 0x37, 0x3c));
    face.setColorAt(0.45, QColor(0x26, 0x27, 0x2b));
    face.setColorAt(1, QColor(0x1a, 0x1b, 0x1e));
    p.setPen(QPen(QColor(0x08, 0x08, 0x09), 1));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, DantePanelWidth - 1, DantePanelHeight - 1), 5, 5);
    p.setPen(QPen(QColor(255, 255, 255, 50), 1));
    p.drawLine(QPointF(6, 1.5), QPointF(DantePanelWidth - 6, 1.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kDanteRed);
    p.drawRect(QRectF(6, DantePanelHeight - 7, DantePanelWidth - 12, 2));

    const QColor valueField(0x16, 0x17, 0x1a);
    // Device name.
    PixelFont::Draw(p, QPoint(33, 17), QStringLiteral("DANTE DEVICE"), kCaptionOnDark);
    recess(p, panelRect(35, 26, 301, 23), valueField);

    // Flows: a bar per direction, the counts below it.
    const struct {
        const char *caption;
        int barY;
    } rows[] = {{"TX", 58}, {"RX", 88}};
    for (const auto &row : rows) {
        // barY is a form coordinate, and adding 1 is the same vertical shift panelRect makes; the
        // caption therefore starts level with its bar.
        PixelFont::Draw(p, QPoint(10, row.barY + 1), QString::fromLatin1(row.caption), kInkOnDark);
        // The recess is one pixel larger than the bar on all sides, so its border stays visible
        // around a full one: (120, 58) becomes (116, 59) in the picture and (115, 58) after
        // growing, at 223 x 12.
        recess(p, panelRect(120, row.barY, 221, 10).adjusted(-1, -1, 1, 1), QColor(0x10, 0x11, 0x13));
    }
    // These repeat colours the bars are painted with elsewhere; a change there has to be made here
    // too, or the legend misleads.
    const QColor unicast(64, 212, 92); // the bars' own colours
    const QColor multicast(251, 215, 16);
    const int legendY = 119;
    // panelRect serves here just to convert the x of a form label, 60 to 56; the zero sizes are
    // not used.
    PixelFont::Draw(p, QPoint(panelRect(60, 0, 0, 0).x(), legendY), QStringLiteral("MAX"), kCaptionOnDark);
    swatch(p, QPoint(162, legendY), unicast);
    PixelFont::Draw(p, QPoint(171, legendY), QStringLiteral("UNICAST"), kCaptionOnDark);
    swatch(p, QPoint(252, legendY), multicast);
    PixelFont::Draw(p, QPoint(261, legendY), QStringLiteral("MULTICAST"), kCaptionOnDark);
    swatch(p, QPoint(316, legendY), QColor());
    PixelFont::Draw(p, QPoint(325, legendY), QStringLiteral("FREE"), kCaptionOnDark);

    p.setPen(QPen(QColor(0x0c, 0x0c, 0x0e), 1));
    // A dark line with a faint light one directly right of it reads as a groove between the two
    // halves.
    p.drawLine(QPointF(352.5, 14), QPointF(352.5, 124));
    p.setPen(QPen(QColor(255, 255, 255, 24), 1));
    p.drawLine(QPointF(353.5, 14), QPointF(353.5, 124));

    // Audio format, clock and mute.
    PixelFont::Draw(p, QPoint(358, 17), QStringLiteral("AUDIO"), kCaptionOnDark);
    recess(p, panelRect(360, 40, 141, 16), valueField);
    recess(p, panelRect(505, 40, 80, 16), valueField);
    // Two pixels larger each way than the 56 x 25 picture of drawMute, which leaves room for the
    // border around it.
    recess(p, panelRect(589, 21, 58, 27), QColor(0x10, 0x11, 0x13));

    // Statistics of the interface the switch port sees.
    centredText(p, QPoint(panelRect(389, 0, 0, 0).x() + 37, 69), QStringLiteral("UTILIZATION"), kCaptionOnDark);
    centredText(p, QPoint(panelRect(470, 0, 0, 0).x() + 37, 69), QStringLiteral("ERRORS"), kCaptionOnDark);
    PixelFont::Draw(p, QPoint(360, 83), QStringLiteral("TX"), kInkOnDark);
    PixelFont::Draw(p, QPoint(360, 99), QStringLiteral("RX"), kInkOnDark);
    recess(p, panelRect(389, 78, 75, 15), valueField);
    recess(p, panelRect(389, 94, 75, 15), valueField);
    recess(p, panelRect(470, 77, 75, 15), valueField);
    recess(p, panelRect(470, 94, 75, 15), valueField);
    return image;
}

void drawPadlock(QPainter &p, QPointF topLeft, bool locked, const QColor &color)
{
    p.save();
    // The shapes below are given from the lock's own corner; the restore at the end takes the
    // shift back.
    p.translate(topLeft);
    p.setPen(stroke(color, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    // Locked, the shackle is an arch with both legs in the body, at x = 2 and 8. Unlocked, it
    // keeps the leg at 8 and swings over to the right, where the free end stops at y = 4.5, above
    // the body's top at 5.5.
    if (locked) {
        shackle.moveTo(2, 6);
        shackle.lineTo(2, 3.8);
        shackle.arcTo(QRectF(2, 0.8, 6, 6), 180, -180);
        shackle.lineTo(8, 6);
    } else {
        shackle.moveTo(8, 6);
        shackle.lineTo(8, 3.8);
        shackle.arcTo(QRectF(8, 0.8, 6, 6), 180, -180);
        shackle.lineTo(14, 4.5);
    }
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The body is painted after the shackle and covers the lower ends of its legs.
    p.drawRoundedRect(QRectF(0.5, 5.5, 9, 7), 1.2, 1.2);
    p.restore();
}

QImage drawLockState(bool locked)
{
    QImage image = canvas(111, 13);
    QPainter p(&image);
    smooth(p);
    const QColor color = locked ? QColor(0x4c, 0xd9, 0x64) : QColor(0xff, 0xa3, 0x1a);
    drawPadlock(p, QPointF(1, 0), locked, color);
    // The open shackle reaches to about x = 15 in the picture, the closed lock to 10.5, so the
    // text for the open one starts 4 further right.
    PixelFont::Draw(p, QPoint(locked ? 15 : 19, 3),
                    locked ? QStringLiteral("CLOCK LOCKED") : QStringLiteral("CLOCK UNLOCKED"), color);
    return image;
}

QImage drawMute(bool on)
{
    QImage image = canvas(56, 25);
    QPainter p(&image);
    smooth(p);
    QLinearGradient fill(0, 0, 0, 25);
    fill.setColorAt(0, on ? QColor(0x7a, 0x1a, 0x1e) : QColor(0x33, 0x35, 0x3a));
    fill.setColorAt(1, on ? QColor(0x52, 0x10, 0x13) : QColor(0x24, 0x26, 0x2a));
    p.setPen(QPen(on ? QColor(0xf0, 0x4a, 0x4a) : QColor(0x55, 0x5a, 0x61), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 55, 24), 4, 4);
    const QPointF lamp(12, 12.5);
    // The glow belongs to the lit state alone and goes under the lamp, whose disc is then drawn at
    // the same place and size in both states, so nothing jumps when the pictures are swapped.
    if (on) {
        QRadialGradient glow(lamp, 7);
        glow.setColorAt(0, QColor(0xff, 0x6a, 0x5a, 220));
        glow.setColorAt(1, QColor(0xff, 0x3a, 0x2a, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(lamp, 7, 7);
    }
    p.setPen(QPen(QColor(0, 0, 0, 150), 1));
    p.setBrush(on ? QColor(0xff, 0x4d, 0x3d) : QColor(0x4a, 0x4e, 0x55));
    p.drawEllipse(lamp, 3.6, 3.6);
    PixelFont::Draw(p, QPoint(21, 9), QStringLiteral("MUTE"), on ? QColor(0xff, 0xff, 0xff) : QColor(0x7a, 0x80, 0x88));
    return image;
}

enum class ButtonState { Normal, Hover, Down };

QImage drawClearButton(ButtonState state)
{
    QImage image = canvas(54, 25);
    QPainter p(&image);
    smooth(p);
    QLinearGradient fill(0, 0, 0, 25);
    // The dark border holds for the normal and the pressed button; hovering replaces it with the
    // accent.
    QColor border(0x1c, 0x1d, 0x20);
    switch (state) {
    case ButtonState::Normal:
        fill.setColorAt(0, QColor(0x66, 0x6a, 0x71));
        fill.setColorAt(1, QColor(0x45, 0x48, 0x4e));
        break;
    case ButtonState::Hover:
        fill.setColorAt(0, QColor(0x7c, 0x81, 0x89));
        fill.setColorAt(1, QColor(0x57, 0x5b, 0x62));
        border = kAccentOnDark;
        break;
    // Pressed, the gradient is turned round, dark above and lighter below, and the caption sinks
    // by one pixel. Together they make the button look pushed in.
    case ButtonState::Down:
        fill.setColorAt(0, QColor(0x35, 0x37, 0x3c));
        fill.setColorAt(1, QColor(0x4a, 0x4d, 0x53));
        break;
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 53, 24), 4, 4);
    const int sink = state == ButtonState::Down ? 1 : 0;
    centredText(p, QPoint(27, 12 + sink), QStringLiteral("CLEAR"), QColor(0xff, 0xff, 0xff));
    return image;
}

// An interface socket of the node picture, with what is plugged in or nothing.
void drawInterfaceSocket(QPainter &p, const QColor &fill, const QString &text)
{
    QLinearGradient metal(0, 0, 0, 21);
    metal.setColorAt(0, QColor(0xdd, 0xe1, 0xe5));
    metal.setColorAt(0.5, QColor(0xb9, 0xbe, 0xc4));
    metal.setColorAt(1, QColor(0x93, 0x99, 0xa1));
    p.setPen(QPen(QColor(0x3e, 0x42, 0x48), 1));
    p.setBrush(metal);
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 20), 2.5, 2.5);
    const QRect opening(3, 4, 26, 14);
    // An invalid colour means that nothing is plugged in: the opening stays dark and a text
    // appears in plain grey. A valid one is shaded from lighter to darker and its text gets an
    // outline, so that white remains readable on any link colour.
    if (fill.isValid()) {
        QLinearGradient shade(0, opening.top(), 0, opening.bottom());
        shade.setColorAt(0, fill.lighter(125));
        shade.setColorAt(1, fill.darker(110));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x12, 0x14, 0x17));
    }
    p.drawRect(opening);
    // drawNodeMode asks for a bare socket with an empty text.
    if (text.isEmpty())
        return;
    // QRect::center() rounds down: for columns 3 to 28 and rows 4 to 17 it gives (15, 10), while
    // the middle is at (16, 11). The added point makes up for that.
    const QPoint at = PixelFont::CenteredAt(opening.center() + QPoint(1, 1), text);
    if (fill.isValid())
        PixelFont::DrawOutlined(p, at, text, QColor(0xff, 0xff, 0xff), QColor(0x10, 0x10, 0x12));
    else
        PixelFont::Draw(p, at, text, QColor(0x8a, 0x90, 0x98));
}

QImage drawInterfaceState(const QColor &fill, const QString &text)
{
    // The same 32 x 21 that drawInterfaceSocket fills, so this picture covers the empty socket in
    // the node picture exactly.
    QImage image = canvas(32, 21);
    QPainter p(&image);
    smooth(p);
    drawInterfaceSocket(p, fill, text);
    return image;
}

enum class NodeMode { SinglePort, DaisyChain, Redundant };

// The device with its primary and secondary interface where the form lays their
// state pictures (15, 32 and 75, 32), and what each one is cabled to.
QImage drawNodeMode(NodeMode mode)
{
    QImage image = canvas(122, 96);
    QPainter p(&image);
    smooth(p);
    const char *title = mode == NodeMode::SinglePort ? "SINGLE PORT"
        : mode == NodeMode::DaisyChain             ? "DAISY CHAIN"
                                                   : "REDUNDANT";
    centredText(p, QPoint(61, 5), QString::fromLatin1(title), QColor(0xdd, 0xe0, 0xe4));

    QLinearGradient body(0, 14, 0, 59);
    body.setColorAt(0, QColor(0x3c, 0x3e, 0x43));
    body.setColorAt(1, QColor(0x24, 0x25, 0x29));
    p.setPen(QPen(QColor(0x0c, 0x0c, 0x0e), 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4.5, 14.5, 113, 44), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(kDanteRed);
    p.drawRect(QRectF(9, 54, 104, 2));
    centredText(p, QPoint(31, 24), QStringLiteral("PRI"), kCaptionOnDark);
    centredText(p, QPoint(91, 24), QStringLiteral("SEC"), kCaptionOnDark);
    // The sockets are 32 wide, so their centres fall at x = 31 and 91, the values used for the PRI
    // and SEC captions and for the cables. Moving a socket means moving those as well.
    for (int x : {15, 75}) {
        p.save();
        p.translate(x, 32);
        // Drawn empty in all three modes; the state pictures supply the colour and text.
        drawInterfaceSocket(p, QColor(), QString());
        p.restore();
    }

    const QColor primary(0x3d, 0x9b, 0xf0);
    const QColor secondary(0xf0, 0x8a, 0x24);
    // Draws the line first and then the box, which covers the line's lower cap. The box is 49 wide
    // about x, so the two boxes span 6.5 to 55.5 and 66.5 to 115.5 and never touch. A longer name
    // has to fit that width.
    const auto cable = [&p](double x, const QColor &color, const QString &to) {
        p.setPen(stroke(color, 2.4));
        p.drawLine(QPointF(x, 59), QPointF(x, 76));
        p.setPen(QPen(QColor(0x8a, 0x90, 0x98), 1));
        p.setBrush(QColor(0x44, 0x47, 0x4d));
        p.drawRoundedRect(QRectF(x - 24.5, 76.5, 49, 17), 3, 3);
        centredText(p, QPoint(int(x), 85), to, QColor(0xff, 0xff, 0xff));
    };
    switch (mode) {
    // One cable here: the secondary socket stays in the picture without a line, which is what sets
    // this mode apart from the other two.
    case NodeMode::SinglePort:
        cable(31, primary, QStringLiteral("SWITCH"));
        break;
    case NodeMode::DaisyChain:
        cable(31, primary, QStringLiteral("SWITCH"));
        cable(91, secondary, QStringLiteral("DEVICE"));
        break;
    case NodeMode::Redundant:
        cable(31, primary, QStringLiteral("SW A"));
        cable(91, secondary, QStringLiteral("SW B"));
        break;
    }
    return image;
}

// ---------------------------------------------------------------------------
// The whole-network map window and the batch dialogs.

// On the map window's white button strip, 48 x 21.
QImage drawMapRefresh()
{
    QImage image = canvas(48, 21);
    QPainter p(&image);
    smooth(p);
    // The middle of the 48 x 21 strip. The arc has the same angles as in drawRefresh; radius, pen
    // and arrow are scaled down, and the head's base still overlaps the arc's end, by 1.5.
    const QPointF c(24, 10.5);
    const double r = 7;
    QPainterPath arc;
    arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 80);
    arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 80, 290);
    p.setPen(stroke(kInkOnLight, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    arrowHead(p, onCircle(c, r, 10) + counterClockwise(10) * 4, counterClockwise(10), 5.5, kInkOnLight);
    return image;
}

QImage drawMapPrint()
{
    QImage image = canvas(48, 21);
    QPainter p(&image);
    smooth(p);
    p.setPen(stroke(kInkOnLight, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(18.5, 1.5, 11, 5));                 // paper going in
    p.drawRoundedRect(QRectF(14.5, 6.5, 19, 8), 1.5, 1.5); // body
    // White fill, so the sheet hides the printer's lower edge, which runs across it at y = 14.5.
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawRect(QRectF(18.5, 11.5, 11, 8)); // the printed sheet
    p.setPen(stroke(kInkOnLight, 1));
    p.drawLine(QPointF(20.5, 14.5), QPointF(27.5, 14.5));
    p.drawLine(QPointF(20.5, 17), QPointF(25.5, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccentOnLight);
    p.drawEllipse(QPointF(30.5, 9), 1, 1);
    return image;
}

// A connector as the map draws it: the grey drop from the parent, then the link
// coloured run to the device.
QImage drawLegendLine()
{
    QImage image = canvas(81, 41);
    QPainter p(&image);
    p.fillRect(QRect(8, 0, 2, 30), QColor(200, 200, 200));
    // Drawn second, over the last two rows of the grey drop, so the corner takes the link's
    // colour. The green is the same as the sixth colour of drawLinkSpeedLegend and should stay
    // equal to it.
    p.fillRect(QRect(8, 28, 73, 2), QColor(115, 254, 40));
    return image;
}

// The map's link colours from the fastest to the slowest, beside the legend's
// lines of text.
QImage drawLinkSpeedLegend()
{
    // The order is that of the legend's text lines. The loop below counts to 8 by hand, so adding
    // or removing a colour means changing it, the spacing and perhaps the height.
    const QColor speeds[] = {QColor(27, 65, 233),  QColor(141, 70, 247), QColor(152, 7, 160),
                             QColor(80, 187, 216), QColor(10, 250, 208), QColor(115, 254, 40),
                             QColor(243, 152, 0),  QColor(129, 129, 129)};
    // Eight rows share 100 pixels, 12.5 each, and the cast cuts off the half: the bars start at 4,
    // 16, 29, 41, 54, 66, 79 and 91. The last one ends at row 95.
    QImage image = canvas(20, 100);
    QPainter p(&image);
    for (int i = 0; i < 8; ++i)
        p.fillRect(QRect(2, int(i * 12.5 + 4), 16, 5), speeds[i]);
    return image;
}

// A terminal whose user has chosen no icon: a computer with a dark screen.
QImage drawUndefinedTerminal()
{
    QImage image = canvas(65, 32);
    QPainter p(&image);
    smooth(p);
    p.setPen(QPen(QColor(0x4a, 0x4f, 0x56), 1));
    // A darker casing than that of drawOtherDevice, and a flat dark screen below in place of the
    // blue gradient, tell the two apart at the same shape and size.
    p.setBrush(QColor(0xa9, 0xae, 0xb5));
    p.drawRoundedRect(QRectF(14.5, 1.5, 36, 23), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x3e, 0x44));
    p.drawRect(QRectF(17, 4, 31, 18));
    p.setBrush(QColor(0x8a, 0x90, 0x98));
    p.drawRect(QRectF(30, 24.5, 5, 3.5));
    p.setPen(QPen(QColor(0x4a, 0x4f, 0x56), 1));
    p.setBrush(QColor(0xa9, 0xae, 0xb5));
    p.drawRoundedRect(QRectF(23.5, 27.5, 18, 3), 1.5, 1.5);
    return image;
}

// Beside a notice about failed agents in the batch dialogs.
QImage drawAttention()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    smooth(p);
    QPolygonF triangle;
    triangle << QPointF(16, 2.5) << QPointF(30, 28.5) << QPointF(2, 28.5);
    p.setPen(stroke(QColor(0xa8, 0x74, 0x00), 1.6));
    p.setBrush(QColor(0xf7, 0xc2, 0x1c));
    p.drawPolygon(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x22, 0x00));
    p.drawRoundedRect(QRectF(14.5, 10, 3, 10.5), 1.5, 1.5);
    p.drawEllipse(QPointF(16, 24.2), 1.8, 1.8);
    return image;
}

// A section's disclosure triangle: pointing down, the section is open; the
// settings window turns it to point right for a closed one.
QImage drawSectionArrow()
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    smooth(p);
    QPolygonF triangle;
    triangle << QPointF(3, 5) << QPointF(13, 5) << QPointF(8, 11.5);
    p.setPen(stroke(kAccentOnLight, 1));
    p.setBrush(kAccentOnLight);
    p.drawPolygon(triangle);
    return image;
}

} // namespace

// Draws every picture afresh on each call and keeps none, so a caller that needs them more than
// once should hold on to the list. The names are fixed strings that do not always tell the use:
// "lan_map_whole_map2.png" is a toolbar button. Variants of one picture come from the same
// function with another argument, which keeps their outlines in step.
QList<QPair<QString, QImage>> DrawAll()
{
    using PictureKit::Colors::Speed100M;
    using PictureKit::Colors::Speed1G;
    return {
        {QStringLiteral("logo_korvane.png"), drawLogo()},
        {QStringLiteral("icon_toolbar_device_search.png"), toolbarIcon(glyphDeviceSearch, QStringLiteral("SEARCH"))},
        {QStringLiteral("icon_toolbar_Snapshots.png"), toolbarIcon(glyphSnapshot, QStringLiteral("SNAPSHOT"))},
        {QStringLiteral("icon_toolbar_Notifications.png"), toolbarIcon(glyphNotifications, QStringLiteral("ALERTS"))},
        {QStringLiteral("icon_toolbar_History.png"), toolbarIcon(glyphHistory, QStringLiteral("HISTORY"))},
        {QStringLiteral("lan_map_whole_map2.png"), toolbarIcon(glyphWholeMap, QStringLiteral("MAP"))},
        {QStringLiteral("icon_toolbar_Dante.png"), toolbarIcon(glyphDante, QStringLiteral("DANTE"))},
        {QStringLiteral("icon_refresh.png"), drawRefresh()},
        {QStringLiteral("icon_setting.png"), drawSetting()},
        {QStringLiteral("icon_export.png"), drawExportCsv()},
        {QStringLiteral("fw_update.png"), drawFirmwareUpdate()},
        {QStringLiteral("cfg_import.png"), drawConfigTransfer(true)},
        {QStringLiteral("cfg_export.png"), drawConfigTransfer(false)},
        {QStringLiteral("lan_map_icon_glass.png"), drawSearchGlass()},
        {QStringLiteral("arrow.png"), drawFoldArrow()},
        {QStringLiteral("jqz602_wifi.png"), drawRadioOn()},
        {QStringLiteral("icon_tree_!.png"), drawTreeAlert()},
        {QStringLiteral("icon_tree_info.png"), drawTreeInformation()},
        {QStringLiteral("ptp_leader_primary.png"), drawLeader(QStringLiteral("P"))},
        {QStringLiteral("ptp_leader_secondary.png"), drawLeader(QStringLiteral("S"))},
        {QStringLiteral("others.png"), drawOtherDevice()},
        {QStringLiteral("open_in_browser_14px.png"), drawOpenInBrowser()},
        {QStringLiteral("poe_feeding_stopped.png"), drawPoeStopped()},
        {QStringLiteral("panel_dante.png"), drawDantePanel()},
        {QStringLiteral("panel_dante_icon_locked.png"), drawLockState(true)},
        {QStringLiteral("panel_dante_icon_unlocked.png"), drawLockState(false)},
        {QStringLiteral("panel_dante_ind_mute_on.png"), drawMute(true)},
        {QStringLiteral("panel_dante_ind_mute_off.png"), drawMute(false)},
        {QStringLiteral("panel_dante_btn_clear.png"), drawClearButton(ButtonState::Normal)},
        {QStringLiteral("panel_dante_btn_clear_hover.png"), drawClearButton(ButtonState::Hover)},
        {QStringLiteral("panel_dante_btn_clear_down.png"), drawClearButton(ButtonState::Down)},
        {QStringLiteral("DANTE_port_state_NC.png"), drawInterfaceState(QColor(), QStringLiteral("NC"))},
        {QStringLiteral("DANTE_port_state_100.png"), drawInterfaceState(Speed100M(), QStringLiteral("100"))},
        {QStringLiteral("DANTE_port_state_1G.png"), drawInterfaceState(Speed1G(), QStringLiteral("1G"))},
        {QStringLiteral("Dante_node_SinglePort.png"), drawNodeMode(NodeMode::SinglePort)},
        {QStringLiteral("Dante_node_DaisyChain.png"), drawNodeMode(NodeMode::DaisyChain)},
        {QStringLiteral("Dante_node_Redundant.png"), drawNodeMode(NodeMode::Redundant)},
        {QStringLiteral("icon_refresh_black.png"), drawMapRefresh()},
        {QStringLiteral("whole_map_print.png"), drawMapPrint()},
        {QStringLiteral("legend_line.png"), drawLegendLine()},
        {QStringLiteral("Link_speed.png"), drawLinkSpeedLegend()},
        {QStringLiteral("icon_undefined.png"), drawUndefinedTerminal()},
        {QStringLiteral("attention.png"), drawAttention()},
        {QStringLiteral("acd_menu_open_close_blue.png"), drawSectionArrow()},
    };
}

// Draws the mark anew for each size rather than scaling one picture, so that drawIconAt can adapt
// the nodes and links. The result is a complete .ico file in memory, or an empty array if a size
// could not be encoded; callers have to check for that.
QByteArray DrawProgramIcon()
{
    const int sizes[] = {16, 24, 32, 48, 64, 256};
    // Taken from the array, so a new size needs no other change: the header, the directory and the
    // first offset follow from it.
    const int count = int(sizeof(sizes) / sizeof(sizes[0]));
    QList<QByteArray> pngs;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // PNG stores colours that are not multiplied by alpha, hence the conversion. One failed
        // size gives up the whole icon, because the directory written below must match the images
        // one to one.
        if (!drawIconAt(size).convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
            return QByteArray();
        pngs.append(png);
    }
    // ICONDIR, then one ICONDIRENTRY per image, then the images; all little-endian.
    QByteArray ico;
    // The bytes are put in order before they are appended, so the file comes out the same on a
    // big-endian machine. Both helpers append to ico, so the order of the calls is the layout of
    // the file.
    const auto u16 = [&ico](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        ico.append(reinterpret_cast<const char *>(&le), 2);
    };
    const auto u32 = [&ico](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        ico.append(reinterpret_cast<const char *>(&le), 4);
    };
    u16(0);
    u16(1); // icon, not cursor
    u16(quint16(count));
    // The first image starts right behind the directory: 6 bytes of header and 16 per entry, 6 +
    // 16 * 6 = 102 for six sizes. The entries written in the loop must therefore come to exactly
    // 16 bytes each: four single bytes, two of 2 and two of 4.
    quint32 offset = quint32(6 + 16 * count);
    for (int i = 0; i < count; ++i) {
        ico.append(char(sizes[i] >= 256 ? 0 : sizes[i])); // 0 stands for 256
        ico.append(char(sizes[i] >= 256 ? 0 : sizes[i]));
        ico.append(char(0)); // no palette
        ico.append(char(0));
        u16(1);  // planes
        u16(32); // bits per pixel
        u32(quint32(pngs.at(i).size()));
        u32(offset);
        // The images lie one behind another without padding, so the next one starts where this one
        // ends.
        offset += quint32(pngs.at(i).size());
    }
    // Same order as the entries, or the offsets would point at the wrong images.
    for (const QByteArray &png : pngs)
        ico.append(png);
    return ico;
}

} // namespace WindowPictures
