#pragma once
// What the walls read of the built program: the object files of the product (each
// library of a program folder and the executable's own; not the tests', not the
// simulated switch's) and of a check's own fixtures, listed at generation time, and the
// symbols each needs from elsewhere (nm), demangled.

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// The source an object file was compiled from, relative to the source folder:
// <build>/<folder>/CMakeFiles/<target>.dir/<path>.o, a source outside the folder's own
// written with "__" for each "..".
inline QString SourceOf(const QString &object)
{
    const QString relative = QDir(QStringLiteral(MESHLOOK_BINARY_DIR)).relativeFilePath(object);
    const QString marker = QStringLiteral("CMakeFiles/");
    const int at = relative.indexOf(marker);
    if (at < 0)
        return relative;
    const QString folder = relative.left(at);
    QString rest = relative.mid(at + marker.size()).section(QLatin1Char('/'), 1);
    if (rest.endsWith(QLatin1String(".o")))
        rest.chop(2);
    rest.replace(QLatin1String("__/"), QLatin1String("../"));
    return QDir::cleanPath(folder + rest);
}

struct StObjects {
    QMap<QString, QString> product; // object → source
    QMap<QString, QString> fixtures;
};

// The product's objects and, apart, those of the fixtures library named.
inline bool ReadObjects(const QString &fixtures, StObjects *objects, QString *error)
{
    QFile list(QStringLiteral(MESHLOOK_WALL_OBJECTS));
    if (!list.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no list of objects at ") + list.fileName();
        return false;
    }
    for (const QByteArray &line : list.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (fields.size() < 2)
            continue;
        // Another check's fixtures are neither the product nor this check's.
        if (fields.first() != fixtures && fields.first().startsWith(QLatin1String("wall_")))
            continue;
        QMap<QString, QString> &into = fields.first() == fixtures ? objects->fixtures : objects->product;
        for (int i = 1; i < fields.size(); ++i) {
            if (!QFile::exists(fields.at(i))) {
                *error = QStringLiteral("%1 of %2 was not built").arg(fields.at(i), fields.first());
                return false;
            }
            into.insert(fields.at(i), SourceOf(fields.at(i)));
        }
    }
    return true;
}

// The demangled symbols each object needs from elsewhere.
inline bool NeededSymbols(const QStringList &objects, QMap<QString, QStringList> *needed, QString *error)
{
    // A few hundred objects a run keeps each command line short.
    for (int first = 0; first < objects.size(); first += 200) {
        QProcess nm;
        nm.start(QStringLiteral(MESHLOOK_NM),
                 QStringList{QStringLiteral("-A"), QStringLiteral("-C"), QStringLiteral("--undefined-only")}
                     + objects.mid(first, 200));
        QByteArray out;
        while (nm.state() != QProcess::NotRunning) {
            if (!nm.waitForReadyRead(120000) && nm.state() != QProcess::NotRunning) {
                nm.kill();
                nm.waitForFinished(5000);
                *error = QStringLiteral("nm did not end");
                return false;
            }
            out += nm.readAllStandardOutput();
        }
        out += nm.readAllStandardOutput();
        if (nm.exitStatus() != QProcess::NormalExit || nm.exitCode() != 0) {
            *error = QStringLiteral("nm failed: ") + QString::fromUtf8(nm.readAllStandardError());
            return false;
        }
        // "<object>: <blanks>U <symbol>"
        static const QRegularExpression lineForm(QStringLiteral(R"(^(.+?):\s+U (.+)$)"));
        for (const QByteArray &line : out.split('\n')) {
            const QRegularExpressionMatch match = lineForm.match(QString::fromUtf8(line));
            if (match.hasMatch())
                (*needed)[match.captured(1)] << match.captured(2);
        }
    }
    return true;
}

// The functions of `object` that refer to each of `wanted` (demangled symbols), read
// from the relocations of its disassembly (objdump -dr): what a call is made from, not
// only that the object makes it. A function inlined into another is the one it was
// inlined into.
inline bool SymbolUses(const QString &object, const QSet<QString> &wanted, QMap<QString, QStringList> *uses,
                       QString *error)
{
    QProcess objdump;
    objdump.start(QStringLiteral(MESHLOOK_OBJDUMP),
                  QStringList{QStringLiteral("-dr"), QStringLiteral("-C"), QStringLiteral("-w"),
                              QStringLiteral("--no-show-raw-insn"), object});
    QByteArray out;
    while (objdump.state() != QProcess::NotRunning) {
        if (!objdump.waitForReadyRead(120000) && objdump.state() != QProcess::NotRunning) {
            objdump.kill();
            objdump.waitForFinished(5000);
            *error = QStringLiteral("objdump did not end");
            return false;
        }
        out += objdump.readAllStandardOutput();
    }
    out += objdump.readAllStandardOutput();
    if (objdump.exitStatus() != QProcess::NormalExit || objdump.exitCode() != 0) {
        *error = QStringLiteral("objdump failed: ") + QString::fromUtf8(objdump.readAllStandardError());
        return false;
    }
    QSet<QByteArray> wantedBytes;
    for (const QString &symbol : wanted)
        wantedBytes << symbol.toUtf8();
    // "<address> <function>:" opens a function; an instruction's line ends in
    // "<offset>: R_<type>\t<symbol>[+-<addend>]" for a reference made from it. Read as
    // bytes: a large object's disassembly runs to millions of lines.
    const char *const text = out.constData();
    const char *const textEnd = text + out.size();
    const char *function = nullptr;
    int functionSize = 0;
    for (const char *line = text; line < textEnd;) {
        const char *end = static_cast<const char *>(memchr(line, '\n', size_t(textEnd - line)));
        if (!end)
            end = textEnd;
        const int size = int(end - line);
        const char *const at = line;
        line = end + 1;
        if (size == 0)
            continue;
        if (at[0] != ' ' && at[0] != '\t') {
            const char *open = static_cast<const char *>(memchr(at, '<', size_t(size)));
            if (open && size >= 2 && at[size - 2] == '>' && at[size - 1] == ':') {
                function = open + 1;
                functionSize = int(at + size - 2 - function);
            }
            continue;
        }
        const char *relocation = static_cast<const char *>(memmem(at, size_t(size), ": R_", 4));
        if (!relocation)
            continue;
        const char *tab = static_cast<const char *>(memchr(relocation, '\t', size_t(at + size - relocation)));
        if (!tab)
            continue;
        QByteArray symbol(tab + 1, int(at + size - tab - 1));
        // The addend, "+0x.." or "-0x..", follows the name.
        const int addend = std::max(symbol.lastIndexOf("+0x"), symbol.lastIndexOf("-0x"));
        if (addend > 0)
            symbol.truncate(addend);
        if (!wantedBytes.contains(symbol))
            continue;
        QStringList &callers = (*uses)[QString::fromUtf8(symbol)];
        const QString caller = function ? QString::fromUtf8(function, functionSize) : QString();
        if (!callers.contains(caller))
            callers << caller;
    }
    return true;
}

} // namespace
