#pragma once
// Stand-ins for the main window and the network model as the registry sees them.
//
// FakeRegistryHost answers the registry's questions from plain members (tree
// selection, intervals, idle hold, Dante switch, VLAN list) and counts the signals
// the registry emits; a registry is built on it with Collaborators(); its `network` member is a FakeRegistryNetwork that keeps the
// lists the registry reads and records what it is asked to do. Both are
// thread-safe: the registry's worker threads call them. A selection made with
// Select reaches the registry named by `registry` as the core's does: a changed one
// is announced (NotifySelectionChange), since its common-information poller sleeps
// while none is selected; so is a change of the idle hold made with SetIdle.

#include "support/OutlivesLeftWorkers.h"
#include "registry/CModelInfo.h"
#include "registry/IQvzRegistryHost.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

// Counts calls by the class of the thread that makes them: each of the registry's
// long-lived threads is of a class of its own.
class ThreadCallCounter
{
public:
    void Count()
    {
        const QThread *thread = QThread::currentThread();
        const QByteArray name = thread ? QByteArray(thread->metaObject()->className()) : QByteArray();
        QMutexLocker lock(&m_lock);
        ++m_counts[name];
    }
    int On(const char *threadClass) const
    {
        QMutexLocker lock(&m_lock);
        return m_counts.value(QByteArray(threadClass));
    }

private:
    mutable QMutex m_lock;
    QHash<QByteArray, int> m_counts;
};

class FakeRegistryNetwork : public IQvzRegistryNetworkManager
{
public:
    struct EventCall {
        QByteArray mac;
        unsigned number = 0;
        unsigned port = 0;
        unsigned value = 0;
    };

    int SendNetworkUpdateEventNotify(unsigned flags, QString reason) override
    {
        QMutexLocker lock(&m_lock);
        notifications.append(qMakePair(flags, reason));
        return 0;
    }
    unsigned UpdateEventInfo(QByteArray mac, unsigned number, unsigned port, unsigned value, StEventData &,
                             QByteArray) override
    {
        QMutexLocker lock(&m_lock);
        events.append({mac, number, port, value});
        return eventBits;
    }
    unsigned DeleteEventInfo(QByteArray mac, unsigned number, unsigned port) override
    {
        QMutexLocker lock(&m_lock);
        deletedEvents.append({mac, number, port, 0});
        return deleteBits;
    }
    unsigned UpdateNetworkInfo(StSearchReply *reply) override
    {
        QMutexLocker lock(&m_lock);
        networkUpdates.append(reply == nullptr);
        return networkBits;
    }
    int GetConnectInfoList(QList<CConnectInfo> &list) override
    {
        connectListReads.Count();
        QMutexLocker lock(&m_lock);
        list = links;
        return 0;
    }
    int GetConnectInfo(QByteArray parent, QList<CConnectInfo> &list) override
    {
        QMutexLocker lock(&m_lock);
        for (const CConnectInfo &link : qAsConst(links)) {
            if (link.GetParentMacAddr() == parent)
                list.append(link);
        }
        return 0;
    }
    int GetCompareMatchInfoList(QList<CCompareMatchInfo> &list) override
    {
        QMutexLocker lock(&m_lock);
        list = rows;
        return 0;
    }
    int GetTermConnectInfo(QByteArray parent, QList<CTermConnectInfo> &list) override
    {
        QMutexLocker lock(&m_lock);
        for (const CTermConnectInfo &terminal : qAsConst(terminals)) {
            if (terminal.GetParentMacAddr() == parent && terminal.GetRecognitionCnt() <= 1)
                list.append(terminal);
        }
        return 0;
    }
    int UpdateTermConnectInfo_UpdateMacAddr(const std::atomic<bool> *, const std::atomic<bool> *,
                                            QByteArray mac) override
    {
        std::function<void(const QByteArray &)> hook;
        {
            QMutexLocker lock(&m_lock);
            macRefreshes.append(mac);
            hook = onMacRefresh;
        }
        if (hook)
            hook(mac);
        return 0;
    }
    int UpdateTermConnectInfo(const std::atomic<bool> *, const std::atomic<bool> *, QByteArray mac) override
    {
        QMutexLocker lock(&m_lock);
        termRefreshes.append(mac);
        return 0;
    }
    int NotifyTermConnectInfoForceUpdateRequest(QByteArray mac, unsigned delayMs) override
    {
        QMutexLocker lock(&m_lock);
        forcedTermUpdates.append(qMakePair(mac, delayMs));
        return 0;
    }
    int StartIpAddrUpdateThread(QByteArray mac) override
    {
        QMutexLocker lock(&m_lock);
        ipThreads.append(mac);
        return 0;
    }
    int StartVlanInfoUpdateThread(QByteArray mac, unsigned portCount) override
    {
        QMutexLocker lock(&m_lock);
        vlanThreads.append(qMakePair(mac, portCount));
        return 0;
    }
    unsigned UpdateStackLinkStatusNotification(QByteArray mac) override
    {
        QMutexLocker lock(&m_lock);
        stackLinkChecks.append(mac);
        return 0;
    }
    unsigned UpdateVrmpMasterDuplicate(QByteArray mac, qint64 first, qint64 second, QByteArray otherMac) override
    {
        QMutexLocker lock(&m_lock);
        duplicates.append({mac, first, second, otherMac});
        return 2;
    }
    int SetFindDanteFlg(bool found) override
    {
        findDante = found;
        return 0;
    }

