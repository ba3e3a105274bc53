/*
 * Runs a firmware update over a list of agents on a worker thread and shows it in a table with one
 * row per agent, a progress bar and a running message. Status reports reach the dialog through a
 * relay; the dialog stores them in the shared list, then updates the row, the bar and the text log
 * from it. Once the list shows that the run has ended, the window turns into a result view and
 * saves the report. The relay and the list can outlive the dialog, so it may be destroyed while a
 * transfer is still under way.
 */
#include "SlavesFwupDialog.h"

#include "AgentDialogShared.h"
#include "CancelMsgDialog.h"
#include "ExecutionResultLog.h"
#include "FwHeaderCheck.h"
#include "IQvzBatchFwHost.h"

#include "common/CStringResorceCommon.h"
#include "common/QvzFolders.h"
#include "common/QvzTiming.h"
#include "views/QvzPictureReader.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTextLayout>
#include <QtMath>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Every cell of a row carries the agent's MAC under this role; rows are found by it.
constexpr int kMacRole = Qt::UserRole + 10;
// The column numbers must match the order of the headers in InitList and of the cell texts in
// DispList.
constexpr int kColumnRevision = 3;
constexpr int kColumnResult = 4;
constexpr int kRowHeight = 35;
constexpr int kColumnDeviceName = 1;

// A row grows to show every line of its cells (a revision text wraps); it never shrinks
// below the height it was given for the two-line result texts.
void GrowRowToContents(QTableWidget *table, int row)
{
    const int least = table->rowHeight(row);
    table->resizeRowToContents(row);
    if (table->rowHeight(row) < least)
        table->setRowHeight(row, least);
}

QString Header(eFwupConfigTableHeaderStringType id)
{
    return CStringResorceCommon::getMsgString(QVariant::fromValue(id));
}

QString Now(const char *format)
{
    return QDateTime::currentDateTime().toString(QString::fromLatin1(format));
}

} // namespace

SlavesFwupDialog::SlavesFwupDialog(const QList<_SlavesOperate> &agents, IQvzBatchFwHost &host, QWidget *parent,
                                   bool compare)
    : QDialog(parent), m_host(host), m_list(std::make_shared<FwupDispList>()),
      m_compare(compare)
{
    BuildForm();
    QList<_SlavesInfo> rows;
    m_host.GetSlavesInfoList(QStringLiteral("SlavesFwupDialog"), __LINE__, &rows);
    for (const _SlavesInfo &row : qAsConst(rows)) {
        const auto given = std::find_if(agents.cbegin(), agents.cend(),
                                        [&row](const _SlavesOperate &op) { return op.macAddress == row.mac; });
        // The run covers the overlap of the two lists: a listed agent that was not given is
        // skipped, and a given agent the host does not list gets no row and no update.
        if (given == agents.cend())
            continue;
        _FwupDispInfo info;
        info.route = row.route;
        info.label = row.label;
        info.modelName = row.modelName;
        info.systemName = row.sysName;
        info.macAddress = row.mac;
        // Read before the worker starts, because the report sets this revision beside the one
        // found after the update.
        info.revisionBefore = m_host.FirmwareRevision(row.mac);
        info.filePath = given->filePath;
        info.fileRevision = given->fileRevision;
        qCDebug(lcAgentDialogs, "%s (%s)%s", "SlavesFwupDialog", qUtf8Printable(row.sysName),
                qUtf8Printable(row.macText));
        m_list->append(info);
    }
    *m_list = QvzSortByRoute(*m_list, SORT_ORDER_DESCENDING, [](const _FwupDispInfo &a) { return a.route; });
    // InitList sets the column widths that DispList relies on: the height a wrapped text needs
    // depends on the width of its column.
    InitList();
    DispList();
    progressBar->show();
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    DispFwupRunningMessage(FWUP_MSG_PROGRESS);
    FailedLabel_Picture->hide();
    FailedLabel_Text->hide();
    OnlyTransferLabel_Picture->hide();
    OnlyTransferLabel_Text->hide();
    pushButtonOK->hide();
    pushButtonSaveCsv->hide();
    pushButtonCancel->show();
    // The name is fixed once here, so the messages of one run all go to the same file.
    logFileName = tr("revup_%1.txt").arg(Now("yyyyMMddhhmmss"));
    // Queued only from another thread: the window's road already brings the counts to
    // the GUI thread in one hop, the hop the worker's status report takes, and a second
    // one would let the last counts of a transfer land after the status that ends it.
    connect(this, &SlavesFwupDialog::UpdateProgressSignal, this, &SlavesFwupDialog::UpdateProgress,
            Qt::AutoConnection);
    // Takes the same road as the reply counts, so a total emitted ahead of its first reply also
    // arrives ahead of it.
    connect(this, &SlavesFwupDialog::MaxReplyCountSignal, this, &SlavesFwupDialog::TakeMaxReplyCount,
            Qt::AutoConnection);
    logInfo.startTime = Now("yyyy/MM/dd hh:mm:ss");
    logInfo.agentCount = QString::number(m_list->size());
    // Must come before StartThread, since an empty run ends inside that call and already sends the
    // matching false. Otherwise the false comes from DisplayChangedByAbortOrFinish or, when the
    // dialog goes before the run has ended, from the destructor.
    m_host.SetThreadConditionChangeIdle(true);
    StartThread();
}

