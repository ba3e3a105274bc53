#pragma once
// A capture backend without a network: frames pushed with Receive() come out of the
// open capture handle; frames the link sends are recorded and handed to onSend,
// where a test can play the switch and push its reply. Every handle the link opens
// is recorded with the device name, the settings and the kernel filters it asked
// for. Pass it to the link's, the engine's or the facade's constructor.

#include "protocol/link/WinPcapBackend.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class FakeWinPcapBackend;

// What the link asked of one handle it opened.
struct FakeHandleRecord {
    bool capture = false;
    QString deviceName;
    StWinPcapOpenSettings settings;
    QList<EWinPcapFilter> filters;
};

class FakeWinPcapHandle : public IWinPcapHandle
{
public:
    FakeWinPcapHandle(FakeWinPcapBackend *owner, int record, bool capture)
        : m_owner(owner), m_record(record), m_capture(capture)
    {
    }
    ~FakeWinPcapHandle() override;

    int Read(FrameSink sink, void *context, int timeoutMs) override
    {
        std::deque<QByteArray> frames;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            ++m_reading;
            m_cond.notify_all();
            // Without a time-out it still ends after far longer than any test waits.
            const auto wait = timeoutMs < 0 ? std::chrono::milliseconds(30000) : std::chrono::milliseconds(timeoutMs);
            m_cond.wait_for(lock, wait, [this] { return m_broken || m_interrupted || !m_frames.empty() || m_error; });
            --m_reading;
            if (m_broken)
                return NextBreak;
            if (m_interrupted) {
                m_interrupted = false;
                return NextBreak;
            }
            if (m_error)
                return NextError;
            // Like the capture library: every frame waiting at the wake, in one read.
            frames.swap(m_frames);
            if (!frames.empty())
                m_batches.append(static_cast<int>(frames.size()));
        }
        for (const QByteArray &frame : frames)
            sink(context, reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
        return static_cast<int>(frames.size());
    }

    int Inject(const quint8 *frame, int length) override;

    void Interrupt() override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_interrupted = true;
        }
        m_cond.notify_all();
    }

    // For good, as the library's: the handle is being closed.
    void BreakLoop() override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_broken = true;
        }
        m_cond.notify_all();
    }

    int SetFilter(EWinPcapFilter filter, QString *error) override;

    void Push(const QList<QByteArray> &frames)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (const QByteArray &frame : frames)
                m_frames.push_back(frame);
        }
        m_cond.notify_all();
    }

    // The number of frames each read that returned frames handed over.
    QList<int> Batches()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_batches;
    }

    void SetError(bool error)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_error = error;
        }
        m_cond.notify_all();
    }

    // True once every pushed frame was read and handled: the reader waits in Next
    // again, which it only does after it has routed the frame before.
    bool WaitIdle(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return m_frames.empty() && m_reading > 0; });
    }

    int Reading()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reading;
    }

    bool IsCapture() const { return m_capture; }

private:
    FakeWinPcapBackend *m_owner;
    int m_record;
    bool m_capture;
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::deque<QByteArray> m_frames;
    QList<int> m_batches;
    int m_reading = 0;
    bool m_broken = false;
    bool m_interrupted = false;
    bool m_error = false;
};

class FakeWinPcapBackend : public IWinPcapBackend
{
public:
    int FindAllDevs(QList<StWPCIfData> &list) override
    {
        if (listFails)
            return 3;
        list.append(devices);
        return 0;
    }

    std::unique_ptr<IWinPcapHandle> OpenCapture(const QString &name, const StWinPcapOpenSettings &settings,
                                                QString *error) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++openAttempts;
        if (failOpen) {
            if (error)
                *error = QStringLiteral("no such device (fake)");
            return nullptr;
        }
        ++captureOpens;
        m_records.append(FakeHandleRecord{true, name, settings, {}});
        auto handle = std::make_unique<FakeWinPcapHandle>(this, m_records.size() - 1, true);
        m_capture = handle.get();
        ++m_live;
        if (m_captureError)
            m_capture->SetError(true);
        return handle;
    }

    std::unique_ptr<IWinPcapHandle> OpenSend(const QString &name, const StWinPcapOpenSettings &settings,
                                             QString *) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++sendOpens;
        m_records.append(FakeHandleRecord{false, name, settings, {}});
        ++m_live;
        return std::make_unique<FakeWinPcapHandle>(this, m_records.size() - 1, false);
    }

    int InterfaceMtu(const QString &) override { return mtu.load(); }

    // A frame arriving on the wire; dropped when no capture handle is open.
    bool Receive(const QByteArray &frame) { return Receive(QList<QByteArray>{frame}); }
    // Frames arriving together: the next read of the capture finds them all waiting.
    bool Receive(const QList<QByteArray> &frames)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_capture)
            return false;
        m_capture->Push(frames);
        return true;
    }

    // The frames of each read of the open capture handle that returned frames.
    QList<int> CaptureBatches()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_capture ? m_capture->Batches() : QList<int>();
    }

    // Waits until the receive thread has handled every frame pushed so far.
    bool WaitIdle(int timeoutMs = 5000)
    {
        FakeWinPcapHandle *capture = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            capture = m_capture;
        }
        return capture && capture->WaitIdle(timeoutMs);
    }

    // Every read of the capture handle (this one and later ones) fails while set.
    void SetCaptureError(bool error)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_captureError = error;
        if (m_capture)
            m_capture->SetError(error);
    }

    bool HasCapture()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_capture != nullptr;
    }
    // Handles opened and not yet closed, capture and send.
    int LiveHandles()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_live;
    }
    // Reads in progress on the open capture handle.
    int Reading()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_capture ? m_capture->Reading() : 0;
    }

    QList<FakeHandleRecord> Records()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_records;
    }

    QList<QByteArray> Sent()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sent;
    }

    void ClearSent()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_sent.clear();
    }

    void Forget(FakeWinPcapHandle *handle)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_capture == handle)
            m_capture = nullptr;
        --m_live;
    }

    void RecordFilter(int record, EWinPcapFilter filter)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records[record].filters.append(filter);
    }

    void RecordSent(const QByteArray &frame)
    {
        std::function<void(const QByteArray &)> hook;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_sent.append(frame);
            hook = onSend;
        }
        if (hook)
            hook(frame);
    }

    QList<StWPCIfData> devices;
    bool listFails = false;
    std::atomic<bool> failOpen{false};
    std::atomic<int> captureOpens{0};
    std::atomic<int> sendOpens{0};
    std::atomic<int> openAttempts{0};
    std::atomic<int> mtu{1500}; // every interface's; 0 when it cannot be read
    std::function<void(const QByteArray &)> onSend; // set before the link runs

private:
    std::mutex m_lock;
    FakeWinPcapHandle *m_capture = nullptr;
    bool m_captureError = false;
    int m_live = 0;
    QList<FakeHandleRecord> m_records;
    QList<QByteArray> m_sent;
};

inline FakeWinPcapHandle::~FakeWinPcapHandle()
{
    m_owner->Forget(this);
}

inline int FakeWinPcapHandle::Inject(const quint8 *frame, int length)
{
    m_owner->RecordSent(QByteArray(reinterpret_cast<const char *>(frame), length));
    return 0;
}

inline int FakeWinPcapHandle::SetFilter(EWinPcapFilter filter, QString *)
{
    m_owner->RecordFilter(m_record, filter);
    return 0;
}
