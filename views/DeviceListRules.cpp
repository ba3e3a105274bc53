/*
 * Holds the decisions behind the device list, apart from its widgets: plain values go in, and
 * texts, paths, cells or flags come out. The functions keep no state of their own; the icon
 * functions alone reach outside, to the shared picture cache, and work with an empty result when
 * there is none. Icon paths are chosen first and turned into loadable paths by a separate step,
 * and the web address is built as text before it is checked as a URL.
 */
#include "views/DeviceListRules.h"

#include "views/QvzPictureCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <cmath>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("QVZmonitor", text);
}

// This path is relative and needs QvzIconPicturePath before loading; the others icon below is a
// resource path, which that function returns unchanged.
const char kDefaultIcon[] = "icon/A00_default.png";
const char kOthersIcon[] = ":/QVZmonitor/Resources/others.png";

} // namespace

const StQvzListColumn *QvzDeviceListColumns()
{
    // The rows stand in enum order, so a column number is also the index of its row. A new column
    // needs its enum value, the count and a row here together, since a missing row would leave a
    // null header. The headers are only marked for translation, so the caller translates them when
    // it shows them.
    static const StQvzListColumn columns[kListColumnCount] = {
        {kListColumnPort, 45, QT_TRANSLATE_NOOP("QVZmonitor", "ポート")},
        {kListColumnVlan, 100, QT_TRANSLATE_NOOP("QVZmonitor", "VLAN ID")},
        {kListColumnSnapshot, 80, QT_TRANSLATE_NOOP("QVZmonitor", "Snapshot")},
        {kListColumnKind, 100, QT_TRANSLATE_NOOP("QVZmonitor", "種類")},
        {kListColumnLabel, 150, QT_TRANSLATE_NOOP("QVZmonitor", "機器ラベル")},
        {kListColumnModelName, 180, QT_TRANSLATE_NOOP("QVZmonitor", "機種名")},
        {kListColumnComment, 150, QT_TRANSLATE_NOOP("QVZmonitor", "コメント")},
        {kListColumnMaker, 130, QT_TRANSLATE_NOOP("QVZmonitor", "メーカー")},
        {kListColumnPower, 160, QT_TRANSLATE_NOOP("QVZmonitor", "消費電力(Ｗ)")},
        {kListColumnAddress, 160, QT_TRANSLATE_NOOP("QVZmonitor", "IPアドレス")},
        {kListColumnMac, 130, QT_TRANSLATE_NOOP("QVZmonitor", "MACアドレス")},
        {kListColumnKeepAlive, 150, QT_TRANSLATE_NOOP("QVZmonitor", "生存確認")},
        {kListColumnPoePause, 180, QT_TRANSLATE_NOOP("QVZmonitor", "PoE給電一時停止")},
    };
    return columns;
}

QString QvzVlanText(const QList<CModelVlanPortInfo> &memberships)
{
    if (memberships.isEmpty())
        return Tr(QT_TRANSLATE_NOOP("QVZmonitor", "..."));
    // A first pass finds which kinds occur, because the form of an access ID depends on the whole
    // list: access 1 and 2 give "1,2", while access 1 with tagged 10 gives "1(A),10(T)". A tagged
    // ID keeps its suffix even when it stands alone.
    bool access = false;
    bool tagged = false;
    for (const CModelVlanPortInfo &entry : memberships) {
        access = access || entry.GetVlanPortKind() == VLAN_PORT_KIND_ACCESS;
        tagged = tagged || entry.GetVlanPortKind() == VLAN_PORT_KIND_TAGGED;
    }
    const bool accessOnly = access && !tagged;
    QString text;
    const int n = memberships.size();
    for (int k = 0; k < n; ++k) {
        const CModelVlanPortInfo &entry = memberships.at(k);
        // The two negative IDs are status marks, not VLANs. Either one replaces the text gathered
        // so far and ends the loop, so the first mark in the list decides.
        if (entry.GetVlanId() == -1) {
            text = Tr(QT_TRANSLATE_NOOP("QVZmonitor", "不明"));
            break;
        }
        if (entry.GetVlanId() == -2) {
            text = Tr(QT_TRANSLATE_NOOP("QVZmonitor", "取得失敗"));
            break;
        }
        if (entry.GetVlanPortKind() == VLAN_PORT_KIND_ACCESS)
            text += (accessOnly ? QStringLiteral("%1") : QStringLiteral("%1(A)")).arg(entry.GetVlanId());
        else if (entry.GetVlanPortKind() == VLAN_PORT_KIND_TAGGED)
            text += QStringLiteral("%1(T)").arg(entry.GetVlanId());
        else
            continue;
        if (k < n - 1)
            text += Tr(QT_TRANSLATE_NOOP("QVZmonitor", ","));
    }
    return text;
}

