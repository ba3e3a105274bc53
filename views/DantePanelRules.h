#pragma once
// The rules of the Dante panel as free functions: the texts of the sample rate, bit
// depth, latency, pull-up or pull-down, interface utilisation and free flows, the
// pictures of the lock, mute, clear button and interfaces, and the extents of the
// flow bar's two parts. The main window's panel members only put their results on
// the labels.
//
// A Dante record marks a value the device did not report with all bits set
// (kQvzDanteNoReport), the latency with 0.

#include "catalog/CDanteInfo.h"

#include <QRect>
#include <QString>

constexpr quint32 kQvzDanteNoReport = 0xFFFFFFFFu;

// "%1kHz  " with the whole kilohertz (44100 Hz gives 44), "----  " without a report.
QString QvzDanteSampleRateText(quint32 frequency);
// "%1bit  ", "----  " without a report.
QString QvzDanteBitDepthText(quint32 bitDepth);
// "%1us", "----  " for 0 (no report).
QString QvzDanteLatencyText(quint32 latency);
// The three above joined: what "labelDanteData" shows.
QString QvzDanteDataText(quint32 frequency, quint32 bitDepth, quint32 latency);
// What "labelDanteData" shows on an emptied panel: "0kHz  0bit  0us".
QString QvzDanteEmptyDataText();

// "NONE", "+4.1667%", "+0.1%", "-0.1%" or "-4.0%" for 0 to 4; "----" for no report
// and for any value a device should not send.
QString QvzDantePullUpDownText(quint32 status);

// The utilisation of an interface given in bytes per second: "---" without a report,
// else the bits per second (counted in 32 bits, as the device's figure is) in whole
// "%1Mbps" from 2^20 bits on, else in whole "%1Kbps".
QString QvzDanteUtilizationText(quint32 bytesPerSecond);
// What the utilisation labels show on an emptied panel: "0Kbps".
QString QvzDanteEmptyUtilizationText();

// The free flows: maximum less unicast and multicast, 0 when those two together
// exceed the maximum (a device reporting more flows in use than it has).
quint32 QvzDanteFreeFlows(quint32 max, quint32 unicast, quint32 multicast);

// Pictures of the clock lock and the mute indicator.
QString QvzDanteLockPicture(bool locked);
QString QvzDanteMutePicture(bool muted);

// The clear button's pictures.
enum class EQvzDanteClearButton { Normal, Hover, Down };
QString QvzDanteClearButtonPicture(EQvzDanteClearButton state);

// What the three interface labels show. A label that is not shown is hidden and
// keeps its picture; a shown one gets `picture` (possibly empty: a link speed
// without a picture of its own).
struct StQvzDanteInterfaces {
    bool primaryShown = false;
    QString primary;
    bool secondaryShown = false;
    QString secondary;
    bool modeShown = false;
    // Set when the mode label's picture is replaced (by `mode`, empty for an
    // unknown redundancy mode); false when both interfaces are unreported.
    bool modeSet = false;
    QString mode;
};
// From the record's link statuses (0 no report, 1 up, 2 down), speeds and
// redundancy mode: a link that is down still shows its speed.
StQvzDanteInterfaces QvzDanteInterfaces(const CDanteInfo &info);
// The link-speed picture of an interface: 100 and 1000 Mbit/s have one, every
// other speed an empty picture.
QString QvzDanteLinkSpeedPicture(quint32 speed);

// The two drawn parts of a flow bar `width` × `height` pixels: unicast from the left
// edge, multicast right after it, each as wide as its share of the maximum (cut to
// whole pixels); an empty rectangle for a part not drawn. With max 0 nothing is
// drawn. A part running past the right edge reaches one pixel beyond it (the
// painter clips it there).
struct StQvzFlowBarParts {
    QRect unicast;
    QRect multicast;
};
StQvzFlowBarParts QvzFlowBarParts(int width, int height, quint32 max, quint32 unicast, quint32 multicast);
