#pragma once
// The ping tool's engine: a collector thread that walks an address range and hands
// the addresses round-robin to a pool of ten ping threads, each pinging its own queue
// one address at a time through the ping runner, and relays every result to the tool.
//
// The three objects are made on the GUI thread and live there; only their run loops
// run on their own threads. A worker's result reaches the collector queued, so every
// relay (and the tool's slots behind it) runs on the GUI thread. A collector serves
// one run: the tool hands it the mode and the range before it starts its thread.

#include "common/QvzWorkerThread.h"
#include "views/PingRunner.h"

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QQueue>
#include <QString>
#include <QVariant>

#include <array>
#include <atomic>
#include <memory>

class CPingSendThread;

// One IPv4 address, its octets in the dotted form's order.
struct stIPAddress {
    quint8 octet[4] = {0, 0, 0, 0};
};

// The tool's mode.
enum class EPingStatus : int {
    Single = 0,        // one address
    Range = 1,         // the range the user typed
    NetworkSearch = 2, // every host address of the computer's own network
    Idle = 3,          // nothing runs
    NoIPv4 = 4,        // the selected interface has no IPv4 address (the tool only)
};
Q_DECLARE_METATYPE(EPingStatus)

// One result as a worker reports it.
struct stPingFinishData {
    CPingSendThread *sender = nullptr;
    // The addresses still queued for that worker after it took the one pinged.
    qint32 remainCount = 0;
    // What the ping printed, the reason it gave for refusing the address, or the
    // failure text when it could not be run.
    QString result;
    // The address in dotted decimal without leading zeros.
    QString ipAddr;
    // The ping ended with exit status 0: a reply came.
    bool replied = false;
};
Q_DECLARE_METATYPE(stPingFinishData)

// Registers both meta-types under their names ("stPingFinishData", "ePingStatus").
void QvzRegisterPingTypes();

// "%1.%2.%3.%4" of the four octets.
QString QvzPingAddressText(const stIPAddress &address);

// The result of a ping without reply: the reason the system ping printed on its error
// output (its lines joined by blanks, so that the tool shows it on the address's own
// line), else what it printed on its standard output.
QString QvzPingNoReplyResult(const QByteArray &output, const QByteArray &errors);
// The first four parts of a dotted text read as decimal, the low 8 bits of each kept.
stIPAddress QvzPingAddressFromText(const QString &text);

class CPingSendThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    // `runner` is shared by the pool and called from every worker's thread at once.
    CPingSendThread(std::shared_ptr<IQvzPingRunner> runner, QObject *parent);
    ~CPingSendThread() override;

    // Queues an address (the collector's thread).
    void PingSendSetData(stIPAddress address);
    int QueuedCount();

public slots:
    void slotStop() { RequestStop(); }

signals:
    // Once for every address pinged to its end; none for one cut short by a stop.
    void signalPingSendFinished(QVariant var);

protected:
    void run() override;

private:
    void ExecPing();
    void PingSendFinished(const QString &result, const QString &ipAddr, bool replied);

    std::shared_ptr<IQvzPingRunner> m_runner;
    QMutex m_mutex; // guards m_queue
    QQueue<stIPAddress> m_queue;
};

class CPingCollectorThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    static constexpr int kWorkers = 10;
    // A worker is given no more while this many of its addresses are unsettled.
    static constexpr int kPendingCap = 100000;

    CPingCollectorThread(std::shared_ptr<IQvzPingRunner> runner, QObject *parent);
    ~CPingCollectorThread() override;

    // A worker is given more only while it holds at most this many unsettled
    // addresses (kPendingCap unless set); set before the thread starts.
    void SetPendingCap(int cap) { m_pendingCap = cap; }
    // The addresses handed to a worker and not yet settled by a report of it.
    int PendingCount(int worker) const;
    CPingSendThread *Worker(int index) const;

public slots:
    // Mode and range of the run; delivered before the thread starts.
    void slotSetPingData(QVariant var, QString ipStart, QString ipEnd);
    void slotStop();
    void slotPingSendFinished(QVariant var);

signals:
    void signalPingDoneOne(QString result, QString ipAddr, bool replied);
    void signalPingDoneAll();
    void signalStop();
    // From the collector's thread: the pass has handed out its last address.
    void signalHandOutFinished();

protected:
    void run() override;

private slots:
    void slotHandOutFinished();

private:
    void ExecPingSendThread();
    void EmitDoneAllWhenSettled();

    struct StPoolEntry {
        CPingSendThread *worker = nullptr;
        std::atomic<int> pending{0};
    };
    std::array<StPoolEntry, kWorkers> m_pool;

    // Written on the GUI thread before the collector's thread starts, then read and
    // cleared only by that thread.
    QString m_start;
    QString m_end;
    EPingStatus m_status = EPingStatus::Idle;
    int m_next = 0; // the collector's thread only
    int m_pendingCap = kPendingCap;

    // GUI thread only: the pass has handed out everything, so settled counts mean
    // the run is over (before that a fast worker can settle all it was given while
    // the pass is still handing out).
    bool m_handedOut = false;
    bool m_doneAllSent = false;
};
