// The network tree of the main window, built offscreen without its own components:
// the registry and the network model are real ones on the fakes of tests/support.
// Rows, order, marks and colours of the items as tables; the selection carried over
// a redraw, and read by a worker from the copy the GUI thread keeps; the reference
// node box over the network model's own rows; the switch settings window kept in
// step.

#include "app/QVZmonitor.h"
#include "WindowUnderTest.h"

#include "network/NetworkFixture.h"
#include "support/FifoWatchdog.h"
#include "support/PictureFixtures.h"
#include "views/DeviceListRules.h"
#include "views/QvzPictureCache.h"
#include "views/TreeRules.h"

#include "common/QvzFolders.h"

#include <QHeaderView>
#include <QTemporaryDir>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QThread>
#include <QTreeWidget>

#include <atomic>
#include <functional>

using namespace NetworkTest;

namespace {

class CQuietDialogs : public IQvzUserDialogs
{
public:
    QStringList log;
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons,
                                               QMessageBox::StandardButton, const QvzBoxButtonTexts &) override
    {
        log.append(title + QLatin1Char(':') + text);
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int Exec(QDialog *) override { return QDialog::Rejected; }
    void OpenUrl(const QUrl &) override {}
};

// "S1.2 S2 4": parent, port, device, status.
QList<CCompareMatchInfo> Rows(const QStringList &texts)
{
    QList<CCompareMatchInfo> rows;
    for (const QString &text : texts) {
        const QStringList parts = text.split(QLatin1Char(' '));
        const QStringList where = parts.at(0).split(QLatin1Char('.'));
        rows.append(CCompareMatchInfo(M(where.at(0)), where.at(1).toUInt(), M(parts.at(1)),
                                      static_cast<ENetWorkStatus>(parts.value(2, QStringLiteral("0")).toInt())));
    }
    return rows;
}

QImage IconImage(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
}

} // namespace

class TestAppTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rows_data();
    void rows();
    void selectionCarriedOverARedraw();
    void workerReadsTheSelectionCopy();
    void settingsWindowFollowsTheTree_data();
    void settingsWindowFollowsTheTree();
    void settingsListFollowsNamesAndItsSwitch_data();
    void settingsListFollowsNamesAndItsSwitch();
    void referenceNodeFromTheNetworkModel();
    void stateCountsTheTreeWidgetsOwnSwitchRows();
    void agentListsFollowTheTreesPaint();
    void slotRedrawsReadTheirOwnSlot();
    void unknownSeriesDeselects();
    void listCellKeptOverAClear();
    void labelColumnHoldsTheWidestItem_data();
    void labelColumnHoldsTheWidestItem();
    void listKeptWhenTheSameDeviceIsSelectedAgain();
    void redrawUpdatesInPlaceAsAFreshDraw_data();
    void redrawUpdatesInPlaceAsAFreshDraw();
    void redrawSetsAgainWhatChangedElsewhere_data();
    void redrawSetsAgainWhatChangedElsewhere();
    void redrawKeepsTheScroll();
    void treeReadAnswersAsSingleReads_data();
    void treeReadAnswersAsSingleReads();
    void slotRowsServeOnlyTheirOwnList_data();
    void slotRowsServeOnlyTheirOwnList();
    void terminalPictureBounds_data();
    void terminalPictureBounds();
    void terminalPictureFromTheApplicationFolder();
    void terminalPictureNotRegularNeverWaits();

private:
    QTreeWidgetItem *ItemOf(const QByteArray &mac);
    // One item as "--NAME [count] mark", with " gray" for a gray label and " graycount"
    // for a gray count; depth-first.
    QStringList Outline();
    // Every item in full: parent, texts, icon picture, fonts, colours, expanded,
    // selected and current.
    QStringList Drawn();
    // The network model's own rows: the computer on S1's port 1, S2 below S1 (with the
    // terminal T1 on its port 4), S3 below S2.
    void FeedChainOfThree();

    std::unique_ptr<Fixture> m_f;
    std::unique_ptr<QVZmonitor> m_window;
    CQuietDialogs m_dialogs;
};

void TestAppTree::FeedChainOfThree()
{
    for (const StSearchReply &reply : {Reply(M("S1"), {{1, M("PC")}, {2, M("S2")}}),
                                       Reply(M("S2"), {{1, M("S1")}, {3, M("S3")}, {4, M("T1")}}),
                                       Reply(M("S3"), {{1, M("S2")}})}) {
        StSearchReply copy = reply;
        m_f->network->UpdateNetworkInfo(&copy);
    }
}

void TestAppTree::initTestCase()
{
    // A home of its own: the window's data, settings and activation socket never meet
    // those of other tests running beside this one.
    WindowTest::UseOwnHome();
    // PC first: 02:00:00:00:00:01, the window's interface.
    for (const char *name : {"PC", "S1", "S2", "S3", "S4", "S5", "A1", "D1", "D2", "T1", "T2", "T3"})
        M(QString::fromLatin1(name));
    QCOMPARE(M("PC"), QByteArray::fromHex("020000000001"));
}

void TestAppTree::init()
{
    m_f.reset(new Fixture);
    m_f->host.danteEnabled = true;
    m_f->host.SetOwnInterface(M("PC"));
    for (const char *name : {"S1", "S2", "S3", "S4", "S5"})
        m_f->Switch(M(QString::fromLatin1(name)));
    m_f->Switch(M("A1"), "JQZ512", 1);
    m_f->registry->SetDanteDeviceName(M("D1"), QStringLiteral("Amp"));
    m_f->registry->SetDanteDeviceName(M("D2"), QStringLiteral("Desk"));

    StQvzMonitorOptions options =
        WindowTest::Options(&m_dialogs, M("PC"), QStringLiteral("capPC"), QStringLiteral("ethPC"));
    options.registry = m_f->registry.get();
    options.network = m_f->network.get();
    m_window.reset(new QVZmonitor(options));
    QCOMPARE(m_window->Form().comboBoxNetworkIF->currentData().toByteArray(), M("PC"));
}

void TestAppTree::cleanup()
{
    m_window.reset();
    m_f.reset();
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

QStringList TestAppTree::Outline()
{
    QStringList lines;
    QTreeWidget *tree = m_window->Form().treeWidget;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        int depth = 0;
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            ++depth;
        const QByteArray mac = item->data(0, Qt::UserRole).toByteArray();
        const QImage icon = IconImage(item->icon(0));
        QString mark = QStringLiteral("plain");
        if (icon == IconImage(m_window->CreateIconAbonormalDevice(mac, 1)))
            mark = QStringLiteral("alert");
        else if (icon == IconImage(m_window->CreateIconAbonormalDevice(mac, 2)))
            mark = QStringLiteral("info");
        QString line = QString(depth, QLatin1Char('-')) + N(mac);
        if (!item->text(1).isEmpty())
            line += QLatin1Char(' ') + item->text(1);
        line += QLatin1Char(' ') + mark;
        if (item->foreground(0).color() == QColor(Qt::gray))
            line += QStringLiteral(" gray");
        if (!item->text(1).isEmpty()) {
            const QColor count = item->foreground(1).color();
            if (count == QColor(Qt::gray))
                line += QStringLiteral(" graycount");
            else if (count != QColor(44, 180, 120))
                line += QStringLiteral(" count:") + count.name();
        }
        // Every item names its device by text and icon.
        if (item->text(0) != m_f->registry->GetTreeLabel(mac) || icon.isNull())
            line += QStringLiteral(" unlabelled");
        lines.append(line);
    }
    return lines;
}

