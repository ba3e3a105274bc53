// The main window's share of the per-agent dialogs and the batch launch: the names
// it keeps for them and its answers to what they ask (agents/), one line each.

#include "QVZmonitor.h"

#include "catalog/CModelDataInfo.h"
#include "catalog/CModelDetailInfo.h"
#include "catalog/QvzTransferJudge.h"
#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "network/CSnapshot.h"
#include "tools/CSSysNameSettingDialog.h"
#include "views/QvzSaveResultBox.h"
// The batch CONFIG transfer's step-1 dialogs
#include "agents/ConfigApplySelFileDialog.h"
#include "agents/ConfigSaveSelDirDialog.h"

// ---- Dialogs and launch ----

SlaveSettingDialog *QVZmonitor::NewSlaveSettingDialog(const QByteArray &mac, EModelNameType index, bool snapshotUse)
{
    return new SlaveSettingDialog(mac, index, snapshotUse, *this, *AgentFacade(), this);
}

IQvzNetworkController *QVZmonitor::AgentFacade()
{
    return m_options.agentFacade ? m_options.agentFacade : m_networkController;
}

void QVZmonitor::on_pushButton_FwUp() { m_batchLaunch->Launch(EQvzBatchKind::FirmwareUpdate); }
void QVZmonitor::on_pushButton_Config_Apply() { m_batchLaunch->Launch(EQvzBatchKind::ConfigApply); }
void QVZmonitor::on_pushButton_Config_Save() { m_batchLaunch->Launch(EQvzBatchKind::ConfigSave); }

// ---- The transfer's progress (on the transfer's thread: no widget here) ----

void QVZmonitor::SetFwMaxReplyCount(int count) { if (m_batchLaunch) m_batchLaunch->SetFwMaxReplyCount(count); }
void QVZmonitor::SetFwReplyCount(int count, const quint8 *mac) { if (m_batchLaunch) m_batchLaunch->SetFwReplyCount(count, mac); }
void QVZmonitor::SetConfigMaxReplyCount(int count) { if (m_batchLaunch) m_batchLaunch->SetConfigMaxReplyCount(count); }
void QVZmonitor::SetConfigReplyCount(int count) { if (m_batchLaunch) m_batchLaunch->SetConfigReplyCount(count); }
bool QVZmonitor::NotifyStatusFWUpdate(int transferredSize) { return m_batchLaunch && m_batchLaunch->NotifyStatusFWUpdate(transferredSize); }

// ---- IQvzAgentDialogsHost ----

