#include "FwupThread.h"

#include "common/QvzWindowWait.h"
#include "AgentDialogShared.h"
#include "FwHeaderCheck.h"
#include "IQvzBatchFwHost.h"

#include "common/CStringResorceCommon.h"
#include "common/QvzFileLimits.h"
#include "common/QvzCancelScope.h"
#include "common/QvzTiming.h"
#include "common/QvzUserFile.h"
#include "facade/IQvzNetworkController.h"

#include <QDebug>
#include <QFile>

#include <chrono>

namespace {

const unsigned char *Raw(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

// The revision field of GetFirmwareRevision: the text and its terminating zero.
constexpr int kRevisionBuffer = 65;

} // namespace

bool QvzFwupFinal(SLAVES_FWUPDATE_STATUS status)
{
    switch (status) {
    case SLAVES_FWUP_TRANSFERRED_NO_CHECK:
    case SLAVES_FWUP_FAILED:
    case SLAVES_FWUP_COMPLETED:
    case SLAVES_FWUP_NOT_EXECUTED:
    case SLAVES_FWUP_REVISION_MISMATCH:
    case SLAVES_FWUP_REVISION_UNREAD:
    case SLAVES_FWUP_FILE_REVISION_UNKNOWN:
        return true;
    default:
        return false;
    }
}

CFwupThread::CFwupThread(QObject *dialog, std::shared_ptr<FwupDispList> list, IQvzBatchFwHost &host)
    : CQvzWorkerThread(dialog), m_dialog(dialog), m_list(std::move(list)), m_host(host)
{
    qRegisterMetaType<SLAVES_FWUPDATE_STATUS>("SLAVES_FWUPDATE_STATUS");
    // The dialog's requests run on the GUI thread and only set flags.
    connect(m_dialog, SIGNAL(Signal_Start()), this, SLOT(Slot_Start()), Qt::DirectConnection);
    connect(m_dialog, SIGNAL(Signal_Stop()), this, SLOT(Slot_Stop()), Qt::DirectConnection);
    connect(m_dialog, SIGNAL(Signal_Pause()), this, SLOT(Slot_Pause()), Qt::DirectConnection);
    connect(m_dialog, SIGNAL(Signal_Resume()), this, SLOT(Slot_Resume()), Qt::DirectConnection);
    // The worker waits until the dialog has stored the status.
    connect(this, SIGNAL(Signal_ChangeStatus(QByteArray, SLAVES_FWUPDATE_STATUS)), m_dialog,
            SLOT(Slot_ChangeStatus(QByteArray, SLAVES_FWUPDATE_STATUS)), Qt::BlockingQueuedConnection);
    connect(this, SIGNAL(Signal_AbortComplete()), m_dialog, SLOT(Slot_AbortComplete()), Qt::DirectConnection);
}

CFwupThread::~CFwupThread()
{
    disconnect(this, nullptr, m_dialog, nullptr);
    disconnect(m_dialog, nullptr, this, nullptr);
}

void CFwupThread::Leave()
{
    {
        std::lock_guard<std::mutex> lock(m_sleepMutex);
        m_leave.store(true);
    }
    m_sleep.notify_all();
}

void CFwupThread::Slot_Start()
{
    Restart();
}

void CFwupThread::Slot_Stop()
{
    StopRequest();
}

void CFwupThread::Slot_Pause()
{
    if (isRunning())
        m_pauseRequested.store(true);
}

void CFwupThread::Slot_Resume()
{
    if (isRunning())
        m_pauseRequested.store(false);
}

bool CFwupThread::AnyIn(std::initializer_list<SLAVES_FWUPDATE_STATUS> statuses) const
{
    for (const _FwupDispInfo &agent : qAsConst(*m_list)) {
        for (SLAVES_FWUPDATE_STATUS status : statuses) {
            if (agent.status == status)
                return true;
        }
    }
    return false;
}

bool CFwupThread::CheckAllAbort() const
{
    return IsStopRequested()
        && !AnyIn({SLAVES_FWUP_WAIT, SLAVES_FWUP_TRANSFERRING, SLAVES_FWUP_CHECKING_REVISION});
}

bool CFwupThread::CheckDuringTransfer() const
{
    return !AnyIn({SLAVES_FWUP_TRANSFERRING});
}

bool CFwupThread::CheckFinish() const
{
    for (const _FwupDispInfo &agent : qAsConst(*m_list)) {
        if (!QvzFwupFinal(agent.status))
            return false;
    }
    return true;
}

void CFwupThread::Pause(int ms)
{
    QvzWindowWait::Note("firmware step pause", ms);
    std::unique_lock<std::mutex> lock(m_sleepMutex);
    m_sleep.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_leave.load(); });
}

