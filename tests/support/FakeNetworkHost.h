#pragma once
// A stand-in for the main window as the network model (and the registry under it)
// sees it: the monitoring settings, the tree selection and the idle hold from plain
// members, the components to wire to each other, and every signal recorded by name in order. Thread-safe:
// the model's worker threads call it. A selection made here reaches the components
// wired to it as the core's does: a changed one is announced to the registry and the
// network model (NotifySelectionChange), whose pollers sleep while none is selected;
// so is a change of the idle hold made with SetIdle (NotifyHoldChange).

#include "support/OutlivesLeftWorkers.h"
#include "network/CNetworkManager.h"
#include "network/IQvzNetworkHost.h"
#include "registry/CModelInfo.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

class FakeNetworkHost : public IQvzNetworkHost, public IQvzRegistrySelection
{
public:
    struct ConfirmMove {
        QByteArray mac;
        QByteArray parent;
        unsigned port = 0;
    };

    // ---- Components, as the components on this host are wired to each other ----
    StRegistryCollaborators RegistryCollaborators() { return {controller, network, this}; }
    StNetworkCollaborators NetworkCollaborators() { return {controller, registry, snapshot, keepAlive, this}; }

    // ---- Selection and facts ----
    QByteArray GetMACAddressCurrentSelectTree() override
    {
        ++selectionReads;
        QMutexLocker lock(&m_lock);
        if (const QThread *thread = QThread::currentThread())
            ++m_selectionReadsOn[thread->metaObject()->className()];
        return selected;
    }
    QByteArray GetMACAddressNearestDeviceOwn() override
    {
        QMutexLocker lock(&m_lock);
        return nearest;
    }
    QByteArray GetSelectIFMacAddr() override
    {
        QMutexLocker lock(&m_lock);
        return ownInterface;
    }
    int CheckDispAPMAC(const QByteArray *parentMac, const QByteArray *mac) override
    {
        QMutexLocker lock(&m_lock);
        return (parentMac && mac && apAddresses.contains(*parentMac + *mac)) ? -1 : 0;
    }
    bool HasDispAPMACs(const QByteArray &parentMac) override
    {
        QMutexLocker lock(&m_lock);
        return apParents.contains(parentMac);
    }

    // ---- Settings ----
    int GetMonitoringTimeIntervalSlave() override { return searchSeconds.load(); }
    int GetMonitoringNumTimesUntilDetectLossSlave() override { return lossCount.load(); }
    int GetMonitoringTimeIntervalFuncStatus() override
    {
        ++funcStatusReads;
        {
            QMutexLocker lock(&m_lock);
            ++m_funcStatusReadsBy[QThread::currentThread()];
        }
        return funcStatusSeconds.load();
    }
    int GetMonitoringTimeIntervalBandwidthUsage() override { return bandwidthSeconds.load(); }
    int GetMonitoringTimeIntervalTerminalInfo() override { return terminalInfoSeconds.load(); }
    bool IsCompTargetDevice() override { return compTargetDevice.load(); }
    bool IsEnableDante() override { return danteEnabled.load(); }
    bool GetThreadConditionChangeIdle() override
    {
        ++idleReads;
        const bool value = idle.load();
        {
            QMutexLocker lock(&m_lock);
            if (const QThread *thread = QThread::currentThread()) {
                ++m_idleReadsOn[thread->metaObject()->className()];
                m_idleValuesOn[thread->metaObject()->className()].append(value);
            }
        }
        return value;
    }
    int GetDispStatus() override
    {
        const int value = dispStatus.load();
        QMutexLocker lock(&m_lock);
        if (const QThread *thread = QThread::currentThread())
            m_dispValuesOn[thread->metaObject()->className()].append(value);
        return value;
    }
    void GetLabelSettingVlanList(QList<vlanData_t> *out) override
    {
        QMutexLocker lock(&m_lock);
        *out = vlans;
    }
    int ReadLabelSettingVlanList(QList<vlanData_t> *list) override
    {
        QMutexLocker lock(&m_lock);
        vlans = *list;
        return 0;
    }

