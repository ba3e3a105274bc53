#pragma once
// The status handlers: every monitoring message the status listener receives comes
// here on the listener thread. The dispatch finds the sender's Dante name through the
// device list, picks the handler by the Audinate message type, and the handler either
// answers the control request waiting for exactly this device and kind, or raises the
// Dante event of the message for each interface of the device, or tells the routing
// reader that the device's flows or latency changed.
//
// Every handler validates the body against its received length before it reads a
// field; a body too short for what it claims is dropped.

#include "dante/src/conmon_client/conmon_client.h"
#include "protocol/codec/StEventData.h"

#include <QtGlobal>

#include <string>

class CDanteController;
struct StDanteAudinateListenerInfo;

// Dante event numbers (the event store's numbering).
enum : quint32 {
    DANTE_EVENT_INPUTFLOW_CHANGED = 0x10000001,
    DANTE_EVENT_OUTPUTFLOW_CHANGED = 0x10000002,
    DANTE_EVENT_SAMPLERATE_CHANGED = 0x10000003,
    DANTE_EVENT_BITDEPTH_CHANGED = 0x10000004,
    DANTE_EVENT_LATENCY_CHANGED = 0x10000005,
    DANTE_EVENT_MODE_CHANGED = 0x10000006,
    DANTE_EVENT_CLOCK_CHANGED = 0x10000007,
    DANTE_EVENT_PULLSTATUS_CHANGED = 0x10000008,
    DANTE_EVENT_SAFE_CHANGED = 0x10000009,
};

// A clocking status shorter than this carries no port table the program reads.
constexpr quint16 kDanteClockingPortTableMinSize = 90;

using DanteStatusHandler = bool (*)(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                                    const std::string &name, quint16 bodySize);

struct StDanteMessageTableRow {
    quint16 type;
    DanteStatusHandler handler;
    const char *name; // null ends the table
    const char *description;
    quint32 requestKind; // 10: no request
};

// The handled messages, the first row of a type being the one used.
extern const StDanteMessageTableRow MessageTable[];
const StDanteMessageTableRow *GetConmonMessage(quint16 type);

// The dispatch, registered for every channel type and origin the listener takes.
void CallbackMonitoringMessage(conmon_client *client, uint16_t channelType, uint16_t origin,
                               const conmon_message_head *head, const conmon_message_body_t *body);
// Runs the handler of the body's type: true when the message answered the pending request.
bool ReceiveResponse(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body, const std::string &name,
                     quint16 bodySize);

bool ReceiveInterfaceStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                            const std::string &name, quint16 bodySize);
bool ReceiveClockingStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                           const std::string &name, quint16 bodySize);
bool ReceiveSrateStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body, const std::string &name,
                        quint16 bodySize);
bool ReceiveEncStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body, const std::string &name,
                      quint16 bodySize);
bool ReceiveIfStatsStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                          const std::string &name, quint16 bodySize);
bool ReceiveManfVersionsStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                               const std::string &name, quint16 bodySize);
bool ReceiveSRatePullupStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                              const std::string &name, quint16 bodySize);
bool ReceiveVersionsStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                           const std::string &name, quint16 bodySize);
bool ReceivePropertyChange(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                           const std::string &name, quint16 bodySize);
bool ReceiveRxFlowChange(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body, const std::string &name,
                         quint16 bodySize);
bool ReceiveTxFlowChange(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body, const std::string &name,
                         quint16 bodySize);

// Queues a copy of the event for each interface the device list knows of the device
// (MAC index 0, then 1); the safe-mode event once. 0.
quint32 CreateDanteEvent(CDanteController *owner, const std::string &name, StEventData event);
