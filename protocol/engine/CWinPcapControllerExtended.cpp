// The extended-function exchange of CWinPcapController: one page, paging with
// restarts after time-outs, the record reads and writes, and the single elements.

#include "CWinPcapController.h"
#include "WinPcapExtendedParsers.h"

#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"

namespace {

// Reads and writes a switch's extended functions, whose answers may span several pages. A list or
// record method passes its request element and a parser to RunExtendedFunction, which finds the
// table row and sets the paging rules; a single element sets its own. RunExtendedExchange then
// asks for page after page under one hold of the request lock, and SendExtendedPageLocked sends
// each one. The request only points to its element, so the element must live until the exchange
// returns.
constexpr int kReplySuccess = 0;
constexpr int kReplyNotOffered = 6;

// An unknown key gives 0 with *found false; callers test found, not the id. found must not be
// null.
quint32 FunctionIdOf(const std::string &key, bool *found)
{
    const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(key);
    *found = row != nullptr;
    if (!row)
        qCDebug(lcEngine, "[ERR][%s][%d] unknown function key \"%s\"", __func__, __LINE__, key.c_str());
    return row ? row->funcId : 0;
}

StWPCExtendedFunctionRequest MakeRequest(quint32 functionId, int access, const void *element)
{
    StWPCExtendedFunctionRequest request{};
    request.leadValue = 0;
    request.sequenceIndex = 0;
    request.access = access;
    request.functionId = functionId;
    // Only the address is kept, also in later copies of the request; the caller keeps the element
    // alive.
    request.elements = element;
    request.elementCount = element ? 1 : 0;
    return request;
}

} // namespace

// Gives the reply wait in milliseconds for SendExtendedPageLocked. An id without a case here is
// logged and gets 0, so a function added to the table below needs its case too.
int CWinPcapController::GetExtFuncTimeout(quint32 functionId)
{
    switch (functionId) {
    case WPC_EXT_SETTING_INFO:
    case WPC_EXT_STACK_INFO:
    case WPC_EXT_FLOW_CONTROL_SYSTEM_USE:
    case WPC_EXT_STATUS_VRMP_INFO:
    case WPC_EXT_STATUS_PORT_ALL:
    case WPC_EXT_QOS_SYSTEM_USE:
    case WPC_EXT_MIRRORING_ALL:
    case WPC_EXT_LOOPDETECT_SYSTEM_USE:
    case WPC_EXT_VLAN_PORT_MODE_ALL:
    case WPC_EXT_VLAN_PORT_VLAN_ALL:
    case WPC_EXT_STATUS_PERIPHERAL_ALL:
    case WPC_EXT_IGMP_SNOOPING_SYSTEM_USE:
        return QvzTiming::Ms(QvzTiming::ExtendedFunctionTimeout);
    default:
        qCDebug(lcEngine, "%s() this func set case FuncID:0x%08X", "GetExtFuncTimeout", functionId);
        return 0;
    }
}

// Turns a reply type into a result code. "Not offered" counts as 0 here, so a caller that needs
// data must sort that type out first, as RunExtendedExchange does.
quint32 CWinPcapController::CheckExtendedFunctionResult(const StWPCExtendedFunctionReply &reply)
{
    switch (reply.replyType) {
    case kReplySuccess:
    case kReplyNotOffered:
        return 0;
    case 8:
        return QVZ_ERR_PARAM;
    case 9:
        return QVZ_ERR_NTWK_NOFILE;
    default:
        return QVZ_ERR_NTWK_RECV;
    }
}

// For a single page outside a running exchange: takes the request lock, then does the same work as
// a page of RunExtendedExchange.
quint32 CWinPcapController::SendExtendedFunctionRequest(StWPCExtendedFunctionRequest &request,
                                                        StWPCExtendedFunctionReply &reply,
                                                        QVector<ExtFuncStdValue> &values, const unsigned char *mac)
{
    RequestLockHold hold(*this, mac);
    return SendExtendedPageLocked(request, reply, values, mac);
}