    // ---- Signals ----
    void NotifyNetworkStateUpdate() override { Signal(QStringLiteral("NotifyNetworkStateUpdate")); }
    void NotifyNotifyMessageDispRequest() override { Signal(QStringLiteral("NotifyNotifyMessageDispRequest")); }
    void NotifyHistoryMessageDispRequest() override { Signal(QStringLiteral("NotifyHistoryMessageDispRequest")); }
    void NotifyDANTEInfoUpdate() override { Signal(QStringLiteral("NotifyDANTEInfoUpdate")); }
    void NotifyConnectPortInfoUpdate() override { Signal(QStringLiteral("NotifyConnectPortInfoUpdate")); }
    void NotifyListUpdateRequest() override { Signal(QStringLiteral("NotifyListUpdateRequest")); }
    void NotifyDetailDevInfoUpdate() override { Signal(QStringLiteral("NotifyDetailDevInfoUpdate")); }
    void NotifyDanteClockStatus() override { Signal(QStringLiteral("NotifyDanteClockStatus")); }
    void NotifyWirelessAPInfoUpdate() override { Signal(QStringLiteral("NotifyWirelessAPInfoUpdate")); }
    void NotifyIpAddrSettingChange(QByteArray, QString) override { Signal(QStringLiteral("NotifyIpAddrSettingChange")); }
    // Counted apart from the signals recorded by name (it comes with most reads), and
    // handed to the hook set with SetOnAgentFacts: a test passes it on to its window.
    void NotifyAgentFactsChange() override
    {
        ++agentFactsChanges;
        std::function<void()> hook;
        {
            QMutexLocker lock(&m_lock);
            hook = m_onAgentFacts;
        }
        if (hook)
            hook();
    }
    bool NotifyStatusFWUpdate(int) override { return false; }
    bool NotifyStatusFWUpdate_Slaves(int, QVariant) override { return false; }
    void UpdateFuncStatus() override { Signal(QStringLiteral("UpdateFuncStatus")); }
    void RequestConfirmExecutionThreadInfChange(QByteArray mac, QByteArray parentMac, unsigned port) override
    {
        {
            QMutexLocker lock(&m_lock);
            moves.append({mac, parentMac, port});
        }
        Signal(QStringLiteral("RequestConfirmExecutionThreadInfChange"));
    }
    void NotifySnapshotFileSaveComplete() override { Signal(QStringLiteral("NotifySnapshotFileSaveComplete")); }

