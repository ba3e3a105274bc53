/*
 * Replaces a file by filling a hidden temporary beside it and giving that the target's name only
 * after a sync and a close, so a failed save leaves the old file in place. The order is open(),
 * then write(), skipTo() and setMode() as needed, then commit() or commitToFreeName(); the first
 * failure sticks and makes the final step remove the temporary. Each temporary is also noted in a
 * process-wide record under a mutex, which QvzStartStagingRecord reads at a later start to find
 * what a killed run left. Appending works on the file itself and cuts it back when a write falls
 * short.
 */
#include "QvzWholeFile.h"

#include "QvzLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Stands in for the system's write when set; null means the system's own. It is atomic because it
// may be changed while other threads are writing.
std::atomic<QvzWriteCall> g_writeCall{nullptr};

// A record line is at most this long; the record itself is read up to this size.
constexpr qint64 kMaxRecordBytes = 4 * 1024 * 1024;

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every byte or a failure: a write that takes fewer bytes than asked is asked again for
// the rest, and the system's refusal of the rest (ENOSPC, EFBIG) is the failure.
bool WriteEvery(int fd, const char *data, qint64 size, int *error, bool seam = true)
{
    // Loaded once, so a single call uses the same function for all its pieces even if the setting
    // changes meanwhile.
    const QvzWriteCall call = seam ? g_writeCall.load() : nullptr;
    while (size > 0) {
        // One request is at most 1 GiB, so 2.5 GiB takes at least three calls; the kernel takes no
        // more than about 2 GiB at once anyway.
        const size_t chunk = static_cast<size_t>(qMin<qint64>(size, 1 << 30));
        const ssize_t n = call ? call(fd, data, chunk) : ::write(fd, data, chunk);
        if (n < 0) {
            // The call was interrupted before any byte was taken, so the same piece is asked
            // again.
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        // No progress and no errno: going round again could loop for ever, so it is reported as a
        // full disk.
        if (n == 0) {
            *error = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// All of `size` bytes appended to `fd`, or none: a write cut short is undone by cutting
// the file back to the length it had. `*cutBack` says whether that undo held.
bool AppendWhole(int fd, const char *data, qint64 size, int *error, bool *cutBack, bool seam)
{
    struct stat st {};
    // The length has to be taken before the write, as it is the point to cut back to. Without it
    // no cut is tried and `*cutBack` becomes false.
    const bool sized = ::fstat(fd, &st) == 0;
    if (WriteEvery(fd, data, size, error, seam)) {
        if (cutBack)
            *cutBack = true;
        return true;
    }
    const bool cut = sized && ::ftruncate(fd, st.st_size) == 0;
    if (cutBack)
        *cutBack = cut;
    return false;
}

// The record of the temporaries this run has made and not yet renamed or removed. It is
// cut back to nothing whenever none is open, so it never grows with the run's length.
struct StagingRecord {
    QMutex mutex;
    // -1 while no record is kept; RecordOpened and RecordClosed then do nothing, and saves work
    // all the same.
    int fd = -1;
    QSet<QByteArray> open;
};

StagingRecord &Record()
{
    // Built at the first call, which the language makes thread-safe; the mutex inside guards the
    // later use.
    static StagingRecord record;
    return record;
}

// The identity of the file open on `fd`, or named by `path` (a link not followed).
bool Identify(int fd, const QByteArray &path, StQvzStagedFile *file)
{
    struct statx st {};
    // With a descriptor the empty path makes statx describe the open file itself, so a rename in
    // between cannot mislead it.
    const int flags = fd >= 0 ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
    if (::statx(fd >= 0 ? fd : AT_FDCWD, fd >= 0 ? "" : path.constData(), flags, STATX_TYPE | STATX_INO | STATX_BTIME,
                &st)
        != 0)
        return false;
    if (!S_ISREG(st.stx_mode))
        return false;
    file->dev = makedev(st.stx_dev_major, st.stx_dev_minor);
    file->ino = st.stx_ino;
    // The birth time tells a file from a later one that was given the same inode number. Where the
    // file system has none, both parts are 0 when recorded and when compared, and device and inode
    // decide alone.
    file->bornSec = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : 0;
    file->bornNsec = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_nsec : 0;
    return true;
}

// Five fields parted by single spaces. The path is percent-encoded so that a space or newline in
// it can break neither the fields nor the line: device 2049, inode 17, born at 100 s and 5 ns,
// path "/tmp/a b" gives "2049 17 100 5 %2Ftmp%2Fa%20b".
QByteArray RecordKey(const StQvzStagedFile &file, const QByteArray &path)
{
    return QByteArray::number(file.dev) + ' ' + QByteArray::number(file.ino) + ' ' + QByteArray::number(file.bornSec)
        + ' ' + QByteArray::number(file.bornNsec) + ' ' + path.toPercentEncoding();
}

// A line of the record goes in whole or not at all: one the disk cuts short is taken
// back, so the next line does not run on from it and lose its key.
void AppendRecordLine(int fd, const QByteArray &line)
{
    int error = 0;
    bool cutBack = false;
    if (QvzAppendWholeToFd(fd, line, &error, &cutBack))
        return;
    // Only logged: a record that cannot be written does not make the save fail.
    qCDebug(lcCommon) << "the record of temporaries cannot be written:" << ErrorText(error);
    if (!cutBack)
        qCDebug(lcCommon) << "the record of temporaries cannot be cut back to its last whole line";
}

void RecordOpened(const QByteArray &key)
{
    StagingRecord &record = Record();
    QMutexLocker lock(&record.mutex);
    if (record.fd < 0)
        return;
    AppendRecordLine(record.fd, "+ " + key + '\n');
    // Inserted even when the line could not be written, so the record is not cut to nothing while
    // this temporary is still open.
    record.open.insert(key);
}

void RecordClosed(const QByteArray &key)
{
    StagingRecord &record = Record();
    QMutexLocker lock(&record.mutex);
    // A key that is not in the set was opened before the present record was started, or while none
    // was kept, so it gets no closing line.
    if (record.fd < 0 || !record.open.remove(key))
        return;
    // After A and B are opened, closing A adds "- A" and closing B empties the file, since nothing
    // is left to remember. If the cut fails, the closing line is written instead, so that a later
    // start does not take the key for a leftover.
    if (record.open.isEmpty()) {
        if (::ftruncate(record.fd, 0) == 0)
            return;
    }
    AppendRecordLine(record.fd, "- " + key + '\n');
}

// The file a save replaces: a link is followed as far as it goes (QSaveFile's rule), so
// the link itself stays.
QString ResolvedTarget(const QString &path)
{
    QFileInfo info(path);
    // The count ends a loop of links. When it runs down to 0, the path is used as it was given.
    int depth = 128;
    while (--depth > 0 && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.absoluteFilePath() : QFileInfo(path).absoluteFilePath();
}

// What a box says of a kind of file that is no file of ours to replace.
const char *KindWord(EQvzSaveFault fault)
{
    switch (fault) {
    case EQvzSaveFault::kFolder: return "a folder";
    case EQvzSaveFault::kFifo: return "a FIFO";
    case EQvzSaveFault::kSocket: return "a socket";
    case EQvzSaveFault::kDevice: return "a device";
    default: return "no regular file";
    }
}

} // namespace

StQvzSaveResult StQvzSaveResult::Saved(const QString &path)
{
    StQvzSaveResult result;
    result.path = path;
    return result;
}

StQvzSaveResult StQvzSaveResult::FromErrno(const QString &path, int error, const QString &detail)
{
    StQvzSaveResult result;
    result.path = path;
    result.detail = detail;
    // Groups errno values by what the user can do about them; a used-up quota counts as a full
    // disk. The temporary is opened with O_CREAT, so ENOENT from that step means that its folder
    // is missing, not the file.
    switch (error) {
    case ENOSPC:
    case EDQUOT: result.fault = EQvzSaveFault::kNoSpace; break;
    case EFBIG: result.fault = EQvzSaveFault::kSizeLimit; break;
    case EROFS: result.fault = EQvzSaveFault::kReadOnly; break;
    case EACCES:
    case EPERM: result.fault = EQvzSaveFault::kDenied; break;
    case EISDIR: result.fault = EQvzSaveFault::kFolder; break;
    case ENOENT:
    case ENOTDIR: result.fault = EQvzSaveFault::kNoFolder; break;
    default: result.fault = EQvzSaveFault::kOther; break;
    }
    return result;
}

EQvzSaveFault StQvzSaveResult::TargetFault(const QString &path)
{
    // Followed through its links: a link is replaced only where it names a regular file
    // (or nothing yet, which the save makes).
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? EQvzSaveFault::kNone : EQvzSaveFault::kOther;
    if (S_ISREG(st.st_mode))
        return EQvzSaveFault::kNone;
    if (S_ISDIR(st.st_mode))
        return EQvzSaveFault::kFolder;
    if (S_ISFIFO(st.st_mode))
        return EQvzSaveFault::kFifo;
    if (S_ISSOCK(st.st_mode))
        return EQvzSaveFault::kSocket;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return EQvzSaveFault::kDevice;
    return EQvzSaveFault::kOther;
}

// Turns the fault into a sentence for the user, in the application's language when a translation
// is installed. The result is empty when nothing failed, so a caller can use it as the test for
// showing a message.
QString StQvzSaveResult::userText() const
{
    const QString file = QDir::toNativeSeparators(path);
    switch (fault) {
    case EQvzSaveFault::kNone: return QString();
    case EQvzSaveFault::kTooLarge:
        return QCoreApplication::translate(
                   "QvzSaveResult", "「%1」を保存できませんでした。%2 バイトになり、読み込める上限（%3 バイト）を超えます。")
            .arg(file)
            .arg(size)
            .arg(bound);
    // The same two fields count rows here, not bytes.
    case EQvzSaveFault::kTooManyRows:
        return QCoreApplication::translate("QvzSaveResult",
                                           "「%1」を保存できませんでした。%2 行になり、読み込める上限（%3 行）を超えます。")
            .arg(file)
            .arg(size)
            .arg(bound);
    case EQvzSaveFault::kNoSpace:
        return QCoreApplication::translate("QvzSaveResult", "「%1」を保存できませんでした。ディスクに空きがありません。")
            .arg(file);
    case EQvzSaveFault::kSizeLimit:
        return QCoreApplication::translate("QvzSaveResult",
                                           "「%1」を保存できませんでした。書き込めるファイルサイズの上限を超えます。")
            .arg(file);
    case EQvzSaveFault::kReadOnly:
        return QCoreApplication::translate("QvzSaveResult", "「%1」を保存できませんでした。読み取り専用の場所です。")
            .arg(file);
    case EQvzSaveFault::kDenied:
        return QCoreApplication::translate("QvzSaveResult", "「%1」を保存できませんでした。書き込む権限がありません。")
            .arg(file);
    case EQvzSaveFault::kFolder:
        return QCoreApplication::translate("QvzSaveResult",
                                           "「%1」を保存できませんでした。フォルダーであり、ファイルではありません。")
            .arg(file);
    case EQvzSaveFault::kFifo:
        return QCoreApplication::translate("QvzSaveResult",
                                           "「%1」を保存できませんでした。FIFOであり、ファイルではありません。")
            .arg(file);
    case EQvzSaveFault::kSocket:
        return QCoreApplication::translate("QvzSaveResult",
                                           "「%1」を保存できませんでした。ソケットであり、ファイルではありません。")
            .arg(file);
    case EQvzSaveFault::kDevice:
        return QCoreApplication::translate("QvzSaveResult",
                                           "「%1」を保存できませんでした。デバイスであり、ファイルではありません。")
            .arg(file);
    case EQvzSaveFault::kNoFolder:
        return QCoreApplication::translate("QvzSaveResult", "「%1」を保存できませんでした。フォルダーがありません。")
            .arg(file);
    // This is the fault without wording of its own, so the text after the switch adds the log's
    // detail.
    case EQvzSaveFault::kOther: break;
    }
    return QCoreApplication::translate("QvzSaveResult", "「%1」を保存できませんでした。%2").arg(file, detail);
}

// Keeps both forms of the path: the given one goes into results shown to the user, the resolved
// one is where the temporary is made and what the rename replaces.
QvzWholeFile::QvzWholeFile(const QString &path) : m_given(path), m_target(ResolvedTarget(path))
{
}

// Refuses a target that is something other than a regular file. There is no errno to translate, so
// it fills the failure fields itself instead of calling fail(), but keeps the same rule that an
// earlier failure is not overwritten.
bool QvzWholeFile::CheckTarget(const char *what)
{
    const EQvzSaveFault fault = StQvzSaveResult::TargetFault(m_target);
    if (fault == EQvzSaveFault::kNone)
        return true;
    if (m_failed)
        return false;
    m_failed = true;
    m_error = QStringLiteral("%1 %2: %3 stands there, not a regular file").arg(QLatin1String(what), m_target,
                                                                                QLatin1String(KindWord(fault)));
    m_result.fault = fault;
    m_result.path = m_given;
    m_result.detail = m_error;
    qCDebug(lcCommon).noquote() << m_error;
    return false;
}

StQvzSaveResult QvzWholeFile::result() const
{
    return m_result;
}

QvzWholeFile::~QvzWholeFile()
{
    // Removes the temporary of a save that was given up half way. After a finished one there is no
    // descriptor and no name left, so nothing happens.
    cancel();
}

bool QvzWholeFile::open()
{
    // Opening again drops an unfinished temporary first; its descriptor and name would otherwise
    // be lost when the fields are overwritten.
    cancel();
    m_failed = false;
    m_error.clear();
    m_result = StQvzSaveResult();
    m_result.path = m_given;
    // Holds until commit() or commitToFreeName() succeeds, so a result asked for too early does
    // not read as saved.
    m_result.fault = EQvzSaveFault::kOther;
    const QFileInfo target(m_target);
    struct stat old {};
    const QByteArray targetName = QFile::encodeName(m_target);
    if (!CheckTarget("cannot replace"))
        return false;
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The temporary lies in the target's own folder because rename works only within one file
        // system. For "a.txt" and a random value of 255 its name is
        // ".a.txt.00000000000000ff.saving".
        const QString name = target.absolutePath() + QStringLiteral("/.") + target.fileName()
            + QStringLiteral(".%1.saving").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QByteArray temp = QFile::encodeName(name);
        // O_EXCL makes sure that the file is new, so no existing file is ever opened and
        // overwritten here. The umask narrows 0666 for a target that does not exist yet.
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            // Only a name already taken is worth another random number; any other error would most
            // likely meet the next try as well.
            if (errno == EEXIST)
                continue;
            fail(errno, "cannot make a temporary for");
            return false;
        }
        StQvzStagedFile identity;
        if (!Identify(fd, QByteArray(), &identity)) {
            // Saved first, because close and unlink may change errno.
            const int error = errno;
            ::close(fd);
            ::unlink(temp.constData());
            fail(error, "cannot make a temporary for");
            return false;
        }
        m_fd = fd;
        m_temp = temp;
        // The key needs the inode, so it can be made only once the file exists; it is recorded
        // before the caller writes any data.
        m_key = RecordKey(identity, m_temp);
        RecordOpened(m_key);
        // The file keeps the permissions it had, as with QSaveFile.
        if (exists && S_ISREG(old.st_mode))
            ::fchmod(fd, old.st_mode & 07777);
        return true;
    }
    fail(EEXIST, "cannot make a temporary for");
    return false;
}

bool QvzWholeFile::write(const char *data, qint64 size)
{
    if (m_fd < 0) {
        // After a failed open() the first reason is kept; EBADF is for a write without any open().
        if (!m_failed)
            fail(EBADF, "not open:");
        return false;
    }
    // Once something failed, later writes are refused, so a caller may ignore single results and
    // look only at commit().
    if (m_failed)
        return false;
    int error = 0;
    if (!WriteEvery(m_fd, data, size, &error)) {
        fail(error, "cannot write");
        return false;
    }
    return true;
}

// Moves the write position forward and fills the gap with zeros. From position 100, skipTo(4096)
// makes bytes 100 to 4095 zero and the next write starts at 4096; skipTo(50) fails with EINVAL, as
// written bytes are not gone back over.
bool QvzWholeFile::skipTo(qint64 offset)
{
    if (m_fd < 0 || m_failed)
        return false;
    const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
    if (at < 0 || offset < at) {
        fail(at < 0 ? errno : EINVAL, "cannot seek in the temporary of");
        return false;
    }
    // ftruncate sets the length at once, so the gap counts even when nothing is written after it;
    // the seek is needed because ftruncate does not move the position.
    if (::ftruncate(m_fd, static_cast<off_t>(offset)) != 0 || ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        fail(errno, "cannot extend the temporary of");
        return false;
    }
    return true;
}

bool QvzWholeFile::finish()
{
    if (m_fd < 0) {
        if (!m_failed)
            fail(EBADF, "not open:");
        return false;
    }
    // Synced before the caller gives the file its final name, so that the name does not come to
    // stand for data that never reached the disk.
    if (!m_failed && ::fsync(m_fd) != 0)
        fail(errno, "cannot sync");
    const int fd = m_fd;
    // Cleared before the close, so that no later cancel() closes a number that may by then belong
    // to another file.
    m_fd = -1;
    // Some file systems report a failed write only at close, so its result decides over the save
    // too.
    if (::close(fd) != 0 && !m_failed)
        fail(errno, "cannot close");
    if (m_failed) {
        ::unlink(m_temp.constData());
        forget();
        return false;
    }
    return true;
}

bool QvzWholeFile::commit()
{
    // Checked again at the rename: what was put at the path since is not replaced.
    if (m_fd >= 0)
        CheckTarget("cannot replace");
    // The result of the check above is not looked at: it has set the failure, and finish() then
    // removes the temporary and returns false.
    if (!finish())
        return false;
    // rename swaps the name in one step, so a reader finds either the old file or the new one,
    // complete.
    if (::rename(m_temp.constData(), QFile::encodeName(m_target).constData()) != 0) {
        fail(errno, "cannot replace");
        ::unlink(m_temp.constData());
        forget();
        return false;
    }
    // Only after the rename: until then the record must still list the temporary, as a kill would
    // leave it behind.
    forget();
    m_result = StQvzSaveResult::Saved(m_given);
    return true;
}

// Gives the temporary a name not yet in use instead of replacing the target, so the target is not
// checked again. `base` must lie on the temporary's file system, because a hard link cannot cross
// to another.
bool QvzWholeFile::commitToFreeName(const QString &base, QString *taken)
{
    if (!finish())
        return false;
    for (int n = 1; n <= 999; ++n) {
        // The first name has no number: "x.bad", then "x.bad.2", "x.bad.3" and so on up to
        // "x.bad.999".
        const QString name = n == 1 ? base : base + QLatin1Char('.') + QString::number(n);
        // link() never replaces what is there: a name taken meanwhile is skipped.
        if (::link(m_temp.constData(), QFile::encodeName(name).constData()) == 0) {
            ::unlink(m_temp.constData());
            forget();
            if (taken)
                *taken = name;
            // The result carries the name really taken, which may differ from the path given.
            m_result = StQvzSaveResult::Saved(name);
            return true;
        }
        // Any error but a taken name would hold for the other numbers too, so the search ends.
        if (errno != EEXIST) {
            fail(errno, "cannot name");
            break;
        }
    }
    // No failure so far means that the loop ran out with all 999 names taken.
    if (!m_failed)
        fail(EEXIST, "no free name beside");
    ::unlink(m_temp.constData());
    forget();
    return false;
}

// Works only between open() and the final step, while the descriptor is there. The mask drops file
// type bits, so 0100644 becomes 0644, and the umask has no part in it. A refusal is only returned
// and does not make the save fail.
bool QvzWholeFile::setMode(unsigned mode)
{
    return m_fd >= 0 && ::fchmod(m_fd, static_cast<mode_t>(mode & 07777)) == 0;
}

// May be called at any time and more than once. It leaves the failure fields alone, so the reason
// can still be read afterwards.
void QvzWholeFile::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        forget();
    }
}

