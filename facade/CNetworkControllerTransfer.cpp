// Firmware and file transfers of the device-access facade: the firmware worker, the
// windowed bulk transfer and the access-point (CONFIG) file transfer.

#include "CNetworkController.h"

#include "common/QvzWindowWait.h"
#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzCancelScope.h"
#include "catalog/CModelDetailInfo.h"
#include "catalog/QvzTransferJudge.h"
#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "common/QvzTransfer.h"
#include "common/QvzWorkerThread.h"

#include <cstring>
#include <vector>

namespace {

// The firmware transfer on a worker thread of its own: it owns its copies, since the
// dialog that asked may close before the end. The transfer ends on the controller's
// cancel or the engine's end (each request is bounded), not on the worker's stop flag.
class CFwUpdateWorker : public CQvzWorkerThread
{
public:
    // The vectors arrive by value, so the copies are made on the caller's thread before the worker
    // starts. The controller and the cancel flag are only pointed to and must outlive run().
    CFwUpdateWorker(CNetworkController *controller, const std::atomic<bool> *cancel, std::vector<unsigned char> mac,
                    std::vector<unsigned char> image)
        : m_controller(controller), m_cancel(cancel), m_mac(std::move(mac)), m_image(std::move(image))
    {
    }

protected:
    void run() override
    {
        // The firmware dialog's user waits for the transfer: before the monitor's polls.
        const CQvzUserRequest user;
        // CancelUpdateFirmware's flag: once set, the engine sends nothing more of the
        // transfer (no block again, no next block) but its abort.
        const CQvzCancelScope scope(m_cancel);
        // The result is dropped here, since no caller is waiting for it; the outcome reaches the
        // GUI through the transfer report.
        CNetworkController::ExecuteFwUpdate(m_controller, m_mac.data(), m_image.data(),
                                            static_cast<int>(m_image.size()));
    }

private:
    CNetworkController *const m_controller;
    const std::atomic<bool> *const m_cancel;
    const std::vector<unsigned char> m_mac;
    const std::vector<unsigned char> m_image;
};

// Packs the three levels of an answer: the code of the request itself, the status the switch
// returned and the general error. The numbers are cast unchecked, so callers must pass values of
// the matching enums.
StQvzRetWithSwitchResult Result(quint32 code, int status, int general)
{
    StQvzRetWithSwitchResult r;
    r.eQvzRet = static_cast<EQvzRet>(code);
    r.eSwitchResult = static_cast<_eSwitchResult>(status);
    r.eGeneralError = static_cast<_eGeneralError>(general);
    return r;
}

// A file transfer ended by its user's cancel: nothing more of it went out, and the
// switch is told once to drop what it has (the one frame a cancel sends).
void AbortCancelledTransfer(CWinPcapController &engine, const unsigned char *mac)
{
    // A failed abort is not reported further, because the caller is already returning the
    // cancellation.
    if (engine.AbortRequest(mac) == 0)
        qCDebug(lcFacade, "[%s][%d] transfer cancelled; the switch was told to abort", __func__, __LINE__);
}

// A switch can answer in time and still refuse, which leaves the code at success; the data step
// may therefore start only when all three fields are clear.
bool Accepted(const StQvzRetWithSwitchResult &r)
{
    return r.eQvzRet == QVZ_SUCCESS && r.eSwitchResult == SWITCH_RESULT_NONE && r.eGeneralError == GENERAL_ERROR_NONE;
}

// Copies exactly WPC_MAC_LEN bytes, so the pointer must not be null and zeros inside the address
// do not cut it short.
QByteArray MacArray(const unsigned char *mac)
{
    return QByteArray(reinterpret_cast<const char *>(mac), WPC_MAC_LEN);
}

// Used when the setting is absent, not a number or outside the allowed range.
constexpr int kBulkWindowDefault = 100;
// Limits both what the setting may ask for and what the switch may answer in a bulk write.
constexpr int kBulkWindowMax = 100;
constexpr int kBulkBlockSize = WPC_BULK_BLOCK_MAX;
// Paired with a window of one block when the sizes the switch names cannot be used.
constexpr int kBulkFallbackBlockSize = 512;
// The init status by which the switch answers with sizes of its own instead of accepting ours.
constexpr int kBulkStatusProposal = 2;
constexpr int kBulkReadRetries = 5;
constexpr int kBulkFileTypeFirmware = 1;

} // namespace