void CFwupThread::run()
{
    const CQvzUserRequest user; // the user waits for the batch: before the monitor's polls
    QElapsedTimer timer;
    qint64 elapsed = 0;
    bool done = false;
    bool exit = false;
    const int count = m_list->size();

    while (!m_leave.load()) {
        if (IsStopRequested()) {
            // No transfer runs between passes: every agent still open is closed
            // now, so the run ends with a final status for each, whatever the
            // point of the pass the stop came at (also while held by a pause).
            for (int i = 0; i < count && !m_leave.load(); ++i) {
                SLAVES_FWUPDATE_STATUS status = m_list->at(i).status;
                CheckAbort(i, &status);
            }
            if (CheckAllAbort()) {
                if (!m_leave.load())
                    emit Signal_AbortComplete();
                return;
            }
        }
        if (m_pauseRequested.load()) {
            Pause(QvzTiming::Ms(QvzTiming::FwupPassPause));
            continue;
        }
        if (done)
            return;
        if (timer.isValid())
            elapsed = timer.elapsed();

        int pause = QvzTiming::Ms(QvzTiming::FwupPassPause);
        for (int i = 0; i < count && !m_leave.load(); ++i) {
            SLAVES_FWUPDATE_STATUS status = m_list->at(i).status;
            if (!CheckAbort(i, &status))
                continue;
            // One transfer at a time.
            if (AnyIn({SLAVES_FWUP_TRANSFERRING}))
                continue;
            bool goOn = true;
            while (goOn && !m_leave.load()) {
                switch (status) {
                case SLAVES_FWUP_WAIT:
                    goOn = CheckProceedProcess_BeforeTransfer(i, &status);
                    break;
                case SLAVES_FWUP_TRANSFERRING:
                    goOn = CheckProceedProcess_DuringTransfer(i, &status);
                    break;
                case SLAVES_FWUP_TRANSFERRED:
                    goOn = CheckProceedProcess_FinishTransfer(&status);
                    break;
                case SLAVES_FWUP_CHECKING_REVISION:
                    if (!timer.isValid())
                        timer.start();
                    if (!CheckProceedProcess_DuringConfirmRevision(i, &status, elapsed))
                        exit = true;
                    pause = QvzTiming::Ms(QvzTiming::FwupConfirmPause);
                    goOn = false;
                    break;
                case SLAVES_FWUP_SAME_REVISION:
                    CheckProceedProcess_NotExecFwup(i, &status);
                    goOn = false;
                    break;
                default:
                    goOn = false;
                    break;
                }
            }
        }
        if (CheckFinish())
            done = true;
        Pause(pause);
        if (exit)
            return;
    }
}

void CFwupThread::ChangeStatus(const QByteArray &mac, SLAVES_FWUPDATE_STATUS status, Iterator agent,
                               SLAVES_FWUPDATE_STATUS *current)
{
    // A leaving owner takes no more reports; the loop ends at its next look.
    if (!m_leave.load())
        emit Signal_ChangeStatus(mac, status);
    if (current)
        *current = m_list->at(agent).status;
}

bool CFwupThread::CheckAbort(Iterator agent, SLAVES_FWUPDATE_STATUS *current)
{
    if (!IsStopRequested())
        return true;
    const QByteArray mac = m_list->at(agent).macAddress;
    switch (*current) {
    case SLAVES_FWUP_WAIT:
        ChangeStatus(mac, SLAVES_FWUP_ABORTED, agent, current);
        break;
    // The image is on the switch; only its confirmation is given up.
    case SLAVES_FWUP_TRANSFERRED:
    case SLAVES_FWUP_CHECKING_REVISION:
        ChangeStatus(mac, SLAVES_FWUP_ABORTED_IN_CHECK, agent, current);
        break;
    // Nothing more comes that could hold its closing back.
    case SLAVES_FWUP_SAME_REVISION:
        CloseNotExecuted(agent, current);
        break;
    default:
        break;
    }
    return false;
}

