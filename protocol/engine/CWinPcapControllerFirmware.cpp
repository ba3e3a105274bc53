// The firmware transfer messages of CWinPcapController: the ready steps and the data
// phases of the FwUp (kind 0) and Update (kind 5) families.

#include "CWinPcapController.h"

#include "common/QvzCancelScope.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"

#include <cstring>

namespace {

constexpr qint32 kFwStatusAccepted = 0;
// Busy is not a refusal: the same request goes out again after FwBusyPause. On the end marker of
// the data phase, though, it ends the transfer.
constexpr qint32 kFwStatusBusy = 2;

// The three parts are independent: code is the program's own outcome, status the last one the
// switch gave, and general tells a cancellation or a stop of the data phase apart.
StQvzRetWithSwitchResult Result(quint32 code, int status, int general)
{
    StQvzRetWithSwitchResult r;
    r.eQvzRet = static_cast<EQvzRet>(code);
    r.eSwitchResult = static_cast<_eSwitchResult>(status);
    r.eGeneralError = static_cast<_eGeneralError>(general);
    return r;
}

} // namespace

StQvzRetWithSwitchResult CWinPcapController::FwUpReadyRequest(const quint8 *mac, IWPCTransferReport *report)
{
    return FwReadyStep(EFwFamily::FwUp, mac, nullptr, 0, report);
}

StQvzRetWithSwitchResult CWinPcapController::UpdateReadyRequest(const quint8 *mac, const quint8 *image, int length,
                                                                IWPCTransferReport *report)
{
    return FwReadyStep(EFwFamily::Update, mac, image, length, report);
}

StQvzRetWithSwitchResult CWinPcapController::FwUpDataRequest(const quint8 *mac, const quint8 *image, int length,
                                                             IWPCTransferReport *report)
{
    return FwDataPhase(EFwFamily::FwUp, mac, image, length, report);
}

StQvzRetWithSwitchResult CWinPcapController::UpdateDataRequest(const quint8 *mac, const quint8 *image, int length,
                                                               IWPCTransferReport *report)
{
    return FwDataPhase(EFwFamily::Update, mac, image, length, report);
}

// Asks the switch to take an image and repeats the request while it answers busy, with no limit on
// the rounds. Acceptance returns at once without touching report; other endings after the
// parameter check are reported with -1, here or in CancelledTransfer.
StQvzRetWithSwitchResult CWinPcapController::FwReadyStep(EFwFamily family, const quint8 *mac, const quint8 *image,
                                                         int length, IWPCTransferReport *report)
{
    if (!mac)
        return Result(QVZ_ERR_PARAM, 0, 0);
    const bool fwUp = family == EFwFamily::FwUp;
    const quint32 kind = fwUp ? WPC_KIND_BASIC : WPC_KIND_UPDATE;
    const quint32 expected = fwUp ? quint32(WPC_OP_FWUP_READY_REPLY) : quint32(WPC_OP_UPDATE_READY_REPLY);
    // A stop is code 0 for FwUp and an error for Update, so code 0 alone does not tell an FwUp
    // caller that the switch accepted.
    const quint32 stopped = fwUp ? 0u : quint32(QVZ_ERR_GENERAL);
    int status = 0;
    quint32 code = 0;
    for (;;) {
        if (m_terminate.load()) {
            code = stopped;
            break;
        }
        // Built anew in each round, because SendPacket leaves the reply in the same packet.
        StWPCSwitchPacket packet{};
        if (fwUp) {
            packet.operation = WPC_OP_FWUP_READY_REQUEST;
        } else {
            // Always 512 header bytes: a shorter image is zero-padded, never read past.
            packet.operation = WPC_OP_UPDATE_READY_REQUEST;
            StWPCUpdateReadyRequest &ready = packet.body.updateReadyRequest;
            memset(ready.header, 0, sizeof ready.header);
            // A missing or empty image leaves the header all zero. With an image of 300 bytes, 300
            // are copied and the other 212 stay zero.
            if (image && length > 0)
                memcpy(ready.header, image, static_cast<size_t>(qMin(length, WPC_FW_BLOCK_MAX)));
            ready.length = WPC_FW_BLOCK_MAX;
        }
        const quint32 rc = SendPacket(packet, mac,
                                      StWPCExchange::WaitReply(kind, 1, QvzTiming::Ms(QvzTiming::RequestTimeout)));
        // Tested before the general error check: a cancelled exchange has to go through
        // CancelledTransfer, which tells the switch to abort.
        if (rc == QVZ_ERR_NTWK_CANCELLED)
            return CancelledTransfer(family, mac, status, report, false);
        if (rc != 0) {
            code = rc;
            break;
        }
        // The packet now holds the reply; its status is read only after kind and operation match
        // the family.
        if (packet.kind != kind || packet.operation != expected) {
            code = fwUp ? 0u : quint32(QVZ_ERR_NTWK_RECV);
            break;
        }
        status = packet.body.statusReply.status;
        if (status == kFwStatusBusy) {
            if (WaitStop(QvzTiming::Ms(QvzTiming::FwBusyPause))) {
                code = stopped;
                break;
            }
            continue;
        }
        if (status == kFwStatusAccepted)
            return Result(0, 0, 0);
        // Neither busy nor accepted: FwUp keeps code 0 and leaves the reason in the switch status,
        // while Update returns a receive error as well.
        code = fwUp ? 0u : quint32(QVZ_ERR_NTWK_RECV);
        break;
    }
    const StQvzRetWithSwitchResult result = Result(code, status, 0);
    qCDebug(lcEngine, "[%s][%d] firmware ready step ended: 0x%08X, switch status %d", __func__, __LINE__, code, status);
    if (report)
        report->FwUpStatusUpdate(-1, result, false);
    return result;
}

