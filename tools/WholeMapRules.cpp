/*
 * Works out what the whole map shows and where: label texts, line colours, icon paths, row and
 * connector geometry, canvas size and the split into printed pages. The functions keep no state
 * between calls. Layout starts from a list of rows in display order, each with a depth and a
 * height; the tops are running sums of those heights, and the connectors are placed from them.
 * Page planning works separately, on a list of heights already in the page's units.
 */
#include "WholeMapRules.h"

#include "common/QvzConvert.h"
#include "common/QvzLog.h"
#include "common/QvzRegularFile.h"
#include "views/QvzPictureReader.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QStringList>

#include <cmath>

namespace QvzWholeMap {

QString VlanText(const QList<CModelVlanPortInfo> &list)
{
    int access = 0;
    int tagged = 0;
    for (const CModelVlanPortInfo &entry : list) {
        if (entry.GetVlanPortKind() == VLAN_PORT_KIND_ACCESS)
            ++access;
        else if (entry.GetVlanPortKind() == VLAN_PORT_KIND_TAGGED)
            ++tagged;
    }
    // Ids go without a suffix only when access entries stand alone: 10 and 20 give "10" and "20",
    // but with a tagged 30 they become "10(A)", "20(A)" and "30(T)".
    const bool bare = access > 0 && tagged == 0;
    QString text;
    int lines = 0;
    for (int i = 0; i < list.size(); ++i) {
        const CModelVlanPortInfo &entry = list.at(i);
        // An id of -1 or -2 ends the list; nothing after it is shown.
        if (entry.GetVlanId() == -1 || entry.GetVlanId() == -2)
            break;
        if (entry.GetVlanPortKind() != VLAN_PORT_KIND_ACCESS && entry.GetVlanPortKind() != VLAN_PORT_KIND_TAGGED)
            continue;
        // Only one permitted line is left, so the entries still to show are counted, this one
        // included. With three left the text ends in "…(+3)"; with one left, that entry takes the
        // line.
        if (lines == kMaxVlanLines - 1) {
            int left = 0;
            for (int j = i; j < list.size(); ++j) {
                const CModelVlanPortInfo &rest = list.at(j);
                if (rest.GetVlanId() == -1 || rest.GetVlanId() == -2)
                    break;
                if (rest.GetVlanPortKind() == VLAN_PORT_KIND_ACCESS || rest.GetVlanPortKind() == VLAN_PORT_KIND_TAGGED)
                    ++left;
            }
            // Only a list that would pass the bound is cut: a last entry shows itself.
            if (left > 1) {
                text += QStringLiteral("…(+%1)").arg(left);
                break;
            }
        }
        ++lines;
        if (entry.GetVlanPortKind() == VLAN_PORT_KIND_ACCESS)
            text += bare ? QString::number(entry.GetVlanId()) : QStringLiteral("%1(A)").arg(entry.GetVlanId());
        else
            text += QStringLiteral("%1(T)").arg(entry.GetVlanId());
        if (i != list.size() - 1)
            text += QLatin1Char('\n');
    }
    return text;
}

int RowHeight(const QString &vlanText)
{
    // Height follows the line breaks: one break gives 96, two give 124.
    const int breaks = vlanText.count(QLatin1Char('\n'));
    return breaks == 0 ? kRowHeight : 68 + 28 * breaks;
}

int LabelWidth(const QString &text, const QFontMetrics &metrics)
{
    int widest = 0;
    // Measured line by line, because the label is as wide as its longest line, not as the whole
    // text.
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest + 115;
}

QColor LinkColour(int portStatus)
{
    switch (portStatus) {
    case 2:
    case 3:
        return QColor(129, 129, 129);
    case 4:
    case 5:
        return QColor(243, 152, 0);
    case 6:
        return QColor(115, 254, 40);
    case 7:
        return QColor(152, 7, 160);
    case 9:
        return QColor(10, 250, 208);
    case 10:
        return QColor(80, 187, 216);
    case 13:
        return QColor(141, 70, 247);
    case 16:
        return QColor(27, 65, 233);
    // Statuses without a case of their own, such as 1 or 8, share this light grey.
    default:
        return QColor(200, 200, 200);
    }
}

QString SwitchText(const QString &systemName, const QByteArray &mac, const QString &modelName, const QString &ipAddress)
{
    // Only an empty address becomes "-"; another empty field leaves a blank line, so the address
    // stays on the fourth.
    return QStringList{systemName, QVZCMN_AddColonMacAddr(QVZCMN_ConvertMacAddr(mac)), modelName,
                       ipAddress.isEmpty() ? QStringLiteral("-") : ipAddress}
        .join(QLatin1Char('\n'));
}

QString TerminalText(const QString &ipAddress, const QString &maker, const QString &modelName, const QString &comment)
{
    QString text;
    // Each of the four fields ends with a line break, the last one too, unlike in SwitchText.
    for (const QString &line : {ipAddress, maker, modelName, comment})
        text += (line.isEmpty() ? QStringLiteral("-") : line) + QLatin1Char('\n');
    return text;
}

QString TerminalIconPath(const QString &iconFile, const QString &applicationFolder)
{
    // The name comes from the label file, which the user may import from anywhere:
    // it names a file of the icon folder and nothing else.
    QString name = iconFile;
    // Both separators count on every platform, so "dir\sub/a.png" is cut to "a.png".
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // Checked after the cut, since a name ending in a separator is empty by now and "x/.." has
    // become "..".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name == QLatin1String("A00_default.png"))
        return QStringLiteral(":/QVZmonitor/Resources/icon_undefined.png");
    if (name == QLatin1String("others.png"))
        return QStringLiteral(":/QVZmonitor/Resources/others.png");
    return applicationFolder + QDir::separator() + QStringLiteral("icon/") + name;
}

QImage ReadPicture(QIODevice *device, const QString &name)
{
    return QvzReadPicture(device, name);
}

QImage ReadPictureFile(const QString &path)
{
    return QvzReadPictureFile(path);
}

QList<int> RowTops(const QList<stLayerInfo> &rows)
{
    QList<int> tops;
    int y = 0;
    for (const stLayerInfo &row : rows) {
        // A top is the sum of the heights before it: heights 100, 128 and 100 give 0, 100 and 228.
        tops.append(y);
        y += row.Height;
    }
    return tops;
}

// Returns one connector for each row but the first, so entry k - 1 belongs to row k. Widget is in
// map coordinates; the other rectangles are relative to its top left corner.
QList<StConnector> Connectors(const QList<stLayerInfo> &rows)
{
    QList<StConnector> connectors;
    if (rows.size() < 2)
        return connectors;
    const QList<int> tops = RowTops(rows);
    for (int k = 1; k < rows.size(); ++k) {
        const stLayerInfo &row = rows.at(k);
        const int d = row.Depth;
        const int h = row.Height;
        const int p = rows.at(k - 1).Height;
        // The part of the previous row beyond the standard height. The widget starts that much
        // higher, and the ports are moved down by m to stay level with their own row's top.
        const int m = p >= kRowHeight ? p - kRowHeight : 0;

        StConnector c;
        int height = h + m;
        bool sibling = false;
        // Deeper rows are descendants and are passed over; a shallower row ends the search, as no
        // sibling can follow it.
        for (int j = k + 1; j < rows.size(); ++j) {
            if (rows.at(j).Depth < d)
                break;
            if (rows.at(j).Depth == d) {
                // An earlier child: its line runs on down to the next child's top.
                height += tops.at(j) - (tops.at(k) + h);
                sibling = true;
                break;
            }
        }
        c.Widget = QRect(d * kIndent - 70, tops.at(k) - m, 100, height);
        c.ParentPort = QRect(-5, m, 50, 40);
        c.OwnPort = QRect(51, m, 50, 40);
        c.Vlan = QRect(50, m + 45, 50, (h + m) - 40);
        c.HorizontalBar = QRect(50, m + 40, 50, 2);
        // Without a later sibling the vertical line stops at the horizontal bar.
        c.VerticalBar = QRect(50, 0, 2, sibling ? height : m + 40);
        connectors.append(c);
    }
    return connectors;
}

QSize CanvasSize(const QList<stLayerInfo> &rows, int scrollAreaHeight)
{
    if (rows.isEmpty())
        return QSize();
    int right = -1;
    int sum = 0;
    for (const stLayerInfo &row : rows) {
        right = qMax(right, row.Depth * kIndent + row.Width);
        sum += row.Height;
    }
    const int width = qMax(kMinCanvasWidth, right + kCanvasMargin);
    // The bottom margin is added only when the rows are taller than the scroll area.
    const int height = scrollAreaHeight >= sum ? sum : sum + kCanvasMargin;
    return QSize(width, height);
}

int NeededPixels(double f, int height)
{
    // Rounds up unless the fraction is under about 0.1: 10.2 becomes 11, 10.05 stays 10.
    return static_cast<int>(std::trunc(f * height + 0.9));
}

QList<StPage> PagePlan(const QList<int> &needed, int firstPageFree, int pageHeight)
{
    QList<StPage> pages;
    int next = 0;
    int free = firstPageFree;
    bool first = true;
    // Each page after the first takes at least one row, so the loop ends. An empty list still
    // gives one page without rows.
    forever {
        StPage page;
        page.FirstRow = next;
        if (free > 0) {
            int used = 0;
            // The comparison is strict, so rows may not fill the space exactly: with 300 free,
            // only two rows of 100 fit.
            while (next + page.RowCount < needed.size() && used + needed.at(next + page.RowCount) < free) {
                used += needed.at(next + page.RowCount);
                ++page.RowCount;
            }
            // Below the header a row may still fit on a page of its own; on a page of
            // its own it never will, so it is printed there scaled down.
            if (page.RowCount == 0 && next < needed.size() && !first) {
                page.RowCount = 1;
                page.ScaledAlone = true;
            }
        }
        pages.append(page);
        next += page.RowCount;
        if (next >= needed.size() || free <= 0 || pageHeight <= 0)
            break;
        free = pageHeight;
        first = false;
    }
    return pages;
}

} // namespace QvzWholeMap
