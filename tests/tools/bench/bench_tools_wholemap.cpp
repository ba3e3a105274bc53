// The whole-network map over a large network: one build of the map (rows, labels,
// connectors, canvas) and one A4 PDF of it through the print path, offscreen, on
// the tools' fake host. Prints the wall time and the GUI thread's CPU time of each
// (median and least of the rounds) and the process's peak memory; the reference of
// each table row is the bound the map must stay within (2 s to build, 5 s to print,
// 600 MiB).
//
//   bench_tools_wholemap [--switches 100] [--terminals 1000] [--rounds 3]
//
// Meaningful only from a Release build without sanitizers. Not run by CTest.

#include "../FakeToolsHost.h"

#include "resources/MeshlookResources.h"
#include "support/BenchFigures.h"
#include "tools/CWholeMap.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>

using namespace BenchFigures;

namespace {

QByteArray MacOf(quint8 kind, int n)
{
    QByteArray mac = QByteArray::fromHex("020000000000");
    mac[1] = static_cast<char>(kind);
    mac[4] = static_cast<char>((n >> 8) & 0xFF);
    mac[5] = static_cast<char>(n & 0xFF);
    return mac;
}

// Switches in a tree of three switches below each, terminals spread over
// them, every link with a speed and the switch links with three VLANs.
void Build(FakeToolsHost &host, int switches, int terminals)
{
    host.referenceNode = MacOf(0x5c, 0);
    FakeToolsHost::Device sw;
    sw.type = MODELTYPE_SWITCH;
    sw.modelName = QStringLiteral("JXQ4810-52GT");
    for (int i = 0; i < switches; ++i) {
        sw.sysName = QStringLiteral("switch-%1").arg(i);
        sw.ipAddress = QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1);
        host.SetDevice(MacOf(0x5c, i), sw);
        if (i == 0)
            continue;
        const QByteArray parent = MacOf(0x5c, (i - 1) / 3);
        const quint32 port = 48 + static_cast<quint32>((i - 1) % 3);
        host.AddRow(parent, port, MacOf(0x5c, i));
        host.AddRow(MacOf(0x5c, i), 52, parent);
        host.SetPort(parent, port, 7);
        host.SetVlans(parent, port,
                      {CModelVlanPortInfo(1, VLAN_PORT_KIND_ACCESS), CModelVlanPortInfo(10, VLAN_PORT_KIND_TAGGED),
                       CModelVlanPortInfo(20, VLAN_PORT_KIND_TAGGED)});
    }
    FakeToolsHost::Device term;
    term.maker = QStringLiteral("Acme");
    term.userModel = QStringLiteral("Camera");
    for (int t = 0; t < terminals; ++t) {
        term.ipAddress = QStringLiteral("10.1.%1.%2").arg(t / 250).arg(t % 250 + 1);
        host.SetDevice(MacOf(0x7e, t), term);
        const QByteArray parent = MacOf(0x5c, t % switches);
        const quint32 port = 1 + static_cast<quint32>(t / switches);
        host.AddRow(parent, port, MacOf(0x7e, t));
        host.SetPort(parent, port, 6);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("switches"), QStringLiteral("switches"), QStringLiteral("n"), QStringLiteral("100")});
    parser.addOption({QStringLiteral("terminals"), QStringLiteral("terminals"), QStringLiteral("n"), QStringLiteral("1000")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("rounds"), QStringLiteral("n"), QStringLiteral("3")});
    parser.process(app);
    const int switches = qMax(1, parser.value(QStringLiteral("switches")).toInt());
    const int terminals = qMax(0, parser.value(QStringLiteral("terminals")).toInt());
    const int rounds = qMax(1, parser.value(QStringLiteral("rounds")).toInt());
    InitMeshlookResources();

    FakeToolsHost host;
    Build(host, switches, terminals);
    CWholeMap map(host);
    map.setAttribute(Qt::WA_DeleteOnClose, false);
    map.showWindow(host.referenceNode, QByteArray(), 0);

    StTimes build;
    StTimes print;
    QTemporaryDir dir;
    for (int round = 0; round < rounds; ++round) {
        Time(build, [&] { map.Form().updateButton->click(); });
        QPrinter printer(QPrinter::HighResolution);
        map.PaperSizeSpecific(&printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("map.pdf")));
        Time(print, [&] { map.redrawPreview(&printer); });
    }
    std::printf("rows %d, canvas %dx%d, pages %d\n", map.LayerInfoList().size(), map.Canvas()->width(),
                map.Canvas()->height(), map.LastPagePlan().size());
    std::printf("build: median %.1f ms (cpu %.1f), least %.1f ms\n", Median(build.wall), Median(build.cpu),
                Least(build.wall));
    std::printf("A4 PDF: median %.1f ms (cpu %.1f), least %.1f ms\n", Median(print.wall), Median(print.cpu),
                Least(print.wall));
    std::printf("peak memory %.1f MiB\n", PeakMiB());
    TableRow("whole map build (median wall)", Median(build.wall), 2000, "ms");
    TableRow("whole map A4 PDF (median wall)", Median(print.wall), 5000, "ms");
    TableRow("whole map peak memory", PeakMiB(), 600, "MiB");
    return 0;
}