void TestAppTree::rows_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("outline");

    QTest::newRow("leaves before branches, counts of every present row, a lacking terminal alerts")
        << "S1"
        << QStringList{"S1.1 PC", "S1.2 S2", "S1.3 T1", "S1.4 A1", "S2.1 S1", "S2.5 S3", "S2.6 T2", "S2.7 T3 4"}
        << QStringList{"S1 [4] plain", "-A1 [0] plain", "-S2 [3] alert", "--S3 [0] plain"};
    QTest::newRow("a lacking switch is gray with a gray count; an unknown one is marked itself")
        << "S1" << QStringList{"S1.1 PC", "S1.2 S2 4", "S1.3 S3 3", "S3.1 S4 3"}
        << QStringList{"S1 [2] alert", "-S2 [0] plain gray graycount", "-S3 [1] info", "--S4 [0] info"};
    QTest::newRow("Dante devices: unknown informs, lacking alerts in gray, no count")
        << "S1" << QStringList{"S1.1 PC", "S1.5 D1 3", "S1.6 D2 4"}
        << QStringList{"S1 [2] alert", "-D1 info", "-D2 alert gray"};
    QTest::newRow("only an unknown switch below: information mark")
        << "S2" << QStringList{"S2.1 S3 3", "S2.2 T1"} << QStringList{"S2 [2] info", "-S3 [0] info"};
    QTest::newRow("a reference with nothing hanging from it draws nothing")
        << "S5" << QStringList{"S1.1 PC", "S1.2 S5"} << QStringList{};
    QTest::newRow("a Dante device as reference draws nothing")
        << "D1" << QStringList{"D1.1 T1"} << QStringList{};
    QTest::newRow("no reference") << "" << QStringList{"S1.1 PC"} << QStringList{};
}

void TestAppTree::rows()
{
    QFETCH(QString, reference);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, outline);
    m_window->ProcTreeDisp(reference.isEmpty() ? QByteArray() : M(reference), Rows(rows), QByteArray());
    QCOMPARE(Outline(), outline);
    QStringList drawn;
    for (const QByteArray &mac : m_window->DrawnDevices())
        drawn.append(N(mac));
    QCOMPARE(drawn.size(), outline.size());

    // Without Dante a redraw tells the kinds apart by the named records alone: the
    // same rows without Dante devices draw the same tree.
    if (!rows.join(QLatin1Char(' ')).contains(QLatin1Char('D'))) {
        m_f->host.danteEnabled = false;
        m_window->ProcTreeDisp(reference.isEmpty() ? QByteArray() : M(reference), Rows(rows), QByteArray());
        QCOMPARE(Outline(), outline);
    }
}

void TestAppTree::selectionCarriedOverARedraw()
{
    QTreeWidget *tree = m_window->Form().treeWidget;
    const QList<CCompareMatchInfo> rows = Rows({"S1.1 PC", "S1.2 S2", "S1.3 S3", "S3.1 S4"});
    m_window->ProcTreeDisp(M("S1"), rows, QByteArray());
    QVERIFY(m_window->GetMACAddressCurrentSelectTree().isEmpty());

    // The user selects S3: its item is marked, the selection refresh is asked for.
    QSignalSpy refresh(m_window.get(), &QVZmonitor::UpdateFuncStatus);
    QTreeWidgetItem *s3 = tree->topLevelItem(0)->child(1);
    QCOMPARE(N(s3->data(0, Qt::UserRole).toByteArray()), QStringLiteral("S3"));
    tree->setCurrentItem(s3);
    QCOMPARE(m_window->GetMACAddressCurrentSelectTree(), M("S3"));
    QCOMPARE(refresh.count(), 1);
    QVERIFY(s3->font(0).bold() && s3->font(0).underline() && s3->font(1).bold());

    // Another one: the marking moves.
    QTreeWidgetItem *s4 = s3->child(0);
    tree->setCurrentItem(s4);
    QVERIFY(!s3->font(0).bold() && !s3->font(0).underline() && !s3->font(1).bold());
    QVERIFY(s4->font(0).bold());
    QCOMPARE(refresh.count(), 2);

    // A redraw builds new items and selects the same device again, marked and current,
    // without a selection signal.
    m_window->ProcTreeDisp(M("S1"), rows, m_window->GetMACAddressSelectTree());
    QCOMPARE(tree->selectedItems().size(), 1);
    QTreeWidgetItem *again = tree->selectedItems().first();
    QCOMPARE(again->data(0, Qt::UserRole).toByteArray(), M("S4"));
    QCOMPARE(tree->currentItem(), again);
    QVERIFY(again->font(0).bold() && again->font(0).underline());
    QCOMPARE(m_window->GetMACAddressCurrentSelectTree(), M("S4"));
    QCOMPARE(refresh.count(), 2);

    // Gone from the rows: nothing is selected any more.
    m_window->ProcTreeDisp(M("S1"), Rows({"S1.1 PC", "S1.2 S2"}), M("S4"));
    QVERIFY(tree->selectedItems().isEmpty());
    QVERIFY(m_window->GetMACAddressCurrentSelectTree().isEmpty());
}

void TestAppTree::workerReadsTheSelectionCopy()
{
    QTreeWidget *tree = m_window->Form().treeWidget;
    const QList<CCompareMatchInfo> rows = Rows({"S1.1 PC", "S1.2 S2", "S1.3 S3", "S3.1 S4"});
    m_window->ProcTreeDisp(M("S1"), rows, QByteArray());
    const QSet<QByteArray> valid{QByteArray(), M("S1"), M("S2"), M("S3"), M("S4")};

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> invalid{0};
    QMutex lastLock;
    QByteArray last;
    QVZmonitor *window = m_window.get();
    std::unique_ptr<QThread> worker(QThread::create([&] {
        while (!stop) {
            const QByteArray mac = window->GetMACAddressCurrentSelectTree();
            if (!valid.contains(mac))
                ++invalid;
            QMutexLocker lock(&lastLock);
            last = mac;
            ++reads;
        }
    }));
    worker->start();
    auto seen = [&] {
        QMutexLocker lock(&lastLock);
        return last;
    };
    for (int round = 0; round < 20; ++round) {
        const QList<QTreeWidgetItem *> items = tree->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive);
        QTreeWidgetItem *item = items.at(round % items.size());
        tree->setCurrentItem(item);
        const QByteArray want = item->data(0, Qt::UserRole).toByteArray();
        QTRY_COMPARE(seen(), want);
        // A redraw empties the tree and puts the selection back; a clear forgets it.
        m_window->ProcTreeDisp(M("S1"), rows, want);
        QTRY_COMPARE(seen(), want);
        if (round % 5 == 4) {
            m_window->DispNoSelectTree();
            QTRY_COMPARE(seen(), QByteArray());
            m_window->ProcTreeDisp(M("S1"), rows, QByteArray());
        }
    }
    stop = true;
    QVERIFY(worker->wait(5000));
    QVERIFY(reads > 0);
    QCOMPARE(invalid.load(), 0);
}

