// What the picture reader's worst accepted file costs beside an ordinary picture of the
// same size, depth and colour type: for each size, the PNGs Qt writes of it (RGBA of
// varied pixels at 8 and at 16 bits a channel, the ordinary pictures) and the costliest
// PNGs the reader still accepts (its stream cut into as many blocks as it may hold, its
// 64 KiB beside the rows filled with a compressed text, interlaced or not); a row shows
// the costliest of each depth. Then files of the other formats the reader refuses,
// beside the ordinary PNG: the cost of refusing them. Then the chunks a PNG may hold
// too many of (empty or repeated transparency, empty image data) and 16-bit rows all
// of the costliest filter, each beside the Qt-written picture of the same size, depth
// and colour type. Each is read through the reader, bytes in memory to a decoded
// picture, on this thread, in turns with its reference; a figure is the median of the
// rounds' thread CPU time, so the ratio holds on a busy machine.
//
//   bench_views_pictures [--rounds 7] [--sides 16,256,2048]
//
// Meaningful only from a Release build without sanitizers. Not run by CTest.

#include "views/QvzPictureReader.h"

#include "support/BenchFigures.h"
#include "support/PictureFixtures.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cstdio>
#include <zlib.h>

using namespace PictureFixtures;

namespace {

int g_rounds = 7;

// Varied pixels: a gradient with noise, as a photograph or a drawn icon with shading.
QImage Varied(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgba((x + int(random.bounded(16))) & 255, (y + int(random.bounded(16))) & 255,
                            (x + y) & 255, 200 + int(random.bounded(56)));
    }
    return image;
}

// The RGBA rows of `image` at 8 or 16 bits a channel, interlaced or not, each behind
// filter byte 0.
QByteArray Rows(const QImage &image, bool sixteen, bool interlaced)
{
    static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const int kWhole[1][4] = {{0, 0, 1, 1}};
    QByteArray rows;
    const auto passes = interlaced ? 7 : 1;
    for (int p = 0; p < passes; ++p) {
        const int *pass = interlaced ? kPasses[p] : kWhole[0];
        if (pass[0] >= image.width())
            continue;
        for (int y = pass[1]; y < image.height(); y += pass[3]) {
            rows.append('\0');
            for (int x = pass[0]; x < image.width(); x += pass[2]) {
                const QRgb c = image.pixel(x, y);
                for (const int v : {qRed(c), qGreen(c), qBlue(c), qAlpha(c)}) {
                    rows.append(char(v));
                    if (sixteen)
                        rows.append(char(v ^ 0x5a));
                }
            }
        }
    }
    return rows;
}

// `raw` deflated in `blocks` blocks, each ended with a block flush.
QByteArray ZlibInBlocks(const QByteArray &raw, qint64 blocks)
{
    z_stream z{};
    deflateInit(&z, 6);
    QByteArray out(int(deflateBound(&z, uLong(raw.size())) + blocks * 64 + 64), '\0');
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const qint64 step = (raw.size() + blocks - 1) / blocks;
    for (qint64 at = 0; at < raw.size(); at += step) {
        const qint64 n = qMin<qint64>(step, raw.size() - at);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData() + at));
        z.avail_in = uInt(n);
        deflate(&z, at + n >= raw.size() ? Z_FINISH : Z_BLOCK);
    }
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// A compressed text of `bytes` varied letters.
QByteArray Text(int bytes)
{
    QByteArray text;
    QRandomGenerator random(11);
    while (text.size() < bytes)
        text.append(char('a' + random.bounded(26)));
    return Chunk("zTXt", QByteArray("Comment\0\0", 9) + Zlib(text));
}

// The costliest accepted PNG of this picture: as many blocks as the reader takes, with
// the text beside it; tries fewer blocks until the reader takes it.
QByteArray Worst(const QImage &image, bool sixteen, bool interlaced, bool text, bool most, qint64 *blocksUsed)
{
    const QByteArray rows = Rows(image, sixteen, interlaced);
    const QByteArray ihdr =
        Ihdr(quint32(image.width()), quint32(image.height()), sixteen ? 16 : 8, 6, interlaced ? 1 : 0);
    const QByteArray beside = text ? Text(60 * 1024) : QByteArray();
    for (qint64 blocks = most ? rows.size() / 1024 + 16 : 1; blocks > 0; blocks -= qMax<qint64>(1, blocks / 64)) {
        const QByteArray png = PngOf(ihdr, ZlibInBlocks(rows, blocks), beside);
        if (QvzPictureHeader(png).accepted) {
            *blocksUsed = blocks;
            return png;
        }
    }
    return QByteArray();
}

