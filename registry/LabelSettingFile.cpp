#include "LabelSettingFile.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzConvert.h"
#include "common/QvzFileLimits.h"
#include "common/QvzFlatHash.h"
#include "common/QvzLog.h"
#include "common/QvzRegularFile.h"
#include "common/QvzUserFile.h"
#include "registry/RegisteredVlanBounds.h"

#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace LabelSettingFile {

const char *const kOwnMaker = "Korvane Corporation";

namespace {

constexpr int kColumns = 11;
constexpr double kMaxPower = 90.0;
constexpr int kMaxVlanId = 9999;
// The registered list but its "default" entry, which is not written: rows past these
// are left unread, as the list could not hold them.
constexpr int kMaxVlanRows = kMaxRegisteredVlans - 1;

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + QVZCMN_EnCodeEscapeString(QVZCMN_ChangeCtrlcodeString(text)) + QLatin1Char('"');
}

// Quoted(text) appended to out, without the copies in between.
void AppendQuoted(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char(','))
            out += QLatin1Char('\\');
        out += (c.unicode() < 32 || c.unicode() == 127) ? QChar(QLatin1Char(' ')) : c;
    }
    out += QLatin1Char('"');
}

// Columns run to a comma that is not escaped; the escapes stay for the decoder. The
// columns of line from position `from` on, trimmed, as pieces of line.
using Columns = QVarLengthArray<QStringRef, 16>;
Columns SplitColumns(const QString &line, int from)
{
    Columns columns;
    const QChar *data = line.constData();
    const int size = line.size();
    int start = from;
    for (int i = from; i < size; ++i) {
        if (data[i] == QLatin1Char(',') && !(i > start && data[i - 1] == QLatin1Char('\\'))) {
            columns.append(line.midRef(start, i - start).trimmed());
            start = i + 1;
        }
    }
    columns.append(line.midRef(start).trimmed());
    return columns;
}

// The text between a quoted column's quotes with its control characters as blanks
// and its escapes removed, in one pass.
QString DecodeQuoted(const QStringRef &column)
{
    const QStringRef inner = column.mid(1, column.size() - 2);
    bool plain = true;
    for (const QChar c : inner) {
        if (c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127) {
            plain = false;
            break;
        }
    }
    if (plain)
        return inner.toString();
    QString out;
    out.reserve(inner.size());
    for (int i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == QLatin1Char('\\') && ++i >= inner.size())
            break;
        const QChar c = inner.at(i);
        out += (c.unicode() < 32 || c.unicode() == 127) ? QChar(QLatin1Char(' ')) : c;
    }
    return out;
}

enum class Column { Empty, Quoted, Bare };

// Classifies a trimmed column; for a quoted one *text becomes its decoded content.
Column ReadQuoted(const QStringRef &column, QString *text)
{
    if (column.isEmpty()) {
        text->clear();
        return Column::Empty;
    }
    if (column.size() < 2 || !column.startsWith(QLatin1Char('"')) || !column.endsWith(QLatin1Char('"')))
        return Column::Bare;
    *text = DecodeQuoted(column);
    return Column::Quoted;
}

bool IsOwnDevice(const QByteArray &mac, const MakerLookup &maker)
{
    return maker && maker(mac) == QLatin1String(kOwnMaker);
}

// A trimmed column that is a quoted text whose closing quote is not escaped.
bool IsClosedQuoted(const QStringRef &column)
{
    if (column.size() < 2 || !column.startsWith(QLatin1Char('"')) || !column.endsWith(QLatin1Char('"')))
        return false;
    int backslashes = 0;
    for (int i = column.size() - 2; i >= 1 && column.at(i) == QLatin1Char('\\'); --i)
        ++backslashes;
    return backslashes % 2 == 0;
}

// A row that the end of the file may have cut: whole only when it reaches its last
// column and that column's closing quote. The writer ends every row so, and ends the
// file with a line feed after it; a row short of it would be taken with its missing
// columns as empty ones ("-" and no maker), and written back so.
bool IsWholeRow(const QString &line, int lastColumn)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const Columns columns = SplitColumns(line, eq + 1);
    return columns.size() >= lastColumn && IsClosedQuoted(columns.at(lastColumn - 1));
}

