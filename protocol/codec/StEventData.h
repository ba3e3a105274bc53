#pragma once
// StEventData: one event as it travels upward, either a switch trap converted by the
// receive thread or an event of the Dante layer. Zeroed before it is filled, so every
// field an event does not use is 0; copied whole into and out of the event queue.

#include "WinPcapMessage.h"

struct StEventData {
    quint8 mac[WPC_MAC_LEN]; // the device the event is about
    quint32 eventNum;
    quint32 port;
    quint32 value;
    quint32 queueNum;
    quint32 detail;
    quint8 peerMac[WPC_MAC_LEN];
    quint8 eventData[32];
    quint32 macIndex;
    char deviceName[128]; // not terminated when all 128 are used
};

constexpr quint32 WPC_EVENT_DANTE_SAFE_MODE = 0x10000009; // the one event without a MAC