// Sends the image in numbered blocks, each one accepted before the next goes out, then an empty
// block as end marker. The switch must have accepted the marker for the transfer to count as done.
StQvzRetWithSwitchResult CWinPcapController::FwDataPhase(EFwFamily family, const quint8 *mac, const quint8 *image,
                                                         int length, IWPCTransferReport *report)
{
    if (!mac || !image || length <= 0)
        return Result(QVZ_ERR_PARAM, 0, 0);
    const bool fwUp = family == EFwFamily::FwUp;
    const quint32 kind = fwUp ? WPC_KIND_BASIC : WPC_KIND_UPDATE;
    const quint32 requestOp = fwUp ? quint32(WPC_OP_FWUP_DATA_REQUEST) : quint32(WPC_OP_UPDATE_DATA_REQUEST);
    const quint32 expected = fwUp ? quint32(WPC_OP_FWUP_DATA_REPLY) : quint32(WPC_OP_UPDATE_DATA_REPLY);
    const quint32 stopped = fwUp ? 0u : quint32(QVZ_ERR_GENERAL);
    const quint32 refused = fwUp ? 0u : quint32(QVZ_ERR_NTWK_RECV);
    int status = 0;

    // Captures status by reference, so the result carries the last status received when the phase
    // ends. The -1 goes to both the progress and the reply count.
    const auto fail = [&](quint32 code, int general) {
        const StQvzRetWithSwitchResult result = Result(code, status, general);
        // The name is spelled out because __func__ inside a lambda names the lambda's call
        // operator.
        qCDebug(lcEngine, "[%s][%d] firmware data phase ended: 0x%08X, switch status %d, error %d", "FwDataPhase",
                __LINE__, code, status, general);
        if (report) {
            report->FwUpStatusUpdate(-1, result, false);
            report->SetFwReplyCount(-1, mac);
        }
        return result;
    };
    // One block (or the end marker) until the switch is no longer busy: 0 accepted,
    // or the stop's result.
    const auto sendBlock = [&](qint32 number, const quint8 *data, int size, bool endMarker,
                               StQvzRetWithSwitchResult *stop) {
        // A busy round repeats the same block number with the same bytes; number and sent advance
        // only after acceptance.
        for (;;) {
            if (!endMarker && (m_fwUpdateCancel.load() || CQvzCancelScope::Cancelled())) {
                *stop = CancelledTransfer(family, mac, status, report, true);
                return false;
            }
            StWPCSwitchPacket packet{};
            packet.operation = requestOp;
            StWPCFwUpDataRequest &block = packet.body.fwUpDataRequest;
            block.blockNumber = number;
            block.dataLength = static_cast<quint32>(size);
            // The end marker comes with a null pointer and size 0, which must not reach memcpy.
            if (size > 0)
                memcpy(block.data, data, static_cast<size_t>(size));
            const quint32 rc = SendPacket(packet, mac,
                                          StWPCExchange::WaitReply(kind, 1, QvzTiming::Ms(QvzTiming::RequestTimeout)));
            if (rc == QVZ_ERR_NTWK_CANCELLED) {
                *stop = CancelledTransfer(family, mac, status, report, true);
                return false;
            }
            if (rc != 0) {
                *stop = fail(rc, 0);
                return false;
            }
            // For Update, a wrong reply to the end marker gives QVZ_ERR_GENERAL and one to a data
            // block QVZ_ERR_NTWK_RECV.
            if (packet.kind != kind || packet.operation != expected) {
                *stop = fail(endMarker ? stopped : refused, 0);
                return false;
            }
            status = packet.body.statusReply.status;
            if (status == kFwStatusAccepted)
                return true;
            if (status == kFwStatusBusy && !endMarker) {
                if (WaitStop(QvzTiming::Ms(QvzTiming::FwBusyPause))) {
                    *stop = fail(stopped, GENERAL_ERROR_8);
                    return false;
                }
                continue;
            }
            *stop = fail(endMarker ? stopped : refused, 0);
            return false;
        }
    };

    // Announced before the first block so that the later counts have a maximum. An image of 1300
    // bytes gives 1300 / 512 + 1 = 3, matching its blocks of 512, 512 and 276 bytes.
    if (report)
        report->SetFwMaxReplyCount(length / WPC_FW_BLOCK_MAX + 1);
    if (m_terminate.load())
        return fail(stopped, GENERAL_ERROR_8);
    int sent = 0;
    qint32 number = 0;
    // Filled in by sendBlock only when it returns false.
    StQvzRetWithSwitchResult stop;
    while (sent < length) {
        const int size = qMin(WPC_FW_BLOCK_MAX, length - sent);
        if (!sendBlock(number, image + sent, size, false, &stop))
            return stop;
        sent += size;
        ++number;
        if (report)
            report->SetFwReplyCount(number, mac);
        // Progress for the last block is held back until the end marker is accepted, so the full
        // length is never reported for a transfer that can still fail. The m_terminate check is
        // skipped with it, which lets the marker follow.
        if (sent < length) {
            if (report)
                report->FwUpStatusUpdate(sent, Result(0, 0, 0), false);
            if (m_terminate.load())
                return fail(stopped, GENERAL_ERROR_8);
        }
    }
    // The end marker is sent whatever the flags say: the switch must learn the image ended.
    if (!sendBlock(number, nullptr, 0, true, &stop))
        return stop;
    if (report)
        report->FwUpStatusUpdate(length, Result(0, 0, 0), false);
    return Result(0, 0, 0);
}

// Common ending of both steps on a cancellation. The outcome of the abort is not looked at: the
// transfer is over either way.
StQvzRetWithSwitchResult CWinPcapController::CancelledTransfer(EFwFamily family, const quint8 *mac, int status,
                                                               IWPCTransferReport *report, bool dataPhase)
{
    // Nothing more of the image goes out; the switch is told once to drop what it has.
    AbortRequest(mac);
    // GENERAL_ERROR_7 marks a cancellation, against GENERAL_ERROR_8 for a stop; for FwUp, whose
    // code is 0 in both cases, this is what separates them.
    const StQvzRetWithSwitchResult result =
        Result(family == EFwFamily::FwUp ? 0u : quint32(QVZ_ERR_GENERAL), status, GENERAL_ERROR_7);
    qCDebug(lcEngine, "[%s][%d] firmware transfer cancelled; the switch was told to abort", __func__, __LINE__);
    if (report) {
        report->FwUpStatusUpdate(-1, result, false);
        // The ready step counts no blocks, so only a cancelled data phase resets the reply count.
        if (dataPhase)
            report->SetFwReplyCount(-1, mac);
    }
    return result;
}
