// Switch-function requests of CWinPcapController: sending one request with its
// refusals, retries and time-out, and judging its reply.

#include "CWinPcapController.h"
#include "WinPcapFunctionRequest.h"
#include "WinPcapSwitchCapability.h"

#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

#include <cstring>

// The cast drops what the left shift pushed above 16 bits: 0x1234 becomes 0x123412 as an int and
// then 0x3412.
unsigned short WinPcapCommonSwap(unsigned short value)
{
    return static_cast<unsigned short>((value >> 8) | (value << 8));
}

unsigned int WinPcapCommonSwap(unsigned int value)
{
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) | ((value & 0x00FF0000u) >> 8)
           | ((value & 0xFF000000u) >> 24);
}

// Swaps the bytes of each half and then exchanges the halves: 0x1122334455667788 gives 0x88776655
// from the low half and 0x44332211 from the high one, together 0x8877665544332211.
unsigned long long WinPcapCommonSwap(unsigned long long value)
{
    const unsigned int low = WinPcapCommonSwap(static_cast<unsigned int>(value & 0xFFFFFFFFull));
    const unsigned int high = WinPcapCommonSwap(static_cast<unsigned int>(value >> 32));
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<unsigned long long>(low) << 32) | high;
}

// The request starts with a NULL value, which is what get, reset and exec send. The integer and
// text setters replace it for a set.
StWPCFunctionRequest WinPcapMakeFunctionRequest(quint32 indexKind, int index1, int index2)
{
    StWPCFunctionRequest request;
    memset(&request, 0, sizeof request);
    request.valueKind = WPC_VALUE_NULL;
    request.indexKind = indexKind;
    request.index1 = index1;
    request.index2 = index2;
    return request;
}

// Spreads the address over both index fields as raw octets in memory order, four in index1 and two
// in index2, so neither is meaningful as a number. A null address leaves an all-zero index of kind
// 2.
void WinPcapSetFunctionMacIndex(StWPCFunctionRequest &request, const unsigned char *mac)
{
    request.indexKind = 2;
    // Cleared first because the copy below fills only two bytes of index2.
    request.index1 = 0;
    request.index2 = 0;
    if (!mac)
        return;
    // The codec reads the six octets back from the same places in the same order.
    memcpy(&request.index1, mac, 4);
    memcpy(&request.index2, mac + 4, 2);
}

// The whole value is cleared before the integer is stored, so nothing of an earlier text stays
// behind it.
void WinPcapSetFunctionInteger(StWPCFunctionRequest &request, qint64 value)
{
    memset(&request.value, 0, sizeof request.value);
    request.value.integer = value;
    request.valueKind = WPC_VALUE_INTEGER;
    request.valueLength = 0;
}

// A text too long is refused with -1 before the request is changed; one of exactly
// WPC_FUNCTION_TEXT_MAX bytes still fits. No terminator is added: valueLength alone marks the end.
int WinPcapSetFunctionText(StWPCFunctionRequest &request, const QByteArray &text)
{
    if (text.size() > WPC_FUNCTION_TEXT_MAX)
        return -1;
    memset(&request.value, 0, sizeof request.value);
    memcpy(request.value.octets, text.constData(), static_cast<size_t>(text.size()));
    request.valueKind = WPC_VALUE_OCTETS;
    request.valueLength = static_cast<quint32>(text.size());
    return 0;
}

// Without a policy nothing is enabled, so SendFunctionRequestLocked then answers "not offered"
// without sending.
bool CWinPcapController::IsEnableWinPcapSwitchFunction(const unsigned char *mac, unsigned functionId,
                                                       eSwitchAccess access)
{
    if (!mac || !m_policy)
        return false;
    return IsEnableWinPcapCommandSetFunction(m_policy->GetCommandSet(mac), functionId, access);
}

// Takes the switch's turn for one exchange and gives it up on return. A thread that already has a
// hold must call SendFunctionRequestLocked instead, as the paged read does; a second hold would
// wait for the first.
quint32 CWinPcapController::SendFunctionRequest(StWPCFunctionRequest &request, StWPCFunctionReply &reply,
                                                const unsigned char *mac, EWPCIdlePass idle)
{
    RequestLockHold hold(*this, mac);
    return SendFunctionRequestLocked(request, reply, mac, idle);
}

