/*
 * Assigns a CONFIG file to each of several agents and then starts one batch run over them. The
 * files come from one of three modes: a file per agent, one file for all, or a folder searched for
 * names made from the MACs. m_mode selects which stored choice counts, and JdgExcuteButton and
 * InitDisp bring the buttons and fields in line with it. Execute goes straight to RunWith, or in
 * folder mode first through a search on a worker, and RunWith opens the run dialog only if every
 * listed agent has a file.
 */
#include "ConfigApplySelFileDialog.h"

#include "AgentDialogShared.h"
#include "IQvzBatchConfigHost.h"
#include "SlavesConfigApplyDialog.h"

#include "common/CStringResorceCommon.h"
#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzRegularFile.h"
#include "common/QvzTransfer.h"
#include "views/QvzUserDialogs.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

#define QVZ_HERE QLatin1String(Q_FUNC_INFO)

namespace {

// Every row uses the same two object names, so look them up inside one row's cell widget and not
// in the whole table.
const char kEveryEdit[] = "ConfigFileSelLineEdit";
const char kEveryButton[] = "ConfigFileSelBtn";

QString CancelText(eCancelMessageType key)
{
    return CStringResorceCommon::getMsgString(QVariant::fromValue(key));
}

// Depth first, in the order the file system lists; hidden entries are left out and
// links to folders are not followed, so a link loop cannot trap the walk. True once
// every name was found.
bool FindBelow(const QString &folder, const QSet<QString> &names, QHash<QString, QString> *found)
{
    // A folder that is missing or cannot be read lists as empty, so it counts as holding none of
    // the names and the walk goes on elsewhere.
    const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isHidden())
            continue;
        // isDir() is also true for a link to a folder, which is why the link test sits inside this
        // branch.
        if (entry.isDir()) {
            if (entry.isSymLink())
                continue;
            // True ends the walk at every level above as well, so no further folder is listed once
            // all names are found.
            if (FindBelow(entry.filePath(), names, found))
                return true;
            continue;
        }
        // The names handed in must be case-folded already. A file "ABC.CFG" is looked up as
        // "abc.cfg", and the first file found under a key stays: a later one of the same name is
        // passed over.
        const QString key = entry.fileName().toCaseFolded();
        // Only a regular file can be read: a FIFO of the name would hold the run.
        if (names.contains(key) && !found->contains(key) && QvzIsRegularFile(entry.filePath())) {
            found->insert(key, entry.filePath());
            // Only wanted names enter the map, so equal sizes mean that all were found. This needs
            // the map to be empty when the walk starts.
            if (found->size() == names.size())
                return true;
        }
    }
    return false;
}

} // namespace

// Builds the form, then the rows, and connects the radio buttons last so that setting the first
// state triggers none of their slots. The rows follow the host's order, not that of the MACs
// handed in.
ConfigApplySelFileDialog::ConfigApplySelFileDialog(const QList<QByteArray> &macs, IQvzBatchConfigHost &host,
                                                   QWidget *parent)
    : QDialog(parent), m_host(host), m_macs(macs)
{
    BuildForm();

    QList<_SlavesInfo> agents;
    m_host.GetSlavesInfoList(QStringLiteral("ConfigApplySelFileDialog"), __LINE__, &agents);
    for (const _SlavesInfo &agent : qAsConst(agents)) {
        // A MAC the host does not list gets no row, so m_rows can be shorter than m_macs; RunWith
        // skips such agents.
        if (!m_macs.contains(agent.mac))
            continue;
        _ConfigOperateDispInfo row;
        row.route = agent.route;
        row.label = agent.label;
        row.modelName = agent.modelName;
        row.systemName = agent.sysName;
        row.macAddress = agent.mac;
        m_rows.append(row);
    }
    // One file for all only makes sense when all agents are of one model.
    for (const _ConfigOperateDispInfo &row : qAsConst(m_rows)) {
        // Comparing with the first row is enough: models A, A, B differ at the third row and
        // switch the choice off. With no rows the loop body never runs, so first() is not called
        // on an empty list.
        if (row.modelName != m_rows.first().modelName) {
            radioButton_All->setEnabled(false);
            lineEditPath_All->setEnabled(false);
            pushButtonFileSelAll->setEnabled(false);
            break;
        }
    }

    InitList();
    DispList();
    SetPathElided_All();
    SetPathElided_Dir();
    JdgExcuteButton();
    // Has to come after the model check above, because InitDisp reads from the radio button
    // whether the one-file choice is offered.
    InitDisp(SLAVES_CONFIG_APPLY_SEL_EVERY);
    connect(radioButton_every, &QRadioButton::toggled, this, &ConfigApplySelFileDialog::on_radioButton_every_toggled);
    connect(radioButton_All, &QRadioButton::toggled, this, &ConfigApplySelFileDialog::on_radioButton_All_toggled);
    connect(radioButton_dir, &QRadioButton::toggled, this, &ConfigApplySelFileDialog::on_radioButton_dir_toggled);
    // A search still out when the dialog ends reports to nobody.
    connect(this, &QDialog::finished, this, [this] {
        // Cancel first: ShowSearching then finds no search pending and gives the form back.
        m_search.Cancel();
        ShowSearching();
    });
}

