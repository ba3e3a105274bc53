/*
 * Shows the settings of one agent and starts the dialogs that change them. The constructor builds
 * all the groups, hides those that the catalogue and the registry data rule out for this model,
 * and asks the agent for its address. Label and comment are stored through the host as soon as an
 * edit finishes, so there is no OK button, only Close. Reads of the agent run on a worker through
 * m_requests and come back to the GUI as callbacks, which reject cancels. Firmware, CONFIG, system
 * name and IP changes are handed to dialogs and functions of their own.
 */
#include "SlaveSettingDialog.h"

#include "AgentDialogShared.h"
#include "ConfigApplyDialog.h"
#include "ConfigSaveDialog.h"
#include "FirmUpdateDialog.h"
#include "IQvzAgentDialogsHost.h"
#include "IpAddrSetDialog.h"

#include "facade/IQvzNetworkController.h"
#include "views/QvzLabelSaveBox.h"
#include "views/QvzUserDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <string>

SlaveSettingDialog::SlaveSettingDialog(const QByteArray &mac, EModelNameType modelType, bool snapshotUse,
                                       IQvzAgentDialogsHost &host, IQvzNetworkController &facade, QWidget *parent)
    : QDialog(parent), m_host(host), m_facade(facade), m_mac(QvzAgentMac(mac)), m_modelType(modelType),
      m_snapshotUse(snapshotUse)
{
    // Builds the whole form, even groups this model will not show; the checks below work on
    // finished widgets.
    BuildForm();
    pushButtonDispIPSetting->setMaximumHeight(32);
    pushButtonConfigApply->setFixedWidth(105);
    pushButtonConfigSave->setFixedWidth(105);

    // The bare title is kept, so a changed label builds the title anew and is not appended to the
    // old one.
    m_formTitle = windowTitle();
    setWindowTitle(QStringLiteral("%1-[%2]").arg(m_formTitle, m_host.TreeLabel(m_mac)));
    checkBoxSnapshotUse->setChecked(m_snapshotUse);
    // The mark is for display only: the box shows the value given to the constructor and cannot be
    // clicked.
    checkBoxSnapshotUse->setEnabled(false);
    setMinimumWidth(360);

    const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    const QString revision = m_host.FirmwareRevision(m_mac);
    const int bulk = m_host.JudgeBulkTransfer(revision, m_mac);

    // Either condition is enough to keep the firmware group: a judgement of 0 shows it even where
    // the catalogue would not. Transfer progress is connected only when the group stays.
    if (bulk == 0 || catalogue->isFirmwareConfigVisible(m_modelType))
        connect(this, &SlaveSettingDialog::NotifyStatusFWUpdate, this, &SlaveSettingDialog::UpdateStatusFW);
    else
        HideGroup(groupBoxFirmware1);

    if (catalogue->isIpAddressConfigVisible(m_modelType)) {
        // The first read fills the field only; false keeps it from writing to the registry data or
        // announcing a change.
        lineEditIPAddress_SetIpAddr(false);
        connect(pushButtonDispIPSetting, &QPushButton::clicked, this, &SlaveSettingDialog::on_pushButtonIPSetting_clicked);
    } else {
        HideGroup(groupBoxIPAddressSet);
    }

    lineEdit_ModelLabel->setText(m_host.ModelLabel(m_mac));
    lineEdit_ModelComment->setText(m_host.ModelComment(m_mac));
    // A text may be up to 128 characters long; with the cursor at 0 the field shows its beginning,
    // not its end.
    lineEdit_ModelLabel->setCursorPosition(0);
    lineEdit_ModelComment->setCursorPosition(0);
    // editingFinished comes on Return and when the focus leaves the field, so the host is not
    // called for each character typed.
    connect(lineEdit_ModelLabel, &QLineEdit::editingFinished, this, &SlaveSettingDialog::on_lineEdit_ModelLabel_changed);
    connect(lineEdit_ModelComment, &QLineEdit::editingFinished, this,
            &SlaveSettingDialog::on_lineEdit_ModelComment_changed);
    lineEdit_ModelLabel->installEventFilter(this);
    lineEdit_ModelComment->installEventFilter(this);

    // The firmware and IP groups above go by the type given to the constructor, these two by the
    // type the registry holds for the agent. The name group depends on the firmware revision as
    // well.
    const EModelNameType registryType = m_host.ModelNameType(m_mac);
    if (!catalogue->getAPFileSaveApply(registryType))
        HideGroup(groupConfig);
    if (!catalogue->getDispSysNameSetting(registryType, revision))
        HideGroup(groupBoxSwitchNameSet);

    // Filled even when its group is hidden; a new name comes in through the button, never by
    // typing in the field.
    lineEditSwitchName->setText(m_host.SystemName(m_mac));
    lineEditSwitchName->setReadOnly(true);
}

