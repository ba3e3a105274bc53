#include "QvzPictureReader.h"

#include "common/QvzLog.h"
#include "common/QvzRegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstring>

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kPngSignatureBytes = 8;
// Signature, the first chunk's length and type, then IHDR's width and height.
constexpr int kPngHeaderBytes = kPngSignatureBytes + 8 + 8;
constexpr int kIconDirBytes = 6;
constexpr int kIconEntryBytes = 16;

quint32 Be32(const QByteArray &bytes, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint32 Le32(const QByteArray &bytes, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return (quint32(p[3]) << 24) | (quint32(p[2]) << 16) | (quint32(p[1]) << 8) | quint32(p[0]);
}

quint16 Le16(const QByteArray &bytes, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint16((p[1] << 8) | p[0]);
}

bool Within(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
        && width * height <= kMaxPicturePixels;
}

StQvzPictureHeader Refused(const QString &reason)
{
    StQvzPictureHeader header;
    header.reason = reason;
    return header;
}

QString SizeText(qint64 width, qint64 height)
{
    return QStringLiteral("%1 x %2").arg(width).arg(height);
}

bool IsPngAt(const QByteArray &bytes, qint64 at)
{
    return at >= 0 && at + kPngSignatureBytes <= bytes.size()
        && memcmp(bytes.constData() + at, kPngSignature, kPngSignatureBytes) == 0;
}

// The width and height of the PNG at `at`, from its IHDR, which must come first.
bool PngSize(const QByteArray &bytes, qint64 at, qint64 *width, qint64 *height)
{
    if (!IsPngAt(bytes, at) || at + kPngHeaderBytes > bytes.size()
        || memcmp(bytes.constData() + at + kPngSignatureBytes + 4, "IHDR", 4) != 0)
        return false;
    *width = Be32(bytes, at + 16);
    *height = Be32(bytes, at + 20);
    return true;
}

StQvzPictureHeader PngHeader(const QByteArray &bytes)
{
    qint64 width = 0;
    qint64 height = 0;
    if (!PngSize(bytes, 0, &width, &height))
        return Refused(QStringLiteral("PNG without its header"));
    if (!Within(width, height))
        return Refused(QStringLiteral("PNG of %1").arg(SizeText(width, height)));
    StQvzPictureHeader header;
    header.accepted = true;
    header.format = "png";
    header.size = QSize(int(width), int(height));
    header.images = 1;
    return header;
}

bool IsIconFile(const QByteArray &bytes)
{
    if (bytes.size() < kIconDirBytes || Le16(bytes, 0) != 0)
        return false;
    const quint16 type = Le16(bytes, 2);
    return type == 1 || type == 2;
}

// An icon or cursor file: its directory claims a size for every image, and each image
// is a PNG or a bitmap with a header of its own; the decoder believes the PNG's header
// and, where the directory says 0, the bitmap's. Every image is held to both.
StQvzPictureHeader IconHeader(const QByteArray &bytes)
{
    const bool cursor = Le16(bytes, 2) == 2;
    const int count = Le16(bytes, 4);
    if (count == 0)
        return Refused(QStringLiteral("icon file without images"));
    if (kIconDirBytes + qint64(count) * kIconEntryBytes > bytes.size())
        return Refused(QStringLiteral("icon file cut short in its directory of %1 images").arg(count));
    for (int i = 0; i < count; ++i) {
        const qint64 entry = kIconDirBytes + qint64(i) * kIconEntryBytes;
        const auto *e = reinterpret_cast<const uchar *>(bytes.constData() + entry);
        const qint64 claimedWidth = e[0] ? e[0] : 256;
        const qint64 claimedHeight = e[1] ? e[1] : 256;
        const qint64 dataBytes = Le32(bytes, entry + 8);
        const qint64 offset = Le32(bytes, entry + 12);
        // The decoder sets aside the bytes the directory says an image takes before it
        // reads them (up to 2 GiB for a file of a hundred bytes): they must be there.
        if (offset + dataBytes > bytes.size()) {
            return Refused(QStringLiteral("icon image %1 of %2 bytes at %3 past the end of the file of %4")
                               .arg(i)
                               .arg(dataBytes)
                               .arg(offset)
                               .arg(bytes.size()));
        }
        qint64 width = 0;
        qint64 height = 0;
        if (IsPngAt(bytes, offset)) {
            if (!PngSize(bytes, offset, &width, &height))
                return Refused(QStringLiteral("icon image %1: PNG without its header").arg(i));
        } else {
            // A bitmap's header: its size, then width and height (the height counts the
            // mask too); the old 12-byte form holds them in 16 bits.
            if (offset + 12 > bytes.size())
                return Refused(QStringLiteral("icon image %1 past the end of the file").arg(i));
            if (Le32(bytes, offset) == 12) {
                width = Le16(bytes, offset + 4);
                height = Le16(bytes, offset + 6);
            } else {
                width = qAbs(qint64(qint32(Le32(bytes, offset + 4))));
                height = qAbs(qint64(qint32(Le32(bytes, offset + 8))));
            }
            width = qMax(width, claimedWidth);
            height = qMax(height, claimedHeight);
        }
        if (!Within(width, height)) {
            return Refused(QStringLiteral("icon image %1 of %2 (its directory says %3)")
                               .arg(i)
                               .arg(SizeText(width, height), SizeText(claimedWidth, claimedHeight)));
        }
    }
    StQvzPictureHeader header;
    header.accepted = true;
    header.format = cursor ? "cur" : "ico";
    header.images = count;
    return header;
}

// An upper bound of the scans the JPEG decoder can find in `bytes`: every marker it
// acts on is a 0xFF, any number of 0xFF fill bytes, then the marker's code, so every
// such run that ends in start of scan (0xDA) is counted, wherever it stands. Walking
// the segments instead could miss what the decoder finds: it skips garbage between
// segments and reads on after a bogus length. A run inside an application segment
// counts too: more than there are, never fewer.
int JpegScans(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const int size = bytes.size();
    int scans = 0;
    for (int at = 0; at < size; ++at) {
        if (p[at] != 0xff)
            continue;
        while (at + 1 < size && p[at + 1] == 0xff)
            ++at;
        if (at + 1 < size && p[at + 1] == 0xda)
            ++scans;
    }
    return scans;
}

// Every other format Qt reads names its one size (a GIF's frames all take its
// screen's) in the header the decoder itself follows.
StQvzPictureHeader OtherHeader(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty())
        return Refused(QStringLiteral("no picture (%1)").arg(reader.errorString()));
    // Their own headers above decide these; a file they refused is not read otherwise.
    if (format == "png" || format == "ico" || format == "cur")
        return Refused(QStringLiteral("%1 without its header").arg(QString::fromLatin1(format)));
    const QSize said = reader.size();
    const qint64 width = said.width();
    // A bitmap stored top down says a negative height; it decodes to the height's size.
    const qint64 height = format == "bmp" ? qAbs(qint64(said.height())) : said.height();
    if (!Within(width, height))
        return Refused(QStringLiteral("%1 of %2").arg(QString::fromLatin1(format), SizeText(width, height)));
    const QSize size{int(width), int(height)};
    if (format == "gif" && (bytes.size() < 10 || QSize(Le16(bytes, 6), Le16(bytes, 8)) != size))
        return Refused(QStringLiteral("GIF whose screen is not %1").arg(SizeText(size.width(), size.height())));
    if (format == "jpeg") {
        const int scans = JpegScans(bytes);
        if (scans > kMaxJpegScans)
            return Refused(QStringLiteral("JPEG of %1 scans").arg(scans));
    }
    StQvzPictureHeader header;
    header.accepted = true;
    header.format = format;
    header.size = size;
    header.images = 1;
    return header;
}

