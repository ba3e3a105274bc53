#pragma once
// StSearchReply: one discovered device as the facade hands it upward, converted from
// a search reply (the envelope's sender, the model text split into stack members,
// the system name and the port MACs). The consumer zeroes it before each call.

#include "WinPcapMessage.h"

struct StSearchReply {
    quint8 mac[WPC_MAC_LEN];
    char modelName[WPC_NAME_TEXT_MAX + 1];
    char systemName[WPC_NAME_TEXT_MAX + 1];
    char stackModelName[4][WPC_NAME_TEXT_MAX + 1];
    qint32 stacked;
    quint8 portMacs[WPC_SEARCH_PORT_MAX][WPC_MAC_LEN];
    quint32 portCount;
};
