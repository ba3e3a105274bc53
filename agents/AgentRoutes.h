#pragma once
// How the agent list is rebuilt from the network tree: the switch the computer hangs
// on is the base agent ("PC"), the walk goes down from it depth first giving every
// agent the chain of ports it is reached by, and the agents the snapshot misses
// (LACK) or finds misplaced (MODEL_UNMATCH) follow with the route "-". Each agent
// appears once, at the first place the walk reaches it, whatever cycles or second
// parents the tree rows show. The facts of one record come from the caller, so the
// walk runs over fixture trees without a registry.

#include "AgentRecords.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelDataInfo.h"
#include "catalog/CModelDetailInfo.h"
#include "catalog/CModelLabelInfo.h"

#include <QMap>

#include <functional>

// Managed switches and access points are agents; so is any kind the registry has not
// named otherwise (Dante devices, unsupported switches and other devices are not).
bool QvzIsAgentType(EModelType type);

// One agent found by the walk: where it is and how the tree sees it.
struct StAgentPlace {
    QByteArray mac;
    ENetWorkStatus status = NETWORK_STATUS_OK;
    QString route;
};

// The walk over the tree rows. `pcMac` is the computer's interface; `isAgent` tells
// an agent's MAC; `portText` writes a port of a switch as that switch shows it.
// Empty when the computer is in no row whose parent is an agent.
QList<StAgentPlace> QvzWalkAgentRoutes(const QList<CCompareMatchInfo> &rows, const QByteArray &pcMac,
                                       const std::function<bool(const QByteArray &)> &isAgent,
                                       const std::function<QString(const QByteArray &, quint32)> &portText);

// What the registry, the snapshot and the keep-alive list know of one agent
// (defaults for an unknown one).
struct StAgentFacts {
    CModelLabelInfo label;
    CModelDataInfo data;
    CModelDetailInfo detail;
    QString comment;
    // The address of the agent's keep-alive ping, when it has one with a text.
    QString keepAliveIp;
};

// One record; its marks come from the maps of the list it replaces (false when absent).
_SlavesInfo QvzMakeAgentRecord(const StAgentPlace &place, const StAgentFacts &facts,
                               const QMap<QByteArray, bool> &fwupMarks, const QMap<QByteArray, bool> &configMarks);