// Sends one page; the caller already holds the request lock. A result of 0 means only that there
// is a reply to judge: reply.replyType may still be a refusal.
quint32 CWinPcapController::SendExtendedPageLocked(StWPCExtendedFunctionRequest &request,
                                                   StWPCExtendedFunctionReply &reply,
                                                   QVector<ExtFuncStdValue> &values, const unsigned char *mac)
{
    // Cleared before the first check, so an early return never leaves the previous page's data
    // with the caller.
    reply = StWPCExtendedFunctionReply{};
    values.clear();
    if (!mac)
        return QVZ_ERR_PARAM;
    // A switch receiving firmware answers nothing else until it restarts.
    if (m_policy && m_policy->IsFwUpdateRunning(mac)) {
        qCDebug(lcEngine, "[%s][%d] extended function 0x%04X refused: firmware transfer running", __func__, __LINE__,
                request.functionId);
        return QVZ_ERR_GENERAL;
    }
    // No packet goes out for a function that is not enabled for this switch. The caller gets the
    // same "not offered" reply that a switch could send, so paging.type6Parses decides both cases
    // alike.
    if (!IsEnableWinPcapSwitchFunction(mac, request.functionId, static_cast<eSwitchAccess>(request.access))) {
        reply.replyType = kReplyNotOffered;
        return 0;
    }
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_EXTENDED_REQUEST;
    packet.body.extendedRequest = request;
    // One attempt: the exchange itself decides what a time-out means.
    const quint32 rc = SendPacket(packet, mac,
                                  StWPCExchange::WaitReply(WPC_KIND_EXTENDED, 0, GetExtFuncTimeout(request.functionId)));
    // Passed on unchanged: RunExtendedExchange must tell a time-out and kUserWentBetween from the
    // other failures.
    if (rc != 0)
        return rc;
    if (packet.kind != WPC_KIND_EXTENDED || packet.operation != WPC_OP_EXTENDED_REPLY)
        return QVZ_ERR_NTWK_RECV;
    reply = packet.body.extendedReply;
    values.swap(packet.extValues);
    return 0;
}

// Runs a whole exchange, from page 0 until a page does not announce another. The request is a
// copy, so setting its page number does not touch the caller's; paging supplies the parser, the
// restart action and the limit.
quint32 CWinPcapController::RunExtendedExchange(const unsigned char *mac, StWPCExtendedFunctionRequest request,
                                                const StExtPaging &paging)
{
    RequestLockHold hold(*this, mac);
    int sequenceIndex = 0;
    // Two counts, because a page that arrives resets the first. If page 0 always answers and page
    // 1 always times out, restartsInRow goes 1, 0, 1, 0 and may never reach its limit;
    // restartsInAll keeps growing and ends the exchange at kExtRestartTotalMax.
    int restartsInRow = 0;
    int restartsInAll = 0;
    // Pages already read may be stale once a user's request went between or a page was
    // lost: the exchange starts again from the first.
    const auto startOver = [&] {
        sequenceIndex = 0;
        // The next page is the first of a new pass, so it has no earlier page to belong to.
        hold.SetPagesBelongTogether(false);
        if (paging.restart)
            paging.restart();
    };
    for (;;) {
        request.sequenceIndex = sequenceIndex;
        StWPCExtendedFunctionReply reply{};
        QVector<ExtFuncStdValue> values;
        const quint32 rc = SendExtendedPageLocked(request, reply, values, mac);
        // Not counted as a restart: only time-outs use up the limits.
        if (rc == kUserWentBetween) {
            startOver();
            continue;
        }
        // Unlike the MAC table read, a time-out of page 0 also starts over here. With a
        // restartLimit of 0 the first time-out ends the exchange.
        if (rc == QVZ_ERR_NTWK_TIMEOUT) {
            if (restartsInRow >= paging.restartLimit || restartsInAll >= kExtRestartTotalMax) {
                qCDebug(lcEngine, "[ERR][%s][%d] extended function 0x%04X: no reply after %d restarts", __func__,
                        __LINE__, request.functionId, restartsInAll);
                return QVZ_ERR_NTWK_TIMEOUT;
            }
            ++restartsInRow;
            ++restartsInAll;
            // A user's request waiting for the switch goes before the exchange starts over.
            if (!hold.LetUserGoFirst())
                return QVZ_ERR_GENERAL;
            startOver();
            continue;
        }
        if (rc != 0)
            return rc;
        // Type 6 takes the same path as success only where paging.type6Parses allows it; the
        // parser then sees that reply too. Without a parser, as for a write, the page counts as
        // parsed.
        if (reply.replyType == kReplySuccess || (reply.replyType == kReplyNotOffered && paging.type6Parses)) {
            const int parsed = paging.parse ? paging.parse(reply, values) : 0;
            // A parser's failure ends the exchange at once and becomes the result: -1 comes out as
            // 0xFFFFFFFF, not as one of the QVZ_ERR codes.
            if (parsed != 0)
                return static_cast<quint32>(parsed);
            restartsInRow = 0;
            // Only a moreFlag of exactly 1 asks for another page; any other value ends the
            // exchange with success.
            if (reply.moreFlag != 1)
                return 0;
            // Must come before NextPageTogether, which is given startOver: if that sets the index
            // back to 0, a later increment would make the new pass begin at page 1 and lose page
            // 0.
            ++sequenceIndex;
            if (!hold.NextPageTogether(startOver))
                return QVZ_ERR_GENERAL;
            continue;
        }
        // Caught before CheckExtendedFunctionResult, which would turn it into 0 and report a read
        // without data as a success.
        if (reply.replyType == kReplyNotOffered)
            return QVZ_ERR_GENERAL;
        return CheckExtendedFunctionResult(reply);
    }
}

