// One redraw of the connected-device list of the largest switch, in a network model
// of many switches and terminals (offscreen): the GUI thread's CPU time and the wall
// clock of each redraw, alone and with the event loop's work and the paint after it,
// the median and the least of the rounds; and a scroll into rows without cells.
// Beside the redraw, round for round, the reference measured in the same run: a plain
// QTableWidget of the same size filled with the same texts in the same rows and
// columns, with the event loop's work and the paint after it.
//
//   bench_views_devicelist [--switches 1000] [--terminals 10000] [--largest 1000] [--rounds 5]
//
// The largest switch (the first of a chain below the computer) has --largest
// terminals on its ports 3 to 52, the rest behind its port 52 as behind a hub; the
// other terminals are spread over the other switches. Meaningful only from a Release
// build without sanitizers. Not run by CTest.

#include "app/DeviceListNetwork.h"

#include "app/QVZmonitor.h"

#include "common/QvzConvert.h"
#include "common/QvzTiming.h"
#include "support/BenchFigures.h"
#include "support/OwnTestHome.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QScrollBar>
#include <QTableWidget>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace BenchFigures;

using namespace DeviceListTest;

namespace {

class CSilentDialogs : public IQvzUserDialogs
{
public:
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &, const QString &,
                                               QMessageBox::StandardButtons,
                                               QMessageBox::StandardButton, const QvzBoxButtonTexts &) override
    {
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int Exec(QDialog *) override { return 0; }
    void OpenUrl(const QUrl &) override {}
};

// The texts of a table, row by row (an empty text where a cell has no item).
struct StTexts {
    QStringList header;
    QVector<bool> hidden;
    QVector<QStringList> rows;
};

StTexts CopyTexts(const QTableWidget *table)
{
    StTexts texts;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *head = table->horizontalHeaderItem(c);
        texts.header.append(head ? head->text() : QString());
        texts.hidden.append(table->isColumnHidden(c));
    }
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *item = table->item(r, c);
            row.append(item ? item->text() : QString());
        }
        texts.rows.append(row);
    }
    return texts;
}