void TestAppTree::settingsWindowFollowsTheTree_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<int>("closes");

    QTest::newRow("shown, its switch drawn: stays open") << true << true << 0;
    QTest::newRow("shown, its switch gone: closed") << true << false << 1;
    QTest::newRow("hidden, its switch gone: left alone") << false << false << 0;
}

void TestAppTree::settingsWindowFollowsTheTree()
{
    QFETCH(bool, shown);
    QFETCH(bool, drawn);
    QFETCH(int, closes);
    CJXQ4700SettingDisplay *settings = m_window->SlaveSettingDisplay();
    QVERIFY(settings);
    // S1 is a model the settings window serves, S2 (JXQ4710-8G) is not.
    m_f->Switch(M("S1"), "JXQ4610-8G");
    settings->initialize(M("S3"));
    if (shown)
        settings->show();
    const QStringList rows = drawn ? QStringList{"S1.1 PC", "S1.2 S2", "S1.3 S3"} : QStringList{"S1.1 PC", "S1.2 S2"};
    m_window->ProcTreeDisp(M("S1"), Rows(rows), QByteArray());
    QCOMPARE(settings->CloseCount(), closes);
    QCOMPARE(settings->isVisible(), shown && drawn);
    // The other switches drawn that it can serve, its own left out.
    QList<QByteArray> others{M("S1")};
    QCOMPARE(settings->getOtherJXQ4700MacAddr(), others);
}

void TestAppTree::settingsListFollowsNamesAndItsSwitch_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("others");

    QTest::newRow("nothing changed") << "" << QStringList{"S1"};
    QTest::newRow("S2 read again as a model it serves") << "S2 served" << QStringList{"S1", "S2"};
    QTest::newRow("S1 read again as a model it does not serve") << "S1 not served" << QStringList{};
    QTest::newRow("opened for S1 instead of S3") << "open S1" << QStringList{"S3"};
    QTest::newRow("its list emptied elsewhere") << "emptied" << QStringList{"S1"};
}

void TestAppTree::settingsListFollowsNamesAndItsSwitch()
{
    QFETCH(QString, change);
    QFETCH(QStringList, others);
    CJXQ4700SettingDisplay *settings = m_window->SlaveSettingDisplay();
    QVERIFY(settings);
    // S1 and S3 are models the settings window serves, S2 is not.
    m_f->Switch(M("S1"), "JXQ4610-8G");
    m_f->Switch(M("S3"), "JXQ4610-8G");
    settings->initialize(M("S3"));
    const QList<CCompareMatchInfo> rows = Rows({"S1.1 PC", "S1.2 S2", "S1.3 S3"});
    m_window->ProcTreeDisp(M("S1"), rows, QByteArray());
    QCOMPARE(settings->getOtherJXQ4700MacAddr(), QList<QByteArray>{M("S1")});

    // The same switches drawn again: the list follows what changed besides them.
    if (change == QLatin1String("S2 served"))
        m_f->Switch(M("S2"), "JXQ4610-8G");
    else if (change == QLatin1String("S1 not served"))
        m_f->Switch(M("S1"), "JXQ4710-8G");
    else if (change == QLatin1String("open S1"))
        settings->initialize(M("S1"));
    else if (change == QLatin1String("emptied"))
        settings->clearOtherJXQ4700MacAddr();
    m_window->ProcTreeDisp(M("S1"), rows, QByteArray());
    QList<QByteArray> want;
    for (const QString &name : qAsConst(others))
        want.append(M(name));
    QCOMPARE(settings->getOtherJXQ4700MacAddr(), want);
}

void TestAppTree::referenceNodeFromTheNetworkModel()
{
    // The network model's own rows: the computer on S1's port 1, S2 below S1, S3 below S2.
    FeedChainOfThree();
    QComboBox *box = m_window->Form().comboBoxReferenceNode;
    m_window->updateNetworkState();
    QStringList offered;
    for (int i = 0; i < box->count(); ++i) {
        QCOMPARE(box->itemText(i), m_f->registry->GetTreeLabel(box->itemData(i).toByteArray()));
        offered.append(N(box->itemData(i).toByteArray()));
    }
    QCOMPARE(offered, (QStringList{"S1", "S2", "S3"}));
    QCOMPARE(box->currentIndex(), 0); // the switch the computer hangs from
    QCOMPARE(Outline(), (QStringList{"S1 [2] plain", "-S2 [3] plain", "--S3 [1] plain"}));

    // The user picks S2: the tree is drawn from it with nothing selected, and stays so.
    box->setCurrentIndex(1);
    QCOMPARE(Outline(), (QStringList{"S2 [3] plain", "-S1 [2] plain", "-S3 [1] plain"}));
    m_window->updateNetworkState();
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(Outline().first(), QStringLiteral("S2 [3] plain"));

    // A change of interface empties the box and the tree until the next redraw.
    m_window->InitReferenceNode();
    QCOMPARE(box->count(), 0);
    QVERIFY(Outline().isEmpty());
    m_window->updateNetworkState();
    QCOMPARE(box->currentIndex(), 0);
}

// The harness's switch count is the tree widget's own items: a tree drawn late shows
// in it even while the network model holds every switch.
void TestAppTree::stateCountsTheTreeWidgetsOwnSwitchRows()
{
    FeedChainOfThree();
    IQvzHookWindow &hooks = *m_window;
    QJsonObject state = hooks.HookWindowState();
    QCOMPARE(state.value(QStringLiteral("agents")).toInt(), 3);
    QVERIFY(state.value(QStringLiteral("treeRows")).toInt() >= 3);
    QCOMPARE(state.value(QStringLiteral("treeSwitchRows")).toInt(), 0);

    m_window->updateNetworkState();
    QCOMPARE(Outline(), (QStringList{"S1 [2] plain", "-S2 [3] plain", "--S3 [1] plain"}));
    state = hooks.HookWindowState();
    QCOMPARE(state.value(QStringLiteral("treeSwitchRows")).toInt(), 3);
}

