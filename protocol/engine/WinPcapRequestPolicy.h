#pragma once
// What the request engine asks before a function request leaves the program.
//
// The answers live above the protocol (the device registry knows a switch's model
// and whether a firmware transfer runs on it; the main window holds the monitoring
// threads idle during a batch operation). The engine owns this interface, the
// registry implements it, and the facade hands it to the engine; without one the
// engine knows no model, so every function request is answered inside the program
// as not offered.

#include <QtGlobal>

// Whether a function request is let through while a batch operation holds
// monitoring idle (only firmware-revision reads that ask for it are).
enum class EWPCIdlePass { Hold, LetThrough };

class IWinPcapRequestPolicy
{
public:
    virtual ~IWinPcapRequestPolicy() = default;
    // A switch receiving firmware answers nothing else until it restarts.
    virtual bool IsFwUpdateRunning(const quint8 *mac) = 0;
    // A batch operation holds monitoring idle: only the firmware-revision reads it asks
    // for itself go out.
    virtual bool IsMonitoringHeldIdle() = 0;
    // The command set of the device's model (0 to 19), or WPC_COMMAND_SET_NONE (21)
    // for a device without switch functions (WinPcapCommandSetOfModel gives it from
    // the catalogue index).
    virtual int GetCommandSet(const quint8 *mac) = 0;
};

// While one lives on a thread, the switch requests that thread makes are the user's (a
// dialog's read or setting, a user's action): the engine serves them before the
// monitor's polls waiting for the same switch. Scopes nest; they belong to the thread.
class CWPCUserRequestScope
{
public:
    CWPCUserRequestScope();
    ~CWPCUserRequestScope();
    CWPCUserRequestScope(const CWPCUserRequestScope &) = delete;
    CWPCUserRequestScope &operator=(const CWPCUserRequestScope &) = delete;
    // Whether a scope is open on this thread.
    static bool IsOpen();
};