struct StMacKeyHash {
    quint64 operator()(quint64 mac) const { return QvzMix64(mac); }
};

} // namespace

QString ReadLine(QTextStream &in, bool *tooLong)
{
    if (tooLong)
        *tooLong = false;
    QString line;
    const EQvzLine got = QvzReadBoundedLine(in, kMaxLabelLineChars, &line);
    if (got != EQvzLine::Line) {
        if (tooLong)
            *tooLong = got == EQvzLine::TooLong;
        return QString();
    }
    const int nul = line.indexOf(QChar(0));
    if (nul >= 0)
        line.truncate(nul);
    if (line.isNull())
        line = QStringLiteral("");
    return line;
}

int CheckSection(const QString &line)
{
    if (line == QLatin1String("[FORMAT]"))
        return SectionFormat;
    if (line == QLatin1String("[USER_SETTING]"))
        return SectionUserSetting;
    if (line == QLatin1String("[VLAN_LIST]"))
        return SectionVlanList;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
        return SectionOther;
    return SectionData;
}

bool CheckTypeLabel(const QString &line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (!line.contains(QLatin1String("TYPE")) || eq < 0)
        return false;
    const QString value = line.mid(eq + 1).trimmed();
    return value == QLatin1String("LANMAP_LABEL_KT") || value == QLatin1String("LANMAP_LABEL");
}

bool CheckVersionLabel(const QString &line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (!line.contains(QLatin1String("VERSION")) || eq < 0)
        return false;
    const QString value = line.mid(eq + 1).trimmed();
    const int dot = value.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    bool majorOk = false;
    bool minorOk = false;
    value.left(dot).trimmed().toInt(&majorOk, 10);
    value.mid(dot + 1).trimmed().toInt(&minorOk, 10);
    return majorOk && minorOk;
}

quint32 CheckHead(QTextStream &in)
{
    const QString first = ReadLine(in);
    if (first.isNull() || CheckSection(first) != SectionFormat)
        return kErrFormat;
    const QString type = ReadLine(in);
    if (type.isNull() || !CheckTypeLabel(type))
        return kErrFormat;
    const QString version = ReadLine(in);
    if (version.isNull() || !CheckVersionLabel(version))
        return kErrFormat;
    return 0;
}

