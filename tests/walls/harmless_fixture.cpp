// What the symbol wall must let pass: bytes written to memory, a file looked at but
// not opened, a QFile left for the face to name and open. Compiled for the wall's own
// check; never linked into anything, never run.

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImage>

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

} // namespace WallHarmless
