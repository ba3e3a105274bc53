/*
 * Turns agent statuses into the texts, counts and bar positions of a firmware run. Texts are
 * looked up by typed message ids through Msg and Log, and the result text and the log entry of a
 * failure share one reason lookup. The list functions read the agents afresh at each call and keep
 * nothing. The bar functions take the old position and return the new one, so the caller holds the
 * bar. CQvzFwupReplyProgress supplies the small steps within a transfer; it alone keeps state, and
 * SetMax must give it a total before Add yields anything.
 */
#include "SlavesFwupMessages.h"

#include "FwHeaderCheck.h"

#include "common/CStringResorceCommon.h"
#include "common/QvzFolders.h"

#include <QFileInfo>

namespace {

QString Msg(eFwupMessageType id)
{
    // fromValue keeps the enum's own type beside its number, so a message id and a log id with the
    // same number remain different keys.
    return CStringResorceCommon::getMsgString(QVariant::fromValue(id));
}

template <typename... Args>
QString Log(eFwupLogMessageType id, const Args &...args)
{
    return CStringResorceCommon::getMsgString(QVariant::fromValue(id), args...);
}

// The file revision as the log shows it.
QString LoggedFileRevision(const _FwupDispInfo &agent)
{
    return agent.fileRevision == QvzFwBadFileText() ? Log(FWUP_LOG_REVISION_UNKNOWN) : agent.fileRevision;
}

int Share(int agents)
{
    // Whole percent points, rounded down: 3 agents get 33 each, and above 100 agents the share is
    // 0.
    return agents > 0 ? 100 / agents : 0;
}

int Cap(int value)
{
    return qBound(0, value, 100);
}

// Up to the next multiple of step (unchanged on one).
int RaiseTo(int bar, int step)
{
    // The step is tested first, which also keeps a step of 0 out of the remainder operation.
    if (step <= 0 || bar % step == 0)
        return bar;
    // With a step of 12, a bar at 5 goes to 5 + 12 - 5 = 12.
    return bar + step - bar % step;
}

// The same for an agent's half share, which only means something from a share of 2.
int RaiseToHalf(int bar, int agents)
{
    return Share(agents) >= 2 ? RaiseTo(bar, Share(agents) / 2) : bar;
}

} // namespace

QString QvzFwupFailureReason(const StQvzRetWithSwitchResult &result)
{
    // The order matters when several codes are set: a switch result hides the other two, so one
    // reason is shown.
    if (result.eSwitchResult != 0)
        return CreateLogMsgReason(result.eSwitchResult);
    if (result.eGeneralError != 0)
        return CreateLogMsgReason(result.eGeneralError);
    if (result.eQvzRet != 0)
        return CreateLogMsgReason(result.eQvzRet);
    return QString();
}

QString QvzFwupResultMsg(SLAVES_FWUPDATE_STATUS status, const StQvzRetWithSwitchResult &result)
{
    switch (status) {
    case SLAVES_FWUP_WAIT: return Msg(FWUP_MSG_STATUS_WAITING);
    case SLAVES_FWUP_TRANSFERRING: return Msg(FWUP_MSG_STATUS_TRANSFERRING);
    case SLAVES_FWUP_TRANSFERRED:
    case SLAVES_FWUP_TRANSFERRED_NO_CHECK:
    // The image arrived before the abort; only its confirmation was given up.
    case SLAVES_FWUP_ABORTED_IN_CHECK: return Msg(FWUP_MSG_STATUS_TRANSFERRED);
    case SLAVES_FWUP_FAILED:
        return CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_RESULT_FAILED_REASON),
                                                  QvzFwupFailureReason(result));
    case SLAVES_FWUP_ABORTED: return Msg(FWUP_MSG_RESULT_INTERRUPTED);
    case SLAVES_FWUP_CHECKING_REVISION: return Msg(FWUP_MSG_STATUS_REVISION_CHECKING);
    case SLAVES_FWUP_COMPLETED: return Msg(FWUP_MSG_STATUS_DONE);
    case SLAVES_FWUP_SAME_REVISION:
    case SLAVES_FWUP_NOT_EXECUTED: return Msg(FWUP_MSG_STATUS_NOT_RUN);
    case SLAVES_FWUP_REVISION_MISMATCH: return Msg(FWUP_MSG_STATUS_TRANSFER_ONLY_MISMATCH);
    case SLAVES_FWUP_REVISION_UNREAD: return Msg(FWUP_MSG_STATUS_TRANSFER_ONLY_GET_FAILED);
    case SLAVES_FWUP_FILE_REVISION_UNKNOWN: return Msg(FWUP_MSG_STATUS_TRANSFER_ONLY_FILE_UNKNOWN);
    }
    return QString();
}

