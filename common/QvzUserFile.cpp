/*
 * Reads and saves one file under a single byte bound that limits both directions. read() goes
 * through open(), which sorts out what stands at the path, and then applies the bound a second
 * time to the bytes it really got. Content over the bound is refused before the target is touched;
 * otherwise the replacing is left to the whole-file writer. setAside() builds on keepAsBad() and
 * goes on to the name only once that has succeeded.
 */
#include "QvzUserFile.h"

#include "QvzLog.h"
#include "QvzRegularFile.h"
#include "QvzSavedFiles.h"
#include "QvzWholeFile.h"

#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

EQvzUserFileRead QvzUserFile::open(QFile &file, QIODevice::OpenMode mode) const
{
    if (file.isOpen())
        file.close();
    file.setFileName(m_path);
    if (!QvzOpenRegularFile(file, mode)) {
        // A link to nothing is nothing to read: a save makes the file it names.
        struct stat st {};
        // stat follows links, so a link whose target is missing counts as absent, and so does a
        // path whose folder is missing. Other errors, such as a folder that may not be searched,
        // end up as unreadable.
        if (::stat(QFile::encodeName(m_path).constData(), &st) != 0 && errno == ENOENT)
            return EQvzUserFileRead::kAbsent;
        qCDebug(lcCommon).noquote() << m_path << "is not a regular file that can be read";
        return EQvzUserFileRead::kUnreadable;
    }
    if (file.size() > m_maxBytes) {
        qCDebug(lcCommon).noquote() << m_path << "of" << file.size() << "bytes is larger than such a file can be";
        file.close();
        return EQvzUserFileRead::kTooLarge;
    }
    return EQvzUserFileRead::kRead;
}

EQvzUserFileRead QvzUserFile::read(QByteArray *bytes) const
{
    bytes->clear();
    QFile file;
    const EQvzUserFileRead opened = open(file);
    if (opened != EQvzUserFileRead::kRead)
        return opened;
    // Read to its end, never past the bound: the file may grow while it is read.
    QByteArray taken = file.read(m_maxBytes + 1);
    // A failed read can still hand back a short or empty array, so the error state must be asked
    // before the bytes are used.
    if (file.error() != QFileDevice::NoError) {
        qCDebug(lcCommon).noquote() << m_path << "cannot be read:" << file.errorString();
        return EQvzUserFileRead::kUnreadable;
    }
    // One byte more than the bound was asked for: with a bound of 100, 101 bytes show that the
    // file grew, while exactly 100 are accepted.
    if (taken.size() > m_maxBytes) {
        qCDebug(lcCommon).noquote() << m_path << "grew past its bound while it was read";
        return EQvzUserFileRead::kTooLarge;
    }
    *bytes = taken;
    return EQvzUserFileRead::kRead;
}

bool QvzUserFile::keepAsBad() const
{
    return QvzKeepFileAsBad(m_path);
}

bool QvzUserFile::setAside() const
{
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st {};
    // lstat looks at the name itself, so a dangling link still counts as something that stands
    // there.
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode) || !keepAsBad())
        return false;
    // A FIFO or a device was moved aside by keepAsBad; a file's copy is kept, and only
    // the name goes: a link's target and a hard link's other names keep their inode.
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT;
    if (::unlink(name.constData()) != 0) {
        qCDebug(lcCommon).noquote() << "cannot remove" << m_path << "after keeping its copy";
        return false;
    }
    return true;
}

bool QvzUserFile::moveAside() const
{
    return QvzMoveFileAsBad(m_path);
}

StQvzSaveResult QvzUserFile::saveCopyOf(QIODevice &source, int mode, QString *error) const
{
    const auto fail = [&](StQvzSaveResult result) {
        qCDebug(lcCommon).noquote() << result.detail;
        if (error)
            *error = result.detail;
        return result;
    };
    QvzWholeFile out(m_path);
    if (!out.open())
        return fail(out.result());
    char buffer[65536];
    qint64 total = 0;
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancel();
            StQvzSaveResult result;
            result.fault = EQvzSaveFault::kOther;
            result.path = m_path;
            result.detail = QStringLiteral("%1 not written: its source cannot be read").arg(m_path);
            return fail(result);
        }
        if (n == 0)
            break;
        // Counted before the piece is written, so nothing past the bound reaches the temporary.
        // With a bound of 100000 and full pieces, the second one makes 131072 and the save stops;
        // the size reported is what was read so far, not the whole source.
        total += n;
        if (total > m_maxBytes) {
            out.cancel();
            StQvzSaveResult result;
            result.fault = EQvzSaveFault::kTooLarge;
            result.path = m_path;
            result.size = total;
            result.bound = m_maxBytes;
            result.detail = QStringLiteral("more than %1 bytes for %2, more than its reader takes: not written")
                                .arg(m_maxBytes)
                                .arg(m_path);
            return fail(result);
        }
        // A failed write needs no handling here: it stays recorded in `out`, so commit() fails and
        // removes the temporary, and out.result() tells why.
        if (!out.write(buffer, n))
            break;
    }
    // This must come before commit(), which closes the descriptor that setMode works on.
    if (mode >= 0)
        out.setMode(static_cast<unsigned>(mode));
    if (!out.commit())
        return fail(out.result());
    return out.result();
}

StQvzSaveResult QvzUserFile::saveWhole(const QByteArray &bytes, QString *error) const
{
    if (bytes.size() > m_maxBytes) {
        StQvzSaveResult result;
        result.fault = EQvzSaveFault::kTooLarge;
        result.path = m_path;
        result.size = bytes.size();
        result.bound = m_maxBytes;
        result.detail = QStringLiteral("%1 bytes for %2, more than its reader takes (%3): not written")
                            .arg(bytes.size())
                            .arg(m_path)
                            .arg(m_maxBytes);
        qCDebug(lcCommon).noquote() << result.detail;
        if (error)
            *error = result.detail;
        return result;
    }
    return QvzSaveWholeFile(m_path, bytes, error);
}
