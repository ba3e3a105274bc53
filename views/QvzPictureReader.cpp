#include "QvzPictureReader.h"

#include "common/QvzLog.h"
#include "common/QvzRegularFile.h"
#include "common/QvzUserFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QList>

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

// What the format lets a file hold beside its rows, counted the way its bytes are: every
// chunk costs the decoder its walk, its checksum and, for some, a line on standard error,
// however few bytes it holds. Image editors write a dozen ancillary chunks at most
// (texts, a colour profile, a resolution); the format needs no empty image data chunk at
// all, and an encoder that flushes writes one or two.
constexpr int kMaxAncillaryChunks = 64;
constexpr int kMaxEmptyImageChunks = 4;
// Image data chunks: encoders write 8 KiB and more each (libpng 8,192 bytes), so one per
// kilobyte of rows, and a few more for a small picture, is room for any of them.
constexpr qint64 kRowBytesPerImageChunk = 1024;
constexpr qint64 kSpareImageChunks = 16;

// A chunk's type: four letters; the first one's case says whether a decoder may pass
// over the chunk (lower case) or must know it (upper case).
bool ChunkTypeValid(const QByteArray &type)
{
    for (const char c : type) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

bool Ancillary(const QByteArray &type)
{
    return (type.at(0) & 0x20) != 0;
}

// The ancillary chunks the format allows once in a file.
bool OnceOnly(const QByteArray &type)
{
    static const char *const kOnce[] = {"cHRM", "gAMA", "iCCP", "sBIT", "sRGB", "bKGD",
                                        "hIST", "pHYs", "tIME", "eXIf", "cICP", "acTL"};
    for (const char *once : kOnce) {
        if (type == once)
            return true;
    }
    return false;
}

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

    const int colourType = ihdr[9];
    const int depth = ihdr[8];
    qint64 blocksLeft = rowBytes / kRowBytesPerBlock + kSpareBlocks;
    // The chunks as the format orders and counts them: the header first and once; a
    // palette at most once, before the image data, where the colour type has one; the
    // transparency at most once, after the palette and before the image data, of the
    // length its colour type gives it; the image data chunks one run, none of them empty
    // but a few; the end last. What a decoder must know and does not is refused.
    const qint64 maxImageChunks = rowBytes / kRowBytesPerImageChunk + kSpareImageChunks;
    qint64 imageChunks = 0;
    int emptyImageChunks = 0;
    int ancillaryChunks = 0;
    int paletteEntries = 0;
    bool palette = false;
    bool transparency = false;
    bool imageRunOver = false;
    QList<QByteArray> onceSeen;
    const auto chunkRefused = [](const QByteArray &type, const QString &why) {
        return Refused(QStringLiteral("PNG chunk %1: %2").arg(QString::fromLatin1(type), why));
    };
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
        if (!ChunkTypeValid(type))
            return Refused(QStringLiteral("PNG chunk of type %1 at %2, no chunk type")
                               .arg(QString::fromLatin1(type.toHex()))
                               .arg(at));
        const bool inImage = imageChunks > 0;
        if (inImage && type != "IDAT")
            imageRunOver = true;
        if (type == "IHDR") {
            if (at != kPngSignatureBytes)
                return chunkRefused(type, QStringLiteral("a second header"));
        } else if (type == "PLTE") {
            if (palette)
                return chunkRefused(type, QStringLiteral("a second palette"));
            if (colourType == 0 || colourType == 4)
                return chunkRefused(type, QStringLiteral("a palette in a grey picture"));
            if (inImage || transparency)
                return chunkRefused(type, QStringLiteral("a palette after the image data or transparency"));
            paletteEntries = int(length / 3);
            if (length % 3 != 0 || paletteEntries < 1 || paletteEntries > 256
                || (colourType == 3 && paletteEntries > (1 << depth)))
                return chunkRefused(type, QStringLiteral("a palette of %1 bytes").arg(length));
            palette = true;
        } else if (type == "tRNS") {
            if (transparency)
                return chunkRefused(type, QStringLiteral("a second transparency"));
            if (colourType == 4 || colourType == 6)
                return chunkRefused(type, QStringLiteral("transparency in a picture of an alpha channel"));
            if (inImage)
                return chunkRefused(type, QStringLiteral("transparency after the image data"));
            if (colourType == 3 && !palette)
                return chunkRefused(type, QStringLiteral("transparency before the palette"));
            const bool fits = colourType == 0 ? length == 2
                : colourType == 2             ? length == 6
                                              : length >= 1 && length <= paletteEntries;
            if (!fits)
                return chunkRefused(type, QStringLiteral("transparency of %1 bytes").arg(length));
            transparency = true;
        } else if (type == "IDAT") {
            if (imageRunOver)
                return chunkRefused(type, QStringLiteral("image data after other chunks that followed image data"));
            if (colourType == 3 && !palette)
                return chunkRefused(type, QStringLiteral("image data of a palette picture without its palette"));
            if (++imageChunks > maxImageChunks)
                return chunkRefused(type, QStringLiteral("more than %1 image data chunks").arg(maxImageChunks));
            if (length == 0 && ++emptyImageChunks > kMaxEmptyImageChunks)
                return chunkRefused(type,
                                    QStringLiteral("more than %1 empty image data chunks").arg(kMaxEmptyImageChunks));
        } else if (type == "IEND") {
            if (length != 0)
                return chunkRefused(type, QStringLiteral("an end of %1 bytes").arg(length));
        } else if (!Ancillary(type)) {
            return chunkRefused(type, QStringLiteral("a chunk the picture cannot be drawn without, unknown"));
        } else {
            if (++ancillaryChunks > kMaxAncillaryChunks)
                return chunkRefused(type,
                                    QStringLiteral("more than %1 chunks beside the pixels").arg(kMaxAncillaryChunks));
            if (OnceOnly(type)) {
                if (onceSeen.contains(type))
                    return chunkRefused(type, QStringLiteral("a second one"));
                onceSeen.append(type);
            }
        }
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
    if (imageChunks == 0)
        return Refused(QStringLiteral("PNG without image data"));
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
    qCWarning(lcViews).noquote() << QStringLiteral("picture %1 not shown: %2").arg(name, reason);
}

