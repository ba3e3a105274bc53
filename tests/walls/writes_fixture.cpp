// Writes and opens the symbol wall must find, each as a caller would spell it: the
// wall's own check compiles this file and reads what its object needs. Never linked
// into anything, never run.

#include "common/QvzRegularFile.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLockFile>
#include <QMimeDatabase>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTranslator>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace WallWrites {

bool WriteOnlySpelledAsItsFlag(const QString &path)
{
    QFile file(path);
    // The longer spelling is the same enumerator as QIODevice::WriteOnly, so the object calls
    // QFile::open just as it would for the short one.
    return file.open(QIODevice::OpenModeFlag::WriteOnly);
}

bool CopiedByName(const QString &from, const QString &to)
{
    // The member form takes its source from the QFile and only the target as an argument; no open
    // is written at the call.
    return QFile(from).copy(to);
}

bool CutToNothing(const QString &path)
{
    // A static call that changes the file by its name: no QFile object and no open mode appear.
    return QFile::resize(path, 0);
}

bool PictureWrittenToAPath(const QString &path)
{
    // The writer opens the path itself and takes the format from the file's suffix, since none is
    // given.
    return QImageWriter(path).write(QImage(1, 1, QImage::Format_RGB32));
}

bool PdfWrittenToAPath(const QString &path)
{
    // The path goes in through the constructor, so this line is where the output file is named.
    QPdfWriter pdf(path);
    return pdf.newPage();
}

bool AppendThroughAnAlias(const QString &path)
{
    using Device = QFile;
    using Mode = QIODevice::OpenModeFlag;
    // Aliases are gone once compiled: what remains is the QFile constructor and QFile::open.
    Device file(path);
    return file.open(Mode::Append);
}

bool WriteOnlyAsANumber(const QString &path)
{
    QFile file(path);
    // The number is the value of QIODevice::WriteOnly, so a search of the sources for that name
    // would miss this open.
    return file.open(QIODevice::OpenMode(0x0002));
}

bool PictureReadPlainly(const QString &path)
{
    QFile file(path);
    // A plain read needs the same QFile::open symbol as a write, because the mode is an argument
    // and no part of the symbol.
    return file.open(QIODevice::ReadOnly) && !file.readAll().isEmpty();
}

bool SavedWhole(const QString &path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place of the target in commit(); without
    // the commit the target stays as it was.
    return file.open(QIODevice::WriteOnly) && file.commit();
}

QVariant SettingsRead(const QString &path)
{
    // Only a value is read, yet the object is built by the same constructor a writer of settings
    // would use.
    return QSettings(path, QSettings::IniFormat).value(QStringLiteral("a"));
}

bool Locked(const QString &path)
{
    QLockFile lock(path);
    // A timeout of 0 makes one attempt without waiting. Taking the lock creates a file at the
    // path, and the destructor removes it when the lock was obtained.
    return lock.tryLock(0);
}

bool Temporary()
{
    QTemporaryFile file;
    // This open creates a file under a generated name, and the destructor deletes it again.
    return file.open();
}

bool Streamed(const char *path)
{
    // The constructor already opens the file and empties an existing one, before anything is
    // streamed.
    std::ofstream out(path);
    return bool(out << "x");
}

bool Opened(const char *path)
{
    FILE *file = std::fopen(path, "w");
    // O_CREAT makes the third argument necessary, since it gives the new file's permissions. The
    // openat below creates nothing and so needs none.
    const int fd = ::open(path, O_WRONLY | O_CREAT, 0600);
    const int at = ::openat(AT_FDCWD, path, O_RDWR);
    const int made = ::creat(path, 0600);
    if (file)
        std::fclose(file);
    for (const int each : {fd, at, made}) {
        // A failed open gives -1, which must not reach close.
        if (each >= 0)
            ::close(each);
    }
    return file && fd >= 0;
}

bool Moved(const QString &from, const QString &to)
{
    // Run for real, the chain would stop at its first failure, but the object needs the symbols of
    // the later calls all the same. The encoded names are temporaries that live until the whole
    // expression ends, so their constData() pointers hold for each call.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
           && ::link(QFile::encodeName(to).constData(), QFile::encodeName(from).constData()) == 0
           && QFile::rename(from, to) && QDir().rename(to, from) && QFile::link(from, to);
}

void PrintedToAPath(QPrinter &printer, const QString &path)
{
    // This only names the file; the printer opens it later, when painting begins.
    printer.setOutputFileName(path);
}

bool ImageSavedToAPath(const QImage &image, const QString &path)
{
    return image.save(path);
}

void ChildOutputToAPath(QProcess &process, const QString &path)
{
    // The file is opened by QProcess when the child starts, not at this call.
    process.setStandardOutputFile(path);
}