// The agent lists are rebuilt after the tree has been painted, once for the redraws
// asked before they run: at a large network's first appearance they cost more than
// the tree the user waits for. A table out of view is drawn when it comes into view.
void TestAppTree::agentListsFollowTheTreesPaint()
{
    FeedChainOfThree();
    m_window->resize(1200, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTreeWidget *tree = m_window->Form().treeWidget;
    QTableWidget *agents = m_window->Form().tableWidget_Slaves;
    QTableWidget *config = m_window->Form().tableWidget_Slaves_Config;
    QStringList order;
    struct CPaintWatch : QObject {
        QStringList *order = nullptr;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && (order->isEmpty() || order->last() != QLatin1String("tree painted")))
                order->append(QStringLiteral("tree painted"));
            return false;
        }
    } watch;
    watch.order = &order;
    tree->viewport()->installEventFilter(&watch);
    const auto record = [&] {
        QList<_SlavesInfo> list;
        m_window->GetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
        return list.size();
    };

    // The map in view: the tree at once, the agent list after its paint, its tables
    // out of view not drawn.
    QVERIFY(!agents->isVisible());
    m_window->updateNetworkState();
    m_window->updateNetworkState();
    QCOMPARE(Outline(), (QStringList{"S1 [2] plain", "-S2 [3] plain", "--S3 [1] plain"}));
    QCOMPARE(record(), 0);
    QTRY_COMPARE(record(), 3);
    QCOMPARE(order.value(0), QStringLiteral("tree painted"));
    QCOMPARE(agents->rowCount(), 0);

    // The list in view: its table drawn as it shows; the CONFIG tab's when it does.
    m_window->Form().pushButton_Slaves->click();
    QTRY_VERIFY(agents->isVisible());
    QCOMPARE(agents->rowCount(), 3);
    QCOMPARE(config->rowCount(), 0);
    m_window->Form().tabWidget_Slaves->setCurrentIndex(SLAVES_TAB_CONFIG);
    QCOMPARE(config->rowCount(), 3);
    m_window->Form().tabWidget_Slaves->setCurrentIndex(SLAVES_TAB_LIST);

    // Shown again later, the map's changes reach the list (S4 joins behind S3); in
    // view, the table follows each change.
    m_window->Form().pushButton_Map->click();
    for (StSearchReply reply : {Reply(M("S3"), {{1, M("S2")}, {2, M("S4")}}), Reply(M("S4"), {{1, M("S3")}})})
        m_f->network->UpdateNetworkInfo(&reply);
    m_window->updateNetworkState();
    QTRY_COMPARE(record(), 4);
    QCOMPARE(agents->rowCount(), 3);
    m_window->Form().pushButton_Slaves->click();
    QCOMPARE(agents->rowCount(), 4);
    for (StSearchReply reply : {Reply(M("S4"), {{1, M("S3")}, {2, M("S5")}}), Reply(M("S5"), {{1, M("S4")}})})
        m_f->network->UpdateNetworkInfo(&reply);
    m_window->updateNetworkState();
    QCOMPARE(agents->rowCount(), 4);
    QTRY_COMPARE(agents->rowCount(), 5);
    tree->viewport()->removeEventFilter(&watch);
}

void TestAppTree::unknownSeriesDeselects()
{
    QTreeWidget *tree = m_window->Form().treeWidget;
    m_window->ProcTreeDisp(M("S1"), Rows({"S1.1 PC", "S1.2 S2"}), QByteArray());
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    QCOMPARE(m_window->GetMACAddressCurrentSelectTree(), M("S2"));
    QSignalSpy selection(tree, &QTreeWidget::itemSelectionChanged);
    m_window->ProcUnknownQVZSeries(QStringLiteral("no switch"));
    QCOMPARE(m_dialogs.log, QStringList{QStringLiteral("警告:no switch")});
    QVERIFY(tree->selectedItems().isEmpty());
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(selection.count(), 0);
    QVERIFY(m_window->GetMACAddressCurrentSelectTree().isEmpty());
}

void TestAppTree::listCellKeptOverAClear()
{
    QTableWidget *table = m_window->Form().tableWidget;
    table->setColumnCount(3);
    table->setRowCount(4);
    table->setCurrentCell(2, 1);
    QCOMPARE(m_window->CurrentListRow(), 2);
    QCOMPARE(m_window->CurrentListColumn(), 1);
    table->setRowCount(0);
    QCOMPARE(m_window->CurrentListRow(), 2);
    QCOMPARE(m_window->CurrentListColumn(), 1);
}

QTreeWidgetItem *TestAppTree::ItemOf(const QByteArray &mac)
{
    for (QTreeWidgetItemIterator it(m_window->Form().treeWidget); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toByteArray() == mac)
            return *it;
    }
    return nullptr;
}

void TestAppTree::labelColumnHoldsTheWidestItem_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("relabelAfter");

    QTest::newRow("the top item's long label") << "S1" << false << false;
    QTest::newRow("a long label three levels down") << "S4" << false << false;
    QTest::newRow("the widest item selected: bold and underlined") << "S3" << true << false;
    QTest::newRow("relabelled by the user after the redraw") << "S4" << false << true;
    QTest::newRow("relabelled, then selected") << "S2" << true << true;
}

void TestAppTree::labelColumnHoldsTheWidestItem()
{
    // The column is as wide as the view's own fit to contents would make it: no text
    // is cut, whichever item is the widest and however it came to be.
    QFETCH(QString, device);
    QFETCH(bool, select);
    QFETCH(bool, relabelAfter);
    QTreeWidget *tree = m_window->Form().treeWidget;
    const QString label = QStringLiteral("Main hall, stage left, amplifier rack switch number one");
    if (!relabelAfter)
        m_window->UpdateLabel(M(device), label);
    m_window->ProcTreeDisp(M("S1"), Rows({"S1.1 PC", "S1.2 S2", "S1.3 S3", "S3.1 S4"}), QByteArray());
    const int plain = tree->columnWidth(0);
    if (relabelAfter)
        m_window->UpdateLabel(M(device), label);
    if (select)
        tree->setCurrentItem(ItemOf(M(device)));
    QVERIFY(ItemOf(M(device))->text(0).contains(label));
    // The view's own measure of the column, as its fit to contents takes it.
    const int fit =
        qMax(static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(0), tree->header()->sectionSizeHint(0));
    QCOMPARE(tree->columnWidth(0), fit);
    if (select)
        QVERIFY(tree->columnWidth(0) > plain || relabelAfter);
}

void TestAppTree::slotRedrawsReadTheirOwnSlot()
{
    // The reference-node list and the tree drawn after it in one slot share what they
    // read of the registry: each slot draws what the registry holds by then.
    FeedChainOfThree();
    QComboBox *box = m_window->Form().comboBoxReferenceNode;
    m_window->updateNetworkState();
    QCOMPARE(Outline(), (QStringList{"S1 [2] plain", "-S2 [3] plain", "--S3 [1] plain"}));

    // A switch relabelled and a terminal named by the Dante layer between two slots.
    QVERIFY(m_f->registry->ChangeModelLabel(M("S3"), QStringLiteral("Stage left")));
    m_f->registry->SetDanteDeviceName(M("T1"), QStringLiteral("Mixer"));
    m_window->updateNetworkState();
    QCOMPARE(Outline(), (QStringList{"S1 [2] plain", "-S2 [3] plain", "--S3 [1] plain", "--T1 plain"}));
    QVERIFY(ItemOf(M("S3"))->text(0).contains(QStringLiteral("Stage left")));
    QCOMPARE(box->itemText(2), m_f->registry->GetTreeLabel(M("S3")));

    // A redraw outside the slot reads afresh.
    QVERIFY(m_f->registry->ChangeModelLabel(M("S2"), QStringLiteral("Foyer")));
    m_window->UpdateDanteClockStatus();
    QVERIFY(ItemOf(M("S2"))->text(0).contains(QStringLiteral("Foyer")));
}

