/*
 * Exports one agent's CONFIG to a file the user picks, in steps that pass between the GUI thread
 * and workers. Execute has m_folderLook check the start folder; the answer opens the file chooser
 * in AskForFile; the chosen path goes to Export through m_requests; and the outcome comes back to
 * ExportEnded, which shows a text and the OK button. The workers hand results over in shared_ptr
 * objects and touch no member of the dialog. ExportOut() is the common gate: while it is true,
 * Execute starts nothing and done() refuses to close.
 */
#include "ConfigSaveDialog.h"

#include "AgentDialogShared.h"
#include "IQvzAgentDialogsHost.h"

#include "common/CStringResorceCommon.h"
#include "common/QvzFolders.h"
#include "common/QvzUserFile.h"
#include "facade/IQvzNetworkController.h"
#include "views/QvzSaveResultBox.h"
#include "views/QvzUserDialogs.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#define QVZ_HERE QLatin1String(Q_FUNC_INFO)

ConfiglSaveDialog::ConfiglSaveDialog(const unsigned char *mac, IQvzAgentDialogsHost &host,
                                     IQvzNetworkController &facade, QWidget *parent)
    : QDialog(parent), m_host(host), m_facade(facade), m_mac(QvzAgentMac(mac))
{
    // BuildForm must come first: it creates the button and labels used below, and its title and
    // label texts are only placeholders until these lines replace them.
    BuildForm();
    pushButtonOK->hide();
    setWindowTitle(tr("CONFIGのエクスポート-[%1]").arg(m_host.TreeLabel(m_mac)));
    label_detail->setText(tr("エージェントのCONFIGをファイルにエクスポートします。"));
    label_title->setText(tr("CONFIGのエクスポート"));
    QvzFitDialog(this, 400, 108);
}

