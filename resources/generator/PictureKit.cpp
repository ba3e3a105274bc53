/*
 * Each socket is painted from one small table of coordinates: the metal body goes down first, then
 * the opening in its empty, solid or level form. A turned socket has its finished pixels flipped
 * and its opening rectangle recalculated, and only then does the text go on, centred on that new
 * rectangle. The stack display is painted separately from fixed segment rectangles. All functions
 * are stateless, so equal arguments give equal pictures, and the colour functions only supply
 * values for callers to put into a fill or mark.
 */
#include "PictureKit.h"

#include "PixelFont.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace PictureKit {

namespace {

// Where a socket's parts lie in its upright picture.
struct Geometry {
    QSize size;
    QRect opening; // the dark hole a plug or module goes into
    QRect key;     // RJ45 latch key above the opening; empty for cages
    bool cage;     // metal SFP/QSFP cage rather than a jack
    bool flat;     // the "mini" style of the Dante-oriented models
};

// All coordinates are pixels of the upright picture. Each latch key overlaps its opening by one
// row, for example rows 3 to 7 against an opening starting at row 7 for Rj45, so that the two join
// into one hole.
Geometry geometryOf(Socket socket)
{
    switch (socket) {
    case Socket::Rj45:
        return {QSize(26, 22), QRect(3, 7, 20, 12), QRect(9, 3, 8, 5), false, false};
    case Socket::MiniRj45:
        return {QSize(28, 20), QRect(3, 6, 22, 11), QRect(10, 3, 8, 4), false, true};
    case Socket::Sfp:
        return {QSize(26, 18), QRect(2, 4, 22, 12), QRect(), true, false};
    case Socket::MiniSfp:
        return {QSize(30, 16), QRect(2, 3, 26, 10), QRect(), true, true};
    case Socket::Qsfp:
        return {QSize(36, 18), QRect(2, 4, 32, 12), QRect(), true, false};
    }
    // Only a value outside the enum gets here; it yields an invalid size and null rectangles.
    return {};
}

// Uniting the two rectangles matters: a path fills by the odd-even rule by default, so simply
// adding both would leave their shared row unpainted.
QPainterPath openingPath(const Geometry &g)
{
    QPainterPath path;
    path.addRect(QRectF(g.opening));
    if (!g.key.isEmpty()) {
        QPainterPath key;
        key.addRect(QRectF(g.key));
        path = path.united(key);
    }
    return path.simplified();
}

void drawBody(QPainter &p, const Geometry &g)
{
    // The half-pixel inset centres the one-pixel pen on the outermost pixels. A width of 26 gives
    // edges at 0.5 and 25.5, so the outline covers columns 0 and 25 fully and nothing is cut off.
    const QRectF outer(0.5, 0.5, g.size.width() - 1, g.size.height() - 1);
    QLinearGradient metal(0, 0, 0, g.size.height());
    if (g.flat) {
        metal.setColorAt(0, QColor(0x8f, 0x95, 0x9d));
        metal.setColorAt(1, QColor(0x6a, 0x70, 0x78));
    } else {
        metal.setColorAt(0, QColor(0xdd, 0xe1, 0xe5));
        metal.setColorAt(0.5, QColor(0xb9, 0xbe, 0xc4));
        metal.setColorAt(1, QColor(0x93, 0x99, 0xa1));
    }
    p.setPen(QPen(QColor(0x3e, 0x42, 0x48), 1));
    p.setBrush(metal);
    p.drawRoundedRect(outer, g.cage ? 1.5 : 2.5, g.cage ? 1.5 : 2.5);
    if (g.cage) {
        // The cage's spring latch above the opening.
        const int w = g.size.width() / 4;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf2, 0xf4, 0xf6));
        p.drawRect(QRect((g.size.width() - w) / 2, 1, w, 2));
    }
}

