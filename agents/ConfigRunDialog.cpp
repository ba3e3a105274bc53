/*
 * Drives a batch CONFIG transfer as a chain of single-worker steps on the GUI thread. StartRun
 * builds the rows and starts the worker for the row at doneCount; its queued FinUpdate brings
 * SlaveOperateFin, which stores the result, advances doneCount and starts the next worker or ends
 * the run. The cancel question runs a nested event loop, so reports still arrive while it is open,
 * and suspendRequested keeps the chain from going on by itself. Rows below doneCount are processed
 * and those from it on are still to do; the sorting, logging and abort code all rely on this.
 * Finish_Proc is the single end of a run, and m_finished makes it take effect once.
 */
#include "ConfigRunDialog.h"

#include "AgentDialogShared.h"
#include "CancelMsgDialog.h"
#include "ConfigTransferThreads.h"
#include "IQvzBatchConfigHost.h"

#include "common/CStringResorceCommon.h"
#include "common/QvzTiming.h"
#include "views/QvzUserDialogs.h"
#include "views/QvzPictureReader.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Expands where it is used, so inside a lambda it gives the lambda's signature, not that of the
// enclosing method.
#define QVZ_HERE QLatin1String(Q_FUNC_INFO)

namespace {

// Case matters to QDateTime: MM is the month and mm the minute, and hh without an AM/PM mark
// counts 24 hours.
const char kTimeFormat[] = "yyyy/MM/dd hh:mm:ss";

QString Now()
{
    return QDateTime::currentDateTime().toString(QLatin1String(kTimeFormat));
}

// The key travels as a QVariant that holds the enum type itself, so the lookup can tell it from an
// equal number of another enum.
QString Header(eFwupConfigTableHeaderStringType key)
{
    return CStringResorceCommon::getMsgString(QVariant::fromValue(key));
}

// The item has no owner until setItem hands it to the table, which deletes it when the contents
// are cleared.
QTableWidgetItem *Cell(const QString &text, Qt::Alignment alignment)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // An empty alignment leaves the item without one of its own, so the view's default applies;
    // DispList uses this for device names that are not centred.
    if (alignment)
        item->setTextAlignment(alignment);
    return item;
}

} // namespace

// The host is kept by reference and used again in the destructor, so it must outlive the dialog.
// The run cannot start here: Message, LogMessage and CreateWorker are pure virtual until the
// derived constructor runs, which is why that one calls StartRun.
CConfigRunDialog::CConfigRunDialog(const StKind &kind, IQvzBatchConfigHost &host, QWidget *parent)
    : QDialog(parent), m_host(host), m_kind(kind)
{
    BuildForm();
}

CConfigRunDialog::~CConfigRunDialog()
{
    // Never delete a worker thread that still runs, and never wait for one here (the
    // window's thread): each is asked to stop, and one that has not ended leaves the
    // dialog's children and is deleted once it has ended. It holds copies of its agent
    // and the host, never the dialog, and its reports went with the dialog.
    const QList<CConfigTransferThread *> workers = findChildren<CConfigTransferThread *>();
    // The search finds the current worker and also earlier ones that ReleaseWorker let go while
    // they were still returning. It has to happen in this body, because the base destructor
    // deletes whatever children are left.
    for (CConfigTransferThread *thread : workers) {
        disconnect(thread, nullptr, this, nullptr);
        QvzRetireWorker<CConfigTransferThread>(thread, 0,
                                               [](CConfigTransferThread *left) {
                                                   qCWarning(lcAgentDialogs).noquote()
                                                       << QVZ_HERE << "a CONFIG worker still runs; it is deleted when it ends";
                                                   // Without a parent the worker escapes the deletion
                                                   // of the dialog's children that follows this
                                                   // destructor.
                                                   left->setParent(nullptr);
                                               });
    }
    if (!m_finished) {
        // Taken down before its end (a harness ended the dialog): the monitoring must
        // not stay idle.
        m_host.AgentBatchState().SetSlavesOperateRunning(false);
        // Balances the idle flag set in StartRun. After a normal end Finish_Proc has already done
        // so, hence the test of m_finished.
        m_host.SetThreadConditionChangeIdle(false);
    }
}