QString QvzListAddressText(const QByteArray &mac, const QvzPingAddresses &pings, const QString &detailAddress)
{
    // A ping whose address is empty is passed over here and the search goes on, so the row can
    // still show a later ping's address or the detail record's.
    for (const auto &ping : pings) {
        if (ping.first == mac && !ping.second.isEmpty())
            return ping.second;
    }
    return detailAddress;
}

QString QvzBrowseAddressText(const QByteArray &mac, const QvzPingAddresses &pings, const QString &detailAddress)
{
    // Unlike QvzListAddressText, the first ping of the device decides even when its address is
    // empty; the empty text is then returned and the detail address is not used.
    for (const auto &ping : pings) {
        if (ping.first == mac)
            return ping.second;
    }
    return detailAddress;
}

bool QvzIsNoAddress(const QString &address)
{
    return address.isEmpty() || address == QLatin1String("0.0.0.0");
}

StQvzCell QvzRestoreCurrentCell(int rememberedRow, int rememberedColumn, int rowCount, int columnCount)
{
    // A rebuild may leave fewer rows than before, so the remembered cell is pulled back to the
    // last one: row 7 of a list that now has 5 rows becomes row 4. With no rows the result is row
    // 0, not -1, so a caller must not take it as proof that the row exists.
    StQvzCell cell{rememberedRow, rememberedColumn};
    if (cell.column >= columnCount)
        cell.column = columnCount - 1;
    if (rowCount == 0)
        cell.row = 0;
    else if (cell.row >= rowCount)
        cell.row = rowCount - 1;
    return cell;
}

namespace {

// The pictures of the icon folder, by name without regard to case, as the picture
// cache last learned them on its worker (none until then, and when there is no folder):
// the window's thread lists no folder.
QStringList FolderPictures(const QString &folder)
{
    CQvzPictureCache *pictures = CQvzPictureCache::Shared();
    return pictures && !folder.isEmpty() ? pictures->FolderPictures(folder) : QStringList();
}

} // namespace

namespace {

// Through the program's one picture cache, at the size the list shows an icon: each
// file read once for each version of it, a large one off this thread.
QIcon ListIcon(const QString &path)
{
    CQvzPictureCache *pictures = CQvzPictureCache::Shared();
    // Without a cache the icon is empty, but QvzIconList still adds the entry with its path, so
    // choosing by path keeps working.
    return pictures ? pictures->Icon(path, QSize(kQvzIconPictureWidth, kQvzIconPictureHeight)) : QIcon();
}

} // namespace

QList<CIconItem> QvzIconList(const QString &folder, const QString &selected)
{
    QList<CIconItem> items;
    const QDir dir(folder);
    for (const QString &file : FolderPictures(folder)) {
        const QString path = dir.filePath(file);
        CIconItem item(ListIcon(path), path);
        // The mark compares the bare file name, with case, while the item stores the full path.
        item.setSelected(file == selected);
        items.append(item);
    }
    // The built-in entry is appended even when the folder gives no pictures, so the list is never
    // empty. A folder file that is also called "others.png" is marked as well and comes earlier,
    // so it wins in QvzChosenIconPath.
    const QString othersPath = QLatin1String(kOthersIcon);
    CIconItem others{ListIcon(othersPath), othersPath};
    others.setSelected(selected == QLatin1String("others.png"));
    items.append(others);
    return items;
}

QString QvzChosenIconPath(const QList<CIconItem> &icons)
{
    for (const CIconItem &icon : icons) {
        if (icon.getSelected())
            return icon.getIconPath();
    }
    return QLatin1String(kDefaultIcon);
}