SlavesFwupDialog::~SlavesFwupDialog()
{
    // Set first: from here on Slot_ChangeStatus stores a status and returns before it touches the
    // table or the log.
    m_leaving = true;
    disconnect(this, &SlavesFwupDialog::UpdateProgressSignal, this, &SlavesFwupDialog::UpdateProgress);
    delete cancelDialog.data();
    // The relay may live longer than this dialog, so it has to drop its pointer to it before the
    // worker is let go.
    if (m_relay)
        m_relay->Detach();
    if (fwupThread) {
        // Not waited for: Leave makes its loop return at the next look, after at most
        // the transfer under way, which its requests' time-outs bound; it reports to
        // the relay alone, which goes once the worker has.
        fwupThread->Leave();
        // Cuts the worker's links to this dialog only. The link from destroyed to the relay stays,
        // and through it the relay is deleted after the worker.
        disconnect(fwupThread, nullptr, this, nullptr);
        QvzRetireWorker(fwupThread, 0);
    } else {
        delete m_relay;
    }
    m_relay = nullptr;
    // A run that has ended released the monitoring itself; a second release would not match the
    // single request made in the constructor.
    if (!m_ended)
        m_host.SetThreadConditionChangeIdle(false);
}

void SlavesFwupDialog::BuildForm()
{
    setObjectName(QStringLiteral("SlavesFwupDialog"));
    setWindowTitle(tr("ファームウェア更新"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    resize(875, 540);
    setMinimumSize(500, 480);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);

    label_titile = new QLabel(tr("ファームウェア更新"), this);
    label_titile->setObjectName(QStringLiteral("label_titile"));
    QFont titleFont = label_titile->font();
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    label_titile->setFont(titleFont);
    label_titile->setWordWrap(true);
    label_titile->setMinimumSize(250, 21);
    outer->addWidget(label_titile);

    label_doing = new QLabel(this);
    label_doing->setObjectName(QStringLiteral("label_doing"));
    label_doing->setMinimumSize(400, 21);
    label_doing->setMaximumHeight(60);
    label_doing->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_doing->setWordWrap(true);
    outer->addWidget(label_doing);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    outer->addWidget(progressBar);

    // Builds one notice row, a picture beside its wrapped text, and hands both labels back through
    // the reference parameters. The name is the stem of the object names: FailedLabel gives
    // FailedLabel_Picture and FailedLabel_Text.
    auto notice = [this, outer](QLabel *&picture, QLabel *&text, const QString &name, const QString &message) {
        auto *row = new QHBoxLayout;
        picture = new QLabel(this);
        picture->setObjectName(name + QStringLiteral("_Picture"));
        picture->setPixmap(QvzResourcePixmap(QStringLiteral(":/QVZmonitor/Resources/attention.png")));
        text = new QLabel(message, this);
        text->setObjectName(name + QStringLiteral("_Text"));
        text->setMinimumHeight(46);
        text->setWordWrap(true);
        row->addWidget(picture);
        row->addWidget(text, 1);
        outer->addLayout(row);
    };
    notice(FailedLabel_Picture, FailedLabel_Text, QStringLiteral("FailedLabel"),
           tr("実行結果に「失敗」と表示されているエージェントは、ファームウェアの転送に失敗しています。 \n"
              "更新に使用したファームウェアファイルやエージェントとの接続性等を確認してください。"));
    notice(OnlyTransferLabel_Picture, OnlyTransferLabel_Text, QStringLiteral("OnlyTransferLabel"),
           tr("実行結果に「転送のみ完了」と表示されているエージェントは、転送されたファームウェアが正しく適用されていることを確認できませんでした。 \n"
              "これらの機器については、ファームウェアの適用状況を別途確認してください。 "));

    tableWidget_SlaveInfo = new QTableWidget(this);
    tableWidget_SlaveInfo->setObjectName(QStringLiteral("tableWidget_SlaveInfo"));
    tableWidget_SlaveInfo->setColumnCount(5);
    tableWidget_SlaveInfo->setFrameShape(QFrame::NoFrame);
    tableWidget_SlaveInfo->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget_SlaveInfo->setFocusPolicy(Qt::NoFocus);
    // The device name gives way, so the revision and result columns stay whole and in sight.
    tableWidget_SlaveInfo->horizontalHeader()->setSectionResizeMode(kColumnDeviceName, QHeaderView::Stretch);
    tableWidget_SlaveInfo->setWordWrap(true);
    tableWidget_SlaveInfo->horizontalHeader()->setDefaultSectionSize(100);
    tableWidget_SlaveInfo->horizontalHeader()->setMinimumSectionSize(35);
    tableWidget_SlaveInfo->verticalHeader()->setVisible(false);
    tableWidget_SlaveInfo->setStyleSheet(
        QStringLiteral("QTableView {\n    background-color: white;\n\tcolor:black;\n\tborder: 1px solid gray;\n}\n\n"
                       "QHeaderView::section {\n    background-color:rgb(240,240,240);\n    color: black;\n}\n\n"
                       "QHeaderView {\n    background-color:rgb(240,240,240);\n    color: black;\n}"));
    outer->addWidget(tableWidget_SlaveInfo, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    pushButtonSaveCsv = new QPushButton(tr("実行結果をファイルに出力"), this);
    pushButtonSaveCsv->setObjectName(QStringLiteral("pushButtonSaveCsv"));
    pushButtonCancel = new QPushButton(tr("中断"), this);
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    pushButtonOK = new QPushButton(tr("OK"), this);
    pushButtonOK->setObjectName(QStringLiteral("pushButtonOK"));
    // Buttons inside a QDialog are auto-default from the start, and Enter then presses the one
    // with the focus. With that off, a stray Enter cannot ask for an abort in the middle of a run.
    for (QPushButton *button : {pushButtonSaveCsv, pushButtonCancel, pushButtonOK}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    outer->addLayout(buttons);
    connect(pushButtonOK, &QPushButton::clicked, this, &SlavesFwupDialog::on_pushButtonOK_clicked);
    connect(pushButtonCancel, &QPushButton::clicked, this, &SlavesFwupDialog::on_pushButtonCancel_clicked);
    connect(pushButtonSaveCsv, &QPushButton::clicked, this, &SlavesFwupDialog::on_pushButtonSaveCsv_clicked);
}

void SlavesFwupDialog::InitList()
{
    // clear() removes the header items along with the cells, so the labels are set again below.
    tableWidget_SlaveInfo->clear();
    tableWidget_SlaveInfo->setColumnCount(5);
    const eFwupConfigTableHeaderStringType headers[] = {TABLE_HEADER_ROUTE, TABLE_HEADER_DEVICE_NAME,
                                                        TABLE_HEADER_MODEL_NAME, TABLE_HEADER_REVISION_AFTER,
                                                        TABLE_HEADER_PROGRESS};
    const int widths[] = {100, 200, 200, 230, 120};
    QStringList labels;
    for (eFwupConfigTableHeaderStringType id : headers)
        labels.append(Header(id));
    tableWidget_SlaveInfo->setHorizontalHeaderLabels(labels);
    // A platform font wider than the form's must not cut the headers.
    const QFontMetrics metrics = tableWidget_SlaveInfo->horizontalHeader()->fontMetrics();
    // Each column gets the larger of its preset width and its header text plus 16 pixels of
    // margin. A header 130 pixels wide in the 120 pixel column gives 146; one of 80 pixels leaves
    // it at 120.
    for (int c = 0; c < 5; ++c)
        tableWidget_SlaveInfo->setColumnWidth(c, qMax(widths[c], metrics.horizontalAdvance(labels.at(c)) + 16));
    // Nor the lines of the result texts (a failure's reason may still be elided).
    const QFontMetrics cells = tableWidget_SlaveInfo->fontMetrics();
    int result = tableWidget_SlaveInfo->columnWidth(kColumnResult);
    // Walks the status values as numbers, from the first named here to the last, and measures each
    // line of each text. A status added outside this range would not be counted in the column's
    // width.
    for (int status = SLAVES_FWUP_WAIT; status <= SLAVES_FWUP_FILE_REVISION_UNKNOWN; ++status) {
        const QString text = QvzFwupResultMsg(static_cast<SLAVES_FWUPDATE_STATUS>(status), StQvzRetWithSwitchResult());
        for (const QString &line : text.split(QLatin1Char('\n')))
            result = qMax(result, cells.horizontalAdvance(line) + 16);
    }
    tableWidget_SlaveInfo->setColumnWidth(kColumnResult, result);
    // Open wide enough for every column at its own width.
    int wanted = 2 * 11 + 2 + tableWidget_SlaveInfo->verticalScrollBar()->sizeHint().width();
    // The device name column is stretched, so its present width follows from the window and says
    // nothing about what it needs. Its planned width is therefore worked out again, while the
    // other columns are read back.
    for (int c = 0; c < 5; ++c)
        wanted += c == kColumnDeviceName ? qMax(widths[c], metrics.horizontalAdvance(labels.at(c)) + 16)
                                         : tableWidget_SlaveInfo->columnWidth(c);
    // Only widens the window: a size that already holds the columns is kept.
    if (width() < wanted)
        resize(wanted, height());
}

void SlavesFwupDialog::DispList()
{
    tableWidget_SlaveInfo->clearContents();
    tableWidget_SlaveInfo->setRowCount(0);
    // With sorting on, a row could move as soon as its sort column is filled, and the remaining
    // cells would land in another row.
    tableWidget_SlaveInfo->setSortingEnabled(false);
    // Filling the table is not a user's change, so its signals are held back. The earlier state is
    // kept and put back at the end, in case a caller had already blocked them.
    const bool blocked = tableWidget_SlaveInfo->blockSignals(true);
    const FwupDispList &list = *m_list;
    tableWidget_SlaveInfo->setRowCount(list.size());
    // The result texts take two lines ("ファイル転送中" and its percentage), in whatever
    // font the platform falls back to for them.
    QTextLayout sample(QvzFwupResultMsg(SLAVES_FWUP_TRANSFERRING, StQvzRetWithSwitchResult()).section(QLatin1Char('\n'), 0, 0),
                       tableWidget_SlaveInfo->font());
    sample.beginLayout();
    const QTextLine line = sample.createLine();
    sample.endLayout();
    // Room for two lines and 10 pixels of padding, but at least kRowHeight. A line height of 18
    // gives 36 + 10 = 46; a line height of 12 gives 34, so 35 is used.
    const int rowHeight = qMax(kRowHeight, qCeil(2 * line.height()) + 10);
    for (int r = 0; r < list.size(); ++r) {
        const _FwupDispInfo &agent = list.at(r);
        const QString texts[] = {agent.route, QvzFwupAgentName(agent), agent.modelName, agent.revisionAfter,
                                 QvzFwupResultMsg(agent.status, StQvzRetWithSwitchResult())};
        const Qt::Alignment aligns[] = {Qt::AlignCenter, Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                        Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter};
        for (int c = 0; c < 5; ++c) {
            auto *cell = new QTableWidgetItem(QStringLiteral("%1").arg(texts[c]));
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            cell->setTextAlignment(aligns[c]);
            cell->setData(kMacRole, agent.macAddress);
            tableWidget_SlaveInfo->setItem(r, c, cell);
        }
        tableWidget_SlaveInfo->setRowHeight(r, rowHeight);
        GrowRowToContents(tableWidget_SlaveInfo, r);
    }
    tableWidget_SlaveInfo->blockSignals(blocked);
}

void SlavesFwupDialog::StartThread()
{
    // The worker is given the relay to report to, not the dialog. The relay holds its own shared
    // reference to the list and can still store a status once the dialog is gone.
    m_relay = new CFwupReportRelay(m_list, this);
    connect(this, &SlavesFwupDialog::Signal_Start, m_relay, &CFwupReportRelay::Signal_Start);
    connect(this, &SlavesFwupDialog::Signal_Stop, m_relay, &CFwupReportRelay::Signal_Stop);
    connect(this, &SlavesFwupDialog::Signal_Pause, m_relay, &CFwupReportRelay::Signal_Pause);
    connect(this, &SlavesFwupDialog::Signal_Resume, m_relay, &CFwupReportRelay::Signal_Resume);
    fwupThread = new CFwupThread(m_relay, m_list, m_host);
    // Owned by this dialog's pointer, then by its own end: never by the relay.
    fwupThread->setParent(nullptr);
    // The lambda captures this local copy and not the dialog: the worker may be destroyed after
    // the dialog, when reading m_relay through it would touch freed memory.
    CFwupReportRelay *relay = m_relay;
    connect(fwupThread, &QObject::destroyed, relay, [relay] { relay->deleteLater(); });
    // Handed over before the start signal, so the worker has the choice from its first agent on.
    fwupThread->SetNeedFwUpRevCompare(m_compare);
    // finished is emitted from the worker's own thread. Queued, it is handled on the GUI thread
    // behind the reports posted there earlier.
    connect(fwupThread, &QThread::finished, this, &SlavesFwupDialog::WorkerFinished, Qt::QueuedConnection);
    // An empty run has nothing to wait for: it ends at once.
    if (m_list->isEmpty()) {
        // No start signal is sent in this case, but the worker object exists all the same and is
        // retired by the destructor.
        DisplayChangedByAbortOrFinish();
        return;
    }
    emit Signal_Start();
}

bool SlavesFwupDialog::IsWorkerRunning() const
{
    return fwupThread && fwupThread->isRunning();
}

bool SlavesFwupDialog::CheckExistAbortStatus() const
{
    for (const _FwupDispInfo &agent : qAsConst(*m_list)) {
        if (agent.status == SLAVES_FWUP_ABORTED || agent.status == SLAVES_FWUP_ABORTED_IN_CHECK)
            return true;
    }
    return false;
}

void SlavesFwupDialog::SetNeedFwUpRevCompare(bool compare)
{
    // Kept as well as passed on: StartThread reads the member when it makes the worker, while a
    // worker that already exists has to be told directly.
    m_compare = compare;
    if (fwupThread)
        fwupThread->SetNeedFwUpRevCompare(compare);
}

// May be called from the transfer's thread, so it touches no progress state itself: it stores an
// atomic and emits. m_progress is changed in TakeMaxReplyCount, which the connection brings to the
// GUI thread.
void SlavesFwupDialog::SetMaxReplyCount(int total)
{
    maxReplyCount.store(total);
    emit MaxReplyCountSignal(total);
}

void SlavesFwupDialog::SetReplyCount(int replies, const QByteArray &mac)
{
    emit UpdateProgressSignal(replies, mac);
}

void SlavesFwupDialog::TakeMaxReplyCount(int total)
{
    m_progress.SetMax(total);
}

// Finds a row by the MAC stored in its result cell, not by the agent's index in the list. Returns
// -1 when there is no such row, and callers must test for that before they use item().
int SlavesFwupDialog::RowOf(const QByteArray &mac) const
{
    for (int r = 0; r < tableWidget_SlaveInfo->rowCount(); ++r) {
        const QTableWidgetItem *cell = tableWidget_SlaveInfo->item(r, kColumnResult);
        if (cell && cell->data(kMacRole).toByteArray() == mac)
            return r;
    }
    return -1;
}

void SlavesFwupDialog::SetBar(int value)
{
    // QProgressBar ignores a value outside its range, so an unbounded 104 would leave the bar
    // where it stood instead of filling it to 100.
    progressBar->setValue(qBound(0, value, 100));
}

// The fixed point between worker and dialog: it passes reports to the dialog while there is one
// and keeps the list up to date by itself afterwards. It does not own the dialog.
CFwupReportRelay::CFwupReportRelay(std::shared_ptr<FwupDispList> list, SlavesFwupDialog *dialog)
    : m_list(std::move(list)), m_dialog(dialog)
{
}

// From here on a status is only stored in the list and an abort-complete is dropped.
void CFwupReportRelay::Detach()
{
    m_dialog = nullptr;
}

void CFwupReportRelay::Slot_ChangeStatus(QByteArray mac, SLAVES_FWUPDATE_STATUS status)
{
    if (m_dialog) {
        m_dialog->Slot_ChangeStatus(mac, status);
        return;
    }
    // The dialog is gone: the worker only needs the status stored to find its way out.
    for (_FwupDispInfo &agent : *m_list) {
        if (agent.macAddress == mac) {
            agent.status = status;
            break;
        }
    }
}

void CFwupReportRelay::Slot_AbortComplete()
{
    // Before the worker's end is told (queued alike, it comes after this).
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested when the queued call runs and not when it is posted, because the dialog may
            // have detached in between.
            if (m_dialog)
                m_dialog->Slot_AbortComplete();
        },
        Qt::QueuedConnection);
}

void SlavesFwupDialog::Slot_ChangeStatus(QByteArray mac, SLAVES_FWUPDATE_STATUS status)
{
    FwupDispList &list = *m_list;
    int index = -1;
    for (int i = 0; i < list.size() && index < 0; ++i) {
        if (list.at(i).macAddress == mac)
            index = i;
    }
    // Stored before anything is shown: the running message, the counts and the test for the end of
    // the run all read the list.
    if (index >= 0)
        list[index].status = status;
    // Going: the worker only needs the status stored to find its way out.
    if (m_leaving)
        return;
    const int row = RowOf(mac);
    if (row >= 0 && index >= 0)
        tableWidget_SlaveInfo->item(row, kColumnResult)->setText(QvzFwupResultMsg(status, list.at(index).result));
    // For the last agent this call also ends the run, so the result report is saved before that
    // agent's own line goes to the text log.
    DisplayChangeByStatus(mac, status);
    CreateLogMessage(mac, status);
}

void SlavesFwupDialog::DisplayChangeByStatus(const QByteArray &mac, SLAVES_FWUPDATE_STATUS status)
{
    const int agents = m_list->size();
    switch (status) {
    case SLAVES_FWUP_TRANSFERRED:
    case SLAVES_FWUP_SAME_REVISION:
    case SLAVES_FWUP_TRANSFERRED_NO_CHECK:
    case SLAVES_FWUP_FAILED:
        DispFwupRunningMessage(FWUP_MSG_PROGRESS);
        break;
    case SLAVES_FWUP_CHECKING_REVISION:
        DispFwupRunningMessage(FWUP_MSG_REVISION_CHECKING);
        break;
    // These two states also rewrite the revision cell from the list, so revisionAfter has to be
    // there before the status is reported. The new text may wrap, hence the row is allowed to
    // grow.
    case SLAVES_FWUP_COMPLETED:
    case SLAVES_FWUP_NOT_EXECUTED: {
        const int row = RowOf(mac);
        for (const _FwupDispInfo &agent : qAsConst(*m_list)) {
            if (agent.macAddress == mac && row >= 0) {
                tableWidget_SlaveInfo->item(row, kColumnRevision)->setText(agent.revisionAfter);
                GrowRowToContents(tableWidget_SlaveInfo, row);
                break;
            }
        }
        DispFwupRunningMessage(FWUP_MSG_PROGRESS);
        break;
    }
    default:
        break;
    }
    // Has to come before the test below: the end of the run sets the bar to 100, and a later step
    // computed from this status would move it away again.
    SetBar(QvzFwupBarAfterStatus(progressBar->value(), status, agents));
    // An abort can be the last thing a run reports, so it leads to the same check as a final
    // status. The called method itself decides whether the whole list has ended.
    if (QvzFwupFinal(status) || status == SLAVES_FWUP_ABORTED || status == SLAVES_FWUP_ABORTED_IN_CHECK)
        DisplayChangedByAbortOrFinish();
}

void SlavesFwupDialog::DispFwupRunningMessage(eFwupMessageType type)
{
    if (type == FWUP_MSG_PROGRESS)
        label_doing->setText(QvzFwupRunningText(*m_list));
    else if (type == FWUP_MSG_REVISION_CHECKING)
        label_doing->setText(CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_REVISION_CHECKING)));
}