ConfigApplySelFileDialog::~ConfigApplySelFileDialog() = default;

void ConfigApplySelFileDialog::BuildForm()
{
    setObjectName(QStringLiteral("ConfigApplySelFileDialog"));
    setWindowTitle(tr("CONFIGのインポート"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    resize(1100, 510);
    setMinimumSize(515, 214);
    setMaximumHeight(630);

    auto *outer = new QVBoxLayout(this);
    label_title = new QLabel(tr("CONFIGのインポート"), this);
    label_title->setObjectName(QStringLiteral("label_title"));
    QFont titleFont(QStringLiteral("Meiryo UI"));
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    label_title->setFont(titleFont);
    label_title->setFixedWidth(250);
    outer->addWidget(label_title);
    label_detail = new QLabel(tr("選択したエージェントに対し、CONFIGを一括でインポートします。\n"
                                 "※CONFIGインポートの完了後、各エージェントは再起動します。"),
                              this);
    label_detail->setObjectName(QStringLiteral("label_detail"));
    label_detail->setWordWrap(true);
    outer->addWidget(label_detail);

    groupBox = new QGroupBox(tr("インポートするCONFIGファイルの指定"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setFixedHeight(380);
    auto *inner = new QVBoxLayout(groupBox);
    radioButton_every = new QRadioButton(tr("エージェントごとにインポートするCONFIGファイルを指定する"), groupBox);
    radioButton_every->setObjectName(QStringLiteral("radioButton_every"));
    radioButton_every->setChecked(true);
    inner->addWidget(radioButton_every);
    tableWidget_SlaveInfo = new QTableWidget(groupBox);
    tableWidget_SlaveInfo->setObjectName(QStringLiteral("tableWidget_SlaveInfo"));
    tableWidget_SlaveInfo->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget_SlaveInfo->setFrameShape(QFrame::NoFrame);
    tableWidget_SlaveInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget_SlaveInfo->verticalHeader()->hide();
    tableWidget_SlaveInfo->horizontalHeader()->setMinimumSectionSize(35);
    tableWidget_SlaveInfo->horizontalHeader()->setStretchLastSection(true);
    tableWidget_SlaveInfo->setStyleSheet(QStringLiteral(
            "QTableWidget{background-color:white;color:black;border:1px solid gray;}"
            "QHeaderView::section{background-color:rgb(240,240,240);color:black;}"));
    inner->addWidget(tableWidget_SlaveInfo, 1);

    radioButton_All = new QRadioButton(tr("1つのCONFIGファイルを指定したすべてのエージェントに送付する"), groupBox);
    radioButton_All->setObjectName(QStringLiteral("radioButton_All"));
    inner->addWidget(radioButton_All);
    auto *allRow = new QHBoxLayout;
    lineEditPath_All = new QLineEdit(groupBox);
    lineEditPath_All->setObjectName(QStringLiteral("lineEditPath_All"));
    lineEditPath_All->setReadOnly(true);
    pushButtonFileSelAll = new QPushButton(tr("参照"), groupBox);
    pushButtonFileSelAll->setObjectName(QStringLiteral("pushButtonFileSelAll"));
    allRow->addWidget(lineEditPath_All, 1);
    allRow->addWidget(pushButtonFileSelAll);
    inner->addLayout(allRow);

    radioButton_dir = new QRadioButton(
            tr("指定したディレクトリ内を検索し、エージェントのMACアドレスに対応したCONFIGをインポートする"), groupBox);
    radioButton_dir->setObjectName(QStringLiteral("radioButton_dir"));
    inner->addWidget(radioButton_dir);
    auto *dirRow = new QHBoxLayout;
    lineEditPath_Dir = new QLineEdit(groupBox);
    lineEditPath_Dir->setObjectName(QStringLiteral("lineEditPath_Dir"));
    lineEditPath_Dir->setReadOnly(true);
    pushButtonFileSelDir = new QPushButton(tr("参照"), groupBox);
    pushButtonFileSelDir->setObjectName(QStringLiteral("pushButtonFileSelDir"));
    dirRow->addWidget(lineEditPath_Dir, 1);
    dirRow->addWidget(pushButtonFileSelDir);
    inner->addLayout(dirRow);
    outer->addWidget(groupBox);

    buttonGroup = new QButtonGroup(this);
    buttonGroup->setObjectName(QStringLiteral("buttonGroup"));
    buttonGroup->setExclusive(true);
    buttonGroup->addButton(radioButton_every);
    buttonGroup->addButton(radioButton_All);
    buttonGroup->addButton(radioButton_dir);
    m_allField = new CQvzElidedPathField(lineEditPath_All);
    m_dirField = new CQvzElidedPathField(lineEditPath_Dir);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    pushButtonExecute = new QPushButton(tr("実行"), this);
    pushButtonExecute->setObjectName(QStringLiteral("pushButtonExecute"));
    pushButtonCancel = new QPushButton(tr("キャンセル"), this);
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    buttons->addWidget(pushButtonExecute);
    buttons->addWidget(pushButtonCancel);
    outer->addLayout(buttons);
    // Enter in a field would otherwise press one of these buttons, for example Execute. The
    // buttons made per row are set the same way.
    for (QPushButton *button : {pushButtonFileSelAll, pushButtonFileSelDir, pushButtonExecute, pushButtonCancel})
        button->setAutoDefault(false);

    // Wired by hand: the radio buttons' slots are connected once the rows are drawn,
    // and the per-agent buttons are made per row.
    connect(pushButtonFileSelAll, &QPushButton::clicked, this, &ConfigApplySelFileDialog::on_pushButtonFileSelAll_clicked);
    connect(pushButtonFileSelDir, &QPushButton::clicked, this, &ConfigApplySelFileDialog::on_pushButtonFileSelDir_clicked);
    connect(pushButtonExecute, &QPushButton::clicked, this, &ConfigApplySelFileDialog::on_pushButtonExecute_clicked);
    connect(pushButtonCancel, &QPushButton::clicked, this, &ConfigApplySelFileDialog::on_pushButtonCancel_clicked);
}

void ConfigApplySelFileDialog::InitList()
{
    // clear() removes the header labels too, so they are set after it. DispList uses
    // clearContents(), which keeps them.
    tableWidget_SlaveInfo->clear();
    tableWidget_SlaveInfo->setColumnCount(2);
    tableWidget_SlaveInfo->setHorizontalHeaderLabels({tr("機器名または機器ラベル"), tr("インポートするCONFIGファイル")});
    tableWidget_SlaveInfo->setColumnWidth(0, 230);
    // The last column stretches to the table's edge, so this width gives way to the space that is
    // left.
    tableWidget_SlaveInfo->setColumnWidth(1, 400);
}

void ConfigApplySelFileDialog::DispList()
{
    tableWidget_SlaveInfo->clearContents();
    tableWidget_SlaveInfo->setRowCount(0);
    // With sorting on, the table could move a row as soon as its name is set, and the file cell
    // would land beside another agent.
    tableWidget_SlaveInfo->setSortingEnabled(false);
    const bool blocked = tableWidget_SlaveInfo->blockSignals(true);
    // One table row per entry of m_rows, with the same index.
    tableWidget_SlaveInfo->setRowCount(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row) {
        auto *name = new QTableWidgetItem(QvzConfigDeviceName(m_rows.at(row)));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        tableWidget_SlaveInfo->setItem(row, 0, name);
        auto *file = new QTableWidgetItem;
        file->setFlags(file->flags() & ~Qt::ItemIsEditable);
        file->setTextAlignment(Qt::AlignCenter);
        tableWidget_SlaveInfo->setItem(row, 1, file);
        // The table takes ownership of the cell widget, and dropping the row deletes it.
        tableWidget_SlaveInfo->setCellWidget(row, 1, AddConfigFileSel(m_rows.at(row).macAddress));
        tableWidget_SlaveInfo->setRowHeight(row, 35);
    }
    tableWidget_SlaveInfo->blockSignals(blocked);
}

// Makes the file field and button of one agent's row. The MAC text in their accessible names ties
// them to the agent: the button's slot turns it back into bytes, and SetPathElided_Every finds the
// field by it. Changing these names breaks both.
QWidget *ConfigApplySelFileDialog::AddConfigFileSel(const QByteArray &mac)
{
    auto *box = new QWidget(this);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->setAlignment(Qt::AlignCenter);
    auto *edit = new QLineEdit(box);
    edit->setObjectName(QLatin1String(kEveryEdit));
    edit->setReadOnly(true);
    edit->setPalette(tableWidget_SlaveInfo->palette());
    auto *button = new QPushButton(tr("参照"), box);
    button->setObjectName(QLatin1String(kEveryButton));
    button->setPalette(tableWidget_SlaveInfo->palette());
    button->setAutoDefault(false);
    const QString macText = QVZCMN_ConvertMacAddr(mac);
    edit->setAccessibleName(macText);
    button->setAccessibleName(macText);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, &ConfigApplySelFileDialog::on_pushButtonSelFileEvery_clicked);
    return box;
}

// Finds the row by MAC text and stops at the first match; a MAC without a row changes nothing.
void ConfigApplySelFileDialog::SetPathElided_Every(const QByteArray &mac, const QString &path)
{
    const QString macText = QVZCMN_ConvertMacAddr(mac);
    for (int row = 0; row < tableWidget_SlaveInfo->rowCount(); ++row) {
        QWidget *cell = tableWidget_SlaveInfo->cellWidget(row, 1);
        auto *edit = cell ? cell->findChild<QLineEdit *>(QLatin1String(kEveryEdit)) : nullptr;
        if (edit && edit->accessibleName() == macText) {
            // The tooltip keeps the full path and is what JdgExcuteButton tests, so it is more
            // than a hint for the user. Leaving it out would keep Execute off.
            edit->setToolTip(path);
            QvzShowPathElided(edit, path);
            return;
        }
    }
}

void ConfigApplySelFileDialog::SetPathElided_All()
{
    // Before the first choice the field is left untouched.
    if (!m_oneFile.isEmpty())
        m_allField->SetPath(m_oneFile);
}

void ConfigApplySelFileDialog::SetPathElided_Dir()
{
    if (!m_folder.isEmpty())
        m_dirField->SetPath(m_folder);
}

void ConfigApplySelFileDialog::JdgExcuteButton()
{
    // Comes before the modes, so no choice can turn Execute on while a search is out.
    if (Searching()) {
        pushButtonExecute->setEnabled(false);
        return;
    }
    // The two shared modes need only their one path. That the folder holds the files is found out
    // at Execute, not here.
    if (m_mode == SLAVES_CONFIG_APPLY_SEL_ALL) {
        pushButtonExecute->setEnabled(!m_oneFile.isEmpty());
        return;
    }
    if (m_mode == SLAVES_CONFIG_APPLY_SEL_DIR) {
        pushButtonExecute->setEnabled(!m_folder.isEmpty());
        return;
    }
    // Every row's field must show a file. The field shows the path elided to its
    // width, which may be nothing before the table is laid out: the path it stands
    // for decides.
    for (int row = 0; row < tableWidget_SlaveInfo->rowCount(); ++row) {
        QWidget *cell = tableWidget_SlaveInfo->cellWidget(row, 1);
        if (!cell) {
            pushButtonExecute->setEnabled(false);
            return;
        }
        auto *edit = cell->findChild<QLineEdit *>(QLatin1String(kEveryEdit));
        if (!edit)
            continue;
        // One agent without a file is enough: with three rows and two files chosen, Execute stays
        // off.
        if (edit->toolTip().isEmpty()) {
            pushButtonExecute->setEnabled(false);
            return;
        }
    }
    pushButtonExecute->setEnabled(true);
}

// Checks the radio button of the mode and turns on only the fields that belong to it. Signals are
// blocked because the toggled slots call this method themselves.
void ConfigApplySelFileDialog::InitDisp(int mode)
{
    for (QRadioButton *radio : {radioButton_every, radioButton_All, radioButton_dir}) {
        const bool blocked = radio->blockSignals(true);
        radio->setChecked((radio == radioButton_every && mode == SLAVES_CONFIG_APPLY_SEL_EVERY)
                          || (radio == radioButton_All && mode == SLAVES_CONFIG_APPLY_SEL_ALL)
                          || (radio == radioButton_dir && mode == SLAVES_CONFIG_APPLY_SEL_DIR));
        radio->blockSignals(blocked);
    }
    tableWidget_SlaveInfo->setEnabled(mode == SLAVES_CONFIG_APPLY_SEL_EVERY);
    // The one-file choice stays off for agents of several models.
    const bool allOffered = radioButton_All->isEnabled();
    lineEditPath_All->setEnabled(allOffered && mode == SLAVES_CONFIG_APPLY_SEL_ALL);
    pushButtonFileSelAll->setEnabled(allOffered && mode == SLAVES_CONFIG_APPLY_SEL_ALL);
    lineEditPath_Dir->setEnabled(mode == SLAVES_CONFIG_APPLY_SEL_DIR);
    pushButtonFileSelDir->setEnabled(mode == SLAVES_CONFIG_APPLY_SEL_DIR);
}

void ConfigApplySelFileDialog::on_radioButton_every_toggled(bool checked)
{
    // The group may report the new button on before the old one off: only the
    // button turned on names the mode.
    if (!checked)
        return;
    // The mode is set before the two calls because JdgExcuteButton reads it. The files and the
    // folder chosen in the other modes are kept, so switching back finds them again.
    m_mode = SLAVES_CONFIG_APPLY_SEL_EVERY;
    JdgExcuteButton();
    InitDisp(m_mode);
}

// Can only be turned on when all the agents shown share one model.
void ConfigApplySelFileDialog::on_radioButton_All_toggled(bool checked)
{
    // The group may report the new button on before the old one off: only the
    // button turned on names the mode.
    if (!checked)
        return;
    m_mode = SLAVES_CONFIG_APPLY_SEL_ALL;
    JdgExcuteButton();
    InitDisp(m_mode);
}

void ConfigApplySelFileDialog::on_radioButton_dir_toggled(bool checked)
{
    // The group may report the new button on before the old one off: only the
    // button turned on names the mode.
    if (!checked)
        return;
    m_mode = SLAVES_CONFIG_APPLY_SEL_DIR;
    JdgExcuteButton();
    InitDisp(m_mode);
}

void ConfigApplySelFileDialog::on_pushButtonSelFileEvery_clicked()
{
    // The clicked button tells which agent is meant; called without a signal there is no sender
    // and nothing happens.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    ChooseFileFor(QVZCMN_ConvertMacAddr(button->accessibleName()));
}

// Takes the agent's entry out of the list, updates it and appends it again, so a MAC has at most
// one entry. The order of the list changes, which does no harm because CreateFilePath searches it
// by MAC.
void ConfigApplySelFileDialog::ChooseFileFor(const QByteArray &mac)
{
    _SlavesOperate entry{mac, QString(), QString()};
    for (int i = 0; i < m_everyChoices.size(); ++i) {
        if (m_everyChoices.at(i).macAddress == mac) {
            entry = m_everyChoices.takeAt(i);
            break;
        }
    }
    const QString start = entry.filePath.isEmpty() ? QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) : entry.filePath;
    const QString chosen = QvzUserDialogs().GetOpenFileName(this, tr("開く"), start, QvzFileFilter(FILESELECT_FILTER_CONFIG));
    // Cancelling keeps the former path: an agent that had "a.cfg" still has it. On a first choice
    // the entry goes in with an empty path, which counts as no file.
    if (!chosen.isEmpty())
        entry.filePath = chosen;
    m_everyChoices.append(entry);
    if (!chosen.isEmpty())
        SetPathElided_Every(mac, chosen);
    JdgExcuteButton();
}

void ConfigApplySelFileDialog::on_pushButtonFileSelAll_clicked()
{
    const QString start = m_oneFile.isEmpty() ? QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) : m_oneFile;
    const QString chosen = QvzUserDialogs().GetOpenFileName(this, tr("開く"), start, QvzFileFilter(FILESELECT_FILTER_CONFIG));
    // A cancelled dialog keeps the former file, and the next one opens at the file chosen last.
    if (!chosen.isEmpty()) {
        m_oneFile = chosen;
        SetPathElided_All();
    }
    JdgExcuteButton();
}

void ConfigApplySelFileDialog::on_pushButtonFileSelDir_clicked()
{
    const QString start = m_folder.isEmpty() ? QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) : m_folder;
    // Only the folder's path is stored here. Its content is read at Execute, so files added until
    // then are found.
    const QString chosen = QvzUserDialogs().GetExistingDirectory(this, QString(), start);
    if (!chosen.isEmpty()) {
        m_folder = chosen;
        SetPathElided_Dir();
    }
    JdgExcuteButton();
}

