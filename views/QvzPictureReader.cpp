#include "QvzPictureReader.h"

#include "common/QvzLog.h"
#include "common/QvzRegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <zlib.h>

#include <cstring>

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kPngSignatureBytes = 8;
// A chunk's length and type before its data, its CRC after.
constexpr int kChunkHeadBytes = 8;
constexpr int kChunkCrcBytes = 4;
constexpr int kIhdrBytes = 13;
// Every block of a compressed stream builds its own code tables before it yields a
// byte, so a stream of tiny blocks costs far more than its bytes. Encoders end a block
// after thousands of bytes (zlib after 16,384 codes, a stored block after 65,535
// bytes); this allows one per kilobyte of rows, and a few more for a small picture.
constexpr qint64 kRowBytesPerBlock = 1024;
constexpr qint64 kSpareBlocks = 16;

quint32 Be32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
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

// The bits a pixel takes for a colour type and bit depth, or 0 for a pair the format
// does not have.
int BitsPerPixel(int colourType, int depth)
{
    switch (colourType) {
    case 0: // grey
        return (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16) ? depth : 0;
    case 3: // palette
        return (depth == 1 || depth == 2 || depth == 4 || depth == 8) ? depth : 0;
    case 2: // RGB
        return (depth == 8 || depth == 16) ? 3 * depth : 0;
    case 4: // grey and alpha
        return (depth == 8 || depth == 16) ? 2 * depth : 0;
    case 6: // RGBA
        return (depth == 8 || depth == 16) ? 4 * depth : 0;
    default:
        return 0;
    }
}

// The bytes the decoder's inflated rows take: each row its filter byte and its pixels,
// for an interlaced picture row by row of each of the seven passes.
qint64 RowBytes(qint64 width, qint64 height, int bitsPerPixel, bool interlaced)
{
    const auto pass = [bitsPerPixel](qint64 columns, qint64 rows) {
        return columns > 0 && rows > 0 ? rows * (1 + (columns * bitsPerPixel + 7) / 8) : 0;
    };
    if (!interlaced)
        return pass(width, height);
    // Each pass's first column and row and its steps across and down.
    static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 bytes = 0;
    for (const auto &p : kPasses)
        bytes += pass((width - p[0] + p[2] - 1) / p[2], (height - p[1] + p[3] - 1) / p[3]);
    return bytes;
}

// A zlib stream inflated to nowhere: counts what it yields and the blocks it takes, and
// stops at the first byte or block past what it may take.
class CBoundedInflate
{
public:
    CBoundedInflate() { m_ready = inflateInit(&m_stream) == Z_OK; }
    ~CBoundedInflate() { inflateEnd(&m_stream); }
    CBoundedInflate(const CBoundedInflate &) = delete;
    CBoundedInflate &operator=(const CBoundedInflate &) = delete;

    // Feeds `size` more bytes. False, with `why`, when the stream is broken, yields more
    // than `maxBytes` in all, takes more than `*blocksLeft` more blocks, or has bytes
    // after its end.
    bool Feed(const uchar *data, qint64 size, qint64 maxBytes, qint64 *blocksLeft, QString *why)
    {
        if (!m_ready) {
            *why = QStringLiteral("no inflater");
            return false;
        }
        if (m_ended) {
            if (size > 0) {
                *why = QStringLiteral("%1 bytes after the end of a compressed stream").arg(size);
                return false;
            }
            return true;
        }
        uchar sink[16384];
        while (size > 0 || m_stream.avail_in > 0) {
            if (m_stream.avail_in == 0) {
                const qint64 step = qMin<qint64>(size, 1 << 30);
                m_stream.next_in = const_cast<uchar *>(data);
                m_stream.avail_in = uInt(step);
                data += step;
                size -= step;
            }
            // One byte past the bound is enough to know it is past.
            m_stream.next_out = sink;
            m_stream.avail_out = uInt(qMin<qint64>(sizeof sink, maxBytes - m_bytes + 1));
            const uInt before = m_stream.avail_out;
            // Returns at every block's end, so the blocks are counted as they are read.
            const int result = inflate(&m_stream, Z_BLOCK);
            m_bytes += before - m_stream.avail_out;
            if (m_bytes > maxBytes) {
                *why = QStringLiteral("a compressed stream that yields more than %1 bytes").arg(maxBytes);
                return false;
            }
            if (result == Z_STREAM_END) {
                m_ended = true;
                if (m_stream.avail_in > 0 || size > 0) {
                    *why = QStringLiteral("%1 bytes after the end of a compressed stream").arg(m_stream.avail_in + size);
                    return false;
                }
                return true;
            }
            if (result != Z_OK && result != Z_BUF_ERROR) {
                *why = QStringLiteral("a broken compressed stream (%1)")
                           .arg(QString::fromLatin1(m_stream.msg ? m_stream.msg : "?"));
                return false;
            }
            // Set at the end of the stream's header, then at the end of every block.
            if (m_stream.data_type & 128) {
                if (!m_headerRead) {
                    m_headerRead = true;
                } else if (--*blocksLeft < 0) {
                    *why = QStringLiteral("compressed streams of too many blocks");
                    return false;
                }
            }
            if (result == Z_BUF_ERROR && m_stream.avail_in > 0) {
                *why = QStringLiteral("a compressed stream that stalls");
                return false;
            }
        }
        return true;
    }

    bool Ended() const { return m_ended; }
    qint64 Bytes() const { return m_bytes; }

private:
    z_stream m_stream{};
    bool m_ready = false;
    bool m_ended = false;
    bool m_headerRead = false;
    qint64 m_bytes = 0;
};

