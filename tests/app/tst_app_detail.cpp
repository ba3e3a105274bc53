// The detail pane of the main window, built offscreen without its own components over
// the real registry and network model: the tab set a selection leaves per device kind,
// the Dante device that folds the text back in, the repeated selection that does
// nothing, the kept scroll position, the device buttons, the fold of the text, the
// port tabs' scroll areas, the PoE budget event, a selection that removes the
// current tab without running the tab-change slot under the held view mutex, and the
// window a tree redraw leaves when it puts the selection back, set beside the one
// emptied and selected afresh over the same data.

#include "app/QVZmonitor.h"
#include "WindowUnderTest.h"

#include "network/NetworkFixture.h"

#include "common/QvzFolders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTransform>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace NetworkTest;

namespace {

// Answers each request at once and shows nothing, so a case that runs into a dialog does not stop
// in a modal loop offscreen. The window gets it as a pointer, so it has to live at least as long
// as the window.
class CQuietDialogs : public IQvzUserDialogs
{
public:
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &, const QString &,
                                               QMessageBox::StandardButtons,
                                               QMessageBox::StandardButton, const QvzBoxButtonTexts &) override
    {
        // The answer is Ok whatever set of buttons was passed, so code that offers other buttons
        // gets an answer outside its set here.
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    // An empty name is what Qt's own file dialogs return on cancel; the save counterpart below
    // answers the same way.
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    // The dialog is never run, so its fields keep what the caller put in them, and the caller
    // takes the path for a cancelled dialog.
    int Exec(QDialog *) override { return QDialog::Rejected; }
    void OpenUrl(const QUrl &) override {}
};

// Ends the test process when the GUI thread has not got past a step in time: a
// self-deadlock fails the test instead of hanging it.
class CWatchdog
{
public:
    // The thread starts inside the initialiser list and sleeps until the destructor sets m_done or
    // ms milliseconds have passed. The object therefore guards exactly the scope it is declared
    // in.
    CWatchdog(int ms, const char *what)
        : m_thread([this, ms, what] {
              std::unique_lock<std::mutex> lock(m_lock);
              // With a predicate, wait_for() returns the value of m_done: a spurious wake-up goes
              // back to sleep, a flag set before the wait began ends it at once, and false means
              // the time ran out with the guarded step still going.
              if (!m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_done; })) {
                  std::fprintf(stderr, "deadlock: %s did not return within %d ms\n", what, ms);
                  // The blocked thread is the one that runs the test, so it could not report a
                  // failure itself; ending the process from here still leaves the message on
                  // stderr.
                  std::abort();
              }
          })
    {
    }
    // Runs when the guarded step has returned. The join is required: destroying a std::thread that
    // is still joinable terminates the program.
    ~CWatchdog()
    {
        {
            // The flag changes under the lock so that it cannot slip in between the waiter's check
            // and its sleep. The notification would then be lost and the join would last until the
            // timeout.
            std::lock_guard<std::mutex> lock(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    // Declared last because members are initialised in order of declaration, and the new thread
    // uses the mutex, the condition and the flag straight away.
    std::thread m_thread;
};

// Takes the icon's first available size, and gives a null image for an icon without any. Callers
// bring both sides of a comparison to one format, since QImage's equality also looks at the
// format.
QImage IconImage(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
}

// What SelectTree() returns when it leaves the pane as it was; it returns 0 when it has drawn the
// device.
constexpr int kRetNotDrawn = 0x10000001;

// Reduces a picture to its size and a hash of its pixels, so that a difference can be printed on
// one line. Keys are meant for comparison within one run; two pictures of the same size could in
// principle share a hash.
QString ImageKey(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return QStringLiteral("none");
    // One common format makes the bytes comparable. ARGB32 takes four bytes a pixel, so rows have
    // no padding whose content could disturb the hash: 16 by 16 pixels are 1024 bytes.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QByteArray bits(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    return QStringLiteral("%1x%2:%3").arg(image.width()).arg(image.height()).arg(qHash(bits));
}

// Looks at the first available size, so a difference confined to another size of the icon goes
// unnoticed.
QString IconKey(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        return QStringLiteral("none");
    return ImageKey(icon.pixmap(sizes.first()));
}

// What a user sees of one widget: shown or not, enabled or not, and what it holds.
QString Looks(QWidget *widget)
{
    // isHidden() is the widget's own state. isVisible() would be false for each widget of a window
    // that is not on screen, and the comparison would then say nothing.
    QString looks = QStringLiteral("hidden=%1 enabled=%2").arg(widget->isHidden()).arg(widget->isEnabled());
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // Text and picture are recorded for a hidden label too, but its place is not: where a
        // hidden icon was last put cannot be seen.
        looks += QStringLiteral(" text=%1 picture=%2").arg(label->text(), ImageKey(label->pixmap(Qt::ReturnByValue)));
        // The port icons are placed by hand over the panel picture.
        if (!label->isHidden())
            looks += QStringLiteral(" at=%1,%2,%3,%4")
                         .arg(label->x())
                         .arg(label->y())
                         .arg(label->width())
                         .arg(label->height());
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        looks += QStringLiteral(" text=%1 checked=%2 icon=%3")
                     .arg(button->text())
                     .arg(button->isChecked())
                     .arg(IconKey(button->icon()));
    } else if (auto *box = qobject_cast<QPlainTextEdit *>(widget)) {
        // The scroll values belong to the look, so a redraw that leaves the text at another place
        // than a fresh selection does counts as a difference.
        looks += QStringLiteral(" text=%1 scroll=%2,%3")
                     .arg(box->toPlainText())
                     .arg(box->verticalScrollBar()->value())
                     .arg(box->horizontalScrollBar()->value());
    } else if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        looks += QStringLiteral(" current=%1 tabs=").arg(tabs->currentIndex());
        for (int i = 0; i < tabs->count(); ++i)
            looks += tabs->tabText(i) + QLatin1Char('|');
    } else if (auto *table = qobject_cast<QTableWidget *>(widget)) {
        looks += QStringLiteral(" rows=%1").arg(table->rowCount());
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                // The cell's position goes in before its content, so a cell with neither item nor
                // widget still leaves a trace, and a value that moved to a neighbouring cell
                // changes the text.
                looks += QStringLiteral("\n  [%1,%2]").arg(row).arg(column);
                if (const QTableWidgetItem *item = table->item(row, column))
                    looks += QStringLiteral(" '%1' bg=%2 sort=%3")
                                 .arg(item->text(), item->data(Qt::BackgroundRole).toString(),
                                      item->data(Qt::UserRole + 1).toString());
                if (QWidget *cell = table->cellWidget(row, column)) {
                    // findChildren() returns what lies below the cell widget and not the cell
                    // widget itself, so controls are found when they sit inside a container.
                    for (QWidget *part : cell->findChildren<QWidget *>()) {
                        // The check box has to be tried before the general button: QCheckBox is a
                        // QAbstractButton as well, and the last branch would record its text
                        // instead of its checked and enabled state.
                        if (auto *check = qobject_cast<QCheckBox *>(part))
                            looks += QStringLiteral(" box=%1/%2").arg(check->isChecked()).arg(check->isEnabled());
                        else if (auto *picture = qobject_cast<QLabel *>(part))
                            looks += QStringLiteral(" label=%1/%2").arg(picture->text(), ImageKey(picture->pixmap(Qt::ReturnByValue)));
                        else if (auto *tool = qobject_cast<QAbstractButton *>(part))
                            looks += QStringLiteral(" button=%1/%2").arg(tool->text()).arg(tool->isHidden());
                    }
                }
            }
        }
    } else if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
        // Current item and selection are separate things in a QTreeWidget, so both are recorded.
        // Rows are named by the address bytes under Qt::UserRole, which stay the same when a
        // redraw makes new items.
        looks += QStringLiteral(" current=%1 selected=")
                     .arg(tree->currentItem() ? QString::fromLatin1(tree->currentItem()->data(0, Qt::UserRole).toByteArray().toHex())
                                              : QStringLiteral("none"));
        for (const QTreeWidgetItem *item : tree->selectedItems())
            looks += QString::fromLatin1(item->data(0, Qt::UserRole).toByteArray().toHex()) + QLatin1Char(' ');
    }
    return looks;
}

