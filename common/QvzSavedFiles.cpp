#include "QvzSavedFiles.h"

#include "QvzLog.h"
#include "QvzRegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace {

constexpr int kSuffixLength = 6;

bool IsAsciiLower(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}

bool IsAsciiUpper(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// Six ASCII letters as a random draw gives them, not as a person writes a word.
bool IsDrawnSuffix(const QString &suffix)
{
    if (suffix.size() != kSuffixLength)
        return false;
    int lower = 0;
    for (const QChar c : suffix) {
        if (IsAsciiLower(c))
            ++lower;
        else if (!IsAsciiUpper(c))
            return false;
    }
    const bool allLower = lower == kSuffixLength;
    const bool allUpper = lower == 0;
    const bool capitalised = IsAsciiUpper(suffix.at(0)) && lower == kSuffixLength - 1;
    return !allLower && !allUpper && !capitalised;
}

} // namespace

QStringList QvzSavedDataFiles()
{
    return {QStringLiteral("snapshot.nms"),      QStringLiteral("history.csv"), QStringLiteral("history.txt"),
            QStringLiteral("label_setting.nml"), QStringLiteral("setting.ini"), QStringLiteral("vlan_setting.ini"),
            QStringLiteral("snapshot.nms.bak")};
}

bool QvzIsSaveLeftover(const QString &fileName, const QStringList &savedFiles)
{
    // A save's temporary is "<file>.<letters>", a copy's ".<file>.<letters>".
    const int hidden = fileName.startsWith(QLatin1Char('.')) ? 1 : 0;
    for (const QString &saved : savedFiles) {
        if (saved.isEmpty() || fileName.size() != hidden + saved.size() + 1 + kSuffixLength)
            continue;
        if (fileName.midRef(hidden, saved.size()) == saved && fileName.at(hidden + saved.size()) == QLatin1Char('.')
            && IsDrawnSuffix(fileName.mid(hidden + saved.size() + 1)))
            return true;
    }
    return false;
}

QStringList QvzRemoveSaveLeftovers(const QString &folder, const QStringList &savedFiles)
{
    QStringList removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!QvzIsSaveLeftover(name, savedFiles))
            continue;
        const QString path = dir.filePath(name);
        if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
            continue;
        if (QFile::remove(path)) {
            removed.append(name);
            qCDebug(lcCommon) << "removed the leftover of a cut-short save or copy:" << path;
        } else {
            qCDebug(lcCommon) << "cannot remove the leftover of a cut-short save or copy:" << path;
        }
    }
    return removed;
}

bool QvzKeepFileAsBad(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    const QString bad = path + QStringLiteral(".bad");
    // A second name costs nothing whatever the size and needs no read access; it is
    // made beside the old copy and renamed over it, so a failure leaves that one.
    if (info.isFile()) {
        const QByteArray from = QFile::encodeName(path);
        const QByteArray staged = QFile::encodeName(bad + QStringLiteral(".new"));
        const QByteArray to = QFile::encodeName(bad);
        ::unlink(staged.constData());
        if (::link(from.constData(), staged.constData()) == 0) {
            if (::rename(staged.constData(), to.constData()) == 0)
                return true;
            ::unlink(staged.constData());
        }
    }
    if (info.isDir())
        return false;
    if (!QvzIsRegularFile(path)) {
        // A FIFO, a device or a socket would block the copy for ever, and holds nothing
        // of ours: it is moved aside under the second name, never opened.
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(bad).constData()) == 0)
            return true;
        qCDebug(lcCommon) << "cannot move" << path << "aside as" << bad;
        return false;
    }
    QFile in(path);
    QSaveFile out(bad);
    if (!QvzOpenRegularFile(in) || !out.open(QIODevice::WriteOnly)) {
        qCDebug(lcCommon) << "cannot keep" << path << "as" << bad;
        return false;
    }
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0 || (n > 0 && out.write(buffer, n) != n)) {
            // Not committed: the copy begun is dropped, an older one stays.
            qCDebug(lcCommon) << "cannot keep" << path << "as" << bad;
            return false;
        }
        if (n == 0)
            break;
    }
    if (!out.commit()) {
        qCDebug(lcCommon) << "cannot keep" << path << "as" << bad << out.errorString();
        return false;
    }
    return true;
}
