/*
 * Supplies the import side of a batch run: the window texts, the log lines, the worker for an
 * agent and the record kept after a completed row, while the base class runs the sequence. Replies
 * arrive from the transfer's thread as a signal and move the bar in UpdateProgress, scaled by a
 * maximum held in an atomic.
 */
#include "SlavesConfigApplyDialog.h"

#include "ConfigTransferThreads.h"
#include "IQvzBatchConfigHost.h"

#include "common/CStringResorceCommon.h"

#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

SlavesConfigApplyDialog::SlavesConfigApplyDialog(const QList<_SlavesOperate> &agents, IQvzBatchConfigHost &host,
                                                 QWidget *parent)
    : CConfigRunDialog({EXECUTION_TYPE_CONFIG_IMPORT, 1, 4, true, false}, host, parent)
{
    setObjectName(QStringLiteral("SlavesConfigApplyDialog"));
    setWindowTitle(tr("CONFIGのインポート"));
    label_titile->setText(tr("CONFIGのインポート"));
    label_doing->setText(tr("N台中M台目をインポート中です…（残りN-M台）"));
    FailedLabel_Text->setText(tr("実行結果に「失敗」と表示されているエージェントは、CONFIGのインポートに失敗しています。\n"
                                 "インポートに使用したファイルやエージェントとの接続性等を確認してください。"));
    pushButtonSaveCsv->setText(tr("実行結果をファイルに出力"));
    pushButtonCancel->setText(tr("中断"));
    pushButtonOK->setText(tr("OK"));
    logFileName = tr("cfg_import_%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    connect(this, &SlavesConfigApplyDialog::UpdateProgressSignal, this, &SlavesConfigApplyDialog::UpdateProgress);
    // Comes last, so that the texts, the log file name and the progress connection are in place
    // before the run begins.
    StartRun(agents, QStringLiteral("SlavesConfigApplyDialog"));
}

SlavesConfigApplyDialog::~SlavesConfigApplyDialog()
{
    disconnect(this, &SlavesConfigApplyDialog::UpdateProgressSignal, this, &SlavesConfigApplyDialog::UpdateProgress);
}

void SlavesConfigApplyDialog::UpdateProgress(qint32 count)
{
    // A count still queued when the run ends must not move the bar.
    if (IsFinished())
        return;
    // A failed transfer takes the bar to the end of this agent's share: with doneCount 2, to
    // boundary 3.
    if (count == -1) {
        MoveToAgentBoundary(doneCount + 1);
        return;
    }
    progressBar->setValue(
            m_replyProgress.Advance(progressBar->value(), count, m_maxReplyCount.load(), doneCount, totalCount));
}

QString SlavesConfigApplyDialog::Message(int key, const QStringList &args) const
{
    const QVariant value = QVariant::fromValue(static_cast<eConfigImportMessageType>(key));
    // args.value gives an empty string past the end of the list, so a message may come with fewer
    // than three arguments.
    return CStringResorceCommon::getMsgString(value, args.value(0), args.value(1), args.value(2));
}

QString SlavesConfigApplyDialog::LogMessage(int kind, const _ConfigOperateDispInfo &row) const
{
    const QString name = QvzConfigDeviceName(row);
    const QVariant value = QVariant::fromValue(static_cast<eConfigImportLogMessageType>(kind));
    switch (kind) {
    case CFG_IMPORT_LOG_START:
        return CStringResorceCommon::getMsgString(value, name, row.filePath);
    case CFG_IMPORT_LOG_DONE:
    case CFG_IMPORT_LOG_ABORTED:
        return CStringResorceCommon::getMsgString(value, name);
    case CFG_IMPORT_LOG_FAILED:
        return CStringResorceCommon::getMsgString(value, name, QvzConfigFailureReason(row.result));
    default:
        return QString();
    }
}

CConfigTransferThread *SlavesConfigApplyDialog::CreateWorker(const _SlavesOperate &agent)
{
    // The previous agent's maximum must not scale the replies of the next one; the new transfer
    // reports its own through SetMaxReplyCount.
    m_maxReplyCount.store(0);
    return new CConfigApplyThread(this, agent, m_host);
}

void SlavesConfigApplyDialog::RowCompleted(const _ConfigOperateDispInfo &row)
{
    m_host.ChangeConfigApplyInfo(row.macAddress, QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")),
                                 row.filePath);
}
