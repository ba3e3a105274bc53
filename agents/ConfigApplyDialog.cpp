/*
 * Lets the user pick one CONFIG file, sends it to a single agent and shows the outcome, using two
 * pages built in the same window. A chosen file passes through a worker read into m_data, m_length
 * and m_path, and Execute then hands copies of the bytes and MAC to a second worker. Both kinds of
 * work report back to the GUI thread through their own request sender, whose pending count also
 * decides which buttons are on. Every way of closing the window ends in done(), which cancels
 * whatever is still out.
 */
#include "ConfigApplyDialog.h"

#include "AgentDialogShared.h"
#include "IQvzAgentDialogsHost.h"

#include "common/QvzFileLimits.h"
#include "common/QvzFolders.h"
#include "facade/IQvzNetworkController.h"
#include "views/QvzUserDialogs.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#define QVZ_HERE QLatin1String(Q_FUNC_INFO)

namespace {
// Height with both pages' widgets counted in; one pair is always hidden, so FixHeightWithout takes
// its height off again.
constexpr int kFormHeight = 217;
}

// BuildForm must run first, because the lines after it use the widgets it makes and the base title
// it sets. The two-argument arg() fills both places in one pass, so a "%1" inside an agent's label
// is not replaced.
configapplydialog::configapplydialog(const unsigned char *mac, IQvzAgentDialogsHost &host,
                                     IQvzNetworkController &facade, QWidget *parent)
    : QDialog(parent), m_host(host), m_facade(facade), m_mac(QvzAgentMac(mac))
{
    BuildForm();
    label_title->hide();
    label_detail->hide();
    pushButtonOK->hide();
    setWindowTitle(QStringLiteral("%1-[%2]").arg(windowTitle(), m_host.TreeLabel(m_mac)));
    pushButtonExecute->setEnabled(false);
    FixHeightWithout(label_title, label_detail);
}