// ---- Reports -------------------------------------------------------------------------

CNetworkController::CTransferReport::CTransferReport(const StNetworkControllerSeams &seams)
    : m_registry(seams.modelRegistry), m_replies(seams.fileDialogReplies)
{
}

// Like the other reports, this does nothing when its receiver is null, so a transfer runs the same
// with nobody listening.
void CNetworkController::CTransferReport::FwUpStatusUpdate(int progress, const StQvzRetWithSwitchResult &result,
                                                           bool noBatch)
{
    if (m_registry)
        m_registry->FwUpStatusUpdateRequest(progress, result, noBatch);
}

void CNetworkController::CTransferReport::SetFwMaxReplyCount(int count)
{
    if (m_replies)
        m_replies->SetFwMaxReplyCount(count);
}

void CNetworkController::CTransferReport::SetFwReplyCount(int count, const quint8 *mac)
{
    if (m_replies)
        m_replies->SetFwReplyCount(count, mac);
}

void CNetworkController::CTransferReport::SetConfigMaxReplyCount(int count)
{
    if (m_replies)
        m_replies->SetConfigMaxReplyCount(count);
}

void CNetworkController::CTransferReport::SetConfigReplyCount(int count)
{
    if (m_replies)
        m_replies->SetConfigReplyCount(count);
}

// Only text that is not a number falls back to the default here. The range is left to the callers,
// because writing and reading have different upper limits.
int CNetworkController::BulkWindowSetting() const
{
    if (!m_settings)
        return kBulkWindowDefault;
    bool ok = false;
    const int window = m_settings->GetSettingIniData(INI_KEY_FILETRANSFER_BUNDLESIZE).trimmed().toInt(&ok, 10);
    return ok ? window : kBulkWindowDefault;
}

// ---- Firmware ----------------------------------------------------------------------------

StQvzRetWithSwitchResult CNetworkController::UpdateFirmware(const unsigned char *mac, const unsigned char *image,
                                                            int length)
{
    // Checked before the arguments and before the old worker is retired, so a running transfer is
    // never disturbed by a second request.
    if (m_fwUpdateRunning.load())
        return Result(QVZ_ERR_GENERAL, 0, GENERAL_ERROR_9);
    if (!mac || !image || length <= 0)
        return Result(QVZ_ERR_PARAM, 0, 0);
    // The last transfer has ended (the flag is cleared as its last step): its thread is
    // at most returning. One that has not finished within the bound deletes itself when
    // it does; it no longer touches this controller.
    QvzRetireWorker(m_fwUpdateWorker, QvzTiming::Ms(QvzTiming::ThreadStopWait));
    // Set here as well as in the worker, so a second call right after this one is refused.
    m_fwUpdateRunning.store(true);
    // A cancel that came as the last transfer ended does not cancel this one.
    m_winPcapController.SetFwUpdateCancel(false);
    // The worker gets its own copies of address and image, so the caller may free both as soon as
    // this method returns.
    m_fwUpdateWorker = new CFwUpdateWorker(this, m_winPcapController.FwUpdateCancelFlag(),
                                           std::vector<unsigned char>(mac, mac + WPC_MAC_LEN),
                                           std::vector<unsigned char>(image, image + length));
    m_fwUpdateWorker->start();
    // Success means only that the worker was started; how the transfer went is known later from
    // the reports.
    return Result(0, 0, 0);
}

// Runs the whole transfer on the calling thread and returns its real result, unlike
// UpdateFirmware.
StQvzRetWithSwitchResult CNetworkController::ExecuteFwUpdate(const unsigned char *mac, const unsigned char *image,
                                                             int length)
{
    return ExecuteFwUpdate(this, mac, image, length);
}

