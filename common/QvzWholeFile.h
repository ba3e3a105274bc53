#pragma once
// The one way the program writes a file: whole or not at all.
//
// A save is written to a temporary beside its file and renamed over it only when every
// byte reached the disk. Qt 5 cannot be trusted with that count: a write that stops
// part-way (ENOSPC, or EFBIG under a file-size limit with SIGXFSZ ignored) returns the
// bytes it did write and sets no error, so QSaveFile::commit() and QTextStream's status
// report a cut file as whole. Here every write is looped until each byte is taken or
// the system refuses one; any refusal cancels the save, and the old file stays as it
// was, byte for byte.
//
// Each temporary is named ".<file>.<hex>.saving" and, while a record is kept
// (QvzRemoveSaveLeftovers starts it in the data folder), written to that record with its
// device and inode numbers as soon as it exists. A start after a kill removes only what
// the record names and the disk still holds under the same numbers: a file the program
// did not create is never taken for one of its own, whatever it is called.
//
// A save replaces only a file: what stands at the path (or at the end of the links it
// names) must be nothing yet, or a regular file. A FIFO, a socket, a device or a folder
// there is refused before a temporary is made and again before the rename, and stays
// as it was: a rename over a device node would put a file where the system's node was.

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

struct StQvzStagedFile;

// Why a save did not reach its file.
enum class EQvzSaveFault {
    kNone,
    kTooLarge,   // more bytes than the file's reader takes (`size` of `bound`)
    kTooManyRows, // more rows than the file's reader takes (`size` of `bound`)
    kNoSpace,    // the disk (or the user's quota) is full
    kSizeLimit,  // larger than the process may write (a file-size limit)
    kReadOnly,   // a read-only file system
    kDenied,     // no permission to write the folder or the file
    kFolder,     // a folder stands at the path
    kFifo,       // a FIFO stands at the path (or a link names one)
    kSocket,     // a socket ...
    kDevice,     // a device node ...
    kNoFolder,   // the folder the file goes in does not exist
    kOther,      // anything else: `detail` holds the system's words
};

// What became of a save: saved, or refused with the old file as it was, and why. Its
// user text is what a box shows; `detail` is the log's line.
struct StQvzSaveResult {
    EQvzSaveFault fault = EQvzSaveFault::kNone;
    QString path;
    QString detail;
    qint64 size = 0;
    qint64 bound = 0;

    bool saved() const { return fault == EQvzSaveFault::kNone; }
    explicit operator bool() const { return saved(); }
    // The reason in the user's words, naming the file; empty when saved.
    QString userText() const;

    static StQvzSaveResult Saved(const QString &path);
    // The fault an errno of a failed open, write, sync or rename stands for.
    static StQvzSaveResult FromErrno(const QString &path, int error, const QString &detail);
    // What stands at `path` (a link followed) that no save may replace: kNone when it is
    // nothing or a regular file.
    static EQvzSaveFault TargetFault(const QString &path);
};

class QvzWholeFile
{
public:
    // `path` is the file to replace; a symbolic link is followed, so the link stays and
    // the file it names is the one replaced.
    explicit QvzWholeFile(const QString &path);
    ~QvzWholeFile();
    QvzWholeFile(const QvzWholeFile &) = delete;
    QvzWholeFile &operator=(const QvzWholeFile &) = delete;

    // Makes the temporary. False (errorString() says why) when it cannot be made.
    bool open();
    // Appends bytes to the temporary. A failure is sticky: every later write and the
    // commit fail, and nothing replaces the file.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Continues at `offset` (not before what was written): the bytes skipped read as
    // zeros and take no room, as a hole in a sparse file.
    bool skipTo(qint64 offset);
    // Replaces the file with the temporary when every byte was written and synced; else
    // removes the temporary and leaves the file as it was. True only when replaced.
    bool commit();
    // Links the complete temporary under `base`, or under "<base>.2", "<base>.3", ...:
    // the first name free. A file already there is never replaced. True with the name
    // taken in `taken`; false leaves nothing behind.
    bool commitToFreeName(const QString &base, QString *taken = nullptr);
    // Drops the temporary; the file stays as it was.
    void cancel();
    // The permission bits (as chmod takes them) the file has once replaced; by default,
    // those of the file replaced, or what the umask leaves for a new one.
    bool setMode(unsigned mode);

    QString errorString() const { return m_error; }
    QString targetPath() const { return m_target; }
    // The outcome so far: saved after a commit that replaced the file; else its fault.
    StQvzSaveResult result() const;

private:
    bool CheckTarget(const char *what);
    bool finish();
    void fail(int error, const char *what);
    void forget();

    QString m_given;
    QString m_target;
    QByteArray m_temp;
    QString m_error;
    StQvzSaveResult m_result;
    int m_fd = -1;
    bool m_failed = false;
    QByteArray m_key;
};

// Writes `bytes` as the whole new content of `path` (a link is followed). Saved only when
// every byte was written and the file replaced; else the old file is as it was, the
// result says why and `error` holds the log's words.
StQvzSaveResult QvzSaveWholeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Appends `bytes` to `path` (created when absent): all of them, or none. A write cut
// short is undone by cutting the file back to the size it had, so no half record is
// left behind. Anything but a regular file is refused without waiting on it.
bool QvzAppendWholeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The same on a file already open for appending: every byte of `bytes` or none, the file
// cut back to the length it had when a write is cut short (`*cutBack` false when even
// that failed), `*error` the system's error. It logs nothing, so the log's own file can
// use it.
bool QvzAppendWholeToFd(int fd, const QByteArray &bytes, int *error = nullptr, bool *cutBack = nullptr);

// Opens `path` (created when absent, mode 0666 less the umask) for appends made through
// QvzAppendWholeToFd, for a file that stays open for a run (the log's). The descriptor,
// or -1 with `*error` the system's error; anything but a regular file is refused
// without waiting on it.
int QvzOpenAppendFd(const QString &path, int *error = nullptr);

// A temporary the record names: made by a save or copy that never ended.
// Its identity is its device, its inode and its birth time: an inode freed and given to
// a file made since under the same name has a later birth.
struct StQvzStagedFile {
    quint64 dev = 0;
    quint64 ino = 0;
    qint64 bornSec = 0; // 0 and 0 where the file system keeps no birth time
    quint32 bornNsec = 0;
    QString path;
};

// Whether `path` is still the very file recorded (never following a link).
bool QvzIsStagedFile(const StQvzStagedFile &file);

// Every temporary made from now on is recorded in `recordPath` (a file the program owns
// in its data folder); an empty path stops the record. Returns what the record held
// before: the temporaries of an earlier run whose save never ended. Used by the
// start-up sweep (QvzRemoveSaveLeftovers).
QList<StQvzStagedFile> QvzStartStagingRecord(const QString &recordPath);

// Test seam: the system call that writes bytes to a file. Null restores write(2).
using QvzWriteCall = ssize_t (*)(int fd, const void *data, size_t size);
void QvzSetWholeFileWriteCall(QvzWriteCall call);
