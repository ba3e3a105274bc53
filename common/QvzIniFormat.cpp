#include "QvzIniFormat.h"

#include "QvzConvert.h"
#include "QvzFileLimits.h"
#include "QvzIniGuard.h"
#include "QvzLog.h"

#include <QFileDevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVariant>

#include <algorithm>

namespace {

// The largest settings file the program writes; anything larger is not one of them.
constexpr qint64 kMaxIniBytes = std::max(kMaxWindowSettingsFileBytes, kMaxSettingIniFileBytes);

bool IsHexDigit(char c)
{
    return QvzHexDigit(QLatin1Char(c)) >= 0;
}

// A key or section name as written: '\' stands for '/', "%XX" and "%UXXXX" for the
// character of that code, anything else for itself.
QString UnescapedKey(const QByteArray &key)
{
    QString result;
    QByteArray run;
    const auto flush = [&] {
        // By its length: Qt 5 ends a QByteArray's text at its first NUL, and a name
        // "[\0General]" would read as another section's.
        result += QString::fromUtf8(run.constData(), run.size());
        run.clear();
    };
    const int size = key.size();
    for (int i = 0; i < size;) {
        const char c = key.at(i);
        if (c == '\\') {
            flush();
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < size) {
            const int first = key.at(i + 1) == 'U' ? i + 2 : i + 1;
            const int digits = key.at(i + 1) == 'U' ? 4 : 2;
            bool all = first + digits <= size;
            for (int d = first; all && d < first + digits; ++d)
                all = IsHexDigit(key.at(d));
            if (all) {
                flush();
                result += QChar(ushort(key.mid(first, digits).toUInt(nullptr, 16)));
                i = first + digits;
                continue;
            }
        }
        run += c;
        ++i;
    }
    flush();
    return result;
}

void AppendEscapedKey(const QString &key, QByteArray &out)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const QChar qc : key) {
        const ushort ch = qc.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kHex[ch / 16];
            out += kHex[ch % 16];
        } else {
            out += "%U";
            out += kHex[(ch >> 12) & 0xF];
            out += kHex[(ch >> 8) & 0xF];
            out += kHex[(ch >> 4) & 0xF];
            out += kHex[ch & 0xF];
        }
    }
}

// A key as QSettings looks keys up: no empty part between, before or after its
// slashes.
QString NormalisedKey(const QString &key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

bool IsObjectSpelling(const QString &text)
{
    return (text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime(")))
        && text.endsWith(QLatin1Char(')'));
}

// The numbers of "@Name(a b ...)" when there are exactly `count` of them.
bool Arguments(const QString &text, int prefix, int count, QList<int> *numbers)
{
    const QStringList parts = text.mid(prefix, text.size() - prefix - 1).split(QLatin1Char(' '));
    if (parts.size() != count)
        return false;
    for (const QString &part : parts)
        numbers->append(part.toInt());
    return true;
}

// One element as a value: `latin1` is the same element with raw bytes taken one for
// one, which is what a byte array's text means.
QVariant PlainValue(const QString &text, const QString &latin1)
{
    if (text.startsWith(QLatin1Char('@'))) {
        if (text.endsWith(QLatin1Char(')'))) {
            QList<int> n;
            if (latin1.startsWith(QLatin1String("@ByteArray(")))
                return QVariant(latin1.mid(11, latin1.size() - 12).toLatin1());
            if (text.startsWith(QLatin1String("@String(")))
                return QVariant(text.mid(8, text.size() - 9));
            if (text.startsWith(QLatin1String("@Rect(")) && Arguments(text, 6, 4, &n))
                return QVariant(QRect(n.at(0), n.at(1), n.at(2), n.at(3)));
            if (text.startsWith(QLatin1String("@Size(")) && Arguments(text, 6, 2, &n))
                return QVariant(QSize(n.at(0), n.at(1)));
            if (text.startsWith(QLatin1String("@Point(")) && Arguments(text, 7, 2, &n))
                return QVariant(QPoint(n.at(0), n.at(1)));
            if (text == QLatin1String("@Invalid()"))
                return QVariant();
        }
        if (text.startsWith(QLatin1String("@@")))
            return QVariant(text.mid(1));
    }
    return QVariant(text);
}

// What Qt's INI writer writes for a string, with no text codec: every character
// below 0x20 or from 0x7F an escape, a hex digit after a hex escape escaped too so
// the reader cannot take it into the escape, and quotes around a value holding ';',
// ',' or '=' or starting or ending with a blank.
void AppendEscapedString(const QString &text, QByteArray &out)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    const int start = out.size();
    for (const QChar qc : text) {
        const ushort ch = qc.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit && ch < 0x80 && IsHexDigit(char(ch))) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F || ch >= 0x7F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                out += char(ch);
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// The text of one plain value, as Qt's writer spells it; false for any other type.
bool PlainText(const QVariant &value, QString *text)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        *text = QStringLiteral("@Invalid()");
        return true;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        *text = QLatin1String("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) + QLatin1Char(')');
        return true;
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
        *text = value.toString();
        if (text->contains(QChar::Null))
            *text = QLatin1String("@String(") + *text + QLatin1Char(')');
        else if (text->startsWith(QLatin1Char('@')))
            text->prepend(QLatin1Char('@'));
        return true;
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        *text = QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
        return true;
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        *text = QString::asprintf("@Size(%d %d)", s.width(), s.height());
        return true;
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        *text = QString::asprintf("@Point(%d %d)", p.x(), p.y());
        return true;
    }
    default:
        return false;
    }
}

bool AppendValue(const QVariant &value, QByteArray &out)
{
    const int type = value.userType();
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList items = value.toList();
        if (items.isEmpty()) {
            out += "@Invalid()";
            return true;
        }
        for (int i = 0; i < items.size(); ++i) {
            QString text;
            if (!PlainText(items.at(i), &text))
                return false;
            if (i != 0)
                out += ", ";
            AppendEscapedString(text, out);
        }
        return true;
    }
    QString text;
    if (!PlainText(value, &text))
        return false;
    AppendEscapedString(text, out);
    return true;
}

} // namespace

