// The front panel of a four-unit stack of JXQ4810-28GT switches (offscreen): the
// redraw after one port's state changed (the registry's notice of new port
// information, as the window gets it), and a whole selection of a switch (detail
// text, tab set, picture, badge, buttons and port icons). GUI-thread CPU time and
// wall clock per operation, the median and the least of the rounds.
//
// Beside them, measured in the same run with the same operations per round: a plain
// panel of QLabels holding the same pictures at the same places (the panel picture and
// the visible port icons, as the window showed them): for the redraw, every icon of it
// set again with the port's two states in turn, and for the selection, the whole plain
// panel built anew in place of the last one; each with its paint.
//
//   bench_views_panel [--rounds 7] [--repeat 200]
//
// Meaningful only from a Release build without sanitizers. Not run by CTest.

#include "app/QVZmonitor.h"

#include "support/BenchFigures.h"
#include "support/ModelStack.h"
#include "support/OwnTestHome.h"

#include "common/QvzTiming.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLabel>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QTreeWidget>
#include <QVector>

#include <cstdio>
#include <cstring>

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

QByteArray Mac(int n)
{
    return QByteArray::fromHex(QByteArray("0200000000") + QByteArray::number(n, 16).rightJustified(2, '0'));
}

StSearchReply Reply(const QByteArray &mac, int members, int stacked)
{
    StSearchReply reply;
    memset(&reply, 0, sizeof reply);
    memcpy(reply.mac, mac.constData(), 6);
    qstrncpy(reply.modelName, "JXQ4810-28GT", sizeof reply.modelName);
    for (int i = 0; i < members; ++i)
        qstrncpy(reply.stackModelName[i], "JXQ4810-28GT", sizeof reply.stackModelName[i]);
    reply.stacked = stacked;
    reply.portCount = quint32(28 * members);
    return reply;
}

// A stack of four: setting word 2 says stacked, the stack information lists units 1-4,
// and every port of every member has a link record.
void AddStack(StModelStack &stack, const QByteArray &mac)
{
    const StSearchReply reply = Reply(mac, 4, 1);
    stack.registry->SetModelDataInfoList(&reply);
    FakeNetworkController::Device d;
    d.offered = {QStringLiteral("setting-info"), QStringLiteral("stack-info")};
    stSettingInfoRep setting;
    for (int i = 0; i < 13; ++i)
        setting.settingValues[i] = ExtFuncIntegerValue(i == 2 ? 2 : 0);
    d.settingInfo = {setting};
    stStackInfoRep info;
    info.firstValue = ExtFuncIntegerValue(1);
    info.stackMode = ExtFuncIntegerValue(2);
    info.unitCount = ExtFuncIntegerValue(4);
    for (int id = 1; id <= 4; ++id) {
        stStackInfoUnitRep unit;
        unit.unitId = ExtFuncIntegerValue(id);
        info.units.append(unit);
    }
    d.stackInfo = {info};
    stack.facade.SetDevice(mac, d);
    stack.registry->SetModelDataInfoList_Stack(mac);
    for (unsigned member = 0; member < 4; ++member) {
        for (unsigned port = 1; port <= 28; ++port)
            stack.registry->SetModelPortInfo(mac, member * 200 + port, port > 24 ? 7 : 6, 0, 0, 0, 0, 0.0, 0,
                                             SET_PORT_INFO_SW_DETAIL);
    }
}

struct StFigures {
    double cpuMedian = 0;
    double cpuLeast = 0;
    double wallMedian = 0;
    double wallLeast = 0;
};

StFigures Summarise(const QVector<double> &cpu, const QVector<double> &wall)
{
    return {BenchFigures::Median(cpu), BenchFigures::Least(cpu), BenchFigures::Median(wall),
            BenchFigures::Least(wall)};
}

// One visible label of the panel, as the window shows it.
struct StPlainLabel {
    QPixmap pixmap;
    QString text;
    QRect geometry;
};

// The panel's visible labels (the picture, the port icons, the unit number), bottom first.
QVector<StPlainLabel> CopyLabels(const QWidget *panel)
{
    QVector<StPlainLabel> labels;
    for (const QLabel *label : panel->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->isVisibleTo(panel))
            labels.append({label->pixmap(Qt::ReturnByValue), label->text(), label->geometry()});
    }
    return labels;
}

