#pragma once
// The rules of the front panel's bandwidth-usage and PoE-feeding tabs, as free
// functions: which port records a stack member shows and on which label, the
// stack-link ports, the shown traffic level, the bandwidth picture of a port, and the
// ports and connectors the PoE passes draw.

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelPortInfo.h"

#include <QList>
#include <QString>

// Whether a port number lies in a stack member's block of 200: member 0 ports up to
// 200, 1 ports 201-400, 2 ports 401-600, 3 ports from 601; no port for another member.
bool QvzJdgStackPortNum(unsigned port, int member);

// Whether a port record is drawn for the member shown: a stack shows the chosen
// member's block, a device not stacked its ports up to 199.
bool QvzPassesMemberFilter(unsigned port, bool stacked, int member);

// The front-panel number a port record is drawn on, 0 when it is not drawn: a stack
// shows the chosen member's ports on their number modulo 200, a device not stacked its
// ports up to 199 on their own number. Numbers without a label (0, above `labels`)
// give 0.
unsigned QvzPanelPortNumber(unsigned port, bool stacked, int member, unsigned labels);

// Whether front-panel port n of a stack member is one of its two stack-link ports (the
// model's two highest port numbers, or above). A device not stacked, or a model whose
// maximum port is not known (0), has none.
bool QvzIsStackLinkPort(unsigned n, int maxPort, bool stacked);

// The level a port shows: the larger of its two directions, compared unsigned.
ETrafficeVolume QvzBandwidthUsageDisplay(ETrafficeVolume a, ETrafficeVolume b);

// What a port's state shows before its traffic: a loop, an SFP receive level out of
// range or a send queue at its limit is abnormal; a send queue over its threshold
// only warns.
enum EQvzPortAlarm : int { kPortAlarmNone = 0, kPortAlarmAbnormal = 1, kPortAlarmWarning = 2 };
EQvzPortAlarm QvzPortAlarm(bool loop, unsigned sfpReceiveStatus, unsigned qosSendStatus);

// The resource path of a port's picture on the bandwidth tab: the model's abnormal or
// warning picture, else the catalogue's stack-link or level picture.
QString QvzBandwidthIconPath(EModelNameType model, unsigned port, unsigned portStatus, bool loop,
                             unsigned sfpReceiveStatus, unsigned qosSendStatus, ETrafficeVolume level,
                             unsigned comboState, bool stackLinkPort);

// The copper pass of the PoE tab: whether front-panel port n is drawn from its record,
// and the combo state its place is taken for. Ports 1-24 only; the combo ports that the
// combo pass draws (9 and 10 of models 34 and 44, 17 and 18 of model 35) are left to it.
bool QvzPoeCopperPort(EModelNameType model, unsigned n, unsigned comboState, unsigned *placeCombo);

// One label of the PoE tab's combo pass: the picture of (port, combo) at the place of
// (port, combo), always with PoE state 0.
struct StQvzPoeComboLabel {
    int label;
    int port;
    unsigned combo;
};
// Both connectors of the combo ports of models 34, 44 and 35, in drawing order; none
// for other models.
QList<StQvzPoeComboLabel> QvzPoeComboLabels(EModelNameType model);