void TestAppTree::listKeptWhenTheSameDeviceIsSelectedAgain()
{
    // S2 lists S1, S3 and the terminal T1.
    FeedChainOfThree();
    m_window->updateNetworkState();
    QTreeWidget *tree = m_window->Form().treeWidget;
    QTableWidget *table = m_window->Form().tableWidget;
    tree->setCurrentItem(ItemOf(M("S2")));
    const int rows = table->rowCount();
    QVERIFY(rows >= 3);
    QPointer<QWidget> picture = table->cellWidget(0, kListColumnKind);
    QTableWidgetItem *label = table->item(0, kListColumnLabel);
    QVERIFY(picture);
    QVERIFY(label);

    // A redraw over the same network selects S2 again: its list is left as drawn.
    m_window->updateNetworkState();
    QCOMPARE(m_window->GetMACAddressCurrentSelectTree(), M("S2"));
    QVERIFY(ItemOf(M("S2"))->isSelected());
    QVERIFY(picture);
    QCOMPARE(table->item(0, kListColumnLabel), label);
    QCOMPARE(table->rowCount(), rows);

    // A row that changed is drawn again.
    m_window->UpdateLabel(M("T1"), QStringLiteral("Projector"));
    m_window->updateNetworkState();
    QVERIFY(!picture);
    QCOMPARE(table->rowCount(), rows);
    QStringList labels;
    for (int row = 0; row < table->rowCount(); ++row)
        labels.append(table->item(row, kListColumnLabel)->text());
    QVERIFY2(labels.contains(QStringLiteral("Projector")), qPrintable(labels.join(QLatin1Char('|'))));

    // The selected switch gone from the tree: the list goes too.
    m_window->ProcTreeDisp(M("S1"), Rows({"S1.1 PC", "S1.3 S3"}), M("S2"));
    QVERIFY(m_window->GetMACAddressCurrentSelectTree().isEmpty());
    QCOMPARE(table->rowCount(), 0);
}

QStringList TestAppTree::Drawn()
{
    QTreeWidget *tree = m_window->Form().treeWidget;
    auto brush = [](const QBrush &b) { return b.style() == Qt::NoBrush ? QStringLiteral("none") : b.color().name(); };
    QStringList lines;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        const QImage icon = IconImage(item->icon(0));
        QString state;
        if (item->childCount() > 0)
            state += item->isExpanded() ? QStringLiteral(" open") : QStringLiteral(" closed");
        if (item->isSelected())
            state += QStringLiteral(" selected");
        if (tree->currentItem() == item)
            state += QStringLiteral(" current");
        lines.append(QStringLiteral("%1 below %2 at %3: '%4' '%5' icon %6 fonts %7 / %8 colours %9 / %10%11")
                         .arg(N(item->data(0, Qt::UserRole).toByteArray()),
                              item->parent() ? N(item->parent()->data(0, Qt::UserRole).toByteArray())
                                             : QStringLiteral("-"))
                         .arg(item->parent() ? item->parent()->indexOfChild(item) : tree->indexOfTopLevelItem(item))
                         .arg(item->text(0), item->text(1))
                         .arg(qHashBits(icon.constBits(), static_cast<size_t>(icon.sizeInBytes())))
                         .arg(item->font(0).resolve(tree->font()).toString(),
                              item->font(1).resolve(tree->font()).toString(), brush(item->foreground(0)),
                              brush(item->foreground(1)), state));
    }
    return lines;
}

void TestAppTree::redrawUpdatesInPlaceAsAFreshDraw_data()
{
    // Drawn from S1; the user has selected one device and collapsed another. Each
    // step's rows are drawn over the tree of the step before; "relabel" and "dante"
    // ("T1=Projector": a Dante name; "D1=leader": its clock leads) change the registry
    // before the first step.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QList<QStringList>>("steps");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("collapse");
    QTest::addColumn<QString>("relabel");
    QTest::addColumn<QString>("dante");

    const QStringList base{"S1.1 PC", "S1.2 S2", "S1.3 T1", "S1.4 S3", "S2.1 S1", "S2.5 T2",
                           "S3.1 S1", "S3.2 S4", "S3.6 D1", "S4.1 S3", "S4.3 T3"};
    auto with = [&](const QStringList &add, const QStringList &drop = {}) {
        QStringList rows = base;
        for (const QString &row : drop)
            rows.removeAll(row);
        return rows + add;
    };
    QTest::newRow("nothing changed") << base << QList<QStringList>{base} << "S2" << "S3" << "" << "";
    QTest::newRow("terminal added") << base << QList<QStringList>{with({"S2.6 T4"})} << "T2" << "" << "" << "";
    QTest::newRow("terminal added before the others of its switch")
        << base << QList<QStringList>{with({"S1.3 T4"}, {"S1.3 T1"}) + QStringList{"S1.3 T1"}} << "T1" << "S3" << ""
        << "";
    QTest::newRow("terminal added under a collapsed switch")
        << base << QList<QStringList>{with({"S3.7 T4"})} << "S2" << "S3" << "" << "";
    QTest::newRow("terminal removed") << base << QList<QStringList>{with({}, {"S2.5 T2"})} << "S2" << "" << "" << "";
    QTest::newRow("selected terminal removed")
        << base << QList<QStringList>{with({}, {"S2.5 T2"})} << "T2" << "" << "" << "";
    QTest::newRow("terminal moved to another switch's port")
        << base << QList<QStringList>{with({"S4.7 T1"}, {"S1.3 T1"})} << "T1" << "" << "" << "";
    QTest::newRow("terminal moved to another port of its switch")
        << base << QList<QStringList>{with({"S1.8 T1"}, {"S1.3 T1"})} << "S1" << "" << "" << "";
    QTest::newRow("switch lost and back")
        << base << QList<QStringList>{with({"S1.2 S2 4"}, {"S1.2 S2"}), base} << "S2" << "" << "" << "";
    QTest::newRow("switch gone with its terminal, then back")
        << base << QList<QStringList>{with({}, {"S1.2 S2", "S2.1 S1", "S2.5 T2"}), base} << "S3" << "" << "" << "";
    QTest::newRow("a switch with its subtree moved below another")
        << base << QList<QStringList>{with({"S2.3 S3", "S3.1 S2"}, {"S1.4 S3", "S3.1 S1"})} << "S4" << "S3" << ""
        << "";
    QTest::newRow("Dante device moved to another switch")
        << base << QList<QStringList>{with({"S2.7 D1"}, {"S3.6 D1"})} << "D1" << "" << "" << "";
    QTest::newRow("Dante device added beside a switch")
        << base << QList<QStringList>{with({"S1.5 D2"})} << "S3" << "" << "" << "";
    QTest::newRow("label renamed") << base << QList<QStringList>{base} << "T1" << "" << "T1=Projector" << "";
    QTest::newRow("switch renamed") << base << QList<QStringList>{base} << "" << "" << "S4=Stage left" << "";
    QTest::newRow("caution set, then cleared")
        << base << QList<QStringList>{with({"S3.2 S4 1"}, {"S3.2 S4"}), base} << "S4" << "" << "" << "";
    QTest::newRow("unknown device set, then cleared")
        << base << QList<QStringList>{with({"S4.3 T3 3", "S4.4 S5 3"}, {"S4.3 T3"}), base} << "S5" << "" << "" << "";
    QTest::newRow("Dante device lacking, then back")
        << base << QList<QStringList>{with({"S3.6 D1 4"}, {"S3.6 D1"}), base} << "D1" << "" << "" << "";
    QTest::newRow("terminal becomes a Dante device") << base << QList<QStringList>{base} << "T3" << "" << ""
                                                     << "T3=Mixer";
    QTest::newRow("Dante device becomes the clock leader") << base << QList<QStringList>{base} << "D1" << "" << ""
                                                           << "D1=leader";
    QTest::newRow("order of a tie on one port swapped")
        << with({"S2.5 T4"}) << QList<QStringList>{with({"S2.5 T4"}, {"S2.5 T2"}) + QStringList{"S2.5 T2"}} << "T4"
        << "" << "" << "";
    QTest::newRow("reference loses everything but one row")
        << base << QList<QStringList>{QStringList{"S1.1 PC", "S1.3 T1"}, base} << "T1" << "" << "" << "";
}