// ---- Single elements -------------------------------------------------------------------

quint32 CWinPcapController::ExtendedFunctionRequestSingleElement(const unsigned char *mac, const std::string &key,
                                                                 int access, int *value)
{
    // value is read for both kinds of access, since its content goes into the element, so it must
    // be set before a read as well.
    if ((access != SWITCH_ACCESS_SET && access != SWITCH_ACCESS_GET) || !mac || !value)
        return QVZ_ERR_PARAM;
    bool found = false;
    const quint32 functionId = FunctionIdOf(key, &found);
    if (!found)
        return QVZ_ERR_GENERAL;
    stSingleElementExtendedFunctionReq element;
    element.value = *value;
    StExtPaging paging;
    // "Not offered" therefore ends with 0 for reads and writes alike. A read leaves *value as it
    // was in that case, so 0 alone does not show that a value arrived.
    paging.type6Parses = true;
    // A flow-control write makes the switch restart its ports; it is never sent twice.
    paging.restartLimit = (access == SWITCH_ACCESS_SET && functionId == WPC_EXT_FLOW_CONTROL_SYSTEM_USE)
        ? 0 : kExtRestartMax;
    paging.parse = [access, value](const StWPCExtendedFunctionReply &, const QVector<ExtFuncStdValue> &values) {
        // The result is taken from the second value, and only if it is an INTEGER. The casts keep
        // the low 32 bits and read them as signed: 4294967295 becomes -1.
        if (access == SWITCH_ACCESS_GET && values.size() >= 2 && values.at(1).valueKind == WPC_VALUE_INTEGER)
            *value = static_cast<qint32>(static_cast<quint32>(ExtFuncValueInteger(values.at(1))));
        return 0;
    };
    return RunExtendedExchange(mac, MakeRequest(functionId, access, &element), paging);
}

// ---- The table of extended functions -------------------------------------------------