void SlavesFwupDialog::UpdateProgress(int replies, QByteArray mac)
{
    const int row = RowOf(mac);
    const int percent = m_progress.Percent(replies);
    // The cell is left alone when the agent has no row, when the count is the failure mark -1, or
    // when no percentage can be given (a negative result).
    if (row >= 0 && replies != -1 && percent >= 0) {
        QTableWidgetItem *cell = tableWidget_SlaveInfo->item(row, kColumnResult);
        const QString text = cell->text();
        // Cuts the text at its first bracket, so the new percentage replaces the old one: a text
        // ending in (40%) then ends in (41%). A text without a bracket is kept whole and gets one
        // added.
        const int bracket = text.indexOf(QLatin1Char('('));
        cell->setText((bracket < 0 ? text : text.left(bracket)) + QStringLiteral("(%1%)").arg(percent));
    }
    // A failed transfer adds no replies; the bar is placed by a separate rule from its present
    // value and the number of agents.
    if (replies == -1) {
        SetBar(QvzFwupBarAfterFailedReport(progressBar->value(), m_list->size()));
        return;
    }
    // Add gives the step for these replies, not a position, so it goes on top of the present
    // value: a bar at 30 with a step of 2 moves to 32.
    SetBar(progressBar->value() + m_progress.Add(replies, m_list->size()));
}

