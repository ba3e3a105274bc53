#pragma once
// Picture files written byte by byte, for the tests of the picture reader and its
// callers: PNGs whose header claims any size (a real, decodable all-black grey PNG of
// 16,000 x 16,000 takes 1.6 MB), PNGs of any colour type and interlace whose streams
// hold what a test wants, icon files whose directory says what it likes about the
// images behind it, and small pictures of other formats.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QSize>

#include <sys/resource.h>
#include <zlib.h>

namespace PictureFixtures {

// A picture that compresses as a photo does, not as a flat colour: a gradient with
// noise, the same for the same seed.
inline QImage NoisyImage(const QSize &size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba((x + int(random.bounded(16))) & 255, (y + int(random.bounded(16))) & 255, (x + y) & 255,
                            255);
    }
    return image;
}

inline quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void AppendBe32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

inline void AppendLe16(QByteArray &out, quint32 v)
{
    out.append(char(v)).append(char(v >> 8));
}

inline void AppendLe32(QByteArray &out, quint32 v)
{
    AppendLe16(out, v);
    AppendLe16(out, v >> 16);
}

inline QByteArray Chunk(const char *type, const QByteArray &data)
{
    QByteArray typed = QByteArray(type) + data;
    QByteArray out;
    AppendBe32(out, quint32(data.size()));
    out += typed;
    AppendBe32(out, Crc32(typed));
    return out;
}

// Bits of a deflate stream, least significant first; a Huffman code goes in with its
// most significant bit first.
class CDeflateBits
{
public:
    explicit CDeflateBits(QByteArray &out) : m_out(out) {}
    void Put(quint32 value, int length, bool huffman)
    {
        for (int i = 0; i < length; ++i) {
            const int shift = huffman ? length - 1 - i : i;
            m_bits |= ((value >> shift) & 1u) << m_used;
            if (++m_used == 8) {
                m_out.append(char(m_bits));
                m_bits = 0;
                m_used = 0;
            }
        }
    }
    void Flush()
    {
        if (m_used > 0)
            m_out.append(char(m_bits));
        m_bits = 0;
        m_used = 0;
    }

private:
    QByteArray &m_out;
    quint32 m_bits = 0;
    int m_used = 0;
};

// A zlib stream of `count` zero bytes: one block of fixed codes, a literal zero and
// then matches of 258 bytes at distance 1 (13 bits each).
inline QByteArray ZeroZlib(qint64 count)
{
    QByteArray out("\x78\x01", 2);
    CDeflateBits bits(out);
    auto put = [&](quint32 value, int length, bool huffman) { bits.Put(value, length, huffman); };
    put(1, 1, false); // the last block
    put(1, 2, false); // fixed codes
    qint64 left = count;
    if (left > 0) {
        put(0x30, 8, true); // literal 0
        --left;
    }
    for (; left >= 258; left -= 258) {
        put(0xc5, 8, true); // length 258
        put(0, 5, true);    // distance 1
    }
    for (; left > 0; --left)
        put(0x30, 8, true);
    put(0, 7, true); // end of block
    bits.Flush();
    // Adler-32 of zeros: the first sum stays 1, the second counts the bytes.
    AppendBe32(out, (quint32(count % 65521) << 16) | 1u);
    return out;
}

// A header of 8-bit grey unless said otherwise.
inline QByteArray Ihdr(quint32 width, quint32 height, int depth = 8, int colourType = 0, int interlace = 0)
{
    QByteArray data;
    AppendBe32(data, width);
    AppendBe32(data, height);
    data.append(char(depth)).append(char(colourType)).append(char(0)).append(char(0)).append(char(interlace));
    return Chunk("IHDR", data);
}

