/*
 * Turns the raw figures of a Dante record into label texts, picture paths and bar rectangles. The
 * functions keep no state and need no order of calls; each result depends on the arguments alone.
 * Where all bits set mean "not reported", the text functions test for that before calculating,
 * because the marker would otherwise pass as a very large number. Picture paths are built by one
 * helper that adds the resource prefix, and an empty string stands for no picture.
 */
#include "DantePanelRules.h"

#include <algorithm>

namespace {

const char kResources[] = ":/QVZmonitor/Resources/";

QString Picture(const char *name)
{
    return QLatin1String(kResources) + QLatin1String(name);
}

// The trailing blanks match those after a reported rate or depth, so the fields stay apart when
// QvzDanteDataText joins them.
constexpr char kNotReported[] = "----  ";

} // namespace

QString QvzDanteSampleRateText(quint32 frequency)
{
    if (frequency == kQvzDanteNoReport)
        return QLatin1String(kNotReported);
    // The marker is the one value held back: 0 counts as reported and shows as "0kHz".
    return QStringLiteral("%1kHz  ").arg(frequency / 1000);
}

QString QvzDanteBitDepthText(quint32 bitDepth)
{
    if (bitDepth == kQvzDanteNoReport)
        return QLatin1String(kNotReported);
    return QStringLiteral("%1bit  ").arg(bitDepth);
}

QString QvzDanteLatencyText(quint32 latency)
{
    if (latency == 0)
        return QLatin1String(kNotReported);
    return QStringLiteral("%1us").arg(latency);
}

QString QvzDanteDataText(quint32 frequency, quint32 bitDepth, quint32 latency)
{
    return QvzDanteSampleRateText(frequency) + QvzDanteBitDepthText(bitDepth) + QvzDanteLatencyText(latency);
}

QString QvzDanteEmptyDataText()
{
    // A single arg() call replaces every occurrence of %1, so all three figures become 0.
    return QStringLiteral("%1kHz  %1bit  %1us").arg(0);
}

QString QvzDantePullUpDownText(quint32 status)
{
    switch (status) {
    case 0:
        return QStringLiteral("NONE");
    case 1:
        return QStringLiteral("+4.1667%");
    case 2:
        return QStringLiteral("+0.1%");
    case 3:
        return QStringLiteral("-0.1%");
    case 4:
        return QStringLiteral("-4.0%");
    default:
        return QStringLiteral("----");
    }
}

QString QvzDanteUtilizationText(quint32 bytesPerSecond)
{
    if (bytesPerSecond == kQvzDanteNoReport)
        return QStringLiteral("---");
    // The device's figure is a 32-bit count and so is its bit rate.
    const quint32 bits = bytesPerSecond * 8u;
    const double rate = bits;
    // 125000000 bytes per second are 1000000000 bits, 953.67 times 2^20, shown as "953Mbps"; 1000
    // bytes are 8000 bits, shown as "7Kbps".
    if (rate >= 1048576.0)
        return QStringLiteral("%1Mbps").arg(static_cast<quint32>(rate / 1048576.0));
    return QStringLiteral("%1Kbps").arg(static_cast<quint32>(rate / 1024.0));
}

QString QvzDanteEmptyUtilizationText()
{
    return QStringLiteral("%1Kbps").arg(0);
}

quint32 QvzDanteFreeFlows(quint32 max, quint32 unicast, quint32 multicast)
{
    // Added in 64 bits because two 32-bit counts can wrap to a small sum and make a full device
    // look free. Comparing before subtracting keeps the unsigned result from going below zero: 20
    // + 15 flows of 32 give 0, not a huge number.
    const quint64 used = quint64(unicast) + multicast;
    return used >= max ? 0u : static_cast<quint32>(max - used);
}

QString QvzDanteLockPicture(bool locked)
{
    return Picture(locked ? "panel_dante_icon_locked.png" : "panel_dante_icon_unlocked.png");
}

QString QvzDanteMutePicture(bool muted)
{
    return Picture(muted ? "panel_dante_ind_mute_on.png" : "panel_dante_ind_mute_off.png");
}

QString QvzDanteClearButtonPicture(EQvzDanteClearButton state)
{
    switch (state) {
    case EQvzDanteClearButton::Hover:
        return Picture("panel_dante_btn_clear_hover.png");
    case EQvzDanteClearButton::Down:
        return Picture("panel_dante_btn_clear_down.png");
    case EQvzDanteClearButton::Normal:
        break;
    }
    return Picture("panel_dante_btn_clear.png");
}

QString QvzDanteLinkSpeedPicture(quint32 speed)
{
    if (speed == 100)
        return Picture("DANTE_port_state_100.png");
    if (speed == 1000)
        return Picture("DANTE_port_state_1G.png");
    return QString();
}

StQvzDanteInterfaces QvzDanteInterfaces(const CDanteInfo &info)
{
    StQvzDanteInterfaces out;
    const quint32 primaryStatus = info.GetPrimaryLinkStatus();
    const quint32 secondaryStatus = info.GetSecondaryLinkStatus();
    // Without this return a missing secondary status would be read below as a single-port device.
    if (primaryStatus == 0 && secondaryStatus == 0)
        return out;

    // The picture is looked up for a shown label only; a hidden one leaves its field empty.
    const auto link = [](quint32 status, quint32 speed, bool *shown, QString *picture) {
        *shown = status != 0 && speed != kQvzDanteNoReport;
        if (*shown)
            *picture = QvzDanteLinkSpeedPicture(speed);
    };
    link(primaryStatus, info.GetPrimaryLinkSpeed(), &out.primaryShown, &out.primary);
    link(secondaryStatus, info.GetSecondaryLinkSpeed(), &out.secondaryShown, &out.secondary);

    out.modeSet = true;
    // Any reported secondary status counts, down as well as up, so losing the link does not turn a
    // redundant device into a single-port picture.
    const bool second = secondaryStatus != 0;
    switch (info.GetRedundancyMode()) {
    case 0:
        out.mode = Picture(second ? "Dante_node_DaisyChain.png" : "Dante_node_SinglePort.png");
        out.modeShown = true;
        break;
    case 1:
        out.mode = Picture(second ? "Dante_node_Redundant.png" : "Dante_node_SinglePort.png");
        out.modeShown = true;
        break;
    default:
        break;
    }
    return out;
}

StQvzFlowBarParts QvzFlowBarParts(int width, int height, quint32 max, quint32 unicast, quint32 multicast)
{
    StQvzFlowBarParts parts;
    // Guards the division by max below; both rectangles stay empty.
    if (max == 0 || width <= 0 || height <= 0)
        return parts;
    const double unit = double(width) / max;
    // Held to one pixel past the right edge before the cut to whole pixels: a part
    // running past the edge is clipped there (its closing line not drawn), and a
    // count far above the maximum must not overflow.
    const int limit = width + 1;
    // With 200 pixels and a maximum of 32, one flow is 6.25 pixels wide: 10 flows give 62 pixels
    // and 5 give 31.
    const auto extent = [&](quint32 count) { return static_cast<int>(std::min(count * unit, double(limit))); };
    const int u = unicast != 0 ? extent(unicast) : 0;
    const int m = multicast != 0 ? extent(multicast) : 0;
    if (u > 0)
        parts.unicast = QRect(0, 0, u, height);
    // Multicast gets only the room unicast leaves: at width 200 with u = 150 and m = 100 it is cut
    // to 201 - 150 = 51 pixels. A count whose share is below one pixel was cut to 0 and is not
    // drawn.
    if (m > 0 && u < width)
        parts.multicast = QRect(u, 0, std::min(m, limit - u), height);
    return parts;
}