void SlavesFwupDialog::DisplayChangedByAbortOrFinish()
{
    // Called after each agent that ends or is aborted, and therefore many times in a run. It
    // passes once: not before the list counts as ended, and not again after that.
    if (m_ended || !QvzFwupEnded(*m_list))
        return;
    // Once per run: the summary, the report and the release of the monitoring.
    m_ended = true;
    const StQvzFwupCounts counts = QvzFwupCount(*m_list);
    label_doing->setText(QvzFwupSummary(counts));
    FailedLabel_Picture->setVisible(counts.failed >= 1);
    FailedLabel_Text->setVisible(counts.failed >= 1);
    OnlyTransferLabel_Picture->setVisible(counts.transferOnly >= 1);
    OnlyTransferLabel_Text->setVisible(counts.transferOnly >= 1);
    pushButtonOK->show();
    pushButtonSaveCsv->show();
    pushButtonCancel->hide();
    // The column showed progress until now and shows results from here on. The table owns the new
    // header item and deletes the one it replaces.
    tableWidget_SlaveInfo->setHorizontalHeaderItem(kColumnResult, new QTableWidgetItem(Header(TABLE_HEADER_RESULT)));
    SetBar(100);
    ST_ExecutionLogInfo &info = logInfo;
    info.endTime = Now("yyyy/MM/dd hh:mm:ss");
    info.completedCount = QStringLiteral("%1").arg(counts.completed);
    info.transferOnlyCount = QStringLiteral("%1").arg(counts.transferOnly);
    info.failedCount = QStringLiteral("%1").arg(counts.failed);
    info.suspendedCount = QStringLiteral("%1").arg(counts.aborted);
    info.notExecutedCount = QStringLiteral("%1").arg(counts.notExecuted);
    // The details and the end data above must be complete before the save, which writes out
    // logInfo as it stands.
    FwupCSVLogDataAdd();
    FwUpResultAutoSaveCsv();
    // Released after the report is saved. m_ended is already true here, so the destructor will not
    // release it a second time.
    m_host.SetThreadConditionChangeIdle(false);
}

