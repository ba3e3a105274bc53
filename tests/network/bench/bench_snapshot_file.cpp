// The snapshot file at the sizes a large network gives: the read of "snapshot.nms" into
// the store and the registry, and the first comparison of the tree against it while
// no switch has answered yet (every row of the snapshot then shows as missing, the
// heaviest case for the caution upkeep). Then a file far beyond the largest network
// (as a user once made by hand), which must be refused quickly. Each round builds the
// components afresh, so every read and comparison is a first one. Prints the wall
// time and the CPU time of the calling thread (median and least of the rounds) and
// the peak memory.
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

void RunRead(int rows, int rounds)
{
    const QByteArray bytes = SnapshotFile(rows);
    StTimes read;
    StTimes compare;
    int entries = 0;
    int treeRows = 0;
    quint32 code = 0;
    for (int r = 0; r < rounds; ++r) {
        auto stack = std::make_unique<StModelStack>();
        if (!Place(stack->snapshot->SnapshotFilePath(), bytes))
            qFatal("cannot write the snapshot file");
        Time(read, [&] { code = stack->snapshot->ReadSnapshotFile(); });
        Time(compare, [&] { stack->network->UpdateNetworkInfo(nullptr); });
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
    printf("        memory: peak %.1f MiB\n", PeakMiB());
    fflush(stdout);
}

void RunRefused(int rows, int rounds)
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
        Time(open, [&] { code = static_cast<quint32>(stack->snapshot->NotifySnapshotFileOpenRequest()); });
        entries = stack->snapshot->GetSnapConnectInfoList().size();
        while (!stack->EndAll())
            ;
    }
    printf("%7d rows, %5.1f MB (bound %d): code 0x%08X, %d entries\n", rows, bytes.size() / 1e6, kMaxSnapshotRows, code,
           entries);
    printf("        File Open        %s\n", qPrintable(Figures(open)));
    printf("        memory: peak %.1f MiB\n", PeakMiB());
    fflush(stdout);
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
    for (const QString &size : parser.value(rows).split(QLatin1Char(','), Qt::SkipEmptyParts))
        RunRead(size.toInt(), n);
    if (parser.value(refused).toInt() > 0)
        RunRefused(parser.value(refused).toInt(), n);
    return 0;
}