// Every named widget of the window by its path of names, with what it shows, but for
// what shows the machine's own interfaces (their list, the chosen one's address): those
// follow the machine, whose interfaces other programs change while a case runs, not
// the selection.
QMap<QString, QString> WindowLooks(QWidget *window)
{
    static const QStringList kMachine{QStringLiteral("comboBoxNetworkIF"), QStringLiteral("label_IpAddr")};
    QMap<QString, QString> all;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Names starting with qt_ are those Qt gives to its internal widgets, such as the viewport
        // of a scroll area. Widgets without a name could not be matched between two recordings.
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"))
            || kMachine.contains(widget->objectName()))
            continue;
        QString path = widget->objectName();
        // Climbs from the widget to the window: b inside a becomes a/b. A parent without a name
        // adds just its slash, so the depth still shows.
        for (QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget())
            path.prepend(up->objectName() + QLatin1Char('/'));
        // Paths can repeat, for instance among widgets built in a loop, and insert() would replace
        // the earlier entry. The second a/b becomes a/b#2, the third a/b#3. The numbers follow the
        // order of findChildren(), so two recordings match when the widgets stand in the same
        // order.
        QString key = path;
        for (int n = 2; all.contains(key); ++n)
            key = path + QStringLiteral("#%1").arg(n);
        all.insert(key, Looks(widget));
    }
    return all;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so each row starts with a new fixture
// and a new window with the network already drawn. A case may therefore change the registry, the
// snapshot or the tabs without restoring them.
class TestAppDetail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tabSetPerDeviceKind_data();
    void tabSetPerDeviceKind();
    void removingTheCurrentTabRunsNoTabSlot_data();
    void removingTheCurrentTabRunsNoTabSlot();
    void danteDeviceFoldsTheTextBackIn();
    void repeatedSelectionDoesNothing();
    void redrawKeepsTheScrollPosition();
    void buttons_data();
    void buttons();
    void lackingChildHidesTheButtons();
    void foldAndUnfold();
    void scrollAreaFollowsItsContainer();
    void poeBudgetEvent();
    void refreshWithNothingSelected();
    void reselectionLooksAsAFreshSelection_data();
    void reselectionLooksAsAFreshSelection();

