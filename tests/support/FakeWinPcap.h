#pragma once
// A capture backend without a network: frames pushed with Receive() come out of the
// open capture handle; frames the link sends are recorded and handed to onSend,
// where a test can play the switch and push its reply. Install it with
// SetWinPcapBackend(&fake) or pass it to the link's or controller's constructor.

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

class FakeWinPcapHandle : public IWinPcapHandle
{
public:
    FakeWinPcapHandle(FakeWinPcapBackend *owner, bool capture) : m_owner(owner), m_capture(capture) {}
    ~FakeWinPcapHandle() override;

    int Next(const quint8 *&data, int &length) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // Blocks far longer than any read time-out: only a frame or BreakLoop ends the wait.
        m_cond.wait_for(lock, std::chrono::seconds(30), [this] { return m_broken || !m_frames.empty() || m_error; });
        if (m_broken) {
            m_broken = false;
            return NextBreak;
        }
        if (m_error)
            return NextError;
        if (m_frames.empty())
            return NextTimeout;
        m_current = m_frames.front();
        m_frames.pop_front();
        data = reinterpret_cast<const quint8 *>(m_current.constData());
        length = m_current.size();
        return NextFrame;
    }

    int Inject(const quint8 *frame, int length) override;

    void BreakLoop() override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_broken = true;
        }
        m_cond.notify_all();
    }

    void Push(const QByteArray &frame)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_frames.push_back(frame);
        }
        m_cond.notify_all();
    }

    void SetError(bool error)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_error = error;
        }
        m_cond.notify_all();
    }

    bool IsCapture() const { return m_capture; }

private:
    FakeWinPcapBackend *m_owner;
    bool m_capture;
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::deque<QByteArray> m_frames;
    QByteArray m_current;
    bool m_broken = false;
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

    std::unique_ptr<IWinPcapHandle> OpenCapture(const QString &) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++openAttempts;
        if (failOpen)
            return nullptr;
        ++captureOpens;
        auto handle = std::make_unique<FakeWinPcapHandle>(this, true);
        m_capture = handle.get();
        if (m_captureError)
            m_capture->SetError(true);
        return handle;
    }

    std::unique_ptr<IWinPcapHandle> OpenSend(const QString &) override
    {
        ++sendOpens;
        return std::make_unique<FakeWinPcapHandle>(this, false);
    }

    // A frame arriving on the wire; dropped when no capture handle is open.
    bool Receive(const QByteArray &frame)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_capture)
            return false;
        m_capture->Push(frame);
        return true;
    }

    // Every read of the capture handle (this one and later ones) fails while set.
    void SetCaptureError(bool error)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_captureError = error;
        if (m_capture)
            m_capture->SetError(error);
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
    std::function<void(const QByteArray &)> onSend; // set before the link runs

private:
    std::mutex m_lock;
    FakeWinPcapHandle *m_capture = nullptr;
    bool m_captureError = false;
    QList<QByteArray> m_sent;
};

inline FakeWinPcapHandle::~FakeWinPcapHandle()
{
    if (m_capture)
        m_owner->Forget(this);
}

inline int FakeWinPcapHandle::Inject(const quint8 *frame, int length)
{
    m_owner->RecordSent(QByteArray(reinterpret_cast<const char *>(frame), length));
    return 0;
}
