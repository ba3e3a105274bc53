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
// Last, the main window (offscreen, built without components on a real registry and
// network model) with ten terminals' icons of 2048 x 2048 in the device list, while it
// does what a user and the monitor ask of it in turns every 50 ms (the tree's
// selection moved between two switches of ten such terminals each, the whole window
// painted, the tree drawn again as after a search): how long an event posted to the
// GUI thread waits for its answer, the 99th percentile, beside the same window with
// the default icon, the two taking turns; and what each of the three costs on its own.
//
//   bench_views_pictures [--rounds 7] [--sides 16,256,2048] [--window-seconds 4]
//
// Meaningful only from a Release build without sanitizers. Not run by CTest.

#include "app/DeviceListNetwork.h"

#include "app/QVZmonitor.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzConvert.h"
#include "views/PingRunner.h"
#include "views/QvzPictureCache.h"
#include "views/QvzPictureReader.h"
#include "views/ViewShared.h"

#include "support/BenchFigures.h"
#include "support/OwnTestHome.h"
#include "support/PictureFixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QTableWidget>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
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

// ---- The window's answers with large icons in view ----

class CSilentDialogs : public IQvzUserDialogs
{
public:
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &, const QString &,
                                               QMessageBox::StandardButtons, QMessageBox::StandardButton,
                                               const QvzBoxButtonTexts &) override
    {
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int Exec(QDialog *) override { return 0; }
    void OpenUrl(const QUrl &) override {}
};



QTreeWidgetItem *TreeItemOf(QTreeWidget *tree, const QByteArray &mac)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, kRoleDeviceMac).toByteArray() == mac)
            return *it;
    }
    return nullptr;
}

double Percentile(QVector<double> values, int percent)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(qMin(int(values.size()) - 1, int(values.size()) * percent / 100));
}

// What one phase measured: each answer's wait, and the wall time of each kind of work.
struct StPhase {
    QVector<double> answers;
    QVector<double> work[3];
};

const char *const kWorkNames[3] = {"a selection change", "a paint of the whole window", "a tree redraw"};

