/*
 * Sends a firmware image from the PC to one switch, with progress and a way to cancel. A chosen
 * file is read on a worker, and only when its bytes are in m_data does the dialog become ready to
 * update. The update button hands them to the facade, and UpdateStatusFW then moves the state on
 * from the sizes reported to it. The buttons follow from the state and from whether a read is
 * pending, so a change of either needs a call of ControlWidgetState. The image buffer must stay
 * untouched while a transfer runs.
 */
#include "FirmUpdateDialog.h"

#include "AgentDialogShared.h"
#include "IQvzAgentDialogsHost.h"

#include "common/QvzFileLimits.h"
#include "common/QvzFolders.h"
#include "facade/IQvzNetworkController.h"
#include "views/QvzUserDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// A macro and not a function, because Q_FUNC_INFO has to expand inside the function that logs.
#define QVZ_HERE QLatin1String(Q_FUNC_INFO)

firmupdatedialog::firmupdatedialog(const unsigned char *mac, IQvzAgentDialogsHost &host,
                                   IQvzNetworkController &facade, QWidget *parent)
    : QDialog(parent), m_host(host), m_facade(facade), m_mac(QvzAgentMac(mac))
{
    // Has to come first: the calls below use the progress bar, the buttons and the window title
    // made here.
    BuildForm();
    progressBar->hide();
    ChangeStateFWUpdate(FWUP_STATE_NO_FILE);
    // reject() ends in done(), which emits finished, so a pending read is dropped whichever way
    // the dialog ends.
    connect(this, &QDialog::finished, this, &firmupdatedialog::DropFileRead);
    setWindowTitle(QStringLiteral("%1-[%2]").arg(windowTitle(), m_host.TreeLabel(m_mac)));
}

firmupdatedialog::~firmupdatedialog()
{
    // The override cursor belongs to the whole application; a dialog destroyed before the first
    // status would otherwise leave the wait cursor on every window.
    RestoreCursor();
}