bool NamedLater(QFile &file, const QString &path)
{
    // The QFile comes from the caller and gets its path here, so no constructor with a path shows
    // in this function.
    file.setFileName(path);
    return QvzOpenRegularFile(file);
}

bool RemovedByName(const QString &path)
{
    // QFile::remove and QDir::remove are separate symbols for the same act, so both are spelled
    // out.
    return QFile::remove(path) && QDir(path).remove(path) && QFile::moveToTrash(path)
           && QFile::setPermissions(path, QFileDevice::ReadOwner);
}

bool FoldersMadeAndRemoved(const QString &path)
{
    QDir folder(path);
    // mkpath also makes missing parents and rmpath also removes empty ones, while mkdir and rmdir
    // handle a single level. removeRecursively takes the contents too.
    return QDir().mkpath(path) && folder.mkdir(path) && folder.rmdir(path) && folder.rmpath(path)
           && folder.removeRecursively();
}

bool PicturesWrittenToAPath(const QPixmap &pixmap, const QString &path)
{
    QImageWriter writer;
    // Here the path arrives after construction, through setFileName, where PictureWrittenToAPath
    // hands it to the constructor.
    writer.setFileName(path);
    return writer.write(pixmap.toImage()) && pixmap.save(path);
}

bool DocumentWrittenToAPath(const QTextDocument &document, const QString &path)
{
    QTextDocumentWriter writer;
    writer.setFileName(path);
    // Both ways to name the target are used: setFileName on the first writer, the constructor on
    // the second.
    return writer.write(&document) && QTextDocumentWriter(path).write(&document);
}

void ChildStreamsToPaths(QProcess &process, const QString &path)
{
    process.setStandardErrorFile(path);
    process.setStandardInputFile(path);
}

bool CStreamsAndTheirKin(const char *path)
{
    // On success this returns stdout itself, now tied to the path, so it is left out of the
    // closing loop below.
    FILE *again = std::freopen(path, "w", stdout);
    FILE *temporary = std::tmpfile();
    const int fd = ::open(path, O_RDONLY);
    // fdopen hands the descriptor to the stream, so fclose(fromFd) closes it too; a separate close
    // of fd would close it twice.
    FILE *fromFd = fd >= 0 ? ::fdopen(fd, "r") : nullptr;
    // mkstemp writes the generated name over the six X characters, so this must be a writable
    // array and not a pointer to a literal.
    char name[] = "/tmp/wallXXXXXX";
    const int made = ::mkstemp(name);
    const bool cut = ::truncate(path, 0) == 0;
    // The raw call goes past the openat wrapper, so the symbol needed is syscall.
    const long raw = ::syscall(SYS_openat, AT_FDCWD, path, O_WRONLY);
    for (FILE *each : {temporary, fromFd}) {
        if (each)
            std::fclose(each);
    }
    if (made >= 0)
        ::close(made);
    return again && cut && raw >= 0;
}

bool ChangedByName(const char *path, const char *to)
{
    return ::symlink(path, to) == 0 && ::unlink(to) == 0 && std::remove(to) == 0 && ::mkdir(to, 0700) == 0
           && ::rmdir(to) == 0 && ::chmod(path, 0600) == 0;
}

bool ChangedThroughTheStandardLibrary(const std::filesystem::path &from, const std::filesystem::path &to)
{
    // rename and resize_file return nothing and throw on failure; the comma with true lets them
    // stand in the && chain.
    return std::filesystem::copy_file(from, to) && (std::filesystem::rename(to, from), true)
           && (std::filesystem::resize_file(from, 0), true) && std::filesystem::create_directories(to)
           && std::filesystem::remove(to);
}

// Read by a path: the picture, the translation, the font and the file's type.
bool PicturesReadFromAPath(const QString &path)
{
    // Constructor, setFileName, load and addFile are different symbols that all take a path, so
    // each class is used in more than one way.
    QImageReader reader(path);
    QImageReader later;
    later.setFileName(path);
    QImage image(path);
    QPixmap pixmap(path);
    QIcon icon(path);
    icon.addFile(path);
    return !reader.read().isNull() && !later.read().isNull() && image.load(path) && pixmap.load(path)
           && !icon.isNull();
}

bool TranslationFontAndTypeReadFromAPath(QTranslator &translator, const QString &path)
{
    // The directory serves only when the path is relative. addApplicationFont returns -1 on
    // failure and 0 is a valid id, hence the comparison with >= 0.
    return translator.load(path, QStringLiteral("/usr/share"))
           && QFontDatabase::addApplicationFont(path) >= 0
           && QMimeDatabase().mimeTypeForFile(path).isValid();
}

} // namespace WallWrites
