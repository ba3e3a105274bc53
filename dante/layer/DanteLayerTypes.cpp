/*
 * Turns raw ConMon status values into the flags, port states and texts the program shows. The two
 * port-state conversions share one read-only pair of maps, so a library text goes through the enum
 * before it is displayed: "SLAVE" becomes 2, and 2 becomes "Follower".
 */
#include "DanteLayerTypes.h"

#include <map>

namespace {

struct StPortStateNames {
    std::map<std::string, DanteClockPortState> byText;
    std::map<quint32, std::string> display;
};

// Built once per process; a function-local static is initialised thread-safely.
const StPortStateNames &PortStateNames()
{
    static const StPortStateNames names = [] {
        StPortStateNames n;
        n.byText = {{"DISABLE", DANTE_CLOCK_PORT_DISABLE},       {"MASTER", DANTE_CLOCK_PORT_MASTER},
                    {"SLAVE", DANTE_CLOCK_PORT_SLAVE},           {"LISTENING", DANTE_CLOCK_PORT_LISTENING},
                    {"PRE_MASTER", DANTE_CLOCK_PORT_PRE_MASTER}, {"PASSIVE", DANTE_CLOCK_PORT_PASSIVE}};
        n.display = {{DANTE_CLOCK_PORT_DISABLE, "-"},
                     {DANTE_CLOCK_PORT_MASTER, "Leader"},
                     {DANTE_CLOCK_PORT_SLAVE, "Follower"},
                     {DANTE_CLOCK_PORT_LISTENING, "Listening"},
                     {DANTE_CLOCK_PORT_PRE_MASTER, "Pre-Leader"},
                     {DANTE_CLOCK_PORT_PASSIVE, "Passive"}};
        return n;
    }();
    return names;
}

} // namespace

bool GetDanteMuteStatus(quint32 muteFlags)
{
    return muteFlags != 0;
}

bool GetDanteLockStatus(quint32 clockState, quint32 servoState)
{
    // The servo state counts only in clock state 3: (2, 0) and (3, 3) are locked, while (3, 2) and
    // (1, 3) are not.
    return clockState == 2 || (clockState == 3 && servoState == 3);
}

quint32 GetDantePortStatus(quint32 flags)
{
    return (flags & 0x1) ? 1 : 2;
}

DanteClockPortState DanteClockPortStateStr2Enum(const std::string &text)
{
    const auto &byText = PortStateNames().byText;
    const auto found = byText.find(text);
    // An unknown text falls back to the disabled state, which displays as "-", so the two look the
    // same on screen.
    return found == byText.end() ? DANTE_CLOCK_PORT_DISABLE : found->second;
}

std::string DanteClockPortStateEnum2DispStr(quint32 state)
{
    const auto &display = PortStateNames().display;
    const auto found = display.find(state);
    return found == display.end() ? std::string("-") : found->second;
}
