/*
 * Turns agent records into what the tables, the search and the CSV file show. The list tab's
 * column numbers 0 to 12 tie the parts together: the column table, the shown flags, the field
 * lookup, the exported flags and the file's headers all use them as index, so a column moved in
 * one place must move in all. For an export, the exported flags are made from the shown ones, then
 * given with the translated headers to the function that builds the bytes.
 */
#include "AgentViewRules.h"

#include <QCoreApplication>

#include <functional>

namespace {

const StAgentColumn kListColumns[13] = {
    {"", 80},
    {QT_TRANSLATE_NOOP("QVZmonitor", "経路"), 100},
    {QT_TRANSLATE_NOOP("QVZmonitor", "種類"), 100},
    {QT_TRANSLATE_NOOP("QVZmonitor", "機器名"), 150},
    {QT_TRANSLATE_NOOP("QVZmonitor", "機器ラベル"), 150},
    {QT_TRANSLATE_NOOP("QVZmonitor", "シリアル番号"), 150},
    {QT_TRANSLATE_NOOP("QVZmonitor", "機種名"), 150},
    {QT_TRANSLATE_NOOP("QVZmonitor", "MACアドレス"), 150},
    {QT_TRANSLATE_NOOP("QVZmonitor", "IPアドレス"), 150},
    {QT_TRANSLATE_NOOP("QVZmonitor", "ファームウェアリビジョン"), 180},
    {QT_TRANSLATE_NOOP("QVZmonitor", "前回のCONFIGインポート日時"), 210},
    {QT_TRANSLATE_NOOP("QVZmonitor", "前回インポートしたCONFIGファイル"), 245},
    {QT_TRANSLATE_NOOP("QVZmonitor", "コメント"), 140},
};

const StAgentColumn kFwupColumns[6] = {
    {"", 30},
    {QT_TRANSLATE_NOOP("QVZmonitor", "経路"), 100},
    {QT_TRANSLATE_NOOP("QVZmonitor", "種類"), 100},
    {QT_TRANSLATE_NOOP("QVZmonitor", "機器名または機器ラベル"), 180},
    {QT_TRANSLATE_NOOP("QVZmonitor", "機種名"), 180},
    {QT_TRANSLATE_NOOP("QVZmonitor", "ファームウェアリビジョン"), 200},
};

const StAgentColumn kConfigColumns[7] = {
    {"", 30},
    {QT_TRANSLATE_NOOP("QVZmonitor", "経路"), 100},
    {QT_TRANSLATE_NOOP("QVZmonitor", "種類"), 100},
    {QT_TRANSLATE_NOOP("QVZmonitor", "機器名または機器ラベル"), 180},
    {QT_TRANSLATE_NOOP("QVZmonitor", "機種名"), 180},
    {QT_TRANSLATE_NOOP("QVZmonitor", "前回のCONFIGインポート日時"), 210},
    {QT_TRANSLATE_NOOP("QVZmonitor", "前回インポートしたCONFIGファイル"), 245},
};

// The export's header of column 11 is shorter than the table's.
const char *const kCsvHeaders[13] = {
    QT_TRANSLATE_NOOP("QVZmonitor", "設定"),
    QT_TRANSLATE_NOOP("QVZmonitor", "経路"),
    QT_TRANSLATE_NOOP("QVZmonitor", "種類"),
    QT_TRANSLATE_NOOP("QVZmonitor", "機器名"),
    QT_TRANSLATE_NOOP("QVZmonitor", "機器ラベル"),
    QT_TRANSLATE_NOOP("QVZmonitor", "シリアル番号"),
    QT_TRANSLATE_NOOP("QVZmonitor", "機種名"),
    QT_TRANSLATE_NOOP("QVZmonitor", "MACアドレス"),
    QT_TRANSLATE_NOOP("QVZmonitor", "IPアドレス"),
    QT_TRANSLATE_NOOP("QVZmonitor", "ファームウェアリビジョン"),
    QT_TRANSLATE_NOOP("QVZmonitor", "前回のCONFIGインポート日時"),
    QT_TRANSLATE_NOOP("QVZmonitor", "インポートしたCONFIGファイル"),
    QT_TRANSLATE_NOOP("QVZmonitor", "コメント"),
};

// The context has to match the one the texts are marked with, or the translation is not found and
// the Japanese source text comes back.
QString Tr(const char *text)
{
    return QCoreApplication::translate("QVZmonitor", text);
}

// The list tab's texts by column; columns 0 and 2 have none.
QString ListField(const _SlavesInfo &info, int column)
{
    switch (column) {
    case 1: return info.route;
    case 3: return info.sysName;
    case 4: return info.label;
    case 5: return info.serialNum;
    case 6: return info.modelName;
    case 7: return info.macText;
    case 8: return info.ipAddr;
    case 9: return info.fwRev;
    case 10: return info.configApplyTime;
    case 11: return info.configApplyFile;
    case 12: return info.comment;
    default: return QString();
    }
}

} // namespace

const StAgentColumn *QvzAgentColumns(int kind, int *count)
{
    switch (kind) {
    case SLAVES_TAB_FWUP:
        *count = 6;
        return kFwupColumns;
    case SLAVES_TAB_CONFIG:
        *count = 7;
        return kConfigColumns;
    default:
        *count = 13;
        return kListColumns;
    }
}