// Gives the file of one agent in the current mode, or an empty string if it has none. In folder
// mode it reads m_folderFiles, so RunWith must store the search result first.
QString ConfigApplySelFileDialog::CreateFilePath(const QByteArray &mac) const
{
    switch (m_mode) {
    case SLAVES_CONFIG_APPLY_SEL_ALL:
        return m_oneFile;
    case SLAVES_CONFIG_APPLY_SEL_DIR:
        // The keys are case-folded by FindConfigFiles, so the name has to be folded here too or
        // nothing would match.
        return m_folderFiles.value(QVZCMN_CreateConfigFilePath_FromMAC(mac).toCaseFolded());
    default:
        for (const _SlavesOperate &choice : m_everyChoices) {
            if (choice.macAddress == mac)
                return choice.filePath;
        }
        return QString();
    }
}

// The search for a single agent; an empty string means that no file of its name was found.
QString ConfigApplySelFileDialog::CreateFilePathRecursive(const QByteArray &mac, const QString &folder)
{
    const QString wanted = QVZCMN_CreateConfigFilePath_FromMAC(mac);
    return FindConfigFiles({wanted}, folder).value(wanted.toCaseFolded());
}

// Works on its arguments alone, so it can run on the worker. Folding into a set merges names that
// differ only in case: "A.cfg" and "a.CFG" become one key, and the walk can still tell when it has
// everything.
QHash<QString, QString> ConfigApplySelFileDialog::FindConfigFiles(const QStringList &names, const QString &folder)
{
    QHash<QString, QString> found;
    QSet<QString> wanted;
    for (const QString &name : names)
        wanted.insert(name.toCaseFolded());
    // An empty path would make QDir list the current directory, so it is turned away before the
    // walk.
    if (!folder.isEmpty() && !wanted.isEmpty())
        FindBelow(folder, wanted, &found);
    return found;
}