void TestAppTree::redrawUpdatesInPlaceAsAFreshDraw()
{
    QFETCH(QStringList, before);
    QFETCH(QList<QStringList>, steps);
    QFETCH(QString, select);
    QFETCH(QString, collapse);
    QFETCH(QString, relabel);
    QFETCH(QString, dante);
    QTreeWidget *tree = m_window->Form().treeWidget;
    constexpr int kKept = Qt::UserRole + 100; // set on the items drawn before a step

    m_window->ProcTreeDisp(M("S1"), Rows(before), QByteArray());
    if (!select.isEmpty())
        tree->setCurrentItem(ItemOf(M(select)));
    if (!collapse.isEmpty())
        ItemOf(M(collapse))->setExpanded(false);
    if (!relabel.isEmpty()) {
        const QByteArray mac = M(relabel.section('=', 0, 0));
        m_f->registry->ChangeModelName(mac, QString()); // the label's entry
        QVERIFY(m_f->registry->ChangeModelLabel(mac, relabel.section('=', 1)));
    }
    if (dante.endsWith(QLatin1String("=leader"))) {
        const QByteArray mac = M(dante.section('=', 0, 0));
        m_f->registry->SetModelDataInfoList(M("S3"), 6, mac);
        m_f->registry->SetDanteClockStatus(mac, false, true, {QStringLiteral("Leader")});
    } else if (!dante.isEmpty()) {
        m_f->registry->SetDanteDeviceName(M(dante.section('=', 0, 0)), dante.section('=', 1));
    }

    for (const QStringList &step : steps) {
        const QList<QByteArray> drawnBefore = m_window->DrawnDevices();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            (*it)->setData(0, kKept, true);
        const QByteArray selected = m_window->GetMACAddressSelectTree();
        QSignalSpy selection(tree, &QTreeWidget::itemSelectionChanged);
        m_window->ProcTreeDisp(M("S1"), Rows(step), selected);
        QCOMPARE(selection.count(), 0);

        // Every device drawn before and now is drawn by the item it had, unless most
        // of the items are new: then the tree is drawn anew.
        QSet<QByteArray> stayed;
        for (const QByteArray &mac : m_window->DrawnDevices()) {
            if (drawnBefore.contains(mac))
                stayed.insert(mac);
        }
        QSet<QByteArray> kept;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->data(0, kKept).toBool())
                kept.insert((*it)->data(0, Qt::UserRole).toByteArray());
        }
        const int now = m_window->DrawnDevices().size();
        const bool mostlyNew = now - stayed.size() > now / 2;
        QCOMPARE(kept, mostlyNew ? QSet<QByteArray>() : stayed);
        const QStringList updated = Drawn();
        const QList<QByteArray> drawn = m_window->DrawnDevices();
        const QByteArray selectedNow = m_window->GetMACAddressSelectTree();
        QCOMPARE(selectedNow, m_window->DrawnDevices().contains(selected) ? selected : QByteArray());

        // The same rows drawn into an empty tree, with the same device to select.
        m_window->ClearTreeItemAll();
        m_window->ProcTreeDisp(M("S1"), Rows(step), selected);
        QCOMPARE(updated, Drawn());
        QCOMPARE(drawn, m_window->DrawnDevices());
        QCOMPARE(Outline().join(QLatin1Char('|')).contains(QStringLiteral("unlabelled")), false);
    }
}

void TestAppTree::redrawSetsAgainWhatChangedElsewhere_data()
{
    // An item drawn and redrawn unchanged, then changed by something other than the
    // redraw; the next redraw of the same rows must draw it as a fresh draw does.
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("change");
    QTest::newRow("label set on the item") << "S2" << "label";
    QTest::newRow("label set through the model") << "S4" << "model label";
    QTest::newRow("count set") << "S2" << "count";
    QTest::newRow("count coloured") << "S3" << "count colour";
    QTest::newRow("label grayed") << "S4" << "gray";
    QTest::newRow("icon taken away") << "D1" << "icon";
    QTest::newRow("label set while taken out and put back") << "S3" << "taken out";
    QTest::newRow("a wide font set, then reset") << "D1" << "font";
    QTest::newRow("the tree's font made wider") << "" << "tree font";
}

void TestAppTree::redrawSetsAgainWhatChangedElsewhere()
{
    QFETCH(QString, device);
    QFETCH(QString, change);
    QTreeWidget *tree = m_window->Form().treeWidget;
    const QStringList rows{"S1.1 PC", "S1.2 S2", "S1.3 T1", "S1.4 S3", "S2.1 S1", "S2.5 T2",
                           "S3.1 S1", "S3.2 S4", "S3.6 D1", "S4.1 S3", "S4.3 T3"};
    const QString wide = QStringLiteral("Changed elsewhere to a label wider than any the tree draws");
    m_window->ProcTreeDisp(M("S1"), Rows(rows), QByteArray());
    m_window->ProcTreeDisp(M("S1"), Rows(rows), QByteArray());
    QTreeWidgetItem *item = device.isEmpty() ? nullptr : ItemOf(M(device));
    QVERIFY(device.isEmpty() || item);

    if (change == QLatin1String("label")) {
        item->setText(0, wide);
    } else if (change == QLatin1String("model label")) {
        std::function<QModelIndex(QTreeWidgetItem *)> indexOf = [&](QTreeWidgetItem *at) {
            QTreeWidgetItem *parent = at->parent();
            return parent ? tree->model()->index(parent->indexOfChild(at), 0, indexOf(parent))
                          : tree->model()->index(tree->indexOfTopLevelItem(at), 0);
        };
        QVERIFY(tree->model()->setData(indexOf(item), wide, Qt::DisplayRole));
    } else if (change == QLatin1String("count")) {
        item->setText(1, QStringLiteral("[99]"));
    } else if (change == QLatin1String("count colour")) {
        item->setForeground(1, QColor(Qt::red));
    } else if (change == QLatin1String("gray")) {
        item->setForeground(0, QColor(Qt::gray));
    } else if (change == QLatin1String("icon")) {
        item->setIcon(0, QIcon());
    } else if (change == QLatin1String("taken out")) {
        QTreeWidgetItem *parent = item->parent();
        const int at = parent->indexOfChild(item);
        parent->takeChild(at);
        item->setText(0, wide);
        parent->insertChild(at, item);
    } else if (change == QLatin1String("font")) {
        QFont font = tree->font();
        font.setPointSize(font.pointSize() * 3);
        font.setBold(true);
        item->setFont(0, font);
        m_window->ProcTreeDisp(M("S1"), Rows(rows), QByteArray());
        QVERIFY(tree->columnWidth(0) > 0);
        item->setData(0, Qt::FontRole, QVariant());
    } else if (change == QLatin1String("tree font")) {
        QFont font = tree->font();
        font.setPointSize(font.pointSize() * 3);
        tree->setFont(font);
    }
    m_window->ProcTreeDisp(M("S1"), Rows(rows), QByteArray());
    const QStringList redrawn = Drawn();
    const int column = tree->columnWidth(0);

    m_window->ClearTreeItemAll();
    m_window->ProcTreeDisp(M("S1"), Rows(rows), QByteArray());
    QCOMPARE(redrawn, Drawn());
    QCOMPARE(column, tree->columnWidth(0));
}

