// Building blocks of the switch reads and settings: the tracked hold of the request
// lock, one page of a paged read, and the get, set and text shapes the request methods
// share.

#include "CWinPcapController.h"
#include "WinPcapFunctionRequest.h"

#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzWindowWait.h"

#include <algorithm>
#include <cstring>

namespace {

// The hold of a request lock this thread has: one at most, as a thread holding one
// sends nothing else.
thread_local void *t_requestLockHeld = nullptr;
// The user request scopes open on this thread.
thread_local int t_userRequestScopes = 0;

quint64 SwitchKey(const quint8 *mac)
{
    quint64 key = 0;
    for (int i = 0; mac && i < WPC_MAC_LEN; ++i)
        key = (key << 8) | mac[i];
    return key;
}

} // namespace

CWPCUserRequestScope::CWPCUserRequestScope()
{
    ++t_userRequestScopes;
}

CWPCUserRequestScope::~CWPCUserRequestScope()
{
    --t_userRequestScopes;
}

bool CWPCUserRequestScope::IsOpen()
{
    return t_userRequestScopes > 0;
}

bool CWinPcapController::TakeSwitchLocked(std::unique_lock<std::mutex> &lock, StRequestTicket &ticket)
{
    const bool busy = std::any_of(m_requestsUnderWay.begin(), m_requestsUnderWay.end(),
                                  [&ticket](const StSwitchUnderWay &u) { return u.sw == ticket.sw; });
    const bool queued = std::any_of(m_requestQueue.begin(), m_requestQueue.end(),
                                    [&ticket](const StRequestTicket *t) { return t->sw == ticket.sw; });
    if (!busy && !queued) {
        m_requestsUnderWay.push_back(StSwitchUnderWay{ticket.sw, ticket.hold});
        if (ticket.hold)
            ticket.hold->SetUserWaits(false);
        return true;
    }
    // The switch is handed over by whoever ends its exchange: no one overtakes a ticket
    // between the release and the wake.
    m_requestQueue.push_back(&ticket);
    if (ticket.user)
        AskPollToGiveWayLocked(ticket.sw);
    QvzWindowWait::Note("switch ticket", -1);
    ticket.wake.wait(lock, [&] { return ticket.granted || m_terminate.load(); });
    if (!ticket.granted)
        m_requestQueue.remove(&ticket);
    return ticket.granted;
}

void CWinPcapController::AskPollToGiveWayLocked(quint64 sw)
{
    const auto underWay = std::find_if(m_requestsUnderWay.begin(), m_requestsUnderWay.end(),
                                       [sw](const StSwitchUnderWay &u) { return u.sw == sw; });
    // The hold is alive while it has the switch: it gives the switch up under this lock.
    RequestLockHold *hold = underWay != m_requestsUnderWay.end() ? underWay->hold : nullptr;
    if (!hold || hold->IsUser())
        return;
    hold->SetUserWaits(true);
    // The poll's wait for its reply looks at ShouldGiveWay again, under the link's
    // wait-table lock: set before, it is seen, so the wake is never lost to a wait
    // that has not begun yet.
    quint8 mac[WPC_MAC_LEN];
    for (int i = WPC_MAC_LEN - 1; i >= 0; --i, sw >>= 8)
        mac[i] = static_cast<quint8>(sw);
    m_link.WakeWaiterOf(mac);
}

void CWinPcapController::HandSwitchOnLocked(quint64 sw)
{
    m_requestsUnderWay.erase(std::find_if(m_requestsUnderWay.begin(), m_requestsUnderWay.end(),
                                          [sw](const StSwitchUnderWay &u) { return u.sw == sw; }));
    StRequestTicket *next = nullptr;
    int rank = 0; // 3 a user's, 2 a poll going on after one, 1 any other
    for (StRequestTicket *t : m_requestQueue) {
        if (t->sw != sw)
            continue;
        const int r = t->user ? 3 : t->resumed ? 2 : 1;
        if (r > rank) {
            next = t;
            rank = r;
        }
        if (rank == 3)
            break;
    }
    if (!next)
        return;
    m_requestQueue.remove(next);
    m_requestsUnderWay.push_back(StSwitchUnderWay{sw, next->hold});
    // Given the switch, the exchange owes no one a turn: every user's ticket queued for
    // it went first, and one that queues from now on asks again.
    if (next->hold)
        next->hold->SetUserWaits(false);
    next->granted = true;
    // Under the lock: the ticket lives on its requester's stack until it has seen this.
    next->wake.notify_one();
}

bool CWinPcapController::UserWaitsLocked(quint64 sw) const
{
    return std::any_of(m_requestQueue.begin(), m_requestQueue.end(),
                       [sw](const StRequestTicket *t) { return t->sw == sw && t->user; });
}

CWinPcapController::RequestLockHold::RequestLockHold(CWinPcapController &owner, const quint8 *mac)
    : m_owner(owner), m_switch(SwitchKey(mac)), m_user(CWPCUserRequestScope::IsOpen())
{
    // A second exchange from the thread that holds one would wait for itself, or hold
    // two switches in an order another thread may take the other way; say where instead.
    Q_ASSERT_X(!owner.IsRequestLockHeldByThisThread(), "CWinPcapController",
               "a request was started by the thread that holds the request lock");
    StRequestTicket ticket;
    ticket.sw = m_switch;
    ticket.hold = this;
    ticket.user = m_user;
    std::unique_lock<std::mutex> lock(m_owner.m_requestLock);
    m_held = m_owner.TakeSwitchLocked(lock, ticket);
    t_requestLockHeld = this;
}

CWinPcapController::RequestLockHold::~RequestLockHold()
{
    t_requestLockHeld = nullptr;
    if (!m_held)
        return;
    std::lock_guard<std::mutex> lock(m_owner.m_requestLock);
    m_owner.HandSwitchOnLocked(m_switch);
}

bool CWinPcapController::RequestLockHold::LetUserGoFirst(bool *wentBetween)
{
    if (wentBetween)
        *wentBetween = false;
    if (!m_held)
        return false;
    // A user's exchange is never put behind another.
    if (m_user || KeepsPages())
        return true;
    std::unique_lock<std::mutex> lock(m_owner.m_requestLock);
    if (!m_owner.UserWaitsLocked(m_switch)) {
        m_userWaits.store(false);
        return true;
    }
    if (m_pagesTogether)
        ++m_startedOverForUsers;
    if (wentBetween)
        *wentBetween = true;
    m_owner.HandSwitchOnLocked(m_switch);
    StRequestTicket ticket;
    ticket.sw = m_switch;
    ticket.hold = this;
    ticket.resumed = true;
    m_held = m_owner.TakeSwitchLocked(lock, ticket);
    return m_held;
}

bool CWinPcapController::RequestLockHold::GiveWayInAttempt()
{
    ++m_givenWayInAttempt;
    return LetUserGoFirst();
}

CWinPcapController::RequestLockHold *CWinPcapController::HoldOfThisThread() const
{
    auto *hold = static_cast<RequestLockHold *>(t_requestLockHeld);
    return hold && &hold->Owner() == this ? hold : nullptr;
}

bool CWinPcapController::IsRequestLockHeldByThisThread() const
{
    return HoldOfThisThread() != nullptr;
}

int CWinPcapController::RequestsWaitingFor(const quint8 *mac)
{
    const quint64 sw = SwitchKey(mac);
    std::lock_guard<std::mutex> lock(m_requestLock);
    return static_cast<int>(std::count_if(m_requestQueue.begin(), m_requestQueue.end(),
                                          [sw](const StRequestTicket *t) { return t->sw == sw; }));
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
