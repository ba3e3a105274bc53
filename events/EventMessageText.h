#pragma once
// The message text of a caution or an event: a fixed Japanese text chosen by the
// event number, its placeholders filled from the record and from the registry
// (labels, names, port numbering, PoE limits), most of them behind a device
// prefix "[mac] label:". Made anew for every line drawn or written, never stored.
//
// The main window keeps QVZmonitor::ConvertMessage and IsDispNotifyMessage as
// thin wrappers over these; the history writer calls them on its own thread, so
// they only read (the context takes its own locks, the tables are constant).
// Fixed texts are translated in the context "QMainWindow", the catalogue's
// notices in the catalogue's own context.

#include "CNetworkEventRecords.h"
#include "IQvzEventContext.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Writes the text of the number into message and returns the display decision
// (false only for a snapshot condition 24 to 27 whose device is not to be shown
// in the notification list). A number without a text leaves message as it is
// and returns true.
bool ConvertEventMessage(IQvzEventContext &context, QString &message, quint32 number, const QByteArray &parentMac,
                         const QList<quint32> &ports, const CCorrectRouteInfo &route, quint32 queueNum,
                         const QString &freeString, quint32 supplyLevel, const QByteArray &childMac,
                         const QString &childIpAddr, quint32 maxSupplyLevel, quint32 monitoringStatusNumber);
// The history form: every field of the event.
bool ConvertEventMessage(IQvzEventContext &context, QString &message, const CNetworkEventInfo &event);
// The notification form: free string empty, both supply levels 0.
bool ConvertEventMessage(IQvzEventContext &context, QString &message, const CNetworkCautionInfo &caution);

// Whether the notification list shows a snapshot condition of this device: always
// for a VRMP agent (model type 0, 2, 3); otherwise only while CompTargetDevice is
// on and the device's label takes part in the snapshot.
bool IsDispNotifyMessage(IQvzEventContext &context, const QByteArray &mac);

// The parts of a text that do not depend on the number (exposed for tests).
QString EventStackText(quint32 monitoringStatusNumber);
QString EventSlotText(quint32 monitoringStatusNumber);
QString EventLinkSpeedText(quint32 linkStatus);
QString EventWattText(double watts);
