/*
 * Pings a range of addresses with a fixed pool of worker threads and reports each result and then
 * the end of the run. The collector's own thread walks the range and deals addresses to the
 * workers in turn, holding back while the next one has too many outstanding. Each worker pings
 * from its own locked queue and sends its report through a queued signal to the thread the
 * collector object lives in. An atomic count per worker links both sides: it rises before an
 * address is queued and falls when its report is handled.
 */
#include "tools/CPingCollectorThread.h"

#include "tools/PingSendDialog.h"

#include "common/QvzLog.h"
#include "common/QvzTiming.h"

#include <QStringList>

namespace {

quint32 ToNumber(const stIPAddress &a)
{
    return (quint32(a.octet[0]) << 24) | (quint32(a.octet[1]) << 16) | (quint32(a.octet[2]) << 8) | a.octet[3];
}

// The inverse of ToNumber; each cast to quint8 drops the higher bits.
stIPAddress FromNumber(quint32 n)
{
    stIPAddress a;
    a.octet[0] = quint8(n >> 24);
    a.octet[1] = quint8(n >> 16);
    a.octet[2] = quint8(n >> 8);
    a.octet[3] = quint8(n);
    return a;
}

} // namespace

// Repeating the registration does no harm, so each collector's constructor simply calls it.
void QvzRegisterPingTypes()
{
    qRegisterMetaType<stPingFinishData>("stPingFinishData");
    qRegisterMetaType<EPingStatus>("ePingStatus");
}

QString QvzPingAddressText(const stIPAddress &address)
{
    return QStringLiteral("%1.%2.%3.%4").arg(address.octet[0]).arg(address.octet[1]).arg(address.octet[2]).arg(
        address.octet[3]);
}

// Error text wins over normal output, which is returned only when the errors hold nothing but
// white space. The lines are trimmed and joined: "ping: unknown\r\n\r\nhost x\n" gives "ping:
// unknown host x".
QString QvzPingNoReplyResult(const QByteArray &output, const QByteArray &errors)
{
    QStringList reason;
    for (const QString &line : QString::fromLocal8Bit(errors).split(QLatin1Char('\n'))) {
        const QString text = line.simplified();
        if (!text.isEmpty())
            reason.append(text);
    }
    return reason.isEmpty() ? QString::fromLocal8Bit(output) : reason.join(QLatin1Char(' '));
}

stIPAddress QvzPingAddressFromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    stIPAddress address;
    for (int i = 0; i < 4; ++i)
        address.octet[i] = quint8(parts.value(i).toInt() & 0xFF);
    return address;
}

// ---- CPingSendThread ----

CPingSendThread::CPingSendThread(std::shared_ptr<IQvzPingRunner> runner, QObject *parent)
    : CQvzWorkerThread(parent), m_runner(std::move(runner))
{
    setObjectName(QStringLiteral("CPingSendThread"));
}

CPingSendThread::~CPingSendThread()
{
    qCDebug(lcTools) << "CPingSendThread destroyed";
}

void CPingSendThread::PingSendSetData(stIPAddress address)
{
    {
        // The lock ends before Wake, so the woken worker does not run straight into a mutex still
        // held here.
        QMutexLocker lock(&m_mutex);
        m_queue.enqueue(address);
    }
    Wake();
}

int CPingSendThread::QueuedCount()
{
    QMutexLocker lock(&m_mutex);
    return m_queue.size();
}

void CPingSendThread::run()
{
    for (;;) {
        const bool stop = IsStopRequested();
        bool queued = false;
        {
            QMutexLocker lock(&m_mutex);
            // Addresses still queued at a stop are dropped without a report, so the collector's
            // pending count is not lowered for them.
            if (stop) {
                m_queue.clear();
                return;
            }
            queued = !m_queue.isEmpty();
        }
        // With nothing queued it sleeps until an address comes (PingSendSetData wakes
        // it) or the stop.
        if (queued)
            ExecPing();
        else
            SleepUntilWoken();
    }
}