// The path both the worker and the member overload take. It marks the model as updating, picks one
// of three protocols, runs it to its end and then clears the marks in a fixed order.
StQvzRetWithSwitchResult CNetworkController::ExecuteFwUpdate(void *controller, const unsigned char *mac,
                                                             const unsigned char *image, int length)
{
    CNetworkController *self = static_cast<CNetworkController *>(controller);
    if (!self)
        return Result(QVZ_ERR_PARAM, 0, 0);
    // The running flag is cleared on this exit too; left set, it would make UpdateFirmware refuse
    // every later transfer.
    if (!mac) {
        self->m_fwUpdateRunning.store(false);
        return Result(QVZ_ERR_PARAM, 0, 0);
    }
    self->m_fwUpdateRunning.store(true);
    IQvzModelRegistry *registry = self->m_modelRegistry;
    if (registry)
        registry->SetModelFwUpdateExec(mac, true);

    const QByteArray macArray = MacArray(mac);
    // Without a registry the type is 0 and the detail below stays as constructed, and the protocol
    // is chosen from those.
    const int modelType = registry ? registry->GetModelNameType(macArray) : 0;
    const int updateType = CAddDeviceInfoManager::getInstance()->getFwUpdateType(static_cast<EModelNameType>(modelType));
    CModelDetailInfo detail;
    if (registry)
        registry->GetModelDetailInfo(macArray, detail);
    const int bulk = QVZCMN_JdgBulkTranOfModel(detail.GetFirmwareRevision(), modelType);

    CWinPcapController &engine = self->m_winPcapController;
    IWPCTransferReport *report = &self->m_transferReport;
    StQvzRetWithSwitchResult result;
    // Update type 0 is tested first, so it wins even for a model that could use the bulk transfer.
    // The FwUp requests serve whatever neither test claims.
    if (updateType == 0) {
        result = engine.UpdateReadyRequest(mac, image, length, report);
        // Data is sent only after an accepted ready request; otherwise the refusal itself is the
        // result returned.
        if (Accepted(result))
            result = engine.UpdateDataRequest(mac, image, length, report);
    } else if (bulk == QVZ_BULK_TRANSFER_USE) {
        result = self->SetBulkFile(mac, image, length, kBulkFileTypeFirmware);
        // GENERAL_ERROR_7 marks a cancel by the user and must survive; anything else becomes
        // GENERAL_ERROR_NONE. The reason for a failure stays in the other two fields.
        result.eGeneralError = result.eGeneralError == GENERAL_ERROR_7 ? GENERAL_ERROR_7 : GENERAL_ERROR_NONE;
    } else {
        // A refusal of the FwUp family shows only in the switch status: all three
        // fields decide.
        result = engine.FwUpReadyRequest(mac, report);
        if (Accepted(result))
            result = engine.FwUpDataRequest(mac, image, length, report);
    }

    if (registry)
        registry->SetModelFwUpdateExec(mac, false);
    // The cancel flag must be cleared before the running flag. Once the running flag is false a
    // new transfer may start, and a later clear could wipe out a cancel meant for that one.
    engine.SetFwUpdateCancel(false);
    self->m_fwUpdateRunning.store(false);
    return result;
}

// The transfer's last step still writes to this controller, so this returns only when the thread
// has ended, however long that takes.
void CNetworkController::EndFwUpdateWorker()
{
    // Nothing was started, or an earlier call has already cleaned up.
    if (!m_fwUpdateWorker)
        return;
    // The worker works on this controller, so it must end before the controller does:
    // the transfer is cancelled and the engine has ended, so its next step returns.
    if (m_fwUpdateRunning.load())
        m_winPcapController.SetFwUpdateCancel(true);
    if (!m_fwUpdateWorker->StopAndWait(QvzTiming::Ms(QvzTiming::ThreadStopWait))) {
        qCDebug(lcFacade, "[%s][%d] the firmware transfer is still ending; waiting for it", __func__, __LINE__);
        QvzWindowWait::Note("firmware transfer end");
        // This second wait has no limit: deleting the worker while its thread runs would pull the
        // image and address from under the transfer.
        m_fwUpdateWorker->wait();
    }
    delete m_fwUpdateWorker;
    // Cleared so that a further call finds nothing to end.
    m_fwUpdateWorker = nullptr;
}

quint32 CNetworkController::CancelUpdateFirmware(const unsigned char *mac)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    // The flag stays set until the transfer ends (ExecuteFwUpdate clears it); the GUI
    // learns the end from the progress or by polling IsUpdateFirmwareRunning(). A
    // running transfer sends nothing more but its abort, once, as it ends: the wait for
    // the block in flight ends now, and that block is not sent again.
    if (!m_fwUpdateRunning.load())
        return m_winPcapController.AbortRequest(mac);
    m_winPcapController.SetFwUpdateCancel(true);
    // The flag is set before the wake-up, so the request that wakes finds the cancel and does not
    // go on to its next try.
    m_winPcapController.WakeRequestsTo(mac);
    // One that ended meanwhile (it may have sent its abort already) leaves nothing cancelled.
    if (!m_fwUpdateRunning.load())
        m_winPcapController.SetFwUpdateCancel(false);
    // This says the cancel was passed on, not that the transfer has ended.
    return 0;
}

