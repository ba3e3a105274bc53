/*
 * Lets the user choose one firmware file per model for a set of agents, then starts the batch run
 * over them. The constructor groups the agents into m_rows, one row per model, and the table is
 * redrawn from those rows. The widgets in the cells carry their model as accessible name, which
 * leads a click or a path update back to its row. A chosen file is checked on a worker, and
 * FileChecked then changes m_rows first and the table and buttons after it. Execute turns the rows
 * into one operation per agent, runs SlavesFwupDialog with them and closes this dialog; reply
 * counts arriving during the run are passed on to it.
 */
#include "FwSelFileDialog.h"

#include "AgentDialogShared.h"
#include "FwHeaderCheck.h"
#include "IQvzBatchFwHost.h"
#include "SlavesFwupDialog.h"

#include "common/QvzFileLimits.h"
#include "common/QvzFolders.h"
#include "views/QvzUserDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The cells' widgets are found again by these object names (findChild, findChildren), so the names
// used for building and for searching must stay the same.
const QString kLineEditName = QStringLiteral("FwFileSelLineEdit");
const QString kButtonName = QStringLiteral("FwFileSelBtn");
constexpr int kRowHeight = 35;
constexpr int kColumnFile = 2;

} // namespace

// The order matters: the rows are built from the agent list before the table is filled from them,
// and the Execute button is judged last because it reads the filled cells.
FwSelFileDialog::FwSelFileDialog(const QList<QByteArray> &macs, IQvzBatchFwHost &host, QWidget *parent)
    : QDialog(parent), m_host(host), m_macs(macs)
{
    BuildForm();
    QList<_SlavesInfo> agents;
    m_host.GetSlavesInfoList(QStringLiteral("FwSelFileDialog"), __LINE__, &agents);
    // The agents' models are taken once, here. An agent that leaves the list later keeps its model
    // in m_agentModels, and one that joins later is not added.
    for (const _SlavesInfo &agent : qAsConst(agents)) {
        if (m_macs.contains(agent.mac))
            m_agentModels.append({agent.mac, agent.modelName});
    }
    // Makes one row per distinct model, in the order the models first appear. With three chosen
    // agents, two of model A and one of model B, the rows are A with count 2 and B with count 1.
    for (const auto &pair : qAsConst(m_agentModels)) {
        bool known = false;
        for (const _FwFileSelInfo &row : qAsConst(m_rows))
            known = known || row.modelName == pair.second;
        if (known)
            continue;
        _FwFileSelInfo row;
        row.modelName = pair.second;
        row.revisionText = tr("-");
        for (const auto &other : qAsConst(m_agentModels)) {
            // Counts entries of m_macs, so a MAC given twice counts as two, just as it yields two
            // operations on Execute.
            if (other.second == pair.second)
                row.count += m_macs.count(other.first);
        }
        m_rows.append(row);
    }
    InitList();
    DispList();
    JdgExcuteButton();
    // The box was checked by setChecked, which does not emit clicked, so the starting value has to
    // be copied here; the slot keeps it current from then on.
    m_compare = m_checkBoxFwUpCompare->isChecked();
    connect(m_checkBoxFwUpCompare, &QCheckBox::clicked, this, &FwSelFileDialog::on_checkBoxFwUpCompare_clicked);
    // A check still out when the dialog ends reports to nobody.
    connect(this, &QDialog::finished, this, [this] {
        // The cancel comes before ShowReading, which sets the browse buttons from what Reading()
        // says at that moment.
        m_fileReads.Cancel();
        ShowReading();
    });
}

FwSelFileDialog::~FwSelFileDialog()
{
    // A run dialog still open (the window closing under it) goes first: it waits for its worker.
    delete m_runDialog;
    m_runDialog = nullptr;
}

