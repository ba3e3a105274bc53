// Writes and opens the symbol wall must find, each as a caller would spell it: the
// wall's own check compiles this file and reads what its object needs. Never linked
// into anything, never run.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLockFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace WallWrites {

bool WriteOnlySpelledAsItsFlag(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::OpenModeFlag::WriteOnly);
}

bool CopiedByName(const QString &from, const QString &to)
{
    return QFile(from).copy(to);
}

bool CutToNothing(const QString &path)
{
    return QFile::resize(path, 0);
}

bool PictureWrittenToAPath(const QString &path)
{
    return QImageWriter(path).write(QImage(1, 1, QImage::Format_RGB32));
}

bool PdfWrittenToAPath(const QString &path)
{
    QPdfWriter pdf(path);
    return pdf.newPage();
}

bool AppendThroughAnAlias(const QString &path)
{
    using Device = QFile;
    using Mode = QIODevice::OpenModeFlag;
    Device file(path);
    return file.open(Mode::Append);
}

bool WriteOnlyAsANumber(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::OpenMode(0x0002));
}

bool PictureReadPlainly(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && !file.readAll().isEmpty();
}

bool SavedWhole(const QString &path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.commit();
}

QVariant SettingsRead(const QString &path)
{
    return QSettings(path, QSettings::IniFormat).value(QStringLiteral("a"));
}

bool Locked(const QString &path)
{
    QLockFile lock(path);
    return lock.tryLock(0);
}

bool Temporary()
{
    QTemporaryFile file;
    return file.open();
}

bool Streamed(const char *path)
{
    std::ofstream out(path);
    return bool(out << "x");
}

bool Opened(const char *path)
{
    FILE *file = std::fopen(path, "w");
    const int fd = ::open(path, O_WRONLY | O_CREAT, 0600);
    const int at = ::openat(AT_FDCWD, path, O_RDWR);
    const int made = ::creat(path, 0600);
    if (file)
        std::fclose(file);
    for (const int each : {fd, at, made}) {
        if (each >= 0)
            ::close(each);
    }
    return file && fd >= 0;
}

bool Moved(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
           && ::link(QFile::encodeName(to).constData(), QFile::encodeName(from).constData()) == 0
           && QFile::rename(from, to) && QDir().rename(to, from) && QFile::link(from, to);
}

void PrintedToAPath(QPrinter &printer, const QString &path)
{
    printer.setOutputFileName(path);
}

bool ImageSavedToAPath(const QImage &image, const QString &path)
{
    return image.save(path);
}

void ChildOutputToAPath(QProcess &process, const QString &path)
{
    process.setStandardOutputFile(path);
}

} // namespace WallWrites