// ---- Bulk transfer ---------------------------------------------------------------------------

quint32 CNetworkController::BulkFileInitRequest(const unsigned char *mac, StBulkFileInitRequest request,
                                                StBulkFileInitReply *out)
{
    return m_winPcapController.BulkFileInitRequest(mac, request, out);
}

quint32 CNetworkController::BulkFileTransferRequest(const unsigned char *mac, StBulkFileTransferRequest request,
                                                    StBulkFileTransferReply *out, int retries, int timeoutMs)
{
    return m_winPcapController.BulkFileTransferRequest(mac, request, out, retries, timeoutMs);
}

// Writes a file in windows of blocks: the init settles window and block size, then each window is
// sent whole and only its last block asks for an acknowledgement. A window that goes
// unacknowledged is sent again from its first block. Progress and failure are reported along the
// way, so the result returned repeats what the GUI was told.
StQvzRetWithSwitchResult CNetworkController::SetBulkFile(const unsigned char *mac, const unsigned char *data,
                                                         int length, int fileType)
{
    // An empty file is allowed, even with a null pointer; it goes out as a single empty block.
    if (!mac || length < 0 || (length > 0 && !data))
        return Result(QVZ_ERR_PARAM, 0, 0);
    int window = BulkWindowSetting();
    int blockSize = kBulkBlockSize;
    // A setting out of range is replaced, not clamped: 0 and 250 both become 100.
    if (window < 1 || window > kBulkWindowMax)
        window = kBulkWindowDefault;
    QByteArray check;
    // An empty file may come with a null pointer, so the check value is then computed over a valid
    // address with length 0.
    QVZCMN_FileDataCalcHashArrayData(data ? data : reinterpret_cast<const unsigned char *>(""), &check, length);

    // Holds the last status the switch sent. Both lambdas below capture it by reference, so a
    // failure reports the value at that moment.
    int status = 0;
    // The count and progress of -1 tell both receivers that the transfer is over; every failure
    // after the argument check leaves through here.
    const auto fail = [&](quint32 code, int general = 0) {
        const StQvzRetWithSwitchResult result = Result(code, status, general);
        m_transferReport.SetFwReplyCount(-1, mac);
        m_transferReport.FwUpStatusUpdate(-1, result, true);
        return result;
    };
    // GENERAL_ERROR_7 sets a cancel apart from other failures that also return QVZ_ERR_GENERAL.
    const auto cancelled = [&] {
        AbortCancelledTransfer(m_winPcapController, mac);
        return fail(QVZ_ERR_GENERAL, GENERAL_ERROR_7);
    };

    // The init, with the window and block size the switch agrees to.
    for (int renegotiations = 0;; ++renegotiations) {
        StBulkFileInitRequest init;
        memset(&init, 0, sizeof init);
        init.direction = 0;
        init.fileType = fileType;
        init.totalLength = length;
        // The first four bytes of the check value go with the init, so check must hold at least
        // that many.
        memcpy(init.value, check.constData(), 4);
        init.valueType = WPC_VALUE_OCTETS;
        init.octetLength = 4;
        init.window = window;
        init.blockSize = blockSize;
        StBulkFileInitReply reply;
        memset(&reply, 0, sizeof reply);
        // Preloaded so that a reply the engine leaves unfilled hands back the earlier status and
        // not a zero.
        reply.status = status;
        const quint32 rc = m_winPcapController.BulkFileInitRequest(mac, init, &reply);
        if (rc == QVZ_ERR_NTWK_CANCELLED)
            return cancelled();
        if (rc != QVZ_ERR_NTWK_TIMEOUT)
            status = reply.status;
        if (rc != 0)
            return fail(rc);
        // Sizes the write cannot use are refused as a proposal is: a window of one
        // 512-byte block, which every switch takes.
        const bool usable = reply.window >= 1 && reply.window <= kBulkWindowMax && reply.blockSize >= 1
                            && reply.blockSize <= kBulkBlockSize;
        // Agreement needs usable sizes as well as a status other than the proposal. The sizes in
        // the reply then replace ours, even where they are smaller.
        if (reply.status != kBulkStatusProposal && usable) {
            window = reply.window;
            blockSize = reply.blockSize;
            break;
        }
        // Counting starts at 0, so at most kBulkRenegotiationMax + 1 inits go out before a switch
        // that never agrees ends the transfer.
        if (renegotiations >= kBulkRenegotiationMax) {
            qCDebug(lcFacade, "[ERR][%s][%d] BulkFileInit: the switch keeps proposing window %d block %d", __func__,
                    __LINE__, reply.window, reply.blockSize);
            return fail(QVZ_ERR_NTWK_RECV);
        }
        // A proposal is taken over only with the full block size or 512; any other block size
        // leads to the one-block fallback, and the loop sends a new init with it.
        if (reply.status == kBulkStatusProposal && usable
            && (reply.blockSize == kBulkBlockSize || reply.blockSize == kBulkFallbackBlockSize)) {
            window = reply.window;
            blockSize = reply.blockSize;
        } else {
            window = 1;
            blockSize = kBulkFallbackBlockSize;
        }
    }

    // With blocks of 512, a length of 1000 gives 1511 / 512 = 2 data blocks (512 and 488) plus the
    // empty one, so 3. A length of 1024 also gives 3, and an empty file gives 1.
    const int blocks = (length + blockSize - 1) / blockSize + 1; // the last one empty, numbered 0
    // Rounded up: 250 blocks in windows of 100 make 3 windows, the last with 50 blocks.
    const int windows = (blocks + window - 1) / window;
    m_transferReport.SetFwMaxReplyCount(windows);
    for (int r = 1; r <= windows; ++r) {
        // Either the controller's flag or this thread's cancel scope stops the write between
        // windows; a cancel inside a window shows as the request's own code below.
        if (m_winPcapController.IsFwUpdateCancel() || CQvzCancelScope::Cancelled()) {
            qCDebug(lcFacade, "[%s][%d] bulk write cancelled before window %d of %d", __func__, __LINE__, r, windows);
            return cancelled();
        }
        // Block numbers count from 1. With windows of 100 and 250 blocks, the third window runs
        // from 201 to 250.
        const int first = (r - 1) * window + 1;
        const int last = qMin(first + window - 1, blocks);
        const int statusAtStart = status;
        bool acknowledged = false;
        // The window is sent at most kBulkWindowResendMax times in all, the first sending
        // included.
        for (int resend = 0; !acknowledged; ++resend) {
            if (resend >= kBulkWindowResendMax) {
                qCDebug(lcFacade, "%s(%d) BulkFileTransfer RetryFail", "SetBulkFile", __LINE__);
                status = statusAtStart;
                return fail(QVZ_ERR_NTWK_TIMEOUT);
            }
            bool restart = false;
            for (int b = first; b <= last && !restart; ++b) {
                const int offset = (b - 1) * blockSize;
                // The closing block is forced to size 0, because its offset can lie beyond the end
                // of the data and must not be used for a copy.
                const int size = b < blocks ? qMin(blockSize, length - offset) : 0;
                const bool ack = b == last;
                StBulkFileTransferRequest block;
                memset(&block, 0, sizeof block);
                block.firstField = 0;
                block.blockNumber = b < blocks ? b : 0;
                if (size > 0)
                    memcpy(block.data, data + offset, static_cast<size_t>(size));
                block.dataLength = static_cast<quint32>(size);
                block.ackWanted = ack;
                // The closing block waits by its own time-out, separate from that of ordinary
                // blocks.
                const int timeout = QvzTiming::Ms(b == blocks ? QvzTiming::BulkEndAckTimeout
                                                              : QvzTiming::BulkBlockAckTimeout);
                StBulkFileTransferReply reply;
                memset(&reply, 0, sizeof reply);
                reply.status = static_cast<quint32>(status);
                // No retries within the engine: repeating one block alone would not help, since
                // the window is what gets acknowledged and resent.
                quint32 rc = m_winPcapController.BulkFileTransferRequest(mac, block, &reply, 0, timeout);
                if (rc == QVZ_ERR_NTWK_CANCELLED)
                    return cancelled();
                if (ack) {
                    if (rc == QVZ_ERR_NTWK_TIMEOUT) {
                        // Ends the inner loop through its condition; acknowledged is still false,
                        // so the outer loop sends the window again.
                        restart = true; // the whole window again, same numbers and data
                        continue;
                    }
                    // A frame that could not be sent has no reply, so the last known status is
                    // kept.
                    if (rc != QVZ_ERR_NTWK_SEND)
                        status = static_cast<int>(reply.status);
                    if (rc != 0)
                        return fail(rc);
                    acknowledged = true;
                    m_transferReport.SetFwReplyCount(r, mac);
                } else {
                    // A block lost in mid-window is not noticed here; it shows when the
                    // acknowledgement at the window's end fails to come.
                    rc = 0; // only the window's acknowledgement decides
                }
                // The closing block is left out, since the report after the loop covers
                // completion. When a window is resent, the offsets reported go back to its start.
                if (b != blocks)
                    m_transferReport.FwUpStatusUpdate(offset, Result(rc, status, 0), true);
            }
        }
    }
    const StQvzRetWithSwitchResult done = Result(0, status, 0);
    m_transferReport.FwUpStatusUpdate(length, done, true);
    return done;
}

