// The label-setting file as the registry reads it at start, before the main window
// first paints, over files of many rows: the reader alone (the rows parsed into the
// label list), the writer alone (the list sorted and turned into the file's bytes),
// and the registry's start-up read of the label file (with its rewrite in the current
// form, saved whole), beside its read of the OUI list next to the executable; and the
// whole save that every label change makes. Prints the wall time and the CPU time of the
// calling thread (the median and the least of the rounds) and the peak memory.
//
// Beside them, measured in the same run: a plain read of the same file (QFile::readAll,
// the bytes split into lines, the fields of each counted at their commas), the reference
// of the reader and of the start-up read; and how the reader grows from the smallest
// size to the largest, beside how the plain read grows.
//
//   bench_registry_labelfile [--rows 20000,100000,200000] [--rounds 5]
//
// Meaningful only from a Release build without sanitizers. Not run by CTest.

#include "registry/CModelInfo.h"
#include "registry/LabelSettingFile.h"

#include "common/QvzTiming.h"
#include "support/BenchFigures.h"
#include "support/FakeNetworkController.h"
#include "support/FakeRegistryHost.h"
#include "support/OwnTestHome.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace BenchFigures;

namespace {

// A file as the writer writes it, rows sorted by MAC: distinct MACs, the last tenth the
// maker's own devices with a colour model name, a few VLANs.
QByteArray LabelFile(int rows)
{
    QByteArray bytes("\xEF\xBB\xBF[FORMAT]\nTYPE = LANMAP_LABEL_KT\nVERSION = 1.3\n\n[USER_SETTING]\n");
    bytes.reserve(rows * 140 + 200);
    for (int i = 0; i < rows; ++i) {
        const bool own = i >= rows - rows / 10;
        const qint64 base = own ? 0x024b7c000000LL : 0x020000000000LL;
        bytes += QByteArray::number(base + i, 16).rightJustified(12, '0');
        bytes += " = \"Rack " + QByteArray::number(i / 48) + " port " + QByteArray::number(i % 48) + "\", \"\", ";
        bytes += own ? "\"\", \"JQZ512_W\", on, \"\", off, off, \"\", \"-\", \"-\"\n"
                     : "\"Example Networks\", \"Speaker\\, \\\"small\\\"\", on, \"12.5\", on, off, "
                       "\"http://192.168.0.1/\", \"-\", \"-\"\n";
    }
    bytes += "\n[VLAN_LIST]\n10 = \"Audio\", \"2\"\n20 = \"Video\", \"3\"\n\n";
    return bytes;
}

void Print(const char *what, const StTimes &times)
{
    printf("      %-34s wall %8.1f ms (least %8.1f)   cpu %8.1f ms (least %8.1f)\n", what, Median(times.wall),
           Least(times.wall), Median(times.cpu), Least(times.cpu));
}

// The reference of a read: the whole file read at once, split into lines, the fields
// of each line counted at their commas.
int PlainRead(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    int fields = 0;
    for (const QByteArray &line : in.readAll().split('\n'))
        fields += line.count(',') + 1;
    return fields;
}

// The CPU medians of one size's reader, start-up read and plain read.
struct StFigures {
    int rows = 0;
    double reader = 0;
    double start = 0;
    double plain = 0;
};

QList<StFigures> g_figures;

void Run(int rows, int rounds)
{
    const QByteArray file = LabelFile(rows);
    const QString path = CModelInfo::LabelSettingFilePath();

    StTimes parse;
    int parsed = 0;
    QList<CModelLabelInfo> list;
    for (int r = 0; r < rounds; ++r) {
        QByteArray bytes = file;
        QList<CModelLabelInfo> labels;
        QList<vlanData_t> vlans;
        bool vlanSeen = false;
        Time(parse, [&] {
            QTextStream in(&bytes);
            in.setCodec("UTF-8");
            if (LabelSettingFile::CheckHead(in) == 0)
                LabelSettingFile::ParseBody(in, &labels, &vlans, &vlanSeen, [](const QByteArray &mac) {
                    return mac.startsWith(QByteArray::fromHex("024b7c")) ? QString::fromLatin1(LabelSettingFile::kOwnMaker)
                                                                         : QString();
                });
        });
        parsed = labels.size();
        if (r == 0)
            list = labels;
    }

    StTimes write;
    for (int r = 0; r < rounds; ++r) {
        QList<CModelLabelInfo> labels = list;
        labels.detach();
        QList<vlanData_t> vlans;
        Time(write, [&] {
            LabelSettingFile::SortByMac(labels);
            LabelSettingFile::Write(labels, vlans, [](const QByteArray &mac) {
                return mac.startsWith(QByteArray::fromHex("024b7c")) ? QString::fromLatin1(LabelSettingFile::kOwnMaker)
                                                                     : QString();
            });
        });
    }

    StTimes oui;
    StTimes start;
    StTimes save;
    StTimes plain;
    int read = 0;
    int fields = 0;
    for (int r = 0; r < rounds; ++r) {
        QFile::remove(path);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
            printf("cannot write %s\n", qPrintable(path));
            return;
        }
        out.close();
        Time(plain, [&] { fields = PlainRead(path); });
        FakeRegistryHost host;
        FakeNetworkController facade;
        host.controller = &facade;
        CModelInfo registry(&host, host.Collaborators());
        host.saveHook = [&registry]() { return registry.writeVlanIdToFile(); };
        // What the registry's initialisation does, step by step.
        Time(oui, [&] { registry.ReadOuiFile(); });
        Time(start, [&] {
            const quint32 code = registry.ReadLabelSettingFile();
            if (code != 0)
                registry.RegistLabelSettingFileEvent(code);
        });
        read = registry.GetModelLabelInfoList().size();
        // Every label change saves the whole file again.
        Time(save, [&] { registry.SaveLabelSettingFile(); });
    }
    printf("%7d rows, %.1f MB (%d parsed, %d read at start)\n", rows, file.size() / 1e6, parsed, read);
    Print("reader: rows into the label list", parse);
    Print("writer: the list sorted and written", write);
    Print("start: the label file and its rewrite", start);
    Print("start: the OUI list beside it", oui);
    Print("a label change: the file saved whole", save);
    Print("plain read of the file", plain);
    printf("      (%d fields)\n", fields);
    printf("      memory: peak %.1f MiB\n", PeakMiB());
    fflush(stdout);
    g_figures.append({rows, Median(parse.cpu), Median(start.cpu), Median(plain.cpu)});
}