void LogRefused(const QString &name, const QString &reason)
{
    qCDebug(lcViews).noquote() << QStringLiteral("picture %1 not shown: %2").arg(name, reason);
}

QImage Decode(const QByteArray &bytes, const QString &name)
{
    const StQvzPictureHeader header = QvzPictureHeader(bytes);
    if (!header.accepted) {
        LogRefused(name, header.reason);
        return QImage();
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Held to the format whose headers were read: no other decoder gets the bytes.
    QImageReader reader(&buffer, header.format);
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        LogRefused(name, reader.errorString());
        return QImage();
    }
    if (!Within(image.width(), image.height()) || (header.size.isValid() && image.size() != header.size)) {
        LogRefused(name, QStringLiteral("decoded as %1").arg(SizeText(image.width(), image.height())));
        return QImage();
    }
    return image;
}

} // namespace

StQvzPictureHeader QvzPictureHeader(const QByteArray &bytes)
{
    if (bytes.size() > kMaxPictureFileBytes)
        return Refused(QStringLiteral("file of %1 bytes").arg(bytes.size()));
    if (IsPngAt(bytes, 0))
        return PngHeader(bytes);
    if (IsIconFile(bytes))
        return IconHeader(bytes);
    return OtherHeader(bytes);
}

QImage QvzReadPicture(QIODevice *device, const QString &name)
{
    if (!device || !device->isReadable()) {
        LogRefused(name, QStringLiteral("not open"));
        return QImage();
    }
    if (!device->isSequential() && device->size() - device->pos() > kMaxPictureFileBytes) {
        LogRefused(name, QStringLiteral("file of %1 bytes").arg(device->size()));
        return QImage();
    }
    // Read in steps up to one byte past the bound: a read of the bound's worth at once
    // sets aside all of its 32 MB for every small icon, picture after picture.
    QByteArray bytes;
    if (!device->isSequential())
        bytes.reserve(int(qMax<qint64>(0, device->size() - device->pos())) + 1);
    char chunk[16384];
    while (bytes.size() <= kMaxPictureFileBytes) {
        const qint64 got = device->read(chunk, qMin<qint64>(sizeof chunk, kMaxPictureFileBytes + 1 - bytes.size()));
        if (got <= 0)
            break;
        bytes.append(chunk, int(got));
    }
    if (bytes.size() > kMaxPictureFileBytes) {
        LogRefused(name, QStringLiteral("more than %1 bytes").arg(kMaxPictureFileBytes));
        return QImage();
    }
    return Decode(bytes, name);
}

QImage QvzReadPictureFile(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    QFile file(path);
    const bool open = path.startsWith(QLatin1Char(':')) ? file.open(QIODevice::ReadOnly) : QvzOpenRegularFile(file);
    if (!open) {
        LogRefused(path, QStringLiteral("no regular file"));
        return QImage();
    }
    return QvzReadPicture(&file, path);
}

QPixmap QvzReadPixmapFile(const QString &path)
{
    const QImage image = QvzReadPictureFile(path);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QIcon QvzReadIconFile(const QString &path)
{
    const QPixmap pixmap = QvzReadPixmapFile(path);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