private:
    // S1 (a PoE switch) with the computer on port 1, the plain switch S2 on 2, the
    // access point A1 on 3, the unsupported switch U1 on 4, the Dante device D1 on 5,
    // the terminal T1 on 6; S3 hangs from S2 and reports nothing itself.
    void BuildNetwork();
    void Select(const QString &name);
    // The widget belongs to the window, so the pointer must not be kept beyond the cleanup() of
    // the case.
    QTabWidget *Tabs() { return m_window->Form().tabWidgetSlaveImage; }

    // The window works through raw pointers to this fixture's registry, network and snapshot, so
    // the fixture has to outlive it. Standing before m_window, it is also destroyed after it.
    std::unique_ptr<Fixture> m_f;
    std::unique_ptr<QVZmonitor> m_window;
    CQuietDialogs m_dialogs;
};

// Runs once, before the first window exists, so the home folder and the Dante variable are in
// place when init() builds one.
void TestAppDetail::initTestCase()
{
    WindowTest::UseOwnHome();
    qputenv("MESHLOOK_DANTE", "1");
    // The names are asked for in a fixed order before any case uses them. S2 is the third, and
    // danteDeviceFoldsTheTextBackIn() expects its address to end in 03, so a name put ahead of it
    // could upset that check.
    for (const char *name : {"PC", "S1", "S2", "S3", "A1", "U1", "D1", "T1"})
        M(QString::fromLatin1(name));
}

// The order matters: fixture, then what the registry must know beforehand, then the window over
// both, and the network last because drawing it needs the window.
void TestAppDetail::init()
{
    m_f.reset(new Fixture);
    m_f->host.danteEnabled = true;
    m_f->host.SetOwnInterface(M("PC"));
    // S3 and U1 send no reply in BuildNetwork(), so they are made known as switches here; D1 gets
    // its Dante name below for the same reason.
    m_f->Switch(M("S3"));
    m_f->Switch(M("U1"), "XS-9000");
    m_f->registry->SetDanteDeviceName(M("D1"), QStringLiteral("Amp"));

    StQvzMonitorOptions options =
        WindowTest::Options(&m_dialogs, M("PC"), QStringLiteral("capPC"), QStringLiteral("ethPC"));
    options.registry = m_f->registry.get();
    options.network = m_f->network.get();
    options.snapshot = m_f->snapshot.get();
    m_window.reset(new QVZmonitor(options));
    BuildNetwork();
}

// The window goes first because it still points into the fixture. The folder goes last, so that
// anything written while the window closes is not left for the next row.
void TestAppDetail::cleanup()
{
    m_window.reset();
    m_f.reset();
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

void TestAppDetail::BuildNetwork()
{
    // Maps a port of S1 to the neighbour seen there. S2 and A1 report their link to S1 from their
    // own side as well, each on its port 1.
    const QMap<int, QByteArray> s1Ports{{1, M("PC")}, {2, M("S2")}, {3, M("A1")},
                                        {4, M("U1")}, {5, M("D1")}, {6, M("T1")}};
    // The elements of an initialiser list are const; taking each as a copy gives
    // UpdateNetworkInfo() the address of a reply that is not.
    for (StSearchReply reply : {Reply(M("S1"), s1Ports, 10, "JXQ4710P-10G"),
                                Reply(M("S2"), {{1, M("S1")}, {2, M("S3")}}, 8, "JXQ4710-8G"),
                                Reply(M("A1"), {{1, M("S1")}}, 1, "JQZ512")})
        m_f->network->UpdateNetworkInfo(&reply);
    // The replies change the network model; this call brings them into the tree, where Select()
    // looks for its rows.
    m_window->updateNetworkState();
}

// Selects the way a user does, through the tree, so the window's own slots run within
// setCurrentItem(). A row that is already current sends no signal, hence a second Select() of the
// same device draws nothing. QFAIL leaves just this helper; the calling case goes on to its next
// line.
void TestAppDetail::Select(const QString &name)
{
    QTreeWidget *tree = m_window->Form().treeWidget;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toByteArray() == M(name)) {
            // Lives until the return below, so it covers the slots that setCurrentItem() runs. A
            // slot that locks up ends the process after 20 seconds instead of hanging the run.
            CWatchdog watchdog(20000, "a selection in the tree");
            tree->setCurrentItem(*it);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("%1 is not in the tree").arg(name)));
}

void TestAppDetail::tabSetPerDeviceKind_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<bool>("dantePanel");
    QTest::addColumn<bool>("connectedArea");
    QTest::addColumn<QString>("firstLine");

    // The titles in tab order, so mid(0, 2) is port state and bandwidth, and mid(0, 1) port state
    // alone.
    const QStringList all{"ポート状態", "帯域使用量(％)", "PoE給電状態(クラス)"};
    QTest::newRow("PoE switch: all three tabs") << "S1" << all << false << true << "ラベル：";
    QTest::newRow("plain switch: no PoE tab") << "S2" << QStringList(all.mid(0, 2)) << false << true << "ラベル：";
    QTest::newRow("access point: the port-state tab alone") << "A1" << QStringList(all.mid(0, 1)) << false << true << "ラベル：";
    QTest::newRow("unsupported switch: bandwidth left, PoE gone")
        << "U1" << QStringList(all.mid(0, 2)) << false << true << "ラベル：";
    QTest::newRow("other device: bandwidth left, PoE gone, empty text") << "T1" << QStringList(all.mid(0, 2)) << false << true
                                                                        << "";
    QTest::newRow("Dante device: the tabs as they were, the Dante panel instead")
        << "D1" << all << true << false << "ラベル：";
}

