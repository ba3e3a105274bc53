#pragma once
// The fake capture backend with the edges a link test needs to reach: an open that
// takes its time (or waits for the test), and capture handles that say which thread
// read what, can fail the reads of one thread, hand over at most the library's bound
// of frames a read, and let the test see (or swallow) each interrupt of a read.
// Frames still go in through the fake backend's Receive().

#include "support/FakeWinPcap.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class LinkEdgeBackend;

// Wraps the fake's capture handle; the fake still owns the frames.
class TracedCapture : public IWinPcapHandle
{
public:
    TracedCapture(LinkEdgeBackend *owner, std::unique_ptr<IWinPcapHandle> inner)
        : m_owner(owner), m_inner(std::move(inner))
    {
    }
    int Read(FrameSink sink, void *context, int timeoutMs) override;
    int Inject(const quint8 *frame, int length) override { return m_inner->Inject(frame, length); }
    void Interrupt() override;
    void BreakLoop() override { m_inner->BreakLoop(); }
    int SetFilter(EWinPcapFilter filter, QString *error) override { return m_inner->SetFilter(filter, error); }

private:
    LinkEdgeBackend *m_owner;
    std::unique_ptr<IWinPcapHandle> m_inner;
    // Frames read beyond the bound of one read, handed over by the next reads; only the
    // reader (under the link's capture lock) touches them.
    std::deque<QByteArray> m_pending;
};

class LinkEdgeBackend : public FakeWinPcapBackend
{
public:
    std::unique_ptr<IWinPcapHandle> OpenCapture(const QString &name, const StWinPcapOpenSettings &settings,
                                                QString *error) override
    {
        int delayMs = 0;
        {
            std::lock_guard<std::mutex> lock(m_edgeLock);
            ++m_opening;
            delayMs = m_openDelayMs;
        }
        m_edgeCond.notify_all();
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        {
            std::unique_lock<std::mutex> lock(m_edgeLock);
            m_edgeCond.wait(lock, [this] { return !m_holdOpen; });
        }
        std::unique_ptr<IWinPcapHandle> inner = FakeWinPcapBackend::OpenCapture(name, settings, error);
        {
            std::lock_guard<std::mutex> lock(m_edgeLock);
            --m_opening;
            m_edgeCond.notify_all();
        }
        if (!inner)
            return nullptr;
        return std::make_unique<TracedCapture>(this, std::move(inner));
    }

    // Every open takes this long.
    void SetOpenDelay(int ms)
    {
        std::lock_guard<std::mutex> lock(m_edgeLock);
        m_openDelayMs = ms;
    }
    // While held, an open waits inside the library until Release().
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_edgeLock);
        m_holdOpen = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_edgeLock);
            m_holdOpen = false;
        }
        m_edgeCond.notify_all();
    }
    // True once an open is in progress.
    bool WaitOpening(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_edgeLock);
        return m_edgeCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_opening > 0; });
    }

    // Reads on this thread fail at once, as on a capture that failed for it.
    void FailReadsOf(std::thread::id thread)
    {
        std::lock_guard<std::mutex> lock(m_edgeLock);
        m_failing = thread;
    }
    // True once the thread is inside a read (or has had one fail, when failing).
    bool WaitReadBy(std::thread::id thread, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_edgeLock);
        return m_edgeCond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return m_inRead[thread] > 0 || m_failed[thread] > 0; });
    }
    // The frames each thread's reads handed over.
    int FramesReadBy(std::thread::id thread)
    {
        std::lock_guard<std::mutex> lock(m_edgeLock);
        return m_frames[thread];
    }

    // Reads hand over at most IWinPcapHandle::kMostFramesARead frames each, as the
    // library's do; the rest wait for the next read.
    void CapReads(bool cap) { m_capReads = cap; }
    bool ReadsCapped() const { return m_capReads.load(); }
    // Called on every interrupt of a capture's read, on the interrupting thread; the
    // interrupt reaches the read only when it returns true.
    void SetInterruptHook(std::function<bool()> hook)
    {
        std::lock_guard<std::mutex> lock(m_hookLock);
        m_interruptHook = std::move(hook);
    }
    bool OnInterrupt()
    {
        std::function<bool()> hook;
        {
            std::lock_guard<std::mutex> lock(m_hookLock);
            hook = m_interruptHook;
        }
        return !hook || hook();
    }

    // For TracedCapture.
    bool EnterRead()
    {
        std::lock_guard<std::mutex> lock(m_edgeLock);
        const std::thread::id self = std::this_thread::get_id();
        if (self == m_failing) {
            ++m_failed[self];
            m_edgeCond.notify_all();
            return false;
        }
        ++m_inRead[self];
        m_edgeCond.notify_all();
        return true;
    }
    void LeaveRead(int frames)
    {
        std::lock_guard<std::mutex> lock(m_edgeLock);
        const std::thread::id self = std::this_thread::get_id();
        --m_inRead[self];
        if (frames > 0)
            m_frames[self] += frames;
        m_edgeCond.notify_all();
    }

private:
    std::atomic<bool> m_capReads{false};
    std::mutex m_hookLock;
    std::function<bool()> m_interruptHook;
    std::mutex m_edgeLock;
    std::condition_variable m_edgeCond;
    int m_openDelayMs = 0;
    bool m_holdOpen = false;
    int m_opening = 0;
    std::thread::id m_failing;
    std::map<std::thread::id, int> m_inRead;
    std::map<std::thread::id, int> m_failed;
    std::map<std::thread::id, int> m_frames;
};

inline int TracedCapture::Read(FrameSink sink, void *context, int timeoutMs)
{
    if (!m_owner->EnterRead())
        return NextError;
    if (!m_owner->ReadsCapped()) {
        const int result = m_inner->Read(sink, context, timeoutMs);
        m_owner->LeaveRead(result);
        return result;
    }
    int result = 0;
    if (m_pending.empty()) {
        const FrameSink keep = [](void *self, const quint8 *frame, int length) {
            static_cast<TracedCapture *>(self)->m_pending.emplace_back(reinterpret_cast<const char *>(frame), length);
        };
        result = m_inner->Read(keep, this, timeoutMs);
    }
    if (!m_pending.empty()) {
        result = 0;
        while (!m_pending.empty() && result < kMostFramesARead) {
            const QByteArray frame = m_pending.front();
            m_pending.pop_front();
            sink(context, reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
            ++result;
        }
    }
    m_owner->LeaveRead(result);
    return result;
}

inline void TracedCapture::Interrupt()
{
    if (m_owner->OnInterrupt())
        m_inner->Interrupt();
}
