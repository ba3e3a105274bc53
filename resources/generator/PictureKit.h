#pragma once
// Drawing of the sockets, port icons and displays that the panel pictures and
// the port-state icons are built from.
//
// A port icon covers its socket on the panel exactly, so both come from the
// same routine: the panel draws the socket empty, an icon draws it filled with
// the port's state. Everything is drawn upright; a turned (face-down) socket is
// the upright picture turned by half a turn, and text on it is put on after the
// turn so it always reads upright.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

namespace PictureKit {

enum class Socket {
    Rj45,
    MiniRj45,
    Sfp,
    MiniSfp,
    Qsfp,
};

QSize SocketSize(Socket socket);

// What fills the opening of a socket.
struct Fill {
    enum Kind {
        Empty, // nothing plugged in: the bare socket of the panel
        Solid, // the whole opening in one state colour
        Level, // a bar from the left, for the bandwidth share
    };
    Kind kind = Empty;
    QColor color;
    int percent = 0;      // Level: share of the opening filled
    bool module = false;  // Solid, fibre sockets: show the module's fibre ports
};

// Text put on a filled socket, upright.
struct Mark {
    QString text;
    QColor color;
    QColor outline; // invalid: no outline
};

// A socket picture of the socket's own size, with a transparent background.
QImage DrawSocket(Socket socket, const Fill &fill, bool turned, const Mark &mark = Mark());

// The stack-number display: a seven-segment digit 0-9, or -1 for all segments dark.
QImage DrawStackDisplay(int digit);
QSize StackDisplaySize();

// Colours shared by the icons and the legend-like parts of the panels.
namespace Colors {
QColor Speed10M();
QColor Speed100M();
QColor Speed1G();
QColor Speed2_5G();
QColor Speed5G();
QColor Speed10G();
QColor Speed25G();
QColor Speed100G();
QColor StackLink();
QColor Stopped();
QColor NoPoe();
QColor Abnormal();
QColor Warning();
QColor PoeIrregular();
QColor PoeClass(int poeClass);
QColor BandwidthLevel(int percent);
} // namespace Colors

} // namespace PictureKit
