#pragma once
// The monitor's core, below any widget: the device-access facade, the registry, the
// network model (with its event store), the snapshot store and the keep-alive store.
//
// The core builds them in start-up order (facade, registry, network model, snapshot
// store, keep-alive store), hands each its collaborators, and ends them in the
// shutdown order. The GUI reaches in through the components' own interfaces; what the
// components ask of the GUI (monitoring settings, the agent-list state, the label VLAN
// list, the access points' addresses, the Notify… signals) goes through the host the
// core is given (IQvzNetworkHost), never back to a window that hands out components.
//
// It also holds the user's current choices, the capture interface (name and MAC as
// one pair) and the selected tree device, as locked copies that any thread reads, and
// says when either changes (SelectionChanged).
//
// Threads: construction, Initialize, Start, End and Shutdown run on the owner's
// thread (the GUI thread in the program); the selection is read from any thread.

#include "common/QvzSeams.h"
#include "facade/CNetworkController.h"
#include "network/IQvzNetworkHost.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class CKeepAliveStateManager;
class CModelInfo;
class CNetworkManager;
class CSnapshot;
class IWinPcapBackend;

// How the core is built.
struct StQvzCoreOptions {
    // Where the history files and "snapshot.nms" live; empty: the data folder.
    QString dataFolder;
    // The capture library; null: libpcap.
    IWinPcapBackend *captureBackend = nullptr;
    // The computer's own IPv4 addresses for the facade; null: the system's.
    std::function<QStringList()> addressSource;
    // False: the facade stays idle (Initialize and Start leave it; End still asks it):
    // a window under test over components of its own.
    bool startFacade = true;
    // Answers QueryEndMask in place of the components' own reports (a test's component
    // that never ends).
    std::function<unsigned()> endMaskQuery;
    // Called on the calling thread with the network model in hand, right before a call
    // of the facade's is forwarded to the model; given the call's name
    // ("GetNetworkSearchSwitchInfo", "GetDanteClockStatusRequest", "NotifyCaptureReopened").
    // A test holds a call there.
    std::function<void(const char *call)> networkCallProbe;
};

// Components made by someone else (a test) that the core starts and ends as its own,
// but never destroys.
struct StQvzCoreComponents {
    CModelInfo *registry = nullptr;
    CNetworkManager *network = nullptr;
    CSnapshot *snapshot = nullptr;
    CKeepAliveStateManager *keepAlive = nullptr;
};

class CQvzMonitorCore : public QObject
{
    Q_OBJECT

public:
    // Which components reported their end (QueryEndMask).
    enum : unsigned {
        kEndRegistry = 0x0001,
        kEndFacade = 0x0010,
        kEndNetwork = 0x0100,
        kEndSnapshot = 0x1000,
        kEndAll = kEndRegistry | kEndFacade | kEndNetwork | kEndSnapshot,
    };

    // Builds the facade. host: what the components ask of the GUI; settings and
    // replies: the facade's "setting.ini" values and file-dialog counters. All outlive
    // the core.
    CQvzMonitorCore(IQvzNetworkHost &host, IQvzSettings &settings, IQvzFileDialogReplies &replies,
                    const StQvzCoreOptions &options = StQvzCoreOptions(), QObject *parent = nullptr);
    // Ends what still runs (bounded as the shutdown is) and tears down.
    ~CQvzMonitorCore() override;
    CQvzMonitorCore(const CQvzMonitorCore &) = delete;
    CQvzMonitorCore &operator=(const CQvzMonitorCore &) = delete;

    // Builds the registry, the network model, the snapshot store and the keep-alive
    // store, and wires them. Once, after the program's names are set (the network
    // model reads the history of the data folder at once). Without it the core is the
    // facade alone: the window under test hands in components of its own.
    void BuildComponents();
    // In place of BuildComponents: components that belong to the caller, already wired.
    // Shutdown lets go of them without destroying them.
    void UseComponents(const StQvzCoreComponents &components);

    // ---- The components (null when not built, or after Shutdown) ----
    CNetworkController *Facade() const { return m_facade.get(); }
    CModelInfo *Registry() const { return m_registry; }
    CNetworkManager *Network() const { return m_network; }
    CSnapshot *Snapshot() const { return m_snapshot; }
    CKeepAliveStateManager *KeepAlive() const { return m_keepAlive; }

    // ---- Start-up, in the order the program starts ----
    // Facade, registry, snapshot store, network model; the registry's result (its
    // OUI file reader's code), 0 without components.
    int Initialize();
    // Facade, registry, snapshot store, network model, keep-alive store. 0.
    int Start();

    // ---- The user's selection ----
    // Name and MAC of the capture interface change together. Emits SelectionChanged
    // when the pair changed.
    void SelectInterface(const QString &captureName, const QByteArray &mac);
    // The selected tree device; empty: none. Emits SelectionChanged when it changed.
    void SetSelectedDevice(const QByteArray &mac);
    QByteArray SelectedDevice() const;
    QString SelectedInterfaceName() const;
    QByteArray SelectedInterfaceMac() const;
    // The selected interface as the facade and the common helpers read it.
    IQvzSelectedInterface &SelectedInterface();
    // The selection as the components read it.
    IQvzRegistrySelection &Selection();
    // The idle hold of the monitoring threads during a batch operation.
    bool IsHeldIdle() const;
    void SetHeldIdle(bool idle);

    // ---- Shutdown ----
    // Asks the registry, the snapshot store, the network model and the facade to end,
    // in that order; returns at once.
    void End();
    // The end reports of what was built (a component not built counts as ended).
    unsigned QueryEndMask() const;
    // End, then waits up to limitMs for every report, polling every pollMs; the mask.
    unsigned EndAndWait(qint64 limitMs, unsigned long pollMs);
    // Destroys the components whose end was reported in endMask: the network model,
    // the registry, the snapshot store, the keep-alive store, then the facade. One
    // that still runs is left alive, with whatever it reaches (and the facade and the
    // selection, unless every one ended), rather than destroyed under its threads.
    // Once done, the core holds nothing.
    void Shutdown(unsigned endMask);

signals:
    // The selected interface or the selected tree device changed.
    void SelectionChanged();

private:
    struct StSeams;

    IQvzNetworkHost &m_host;
    StQvzCoreOptions m_options;
    // Declared first: the facade and the components read it to the end.
    std::unique_ptr<StSeams> m_seams;
    std::unique_ptr<CNetworkController> m_facade;
    CModelInfo *m_registry = nullptr;
    CNetworkManager *m_network = nullptr;
    CSnapshot *m_snapshot = nullptr;
    CKeepAliveStateManager *m_keepAlive = nullptr;
    bool m_shutDown = false;
    bool m_borrowed = false; // the components are the caller's (UseComponents)
};
