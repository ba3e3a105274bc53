/*
 * Paints the front-panel pictures and the device tree icons with QPainter, from a panel layout
 * instead of image files. A layout's slotKinds string has one character per slot, and row i of its
 * positions belongs to character i; the helpers sort those characters into ports, fibre sides,
 * radios and the stack number. DrawPanel picks a colour scheme from the model label, then paints
 * housing, nameplate, sockets and captions in that order, as each layer covers the one before. The
 * tree icons use the same colours but a much simplified port pattern on a fixed drawing grid. No
 * state is kept between calls apart from one compiled pattern.
 */
#include "PanelPictures.h"

#include "PictureKit.h"
#include "PixelFont.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QVector>

using PictureKit::Fill;
using PictureKit::Socket;

namespace PanelPictures {

namespace {

// The look of a device's housing.
struct Finish {
    // The three face colours run as a gradient from the top edge to the bottom; the rack ears are
    // shaded from darker tones of the last two.
    QColor top;
    QColor middle;
    QColor bottom;
    QColor border;
    QColor label;  // model name
    QColor text;   // port numbers and captions
    QColor accent; // stripe along the bottom edge; invalid: none
    // Corner radius in pixels, which also shortens the highlight along the upper edge.
    double radius;
    bool rackEars;
};

// The label prefix alone decides this, and much follows from it: the finish, the nameplate, the
// "LAN" captions and the shape of the tree icon. A label with any other prefix is drawn as a
// switch.
bool isAccessPoint(const stPanelLayout &l)
{
    return QString::fromLatin1(l.label).startsWith(QLatin1String("JQZ"));
}

// Matches "PoE" anywhere in the label, or a digit directly followed by "P-", as in "28P-4"; the
// match is case-sensitive. The pattern is static so that it is compiled once.
bool hasPoe(const stPanelLayout &l)
{
    static const QRegularExpression poeModel(QStringLiteral("PoE|\\dP-"));
    return poeModel.match(QString::fromLatin1(l.label)).hasMatch();
}

// The label prefixes are tested in order, and a label that fits none gets the last scheme. An
// invalid accent colour means that no stripe is drawn.
Finish finishOf(const stPanelLayout &l, int pictureIndex)
{
    const QString label = QString::fromLatin1(l.label);
    // Rack ears depend on the width alone: a panel of 540 pixels has them, one of 539 does not,
    // and an access point never does.
    const bool wide = l.width >= 540;
    if (label.startsWith(QLatin1String("QVZ"))) {
        // The Dante-oriented family: black with the red stripe of its series.
        return {QColor(0x34, 0x35, 0x39), QColor(0x24, 0x25, 0x28), QColor(0x18, 0x19, 0x1b),
                QColor(0x08, 0x08, 0x09), QColor(0xf2, 0xf3, 0xf4), QColor(0xb8, 0xbc, 0xc2),
                QColor(0xd3, 0x26, 0x2e), 4, wide};
    }
    if (isAccessPoint(l)) {
        // Only the second picture of a layout with the dark variant is dark; for other variants
        // the housing is the same in both pictures.
        if (pictureIndex == 1 && l.secondPicture == PANEL_VARIANT_DARK)
            return {QColor(0x44, 0x46, 0x4b), QColor(0x2f, 0x31, 0x35), QColor(0x22, 0x23, 0x26),
                    QColor(0x0c, 0x0c, 0x0e), QColor(0xee, 0xf0, 0xf2), QColor(0xb4, 0xb9, 0xbf),
                    QColor(), 14, false};
        return {QColor(0xfd, 0xfd, 0xfe), QColor(0xf1, 0xf2, 0xf4), QColor(0xdc, 0xdf, 0xe3),
                QColor(0x9c, 0xa2, 0xa9), QColor(0x3c, 0x42, 0x4a), QColor(0x5c, 0x63, 0x6c),
                QColor(), 14, false};
    }
    if (label.startsWith(QLatin1String("JXQ46")) || label.startsWith(QLatin1String("ZQJ46"))) {
        // The smart-switch series: blue-grey steel.
        return {QColor(0x66, 0x71, 0x80), QColor(0x4d, 0x57, 0x65), QColor(0x3b, 0x43, 0x4e),
                QColor(0x1d, 0x22, 0x28), QColor(0xf0, 0xf3, 0xf6), QColor(0xc4, 0xcb, 0xd4),
                QColor(), 4, wide};
    }
    // The intelligent L2 series: graphite.
    return {QColor(0x55, 0x59, 0x60), QColor(0x3d, 0x40, 0x46), QColor(0x2c, 0x2e, 0x33),
            QColor(0x14, 0x15, 0x17), QColor(0xee, 0xf0, 0xf2), QColor(0xbd, 0xc2, 0xc8),
            QColor(0x3b, 0x8e, 0xd8), 4, wide};
}

// In pixels. The nameplate, the accent stripe and the caption area are all moved inwards by this,
// which keeps them off the ears.
constexpr int EarWidth = 14;

// Turned slots are drawn upside down and prefer their caption below. A new turned kind has to be
// added both here and in socketOf.
bool isTurned(char slot)
{
    return slot == PANEL_SLOT_RJ45_TURNED || slot == PANEL_SLOT_MINI_RJ45_TURNED
        || slot == PANEL_SLOT_SFP_TURNED || slot == PANEL_SLOT_COMBO_SFP_TURNED;
}

// The fibre side shares its number with a copper port, so isPort leaves it out and it does not
// raise the port count.
bool isFibreSide(char slot)
{
    return slot == PANEL_SLOT_COMBO_SFP || slot == PANEL_SLOT_COMBO_SFP_TURNED;
}

bool isRadio(char slot)
{
    return slot == PANEL_SLOT_RADIO_24GHZ || slot == PANEL_SLOT_RADIO_5GHZ
        || slot == PANEL_SLOT_RADIO_THIRD;
}

// Defined by exclusion: a character that no test recognises counts as a port, gets a number and,
// through the default of socketOf, an RJ45 socket. A new kind that is not a port has to be
// excluded here.
bool isPort(char slot)
{
    return !isFibreSide(slot) && !isRadio(slot) && slot != PANEL_SLOT_STACK_NUMBER;
}

Socket socketOf(char slot)
{
    switch (slot) {
    case PANEL_SLOT_MINI_RJ45:
    case PANEL_SLOT_MINI_RJ45_TURNED:
        return Socket::MiniRj45;
    case PANEL_SLOT_SFP:
    case PANEL_SLOT_SFP_TURNED:
    case PANEL_SLOT_COMBO_SFP:
    case PANEL_SLOT_COMBO_SFP_TURNED:
        return Socket::Sfp;
    case PANEL_SLOT_MINI_SFP:
        return Socket::MiniSfp;
    case PANEL_SLOT_QSFP:
        return Socket::Qsfp;
    default:
        return Socket::Rj45;
    }
}

// `row` has to be below the length of slotKinds, because it indexes both that string and the
// position table.
QRect slotRect(const stPanelLayout &l, int row)
{
    const char slot = l.slotKinds[row];
    const QSize size = PortPositions::GetSlotSize(slot);
    // The panel lays a port's icon 5 pixels above its table position (the stack
    // number and the radio indicators at it): the socket goes under the icon.
    const int lift = (isPort(slot) || isFibreSide(slot)) ? PortPositions::PortIconLift : 0;
    return QRect(QPoint(l.positions[row][0], l.positions[row][1] - lift), size);
}

void drawHousing(QPainter &p, const stPanelLayout &l, const Finish &f)
{
    // The half-pixel offset puts the one-pixel border on pixel centres, so antialiasing does not
    // smear it over two rows.
    const QRectF outer(0.5, 0.5, l.width - 1, l.height - 1);
    QLinearGradient face(0, 0, 0, l.height);
    face.setColorAt(0, f.top);
    face.setColorAt(0.45, f.middle);
    face.setColorAt(1, f.bottom);
    p.setPen(QPen(f.border, 1));
    p.setBrush(face);
    p.drawRoundedRect(outer, f.radius, f.radius);
    // Light catching the upper edge.
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(QPointF(f.radius + 1, 1.5), QPointF(l.width - f.radius - 1, 1.5));

    const int inner = f.rackEars ? EarWidth : 0;
    if (f.accent.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(f.accent);
        // On a 600-pixel panel with ears the stripe starts at 16 and is 600 - 28 - 4 = 568 wide,
        // so it ends 16 pixels from the right edge.
        p.drawRect(QRectF(inner + 2, l.height - 6, l.width - 2 * inner - 4, 2));
    }
    if (!f.rackEars)
        return;
    // The ears come after the face because they cover its rounded corners.
    for (int side = 0; side < 2; ++side) {
        const double x = side == 0 ? 1 : l.width - EarWidth - 1;
        QLinearGradient ear(0, 0, 0, l.height);
        ear.setColorAt(0, f.middle.darker(112));
        ear.setColorAt(1, f.bottom.darker(125));
        p.setPen(Qt::NoPen);
        p.setBrush(ear);
        p.drawRect(QRectF(x, 1, EarWidth, l.height - 2));
        p.setPen(QPen(f.border, 1));
        // The seam lies on the inner side of each ear: right of the left one and left of the right
        // one.
        const double seam = side == 0 ? x + EarWidth + 0.5 : x - 0.5;
        p.drawLine(QPointF(seam, 1), QPointF(seam, l.height - 1));
        // Two rack screws per ear.
        for (double fy : {0.28, 0.72}) {
            const QPointF c(x + EarWidth / 2.0, l.height * fy);
            // The gradient's centre sits one pixel up and left of the screw, which makes the head
            // look lit from there.
            QRadialGradient head(c - QPointF(1, 1), 4);
            head.setColorAt(0, QColor(0xe6, 0xe9, 0xec));
            head.setColorAt(1, QColor(0x8a, 0x90, 0x97));
            p.setPen(QPen(QColor(0x22, 0x24, 0x27), 1));
            p.setBrush(head);
            p.drawEllipse(c, 3.5, 3.5);
            p.setPen(QPen(QColor(0x3a, 0x3d, 0x42), 1));
            p.drawLine(c - QPointF(2, 0), c + QPointF(2, 0));
        }
    }
}

// An unlit lamp gets a fixed grey and ignores `color`, so callers may pass an empty one.
void drawLed(QPainter &p, QPointF center, const QColor &color, bool lit)
{
    if (lit) {
        QRadialGradient glow(center, 4.5);
        glow.setColorAt(0, color.lighter(150));
        glow.setColorAt(0.5, color);
        // The outer stop keeps the lamp's hue with alpha 0, so the halo fades out instead of
        // ending in a dark ring.
        glow.setColorAt(1, QColor(color.red(), color.green(), color.blue(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(center, 4.5, 4.5);
    }
    p.setPen(QPen(QColor(0, 0, 0, 140), 1));
    p.setBrush(lit ? color.lighter(115) : QColor(0x45, 0x4a, 0x50));
    p.drawEllipse(center, 2.2, 2.2);
}

// Model name, power lamp and the PoE mark at the left end.
void drawNameplate(QPainter &p, const stPanelLayout &l, const Finish &f)
{
    // Gives 24 with ears and 10 without.
    const int x0 = (f.rackEars ? EarWidth : 0) + 10;
    PixelFont::Draw(p, QPoint(x0, 10), QString::fromLatin1(l.label), f.label);
    if (isAccessPoint(l)) {
        drawLed(p, QPointF(x0 + 3, 29.5), QColor(0x3c, 0x9c, 0xf0), true);
        PixelFont::Draw(p, QPoint(x0 + 10, 26), QStringLiteral("STATUS"), f.text);
        // An access point has neither the "PWR" caption nor the PoE mark, so it is done here.
        return;
    }
    drawLed(p, QPointF(x0 + 3, 29.5), QColor(0x3d, 0xd6, 0x5c), true);
    PixelFont::Draw(p, QPoint(x0 + 10, 26), QStringLiteral("PWR"), f.text);
    if (hasPoe(l)) {
        const QString poe = QStringLiteral("PoE");
        // The 6 extra pixels are a margin of 3 on each side, matching the offset at which the text
        // is drawn below.
        const QRect badge(x0, 40, PixelFont::TextWidth(poe) + 6, 11);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe8, 0x7e, 0x22));
        p.drawRoundedRect(QRectF(badge), 2, 2);
        p.setRenderHint(QPainter::Antialiasing, false);
        PixelFont::Draw(p, badge.topLeft() + QPoint(3, 2), poe, QColor(0xff, 0xff, 0xff));
    }
}

// Draws a ring around an unlit lamp with the band's name to its right. Antialiasing is on for the
// round parts only and is left off for what DrawPanel paints next.
void drawRadio(QPainter &p, const QRect &r, const QString &band, const Finish &f)
{
    const QPointF led(r.left() + 8.5, r.center().y() + 0.5);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(f.text, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(led, 5.5, 5.5);
    drawLed(p, led, QColor(), false);
    p.setRenderHint(QPainter::Antialiasing, false);
    PixelFont::Draw(p, QPoint(r.left() + 18, r.center().y() - 3), band, f.text);
}

// Numbers the ports as the panel's own print does, above a socket that faces up
// and below one that faces down, wherever that leaves the print clear of the
// other sockets.
void drawCaptions(QPainter &p, const stPanelLayout &l, const Finish &f, const QStringList &captions)
{
    const int rows = int(qstrlen(l.slotKinds));
    // Starts with all the sockets, each grown by a pixel, and gains every caption as it is placed.
    // All sockets have to be in before the first caption, or a number could land on a socket of a
    // later row.
    QVector<QRect> taken;
    for (int i = 0; i < rows; ++i)
        taken.append(slotRect(l, i).adjusted(-1, -1, 1, 1));
    const int left = (f.rackEars ? EarWidth : 0) + 2;
    // With ears `left` is 16, so captions have 32 pixels less than the panel's width.
    const QRect room(left, 3, l.width - 2 * left, l.height - 7);
    for (int i = 0; i < rows; ++i) {
        const QString text = captions.value(i);
        if (text.isEmpty())
            continue;
        const QRect slot = slotRect(l, i);
        const int w = PixelFont::TextWidth(text);
        // For a slot 20 wide at x 100, center().x() is 109; a text 11 wide then starts at 110 - 5
        // = 105 and covers 105 to 115.
        const int x = slot.center().x() + 1 - w / 2;
        const QRect above(x, slot.top() - 2 - PixelFont::GlyphHeight, w, PixelFont::GlyphHeight);
        // QRect::bottom() is the last row inside the slot, so adding 3 leaves two blank rows, the
        // same gap as above the slot.
        const QRect below(x, slot.bottom() + 3, w, PixelFont::GlyphHeight);
        const QRect tries[2] = {isTurned(l.slotKinds[i]) ? below : above,
                                isTurned(l.slotKinds[i]) ? above : below};
        for (const QRect &at : tries) {
            // The first place that lies inside the room and touches nothing taken wins. If neither
            // does, the caption is left out, so ports earlier in the layout have precedence.
            bool clear = room.contains(at);
            for (const QRect &t : taken)
                clear = clear && !t.intersects(at);
            if (clear) {
                PixelFont::Draw(p, at.topLeft(), text, f.text);
                // The extra pixel on each side keeps neighbouring numbers from running together.
                taken.append(at.adjusted(-1, 0, 1, 0));
                break;
            }
        }
    }
}

// Returns exactly one caption per slot, because drawCaptions looks them up by slot index.
QStringList captionsOf(const stPanelLayout &l)
{
    const QString kinds = QString::fromLatin1(l.slotKinds);
    int ports = 0;
    int fibres = 0;
    // The totals are needed before any caption is made: with 24 ports and 4 fibre sides, the first
    // fibre side gets 24 - 4 + 1 = 21 and the last 24.
    for (QChar c : kinds) {
        ports += isPort(c.toLatin1()) ? 1 : 0;
        fibres += isFibreSide(c.toLatin1()) ? 1 : 0;
    }
    QStringList captions;
    int port = 0;
    int fibre = 0;
    for (QChar c : kinds) {
        const char slot = c.toLatin1();
        if (isPort(slot)) {
            ++port;
            // A single port is plain "LAN"; two become "LAN1" and "LAN2".
            if (isAccessPoint(l))
                captions.append(ports > 1 ? QStringLiteral("LAN%1").arg(port) : QStringLiteral("LAN"));
            else
                captions.append(QString::number(port));
        } else if (isFibreSide(slot)) {
            // The combo ports are the last ones; their fibre sides follow in the same order.
            captions.append(QString::number(ports - fibres + 1 + fibre++));
        } else if (slot == PANEL_SLOT_STACK_NUMBER) {
            captions.append(QStringLiteral("ID"));
        } else {
            // Radios get an empty entry to keep the indexes aligned; drawRadio writes their band
            // instead.
            captions.append(QString());
        }
    }
    return captions;
}

// The third radio is "6G" only in the second picture of a layout with the 6 GHz variant; in other
// cases it is "5G", as is the second radio.
QString radioBand(const stPanelLayout &l, char slot, int pictureIndex)
{
    if (slot == PANEL_SLOT_RADIO_24GHZ)
        return QStringLiteral("2.4G");
    if (slot == PANEL_SLOT_RADIO_THIRD && pictureIndex == 1 && l.secondPicture == PANEL_VARIANT_6GHZ)
        return QStringLiteral("6G");
    return QStringLiteral("5G");
}

} // namespace

// `pictureIndex` 1 asks for the layout's second picture, which can change the housing colours or
// the third radio's band; the sockets stay the same.
QImage DrawPanel(const stPanelLayout &l, int pictureIndex)
{
    QImage image(l.width, l.height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the area outside the rounded corners is never
    // painted, so the fill is what makes it transparent.
    image.fill(Qt::transparent);
    const Finish f = finishOf(l, pictureIndex);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawHousing(p, l, f);
    p.setRenderHint(QPainter::Antialiasing, false);
    drawNameplate(p, l, f);
    const int rows = int(qstrlen(l.slotKinds));
    for (int i = 0; i < rows; ++i) {
        const char slot = l.slotKinds[i];
        const QRect r = slotRect(l, i);
        if (slot == PANEL_SLOT_STACK_NUMBER)
            p.drawImage(r.topLeft(), PictureKit::DrawStackDisplay(-1));
        else if (isRadio(slot))
            drawRadio(p, r, radioBand(l, slot, pictureIndex), f);
        else
            p.drawImage(r.topLeft(), PictureKit::DrawSocket(socketOf(slot), Fill(), isTurned(slot)));
    }
    // Captions come last and work out the slot rectangles again through slotRect, so they agree
    // with the sockets just drawn.
    drawCaptions(p, l, f, captionsOf(l));
    return image;
}

namespace {

// A small box seen from the front and a little from above and the right.
void drawBox(QPainter &p, const QColor &top, const QColor &front, const QColor &side,
             const QColor &edge)
{
    // Lid and right side share the front's upper right corner at (56.5, 10.5) and recede by 6
    // pixels to the right and 6 up. Changing the front's size means moving the points of all three
    // faces.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(edge, 1));
    QPolygonF lid;
    lid << QPointF(1.5, 10.5) << QPointF(56.5, 10.5) << QPointF(62.5, 4.5) << QPointF(7.5, 4.5);
    p.setBrush(top);
    p.drawPolygon(lid);
    QPolygonF right;
    right << QPointF(56.5, 10.5) << QPointF(62.5, 4.5) << QPointF(62.5, 23.5) << QPointF(56.5, 29.5);
    p.setBrush(side);
    p.drawPolygon(right);
    QLinearGradient face(0, 10, 0, 30);
    face.setColorAt(0, front.lighter(115));
    face.setColorAt(1, front.darker(115));
    p.setBrush(face);
    p.drawRect(QRectF(1.5, 10.5, 55, 19));
    p.setRenderHint(QPainter::Antialiasing, false);
}

// The fill is needed because a new QImage is not cleared. The drawing functions use fixed
// coordinates, so they do not follow a change of the icon size.
QImage blankIcon()
{
    QImage image(PortPositions::TreeIconWidth, PortPositions::TreeIconHeight,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Shows the port pattern in simplified form: copper ports from the left, fibre ports against the
// right edge. Only the number of each is used, plus whether the copper ports stand in one row.
void drawSwitchIcon(QPainter &p, const stPanelLayout &l, const Finish &f, bool fibreMarked)
{
    drawBox(p, f.top.lighter(118), f.middle, f.bottom.darker(110), f.border);
    if (f.accent.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(f.accent);
        p.drawRect(QRect(2, 27, 55, 2));
    }
    // Power lamp, then the ports in the front's two rows (one row where the panel has one).
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4c, 0xe0, 0x6a));
    p.drawRect(QRect(4, 13, 2, 2));
    // Only the lengths of these two strings matter. Fibre sides of combo ports, radios and the
    // stack number are skipped, so a combo port counts once, as copper.
    QString copper;
    QString fibre;
    for (const char *s = l.slotKinds; *s; ++s) {
        if (!isPort(*s))
            continue;
        if (socketOf(*s) == Socket::Rj45 || socketOf(*s) == Socket::MiniRj45)
            copper.append(QLatin1Char(*s));
        else
            fibre.append(QLatin1Char(*s));
    }
    // Copper ports are in one row when all of them have the same table height as the first one
    // found.
    bool oneRow = true;
    int rowY = -1;
    for (int i = 0; l.slotKinds[i]; ++i) {
        const Socket socket = socketOf(l.slotKinds[i]);
        if (!isPort(l.slotKinds[i]) || (socket != Socket::Rj45 && socket != Socket::MiniRj45))
            continue;
        if (rowY < 0)
            rowY = l.positions[i][1];
        oneRow = oneRow && l.positions[i][1] == rowY;
    }
    // Five copper ports or fewer are shown in one row even if the panel staggers them.
    oneRow = oneRow || copper.size() <= 5;
    // The front has room for a few columns only: big models show fewer, denser ones.
    const int right = 55;
    // Two fibre ports share a column of 4 pixels. With at most 4 copper ports there is room for 8
    // columns, otherwise for 4.
    const int fibreColumns = qMin((fibre.size() + 1) / 2, copper.size() <= 4 ? 8 : 4);
    const int fibreLeft = right - fibreColumns * 4;
    const int copperRight = fibreColumns ? fibreLeft - 2 : right;
    int copperColumns = oneRow ? copper.size() : (copper.size() + 1) / 2;
    // With 24 copper ports in two rows and 4 fibre ports, copperRight is 45, so 36 pixels hold 12
    // columns at a pitch of 3. With 48 copper ports the pitch would be 1 and is raised to 2, and
    // the next line cuts 24 columns to 18. Without copper ports the fixed 4 avoids a division by
    // zero.
    const int pitch = copperColumns ? qBound(2, (copperRight - 9) / copperColumns, 4) : 4;
    copperColumns = qMin(copperColumns, (copperRight - 9) / pitch);
    // Leaves one pixel between columns; at a pitch of 2 that makes the cell a single pixel wide.
    const int cell = pitch >= 3 ? pitch - 1 : 1;
    p.setBrush(QColor(0xa9, 0xb0, 0xb8));
    for (int c = 0; c < copperColumns; ++c) {
        const int x = 9 + c * pitch;
        if (oneRow) {
            p.drawRect(QRect(x, 17, cell, 4));
        } else {
            p.drawRect(QRect(x, 14, cell, 3));
            p.drawRect(QRect(x, 20, cell, 3));
        }
    }
    p.setBrush(fibreMarked ? QColor(0xf2, 0x9a, 0x38) : QColor(0xee, 0xf0, 0xf2));
    for (int c = 0; c < fibreColumns; ++c) {
        p.drawRect(QRect(fibreLeft + c * 4, 14, 3, 3));
        p.drawRect(QRect(fibreLeft + c * 4, 20, 3, 3));
    }
}

// Labels starting with "JQZ6" or "JQZ8" get a rounded square, other access points an ellipse.
void drawAccessPointIcon(QPainter &p, const stPanelLayout &l, const Finish &f, bool dark)
{
    const QString label = QString::fromLatin1(l.label);
    const bool square = label.startsWith(QLatin1String("JQZ6")) || label.startsWith(QLatin1String("JQZ8"));
    const QColor rim = dark ? QColor(0x10, 0x11, 0x13) : QColor(0x8e, 0x95, 0x9d);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Shadow on the ceiling, the housing's side, then its face.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // The three shapes are painted from back to front. The side lies 4 pixels below the face, so
    // only its lower rim shows, as the housing's thickness.
    const QRectF shadow(7, 9, 54, 21);
    const QRectF side(5, 8, 54, 20);
    const QRectF face(5, 4, 54, 20);
    square ? p.drawRoundedRect(shadow, 6, 6) : p.drawEllipse(shadow);
    p.setPen(QPen(rim, 1));
    // A factor of 100 leaves the colour unchanged; 108 darkens it slightly so that the rim stands
    // out on a light housing.
    p.setBrush(f.bottom.darker(dark ? 100 : 108));
    square ? p.drawRoundedRect(side, 6, 6) : p.drawEllipse(side);
    // Spans the same rows, 4 to 24, as `face`; the two have to move together.
    QLinearGradient shade(0, 4, 0, 24);
    shade.setColorAt(0, f.top);
    shade.setColorAt(1, f.middle);
    p.setBrush(shade);
    square ? p.drawRoundedRect(face, 6, 6) : p.drawEllipse(face);
    // The status lamp in the middle of the face.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0x9c, 0xf0));
    p.drawEllipse(QPointF(32, 14), 2.5, 1.6);
    p.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace

// For access points, icon 1 differs from icon 0 only in the dark variant. For switches, the icon's
// name decides the colour of the fibre ports, while the housing is that of the first picture.
QImage DrawTreeIcon(const stPanelLayout &l, int iconIndex)
{
    QImage image = blankIcon();
    QPainter p(&image);
    if (isAccessPoint(l)) {
        const bool dark = iconIndex == 1 && l.secondPicture == PANEL_VARIANT_DARK;
        drawAccessPointIcon(p, l, finishOf(l, dark ? 1 : 0), dark);
    } else {
        const QString name = QString::fromLatin1(l.treeIcons[iconIndex]);
        // A name containing "MMF" gives orange fibre ports, any other near-white ones.
        drawSwitchIcon(p, l, finishOf(l, 0), name.contains(QLatin1String("MMF")));
    }
    return image;
}

QImage DrawDanteIcon()
{
    QImage image = blankIcon();
    QPainter p(&image);
    drawBox(p, QColor(0x4a, 0x4c, 0x51), QColor(0x2c, 0x2d, 0x31), QColor(0x1d, 0x1e, 0x21),
            QColor(0x0a, 0x0a, 0x0b));
    // A red audio device with a waveform on its front.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd3, 0x26, 0x2e));
    p.drawRect(QRect(2, 11, 6, 18));
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath wave;
    wave.moveTo(12, 20);
    // Offsets from the middle line at y 20, one point every 3.2 pixels. The 13 points run from x
    // 12 to 50.4 and from y 13 to 27, which keeps the wave inside the front drawn by drawBox.
    const double heights[] = {0, -3, 4, -6, 7, -5, 3, -7, 6, -4, 2, -1, 0};
    double x = 12;
    for (double h : heights) {
        wave.lineTo(x, 20 + h);
        x += 3.2;
    }
    p.setPen(QPen(QColor(0xf4, 0xf5, 0xf6), 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    return image;
}

QImage DrawUnknownDeviceIcon()
{
    QImage image = blankIcon();
    QPainter p(&image);
    drawBox(p, QColor(0xc9, 0xcd, 0xd2), QColor(0xa7, 0xad, 0xb4), QColor(0x86, 0x8c, 0x94),
            QColor(0x55, 0x5a, 0x61));
    const QString q = QStringLiteral("?");
    // (29, 20) is the middle of the front face, which spans 1.5 to 56.5 across and 10.5 to 29.5
    // down.
    PixelFont::DrawOutlined(p, PixelFont::CenteredAt(QPoint(29, 20), q), q, QColor(0xff, 0xff, 0xff),
                            QColor(0x55, 0x5a, 0x61));
    return image;
}

} // namespace PanelPictures