    // Access from the test (take a copy under the lock).
    template <typename T>
    T read(const T &member) const
    {
        QMutexLocker lock(&m_lock);
        return member;
    }
    void set(const std::function<void()> &change)
    {
        QMutexLocker lock(&m_lock);
        change();
    }

    struct Duplicate {
        QByteArray mac;
        qint64 first;
        qint64 second;
        QByteArray other;
    };

    QList<CConnectInfo> links;
    QList<CCompareMatchInfo> rows;
    QList<CTermConnectInfo> terminals;
    QList<QPair<unsigned, QString>> notifications;
    QList<EventCall> events;
    QList<EventCall> deletedEvents;
    QList<bool> networkUpdates;
    QList<QByteArray> macRefreshes;
    QList<QByteArray> termRefreshes;
    QList<QPair<QByteArray, unsigned>> forcedTermUpdates;
    QList<QByteArray> ipThreads;
    QList<QPair<QByteArray, unsigned>> vlanThreads;
    QList<QByteArray> stackLinkChecks;
    QList<Duplicate> duplicates;
    std::function<void(const QByteArray &)> onMacRefresh;
    ThreadCallCounter connectListReads;
    std::atomic<bool> findDante{false};
    unsigned eventBits = 2;
    unsigned deleteBits = 0;
    unsigned networkBits = 1;

private:
    mutable QMutex m_lock;
};

class FakeRegistryHost : public IQvzRegistryHost, public IQvzRegistrySelection
{
public:
    // What a registry on this host is built with: `controller`, `network` and this
    // host's selection.
    StRegistryCollaborators Collaborators() { return {controller, &network, this}; }

    QByteArray GetMACAddressCurrentSelectTree() override
    {
        reads.Count();
        QMutexLocker lock(&m_lock);
        return selected;
    }
    QByteArray GetMACAddressNearestDeviceOwn() override
    {
        ++nearestReads;
        QMutexLocker lock(&m_lock);
        return nearest;
    }
    QByteArray GetSelectIFMacAddr() override
    {
        QMutexLocker lock(&m_lock);
        return ownInterface;
    }
    int GetMonitoringTimeIntervalFuncStatus() override
    {
        reads.Count();
        return funcStatusSeconds.load();
    }
    int GetMonitoringTimeIntervalTerminalInfo() override { return terminalInfoSeconds.load(); }
    bool IsEnableDante() override { return danteEnabled.load(); }
    bool GetThreadConditionChangeIdle() override
    {
        reads.Count();
        return idle.load();
    }
    int GetDispStatus() override
    {
        reads.Count();
        return dispStatus.load();
    }

    void GetLabelSettingVlanList(QList<vlanData_t> *out) override
    {
        QMutexLocker lock(&m_lock);
        *out = vlans;
    }
    int ReadLabelSettingVlanList(QList<vlanData_t> *list) override
    {
        {
            QMutexLocker lock(&m_lock);
            vlans = *list;
            ++vlanReplacements;
        }
        return saveHook ? saveHook() : 0;
    }