// Starts from the three tabs of a new window, selects the device and compares titles, panels and
// the first line of the text. It then goes back to S1 to see that the tabs taken away can be built
// again.
void TestAppDetail::tabSetPerDeviceKind()
{
    QFETCH(QString, device);
    QFETCH(QStringList, tabs);
    QFETCH(bool, dantePanel);
    QFETCH(bool, connectedArea);
    QFETCH(QString, firstLine);

    QCOMPARE(Tabs()->count(), 3); // both optional tabs are built at start
    if (device == QLatin1String("T1"))
        QCOMPARE(m_window->SelectTree(M(device), true), 0); // a terminal is not in the tree
    else
        Select(device);

    QStringList titles;
    for (int i = 0; i < Tabs()->count(); ++i)
        titles.append(Tabs()->tabText(i));
    // Comparing the whole list checks number, order and titles at once.
    QCOMPARE(titles, tabs);
    QCOMPARE(Tabs()->currentIndex(), 0);
    // The tab widget and the Dante panel take turns. For D1 the three tabs are still there, inside
    // a hidden tab widget.
    QCOMPARE(Tabs()->isHidden(), dantePanel);
    QCOMPARE(m_window->Form().widgetDANTEImage->isHidden(), !dantePanel);
    QCOMPARE(m_window->Form().tableWidget->isHidden(), !connectedArea);
    QCOMPARE(m_window->Form().labelConnectDevice->text().isEmpty(), !connectedArea);
    QCOMPARE(m_window->Form().plainTextEditDetailInfo->toPlainText().section(QLatin1Char('\n'), 0, 0), firstLine);

    // A removed tab forgets its widgets, and a later model that needs it builds it anew.
    Select(QStringLiteral("S1"));
    QCOMPARE(Tabs()->count(), 3);
    QVERIFY(m_window->UsageTab().page && m_window->PoETab().page);
    // Index 2 means that the rebuilt PoE tab stands after port state at 0 and bandwidth at 1, and
    // was not put in at another place.
    QCOMPARE(Tabs()->indexOf(m_window->PoETab().page), 2);
}

// In each row the current tab is one that the next device does not have: A1 keeps one tab and S2
// keeps two, so index 2 is gone in both cases and index 1 with A1.
void TestAppDetail::removingTheCurrentTabRunsNoTabSlot_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("tabsLeft");
    QTest::newRow("bandwidth tab current, access point selected") << 1 << "A1" << 1;
    QTest::newRow("PoE tab current, access point selected") << 2 << "A1" << 1;
    QTest::newRow("PoE tab current, plain switch selected") << 2 << "S2" << 2;
}

// Removing the current page normally makes QTabWidget emit currentChanged. The case makes sure
// that this signal stays silent during a selection and that the index still ends at 0.
void TestAppDetail::removingTheCurrentTabRunsNoTabSlot()
{
    QFETCH(int, current);
    QFETCH(QString, device);
    QFETCH(int, tabsLeft);
    Select(QStringLiteral("S1"));
    QCOMPARE(Tabs()->count(), 3);
    Tabs()->setCurrentIndex(current); // the slot runs here, outside any selection
    QCOMPARE(Tabs()->currentIndex(), current);

    // The selection holds the view mutex; a tab-change slot run inside it would lock
    // it again and never return.
    QSignalSpy changes(Tabs(), &QTabWidget::currentChanged);
    Select(device);
    // The spy was created after setCurrentIndex(), so that change is not counted. Zero here,
    // together with index 0 below, means that the current tab moved without the signal.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(Tabs()->count(), tabsLeft);
    QCOMPARE(Tabs()->currentIndex(), 0);

    // Back to the PoE switch: the tabs come back, the port-state tab stays current.
    Select(QStringLiteral("S1"));
    QCOMPARE(Tabs()->count(), 3);
    QCOMPARE(Tabs()->currentIndex(), 0);
}

// The fold is a state of the window and not of a device: it survives the change from S1 to S2 and
// ends when the Dante device is selected.
void TestAppDetail::danteDeviceFoldsTheTextBackIn()
{
    Ui::QVZmonitorClass &ui = m_window->Form();
    Select(QStringLiteral("S1"));
    ui.pushButtonDeviceDetailHide->click();
    QVERIFY(m_window->IsDetailHidden());
    QVERIFY(ui.plainTextEditDetailInfo->isHidden());

    // Another switch keeps it folded away, its text refreshed all the same.
    Select(QStringLiteral("S2"));
    QVERIFY(m_window->IsDetailHidden());
    QVERIFY(ui.plainTextEditDetailInfo->isHidden());
    QVERIFY(ui.pushButtonBaseSetting->isHidden());
    // The text is written even while its box is hidden, so unfolding later shows the selected
    // device and not the one that was selected at the fold.
    QVERIFY(ui.plainTextEditDetailInfo->toPlainText().contains(QStringLiteral("02:00:00:00:00:03")));

    Select(QStringLiteral("D1"));
    QVERIFY(!m_window->IsDetailHidden());
    QVERIFY(!ui.plainTextEditDetailInfo->isHidden());
    QVERIFY(!ui.labelDeviceDetail->isHidden());
    QVERIFY(!ui.pushButtonDANTEController->isHidden());
    QVERIFY(ui.pushButtonBaseSetting->isHidden());
    QVERIFY(ui.pushButtonWebSetting->isHidden());
    QVERIFY(ui.plainTextEditDetailInfo->toPlainText().endsWith(QStringLiteral("Secondary v2 Multicast : -")));
}

