// The agent view of a large network (offscreen): one rebuild of the agent list from
// the tree and the redraw of its three tables, as every network-state update runs it,
// alone and with the event loop's work and the paint after it; the GUI thread's CPU
// time and the wall clock, the median and the least of the rounds.
//
//   bench_agents_tables [--agents 1000] [--rounds 5]
//
// The agents form a tree of up to 40 per switch below the one the computer hangs on.
// Meaningful only from a Release build without sanitizers. Not run by CTest.

#include "app/AgentNetwork.h"

#include "app/QVZmonitor.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzConvert.h"
#include "support/BenchFigures.h"
#include "support/OwnTestHome.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QTableWidget>

#include <cstdio>
#include <cstring>

using namespace BenchFigures;
using namespace AgentListTest;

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("agents"), QStringLiteral("agents in the network"), QStringLiteral("n"),
                      QStringLiteral("1000")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("rebuilds timed"), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.process(app);
    const int agents = qBound(1, parser.value(QStringLiteral("agents")).toInt(), 60000);
    const int rounds = qMax(1, parser.value(QStringLiteral("rounds")).toInt());

    OwnTestHome::Enter();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    // A family with firmware update and CONFIG files, so all three tabs list every agent.
    // The one with the most ports, which holds the most switches below each.
    QByteArray model;
    int ports = 0;
    CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    for (int i = 1; i < 57; ++i) {
        const auto type = static_cast<EModelNameType>(i);
        if (catalogue->isBaseConfigButtonVisible(type) && catalogue->isFirmwareConfigVisible(type)
            && catalogue->getAPFileSaveApply(type) && static_cast<int>(catalogue->getMaxPort(type)) > ports) {
            model = catalogue->getModelName(type).toLatin1();
            ports = static_cast<int>(catalogue->getMaxPort(type));
        }
    }
    const int fanOut = qBound(2, ports - 2, 40);

    QElapsedTimer setup;
    setup.start();
    StAgentNetwork net;
    net.Build(agents, model, fanOut);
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
    net.host.SetIdle(true);
    QVZmonitor window(options);
    window.resize(1600, 1000);
    window.show();
    window.Form().pushButton_Slaves->click();
    window.UpdateSlaveList();
    QCoreApplication::processEvents();
    std::printf("setup %.0f ms: %d agents (model %s, %d below each); rows: list %d, firmware %d, CONFIG %d\n",
                static_cast<double>(setup.elapsed()), agents, model.constData(), fanOut,
                window.Form().tableWidget_Slaves->rowCount(), window.Form().tableWidget_Slaves_FwUp->rowCount(),
                window.Form().tableWidget_Slaves_Config->rowCount());

    StTimes build;
    StTimes whole;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = ThreadCpuMs();
        window.UpdateSlaveList();
        build.wall.append(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        build.cpu.append(ThreadCpuMs() - cpu);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.Form().tableWidget_Slaves->viewport()->repaint();
        whole.wall.append(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        whole.cpu.append(ThreadCpuMs() - cpu);
    }
    std::printf("agent list rebuilt and its three tables redrawn, GUI thread CPU: median %.1f ms (least %.1f), with "
                "the event loop and the paint median %.1f ms (least %.1f); wall clock: median %.1f ms, with the event "
                "loop and the paint %.1f ms; %d rounds; load %s\n",
                Median(build.cpu), Least(build.cpu), Median(whole.cpu), Least(whole.cpu), Median(build.wall),
                Median(whole.wall), rounds, Load().constData());
    TableRow("agent tables of the agents rebuilt and redrawn (CPU, with paint)", Median(whole.cpu), 150.0, "ms");
    return 0;
}
