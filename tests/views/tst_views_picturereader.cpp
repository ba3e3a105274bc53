// The views' one picture reader: only a PNG is decoded, and only when its size and
// every compressed stream it holds are within what its picture needs; anything else
// shows as none.

#include "support/PictureFixtures.h"
#include "resources/MeshlookResources.h"
#include "common/QvzRegularFile.h"
#include "views/QvzPictureReader.h"

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace PictureFixtures;

namespace {

// The largest virtual size this process has had, in kilobytes: memory set aside and
// never touched leaves its mark here, not in the resident size.
long PeakVirtualKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// A JPEG's segments as the encoder wrote them: each marker with its segment, and a
// scan's entropy-coded data with its header.
QList<QByteArray> JpegSegments(const QByteArray &jpeg)
{
    QList<QByteArray> segments;
    int at = 0;
    while (at + 1 < jpeg.size()) {
        const int start = at;
        const uchar code = uchar(jpeg.at(at + 1));
        at += 2;
        if (code != 0xd8 && code != 0xd9 && !(code >= 0xd0 && code <= 0xd7))
            at += (uchar(jpeg.at(at)) << 8) | uchar(jpeg.at(at + 1));
        if (code == 0xda) {
            while (at + 1 < jpeg.size()) {
                const uchar next = uchar(jpeg.at(at + 1));
                if (uchar(jpeg.at(at)) == 0xff && next != 0 && !(next >= 0xd0 && next <= 0xd7))
                    break;
                ++at;
            }
        }
        segments.append(jpeg.mid(start, at - start));
    }
    return segments;
}

int JpegScanSegments(const QByteArray &jpeg)
{
    int scans = 0;
    for (const QByteArray &segment : JpegSegments(jpeg))
        scans += uchar(segment.at(1)) == 0xda;
    return scans;
}

// A progressive JPEG of one colour whose last refinement scan of AC coefficients (a
// few bytes for a picture of one colour, however large) repeats until the file holds
// `scans` scans (0: as the encoder wrote it): the decoder passes over the whole
// picture for each.
QByteArray ProgressiveJpeg(const QSize &size, int scans)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        return QByteArray();
    const QList<QByteArray> segments = JpegSegments(bytes);
    int refinement = -1;
    int written = 0;
    for (int i = 0; i < segments.size(); ++i) {
        const QByteArray &s = segments.at(i);
        if (uchar(s.at(1)) != 0xda)
            continue;
        ++written;
        const int components = uchar(s.at(4));
        const int ss = uchar(s.at(5 + 2 * components));
        const int ahAl = uchar(s.at(7 + 2 * components));
        if (ss != 0 && (ahAl >> 4) != 0)
            refinement = i;
    }
    if (refinement < 0 || (scans > 0 && scans < written))
        return QByteArray();
    QByteArray out;
    for (int i = 0; i < segments.size(); ++i) {
        out += segments.at(i);
        if (i == refinement) {
            for (int k = written; k < scans; ++k)
                out += segments.at(i);
        }
    }
    return out;
}

quint32 Le32At(const QByteArray &bytes, int at)
{
    quint32 value = 0;
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | uchar(bytes.at(at + k));
    return value;
}

QByteArray WithLe32At(QByteArray bytes, int at, quint32 value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char(value >> (8 * k));
    return bytes;
}

// A bitmap stored top down: the rows first to last, the height negative.
QByteArray TopDownBitmap(const QSize &size)
{
    const QByteArray bottomUp = SmallPicture("BMP", size);
    const int pixels = int(Le32At(bottomUp, 10));
    const int stride = (bottomUp.size() - pixels) / size.height();
    QByteArray out = bottomUp.left(pixels);
    for (int row = size.height() - 1; row >= 0; --row)
        out += bottomUp.mid(pixels + row * stride, stride);
    const quint32 height = quint32(-size.height());
    for (int k = 0; k < 4; ++k)
        out[22 + k] = char(height >> (8 * k));
    return out;
}


// A 16 x 16 grey PNG whose rows (16 of a filter byte and 16 pixels: 272 bytes) are all
// zero, with `before` between its header and its image data.
QByteArray GreyPng(const QByteArray &zlib, const QByteArray &before = QByteArray())
{
    return PngOf(Ihdr(16, 16), zlib, before);
}

// The same padded with a private chunk to `total` bytes.
QByteArray GreyPngOfBytes(int total)
{
    const int plain = GreyPng(ZeroZlib(272)).size();
    return GreyPng(ZeroZlib(272), Chunk("prVt", QByteArray(total - plain - 12, 'x')));
}