// Reads a file as text, window by window, until block number 0 arrives. Each request names the
// next block wanted, and the collector gathers the frames that follow.
quint32 CNetworkController::GetBulkFile(const unsigned char *mac, QString *out)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    out->clear();
    int window = BulkWindowSetting();
    // Reading has an upper limit of its own, the number of frames the engine's collector can take.
    if (window < 1 || window > CWinPcapController::kBulkReadWindowMax)
        window = kBulkWindowDefault;
    StBulkFileInitRequest init;
    memset(&init, 0, sizeof init);
    // Direction 2 asks for a read, where the writes send 0; there is no check value to give, hence
    // the null type.
    init.direction = 2;
    init.valueType = WPC_VALUE_NULL;
    init.window = window;
    init.blockSize = kBulkBlockSize;
    StBulkFileInitReply initReply;
    memset(&initReply, 0, sizeof initReply);
    quint32 rc = m_winPcapController.BulkFileInitRequest(mac, init, &initReply);
    if (rc == QVZ_ERR_NTWK_CANCELLED)
        AbortCancelledTransfer(m_winPcapController, mac);
    if (rc != 0)
        return rc;
    QString text;
    qint64 octets = 0;
    // The first request carries the init's status and later ones the status of the window before.
    qint32 firstField = initReply.status;
    qint32 blockNumber = 1;
    for (;;) {
        StBulkFileTransferRequest request;
        memset(&request, 0, sizeof request);
        request.firstField = firstField;
        request.blockNumber = blockNumber;
        request.ackWanted = true;
        // The collector holds at most the window it asked for.
        StWPCBulkReadWindow frames;
        rc = m_winPcapController.BulkFileReadRequest(mac, request, window, &frames, kBulkReadRetries,
                                                     QvzTiming::Ms(QvzTiming::BulkBlockAckTimeout));
        if (rc == QVZ_ERR_NTWK_CANCELLED)
            AbortCancelledTransfer(m_winPcapController, mac);
        // The text read so far is handed over with the error, so text in out does not prove the
        // read was complete.
        if (rc != 0) {
            *out = text;
            return rc;
        }
        for (int i = 0; i < frames.blockNumbers.size(); ++i) {
            // Block number 0 is the end mark; its own data is not added to the text.
            if (frames.blockNumbers.at(i) == 0)
                break;
            QByteArray block;
            // Blocks lie WPC_BULK_BLOCK_MAX bytes apart in the collector, whatever length of text
            // each one holds.
            QVZCMN_ChgBulkFileDataCharToStr(
                reinterpret_cast<const unsigned char *>(frames.data.constData()) + i * WPC_BULK_BLOCK_MAX, &block,
                WPC_BULK_BLOCK_MAX);
            // Text ends at the first zero byte of the block; what follows is dropped. A block
            // without one is taken whole.
            const int end = block.indexOf('\0');
            text += QString::fromUtf8(end < 0 ? block : block.left(end));
            // Counts whole blocks, not the text gained, so a switch sending endless empty blocks
            // still reaches the limit.
            octets += WPC_BULK_BLOCK_MAX;
        }
        // Tested before the size limit, so a file that ends in this window is accepted even if it
        // just passed the limit.
        if (frames.lastBlockNumber == 0) {
            *out = text;
            return 0;
        }
        if (octets > kConfigFileMax) {
            qCDebug(lcFacade, "[ERR][%s][%d] bulk read stopped past %d octets", __func__, __LINE__, kConfigFileMax);
            *out = text;
            return QVZ_ERR_NTWK_RECV;
        }
        // Continues after the last block received: 100 leads to a request for 101.
        blockNumber = static_cast<qint32>(frames.lastBlockNumber) + 1;
        firstField = static_cast<qint32>(frames.status);
    }
}