bool Stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load();
}

QImage Decode(const QByteArray &bytes, const QString &name, const std::atomic<bool> *stop)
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
    // The decoder itself cannot be stopped: a stop asked during the walk ends it here.
    if (Stopped(stop))
        return QImage();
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

QImage QvzReadPicture(QIODevice *device, const QString &name, const std::atomic<bool> *stop)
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
        if (Stopped(stop))
            return QImage();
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
    return Decode(bytes, name, stop);
}

bool QvzOpenPictureFile(const QString &path, QFile &file)
{
    if (file.isOpen())
        file.close();
    if (path.isEmpty())
        return false;
    // A picture of the program's own is compiled in; any other is a regular file of a
    // picture's size, opened without waiting on whatever else stands there.
    if (path.startsWith(QLatin1Char(':'))) {
        if (!QvzOpenResource(path, file)) {
            LogRefused(path, QStringLiteral("no regular file"));
            return false;
        }
        return true;
    }
    switch (QvzUserFile(path, kMaxPictureFileBytes).open(file)) {
    case EQvzUserFileRead::kRead:
        return true;
    case EQvzUserFileRead::kTooLarge:
        LogRefused(path, QStringLiteral("file of %1 bytes").arg(QFileInfo(path).size()));
        return false;
    default:
        LogRefused(path, QStringLiteral("no regular file"));
        return false;
    }
}

QImage QvzReadPictureFile(const QString &path, const std::atomic<bool> *stop)
{
    QFile file;
    if (!QvzOpenPictureFile(path, file))
        return QImage();
    return QvzReadPicture(&file, path, stop);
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

QPixmap QvzResourcePixmap(const QString &path)
{
    if (path.isEmpty())
        return QPixmap();
    if (!path.startsWith(QLatin1Char(':'))) {
        LogRefused(path, QStringLiteral("no picture of the program's own"));
        return QPixmap();
    }
    return QPixmap(path);
}

QIcon QvzResourceIcon(const QString &path)
{
    if (path.isEmpty())
        return QIcon();
    if (!path.startsWith(QLatin1Char(':'))) {
        LogRefused(path, QStringLiteral("no picture of the program's own"));
        return QIcon();
    }
    return QIcon(path);
}