SlaveSettingDialog::~SlaveSettingDialog()
{
    // The base destructor hides the dialog, and a field losing its focus then would
    // finish its edit on a dialog that is half gone.
    lineEdit_ModelLabel->disconnect(this);
    lineEdit_ModelComment->disconnect(this);
    lineEdit_ModelLabel->removeEventFilter(this);
    lineEdit_ModelComment->removeEventFilter(this);
    // The firmware dialog can belong to another parent, so it is not sure to go with this one's
    // children. The QPointer is null if it has been deleted already, and deleting null does
    // nothing.
    delete m_fwDialog.data();
}

// The groups get fixed heights, which HideGroup relies on when it takes a hidden group's height
// off the dialog. A new group that can be hidden should have one too.
void SlaveSettingDialog::BuildForm()
{
    setObjectName(QStringLiteral("SlaveSettingDialog"));
    setWindowTitle(tr("機器設定"));
    setFont(QFont(QStringLiteral("Meiryo UI")));
    resize(360, 414);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(4);
    outer->setContentsMargins(9, 9, 9, 9);

    auto *snapshotRow = new QHBoxLayout;
    checkBoxSnapshotUse = new QCheckBox(this);
    checkBoxSnapshotUse->setObjectName(QStringLiteral("checkBoxSnapshotUse"));
    checkBoxSnapshotUse->setFixedHeight(20);
    // Focus is refused here since the box is only an indicator; the first stop for the user is the
    // label field.
    checkBoxSnapshotUse->setFocusPolicy(Qt::NoFocus);
    snapshotRow->addWidget(checkBoxSnapshotUse);
    label = new QLabel(tr("スナップショットに含める"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedHeight(20);
    snapshotRow->addWidget(label, 1);
    outer->addLayout(snapshotRow);

    groupBox = new QGroupBox(tr("ラベル設定"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setFixedHeight(83);
    auto *labelGrid = new QGridLayout(groupBox);
    auto *labelCaption = new QLabel(tr("機器ラベル:"), groupBox);
    labelCaption->setObjectName(QStringLiteral("label_6"));
    labelGrid->addWidget(labelCaption, 0, 0);
    lineEdit_ModelLabel = new QLineEdit(groupBox);
    lineEdit_ModelLabel->setObjectName(QStringLiteral("lineEdit_ModelLabel"));
    lineEdit_ModelLabel->setFixedHeight(21);
    lineEdit_ModelLabel->setMaxLength(128);
    labelGrid->addWidget(lineEdit_ModelLabel, 0, 1);
    auto *commentCaption = new QLabel(tr("コメント:"), groupBox);
    commentCaption->setObjectName(QStringLiteral("label_7"));
    labelGrid->addWidget(commentCaption, 1, 0);
    lineEdit_ModelComment = new QLineEdit(groupBox);
    lineEdit_ModelComment->setObjectName(QStringLiteral("lineEdit_ModelComment"));
    lineEdit_ModelComment->setFixedHeight(21);
    lineEdit_ModelComment->setMaxLength(128);
    labelGrid->addWidget(lineEdit_ModelComment, 1, 1);
    outer->addWidget(groupBox);

    groupBoxSwitchNameSet = new QGroupBox(tr("機器名の設定"), this);
    groupBoxSwitchNameSet->setObjectName(QStringLiteral("groupBoxSwitchNameSet"));
    groupBoxSwitchNameSet->setFixedHeight(58);
    auto *nameRow = new QHBoxLayout(groupBoxSwitchNameSet);
    lineEditSwitchName = new QLineEdit(groupBoxSwitchNameSet);
    lineEditSwitchName->setObjectName(QStringLiteral("lineEditSwitchName"));
    lineEditSwitchName->setMinimumSize(100, 23);
    lineEditSwitchName->setReadOnly(true);
    nameRow->addWidget(lineEditSwitchName);
    pushButtonSetSwitchName = new QPushButton(tr("設定"), groupBoxSwitchNameSet);
    pushButtonSetSwitchName->setObjectName(QStringLiteral("pushButtonSetSwitchName"));
    pushButtonSetSwitchName->setMinimumSize(75, 23);
    pushButtonSetSwitchName->setMaximumSize(317, 23);
    nameRow->addWidget(pushButtonSetSwitchName);
    outer->addWidget(groupBoxSwitchNameSet);

    groupBoxIPAddressSet = new QGroupBox(tr("IPアドレス設定"), this);
    groupBoxIPAddressSet->setObjectName(QStringLiteral("groupBoxIPAddressSet"));
    groupBoxIPAddressSet->setMinimumWidth(337);
    groupBoxIPAddressSet->setFixedHeight(58);
    auto *ipRow = new QHBoxLayout(groupBoxIPAddressSet);
    lineEditIPAddress = new QLineEdit(groupBoxIPAddressSet);
    lineEditIPAddress->setObjectName(QStringLiteral("lineEditIPAddress"));
    lineEditIPAddress->setMinimumSize(100, 23);
    lineEditIPAddress->setCursor(Qt::ArrowCursor);
    // The field only displays the agent's answer, so it takes no focus and shows the plain arrow
    // instead of the text cursor.
    lineEditIPAddress->setFocusPolicy(Qt::NoFocus);
    lineEditIPAddress->setAlignment(Qt::AlignCenter);
    lineEditIPAddress->setReadOnly(true);
    ipRow->addWidget(lineEditIPAddress);
    pushButtonDispIPSetting = new QPushButton(tr("設定"), groupBoxIPAddressSet);
    pushButtonDispIPSetting->setObjectName(QStringLiteral("pushButtonDispIPSetting"));
    pushButtonDispIPSetting->setMinimumSize(75, 23);
    pushButtonDispIPSetting->setMaximumWidth(317);
    ipRow->addWidget(pushButtonDispIPSetting);
    outer->addWidget(groupBoxIPAddressSet);

    groupBoxFirmware1 = new QGroupBox(tr("PCからのファームウェア更新"), this);
    groupBoxFirmware1->setObjectName(QStringLiteral("groupBoxFirmware1"));
    groupBoxFirmware1->setFixedHeight(58);
    auto *fwRow = new QHBoxLayout(groupBoxFirmware1);
    fwRow->addStretch();
    pushButtonUpdate = new QPushButton(tr("PCからのファームウェア更新"), groupBoxFirmware1);
    pushButtonUpdate->setObjectName(QStringLiteral("pushButtonUpdate"));
    pushButtonUpdate->setMinimumSize(135, 23);
    QFont updateFont = pushButtonUpdate->font();
    updateFont.setPointSize(9);
    updateFont.setBold(false);
    pushButtonUpdate->setFont(updateFont);
    fwRow->addWidget(pushButtonUpdate);
    fwRow->addStretch();
    outer->addWidget(groupBoxFirmware1);

    groupConfig = new QGroupBox(tr("CONFIGのインポート/エクスポート"), this);
    groupConfig->setObjectName(QStringLiteral("groupConfig"));
    groupConfig->setMinimumWidth(337);
    groupConfig->setFixedHeight(60);
    auto *configRow = new QHBoxLayout(groupConfig);
    configRow->addStretch();
    pushButtonConfigApply = new QPushButton(tr("インポート"), groupConfig);
    pushButtonConfigApply->setObjectName(QStringLiteral("pushButtonConfigApply"));
    pushButtonConfigApply->setFixedHeight(23);
    configRow->addWidget(pushButtonConfigApply);
    pushButtonConfigSave = new QPushButton(tr("エクスポート"), groupConfig);
    pushButtonConfigSave->setObjectName(QStringLiteral("pushButtonConfigSave"));
    pushButtonConfigSave->setFixedHeight(23);
    configRow->addWidget(pushButtonConfigSave);
    configRow->addStretch();
    outer->addWidget(groupConfig);

    // The stretch takes up spare height, so the groups stay together at the top and the button box
    // at the bottom.
    outer->addStretch();
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(true);
    outer->addWidget(buttonBox);
    // Close has the reject role. The virtual call ends in this class's reject, which cancels open
    // reads before the dialog goes.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The IP button is missing here: the constructor connects it, and only when the IP group stays
    // visible.
    connect(pushButtonUpdate, &QPushButton::clicked, this, &SlaveSettingDialog::on_pushButtonUpdate_clicked);
    connect(pushButtonConfigSave, &QPushButton::clicked, this, &SlaveSettingDialog::on_pushButtonConfigSave_clicked);
    connect(pushButtonConfigApply, &QPushButton::clicked, this, &SlaveSettingDialog::on_pushButtonConfigApply_clicked);
    connect(pushButtonSetSwitchName, &QPushButton::clicked, this,
            &SlaveSettingDialog::on_pushButtonSetSwitchName_clicked);

    setTabOrder(checkBoxSnapshotUse, lineEdit_ModelLabel);
    setTabOrder(lineEdit_ModelLabel, lineEdit_ModelComment);
    setTabOrder(lineEdit_ModelComment, pushButtonUpdate);
    setTabOrder(pushButtonUpdate, lineEditIPAddress);
    setTabOrder(lineEditIPAddress, pushButtonDispIPSetting);
}

// Shrinks the dialog by the group's height and fixes it there. With a dialog 414 high and a group
// of 58 the result is 356, and a second group of 58 brings it to 298. Call it once per group, as a
// repeated call would take the height off again.
void SlaveSettingDialog::HideGroup(QGroupBox *group)
{
    const int height = this->height() - group->height();
    group->hide();
    // The minimum comes down before the maximum, so at no point does the minimum lie above the
    // maximum.
    setMinimumHeight(height);
    setMaximumHeight(height);
    resize(width(), height);
}

// Asks the agent for its address without blocking the dialog; IpAddrAnswered shows the result.
// `store` travels with the request and decides whether the answer is also written to the host's
// data.
void SlaveSettingDialog::lineEditIPAddress_SetIpAddr(bool store)
{
    lineEditIPAddress->setAlignment(Qt::AlignCenter);
    lineEditIPAddress->setReadOnly(true);
    IQvzNetworkController *facade = &m_facade;
    const QByteArray target = m_mac;
    // Written by the worker, read here once its answer has arrived.
    const auto read = std::make_shared<std::string>();
    // Both callbacks share ownership of the string, so the worker still has somewhere to write if
    // the dialog has dropped the request meanwhile. The worker's callback captures no part of the
    // dialog.
    m_requests.Send(
        [facade, target, read] {
            const CQvzUserRequest user; // the dialog waits for it: before the monitor's polls
            return facade->GetIPAddress(reinterpret_cast<const unsigned char *>(target.constData()), read.get());
        },
        [this, store, read](quint32 rc) { IpAddrAnswered(store, rc, QString::fromStdString(*read)); });
}

void SlaveSettingDialog::IpAddrAnswered(bool store, quint32 rc, const QString &address)
{
    const bool known = rc == 0;
    lineEditIPAddress->setText(!known || address == QLatin1String("0.0.0.0") ? QStringLiteral("----") : address);
    // A failed read keeps the address the registry knows: an agent that did not
    // answer has not lost its address.
    if (store && known) {
        // Stored before the two signals go out, so a receiver that looks the address up finds the
        // new one.
        m_host.SetModelDataIpAddr(m_mac, address);
        m_host.EmitDetailDevInfoUpdate();
        m_host.EmitIpAddrSettingChange(m_mac, address);
    }
}

bool SlaveSettingDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Consuming the key keeps it from the dialog, where Escape means reject. With the focus on any
    // other widget Escape still closes the dialog.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Escape in a field puts back what is stored, and does not close the dialog.
        if (watched == lineEdit_ModelLabel) {
            lineEdit_ModelLabel->setText(m_host.ModelLabel(m_mac));
            return true;
        }
        if (watched == lineEdit_ModelComment) {
            lineEdit_ModelComment->setText(m_host.ModelComment(m_mac));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SlaveSettingDialog::on_lineEdit_ModelLabel_changed()
{
    // The label stays as typed (in the field and in memory); a file that did not take
    // it says why, over this dialog while it is open.
    m_host.ChangeModelLabel(m_mac, lineEdit_ModelLabel->text(), QvzLabelSaveBox(this, windowTitle()));
    // Rebuilt after the label was changed, because the tree label is asked for again and has to
    // reflect the new text.
    setWindowTitle(QStringLiteral("%1-[%2]").arg(m_formTitle, m_host.TreeLabel(m_mac)));
    // The label is shown in several views, so each of them is told to refresh; a changed comment
    // below needs fewer of these calls.
    m_host.EmitDetailDevInfoUpdate();
    m_host.EmitNetworkStateUpdate();
    m_host.EmitNotifyMessageDispRequest();
    m_host.EmitHistoryMessageDispRequest();
}

// Works like the label's slot, but leaves the title alone and passes no box for a failed save.
void SlaveSettingDialog::on_lineEdit_ModelComment_changed()
{
    m_host.ChangeModelComment(m_mac, lineEdit_ModelComment->text());
    m_host.EmitDetailDevInfoUpdate();
    m_host.EmitHistoryMessageDispRequest();
}

void SlaveSettingDialog::on_pushButtonIPSetting_clicked()
{
    // The button stays off until the agent answered: a second click would ask again.
    if (!pushButtonDispIPSetting->isEnabled())
        return;
    // Switched on again in two places: by the answer callback, whatever the result, and by reject
    // when the read is cancelled.
    pushButtonDispIPSetting->setEnabled(false);
    // Holds the four values of one answer together, so that a single shared pointer carries them
    // from the worker to the callback.
    struct StSetting {
        std::string address;
        std::string mask;
        bool dhcp = false;
        int vlanNumber = 0;
    };
    IQvzNetworkController *facade = &m_facade;
    const QByteArray target = m_mac;
    // Written by the worker, read here once its answer has arrived.
    const auto read = std::make_shared<StSetting>();
    // Reading comes first and the editing dialog opens from the answer, so the user edits the
    // agent's present setting and not the address shown in the field.
    m_requests.Send(
        [facade, target, read] {
            const CQvzUserRequest user; // the user waits for it: before the monitor's polls
            return facade->GetIPAddressSetting(reinterpret_cast<const unsigned char *>(target.constData()),
                                               &read->address, &read->mask, &read->dhcp, &read->vlanNumber);
        },
        [this, read](quint32 rc) {
            // Done before the result is looked at, so the failure path leaves the button usable
            // for another try.
            pushButtonDispIPSetting->setEnabled(true);
            // A setting that was not read is not offered for editing: the dialog would
            // show empty fields and a fixed address the agent may not have, and OK would
            // write them.
            if (rc != 0) {
                qCDebug(lcAgentDialogs, "[ERR][%s][%d] GetIPAddressSetting failed (code:0x%08X)",
                        "on_pushButtonIPSetting_clicked", __LINE__, rc);
                QvzUserDialogs().ShowMessageBox(this, QMessageBox::Warning, tr("警告"),
                                                tr("IPアドレス設定の取得に失敗しました。"), QMessageBox::Ok);
                return;
            }
            // The VLAN number is read along with the address only to be passed on: the dialog
            // sends it back with the new setting.
            QPointer<ipaddrsetdialog> dialog =
                new ipaddrsetdialog(RawMac(), read->dhcp, QString::fromStdString(read->address),
                                    QString::fromStdString(read->mask), read->vlanNumber, m_host, m_facade, this);
            // Takes the question mark button out of the title bar. setWindowFlags hides a widget
            // that is showing, so it has to come before Exec.
            dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
            QvzUserDialogs().Exec(dialog);
            delete dialog.data();
            // Read again however the dialog ended, since even a cancelled change may have reached
            // the agent. This time the answer is stored and announced.
            lineEditIPAddress_SetIpAddr(true);
        });
}

void SlaveSettingDialog::reject()
{
    // Close and Escape end the dialog's reads of the agent at once (its address, the
    // address setting behind the IP button): they send nothing more, their answers are
    // not shown, and the IP setting's dialog does not open after the settings closed.
    if (m_requests.Pending() > 0) {
        m_requests.Cancel();
        // The callback that would switch the button on does not run after Cancel. Without this
        // line a dialog shown again would have a dead IP button.
        pushButtonDispIPSetting->setEnabled(true);
    }
    QDialog::reject();
}

void SlaveSettingDialog::on_pushButtonUpdate_clicked()
{
    // The member is set before Exec, because UpdateStatusFW finds the open dialog through it while
    // the update runs.
    m_fwDialog = new firmupdatedialog(RawMac(), m_host, m_facade, this);
    m_fwDialog->setWindowFlags(m_fwDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QvzUserDialogs().Exec(m_fwDialog);
    // The dialog lives for one run only, so the next click starts with a fresh one.
    delete m_fwDialog.data();
    m_fwDialog = nullptr;
}

// Opens the firmware dialog for the given agent over the given parent, not over this dialog.
// Unlike the button's slot it keeps the dialog after Exec, and the destructor deletes it if its
// parent has not done so.
void SlaveSettingDialog::on_pushButtonUpdate_clicked_JXQ4700(QPointer<QWidget> parent, QByteArray macAddr)
{
    // The address and the parent count only when a dialog is created; one that still exists is
    // shown again as it was made.
    if (!m_fwDialog) {
        const QByteArray mac = QvzAgentMac(macAddr);
        m_fwDialog = new firmupdatedialog(reinterpret_cast<const unsigned char *>(mac.constData()), m_host, m_facade,
                                          parent.data());
    }
    m_fwDialog->setWindowFlags(m_fwDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QvzUserDialogs().Exec(m_fwDialog);
}

// Passes the transferred size on to the firmware dialog. A report that comes while none exists is
// dropped.
void SlaveSettingDialog::UpdateStatusFW(int TransferredFWSize)
{
    if (m_fwDialog)
        m_fwDialog->UpdateStatusFW(TransferredFWSize);
}

void SlaveSettingDialog::on_pushButtonSetSwitchName_clicked()
{
    // The host runs the name dialog and returns the text to show; this class sends nothing to the
    // agent for it.
    lineEditSwitchName->setText(m_host.RunSystemNameDialog(this, m_mac));
}

void SlaveSettingDialog::on_pushButtonConfigSave_clicked()
{
    // The export runs outside this class with the dialog as its parent argument; no result is
    // taken back, so nothing here needs updating.
    ConfigSaveClicked(this, m_mac, m_host, m_facade);
}

void SlaveSettingDialog::on_pushButtonConfigApply_clicked()
{
    // The counterpart for the import, called with the same four arguments.
    ConfigApplyClicked(this, m_mac, m_host, m_facade);
}