void configapplydialog::BuildForm()
{
    setObjectName(QStringLiteral("configapplydialog"));
    setWindowTitle(tr("CONFIGのインポート"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    setFixedWidth(450);
    resize(450, kFormHeight);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    label_3 = new QLabel(tr("指定したCONFIGファイルをエージェントにインポートします。\n"
                            "※ CONFIGのインポート完了後、エージェントは再起動されます。"),
                         this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setWordWrap(true);
    label_3->setMinimumSize(420, 41);
    outer->addWidget(label_3);

    groupBoxFirmware = new QGroupBox(tr("インポートするCONFIGファイル"), this);
    groupBoxFirmware->setObjectName(QStringLiteral("groupBoxFirmware"));
    groupBoxFirmware->setMinimumSize(382, 58);
    groupBoxFirmware->setFixedHeight(58);
    auto *row = new QHBoxLayout(groupBoxFirmware);
    lineEditFirmwarePath = new QLineEdit(groupBoxFirmware);
    lineEditFirmwarePath->setObjectName(QStringLiteral("lineEditFirmwarePath"));
    // Read only because m_path changes only through FileRead; typed text would show a file that
    // was never loaded.
    lineEditFirmwarePath->setReadOnly(true);
    m_pathField = new CQvzElidedPathField(lineEditFirmwarePath);
    row->addWidget(lineEditFirmwarePath);
    pushButtonFileSelect = new QPushButton(tr("ファイル選択"), groupBoxFirmware);
    pushButtonFileSelect->setObjectName(QStringLiteral("pushButtonFileSelect"));
    pushButtonFileSelect->setMinimumHeight(23);
    row->addWidget(pushButtonFileSelect);
    // The box's title and margins take more than the form's height with larger fonts:
    // the path field is never cut at the bottom.
    groupBoxFirmware->setFixedHeight(qMax(58, groupBoxFirmware->sizeHint().height()));
    outer->addWidget(groupBoxFirmware);

    label_title = new QLabel(tr("種別"), this);
    label_title->setObjectName(QStringLiteral("label_title"));
    QFont bold = label_title->font();
    bold.setBold(true);
    label_title->setFont(bold);
    label_title->setFixedSize(380, 21);
    outer->addWidget(label_title);
    label_detail = new QLabel(tr("詳細"), this);
    label_detail->setObjectName(QStringLiteral("label_detail"));
    label_detail->setWordWrap(true);
    label_detail->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_detail->setMinimumSize(380, 30);
    outer->addWidget(label_detail);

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
    outer->addLayout(buttons);

    // These slots have the names Qt's connectSlotsByName looks for. Calling that as well would
    // connect them twice and run each handler twice per click.
    connect(pushButtonFileSelect, &QPushButton::clicked, this, &configapplydialog::on_pushButtonFileSelect_clicked);
    connect(pushButtonExecute, &QPushButton::clicked, this, &configapplydialog::on_pushButtonExecute_clicked);
    connect(pushButtonCancel, &QPushButton::clicked, this, &configapplydialog::on_pushButtonCancel_clicked);
    connect(pushButtonOK, &QPushButton::clicked, this, &configapplydialog::on_pushButtonOK_clicked);
    setTabOrder(lineEditFirmwarePath, pushButtonFileSelect);
}

// With label_title at its fixed 21 and label_detail at 30, the choice page gets 217 - 21 - 30 =
// 166. The caller passes the pair that its page keeps hidden.
void configapplydialog::FixHeightWithout(const QWidget *first, const QWidget *second)
{
    QvzFitDialog(this, 450, kFormHeight - first->height() - second->height());
}

void configapplydialog::SetPathElided()
{
    m_pathField->SetPath(m_path);
}

void configapplydialog::on_pushButtonFileSelect_clicked()
{
    if (Reading())
        return;
    const QString start = m_path.isEmpty() ? QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) : m_path;
    const QString chosen =
        QvzUserDialogs().GetOpenFileName(this, tr("開く"), start, QvzFileFilter(FILESELECT_FILTER_CONFIG));
    // A cancelled file dialog leaves the earlier choice and its loaded bytes in place.
    if (chosen.isEmpty())
        return;
    // Opened and read on a worker: a path can block its open, and a file of up to
    // 2 GiB takes seconds to read.
    QvzSendChosenFileRead(m_fileReads, chosen, kMaxConfigFileBytes,
                          [this, chosen](EQvzChosenFile outcome, const QByteArray &data) {
                              FileRead(chosen, outcome, data);
                          });
    // Must follow the send: only now does Reading() answer true, which turns both buttons off.
    ShowChoiceState();
}

// The first refresh gives the buttons back before a refusal message can open. A refused file
// leaves m_path, m_data and m_length as they were, so an earlier file can still be executed.
void configapplydialog::FileRead(const QString &chosen, EQvzChosenFile outcome, const QByteArray &data)
{
    ShowChoiceState();
    if (outcome != EQvzChosenFile::kTaken) {
        qCDebug(lcAgentDialogs).noquote() << QStringLiteral("%1 CONFIGファイル読み込みに失敗").arg(QVZ_HERE);
        QvzShowChosenFileRefused(this, tr("CONFIGのインポート"), outcome, EQvzChosenKind::kConfig);
        return;
    }
    m_path = chosen;
    SetPathElided();
    m_data = data;
    m_length = data.size();
    // Needed a second time: for the first file, m_path was still empty at the refresh above, so
    // Execute stayed off.
    ShowChoiceState();
}

void configapplydialog::ShowChoiceState()
{
    pushButtonFileSelect->setEnabled(!Reading());
    // The path decides, not the length, so a file of zero bytes can be executed and is answered
    // with the failure text there.
    pushButtonExecute->setEnabled(!Reading() && !m_path.isEmpty());
}

void configapplydialog::on_pushButtonExecute_clicked()
{
    if (ImportOut() || Reading())
        return;
    // Turns the choice page into the result page. Cancel goes too, so until OK appears the dialog
    // is left by Escape or by closing the window.
    label_3->hide();
    groupBoxFirmware->hide();
    pushButtonCancel->hide();
    pushButtonExecute->hide();
    label_title->setText(tr("CONFIGのインポート"));
    label_detail->setText(tr("CONFIGをインポート中です。"));
    label_title->show();
    label_detail->show();
    FixHeightWithout(label_3, groupBoxFirmware);

    // Nothing to send: the failure is shown at once and no request goes out.
    if (m_length == 0) {
        label_detail->setText(tr("CONFIGのインポートに失敗しました。"));
        pushButtonOK->show();
        FixHeightWithout(label_3, groupBoxFirmware);
        return;
    }
    // The worker gets copies and the facade's address but not the dialog, so it can finish after
    // the dialog is gone. The facade itself has to outlive the transfer.
    IQvzNetworkController *facade = &m_facade;
    const QByteArray mac = m_mac;
    const QByteArray data = m_data;
    // Shared by the worker that fills it and the callback that reads it, so it lives until the
    // last of them lets go.
    auto result = std::make_shared<StQvzRetWithSwitchResult>();
    m_requests.Send(
        [facade, mac, data, result] {
            const CQvzUserRequest user; // the dialog waits for it: before the monitor's polls
            *result = facade->SetConfigFile(reinterpret_cast<const unsigned char *>(mac.constData()),
                                            reinterpret_cast<const unsigned char *>(data.constData()), data.size());
            // The number carries nothing; the outcome travels in *result.
            return quint32(0);
        },
        [this, result](quint32) { ImportEnded(*result); });
}

// The order of the tests matters: eSwitchResult is looked at only when eQvzRet is neither a
// timeout nor a success. A timeout that also carries SWITCH_RESULT_ACCESS_RIGHTS therefore shows
// the timeout text.
void configapplydialog::ImportEnded(const StQvzRetWithSwitchResult &result)
{
    QString outcome;
    if (result.eQvzRet == QVZ_ERR_NTWK_TIMEOUT) {
        outcome = tr("タイムアウトが発生したため、CONFIGのインポートに失敗しました。");
    } else if (result.eQvzRet == QVZ_SUCCESS) {
        outcome = tr("CONFIGのインポートが完了しました。");
        m_host.ChangeConfigApplyInfo(m_mac, QDateTime::currentDateTime().toString(tr("yyyy/MM/dd hh:mm:ss")),
                                     m_path);
    } else if (result.eSwitchResult == SWITCH_RESULT_ACCESS_RIGHTS) {
        outcome = tr("DANTEモードを使用中またはアクセス権限が無いため、CONFIGのインポートに失敗しました。");
    } else {
        outcome = tr("CONFIGのインポートに失敗しました。");
    }
    label_detail->setText(outcome);
    pushButtonOK->show();
    FixHeightWithout(label_3, groupBoxFirmware);
}

void configapplydialog::done(int result)
{
    // Escape or Close while the CONFIG goes out: it sends nothing more but its abort,
    // and its worker finishes alone, reporting to nobody. Blocks of it may have reached
    // the agent already: the user is told so.
    const bool mayHaveReached = ImportOut() && m_requests.Cancel();
    // A file still being read is no longer wanted: its read reports to nobody.
    m_fileReads.Cancel();
    // Runs after the cancel so that the buttons no longer count the dropped read.
    ShowChoiceState();
    // The dialog closes before the warning opens, which is why the warning is placed over the
    // parent.
    QDialog::done(result);
    if (mayHaveReached)
        QvzUserDialogs().ShowMessageBox(
            parentWidget(), QMessageBox::Warning, tr("警告"),
            tr("CONFIGのインポートは中断しましたが、エージェントに途中まで届いている可能性があります。"),
            QMessageBox::Ok);
}

void configapplydialog::on_pushButtonCancel_clicked()
{
    // Ends in done() like Escape does, so a file still being read is dropped here too.
    accept();
}

void configapplydialog::on_pushButtonOK_clicked()
{
    accept();
}

// Keys other than Escape are swallowed without reaching QDialog, so Enter arriving here does not
// press a default button.
void configapplydialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        qCDebug(lcAgentDialogs).noquote() << QVZ_HERE;
        done(0);
    }
    event->accept();
}

// The path is shortened to the field's width, so a new width needs it drawn again, but only on the
// choice page.
void configapplydialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Not isVisible(): the first resize comes before the children are shown.
    if (!groupBoxFirmware->isHidden())
        SetPathElided();
}

void configapplydialog::closeEvent(QCloseEvent *event)
{
    qCDebug(lcAgentDialogs).noquote() << QVZ_HERE;
    // For a visible dialog the base class calls reject(), which leads to done() and its
    // cancelling.
    QDialog::closeEvent(event);
}

void ConfigApplyClicked(QWidget *parent, const QByteArray &mac, IQvzAgentDialogsHost &host,
                        IQvzNetworkController &facade)
{
    const QByteArray agent = QvzAgentMac(mac);
    // The parent may delete the dialog while it runs modally. The pointer then turns null and the
    // delete below does nothing.
    QPointer<configapplydialog> dialog =
        new configapplydialog(reinterpret_cast<const unsigned char *>(agent.constData()), host, facade, parent);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QvzUserDialogs().Exec(dialog);
    delete dialog.data();
}