// A plain panel of the copied labels, in `holder`.
QWidget *PlainPanel(QWidget *holder, const QVector<StPlainLabel> &copied, QVector<QLabel *> *made)
{
    auto *panel = new QWidget(holder);
    panel->resize(holder->size());
    made->clear();
    for (const StPlainLabel &copy : copied) {
        auto *label = new QLabel(panel);
        if (copy.pixmap.isNull())
            label->setText(copy.text);
        else
            label->setPixmap(copy.pixmap);
        label->setGeometry(copy.geometry);
        made->append(label);
    }
    panel->show();
    return panel;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption roundsOpt(QStringLiteral("rounds"), QStringLiteral("Rounds."), QStringLiteral("n"),
                                       QStringLiteral("7"));
    const QCommandLineOption repeatOpt(QStringLiteral("repeat"), QStringLiteral("Operations per round."),
                                       QStringLiteral("n"), QStringLiteral("200"));
    parser.addOptions({roundsOpt, repeatOpt});
    parser.process(app);
    const int rounds = qMax(1, parser.value(roundsOpt).toInt());
    const int repeat = qMax(1, parser.value(repeatOpt).toInt());

    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    OwnTestHome::Enter();
    QvzTiming::SetScalePercent(1);

    StModelStack stack;
    const QByteArray pc = Mac(1);
    const QByteArray top = Mac(2);
    const QByteArray stacked = Mac(3);
    const QByteArray other = Mac(4);
    stack.host.SetOwnInterface(pc);
    const StSearchReply topReply = Reply(top, 1, 0);
    stack.registry->SetModelDataInfoList(&topReply);
    AddStack(stack, stacked);
    AddStack(stack, other);

    CSilentDialogs dialogs;
    StQvzMonitorOptions options;
    options.startComponents = false;
    options.dialogs = &dialogs;
    options.useArguments = true;
    options.arguments = QStringList{QStringLiteral("bench_views_panel")};
    options.registry = stack.registry.get();
    options.network = stack.network.get();
    options.captureDevices = [pc](QList<StAllDevs> *list) {
        StAllDevs dev;
        dev.name = QStringLiteral("capPC");
        memcpy(dev.mac, pc.constData(), 6);
        *list = {dev};
        return 0;
    };
    options.systemInterfaces = [] {
        const int up = QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanMulticast;
        return QList<StSystemInterface>{{"ethPC", "02:00:00:00:00:01", up}};
    };
    auto *window = new QVZmonitor(options);
    window->resize(1400, 900);
    window->show();
    QApplication::processEvents();

    // The tree: the computer and both stacks below the top switch; the stack selected.
    const QList<CCompareMatchInfo> rows{CCompareMatchInfo(top, 1, pc, ENetWorkStatus(0)),
                                        CCompareMatchInfo(top, 2, stacked, ENetWorkStatus(0)),
                                        CCompareMatchInfo(top, 3, other, ENetWorkStatus(0))};
    auto select = [&](const QByteArray &mac) {
        const QSignalBlocker block(window->Form().treeWidget);
        for (QTreeWidgetItemIterator it(window->Form().treeWidget); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toByteArray() == mac) {
                window->Form().treeWidget->setCurrentItem(*it);
                (*it)->setSelected(true);
            }
        }
    };
    {
        const QSignalBlocker block(window->Form().treeWidget);
        window->ProcTreeDisp(top, rows, QByteArray());
    }
    select(stacked);
    window->SelectTree(stacked, true);
    // Member 4 shown: its ports are the last block of the list.
    window->Form().pushButtonStack4->click();
    QApplication::processEvents();

    // 1. A port changes, the registry tells the window, the panel redraws.
    QVector<double> cpu;
    QVector<double> wall;
    for (int r = 0; r < rounds; ++r) {
        double cpuTotal = 0;
        double wallTotal = 0;
        for (int i = 0; i < repeat; ++i) {
            stack.registry->SetModelPortInfo(stacked, 605, (i % 2) ? 4 : 6, 0, 0, 0, 0, 0.0, 0,
                                             SET_PORT_INFO_SW_DETAIL);
            QElapsedTimer clock;
            clock.start();
            const double start = BenchFigures::ThreadCpuMs();
            emit window->NotifyConnectPortInfoUpdate();
            QApplication::processEvents(); // and its paint
            cpuTotal += BenchFigures::ThreadCpuMs() - start;
            wallTotal += double(clock.nsecsElapsed()) / 1e6;
        }
        cpu.append(cpuTotal / repeat);
        wall.append(wallTotal / repeat);
        QApplication::processEvents();
    }
    const StFigures redraw = Summarise(cpu, wall);

    // The panel as it stands in both states of the changed port, for the reference.
    QWidget *const contents = window->Form().scrollAreaWidgetContents;
    QVector<QVector<StPlainLabel>> states;
    for (int state : {6, 4}) {
        stack.registry->SetModelPortInfo(stacked, 605, state, 0, 0, 0, 0, 0.0, 0, SET_PORT_INFO_SW_DETAIL);
        emit window->NotifyConnectPortInfoUpdate();
        QApplication::processEvents();
        states.append(CopyLabels(contents));
    }

    // 2. A whole selection, alternately of the two stacks (a new selection each time),
    //    with the paint that follows it.
    cpu.clear();
    wall.clear();
    const int selections = qMax(1, repeat / 10);
    for (int r = 0; r < rounds; ++r) {
        double cpuTotal = 0;
        double wallTotal = 0;
        for (int i = 0; i < selections; ++i) {
            const QByteArray mac = (i % 2) ? stacked : other;
            select(mac);
            QElapsedTimer clock;
            clock.start();
            const double start = BenchFigures::ThreadCpuMs();
            window->SelectTree(mac, true);
            QApplication::processEvents();
            cpuTotal += BenchFigures::ThreadCpuMs() - start;
            wallTotal += double(clock.nsecsElapsed()) / 1e6;
        }
        cpu.append(cpuTotal / selections);
        wall.append(wallTotal / selections);
    }
    const StFigures selection = Summarise(cpu, wall);

    // The references: a plain panel of the same labels beside the window, its icons set
    // again in the port's two states in turn; then the whole plain panel built anew.
    QWidget holder;
    holder.resize(contents->size());
    holder.show();
    QVector<QLabel *> labels;
    QWidget *plain = PlainPanel(&holder, states.at(0), &labels);
    QApplication::processEvents();
    cpu.clear();
    wall.clear();
    for (int r = 0; r < rounds; ++r) {
        double cpuTotal = 0;
        double wallTotal = 0;
        for (int i = 0; i < repeat; ++i) {
            const QVector<StPlainLabel> &state = states.at(i % 2);
            QElapsedTimer clock;
            clock.start();
            const double start = BenchFigures::ThreadCpuMs();
            for (int n = 0; n < labels.size() && n < state.size(); ++n) {
                if (!state.at(n).pixmap.isNull())
                    labels.at(n)->setPixmap(state.at(n).pixmap);
                labels.at(n)->setGeometry(state.at(n).geometry);
            }
            QApplication::processEvents(); // and its paint
            cpuTotal += BenchFigures::ThreadCpuMs() - start;
            wallTotal += double(clock.nsecsElapsed()) / 1e6;
        }
        cpu.append(cpuTotal / repeat);
        wall.append(wallTotal / repeat);
    }
    const StFigures plainRedraw = Summarise(cpu, wall);

    cpu.clear();
    wall.clear();
    for (int r = 0; r < rounds; ++r) {
        double cpuTotal = 0;
        double wallTotal = 0;
        for (int i = 0; i < selections; ++i) {
            QElapsedTimer clock;
            clock.start();
            const double start = BenchFigures::ThreadCpuMs();
            delete plain;
            plain = PlainPanel(&holder, states.at(i % 2), &labels);
            QApplication::processEvents();
            cpuTotal += BenchFigures::ThreadCpuMs() - start;
            wallTotal += double(clock.nsecsElapsed()) / 1e6;
        }
        cpu.append(cpuTotal / selections);
        wall.append(wallTotal / selections);
    }
    const StFigures plainBuild = Summarise(cpu, wall);

    std::printf("front panel of a four-unit stack, %d rounds\n", rounds);
    std::printf("redraw on a port change with its paint (%d per round): cpu median %.3f ms, least %.3f ms; wall median %.3f ms, "
                "least %.3f ms\n",
                repeat, redraw.cpuMedian, redraw.cpuLeast, redraw.wallMedian, redraw.wallLeast);
    std::printf("selection of a switch with its paint (%d per round): cpu median %.3f ms, least %.3f ms; wall median "
                "%.3f ms, least %.3f ms\n",
                selections, selection.cpuMedian, selection.cpuLeast, selection.wallMedian, selection.wallLeast);
    std::printf("reference, plain panel of the same %d labels, icons set again with the paint: cpu median %.3f ms, "
                "least %.3f ms; wall median %.3f ms, least %.3f ms\n",
                int(states.at(0).size()), plainRedraw.cpuMedian, plainRedraw.cpuLeast, plainRedraw.wallMedian,
                plainRedraw.wallLeast);
    std::printf("reference, plain panel of the same %d labels built anew with the paint: cpu median %.3f ms, least "
                "%.3f ms; wall median %.3f ms, least %.3f ms\n",
                int(states.at(0).size()), plainBuild.cpuMedian, plainBuild.cpuLeast, plainBuild.wallMedian,
                plainBuild.wallLeast);
    BenchFigures::TableRow("front panel redraw, port change (CPU; ref. plain QLabel panel, same icons set again)",
                           redraw.cpuMedian, plainRedraw.cpuMedian, "ms");
    BenchFigures::TableRow("front panel, switch selected (CPU; ref. plain QLabel panel, same pictures built)",
                           selection.cpuMedian, plainBuild.cpuMedian, "ms");
    delete window;
    return 0;
}