// Call it whenever a search starts or ends. The group box goes off so that mode and folder cannot
// change under the search; Cancel lies outside the box and stays usable.
void ConfigApplySelFileDialog::ShowSearching()
{
    groupBox->setEnabled(!Searching());
    JdgExcuteButton();
}

void ConfigApplySelFileDialog::on_pushButtonExecute_clicked()
{
    // A second click must not start another walk beside the first.
    if (Searching())
        return;
    if (m_mode != SLAVES_CONFIG_APPLY_SEL_DIR) {
        // These modes take their paths from the stored choices, so the map of found files stays
        // empty.
        RunWith({});
        return;
    }
    // One walk of the folder for every agent, on a worker: a folder of many entries
    // (or one on a file system slow to answer) takes its time to list.
    QStringList names;
    for (const QByteArray &mac : qAsConst(m_macs))
        names.append(QVZCMN_CreateConfigFilePath_FromMAC(mac));
    const QString folder = m_folder;
    // Filled on the worker and read in the callback. Sharing it keeps it alive even if the dialog
    // closes and the callback never comes.
    auto found = std::make_shared<QHash<QString, QString>>();
    m_search.Send(
        [names, folder, found] {
            *found = FindConfigFiles(names, folder);
            return quint32(0);
        },
        [this, found](quint32) {
            // The form is given back before RunWith, which may open a message or the run dialog
            // and hold this callback until that closes.
            ShowSearching();
            RunWith(*found);
        });
    // Only after the send does Searching() answer true.
    ShowSearching();
}