// A chunk of the keyword "Comment", or a profile's name, then its compressed part.
QByteArray Packed(const char *type, const QByteArray &zlib)
{
    const QByteArray head = qstrcmp(type, "iTXt") == 0 ? QByteArray("Comment\0\1\0\0\0", 12)
                                                       : QByteArray("Comment\0\0", 9);
    return Chunk(type, head + zlib);
}

// A PNG as libpng writes it, of zero pixels: another encoder's idea of what the rows of
// each colour type, depth and interlace take.
QByteArray LibpngWritten(int width, int height, int depth, int colourType, bool interlaced)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    QByteArray out;
    // Declared before the jump point: libpng's errors return here.
    const QByteArray row(width * 8, '\0');
    const png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            static_cast<QByteArray *>(png_get_io_ptr(p))->append(reinterpret_cast<const char *>(data), int(size));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(row.constData()));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The header and the inflated image data of a PNG whose chunks are whole.
QPair<QByteArray, QByteArray> HeaderAndRows(const QByteArray &png)
{
    QByteArray ihdr;
    QByteArray zlib;
    for (int at = 8; at + 12 <= png.size();) {
        const int length = int(qFromBigEndian<quint32>(png.constData() + at));
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IHDR")
            ihdr = png.mid(at, 12 + length);
        if (type == "IDAT")
            zlib += png.mid(at + 8, length);
        at += 12 + length;
    }
    QByteArray rows(1 << 20, '\0');
    uLongf size = uLongf(rows.size());
    if (uncompress(reinterpret_cast<Bytef *>(rows.data()), &size, reinterpret_cast<const Bytef *>(zlib.constData()),
                   uLong(zlib.size()))
        != Z_OK)
        return {};
    rows.resize(int(size));
    return {ihdr, rows};
}

