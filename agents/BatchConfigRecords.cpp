/*
 * Builds the rows of a CONFIG run, words a failure and computes the progress value. Rows join
 * agents to operations by MAC. Progress creeps forward in fractions with the replies of one agent,
 * while the boundary function gives the value due after whole agents and caps those fractions.
 */
#include "BatchConfigRecords.h"

#include "common/QvzFolders.h"

#include <cmath>

QList<_ConfigOperateDispInfo> SortRoute(QList<_ConfigOperateDispInfo> list, _SortOrder order)
{
    return QvzSortByRoute(std::move(list), order, [](const _ConfigOperateDispInfo &row) { return row.route; });
}

QString QvzConfigDeviceName(const _ConfigOperateDispInfo &row)
{
    return row.label.isEmpty() ? row.systemName : row.label;
}

QList<_ConfigOperateDispInfo> QvzConfigRunRows(const QList<_SlavesInfo> &agents, const QList<_SlavesOperate> &operations)
{
    QList<_ConfigOperateDispInfo> rows;
    for (const _SlavesInfo &agent : agents) {
        for (const _SlavesOperate &operation : operations) {
            // The first operation with this MAC ends the search, so one agent record gives at most
            // one row.
            if (operation.macAddress != agent.mac)
                continue;
            _ConfigOperateDispInfo row;
            row.route = agent.route;
            row.label = agent.label;
            row.modelName = agent.modelName;
            row.systemName = agent.sysName;
            row.macAddress = agent.mac;
            row.filePath = operation.filePath;
            rows.append(row);
            break;
        }
    }
    // Descending puts the agents behind a switch before the switch itself: "PC-1-2", "PC-1", "PC".
    return SortRoute(rows, SORT_ORDER_DESCENDING);
}

// The first non-zero code wins, from the switch's own down to the program's result.
QString QvzConfigFailureReason(const StQvzRetWithSwitchResult &result)
{
    if (result.eSwitchResult != 0)
        return CreateLogMsgReason(result.eSwitchResult);
    if (result.eGeneralError != 0)
        return CreateLogMsgReason(result.eGeneralError);
    return CreateLogMsgReason(result.eQvzRet);
}

QString QvzConfigFailureReason(const _ConfigOperateDispInfo &row)
{
    return row.saveRefusal.isEmpty() ? QvzConfigFailureReason(row.result) : row.saveRefusal;
}

int QvzConfigProgressBoundary(int value, int processed, int total)
{
    if (total <= 0)
        return 100;
    // Widened before the multiplication so it cannot overflow; 3 of 8 gives 37.
    const long long boundary = static_cast<long long>(qBound(0, processed, total)) * 100 / total;
    return qBound(0, qMax(value, static_cast<int>(boundary)), 100);
}

int CQvzReplyProgress::Advance(int value, int count, int maximum, int processed, int total)
{
    if (maximum <= 0 || total <= 0 || count > maximum)
        return value;
    // With 4 agents and a maximum of 50 each reply adds 0.5, so every second one moves the value
    // by 1. Rounding 1.6 up to 2 leaves -0.4, which later replies make good.
    m_remainder += 100.0 / total / maximum;
    if (m_remainder < 1.0)
        return value;
    const double whole = std::floor(m_remainder + 0.5);
    m_remainder -= whole;
    const int cap = QvzConfigProgressBoundary(0, processed + 1, total);
    return qMax(value, qMin(cap, value + static_cast<int>(whole)));
}