// Builds the run list afresh from the current choices and starts the run only if it is complete.
// With three agents and one file missing, the message names that one agent and none of the three
// is sent anything.
void ConfigApplySelFileDialog::RunWith(const QHash<QString, QString> &found)
{
    // Stored before the loop because CreateFilePath looks here in folder mode. It replaces the
    // result of any earlier search.
    m_folderFiles = found;
    m_runList.clear();
    QString missing;
    for (const QByteArray &mac : qAsConst(m_macs)) {
        const _ConfigOperateDispInfo *row = nullptr;
        for (const _ConfigOperateDispInfo &candidate : qAsConst(m_rows)) {
            if (candidate.macAddress == mac) {
                row = &candidate;
                break;
            }
        }
        // An agent that has left the list has nowhere to go.
        if (!row)
            continue;
        const QString path = CreateFilePath(mac);
        m_runList.append({mac, path, QString()});
        if (path.isEmpty())
            missing += CStringResorceCommon::getMsgString(QVariant::fromValue(CANCEL_MSG_CONFIG_MISSING_LINE),
                                                          QvzConfigDeviceName(*row), QVZCMN_CreateConfigFilePath_FromMAC(mac));
    }

    if (!missing.isEmpty()) {
        // The list is part of the text, so it can never be folded away.
        QvzUserDialogs().ShowMessageBox(nullptr, QMessageBox::NoIcon, CancelText(CANCEL_MSG_CONFIG_MISSING_TITLE),
                                        CancelText(CANCEL_MSG_CONFIG_MISSING) + QStringLiteral("\n\n") + missing.trimmed(),
                                        QMessageBox::Ok);
        // The dialog stays open, so the user can choose another file or folder and press Execute
        // again.
        return;
    }

    // Lives on the stack for the length of Exec. m_runDialog points to it only during that time
    // and is cleared before it goes out of scope.
    SlavesConfigApplyDialog run(m_runList, m_host, this);
    // A title bar without a close button, so the run window is not closed from there.
    run.setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    m_runDialog = &run;
    QvzUserDialogs().Exec(&run);
    m_runDialog = nullptr;
    // Closes this dialog once the run window has ended, whatever its outcome.
    accept();
}

