#pragma once
// Sends frames at given times on a thread of its own, so that many switches can
// answer one request spread in time (a tenth of a millisecond apart, as independent
// switches do), finer than the event loop's millisecond timers. Each frame's report
// goes back to the owner's thread once the frame is on the wire.

#include "PacketSocket.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class SimPacedSender
{
public:
    struct StItem {
        qint64 offsetUs = 0; // from the moment the items are queued
        QByteArray frame;
        QJsonObject sentEvent;
    };
    // report runs on the thread of context: the event, or an error text and an empty event.
    using Report = std::function<void(const QJsonObject &sentEvent, const QString &error)>;

    SimPacedSender(PacketSocket *socket, QObject *context, Report report);
    ~SimPacedSender();
    SimPacedSender(const SimPacedSender &) = delete;
    SimPacedSender &operator=(const SimPacedSender &) = delete;

    void Queue(const QList<StItem> &items);

private:
    using Clock = std::chrono::steady_clock;
    void Run();

    PacketSocket *m_socket;
    QObject *m_context;
    Report m_report;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::multimap<Clock::time_point, StItem> m_due;
    bool m_stop = false;
    std::thread m_thread;
};