void SlavesFwupDialog::CreateLogMessage(const QByteArray &mac, SLAVES_FWUPDATE_STATUS status)
{
    for (const _FwupDispInfo &agent : qAsConst(*m_list)) {
        if (agent.macAddress != mac)
            continue;
        // The user's log gets the readable reason; the three raw codes of the result go to the
        // debug log only.
        if (status == SLAVES_FWUP_FAILED)
            qCDebug(lcAgentDialogs, "[%s][%d] failed: 0x%08X %d %d", __func__, __LINE__,
                    static_cast<unsigned>(agent.result.eQvzRet), int(agent.result.eSwitchResult),
                    int(agent.result.eGeneralError));
        // A record that cannot be written goes to the debug log; the run goes on.
        for (const QString &message : QvzFwupLogMessages(agent, status))
            AppendExecutionTextLog(EXECUTION_TYPE_FIRMWARE_UPDATE, logFileName, message);
        return;
    }
}

void SlavesFwupDialog::FwupCSVLogDataAdd()
{
    ST_ExecutionLogInfo &info = logInfo;
    // Cleared first, so that filling the details again would not list each agent twice.
    info.details.clear();
    for (const _FwupDispInfo &agent : qAsConst(*m_list)) {
        ST_ExecutionLogDetail detail;
        // The result text may span two lines in the table; joined, it stays on one line in the
        // report.
        detail.resultText = QvzFwupResultMsg(agent.status, agent.result).remove(QLatin1Char('\n'));
        detail.route = agent.route;
        detail.modelName = agent.modelName;
        detail.deviceName = QvzFwupAgentName(agent);
        // Only the file's name is reported, without the folder it was read from.
        detail.updateFile = QFileInfo(agent.filePath).fileName();
        detail.fileRevision = agent.fileRevision;
        detail.revisionBefore = agent.revisionBefore;
        detail.revisionAfter = agent.revisionAfter;
        info.details.append(detail);
    }
}