void ConfigApplySelFileDialog::on_pushButtonCancel_clicked()
{
    // Through the finished signal this also cancels a search that is still out.
    accept();
}

// Null except while the run dialog is being shown.
SlavesConfigApplyDialog *ConfigApplySelFileDialog::RunDialog() const
{
    return m_runDialog;
}

// Passed on to the run dialog; a count that arrives when no run is shown is dropped, as in
// SetReplyCount.
void ConfigApplySelFileDialog::SetMaxReplyCount(int count)
{
    if (m_runDialog)
        m_runDialog->SetMaxReplyCount(count);
}

void ConfigApplySelFileDialog::SetReplyCount(int count)
{
    if (m_runDialog)
        m_runDialog->SetReplyCount(count);
}

void ConfigApplySelFileDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The path is shortened to the field's width, so it is drawn again for the new one.
    if (lineEditPath_All->isVisible())
        SetPathElided_All();
    if (lineEditPath_Dir->isVisible())
        SetPathElided_Dir();
}

void ConfigApplySelFileDialog::closeEvent(QCloseEvent *event)
{
    qCDebug(lcAgentDialogs).noquote() << QVZ_HERE;
    // For a visible dialog the base class rejects it, which emits finished and so cancels a
    // search.
    QDialog::closeEvent(event);
}

// No key reaches QDialog from here: Escape does not close the dialog, and Enter does not press a
// default button.
void ConfigApplySelFileDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        qCDebug(lcAgentDialogs).noquote() << QVZ_HERE << "Escape ignored";
        event->ignore();
        return;
    }
}