void TestAppTree::redrawKeepsTheScroll()
{
    // Eighty switches below S1, more than the tree shows at once.
    QStringList rows{"S1.1 PC"};
    for (int i = 0; i < 80; ++i) {
        const QString name = QStringLiteral("X%1").arg(i);
        m_f->Switch(M(name));
        rows.append(QStringLiteral("S1.%1 %2").arg(i + 2).arg(name));
    }
    QStringList more = rows;
    more.append(QStringLiteral("X79.3 T1"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTreeWidget *tree = m_window->Form().treeWidget;
    QScrollBar *bar = tree->verticalScrollBar();
    m_window->ProcTreeDisp(M("S1"), Rows(rows), QByteArray());
    QApplication::processEvents();
    QVERIFY(bar->maximum() > 0);

    // Nothing selected: the tree stays where the user scrolled it.
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();
    for (const QStringList &step : {more, rows}) {
        m_window->ProcTreeDisp(M("S1"), Rows(step), QByteArray());
        QApplication::processEvents();
        QCOMPARE(bar->value(), middle);
    }

    // A selection scrolled out of sight is brought into it again, as on selecting it.
    tree->setCurrentItem(ItemOf(M("X2")));
    bar->setValue(bar->maximum());
    const int bottom = bar->value();
    m_window->ProcTreeDisp(M("S1"), Rows(more), m_window->GetMACAddressSelectTree());
    QApplication::processEvents();
    QVERIFY(bar->value() < bottom);
    const QRect row = tree->visualItemRect(ItemOf(M("X2")));
    QVERIFY(row.top() >= 0 && row.bottom() <= tree->viewport()->height());
    const int shown = bar->value();
    m_window->ProcTreeDisp(M("S1"), Rows(rows), m_window->GetMACAddressSelectTree());
    QApplication::processEvents();
    QCOMPARE(bar->value(), shown);
}

void TestAppTree::treeReadAnswersAsSingleReads_data()
{
    QTest::addColumn<bool>("dante");
    QTest::newRow("Dante on") << true;
    QTest::newRow("Dante off") << false;
}

void TestAppTree::treeReadAnswersAsSingleReads()
{
    // The tree's read of many devices at once answers as the registry's reads of one.
    QFETCH(bool, dante);
    m_f->host.danteEnabled = dante;
    CModelInfo *registry = m_f->registry.get();
    // A terminal with a label, one out of the snapshot, a Dante device with a model
    // name, an unsupported switch of the maker, a serial number as label.
    for (const char *name : {"T1", "T2", "D1"})
        registry->ChangeModelName(M(name), QString()); // their label entries
    registry->SetModelDataInfoList(M("S1"), 3, M("T1"));
    QVERIFY(registry->ChangeModelLabel(M("T1"), QStringLiteral("Projector")));
    registry->SetModelDataInfoList(M("S1"), 4, M("T2"));
    QVERIFY(!registry->ChangeModelSnaplShotEnable(M("T2"))); // now out of the snapshot
    registry->SetModelDataInfoList(M("S2"), 5, M("D1"));
    QVERIFY(registry->ChangeModelLabel(M("D1"), QStringLiteral("Amp left")));
    registry->SetDanteClockStatus(M("D1"), false, true,
                                  {QStringLiteral("Follower"), QStringLiteral("Follower"), QStringLiteral("Leader")});
    m_f->Switch(M("S5"), "JXQ9999-XX");
    registry->SetModelDataSwDetailInfo(M("S4"), QStringLiteral("core"), QString(), QStringLiteral("SN0042"),
                                       QString(), 0, {}, 0);
    const QVector<QByteArray> macs{M("S1"), M("S4"), M("S5"), M("A1"), M("D1"), M("D2"), M("T1"), M("T2"), M("T3"),
                                   QByteArray(6, '\0'), QByteArray::fromHex("0200")};
    const QVector<CModelInfo::StTreeDeviceRead> full = registry->ReadTreeDevices(macs);
    CModelInfo::StTreeKinds kinds = registry->ReadTreeKinds();
    QCOMPARE(full.size(), macs.size());
    QCOMPARE(kinds.dante, dante);
    for (int i = 0; i < macs.size(); ++i) {
        const QByteArray &mac = macs.at(i);
        CModelDataInfo record;
        registry->GetModelDataInfo(mac, record);
        CModelLabelInfo label;
        registry->GetModelLabelInfo(mac, label);
        CDanteInfo danteInfo;
        registry->GetDanteInfo(mac, danteInfo);
        const bool isDante = registry->GetModelType(mac) == MODELTYPE_DANTE;
        QCOMPARE(full.at(i).type, registry->GetModelType(mac));
        QCOMPARE(static_cast<int>(full.at(i).nameType), registry->GetModelNameType(mac));
        QCOMPARE(full.at(i).snapshotUse, label.GetSnapShotUse());
        // The kinds as the tree reads them: the record's, else the Dante layer's name.
        if (mac.size() == 6) {
            const CModelInfo::StTreeKind *kind = kinds.records.Find(QvzMacValue(mac));
            EModelType type = kind ? kind->type : MODELTYPE_OTHER;
            if (dante && !(kind && kind->danteFlag) && registry->IsDanteDevice(mac) == 0)
                type = MODELTYPE_DANTE;
            QCOMPARE(type, registry->GetModelType(mac));
        }
        QCOMPARE(!kinds.outOfSnapshot.contains(mac), label.GetSnapShotUse());
        QCOMPARE(full.at(i).treeLabel, registry->GetTreeLabel(mac));
        QCOMPARE(full.at(i).colorModelName, record.GetColorModelName());
        QCOMPARE(full.at(i).danteConnectPort, isDante ? static_cast<unsigned>(danteInfo.GetConnectPort()) : 0u);
        QCOMPARE(full.at(i).dantePortStates, isDante ? danteInfo.GetPortState() : QStringList());
    }
    if (dante)
        QCOMPARE(full.at(4).type, MODELTYPE_DANTE);
    QCOMPARE(full.at(6).treeLabel, registry->GetTreeLabel(M("T1")));
    QVERIFY(full.at(6).treeLabel.contains(QStringLiteral("Projector")));
    QVERIFY(kinds.outOfSnapshot.contains(M("T2")));
}

void TestAppTree::slotRowsServeOnlyTheirOwnList_data()
{
    // The reference-node list reads one list of rows; the redraw after it is given
    // "same" (that very list), "equal" (the same rows made apart) or other rows.
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("drawn");
    QTest::addColumn<QString>("given");

    const QStringList base{"S1.1 PC", "S1.2 S2", "S1.3 T1", "S1.4 S3", "S2.1 S1", "S2.5 T2", "S3.1 S1", "S3.2 S4"};
    QTest::newRow("the very list") << base << base << "same";
    QTest::newRow("an equal list made apart") << base << base << "equal";
    QTest::newRow("a switch moved below another")
        << base << QStringList{"S1.1 PC", "S1.2 S2", "S1.3 T1", "S2.1 S1", "S2.3 S3", "S3.1 S2", "S3.2 S4"} << "";
    QTest::newRow("a switch lost") << base << QStringList{"S1.1 PC", "S1.2 S2", "S1.3 T1", "S1.4 S3 4"} << "";
    QTest::newRow("nothing listed") << QStringList{} << base << "";
}

void TestAppTree::slotRowsServeOnlyTheirOwnList()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, drawn);
    QFETCH(QString, given);
    const QList<CCompareMatchInfo> listedRows = Rows(listed);
    const QList<CCompareMatchInfo> drawnRows = given == QLatin1String("same") ? listedRows : Rows(drawn);

    m_window->UpdateReferenceNodeList(listedRows);
    m_window->ProcTreeDisp(M("S1"), drawnRows, QByteArray());
    const QStringList afterList = Drawn();
    const QList<QByteArray> devicesAfterList = m_window->DrawnDevices();

    // The same rows drawn with nothing read before.
    m_window->ClearTreeItemAll();
    m_window->ProcTreeDisp(M("S1"), Rows(drawn), QByteArray());
    QCOMPARE(afterList, Drawn());
    QCOMPARE(devicesAfterList, m_window->DrawnDevices());
    QVERIFY(!devicesAfterList.isEmpty());
}