QList<Case> ReaderCases()
{
    const QByteArray small = SmallPicture("PNG");
    const QByteArray icon = IconFile({{16, 16, small}});
    const QByteArray bitmap = IconBitmap(QSize(16, 16), QSize(16, 16));
    // 94 bytes: the directory says its one PNG takes 2 GiB.
    const QByteArray greedy = WithLe32At(icon.left(94), 6 + 8, 0x7fff0000u);
    const QByteArray plain = GreyPng(ZeroZlib(272));
    const QByteArray twoColours = Chunk("PLTE", QByteArray("\0\0\0\xff\xff\xff", 6));
    return Cases() + QList<Case>{
        {"a top-down 16 x 16 bitmap is refused", TopDownBitmap(QSize(16, 16)), QSize()},
        {"a 2048 x 2048 PNG at the area bound loads", BlackPng(2048, 2048), QSize(2048, 2048)},
        {"a PNG header one row past the area bound is refused", PngHeaderOnly(2048, 2049), QSize()},
        {"a 16 x 4096 PNG at the height bound loads", BlackPng(16, 4096), QSize(16, 4096)},
        {"a PNG header one past the height bound is refused", PngHeaderOnly(16, 4097), QSize()},
        {"a progressive JPEG is refused", ProgressiveJpeg(QSize(16, 16), 0), QSize()},
        {"a JPEG of 100 scans is refused", ProgressiveJpeg(QSize(16, 16), 100), QSize()},
        {"a JPEG of 101 scans is refused", ProgressiveJpeg(QSize(16, 16), 101), QSize()},
        {"a 94-byte icon file whose image says 2 GiB is refused", greedy, QSize()},
        {"an icon PNG one byte longer than the file is refused", WithLe32At(icon, 6 + 8, quint32(small.size() + 1)),
         QSize()},
        {"an icon bitmap one byte longer than the file is refused",
         WithLe32At(IconFile({{16, 16, bitmap}}), 6 + 8, quint32(bitmap.size() + 1)), QSize()},
        {"an icon directory one entry short is refused", IconFile({{16, 16, small}, {16, 16, small}}).left(6 + 16),
         QSize()},
        {"an icon directory without its images is refused", icon.left(6 + 16), QSize()},
        // Its one entry is a 12-byte bitmap header of 16 x 16 in the entry itself: the
        // second entry is all that is wrong, and it lies past the end.
        {"an icon directory one entry short, its first image within the file, is refused",
         QByteArray("\0\0\1\0\2\0"
                    "\x0c\0\0\0\x10\0\x10\0\x10\0\0\0\x06\0\0\0",
                    22),
         QSize()},

        // The image data inflates to exactly its rows: the decoder would inflate what
        // follows them to the end, however much it is.
        {"a 16 x 16 grey PNG of its 272 bytes of rows loads", plain, QSize(16, 16)},
        {"a 16 x 16 grey PNG whose image data yields 273 bytes is refused", GreyPng(ZeroZlib(273)), QSize()},
        {"a 16 x 16 grey PNG whose image data yields 271 bytes is refused", GreyPng(ZeroZlib(271)), QSize()},
        {"a 16 x 16 grey PNG whose image data yields 256 MiB is refused", GreyPng(ZeroZlib(qint64(256) << 20)),
         QSize()},
        {"a 16 x 16 grey PNG with bytes after its image data's stream is refused",
         GreyPng(ZeroZlib(272) + QByteArray(4, '\0')), QSize()},
        {"a 16 x 16 grey PNG with a byte after its end is refused", plain + 'x', QSize()},
        // Each block builds its code tables anew.
        {"a 16 x 16 grey PNG in 16 blocks loads", GreyPng(ZeroZlibBlocks(272, 16)), QSize(16, 16)},
        {"a 16 x 16 grey PNG in 17 blocks is refused", GreyPng(ZeroZlibBlocks(272, 17)), QSize()},
        {"a 2048 x 2048 grey PNG in 4114 blocks loads", PngOf(Ihdr(2048, 2048), ZeroZlibBlocks(2048 * 2049, 4114)),
         QSize(2048, 2048)},
        {"a 2048 x 2048 grey PNG in 4115 blocks is refused",
         PngOf(Ihdr(2048, 2048), ZeroZlibBlocks(2048 * 2049, 4115)), QSize()},
        // The file is held to its rows stored as they are and 64 KiB beside them.
        {"a 16 x 16 grey PNG of 65,820 bytes loads", GreyPngOfBytes(65820), QSize(16, 16)},
        {"a 16 x 16 grey PNG of 65,821 bytes is refused", GreyPngOfBytes(65821), QSize()},
        // Texts and colour profiles beside the picture never reach the decoder.
        {"a compressed text that unpacks to 8 MB beside the picture loads",
         GreyPng(ZeroZlib(272), Packed("zTXt", ZeroZlib(8000000))), QSize(16, 16)},
        {"an international text that unpacks to 8 MB beside the picture loads",
         GreyPng(ZeroZlib(272), Packed("iTXt", ZeroZlib(8000000))), QSize(16, 16)},
        {"a colour profile that unpacks to 8 MB beside the picture loads",
         GreyPng(ZeroZlib(272), Packed("iCCP", ZeroZlib(8000000))), QSize(16, 16)},
        // The rows' bytes by colour type, bit depth and interlace.
        {"an interlaced 13 x 7 grey PNG of 105 bytes of rows loads", PngOf(Ihdr(13, 7, 8, 0, 1), ZeroZlib(105)),
         QSize(13, 7)},
        {"an interlaced 13 x 7 grey PNG of 106 bytes of rows is refused", PngOf(Ihdr(13, 7, 8, 0, 1), ZeroZlib(106)),
         QSize()},
        {"an interlaced 13 x 7 16-bit RGBA PNG of 742 bytes of rows loads",
         PngOf(Ihdr(13, 7, 16, 6, 1), ZeroZlib(742)), QSize(13, 7)},
        {"a 9 x 3 one-bit palette PNG of 9 bytes of rows loads", PngOf(Ihdr(9, 3, 1, 3), ZeroZlib(9), twoColours),
         QSize(9, 3)},
        {"a 9 x 3 one-bit palette PNG of 10 bytes of rows is refused",
         PngOf(Ihdr(9, 3, 1, 3), ZeroZlib(10), twoColours), QSize()},
    };
}

// PNGs whose chunks the format orders and counts: each is refused for what its chunks
// break (with the reason said), or loads. A chunk costs the decoder its walk however
// few bytes it holds, so the files of many empty chunks cost hundreds of times an
// ordinary picture where they are decoded.
struct ChunkCase {
    const char *name;
    QByteArray bytes;
    QSize shown;      // invalid: refused
    const char *why;  // what the refusal says
};