void Row(const QByteArray &what, double figure, double reference)
{
    BenchFigures::TableRow(what.constData(), figure, reference, "ms");
}

// The median thread CPU ms of reading `subject` and of reading `reference`, their
// rounds taken in turns (the subject first in even rounds, the reference first in odd
// ones), so that whatever else the machine does weighs on both alike; -1 for a side
// that does not read as its expected size (an invalid size: refused).
QPair<double, double> PairCost(const QByteArray &subject, const QSize &subjectShown, const QByteArray &reference,
                               const QSize &referenceShown)
{
    BenchFigures::StTimes subjectTimes;
    BenchFigures::StTimes referenceTimes;
    bool subjectRight = true;
    bool referenceRight = true;
    const auto read = [](const QByteArray &bytes, const QSize &expected, BenchFigures::StTimes &times, bool &right) {
        BenchFigures::Time(times, [&] {
            QByteArray copy = bytes;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            const QImage image = QvzReadPicture(&buffer, QStringLiteral("bench"));
            right = right && (expected.isValid() ? image.size() == expected : image.isNull());
        });
    };
    for (int r = 0; r < g_rounds; ++r) {
        if (r % 2 == 0) {
            read(subject, subjectShown, subjectTimes, subjectRight);
            read(reference, referenceShown, referenceTimes, referenceRight);
        } else {
            read(reference, referenceShown, referenceTimes, referenceRight);
            read(subject, subjectShown, subjectTimes, subjectRight);
        }
    }
    return qMakePair(subjectRight ? BenchFigures::Median(subjectTimes.cpu) : -1.0,
                     referenceRight ? BenchFigures::Median(referenceTimes.cpu) : -1.0);
}

void Size(const QSize &size)
{
    const QImage image = Varied(size);
    const QByteArray side = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
    const QByteArray ordinary = Encoded(image, "PNG");
    const QByteArray ordinary16 = Encoded(image.convertToFormat(QImage::Format_RGBA64), "PNG");

    struct Variant {
        const char *name;
        bool sixteen;
        bool interlaced;
        bool text;
        bool most;
    };
    // The worst of each depth, beside the Qt-written picture of that depth.
    double worst[2] = {0, 0};
    double reference[2] = {0, 0};
    for (const Variant &v : {Variant{"8-bit RGBA, most blocks", false, false, false, true},
                             Variant{"8-bit RGBA, interlaced, most blocks, 64 KiB text", false, true, true, true},
                             Variant{"16-bit RGBA, one block", true, false, false, false},
                             Variant{"16-bit RGBA, most blocks", true, false, false, true},
                             Variant{"16-bit RGBA, interlaced, most blocks, 64 KiB text", true, true, true, true}}) {
        qint64 blocks = 0;
        const QByteArray png = Worst(image, v.sixteen, v.interlaced, v.text, v.most, &blocks);
        const QByteArray &plain = v.sixteen ? ordinary16 : ordinary;
        const QPair<double, double> cost = png.isEmpty() ? qMakePair(-1.0, 0.0) : PairCost(png, size, plain, size);
        std::printf("%s %s: %d bytes in %lld blocks, %.3f ms; Qt-written %d bytes, %.3f ms\n", side.constData(),
                    v.name, int(png.size()), static_cast<long long>(blocks), cost.first, int(plain.size()),
                    cost.second);
        const int depth = v.sixteen ? 1 : 0;
        if (cost.first < 0 || reference[depth] == 0 || cost.first / cost.second > worst[depth] / reference[depth]) {
            worst[depth] = cost.first;
            reference[depth] = cost.second;
        }
    }
    Row("picture reader, worst accepted 8-bit RGBA PNG " + side
            + " (CPU; ref. Qt-written 8-bit RGBA PNG of the same size, read in turns)",
        worst[0], reference[0]);
    Row("picture reader, worst accepted 16-bit RGBA PNG " + side
            + " (CPU; ref. Qt-written 16-bit RGBA PNG of the same size, read in turns)",
        worst[1], reference[1]);

    // The refused formats: what refusing them costs beside the ordinary picture.
    double refusing = 0;
    double refusingReference = 0;
    for (const char *format : {"JPEG", "BMP", "PPM", "XPM"}) {
        QByteArray bytes;
        if (format == QByteArray("JPEG")) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setProgressiveScanWrite(true);
            writer.write(image);
        } else {
            bytes = Encoded(image, format);
        }
        const QPair<double, double> cost = PairCost(bytes, QSize(), ordinary, size);
        std::printf("%s %s refused: %d bytes, %.3f ms\n", side.constData(), format, int(bytes.size()), cost.first);
        if (cost.first < 0 || refusingReference == 0 || cost.first / cost.second > refusing / refusingReference) {
            refusing = cost.first;
            refusingReference = cost.second;
        }
    }
    Row("picture reader, refusing a JPEG, BMP, PPM or XPM " + side + " (CPU; ref. Qt-written PNG, read in turns)",
        refusing, refusingReference);
}