void SlavesFwupDialog::FwUpResultAutoSaveCsv()
{
    ResultAutoSaveCsv(EXECUTION_TYPE_FIRMWARE_UPDATE, this, logInfo);
}

void SlavesFwupDialog::on_pushButtonSaveCsv_clicked()
{
    // The button stays hidden until the run has ended, so logInfo already holds the final counts
    // and details when it is written here.
    SaveExecutionResultCsvAs(EXECUTION_TYPE_FIRMWARE_UPDATE, this, logInfo);
}

void SlavesFwupDialog::on_pushButtonOK_clicked()
{
    accept();
}

void SlavesFwupDialog::on_pushButtonCancel_clicked()
{
    // At most one question exists at a time. cancelDialog is a guarded pointer, and deleting null
    // does nothing, so the first click needs no special case.
    delete cancelDialog.data();
    cancelDialog = new CancelMsgDialog(0, this);
    // Takes away the help and close buttons, so the question is not dismissed from its title bar.
    // This has to happen before show(), because changing the window flags hides a window that is
    // already visible.
    cancelDialog->setWindowFlags((cancelDialog->windowFlags() & ~(Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint))
                                 | Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // Modal with show() blocks input to this window but returns at once, so the slot does not sit
    // in a nested event loop while the run goes on.
    cancelDialog->setModal(true);
    cancelDialog->show();
}

void SlavesFwupDialog::Slot_Abort()
{
    // Set before the stop signal, because WorkerFinished answers only when an abort was asked for.
    m_abortRequested = true;
    emit Signal_Stop();
    // A worker that has already ended sends no abort-complete: answer for it.
    if (!fwupThread || !fwupThread->isRunning())
        WorkerFinished();
}

void SlavesFwupDialog::Slot_Pause()
{
    emit Signal_Pause();
}

void SlavesFwupDialog::Slot_Resume()
{
    emit Signal_Resume();
}

void SlavesFwupDialog::Slot_AbortComplete()
{
    // Marked before the signal goes out, so the WorkerFinished that follows finds it true and does
    // not answer a second time.
    m_abortCompleteSent.store(true);
    emit Signal_AbortComplete();
}

// Reached from the thread's finished signal and directly from Slot_Abort. exchange returns the old
// value, so the first call that finds false answers and a later one stays silent.
void SlavesFwupDialog::WorkerFinished()
{
    // The worker ends without an abort-complete when every agent had already ended
    // (or the confirmation limit passed) as the abort was asked.
    if (m_abortRequested && !m_abortCompleteSent.exchange(true))
        emit Signal_AbortComplete();
}

void SlavesFwupDialog::closeEvent(QCloseEvent *event)
{
    // A window manager may offer to close despite the title-bar hints: not while it runs.
    if (!m_ended) {
        qCDebug(lcAgentDialogs, "[%s][%d] close refused while the run goes on", __func__, __LINE__);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// No key is passed on to QDialog, whose own handler would reject the dialog on Escape and so get
// past the test in closeEvent. This holds after the run too: the dialog is then left by its OK
// button or its title bar.
void SlavesFwupDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        qCDebug(lcAgentDialogs, "[%s][%d] Escape ignored", __func__, __LINE__);
    event->ignore();
}
