#pragma once
// The seam between the capture link and the packet-capture library.
//
// Usage: CWinPcapNIF asks GetWinPcapBackend() (or the backend given to its
// constructor) for capture and send handles; in a running program that is the
// libpcap backend. A test that wants frames without a network installs its own
// backend with SetWinPcapBackend() before it builds the link, and feeds frames
// through its handles (see tests/protocol/FakeWinPcap.h).

#include "protocol/codec/WinPcapMessage.h"

#include <QList>
#include <QString>

#include <memory>

// One capture interface as the capture library lists it.
struct StWPCIfData {
    QString name;        // the capture device name
    QString description; // may be empty
    quint8 mac[WPC_MAC_LEN]; // zero when the device has no link-level address
};

class IWinPcapHandle
{
public:
    enum NextResult { NextBreak = -2, NextError = -1, NextTimeout = 0, NextFrame = 1 };

    virtual ~IWinPcapHandle() = default;
    // Waits at most the read time-out for the next frame; the frame stays valid until
    // the next call. NextBreak: BreakLoop was called, or the capture ended.
    virtual int Next(const quint8 *&data, int &length) = 0;
    // Sends one whole frame; 0, or -1 when the library refuses it.
    virtual int Inject(const quint8 *frame, int length) = 0;
    // From any thread: makes a Next in progress, or the next one, return at once.
    virtual void BreakLoop() = 0;
};

class IWinPcapBackend
{
public:
    virtual ~IWinPcapBackend() = default;
    // Appends the capture devices; 0, or 3 when the library cannot list them.
    virtual int FindAllDevs(QList<StWPCIfData> &list) = 0;
    // A capture handle: snap length 65536, promiscuous, the capture read time-out, and a
    // kernel filter that lets only VRMP EtherTypes through. Null when it cannot be opened.
    virtual std::unique_ptr<IWinPcapHandle> OpenCapture(const QString &name) = 0;
    // A handle used only for sending; it captures nothing.
    virtual std::unique_ptr<IWinPcapHandle> OpenSend(const QString &name) = 0;
};

// The installed backend, or libpcap's when none is installed.
IWinPcapBackend *GetWinPcapBackend();
void SetWinPcapBackend(IWinPcapBackend *backend);