// The most copies of `chunk` the file's bytes may hold beside the rows of `ordinary`,
// put before its image data.
QByteArray Stuffed(const QByteArray &ordinary, const QSize &size, int bytesPerPixel, const QByteArray &chunk)
{
    const qint64 rows = qint64(size.height()) * (1 + qint64(size.width()) * bytesPerPixel);
    const qint64 room = 8 + rows + rows / 64 + kPngMetadataBytes - ordinary.size();
    return BeforeImageData(ordinary, Repeated(chunk, int(qMax<qint64>(2, room / chunk.size()))));
}

// The files the chunks of a PNG once made costly, and the costly rows the format allows,
// each beside the ordinary picture of its size, depth and colour type (Qt-written).
void Kinds(const QSize &size)
{
    const QImage image = Varied(size);
    const QByteArray side = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
    const QByteArray rgba8 = Encoded(image, "PNG");
    const QByteArray rgb8 = Encoded(image.convertToFormat(QImage::Format_RGB32), "PNG");
    const QByteArray rgba16 = Encoded(image.convertToFormat(QImage::Format_RGBA64), "PNG");
    QByteArray transparentRgb;
    AppendBe32(transparentRgb, 0x00010002);
    AppendBe32(transparentRgb, 0x00030004);
    transparentRgb.truncate(6);
    const QByteArray empty = Chunk("tRNS", QByteArray());

    struct Kind {
        const char *name;
        QByteArray subject;
        QSize shown; // invalid where the reader refuses the file
        QByteArray reference;
    };
    const QList<Kind> kinds{
        {"many empty tRNS, 8-bit RGBA", Stuffed(rgba8, size, 4, empty), QSize(), rgba8},
        {"many empty tRNS, 16-bit RGBA", Stuffed(rgba16, size, 8, empty), QSize(), rgba16},
        {"duplicate tRNS, 8-bit RGB", BeforeImageData(rgb8, Repeated(Chunk("tRNS", transparentRgb), 2)), QSize(),
         rgb8},
        {"many empty IDAT, 8-bit RGBA", Stuffed(rgba8, size, 4, Chunk("IDAT", QByteArray())), QSize(), rgba8},
        {"Paeth rows, 16-bit RGBA", PaethRgba16(size.width(), size.height()), size, rgba16},
    };
    for (const Kind &kind : kinds) {
        const QPair<double, double> cost = PairCost(kind.subject, kind.shown, kind.reference, size);
        std::printf("%s %s: %d bytes, %s, %.3f ms; ordinary %d bytes, %.3f ms\n", side.constData(), kind.name,
                    int(kind.subject.size()), kind.shown.isValid() ? "accepted" : "refused", cost.first,
                    int(kind.reference.size()), cost.second);
        Row(QByteArray("picture reader, ") + kind.name + " " + side
                + " (CPU; ref. Qt-written PNG of the same size, depth and colour type, read in turns)",
            cost.first, cost.second);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The refused files each say why as a warning, round after round: the table is
    // what this run is for.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nmeshlook.views.warning=false"));
    QCommandLineParser parser;
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("rounds per figure"), QStringLiteral("n"),
                                    QStringLiteral("7"));
    const QCommandLineOption sides(QStringLiteral("sides"), QStringLiteral("the square pictures' sides"),
                                   QStringLiteral("list"), QStringLiteral("16,256,2048"));
    parser.addOption(rounds);
    parser.addOption(sides);
    parser.process(app);
    g_rounds = qMax(1, parser.value(rounds).toInt());
    for (const QString &side : parser.value(sides).split(QLatin1Char(','))) {
        const int n = qBound(1, side.toInt(), 2048);
        Size(QSize(n, n));
        Kinds(QSize(n, n));
    }
    return 0;
}
