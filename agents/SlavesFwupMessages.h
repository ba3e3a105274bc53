#pragma once
// The texts and the progress arithmetic of the batch firmware run: the result text
// of an agent, its failure reason, the text-log entry of a status change, the
// counts and texts of the end, and the steps of the progress bar. Pure functions,
// so the run dialog only applies them.

#include "FwupThread.h"

#include "common/QvzResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The result text of an agent (id 8 to 22 of the firmware texts); empty above 13.
QString QvzFwupResultMsg(SLAVES_FWUPDATE_STATUS status, const StQvzRetWithSwitchResult &result);
// The first that applies of the switch result, the program-side error and the
// program result, as their reason text; empty when all are 0.
QString QvzFwupFailureReason(const StQvzRetWithSwitchResult &result);
// The agent's name in texts and reports: its label, or its system name without one.
QString QvzFwupAgentName(const _FwupDispInfo &agent);
// The text-log messages of one status change, one record each (none for a
// status that writes none).
QStringList QvzFwupLogMessages(const _FwupDispInfo &agent, SLAVES_FWUPDATE_STATUS status);

// The agents counted at the end of a run.
struct StQvzFwupCounts {
    int completed = 0;    // 3, 7
    int transferOnly = 0; // 8, 11, 12, 13, and 2 when the run was aborted
    int failed = 0;       // 4
    int aborted = 0;      // 5: never transferred
    int notExecuted = 0;  // 9, 10
    bool stopped = false; // the run was aborted (an agent in 5 or 8)
    int Sum() const { return completed + transferOnly + failed + aborted + notExecuted; }
};
StQvzFwupCounts QvzFwupCount(const FwupDispList &agents);
// The run has ended: every agent is final, or closed by an abort (5, 8).
bool QvzFwupEnded(const FwupDispList &agents);
// The summary of an ended run (id 3, or id 5 after an abort, even one that found
// every agent already transferred).
QString QvzFwupSummary(const StQvzFwupCounts &counts);
// The running text during the transfers: the agent in work of all.
QString QvzFwupRunningText(const FwupDispList &agents);

// ---- The progress bar (0 to 100) of a run of `agents` agents ----
// The bar after the status report of an agent.
int QvzFwupBarAfterStatus(int bar, SLAVES_FWUPDATE_STATUS status, int agents);
// The bar after a failed transfer's report (-1).
int QvzFwupBarAfterFailedReport(int bar, int agents);

// The transfer reports of one run turned into whole steps of the bar: each report
// is worth half an agent's share divided by the transfer's total, and the parts
// below one step are kept until they make one.
class CQvzFwupReplyProgress
{
public:
    // A new transfer's total of reports; the kept part is dropped.
    void SetMax(int total);
    int Max() const { return m_max; }
    // The steps the bar moves for a report of `replies` (0 for a report above the
    // total, or with no total).
    int Add(int replies, int agents);
    // The percentage a result cell shows for `replies`; -1 with no total.
    int Percent(int replies) const;

private:
    int m_max = 0;
    double m_remainder = 0.0;
};