void firmupdatedialog::BuildForm()
{
    setObjectName(QStringLiteral("firmupdatedialog"));
    setWindowTitle(tr("ファームウェア更新"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    resize(355, 233);
    setMinimumSize(355, 233);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    groupBoxFirmware = new QGroupBox(tr("PCからのファームウェア更新"), this);
    groupBoxFirmware->setObjectName(QStringLiteral("groupBoxFirmware"));
    groupBoxFirmware->setMinimumHeight(100);
    outer->addWidget(groupBoxFirmware);

    auto *grid = new QGridLayout(groupBoxFirmware);
    lineEditFirmwarePath = new QLineEdit(groupBoxFirmware);
    lineEditFirmwarePath->setObjectName(QStringLiteral("lineEditFirmwarePath"));
    // Read-only because the path has to name the file whose bytes are loaded; typed text would
    // load nothing.
    lineEditFirmwarePath->setReadOnly(true);
    m_pathField = new CQvzElidedPathField(lineEditFirmwarePath);
    grid->addWidget(lineEditFirmwarePath, 0, 0);
    pushButtonFileSelect = new QPushButton(tr("ファイル選択"), groupBoxFirmware);
    pushButtonFileSelect->setObjectName(QStringLiteral("pushButtonFileSelect"));
    grid->addWidget(pushButtonFileSelect, 0, 1);
    progressBar = new QProgressBar(groupBoxFirmware);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    grid->addWidget(progressBar, 1, 0, 1, 2);
    pushButtonUpdate = new QPushButton(tr("更新"), groupBoxFirmware);
    pushButtonUpdate->setObjectName(QStringLiteral("pushButtonUpdate"));
    QFont buttonFont = pushButtonUpdate->font();
    buttonFont.setPointSize(9);
    buttonFont.setBold(false);
    pushButtonUpdate->setFont(buttonFont);
    grid->addWidget(pushButtonUpdate, 2, 0, 1, 2);
    label_3 = new QLabel(tr("※ファームウェア更新後、スイッチを再起動します"), groupBoxFirmware);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setWordWrap(true);
    grid->addWidget(label_3, 3, 0, 1, 2);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(true);
    outer->addWidget(buttonBox);
    // The Close button reaches reject() without passing closeEvent and its Busy() check. Disabling
    // the box in the three busy states is what stops it.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pushButtonFileSelect, &QPushButton::clicked, this, &firmupdatedialog::on_pushButtonFileSelect_clicked);
    connect(pushButtonUpdate, &QPushButton::clicked, this, &firmupdatedialog::on_pushButtonUpdate_clicked);

    setTabOrder(lineEditFirmwarePath, pushButtonFileSelect);
    setTabOrder(pushButtonFileSelect, pushButtonUpdate);
    QvzFitDialog(this, 355, 233);
}

// State changes go through here so that the buttons never lag behind m_state.
int firmupdatedialog::ChangeStateFWUpdate(FW_UPDATE_STATE state)
{
    m_state = state;
    ControlWidgetState();
    return 0;
}

void firmupdatedialog::ControlWidgetState()
{
    struct Row {
        const char *text;
        bool update;
        bool file;
        bool box;
    };
    // One row per state, picked by its numeric value, so the rows have to stay in the enum's
    // order. The same button starts and cancels: it is enabled in the second row to update and in
    // the fourth to interrupt.
    static const Row table[] = {
        {QT_TR_NOOP("更新"), false, true, true},
        {QT_TR_NOOP("更新"), true, true, true},
        {QT_TR_NOOP("ファームウェア更新要求中"), false, false, false},
        {QT_TR_NOOP("ファームウェア更新中断"), true, false, false},
        {QT_TR_NOOP("ファームウェア更新中断処理中"), false, false, false},
    };
    const Row &row = table[m_state];
    pushButtonUpdate->setText(tr(row.text));
    // While a chosen file is read neither another choice nor an update can start.
    pushButtonUpdate->setEnabled(row.update && !Reading());
    pushButtonFileSelect->setEnabled(row.file && !Reading());
    buttonBox->setEnabled(row.box);
}

void firmupdatedialog::OutputFwUpdateFailMessage()
{
    QvzUserDialogs().ShowMessageBox(this, QMessageBox::Warning, tr("警告"), tr("ファームウェア更新に失敗しました。"),
                                    QMessageBox::Ok);
}

// Only the shown text is shortened. m_path keeps the full path, so the field can be fitted again
// after each resize.
void firmupdatedialog::SetFWPathElided()
{
    m_pathField->SetPath(m_path);
}

// True from the accepted request to the end of the transfer or its cancelling. A file being read
// does not count, so the dialog may be closed during a read.
bool firmupdatedialog::Busy() const
{
    return m_state == FWUP_STATE_REQUESTING || m_state == FWUP_STATE_UPDATING || m_state == FWUP_STATE_CANCELLING;
}

void firmupdatedialog::on_pushButtonFileSelect_clicked()
{
    // The worker reads the buffer while a transfer runs.
    if (Busy() || Reading())
        return;
    const QString folder =
        m_lastFolder.isEmpty() ? QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) : m_lastFolder;
    const QString chosen =
        QvzUserDialogs().GetOpenFileName(this, tr("開く"), folder, QvzFileFilter(FILESELECT_FILTER_FIRMWARE));
    if (chosen.isEmpty())
        return;

    // Opened and read on a worker: a path can block its open, and an image of up to
    // 2 GiB takes seconds to read.
    QvzSendChosenFileRead(m_fileReads, chosen, kMaxFirmwareFileBytes,
                          [this, chosen](EQvzChosenFile outcome, const QByteArray &data) {
                              FileRead(chosen, outcome, data);
                          });
    // A read has started without a state change, so the buttons have to be refreshed by hand.
    ControlWidgetState();
}

// Touches widgets, so it has to run on the GUI thread. A refused file returns before any member
// changes, which leaves an image loaded earlier ready to send.
void firmupdatedialog::FileRead(const QString &chosen, EQvzChosenFile outcome, const QByteArray &data)
{
    // Done before the outcome is checked, so a refusal gets the buttons back too.
    ControlWidgetState();
    if (outcome != EQvzChosenFile::kTaken) {
        qCDebug(lcAgentDialogs).noquote() << QStringLiteral("%1 FW読み込みに失敗").arg(QVZ_HERE);
        QvzShowChosenFileRefused(this, tr("警告"), outcome, EQvzChosenKind::kFirmware);
        return;
    }
    // Path, bytes and length change together before the ready state is set, so the update button
    // never offers one file's name with another's data.
    m_path = chosen;
    SetFWPathElided();
    m_data = data;
    m_length = data.size();
    ChangeStateFWUpdate(FWUP_STATE_READY);
    m_lastFolder = QFileInfo(chosen).absolutePath();
}

// Without the cancel, a read that ends late could still load an image into a dialog already
// closed.
void firmupdatedialog::DropFileRead()
{
    m_fileReads.Cancel();
    ControlWidgetState();
}

void firmupdatedialog::on_pushButtonUpdate_clicked()
{
    if (m_state == FWUP_STATE_UPDATING) {
        CancelTransfer();
        return;
    }
    if (m_state != FWUP_STATE_READY)
        return;
    // An empty file can be chosen and read, and is turned away here before the facade is asked.
    if (m_data.isEmpty() || m_length == 0) {
        OutputFwUpdateFailMessage();
        return;
    }
    // The range is the image size in bytes, so the reported sizes can be set as values without
    // scaling.
    progressBar->setRange(0, m_length);
    progressBar->setValue(0);
    progressBar->show();
    qCDebug(lcAgentDialogs).noquote() << QStringLiteral("%1 size=%2").arg(QVZ_HERE).arg(m_length);
    const StQvzRetWithSwitchResult result =
        m_facade.UpdateFirmware(reinterpret_cast<const unsigned char *>(m_mac.constData()),
                                reinterpret_cast<const unsigned char *>(m_data.constData()), m_length);
    if (result.eQvzRet != QVZ_SUCCESS) {
        qCDebug(lcAgentDialogs).noquote() << QStringLiteral("%1 FW更新失敗").arg(QVZ_HERE);
        return;
    }
    // Override cursors stack and each needs its own restore; the flag keeps this dialog to one.
    if (!m_cursorPushed) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorPushed = true;
    }
    // UpdateStatusFW drops a status that finds the dialog ready, so this state has to be set
    // before the first one is delivered.
    ChangeStateFWUpdate(FWUP_STATE_REQUESTING);
}

