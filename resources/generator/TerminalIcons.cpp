#include "TerminalIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace TerminalIcons {

namespace {

// The kind cell of the device list shows a tree-sized picture.
constexpr int kWidth = 65;
constexpr int kHeight = 32;

// The list's rows are dark grey: light bodies with a dark outline read on them,
// and on the red and blue row colours too.
const QColor kOutline(0x3c, 0x41, 0x48);
const QColor kBody(0xd8, 0xdc, 0xe1);
const QColor kBodyShade(0xb4, 0xb9, 0xbf);
const QColor kDark(0x2a, 0x2d, 0x33);
const QColor kScreenTop(0x4a, 0x9c, 0xe4);
const QColor kScreenBottom(0x1d, 0x4f, 0x8f);
const QColor kLed(0x4c, 0xd9, 0x64);

QImage canvas()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void body(QPainter &p, const QRectF &rect, double radius, const QColor &fill = kBody)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(fill);
    p.drawRoundedRect(rect, radius, radius);
}

void screen(QPainter &p, const QRectF &rect)
{
    QLinearGradient glass(0, rect.top(), 0, rect.bottom());
    glass.setColorAt(0, kScreenTop);
    glass.setColorAt(1, kScreenBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRect(rect);
}

// A small network box with an Ethernet socket and a link light: any terminal.
QImage drawDefault()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    body(p, QRectF(12.5, 8.5, 40, 17), 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kBodyShade);
    p.drawRect(QRectF(13, 21, 39, 4));
    // The socket: a dark opening with its latch notch.
    p.setBrush(kDark);
    QPainterPath socket;
    socket.addRect(QRectF(17, 12, 11, 8));
    socket.addRect(QRectF(20, 20, 5, 2));
    p.drawPath(socket.simplified());
    p.setBrush(kLed);
    p.drawEllipse(QPointF(46, 14), 1.8, 1.8);
    p.setBrush(QColor(0xf2, 0xb1, 0x34));
    p.drawEllipse(QPointF(46, 19), 1.8, 1.8);
    return image;
}

// A desktop computer: a monitor on its stand.
QImage drawComputer()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    body(p, QRectF(15.5, 2.5, 34, 21), 2.5);
    screen(p, QRectF(18, 5, 29, 16));
    p.setBrush(kBodyShade);
    p.drawRect(QRectF(30, 23.5, 5, 4));
    body(p, QRectF(24.5, 27.5, 16, 2.5), 1.2);
    return image;
}

// A loudspeaker cabinet with a woofer and a tweeter.
QImage drawSpeaker()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    body(p, QRectF(22.5, 1.5, 20, 29), 2, kDark.lighter(160));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kBodyShade);
    p.drawEllipse(QPointF(32.5, 8), 3.5, 3.5);
    p.setBrush(kBody);
    p.drawEllipse(QPointF(32.5, 20.5), 7.5, 7.5);
    p.setBrush(kDark);
    p.drawEllipse(QPointF(32.5, 20.5), 2.5, 2.5);
    return image;
}

// A mixing desk: a sloped surface with faders and knobs.
QImage drawMixer()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPolygonF desk;
    desk << QPointF(10.5, 27.5) << QPointF(54.5, 27.5) << QPointF(50.5, 5.5) << QPointF(14.5, 5.5);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kDark.lighter(170));
    p.drawPolygon(desk);
    const double faderTops[] = {17, 21, 15, 19, 22, 16};
    for (int i = 0; i < 6; ++i) {
        const double x = 18 + i * 6;
        p.setPen(QPen(kDark, 1));
        p.drawLine(QPointF(x, 14), QPointF(x, 25));
        p.setPen(Qt::NoPen);
        p.setBrush(kBody);
        p.drawRect(QRectF(x - 2, faderTops[i], 4, 2.5));
        p.setBrush(i % 2 ? QColor(0xf2, 0xb1, 0x34) : kLed);
        p.drawEllipse(QPointF(x, 9.5), 1.7, 1.7);
    }
    return image;
}

// A network camera: a dome under its mount.
QImage drawCamera()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    body(p, QRectF(18.5, 3.5, 28, 6), 1.5);
    QPainterPath dome;
    dome.moveTo(20.5, 10.5);
    dome.arcTo(QRectF(20.5, -3.5, 24, 28), 180, 180);
    dome.closeSubpath();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kDark.lighter(150));
    p.drawPath(dome);
    p.setBrush(kDark);
    p.drawEllipse(QPointF(32.5, 17), 4.5, 4.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kScreenTop);
    p.drawEllipse(QPointF(32.5, 17), 2.2, 2.2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(31.4, 15.9), 0.9, 0.9);
    return image;
}

// A printer with a sheet coming out.
QImage drawPrinter()
{
    QImage image = canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    body(p, QRectF(22.5, 2.5, 20, 9), 1, Qt::white);
    body(p, QRectF(14.5, 9.5, 36, 14), 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kLed);
    p.drawEllipse(QPointF(45.5, 13.5), 1.6, 1.6);
    body(p, QRectF(21.5, 19.5, 22, 10), 0.5, Qt::white);
    p.setPen(QPen(kBodyShade, 1));
    p.drawLine(QPointF(25, 24), QPointF(40, 24));
    p.drawLine(QPointF(25, 26.5), QPointF(36, 26.5));
    return image;
}

} // namespace

QList<QPair<QString, QImage>> DrawAll()
{
    return {
        {QStringLiteral("A00_default.png"), drawDefault()},
        {QStringLiteral("A01_computer.png"), drawComputer()},
        {QStringLiteral("A02_speaker.png"), drawSpeaker()},
        {QStringLiteral("A03_mixer.png"), drawMixer()},
        {QStringLiteral("A04_camera.png"), drawCamera()},
        {QStringLiteral("A05_printer.png"), drawPrinter()},
    };
}

} // namespace TerminalIcons