void CPingSendThread::ExecPing()
{
    stIPAddress address;
    {
        // Only the dequeue is locked. The ping can take long, and PingSendSetData and QueuedCount
        // must be able to get the mutex meanwhile.
        QMutexLocker lock(&m_mutex);
        if (m_queue.isEmpty())
            return;
        address = m_queue.dequeue();
    }
    // Built from the four octets: nothing typed reaches the command line.
    const QString text = QvzPingAddressText(address);
    QByteArray output;
    QByteArray errors;
    // The worker's stop flag goes along so that the runner can give up a ping under way and answer
    // Stopped.
    const EPingOutcome outcome =
        m_runner->PingWithOutput(text.toLatin1(), QvzTiming::Ms(QvzTiming::PingToolReplyWait), *StopFlag(), &output, &errors);
    switch (outcome) {
    case EPingOutcome::Stopped:
        // A stopped ping sends no report, and its address stays in the pending count.
        return;
    case EPingOutcome::NotRun:
        PingSendFinished(PingSendDialog::getString(ETranslationStringIndex::InternalError), text, false);
        return;
    case EPingOutcome::Reply:
        PingSendFinished(QString::fromLocal8Bit(output), text, true);
        return;
    case EPingOutcome::NoReply:
        PingSendFinished(QvzPingNoReplyResult(output, errors), text, false);
        return;
    }
}

void CPingSendThread::PingSendFinished(const QString &result, const QString &ipAddr, bool replied)
{
    stPingFinishData data;
    data.sender = this;
    // QueuedCount locks m_mutex, so this must not be called with the mutex held. The address just
    // pinged has already left the queue: after the first of three queued addresses the count is 2,
    // if none was added meanwhile.
    data.remainCount = QueuedCount();
    data.result = result;
    data.ipAddr = ipAddr;
    data.replied = replied;
    emit signalPingSendFinished(QVariant::fromValue(data));
}

// ---- CPingCollectorThread ----

CPingCollectorThread::CPingCollectorThread(std::shared_ptr<IQvzPingRunner> runner, QObject *parent)
    : CQvzWorkerThread(parent)
{
    setObjectName(QStringLiteral("CPingCollectorThread"));
    QvzRegisterPingTypes();
    // The signal is emitted from run() on the collector's thread. Queuing it makes the slot run on
    // the thread the object lives in, the same one that handles the reports, so m_handedOut and
    // m_doneAllSent need no lock.
    connect(this, &CPingCollectorThread::signalHandOutFinished, this, &CPingCollectorThread::slotHandOutFinished,
            Qt::QueuedConnection);
    // The workers start here, before the collector itself runs, and sleep on their empty queues
    // until addresses are dealt out.
    for (StPoolEntry &entry : m_pool) {
        entry.worker = new CPingSendThread(runner, this);
        // Direct, so each worker has its stop request by the time emit signalStop returns, without
        // waiting for an event loop.
        connect(this, &CPingCollectorThread::signalStop, entry.worker, &CPingSendThread::slotStop,
                Qt::DirectConnection);
        connect(entry.worker, &CPingSendThread::signalPingSendFinished, this,
                &CPingCollectorThread::slotPingSendFinished, Qt::QueuedConnection);
        entry.worker->start(QThread::InheritPriority);
    }
    qCDebug(lcTools).noquote() << QString::asprintf("作成したpingスレッド数 %d", kWorkers);
}

CPingCollectorThread::~CPingCollectorThread()
{
    // All workers are told to stop before any is retired, so they wind down side by side. Cutting
    // the connections both ways keeps a late report from reaching a collector that is being
    // destroyed.
    for (StPoolEntry &entry : m_pool) {
        entry.worker->slotStop();
        disconnect(this, nullptr, entry.worker, nullptr);
        disconnect(entry.worker, nullptr, this, nullptr);
    }
    for (StPoolEntry &entry : m_pool) {
        // The collector goes on the window's thread (the dialog's stop or close): a
        // worker still in its ping is not waited for but left to end on its own, and
        // it must not go with the collector while it runs.
        QvzRetireWorker<CPingSendThread>(entry.worker, 0, [](CPingSendThread *worker) { worker->setParent(nullptr); });
    }
    qCDebug(lcTools) << "CPingCollectorThread destroyed";
}

