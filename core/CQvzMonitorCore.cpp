#include "CQvzMonitorCore.h"

#include "common/QvzWindowWait.h"
#include "common/QvzWorkerThread.h"
#include "common/QvzLog.h"
#include "network/CNetworkManager.h"
#include "network/CSnapshot.h"
#include "protocol/engine/WinPcapRequestPolicy.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <shared_mutex>

// What the facade and the components are built with before the components exist: the
// selection, and forwarders to the registry and the network model once they do. Kept
// apart from the core, so that a component whose threads would not end is left with
// everything it reads intact.
struct CQvzMonitorCore::StSeams : public IQvzNetworkManager,
                                  public IQvzModelRegistry,
                                  public IWinPcapRequestPolicy,
                                  public IQvzRegistrySelection
{
    CSelectedNetworkIF selected;
    std::atomic<CModelInfo *> registry{nullptr};
    std::atomic<CNetworkManager *> network{nullptr};
    // Held shared by a call forwarded to the network model for its whole length, and
    // exclusively while the model is taken away: once that is done, no call is inside
    // the model and none can reach it (the facade's threads may outlive it). Every
    // forwarded call goes through WithNetwork, so none can reach the model unlocked.
    std::shared_mutex networkUse;
    std::function<void(const char *)> networkCallProbe;
    std::atomic<bool> idle{false};
    mutable QMutex deviceLock;
    QByteArray device; // under deviceLock

    QByteArray Device() const
    {
        QMutexLocker lock(&deviceLock);
        return device;
    }

    // Runs call(model) with the model held against its removal; false without a model.
    template <typename Call>
    bool WithNetwork(const char *name, Call &&call)
    {
        std::shared_lock<std::shared_mutex> use(networkUse);
        CNetworkManager *n = network.load();
        if (!n)
            return false;
        if (networkCallProbe)
            networkCallProbe(name);
        call(n);
        return true;
    }

    // ---- IQvzRegistrySelection ----
    QByteArray GetMACAddressCurrentSelectTree() override { return Device(); }
    QByteArray GetSelectIFMacAddr() override { return selected.Mac(); }

    // ---- IQvzNetworkManager ----
    int GetNetworkSearchSwitchInfo(quint8 (*macs)[6], int &count) override
    {
        int result = 0;
        if (!WithNetwork("GetNetworkSearchSwitchInfo",
                         [&](CNetworkManager *n) { result = n->GetNetworkSearchSwitchInfo(macs, count); }))
            count = 1;
        return result;
    }
    int GetDanteClockStatusRequest() override
    {
        int result = 0;
        WithNetwork("GetDanteClockStatusRequest", [&](CNetworkManager *n) { result = n->GetDanteClockStatusRequest(); });
        return result;
    }
    void NotifyCaptureReopened() override
    {
        WithNetwork("NotifyCaptureReopened", [](CNetworkManager *n) { n->NotifyCaptureReopened(); });
    }
    // Takes the network model away from the calls forwarded to it.
    void DetachNetwork()
    {
        std::unique_lock<std::shared_mutex> use(networkUse);
        network = nullptr;
    }

    // ---- IQvzModelRegistry and IWinPcapRequestPolicy ----
    int GetModelNameType(const quint8 *mac) override
    {
        CModelInfo *r = registry.load();
        return r ? r->GetModelNameType(mac) : 0;
    }
    int GetModelNameType(const QByteArray &mac) override
    {
        CModelInfo *r = registry.load();
        return r ? r->GetModelNameType(mac) : 0;
    }
    int GetModelDataInfo(const QByteArray &mac, CModelDataInfo &info) override
    {
        CModelInfo *r = registry.load();
        return r ? r->GetModelDataInfo(mac, info) : 0;
    }
    int GetModelDetailInfo(const QByteArray &mac, CModelDetailInfo &info) override
    {
        CModelInfo *r = registry.load();
        return r ? r->GetModelDetailInfo(mac, info) : 0;
    }
    int SetModelDetailInfo(const QByteArray &mac, const CModelDetailInfo &info) override
    {
        CModelInfo *r = registry.load();
        return r ? r->SetModelDetailInfo(mac, info) : 0;
    }
    bool GetModelFwUpdateExec(const quint8 *mac) override
    {
        CModelInfo *r = registry.load();
        return r ? r->GetModelFwUpdateExec(mac) : false;
    }
    int SetModelFwUpdateExec(const quint8 *mac, bool running) override
    {
        CModelInfo *r = registry.load();
        return r ? r->SetModelFwUpdateExec(mac, running) : 0;
    }
    int FwUpStatusUpdateRequest(int progress, StQvzRetWithSwitchResult result, bool noBatch) override
    {
        CModelInfo *r = registry.load();
        return r ? r->FwUpStatusUpdateRequest(progress, result, noBatch) : 0;
    }
    int SetModelStatusPortAll(const QByteArray &mac, const StatusPortAll *const attributes[3]) override
    {
        CModelInfo *r = registry.load();
        return r ? r->SetModelStatusPortAll(mac, attributes) : 0;
    }
    bool IsFwUpdateRunning(const quint8 *mac) override
    {
        CModelInfo *r = registry.load();
        return r ? r->IsFwUpdateRunning(mac) : false;
    }
    bool IsMonitoringHeldIdle() override { return idle.load(); }
    int GetCommandSet(const quint8 *mac) override
    {
        CModelInfo *r = registry.load();
        return r ? r->GetCommandSet(mac) : 21;
    }
};

