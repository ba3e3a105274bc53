#pragma once
// The worker of a batch firmware update: transfers the chosen file to each agent of
// the run in turn, never two at a time, then reads back the revision each updated
// agent reports after its restart and compares it with the file's.
//
// Threads: run(), the transfers and the revision reads run on the worker's thread;
// Slot_Start, Slot_Stop, Slot_Pause, Slot_Resume, SetNeedFwUpRevCompare and Leave
// are called on the GUI thread and only write atomic flags. It is a worker
// (CQvzWorkerThread): the user's abort is its stop request, which cancels the transfer
// under way (nothing more of it goes out but its abort; the agent ends aborted), closes
// every agent still open and ends the run; Leave is its owner's going. Every status change
// goes to the dialog through a blocking queued signal: the dialog's slot stores the
// status in the shared list while the worker waits, so the list needs no lock. The
// GUI thread never waits for the worker while it may sit in that signal (Leave ends
// the reports first; see SlavesFwupDialog).

#include "BatchConfigRecords.h"

#include "common/QvzResult.h"
#include "common/QvzWorkerThread.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class IQvzBatchFwHost;

enum SLAVES_FWUPDATE_STATUS : int {
    SLAVES_FWUP_WAIT = 0,
    SLAVES_FWUP_TRANSFERRING = 1,
    SLAVES_FWUP_TRANSFERRED = 2,          // revision confirmation pending
    SLAVES_FWUP_TRANSFERRED_NO_CHECK = 3, // final
    SLAVES_FWUP_FAILED = 4,               // final
    SLAVES_FWUP_ABORTED = 5,              // final through an abort: never transferred
    SLAVES_FWUP_CHECKING_REVISION = 6,
    SLAVES_FWUP_COMPLETED = 7,            // final
    SLAVES_FWUP_ABORTED_IN_CHECK = 8,     // final through an abort: transferred, not confirmed
    SLAVES_FWUP_SAME_REVISION = 9,        // already on the file's revision; closed as 10
    SLAVES_FWUP_NOT_EXECUTED = 10,        // final
    SLAVES_FWUP_REVISION_MISMATCH = 11,   // final
    SLAVES_FWUP_REVISION_UNREAD = 12,     // final
    SLAVES_FWUP_FILE_REVISION_UNKNOWN = 13, // final
};
Q_DECLARE_METATYPE(SLAVES_FWUPDATE_STATUS)

// The worker's own end test of one agent.
bool QvzFwupFinal(SLAVES_FWUPDATE_STATUS status);

// One agent of a run.
struct _FwupDispInfo {
    QString route;
    QString label;
    QString modelName;
    QString systemName;
    QString revisionAfter = QStringLiteral("-"); // written by the worker
    QString revisionBefore;                      // the registry's when the run began
    SLAVES_FWUPDATE_STATUS status = SLAVES_FWUP_WAIT; // written only by the dialog's slot
    QByteArray macAddress;                       // six raw bytes
    QString filePath;
    QString fileRevision;                        // from the file's header, or the bad-file text
    StQvzRetWithSwitchResult result = InitialResult(); // written by the worker

    static StQvzRetWithSwitchResult InitialResult()
    {
        StQvzRetWithSwitchResult r;
        r.eQvzRet = static_cast<EQvzRet>(-1);
        return r;
    }
};

using FwupDispList = QList<_FwupDispInfo>;

class CFwupThread : public CQvzWorkerThread
{
    Q_OBJECT

public:
    // `dialog` (also the parent) has the slots Slot_ChangeStatus and Slot_AbortComplete
    // and the signals Signal_Start, Signal_Stop, Signal_Pause and Signal_Resume. The
    // list is shared with it: the worker may outlive a dialog that leaves it running.
    CFwupThread(QObject *dialog, std::shared_ptr<FwupDispList> list, IQvzBatchFwHost &host);
    ~CFwupThread() override;

    void SetNeedFwUpRevCompare(bool compare) { m_needFwUpRevCompare.store(compare); }
    bool GetNeedFwUpRevCompare() const { return m_needFwUpRevCompare.load(); }

    // The owner goes: no further report is sent, every pause ends at once and the
    // loop returns at its next look (a transfer under way runs to its end first).
    void Leave();
    bool IsLeaving() const { return m_leave.load(); }

    bool CheckAllAbort() const;
    bool CheckDuringTransfer() const;
    bool CheckFinish() const;

public slots:
    // Restart: a start asked while it runs changes nothing (an abort asked stays).
    void Slot_Start();
    // The stop request (StopRequest), asked only of a running worker.
    void Slot_Stop();
    void Slot_Pause();
    void Slot_Resume();

signals:
    void Signal_ChangeStatus(QByteArray mac, SLAVES_FWUPDATE_STATUS status);
    void Signal_AbortComplete();

protected:
    void run() override;

private:
    // An agent is named by its index in the shared list: the dialog writes the
    // list while the worker waits, and an index stays valid whatever it does.
    using Iterator = int;

    void ChangeStatus(const QByteArray &mac, SLAVES_FWUPDATE_STATUS status, Iterator agent,
                      SLAVES_FWUPDATE_STATUS *current);
    bool CheckAbort(Iterator agent, SLAVES_FWUPDATE_STATUS *current);
    bool CheckProceedProcess_BeforeTransfer(Iterator agent, SLAVES_FWUPDATE_STATUS *current);
    bool CheckProceedProcess_DuringTransfer(Iterator agent, SLAVES_FWUPDATE_STATUS *current);
    bool CheckProceedProcess_FinishTransfer(SLAVES_FWUPDATE_STATUS *current);
    bool CheckProceedProcess_DuringConfirmRevision(Iterator agent, SLAVES_FWUPDATE_STATUS *current, qint64 elapsed);
    bool CheckProceedProcess_NotExecFwup(Iterator agent, SLAVES_FWUPDATE_STATUS *current);
    // An agent already on the file's revision (9) becomes not executed (10).
    void CloseNotExecuted(Iterator agent, SLAVES_FWUPDATE_STATUS *current);
    bool ExecFwUpdate(Iterator agent);
    bool ExecFwRevisionCheck(Iterator agent);

    bool AnyIn(std::initializer_list<SLAVES_FWUPDATE_STATUS> statuses) const;
    // Sleeps ms; Leave ends it at once. A stop does not: a run being aborted still
    // passes until every agent is closed, and a pause the stop ended would turn
    // without rest.
    void Pause(int ms);

    QObject *m_dialog;
    std::shared_ptr<FwupDispList> m_list;
    IQvzBatchFwHost &m_host;
    std::atomic<bool> m_pauseRequested{false};
    std::atomic<bool> m_needFwUpRevCompare{true};
    std::atomic<bool> m_leave{false};
    std::mutex m_sleepMutex;
    std::condition_variable m_sleep;
};