QString QvzFwupAgentName(const _FwupDispInfo &agent)
{
    return agent.label.isEmpty() ? agent.systemName : agent.label;
}

// The entry is chosen by the status argument; the record's own status is not read. The revisions,
// file path and result must already be in the record, as the texts are built from them here.
QStringList QvzFwupLogMessages(const _FwupDispInfo &agent, SLAVES_FWUPDATE_STATUS status)
{
    const QString name = QvzFwupAgentName(agent);
    QStringList messages;
    switch (status) {
    case SLAVES_FWUP_TRANSFERRING:
        messages << Log(FWUP_LOG_START, name, agent.revisionBefore)
                 << Log(FWUP_LOG_TRANSFER_START, name, agent.filePath, LoggedFileRevision(agent));
        break;
    case SLAVES_FWUP_TRANSFERRED:
    case SLAVES_FWUP_TRANSFERRED_NO_CHECK:
    case SLAVES_FWUP_FILE_REVISION_UNKNOWN:
        // The end of a transfer is logged whether or not its revision is confirmed.
        messages << Log(FWUP_LOG_TRANSFER_DONE, name, agent.filePath, LoggedFileRevision(agent));
        break;
    case SLAVES_FWUP_FAILED:
        messages << Log(FWUP_LOG_TRANSFER_FAILED, name, agent.filePath, LoggedFileRevision(agent),
                        QvzFwupFailureReason(agent.result));
        break;
    case SLAVES_FWUP_ABORTED:
        messages << Log(FWUP_LOG_ABORTED, name);
        break;
    case SLAVES_FWUP_ABORTED_IN_CHECK:
        // Two records: the abort itself, and that the transferred image's revision stayed
        // unconfirmed.
        messages << Log(FWUP_LOG_ABORTED, name) << Log(FWUP_LOG_REVISION_UNCONFIRMED, name);
        break;
    case SLAVES_FWUP_COMPLETED:
        messages << Log(FWUP_LOG_UPDATED, name, agent.revisionAfter);
        break;
    case SLAVES_FWUP_SAME_REVISION:
        messages << Log(FWUP_LOG_SKIPPED, name, agent.filePath, agent.fileRevision);
        break;
    case SLAVES_FWUP_REVISION_MISMATCH:
        messages << Log(FWUP_LOG_REVISION_MISMATCH, name, agent.revisionAfter, agent.fileRevision);
        break;
    case SLAVES_FWUP_REVISION_UNREAD:
        messages << Log(FWUP_LOG_REVISION_UNCONFIRMED, name);
        break;
    // Waiting, checking the revision and not executed end here and give an empty list.
    default:
        break;
    }
    return messages;
}

StQvzFwupCounts QvzFwupCount(const FwupDispList &agents)
{
    StQvzFwupCounts counts;
    // A pass of its own, because the count of a transferred agent below depends on an abort that
    // may stand later in the list.
    for (const _FwupDispInfo &agent : agents)
        counts.stopped = counts.stopped || agent.status == SLAVES_FWUP_ABORTED
            || agent.status == SLAVES_FWUP_ABORTED_IN_CHECK;
    for (const _FwupDispInfo &agent : agents) {
        switch (agent.status) {
        case SLAVES_FWUP_TRANSFERRED_NO_CHECK:
        case SLAVES_FWUP_COMPLETED: ++counts.completed; break;
        case SLAVES_FWUP_FAILED: ++counts.failed; break;
        case SLAVES_FWUP_ABORTED: ++counts.aborted; break;
        case SLAVES_FWUP_SAME_REVISION:
        case SLAVES_FWUP_NOT_EXECUTED: ++counts.notExecuted; break;
        case SLAVES_FWUP_REVISION_MISMATCH:
        case SLAVES_FWUP_REVISION_UNREAD:
        case SLAVES_FWUP_FILE_REVISION_UNKNOWN:
        case SLAVES_FWUP_ABORTED_IN_CHECK: ++counts.transferOnly; break;
        case SLAVES_FWUP_TRANSFERRED:
            // Without an abort this status still awaits its closing one, so the agent enters no
            // count and Sum() stays below the number of agents.
            if (counts.stopped)
                ++counts.transferOnly;
            break;
        default: break;
        }
    }
    return counts;
}

// True for an empty list, as no agent is left open.
bool QvzFwupEnded(const FwupDispList &agents)
{
    // An abort closes every agent too (the worker gives each its final status before
    // it ends), so the end waits for the last of them: the report then holds them all.
    for (const _FwupDispInfo &agent : agents) {
        const SLAVES_FWUPDATE_STATUS status = agent.status;
        if (!QvzFwupFinal(status) && status != SLAVES_FWUP_ABORTED && status != SLAVES_FWUP_ABORTED_IN_CHECK)
            return false;
    }
    return true;
}