// For `ms`: the three kinds of work in turns, one every 50 ms, while another thread
// posts an event to the GUI thread every 2 ms, as input comes whatever the window is
// doing, and each is timed from its posting until the GUI thread runs it.
void RunPhase(QVZmonitor &window, const QList<QByteArray> &switches, qint64 ms, StPhase *phase)
{
    QTreeWidget *tree = window.Form().treeWidget;
    int turn = 0;
    QTimer work;
    work.setInterval(50);
    QObject::connect(&work, &QTimer::timeout, &window, [&] {
        const int kind = turn % 3;
        QElapsedTimer clock;
        clock.start();
        if (kind == 0) {
            // The selection moves to the other switch, as a click does.
            const QByteArray to = switches.at((turn / 3) % 2);
            if (QTreeWidgetItem *item = TreeItemOf(tree, to))
                tree->setCurrentItem(item);
        } else if (kind == 1) {
            window.repaint();
        } else {
            window.updateNetworkState();
        }
        phase->work[kind].append(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        ++turn;
    });
    QObject answers;
    std::atomic<bool> stop{false};
    std::thread prober([&] {
        while (!stop) {
            const auto posted = std::chrono::steady_clock::now();
            QMetaObject::invokeMethod(
                &answers,
                [phase, posted] {
                    phase->answers.append(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - posted).count());
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    work.start();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
    loop.exec();
    work.stop();
    stop = true;
    prober.join();
    // The answers still posted.
    QCoreApplication::sendPostedEvents(&answers);
}

void WindowAnswers(int rounds, int seconds)
{
    OwnTestHome::Enter();
    const EModelNameType model = DeviceListTest::FullColumnModel();
    const QByteArray modelName = CAddDeviceInfoManager::getInstance()->getModelName(model).toLatin1();
    DeviceListTest::StListNetwork net;
    const QList<QByteArray> switches = net.Build({10, 10}, 10, modelName.constData());
    // Terminal i of either switch shows picture i; every terminal has an address, so
    // its row has its browser button too.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/icon/");
    QImage image = PictureFixtures::NoisyImage(QSize(2048, 2048), 3);
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        // Each file its own bytes, as ten users' pictures are.
        image.setPixel(i, 0, qRgba(i, 0, 0, 255));
        const QString name = QStringLiteral("zz_bench_%1_%2.png").arg(QCoreApplication::applicationPid()).arg(i);
        QFile file(folder + name);
        const QByteArray bytes = Encoded(image, "PNG");
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::printf("window answers: no picture written in %s\n", qPrintable(folder));
            return;
        }
        names.append(name);
    }
    struct Remove {
        QString folder;
        QStringList names;
        ~Remove()
        {
            for (const QString &name : names)
                QFile::remove(folder + name);
        }
    } remove{folder, names};
    const auto icons = [&net, &names](bool large) {
        for (int t = 0; t < 20; ++t)
            net.registry->ChangeModelIcon(DeviceListTest::MacOf(0x7e, t),
                                          large ? names.at(t % 10) : QStringLiteral("A00_default.png"));
    };

    const QByteArray pc = DeviceListTest::MacOf(0xcc, 1);
    CSilentDialogs dialogs;
    StQvzMonitorOptions options;
    options.startComponents = false;
    options.dialogs = &dialogs;
    options.useArguments = true;
    options.arguments = QStringList{QStringLiteral("Meshlook")};
    options.captureDevices = [pc](QList<StAllDevs> *list) {
        StAllDevs dev;
        dev.name = QStringLiteral("cap0");
        memcpy(dev.mac, pc.constData(), 6);
        *list = {dev};
        return 0;
    };
    options.systemInterfaces = [pc] {
        return QList<StSystemInterface>{
            {QStringLiteral("eth0"), QVZCMN_ConvertMACAddress4Display(pc),
             QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanMulticast}};
    };
    options.registry = net.registry.get();
    options.network = net.network.get();
    options.snapshot = net.snapshot.get();
    net.host.SetIdle(true);
    QVZmonitor window(options);
    window.SetPingRunnerFactory([] { return new DeviceListTest::CAnsweringPing; });
    QComboBox *reference = window.Form().comboBoxReferenceNode;
    {
        const QSignalBlocker block(reference);
        reference->addItem(QStringLiteral("switch 0"), switches.first());
        reference->setCurrentIndex(0);
    }
    window.resize(1600, 1000);
    window.show();
    QList<CCompareMatchInfo> rows;
    net.network->GetNetworkTreeInfo(rows);
    window.ProcTreeDisp(switches.first(), rows, switches.first());
    // The first redraws register the terminals' labels.
    window.DispList(switches.last());
    window.DispList(switches.first());
    for (int t = 0; t < 20; ++t) {
        const QByteArray mac = DeviceListTest::MacOf(0x7e, t);
        net.registry->ChangeModelName(mac, QStringLiteral("PC-%1").arg(t));
        net.registry->SetModelDataIpAddr(mac, QStringLiteral("10.0.0.%1").arg(t + 10));
    }
    QCoreApplication::processEvents();

    StPhase plain;
    StPhase large;
    for (int r = 0; r < rounds; ++r) {
        icons(false);
        RunPhase(window, switches, seconds * 1000, &plain);
        icons(true);
        RunPhase(window, switches, seconds * 1000, &large);
    }
    int shown = 0;
    for (int row = 0; row < window.Form().tableWidget->rowCount(); ++row) {
        const auto *kind = qobject_cast<const QLabel *>(window.Form().tableWidget->cellWidget(row, 3));
        shown += kind && kind->pixmap(Qt::ReturnByValue).size() == QSize(32, 32);
    }
    std::printf("large pictures shown in the list at the end: %d of %d rows\n", shown,
                window.Form().tableWidget->rowCount());
    CQvzPictureCache *pictures = CQvzPictureCache::Shared();
    std::printf("window answers over %d rounds of %d s each side: ten 2048 x 2048 icons %d answers, p50 %.2f ms, "
                "p99 %.2f ms, the longest %.2f ms; default icons %d answers, p50 %.2f ms, p99 %.2f ms, the longest "
                "%.2f ms; pictures read %d\n",
                rounds, seconds, int(large.answers.size()), Percentile(large.answers, 50),
                Percentile(large.answers, 99), Percentile(large.answers, 100), int(plain.answers.size()),
                Percentile(plain.answers, 50), Percentile(plain.answers, 99), Percentile(plain.answers, 100),
                pictures ? pictures->Reads() : -1);
    for (int kind = 0; kind < 3; ++kind)
        std::printf("  %s (wall): ten large icons median %.2f ms, p99 %.2f ms (%d); default icons median %.2f ms, "
                    "p99 %.2f ms (%d)\n",
                    kWorkNames[kind], Percentile(large.work[kind], 50), Percentile(large.work[kind], 99),
                    int(large.work[kind].size()), Percentile(plain.work[kind], 50), Percentile(plain.work[kind], 99),
                    int(plain.work[kind].size()));
    BenchFigures::TableRow("window, ten 2048x2048 icons in view: answer p99 (wall; ref. default icons, in turns)",
                           Percentile(large.answers, 99), Percentile(plain.answers, 99), "ms");
    BenchFigures::GoalRow("window, ten 2048x2048 icons in view: answer p99 vs goal", Percentile(large.answers, 99),
                          50, "ms");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The refused files each say why as a warning, round after round: the table is
    // what this run is for.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nmeshlook.views.warning=false"));
    QCommandLineParser parser;
    const QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("rounds per figure"), QStringLiteral("n"),
                                    QStringLiteral("7"));
    const QCommandLineOption sides(QStringLiteral("sides"), QStringLiteral("the square pictures' sides"),
                                   QStringLiteral("list"), QStringLiteral("16,256,2048"));
    const QCommandLineOption windowSeconds(QStringLiteral("window-seconds"),
                                           QStringLiteral("seconds of each side of a window round (0: none)"),
                                           QStringLiteral("s"), QStringLiteral("4"));
    parser.addOption(rounds);
    parser.addOption(sides);
    parser.addOption(windowSeconds);
    parser.process(app);
    g_rounds = qMax(1, parser.value(rounds).toInt());
    for (const QString &side : parser.value(sides).split(QLatin1Char(','))) {
        if (side.isEmpty())
            continue;
        const int n = qBound(1, side.toInt(), 2048);
        Size(QSize(n, n));
        Kinds(QSize(n, n));
    }
    const int seconds = qBound(0, parser.value(windowSeconds).toInt(), 600);
    if (seconds > 0)
        WindowAnswers(3, seconds);
    return 0;
}
