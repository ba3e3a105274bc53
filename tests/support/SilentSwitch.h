#pragma once
// A switch that keeps a request waiting until the test lets it answer (or, as a bound
// that only shows a hang, kHangMs later), and a prober that posts events to the GUI
// thread meanwhile and counts those answered while the request waits: a window that
// waits on the switch answers none of them.

#include <QObject>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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
// switch keeps a request waiting counts (and runs whileSilent with its count), and the
// time it waited to be handled is kept. Once `wanted` were counted the switch is let
// answer, unless answerAfter is false.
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
    // "<n> events, p99 <t> ms, max <t> ms" of the events counted.
    QString AnswerTimes()
    {
        std::vector<qint64> sorted;
        {
            std::lock_guard<std::mutex> lock(m_waitsLock);
            sorted = m_waits;
        }
        if (sorted.empty())
            return QStringLiteral("no events");
        std::sort(sorted.begin(), sorted.end());
        const size_t p99 = std::min(sorted.size() - 1, sorted.size() * 99 / 100);
        return QStringLiteral("%1 events, p99 %2 ms, max %3 ms")
            .arg(sorted.size())
            .arg(sorted[p99] / 1000.0, 0, 'f', 1)
            .arg(sorted.back() / 1000.0, 0, 'f', 1);
    }

private:
    void Run()
    {
        while (m_probing.load()) {
            const auto posted = std::chrono::steady_clock::now();
            QMetaObject::invokeMethod(&m_window, [this, posted] {
                if (!m_silence.Waiting())
                    return;
                {
                    const auto waited = std::chrono::steady_clock::now() - posted;
                    std::lock_guard<std::mutex> lock(m_waitsLock);
                    m_waits.push_back(std::chrono::duration_cast<std::chrono::microseconds>(waited).count());
                }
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
    std::mutex m_waitsLock;
    std::vector<qint64> m_waits; // microseconds
    std::atomic<bool> m_probing{true};
    std::thread m_thread;
};
