#pragma once
// The Dante layer's parts host as a test scripts it: the Dante switch, the status
// listener's state, the MAC and capability answers of the control requests by
// device name, and a record of every event and clock-poll request. Safe to read from
// the test thread while a part's thread answers through it.

#include "dante/layer/IDantePartsHost.h"
#include "protocol/codec/StEventData.h"

#include "common/QvzResult.h"

#include <QByteArray>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class FakeDantePartsHost : public IDantePartsHost
{
public:
    std::atomic<bool> enabled{true};
    std::atomic<bool> listenerActive{true};
    CDanteBrowse *browse = nullptr;
    CDanteClient *client = nullptr;

    void SetMacs(const std::string &name, const std::vector<DanteMacAddress> &macs, quint32 capability = 0)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_macs[name] = macs;
        m_capability[name] = capability;
    }
    void ForgetMacs(const std::string &name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_macs.erase(name);
    }

    std::vector<StEventData> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // The events that the event queue keeps: those with a MAC address, and the
    // safe-mode event.
    std::vector<StEventData> KeptEvents()
    {
        std::vector<StEventData> kept;
        for (const StEventData &event : Events()) {
            if (event.eventNum == WPC_EVENT_DANTE_SAFE_MODE || QByteArray(reinterpret_cast<const char *>(event.mac), 6)
                                                                   != QByteArray(6, '\0'))
                kept.push_back(event);
        }
        return kept;
    }
    int ClockPolls() const { return m_clockPolls; }
    int MacQueries() const { return m_macQueries; }

    bool IsEnableDante() override { return enabled; }
    void SetEventData(const StEventData &event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }
    void RequestDanteClockStatus() override { ++m_clockPolls; }
    bool IsListenerActive() override { return listenerActive; }
    quint32 GetMacAddr(const std::string &name, std::vector<DanteMacAddress> *macs) override
    {
        ++m_macQueries;
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_macs.find(name);
        if (found == m_macs.end())
            return QVZ_ERR_DANTE_TIMEOUT;
        *macs = found->second;
        return QVZ_SUCCESS;
    }
    quint32 GetVersionsStatus(const std::string &name, quint32 *capability) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_capability.find(name);
        if (found == m_capability.end())
            return QVZ_ERR_DANTE_TIMEOUT;
        *capability = found->second;
        return QVZ_SUCCESS;
    }
    CDanteBrowse *GetDanteBrowse() override { return enabled ? browse : nullptr; }
    CDanteClient *GetDanteClient() override { return enabled ? client : nullptr; }

private:
    std::mutex m_mutex;
    std::map<std::string, std::vector<DanteMacAddress>> m_macs;
    std::map<std::string, quint32> m_capability;
    std::vector<StEventData> m_events;
    std::atomic<int> m_clockPolls{0};
    std::atomic<int> m_macQueries{0};
};

inline DanteMacAddress Mac(quint8 last, quint8 first = 0x00)
{
    return DanteMacAddress{{first, 0x1d, 0xc1, 0x00, 0x00, last}};
}