QString QVZmonitor::TreeLabel(const QByteArray &mac) { return m_pModelInfo ? m_pModelInfo->GetTreeLabel(mac) : QString(); }
QString QVZmonitor::FirmwareRevision(const QByteArray &mac)
{
    CModelDetailInfo detail;
    if (m_pModelInfo)
        m_pModelInfo->GetModelDetailInfo(mac, detail);
    return detail.GetFirmwareRevision();
}
QString QVZmonitor::SystemName(const QByteArray &mac)
{
    CModelDataInfo data;
    if (m_pModelInfo)
        m_pModelInfo->GetModelDataInfo(mac, data);
    return data.GetSysName();
}
EModelNameType QVZmonitor::ModelNameType(const QByteArray &mac) { return static_cast<EModelNameType>(m_pModelInfo ? m_pModelInfo->GetModelNameType(mac) : 0); }
int QVZmonitor::JudgeBulkTransfer(const QString &revision, const QByteArray &mac) { return QVZCMN_JdgBulkTran(revision, mac, m_pModelInfo); }
QString QVZmonitor::ModelLabel(const QByteArray &mac) { return m_pModelInfo ? m_pModelInfo->GetModelLabel(mac) : QString(); }
void QVZmonitor::ChangeModelLabel(const QByteArray &mac, const QString &label, const StLabelSaveTell &tell) { if (m_pModelInfo) m_pModelInfo->ChangeModelLabel(mac, label, tell); }
QString QVZmonitor::ModelComment(const QByteArray &mac)
{
    CModelCommentInfo comment;
    if (m_pSnapshot)
        m_pSnapshot->GetModelCommentInfo(mac, comment);
    return comment.GetModelComment();
}
void QVZmonitor::ChangeModelComment(const QByteArray &mac, const QString &comment)
{
    if (!m_pSnapshot)
        return;
    // The comment stays in memory, shown and written by the next save that succeeds; a
    // file that did not take it says why when the save's outcome is back.
    m_pSnapshot->ChangeModelComment(mac, comment, this, [this](const StQvzSaveResult &saved) {
        QvzShowSaveResult(this, QCoreApplication::translate("QMainWindow", "警告"), saved);
    });
}
void QVZmonitor::SetModelDataIpAddr(const QByteArray &mac, const QString &ip) { if (m_pModelInfo) m_pModelInfo->SetModelDataIpAddr(mac, ip); }
void QVZmonitor::UpdateRequestModelDetailInfo() { if (m_pModelInfo) m_pModelInfo->UpdateRequestModelDetailInfo(); }
void QVZmonitor::ChangeConfigApplyInfo(const QByteArray &mac, const QString &time, const QString &file)
{
    if (!m_pModelInfo)
        return;
    // The stamp follows the CONFIG the user applied; it is no edit of the user's own, so
    // a file that did not take it is logged, not shown.
    StLabelSaveTell tell;
    tell.context = this;
    tell.done = [mac, time, file](const StQvzSaveResult &result) {
        if (!result.saved())
            qCWarning(lcApp).noquote() << "the CONFIG" << file << "applied to" << QVZCMN_ConvertMACAddress4Display(mac)
                                       << "at" << time << "is not recorded in the label file:" << result.userText();
    };
    m_pModelInfo->ChangeConfigApplyInfo(mac, {mac, time, file}, tell);
}
void QVZmonitor::EmitDetailDevInfoUpdate() { emit NotifyDetailDevInfoUpdate(); }
void QVZmonitor::EmitNetworkStateUpdate() { emit NotifyNetworkStateUpdate(); }
void QVZmonitor::EmitNotifyMessageDispRequest() { emit NotifyNotifyMessageDispRequest(); }
void QVZmonitor::EmitHistoryMessageDispRequest() { emit NotifyHistoryMessageDispRequest(); }
void QVZmonitor::EmitIpAddrSettingChange(const QByteArray &mac, const QString &ip) { emit NotifyIpAddrSettingChange(mac, ip); }
// The tools' system-name dialog, run modally over `parent`; the name it confirmed.
QString QVZmonitor::RunSystemNameDialog(QWidget *parent, const QByteArray &mac)
{
    CSSysNameSettingDialog dialog(*AgentFacade(), mac, m_pModelInfo, parent);
    connect(&dialog, &CSSysNameSettingDialog::NotifyDetailDevInfoUpdate, this, &QVZmonitor::NotifyDetailDevInfoUpdate);
    connect(&dialog, &CSSysNameSettingDialog::NotifyHistoryMessageDispRequest, this,
            &QVZmonitor::NotifyHistoryMessageDispRequest);
    m_dialogs->Exec(&dialog);
    return dialog.GetSysName();
}

// ---- IQvzBatchLaunchHost ----

// The marked agents of the agent list's copy, in its (route) order.
QList<QByteArray> QVZmonitor::CheckedAgentMacs(int tabKind)
{
    QList<_SlavesInfo> list;
    GetSlavesInfoList(QStringLiteral("CheckedAgentMacs"), __LINE__, &list);
    QList<QByteArray> macs;
    for (const _SlavesInfo &info : qAsConst(list)) {
        if ((tabKind == SLAVES_TAB_FWUP && info.fwupCheck) || (tabKind == SLAVES_TAB_CONFIG && info.configCheck))
            macs.append(info.mac);
    }
    return macs;
}
QWidget *QVZmonitor::LaunchParent() { return this; }
QDialog *QVZmonitor::CreateBatchDialog(EQvzBatchKind kind, const QList<QByteArray> &macs, QWidget *parent)
{
    switch (kind) {
    case EQvzBatchKind::FirmwareUpdate: return new FwSelFileDialog(macs, *this, parent);
    case EQvzBatchKind::ConfigApply: return new ConfigApplySelFileDialog(macs, static_cast<IQvzBatchConfigHost &>(*this), parent);
    case EQvzBatchKind::ConfigSave: return new ConfigSaveSelDirDialog(macs, static_cast<IQvzBatchConfigHost &>(*this), parent);
    }
    return nullptr;
}
SlaveSettingDialog *QVZmonitor::CurrentSettingDialog() { return m_pSlaveSettingDialog; }

// ---- IQvzBatchFwHost ----

// The batch firmware worker's thread: the registry locks its records.
void QVZmonitor::SetFirmwareRevision(const QByteArray &mac, const QString &revision)
{
    CModelDetailInfo detail;
    if (!m_pModelInfo || m_pModelInfo->GetModelDetailInfo(mac, detail) != 0)
        return;
    detail.SetFirmwareRevision(revision);
    m_pModelInfo->SetModelDetailInfo(mac, detail);
}