    void NotifyConnectPortInfoUpdate() override { Signal("NotifyConnectPortInfoUpdate", connectPortInfoUpdates); }
    void NotifyListUpdateRequest() override { Signal("NotifyListUpdateRequest", listUpdates); }
    void NotifyDetailDevInfoUpdate() override { Signal("NotifyDetailDevInfoUpdate", detailUpdates); }
    void NotifyDANTEInfoUpdate() override { Signal("NotifyDANTEInfoUpdate", danteInfoUpdates); }
    void NotifyDanteClockStatus() override { Signal("NotifyDanteClockStatus", danteClockUpdates); }
    void NotifyWirelessAPInfoUpdate() override { Signal("NotifyWirelessAPInfoUpdate", wirelessUpdates); }
    // Counted only: it comes with most reads, and the hooks follow the other signals.
    void NotifyAgentFactsChange() override { ++agentFactsChanges; }
    void NotifyIpAddrSettingChange(QByteArray mac, QString ip) override
    {
        {
            QMutexLocker lock(&m_lock);
            ipChanges.append(qMakePair(mac, ip));
        }
        RunHook("NotifyIpAddrSettingChange");
    }
    bool NotifyStatusFWUpdate(int transferredSize) override
    {
        QMutexLocker lock(&m_lock);
        if (!settingDialogOpen)
            return false;
        dialogProgress.append(transferredSize);
        return true;
    }
    bool NotifyStatusFWUpdate_Slaves(int transferredSize, QVariant result) override
    {
        QMutexLocker lock(&m_lock);
        if (!batchDialogOpen)
            return false;
        batchProgress.append(qMakePair(transferredSize, result));
        return true;
    }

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
    }
    // Holds the monitoring idle (or lets it go) as the core does: a change is
    // announced to the registry, whose pollers wait asleep for it.
    void SetIdle(bool value)
    {
        if (idle.exchange(value) == value)
            return;
        if (registry)
            registry->NotifyHoldChange();
    }
    QList<QPair<QByteArray, QString>> IpChanges() const
    {
        QMutexLocker lock(&m_lock);
        return ipChanges;
    }
    void ResetCounters()
    {
        connectPortInfoUpdates = 0;
        listUpdates = 0;
        detailUpdates = 0;
        danteInfoUpdates = 0;
        danteClockUpdates = 0;
        wirelessUpdates = 0;
        QMutexLocker lock(&m_lock);
        ipChanges.clear();
    }

    // Runs inside every signal, as a slot connected directly would.
    void SetOnSignal(const std::function<void(const char *signal)> &hook)
    {
        QMutexLocker lock(&m_lock);
        m_onSignal = hook;
    }

    IQvzNetworkController *controller = nullptr;
    // The registry built on this host, told of each change of the selection.
    CModelInfo *registry = nullptr;
    FakeRegistryNetwork network;
    // The reads of the selection, the function-status interval, the idle hold and
    // the display state.
    ThreadCallCounter reads;

    QByteArray selected;
    QByteArray nearest;
    std::atomic<int> nearestReads{0};
    QByteArray ownInterface;
    std::atomic<int> funcStatusSeconds{0};
    std::atomic<int> terminalInfoSeconds{1800};
    std::atomic<bool> danteEnabled{false};
    std::atomic<bool> idle{false};
    std::atomic<int> dispStatus{0};
    QList<vlanData_t> vlans;
    int vlanReplacements = 0;
    // What ReadLabelSettingVlanList answers: the window saves the file there.
    std::function<int()> saveHook;
    bool settingDialogOpen = false;
    bool batchDialogOpen = false;
    QList<int> dialogProgress;
    QList<QPair<int, QVariant>> batchProgress;

    std::atomic<int> connectPortInfoUpdates{0};
    std::atomic<int> agentFactsChanges{0};
    std::atomic<int> listUpdates{0};
    std::atomic<int> detailUpdates{0};
    std::atomic<int> danteInfoUpdates{0};
    std::atomic<int> danteClockUpdates{0};
    std::atomic<int> wirelessUpdates{0};
    QList<QPair<QByteArray, QString>> ipChanges;

private:
    void Signal(const char *name, std::atomic<int> &counter)
    {
        ++counter;
        RunHook(name);
    }
    void RunHook(const char *name)
    {
        std::function<void(const char *)> hook;
        {
            QMutexLocker lock(&m_lock);
            hook = m_onSignal;
        }
        if (hook)
            hook(name);
    }

    std::function<void(const char *)> m_onSignal;

    mutable QMutex m_lock;

    // Last: waits for the workers left to finish that reach this host before any
    // other member goes.
    CQvzOutlivesLeftWorkers m_outlivesLeftWorkers;
};
