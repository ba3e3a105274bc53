#pragma once
// What the device browser, the routing reader and the subscription client need of
// the rest of the Dante layer and of the program: the Dante switch, the event queue,
// the clock-status poll, the ConMon status listener's state, the ConMon control
// requests, and each other. Their owning CDanteController answers it; tests answer it
// with a fake, so each part runs alone against our own peers.

#include <QtGlobal>

#include <array>
#include <string>
#include <vector>

struct StEventData;
class CDanteBrowse;
class CDanteClient;

using DanteMacAddress = std::array<quint8, 6>;

class IDantePartsHost
{
public:
    virtual ~IDantePartsHost() = default;

    // The Dante switch, asked afresh at every call.
    virtual bool IsEnableDante() = 0;
    // Hands an event to the event queue, which drops a record without a MAC address
    // unless it is the safe-mode event.
    virtual void SetEventData(const StEventData &event) = 0;
    // Asks the network manager for a clock-status poll of the Dante devices.
    virtual void RequestDanteClockStatus() = 0;

    // Whether the ConMon status listener runs: the control requests below are only
    // answered while it does.
    virtual bool IsListenerActive() = 0;
    // The device's interface MAC addresses, primary first: 0 and the addresses, or
    // the control request's failure. Runs for up to a control request's time.
    virtual quint32 GetMacAddr(const std::string &name, std::vector<DanteMacAddress> *macs) = 0;
    // The device's command capabilities as the browser keeps them (1 sample rate,
    // 2 encoding, 4 pull-up, 8 redundancy): 0 and the bits, or the failure.
    virtual quint32 GetVersionsStatus(const std::string &name, quint32 *capabilities) = 0;

    // The sibling parts; null while Dante is off.
    virtual CDanteBrowse *GetDanteBrowse() = 0;
    virtual CDanteClient *GetDanteClient() = 0;
};
