#pragma once
// What both INI reader targets share. Qt's INI reader reads only files and keeps
// what it read in a cache by file name, so each input is written to a file of a name
// of its own; the readers' log lines about bad rows are silenced, so only the
// fuzzer's own output shows. Aborts when the file cannot be written.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdlib>

namespace IniFuzzInput {

inline void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// The path of a new file `<stem>-<n>.ini` holding exactly `bytes`.
inline QString Write(const QByteArray &bytes, const char *stem)
{
    static const bool quiet = (qInstallMessageHandler(&Quiet), true);
    (void)quiet;
    static QTemporaryDir dir;
    static quint64 serial = 0;
    if (!dir.isValid())
        abort();
    const QString path = dir.filePath(QStringLiteral("%1-%2.ini").arg(QLatin1String(stem)).arg(++serial));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        abort();
    return path;
}

} // namespace IniFuzzInput