// Paints in layers, each over the last: dark hole, lip lines, then contacts. The caller must have
// antialiasing off, or the one-pixel details could blur.
void drawEmptyOpening(QPainter &p, const Geometry &g, const QPainterPath &hole, bool contacts)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x12, 0x14, 0x17));
    p.drawPath(hole);
    // Shadow under the top lip, light on the bottom lip: reads as a recess.
    p.setBrush(QColor(0, 0, 0));
    p.drawRect(QRect(g.opening.left(), g.opening.top(), g.opening.width(), 1));
    p.setBrush(QColor(0x3a, 0x3f, 0x46));
    // QRect's bottom() is the last row inside the rectangle, so this line stays within the
    // opening.
    p.drawRect(QRect(g.opening.left(), g.opening.bottom(), g.opening.width(), 1));
    if (contacts && !g.cage) {
        // The eight contacts on the side opposite the latch key.
        p.setBrush(QColor(0xc8, 0xa4, 0x4a));
        const int pitch = 2;
        const int span = 8 * pitch - 1;
        // Eight one-pixel contacts with seven gaps span 15 pixels. In the 20-pixel Rj45 opening
        // they start at 3 + (20 - 15) / 2 = 5 and end at column 19, in rows 15 to 17, just above
        // the lip at row 18.
        const int x0 = g.opening.left() + (g.opening.width() - span) / 2;
        for (int i = 0; i < 8; ++i)
            p.drawRect(QRect(x0 + i * pitch, g.opening.bottom() - 3, 1, 3));
    }
}

void drawSolidOpening(QPainter &p, const Geometry &g, const QPainterPath &hole, const Fill &fill)
{
    // The gradient runs over the opening only; a latch key lies above its start and so takes the
    // plain lighter colour.
    QLinearGradient shade(0, g.opening.top(), 0, g.opening.bottom());
    shade.setColorAt(0, fill.color.lighter(125));
    shade.setColorAt(1, fill.color.darker(110));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(hole);
    if (fill.module && g.cage) {
        // Duplex fibre ports of the module face.
        const QPoint c = g.opening.center();
        p.setPen(Qt::NoPen);
        p.setBrush(fill.color.darker(220));
        // The offsets below leave three columns between the ports for either size. For Sfp the
        // centre column is 12, so ports of 5 cover columns 6 to 10 and 14 to 18; the 10-row
        // MiniSfp opening gets ports of 4.
        const int side = g.opening.height() >= 12 ? 5 : 4;
        p.drawRect(QRect(c.x() - side - 1, c.y() - side / 2, side, side));
        p.drawRect(QRect(c.x() + 2, c.y() - side / 2, side, side));
    }
}

void drawLevelOpening(QPainter &p, const Geometry &g, const QPainterPath &hole, const Fill &fill)
{
    // No contacts here: the share printed over the bar must stay readable.
    drawEmptyOpening(p, g, hole, false);
    // Adding 50 rounds to the nearest pixel: of 20 pixels, 37 percent gives 790 / 100 = 7 and 38
    // percent gives 8. The minimum of 2 keeps a bar visible even at 0 percent. The upper end is
    // not limited here, so percent must not exceed 100.
    const int width = qMax(2, (g.opening.width() * fill.percent + 50) / 100);
    // Starting one row down keeps the shadow line visible above the bar. The latch key stays dark,
    // because the bar is a plain rectangle and not the hole's path.
    const QRect bar(g.opening.left(), g.opening.top() + 1, width, g.opening.height() - 1);
    QLinearGradient shade(0, bar.top(), 0, bar.bottom());
    shade.setColorAt(0, fill.color.lighter(130));
    shade.setColorAt(1, fill.color.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRect(bar);
}

} // namespace

QSize SocketSize(Socket socket)
{
    return geometryOf(socket).size;
}

// The turn applies to everything but the mark, so a level bar that grows from the left in the
// upright picture grows from the right in a turned one.
QImage DrawSocket(Socket socket, const Fill &fill, bool turned, const Mark &mark)
{
    const Geometry g = geometryOf(socket);
    QImage image(g.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // This painter lives in its own block because it must have ended before the image it
        // paints on is replaced by the mirrored one.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        drawBody(p, g);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QPainterPath hole = openingPath(g);
        switch (fill.kind) {
        case Fill::Empty:
            drawEmptyOpening(p, g, hole, true);
            break;
        case Fill::Solid:
            drawSolidOpening(p, g, hole, fill);
            break;
        case Fill::Level:
            drawLevelOpening(p, g, hole, fill);
            break;
        }
    }
    QRect opening = g.opening;
    if (turned) {
        image = image.mirrored(true, true); // half a turn, pixel for pixel
        // Mirrors the rectangle to match the pixels. The Rj45 opening in rows 7 to 18 of 22 moves
        // to top 22 - 18 - 1 = 3, now rows 3 to 14; without this the text would be centred on the
        // old place.
        opening = QRect(g.size.width() - opening.right() - 1, g.size.height() - opening.bottom() - 1,
                        opening.width(), opening.height());
    }
    if (!mark.text.isEmpty()) {
        QPainter p(&image);
        // QRect's center() rounds down, and the openings have even widths. The added pixel moves
        // the point just right of the middle line, which is where CenteredAt needs it to centre
        // text of even width exactly.
        const QPoint at = PixelFont::CenteredAt(opening.center() + QPoint(1, 1), mark.text);
        if (mark.outline.isValid())
            PixelFont::DrawOutlined(p, at, mark.text, mark.color, mark.outline);
        else
            PixelFont::Draw(p, at, mark.text, mark.color);
    }
    return image;
}