QString QvzFwupSummary(const StQvzFwupCounts &c)
{
    // The text of an undisturbed run has no place for the aborted count; the interrupted one takes
    // it as its last argument.
    if (!c.stopped)
        return CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_SUMMARY_DONE), QString::number(c.completed),
                                                  QString::number(c.transferOnly), QString::number(c.failed),
                                                  QString::number(c.notExecuted));
    return CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_SUMMARY_INTERRUPTED),
                                              QString::number(c.completed), QString::number(c.transferOnly),
                                              QString::number(c.failed), QString::number(c.notExecuted),
                                              QString::number(c.aborted));
}

QString QvzFwupRunningText(const FwupDispList &agents)
{
    // Counts agents whose transfer step is over. With 5 agents and 2 done the text gets 5, 3 and
    // 3: the remaining number includes the agent in work. An empty list gives 0, 1 and 0.
    int done = 0;
    for (const _FwupDispInfo &agent : agents) {
        switch (agent.status) {
        case SLAVES_FWUP_TRANSFERRED:
        case SLAVES_FWUP_TRANSFERRED_NO_CHECK:
        case SLAVES_FWUP_FAILED:
        case SLAVES_FWUP_SAME_REVISION: ++done; break;
        default: break;
        }
    }
    const int n = agents.size();
    // Past the last agent (the closing reports) the count stays at the last one.
    const int current = qMin(done + 1, qMax(n, 1));
    return CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_PROGRESS), QString::number(n),
                                              QString::number(current), QString::number(qMax(0, n - done)));
}

int QvzFwupBarAfterStatus(int bar, SLAVES_FWUPDATE_STATUS status, int agents)
{
    // Each agent's share has a transfer half and a confirmation half. With 4 agents the share is
    // 25 and each half 12, the odd point being dropped.
    const int half = Share(agents) / 2;
    switch (status) {
    case SLAVES_FWUP_WAIT:
    // A starting transfer leaves the bar alone; its reply reports move it.
    case SLAVES_FWUP_TRANSFERRING: return bar;
    case SLAVES_FWUP_TRANSFERRED:
    case SLAVES_FWUP_SAME_REVISION: return Cap(RaiseToHalf(bar, agents));
    // A failed agent will confirm nothing: its transfer half is completed and its
    // confirmation half added at once, so the bar never moves back.
    case SLAVES_FWUP_FAILED: return Cap(RaiseToHalf(bar, agents) + half);
    case SLAVES_FWUP_ABORTED:
    case SLAVES_FWUP_ABORTED_IN_CHECK: return 100;
    // The second half of the bar is the confirmations': it begins at 50, however
    // little the transfers' reports filled (a large run's share is 0).
    case SLAVES_FWUP_CHECKING_REVISION: return Cap(qMax(bar, 50));
    case SLAVES_FWUP_TRANSFERRED_NO_CHECK:
    case SLAVES_FWUP_COMPLETED:
    case SLAVES_FWUP_NOT_EXECUTED:
    case SLAVES_FWUP_REVISION_MISMATCH:
    case SLAVES_FWUP_REVISION_UNREAD:
    // Adds the confirmation half without rounding up first: with 4 agents a bar at 50 goes to 62.
    case SLAVES_FWUP_FILE_REVISION_UNKNOWN: return Cap(bar + half);
    }
    return bar;
}

int QvzFwupBarAfterFailedReport(int bar, int agents)
{
    // Completes the transfer half alone. A failed status that follows finds the bar on the
    // multiple and adds just the other half: with 4 agents 5 becomes 12, then 24, the same end as
    // from the status alone.
    return Cap(RaiseToHalf(bar, agents));
}

void CQvzFwupReplyProgress::SetMax(int total)
{
    m_max = total;
    // A fraction left by the previous transfer would otherwise shift the steps of this one.
    m_remainder = 0.0;
}

int CQvzFwupReplyProgress::Add(int replies, int agents)
{
    // The reply number decides only whether a report counts, 0 included; it does not scale the
    // step. A repeated report therefore moves the bar again.
    if (m_max <= 0 || replies < 0 || replies > m_max)
        return 0;
    m_remainder += double(Share(agents) / 2) / m_max;
    if (m_remainder < 1.0)
        return 0;
    // Rounds to the nearest step, so the kept part may turn negative and is made up later. With 4
    // agents and a total of 5, each report adds 2.4: the steps are 2, 3, 2, 3, 2, together the
    // half share of 12.
    const int steps = int(m_remainder + 0.5);
    m_remainder -= steps;
    return steps;
}

int CQvzFwupReplyProgress::Percent(int replies) const
{
    if (m_max <= 0 || replies < 0)
        return -1;
    // Replies above the total show as 100, and fractions are cut: 3 of 8 gives 37.
    return int(qMin<qint64>(replies, m_max) * 100.0 / m_max);
}
