#pragma once
// What the two run dialogs of the batch CONFIG transfer share (import:
// SlavesConfigApplyDialog, export: SlavesOperateDialog): the agent rows in descending
// route order, one worker at a time, the progress line and bar, the abort question,
// the end of the run with its summary, text log and automatic report, and the save
// of the report on request.
//
// The run holds the monitoring threads idle (the host's idle flag) from construction
// to its end, and the running flag while a worker transfers. The end processing runs
// once per run; a run without rows ends at once. The dialog cannot be closed while the
// run lasts, and a worker still winding down is waited for before it goes.
//
// GUI thread only; each worker's FinUpdate arrives queued.

#include "BatchConfigRecords.h"
#include "ExecutionResultLog.h"

#include <QDialog>
#include <QList>
#include <QString>

class CancelMsgDialog;
class CConfigTransferThread;
class IQvzBatchConfigHost;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

class CConfigRunDialog : public QDialog
{
    Q_OBJECT

public:
    ~CConfigRunDialog() override;

    QList<_ConfigOperateDispInfo> Rows() const { return dispInfoList; }
    int ProcessedCount() const { return doneCount; }
    bool IsFinished() const { return m_finished; }
    ST_ExecutionLogInfo LogInfo() const { return logInfo; }
    QString LogFileName() const { return logFileName; }

    // The row's result text: "完了", "実行中", "中断", "失敗 (reason)" on one line or
    // "失敗\n(reason)" on two; empty for a waiting row.
    QString CreateResultMsg(int row, bool oneLine) const;
    // Appends the text-log record of kind 0 started, 1 completed, 2 failed, 3 aborted
    // about the row at the current index.
    void CreateLogMsg(int kind);

public slots:
    void SlaveOperateFin();
    void on_pushButtonCancel_clicked();
    void on_pushButtonSaveCsv_clicked();
    void on_pushButtonOK_clicked();

protected:
    // The catalogue texts and the kinds that differ between import and export.
    struct StKind {
        E_ExecutionType type;
        int askType;     // CancelMsgDialog: 1 import, 2 export
        int noticeType;  // 4 import, 5 export
        bool progressNamesNext; // the progress line names the next agent (import) or the ended count (export)
        bool centreName;        // the name column centred (export)
    };

    CConfigRunDialog(const StKind &kind, IQvzBatchConfigHost &host, QWidget *parent);

    // Builds the rows from the operations and the agent list and starts the run; the
    // derived constructor calls it once its texts are set.
    void StartRun(const QList<_SlavesOperate> &operations, const QString &caller);

    // Texts of the derived dialog's catalogue: a message (eConfig…MessageType) and a
    // log record (eConfig…LogMessageType) of the row.
    virtual QString Message(int key, const QStringList &args) const = 0;
    virtual QString LogMessage(int kind, const _ConfigOperateDispInfo &row) const = 0;
    virtual CConfigTransferThread *CreateWorker(const _SlavesOperate &agent) = 0;
    // A row completed (the import records the file in the agent's label).
    virtual void RowCompleted(const _ConfigOperateDispInfo &) {}
    // The bar after the current agent's transfer failed (-1) or ended.
    void MoveToAgentBoundary(int processed);

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // The form.
    QLabel *label_titile = nullptr;
    QLabel *label_doing = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *FailedLabel_Picture = nullptr;
    QLabel *FailedLabel_Text = nullptr;
    QTableWidget *tableWidget_SlaveInfo = nullptr;
    QPushButton *pushButtonSaveCsv = nullptr;
    QPushButton *pushButtonCancel = nullptr;
    QPushButton *pushButtonOK = nullptr;

    IQvzBatchConfigHost &m_host;
    StKind m_kind;
    QList<_ConfigOperateDispInfo> dispInfoList;
    int totalCount = 0;
    int doneCount = 0;
    bool suspendRequested = false;
    CancelMsgDialog *cancelDialog = nullptr;
    int successCount = 0;
    int failureCount = 0;
    int suspendCount = 0;
    QString logFileName;
    ST_ExecutionLogInfo logInfo;
    CConfigTransferThread *worker = nullptr;

private:
    void BuildForm();
    void InitList();
    void DispList();
    void StartThread_SlavesOperate();
    void UpdateDispInfo();
    void UpdateDispInfo_Suspend();
    void Finish_Proc();
    void ReleaseWorker();
    void ShowProgressLine();
    void ConfigCSVLogDataAdd();

    bool m_finished = false;
};