bool CFwupThread::CheckProceedProcess_BeforeTransfer(Iterator agent, SLAVES_FWUPDATE_STATUS *current)
{
    const _FwupDispInfo &info = m_list->at(agent);
    if (QvzSameFwRevision(info.revisionBefore, info.fileRevision)) {
        ChangeStatus(info.macAddress, SLAVES_FWUP_SAME_REVISION, agent, current);
        return false;
    }
    ChangeStatus(info.macAddress, SLAVES_FWUP_TRANSFERRING, agent, current);
    return true;
}

bool CFwupThread::CheckProceedProcess_DuringTransfer(Iterator agent, SLAVES_FWUPDATE_STATUS *current)
{
    const QByteArray mac = m_list->at(agent).macAddress;
    bool goOn = false;
    if (!ExecFwUpdate(agent)) {
        // Cut short by the user's abort (the transfer's cancelled result): aborted, not
        // failed; the switch was told to drop what it had of the image.
        const bool cut = IsStopRequested() && m_list->at(agent).result.eGeneralError == GENERAL_ERROR_7;
        ChangeStatus(mac, cut ? SLAVES_FWUP_ABORTED : SLAVES_FWUP_FAILED, agent, current);
    } else if (m_needFwUpRevCompare.load()) {
        ChangeStatus(mac, SLAVES_FWUP_TRANSFERRED, agent, current);
        goOn = true;
    } else {
        ChangeStatus(mac, SLAVES_FWUP_TRANSFERRED_NO_CHECK, agent, current);
    }
    // A stop asked meanwhile leaves the outcome as it is: a transfer that ended before
    // it reports whether the image arrived.
    if (IsStopRequested())
        goOn = false;
    return goOn && !m_pauseRequested.load();
}

bool CFwupThread::CheckProceedProcess_FinishTransfer(SLAVES_FWUPDATE_STATUS *current)
{
    if (AnyIn({SLAVES_FWUP_WAIT, SLAVES_FWUP_TRANSFERRING}))
        return false;
    for (int i = 0; i < m_list->size() && !m_leave.load(); ++i) {
        if (m_list->at(i).status == SLAVES_FWUP_TRANSFERRED)
            ChangeStatus(m_list->at(i).macAddress, SLAVES_FWUP_CHECKING_REVISION, i, nullptr);
    }
    *current = SLAVES_FWUP_CHECKING_REVISION;
    return true;
}

bool CFwupThread::CheckProceedProcess_DuringConfirmRevision(Iterator agent, SLAVES_FWUPDATE_STATUS *current,
                                                            qint64 elapsed)
{
    const bool ok = ExecFwRevisionCheck(agent);
    const bool timedOut = elapsed > QvzTiming::Ms(QvzTiming::FwupConfirmLimit);
    const QByteArray mac = m_list->at(agent).macAddress;
    if (!ok) {
        if (timedOut)
            ChangeStatus(mac, SLAVES_FWUP_REVISION_UNREAD, agent, current);
        return !timedOut;
    }
    // A read that succeeds at the limit gives the agent its comparison result
    // alone: one final status per agent, so the run ends once. A stop asked during
    // the read does not throw the revision away: it is compared like any other,
    // and an agent still on its old one is closed by the stop at the next look.
    if (!timedOut && m_pauseRequested.load())
        return true;
    _FwupDispInfo &info = (*m_list)[agent];
    if (!timedOut && QvzSameFwRevision(info.revisionAfter, info.revisionBefore)) {
        // The agent has not restarted on the new image yet.
        info.revisionAfter = QStringLiteral("-");
        return true;
    }
    if (info.fileRevision == QvzFwBadFileText() || QvzUnknownFwRevision(info.fileRevision)) {
        ChangeStatus(mac, SLAVES_FWUP_FILE_REVISION_UNKNOWN, agent, current);
        return true;
    }
    ChangeStatus(mac,
                 QvzSameFwRevision(info.fileRevision, info.revisionAfter) ? SLAVES_FWUP_COMPLETED
                                                                         : SLAVES_FWUP_REVISION_MISMATCH,
                 agent, current);
    return !timedOut;
}

