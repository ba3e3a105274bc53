/*
 * Cuts the PoE supply of a terminal's port and gives it back after a pause, as a chain of steps
 * that each wait for an answer or a timer. poeTemporaryPause sends the stop, StopAnswered makes
 * the pause's record and starts its timer, TimerFired sends the start, and StartAnswered either
 * starts a timer again or removes the record. The records in m_list are the state these steps
 * share; StartAsked tells whether a record is waiting for its timer or for an answer.
 */
#include "views/PoePause.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "events/ENetworkEventNum.h"
#include "facade/IQvzNetworkController.h"
#include "network/CNetworkManager.h"
#include "registry/CModelInfo.h"

#include <QDebug>

#include <cstring>

namespace {

// Requests of IQvzNetworkController::SetPoeSupply.
constexpr int kSupplyStop = 1;
constexpr int kSupplyStart = 2;
// The cell value of the supply events.
constexpr unsigned kEventValue = 11;

// The event info is updated first, because the notification carries the result of that update.
// Without a network manager no event is raised, and the caller's step goes on.
void RaiseSupplyEvent(CNetworkManager *network, const QByteArray &switchMac, unsigned number, unsigned port,
                      const QByteArray &terminalMac, const char *reason)
{
    if (!network)
        return;
    StEventData data;
    memset(&data, 0, sizeof data);
    const unsigned result = network->UpdateEventInfo(switchMac, number, port, kEventValue, data, terminalMac);
    network->SendNetworkUpdateEventNotify(result, QString::fromLatin1(reason));
}

} // namespace

CModelPoeInfo QvzLastPoeRecord(CModelInfo *registry, const QByteArray &terminalMac, unsigned port)
{
    CModelPoeInfo found;
    if (!registry)
        return found;
    CModelDataInfo record;
    registry->GetModelDataInfo(terminalMac, record);
    for (const CModelPoeInfo &poe : record.GetModelPoeInfoList()) {
        // No break on a match: with records for ports 3, 5 and 3, asking for port 3 gives the
        // third one.
        if (poe.GetPortNum() == port)
            found = poe;
    }
    return found;
}

CPoePauseList::~CPoePauseList()
{
    // Answers still on their way are dropped; a request in flight past the bound ends
    // alone and reports to nobody.
    m_requests.reset();
    qDeleteAll(m_list);
}

int CPoePauseList::PauseMs()
{
    // A negative setting counts as 0 seconds, so the timer never gets a negative length.
    return qMax(0, m_host->PoePauseSeconds()) * QvzTiming::Ms(QvzTiming::MonitoringSecond);
}

void CPoePauseList::Send(const StRequest &request, const unsigned char *rawMac, int supply)
{
    // Without a facade the request is answered as refused with code 1, before Send returns.
    // Callers must have their state ready by then.
    IQvzNetworkController *facade = m_host->PoePauseFacade();
    if (!facade) {
        Answered(request, 1);
        return;
    }
    // A copy of the six bytes: rawMac is an array on the caller's stack, gone by the time the
    // worker runs.
    const QByteArray switchMac(reinterpret_cast<const char *>(rawMac), 6);
    const int port = static_cast<int>(request.port);
    m_requests->Send(
        [facade, switchMac, port, supply] {
            // Runs on the worker, so it uses only its own copies and the facade, never the list or
            // the host.
            return facade->SetPoeSupply(reinterpret_cast<const unsigned char *>(switchMac.constData()), port, supply);
        },
        [this, request](quint32 result) { Answered(request, result); });
}

void CPoePauseList::Answered(const StRequest &request, quint32 result)
{
    if (request.stop)
        StopAnswered(request, result);
    else
        StartAnswered(request.pause, result);
}