// ---- Access-point (CONFIG) file ----------------------------------------------------------------

quint32 CNetworkController::ApFileInitRequest(const unsigned char *mac, StApFileInitRequest request,
                                              StApFileInitReply *out)
{
    return m_winPcapController.ApFileInitRequest(mac, request, out);
}

quint32 CNetworkController::ApFileTransferRequest(const unsigned char *mac, StApFileTransferRequest request,
                                                  StApFileTransferReply *out)
{
    return m_winPcapController.ApFileTransferRequest(mac, request, out);
}

quint32 CNetworkController::setInitRequest(const unsigned char *mac)
{
    return m_winPcapController.InitRequest(mac);
}

// Reads the configuration one block per request until a block of length 0 arrives. On a failure
// after the init, out holds what was collected so far, so callers must check the result before
// using it.
StQvzRetWithSwitchResult CNetworkController::GetConfigFile(const unsigned char *mac, QByteArray *out)
{
    if (!mac || !out)
        return Result(QVZ_ERR_PARAM, 0, 0);
    out->clear();
    int status = 0;
    StApFileInitRequest init;
    memset(&init, 0, sizeof init);
    init.direction = 2;
    init.valueType = WPC_VALUE_NULL;
    StApFileInitReply initReply;
    memset(&initReply, 0, sizeof initReply);
    quint32 rc = m_winPcapController.ApFileInitRequest(mac, init, &initReply);
    if (rc == QVZ_ERR_NTWK_CANCELLED)
        AbortCancelledTransfer(m_winPcapController, mac);
    // After a time-out or a failed send there is no reply to take a status from. The same rule
    // holds for each block below.
    if (rc != QVZ_ERR_NTWK_TIMEOUT && rc != QVZ_ERR_NTWK_SEND)
        status = initReply.status;
    if (rc != 0) {
        qCDebug(lcFacade, "%s(%d) FileTranInitRequest fail result:%d", "GetConfigFile", __LINE__, int(rc));
        return Result(rc, status, 0);
    }
    QByteArray collected;
    // A switch that never ends its file is stopped at the largest configuration there
    // is, and so is one that sends it in tiny blocks.
    constexpr int kBlockMax = kConfigFileMax / WPC_FW_BLOCK_MAX + 1;
    for (int n = 1;; ++n) {
        // Bounds the number of requests, while the size check further down bounds the bytes; a
        // switch sending one byte per block would pass the latter for a very long time.
        if (n > kBlockMax) {
            qCDebug(lcFacade, "[ERR][%s][%d] configuration read stopped after %d blocks", __func__, __LINE__, n - 1);
            *out = collected;
            return Result(QVZ_ERR_NTWK_RECV, status, 0);
        }
        StApFileTransferRequest request;
        memset(&request, 0, sizeof request);
        // Every block request repeats the status of the init reply, not that of the block before.
        request.statusEcho = initReply.status;
        request.blockNumber = n;
        StApFileTransferReply reply;
        memset(&reply, 0, sizeof reply);
        reply.status = static_cast<quint32>(status);
        rc = m_winPcapController.ApFileTransferRequest(mac, request, &reply);
        if (rc == QVZ_ERR_NTWK_CANCELLED)
            AbortCancelledTransfer(m_winPcapController, mac);
        if (rc != QVZ_ERR_NTWK_TIMEOUT && rc != QVZ_ERR_NTWK_SEND)
            status = static_cast<int>(reply.status);
        if (rc != 0) {
            qCDebug(lcFacade, "%s(%d) FileTranDataRequest fail result:%d", "GetConfigFile", __LINE__, int(rc));
            *out = collected;
            return Result(rc, status, 0);
        }
        // An empty block is the regular end of the file, and the only way this loop returns
        // success.
        if (reply.dataLength == 0) {
            *out = collected;
            return Result(0, status, 0);
        }
        // The length comes from the switch, so it is capped at the block maximum to keep the copy
        // inside the reply's data.
        collected.append(reinterpret_cast<const char *>(reply.data),
                         static_cast<int>(qMin<quint32>(reply.dataLength, WPC_FW_BLOCK_MAX)));
        if (collected.size() > kConfigFileMax) {
            qCDebug(lcFacade, "[ERR][%s][%d] configuration read stopped past %d octets", __func__, __LINE__,
                    kConfigFileMax);
            *out = collected;
            return Result(QVZ_ERR_NTWK_RECV, status, 0);
        }
    }
}