// A marker written into the text box tells drawing from skipping: it survives a call that does
// nothing and is replaced by one that draws. With true as second argument a repeated device is
// skipped, with false it is drawn again.
void TestAppDetail::repeatedSelectionDoesNothing()
{
    // An empty address is not drawn either, and is reported with the same value as a repetition.
    QCOMPARE(m_window->SelectTree(QByteArray(), true), kRetNotDrawn);
    Select(QStringLiteral("S1"));
    QPlainTextEdit *box = m_window->Form().plainTextEditDetailInfo;
    box->setPlainText(QStringLiteral("marker"));
    QCOMPARE(m_window->SelectTree(M("S1"), true), kRetNotDrawn);
    QCOMPARE(box->toPlainText(), QStringLiteral("marker"));
    // A redraw of the tree puts the same device back and draws it again.
    QCOMPARE(m_window->SelectTree(M("S1"), false), 0);
    QVERIFY(box->toPlainText().startsWith(QStringLiteral("ラベル：")));
    // After the tree was emptied, the first selection is drawn again.
    m_window->updateNetworkState();
    box->setPlainText(QStringLiteral("marker"));
    QCOMPARE(m_window->SelectTree(M("S1"), true), kRetNotDrawn); // the redraw drew it already
    // Emptying the window also forgets which device was drawn last, so the same call that was
    // skipped one line earlier now returns 0.
    m_window->DispNoSelectTree();
    QCOMPARE(m_window->SelectTree(M("S1"), true), 0);
    QVERIFY(box->toPlainText().startsWith(QStringLiteral("ラベル：")));
}

// Forty power supplies make the text of S2 longer than its box, so that there is a scroll position
// to lose.
void TestAppDetail::redrawKeepsTheScrollPosition()
{
    CModelDetailInfo detail;
    QList<stPeripheralPsu> psus;
    for (int i = 1; i <= 40; ++i) {
        stPeripheralPsu psu;
        psu.SlotId = i;
        psu.PsuStatusText = QStringLiteral("Powered");
        psus.append(psu);
    }
    stPeripheralInfo unit;
    unit.UnitId = 1;
    unit.Temperature = 30;
    unit.PsuList = psus;
    detail.SetPeripheralInfo({unit});
    m_f->registry->SetModelDetailInfo(M("S2"), detail);

    m_window->resize(1400, 900);
    // The range of a scroll bar comes from the laid-out size of its box, so this case needs the
    // window really shown.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    Select(QStringLiteral("S2"));
    QScrollBar *bar = m_window->Form().plainTextEditDetailInfo->verticalScrollBar();
    // QScrollBar limits a value to its maximum. With a maximum of 20 or less, the position set
    // below would be cut or would be the very end, and the later comparison would prove little.
    QVERIFY2(bar->maximum() > 20, qPrintable(QString::number(bar->maximum())));
    bar->setValue(20);

    // The tree redraw selects it again: the reader's place is kept.
    m_window->updateNetworkState();
    QCOMPARE(m_window->GetMACAddressCurrentSelectTree(), M("S2"));
    QCOMPARE(bar->value(), 20);
    // So is it on the registry's notice.
    emit m_window->NotifyDetailDevInfoUpdate();
    QCOMPARE(bar->value(), 20);
    // A new selection starts at the top.
    Select(QStringLiteral("S1"));
    // S1 was selected in between because S2, being current, would not have been selected anew.
    Select(QStringLiteral("S2"));
    QCOMPARE(bar->value(), 0);
}

// The columns base and web say whether the catalogue has a say at all: true leaves the decision to
// it, false means hidden whatever it holds.
void TestAppDetail::buttons_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("base");
    QTest::addColumn<bool>("web");
    QTest::addColumn<bool>("dante");
    QTest::newRow("switch with devices below: the catalogue's buttons") << "S1" << true << true << false;
    QTest::newRow("switch without a row below it: neither") << "S3" << false << false << false;
    QTest::newRow("access point with its uplink row: the catalogue's buttons") << "A1" << true << true << false;
    QTest::newRow("unsupported switch: none") << "U1" << false << false << false;
    QTest::newRow("Dante device: the Dante Controller only") << "D1" << false << false << true;
}

void TestAppDetail::buttons()
{
    QFETCH(QString, device);
    QFETCH(bool, base);
    QFETCH(bool, web);
    QFETCH(bool, dante);
    Ui::QVZmonitorClass &ui = m_window->Form();
    const auto catalog = CAddDeviceInfoManager::getInstance();
    const auto nameType = static_cast<EModelNameType>(m_f->registry->GetModelNameType(M(device)));
    Select(device);
    // The expected value joins both conditions. For S1 the button shows exactly if the catalogue
    // has it for that model; for S3 the false in the row hides it in any case.
    QCOMPARE(!ui.pushButtonBaseSetting->isHidden(), base && catalog->isBaseConfigButtonVisible(nameType));
    QCOMPARE(!ui.pushButtonWebSetting->isHidden(), web && catalog->isWebConfigButtonVisible(nameType));
    QCOMPARE(!ui.pushButtonDANTEController->isHidden(), dante);
    // Then nothing selected: no device's buttons are left.
    m_window->DispNoSelectTree();
    QVERIFY(ui.pushButtonBaseSetting->isHidden());
    QVERIFY(ui.pushButtonWebSetting->isHidden());
    QVERIFY(ui.pushButtonDANTEController->isHidden());
}

