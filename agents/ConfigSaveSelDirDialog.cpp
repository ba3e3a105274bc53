/*
 * Collects a destination folder for a batch CONFIG export and hands one operation per agent to a
 * run dialog. The folder chosen by the user is kept in m_folder, and Execute stays disabled until
 * there is one. Execute derives a run folder below it, has a worker create it through
 * m_makeFolder, and RunInFolder continues on the answer: it shows an error box, or builds
 * m_operations and runs SlavesOperateDialog modally. After a run this dialog closes itself; after
 * a failed folder creation it stays open for another try.
 */
#include "ConfigSaveSelDirDialog.h"

#include "AgentDialogShared.h"
#include "SlavesOperateDialog.h"

#include "common/QvzFolders.h"
#include "common/QvzTransfer.h"
#include "views/QvzSaveResultBox.h"
#include "views/QvzUserDialogs.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <memory>

#include <sys/stat.h>

#define QVZ_HERE QLatin1String(Q_FUNC_INFO)

ConfigSaveSelDirDialog::ConfigSaveSelDirDialog(const QList<QByteArray> &macs, IQvzBatchConfigHost &host,
                                               QWidget *parent)
    : QDialog(parent), m_host(host), m_macs(macs)
{
    // The button exists only after BuildForm, and it starts disabled because no folder has been
    // chosen yet.
    BuildForm();
    pushButtonExecute->setEnabled(false);
}

ConfigSaveSelDirDialog::~ConfigSaveSelDirDialog() = default;

