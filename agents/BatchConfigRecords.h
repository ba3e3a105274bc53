#pragma once
// The records a batch run hands from its step-1 dialog to its run dialog, the rows of
// the CONFIG run dialogs, and the pure rules those dialogs follow (route order, the
// progress bar, the name they show). Plain values; any thread may call the rules on
// its own copy.

#include "AgentRecords.h"

#include "common/QvzResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One agent of a batch run: its MAC (six raw bytes), the file to send (or, for the
// export, to write) and, for the firmware update, the file's revision text.
struct _SlavesOperate {
    QByteArray macAddress;
    QString filePath;
    QString fileRevision;
};

// The status of one agent row of a CONFIG run.
enum : int {
    CONFIG_ROW_WAITING = 0,
    CONFIG_ROW_COMPLETED = 1,
    CONFIG_ROW_RUNNING = 2,
    CONFIG_ROW_INTERRUPTED = 3,
    CONFIG_ROW_FAILED = 4,
};

// One agent row of the CONFIG import and export run dialogs.
struct _ConfigOperateDispInfo {
    QString route;
    QString label;
    QString modelName;
    QString systemName;
    int status = CONFIG_ROW_WAITING;
    QByteArray macAddress;
    QString filePath;
    StQvzRetWithSwitchResult result;
    QString saveRefusal; // why the export's file was not written, when it was not
};

// Rows with equal route keys keep their given order, so a run that re-sorts its rows
// after every agent never moves a processed row behind an unprocessed one.
QList<_ConfigOperateDispInfo> SortRoute(QList<_ConfigOperateDispInfo> list, _SortOrder order);

// The name a run shows for an agent: its label, or its system name when the label is
// empty (a label of blanks is a label).
QString QvzConfigDeviceName(const _ConfigOperateDispInfo &row);

// The rows of a run: for each agent of the list in its order, the first operation of
// the same MAC gives a row (status waiting, the operation's file); agents without an
// operation and operations without an agent give none. Sorted by route, descending.
QList<_ConfigOperateDispInfo> QvzConfigRunRows(const QList<_SlavesInfo> &agents, const QList<_SlavesOperate> &operations);

// The failure reason of a result: the switch's result when it has one, else the
// program-side error, else the program's result code (empty when that has no text).
QString QvzConfigFailureReason(const StQvzRetWithSwitchResult &result);
// A row's reason: its file's refusal when the disk refused it, else its result's.
QString QvzConfigFailureReason(const _ConfigOperateDispInfo &row);

// ---- The progress bar of a run of `total` agents (0 to 100) ----
// Agent k (counted from 1) owns the bar up to k * 100 / total; the bar only moves
// forward, never past 100, and any number of agents (none, or more than 100) is fine.

// The bar once `processed` agents have ended, from `value`.
int QvzConfigProgressBoundary(int value, int processed, int total);

// The per-reply progress of the CONFIG import: each reply of the running agent is
// worth its share divided by the transfer's reply maximum. The fractions gather in a
// remainder the run owns; once it reaches 1 its nearest whole number (halves up)
// moves to the bar, never past the running agent's own boundary. A maximum of 0 or
// below gives no per-reply progress.
class CQvzReplyProgress
{
public:
    // `processed` agents have ended; the running one is the next.
    int Advance(int value, int count, int maximum, int processed, int total);

private:
    double m_remainder = 0.0;
};
