#pragma once
// A switch that keeps a request waiting until the test lets it answer (or, as a bound
// that only shows a hang, kHangMs later), and a prober that posts events to the GUI
// thread meanwhile and counts those answered while the request waits: a window that
// waits on the switch answers none of them.

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CSwitchSilence
{
public:
    static constexpr int kHangMs = 20000;

    // Called by a fake facade's request: true when the test let the switch answer,
    // false when the bound ran out.
    bool Hold()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        ++m_waiting;
        ++m_asked;
        const bool answered = m_end.wait_for(lock, std::chrono::milliseconds(kHangMs), [this] { return m_answering; });
        --m_waiting;
        return answered;
    }
    void Answer()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_answering = true;
        }
        m_end.notify_all();
    }
    bool Waiting()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_waiting > 0;
    }
    int Asked()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_asked;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_end;
    bool m_answering = false;
    int m_waiting = 0;
    int m_asked = 0;
};

// Posts an event to the GUI thread every few milliseconds; each one handled while the
// switch keeps a request waiting counts (and runs whileSilent with its count). Once
// `wanted` were counted the switch is let answer, unless answerAfter is false.
class CSilenceProber
{
public:
    CSilenceProber(CSwitchSilence &silence, int wanted, bool answerAfter = true,
                   std::function<void(int)> whileSilent = {})
        : m_silence(silence), m_wanted(wanted), m_answerAfter(answerAfter), m_whileSilent(std::move(whileSilent)),
          m_thread([this] { Run(); })
    {
    }
    ~CSilenceProber() { Stop(); }
    void Stop()
    {
        m_probing = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    int Answered() const { return m_answered.load(); }

private:
    void Run()
    {
        while (m_probing.load()) {
            QMetaObject::invokeMethod(&m_window, [this] {
                if (!m_silence.Waiting())
                    return;
                const int count = ++m_answered;
                if (m_whileSilent)
                    m_whileSilent(count);
            }, Qt::QueuedConnection);
            if (m_answerAfter && m_answered.load() >= m_wanted)
                m_silence.Answer();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    CSwitchSilence &m_silence;
    const int m_wanted;
    const bool m_answerAfter;
    std::function<void(int)> m_whileSilent;
    QObject m_window;
    std::atomic<int> m_answered{0};
    std::atomic<bool> m_probing{true};
    std::thread m_thread;
};