bool CFwupThread::CheckProceedProcess_NotExecFwup(Iterator agent, SLAVES_FWUPDATE_STATUS *current)
{
    if (AnyIn({SLAVES_FWUP_WAIT, SLAVES_FWUP_TRANSFERRING}))
        return false;
    CloseNotExecuted(agent, current);
    return true;
}

void CFwupThread::CloseNotExecuted(Iterator agent, SLAVES_FWUPDATE_STATUS *current)
{
    _FwupDispInfo &info = (*m_list)[agent];
    info.revisionAfter =
        CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_ALREADY_APPLIED), info.fileRevision);
    ChangeStatus(info.macAddress, SLAVES_FWUP_NOT_EXECUTED, agent, current);
}

bool CFwupThread::ExecFwUpdate(Iterator agent)
{
    _FwupDispInfo &info = (*m_list)[agent];
    if (info.filePath.isEmpty()) {
        info.result.eGeneralError = static_cast<_eGeneralError>(1);
        return false;
    }
    QFile file;
    // The file may have been replaced since it was chosen: a FIFO would hold the
    // batch in open() for ever, and the abort with it. As a file that cannot be opened.
    const EQvzUserFileRead opened = QvzUserFile(info.filePath, kMaxFirmwareFileBytes).open(file);
    if (opened == EQvzUserFileRead::kAbsent || opened == EQvzUserFileRead::kUnreadable) {
        info.result.eGeneralError = static_cast<_eGeneralError>(3);
        return false;
    }
    if (opened == EQvzUserFileRead::kTooLarge || file.size() < 1) {
        qCWarning(lcAgentDialogs, "[ERR][%s][%d] FW更新に失敗 (size %lld)", __func__, __LINE__,
                  static_cast<long long>(file.size()));
        info.result.eGeneralError = static_cast<_eGeneralError>(1);
        return false;
    }
    const QByteArray data = file.readAll();
    file.close();
    if (data.size() != file.size()) {
        info.result.eGeneralError = static_cast<_eGeneralError>(3);
        return false;
    }
    const int bulk = m_host.JudgeBulkTransfer(info.revisionBefore, info.macAddress);
    if (info.macAddress.size() != 6)
        return false;
    IQvzNetworkController *facade = m_host.BatchFacade();
    // The user's abort is this worker's stop: from then on the transfer sends nothing
    // more (not the block in flight again, not the next) but its abort.
    const CQvzCancelScope cancel(StopFlag());
    StQvzRetWithSwitchResult result;
    if (!facade) {
        result.eQvzRet = static_cast<EQvzRet>(-1);
    } else if (bulk == 1) {
        const EModelNameType type = m_host.ModelNameType(info.macAddress);
        const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
        if (!catalogue || !catalogue->isFirmwareConfigVisible(type))
            qCWarning(lcAgentDialogs, "[ERR][%s][%d] FW更新に失敗 (model %d offers no batch update)", __func__,
                      __LINE__, int(type));
        result = facade->ExecuteFwUpdate(Raw(info.macAddress), Raw(data), data.size());
    } else if (bulk == 0) {
        result = facade->SetBulkFile(Raw(info.macAddress), Raw(data), data.size(), 1);
    } else {
        result.eQvzRet = static_cast<EQvzRet>(-1);
    }
    info.result = result;
    return result.eQvzRet == 0 && result.eSwitchResult == 0 && result.eGeneralError == 0;
}

bool CFwupThread::ExecFwRevisionCheck(Iterator agent)
{
    _FwupDispInfo &info = (*m_list)[agent];
    if (info.fileRevision == QvzFwBadFileText() || QvzUnknownFwRevision(info.fileRevision)) {
        info.result.eQvzRet = QVZ_SUCCESS;
        return true;
    }
    IQvzNetworkController *facade = m_host.BatchFacade();
    char buffer[kRevisionBuffer] = {};
    if (!facade || facade->GetFirmwareRevision(Raw(info.macAddress), buffer, kRevisionBuffer, true) != 0)
        return false;
    buffer[kRevisionBuffer - 1] = '\0';
    info.result.eQvzRet = QVZ_SUCCESS;
    info.revisionAfter = QString::fromUtf8(buffer);
    m_host.SetFirmwareRevision(info.macAddress, info.revisionAfter);
    return true;
}
