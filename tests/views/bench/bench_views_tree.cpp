// The main window's network tree over a large network, offscreen, with the registry
// and the network model built on the fakes of tests/support and fed the switches'
// search replies and learned terminals. Three redraws are timed, each the tree's part
// of the network-state notification's slot (reference-node box refilled, tree drawn,
// the selection put back, with the layout and paint after it):
//
//   - after a comparison pass that changed nothing (the model's own rows again);
//   - after a comparison pass that moved one terminal to another switch (rows
//     alternating between the model's and the same with that one terminal moved, so
//     every round has exactly one change; the model's rows are read all the same, as
//     the slot reads them);
//   - the first draw into an empty tree (the tree emptied before each round, untimed).
//
// Each is shown beside the reference measured in the same run, round for round: a
// plain QTreeWidget of the same size rebuilt with the same items (texts, icons,
// hierarchy), expanded, laid out and painted. Wall time and the GUI thread's CPU time,
// median and least of the rounds. The whole slot, which also rebuilds the three agent
// tables, is shown too.
//
//   bench_views_tree [--switches 1000] [--terminals 10] [--rounds 7] [--screenshots DIR]
//
// --screenshots saves the tree and the whole window after the last round as
// DIR/tree.png and DIR/window.png, to set beside those of another build.
//
// Meaningful only from a Release build without sanitizers. Not run by CTest.

#include "app/QVZmonitor.h"

#include "common/QvzTiming.h"
#include "network/CNetworkThreads.h"
#include "network/CSnapshot.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"
#include "support/FakeNetworkController.h"
#include "support/FakeNetworkHost.h"
#include "support/ModelStack.h"
#include "support/BenchFigures.h"
#include "support/OwnTestHome.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QHash>
#include <QIcon>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

using namespace BenchFigures;

namespace {

QByteArray MacOf(quint8 kind, int n)
{
    QByteArray mac = QByteArray::fromHex("020000000000");
    mac[1] = static_cast<char>(kind);
    mac[3] = static_cast<char>((n >> 16) & 0xFF);
    mac[4] = static_cast<char>((n >> 8) & 0xFF);
    mac[5] = static_cast<char>(n & 0xFF);
    return mac;
}

// A large network's threads can take long to end: wait for them as long as it takes.
struct StNetwork : StModelStack {
    ~StNetwork()
    {
        while (!EndAll())
            ;
    }
};

// Switches in a tree, three below each; switch 0 reports the computer on port 1,
// every other switch its parent on port 1 and its children on ports 2 to 4; the
// terminals sit on ports 5 onwards.
void Build(StNetwork &n, const QByteArray &pc, int switches, int terminalsPerSwitch)
{
    n.host.SetOwnInterface(pc);
    QList<StSearchReply> replies;
    for (int i = 0; i < switches; ++i) {
        StSearchReply reply;
        memset(&reply, 0, sizeof reply);
        const QByteArray mac = MacOf(0x5c, i);
        memcpy(reply.mac, mac.constData(), 6);
        qstrncpy(reply.modelName, "JXQ4810-52GT", sizeof reply.modelName);
        qstrncpy(reply.stackModelName[0], "JXQ4810-52GT", sizeof reply.stackModelName[0]);
        reply.portCount = 52;
        const QByteArray up = i == 0 ? pc : MacOf(0x5c, (i - 1) / 3);
        memcpy(reply.portMacs[0], up.constData(), 6);
        for (int c = 1; c <= 3; ++c) {
            if (3 * i + c < switches)
                memcpy(reply.portMacs[c], MacOf(0x5c, 3 * i + c).constData(), 6);
        }
        replies.append(reply);
        FakeNetworkController::Device device;
        for (int t = 0; t < terminalsPerSwitch && 5 + t <= 52; ++t) {
            device.portSpeed.insert(5 + t, 5);
            device.learned.insert(5 + t, {MacOf(0x7e, i * terminalsPerSwitch + t)});
        }
        n.facade.SetDevice(mac, device);
    }
    n.host.SetIdle(true);
    for (StSearchReply &reply : replies)
        n.network->UpdateNetworkInfo(&reply);
    n.network->StopRequestTermConnectUpdateThread();
    while (!n.network->IsFinishTermConnectUpdateThread())
        QThread::msleep(10);
    n.host.SetIdle(false);
    std::atomic<bool> stop{false};
    std::atomic<bool> force{false};
    for (int i = 0; i < switches; ++i)
        n.network->UpdateTermConnectInfo(&stop, &force, MacOf(0x5c, i));
    n.network->UpdateNetworkInfo(nullptr);
    // The model's own threads are held idle and stopped: only the redraw is measured.
    n.host.SetIdle(true);
    n.network->StopRequestTermConnectUpdateThread();
    while (!n.network->IsFinishTermConnectUpdateThread())
        QThread::msleep(10);
}

// One item of the reference tree: its parent's index (-1 for a top-level item), its
// texts and its icon, copied from the window's tree.
struct StPlainItem {
    int parent = -1;
    QString label;
    QString count;
    QIcon icon;
};

QVector<StPlainItem> CopyItems(QTreeWidget *tree)
{
    QVector<StPlainItem> items;
    QHash<const QTreeWidgetItem *, int> index;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        index.insert(item, items.size());
        items.append({item->parent() ? index.value(item->parent(), -1) : -1, item->text(0), item->text(1), item->icon(0)});
    }
    return items;
}