// The chunks the pixels are made of. The decoder also unpacks texts and colour
// profiles, megabytes from a few kilobytes, and reads every other chunk it knows: none
// of that changes a pixel the views draw, so none of it reaches the decoder.
bool PixelChunk(const QByteArray &type)
{
    return type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "IDAT" || type == "IEND";
}

// A PNG: its size from the header chunk, which must come first; then every chunk up to
// the end chunk, which must end the file, and the image data inflated to exactly its
// rows. `pixels`, where given, gets the file as the decoder is to see it: its
// signature and the chunks of its pixels.
StQvzPictureHeader PngHeader(const QByteArray &bytes, QByteArray *pixels)
{
    // The program's pictures are all PNGs: nothing else reaches a decoder.
    if (bytes.size() < kPngSignatureBytes || memcmp(bytes.constData(), kPngSignature, kPngSignatureBytes) != 0)
        return Refused(QStringLiteral("no PNG"));
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < kPngSignatureBytes + kChunkHeadBytes + kIhdrBytes + kChunkCrcBytes
        || Be32(p + kPngSignatureBytes) != kIhdrBytes || memcmp(p + kPngSignatureBytes + 4, "IHDR", 4) != 0)
        return Refused(QStringLiteral("PNG without its header"));
    const uchar *ihdr = p + kPngSignatureBytes + kChunkHeadBytes;
    const qint64 width = Be32(ihdr);
    const qint64 height = Be32(ihdr + 4);
    if (!Within(width, height))
        return Refused(QStringLiteral("PNG of %1").arg(SizeText(width, height)));
    const int bitsPerPixel = BitsPerPixel(ihdr[9], ihdr[8]);
    if (bitsPerPixel == 0 || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] > 1)
        return Refused(QStringLiteral("PNG of colour type %1 at %2 bits, methods %3 %4 %5")
                           .arg(ihdr[9])
                           .arg(ihdr[8])
                           .arg(ihdr[10])
                           .arg(ihdr[11])
                           .arg(ihdr[12]));
    const qint64 rowBytes = RowBytes(width, height, bitsPerPixel, ihdr[12] == 1);
    // The rows stored without compression, their blocks' and chunks' framing, and the
    // room beside them: any more is not this picture's.
    const qint64 maxFileBytes = kPngSignatureBytes + rowBytes + rowBytes / 64 + kPngMetadataBytes;
    if (size > maxFileBytes)
        return Refused(QStringLiteral("PNG of %1 in %2 bytes, more than the %3 it can take")
                           .arg(SizeText(width, height))
                           .arg(size)
                           .arg(maxFileBytes));

    qint64 blocksLeft = rowBytes / kRowBytesPerBlock + kSpareBlocks;
    CBoundedInflate image;
    if (pixels) {
        pixels->clear();
        pixels->reserve(int(size));
        pixels->append(bytes.constData(), kPngSignatureBytes);
    }
    QString why;
    qint64 at = kPngSignatureBytes;
    for (;;) {
        if (at + kChunkHeadBytes > size)
            return Refused(QStringLiteral("PNG cut short at %1 of %2 bytes").arg(at).arg(size));
        const qint64 length = Be32(p + at);
        const QByteArray type(reinterpret_cast<const char *>(p + at + 4), 4);
        const qint64 data = at + kChunkHeadBytes;
        if (length > 0x7fffffff || data + length + kChunkCrcBytes > size)
            return Refused(QStringLiteral("PNG chunk %1 of %2 bytes at %3 past the end of the file of %4")
                               .arg(QString::fromLatin1(type.toHex()))
                               .arg(length)
                               .arg(at)
                               .arg(size));
        const qint64 start = at;
        at = data + length + kChunkCrcBytes;
        if (pixels && PixelChunk(type))
            pixels->append(bytes.constData() + start, int(at - start));
        if (type == "IDAT" && !image.Feed(p + data, length, rowBytes, &blocksLeft, &why))
            return Refused(QStringLiteral("PNG image data: %1").arg(why));
        if (type == "IEND")
            break;
    }
    if (at != size)
        return Refused(QStringLiteral("PNG with %1 bytes after its end").arg(size - at));
    if (!image.Ended() || image.Bytes() != rowBytes)
        return Refused(QStringLiteral("PNG whose image data yields %1 of its %2 bytes")
                           .arg(image.Bytes())
                           .arg(rowBytes));
    StQvzPictureHeader header;
    header.accepted = true;
    header.format = "png";
    header.size = QSize(int(width), int(height));
    header.images = 1;
    return header;
}

void LogRefused(const QString &name, const QString &reason)
{
    qCDebug(lcViews).noquote() << QStringLiteral("picture %1 not shown: %2").arg(name, reason);
}

QImage Decode(const QByteArray &bytes, const QString &name)
{
    if (bytes.size() > kMaxPictureFileBytes) {
        LogRefused(name, QStringLiteral("file of %1 bytes").arg(bytes.size()));
        return QImage();
    }
    QByteArray pixels;
    const StQvzPictureHeader header = PngHeader(bytes, &pixels);
    if (!header.accepted) {
        LogRefused(name, header.reason);
        return QImage();
    }
    QBuffer buffer(&pixels);
    buffer.open(QIODevice::ReadOnly);
    // Held to the format whose chunks were read: no other decoder gets the bytes.
    QImageReader reader(&buffer, header.format);
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        LogRefused(name, reader.errorString());
        return QImage();
    }
    if (image.size() != header.size) {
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
    return PngHeader(bytes, nullptr);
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
        // Another format is refused by its first bytes, not after the rest is read.
        if (bytes.size() >= kPngSignatureBytes
            && memcmp(bytes.constData(), kPngSignature, kPngSignatureBytes) != 0) {
            LogRefused(name, QStringLiteral("no PNG"));
            return QImage();
        }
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