// The reference: what any fill of these texts costs in a plain QTableWidget.
void PlainFill(QTableWidget &plain, const StTexts &texts)
{
    plain.setRowCount(0);
    plain.setColumnCount(texts.header.size());
    plain.setHorizontalHeaderLabels(texts.header);
    for (int c = 0; c < texts.hidden.size(); ++c)
        plain.setColumnHidden(c, texts.hidden.at(c));
    plain.setRowCount(texts.rows.size());
    for (int r = 0; r < texts.rows.size(); ++r) {
        const QStringList &row = texts.rows.at(r);
        for (int c = 0; c < row.size(); ++c)
            plain.setItem(r, c, new QTableWidgetItem(row.at(c)));
        plain.setRowHeight(r, 35);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("switches"), QStringLiteral("switches in the model"), QStringLiteral("n"),
                      QStringLiteral("1000")});
    parser.addOption({QStringLiteral("terminals"), QStringLiteral("terminals in the model"), QStringLiteral("n"),
                      QStringLiteral("10000")});
    parser.addOption({QStringLiteral("largest"), QStringLiteral("terminals of the largest switch"),
                      QStringLiteral("n"), QStringLiteral("1000")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("redraws timed"), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.process(app);
    const int switches = qMax(1, parser.value(QStringLiteral("switches")).toInt());
    const int terminals = qMax(0, parser.value(QStringLiteral("terminals")).toInt());
    const int largest = qBound(0, parser.value(QStringLiteral("largest")).toInt(), terminals);
    const int rounds = qMax(1, parser.value(QStringLiteral("rounds")).toInt());

    OwnTestHome::Enter();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // Production timing: a scaled-down table makes every per-switch thread spin and the
    // figures measure that storm instead of the program.

    QList<int> plan;
    plan.append(largest);
    const int others = switches - 1;
    for (int i = 0; i < others; ++i)
        plan.append((terminals - largest) / others + (i < (terminals - largest) % others ? 1 : 0));

    QElapsedTimer setup;
    setup.start();
    StListNetwork net;
    const QList<QByteArray> macs = net.Build(plan, 52, "JXQ4810-52GT");
    // The largest switch's terminals have addresses: their rows get the browser
    // button and the keep-alive and pause cells.
    for (int t = 0; t < largest; ++t)
        net.registry->SetModelDataIpAddr(MacOf(0x7e, t), QStringLiteral("10.%1.%2.%3").arg(t >> 16).arg((t >> 8) & 0xFF).arg(t & 0xFF));
    const QByteArray pc = MacOf(0xcc, 1);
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
    // The network model's threads are held idle while the redraws are measured.
    net.host.SetIdle(true);
    QVZmonitor window(options);
    window.resize(1600, 1000);
    window.show();
    QList<CCompareMatchInfo> rows;
    net.network->GetNetworkTreeInfo(rows);
    window.ProcTreeDisp(macs.first(), rows, macs.first());
    window.DispList(macs.first()); // the first redraw registers the ports' records
    QCoreApplication::processEvents();
    std::printf("setup %.0f ms: %d switches, %d tree rows, largest switch %d rows listed\n",
                static_cast<double>(setup.elapsed()), switches, rows.size(), window.Form().tableWidget->rowCount());

    // The reference table: same size, same texts, shown beside the window.
    QTableWidget plain;
    plain.resize(window.Form().tableWidget->size());
    plain.show();
    const StTexts texts = CopyTexts(window.Form().tableWidget);
    PlainFill(plain, texts);
    QCoreApplication::processEvents();

    // The rebuild itself, and with it what the event loop then does before it is idle
    // again (the deferred deletions, the layout and the paint of the table). Each round
    // is followed by the reference's, so that both meet the same load.
    QList<double> build;
    QList<double> whole;
    QList<double> buildCpu;
    QList<double> wholeCpu;
    QList<double> plainCpu;
    QList<double> plainWall;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = ThreadCpuMs();
        window.DispList(macs.first());
        build.append(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        buildCpu.append(ThreadCpuMs() - cpu);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.Form().tableWidget->viewport()->repaint();
        whole.append(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        wholeCpu.append(ThreadCpuMs() - cpu);

        QElapsedTimer plainTimer;
        plainTimer.start();
        const double plainStart = ThreadCpuMs();
        PlainFill(plain, texts);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plain.viewport()->repaint();
        plainWall.append(static_cast<double>(plainTimer.nsecsElapsed()) / 1e6);
        plainCpu.append(ThreadCpuMs() - plainStart);
    }
    // A scroll to the end and back: the rows coming into view get their cells.
    QList<double> scrolls;
    QScrollBar *bar = window.Form().tableWidget->verticalScrollBar();
    for (int r = 0; r < rounds; ++r) {
        window.DispList(macs.first());
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        scrolls.append(static_cast<double>(timer.nsecsElapsed()) / 2e6);
    }
    std::printf("a scroll into rows without cells: median %.1f ms\n", Median(scrolls));
    std::printf("list redraw of the largest switch, GUI thread CPU: median %.1f ms (least %.1f), with the event "
                "loop and the paint median %.1f ms (least %.1f); wall clock: median %.1f ms, with the event loop and "
                "the paint %.1f ms; %d rounds\n",
                Median(buildCpu), Least(buildCpu), Median(wholeCpu),
                Least(wholeCpu), Median(build), Median(whole), rounds);
    std::printf("reference, plain QTableWidget filled with the same %d rows of texts, with the event loop and the "
                "paint: GUI thread CPU median %.1f ms (least %.1f), wall clock median %.1f ms\n",
                int(texts.rows.size()), Median(plainCpu), Least(plainCpu), Median(plainWall));
    const QByteArray what = "device list redraw, " + QByteArray::number(texts.rows.size())
        + " rows, with paint (CPU; ref. plain QTableWidget, same texts)";
    TableRow(what.constData(), Median(wholeCpu), Median(plainCpu), "ms");
    return 0;
}