void QvzIniReadMap(const QByteArray &bytes, QSettings::SettingsMap *map, QStringList *dropped, QStringList *unread)
{
    QString prefix;
    for (const StQvzIniLine &line : QvzIniLines(bytes)) {
        if (line.section) {
            if (line.key.compare("general", Qt::CaseInsensitive) == 0)
                prefix.clear();
            else if (line.key.compare("%general", Qt::CaseInsensitive) == 0)
                prefix = QString::fromLatin1(line.key.mid(1)) + QLatin1Char('/');
            else
                prefix = UnescapedKey(line.key) + QLatin1Char('/');
            continue;
        }
        // QSettings looks a key up by its normal form and keeps a key read as it was
        // spelled: one that is not in that form (under an empty section, a doubled or
        // a trailing slash) is read by nobody, and is left out here as well.
        const QString spelled = prefix + UnescapedKey(line.key);
        const QString key = NormalisedKey(spelled);
        if (line.key.isEmpty() || key.isEmpty() || key != spelled) {
            if (unread)
                unread->append(spelled);
            continue;
        }
        const QStringList elements = QvzIniValueElements(line.value, EQvzIniText::kUtf8);
        const QStringList latin1 = QvzIniValueElements(line.value, EQvzIniText::kLatin1);
        // Either decoding of the raw bytes may spell an object: the line is never taken, so
        // the key keeps what an earlier line gave it, as in the file saved without it.
        bool object = false;
        for (const QString &element : elements + latin1)
            object = object || IsObjectSpelling(element);
        if (object) {
            if (dropped)
                dropped->append(key);
            continue;
        }
        if (elements.size() == 1) {
            map->insert(key, PlainValue(elements.at(0), latin1.value(0)));
            continue;
        }
        // A list is strings unless an element is spelled as another value.
        bool strings = true;
        QStringList list = elements;
        for (QString &element : list) {
            if (element.startsWith(QLatin1String("@@")))
                element.remove(0, 1);
            else if (element.startsWith(QLatin1Char('@')))
                strings = false;
        }
        if (strings) {
            map->insert(key, list);
            continue;
        }
        QVariantList values;
        for (int i = 0; i < elements.size(); ++i)
            values.append(PlainValue(elements.at(i), latin1.value(i)));
        map->insert(key, values);
    }
}

bool QvzIniWriteMap(const QSettings::SettingsMap &map, QByteArray *bytes)
{
    // Qt's writer's order: the top level as "[General]" first, then each group by
    // name, a blank line between them; keys by name within a group.
    QMap<QString, QList<QPair<QString, QVariant>>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        sections[section].append({slash < 0 ? it.key() : it.key().mid(slash + 1), it.value()});
    }
    QByteArray out;
    bool first = true;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        QByteArray name;
        AppendEscapedKey(section.key(), name);
        if (name.isEmpty())
            name = "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            name = "[%General]";
        else
            name = "[" + name + "]";
        if (!first)
            out += '\n';
        first = false;
        out += name + '\n';
        for (const auto &entry : section.value()) {
            AppendEscapedKey(entry.first, out);
            out += '=';
            if (!AppendValue(entry.second, out)) {
                const QString key = section.key().isEmpty() ? entry.first : section.key() + QLatin1Char('/') + entry.first;
                qCWarning(lcCommon).noquote() << "settings value" << key << "of type" << entry.second.typeName()
                                              << "has no INI form of its own; nothing written";
                return false;
            }
            out += '\n';
        }
    }
    *bytes = out;
    return true;
}

int QvzIniLineBytes(const QString &key, const QVariant &value)
{
    QByteArray line;
    AppendEscapedKey(key.mid(key.indexOf(QLatin1Char('/')) + 1), line);
    line += '=';
    if (!AppendValue(value, line))
        return -1;
    return line.size() + 1;
}

bool QvzIniReadDevice(QIODevice &device, QSettings::SettingsMap &map)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    const QString name = file ? file->fileName() : QStringLiteral("(settings)");
    const QByteArray bytes = device.read(kMaxIniBytes + 1);
    if (bytes.size() > kMaxIniBytes) {
        qCWarning(lcCommon).noquote() << "settings file" << name << "is larger than any the program writes, not read";
        return false;
    }
    QStringList dropped;
    QvzIniReadMap(bytes, &map, &dropped);
    if (!dropped.isEmpty())
        qCWarning(lcCommon).noquote() << "settings file" << name
                                      << "holds values written as objects, read as absent:"
                                      << dropped.join(QStringLiteral(", "));
    return true;
}

bool QvzIniWriteDevice(QIODevice &device, const QSettings::SettingsMap &map)
{
    QByteArray bytes;
    if (!QvzIniWriteMap(map, &bytes))
        return false;
    if (device.write(bytes) != bytes.size())
        return false;
    // A file device keeps what it was given in a buffer: a full disk or a size limit
    // shows only when the buffer goes out.
    auto *file = qobject_cast<QFileDevice *>(&device);
    return !file || file->flush();
}

QSettings::Format QvzIniFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), &QvzIniReadDevice, &QvzIniWriteDevice);
    return format;
}
