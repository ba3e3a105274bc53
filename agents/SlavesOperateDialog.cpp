/*
 * Fits the shared run dialog to the CONFIG export: the constructor sets the texts and the log file
 * name and then starts the run. The base class works through the three overrides, which supply the
 * export's message texts, its log lines and a worker for an agent.
 */
#include "SlavesOperateDialog.h"

#include "ConfigTransferThreads.h"

#include "common/CStringResorceCommon.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>

SlavesOperateDialog::SlavesOperateDialog(const QList<_SlavesOperate> &operations, IQvzBatchConfigHost &host,
                                         QWidget *parent)
    : CConfigRunDialog({EXECUTION_TYPE_CONFIG_EXPORT, 2, 5, false, true}, host, parent)
{
    setObjectName(QStringLiteral("SlavesOperateDialog"));
    setWindowTitle(tr("CONFIGのエクスポート"));
    label_titile->setText(tr("CONFIGのエクスポート"));
    label_doing->setText(tr("N台中M台目をエクスポート中です…（残りN-M台）"));
    FailedLabel_Text->setText(tr("実行結果に「失敗」と表示されているエージェントは、CONFIGのエクスポートに失敗しています。 \n"
                                 "機器の設定状態やエージェントとの接続性等を確認してください。"));
    pushButtonSaveCsv->setText(tr("実行結果をファイルに出力"));
    pushButtonCancel->setText(tr("中断"));
    pushButtonOK->setText(tr("OK"));
    logFileName = tr("cfg_export_%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    // Comes last, once the texts and log file name are set. It must be called from this class's
    // constructor: during the base constructor, virtual calls would not yet reach the overrides
    // below.
    StartRun(operations, QStringLiteral("SlavesOperateDialog"));
}

QString SlavesOperateDialog::Message(int key, const QStringList &args) const
{
    const QVariant value = QVariant::fromValue(static_cast<eConfigExportMessageType>(key));
    // The cast gives the variant the export's enum type instead of a plain int. QList's value()
    // returns an empty string past the end, so a caller may pass fewer than three arguments.
    return CStringResorceCommon::getMsgString(value, args.value(0), args.value(1), args.value(2));
}

QString SlavesOperateDialog::LogMessage(int kind, const _ConfigOperateDispInfo &row) const
{
    const QString name = QvzConfigDeviceName(row);
    const QVariant value = QVariant::fromValue(static_cast<eConfigExportLogMessageType>(kind));
    switch (kind) {
    case CFG_EXPORT_LOG_START:
    case CFG_EXPORT_LOG_ABORTED:
        return CStringResorceCommon::getMsgString(value, name);
    case CFG_EXPORT_LOG_DONE:
        return CStringResorceCommon::getMsgString(value, name, row.filePath);
    case CFG_EXPORT_LOG_FAILED:
        return CStringResorceCommon::getMsgString(value, name, QvzConfigFailureReason(row));
    default:
        // A kind without an export text gives an empty string.
        return QString();
    }
}

CConfigTransferThread *SlavesOperateDialog::CreateWorker(const _SlavesOperate &agent)
{
    return new CSlavesOperateThread(this, agent, m_host);
}
