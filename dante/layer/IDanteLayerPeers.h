#pragma once
// What the status side of the Dante layer asks of the device browser and of the
// routing reader. Both are parts of the same CDanteController; the controller hands
// them out through these interfaces, so each part sees only what it uses.

#include "dante/src/discovery/dante_common.h"

#include <QtGlobal>

#include <string>

// The browser's device list, as the status handlers and control requests read it.
class IDanteDeviceList
{
public:
    virtual ~IDanteDeviceList() = default;
    // 0 and the device's Dante name when a device with this id is listed, else non-zero.
    virtual quint32 GetDeviceName(const dante_device_id_t &id, std::string *name) = 0;
    // The MAC of the index-th entry (0 primary, 1 secondary) of that name; mac is
    // left as it was when there is none.
    virtual quint32 GetMacAddr(const std::string &name, quint8 *mac, int index) = 0;
    // Link of the index-th entry of that name, as its interface status reports it.
    virtual quint32 SetAlive(const std::string &name, bool up, int index) = 0;
    // Whether the device takes the command (from its capability bits).
    virtual bool IsSRateCommandSupported(const std::string &name) = 0;
    virtual bool IsEncodingCommandSupported(const std::string &name) = 0;
    virtual bool IsPullupsCommandSupported(const std::string &name) = 0;
};

// The routing reader's queue: a device's flows or latency changed.
class IDanteRoutingRequests
{
public:
    virtual ~IDanteRoutingRequests() = default;
    // kind: 0 receive flows, 1 transmit flows, 2 latency.
    virtual quint32 ReceiveListenerEvent(const std::string &name, quint32 kind) = 0;
};