// Returns a reference to the kept order, which the next call with other routes overwrites. For
// "PC-2", "PC", "PC-1" the order is 1, 2, 0. A route that cannot be read gives 0, 1, 2 and so on,
// and that is kept as well. Before the first sort both lists are empty, which is already right for
// no routes.
const QList<int> &CAgentRouteOrder::Of(const QStringList &routes)
{
    // The whole list is the key: routes that keep their count but change a text or a
    // place order the positions differently.
    if (routes == m_routes)
        return m_order;
    QList<int> positions;
    positions.reserve(routes.size());
    for (int i = 0; i < routes.size(); ++i)
        positions.append(i);
    // "PC" and "-" both have an empty key, so they keep their given order among themselves.
    m_order = QvzSortByRoute(positions, SORT_ORDER_ASCENDING, [&routes](int i) { return routes.at(i); });
    m_routes = routes;
    return m_order;
}

QString QvzAgentShownName(const _SlavesInfo &info)
{
    return info.label.isEmpty() ? info.sysName : info.label;
}

bool QvzAgentPassesSearch(const _SlavesInfo &info, int kind, const QString &word, const QvzAgentColumnsShown &shown)
{
    if (word.isEmpty())
        return true;
    const auto has = [&word](const QString &field) { return field.contains(word, Qt::CaseSensitive); };
    switch (kind) {
    case SLAVES_TAB_LIST:
        if (has(info.route) || has(info.sysName))
            return true;
        // A match in a hidden column would keep a row with nothing on screen to explain it.
        for (int column = 4; column <= 12; ++column) {
            if (shown[static_cast<size_t>(column)] && has(ListField(info, column)))
                return true;
        }
        return false;
    case SLAVES_TAB_FWUP:
        // The system name is found here only when the agent has no label, since that is the name
        // shown.
        return has(info.route) || has(QvzAgentShownName(info)) || has(info.modelName) || has(info.fwRev);
    case SLAVES_TAB_CONFIG:
        return has(info.route) || has(QvzAgentShownName(info)) || has(info.modelName) || has(info.configApplyTime)
            || has(info.configApplyFile);
    default:
        return true;
    }
}

QString QvzAgentCountText(int shownRows, unsigned checked, bool withMarks)
{
    // With 12 rows and 3 marks the untranslated text reads "表示件数:12件 3台を選択中".
    QString text = Tr(QT_TRANSLATE_NOOP("QVZmonitor", "表示件数:%1件")).arg(shownRows);
    if (withMarks && checked != 0)
        text += Tr(QT_TRANSLATE_NOOP("QVZmonitor", " %1台を選択中")).arg(checked);
    return text;
}

unsigned QvzAgentCheckedCount(const QList<_SlavesInfo> &list, int kind)
{
    if (kind != SLAVES_TAB_FWUP && kind != SLAVES_TAB_CONFIG)
        return 0;
    unsigned count = 0;
    for (const _SlavesInfo &info : list)
        count += (kind == SLAVES_TAB_FWUP ? info.fwupCheck : info.configCheck) ? 1 : 0;
    return count;
}

std::array<bool, 13> QvzAgentCsvColumns(const QvzAgentColumnsShown &shown)
{
    // All flags start false, so columns 0 and 2 stay out whatever is shown.
    std::array<bool, 13> exported{};
    exported[1] = true;
    exported[3] = true;
    for (size_t column = 4; column < 13; ++column)
        exported[column] = shown[column];
    return exported;
}

// Each control character becomes one space, so a value cannot break its line: a CR LF pair leaves
// two spaces. The value a,"b" comes out as "a,""b""".
QString QvzCsvField(const QString &value)
{
    QString text = value;
    for (QChar &c : text) {
        // The two Unicode separators have categories of their own, so the control test alone would
        // miss them.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
    // too.
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

namespace {

// Column 12 ends the line whether exported or not. With only columns 1 and 3 exported, "PC" and
// "SW1" give "PC,SW1," and the line break.
QString CsvLine(const std::array<bool, 13> &exported, const std::function<QString(int)> &field)
{
    QString line;
    for (int column = 0; column < 13; ++column) {
        if (exported[static_cast<size_t>(column)])
            line += QvzCsvField(field(column)) + (column == 12 ? QStringLiteral("\n") : QStringLiteral(","));
        else if (column == 12)
            line += QLatin1Char('\n');
    }
    return line;
}

} // namespace

QByteArray QvzAgentCsv(const QList<_SlavesInfo> &agents, const std::array<bool, 13> &exported,
                       const QStringList &headers)
{
    if (agents.isEmpty())
        return QByteArray();
    // value() gives an empty text beyond the end, so a short header list leaves empty headers and
    // the columns stay aligned.
    QString text = CsvLine(exported, [&headers](int column) { return headers.value(column); });
    for (const _SlavesInfo &info : agents)
        text += CsvLine(exported, [&info](int column) { return ListField(info, column); });
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QStringList QvzAgentCsvHeaders()
{
    QStringList headers;
    for (const char *header : kCsvHeaders)
        headers.append(Tr(header));
    return headers;
}
