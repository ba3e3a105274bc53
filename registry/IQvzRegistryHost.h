#pragma once
// What the device registry asks of the layers above it.
//
// The registry sits below the network model and the main window but has to read
// their state and tell them about changes: the monitoring settings, the tree
// selection, the idle hold of the batch operations, the registered VLAN list, the
// network model's lists and event intake, and the main window's Notify… signals.
// It does so through these interfaces, which it owns; the main window, the
// composition root and the network manager implement them, tests implement fakes.
// The components themselves are handed in (StRegistryCollaborators), never fetched
// from the window. Every operation may be
// called from any thread; the registry never calls one while it holds a list mutex
// of its own.

#include "protocol/codec/StEventData.h"
#include "protocol/codec/StSearchReply.h"
#include "registry/NetworkRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <atomic>

class IQvzNetworkController;

// One registered VLAN.
struct vlanData_t {
    int registNum = 0; // registration number; 1 is the "default" VLAN
    int vlanId = 0;
    QString vlanName;
    int joinFlag = 0;  // not kept in the label-setting file
};

inline bool operator==(const vlanData_t &a, const vlanData_t &b)
{
    return a.registNum == b.registNum && a.vlanId == b.vlanId && a.vlanName == b.vlanName
        && a.joinFlag == b.joinFlag;
}

// What the registry asks of the network model (CNetworkManager).
class IQvzRegistryNetworkManager
{
public:
    virtual ~IQvzRegistryNetworkManager() = default;

    // Turns the ORed change bits (1 network state, 2 cautions, 4 history, 8 Dante)
    // into the main window's signals. 0.
    virtual int SendNetworkUpdateEventNotify(unsigned flags, QString reason) = 0;
    // Event intake: registers or removes cautions and appends events; the change bits.
    virtual unsigned UpdateEventInfo(QByteArray mac, unsigned number, unsigned port, unsigned value,
                                     StEventData &data, QByteArray ip) = 0;
    // Removes the caution of that number; the change bits.
    virtual unsigned DeleteEventInfo(QByteArray mac, unsigned number, unsigned port) = 0;
    // Recomputes the tree and the comparison; null: without a new search reply. The change bits.
    virtual unsigned UpdateNetworkInfo(StSearchReply *reply) = 0;

    // Copies of the lists. Each replaces the caller's list (the filtered ones append).
    virtual int GetConnectInfoList(QList<CConnectInfo> &list) = 0;
    // Appends the links whose parent is `parent`.
    virtual int GetConnectInfo(QByteArray parent, QList<CConnectInfo> &list) = 0;
    virtual int GetCompareMatchInfoList(QList<CCompareMatchInfo> &list) = 0;
    // Appends the terminals of `parent` whose recognition count is 0 or 1.
    virtual int GetTermConnectInfo(QByteArray parent, QList<CTermConnectInfo> &list) = 0;

    // Terminal work of the network model, cut short (result -1) as soon as either flag is set.
    virtual int UpdateTermConnectInfo_UpdateMacAddr(const std::atomic<bool> *stop,
                                                    const std::atomic<bool> *force, QByteArray mac) = 0;
    virtual int UpdateTermConnectInfo(const std::atomic<bool> *stop, const std::atomic<bool> *force,
                                      QByteArray mac) = 0;
    virtual int NotifyTermConnectInfoForceUpdateRequest(QByteArray mac, unsigned delayMs) = 0;
    virtual int StartIpAddrUpdateThread(QByteArray mac) = 0;
    virtual int StartVlanInfoUpdateThread(QByteArray mac, unsigned portCount) = 0;

    // Stack-link state and other VRMP managers of a switch; the change bits.
    virtual unsigned UpdateStackLinkStatusNotification(QByteArray mac) = 0;
    virtual unsigned UpdateVrmpMasterDuplicate(QByteArray mac, qint64 first, qint64 second,
                                               QByteArray otherMac) = 0;
    // The next notification forces a network-state update (a Dante device was dealt with). 0.
    virtual int SetFindDanteFlg(bool found) = 0;
};

// The user's current choices as locked copies: workers read them at any time without
// reaching the window. The composition root keeps them; tests give fixed values.
class IQvzRegistrySelection
{
public:
    virtual ~IQvzRegistrySelection() = default;

    // The MAC of the first selected tree item; empty when nothing is selected.
    virtual QByteArray GetMACAddressCurrentSelectTree() = 0;
    // The chosen network interface's own MAC; empty when none is chosen.
    virtual QByteArray GetSelectIFMacAddr() = 0;
};

// The registry's collaborators, handed in by whoever builds it. The network model is
// built after the registry and needs it, so it arrives through SetCollaborators before
// anything starts. Any of them may be null: the registry then leaves that work undone.
struct StRegistryCollaborators {
    IQvzNetworkController *facade = nullptr;
    IQvzRegistryNetworkManager *network = nullptr;
    IQvzRegistrySelection *selection = nullptr;
};

// What the registry asks of the main window (QVZmonitor).
class IQvzRegistryHost
{
public:
    virtual ~IQvzRegistryHost() = default;

    // The switch the computer hangs on; empty when there is none.
    virtual QByteArray GetMACAddressNearestDeviceOwn() = 0;

    // Monitoring settings in seconds; the function-status interval is 0 while switched off.
    virtual int GetMonitoringTimeIntervalFuncStatus() = 0;
    virtual int GetMonitoringTimeIntervalTerminalInfo() = 0;
    virtual bool IsEnableDante() = 0;
    // True while a batch firmware update or configuration transfer runs.
    virtual bool GetThreadConditionChangeIdle() = 0;
    // 1 while the agent list is shown in place of the network view.
    virtual int GetDispStatus() = 0;

    // The registered VLAN list: a copy taken under the window's own lock. A label save
    // asks for it while it holds the registry's save lock.
    virtual void GetLabelSettingVlanList(QList<vlanData_t> *out) = 0;
    // Replaces the window's list and saves the label-setting file
    // (CModelInfo::writeVlanIdToFile); the save's result, or 0 when the save is handed
    // to the save queue (the window's). The window's lock must be released before the
    // save, which asks for the list again.
    virtual int ReadLabelSettingVlanList(QList<vlanData_t> *list) = 0;

    // The main window's signals (their slots run on the GUI thread).
    virtual void NotifyConnectPortInfoUpdate() = 0;
    virtual void NotifyListUpdateRequest() = 0;
    virtual void NotifyDetailDevInfoUpdate() = 0;
    virtual void NotifyDANTEInfoUpdate() = 0;
    virtual void NotifyDanteClockStatus() = 0;
    virtual void NotifyWirelessAPInfoUpdate() = 0;
    virtual void NotifyIpAddrSettingChange(QByteArray mac, QString ip) = 0;
    // A fact the agent list shows of a device changed: its system name, address, serial
    // number, firmware revision or model. Called as often as such facts change, for any
    // device: the window coalesces the redraws it makes of them.
    virtual void NotifyAgentFactsChange() = 0;
    // Emit the transfer progress on the open device-settings dialog / batch firmware
    // dialog; false (nothing emitted) when that dialog is not open.
    virtual bool NotifyStatusFWUpdate(int transferredSize) = 0;
    virtual bool NotifyStatusFWUpdate_Slaves(int transferredSize, QVariant result) = 0;
};
