#pragma once
// What the parts of the Dante layer share: the kinds of a control request and the
// answer records that the status listener hands to a waiting request, the clock port
// states, and the small decoders of ConMon status values.

#include <QtGlobal>

#include <string>

// The kind of a control request and of its answer.
enum eDANTE_AUDINATE_LISTENER_REQUEST : quint32 {
    DANTE_REQUEST_INTERFACE_MAC = 0,    // INTERFACE_STATUS
    DANTE_REQUEST_INTERFACE_STATUS = 1, // INTERFACE_STATUS
    DANTE_REQUEST_SRATE = 2,            // SRATE_STATUS
    DANTE_REQUEST_ENCODING = 3,         // ENC_STATUS
    DANTE_REQUEST_IFSTATS = 4,          // IFSTATS_STATUS
    DANTE_REQUEST_CLOCKING = 5,         // CLOCKING_STATUS
    DANTE_REQUEST_MANF_VERSIONS = 6,    // MANF_VERSIONS_STATUS
    DANTE_REQUEST_SRATE_PULLUP = 7,     // SRATE_PULLUP_STATUS
    DANTE_REQUEST_VERSIONS = 8,         // VERSIONS_STATUS
    DANTE_REQUEST_NONE = 9,             // no request pending
    DANTE_REQUEST_DANTE_OFF = 10,       // what the pending kind reads as with Dante off
};

// The PTP state of one clock port as the program shows it.
enum DanteClockPortState : quint32 {
    DANTE_CLOCK_PORT_DISABLE = 0,
    DANTE_CLOCK_PORT_MASTER = 1,
    DANTE_CLOCK_PORT_SLAVE = 2,
    DANTE_CLOCK_PORT_LISTENING = 3,
    DANTE_CLOCK_PORT_PRE_MASTER = 4,
    DANTE_CLOCK_PORT_PASSIVE = 5,
};

// A clocking status carries at most this many port states for the program.
constexpr int kDanteClockPortSlots = 6;

struct StListenerInterfaceData {
    quint8 primaryMac[6] = {};
    quint8 secondaryMac[6] = {};  // zero when the device has one interface
    quint8 redundancy = 0;        // bit 0 of the interface-status flags
    quint32 interfaceCount = 0;
    quint32 primaryLinkSpeed = 0;
    quint32 primaryFlags = 0;
    quint32 secondaryLinkSpeed = 0;
    quint32 secondaryFlags = 0;
};

struct StListenerSRateData {
    quint32 mode = 0;
    quint32 current = 0;
    quint32 next = 0;
};

struct StListenerEncData {
    quint32 mode = 0;
    quint32 current = 0;
    quint32 next = 0;
};

struct StListenerIfStatsData {
    quint32 primaryLinkSpeed = 0;
    quint32 secondaryLinkSpeed = 0;
    quint32 primaryTxUtilization = 0;
    quint32 primaryTxErrors = 0;
    quint32 primaryRxUtilization = 0;
    quint32 primaryRxErrors = 0;
    quint32 secondaryTxUtilization = 0;
    quint32 secondaryTxErrors = 0;
    quint32 secondaryRxUtilization = 0;
    quint32 secondaryRxErrors = 0;
};

struct StListenerClockingData {
    quint32 muteFlags = 0;
    quint32 clockState = 0;
    quint32 servoState = 0;
    quint32 portStates[kDanteClockPortSlots] = {}; // DanteClockPortState
};

struct StListenerSRatePullupData {
    quint32 current = 0;
    quint32 next = 0;
};

struct StListenerVersionsStatusData {
    quint32 capabilityFlags = 0;
};

// The answer of every kind but the manufacturer's: the kind and the view of that kind
// (the other views stay zero).
struct StListenerData {
    quint32 kind = DANTE_REQUEST_NONE;
    StListenerInterfaceData interfaceData;
    StListenerSRateData srateData;
    StListenerEncData encData;
    StListenerIfStatsData ifStatsData;
    StListenerClockingData clockingData;
    StListenerSRatePullupData pullupData;
    StListenerVersionsStatusData versionsData;
};

// The manufacturer's answer.
struct StListenerStrData {
    quint32 kind = DANTE_REQUEST_MANF_VERSIONS;
    std::string manufacturerName;
    std::string modelName;
};

struct StMacAddrData {
    quint8 mac[6] = {};
};

// Interface statistics only: also clear the device's error counters.
struct StRequestOption {
    bool clearErrors = false;
};

// ---- Decoders of ConMon status values ----

// Muted when any mute flag is set.
bool GetDanteMuteStatus(quint32 muteFlags);
// Locked: clock state 2 (undisciplined), or 3 (disciplined) with servo state 3 (sync).
bool GetDanteLockStatus(quint32 clockState, quint32 servoState);
// Link status of one interface's flags: 1 up (bit 0), else 2 down.
quint32 GetDantePortStatus(quint32 flags);
// The ConMon port-state text (exact, case-sensitive) to its state; 0 for any other text.
DanteClockPortState DanteClockPortStateStr2Enum(const std::string &text);
// The display text of a state; "-" for any other value.
std::string DanteClockPortStateEnum2DispStr(quint32 state);