void TestAppDetail::lackingChildHidesTheButtons()
{
    // The snapshot says S3 had a terminal on port 1 that is gone: S3, which now
    // reports nothing on its ports, has a LACK row first below it.
    m_f->snapshot->SetSnapshotInfoList({CSnapConnectInfo(M("S1"), 1, M("PC")), CSnapConnectInfo(M("S1"), 2, M("S2")),
                                        CSnapConnectInfo(M("S2"), 1, M("S1")), CSnapConnectInfo(M("S2"), 2, M("S3")),
                                        CSnapConnectInfo(M("S3"), 1, M("T1"))});
    StSearchReply s3 = Reply(M("S3"), {}, 8, "JXQ4710-8G");
    m_f->network->UpdateNetworkInfo(&s3);
    // Sends the replies of the other devices again and redraws, so that the tree takes in the
    // snapshot and the empty reply of S3.
    BuildNetwork();
    QList<CCompareMatchInfo> rows;
    m_f->network->GetNetworkTreeInfo(rows);
    QStringList below;
    for (const CCompareMatchInfo &row : qAsConst(rows)) {
        if (row.GetParentMacAddr() == M("S3"))
            below.append(RowText(row).section(QLatin1Char(' '), 0, 2));
    }
    // Checks the ground of the case before the window is judged: the first row below S3 has to be
    // the missing T1. value(0) gives an empty string if there is no row, so the comparison fails
    // instead of reading past the end.
    QCOMPARE(below.value(0), QStringLiteral("S3.1 T1 4"));

    Ui::QVZmonitorClass &ui = m_window->Form();
    // S2 shows its button first, so the hidden one after S3 is a change and not something left
    // from the start.
    Select(QStringLiteral("S2"));
    QVERIFY(!ui.pushButtonBaseSetting->isHidden());
    Select(QStringLiteral("S3"));
    QVERIFY(ui.pushButtonBaseSetting->isHidden());
    QVERIFY(ui.pushButtonWebSetting->isHidden());
}

// Folds and unfolds with the same button and compares the arrow, the hidden widgets and the
// geometry of the button row in both states.
void TestAppDetail::foldAndUnfold()
{
    Ui::QVZmonitorClass &ui = m_window->Form();
    Select(QStringLiteral("S1"));
    QVERIFY(!ui.pushButtonBaseSetting->isHidden());
    const QRect row(7, 9, 300, 28);
    // Gives the row a known place, so that the zero rectangle after the fold and the return of
    // this one can both be told from a layout that was never set.
    ui.horizontalLayoutBaseSetting->setGeometry(row);
    const QImage arrow(QStringLiteral(":/QVZmonitor/Resources/arrow.png"));
    QVERIFY(!arrow.isNull());
    const QImage turned = arrow.transformed(QTransform().rotate(180));
    // The arrow must not look the same after half a turn, or the icon checks below would pass in
    // either state.
    QVERIFY(turned != arrow);

    ui.pushButtonDeviceDetailHide->click();
    QVERIFY(m_window->IsDetailHidden());
    QVERIFY(ui.plainTextEditDetailInfo->isHidden());
    QVERIFY(ui.labelDeviceDetail->isHidden());
    QVERIFY(ui.pushButtonBaseSetting->isHidden() && ui.pushButtonWebSetting->isHidden());
    QCOMPARE(ui.horizontalLayoutBaseSetting->geometry(), QRect(0, 0, 0, 0));
    QCOMPARE(IconImage(ui.pushButtonDeviceDetailHide->icon()).convertToFormat(QImage::Format_ARGB32),
             turned.convertToFormat(QImage::Format_ARGB32));
    // The two optional tabs carry fold buttons of their own, which turn together with the main
    // one. The null check passes over a tab that has none.
    for (const QPushButton *tabButton : {m_window->UsageTab().hideButton, m_window->PoETab().hideButton}) {
        if (tabButton)
            QCOMPARE(IconImage(tabButton->icon()).convertToFormat(QImage::Format_ARGB32),
                     turned.convertToFormat(QImage::Format_ARGB32));
    }

    // The row as it was at the fold comes back with the buttons of the selected switch.
    ui.pushButtonDeviceDetailHide->click();
    QVERIFY(!m_window->IsDetailHidden());
    QVERIFY(!ui.plainTextEditDetailInfo->isHidden());
    QVERIFY(!ui.labelDeviceDetail->isHidden());
    QVERIFY(!ui.pushButtonBaseSetting->isHidden());
    QCOMPARE(ui.horizontalLayoutBaseSetting->geometry(), row);
    QCOMPARE(IconImage(ui.pushButtonDeviceDetailHide->icon()).convertToFormat(QImage::Format_ARGB32),
             arrow.convertToFormat(QImage::Format_ARGB32));
}

