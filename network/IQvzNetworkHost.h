#pragma once
// What the network model asks of the main window.
//
// The network model (CNetworkManager, CSnapshot and their threads) reaches the main
// window's monitoring settings, its access-point addresses and its Notify… signals
// through this interface, which it owns; the main window implements it (it already
// implements the registry's part), tests implement a fake. The components and the
// user's selection are handed in by whoever builds the model (StNetworkCollaborators),
// never fetched from the window.
//
// Every operation may be called from any thread, also while the network model holds
// its topology mutexes (agents, links, terminals, tree): an implementation takes only
// short locks of its own and never waits for the network model there, so the window
// copies the model's lists before it takes its tree mutex, never inside it. The
// signals' slots run on the GUI thread: RequestConfirmExecutionThreadInfChange and
// NotifyNetworkStateUpdate are connected queued, so a worker that emits them never
// waits for the GUI.

#include "registry/IQvzRegistryHost.h"

#include <QByteArray>
#include <QString>

class CModelInfo;
class CKeepAliveStateManager;
class CSnapshot;

// The network model's collaborators. The snapshot store and the keep-alive store are
// built after the model and need it, so they arrive through SetCollaborators before
// anything starts. Any of them may be null: the model then leaves that work undone.
struct StNetworkCollaborators {
    IQvzNetworkController *facade = nullptr;
    CModelInfo *registry = nullptr;
    CSnapshot *snapshot = nullptr;
    CKeepAliveStateManager *keepAlive = nullptr;
    IQvzRegistrySelection *selection = nullptr;
};

class IQvzNetworkHost : public IQvzRegistryHost
{
public:
    ~IQvzNetworkHost() override = default;

    // ---- Monitoring settings ----
    // The search interval in seconds (MoniTimeIntSlave, 2 to 10).
    virtual int GetMonitoringTimeIntervalSlave() = 0;
    // Search cycles in a row without a reply before a switch is lost (MoniNumTimeLossDetectSlave).
    virtual int GetMonitoringNumTimesUntilDetectLossSlave() = 0;
    // The bandwidth-usage interval in seconds; 0 while its check box is off.
    virtual int GetMonitoringTimeIntervalBandwidthUsage() = 0;
    // The setting CompTargetDevice: terminals take part in the comparison.
    virtual bool IsCompTargetDevice() = 0;

    // ---- The network tree ----
    // -1 when `mac` is one of the addresses of the access point `parentMac`, else 0.
    virtual int CheckDispAPMAC(const QByteArray *parentMac, const QByteArray *mac) = 0;
    // False when CheckDispAPMAC is 0 for every MAC under `parentMac` (a device that has no
    // addresses of its own to hide): the comparison then asks once per parent, not once
    // per terminal. The default leaves every terminal to CheckDispAPMAC.
    virtual bool HasDispAPMACs(const QByteArray &parentMac)
    {
        Q_UNUSED(parentMac);
        return true;
    }

    // ---- Signals ----
    virtual void NotifyNetworkStateUpdate() = 0;
    virtual void NotifyNotifyMessageDispRequest() = 0;
    virtual void NotifyHistoryMessageDispRequest() = 0;
    // Connected to the window's UpdateSelectedSlaveInfo.
    virtual void UpdateFuncStatus() = 0;
    // The keep-alive ping of terminal `mac` follows it to (parentMac, port).
    virtual void RequestConfirmExecutionThreadInfChange(QByteArray mac, QByteArray parentMac, unsigned port) = 0;
    virtual void NotifySnapshotFileSaveComplete() = 0;
};
