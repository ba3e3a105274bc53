#pragma once
// Our fake ARCP device answering on a thread of its own, as a device on the network
// does while the routing reader's thread waits for it. Touch the device only through
// With(). Include it before any Qt header: the fake device's records have fields that
// Qt's keywords would take.

#include "dante/peers/ArcpFakeDevice.h"

#include <atomic>
#include <mutex>
#include <sys/select.h>
#include <thread>

class ArcpDeviceThread
{
public:
    bool Open()
    {
        if (!m_device.Open())
            return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    ~ArcpDeviceThread()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    template <typename F> auto With(F f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_device);
    }
    uint16_t Port() { return With([](ArcpFakeDevice &device) { return device.Port(); }); }

private:
    void Run()
    {
        while (!m_stop) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(m_device.Socket(), &readable);
            timeval wait = {0, 5000};
            select(m_device.Socket() + 1, &readable, nullptr, nullptr, &wait);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_device.Process();
            m_device.Tick();
        }
    }

    ArcpFakeDevice m_device;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
