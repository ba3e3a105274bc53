#pragma once
// The seam between the capture link and the packet-capture library.
//
// Usage: CWinPcapNIF asks its backend (given to its constructor, else
// GetWinPcapBackend()) for capture and send handles, saying how each is opened,
// and then sets each handle's kernel filter; in a running program that is the
// libpcap backend. A test that wants frames without a network gives the link its
// own backend and feeds frames through its handles (tests/support/FakeWinPcap.h);
// it also sees the settings and filters the link asked for.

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

// How the link opens a handle.
struct StWinPcapOpenSettings {
    int snapLength = 0;
    bool promiscuous = false;
    int readTimeoutMs = 0;
    // Each frame is handed over as it arrives instead of waiting for a full kernel block.
    bool immediate = false;
    // Size of the kernel's capture buffer; 0 keeps the library's default.
    int bufferBytes = 0;
};

// Kernel filters the link sets on its handles.
enum class EWinPcapFilter {
    VrmpOnly, // only the two VRMP EtherTypes reach user space
    Nothing,  // no frame at all: for a handle that only sends
};

class IWinPcapHandle
{
public:
    // What Read returns besides a number of frames.
    enum NextResult { NextBreak = -2, NextError = -1, NextTimeout = 0 };
    // Takes one frame; it is valid only during the call.
    using FrameSink = void (*)(void *context, const quint8 *frame, int length);
    // A read's wait without a bound: until a frame comes or BreakLoop.
    static constexpr int kWaitForever = -1;
    // The most frames one read hands over, so that under a flood the reader still
    // returns to its caller now and then; a read that hands over this many has left
    // more waiting.
    static constexpr int kMostFramesARead = 256;

    virtual ~IWinPcapHandle() = default;
    // Waits at most timeoutMs (kWaitForever: no bound) for a frame, then hands every
    // frame already waiting to sink, oldest first, and returns how many (more than 0).
    // NextTimeout: nothing came in time. NextBreak: Interrupt or BreakLoop was called
    // (frames handed over before it are counted instead), or the capture ended. One
    // thread reads at a time.
    virtual int Read(FrameSink sink, void *context, int timeoutMs) = 0;
    // Sends one whole frame; 0, or -1 when the library refuses it.
    virtual int Inject(const quint8 *frame, int length) = 0;
    // From any thread: makes a Read in progress, or the next one, return at once.
    virtual void Interrupt() = 0;
    // From any thread: every Read, in progress or to come, returns at once:
    // the handle is being closed, or its reader ends.
    virtual void BreakLoop() = 0;
    // Sets the kernel filter: 0, or -1 with the library's reason.
    virtual int SetFilter(EWinPcapFilter filter, QString *error) = 0;
};

struct pcap;
// A libpcap capture read the link's way, for any handle built on an activated pcap:
// the capture is non-blocking and the wait is a poll of its own, so a read can end at
// a deadline (the thread of a request waiting for its reply reads with one) or at a
// break from another thread. Each read hands over every frame waiting at the wake, at
// most a bound of them. Results as IWinPcapHandle::Read.
class CWinPcapLibReader
{
public:
    // The reader does not own capture; false from Prepare when it cannot be set up
    // (error says why).
    explicit CWinPcapLibReader(struct pcap *capture);
    ~CWinPcapLibReader();
    CWinPcapLibReader(const CWinPcapLibReader &) = delete;
    CWinPcapLibReader &operator=(const CWinPcapLibReader &) = delete;
    bool Prepare(QString *error);
    int Read(IWinPcapHandle::FrameSink sink, void *context, int timeoutMs);
    void Interrupt();
    void Break();

private:
    struct pcap *m_capture;
    int m_interrupt = -1; // an eventfd: readable while an interrupt is pending
    int m_broken = -1;    // an eventfd: readable once broken off, for good
};

class IWinPcapBackend
{
public:
    virtual ~IWinPcapBackend() = default;
    // Appends the capture devices; 0, or 3 when the library cannot list them.
    virtual int FindAllDevs(QList<StWPCIfData> &list) = 0;
    // A handle that captures, or one used only for sending (whose ring the link keeps
    // empty with a filter). Null with the library's reason when it cannot be opened.
    virtual std::unique_ptr<IWinPcapHandle> OpenCapture(const QString &name, const StWinPcapOpenSettings &settings,
                                                        QString *error) = 0;
    virtual std::unique_ptr<IWinPcapHandle> OpenSend(const QString &name, const StWinPcapOpenSettings &settings,
                                                     QString *error) = 0;
    // The interface's MTU in bytes (jumbo frames included), or 0 when it cannot be read.
    virtual int InterfaceMtu(const QString &name) = 0;
};

// The installed backend, or libpcap's when none is installed.
IWinPcapBackend *GetWinPcapBackend();
void SetWinPcapBackend(IWinPcapBackend *backend);