// The reference: what any rebuild of these items costs in a plain QTreeWidget.
void PlainRebuild(QTreeWidget &plain, const QVector<StPlainItem> &items)
{
    plain.clear();
    QVector<QTreeWidgetItem *> made;
    made.reserve(items.size());
    QList<QTreeWidgetItem *> top;
    for (const StPlainItem &copy : items) {
        auto *item = copy.parent < 0 ? new QTreeWidgetItem() : new QTreeWidgetItem(made.at(copy.parent));
        item->setText(0, copy.label);
        item->setText(1, copy.count);
        item->setIcon(0, copy.icon);
        made.append(item);
        if (copy.parent < 0)
            top.append(item);
    }
    plain.addTopLevelItems(top);
    plain.expandAll();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OwnTestHome::Enter();
    // Production timing: a scaled-down table makes every per-switch thread spin and the
    // figures measure that storm instead of the program.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption switches(QStringLiteral("switches"), QStringLiteral("Switches."), QStringLiteral("n"),
                                QStringLiteral("1000"));
    QCommandLineOption terminals(QStringLiteral("terminals"), QStringLiteral("Terminals per switch."),
                                 QStringLiteral("n"), QStringLiteral("10"));
    QCommandLineOption rounds(QStringLiteral("rounds"), QStringLiteral("Redraws (median shown)."), QStringLiteral("n"),
                              QStringLiteral("7"));
    QCommandLineOption screenshots(QStringLiteral("screenshots"),
                                   QStringLiteral("Saves tree.png and window.png here after the last round."),
                                   QStringLiteral("dir"));
    parser.addOptions({switches, terminals, rounds, screenshots});
    parser.process(app);

    const QByteArray pc = QByteArray::fromHex("02cc00000001");
    StNetwork n;
    Build(n, pc, parser.value(switches).toInt(), parser.value(terminals).toInt());
    QList<CCompareMatchInfo> rows;
    n.network->GetCompareMatchInfoList(rows);

    StQvzMonitorOptions options;
    options.startComponents = false;
    options.useArguments = true;
    options.arguments = QStringList{QStringLiteral("bench")};
    options.registry = n.registry.get();
    options.network = n.network.get();
    options.captureDevices = [pc](QList<StAllDevs> *list) {
        StAllDevs dev;
        dev.name = QStringLiteral("cap0");
        memcpy(dev.mac, pc.constData(), 6);
        *list = {dev};
        return 0;
    };
    options.systemInterfaces = [] {
        return QList<StSystemInterface>{
            {"eth0", "02:cc:00:00:00:01",
             QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanMulticast}};
    };
    QVZmonitor window(options);
    window.show();
    app.processEvents();

    // The first redraw fills the box; a switch in the middle is selected, as a user would.
    window.updateNetworkState();
    QTreeWidget *tree = window.Form().treeWidget;
    const QList<QTreeWidgetItem *> items = tree->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive);
    if (!items.isEmpty())
        tree->setCurrentItem(items.at(items.size() / 2));
    app.processEvents();

    // The reference tree: same size, same items, shown beside the window.
    QTreeWidget plain;
    plain.setColumnCount(2);
    plain.resize(tree->size());
    plain.show();
    const QVector<StPlainItem> copied = CopyItems(tree);
    PlainRebuild(plain, copied);
    app.processEvents();

    // One terminal moved: the first terminal row of the first switch's child goes to
    // a free port of the last switch.
    QList<CCompareMatchInfo> treeRows;
    n.network->GetNetworkTreeInfo(treeRows);
    QList<CCompareMatchInfo> moved = treeRows;
    const QByteArray lastSwitch = MacOf(0x5c, parser.value(switches).toInt() - 1);
    for (CCompareMatchInfo &row : moved) {
        if (row.GetMacAddr().at(1) == char(0x7e) && row.GetParentMacAddr() == MacOf(0x5c, 1)) {
            row = CCompareMatchInfo(lastSwitch, 50, row.GetMacAddr(), row.GetStatusFlg());
            break;
        }
    }

    // The tree's part of the slot over the given rows (the model's when null).
    auto treePart = [&](const QList<CCompareMatchInfo> *given) {
        const QByteArray selected = window.GetMACAddressSelectTree();
        QList<CCompareMatchInfo> now;
        n.network->GetNetworkTreeInfo(now);
        if (given)
            now = *given;
        window.SetReferenceNodeComboBox(window.UpdateReferenceNodeList(now));
        window.ProcTreeDisp(window.GetMACAddressReferenceNode(window.Form().comboBoxReferenceNode->currentIndex()),
                            now, selected);
        app.processEvents(); // the layout and paint the redraw causes
    };
    const QByteArray selectedMac = window.GetMACAddressSelectTree();

    // Rounds alternate between the kinds and the reference, so that all meet the same load.
    StTimes unchanged;
    StTimes oneChange;
    StTimes first;
    StTimes reference;
    StTimes slot;
    for (int r = 0; r < parser.value(rounds).toInt(); ++r) {
        Time(unchanged, [&] { treePart(nullptr); });
        Time(reference, [&] {
            PlainRebuild(plain, copied);
            app.processEvents();
        });
        // Moved there, then back: each redraw meets one change.
        Time(oneChange, [&] { treePart(&moved); });
        Time(oneChange, [&] { treePart(&treeRows); });
        Time(reference, [&] {
            PlainRebuild(plain, copied);
            app.processEvents();
        });
        window.DispNoSelectTree();
        app.processEvents();
        Time(first, [&] { treePart(nullptr); });
        // The user's selection back, as the other redraws found it.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toByteArray() == selectedMac) {
                tree->setCurrentItem(*it);
                break;
            }
        }
        app.processEvents();
        Time(slot, [&] {
            window.updateNetworkState();
            app.processEvents();
        });
    }
    if (parser.isSet(screenshots)) {
        const QDir dir(parser.value(screenshots));
        tree->grab().save(dir.filePath(QStringLiteral("tree.png")));
        window.grab().save(dir.filePath(QStringLiteral("window.png")));
    }
    int terminalRows = 0;
    for (const CCompareMatchInfo &row : qAsConst(rows))
        terminalRows += row.GetMacAddr().at(1) == char(0x7e) ? 1 : 0;
    printf("%d switches, %d terminals, %d rows, %d tree items, selected %s\n", parser.value(switches).toInt(),
           terminalRows, int(rows.size()), int(window.DrawnDevices().size()),
           window.GetMACAddressSelectTree().toHex().constData());
    const double ref = Median(reference.cpu);
    auto line = [&](const char *what, const StTimes &times) {
        printf("  %s: wall %.1f ms median (least %.1f), GUI thread CPU %.1f ms median (least %.1f), %.2f x reference\n",
               what, Median(times.wall), Least(times.wall), Median(times.cpu), Least(times.cpu),
               ref > 0 ? Median(times.cpu) / ref : 0.0);
    };
    line("redraw, nothing changed", unchanged);
    line("redraw, one terminal moved", oneChange);
    line("first draw into an empty tree", first);
    line("whole slot with the agent tables, nothing changed", slot);
    printf("  reference, plain QTreeWidget rebuild of the same %d items: wall %.1f ms median (least %.1f), GUI thread "
           "CPU %.1f ms median (least %.1f)\n",
           int(copied.size()), Median(reference.wall), Least(reference.wall), ref, Least(reference.cpu));
    printf("  load %s\n", Load().constData());
    TableRow("tree redraw, one change (CPU; ref. plain QTreeWidget rebuild, same items)", Median(oneChange.cpu), ref,
             "ms");
    TableRow("tree first draw (CPU; ref. plain QTreeWidget rebuild, same items)", Median(first.cpu), ref, "ms");
    fflush(stdout);
    return 0;
}
