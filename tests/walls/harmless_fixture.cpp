// What the symbol wall must let pass: bytes written to memory, a file looked at but
// not opened, a QFile left for the face to name and open. Compiled for the wall's own
// check; never linked into anything, never run.

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>
#include <QTranslator>

namespace WallHarmless {

QByteArray PictureIntoMemory(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (buffer.open(QIODevice::WriteOnly))
        image.save(&buffer, "PNG");
    QDataStream out(&bytes, QIODevice::Append);
    out << qint32(1);
    return bytes;
}

qint64 LookedAt(const QString &path)
{
    QFile unnamed;
    return QFile::exists(path) ? QFileInfo(path).size() + unnamed.size() : -1;
}

// Read from bytes in memory: a picture, a translation, a font, a file's type.
bool ReadFromMemory(const QByteArray &bytes, QTranslator &translator)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    QPixmap pixmap;
    const QIcon icon(pixmap);
    return !reader.read().isNull() && !QImage::fromData(bytes).isNull() && pixmap.loadFromData(bytes)
           && !icon.isNull() && translator.load(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size())
           && QFontDatabase::addApplicationFontFromData(bytes) >= 0
           && QMimeDatabase().mimeTypeForData(bytes).isValid();
}

} // namespace WallHarmless