quint32 ParseUserRow(const QString &line, CModelLabelInfo &out, const MakerLookup &maker)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return kErrIllegalValue;
    const QString macText = line.left(eq).trimmed();
    if (!QVZCMN_IsEnableMacAddress(macText, false))
        return kErrIllegalValue;
    const QByteArray mac = QVZCMN_ConvertMacAddr(macText);
    out.SetMacAddr(mac);

    Columns columns = SplitColumns(line, eq + 1);
    while (columns.size() < kColumns)
        columns.append(QStringRef());

    bool valid = true;
    QString text;

    // 1 label
    switch (ReadQuoted(columns.at(0), &text)) {
    case Column::Empty: out.SetModelLabel(QStringLiteral("")); break;
    case Column::Quoted: if (out.SetModelLabel(text) != 0) valid = false; break;
    case Column::Bare: valid = false; break;
    }
    // 2 icon file
    switch (ReadQuoted(columns.at(1), &text)) {
    case Column::Empty: out.SetModelIconFile(QStringLiteral("")); break;
    case Column::Quoted: out.SetModelIconFile(text); break;
    case Column::Bare: valid = false; break;
    }
    // 3 maker
    switch (ReadQuoted(columns.at(2), &text)) {
    case Column::Empty: out.SetModelMaker(QStringLiteral("")); break;
    case Column::Quoted: if (out.SetModelMaker(text) != 0) valid = false; break;
    case Column::Bare: valid = false; break;
    }
    // 4 model name, or the colour model name of one of the maker's own devices
    switch (ReadQuoted(columns.at(3), &text)) {
    case Column::Empty: out.SetModelName(QStringLiteral("")); break;
    case Column::Quoted: {
        const int underscore = text.indexOf(QLatin1Char('_'));
        bool colour = false;
        if (underscore >= 1 && IsOwnDevice(mac, maker)) {
            const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
            const QString model = text.left(underscore).trimmed();
            if (catalog->chkColorModelName(catalog->getModelNameType(model), text)) {
                colour = true;
                if (out.SetModelName(model) != 0)
                    valid = false;
                out.SetColorModelName(text);
            }
        }
        if (!colour && out.SetModelName(text) != 0)
            valid = false;
        break;
    }
    case Column::Bare: valid = false; break;
    }
    // 5 snapshot use
    const QStringRef snap = columns.at(4);
    if (snap.isEmpty() || snap.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
        out.SetSnapShotUse(true);
    else if (snap.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        out.SetSnapShotUse(false);
    else
        valid = false;
    // 6 power consumption
    {
        QString power = columns.at(5).toString();
        if (power.isEmpty()) {
            out.SetPowerInputted(false);
        } else {
            if (QVZCMN_CutBothEndsOneChar(&power))
                power = QVZCMN_DecodeEscapeString(QVZCMN_ChangeCtrlcodeString(power));
            bool ok = false;
            const double value = power.toDouble(&ok);
            const int dot = power.indexOf(QLatin1Char('.'));
            const bool tooPrecise = dot >= 1 && power.size() - dot - 1 >= 2;
            // A NaN or infinity is never a power the user entered.
            if (!ok || tooPrecise || !std::isfinite(value)) {
                out.SetPowerInputted(false);
                if (!power.isEmpty())
                    valid = false;
            } else if (value < 0.0 || value > kMaxPower) {
                out.SetPowerInputted(false);
                valid = false;
            } else {
                out.SetPowerInputted(true);
                out.SetPowerConsumption(value);
            }
        }
    }
    // 7 keep-alive, 8 PoE pause (only together with keep-alive); never invalid
    const bool keepAlive = columns.at(6).compare(QLatin1String("on"), Qt::CaseInsensitive) == 0;
    out.SetConfirmExist(keepAlive);
    out.SetPoEPause(keepAlive && columns.at(7).compare(QLatin1String("on"), Qt::CaseInsensitive) == 0);
    // 9 web-access URL
    switch (ReadQuoted(columns.at(8), &text)) {
    case Column::Empty: out.SetAccessBrowseURL(QString()); break;
    case Column::Quoted: out.SetAccessBrowseURL(text); break;
    case Column::Bare: out.SetAccessBrowseURL(QString()); valid = false; break;
    }
    // 10 configuration file, 11 its time
    for (int i = 9; i < 11; ++i) {
        QString value = QStringLiteral("-");
        switch (ReadQuoted(columns.at(i), &text)) {
        case Column::Empty: break;
        case Column::Quoted: value = text.isNull() ? QStringLiteral("") : text; break;
        case Column::Bare: valid = false; break;
        }
        if (i == 9)
            out.SetConfigApplyFile(value);
        else
            out.SetConfigApplyTime(value);
    }
    return valid ? 0 : kErrIllegalValue;
}

quint32 ParseVlanRow(const QString &line, vlanData_t &out, bool *numbered)
{
    if (numbered)
        *numbered = false;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return kErrIllegalValue;
    const QString idText = line.left(eq).trimmed();
    if (idText.isEmpty())
        return kErrIllegalValue;
    const int id = idText.toInt(nullptr, 10); // not a number reads as 0
    if (id < 0 || id > kMaxVlanId)
        return kErrIllegalValue;
    out.vlanId = id;

    Columns columns = SplitColumns(line, eq + 1);
    while (columns.size() < 2)
        columns.append(QStringRef());
    bool valid = true;
    QString text;
    switch (ReadQuoted(columns.at(0), &text)) {
    case Column::Empty: out.vlanName = QStringLiteral(""); break;
    case Column::Quoted: out.vlanName = text; break;
    case Column::Bare: valid = false; break;
    }
    switch (ReadQuoted(columns.at(1), &text)) {
    case Column::Empty: break;
    case Column::Quoted: {
        if (numbered)
            *numbered = true;
        const int number = text.toInt(nullptr, 10); // not a number reads as 0
        if (number < kVlanRegistNumFirst || number > kVlanRegistNumLast) {
            valid = false;
            break;
        }
        out.registNum = number;
        break;
    }
    case Column::Bare: valid = false; break;
    }
    return valid ? 0 : kErrIllegalValue;
}

quint32 ParseBody(QTextStream &in, QList<CModelLabelInfo> *labels, QList<vlanData_t> *vlans, bool *vlanSeen,
                  const MakerLookup &maker, bool endsWithLineFeed, int *vlanRowsUnread)
{
    if (vlanRowsUnread)
        *vlanRowsUnread = 0;
    vlans->clear();
    vlanData_t defaultVlan;
    defaultVlan.registNum = 1;
    defaultVlan.vlanId = 1;
    defaultVlan.vlanName = QStringLiteral("default");
    vlans->append(defaultVlan);
    *vlanSeen = false;

    // The MACs taken so far: one look-up per row, whatever the file's size.
    CQvzFlatHash<quint64, bool, StMacKeyHash> known;
    for (const CModelLabelInfo &label : *labels) {
        if (label.GetMacAddr().size() == 6)
            known.Insert(QvzMacValue(label.GetMacAddr()), true);
    }
    const int labelsBefore = labels->size();
    int labelRows = 0;
    int vlanRows = 0;

    QList<int> unnumbered; // VLAN rows without a registration number, by position, ascending
    int current = -1;      // no section yet
    quint32 result = 0;
    auto note = [&result](quint32 code) {
        if (result == 0)
            result = code;
    };
    // A file of more rows than any network of ours needs is not taken at all.
    auto refuse = [&](const char *what, int bound) {
        qCDebug(lcRegistry) << "label-setting file refused: more than" << bound << what;
        labels->erase(labels->begin() + labelsBefore, labels->end());
        vlans->erase(vlans->begin() + 1, vlans->end());
        *vlanSeen = false;
        return kErrFormat;
    };

    bool tooLong = false;
    int lines = 0;
    for (QString line = ReadLine(in, &tooLong); !line.isNull(); line = ReadLine(in, &tooLong)) {
        if (++lines > kMaxLabelFileLines)
            return refuse("lines", kMaxLabelFileLines);
        if (line.isEmpty())
            continue;
        const bool cut = !endsWithLineFeed && in.atEnd();
        const int section = CheckSection(line);
        switch (section) {
        case SectionFormat:
        case SectionOther:
            note(kErrIllegalValue);
            current = section;
            break;
        case SectionUserSetting:
            current = section;
            break;
        case SectionVlanList:
            *vlanSeen = true;
            current = section;
            break;
        default:
            if (current == SectionUserSetting) {
                if (++labelRows > kMaxLabelRows)
                    return refuse("label rows", kMaxLabelRows);
                CModelLabelInfo label;
                quint32 code = ParseUserRow(line, label, maker);
                if (code == 0 && cut && !IsWholeRow(line, kColumns))
                    code = kErrIllegalValue;
                if (code != 0) {
                    note(code);
                } else if (!known.Insert(QvzMacValue(label.GetMacAddr()), true).second) {
                    note(kErrOverlap);
                } else {
                    labels->append(label);
                }
            } else if (current == SectionVlanList) {
                if (++vlanRows > kMaxVlanRows) {
                    if (vlanRows == kMaxVlanRows + 1)
                        qCDebug(lcRegistry) << "label-setting file: VLAN rows past" << kMaxVlanRows << "left unread";
                    if (vlanRowsUnread)
                        ++*vlanRowsUnread;
                    break;
                }
                vlanData_t vlan;
                bool numbered = false;
                quint32 code = ParseVlanRow(line, vlan, &numbered);
                if (code == 0 && cut && !IsWholeRow(line, 2))
                    code = kErrIllegalValue;
                note(code);
                if (!numbered)
                    unnumbered.append(vlans->size());
                vlans->append(vlan);
            } else {
                note(kErrIllegalValue);
            }
            break;
        }
    }

    // A line longer than any the writer writes is not one of ours, nor is the file.
    if (tooLong)
        return refuse("characters in a line", kMaxLabelLineChars);

    // A row without a registration number takes the next free one after the largest read.
    if (!unnumbered.isEmpty()) {
        int largest = 0;
        int next = 0; // the next unnumbered position
        for (int i = 0; i < vlans->size(); ++i) {
            if (next < unnumbered.size() && unnumbered.at(next) == i)
                ++next;
            else
                largest = qMax(largest, vlans->at(i).registNum);
        }
        for (int index : unnumbered) {
            // Past the last number a registered VLAN may hold, the row has none to take.
            if (largest >= kVlanRegistNumLast) {
                note(kErrIllegalValue);
                continue;
            }
            (*vlans)[index].registNum = ++largest;
        }
    }
    return result;
}

quint32 OpenFile(const QString &path, QFile &file, bool *endsWithLineFeed)
{
    *endsWithLineFeed = true;
    // A FIFO in its place would block the reader for ever: only a regular file is read,
    // and one larger than the system ever writes is not read at all.
    switch (QvzUserFile(path, kMaxLabelFileBytes).open(file)) {
    case EQvzUserFileRead::kAbsent:
    case EQvzUserFileRead::kUnreadable:
        return kErrOpen;
    case EQvzUserFileRead::kTooLarge:
        qCDebug(lcRegistry) << "label-setting file of" << QFileInfo(path).size() << "bytes, more than it can be; refused:"
                            << path;
        return kErrFormat;
    case EQvzUserFileRead::kRead:
        break;
    }
    // The writer ends the file with a line feed; without one the last row may be cut.
    char last = '\n';
    if (file.size() > 0 && file.seek(file.size() - 1) && !file.getChar(&last))
        last = '\n';
    *endsWithLineFeed = last == '\n';
    if (!file.seek(0)) {
        file.close();
        return kErrOpen;
    }
    return 0;
}

StRead Read(const QString &path, const MakerLookup &maker)
{
    StRead read;
    QFile file;
    bool endsWithLineFeed = true;
    read.code = OpenFile(path, file, &endsWithLineFeed);
    if (read.code == kErrOpen) {
        // One that is there but cannot be read is kept aside before a save replaces it.
        read.keepAside = QFileInfo(path).exists() || QFileInfo(path).isSymLink();
        return read;
    }
    if (read.code != 0) {
        read.keepAside = true;
        return read;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    read.code = CheckHead(in);
    int vlanRowsUnread = 0;
    if (read.code == 0)
        read.code = ParseBody(in, &read.labels, &read.vlans, &read.vlanSeen, maker, endsWithLineFeed, &vlanRowsUnread);
    file.close();
    if (read.code != 0) {
        qCDebug(lcRegistry, "label-setting file faulty (code:0x%08X)", read.code);
        read.keepAside = true;
    } else if (vlanRowsUnread > 0) {
        // The rows the registered list could not take are not in what is written next.
        qCDebug(lcRegistry) << "label-setting file:" << vlanRowsUnread
                            << "VLAN rows left unread; the file is kept aside before it is rewritten";
        read.keepAside = true;
    }
    return read;
}

quint32 CheckFile(const QString &path, const MakerLookup &maker)
{
    return Read(path, maker).code;
}

void SortByMac(QList<CModelLabelInfo> &labels)
{
    const auto byMac = [](const CModelLabelInfo &a, const CModelLabelInfo &b) { return a.GetMacAddr() < b.GetMacAddr(); };
    // A list read from a file we wrote is in order already: one pass tells.
    if (std::is_sorted(labels.cbegin(), labels.cend(), byMac))
        return;
    std::stable_sort(labels.begin(), labels.end(), byMac);
}

QByteArray Write(const QList<CModelLabelInfo> &labels, const QList<vlanData_t> &vlans, const MakerLookup &maker,
                 int *labelRows)
{
    int rows = 0;
    // Row by row into the UTF-8 bytes: a large list never holds its whole text twice.
    QByteArray bytes("\xEF\xBB\xBF", 3);
    bytes.reserve(256 + labels.size() * 128);
    bytes += "[FORMAT]\n";
    bytes += "TYPE = LANMAP_LABEL_KT\n";
    bytes += "VERSION = 1.3\n";
    bytes += "\n";
    bytes += "[USER_SETTING]\n";
    const QString sep = QStringLiteral(", ");
    const QString on = QStringLiteral("on");
    const QString off = QStringLiteral("off");
    QString text;
    for (const CModelLabelInfo &label : labels) {
        const QByteArray &mac = label.GetMacAddr();
        if (!QVZCMN_IsEnableMacAddress(mac)) {
            // Its row could never be read back and would make the whole file faulty.
            qCDebug(lcRegistry) << "label of a MAC that is not six bytes left out of the file:" << mac.toHex();
            continue;
        }
        QString modelColumn = label.GetModelName();
        if (!label.GetColorModelName().isEmpty() && IsOwnDevice(mac, maker))
            modelColumn = label.GetColorModelName();
        QString power;
        const double watts = label.GetPowerConsumption();
        if (label.GetPowerInputted() && std::isfinite(watts)) {
            // Written as the reader accepts it: one decimal at most, within 0 to 90.
            const double rounded = qBound(0.0, std::round(watts * 10.0) / 10.0, kMaxPower);
            power = QString::number(rounded, 'g', 6);
        }
        text.resize(0); // keeps its room for the next row
        text += QLatin1String(mac.toHex());
        text += QStringLiteral(" = ");
        AppendQuoted(text, label.GetModelLabel());
        text += sep;
        AppendQuoted(text, label.GetModelIconFile());
        text += sep;
        AppendQuoted(text, label.GetModelMaker());
        text += sep;
        AppendQuoted(text, modelColumn);
        text += sep;
        text += label.GetSnapShotUse() ? on : off;
        text += sep;
        text += QLatin1Char('"') + power + QLatin1Char('"');
        text += sep;
        text += label.GetConfirmExist() ? on : off;
        text += sep;
        text += label.GetPoEPause() ? on : off;
        text += sep;
        AppendQuoted(text, label.GetAccessBrowseURL());
        text += sep;
        AppendQuoted(text, label.GetConfigApplyFile());
        text += sep;
        AppendQuoted(text, label.GetConfigApplyTime());
        if (text.size() > kMaxLabelLineChars) {
            // Its reader would refuse the whole file for it.
            qCDebug(lcRegistry) << "label row longer than a row may be left out of the file:" << mac.toHex();
            continue;
        }
        text += QLatin1Char('\n');
        bytes += text.toUtf8();
        ++rows;
    }
    if (labelRows)
        *labelRows = rows;
    text.clear();
    text += QStringLiteral("\n");
    text += QStringLiteral("[VLAN_LIST]\n");
    for (const vlanData_t &vlan : vlans) {
        if (vlan.vlanId == 1 && vlan.vlanName == QLatin1String("default"))
            continue;
        if (vlan.vlanId < 0 || vlan.vlanId > kMaxVlanId) {
            qCDebug(lcRegistry) << "VLAN ID out of range left out of the label file:" << vlan.vlanId;
            continue;
        }
        if (vlan.registNum < kVlanRegistNumFirst || vlan.registNum > kVlanRegistNumLast) {
            qCDebug(lcRegistry) << "VLAN registration number out of range left out of the label file:"
                                << vlan.registNum;
            continue;
        }
        const QString row = QString::number(vlan.vlanId) + QStringLiteral(" = ") + Quoted(vlan.vlanName) + sep
            + QLatin1Char('"') + QString::number(vlan.registNum) + QLatin1Char('"');
        if (row.size() > kMaxLabelLineChars) {
            qCDebug(lcRegistry) << "VLAN row longer than a row may be left out of the label file:" << vlan.vlanId;
            continue;
        }
        text += row + QLatin1Char('\n');
    }
    text += QStringLiteral("\n");
    bytes += text.toUtf8();
    return bytes;
}

} // namespace LabelSettingFile