CQvzMonitorCore::CQvzMonitorCore(IQvzNetworkHost &host, IQvzSettings &settings, IQvzFileDialogReplies &replies,
                                 const StQvzCoreOptions &options, QObject *parent)
    : QObject(parent), m_host(host), m_options(options), m_seams(new StSeams)
{
    m_seams->networkCallProbe = options.networkCallProbe;
    // The facade first, on seams that reach the components once they exist.
    StNetworkControllerSeams seams;
    seams.backend = options.captureBackend;
    seams.selectedInterface = &m_seams->selected;
    seams.networkManager = m_seams.get();
    seams.requestPolicy = m_seams.get();
    seams.modelRegistry = m_seams.get();
    seams.fileDialogReplies = &replies;
    seams.settings = &settings;
    if (options.addressSource)
        seams.addressSource = options.addressSource;
    m_facade.reset(new CNetworkController(seams));
}

void CQvzMonitorCore::BuildComponents()
{
    if (m_registry || m_shutDown)
        return;
    // After the facade: the registry, the network model, the snapshot store and the keep-alive
    // store; the registry and the network model reach the ones built after them
    // through one wiring each, before anything starts.
    IQvzRegistrySelection *selection = m_seams.get();
    m_registry = new CModelInfo(&m_host, StRegistryCollaborators{m_facade.get(), nullptr, selection});
    m_seams->registry = m_registry;
    m_network = new CNetworkManager(&m_host, StNetworkCollaborators{m_facade.get(), m_registry, nullptr, nullptr, selection},
                                    nullptr, m_options.dataFolder);
    m_seams->network = m_network;
    m_snapshot = new CSnapshot(&m_host, m_network, m_registry, selection, nullptr, m_options.dataFolder);
    m_keepAlive = new CKeepAliveStateManager(m_network);
    m_registry->SetCollaborators(StRegistryCollaborators{m_facade.get(), m_network, selection});
    m_network->SetCollaborators(
        StNetworkCollaborators{m_facade.get(), m_registry, m_snapshot, m_keepAlive, selection});
}

void CQvzMonitorCore::UseComponents(const StQvzCoreComponents &components)
{
    if (m_registry || m_network || m_shutDown)
        return;
    m_borrowed = true;
    m_registry = components.registry;
    m_network = components.network;
    m_snapshot = components.snapshot;
    m_keepAlive = components.keepAlive;
}

CQvzMonitorCore::~CQvzMonitorCore()
{
    if (m_shutDown)
        return;
    // The program's own shutdown bound: three seconds, looked at every tenth.
    Shutdown(EndAndWait(3000, 100));
}

int CQvzMonitorCore::Initialize()
{
    if (m_options.startFacade)
        m_facade->Initialize();
    int result = 0;
    if (m_registry)
        result = m_registry->Initialize();
    if (m_snapshot)
        m_snapshot->Initialize();
    if (m_network)
        m_network->Initialize();
    return result;
}

int CQvzMonitorCore::Start()
{
    if (m_options.startFacade)
        m_facade->Start();
    if (m_registry)
        m_registry->Start();
    if (m_snapshot)
        m_snapshot->Start();
    if (m_network)
        m_network->Start();
    if (m_keepAlive)
        m_keepAlive->Start();
    return 0;
}

void CQvzMonitorCore::SelectInterface(const QString &captureName, const QByteArray &mac)
{
    const bool changed = m_seams->selected.DeviceName() != captureName || m_seams->selected.Mac() != mac;
    m_seams->selected.Set(captureName, mac);
    if (changed)
        emit SelectionChanged();
}

void CQvzMonitorCore::SetSelectedDevice(const QByteArray &mac)
{
    {
        QMutexLocker lock(&m_seams->deviceLock);
        if (m_seams->device == mac)
            return;
        m_seams->device = mac;
    }
    // The pollers of the selected switch sleep while none is selected.
    if (m_registry)
        m_registry->NotifySelectionChange();
    if (m_network)
        m_network->NotifySelectionChange();
    emit SelectionChanged();
}

QByteArray CQvzMonitorCore::SelectedDevice() const
{
    return m_seams->Device();
}