// Runs the refusals in order and sends only what passes them. A return of 0 means that reply is
// usable, not that the switch was asked: "not offered" is filled in here.
quint32 CWinPcapController::SendFunctionRequestLocked(StWPCFunctionRequest &request, StWPCFunctionReply &reply,
                                                      const unsigned char *mac, EWPCIdlePass idle)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    // A switch receiving firmware answers nothing else until it restarts.
    if (m_policy && m_policy->IsFwUpdateRunning(mac)) {
        qCDebug(lcEngine, "[%s][%d] function 0x%04X refused: firmware transfer running", __func__, __LINE__,
                request.functionId);
        return QVZ_ERR_GENERAL;
    }
    // A batch operation holds monitoring idle; only its own firmware-revision reads go out.
    if (m_policy && m_policy->IsMonitoringHeldIdle()) {
        const StWPCFunctionInfo *revision = WinPcapGetSwitchFunctionInfo(std::string("firmware-revision"));
        // Both conditions are needed: the caller asks to be let through and the function is the
        // firmware revision. If the table has no such row, everything is refused.
        if (idle != EWPCIdlePass::LetThrough || !revision || revision->funcId != request.functionId) {
            qCDebug(lcEngine, "[%s][%d] function 0x%04X refused: monitoring held idle", __func__, __LINE__,
                    request.functionId);
            return QVZ_ERR_GENERAL;
        }
    }
    // Only the reply type is set here. The callers clear the reply beforehand, so its value then
    // reads as zero or as an empty text.
    if (!IsEnableWinPcapSwitchFunction(mac, request.functionId, static_cast<eSwitchAccess>(request.access))) {
        reply.replyType = WPC_REPLY_NOT_OFFERED;
        return 0;
    }

    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_FUNCTION_REQUEST;
    packet.body.functionRequest = request;

    // Reset, exec and functions without a table row keep this single count; get and set take
    // theirs from the row.
    int retries = 1;
    if (const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(static_cast<unsigned>(request.functionId))) {
        if (request.access == SWITCH_ACCESS_GET)
            retries = static_cast<int>(row->getRetryCount);
        else if (request.access == SWITCH_ACCESS_SET)
            retries = static_cast<int>(row->setRetryCount);
    }

    const quint32 rc = SendPacket(packet, mac,
                                  StWPCExchange::WaitReply(WPC_KIND_BASIC, retries,
                                                           QvzTiming::Ms(QvzTiming::RequestTimeout)));
    if (rc != 0)
        return rc;
    // The packet now holds the reply. It is copied out only if it is a function reply, so a stray
    // one leaves the caller's reply as it was.
    if (packet.kind != WPC_KIND_BASIC || packet.operation != WPC_OP_FUNCTION_REPLY)
        return QVZ_ERR_NTWK_RECV;
    reply = packet.body.functionReply;
    return 0;
}

// Turns the reply type into a return code. "Not offered" counts as 0, so a caller that cares has
// to look at replyType itself.
quint32 CWinPcapController::CheckFunctionResult(const StWPCFunctionReply &reply, const StWPCFunctionInfo &row,
                                                eSwitchAccess access)
{
    switch (reply.replyType) {
    case WPC_REPLY_SUCCESS:
        // Only a get is checked for the value kind of its row, as its caller goes on to read the
        // value.
        if (access == SWITCH_ACCESS_GET && static_cast<quint32>(reply.valueKind) != row.valueKind)
            return QVZ_ERR_GENERAL;
        return 0;
    case WPC_REPLY_NOT_OFFERED:
        return 0;
    case WPC_REPLY_BAD_ARGUMENT:
        return QVZ_ERR_PARAM;
    case WPC_REPLY_NO_FILE:
        return QVZ_ERR_NTWK_NOFILE;
    default:
        return QVZ_ERR_NTWK_RECV;
    }
}

