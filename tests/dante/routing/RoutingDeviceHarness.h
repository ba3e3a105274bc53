#pragma once
// A routing registry, our fake ARCP device on loopback and the scripted DNS-SD daemon,
// driven by one select loop in the test's thread, with the device's changes and
// request completions recorded.

#include "../peers/ArcpFakeDevice.h"

#include "dante/platform_shared/aud_env.h"
#include "dante/platform_shared/aud_interface.h"
#include "dante/platform_shared/aud_time.h"
#include "dante/src/discovery/dnssd/dnssd_scripted.h"
#include "dante/src/routing_device/dr_channels.h"
#include "dante/src/routing_device/dr_device.h"

#include <QElapsedTimer>
#include <QVector>

#include <arpa/inet.h>

#include <sys/select.h>

#include <cstring>
#include <functional>

struct RoutingDeviceHarness
{
    aud_env *env = nullptr;
    dr_devices_t *devices = nullptr;
    ArcpFakeDevice fake;
    dnssd::ScriptedDaemon dnssd;
    uint32_t loopbackIndex = 0;

    static RoutingDeviceHarness *&Current()
    {
        static RoutingDeviceHarness *current = nullptr;
        return current;
    }

    QVector<uint32_t> changes;
    QVector<dr_device_state_t> states;
    QVector<aud_error_t> completions;

    bool Setup()
    {
        Current() = this;
        if (aud_env_setup(&env) != AUD_SUCCESS || dr_devices_new(env, &devices) != AUD_SUCCESS || !fake.Open())
            return false;
        aud_interface_t lo;
        if (aud_interface_get_loopback(&lo) != AUD_SUCCESS)
            return false;
        loopbackIndex = lo.index;
        dnssd.Install();
        return true;
    }

    ~RoutingDeviceHarness()
    {
        dnssd.Uninstall();
        if (devices)
            dr_devices_delete(devices);
        if (env)
            aud_env_release(env);
        Current() = nullptr;
    }

    static void OnChanged(dr_device_t *device, uint32_t mask)
    {
        Current()->changes << mask;
        if (mask & DR_DEVICE_CHANGE_STATE)
            Current()->states << dr_device_get_state(device);
    }

    static void OnCompleted(dr_device_t *, dr_request_id_t, aud_error_t result)
    {
        Current()->completions << result;
    }

    void Watch(dr_device_t *device) { dr_device_set_changed_callback(device, &OnChanged); }

    // Advertises the device's routing service on loopback at the fake's port.
    void Advertise(const char *name, const std::vector<std::string> &txt)
    {
        dnssd.AddAdvert(loopbackIndex, name, "_netaudio-arc._udp.");
        dnssd.SetResolveAnswer(loopbackIndex, name, "_netaudio-arc._udp.", std::string(name) + ".local.",
                               fake.Port(), dnssd::ScriptedDaemon::Txt(txt));
    }

    // One pass of the owner's loop: wait up to 10 ms, never past the registry's next
    // action time, let the fake answer, process (also when nothing was ready, so that
    // requests run out of time as they do under their real owner).
    void Step()
    {
        dante_sockets_t ready;
        memset(&ready, 0, sizeof ready);
        dr_devices_get_sockets(devices, &ready);
        dante_sockets_add_read(&ready, fake.Socket());
        timeval timeout = {0, 10000};
        aud_utime_t next = {0, 0};
        if (dr_devices_get_next_action_time(devices, &next) == AUD_SUCCESS && (next.tv_sec || next.tv_usec)) {
            aud_utime_t now = {0, 0};
            aud_utime_get_monotonic(&now);
            const int64_t left = (next.tv_sec - now.tv_sec) * 1000000 + (next.tv_usec - now.tv_usec);
            if (left < 10000)
                timeout.tv_usec = left > 0 ? suseconds_t(left) : 0;
        }
        fake.Tick();
        const int selected = select(ready.n, &ready.read_fds, nullptr, nullptr, &timeout);
        if (selected < 0)
            return;
        if (selected > 0 && FD_ISSET(fake.Socket(), &ready.read_fds)) {
            fake.Process();
            FD_CLR(fake.Socket(), &ready.read_fds);
        }
        dr_devices_process(devices, selected > 0 ? &ready : nullptr);
    }

    bool PumpUntil(const std::function<bool()> &done, int ms = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms)
                return false;
            Step();
        }
        return true;
    }

    // Opens the fake device (as the device on this computer, or at its address like a
    // remote one) and takes it to ACTIVE; null when that fails. The changes and
    // completions recorded so far are cleared.
    dr_device_t *OpenActive(bool local = true, uint16_t request_version = 0)
    {
        dr_device_t *device = nullptr;
        const uint32_t host = htonl(INADDR_LOOPBACK);
        const uint16_t port = fake.Port();
        const aud_error_t opened = local ? dr_device_open_local_extended(devices, port, request_version, &device)
                                         : dr_device_open_addresses_ports(devices, 1, &host, &port, &device);
        if (opened != AUD_SUCCESS)
            return nullptr;
        Watch(device);
        if (dr_device_query_capabilities(device, &OnCompleted, nullptr) != AUD_SUCCESS ||
            !PumpUntil([&] { return dr_device_get_state(device) == DR_DEVICE_STATE_ACTIVE; })) {
            dr_device_close(device);
            return nullptr;
        }
        completions.clear();
        changes.clear();
        return device;
    }

    // Refreshes a component and waits for its request to complete; its result, or -1
    // when it never completed.
    int Refresh(dr_device_t *device, dr_device_component_t component)
    {
        const int before = completions.size();
        dr_request_id_t request = nullptr;
        const aud_error_t result = dr_device_update_component(device, &OnCompleted, &request, component);
        if (result != AUD_SUCCESS)
            return int(result);
        if (!request)
            return int(AUD_SUCCESS);
        if (!PumpUntil([&] { return completions.size() > before; }))
            return -1;
        return int(completions.last());
    }

    // Every request of opcode the fake received, whole, in order.
    std::vector<std::vector<uint8_t>> Sent(uint16_t opcode) const
    {
        std::vector<std::vector<uint8_t>> sent;
        for (const std::vector<uint8_t> &request : fake.Requests()) {
            if (dgcp_opcode(request.data()) == opcode)
                sent.push_back(request);
        }
        return sent;
    }

    // Runs the loop for a while when nothing is expected to happen.
    void PumpFor(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            Step();
    }
};