void CPoePauseList::poeTemporaryPause(const QByteArray &switchMac, unsigned port, const QByteArray &terminalMac)
{
    if (switchMac.isEmpty())
        return;
    CNetworkManager *network = m_host->PoePauseNetwork();
    if (!network)
        return;
    QList<CCompareMatchInfo> children;
    network->GetConnectInfo(switchMac, children);
    bool onPort = false;
    for (const CCompareMatchInfo &child : qAsConst(children)) {
        // Switch, port and terminal must all match: a terminal that has moved to another port
        // since the user's choice must not get the old port's supply cut.
        if (child.GetParentMacAddr() == switchMac && child.GetPortNum() == port && child.GetMacAddr() == terminalMac) {
            onPort = true;
            break;
        }
    }
    if (!onPort)
        return;
    unsigned char raw[6];
    // A switch MAC that cannot be converted ends the request here, with nothing sent and no record
    // made.
    if (QVZCMN_ChgMacAddrStrToChar(switchMac, raw) != 0)
        return;
    StRequest request;
    request.stop = true;
    request.switchMac = switchMac;
    request.port = port;
    request.terminalMac = terminalMac;
    Send(request, raw, kSupplyStop);
}

void CPoePauseList::StopAnswered(const StRequest &request, quint32 rc)
{
    const QByteArray &switchMac = request.switchMac;
    const unsigned port = request.port;
    const QByteArray &terminalMac = request.terminalMac;
    // The record is made only once the stop is accepted, so a refused stop leaves nothing to undo.
    // The pause is timed from this answer, not from the request.
    if (rc == 0) {
        auto *pause = new _PoePauseInfo;
        pause->TimerId = m_host->StartPoePauseTimer(PauseMs());
        pause->ParentMacAddr = switchMac;
        pause->PortNum = port;
        pause->MacAddr = terminalMac;
        m_list.append(pause);

        CModelInfo *registry = m_host->PoePauseRegistry();
        // Read before the states below are written; its enable flags are written back as they
        // were, so only the states change.
        const CModelPoeInfo poe = QvzLastPoeRecord(registry, terminalMac, port);
        // Only a terminal still being checked or up is turned to down and reported; one already
        // down is not reported again.
        if (poe.GetConfirmationSurvivalState() == PING_RESULT_CHECKING
            || poe.GetConfirmationSurvivalState() == PING_RESULT_UP) {
            if (registry)
                registry->SetModelPortInfoConfirmationSurveivalState(terminalMac, port,
                                                                     poe.GetConfirmationSurvivalEnable(),
                                                                     PING_RESULT_DOWN);
            m_host->PoePausePingDown(switchMac, port, terminalMac);
        }
        if (registry)
            registry->SetModelPortInfoPoEAutoPauseState(terminalMac, port, poe.GetAutoPausePoeEnable(),
                                                        PAUSE_POE_PAUSED);
        RaiseSupplyEvent(m_host->PoePauseNetwork(), switchMac, ENetworkEventNum::PoeSupplyStopped, port, terminalMac,
                         "PoE Supply Stopped.");
    } else {
        // The code is padded to eight hex digits: the 1 of an absent facade prints as 0x00000001.
        qCDebug(lcViews).noquote() << QStringLiteral("PoE supply stop of %1 port %2 refused (0x%3)")
                                  .arg(QVZCMN_ConvertMACAddress4Display(switchMac))
                                  .arg(port)
                                  .arg(rc, 8, 16, QLatin1Char('0'));
    }
    m_host->PoePauseStepDone(switchMac);
}

