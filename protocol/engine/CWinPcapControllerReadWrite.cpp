// Building blocks of the switch reads and settings: the tracked hold of the request
// lock, one page of a paged read, and the get, set and text shapes the request methods
// share.

#include "CWinPcapController.h"
#include "WinPcapFunctionRequest.h"

#include "common/QvzLog.h"
#include "common/QvzResult.h"

#include <algorithm>
#include <cstring>

namespace {

// The engine whose request lock this thread holds: one at most, as a thread holding
// one sends nothing else.
thread_local const CWinPcapController *t_requestLockHeld = nullptr;

quint64 SwitchKey(const quint8 *mac)
{
    quint64 key = 0;
    for (int i = 0; mac && i < WPC_MAC_LEN; ++i)
        key = (key << 8) | mac[i];
    return key;
}

} // namespace

CWinPcapController::RequestLockHold::RequestLockHold(CWinPcapController &owner, const quint8 *mac)
    : m_owner(owner), m_switch(SwitchKey(mac))
{
    // A second exchange from the thread that holds one would wait for itself, or hold
    // two switches in an order another thread may take the other way; say where instead.
    Q_ASSERT_X(!owner.IsRequestLockHeldByThisThread(), "CWinPcapController",
               "a request was started by the thread that holds the request lock");
    std::unique_lock<std::mutex> lock(m_owner.m_requestLock);
    std::vector<quint64> &underWay = m_owner.m_requestsUnderWay;
    m_owner.m_requestFree.wait(lock, [&] { return std::find(underWay.begin(), underWay.end(), m_switch) == underWay.end(); });
    underWay.push_back(m_switch);
    t_requestLockHeld = &m_owner;
}

CWinPcapController::RequestLockHold::~RequestLockHold()
{
    t_requestLockHeld = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_owner.m_requestLock);
        std::vector<quint64> &underWay = m_owner.m_requestsUnderWay;
        underWay.erase(std::find(underWay.begin(), underWay.end(), m_switch));
    }
    m_owner.m_requestFree.notify_all();
}

bool CWinPcapController::IsRequestLockHeldByThisThread() const
{
    return t_requestLockHeld == this;
}

quint32 CWinPcapController::FunctionRequestPageLocked(const unsigned char *mac, const StWPCFunctionInfo &row,
                                                      eSwitchAccess access, int sequenceIndex,
                                                      StWPCFunctionRequest &request, StWPCFunctionReply &reply)
{
    memset(&reply, 0, sizeof reply);
    request.sequenceIndex = sequenceIndex;
    request.access = access;
    request.functionId = row.funcId;
    const quint32 rc = SendFunctionRequestLocked(request, reply, mac, EWPCIdlePass::Hold);
    if (rc != 0)
        return rc;
    return CheckFunctionResult(reply, row, access);
}

void CWinPcapController::AbortFurtherPages(const unsigned char *mac)
{
    // AbortRequest itself stays quiet while terminating or suspended.
    if (AbortRequest(mac) == 0)
        qCDebug(lcEngine, "[%s][%d] further page announced; the switch was told to drop it", __func__, __LINE__);
}

quint32 CWinPcapController::GetInteger(const unsigned char *mac, const char *key, quint32 indexKind, int index1,
                                       int index2, qint64 *valueOut, bool *notOffered)
{
    StWPCFunctionReply reply;
    const quint32 rc = FunctionRequestGet(mac, key, indexKind, index1, index2, reply);
    // A NULL value and the program's own "not offered" leave a zero value behind.
    *valueOut = reply.valueKind == static_cast<int>(WPC_VALUE_INTEGER) ? reply.value.integer : 0;
    *notOffered = reply.replyType == WPC_REPLY_NOT_OFFERED;
    return rc;
}

quint32 CWinPcapController::SetOrReset(const unsigned char *mac, const char *key, quint32 indexKind, int index1,
                                       int index2, bool reset, qint64 value)
{
    if (reset)
        return FunctionRequestReset(mac, key, indexKind, index1, index2);
    return FunctionRequestSetInteger(mac, key, indexKind, index1, index2, value);
}

quint32 CWinPcapController::GetText(const unsigned char *mac, const char *key, char *buffer, int length,
                                    int minimumLength, EWPCIdlePass idle)
{
    if (!mac || !buffer || length < minimumLength)
        return QVZ_ERR_PARAM;
    StWPCFunctionReply reply;
    const quint32 rc = FunctionRequestGet(mac, key, 0, 0, 0, reply, idle);
    if (rc != 0)
        return rc;
    memset(buffer, 0, static_cast<size_t>(length));
    // A text of "not offered" is empty: its reply was zero-filled.
    const quint32 n = qMin(static_cast<quint32>(length), reply.valueLength);
    memcpy(buffer, reply.value.octets, qMin<size_t>(n, sizeof reply.value.octets));
    return 0;
}

int CWinPcapController::ModelNameType(const unsigned char *mac)
{
    IQvzModelRegistry *registry = m_modelRegistry.load();
    if (!registry || !mac)
        return MODELNAME_TERMINAL;
    return registry->GetModelNameType(mac);
}