// The table's rows: the largest size's reader and start-up read beside its plain read,
// and the reader's growth from the smallest size to the largest beside the plain read's.
void TableRows()
{
    if (g_figures.isEmpty())
        return;
    const auto fewerRows = [](const StFigures &a, const StFigures &b) { return a.rows < b.rows; };
    const StFigures largest = *std::max_element(g_figures.cbegin(), g_figures.cend(), fewerRows);
    const StFigures smallest = *std::min_element(g_figures.cbegin(), g_figures.cend(), fewerRows);
    const QByteArray rows = QByteArray::number(largest.rows);
    TableRow(QByteArray("label file reader, " + rows + " rows (CPU; ref. plain readAll + line split)").constData(),
             largest.reader, largest.plain, "ms");
    TableRow(QByteArray("label file start-up read + rewrite, " + rows + " rows (CPU; ref. plain readAll + line split)")
                 .constData(),
             largest.start, largest.plain, "ms");
    if (largest.rows == smallest.rows)
        return;
    const auto exponent = [&](double from, double to) {
        return from > 0 && to > 0 ? std::log(to / from) / std::log(double(largest.rows) / double(smallest.rows)) : 0.0;
    };
    const double reader = exponent(smallest.reader, largest.reader);
    const double plainRead = exponent(smallest.plain, largest.plain);
    printf("reader growth %d -> %d rows: n^%.2f, plain read n^%.2f\n", smallest.rows, largest.rows, reader, plainRead);
    TableRow(QByteArray("label file reader growth " + QByteArray::number(smallest.rows) + " -> " + rows
                        + " rows (n^k; ref. plain read's k)")
                 .constData(),
             reader, plainRead, "(exponent)");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OwnTestHome::Enter(); // the data folder in a home of the benchmark's own, gone when it ends
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QvzTiming::SetScalePercent(1);
    QLoggingCategory::setFilterRules(QStringLiteral("meshlook.*.debug=false"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("Label rows of each file, comma separated."),
                            QStringLiteral("list"), QStringLiteral("20000,100000,200000"));
    QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Rounds per pass (median shown)."),
                              QStringLiteral("n"), QStringLiteral("5"));
    parser.addOptions({rows, rounds});
    parser.process(app);
    for (const QString &size : parser.value(rows).split(QLatin1Char(','), Qt::SkipEmptyParts))
        Run(size.toInt(), parser.value(rounds).toInt());
    TableRows();
    return 0;
}