void ConfiglSaveDialog::BuildForm()
{
    setObjectName(QStringLiteral("ConfiglSaveDialog"));
    setWindowTitle(tr("タイトル"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    setFixedWidth(400);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    label_title = new QLabel(tr("種別"), this);
    label_title->setObjectName(QStringLiteral("label_title"));
    QFont bold = label_title->font();
    bold.setBold(true);
    label_title->setFont(bold);
    label_title->setMinimumSize(380, 21);
    label_title->setWordWrap(true);
    grid->addWidget(label_title, 0, 0);
    label_detail = new QLabel(tr("詳細"), this);
    label_detail->setObjectName(QStringLiteral("label_detail"));
    label_detail->setMinimumSize(380, 30);
    label_detail->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_detail->setWordWrap(true);
    grid->addWidget(label_detail, 1, 0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    pushButtonCancel = new QPushButton(tr("キャンセル"), this);
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    pushButtonExecute = new QPushButton(tr("実行"), this);
    pushButtonExecute->setObjectName(QStringLiteral("pushButtonExecute"));
    pushButtonOK = new QPushButton(tr("OK"), this);
    pushButtonOK->setObjectName(QStringLiteral("pushButtonOK"));
    buttons->addWidget(pushButtonCancel);
    buttons->addWidget(pushButtonExecute);
    buttons->addWidget(pushButtonOK);
    grid->addLayout(buttons, 2, 0);

    // The clicks are connected by hand. The object names also fit Qt's on_<name>_clicked pattern,
    // so adding connectSlotsByName here would run each slot twice per click.
    connect(pushButtonExecute, &QPushButton::clicked, this, &ConfiglSaveDialog::on_pushButtonExecute_clicked);
    connect(pushButtonCancel, &QPushButton::clicked, this, &ConfiglSaveDialog::on_pushButtonCancel_clicked);
    connect(pushButtonOK, &QPushButton::clicked, this, &ConfiglSaveDialog::on_pushButtonOK_clicked);
}

// Static, so that the worker needs no dialog pointer. The order of the tests matters: a timeout is
// told first, then success leads to the save, and only for other failures is the switch's own
// reason read. An error with SWITCH_RESULT_NO_CONFIG gives NoConfig, for instance, and one with
// neither known reason gives Failed. `saved` is written only after a successful read.
ConfiglSaveDialog::EExportOutcome ConfiglSaveDialog::Export(IQvzNetworkController *facade, const QByteArray &mac,
                                                           const QString &path, StQvzSaveResult *saved)
{
    QByteArray data;
    const StQvzRetWithSwitchResult result =
        facade->GetConfigFile(reinterpret_cast<const unsigned char *>(mac.constData()), &data);
    if (result.eQvzRet == QVZ_ERR_NTWK_TIMEOUT)
        return EExportOutcome::TimedOut;
    if (result.eQvzRet == QVZ_SUCCESS) {
        // Whole or nothing: an export cut short never leaves half a CONFIG behind, nor
        // destroys the file that was there.
        // Never more than the CONFIG readers take back (kQvzAgentFileMax).
        *saved = QvzUserFile(path, kQvzAgentFileMax).saveWhole(data);
        if (*saved)
            return EExportOutcome::Saved;
        qCDebug(lcAgentDialogs).noquote()
            << QStringLiteral("[ERR][%1][%2] Unable to open file. ").arg(QVZ_HERE).arg(__LINE__);
        return EExportOutcome::NotSaved;
    }
    if (result.eSwitchResult == SWITCH_RESULT_ACCESS_RIGHTS)
        return EExportOutcome::NoAccess;
    if (result.eSwitchResult == SWITCH_RESULT_NO_CONFIG)
        return EExportOutcome::NoConfig;
    return EExportOutcome::Failed;
}

void ConfiglSaveDialog::on_pushButtonExecute_clicked()
{
    // A second click is dropped both while an export runs and while the folder check is still
    // unanswered, so two choosers are not queued.
    if (ExportOut() || m_folderLook.Pending() > 0)
        return;
    if (m_lastFolder.isEmpty())
        m_lastFolder = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS);
    // Whether the last folder is there is learnt on a worker (a folder on a mount that
    // does not answer would hold the window); the file chooser opens on the answer,
    // which a dialog closed meanwhile never hears.
    const QString folder = m_lastFolder;
    // Both lambdas hold a copy of this pointer, so the flag outlives this function; the worker
    // writes it and the GUI side reads it afterwards.
    auto isFolder = std::make_shared<bool>(false);
    m_folderLook.Send(
        [folder, isFolder] {
            *isFolder = QFileInfo(folder).isDir();
            return quint32(0);
        },
        [this, folder, isFolder](quint32) {
            // A folder that does not exist would be taken by the file chooser as the
            // name of a file in its parent ("Documents" in the home folder): start at
            // home instead.
            AskForFile(*isFolder ? folder : QDir::homePath());
        });
}

void ConfiglSaveDialog::AskForFile(const QString &start)
{
    // Tested again because this runs later than the click that asked for it.
    if (ExportOut())
        return;
    const QString filter = QvzFileFilter(FILESELECT_FILTER_CONFIG);
    const QString caption =
        CStringResorceCommon::getMsgString(QVariant::fromValue(CANCEL_MSG_EXPORT_TITLE));
    const QString chosen = QvzUserDialogs().GetSaveFileName(this, caption, start, filter);
    // An empty name means the chooser was cancelled: the buttons return to their starting state
    // and nothing is sent.
    if (chosen.isEmpty()) {
        pushButtonCancel->show();
        pushButtonExecute->show();
        pushButtonOK->hide();
        return;
    }

    label_detail->setText(tr("CONFIGをエクスポート中です。"));
    // Neither button is shown again after the export, even a failed one, so each dialog sends at
    // most one export.
    pushButtonCancel->hide();
    pushButtonExecute->hide();
    // Keeps the folder without the file name: "/data/out/a.bin" leaves "/data/out".
    m_lastFolder = QFileInfo(chosen).absolutePath();

    // Local copies let the worker's lambda do without `this`. The facade is still a bare pointer,
    // so the object behind it has to outlive the request.
    IQvzNetworkController *facade = &m_facade;
    const QByteArray mac = m_mac;
    auto outcome = std::make_shared<EExportOutcome>(EExportOutcome::Failed);
    auto saved = std::make_shared<StQvzSaveResult>();
    m_requests.Send(
        [facade, mac, chosen, outcome, saved] {
            // Stays in scope until the lambda returns, so it covers both the read from the agent
            // and the save.
            const CQvzUserRequest user; // the dialog waits for it: before the monitor's polls
            *outcome = Export(facade, mac, chosen, saved.get());
            return quint32(0);
        },
        [this, outcome, saved](quint32) { ExportEnded(*outcome, *saved); });
}

void ConfiglSaveDialog::ExportEnded(EExportOutcome outcome, const StQvzSaveResult &saved)
{
    QString text;
    // A new EExportOutcome value needs a case here, otherwise the label is left with an empty
    // text.
    switch (outcome) {
    case EExportOutcome::Saved:
        text = tr("CONFIGのエクスポートが完了しました。");
        break;
    case EExportOutcome::TimedOut:
        text = tr("タイムアウトが発生したため、CONFIGのエクスポートに失敗しました。");
        break;
    case EExportOutcome::NoAccess:
        text = tr("DANTEモードを使用中またはアクセス権限が無いため、CONFIGのエクスポートに失敗しました。");
        break;
    case EExportOutcome::NoConfig:
        text = tr("CONFIGファイルが存在しないため、CONFIGのエクスポートに失敗しました。");
        break;
    case EExportOutcome::NotSaved:
    case EExportOutcome::Failed:
        text = tr("CONFIGのエクスポートに失敗しました。");
        break;
    }
    label_detail->setText(text);
    pushButtonOK->show();
    QvzFitDialog(this, 400, 108);
    // The switch's CONFIG came and the file did not take it: the box says why.
    if (outcome == EExportOutcome::NotSaved)
        QvzShowSaveResult(this, windowTitle(), saved);
}

// Cancel, OK, Escape and the window's close button all end up here, which makes this the one place
// that has to hold the dialog open.
void ConfiglSaveDialog::done(int result)
{
    // The agent's answer is still to be saved: the dialog stays until it has.
    if (ExportOut())
        return;
    QDialog::done(result);
}

// Accepts just as OK does, so the dialog's result code cannot tell a cancel from a finished
// export; ConfigSaveClicked does not read it.
void ConfiglSaveDialog::on_pushButtonCancel_clicked()
{
    accept();
}

void ConfiglSaveDialog::on_pushButtonOK_clicked()
{
    accept();
}

// Keys are not passed on to QDialog, so its handling of Enter, which presses the default button,
// does not run here. Escape goes through done() and therefore has no effect during an export.
void ConfiglSaveDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        qCDebug(lcAgentDialogs).noquote() << QVZ_HERE;
        done(0);
    }
    event->accept();
}

void ConfiglSaveDialog::closeEvent(QCloseEvent *event)
{
    qCDebug(lcAgentDialogs).noquote() << QVZ_HERE;
    // QDialog's handler calls reject(), which leads to done(); if that refuses, the dialog is
    // still visible and Qt ignores the close event.
    QDialog::closeEvent(event);
}

// QDialog's own resize handling is left out; the layout still follows the window, since Qt informs
// it separately.
void ConfiglSaveDialog::resizeEvent(QResizeEvent *) {}

void ConfigSaveClicked(QWidget *parent, const QByteArray &mac, IQvzAgentDialogsHost &host,
                       IQvzNetworkController &facade)
{
    const QByteArray agent = QvzAgentMac(mac);
    // Exec runs a nested event loop in which `parent` may be destroyed, taking this child with it.
    // The QPointer then turns null, and the delete below does nothing instead of freeing the
    // dialog twice.
    QPointer<ConfiglSaveDialog> dialog =
        new ConfiglSaveDialog(reinterpret_cast<const unsigned char *>(agent.constData()), host, facade, parent);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QvzUserDialogs().Exec(dialog);
    delete dialog.data();
}