void firmupdatedialog::CancelTransfer()
{
    // Returns at once: the transfer sends nothing more but its abort and its worker
    // finishes alone. The dialog waits for none of it: it closes now, and the statuses
    // still to come find it ready, where they change nothing.
    ChangeStateFWUpdate(FWUP_STATE_CANCELLING);
    m_facade.CancelUpdateFirmware(reinterpret_cast<const unsigned char *>(m_mac.constData()));
    qCDebug(lcAgentDialogs).noquote() << QStringLiteral("%1 中断").arg(QVZ_HERE);
    RestoreCursor();
    // Puts the state back to ready within this same call, so the cancelling state lasts only until
    // here.
    EndTransfer();
    // Hides the dialog, which is why the message box below is given the parent window instead.
    done(QDialog::Rejected);
    // Blocks went out before the cancel: the switch may hold part of the image.
    QvzUserDialogs().ShowMessageBox(
        parentWidget(), QMessageBox::Warning, tr("警告"),
        tr("ファームウェア更新を中断しました。スイッチにはファームウェアが途中まで書き込まれている可能性があります。"),
        QMessageBox::Ok);
}

// The flag makes a second call harmless, so each way out can call this without knowing whether the
// cursor is still pushed.
void firmupdatedialog::RestoreCursor()
{
    if (m_cursorPushed) {
        QApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
}

// Goes back to ready and not to the state without a file: the image is still in memory and can be
// sent again.
void firmupdatedialog::EndTransfer()
{
    ChangeStateFWUpdate(FWUP_STATE_READY);
    progressBar->hide();
}

// Takes the bytes sent so far, or a negative number when the transfer has failed or stopped. With
// an image of 1000 bytes, 400 moves the bar, 1000 ends the transfer and -1 ends it with the
// failure message.
void firmupdatedialog::UpdateStatusFW(int transferredSize)
{
    const int n = transferredSize;
    qCDebug(lcAgentDialogs).noquote() << QStringLiteral("%1 size=%2").arg(QVZ_HERE).arg(n);
    RestoreCursor();

    switch (m_state) {
    case FWUP_STATE_REQUESTING:
        // The first status both confirms the request and carries a size, so it falls through: a
        // small image may be complete with this very call.
        ChangeStateFWUpdate(FWUP_STATE_UPDATING);
        Q_FALLTHROUGH();
    case FWUP_STATE_UPDATING:
        if (n < 0) {
            OutputFwUpdateFailMessage();
            EndTransfer();
        } else if (n >= m_length) {
            qCDebug(lcAgentDialogs).noquote() << QStringLiteral("%1 全て転送し終わった size=%2").arg(QVZ_HERE).arg(n);
            EndTransfer();
            progressBar->setValue(n);
        } else {
            progressBar->setValue(n);
        }
        break;
    case FWUP_STATE_CANCELLING:
        if (n < 0) {
            qCDebug(lcAgentDialogs).noquote() << QStringLiteral("%1 中断処理完了").arg(QVZ_HERE);
            EndTransfer();
        } else if (n >= m_length) {
            // The transfer had finished before the cancel reached it: no negative
            // status follows, this was the last one.
            qCDebug(lcAgentDialogs).noquote() << QStringLiteral("%1 全て転送し終わった size=%2").arg(QVZ_HERE).arg(n);
            EndTransfer();
        } else {
            qCDebug(lcAgentDialogs).noquote()
                << QStringLiteral("%1 キャンセルされたあとの通知は無視する size=%2").arg(QVZ_HERE).arg(n);
        }
        break;
    // Statuses that arrive after a cancel or after the end land here and change nothing but the
    // cursor restored above.
    case FWUP_STATE_NO_FILE:
    case FWUP_STATE_READY:
        break;
    }
}

// Refuses the window's close button while busy, so a running transfer can be left only by
// cancelling it.
void firmupdatedialog::closeEvent(QCloseEvent *event)
{
    qCDebug(lcAgentDialogs).noquote() << QVZ_HERE;
    if (Busy())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void firmupdatedialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        qCDebug(lcAgentDialogs).noquote() << QVZ_HERE;
        // Passing 0 equals QDialog::Rejected, so Escape ends like Close, but only when nothing is
        // being sent.
        if (!Busy())
            done(0);
    }
    // Every other key is consumed: Return must not close the dialog mid-transfer.
    event->accept();
}

void firmupdatedialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Not isVisible(): the first resize comes before the children are shown.
    if (!groupBoxFirmware->isHidden())
        SetFWPathElided();
}