// A zlib stream of `count` zero bytes in `blocks` blocks of fixed codes (the zero
// bytes shared out evenly, each block at least one literal).
inline QByteArray ZeroZlibBlocks(qint64 count, int blocks)
{
    QByteArray out("\x78\x01", 2);
    CDeflateBits bits(out);
    auto put = [&](quint32 value, int length, bool huffman) { bits.Put(value, length, huffman); };
    for (int b = 0; b < blocks; ++b) {
        qint64 left = count / blocks + (b < count % blocks ? 1 : 0);
        put(b == blocks - 1 ? 1 : 0, 1, false);
        put(1, 2, false);
        for (; left > 0; --left)
            put(0x30, 8, true);
        put(0, 7, true);
    }
    bits.Flush();
    AppendBe32(out, (quint32(count % 65521) << 16) | 1u);
    return out;
}

// What zlib makes of `raw`, in one stream.
inline QByteArray Zlib(const QByteArray &raw)
{
    QByteArray out;
    uLongf size = compressBound(uLong(raw.size()));
    out.resize(int(size));
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), 9);
    out.resize(int(size));
    return out;
}

// A PNG of this header and image data, with `before` between the header and the data.
inline QByteArray PngOf(const QByteArray &ihdr, const QByteArray &zlib, const QByteArray &before = QByteArray())
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + ihdr + before + Chunk("IDAT", zlib) + Chunk("IEND", QByteArray());
}

// `png` with `extra` (whole chunks) put before its first image data chunk.
inline QByteArray BeforeImageData(const QByteArray &png, const QByteArray &extra)
{
    int at = 8;
    while (at + 8 <= png.size()) {
        const quint32 length = (quint32(quint8(png.at(at))) << 24) | (quint32(quint8(png.at(at + 1))) << 16)
            | (quint32(quint8(png.at(at + 2))) << 8) | quint32(quint8(png.at(at + 3)));
        if (png.mid(at + 4, 4) == "IDAT")
            return png.left(at) + extra + png.mid(at);
        at += 12 + int(length);
    }
    return QByteArray();
}

// `count` copies of one chunk.
inline QByteArray Repeated(const QByteArray &chunk, int count)
{
    QByteArray out;
    out.reserve(chunk.size() * count);
    for (int i = 0; i < count; ++i)
        out += chunk;
    return out;
}

// A 16-bit RGBA PNG of this size whose every row is of filter type 4 (Paeth), the
// costliest to undo, its filtered bytes varied as a photograph's are.
inline QByteArray PaethRgba16(int width, int height)
{
    QByteArray rows;
    rows.reserve(height * (1 + width * 8));
    quint32 seed = 7;
    for (int y = 0; y < height; ++y) {
        rows.append('\x04');
        for (int x = 0; x < width * 8; ++x) {
            seed = seed * 1103515245u + 12345u;
            rows.append(char((seed >> 16) & 0x0f));
        }
    }
    return PngOf(Ihdr(quint32(width), quint32(height), 16, 6), Zlib(rows));
}

// A whole, decodable black grey PNG of this size.
inline QByteArray BlackPng(quint32 width, quint32 height)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Ihdr(width, height)
        + Chunk("IDAT", ZeroZlib(qint64(height) * (qint64(width) + 1))) + Chunk("IEND", QByteArray());
}

// Only the signature and the header: decodes to nothing, but says its size.
inline QByteArray PngHeaderOnly(quint32 width, quint32 height)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Ihdr(width, height);
}

inline QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A small coloured picture as a real file of `format` ("PNG", "BMP", ...).
inline QByteArray SmallPicture(const char *format, const QSize &size = QSize(16, 16))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0, 128, 255));
    return Encoded(image, format);
}

// A 32-bit bitmap image as an icon file holds it: its header (the height counts the
// mask), the pixels, then the mask. `headerSize` is what the header says.
inline QByteArray IconBitmap(const QSize &size, const QSize &headerSize)
{
    QByteArray out;
    AppendLe32(out, 40);
    AppendLe32(out, quint32(headerSize.width()));
    AppendLe32(out, quint32(headerSize.height() * 2));
    AppendLe16(out, 1);
    AppendLe16(out, 32);
    out += QByteArray(24, '\0');
    out += QByteArray(size.width() * size.height() * 4, '\x7f');
    out += QByteArray(((size.width() + 31) / 32) * 4 * size.height(), '\0');
    return out;
}