// Counts addresses dealt out and not yet reported, including the one being pinged. An index
// outside the pool gives 0.
int CPingCollectorThread::PendingCount(int worker) const
{
    return (worker >= 0 && worker < kWorkers) ? m_pool[worker].pending.load() : 0;
}

CPingSendThread *CPingCollectorThread::Worker(int index) const
{
    return (index >= 0 && index < kWorkers) ? m_pool[index].worker : nullptr;
}

void CPingCollectorThread::slotSetPingData(QVariant var, QString ipStart, QString ipEnd)
{
    if (isRunning()) {
        // The collector's thread reads these without a lock: they are handed over
        // before it starts, once.
        qCWarning(lcTools) << "CPingCollectorThread: the run's data came after its start; ignored";
        return;
    }
    // Accepts the enum itself or a plain number in the variant.
    m_status = var.canConvert<EPingStatus>() ? var.value<EPingStatus>() : EPingStatus(var.toInt());
    m_start = ipStart;
    m_end = ipEnd;
}

void CPingCollectorThread::slotStop()
{
    emit signalStop();
    RequestStop();
}

void CPingCollectorThread::run()
{
    ExecPingSendThread();
    // The workers drain their queues on their own; the collector only waits for its stop.
    while (!IsStopRequested())
        SleepFor(QvzTiming::Ms(QvzTiming::ThreadStopWait), StopOnly);
}

void CPingCollectorThread::ExecPingSendThread()
{
    // Neither of the two early returns emits signalHandOutFinished, so no signalPingDoneAll
    // follows from them.
    if (m_start.isEmpty() || m_end.isEmpty())
        return;
    quint32 current = ToNumber(QvzPingAddressFromText(m_start));
    const quint32 end = ToNumber(QvzPingAddressFromText(m_end));
    if (int(m_status) > int(EPingStatus::NetworkSearch))
        return;
    while (!IsStopRequested()) {
        // Strict turns: if this worker is over its cap, the hand-out waits for it even when
        // another is idle. The test is "greater than", so a worker can hold up to m_pendingCap + 1
        // addresses.
        StPoolEntry &entry = m_pool[m_next];
        while (entry.pending.load() > m_pendingCap && !IsStopRequested())
            SleepFor(QvzTiming::Ms(QvzTiming::WorkerTick), StopOnly);
        // The wait above also ends on a stop, so this check keeps one more address from being
        // dealt out then.
        if (IsStopRequested())
            break;
        // Counted before it is queued: a report can never settle an address that
        // the count does not hold yet.
        entry.pending.fetch_add(1);
        entry.worker->PingSendSetData(FromNumber(current));
        m_next = (m_next + 1) % kWorkers;
        if (current == end || current == 0xFFFFFFFFu)
            break;
        ++current;
    }
    m_start.clear();
    m_end.clear();
    // Also reached when a stop breaks the loop.
    emit signalHandOutFinished();
}

void CPingCollectorThread::slotHandOutFinished()
{
    m_handedOut = true;
    EmitDoneAllWhenSettled();
}

void CPingCollectorThread::slotPingSendFinished(QVariant var)
{
    const stPingFinishData data = var.value<stPingFinishData>();
    // Passed on before the count falls, so the last address's result goes out ahead of
    // signalPingDoneAll.
    emit signalPingDoneOne(data.result, data.ipAddr, data.replied);
    for (StPoolEntry &entry : m_pool) {
        // Each report settles the one address it was pinged for; its own queue count
        // would overwrite addresses handed out while the report travelled.
        if (entry.worker == data.sender)
            entry.pending.fetch_sub(1);
    }
    EmitDoneAllWhenSettled();
}

// Called from both slots because either event can come last: quick replies may all be in before
// the hand-out ends. Counts at zero mean nothing until m_handedOut is set, since more addresses
// may follow. m_doneAllSent limits the final signal to one per collector.
void CPingCollectorThread::EmitDoneAllWhenSettled()
{
    if (!m_handedOut || m_doneAllSent)
        return;
    for (const StPoolEntry &entry : m_pool) {
        if (entry.pending.load() >= 1)
            return;
    }
    m_doneAllSent = true;
    emit signalPingDoneAll();
}