bool CPoePauseList::TimerFired(int timerId)
{
    _PoePauseInfo *pause = nullptr;
    for (_PoePauseInfo *one : qAsConst(m_list)) {
        // A record whose start is out still holds the id of its stopped timer. Qt can give that id
        // to a new timer, so such a record must not match.
        if (!one->StartAsked && one->TimerId == timerId) {
            pause = one;
            break;
        }
    }
    if (!pause)
        return false;
    unsigned char raw[6];
    // A bad switch MAC keeps the record: its repeating timer tries again.
    if (QVZCMN_ChgMacAddrStrToChar(pause->ParentMacAddr, raw) != 0)
        return true;
    // The repeating timer would ask again while the answer is on its way.
    m_host->StopPoePauseTimer(pause->TimerId);
    // Set before Send, which may run StartAnswered at once. Set afterwards, it would stay true on
    // a record with a new timer, and no timer would match it again.
    pause->StartAsked = true;
    StRequest request;
    request.stop = false;
    request.switchMac = pause->ParentMacAddr;
    request.port = pause->PortNum;
    request.terminalMac = pause->MacAddr;
    request.pause = pause;
    // The record must not be used after this call: an answer given at once may already have
    // deleted it.
    Send(request, raw, kSupplyStart);
    return true;
}

void CPoePauseList::StartAnswered(_PoePauseInfo *pause, quint32 rc)
{
    // Cleared first, so that TimerFired finds the record again if a retry timer is started below.
    pause->StartAsked = false;
    CModelInfo *registry = m_host->PoePauseRegistry();
    const CModelPoeInfo poe = QvzLastPoeRecord(registry, pause->MacAddr, pause->PortNum);
    const QByteArray switchMac = pause->ParentMacAddr;
    if (rc != 0) {
        // The port stays without power: it keeps showing paused, and the start is
        // asked again a few seconds later.
        qCWarning(lcViews).noquote() << QStringLiteral("PoE supply restart of %1 port %2 refused (0x%3), retry %4 of %5")
                                    .arg(QVZCMN_ConvertMACAddress4Display(switchMac))
                                    .arg(pause->PortNum)
                                    .arg(rc, 8, 16, QLatin1Char('0'))
                                    .arg(pause->RestartRetries + 1)
                                    .arg(kPoeRestartRetries);
        // With a limit of 3, refusals that find 0, 1 or 2 retries start the timer again and the
        // one that finds 3 gives up: four starts asked in all.
        if (pause->RestartRetries < kPoeRestartRetries) {
            ++pause->RestartRetries;
            pause->TimerId = m_host->StartPoePauseTimer(QvzTiming::Ms(QvzTiming::PoeRestartRetry));
            m_host->PoePauseStepDone(switchMac);
            return;
        }
        // Given up: this pause no longer holds the port. Whatever the switch now
        // reports for it is what the panel shows, read afresh, and the user can ask
        // for the start again with the manual button.
        if (registry) {
            registry->SetModelPortInfoPoEAutoPauseState(pause->MacAddr, pause->PortNum, poe.GetAutoPausePoeEnable(),
                                                        PAUSE_POE_SUPPLIED);
            registry->ForceUpdateModelDetailInfo();
        }
    } else {
        if (registry)
            registry->SetModelPortInfoPoEAutoPauseState(pause->MacAddr, pause->PortNum, poe.GetAutoPausePoeEnable(),
                                                        PAUSE_POE_SUPPLIED);
        // Raised only for a start the switch accepted; giving up raises no event.
        RaiseSupplyEvent(m_host->PoePauseNetwork(), switchMac, ENetworkEventNum::PoeSupplyStarted, pause->PortNum,
                         pause->MacAddr, "PoE Supply Started.");
    }
    m_host->PoePauseStepDone(switchMac);
    // Taken out of the list before it is deleted, or the destructor would delete it a second time.
    m_list.removeOne(pause);
    delete pause;
}

void CPoePauseList::RestartTimers()
{
    const int ms = PauseMs();
    for (_PoePauseInfo *pause : qAsConst(m_list)) {
        // Its timer is already stopped, and a new one would run beside the request.
        if (pause->StartAsked)
            continue;
        // The old timer is stopped before its id is overwritten, since afterwards nothing could
        // stop it. A record waiting for a retry also gets the full pause length here.
        m_host->StopPoePauseTimer(pause->TimerId);
        pause->TimerId = m_host->StartPoePauseTimer(ms);
    }
}
