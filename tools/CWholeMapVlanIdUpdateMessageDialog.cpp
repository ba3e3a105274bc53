/*
 * Runs a modal box on the GUI thread while a worker thread starts VLAN readings for the tree's
 * devices and polls the host until none is left running. ShowDialog creates the collector, starts
 * its thread through StartRequest and then blocks in Exec. The thread's last signal, Finished or
 * CancelCompleted, records the result and closes the box; until it arrives, done() refuses to
 * close. A cancel goes the other way, through an atomic flag that run() looks at on each tick. The
 * collector is disconnected from the box before it is retired, so that it can outlive it.
 */
#include "CWholeMapVlanIdUpdateMessageDialog.h"

#include "IQvzToolsHost.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "facade/IQvzNetworkController.h"
#include "views/QvzUserDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// A run normally goes from STATE_START over STATE_WAIT to STATE_FINISHED, one step per tick.
// STATE_CANCELLING is entered from whichever state the cancel flag is seen in, and only a run that
// ends in STATE_FINISHED is reported as finished.
enum ECollectorState { STATE_START = 0, STATE_WAIT = 1, STATE_FINISHED = 2, STATE_CANCELLING = 3 };

} // namespace

// ---- The collector ----

CWholeMapVlanIdUpdateConfirmThread::CWholeMapVlanIdUpdateConfirmThread(const QByteArray &firstMac,
                                                                       const QByteArray &secondMac,
                                                                       IQvzToolsHost &host, QObject *owner)
    : m_owner(owner), m_firstMac(firstMac), m_secondMac(secondMac), m_host(host)
{
    setObjectName(QStringLiteral("CWholeMapVlanIdUpdateConfirmThread"));
    Initialize();
}

CWholeMapVlanIdUpdateConfirmThread::~CWholeMapVlanIdUpdateConfirmThread()
{
    Finalize();
}

void CWholeMapVlanIdUpdateConfirmThread::Initialize()
{
    auto *box = qobject_cast<CWholeMapVlanIdUpdateMessageDialog *>(m_owner);
    // An owner of another type gets no connections at all; such a collector is driven by calling
    // its slots directly.
    if (!box)
        return;
    // The handles are kept so that Finalize undoes exactly these connections and leaves others on
    // the same objects alone.
    m_connections = {
        connect(this, &CWholeMapVlanIdUpdateConfirmThread::Finished, box,
                &CWholeMapVlanIdUpdateMessageDialog::Finished),
        connect(this, &CWholeMapVlanIdUpdateConfirmThread::CancelCompleted, box,
                &CWholeMapVlanIdUpdateMessageDialog::CancelCompleted),
        connect(box, &CWholeMapVlanIdUpdateMessageDialog::StartRequest, this,
                &CWholeMapVlanIdUpdateConfirmThread::StartRequest),
        connect(box, &CWholeMapVlanIdUpdateMessageDialog::Canceled, this,
                &CWholeMapVlanIdUpdateConfirmThread::Canceled),
        connect(box, &CWholeMapVlanIdUpdateMessageDialog::StopRequest, this,
                [this] { CQvzWorkerThread::StopRequest(); }),
    };
}