QSize StackDisplaySize()
{
    return QSize(16, 22);
}

QImage DrawStackDisplay(int digit)
{
    // Segments a to g of a seven-segment digit.
    static const QRect segments[7] = {
        QRect(5, 3, 6, 2),   // a
        QRect(11, 5, 2, 6),  // b
        QRect(11, 12, 2, 6), // c
        QRect(5, 17, 6, 2),  // d
        QRect(3, 12, 2, 6),  // e
        QRect(3, 5, 2, 6),   // f
        QRect(5, 10, 6, 2),  // g
    };
    // Indexed by digit. The order of letters in a string does not matter, since each segment only
    // looks for its own letter.
    static const char *const lit[10] = {"abcdef", "bc", "abged", "abgcd", "fgbc",
                                        "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"};
    QImage image(StackDisplaySize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0x55, 0x5a, 0x61), 1));
    p.setBrush(QColor(0x0c, 0x0d, 0x0f));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 21), 2, 2);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    // A digit outside 0 to 9 gives an empty string, so no segment finds its letter and all are
    // drawn in the dim colour.
    const QString on = digit >= 0 && digit <= 9 ? QString::fromLatin1(lit[digit]) : QString();
    for (int i = 0; i < 7; ++i) {
        // The index maps to a letter, so the order of the rectangles must stay a to g. For digit
        // 1, "bc" lights indexes 1 and 2.
        const bool isLit = on.contains(QLatin1Char(char('a' + i)));
        p.setBrush(isLit ? QColor(0xff, 0xb0, 0x2e) : QColor(0x2b, 0x25, 0x1f));
        p.drawRect(segments[i]);
    }
    return image;
}

namespace Colors {
QColor Speed10M() { return QColor(0xe6, 0xc2, 0x2e); }
QColor Speed100M() { return QColor(0xf0, 0x86, 0x22); }
QColor Speed1G() { return QColor(0x34, 0xb8, 0x4f); }
QColor Speed2_5G() { return QColor(0x17, 0xae, 0xae); }
QColor Speed5G() { return QColor(0x2a, 0x8c, 0xe0); }
QColor Speed10G() { return QColor(0x6a, 0x5a, 0xe6); }
QColor Speed25G() { return QColor(0xb6, 0x4c, 0xd8); }
QColor Speed100G() { return QColor(0xe0, 0x44, 0x96); }
QColor StackLink() { return QColor(0x1f, 0xb8, 0xe0); }
QColor Stopped() { return QColor(0x84, 0x8a, 0x92); }
QColor NoPoe() { return QColor(0x5d, 0x62, 0x69); }
QColor Abnormal() { return QColor(0xdc, 0x2f, 0x2f); }
QColor Warning() { return QColor(0xf4, 0xc4, 0x1f); }
QColor PoeIrregular() { return QColor(0xb8, 0x2e, 0x8e); }

QColor PoeClass(int poeClass)
{
    // IEEE 802.3af classes in green, 802.3at in teal, 802.3bt in blues.
    if (poeClass <= 3)
        return QColor(0x34, 0xa8, 0x48);
    if (poeClass == 4)
        return QColor(0x12, 0x9c, 0x93);
    if (poeClass <= 6)
        return QColor(0x23, 0x7c, 0xd0);
    return QColor(0x55, 0x4f, 0xd2);
}

// Upper limits are inclusive: 30 is still green, 31 yellow, 80 orange and 81 red. The values
// repeat those of Speed1G, Speed10M, Speed100M and Abnormal as separate literals, so changing one
// of those does not change its counterpart here.
QColor BandwidthLevel(int percent)
{
    if (percent <= 30)
        return QColor(0x34, 0xb8, 0x4f);
    if (percent <= 60)
        return QColor(0xe6, 0xc2, 0x2e);
    if (percent <= 80)
        return QColor(0xf0, 0x86, 0x22);
    return QColor(0xdc, 0x2f, 0x2f);
}
} // namespace Colors

} // namespace PictureKit
