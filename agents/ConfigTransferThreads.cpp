#include "ConfigTransferThreads.h"

#include "AgentDialogShared.h"
#include "IQvzBatchConfigHost.h"

#include "common/QvzCancelScope.h"
#include "common/QvzUserFile.h"
#include "facade/IQvzNetworkController.h"

#include <QFile>
#include <QFileInfo>

#define QVZ_HERE QLatin1String(Q_FUNC_INFO)

namespace {

StQvzRetWithSwitchResult ProgramError(_eGeneralError error, _eSwitchResult switchResult = SWITCH_RESULT_NONE)
{
    StQvzRetWithSwitchResult result;
    result.eQvzRet = QVZ_ERR_GENERAL;
    result.eSwitchResult = switchResult;
    result.eGeneralError = error;
    return result;
}

const unsigned char *Raw(const QByteArray &mac)
{
    return reinterpret_cast<const unsigned char *>(mac.constData());
}

} // namespace

_eGeneralError QvzReadConfigFile(const QString &path, QByteArray *data)
{
    data->clear();
    QFile file;
    // Only a regular file: a FIFO or a device would hold the worker for ever.
    const EQvzUserFileRead opened = QvzUserFile(path, kQvzAgentFileMax).open(file);
    if (opened == EQvzUserFileRead::kAbsent || opened == EQvzUserFileRead::kUnreadable) {
        qCWarning(lcAgentDialogs).noquote() << QStringLiteral("%1:L%2: CONFIGファイル読み込みに失敗").arg(QVZ_HERE).arg(__LINE__);
        return GENERAL_ERROR_3;
    }
    // An empty file, and one larger than the transfer can hold, are refused before a
    // byte of them is read, each with its own reason.
    const qint64 size = opened == EQvzUserFileRead::kTooLarge ? QFileInfo(path).size() : file.size();
    if (size == 0) {
        qCWarning(lcAgentDialogs).noquote() << QStringLiteral("%1:L%2: CONFIGインポート失敗").arg(QVZ_HERE).arg(__LINE__);
        return GENERAL_ERROR_5;
    }
    if (opened == EQvzUserFileRead::kTooLarge) {
        qCWarning(lcAgentDialogs).noquote()
            << QStringLiteral("%1:L%2: CONFIGインポート失敗 (size=%3)").arg(QVZ_HERE).arg(__LINE__).arg(size);
        return GENERAL_ERROR_FILE_TOO_LARGE;
    }
    *data = file.read(size);
    if (data->size() != size) {
        data->clear();
        qCWarning(lcAgentDialogs).noquote() << QStringLiteral("%1:L%2: CONFIGファイル読み込みに失敗").arg(QVZ_HERE).arg(__LINE__);
        return GENERAL_ERROR_3;
    }
    return GENERAL_ERROR_NONE;
}

CConfigTransferThread::CConfigTransferThread(QObject *parent, const _SlavesOperate &agent, IQvzBatchConfigHost &host)
    : CQvzWorkerThread(parent), m_host(host), macAddress(agent.macAddress), filePath(agent.filePath),
      fileRevision(agent.fileRevision)
{
    m_host.AgentBatchState().ClearSlavesOperateResult();
}

int CConfigTransferThread::StartRequest()
{
    Restart();
    return 0;
}

void CConfigTransferThread::run()
{
    const CQvzUserRequest user; // the user waits for the batch: before the monitor's polls
    if (IsStopRequested())
        return;
    // The user's abort is the stop request: from then on the transfer under way sends
    // nothing more but its abort.
    const CQvzCancelScope cancel(StopFlag());
    // A MAC of another length than six names no agent: nothing is sent anywhere.
    const StQvzRetWithSwitchResult result = macAddress.size() == 6 ? Transfer(macAddress, filePath)
                                                                     : ProgramError(GENERAL_ERROR_2);
    m_host.AgentBatchState().SetSlavesOperateResult(macAddress, result, m_saveRefusal);
    emit FinUpdate();
    m_stop.store(true);
}

CSlavesOperateThread::CSlavesOperateThread(QObject *parent, const _SlavesOperate &agent, IQvzBatchConfigHost &host)
    : CConfigTransferThread(parent, agent, host)
{
}

StQvzRetWithSwitchResult CSlavesOperateThread::ConfigSave(QByteArray mac, QString path)
{
    IQvzNetworkController *facade = m_host.BatchFacade();
    if (path.isEmpty())
        return ProgramError(GENERAL_ERROR_2);
    if (!facade || mac.size() != 6) {
        StQvzRetWithSwitchResult failed;
        failed.eQvzRet = QVZ_ERR_GENERAL;
        return failed;
    }
    QByteArray data;
    const StQvzRetWithSwitchResult got = facade->GetConfigFile(Raw(mac), &data);
    if (got.eQvzRet != QVZ_SUCCESS) {
        qCWarning(lcAgentDialogs, "[ERR][%s][%d] getConfigFile Failed. (code:0x%08X)", "ConfigSave", __LINE__,
                  static_cast<unsigned>(got.eQvzRet));
        return got;
    }
    // Never more than the CONFIG readers take back (kQvzAgentFileMax).
    const StQvzSaveResult saved = QvzUserFile(path, kQvzAgentFileMax).saveWhole(data);
    if (!saved) {
        qCWarning(lcAgentDialogs, "[ERR][%s][%d] Unable to open file. ", "ConfigSave", __LINE__);
        // The row and the log say why, as the single export's box does.
        m_saveRefusal = saved.userText();
        return ProgramError(GENERAL_ERROR_4, got.eSwitchResult);
    }
    StQvzRetWithSwitchResult done;
    done.eSwitchResult = got.eSwitchResult;
    return done;
}

CConfigApplyThread::CConfigApplyThread(QObject *parent, const _SlavesOperate &agent, IQvzBatchConfigHost &host)
    : CConfigTransferThread(parent, agent, host)
{
}

StQvzRetWithSwitchResult CConfigApplyThread::ConfigApply(QByteArray mac, QString path)
{
    IQvzNetworkController *facade = m_host.BatchFacade();
    if (path.isEmpty())
        return ProgramError(GENERAL_ERROR_2);
    QByteArray data;
    const _eGeneralError read = QvzReadConfigFile(path, &data);
    if (read != GENERAL_ERROR_NONE)
        return ProgramError(read);
    if (!facade || mac.size() != 6) {
        StQvzRetWithSwitchResult failed;
        failed.eQvzRet = QVZ_ERR_GENERAL;
        return failed;
    }
    const StQvzRetWithSwitchResult sent = facade->SetConfigFile(Raw(mac), Raw(data), data.size());
    if (sent.eQvzRet != QVZ_SUCCESS)
        qCWarning(lcAgentDialogs, "[ERR][%s][%d] SetConfigFile Failed. (code:0x%08X)", "ConfigApply", __LINE__,
                  static_cast<unsigned>(sent.eQvzRet));
    return sent;
}
