/*
 * Puts frames on the wire at set times from a worker thread. Queue files each item under its due
 * time in a sorted map guarded by m_mutex; Run sleeps until the earliest is due, sends it and
 * posts the outcome to the context object's thread. Destruction stops the thread and drops what is
 * still queued.
 */
#include "SimPacedSender.h"

#include <QMetaObject>

SimPacedSender::SimPacedSender(PacketSocket *socket, QObject *context, Report report)
    : m_socket(socket), m_context(context), m_report(std::move(report)), m_thread([this] { Run(); })
{
}

SimPacedSender::~SimPacedSender()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void SimPacedSender::Queue(const QList<StItem> &items)
{
    const Clock::time_point now = Clock::now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const StItem &item : items)
            m_due.emplace(now + std::chrono::microseconds(qMax<qint64>(0, item.offsetUs)), item);
    }
    m_changed.notify_all();
}

void SimPacedSender::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (m_due.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const Clock::time_point at = m_due.begin()->first;
        if (Clock::now() < at) {
            // Queue also wakes this wait, since a new item may be due sooner; the loop then looks
            // at the front again.
            m_changed.wait_until(lock, at);
            continue;
        }
        const StItem item = m_due.begin()->second;
        m_due.erase(m_due.begin());
        // Unlocked while sending, so Queue and the destructor need not wait for the socket to take
        // the mutex.
        lock.unlock();
        // A packet socket's send is safe beside the owner's own sends.
        QString error;
        const bool sent = m_socket->Send(item.frame, &error);
        const QJsonObject event = sent ? item.sentEvent : QJsonObject();
        QMetaObject::invokeMethod(
            m_context, [report = m_report, event, error] { report(event, error); }, Qt::QueuedConnection);
        lock.lock();
    }
}