QString QvzChosenIconPath(const QString &folder, const QString &selected)
{
    // The folder's pictures come first and their names are unique: the one named as
    // chosen wins over the built-in others icon.
    const QDir dir(folder);
    // This match must stay as exact as the comparison in QvzIconList, or the two forms of this
    // function would give different paths for the same choice.
    if (FolderPictures(folder).contains(selected))
        return dir.filePath(selected);
    if (selected == QLatin1String("others.png"))
        return QLatin1String(kOthersIcon);
    return QLatin1String(kDefaultIcon);
}

QString QvzIconPicturePath(const QString &path, const QString &applicationFolder)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || QDir::isAbsolutePath(path))
        return path;
    return QDir(applicationFolder).filePath(path);
}

QString QvzBrowseUrlText(const QString &urlTemplate, const QString &address)
{
    if (urlTemplate.isEmpty())
        return QStringLiteral("http://%1").arg(address);
    // The replacement works in place, so it is done on a copy of the caller's template. A template
    // without the mark comes back unchanged and the address is not used.
    QString url = urlTemplate;
    return url.replace(QLatin1String("<IP_ADDR>"), address, Qt::CaseSensitive);
}

bool QvzIsIpv4Address(const QString &address)
{
    // Splitting keeps empty parts, so a doubled or trailing dot gives either a wrong count or an
    // empty part, and both are refused.
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        // The digits are checked by hand because toInt would also accept a sign or surrounding
        // spaces. With at most three digits the conversion cannot overflow, and 255 passes where
        // 256 fails.
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

QUrl QvzCheckedBrowseUrl(const QString &urlTemplate, const QString &address)
{
    // The address is tested before it is put into the template, so text that is not four numbers
    // never becomes part of a URL. The scheme is tested afterwards, on the finished URL, because
    // the template may name another one.
    if (!QvzIsIpv4Address(address))
        return QUrl();
    const QUrl url(QvzBrowseUrlText(urlTemplate, address), QUrl::TolerantMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    return url;
}

QPair<QString, QString> QvzEditTitleArgs(bool agentList, const QString &modelName, const QString &label,
                                         const QString &serial, const QString &macText)
{
    // In the device list an empty model name puts the MAC first, and the last branch below then
    // leaves the suffix empty so the MAC is not written twice. A label, or else a serial, is still
    // added after it.
    const QString first = (agentList || !modelName.isEmpty()) ? modelName : macText;
    QString second;
    if (!label.isEmpty())
        second = QStringLiteral("(%1)").arg(label);
    else if (!serial.isEmpty())
        second = QStringLiteral("(%1)").arg(serial);
    else if (agentList || first != macText)
        second = QStringLiteral("(%1)").arg(macText);
    return qMakePair(first, second);
}

bool QvzListCellEditable(int column, bool switchOrAp, bool dante)
{
    switch (column) {
    case kListColumnKind:
        return !switchOrAp && !dante;
    case kListColumnModelName:
    case kListColumnMaker:
        return !switchOrAp;
    case kListColumnLabel:
    case kListColumnComment:
    case kListColumnPower:
        return true;
    default:
        return false;
    }
}

bool QvzParsePowerText(const QString &text, double *watts)
{
    bool ok = false;
    double value = text.toDouble(&ok);
    if (!ok)
        return false;
    // The cut is made in the text, not by arithmetic, so no rounding can creep in: in "12.57" the
    // point is at 2, the first four characters "12.5" are read again, and the result is 12.5.
    const int point = text.indexOf(QLatin1Char('.'));
    if (point > 0 && point < text.size())
        value = text.left(point + 2).toDouble();
    // "inf" and "nan" read as numbers, but no device draws them.
    if (!std::isfinite(value))
        return false;
    // Figures out of range are moved to the nearest limit and still count as a success: "-3" gives
    // 0 and "95" gives 90. The output is written only from here on, so the refusals above leave it
    // untouched.
    if (value < 0)
        value = 0.0;
    else if (value > 90)
        value = 90.0;
    *watts = value;
    return true;
}

QString QvzLimitEditText(const QString &text)
{
    // The limit counts UTF-16 units, so a character outside the basic plane uses two; a shorter
    // text comes back whole.
    return text.left(128);
}