struct IconEntry {
    int claimedWidth;  // what the directory says (256 is written as 0)
    int claimedHeight;
    QByteArray image;  // a PNG or a bitmap
};

// An icon (type 1) or cursor (type 2) file of these images, in this order.
inline QByteArray IconFile(const QList<IconEntry> &entries, int type = 1)
{
    QByteArray out;
    AppendLe16(out, 0);
    AppendLe16(out, quint32(type));
    AppendLe16(out, quint32(entries.size()));
    quint32 offset = quint32(6 + 16 * entries.size());
    for (const IconEntry &e : entries) {
        out.append(char(e.claimedWidth & 0xff)).append(char(e.claimedHeight & 0xff));
        out.append(char(0)).append(char(0));
        AppendLe16(out, 1);  // planes (a cursor's hot spot x)
        AppendLe16(out, 32); // bits (a cursor's hot spot y)
        AppendLe32(out, quint32(e.image.size()));
        AppendLe32(out, offset);
        offset += quint32(e.image.size());
    }
    for (const IconEntry &e : entries)
        out += e.image;
    return out;
}

// The largest resident size this process has had, in kilobytes: a picture decoded
// in full leaves its mark here even after it is freed.
inline long PeakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace PictureFixtures

namespace PictureFixtures {

// The table every caller of the picture reader is tried with: the bytes of a file
// and the size it shows as (an invalid size: refused, no picture).
struct Case {
    const char *name;
    QByteArray bytes;
    QSize shown;
};

inline QList<Case> Cases()
{
    const QByteArray small = SmallPicture("PNG");
    const QByteArray huge = BlackPng(16000, 16000);
    return {
        {"a 16 x 16 PNG loads", small, QSize(16, 16)},
        // The program's pictures are PNGs; a file of another format is not decoded.
        {"a 16 x 16 bitmap is refused", SmallPicture("BMP"), QSize()},
        {"a 16 x 16 JPEG is refused", SmallPicture("JPG"), QSize()},
        {"a 16 x 16 PPM is refused", SmallPicture("PPM"), QSize()},
        {"a 16 x 16 XPM is refused", SmallPicture("XPM"), QSize()},
        {"a 1 x 1 GIF is refused",
         QByteArray("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 35),
         QSize()},
        {"an icon file of a 16 x 16 PNG is refused", IconFile({{16, 16, small}}), QSize()},
        {"an icon file of a 16 x 16 bitmap is refused", IconFile({{16, 16, IconBitmap(QSize(16, 16), QSize(16, 16))}}),
         QSize()},
        {"a cursor file of a 16 x 16 PNG is refused", IconFile({{16, 16, small}}, 2), QSize()},
        {"a PNG at the side bound loads", BlackPng(4096, 1), QSize(4096, 1)},
        {"a 16,000 x 16,000 PNG is refused", huge, QSize()},
        {"an icon directory saying 16 x 16 around a 16,000 x 16,000 PNG is refused", IconFile({{16, 16, huge}}),
         QSize()},
        {"a second icon image of 16,000 x 16,000 is refused", IconFile({{16, 16, small}, {16, 16, huge}}), QSize()},
        {"a cursor directory saying 16 x 16 around a 16,000 x 16,000 PNG is refused", IconFile({{16, 16, huge}}, 2),
         QSize()},
        {"an icon bitmap whose header says 16,000 x 16,000 is refused",
         IconFile({{0, 0, IconBitmap(QSize(16, 16), QSize(16000, 16000))}}), QSize()},
        {"a PNG header one past the side bound is refused", PngHeaderOnly(4097, 1), QSize()},
        {"a PNG header past the area bound is refused", PngHeaderOnly(2049, 2048), QSize()},
        {"an icon directory with an image past the end is refused", IconFile({{16, 16, small}}).left(30), QSize()},
        {"an icon directory cut short is refused", IconFile({{16, 16, small}, {16, 16, small}}).left(20), QSize()},
    };
}

} // namespace PictureFixtures