namespace {

// The extended functions the engine reads and writes by record, one row each: the key
// of the switch-function table it goes out under, and whether a read answered "not
// offered" is an empty answer (0) or a failure (-1). A write needs no reply data, so
// "not offered" ends every write with 0.
enum EExtFunction {
    // Each enumerator is also the index of its row in kExtFunctions, so both lists must keep the
    // same order.
    kExtVlanPortVlanAll,
    kExtSettingInfo,
    kExtStackInfo,
    kExtStatusPortAll,
    kExtStatusPeripheralAll,
    kExtStatusVrmpInfo,
    kExtVlanPortModeAll,
    kExtMirroringAll,
};

struct StExtFunctionRow {
    EExtFunction function;
    const char *key;
    // Used for reads only; RunExtendedFunction lets "not offered" pass for every write.
    bool notOfferedIsEmpty;
};

constexpr StExtFunctionRow kExtFunctions[] = {
    {kExtVlanPortVlanAll, "vlan-port-vlan-all", true},
    {kExtSettingInfo, "setting-info", false},
    {kExtStackInfo, "stack-info", false},
    {kExtStatusPortAll, "status-port-all", false},
    {kExtStatusPeripheralAll, "status-peripheral-all", false},
    {kExtStatusVrmpInfo, "status-vrmp-info", false},
    {kExtVlanPortModeAll, "vlan-port-mode-all", false},
    {kExtMirroringAll, "mirroring-all", false},
};

// Checks the order while compiling. If the rows of setting-info and stack-info were swapped, index
// 1 would hold kExtStackInfo, which is 2, and the build would stop.
constexpr bool RowsInOrder()
{
    int i = 0;
    for (const StExtFunctionRow &row : kExtFunctions) {
        if (row.function != i++)
            return false;
    }
    return true;
}
static_assert(RowsInOrder(), "each extended function's row sits at its own index");

template <typename Rep>
using ExtParser = int (*)(const StWPCExtendedFunctionReply &, const QVector<ExtFuncStdValue> &, Rep *);

// A list read starts empty and empties again before a restart; a record is replaced
// page by page by its parser.
template <typename Rep>
void Empty(std::list<Rep> *list)
{
    // Chosen for list pointers because it is the more specialised of the two overloads.
    list->clear();
}
// Must leave the record alone: RunExtendedFunction calls Empty before sending, and in a write the
// same record holds the data to be sent.
template <typename Record>
void Empty(Record *)
{
}

// A record write carries its record and INTEGER values; a read a NULL alone.
template <typename Element, typename Record>
Element RecordElement(int access, const Record *record)
{
    Element element;
    // The element refers to the caller's record and does not copy it. For a read it keeps the
    // defaults of its type.
    if (access == SWITCH_ACCESS_SET) {
        element.record = record;
        element.valueKind = WPC_VALUE_INTEGER;
    }
    return element;
}

stStatusPortAllReq StatusPortAllElement(const StatusPortAllReq &request)
{
    stStatusPortAllReq element;
    // Both port status forms go out under the same function id; the index kind tells them apart.
    element.indexKind = WPC_EXT_INDEX_STATUS_PORT_ALL;
    element.index1 = request.formVersion;
    element.index2 = request.attributeId;
    return element;
}

stStatusPortAllReq StatusPortAllV2Element(const StatusPortAllV2AttrbuteID4Req &request)
{
    stStatusPortAllReq element;
    element.indexKind = WPC_EXT_INDEX_STATUS_PORT_ALL_V2;
    element.index1 = request.formVersion;
    element.index2 = request.attributeId;
    element.index3 = request.selector3;
    element.index4 = request.selector4;
    element.index5 = request.selector5;
    // Goes with indexList: the count must match the kinds listed there.
    element.index6 = request.counterKindCount;
    element.indexList = request.counterKinds;
    return element;
}

stStatusPeripheralAllReq StatusPeripheralAllElement(const StatusPeripheralAllReq &request)
{
    stStatusPeripheralAllReq element;
    element.indexKind = WPC_EXT_INDEX_STATUS_PERIPHERAL_ALL;
    element.index1 = request.selectorA;
    // The list's count travels in index2 here, not in index6 as in the second port status form.
    element.index2 = request.selectorCount;
    element.indexList = request.selectorList;
    return element;
}

} // namespace

// Common path of the list and record methods. function must be an EExtFunction value, as it is
// used directly as the table index. Out is deduced from both out and parse, so a parser for
// another type does not compile. The output is complete only when the result is 0; after a failure
// a list may hold the pages read so far.
template <typename Out, typename Element>
quint32 CWinPcapController::RunExtendedFunction(const unsigned char *mac, int function, int access,
                                                const Element &element, Out *out,
                                                int (*parse)(const StWPCExtendedFunctionReply &,
                                                             const QVector<ExtFuncStdValue> &, Out *))
{
    if ((access != SWITCH_ACCESS_SET && access != SWITCH_ACCESS_GET) || !mac || !out)
        return QVZ_ERR_PARAM;
    const StExtFunctionRow &row = kExtFunctions[function];
    // After the parameter check, so a call refused there leaves the output as it was; an unknown
    // key leaves a list empty.
    Empty(out);
    bool found = false;
    const quint32 functionId = FunctionIdOf(row.key, &found);
    if (!found)
        return QVZ_ERR_GENERAL;
    StExtPaging paging;
    // A write sets neither parser nor restart action: reply values are ignored and the caller's
    // record is not changed.
    if (access == SWITCH_ACCESS_SET) {
        paging.type6Parses = true;
    } else {
        paging.type6Parses = row.notOfferedIsEmpty;
        paging.parse = [out, parse](const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values) {
            return parse(reply, values, out);
        };
        // Drops the pages already parsed; otherwise the new pass would add their entries a second
        // time.
        paging.restart = [out] { Empty(out); };
    }
    // element may be a temporary of the calling method; it lives until this call returns, which is
    // after the last page.
    return RunExtendedExchange(mac, MakeRequest(functionId, access, &element), paging);
}

