#pragma once
// Stand-ins for the device registry as the request engine asks it (its request
// policy: a catalogue index and a firmware-transfer flag per MAC, and the idle
// hold) and for the network manager as the search asks it (a network with no known
// switch). Hand them to the facade's seams or to the engine's constructor.

#include "common/QvzSeams.h"
#include "protocol/engine/WinPcapRequestPolicy.h"
#include "protocol/engine/WinPcapSwitchCapability.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <atomic>
#include <mutex>

class FakeModelRegistry : public IWinPcapRequestPolicy
{
public:
    // The catalogue index of every MAC without one of its own (0, a terminal, by default).
    void SetDefaultModel(int nameType)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_default = nameType;
    }
    void SetModel(const QByteArray &mac, int nameType)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_types.insert(mac, nameType);
    }
    void SetFwUpdate(const QByteArray &mac, bool running)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (running)
            m_fwUpdate.insert(mac);
        else
            m_fwUpdate.remove(mac);
    }
    void SetIdle(bool idle) { m_idle.store(idle); }

    int GetModelNameType(const QByteArray &mac)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_types.value(mac, m_default);
    }

    bool IsFwUpdateRunning(const quint8 *mac) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_fwUpdate.contains(Key(mac));
    }
    bool IsMonitoringHeldIdle() override { return m_idle.load(); }
    int GetCommandSet(const quint8 *mac) override { return WinPcapCommandSetOfModel(GetModelNameType(Key(mac))); }

private:
    static QByteArray Key(const quint8 *mac) { return QByteArray(reinterpret_cast<const char *>(mac), 6); }

    std::mutex m_lock;
    QHash<QByteArray, int> m_types;
    int m_default = 0;
    QSet<QByteArray> m_fwUpdate;
    std::atomic<bool> m_idle{false};
};

class FakeNetworkManager : public IQvzNetworkManager
{
public:
    int GetNetworkSearchSwitchInfo(quint8 (*)[6], int &count) override
    {
        ++asked;
        count = 1;
        return 0;
    }
    std::atomic<int> asked{0};
};