QList<ChunkCase> ChunkCases()
{
    const QByteArray rgba = SmallPicture("PNG");
    const QByteArray plain = GreyPng(ZeroZlib(272));
    const QByteArray rgbRows = Zlib(QByteArray(16 * (1 + 16 * 3), '\0'));
    const QByteArray rgb = PngOf(Ihdr(16, 16, 8, 2), rgbRows);
    const QByteArray greyKey("\0\x10", 2);
    const QByteArray rgbKey("\0\1\0\2\0\3", 6);
    const QByteArray twoColours = Chunk("PLTE", QByteArray("\0\0\0\xff\xff\xff", 6));
    const QByteArray paletteRows = ZeroZlib(16 * 3);
    const QByteArray emptyTrns = Chunk("tRNS", QByteArray());
    const QByteArray emptyIdat = Chunk("IDAT", QByteArray());
    const QByteArray text = Chunk("tEXt", QByteArray("Title\0x", 7));
    QByteArray gamma;
    AppendBe32(gamma, 45455);
    // The image data of a grey 16 x 16 in chunks of `size` bytes.
    const auto split = [](const QByteArray &zlib, int size) {
        QByteArray out;
        for (int at = 0; at < zlib.size(); at += size)
            out += Chunk("IDAT", zlib.mid(at, size));
        return out;
    };
    const QByteArray head = QByteArray("\x89PNG\r\n\x1a\n", 8) + Ihdr(16, 16);
    const QByteArray end = Chunk("IEND", QByteArray());
    const QByteArray greyZlib = Zlib(QByteArray(272, '\0'));
    // The same rows stored without compression: 283 bytes to share out among chunks.
    QByteArray storedZlib(int(compressBound(272)), '\0');
    uLongf storedSize = uLongf(storedZlib.size());
    compress2(reinterpret_cast<Bytef *>(storedZlib.data()), &storedSize,
              reinterpret_cast<const Bytef *>(QByteArray(272, '\0').constData()), 272, 0);
    storedZlib.resize(int(storedSize));
    return {
        {"a Qt-written 16 x 16 RGBA PNG loads", rgba, QSize(16, 16), ""},
        {"5,541 empty tRNS in an RGBA PNG are refused", BeforeImageData(rgba, Repeated(emptyTrns, 5541)), QSize(),
         "tRNS"},
        {"an empty tRNS in a grey PNG is refused", GreyPng(ZeroZlib(272), emptyTrns), QSize(), "transparency of 0"},
        {"a grey PNG's tRNS of its two bytes loads", GreyPng(ZeroZlib(272), Chunk("tRNS", greyKey)), QSize(16, 16),
         ""},
        {"a grey PNG's second tRNS is refused", GreyPng(ZeroZlib(272), Repeated(Chunk("tRNS", greyKey), 2)), QSize(),
         "a second transparency"},
        {"an RGB PNG's tRNS of its six bytes loads", BeforeImageData(rgb, Chunk("tRNS", rgbKey)), QSize(16, 16), ""},
        {"an RGB PNG's duplicate tRNS is refused", BeforeImageData(rgb, Repeated(Chunk("tRNS", rgbKey), 2)), QSize(),
         "a second transparency"},
        {"a tRNS in an RGBA PNG is refused", BeforeImageData(rgba, Chunk("tRNS", QByteArray(1, '\0'))), QSize(),
         "alpha channel"},
        {"a palette PNG's tRNS after its palette loads",
         PngOf(Ihdr(16, 16, 1, 3), paletteRows, twoColours + Chunk("tRNS", QByteArray(1, '\0'))), QSize(16, 16), ""},
        {"a palette PNG's tRNS longer than its palette is refused",
         PngOf(Ihdr(16, 16, 1, 3), paletteRows, twoColours + Chunk("tRNS", QByteArray(3, '\0'))), QSize(),
         "transparency of 3"},
        {"a palette PNG's tRNS before its palette is refused",
         PngOf(Ihdr(16, 16, 1, 3), paletteRows, Chunk("tRNS", QByteArray(1, '\0')) + twoColours), QSize(),
         "before the palette"},
        {"a palette PNG without its palette is refused", PngOf(Ihdr(16, 16, 1, 3), paletteRows), QSize(),
         "without its palette"},
        {"a palette PNG's second palette is refused", PngOf(Ihdr(16, 16, 1, 3), paletteRows, twoColours + twoColours),
         QSize(), "a second palette"},
        {"a one-bit palette of three colours is refused",
         PngOf(Ihdr(16, 16, 1, 3), paletteRows, Chunk("PLTE", QByteArray(9, '\0'))), QSize(), "palette of 9"},
        {"a palette in a grey PNG is refused", GreyPng(ZeroZlib(272), twoColours), QSize(), "grey picture"},
        {"a palette after the image data is refused",
         head.left(8) + Ihdr(16, 16, 8, 2) + Chunk("IDAT", rgbRows) + twoColours + end, QSize(), "after the image"},
        {"a tRNS after the image data is refused", head + Chunk("IDAT", greyZlib) + Chunk("tRNS", greyKey) + end,
         QSize(), "after the image data"},
        {"four empty IDAT load", head + Repeated(emptyIdat, 4) + Chunk("IDAT", greyZlib) + end, QSize(16, 16), ""},
        {"five empty IDAT are refused", head + Repeated(emptyIdat, 5) + Chunk("IDAT", greyZlib) + end, QSize(),
         "empty image data"},
        {"5,000 empty IDAT are refused", head + Repeated(emptyIdat, 5000) + Chunk("IDAT", greyZlib) + end, QSize(),
         "image data chunks"},
        {"the image data in 16 chunks loads", head + split(storedZlib, (storedZlib.size() + 15) / 16) + end,
         QSize(16, 16), ""},
        {"the image data in 17 chunks is refused", head + split(storedZlib, (storedZlib.size() + 16) / 17) + end,
         QSize(), "more than 16 image data chunks"},
        {"the image data in a chunk a byte each is refused", head + split(storedZlib, 1) + end, QSize(),
         "more than 16 image data chunks"},
        {"image data split by a text is refused",
         head + Chunk("IDAT", greyZlib.left(4)) + text + Chunk("IDAT", greyZlib.mid(4)) + end, QSize(),
         "after other chunks"},
        {"a text after the image data loads", head + Chunk("IDAT", greyZlib) + text + end, QSize(16, 16), ""},
        {"64 texts load", GreyPng(ZeroZlib(272), Repeated(text, 64)), QSize(16, 16), ""},
        {"65 texts are refused", GreyPng(ZeroZlib(272), Repeated(text, 65)), QSize(), "more than 64 chunks"},
        {"a second gAMA is refused", GreyPng(ZeroZlib(272), Repeated(Chunk("gAMA", gamma), 2)), QSize(),
         "a second one"},
        {"a second header is refused", GreyPng(ZeroZlib(272), Ihdr(16, 16)), QSize(), "a second header"},
        {"an unknown chunk the picture needs is refused", GreyPng(ZeroZlib(272), Chunk("ZZZZ", "x")), QSize(),
         "unknown"},
        {"a private chunk beside the picture loads", GreyPng(ZeroZlib(272), Chunk("zzZz", "x")), QSize(16, 16), ""},
        {"a chunk type of no letters is refused", GreyPng(ZeroZlib(272), Chunk("t\x01NS", "x")), QSize(),
         "no chunk type"},
        {"an end chunk of a byte is refused", head + Chunk("IDAT", greyZlib) + Chunk("IEND", "x"), QSize(),
         "an end of 1"},
        {"a 64 x 64 16-bit RGBA PNG of Paeth rows loads", PaethRgba16(64, 64), QSize(64, 64), ""},
    };
}

} // namespace

class TestPictureReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InitMeshlookResources();
    }

    // The program's own pictures are what the reader is held to: each loads through it
    // to the very pixels Qt reads from it unchecked.
    void everyResourcePicture()
    {
        int pictures = 0;
        QDirIterator it(QStringLiteral(":/QVZmonitor/Resources"), {QStringLiteral("*.png")}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            const QImage plain(path);
            QVERIFY2(!plain.isNull(), qPrintable(path));
            QVERIFY2(QvzReadPictureFile(path) == plain, qPrintable(path));
            ++pictures;
        }
        QVERIFY2(pictures > 100, qPrintable(QString::number(pictures)));
    }

    void everyReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        for (const Case &c : ReaderCases())
            QTest::newRow(c.name) << c.bytes << c.shown;
    }

    // The file, the pixmap, the icon and a device of the same bytes agree, and a
    // refused picture is never decoded: the process never grows by what it would take.
    void everyReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        const QString path = Write(QStringLiteral("picture.png"), bytes);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!path.isEmpty());
        const long peakBefore = PeakResidentKb();
        const long virtualBefore = PeakVirtualKb();
        QVERIFY(virtualBefore > 0);

        // The headers are read from a heap block of exactly the file's size, so a read
        // past its end is one the address sanitizer sees.
        std::vector<char> exact(bytes.cbegin(), bytes.cend());
        exact.shrink_to_fit();
        const StQvzPictureHeader header = QvzPictureHeader(QByteArray::fromRawData(exact.data(), int(exact.size())));
        // What reading the file sets aside, measured before anything is compared: memory
        // set aside and never touched ends the program under a limit of virtual memory.
        const QImage fromFile = QvzReadPictureFile(path);
        QVERIFY2(PeakVirtualKb() - virtualBefore < 1024 * 1024,
                 qPrintable(QStringLiteral("virtual size grew by %1 kB").arg(PeakVirtualKb() - virtualBefore)));
        QCOMPARE(header.accepted, shown.isValid());
        QCOMPARE(header.accepted, header.reason.isEmpty());

        // What shows: the picture's size, or nothing.
        const QSize none(0, 0);
        const QSize size = shown.isValid() ? shown : none;
        QCOMPARE(fromFile.size(), size);
        QCOMPARE(QvzReadPixmapFile(path).size(), size);
        const QIcon icon = QvzReadIconFile(path);
        QCOMPARE(icon.isNull(), !shown.isValid());
        if (shown.isValid())
            QCOMPARE(icon.availableSizes(), QList<QSize>{shown});
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(QvzReadPicture(&buffer, QStringLiteral("buffer")).size(), size);

        // A 16,000 x 16,000 grey picture takes 250 MB decoded.
        QVERIFY2(PeakResidentKb() - peakBefore < 128 * 1024,
                 qPrintable(QStringLiteral("grew by %1 kB").arg(PeakResidentKb() - peakBefore)));
        QVERIFY2(PeakVirtualKb() - virtualBefore < 1024 * 1024,
                 qPrintable(QStringLiteral("virtual size grew by %1 kB").arg(PeakVirtualKb() - virtualBefore)));
    }

    // Every colour type, depth and interlace as libpng writes it loads; the same picture
    // whose image data yields a byte more or less than libpng's rows is refused.
    void everyPngKind_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("colourType");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<QSize>("size");
        const QList<QPair<int, QList<int>>> kinds{
            {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_RGB, {8, 16}},
            {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},  {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
            {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}}};
        for (const auto &kind : kinds) {
            for (const int depth : kind.second) {
                for (const bool interlaced : {false, true}) {
                    for (const QSize &size : {QSize(1, 1), QSize(13, 7), QSize(5, 33)}) {
                        QTest::addRow("type %d, %d bits, %s, %dx%d", kind.first, depth,
                                      interlaced ? "interlaced" : "plain", size.width(), size.height())
                            << depth << kind.first << interlaced << size;
                    }
                }
            }
        }
    }

    void everyPngKind()
    {
        QFETCH(int, depth);
        QFETCH(int, colourType);
        QFETCH(bool, interlaced);
        QFETCH(QSize, size);
        const QByteArray written = LibpngWritten(size.width(), size.height(), depth, colourType, interlaced);
        QVERIFY(!written.isEmpty());
        const QPair<QByteArray, QByteArray> parts = HeaderAndRows(written);
        QVERIFY(!parts.first.isEmpty());
        QVERIFY(!parts.second.isEmpty());
        const QByteArray palette = colourType == PNG_COLOR_TYPE_PALETTE
            ? Chunk("PLTE", QByteArray("\0\0\0\xff\xff\xff", 6))
            : QByteArray();
        const qint64 rows = parts.second.size();
        for (const QByteArray &bytes : {written, PngOf(parts.first, ZeroZlib(rows), palette)}) {
            QBuffer buffer;
            buffer.setData(bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            QCOMPARE(QvzReadPicture(&buffer, QStringLiteral("buffer")).size(), size);
        }
        for (const qint64 wrong : {rows - 1, rows + 1}) {
            const StQvzPictureHeader header = QvzPictureHeader(PngOf(parts.first, ZeroZlib(wrong), palette));
            QVERIFY2(!header.accepted, qPrintable(QStringLiteral("%1 bytes of rows for %2").arg(wrong).arg(rows)));
        }
    }

    void pngChunks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("why");
        for (const ChunkCase &c : ChunkCases())
            QTest::newRow(c.name) << c.bytes << c.shown << QString::fromLatin1(c.why);
    }

    // The chunks are held to what the format allows, counted the way the bytes are: a
    // file the format does not allow is refused before it is decoded, with its reason
    // said as a warning of the views; one it allows loads.
    void pngChunks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        QFETCH(QString, why);
        const StQvzPictureHeader header = QvzPictureHeader(bytes);
        QVERIFY2(header.accepted == shown.isValid(), qPrintable(header.reason));
        QVERIFY2(header.reason.contains(why), qPrintable(header.reason));
        if (!shown.isValid())
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("picture buffer not shown: ") + header.reason));
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(QvzReadPicture(&buffer, QStringLiteral("buffer")).size(), shown.isValid() ? shown : QSize(0, 0));
    }

    // The costliest rows the format allows (16-bit RGBA, every row of the Paeth filter)
    // cost about what the ordinary picture of the same size, depth and colour type does
    // (as Qt writes it): the thread CPU time's medians, the two read in turns so that a
    // busy machine weighs on both alike. Twice is what it measures; three times is room
    // for noise, far below what a trick costs (36 times, refused above).
    void costlyRowsNearTheOrdinary()
    {
        const QSize size(256, 256);
        // Varied pixels, a gradient with noise, as a photograph or a shaded icon.
        QImage image(size, QImage::Format_ARGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y,
                               qRgba((x + int(random.bounded(16))) & 255, (y + int(random.bounded(16))) & 255,
                                     (x + y) & 255, 200 + int(random.bounded(56))));
        }
        const QByteArray ordinary = Encoded(image.convertToFormat(QImage::Format_RGBA64), "PNG");
        const QByteArray paeth = PaethRgba16(size.width(), size.height());
        const auto cpuMs = [] {
            timespec now{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
        };
        const auto read = [&cpuMs](const QByteArray &bytes, std::vector<double> &times) {
            QByteArray copy = bytes;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            const double start = cpuMs();
            const QImage picture = QvzReadPicture(&buffer, QStringLiteral("buffer"));
            times.push_back(cpuMs() - start);
            return picture.size();
        };
        std::vector<double> paethTimes;
        std::vector<double> ordinaryTimes;
        for (int round = 0; round < 9; ++round) {
            if (round % 2 == 0) {
                QCOMPARE(read(paeth, paethTimes), size);
                QCOMPARE(read(ordinary, ordinaryTimes), size);
            } else {
                QCOMPARE(read(ordinary, ordinaryTimes), size);
                QCOMPARE(read(paeth, paethTimes), size);
            }
        }
        std::sort(paethTimes.begin(), paethTimes.end());
        std::sort(ordinaryTimes.begin(), ordinaryTimes.end());
        const double ratio = paethTimes[paethTimes.size() / 2] / ordinaryTimes[ordinaryTimes.size() / 2];
        qInfo("16-bit RGBA 256 x 256, Paeth rows %.2f ms, Qt-written %.2f ms: %.2f times",
              paethTimes[paethTimes.size() / 2], ordinaryTimes[ordinaryTimes.size() / 2], ratio);
        QVERIFY2(ratio < 3.0, qPrintable(QString::number(ratio)));
    }

    // The decoder sees only the chunks of the pixels: what Qt reads of the texts beside
    // them (after unpacking them) never reaches it, and the pixels are the same as Qt
    // reads them with every chunk.
    void onlyPixelChunksDecoded()
    {
        // Mid-grey rows, so that a gamma applied to them would show.
        QByteArray rows;
        for (int y = 0; y < 16; ++y)
            rows += '\0' + QByteArray(16, '\x80');
        QByteArray gamma;
        AppendBe32(gamma, 100000); // 1.0
        const QByteArray bytes = GreyPng(Zlib(rows), Chunk("gAMA", gamma)
                                             + Chunk("tEXt", QByteArray("Title\0plain", 11))
                                             + Packed("zTXt", Zlib("packed")));
        const QImage plain = QImage::fromData(bytes);
        QCOMPARE(plain.text(QStringLiteral("Title")), QStringLiteral("plain"));
        QCOMPARE(plain.text(QStringLiteral("Comment")), QStringLiteral("packed"));
        QBuffer buffer;
        buffer.setData(bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const QImage read = QvzReadPicture(&buffer, QStringLiteral("buffer"));
        QCOMPARE(read.textKeys(), QStringList());
        QVERIFY(read == plain);
    }

    // A JPEG within every bound of size whose scans repeat: the decoder would pass over
    // its 2048 x 2048 pixels for each of them (about a millisecond a scan), for minutes
    // on the thread that draws the window. It is refused before it is decoded.
    void manyScansRefusedFast()
    {
        const int scans = 40000;
        const QByteArray bytes = ProgressiveJpeg(QSize(2048, 2048), scans);
        QCOMPARE(JpegScanSegments(bytes), scans);
        QVERIFY2(bytes.size() < 1024 * 1024, qPrintable(QString::number(bytes.size())));
        const QString path = Write(QStringLiteral("scans.ico"), bytes); // read by content, not by name
        QVERIFY(!path.isEmpty());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(QvzReadPictureFile(path).isNull());
        // Refused in milliseconds; decoded it takes most of a minute.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    }

    // The fixtures are what they are named for: the JPEGs hold their scans, the icon
    // file its 94 bytes, the padded PNGs theirs.
    void fixtures()
    {
        QCOMPARE(ReaderCases().at(Cases().size() + 8).bytes.size(), 94);
        QCOMPARE(JpegScanSegments(ProgressiveJpeg(QSize(16, 16), 100)), 100);
        QCOMPARE(JpegScanSegments(ProgressiveJpeg(QSize(16, 16), 101)), 101);
        QVERIFY(JpegScanSegments(ProgressiveJpeg(QSize(16, 16), 0)) > 1);
        QCOMPARE(GreyPngOfBytes(65820).size(), 65820);
        QCOMPARE(GreyPngOfBytes(65821).size(), 65821);
    }

    // The file's size is bounded before a byte of it is read; at the bound it is read.
    void fileBytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("at the bound") << qint64(33554432) << true;
        QTest::newRow("one byte past the bound") << qint64(33554433) << false;
    }

    void fileBytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, shown);
        // The largest picture stored without compression: 2047 x 2048 at 16 bits for
        // each of four channels, each row a filter byte and 16,376 bytes, in stored blocks
        // of 65,535 bytes at most; a private chunk fills it up to the size wanted.
        const QByteArray rows(2048 * (1 + 2047 * 8), '\0');
        QByteArray zlib("\x78\x01", 2);
        for (int at = 0; at < rows.size(); at += 65535) {
            const int n = qMin(65535, rows.size() - at);
            zlib.append(char(at + n == rows.size() ? 1 : 0));
            AppendLe16(zlib, quint32(n));
            AppendLe16(zlib, quint32(~n & 0xffff));
            zlib.append(rows.constData() + at, n);
        }
        AppendBe32(zlib, quint32(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(rows.constData()),
                                         uInt(rows.size()))));
        const QByteArray ihdr = Ihdr(2047, 2048, 16, 6);
        const int plain = PngOf(ihdr, zlib).size();
        QVERIFY(bytes - plain >= 12);
        QByteArray file = PngOf(ihdr, zlib, Chunk("prVt", QByteArray(int(bytes - plain - 12), 'x')));
        QCOMPARE(file.size(), bytes);
        const QString path = Write(QStringLiteral("long.png"), file);
        QVERIFY(!path.isEmpty());
        QCOMPARE(QvzReadPictureFile(path).size(), shown ? QSize(2047, 2048) : QSize(0, 0));
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(!QvzReadPicture(&buffer, QStringLiteral("buffer")).isNull(), shown);
        QFile::remove(path);
    }

    // Only regular files and resources are opened.
    void notAFile()
    {
        QVERIFY(QvzReadPictureFile(QString()).isNull());
        QVERIFY(QvzReadPictureFile(m_dir.path()).isNull());
        QVERIFY(QvzReadPictureFile(m_dir.filePath(QStringLiteral("missing.png"))).isNull());
        const QString fifo = m_dir.filePath(QStringLiteral("fifo.png"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QvzReadPictureFile(fifo).isNull());
        QVERIFY(QvzReadIconFile(fifo).isNull());
        QVERIFY(QvzReadPicture(nullptr, QStringLiteral("none")).isNull());
    }

    // A picture of the program's own is taken by its resource path as Qt reads it; any
    // other path, a picture file or a FIFO among them, is refused without being opened.
    void resourcePicturesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a resource") << QStringLiteral(":/QVZmonitor/Resources/arrow.png") << true;
        QTest::newRow("a picture file") << QStringLiteral("picture.png") << false;
        QTest::newRow("a FIFO") << QStringLiteral("resource-fifo.png") << false;
        QTest::newRow("nothing") << QString() << false;
    }

    void resourcePicturesOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, shown);
        QString path = name;
        if (name == QLatin1String("picture.png")) {
            QByteArray png;
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG"));
            path = Write(name, png);
            QVERIFY(!QvzReadPictureFile(path).isNull());
        } else if (name.endsWith(QLatin1String("fifo.png"))) {
            path = m_dir.filePath(name);
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        const QPixmap pixmap = QvzResourcePixmap(path);
        QCOMPARE(!pixmap.isNull(), shown);
        QCOMPARE(!QvzResourceIcon(path).isNull(), shown);
        QFile file;
        QCOMPARE(QvzOpenResource(path, file), shown);
        QCOMPARE(file.isOpen(), shown);
        if (shown)
            QCOMPARE(pixmap.toImage(), QImage(path).convertToFormat(pixmap.toImage().format()));
        if (!path.isEmpty() && !shown)
            QFile::remove(path);
    }
};

QTEST_MAIN(TestPictureReader)
#include "tst_views_picturereader.moc"
