#pragma once
// The agent tables' rules without a widget: their columns, the search filter, the
// count texts under each table and the CSV export's bytes.

#include "AgentRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

// Whether each of the list tab's thirteen columns is shown (the display settings).
using QvzAgentColumnsShown = std::array<bool, 13>;

// One column of an agent table: its header (untranslated, context "QVZmonitor") and width.
struct StAgentColumn {
    const char *header;
    int width;
};
// The list tab's thirteen columns, the firmware tab's six and the CONFIG tab's seven.
const StAgentColumn *QvzAgentColumns(int kind, int *count);

// The route order of a rebuilt agent list: the positions of its routes as
// `QvzSortByRoute` (ascending) orders them. The order of the last routes is kept and
// given again while every route is as it was, so a chain a thousand switches deep is
// not read again at every update; any other list is sorted afresh.
class CAgentRouteOrder
{
public:
    const QList<int> &Of(const QStringList &routes);

private:
    QStringList m_routes;
    QList<int> m_order;
};

// The search filter of a tab: an empty word passes everything; otherwise the agent
// passes when a field the tab searches holds the word (case-sensitive). The list tab
// searches its optional columns only while they are shown. Other kinds pass all.
bool QvzAgentPassesSearch(const _SlavesInfo &info, int kind, const QString &word, const QvzAgentColumnsShown &shown);

// The name the firmware and CONFIG tabs show: the label, or the system name without one.
QString QvzAgentShownName(const _SlavesInfo &info);

// "表示件数:N件", followed by " M台を選択中" when `checked` is not 0 and the tab has marks.
QString QvzAgentCountText(int shownRows, unsigned checked, bool withMarks);

// The marks of that kind in the whole list (shown or not); 0 for the list tab.
unsigned QvzAgentCheckedCount(const QList<_SlavesInfo> &list, int kind);

// ---- CSV export ----

// Which of the thirteen columns reach the file: the route and the system name always,
// columns 4 to 12 while shown, the settings button and the kind never.
std::array<bool, 13> QvzAgentCsvColumns(const QvzAgentColumnsShown &shown);
// A value as the file holds it: control characters blanked, and quoted (quotes
// doubled) when it holds a comma or a quote.
QString QvzCsvField(const QString &value);
// The file: the UTF-8 byte-order mark, the header line and one line per agent, each
// exported column followed by "," (column 12 by "\n"; without it, "\n" follows the
// last comma). No agent: no byte at all. `headers` are the thirteen translated headers.
QByteArray QvzAgentCsv(const QList<_SlavesInfo> &agents, const std::array<bool, 13> &exported,
                       const QStringList &headers);
// The thirteen headers of the file, translated (context "QVZmonitor").
QStringList QvzAgentCsvHeaders();