// Writes the configuration one block per request, waiting for each reply. The first block shorter
// than WPC_FW_BLOCK_MAX ends the file, so a file that fills its last block needs an empty one
// after it.
StQvzRetWithSwitchResult CNetworkController::SetConfigFile(const unsigned char *mac, const unsigned char *data,
                                                           int length)
{
    if (!mac || length < 0 || (length > 0 && !data))
        return Result(QVZ_ERR_PARAM, 0, 0);
    QByteArray check;
    QVZCMN_FileDataCalcHashArrayData(data ? data : reinterpret_cast<const unsigned char *>(""), &check, length);
    // Matches the blocks sent, the short one included: a length of exactly two full blocks gives
    // 3, the third being empty.
    m_transferReport.SetConfigMaxReplyCount(length / WPC_FW_BLOCK_MAX + 1);
    int status = 0;
    StApFileInitRequest init;
    memset(&init, 0, sizeof init);
    init.direction = 0;
    memcpy(init.value, check.constData(), 4);
    init.valueType = WPC_VALUE_OCTETS;
    init.octetLength = 4;
    StApFileInitReply initReply;
    memset(&initReply, 0, sizeof initReply);
    quint32 rc = m_winPcapController.ApFileInitRequest(mac, init, &initReply);
    // Only the abort is special for a cancel; the code then takes the common failure exit below.
    if (rc == QVZ_ERR_NTWK_CANCELLED)
        AbortCancelledTransfer(m_winPcapController, mac);
    if (rc != QVZ_ERR_NTWK_TIMEOUT && rc != QVZ_ERR_NTWK_SEND)
        status = initReply.status;
    if (rc != 0) {
        // A count of -1 tells the receiver that the transfer failed.
        m_transferReport.SetConfigReplyCount(-1);
        return Result(rc, status, 0);
    }
    for (int n = 1;; ++n) {
        const int offset = (n - 1) * WPC_FW_BLOCK_MAX;
        // Reaches 0 when the length is an exact multiple of the block size, but never goes below,
        // because the loop ends at the first short block.
        const int size = qMin(WPC_FW_BLOCK_MAX, length - offset);
        StApFileTransferRequest request;
        memset(&request, 0, sizeof request);
        request.statusEcho = initReply.status;
        request.blockNumber = n;
        if (size > 0)
            memcpy(request.data, data + offset, static_cast<size_t>(size));
        request.dataLength = static_cast<quint32>(size);
        StApFileTransferReply reply;
        memset(&reply, 0, sizeof reply);
        reply.status = static_cast<quint32>(status);
        rc = m_winPcapController.ApFileTransferRequest(mac, request, &reply);
        if (rc == QVZ_ERR_NTWK_CANCELLED)
            AbortCancelledTransfer(m_winPcapController, mac);
        if (rc != QVZ_ERR_NTWK_TIMEOUT && rc != QVZ_ERR_NTWK_SEND)
            status = static_cast<int>(reply.status);
        if (rc != 0) {
            m_transferReport.SetConfigReplyCount(-1);
            return Result(rc, status, 0);
        }
        // The closing block returns before its count is reported, so the last count given is one
        // below the maximum; the end shows in the result returned.
        if (size < WPC_FW_BLOCK_MAX)
            return Result(0, status, 0);
        m_transferReport.SetConfigReplyCount(n);
    }
}
