#pragma once
// What the tool windows and dialogs need of the monitor: the tree's reference node
// and interface, the pictures the tree shows, the Dante switch, the refresh of the
// selected device, the device-access facade, and copies of the tree rows and of the
// registry's and the snapshot store's records. The main window answers each with one
// line; tests answer from tables.
//
// The reads copy under the owning component's own lock and are called from the GUI
// thread and from the whole map's VLAN collector thread; an answer never waits for
// the GUI thread. A component that is not there answers as an empty one would.

#include "catalog/CAddDeviceInfoManager.h"
#include "registry/NetworkRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CModelDataInfo;
class CModelDetailInfo;
class CModelLabelInfo;
class CModelPortInfo;
class CModelVlanInfo;
class IQvzNetworkController;

class IQvzToolsHost
{
public:
    virtual ~IQvzToolsHost() = default;

    // ---- The window ----
    // The MACs of the tree's reference node and of the selected interface (the item
    // data of the two combo boxes); empty where nothing is selected.
    virtual void ToolsTreeViewInfo(QByteArray &referenceNode, QByteArray &networkInterface) = 0;
    // The picture the tree shows for the device (a resource path).
    virtual QString ToolsDeviceIconPath(const QByteArray &mac) = 0;
    // Whether the Dante features are on.
    virtual bool ToolsDanteEnabled() = 0;
    // Refreshes the device selected in the tree: connected devices, VLANs, addresses,
    // terminal connections. Returns at once.
    virtual void ToolsRefreshSelectedDevice() = 0;
    // The device-access facade; null while there is none.
    virtual IQvzNetworkController *ToolsNetworkController() = 0;

    // ---- The network model ----
    virtual QList<CCompareMatchInfo> ToolsTreeRows() = 0;
    // The tree rows the device reports, sorted by parent and port.
    virtual QList<CCompareMatchInfo> ToolsRowsReportedBy(const QByteArray &mac) = 0;
    // Starts the reading of every port's VLANs of the device into the registry.
    virtual void ToolsStartVlanRead(const QByteArray &mac, unsigned portCount) = 0;
    // True when no VLAN reading runs any more; with stop, the running ones are asked to stop.
    virtual bool ToolsVlanReadsFinished(bool stop) = 0;

    // ---- The registry and the snapshot store: an unknown MAC leaves the output as it was ----
    virtual EModelType ToolsModelType(const QByteArray &mac) = 0;
    virtual unsigned ToolsPortCount(const QByteArray &mac) = 0;
    virtual void ToolsModelData(const QByteArray &mac, CModelDataInfo &out) = 0;
    virtual void ToolsModelDetail(const QByteArray &mac, CModelDetailInfo &out) = 0;
    virtual void ToolsModelLabel(const QByteArray &mac, CModelLabelInfo &out) = 0;
    virtual void ToolsPortList(const QByteArray &mac, QList<CModelPortInfo> &out) = 0;
    virtual void ToolsPortVlans(const QByteArray &mac, unsigned port, CModelVlanInfo &out) = 0;
    // The display text of a port of the device (stack units as "<unit>.<port>").
    virtual QString ToolsPortText(const QByteArray &mac, quint32 port) = 0;
    // The user's comment on the device; empty when there is none.
    virtual QString ToolsComment(const QByteArray &mac) = 0;
};