QString CQvzMonitorCore::SelectedInterfaceName() const
{
    return m_seams->selected.DeviceName();
}

QByteArray CQvzMonitorCore::SelectedInterfaceMac() const
{
    return m_seams->selected.Mac();
}

IQvzSelectedInterface &CQvzMonitorCore::SelectedInterface()
{
    return m_seams->selected;
}

IQvzRegistrySelection &CQvzMonitorCore::Selection()
{
    return *m_seams;
}

bool CQvzMonitorCore::IsHeldIdle() const
{
    return m_seams->idle.load();
}

void CQvzMonitorCore::SetHeldIdle(bool idle)
{
    if (m_seams->idle.exchange(idle) == idle)
        return;
    // The pollers held by it sleep until they are told; the value is set first, so
    // a poller woken by the notice reads the new one.
    if (m_registry)
        m_registry->NotifyHoldChange();
    if (m_network)
        m_network->NotifyHoldChange();
}

void CQvzMonitorCore::End()
{
    if (m_registry)
        m_registry->End();
    if (m_snapshot)
        m_snapshot->End();
    if (m_network)
        m_network->End();
    if (m_facade)
        m_facade->End();
}

unsigned CQvzMonitorCore::QueryEndMask() const
{
    if (m_options.endMaskQuery)
        return m_options.endMaskQuery();
    unsigned mask = 0;
    if (!m_facade || m_facade->IsEndComplete())
        mask |= kEndFacade;
    if (!m_registry || m_registry->IsEndComplete())
        mask |= kEndRegistry;
    if (!m_snapshot || m_snapshot->IsEndComplete())
        mask |= kEndSnapshot;
    if (!m_network || m_network->IsEndComplete())
        mask |= kEndNetwork;
    return mask;
}

unsigned CQvzMonitorCore::EndAndWait(qint64 limitMs, unsigned long pollMs)
{
    End();
    QElapsedTimer elapsed;
    elapsed.start();
    unsigned mask = 0;
    QvzWindowWait::Note("parts at the end", limitMs);
    while ((mask |= QueryEndMask()) != kEndAll && elapsed.elapsed() <= limitMs)
        QThread::msleep(pollMs);
    return mask;
}

void CQvzMonitorCore::Shutdown(unsigned endMask)
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_borrowed) {
        // Not ours to destroy.
        m_network = nullptr;
        m_registry = nullptr;
        m_snapshot = nullptr;
        m_keepAlive = nullptr;
    }
    const bool all = (endMask & kEndAll) == kEndAll;
    const bool networkEnded = (endMask & kEndNetwork) != 0;
    const bool snapshotEnded = (endMask & kEndSnapshot) != 0;
    if (m_network && networkEnded) {
        // The facade's address watch may still run and tell of a reopen: the model is
        // taken from it (waiting for a notice on its way in) before it goes.
        m_seams->DetachNetwork();
        delete m_network;
    } else if (m_network) {
        qCDebug(lcCore).noquote() << "the network model still runs; left alive";
    }
    CNetworkManager *const leftNetwork = networkEnded ? nullptr : m_network;
    m_network = nullptr;
    // A store that goes is first taken from a network model left running.
    if (leftNetwork)
        leftNetwork->SetCollaborators(StNetworkCollaborators{m_facade.get(), m_registry, snapshotEnded ? nullptr : m_snapshot,
                                                             nullptr, m_seams.get()});
    // A snapshot pass left running still reads the registry: it stays with it.
    if (m_registry && (endMask & kEndRegistry) && (snapshotEnded || !m_snapshot)) {
        m_seams->registry = nullptr;
        if (leftNetwork)
            leftNetwork->SetCollaborators(StNetworkCollaborators{m_facade.get(), nullptr, snapshotEnded ? nullptr : m_snapshot,
                                                                 nullptr, m_seams.get()});
        delete m_registry;
    } else if (m_registry) {
        qCDebug(lcCore).noquote() << "the registry still runs; left alive";
    }
    m_registry = nullptr;
    if (m_snapshot && snapshotEnded)
        delete m_snapshot;
    else if (m_snapshot)
        qCDebug(lcCore).noquote() << "the snapshot store still runs; left alive";
    m_snapshot = nullptr;
    delete m_keepAlive;
    m_keepAlive = nullptr;
    // A worker a closed window or dialog left to finish (a settings read on its way)
    // calls the facade until it ends: the facade stays while one is left.
    const int leftToFinish = CQvzWorkerThread::LeftToFinish();
    if (leftToFinish > 0)
        qCDebug(lcCore).noquote() << leftToFinish << "workers left to finish; the facade stays";
    if (all && leftToFinish == 0) {
        m_facade.reset();
        m_seams.reset();
    } else {
        // Whatever still runs may reach the facade and the seams: both stay.
        (void)m_facade.release();
        (void)m_seams.release();
    }
}