// Hands the filter made-up resize events without resizing anything, so the new width can come from
// nowhere but the event.
void TestAppDetail::scrollAreaFollowsItsContainer()
{
    Ui::QVZmonitorClass &ui = m_window->Form();
    QObject *filter = m_window->findChild<CFrontPanelPane *>();
    QVERIFY(filter);
    ui.scrollArea->setGeometry(32, 4, 500, 110);
    QResizeEvent resize(QSize(300, 117), QSize(600, 117));
    QVERIFY(filter->eventFilter(ui.widgetPortState, &resize)); // consumed
    // The width becomes that of the container less 35: 300 - 35 = 265. Position and height stay as
    // they were set, although the event names a height of 117.
    QCOMPARE(ui.scrollArea->geometry(), QRect(32, 4, 265, 110));

    // Other events, and other objects, pass.
    QEvent other(QEvent::Show);
    // False lets an event go on to its receiver. Neither a show event for the container nor a
    // resize of another object may move the scroll area.
    QVERIFY(!filter->eventFilter(ui.widgetPortState, &other));
    QVERIFY(!filter->eventFilter(ui.scrollArea, &resize));
    QCOMPARE(ui.scrollArea->geometry(), QRect(32, 4, 265, 110));

    // The built tabs' containers drive their own scroll areas.
    for (const QVZmonitor::StPanelTabWidgets *tab : {&m_window->UsageTab(), &m_window->PoETab()}) {
        QVERIFY(tab->container && tab->scrollArea);
        const QRect before = tab->scrollArea->geometry();
        QResizeEvent wide(QSize(435, 117), QSize(300, 117));
        QVERIFY(filter->eventFilter(tab->container, &wide));
        // The same 35 are taken off here: 435 - 35 = 400. x, y and height come from the geometry
        // read before the event.
        QCOMPARE(tab->scrollArea->geometry(), QRect(before.x(), before.y(), 400, before.height()));
    }
}

void TestAppDetail::poeBudgetEvent()
{
    // Collects the levels of the budget events of S1 in the order they were recorded, so one
    // comparison shows both how many there were and how they changed.
    auto events60 = [this] {
        QList<unsigned> levels;
        for (const CNetworkEventInfo &event : m_f->Events()) {
            if (event.GetEventNum() == ENetworkEventNum::PoeSupplyTotalOver && event.GetParentMacAddr() == M("S1"))
                levels.append(event.GetMaxSupplyLevel());
        }
        return levels;
    };
    // T1 on port 6 may draw 130 W; the switch supplies 124 W at most.
    m_f->registry->SetModelPortInfo(M("S1"), 6, 5, 0, 0, 5, 0, 25.0, 0, SET_PORT_INFO_PORT_THREAD);
    m_f->registry->ChangeModelPowerConsumption(M("T1"), true, 130.0);
    // Drops the notices counted while the window was built and the network drawn, so the counts
    // below start at zero.
    m_f->host.Clear();
    Select(QStringLiteral("S1"));
    QVERIFY(m_window->Form().plainTextEditDetailInfo->toPlainText().contains(
        QStringLiteral("接続機器への最大供給電力量の合計：130W\n供給電力量：25W / 124W\n    ポート6：25W (クラス4)")));
    // T1 may draw 130 W and the limit is 124 W, so selecting S1 records level 1 and asks for the
    // history display once.
    QCOMPARE(events60(), QList<unsigned>{1});
    QCOMPARE(m_f->host.count(QStringLiteral("NotifyHistoryMessageDispRequest")), 1);

    // The same level again adds nothing; a lower demand ends it.
    m_window->updateDetailDevInfo();
    QCOMPARE(events60(), QList<unsigned>{1});
    // 124 W is exactly the limit and not over it, so the next update records level 0. A level
    // equal to the last one is not recorded, which is why there are two events after three
    // calculations.
    m_f->registry->ChangeModelPowerConsumption(M("T1"), true, 124.0);
    m_window->updateDetailDevInfo();
    // The parentheses keep the comma inside the braces from splitting the arguments of the macro.
    QCOMPARE(events60(), (QList<unsigned>{1, 0}));
    QCOMPARE(m_f->host.count(QStringLiteral("NotifyHistoryMessageDispRequest")), 2);

    // A switch that does not report its supply per port leaves the event alone.
    Select(QStringLiteral("S2"));
    QCOMPARE(events60(), (QList<unsigned>{1, 0}));
    QVERIFY(!m_window->Form().plainTextEditDetailInfo->toPlainText().contains(QStringLiteral("供給電力量")));
}

void TestAppDetail::refreshWithNothingSelected()
{
    Select(QStringLiteral("S1"));
    QVERIFY(!m_window->Form().plainTextEditDetailInfo->toPlainText().isEmpty());
    {
        // With its signals blocked the tree loses its selection without the window being told, so
        // the refresh below has to find out by itself that nothing is selected. clearSelection()
        // leaves the current item in place.
        const QSignalBlocker block(m_window->Form().treeWidget);
        m_window->Form().treeWidget->clearSelection();
    }
    emit m_window->NotifyDetailDevInfoUpdate();
    QVERIFY(m_window->Form().plainTextEditDetailInfo->toPlainText().isEmpty());
}

// The change column is read by its words in the case itself: "tab " at the start chooses a tab and
// "child gone" at the end drops T1, so "tab 2 child gone" does both.
void TestAppDetail::reselectionLooksAsAFreshSelection_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("change");

    QTest::newRow("PoE switch with its connected devices, nothing changed") << "S1" << "";
    QTest::newRow("plain switch, nothing changed") << "S2" << "";
    QTest::newRow("switch that reports nothing itself") << "S3" << "";
    QTest::newRow("access point, nothing changed") << "A1" << "";
    QTest::newRow("unsupported switch, nothing changed") << "U1" << "";
    QTest::newRow("Dante device, nothing changed") << "D1" << "";
    QTest::newRow("PoE switch, its own label changed") << "S1" << "label";
    QTest::newRow("PoE switch, a connected device's label changed") << "S1" << "child label";
    QTest::newRow("PoE switch, a connected device gone") << "S1" << "child gone";
    QTest::newRow("PoE switch, a connected device's power figure changed") << "S1" << "child power";
    QTest::newRow("PoE switch, a connected device's snapshot use turned off") << "S1" << "child snapshot";
    QTest::newRow("PoE switch, its bandwidth tab chosen") << "S1" << "tab 1";
    QTest::newRow("PoE switch, its PoE tab chosen") << "S1" << "tab 2";
    QTest::newRow("PoE switch, its PoE tab chosen and a connected device gone") << "S1" << "tab 2 child gone";
    QTest::newRow("plain switch, its model read again under another name") << "S2" << "model";
    QTest::newRow("Dante device, renamed") << "D1" << "dante name";
    QTest::newRow("access point, gone from the tree") << "A1" << "gone";
    QTest::newRow("Dante device, gone from the tree") << "D1" << "gone";
}