    // ---- Scripting and reading back ----
    void Select(const QByteArray &mac)
    {
        {
            QMutexLocker lock(&m_lock);
            if (selected == mac)
                return;
            selected = mac;
        }
        // Announced without our lock, as the core announces it.
        if (registry)
            registry->NotifySelectionChange();
        if (network)
            network->NotifySelectionChange();
    }
    // Holds the monitoring idle (or lets it go) as the core does: a change is
    // announced to the registry and the network model, whose pollers and parked
    // terminal passes wait asleep for it.
    void SetIdle(bool value)
    {
        if (idle.exchange(value) == value)
            return;
        if (registry)
            registry->NotifyHoldChange();
        if (network)
            network->NotifyHoldChange();
    }
    // Shows the agent list (1) or the network view (0) as the window does: a change
    // is announced to the network model.
    void SetDispStatus(int value)
    {
        if (dispStatus.exchange(value) != value && network)
            network->NotifyDisplayChange();
    }
    void SetOwnInterface(const QByteArray &mac)
    {
        QMutexLocker lock(&m_lock);
        ownInterface = mac;
    }
    // `mac` counts as one of the addresses of the access point `parent`.
    void AddApAddress(const QByteArray &parent, const QByteArray &mac)
    {
        QMutexLocker lock(&m_lock);
        apAddresses.insert(parent + mac);
        apParents.insert(parent);
    }
    QStringList signalsSeen() const
    {
        QMutexLocker lock(&m_lock);
        return m_signals;
    }
    int count(const QString &name) const
    {
        QMutexLocker lock(&m_lock);
        return m_signals.count(name);
    }
    // The reads of the idle hold made by threads of the class threadClass.
    int IdleReadsOn(const char *threadClass) const
    {
        QMutexLocker lock(&m_lock);
        return m_idleReadsOn.value(QByteArray(threadClass));
    }
    // The values of the idle hold that threads of the class threadClass read, in order.
    QList<bool> IdleValuesOn(const char *threadClass) const
    {
        QMutexLocker lock(&m_lock);
        return m_idleValuesOn.value(QByteArray(threadClass));
    }
    // The view states (GetDispStatus) that threads of the class threadClass read, in order.
    QList<int> DispValuesOn(const char *threadClass) const
    {
        QMutexLocker lock(&m_lock);
        return m_dispValuesOn.value(QByteArray(threadClass));
    }
    // The selection reads made by threads of the class threadClass.
    int SelectionReadsOn(const char *threadClass) const
    {
        QMutexLocker lock(&m_lock);
        return m_selectionReadsOn.value(QByteArray(threadClass));
    }
    // The function-status interval reads made on `thread`: the registry's pollers
    // read the same setting.
    int FuncStatusReadsBy(const QThread *thread) const
    {
        QMutexLocker lock(&m_lock);
        return m_funcStatusReadsBy.value(thread);
    }
    QList<ConfirmMove> Moves() const
    {
        QMutexLocker lock(&m_lock);
        return moves;
    }
    void Clear()
    {
        QMutexLocker lock(&m_lock);
        m_signals.clear();
        moves.clear();
    }
    void SetOnSignal(const std::function<void(const QString &)> &hook)
    {
        QMutexLocker lock(&m_lock);
        m_onSignal = hook;
    }
    void SetOnAgentFacts(const std::function<void()> &hook)
    {
        QMutexLocker lock(&m_lock);
        m_onAgentFacts = hook;
    }

    IQvzNetworkController *controller = nullptr;
    CNetworkManager *network = nullptr;
    CModelInfo *registry = nullptr;
    CSnapshot *snapshot = nullptr;
    CKeepAliveStateManager *keepAlive = nullptr;

    std::atomic<int> searchSeconds{3};
    std::atomic<int> lossCount{3};
    std::atomic<int> funcStatusSeconds{10};
    std::atomic<int> bandwidthSeconds{3};
    std::atomic<int> terminalInfoSeconds{1800};
    std::atomic<bool> compTargetDevice{true};
    std::atomic<bool> danteEnabled{false};
    std::atomic<bool> idle{false};
    std::atomic<int> dispStatus{0};
    std::atomic<int> agentFactsChanges{0};
    // How often the workers looked: a turn of a loop reads these.
    std::atomic<int> selectionReads{0};
    std::atomic<int> idleReads{0};
    std::atomic<int> funcStatusReads{0};

private:
    void Signal(const QString &name)
    {
        std::function<void(const QString &)> hook;
        {
            QMutexLocker lock(&m_lock);
            m_signals.append(name);
            hook = m_onSignal;
        }
        if (hook)
            hook(name);
    }

    mutable QMutex m_lock;
    QByteArray selected;
    QByteArray nearest;
    QByteArray ownInterface;
    QSet<QByteArray> apAddresses;
    QSet<QByteArray> apParents;
    QList<vlanData_t> vlans;
    QStringList m_signals;
    QList<ConfirmMove> moves;
    std::function<void(const QString &)> m_onSignal;
    std::function<void()> m_onAgentFacts;
    QHash<const QThread *, int> m_funcStatusReadsBy;
    QHash<QByteArray, int> m_selectionReadsOn;
    QHash<QByteArray, int> m_idleReadsOn;
    QHash<QByteArray, QList<bool>> m_idleValuesOn;
    QHash<QByteArray, QList<int>> m_dispValuesOn;

    // Last: waits for the workers left to finish that reach this host before any
    // other member goes.
    CQvzOutlivesLeftWorkers m_outlivesLeftWorkers;
};
