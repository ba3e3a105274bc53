#include "QvzIniGuard.h"

#include "QvzConvert.h"
#include "QvzIniStore.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

struct StIniLine {
    int start = 0;  // first byte of the line, blanks skipped
    int end = 0;    // one past its last byte (a line break or ';' stays outside)
    int equals = -1;
};

// The next line of `data` from `pos`, as the INI reader delimits it: it ends at a line
// break or a ';' outside double quotes, a backslash takes the next byte with it (a
// line break so escaped joins the next line), and a ';' at its start makes the rest of
// that physical line a comment. False when nothing is left.
bool NextLine(const QByteArray &data, int &pos, StIniLine &line)
{
    const int size = data.size();
    bool quoted = false;
    line.equals = -1;
    int start = pos;
    while (start < size && (IsBlank(data.at(start)) || IsLineBreak(data.at(start))))
        ++start;
    int i = start;
    while (i < size) {
        const char c = data.at(i++);
        if (c == '=') {
            if (!quoted && line.equals < 0)
                line.equals = i - 1;
        } else if (IsLineBreak(c)) {
            if (i == start + 1) {
                ++start;
            } else if (!quoted) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < size && !IsLineBreak(data.at(i)))
                    ++i;
                while (i < size && (IsBlank(data.at(i)) || IsLineBreak(data.at(i))))
                    ++i;
                start = i;
                line.equals = -1;
            } else if (!quoted) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.start = start;
    line.end = i;
    return i > start;
}

int HexDigit(char c)
{
    return QvzHexDigit(QLatin1Char(c));
}

void ChopBlanks(QString &text, int keep)
{
    int n = text.size();
    while (n > keep && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

} // namespace

QStringList QvzIniValueElements(const QByteArray &value, EQvzIniText text)
{
    static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                       {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                       {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QStringList elements;
    QString current;
    // Raw bytes are decoded a run at a time: a UTF-8 sequence may not be cut by the
    // decoding, and escapes between runs are characters of their own.
    QByteArray run;
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        // By their length: Qt 5 ends a QByteArray's text at its first NUL, and what
        // follows one would be lost without a word.
        current += text == EQvzIniText::kUtf8 ? QString::fromUtf8(run.constData(), run.size())
                                              : QString::fromLatin1(run.constData(), run.size());
        run.clear();
    };
    bool quoted = false;
    bool currentQuoted = false;
    // Blanks at an element's end are dropped, but not those an escape wrote.
    int keep = 0;
    const int size = value.size();
    int i = 0;
    auto skipBlanks = [&] {
        while (i < size && IsBlank(value.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < size) {
        const char c = value.at(i);
        if (c == '\\') {
            flush();
            ++i;
            // A backslash that ends the value (the last byte of a file without a line
            // end) ends the reading there: the blanks before it stay.
            if (i >= size) {
                elements.append(current);
                return elements;
            }
            const char e = value.at(i++);
            bool known = false;
            for (const auto &pair : kEscapes) {
                if (e == pair[0]) {
                    current += QLatin1Char(pair[1]);
                    known = true;
                    break;
                }
            }
            if (!known && e == 'x' && i < size && HexDigit(value.at(i)) >= 0) {
                uint code = 0;
                while (i < size && HexDigit(value.at(i)) >= 0)
                    code = (code << 4) + uint(HexDigit(value.at(i++)));
                current += QChar(ushort(code & 0xffff));
            } else if (!known && e >= '0' && e <= '7') {
                uint code = uint(e - '0');
                while (i < size && value.at(i) >= '0' && value.at(i) <= '7')
                    code = (code << 3) + uint(value.at(i++) - '0');
                current += QChar(ushort(code & 0xffff));
            } else if (!known && IsLineBreak(e)) {
                if (i < size && IsLineBreak(value.at(i)) && value.at(i) != e)
                    ++i;
            }
            // Any other escaped character is dropped with its backslash.
            keep = current.size();
        } else if (c == '"') {
            ++i;
            currentQuoted = true;
            quoted = !quoted;
            if (!quoted)
                skipBlanks();
        } else if (c == ',' && !quoted) {
            flush();
            if (!currentQuoted)
                ChopBlanks(current, keep);
            elements.append(current);
            current.clear();
            keep = 0;
            currentQuoted = false;
            ++i;
            skipBlanks();
        } else {
            run += c;
            ++i;
        }
    }
    flush();
    if (!currentQuoted)
        ChopBlanks(current, keep);
    elements.append(current);
    return elements;
}

bool QvzIniIsStreamedValue(const QString &element)
{
    return (element.startsWith(QLatin1String("@Variant(")) || element.startsWith(QLatin1String("@DateTime(")))
        && element.endsWith(QLatin1Char(')'));
}

namespace {

// Calls `take(line, key, elements)` for each key line of `bytes`.
template <typename Take>
void ForEachKeyLine(const QByteArray &bytes, Take take)
{
    int pos = 0;
    // The reader skips a UTF-8 byte order mark.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        pos = 3;
    StIniLine line;
    while (NextLine(bytes, pos, line)) {
        if (bytes.at(line.start) == '[' || line.equals < 0)
            continue;
        const QByteArray key = bytes.mid(line.start, line.equals - line.start).trimmed();
        take(line, QString::fromUtf8(key.constData(), key.size()),
             QvzIniValueElements(bytes.mid(line.equals + 1, line.end - line.equals - 1)));
    }
}

} // namespace

QList<StQvzIniLine> QvzIniLines(const QByteArray &bytes)
{
    QList<StQvzIniLine> lines;
    int pos = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        pos = 3;
    StIniLine line;
    while (NextLine(bytes, pos, line)) {
        StQvzIniLine taken;
        if (bytes.at(line.start) == '[') {
            // A section runs to its first ']' on the line, or to the line's end.
            taken.section = true;
            int close = bytes.indexOf(']', line.start);
            if (close < 0 || close >= line.end)
                close = line.end;
            taken.key = bytes.mid(line.start + 1, close - line.start - 1).trimmed();
        } else if (line.equals >= 0) {
            taken.key = bytes.mid(line.start, line.equals - line.start).trimmed();
            taken.value = bytes.mid(line.equals + 1, line.end - line.equals - 1);
        } else {
            continue;
        }
        lines.append(taken);
    }
    return lines;
}

QList<StQvzIniEntry> QvzIniEntries(const QByteArray &bytes)
{
    QList<StQvzIniEntry> entries;
    ForEachKeyLine(bytes, [&](const StIniLine &, const QString &key, const QStringList &elements) {
        entries.append({key, elements});
    });
    return entries;
}

QByteArray QvzIniWithoutStreamedValues(const QByteArray &bytes, QStringList *droppedKeys)
{
    QByteArray kept;
    int copiedTo = 0;
    ForEachKeyLine(bytes, [&](const StIniLine &line, const QString &key, const QStringList &elements) {
        bool streamed = false;
        for (const QString &element : elements)
            streamed = streamed || QvzIniIsStreamedValue(element);
        if (!streamed)
            return;
        if (droppedKeys)
            droppedKeys->append(key);
        kept += bytes.mid(copiedTo, line.start - copiedTo);
        copiedTo = line.end;
    });
    if (copiedTo == 0)
        return bytes;
    kept += bytes.mid(copiedTo);
    return kept;
}

int QvzMendIniFile(const QString &path, qint64 maxBytes)
{
    // The store's own load: read bounded, set aside as a copy, written whole.
    QvzIniStore store(path, maxBytes);
    return store.load(QvzIniStore::ELoad::kMend);
}