// Looks up the key, completes the request and judges the reply. Access, function and sequence
// index in the passed request are overwritten, while its index and value are the caller's and are
// checked here.
quint32 CWinPcapController::FunctionRequestByKey(const unsigned char *mac, const std::string &key,
                                                 eSwitchAccess access, StWPCFunctionRequest &request,
                                                 StWPCFunctionReply &reply, EWPCIdlePass idle)
{
    // Cleared before the first check, so that callers can read the reply even after an error, as
    // GetInteger does.
    memset(&reply, 0, sizeof reply);
    if (!mac)
        return QVZ_ERR_PARAM;
    const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(key);
    if (!row) {
        qCDebug(lcEngine, "[ERR][%s][%d] unknown function key \"%s\"", __func__, __LINE__, key.c_str());
        return QVZ_ERR_GENERAL;
    }
    // Keeps a hand-filled request with a kind out of range, or a text length beyond its buffer,
    // from being sent.
    if (request.valueKind > WPC_VALUE_NULL || request.indexKind > WPC_INDEX_KIND_MAX
        || (request.valueKind == WPC_VALUE_OCTETS && request.valueLength > sizeof request.value.octets))
        return QVZ_ERR_PARAM;
    // A single request is page 0; FunctionRequestPageLocked sets other indexes for paged reads.
    request.sequenceIndex = 0;
    request.access = access;
    request.functionId = row->funcId;

    const quint32 rc = SendFunctionRequest(request, reply, mac, idle);
    if (rc != 0)
        return rc;
    return CheckFunctionResult(reply, *row, access);
}

// The only one of these wrappers that takes idle, as the reads let through while monitoring is
// held idle are gets.
quint32 CWinPcapController::FunctionRequestGet(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                               int index1, int index2, StWPCFunctionReply &reply, EWPCIdlePass idle)
{
    StWPCFunctionRequest request = WinPcapMakeFunctionRequest(indexKind, index1, index2);
    return FunctionRequestByKey(mac, key, SWITCH_ACCESS_GET, request, reply, idle);
}

quint32 CWinPcapController::FunctionRequestSetInteger(const unsigned char *mac, const std::string &key,
                                                      quint32 indexKind, int index1, int index2, qint64 value,
                                                      StWPCFunctionReply *reply)
{
    StWPCFunctionRequest request = WinPcapMakeFunctionRequest(indexKind, index1, index2);
    WinPcapSetFunctionInteger(request, value);
    // Needs no initialising: FunctionRequestByKey clears it before use. It stands in when the
    // caller wants only the return code.
    StWPCFunctionReply local;
    return FunctionRequestByKey(mac, key, SWITCH_ACCESS_SET, request, reply ? *reply : local);
}

quint32 CWinPcapController::FunctionRequestSetText(const unsigned char *mac, const std::string &key,
                                                   quint32 indexKind, int index1, int index2, const QByteArray &text,
                                                   StWPCFunctionReply *reply)
{
    StWPCFunctionRequest request = WinPcapMakeFunctionRequest(indexKind, index1, index2);
    // A text too long ends here with nothing sent, and unlike later failures it leaves the
    // caller's reply uncleared.
    if (WinPcapSetFunctionText(request, text) != 0)
        return QVZ_ERR_GENERAL;
    StWPCFunctionReply local;
    return FunctionRequestByKey(mac, key, SWITCH_ACCESS_SET, request, reply ? *reply : local);
}

// Sends no value, only the index of what to reset; SetOrReset chooses between this and the integer
// set.
quint32 CWinPcapController::FunctionRequestReset(const unsigned char *mac, const std::string &key,
                                                 quint32 indexKind, int index1, int index2,
                                                 StWPCFunctionReply *reply)
{
    StWPCFunctionRequest request = WinPcapMakeFunctionRequest(indexKind, index1, index2);
    StWPCFunctionReply local;
    return FunctionRequestByKey(mac, key, SWITCH_ACCESS_RESET, request, reply ? *reply : local);
}

// Also goes out with a NULL value, so the index is all an exec can pass along.
quint32 CWinPcapController::FunctionRequestExec(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                                int index1, int index2, StWPCFunctionReply *reply)
{
    StWPCFunctionRequest request = WinPcapMakeFunctionRequest(indexKind, index1, index2);
    StWPCFunctionReply local;
    return FunctionRequestByKey(mac, key, SWITCH_ACCESS_EXEC, request, reply ? *reply : local);
}