void CConfigRunDialog::BuildForm()
{
    setFont(QFont(QStringLiteral("Meiryo UI")));
    resize(855, 480);
    setMinimumSize(500, 480);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);

    label_titile = new QLabel(this);
    label_titile->setObjectName(QStringLiteral("label_titile"));
    QFont titleFont(QStringLiteral("Meiryo UI"));
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    label_titile->setFont(titleFont);
    label_titile->setWordWrap(true);
    label_titile->setMinimumSize(250, 21);
    label_titile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    outer->addWidget(label_titile);
    outer->addSpacing(6);

    label_doing = new QLabel(this);
    label_doing->setObjectName(QStringLiteral("label_doing"));
    label_doing->setMinimumSize(400, 21);
    label_doing->setMaximumHeight(60);
    label_doing->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_doing->setWordWrap(true);
    outer->addWidget(label_doing);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // The bar counts percent, not agents, so the end of a run sets it to 100 whatever the number
    // of rows.
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    outer->addWidget(progressBar);
    outer->addSpacing(6);

    auto *failed = new QHBoxLayout;
    FailedLabel_Picture = new QLabel(this);
    FailedLabel_Picture->setObjectName(QStringLiteral("FailedLabel_Picture"));
    FailedLabel_Picture->setPixmap(QvzResourcePixmap(QStringLiteral(":/QVZmonitor/Resources/attention.png")));
    FailedLabel_Picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FailedLabel_Text = new QLabel(this);
    FailedLabel_Text->setObjectName(QStringLiteral("FailedLabel_Text"));
    FailedLabel_Text->setMinimumHeight(46);
    FailedLabel_Text->setWordWrap(true);
    failed->addWidget(FailedLabel_Picture);
    failed->addWidget(FailedLabel_Text, 1);
    outer->addLayout(failed);

    tableWidget_SlaveInfo = new QTableWidget(this);
    tableWidget_SlaveInfo->setObjectName(QStringLiteral("tableWidget_SlaveInfo"));
    tableWidget_SlaveInfo->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget_SlaveInfo->setFrameShape(QFrame::NoFrame);
    tableWidget_SlaveInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget_SlaveInfo->verticalHeader()->hide();
    // Keeps a column from being dragged narrower than 35 pixels.
    tableWidget_SlaveInfo->horizontalHeader()->setMinimumSectionSize(35);
    // The result column takes the room left, so a failure's reason is not cut.
    tableWidget_SlaveInfo->horizontalHeader()->setStretchLastSection(true);
    tableWidget_SlaveInfo->setFocusPolicy(Qt::NoFocus);
    tableWidget_SlaveInfo->setSortingEnabled(false);
    tableWidget_SlaveInfo->setStyleSheet(QStringLiteral(
            "QTableWidget{background-color:white;color:black;border:1px solid gray;}"
            "QHeaderView{background-color:rgb(240,240,240);}"
            "QHeaderView::section{background-color:rgb(240,240,240);color:black;}"));
    outer->addWidget(tableWidget_SlaveInfo, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    pushButtonSaveCsv = new QPushButton(this);
    pushButtonSaveCsv->setObjectName(QStringLiteral("pushButtonSaveCsv"));
    pushButtonCancel = new QPushButton(this);
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    pushButtonOK = new QPushButton(this);
    pushButtonOK->setObjectName(QStringLiteral("pushButtonOK"));
    for (QPushButton *button : {pushButtonSaveCsv, pushButtonCancel, pushButtonOK}) {
        // Enter presses no button of the run.
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    outer->addLayout(buttons);

    // Binds the on_<objectName>_<signal> slots, so it must follow the creation and naming of the
    // buttons; renaming one without its slot silently breaks the link. As it runs during this
    // class's construction, slots declared in a derived dialog are not bound here.
    QMetaObject::connectSlotsByName(this);
}

void CConfigRunDialog::InitList()
{
    // clear() drops the header texts along with the cells, so the labels are set after it.
    tableWidget_SlaveInfo->clear();
    tableWidget_SlaveInfo->setColumnCount(4);
    tableWidget_SlaveInfo->setHorizontalHeaderLabels({Header(TABLE_HEADER_ROUTE), Header(TABLE_HEADER_DEVICE_NAME),
                                                      Header(TABLE_HEADER_MODEL_NAME), Header(TABLE_HEADER_RESULT)});
    // The first three columns take 510 pixels. At the initial width of 855, less two margins of
    // 11, about 320 remain for the result column, which stretches beyond its 150.
    const int widths[] = {100, 230, 180, 150};
    for (int column = 0; column < 4; ++column)
        tableWidget_SlaveInfo->setColumnWidth(column, widths[column]);
}

// Rebuilds the whole table from dispInfoList instead of patching single cells, because a sort may
// have moved rows. Call it after each change to the list.
void CConfigRunDialog::DispList()
{
    tableWidget_SlaveInfo->clearContents();
    tableWidget_SlaveInfo->setRowCount(0);
    tableWidget_SlaveInfo->setSortingEnabled(false);
    // The previous blocking state is kept and put back at the end, so a caller that had already
    // blocked the signals is not unblocked.
    const bool blocked = tableWidget_SlaveInfo->blockSignals(true);
    tableWidget_SlaveInfo->setRowCount(dispInfoList.size());
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    for (int row = 0; row < dispInfoList.size(); ++row) {
        const _ConfigOperateDispInfo &info = dispInfoList.at(row);
        tableWidget_SlaveInfo->setItem(row, 0, Cell(info.route, centred));
        tableWidget_SlaveInfo->setItem(row, 1, Cell(QvzConfigDeviceName(info), m_kind.centreName ? centred : Qt::Alignment()));
        tableWidget_SlaveInfo->setItem(row, 2, Cell(info.modelName, Qt::AlignLeft | Qt::AlignVCenter));
        const QString result = CreateResultMsg(row, false);
        tableWidget_SlaveInfo->setItem(row, 3, Cell(result, centred));
        tableWidget_SlaveInfo->setRowHeight(row, 35);
        // A failure shows its reason on a second line: the row grows to show it.
        if (result.contains(QLatin1Char('\n'))) {
            // Fitting to the contents could also make the row lower than the others, so 35 stays
            // the minimum.
            tableWidget_SlaveInfo->resizeRowToContents(row);
            tableWidget_SlaveInfo->setRowHeight(row, qMax(35, tableWidget_SlaveInfo->rowHeight(row)));
        }
    }
    tableWidget_SlaveInfo->blockSignals(blocked);
}

// Made for one run per dialog: doneCount, suspendRequested and m_finished keep their initial
// values here and are not reset.
void CConfigRunDialog::StartRun(const QList<_SlavesOperate> &operations, const QString &caller)
{
    pushButtonOK->hide();
    pushButtonSaveCsv->hide();
    pushButtonCancel->show();

    QList<_SlavesInfo> agents;
    m_host.GetSlavesInfoList(caller, __LINE__, &agents);
    dispInfoList = QvzConfigRunRows(agents, operations);
    // Counted from the rows built, not from the operations passed in, so an index below totalCount
    // is valid in dispInfoList.
    totalCount = dispInfoList.size();

    InitList();
    DispList();
    progressBar->show();
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    ShowProgressLine();
    FailedLabel_Picture->hide();
    FailedLabel_Text->hide();

    logInfo = ST_ExecutionLogInfo();
    logInfo.startTime = Now();
    logInfo.agentCount = QString::number(totalCount);

    // Set before the first worker starts and before the empty-run exit, since Finish_Proc clears
    // it on both paths.
    m_host.SetThreadConditionChangeIdle(true);
    if (totalCount == 0) {
        // Nothing to transfer: the run ends at once with its summary (0 of 0).
        progressBar->setValue(100);
        Finish_Proc();
        return;
    }
    StartThread_SlavesOperate();
}

void CConfigRunDialog::ShowProgressLine()
{
    // When the line names the next agent, the number is capped at the total: with 3 agents it
    // shows 1, 2, 3 and stays at 3 after the last, not 4. Otherwise it is the plain count of ended
    // agents, starting at 0.
    const int shown = m_kind.progressNamesNext ? qMin(doneCount + 1, qMax(totalCount, 1)) : doneCount;
    label_doing->setText(Message(0, {QString::number(totalCount), QString::number(shown),
                                     QString::number(totalCount - doneCount)}));
}

// The row is an index into the list as sorted now, so a number kept from before a sort may mean
// another agent.
QString CConfigRunDialog::CreateResultMsg(int row, bool oneLine) const
{
    if (row < 0 || row >= dispInfoList.size())
        return QString();
    const _ConfigOperateDispInfo &info = dispInfoList.at(row);
    switch (info.status) {
    case CONFIG_ROW_COMPLETED:
        return Message(4, {});
    case CONFIG_ROW_RUNNING:
        return Message(5, {});
    case CONFIG_ROW_INTERRUPTED:
        return Message(6, {});
    case CONFIG_ROW_FAILED:
        // The one-line text goes into the CSV report. The two-line text goes into the table, where
        // DispList looks for its line break to make the row higher.
        return Message(oneLine ? 7 : 8, {QvzConfigFailureReason(info)});
    default:
        return QString();
    }
}

// Takes its row from doneCount, so it must be called before doneCount moves past the agent
// concerned. An index outside the list or an empty text writes nothing.
void CConfigRunDialog::CreateLogMsg(int kind)
{
    if (doneCount < 0 || doneCount >= dispInfoList.size())
        return;
    const _ConfigOperateDispInfo &row = dispInfoList.at(doneCount);
    const QString message = LogMessage(kind, row);
    if (message.isEmpty())
        return;
    // The text log gets only the worded message; the raw result codes of a failure go to the debug
    // output.
    if (kind == 2)
        qCDebug(lcAgentDialogs, "%s SwitchRestul:%d, OtherError:%d, QvzRet: %d",
                qPrintable(QStringLiteral("CreateLogMsg:L%1:").arg(__LINE__)), static_cast<int>(row.result.eSwitchResult),
                static_cast<int>(row.result.eGeneralError), static_cast<int>(row.result.eQvzRet));
    AppendExecutionTextLog(m_kind.type, logFileName, message);
}

// Starts the agent at doneCount. The previous worker must have been released first, because the
// pointer is overwritten here.
void CConfigRunDialog::StartThread_SlavesOperate()
{
    if (doneCount >= totalCount)
        return;
    const _ConfigOperateDispInfo &row = dispInfoList.at(doneCount);
    CreateLogMsg(0);
    worker = CreateWorker({row.macAddress, row.filePath, QString()});
    // Connected before the start so that even a transfer that ends at once is reported. The queued
    // type brings the slot to the dialog's thread.
    connect(worker, &CConfigTransferThread::FinUpdate, this, &CConfigRunDialog::SlaveOperateFin, Qt::QueuedConnection);
    // Raised before the worker starts; the cancel handler reads this flag to tell whether a report
    // is still to come.
    m_host.AgentBatchState().SetSlavesOperateRunning(true);
    worker->StartRequest();
}

// Copies the host's result for the agent at doneCount into its row and logs the outcome. Results
// are matched by MAC, not by position, and the first match is taken; without one the row keeps its
// status.
void CConfigRunDialog::UpdateDispInfo()
{
    const QList<_SlavesOperateResult> results = m_host.AgentBatchState().GetSlavesOperateResult();
    _ConfigOperateDispInfo &row = dispInfoList[doneCount];
    for (const _SlavesOperateResult &result : results) {
        if (result.mac != row.macAddress)
            continue;
        // Success is tested first, then cancellation, and anything else counts as failed. A status
        // other than 1 with QVZ_ERR_NTWK_CANCELLED thus gives an interrupted row, and with another
        // code a failed one.
        row.status = result.status == 1                                 ? CONFIG_ROW_COMPLETED
                     : result.result.eQvzRet == QVZ_ERR_NTWK_CANCELLED ? CONFIG_ROW_INTERRUPTED
                                                                       : CONFIG_ROW_FAILED;
        row.result = result.result;
        row.saveRefusal = result.saveRefusal;
        break;
    }
    // Updated in place and re-sorted stably: rows of equal route keys keep their
    // places, so every processed row stays before the current index.
    dispInfoList = SortRoute(dispInfoList, SORT_ORDER_DESCENDING);
    // Read again by index, because the assignment above replaced the list and the earlier row
    // reference no longer holds.
    const _ConfigOperateDispInfo &updated = dispInfoList.at(doneCount);
    if (updated.status == CONFIG_ROW_COMPLETED) {
        RowCompleted(updated);
        CreateLogMsg(1);
    } else if (updated.status == CONFIG_ROW_FAILED) {
        CreateLogMsg(2);
    } else if (updated.status == CONFIG_ROW_INTERRUPTED) {
        CreateLogMsg(3);
    }
}

// Lets go of the current worker without waiting for its thread, so the GUI never blocks between
// two agents. It does nothing when there is no worker.
void CConfigRunDialog::ReleaseWorker()
{
    if (!worker)
        return;
    disconnect(worker, &CConfigTransferThread::FinUpdate, this, &CConfigRunDialog::SlaveOperateFin);
    // A thread still returning from its run is deleted once it has ended; should the
    // dialog go first, it is still a child and is retired with the others.
    if (!QvzDeleteFinishedWorker(worker)) {
        worker->DeleteWhenFinished();
        worker = nullptr;
    }
}

// Handles one worker's report. The result is stored and drawn while doneCount still points at its
// agent; only then does the index move on and the bar and progress line follow.
void CConfigRunDialog::SlaveOperateFin()
{
    if (totalCount == 0)
        return;
    if (m_finished) {
        // A worker that ended after an abort the harness confirmed early: its result
        // belongs to no row any more.
        ReleaseWorker();
        m_host.AgentBatchState().SetSlavesOperateRunning(false);
        return;
    }
    UpdateDispInfo();
    DispList();
    ++doneCount;
    MoveToAgentBoundary(doneCount);
    ShowProgressLine();
    ReleaseWorker();
    // Cleared before the next start, which raises it again; the other way round the flag would
    // read false during a running transfer.
    m_host.AgentBatchState().SetSlavesOperateRunning(false);

    // The last agent ends the run even while the cancel question is open. If rows remain and the
    // question is open, nothing starts here, and on_pushButtonCancel_clicked decides how to go on.
    if (doneCount >= totalCount) {
        progressBar->setValue(100);
        Finish_Proc();
    } else if (!suspendRequested) {
        StartThread_SlavesOperate();
    }
}

void CConfigRunDialog::MoveToAgentBoundary(int processed)
{
    // Called after doneCount was raised, so the first of 4 agents arrives here as processed = 1.
    // The bar's present value is passed along as well.
    progressBar->setValue(QvzConfigProgressBoundary(progressBar->value(), processed, totalCount));
}

// Asks whether to abort, then either resumes the chain or closes the run. An open question or
// notice makes a further click do nothing, as cancelDialog is then set.
void CConfigRunDialog::on_pushButtonCancel_clicked()
{
    if (m_finished || cancelDialog)
        return;
    // Must be set before Exec, whose event loop can deliver a worker's report and would otherwise
    // let the next agent start behind the question.
    suspendRequested = true;
    cancelDialog = new CancelMsgDialog(m_kind.askType, this, &m_host.AgentBatchState());
    cancelDialog->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // Yes cancels the transfer under way too: the question waits for its worker's end,
    // not for the rest of its file.
    connect(cancelDialog, &CancelMsgDialog::Abort, this, [this] {
        // There is no worker once the current one has reported during the question, since
        // SlaveOperateFin releases it and starts no other.
        if (worker)
            worker->StopRequest();
    });
    const int answer = QvzUserDialogs().Exec(cancelDialog);
    delete cancelDialog;
    cancelDialog = nullptr;

    // On refusal the chain needs a push only if the worker reported while the question was open.
    // If one still runs, starting here would put two transfers side by side.
    if (answer != QDialog::Accepted) {
        suspendRequested = false;
        // The worker still transferring starts the next agent itself when it reports.
        if (!m_finished && !m_host.AgentBatchState().GetSlavesOperateRunning() && doneCount < totalCount)
            StartThread_SlavesOperate();
        return;
    }

    progressBar->setValue(100);
    // Rows must be marked before Finish_Proc, which counts them by status and writes them to the
    // report.
    UpdateDispInfo_Suspend();
    // The last agent may have reported while the question was open; the run is then already
    // finished, and only the notice is left to show.
    if (!m_finished)
        Finish_Proc();
    // Marking the rows changed only the list, so the table is drawn again before the notice
    // appears.
    DispList();
    cancelDialog = new CancelMsgDialog(m_kind.noticeType, this, &m_host.AgentBatchState());
    cancelDialog->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    QvzUserDialogs().Exec(cancelDialog);
    delete cancelDialog;
    cancelDialog = nullptr;
}

// Turns each row not yet processed into an interrupted one and writes one abort record for it.
// With 5 agents of which 2 are processed, 3 rows are marked, the records cover indexes 2 to 4, and
// doneCount ends at 5.
void CConfigRunDialog::UpdateDispInfo_Suspend()
{
    int marked = 0;
    for (_ConfigOperateDispInfo &row : dispInfoList) {
        if (row.status == CONFIG_ROW_WAITING || row.status == CONFIG_ROW_RUNNING) {
            row.status = CONFIG_ROW_INTERRUPTED;
            ++marked;
        }
    }
    dispInfoList = SortRoute(dispInfoList, SORT_ORDER_DESCENDING);
    // CreateLogMsg reads the row at doneCount, so the index itself steps through the marked rows,
    // which lie behind the processed ones.
    for (int i = 0; i < marked && doneCount < totalCount; ++i) {
        CreateLogMsg(3);
        ++doneCount;
    }
}

// Fills the report's detail lines from the rows in their present order. Clearing first keeps a
// repeated call from doubling them.
void CConfigRunDialog::ConfigCSVLogDataAdd()
{
    logInfo.details.clear();
    for (int row = 0; row < dispInfoList.size(); ++row) {
        const _ConfigOperateDispInfo &info = dispInfoList.at(row);
        ST_ExecutionLogDetail detail;
        detail.resultText = CreateResultMsg(row, true);
        detail.route = info.route;
        detail.modelName = info.modelName;
        detail.deviceName = QvzConfigDeviceName(info);
        // Only the name goes into the report, without its folder: "dir/a.conf" becomes "a.conf".
        // It fills the import or the export field according to the kind of run, and the other
        // stays empty.
        const QString fileName = QFileInfo(info.filePath).fileName();
        if (m_kind.type == EXECUTION_TYPE_CONFIG_IMPORT)
            detail.importFile = fileName;
        else
            detail.exportFile = fileName;
        logInfo.details.append(detail);
    }
}

// Ends the run: counts the rows, shows the summary, fills and saves the report, swaps the buttons
// and releases the monitoring. Both the last report and an abort can lead here, so a second call
// returns at once.
void CConfigRunDialog::Finish_Proc()
{
    if (m_finished)
        return;
    m_finished = true;
    successCount = failureCount = suspendCount = 0;
    // A row still waiting or running falls into none of the three counts, so an abort has to mark
    // its rows before it comes here.
    for (const _ConfigOperateDispInfo &row : qAsConst(dispInfoList)) {
        if (row.status == CONFIG_ROW_COMPLETED)
            ++successCount;
        else if (row.status == CONFIG_ROW_FAILED)
            ++failureCount;
        else if (row.status == CONFIG_ROW_INTERRUPTED)
            ++suspendCount;
    }
    // Interrupted rows need the text with three numbers: 3 completed, 1 failed and 1 interrupted
    // use message 3. Without interruptions message 1 takes the first two.
    if (suspendCount != 0)
        label_doing->setText(Message(3, {QString::number(successCount), QString::number(failureCount),
                                         QString::number(suspendCount)}));
    else
        label_doing->setText(Message(1, {QString::number(successCount), QString::number(failureCount)}));
    if (failureCount != 0) {
        FailedLabel_Picture->show();
        FailedLabel_Text->show();
    }
    logInfo.endTime = Now();
    logInfo.completedCount = QString::number(successCount);
    logInfo.failedCount = QString::number(failureCount);
    logInfo.suspendedCount = QString::number(suspendCount);
    ConfigCSVLogDataAdd();
    pushButtonOK->show();
    pushButtonSaveCsv->show();
    pushButtonCancel->hide();
    // The report is saved only after the end time, counts and details are in logInfo; the save
    // button later writes the same data.
    ResultAutoSaveCsv(m_kind.type, this, logInfo);
    // Comes last, so the monitoring stays idle until the automatic save has returned.
    m_host.SetThreadConditionChangeIdle(false);
}

void CConfigRunDialog::on_pushButtonSaveCsv_clicked()
{
    // The button is hidden until Finish_Proc has filled logInfo, so the user cannot save a
    // half-filled report.
    SaveExecutionResultCsvAs(m_kind.type, this, logInfo);
}

void CConfigRunDialog::on_pushButtonOK_clicked()
{
    // OK appears only at the end of the run, so it cannot accept the dialog while a worker
    // transfers.
    accept();
}

void CConfigRunDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would take Escape as a reject and end the dialog, so the key is stopped here, even
    // after the run has finished.
    if (event->key() == Qt::Key_Escape) {
        qCDebug(lcAgentDialogs).noquote() << QVZ_HERE << "Escape ignored";
        event->ignore();
        return;
    }
    // No other key reaches the dialog's own handling: Enter presses no button.
}

void CConfigRunDialog::closeEvent(QCloseEvent *event)
{
    qCDebug(lcAgentDialogs).noquote() << QVZ_HERE;
    // Window managers may offer a close despite the hints: while the run lasts it is
    // refused, so no running worker loses its dialog.
    if (!m_finished) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