// Makes one change, redraws with the selection put back and records the window; then empties it,
// redraws the same rows, selects by hand and records again. Both recordings must agree widget by
// widget, so any state that a redraw carries over wrongly is named in the message.
void TestAppDetail::reselectionLooksAsAFreshSelection()
{
    QFETCH(QString, device);
    QFETCH(QString, change);
    QWidget *window = m_window.get();
    Select(device);
    QCOMPARE(m_window->GetMACAddressSelectTree(), M(device));
    // Lets queued work of the selection finish before the change is made, so it does not mix with
    // the redraw under test.
    QApplication::processEvents();

    if (change == QLatin1String("label"))
        QVERIFY(m_f->registry->ChangeModelLabel(M(device), QStringLiteral("renamed")));
    else if (change == QLatin1String("child label"))
        QVERIFY(m_f->registry->ChangeModelLabel(M("T1"), QStringLiteral("renamed")));
    else if (change == QLatin1String("model"))
        QCOMPARE(m_f->registry->SetModelDataModelName(M(device), QStringLiteral("JXQ4710P-10G")), 0);
    else if (change == QLatin1String("dante name"))
        QCOMPARE(m_f->registry->SetDanteDeviceName(M(device), QStringLiteral("Desk")), 0);
    else if (change == QLatin1String("child power"))
        QCOMPARE(m_f->registry->ChangeModelPowerConsumption(M("T1"), true, 12.5), 0);
    else if (change == QLatin1String("child snapshot"))
        QCOMPARE(m_f->registry->ChangeModelSnaplShotEnable(M("T1")), false);
    if (change.startsWith(QLatin1String("tab "))) {
        // The digit after the four characters of "tab " is the tab index: "tab 2 child gone" gives
        // 2.
        const int tab = change.mid(4, 1).toInt();
        QVERIFY(Tabs()->count() > tab);
        Tabs()->setCurrentIndex(tab);
        QCOMPARE(m_window->DetailTab(), tab);
    }
    QList<CCompareMatchInfo> rows;
    m_f->network->GetNetworkTreeInfo(rows);
    const QByteArray gone = change == QLatin1String("gone")        ? M(device)
        : change.endsWith(QLatin1String("child gone"))             ? M("T1")
                                                                   : QByteArray();
    if (!gone.isEmpty()) {
        // A device is taken out of the copied rows and not out of the network model. Rows that
        // have it as parent go too; they would otherwise hang from a device the tree no longer
        // has.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const CCompareMatchInfo &row) {
                                      return row.GetMacAddr() == gone || row.GetParentMacAddr() == gone;
                                  }),
                   rows.end());
    }
    // Both draws use this lambda and the same rows, so they differ just in the address to select.
    // The reference node list is filled first because ProcTreeDisp() gets its root from the
    // current entry of that box.
    const auto redraw = [&](const QByteArray &selected) {
        m_window->SetReferenceNodeComboBox(m_window->UpdateReferenceNodeList(rows));
        m_window->ProcTreeDisp(
            m_window->GetMACAddressReferenceNode(m_window->Form().comboBoxReferenceNode->currentIndex()), rows,
            selected);
        QApplication::processEvents();
    };

    // The redraw puts the selection back...
    redraw(m_window->GetMACAddressSelectTree());
    const QMap<QString, QString> reselected = WindowLooks(window);

    // ...and must leave what emptying the window and selecting afresh would.
    m_window->DispNoSelectTree();
    QApplication::processEvents();
    // An empty address draws the tree with nothing selected, as the starting point for selecting
    // by hand.
    redraw(QByteArray());
    // A device taken out of the rows has no row to select. The window with nothing selected is
    // then what the first redraw must have left.
    if (change != QLatin1String("gone"))
        Select(device);
    QApplication::processEvents();
    const QMap<QString, QString> fresh = WindowLooks(window);

    // Equal key lists come first: value() gives an empty string for a missing key, which would
    // hide that a widget was absent rather than different.
    QCOMPARE(reselected.keys(), fresh.keys());
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
        QVERIFY2(reselected.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1\n  after the redraw: %2\n  selected afresh: %3")
                                .arg(it.key(), reselected.value(it.key()), it.value())));
    // The change shows: a redraw that kept what it showed before would fail above.
    if (change == QLatin1String("label"))
        QVERIFY(m_window->Form().plainTextEditDetailInfo->toPlainText().contains(QStringLiteral("renamed")));
}

// With Qt Widgets in the build this macro creates a QApplication, which the window needs, and then
// runs the private slots in the order of their declaration.
QTEST_MAIN(TestAppDetail)
#include "tst_app_detail.moc"