void CWholeMapVlanIdUpdateConfirmThread::Finalize()
{
    // Runs when the box retires the collector and again from the destructor; the cleared list
    // makes the second call do nothing.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void CWholeMapVlanIdUpdateConfirmThread::StartRequest()
{
    // A request during a run is ignored, so the flags below are not reset under a thread that is
    // reading them.
    if (isRunning())
        return;
    // Both flags are cleared before the start: a cancel or stop left from an earlier run would
    // otherwise end the new one before it had read anything.
    ClearStopRequest();
    m_cancel.store(false);
    start(QThread::InheritPriority);
}

void CWholeMapVlanIdUpdateConfirmThread::Canceled()
{
    if (isRunning())
        m_cancel.store(true);
}

bool CWholeMapVlanIdUpdateConfirmThread::Wait()
{
    return m_host.ToolsVlanReadsFinished(false);
}

bool CWholeMapVlanIdUpdateConfirmThread::Cancel()
{
    return m_host.ToolsVlanReadsFinished(true);
}

void CWholeMapVlanIdUpdateConfirmThread::Get()
{
    // The loops work on a copy of the rows, so a tree that changes meanwhile does not disturb
    // them.
    const QList<CCompareMatchInfo> rows = m_host.ToolsTreeRows();
    QList<QByteArray> started;
    auto startOne = [this, &started](const QByteArray &mac) {
        const unsigned ports = m_host.ToolsPortCount(mac);
        qCDebug(lcTools).noquote() << QStringLiteral("CWholeMapVlanIdUpdateConfirmThread::Get Mac: %1 PortCount: %2")
                                          .arg(QVZCMN_ConvertMACAddress4Display(mac))
                                          .arg(ports);
        m_host.ToolsStartVlanRead(mac, ports);
        started.append(mac);
    };

    // The reference node may have no row of its own and appear only as the parent of others, so
    // both MACs are compared. The break keeps it to one start however many rows name it.
    for (const CCompareMatchInfo &row : rows) {
        if (row.GetMacAddr() == m_secondMac || row.GetParentMacAddr() == m_secondMac) {
            startOne(m_secondMac);
            break;
        }
    }
    // A device can have several rows, hence the look into the started list. With the reference
    // node A and the rows A, B, A, the loop above starts A, this one starts B and skips both rows
    // of A, and the count is 2.
    for (const CCompareMatchInfo &row : rows) {
        // A cancel takes effect between two starts; readings started before it are left to run()
        // to stop and wait for.
        if (m_cancel.load())
            break;
        const QByteArray &mac = row.GetMacAddr();
        if (mac == m_firstMac || row.GetStatusFlg() == NETWORK_STATUS_LACK
            || row.GetStatusFlg() == NETWORK_STATUS_MODEL_UNMATCH || started.contains(mac))
            continue;
        startOne(mac);
    }
    m_started.store(started.size());
    qCDebug(lcTools).noquote() << QStringLiteral("CWholeMapVlanIdUpdateConfirmThread::Get VlanID Get Start Count: %1")
                                      .arg(started.size());
}

void CWholeMapVlanIdUpdateConfirmThread::run()
{
    const CQvzUserRequest user; // the user waits for the result: before the monitor's polls
    // Even a run stopped before its first step sends a report, because the box cannot close
    // without one.
    if (IsStopRequested()) {
        emit CancelCompleted();
        return;
    }
    int state = STATE_START;
    bool done = false;
    QElapsedTimer watch;
    do {
        // The cancel flag goes before the state, so a cancel that arrives after the last reading
        // ended but before STATE_FINISHED was handled still counts as cancelled. The host is asked
        // to stop on every tick until it says that no reading runs.
        if (m_cancel.load()) {
            const bool none = Cancel();
            state = STATE_CANCELLING;
            done = none;
        } else {
            switch (state) {
            case STATE_START:
                qCDebug(lcTools).noquote() << "CWholeMapVlanIdUpdateConfirmThread::run thread start";
                watch.start();
                Get();
                state = STATE_WAIT;
                break;
            // Get only starts the readings; their end is found by polling here, once per tick.
            case STATE_WAIT:
                if (Wait())
                    state = STATE_FINISHED;
                break;
            case STATE_FINISHED:
                qCDebug(lcTools).noquote()
                    << QStringLiteral("CWholeMapVlanIdUpdateConfirmThread::run thread finish Time: %1").arg(watch.elapsed());
                done = true;
                break;
            case STATE_CANCELLING:
                done = Cancel();
                break;
            default:
                qCDebug(lcTools).noquote()
                    << QStringLiteral("CWholeMapVlanIdUpdateConfirmThread::run Illegal switch-case Status: %1").arg(state);
                done = true;
                break;
            }
        }
        // No pause after the last step, so the report goes out at once. A stop request ends the
        // loop with done still false and is reported as CancelCompleted.
        if (!done)
            SleepFor(QvzTiming::Ms(QvzTiming::WorkerTick));
    } while (!IsStopRequested() && !done);

    // The last act of the thread: the box may delete it as soon as this arrives.
    if (done && state == STATE_FINISHED)
        emit Finished();
    else
        emit CancelCompleted();
}

// ---- The box ----

CWholeMapVlanIdUpdateMessageDialog::CWholeMapVlanIdUpdateMessageDialog(IQvzToolsHost &host, QWidget *parent)
    : QDialog(parent), m_host(host)
{
    Initialize();
    connect(m_cancelButton, &QPushButton::clicked, this, &CWholeMapVlanIdUpdateMessageDialog::OnCancelButtonClicked);
}

CWholeMapVlanIdUpdateMessageDialog::~CWholeMapVlanIdUpdateMessageDialog()
{
    Finalize();
}

void CWholeMapVlanIdUpdateMessageDialog::Initialize()
{
    const char context[] = "WholeMapVlanIdUpdateMessageDialog";
    setObjectName(QLatin1String(context));
    setWindowTitle(QCoreApplication::translate(context, "VLAN情報の取得中"));
    resize(400, 130);
    setModal(true);
    m_cancelButton = new QPushButton(QCoreApplication::translate(context, "キャンセル"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setGeometry(280, 90, 100, 23);
    m_cancelButton->setAutoDefault(false);
    m_textLabel = new QLabel(
        QCoreApplication::translate(context, "機器情報を収集しています。\nこの処理には数分かかることがあります。"), this);
    m_textLabel->setObjectName(QStringLiteral("TextLabel"));
    m_textLabel->setGeometry(30, 20, 351, 51);
    // With CustomizeWindowHint only the listed decorations are asked for, so the title bar comes
    // without a close button.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
}

void CWholeMapVlanIdUpdateMessageDialog::Finalize()
{
    RetireCollector();
    unsetCursor();
    setCursor(Qt::ArrowCursor);
}

void CWholeMapVlanIdUpdateMessageDialog::StartVlanIdUpdateConfirmThread(const QByteArray &firstMac,
                                                                        const QByteArray &secondMac)
{
    // Reset before the collector exists: from here on done() refuses to close the box until this
    // run has reported.
    m_ended = false;
    m_collector = new CWholeMapVlanIdUpdateConfirmThread(firstMac, secondMac, m_host, this);
    emit StartRequest();
}

bool CWholeMapVlanIdUpdateMessageDialog::ShowDialog(const QByteArray &firstMac, const QByteArray &secondMac)
{
    // The thread starts before the box's event loop does. A report that comes very early waits in
    // the event queue and is delivered once Exec runs.
    StartVlanIdUpdateConfirmThread(firstMac, secondMac);
    qCDebug(lcTools).noquote() << "CWholeMapVlanIdUpdateMessageDialog::ShowDialog";
    QvzUserDialogs().Exec(this);
    const bool finished = IsFinishedGettingVlanID();
    RetireCollector();
    setCursor(Qt::ArrowCursor);
    return finished;
}

void CWholeMapVlanIdUpdateMessageDialog::RetireCollector()
{
    if (!m_collector)
        return;
    // The run may have ended without the collector's report (the box closed some
    // other way): its readings are stopped, and the collector, cut off from the box and
    // not waited for, ends its cancel through the host alone and is deleted once it has
    // ended.
    if (m_collector->isRunning())
        m_collector->Canceled();
    // The connections go first, so nothing the collector emits while it winds down reaches the
    // box.
    m_collector->Finalize();
    // Without its parent the collector is no longer a child that the box's destructor would
    // delete, possibly with the thread still running.
    QvzRetireWorker<CWholeMapVlanIdUpdateConfirmThread>(
        m_collector, 0, [](CWholeMapVlanIdUpdateConfirmThread *left) { left->setParent(nullptr); });
}

void CWholeMapVlanIdUpdateMessageDialog::OnCancelButtonClicked()
{
    // The box stays open with a wait cursor until CancelCompleted arrives; the disabled button
    // keeps the request from being repeated.
    setCursor(Qt::WaitCursor);
    m_cancelButton->setEnabled(false);
    emit Canceled();
}

void CWholeMapVlanIdUpdateMessageDialog::Finished()
{
    SetFinishedGettingVlanID(true);
    // Must be set before accept(), which ends in done(); with the flag still false the box would
    // refuse its own closing.
    m_ended = true;
    accept();
}

void CWholeMapVlanIdUpdateMessageDialog::CancelCompleted()
{
    // A cancelled run closes with accept() too: the outcome is carried by the finished flag, not
    // by the dialog's result code.
    SetFinishedGettingVlanID(false);
    m_ended = true;
    accept();
}

void CWholeMapVlanIdUpdateMessageDialog::done(int result)
{
    // Without a collection (none was started) there is nothing to wait for.
    if (m_collector && !m_ended) {
        qCDebug(lcTools).noquote() << "CWholeMapVlanIdUpdateMessageDialog::done refused while the collection runs";
        return;
    }
    QDialog::done(result);
}

void CWholeMapVlanIdUpdateMessageDialog::keyPressEvent(QKeyEvent *event)
{
    // The box ends only with the collection: no key closes it.
    if (event->key() == Qt::Key_Escape) {
        qCDebug(lcTools).noquote() << "CWholeMapVlanIdUpdateMessageDialog::keyPressEvent";
        event->ignore();
        return;
    }
    // Other keys are taken here and not passed to QDialog, so its own handling of Return and Enter
    // does not run.
    event->accept();
}