// ---- List reads ----------------------------------------------------------------------------

quint32 CWinPcapController::ExtendedFunctionRequestGetVlanPortVlanAll(const unsigned char *mac,
                                                                      std::list<stVlanPortVlanAllRep> *list)
{
    // The one row where "not offered" reaches the parser instead of failing with QVZ_ERR_GENERAL.
    return RunExtendedFunction(mac, kExtVlanPortVlanAll, SWITCH_ACCESS_GET, stVlanPortVlanAllReq(), list,
                               CreateReplyDataVlanPortVlanAll);
}

quint32 CWinPcapController::ExtendedFunctionRequestGetSettingInfo(const unsigned char *mac,
                                                                  std::list<stSettingInfoRep> *list)
{
    return RunExtendedFunction(mac, kExtSettingInfo, SWITCH_ACCESS_GET, stSettingInfoReq(), list,
                               CreateReplyDataSettingInfo);
}

quint32 CWinPcapController::ExtendedFunctionRequestGetStackInfo(const unsigned char *mac,
                                                                std::list<stStackInfoRep> *list)
{
    return RunExtendedFunction(mac, kExtStackInfo, SWITCH_ACCESS_GET, stStackInfoReq(), list,
                               CreateReplyDataStackInfo);
}

quint32 CWinPcapController::ExtendedFunctionRequestGetStatusPortAll(const unsigned char *mac,
                                                                    std::list<stStatusPortAllRep> *list,
                                                                    const StatusPortAllReq &request)
{
    return RunExtendedFunction(mac, kExtStatusPortAll, SWITCH_ACCESS_GET, StatusPortAllElement(request), list,
                               CreateReplyDataStatusPortAll);
}

quint32 CWinPcapController::ExtendedFunctionRequestGetStatusPortAllV2AttributeId4(
    const unsigned char *mac, std::list<stStatusPortAllV2AttributeId4Rep> *list,
    const StatusPortAllV2AttrbuteID4Req &request)
{
    // Same table row as the read above; only the element and the parser differ.
    return RunExtendedFunction(mac, kExtStatusPortAll, SWITCH_ACCESS_GET, StatusPortAllV2Element(request), list,
                               CreateReplyDataStatusPortAllV2AttributeId4);
}

quint32 CWinPcapController::ExtendedFunctionRequestGetStatusPeripheralAll(const unsigned char *mac,
                                                                          const StatusPeripheralAllReq &request,
                                                                          std::list<stStatusPeripheralAllRep> *list)
{
    return RunExtendedFunction(mac, kExtStatusPeripheralAll, SWITCH_ACCESS_GET, StatusPeripheralAllElement(request),
                               list, CreateReplyDataStatusPeripheralAll);
}

// ---- Record reads and writes ---------------------------------------------------------------

quint32 CWinPcapController::ExtendedFunctionRequestGetStatusVrmpInfo(const unsigned char *mac,
                                                                     stStatusVrmpInfoRep *record)
{
    // A record is not emptied first, so whatever the parser does not set keeps the caller's value.
    return RunExtendedFunction(mac, kExtStatusVrmpInfo, SWITCH_ACCESS_GET, stStatusVrmpInfoReq(), record,
                               CreateReplyDataVrmpInfo);
}

quint32 CWinPcapController::ExtendedFunctionRequestVlanPortModeAll(const unsigned char *mac, int access,
                                                                   stVlanPortModeAll *record)
{
    // The record is the source of a write and the target of a read. A null record is refused in
    // RunExtendedFunction before anything is sent.
    return RunExtendedFunction(mac, kExtVlanPortModeAll, access,
                               RecordElement<stVlanPortModeAllReq>(access, record), record,
                               CreateReplyDataVlanPortModeAll);
}

quint32 CWinPcapController::ExtendedFunctionRequestMirroringAll(const unsigned char *mac, int access,
                                                                stMirroringAll *record)
{
    // access is checked only in RunExtendedFunction; until then, any value other than
    // SWITCH_ACCESS_SET builds the element of a read.
    return RunExtendedFunction(mac, kExtMirroringAll, access, RecordElement<stMirroringAllReq>(access, record),
                               record, CreateReplyDataMirroringAll);
}