void QvzWholeFile::fail(int error, const char *what)
{
    // The first failure is the cause and later ones mostly follow from it, so only the first is
    // kept and logged.
    if (m_failed)
        return;
    m_failed = true;
    m_error = QStringLiteral("%1 %2: %3").arg(QLatin1String(what), m_target, ErrorText(error));
    m_result = StQvzSaveResult::FromErrno(m_given, error, m_error);
    qCDebug(lcCommon).noquote() << m_error;
}

// Strikes the temporary from the record and clears its name. It must follow the rename or unlink,
// which still need the name; once cleared, cancel() will not remove anything that appears there
// later.
void QvzWholeFile::forget()
{
    if (m_temp.isEmpty())
        return;
    RecordClosed(m_key);
    m_temp.clear();
    m_key.clear();
}

StQvzSaveResult QvzSaveWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QvzWholeFile file(path);
    // Stops at the first step that fails. If commit() was not reached, the destructor removes the
    // temporary, after the result has been copied out.
    const bool saved = file.open() && file.write(bytes) && file.commit();
    if (!saved && error)
        *error = file.errorString();
    return file.result();
}

bool QvzAppendWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    const auto failed = [&](int code, const char *what) {
        const QString text = QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, ErrorText(code));
        qCDebug(lcCommon).noquote() << text;
        if (error)
            *error = text;
        // Always false, so that callers can log, fill `error` and return in one statement.
        return false;
    };
    // O_NONBLOCK: a FIFO put in the file's place must not hold the open.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return failed(errno, "cannot open");
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return failed(code, "cannot open");
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(EINVAL, "not a regular file:");
    }
    int code = 0;
    // Starts as true so that the message below appears only when a cut was needed and did not
    // hold.
    bool cutBack = true;
    bool written = AppendWhole(fd, bytes.constData(), bytes.size(), &code, &cutBack, true);
    if (!cutBack)
        qCDebug(lcCommon).noquote() << "cannot cut" << path << "back to" << st.st_size << "bytes";
    // The close error counts only after a full write; otherwise it would hide the reason why the
    // write failed.
    if (::close(fd) != 0 && written) {
        written = false;
        code = errno;
    }
    return written || failed(code, "cannot append to");
}