void ConfigSaveSelDirDialog::BuildForm()
{
    setObjectName(QStringLiteral("ConfigSaveSelDirDialog"));
    setWindowTitle(tr("CONFIGのエクスポート"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    setMinimumWidth(600);

    auto *outer = new QVBoxLayout(this);
    label_4 = new QLabel(tr("CONFIGのエクスポート"), this);
    label_4->setObjectName(QStringLiteral("label_4"));
    QFont titleFont(QStringLiteral("Meiryo UI"));
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    label_4->setFont(titleFont);
    label_4->setFixedWidth(250);
    label_4->setWordWrap(true);
    outer->addWidget(label_4);

    // These six bytes, 00 11 22 33 44 aa, are the address spelled out in the text below. The file
    // name in the example is computed from them, so the two have to be changed together.
    const QByteArray exampleMac = QByteArray::fromHex("0011223344aa");
    label_3 = new QLabel(this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setText(tr("選択したエージェントのCONFIGを一括でエクスポート先フォルダ内にエクスポートします。\n"
                        "エクスポートされるファイル名はエージェントのMACアドレスから自動的に決定されます。\n")
                     + tr("例えば、MACアドレスが") + QStringLiteral("00:11:22:33:44:AA") + tr("のエージェントのCONFIGは、")
                     + QVZCMN_CreateConfigFilePath_FromMAC(exampleMac) + tr("という名前でエクスポートされます。"));
    label_3->setMinimumWidth(450);
    // At least the form's 80: a platform font that wraps the example line more
    // must not cut it.
    label_3->setMinimumHeight(80);
    label_3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_3->setWordWrap(true);
    outer->addWidget(label_3);

    auto *group = new QGroupBox(tr("CONFIGのエクスポート先フォルダ"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setMinimumHeight(50);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(10, 4, 10, 4);
    lineEditPath = new QLineEdit(group);
    lineEditPath->setObjectName(QStringLiteral("lineEditPath"));
    lineEditPath->setReadOnly(true);
    pushButtonDirSelect = new QPushButton(tr("参照"), group);
    pushButtonDirSelect->setObjectName(QStringLiteral("pushButtonDirSelect"));
    pushButtonDirSelect->setFixedSize(75, 22);
    row->addWidget(lineEditPath, 1);
    row->addWidget(pushButtonDirSelect);
    outer->addWidget(group);
    // The line edit may show a shortened path, so code that needs the real folder reads m_folder
    // and not the field's text.
    m_pathField = new CQvzElidedPathField(lineEditPath);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    pushButtonExecute = new QPushButton(tr("実行"), this);
    pushButtonExecute->setObjectName(QStringLiteral("pushButtonExecute"));
    pushButtonCancel = new QPushButton(tr("キャンセル"), this);
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    // Without auto-default, Enter does not press a focused button, so a stray Enter cannot start
    // the export.
    for (QPushButton *button : {pushButtonDirSelect, pushButtonExecute, pushButtonCancel})
        button->setAutoDefault(false);
    buttons->addWidget(pushButtonExecute);
    buttons->addWidget(pushButtonCancel);
    outer->addLayout(buttons);

    QvzFitDialog(this, 600, 240);
    // Finds the slots by object name, for example pushButtonExecute with
    // on_pushButtonExecute_clicked. It has to follow the setObjectName calls, and renaming a
    // button or its slot alone breaks the link.
    QMetaObject::connectSlotsByName(this);
}

void ConfigSaveSelDirDialog::SetPathElided()
{
    if (!m_folder.isEmpty())
        m_pathField->SetPath(m_folder);
}

void ConfigSaveSelDirDialog::on_pushButtonDirSelect_clicked()
{
    // The first time the chooser starts in the documents folder, later in the folder chosen
    // before.
    const QString start = m_folder.isEmpty() ? QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) : m_folder;
    const QString chosen = QvzUserDialogs().GetExistingDirectory(this, QString(), start);
    if (!chosen.isEmpty())
        m_folder = chosen;
    // A cancelled chooser keeps the folder chosen before.
    SetPathElided();
    pushButtonExecute->setEnabled(!m_folder.isEmpty());
}

void ConfigSaveSelDirDialog::on_pushButtonCancel_clicked()
{
    accept();
}

void ConfigSaveSelDirDialog::on_pushButtonExecute_clicked()
{
    // The button stays enabled while the folder is being made, so the pending test is what stops a
    // second click from starting another run.
    if (m_folder.isEmpty() || m_makeFolder.Pending() > 0)
        return;
    // Only the path is worked out here; mkdir below creates the folder. The lambdas keep their own
    // copy, so choosing another folder meanwhile does not affect this run.
    const QString runFolder = CreateConfigSaveDir(m_folder);
    // Made on a worker (a folder on a mount that does not answer would hold the
    // window); the run starts on the answer, which a dialog closed meanwhile never
    // hears. One level only, and never into a folder that exists: two exports started
    // in one second must not mix their files.
    auto made = std::make_shared<StQvzSaveResult>(StQvzSaveResult::Saved(runFolder));
    m_makeFolder.Send(
        [runFolder, made] {
            // The process umask narrows mode 0777. A missing parent folder and an existing run
            // folder both make mkdir fail, and that failure is reported.
            if (::mkdir(QFile::encodeName(runFolder).constData(), 0777) != 0) {
                // Saved at once, since the calls that build the result may change errno.
                const int error = errno;
                *made = StQvzSaveResult::FromErrno(runFolder, error, qt_error_string(error));
            }
            return quint32(0);
        },
        [this, runFolder, made](quint32) { RunInFolder(runFolder, *made); });
}

void ConfigSaveSelDirDialog::RunInFolder(const QString &runFolder, const StQvzSaveResult &made)
{
    // `made` starts as a success and the worker replaces it only when mkdir fails.
    if (!made) {
        qCWarning(lcAgentDialogs).noquote() << QVZ_HERE << "run folder not made:" << runFolder << made.detail;
        QvzShowSaveResult(this, windowTitle(), made);
        return;
    }
    // Emptied first, so that a later run does not repeat earlier entries. The list follows the
    // order of m_macs: three agents give three operations, each with its own path in runFolder and
    // an empty last field.
    m_operations.clear();
    for (const QByteArray &mac : qAsConst(m_macs))
        m_operations.append({mac, CreateOperateFilePath(runFolder, mac), QString()});

    SlavesOperateDialog run(m_operations, m_host, this);
    // CustomizeWindowHint drops the default title bar buttons, leaving the run window with a title
    // but no close button.
    run.setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    QvzUserDialogs().Exec(&run);
    // Reached once the run dialog has ended; its result is not looked at, so this dialog closes
    // whatever the outcome of the transfers.
    accept();
}

// QDialog's handler is not called for any key: Escape would reject the dialog there. Other keys
// that arrive here have no effect.
void ConfigSaveSelDirDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        qCDebug(lcAgentDialogs).noquote() << QVZ_HERE << "Escape ignored";
        event->ignore();
        return;
    }
}

// The shortened path depends on the field's width, so it is worked out again after each resize,
// but only once the field is visible.
void ConfigSaveSelDirDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (lineEditPath->isVisible())
        SetPathElided();
}

void ConfigSaveSelDirDialog::closeEvent(QCloseEvent *event)
{
    qCDebug(lcAgentDialogs).noquote() << QVZ_HERE;
    // Unlike Escape, closing the window goes on to QDialog, which rejects the dialog.
    QDialog::closeEvent(event);
}