void FwSelFileDialog::BuildForm()
{
    setObjectName(QStringLiteral("FwSelFileDialog"));
    setWindowTitle(tr("ファームウェア更新"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    resize(1098, 508);
    setMinimumSize(515, 214);

    auto *outer = new QVBoxLayout(this);
    m_title = new QLabel(tr("ファームウェア更新"), this);
    m_title->setObjectName(QStringLiteral("label_title"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    m_title->setFont(titleFont);
    m_title->setFixedWidth(250);
    m_title->setWordWrap(true);
    outer->addWidget(m_title);

    m_explanation = new QLabel(
        tr("選択したエージェントのファームウェアを一括で更新します。\n「実行」ボタンを押すと、ファームウェア更新が実行されます。\n"
           "※ ファームウェア更新時、各エージェントは再起動を伴います。\n"
           "※ ファームウェアを更新する場合は、Meshlookと更新対象を同一ブロードキャストドメインに配置してください。\n"),
        this);
    m_explanation->setObjectName(QStringLiteral("label_explanation"));
    m_explanation->setWordWrap(true);
    m_explanation->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_explanation->setMinimumSize(200, 30);
    outer->addWidget(m_explanation);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableWidget_SlaveInfo"));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setMinimumSectionSize(35);
    m_table->setStyleSheet(QStringLiteral("QTableView {\n    background-color: white;\n\tcolor:black;\n"
                                          "\tborder: 1px solid gray;\n}\n\nQHeaderView::section {\n"
                                          "    background-color:rgb(240,240,240);\n    color: black;\n}\n"));
    outer->addWidget(m_table, 1);

    m_checkBoxFwUpCompare =
        new QCheckBox(tr("ファームウェアファイルの転送後、エージェントへの適用状態を確認する。"), this);
    m_checkBoxFwUpCompare->setObjectName(QStringLiteral("checkBoxFwUpCompare"));
    // Checked before the constructor reads the box into m_compare, so the comparison after the
    // transfer is on unless the user clears it.
    m_checkBoxFwUpCompare->setChecked(true);
    outer->addWidget(m_checkBoxFwUpCompare);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pushButtonExecute = new QPushButton(tr("実行"), this);
    m_pushButtonExecute->setObjectName(QStringLiteral("pushButtonExecute"));
    m_pushButtonCancel = new QPushButton(tr("キャンセル"), this);
    m_pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    buttons->addWidget(m_pushButtonExecute);
    buttons->addWidget(m_pushButtonCancel);
    outer->addLayout(buttons);
    connect(m_pushButtonExecute, &QPushButton::clicked, this, &FwSelFileDialog::on_pushButtonExecute_clicked);
    connect(m_pushButtonCancel, &QPushButton::clicked, this, &FwSelFileDialog::on_pushButtonCancel_clicked);
}

void FwSelFileDialog::InitList()
{
    // clear() also removes the header items, so the column count and labels are set again after
    // it. The rows are left to DispList.
    m_table->clear();
    m_table->setColumnCount(4);
    const QStringList labels{tr("機種名"), tr("更新台数"), tr("ファームウェアファイル"),
                             tr("選択したファームウェアのリビジョン")};
    m_table->setHorizontalHeaderLabels(labels);
    const int widths[] = {150, 120, 400, 250};
    // A platform font wider than the form's must not cut the headers.
    const QFontMetrics metrics = m_table->horizontalHeader()->fontMetrics();
    // The larger of the form's width and the header text plus 16 pixels wins: a second header
    // measuring 130 pixels gets 146 instead of 120, while one of 90 keeps 120.
    for (int c = 0; c < 4; ++c)
        m_table->setColumnWidth(c, qMax(widths[c], metrics.horizontalAdvance(labels.at(c)) + 16));
}

// Rebuilds the whole table from m_rows, so m_rows must be up to date before the call. The browse
// buttons are new and enabled afterwards; a caller that may have a check out has to call
// ShowReading next.
void FwSelFileDialog::DispList()
{
    m_table->clearContents();
    m_table->setRowCount(0);
    m_table->setSortingEnabled(false);
    // The path helpers belong to line edits that go away with the removed rows, so their pointers
    // are dropped before AddFwFileSel collects the new ones.
    m_pathFields.clear();
    // The previous blocking state is kept and put back at the end, so a caller that had already
    // blocked the table's signals finds them still blocked.
    const bool blocked = m_table->blockSignals(true);
    m_table->setRowCount(m_rows.size());
    auto item = [](const QString &text) {
        auto *cell = new QTableWidgetItem(text);
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        return cell;
    };
    for (int r = 0; r < m_rows.size(); ++r) {
        const _FwFileSelInfo &row = m_rows.at(r);
        m_table->setItem(r, 0, item(row.modelName));
        m_table->setItem(r, 1, item(QString::number(row.count)));
        QTableWidgetItem *file = item(QString());
        file->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(r, kColumnFile, file);
        // The table takes ownership of the cell widget and deletes it when the row goes or the
        // widget is replaced.
        m_table->setCellWidget(r, kColumnFile, AddFwFileSel(row.modelName, row.filePath));
        m_table->setItem(r, 3, item(row.revisionText));
        m_table->setRowHeight(r, kRowHeight);
    }
    m_table->blockSignals(blocked);
}

// Builds the path field and browse button of one row. The model goes into both accessible names:
// the button's tells the click slot which model to ask for, the field's lets SetPathElided_Column
// find the row.
QWidget *FwSelFileDialog::AddFwFileSel(const QString &model, const QString &path)
{
    auto *container = new QWidget(this);
    auto *layout = new QHBoxLayout(container);
    layout->setAlignment(Qt::AlignCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    auto *field = new QLineEdit(container);
    field->setObjectName(kLineEditName);
    field->setReadOnly(true);
    field->setMinimumWidth(300);
    field->setText(path);
    field->setPalette(m_table->palette());
    field->setAccessibleName(model);
    auto *elided = new CQvzElidedPathField(field);
    elided->SetPath(path);
    m_pathFields.append(elided);
    auto *button = new QPushButton(tr("参照"), container);
    button->setObjectName(kButtonName);
    button->setPalette(m_table->palette());
    button->setAccessibleName(model);
    layout->addWidget(field);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, &FwSelFileDialog::on_pushButtonSelFileEvery_clicked);
    return container;
}

// Execute is on when no check is out and no row's path field is empty. With two models and a file
// for just one of them it stays off. The revision is not looked at here: a file whose revision
// could not be read still enables the button, and Execute asks about it.
void FwSelFileDialog::JdgExcuteButton()
{
    if (Reading()) {
        m_pushButtonExecute->setEnabled(false);
        return;
    }
    for (int r = 0; r < m_table->rowCount(); ++r) {
        QWidget *cell = m_table->cellWidget(r, kColumnFile);
        if (!cell) {
            m_pushButtonExecute->setEnabled(false);
            return;
        }
        auto *field = cell->findChild<QLineEdit *>(kLineEditName);
        if (!field)
            continue;
        if (field->text().isEmpty()) {
            m_pushButtonExecute->setEnabled(false);
            return;
        }
    }
    m_pushButtonExecute->setEnabled(true);
}

void FwSelFileDialog::SetPathElided_Column(const QString &model, const QString &path)
{
    // Models are unique among the rows, so the search ends at the first match. An empty path
    // leaves the field as it is.
    for (int r = 0; r < m_table->rowCount(); ++r) {
        QWidget *cell = m_table->cellWidget(r, kColumnFile);
        auto *field = cell ? cell->findChild<QLineEdit *>(kLineEditName) : nullptr;
        if (!field || field->accessibleName() != model)
            continue;
        if (!path.isEmpty()) {
            for (CQvzElidedPathField *elided : qAsConst(m_pathFields)) {
                // The helper is recognised by its parent, the line edit it was created for.
                if (elided->parent() == field)
                    elided->SetPath(path);
            }
        }
        return;
    }
}

// Hands the full paths from m_rows to the fields again, not the text the fields show at the
// moment.
void FwSelFileDialog::SetPathElided_All()
{
    for (const _FwFileSelInfo &row : qAsConst(m_rows))
        SetPathElided_Column(row.modelName, row.filePath);
}

void FwSelFileDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A resize can arrive before the table is built or shown; there is nothing to fit then.
    if (m_table && m_table->isVisible())
        SetPathElided_All();
}

void FwSelFileDialog::closeEvent(QCloseEvent *event)
{
    qCDebug(lcAgentDialogs, "[%s][%d] close", __func__, __LINE__);
    // QDialog turns the close of a visible dialog into reject(), which emits finished and so
    // cancels a check still out.
    QDialog::closeEvent(event);
}

void FwSelFileDialog::keyPressEvent(QKeyEvent *event)
{
    // Neither Escape nor Enter may end the dialog or press a button.
    if (event->key() == Qt::Key_Escape)
        qCDebug(lcAgentDialogs, "[%s][%d] Escape ignored", __func__, __LINE__);
    // QDialog's own handler, which rejects on Escape and clicks the default button on Enter, is
    // not called.
    event->ignore();
}

void FwSelFileDialog::on_pushButtonSelFileEvery_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    // One check at a time: a second choice is refused until the first has reported.
    if (!button || Reading())
        return;
    const QString model = button->accessibleName();
    const QString start =
        m_lastFile.isEmpty() ? QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) : m_lastFile;
    const QString path = QvzUserDialogs().GetOpenFileName(this, tr("%1のファームウェアを選択").arg(model), start,
                                                          QvzFileFilter(FILESELECT_FILTER_FIRMWARE));
    // The selection was cancelled: m_rows is unchanged, so the redrawn table shows the earlier
    // choices again.
    if (path.isEmpty()) {
        DispList();
        SetPathElided_All();
        JdgExcuteButton();
        return;
    }
    m_lastFile = path;
    const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    // Without a catalogue the model type hardly matters: QvzFwFileParams then gives an empty
    // signature, and the check ends in the bad-file text.
    const EModelNameType type = catalogue ? catalogue->getModelNameType(model) : MODELNAME_TERMINAL;
    // Opened and checked on a worker: a path can block its open. Only the windows the
    // check looks at are read; the run reads the file itself.
    auto outcome = std::make_shared<EQvzChosenFile>(EQvzChosenFile::kUnreadable);
    auto revision = std::make_shared<QString>();
    // The worker's function captures copies and shared pointers but not the dialog, so it can
    // finish after the dialog has gone. The results travel through the shared objects, and the
    // number it returns is ignored.
    m_fileReads.Send(
        [path, type, outcome, revision] {
            QFile file;
            *outcome = QvzOpenChosenFile(path, kMaxFirmwareFileBytes, file);
            if (*outcome == EQvzChosenFile::kTaken)
                *revision = QvzFwFileRevisionText(file, type);
            return quint32(0);
        },
        [this, model, path, outcome, revision](quint32) { FileChecked(model, path, *outcome, *revision); });
    ShowReading();
    JdgExcuteButton();
}

void FwSelFileDialog::ShowReading()
{
    for (QPushButton *button : m_table->findChildren<QPushButton *>(kButtonName))
        button->setEnabled(!Reading());
}

// A taken file replaces the row's path and revision, even when the revision is the bad-file text.
// A file that is too large clears the row, so an earlier choice is lost and Execute goes off. With
// other outcomes the earlier choice stays.
void FwSelFileDialog::FileChecked(const QString &model, const QString &path, EQvzChosenFile outcome,
                                  const QString &revision)
{
    _FwFileSelInfo *row = nullptr;
    for (_FwFileSelInfo &candidate : m_rows) {
        if (candidate.modelName == model) {
            row = &candidate;
            break;
        }
    }
    if (outcome != EQvzChosenFile::kTaken)
        qCWarning(lcAgentDialogs, "[ERR][%s][%d] ファイル読み込みに失敗 (%d)", __func__, __LINE__, int(outcome));
    if (row && outcome == EQvzChosenFile::kTaken) {
        row->filePath = path;
        row->revisionText = revision;
    } else if (row && outcome == EQvzChosenFile::kTooLarge) {
        row->filePath.clear();
        row->revisionText = tr("-");
    }
    if (outcome == EQvzChosenFile::kTaken || outcome == EQvzChosenFile::kTooLarge) {
        // The table is redrawn before the two calls below: ShowReading must reach the new buttons,
        // and JdgExcuteButton reads the new path fields.
        DispList();
        SetPathElided_All();
    }
    ShowReading();
    JdgExcuteButton();
    // Comes last, so the rows and buttons already match the outcome when the user is told of a
    // refusal.
    QvzShowChosenFileRefused(this, tr("ファームウェア更新"), outcome, EQvzChosenKind::kFirmware);
}

// Gives the path chosen for the model and, if asked, the revision text shown for it. For a model
// without a row both come back empty.
QString FwSelFileDialog::CreateFilePath(const QString &model, QString *revision) const
{
    for (const _FwFileSelInfo &row : m_rows) {
        if (row.modelName == model) {
            if (revision)
                *revision = row.revisionText;
            return row.filePath;
        }
    }
    if (revision)
        revision->clear();
    return QString();
}

// True when no row shows "-" or the bad-file text. It compares the displayed texts, so the "-" set
// in the constructor and in FileChecked must stay the same translated string.
bool FwSelFileDialog::ChkMagicCode() const
{
    const QString bad = QvzFwBadFileText();
    for (const _FwFileSelInfo &row : m_rows) {
        if (row.revisionText == tr("-") || row.revisionText == bad)
            return false;
    }
    return true;
}

void FwSelFileDialog::on_pushButtonExecute_clicked()
{
    if (Reading())
        return;
    // Rebuilt on each press, since answering No below leaves the operations of that attempt
    // behind.
    m_operations.clear();
    for (const QByteArray &mac : qAsConst(m_macs)) {
        // An agent gone from the list when the dialog opened has no model, so no file.
        const auto found = std::find_if(m_agentModels.cbegin(), m_agentModels.cend(),
                                        [&mac](const QPair<QByteArray, QString> &pair) { return pair.first == mac; });
        if (found == m_agentModels.cend())
            continue;
        _SlavesOperate operation;
        operation.macAddress = mac;
        // Agents of one model share its file and revision: two agents of model A give two
        // operations with the same path.
        operation.filePath = CreateFilePath(found->second, &operation.fileRevision);
        m_operations.append(operation);
    }
    if (!ChkMagicCode()) {
        const QMessageBox::StandardButton answer = QvzUserDialogs().ShowMessageBox(
            this, QMessageBox::NoIcon, tr("ファームウェア更新"),
            tr("リビジョンを読み取れないファイルが指定されています。\n正しく更新できない可能性がありますが、更新を開始しますか？"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            return;
    }
    m_runDialog = new SlavesFwupDialog(m_operations, m_host, this, m_compare);
    // The host learns of the run dialog before it starts and is called again after it ends, while
    // the pointer is still valid; the deletion follows here.
    m_host.SetSlavesFwupDialog(m_runDialog);
    // Set before the dialog is shown, because changing window flags hides a visible window. With
    // these hints the title bar has no close button.
    m_runDialog->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    m_runDialog->SetNeedFwUpRevCompare(m_compare);
    QvzUserDialogs().Exec(m_runDialog);
    m_host.DeleteSlavesFwupDialog();
    delete m_runDialog;
    m_runDialog = nullptr;
    // The run's result is not read: this dialog closes as accepted however the run ended.
    accept();
}

void FwSelFileDialog::on_pushButtonCancel_clicked()
{
    // The result is the same as after a run, so a caller cannot tell the two apart by it. Like any
    // end of the dialog, it cancels a check still out.
    accept();
}

void FwSelFileDialog::on_checkBoxFwUpCompare_clicked(bool checked)
{
    m_compare = checked;
}

void FwSelFileDialog::SetMaxReplyCount(int count)
{
    // The pointer is set just while a run dialog exists, so a count that arrives outside a run is
    // dropped.
    if (m_runDialog)
        m_runDialog->SetMaxReplyCount(count);
}

void FwSelFileDialog::SetReplyCount(int count, const QByteArray &mac)
{
    if (m_runDialog)
        m_runDialog->SetReplyCount(count, mac);
}