// Returns a descriptor that the caller must close, or -1 with the reason in `error`, which is left
// untouched on success. A path that names something other than a regular file gives EINVAL once it
// has been opened.
int QvzOpenAppendFd(const QString &path, int *error)
{
    // O_NONBLOCK: a FIFO put in the file's place must not hold the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK,
                          0666);
    struct stat st {};
    int code = 0;
    if (fd < 0)
        code = errno;
    else if (::fstat(fd, &st) != 0)
        code = errno;
    else if (!S_ISREG(st.st_mode))
        code = EINVAL;
    if (code == 0) {
        // O_NONBLOCK was meant for the open alone; now that the file is known to be regular, the
        // descriptor is handed on without it.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    if (error)
        *error = code;
    return -1;
}

bool QvzAppendWholeToFd(int fd, const QByteArray &bytes, int *error, bool *cutBack)
{
    int code = 0;
    // The last argument leaves out the replaceable write call, so a substitute set for saves does
    // not reach the record's own lines.
    const bool written = AppendWhole(fd, bytes.constData(), bytes.size(), &code, cutBack, false);
    if (error)
        *error = code;
    return written;
}

// Starts this run's record and returns the temporaries that the previous contents show as made but
// never closed. An empty path or a file that cannot be used leaves recording off and the list
// empty.
QList<StQvzStagedFile> QvzStartStagingRecord(const QString &recordPath)
{
    StagingRecord &record = Record();
    QMutexLocker lock(&record.mutex);
    if (record.fd >= 0) {
        ::close(record.fd);
        record.fd = -1;
    }
    // Keys from an earlier record are dropped, and RecordClosed passes over them when their files
    // are finished.
    record.open.clear();
    QList<StQvzStagedFile> left;
    if (recordPath.isEmpty())
        return left;
    const QByteArray name = QFile::encodeName(recordPath);
    // O_APPEND matters beyond the first line: after a cut to nothing, the next line goes to the
    // new end at 0 and not to the old position, which would leave a gap of zeros.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        qCDebug(lcCommon) << "no record of temporaries can be kept in" << recordPath;
        if (fd >= 0)
            ::close(fd);
        return left;
    }
    QByteArray bytes;
    const qint64 size = qMin<qint64>(st.st_size, kMaxRecordBytes);
    bytes.resize(static_cast<int>(size));
    qint64 got = 0;
    while (got < size) {
        // Reads at explicit offsets until the size is reached; an error or an early end keeps what
        // was read so far.
        const ssize_t n = ::pread(fd, bytes.data() + got, static_cast<size_t>(size - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(static_cast<int>(got));
    // "+ key" when a temporary was made, "- key" when it was renamed or removed; a line
    // cut by a kill is no key and is passed over.
    QList<QByteArray> order;
    QSet<QByteArray> open;
    for (const QByteArray &line : bytes.split('\n')) {
        // The shortest usable line is a sign, a space and one character of key.
        if (line.size() < 3 || line.at(1) != ' ')
            continue;
        const QByteArray key = line.mid(2);
        if (line.at(0) == '+' && !open.contains(key)) {
            open.insert(key);
            order.append(key);
        } else if (line.at(0) == '-') {
            open.remove(key);
        }
    }
    // `order` lists keys as they first appeared and `open` says which still stand: "+ A", "+ B",
    // "- A" leaves only B.
    for (const QByteArray &key : qAsConst(order)) {
        if (!open.contains(key))
            continue;
        const QList<QByteArray> parts = key.split(' ');
        // The encoded path holds no space, so a whole key always splits into exactly five parts.
        if (parts.size() != 5)
            continue;
        bool ok[4] = {};
        StQvzStagedFile file;
        file.dev = parts.at(0).toULongLong(&ok[0]);
        file.ino = parts.at(1).toULongLong(&ok[1]);
        file.bornSec = parts.at(2).toLongLong(&ok[2]);
        file.bornNsec = parts.at(3).toUInt(&ok[3]);
        file.path = QFile::decodeName(QByteArray::fromPercentEncoding(parts.at(4)));
        if (ok[0] && ok[1] && ok[2] && ok[3] && !file.path.isEmpty())
            left.append(file);
    }
    // The old lines go once they have been read, so the returned list is the only place that still
    // names these files. A failed clearing is logged and the record is used all the same.
    if (::ftruncate(fd, 0) != 0)
        qCDebug(lcCommon) << "the record of temporaries cannot be cleared:" << recordPath;
    record.fd = fd;
    return left;
}

// Tells whether the path still names the very file that was recorded. Device, inode and birth time
// must all agree, so another file made later under the same name does not match, nor does a link
// put in its place.
bool QvzIsStagedFile(const StQvzStagedFile &file)
{
    StQvzStagedFile now;
    return Identify(-1, QFile::encodeName(file.path), &now) && now.dev == file.dev && now.ino == file.ino
        && now.bornSec == file.bornSec && now.bornNsec == file.bornNsec;
}

void QvzSetWholeFileWriteCall(QvzWriteCall call)
{
    // Null brings back the system's write; a WriteEvery already running keeps the function it has
    // loaded.
    g_writeCall.store(call);
}
