#pragma once
// The window in which a batch firmware update runs: one row per agent in route
// order (farthest out first), the worker CFwupThread, the progress bar and running
// text, the text log, and at the end the summary, the notices and the result report.
// Cancel opens the shared cancel dialog, which pauses the worker while it asks.
//
// Threads: the dialog lives on the GUI thread. The worker never reaches the dialog:
// it reports to a relay (CFwupReportRelay) on the GUI thread, each status through a
// blocking queued signal (the relay stores it in the shared list while the worker
// waits) and its abort's end from its own thread, which the relay hands on queued.
// SetMaxReplyCount and SetReplyCount may be called on any thread: they store an
// atomic and emit signals, queued from another thread and handled at once on the GUI
// thread, so the progress reaches the table in the order it was sent, before the
// status that ends the transfer. The dialog never waits for its worker: when it goes,
// the worker is told to leave (it sends no further report, and its loop returns after
// the transfer under way), cut off from the dialog and deleted once it has ended, the
// relay with it.

#include "BatchConfigRecords.h"
#include "ExecutionResultLog.h"
#include "FwupThread.h"
#include "CancelMsgDialog.h"
#include "SlavesFwupMessages.h"

#include "common/CStringResorceCommon.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>

class IQvzBatchFwHost;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

class SlavesFwupDialog;

// Stands between the firmware worker and its dialog, which may go while the worker
// still runs: the worker's connections are this object's (its signals and slots
// have the names the worker connects to), never the dialog's. GUI thread; it goes
// once the worker has gone.
class CFwupReportRelay : public QObject
{
    Q_OBJECT
public:
    CFwupReportRelay(std::shared_ptr<FwupDispList> list, SlavesFwupDialog *dialog);
    // The dialog goes: reports are still stored (the worker finds its way out by
    // them) and go no further.
    void Detach();

public slots:
    // GUI thread, while the worker waits.
    void Slot_ChangeStatus(QByteArray mac, SLAVES_FWUPDATE_STATUS status);
    // The worker's thread: handed to the GUI thread.
    void Slot_AbortComplete();

signals:
    void Signal_Start();
    void Signal_Stop();
    void Signal_Pause();
    void Signal_Resume();

private:
    std::shared_ptr<FwupDispList> m_list;
    QPointer<SlavesFwupDialog> m_dialog; // GUI thread only
};

class SlavesFwupDialog : public QDialog
{
    Q_OBJECT

public:
    // `compare`: confirm each agent's revision after its transfer; handed to the
    // worker before it starts.
    SlavesFwupDialog(const QList<_SlavesOperate> &agents, IQvzBatchFwHost &host, QWidget *parent,
                     bool compare = true);
    ~SlavesFwupDialog() override;

    void SetNeedFwUpRevCompare(bool compare);
    // Any thread.
    void SetMaxReplyCount(int total);
    void SetReplyCount(int replies, const QByteArray &mac);

    // What the run holds, for its owner and tests (GUI thread).
    const FwupDispList &DispInfoList() const { return *m_list; }
    bool IsRunEnded() const { return m_ended; }
    bool IsWorkerRunning() const;
    QString LogFileName() const { return logFileName; }
    const ST_ExecutionLogInfo &LogInfo() const { return logInfo; }
    CancelMsgDialog *CurrentCancelDialog() const { return cancelDialog; }
    bool CheckExistAbortStatus() const;

public slots:
    void Slot_ChangeStatus(QByteArray mac, SLAVES_FWUPDATE_STATUS status);
    void UpdateProgress(int replies, QByteArray mac);
    void Slot_Abort();
    void Slot_Pause();
    void Slot_Resume();
    // Called on the worker's thread; only emits.
    void Slot_AbortComplete();

signals:
    void Signal_Start();
    void Signal_Stop();
    void Signal_Pause();
    void Signal_Resume();
    void Signal_AbortComplete();
    void UpdateProgressSignal(int replies, QByteArray mac);
    void MaxReplyCountSignal(int total);
    // Emitted by the registry for each single-agent transfer report; nothing connects it.
    void NotifyStatusFWUpdate_Slaves(int TransferredFWSize, QVariant val);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonSaveCsv_clicked();
    void WorkerFinished();
    void TakeMaxReplyCount(int total);

private:
    void BuildForm();
    void InitList();
    void DispList();
    void StartThread();
    int RowOf(const QByteArray &mac) const;
    void SetBar(int value);
    void DisplayChangeByStatus(const QByteArray &mac, SLAVES_FWUPDATE_STATUS status);
    void DispFwupRunningMessage(eFwupMessageType type);
    void DisplayChangedByAbortOrFinish();
    void CreateLogMessage(const QByteArray &mac, SLAVES_FWUPDATE_STATUS status);
    void FwupCSVLogDataAdd();
    void FwUpResultAutoSaveCsv();

    IQvzBatchFwHost &m_host;
    std::shared_ptr<FwupDispList> m_list; // dispInfoList, shared with the worker
    CFwupThread *fwupThread = nullptr;
    CFwupReportRelay *m_relay = nullptr; // made with the worker, deleted after it
    QPointer<CancelMsgDialog> cancelDialog;
    std::atomic<int> maxReplyCount{0};
    CQvzFwupReplyProgress m_progress; // GUI thread
    QString logFileName;
    ST_ExecutionLogInfo logInfo;
    bool m_compare = true;
    bool m_ended = false;
    bool m_leaving = false;
    bool m_abortRequested = false;
    std::atomic<bool> m_abortCompleteSent{false};

    QLabel *label_titile = nullptr;
    QLabel *label_doing = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *FailedLabel_Picture = nullptr;
    QLabel *FailedLabel_Text = nullptr;
    QLabel *OnlyTransferLabel_Picture = nullptr;
    QLabel *OnlyTransferLabel_Text = nullptr;
    QTableWidget *tableWidget_SlaveInfo = nullptr;
    QPushButton *pushButtonSaveCsv = nullptr;
    QPushButton *pushButtonCancel = nullptr;
    QPushButton *pushButtonOK = nullptr;
};
