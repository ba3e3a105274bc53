// The snapshot file at the sizes a large network gives: the read of "snapshot.nms" into
// the store and the registry, and the first comparison of the tree against it while
// no switch has answered yet (every row of the snapshot then shows as missing, the
// heaviest case for the caution upkeep). Then a file far beyond the largest network
// (as a user once made by hand), which must be refused quickly. Each round builds the
// components afresh, so every read and comparison is a first one. Prints the wall
// time and the CPU time of the calling thread (median and least of the rounds) and
// the peak memory.
//
// Beside them, measured in the same run: a plain read of the same file (QFile::readAll,
// the bytes split into lines and each line at its " = "), the reference of the read;
// how the read grows from the smallest size to the largest, beside how the plain read
// grows; and the refused File Open beside the read of the largest accepted file.
//
//   bench_snapshot_file [--rows 20000,100000] [--refused 1747644] [--rounds 3]
//
// Meaningful only from a Release build without sanitizers. Not run by CTest.

#include "network/CNetworkManager.h"
#include "network/CSnapshot.h"

#include "common/QvzFileLimits.h"
#include "common/QvzTiming.h"
#include "support/BenchFigures.h"
#include "support/ModelStack.h"
#include "support/OwnTestHome.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace BenchFigures;

namespace {

QByteArray Hex12(quint8 kind, int n)
{
    QByteArray mac = QByteArray::fromHex("020000000000");
    mac[1] = static_cast<char>(kind);
    mac[3] = static_cast<char>((n >> 16) & 0xFF);
    mac[4] = static_cast<char>((n >> 8) & 0xFF);
    mac[5] = static_cast<char>(n & 0xFF);
    return mac.toHex();
}

// A snapshot as the system writes one for `rows` connections: switches of 52 ports
// whose ports 1 to 50 each hold a device, every device with a comment, every switch
// with its model type and system name.
QByteArray SnapshotFile(int rows)
{
    constexpr int kRowsPerSwitch = 50;
    const int switches = (rows + kRowsPerSwitch - 1) / kRowsPerSwitch;
    QByteArray connections = "[CONNECTION]\n";
    QByteArray comments = "[COMMENT]\n";
    QByteArray types = "[MODELTYPE]\n";
    QByteArray names = "[SYSTEMNAME]\n";
    for (int i = 0; i < rows; ++i) {
        const QByteArray parent = Hex12(0x5c, i / kRowsPerSwitch);
        const QByteArray device = Hex12(0x7e, i);
        connections += parent + '_' + QByteArray::number(i % kRowsPerSwitch + 1) + " = " + device + '\n';
        comments += device + " = \"rack " + QByteArray::number(i / 40) + " slot " + QByteArray::number(i % 40) + "\"\n";
    }
    for (int s = 0; s < switches; ++s) {
        types += Hex12(0x5c, s) + " = \"JXQ4810-52GT\"\n";
        names += Hex12(0x5c, s) + " = \"floor-" + QByteArray::number(s) + "\"\n";
    }
    return "\xEF\xBB\xBF[FORMAT]\nTYPE = NETWORK_SNAPSHOT_KT\nVERSION = 1.1\n\n" + connections + '\n' + comments + '\n'
        + types + '\n' + names + '\n';
}

QString Figures(const StTimes &t)
{
    return QStringLiteral("%1 ms wall (least %2), %3 ms CPU (least %4)")
        .arg(Median(t.wall), 0, 'f', 1)
        .arg(Least(t.wall), 0, 'f', 1)
        .arg(Median(t.cpu), 0, 'f', 1)
        .arg(Least(t.cpu), 0, 'f', 1);
}

bool Place(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The reference of a read: the whole file read at once, split into lines, each line
// split at its " = "; the lines with one are counted.
int PlainRead(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int pairs = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int equals = line.indexOf(" = ");
        if (equals > 0 && equals + 3 < line.size())
            ++pairs;
    }
    return pairs;
}

// The CPU medians of one size's read and of the plain read beside it.
struct StReadFigures {
    int rows = 0;
    double read = 0;
    double plain = 0;
};

StReadFigures RunRead(int rows, int rounds)
{
    const QByteArray bytes = SnapshotFile(rows);
    StTimes read;
    StTimes plain;
    StTimes compare;
    int pairs = 0;
    int entries = 0;
    int treeRows = 0;
    quint32 code = 0;
    for (int r = 0; r < rounds; ++r) {
        auto stack = std::make_unique<StModelStack>();
        if (!Place(stack->snapshot->SnapshotFilePath(), bytes))
            qFatal("cannot write the snapshot file");
        Time(read, [&] { code = stack->snapshot->ReadSnapshotFile(); });
        Time(compare, [&] { stack->network->UpdateNetworkInfo(nullptr); });
        Time(plain, [&] { pairs = PlainRead(stack->snapshot->SnapshotFilePath()); });
        entries = stack->snapshot->GetSnapConnectInfoList().size();
        QList<CCompareMatchInfo> tree;
        stack->network->GetCompareMatchInfoList(tree);
        treeRows = tree.size();
        while (!stack->EndAll())
            ;
    }
    printf("%7d rows, %5.1f MB: code 0x%08X, %d entries, %d tree rows\n", rows, bytes.size() / 1e6, code, entries,
           treeRows);
    printf("        read             %s\n", qPrintable(Figures(read)));
    printf("        first comparison %s\n", qPrintable(Figures(compare)));
    printf("        plain read       %s (%d lines with \" = \")\n", qPrintable(Figures(plain)), pairs);
    printf("        memory: peak %.1f MiB\n", PeakMiB());
    fflush(stdout);
    return {rows, Median(read.cpu), Median(plain.cpu)};
}

// The CPU median of the refused File Open.
double RunRefused(int rows, int rounds)
{
    const QByteArray bytes = SnapshotFile(rows);
    StTimes open;
    quint32 code = 0;
    int entries = 0;
    for (int r = 0; r < rounds; ++r) {
        auto stack = std::make_unique<StModelStack>();
        if (!Place(stack->snapshot->SnapshotFilePath(), bytes))
            qFatal("cannot write the snapshot file");
        // The whole of File Open: the read refused, the file kept aside, the tree rebuilt.
        // The read runs on the save queue's worker; its result is applied here when back.
        Time(open, [&] {
            stack->snapshot->NotifySnapshotFileOpenRequest();
            while (!stack->snapshot->FileWorkDone())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            code = stack->snapshot->LastSnapshotRead();
        });
        entries = stack->snapshot->GetSnapConnectInfoList().size();
        while (!stack->EndAll())
            ;
    }
    printf("%7d rows, %5.1f MB (bound %d): code 0x%08X, %d entries\n", rows, bytes.size() / 1e6, kMaxSnapshotRows, code,
           entries);
    printf("        File Open        %s\n", qPrintable(Figures(open)));
    printf("        memory: peak %.1f MiB\n", PeakMiB());
    fflush(stdout);
    return Median(open.cpu);
}

// n^k between two sizes; 0 when a figure is missing.
double Exponent(double from, double to, int fromN, int toN)
{
    return from > 0 && to > 0 && fromN > 0 && toN != fromN ? std::log(to / from) / std::log(double(toN) / double(fromN))
                                                           : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OwnTestHome::Enter();
    QvzTiming::SetScalePercent(1);
    QLoggingCategory::setFilterRules(QStringLiteral("meshlook.*.debug=false"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("Snapshot sizes in rows, comma separated."),
                            QStringLiteral("list"), QStringLiteral("20000,100000"));
    QCommandLineOption refused(QStringLiteral("refused"), QStringLiteral("Rows of the file beyond the bound (0: none)."),
                               QStringLiteral("n"), QStringLiteral("1747644"));
    QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Rounds per size (median shown)."),
                              QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({rows, refused, rounds});
    parser.process(app);
    const int n = qMax(1, parser.value(rounds).toInt());
    QList<StReadFigures> reads;
    for (const QString &size : parser.value(rows).split(QLatin1Char(','), Qt::SkipEmptyParts))
        reads.append(RunRead(size.toInt(), n));
    const int refusedRows = parser.value(refused).toInt();
    const double refusedCpu = refusedRows > 0 ? RunRefused(refusedRows, n) : 0.0;

    // The table's rows: the largest read beside its plain read, the growth from the
    // smallest size to the largest beside the plain read's, the refusal beside that read.
    if (reads.isEmpty())
        return 0;
    const StReadFigures &largest = *std::max_element(
        reads.cbegin(), reads.cend(), [](const StReadFigures &a, const StReadFigures &b) { return a.rows < b.rows; });
    const StReadFigures &smallest = *std::min_element(
        reads.cbegin(), reads.cend(), [](const StReadFigures &a, const StReadFigures &b) { return a.rows < b.rows; });
    TableRow(QByteArray("snapshot file read, " + QByteArray::number(largest.rows)
                        + " rows (CPU; ref. plain readAll + line split)")
                 .constData(),
             largest.read, largest.plain, "ms");
    if (largest.rows != smallest.rows) {
        const double read = Exponent(smallest.read, largest.read, smallest.rows, largest.rows);
        const double plain = Exponent(smallest.plain, largest.plain, smallest.rows, largest.rows);
        printf("read growth %d -> %d rows: n^%.2f, plain read n^%.2f\n", smallest.rows, largest.rows, read, plain);
        TableRow(QByteArray("snapshot file read growth " + QByteArray::number(smallest.rows) + " -> "
                            + QByteArray::number(largest.rows) + " rows (n^k; ref. plain read's k)")
                     .constData(),
                 read, plain, "(exponent)");
    }
    if (refusedRows > 0)
        TableRow(QByteArray("snapshot file refused, " + QByteArray::number(refusedRows) + " rows (CPU; ref. read of "
                            + QByteArray::number(largest.rows) + " rows)")
                     .constData(),
                 refusedCpu, largest.read, "ms");
    return 0;
}
