// The settings window's 100 ms refresh of a JXQ4700-24G whose data no longer changes
// (goal: at most 2 ms a tick, both tabs), and one reading pass of that switch over the
// fake facade (time and reads per second; the pauses between reads are the timing
// table's, unscaled).
//
//     bench_switchsettings_refresh [ticks]

#include "support/BenchFigures.h"
#include "support/FakeSettingsWindowHost.h"
#include "switchsettings/CJXQ4700DataUpdateThread.h"
#include "switchsettings/CJXQ4700SettingDisplay.h"

#include "resources/MeshlookResources.h"

#include <QApplication>
#include <QTabWidget>

#include <cstdio>

using namespace BenchFigures;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitMeshlookResources();
    const int ticks = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const QByteArray mac("\x00\x11\x22\x00\x00\x03", 6);

    FakeNetworkController facade;
    facade.SetDevice(mac, FakeNetworkController::Device());
    FakeSettingsWindowHost host;
    host.facade = &facade;
    host.record(mac).modelName = QStringLiteral("JXQ4700-24G");
    host.record(mac).systemName = QStringLiteral("bench");
    CJXQ4700SettingDisplay window(host);
    window.show();

    QElapsedTimer pass;
    pass.start();
    window.initialize(mac);
    CJXQ4700DataUpdateThread *reader = window.ReaderThread();
    while (reader && !reader->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double passMs = static_cast<double>(pass.nsecsElapsed()) / 1e6;
    const int reads = facade.calls().size();
    QCoreApplication::processEvents();
    std::printf("reading pass of a JXQ4700-24G: %d reads in %.1f ms, %.0f reads/s\n", reads, passMs,
                reads * 1000.0 / passMs);

    for (int tab : {0, 1}) {
        window.Tabs()->setCurrentIndex(tab);
        window.timeout_JXQ4700Config(); // draws what changed once
        StTimes times;
        for (int i = 0; i < ticks; ++i)
            Time(times, [&]() { window.timeout_JXQ4700Config(); });
        std::printf("refresh, tab %d, unchanged data: median %.3f ms, least %.3f ms (thread CPU median %.3f ms)\n",
                    tab, Median(times.wall), Least(times.wall), Median(times.cpu));
        TableRow(tab == 0 ? "settings window refresh, switch tab" : "settings window refresh, port tab",
                 Median(times.cpu), 2.0, "ms");
    }
    window.close();
    return 0;
}