// The tree draws a terminal with the icon folder's picture beside its mark through the
// one picture reader: a picture over its bounds is left out, never decoded.
void TestAppTree::terminalPictureBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    for (const PictureFixtures::Case &c : PictureFixtures::Cases())
        QTest::newRow(c.name) << c.bytes << c.shown;
}

void TestAppTree::terminalPictureBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    // The terminal's picture is "icon/A00_default.png" of the application folder. The
    // one next to the executable is the other tests' too, so the tree is pointed at a
    // folder of this test's own that holds the fixture under that name.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("icon")));
    QFile file(dir.filePath(QStringLiteral("icon/A00_default.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();
    CNetworkTreePane *pane = m_window->findChild<CNetworkTreePane *>();
    QVERIFY(pane);
    pane->SetApplicationFolder(dir.path());
    FeedChainOfThree();
    const long peakBefore = PictureFixtures::PeakResidentKb();
    // The mark, a gap of 2, then the picture fitted within its cell: nothing where it is
    // refused. A large picture is decoded off the GUI thread and drawn once it is there.
    const QImage mark(QString::fromLatin1(kTreeAlertMarkPath));
    QVERIFY(!mark.isNull());
    const QSize cell(kQvzIconPictureWidth, kQvzIconPictureHeight);
    const QSize fitted = !shown.isValid() || shown.boundedTo(cell) == shown
        ? shown
        : shown.scaled(cell, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QTRY_COMPARE_WITH_TIMEOUT(IconImage(m_window->CreateIconAbonormalDevice(M("T1"), 1)).width(),
                              mark.width() + 2 + (fitted.isValid() ? fitted.width() : 0), 30000);
    // A 16,000 x 16,000 grey picture takes 250 MB decoded.
    QVERIFY2(PictureFixtures::PeakResidentKb() - peakBefore < 128 * 1024,
             qPrintable(QStringLiteral("grew by %1 kB").arg(PictureFixtures::PeakResidentKb() - peakBefore)));
}

// What stands as the terminal's picture in the icon folder is a FIFO: the tree is drawn
// at once, the terminal with its mark alone, and nothing waits on the FIFO.
void TestAppTree::terminalPictureNotRegularNeverWaits()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("icon")));
    const QString fifo = dir.filePath(QStringLiteral("icon/A00_default.png"));
    QVERIFY(CFifoWatchdog::Make(fifo));
    CNetworkTreePane *pane = m_window->findChild<CNetworkTreePane *>();
    QVERIFY(pane);
    pane->SetApplicationFolder(dir.path());
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^picture .*A00_default\\.png not shown: no regular file$")));
    CFifoWatchdog watchdog(fifo);
    FeedChainOfThree();
    const QImage icon = IconImage(m_window->CreateIconAbonormalDevice(M("T1"), 1));
    // The picture is looked at on the picture cache's worker, which says it refused it.
    CQvzPictureCache *pictures = CQvzPictureCache::Shared();
    QVERIFY(pictures);
    QTRY_COMPARE_WITH_TIMEOUT(pictures->Pending(), 0, 30000);
    QCoreApplication::processEvents();
    const bool waited = watchdog.Stop();
    QVERIFY2(!waited, "the window waited on a FIFO");
    const QImage mark(QString::fromLatin1(kTreeAlertMarkPath));
    QVERIFY(!mark.isNull());
    QCOMPARE(icon.width(), mark.width() + 2);
}

// The terminal's picture is found next to the executable whatever folder the program
// was started from, as the connected-device list finds it.
void TestAppTree::terminalPictureFromTheApplicationFolder()
{
    const QImage picture(QCoreApplication::applicationDirPath() + QStringLiteral("/icon/A00_default.png"));
    QVERIFY2(!picture.isNull(), "the terminal icons are drawn next to the executable");
    const QImage mark(QString::fromLatin1(kTreeAlertMarkPath));
    QVERIFY(!mark.isNull());
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    // Back in the folder the test started in before the other one goes, whatever fails.
    struct Restore {
        QString path;
        ~Restore() { QDir::setCurrent(path); }
    } restore{QDir::currentPath()};
    QVERIFY(QDir::setCurrent(elsewhere.path()));

    FeedChainOfThree();
    QCOMPARE(m_window->GetPathIcon(M("T1")), QStringLiteral("icon/A00_default.png"));
    const auto argb = [](const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); };
    QCOMPARE(argb(IconImage(m_window->CreateIconAbonormalDevice(M("T1"), 1))),
             argb(QvzCombineImagesHorizontally({mark, picture}, 1)));
}

QTEST_MAIN(TestAppTree)
#include "tst_app_tree.moc"
