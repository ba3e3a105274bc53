// The message area offscreen: its modes, the order and colours of its rows, the
// rows it leaves out, deleting and saving the history, and a screenshot.

#include "events/FakeEventContext.h"

#include "views/CMessageArea.h"

#include "common/QvzFolders.h"
#include "support/FailingSave.h"
#include "support/ThreadSyscalls.h"
#include "support/OwnTestHome.h"
#include "support/RootTests.h"
#include "views/QvzUserDialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// In row text Mac(0x0a) reads 02:00:00:00:00:0a, which the full-text check in
// cautionsNewestFirstWithColours depends on.
const QByteArray kSwitch = Mac(0x0a);
const QByteArray kTerminal = Mac(0x21, 0x04);
// Compared for exact equality with the foreground of a row and with the result of IsChangeColor,
// so a shade changed in the area has to be changed here as well.
const QColor kRed(244, 20, 0);
const QColor kBlue(0, 126, 230);

// Records each box as "title:text".
class CBoxRecorder : public IQvzUserDialogs
{
public:
    // Answers Ok at once instead of opening a box, so nobody has to close one for the test to go
    // on. Title and text are kept for comparison; parent, icon and buttons are ignored.
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons, QMessageBox::StandardButton,
                                               const QvzBoxButtonTexts &) override
    {
        boxes.append(title + QLatin1Char(':') + text);
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int Exec(QDialog *) override { return 0; }
    void OpenUrl(const QUrl &) override {}

    QStringList boxes;
};

} // namespace

// Each test gets its own store, context and area from init() and loses them in cleanup(). A test
// registers cautions or events in the store, then asks for a redraw with
// requestNotifyMessageDisp() or clicks one of the two toggles, and reads the result back from the
// table. Registering alone is not taken to redraw anything. Tests about files also start the
// store's history writer themselves and stop it again, because cleanup() deletes the store.
class TestMessageArea : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cautionsNewestFirstWithColours();
    void hiddenCautionsGetNoRow();
    void colourTable_data();
    void colourTable();
    void redrawRequestsSwitchModes();
    void returningToHistoryRedrawsItAtOnce();
    void togglesOpenAndCloseTheArea();
    void deleteAllLeavesTheNotificationList();
    void deleteAllRemovesTheFilesOffTheWindowThread();
    void saveProposesTheLastFolder();
    void saveRefusedSaysWhy_data();
    void saveRefusedSaysWhy();
    void screenshots();

private:
    // A cell without an item reads as an empty string, so an out-of-range row fails a text
    // comparison instead of crashing the test.
    QString Cell(int row, int column) const
    {
        QTableWidgetItem *item = m_area->tableWidgetMessage()->item(row, column);
        return item ? item->text() : QString();
    }
    int Rows() const { return m_area->tableWidgetMessage()->rowCount(); }

    // Raw pointers because they are made anew for each test and have to go in a fixed order, see
    // cleanup().
    QTemporaryDir *m_dir = nullptr;
    FakeEventContext *m_context = nullptr;
    CNetworkEventStore *m_store = nullptr;
    QWidget *m_toolbar = nullptr;
    QPushButton *m_notify = nullptr;
    QPushButton *m_history = nullptr;
    CMessageArea *m_area = nullptr;
};

void TestMessageArea::initTestCase()
{
    OwnTestHome::Enter();
}

// Builds a small network: the switch "core" with the terminal on its port 7. The store gets the
// temporary folder, so history.csv and history.txt land there and not in a user's folder.
void TestMessageArea::init()
{
    m_dir = new QTemporaryDir;
    m_context = new FakeEventContext;
    FakeDevice sw;
    sw.modelType = 0;
    sw.messageLabel = QStringLiteral("core");
    m_context->SetDevice(kSwitch, sw);
    FakeDevice terminal;
    terminal.modelType = 4;
    // Being out of the snapshot is what hiddenCautionsGetNoRow needs: it makes an unknown-device
    // caution on this terminal stay without a row.
    terminal.snapshotEnable = false;
    terminal.ip = QStringLiteral("192.0.2.7");
    m_context->SetDevice(kTerminal, terminal);
    m_context->SetTree({{kSwitch, 7, kTerminal}});
    m_store = new CNetworkEventStore(m_context, m_dir->path());
    m_toolbar = new QWidget;
    m_notify = new QPushButton(QStringLiteral("通知"), m_toolbar);
    // Both buttons must be checkable, since their checked state tells which list is in front and
    // the tests read it back.
    m_notify->setCheckable(true);
    m_history = new QPushButton(QStringLiteral("履歴"), m_toolbar);
    m_history->setCheckable(true);
    m_area = new CMessageArea(m_store, m_context, m_notify, m_history);
    m_area->resize(1100, 150);
    // Hidden before InitMessageArea(), so the visibility checks start from a closed area. The size
    // set above is the one screenshots() expects of its pictures.
    m_area->hide();
    m_area->InitMessageArea();
}

// Users go before what they use: the area was built on the store, the context and the two buttons,
// and the store on the context. The toolbar is the parent of the buttons and deletes them. The
// folder comes last, since QTemporaryDir removes it from disk when deleted.
void TestMessageArea::cleanup()
{
    delete m_area;
    delete m_toolbar;
    delete m_store;
    delete m_context;
    delete m_dir;
}

// Cautions 2, 26 and 0x20150001 are registered in that order, so they must come out as rows 2, 1
// and 0. The colour is read in column 0 on one row and in column 1 on another, so colouring a
// single column would fail.
void TestMessageArea::cautionsNewestFirstWithColours()
{
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 2, 3, 11, 0);
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 26, 4, 11, 0);
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 0x20150001, 5, 11, 0);
    m_area->requestNotifyMessageDisp();
    QVERIFY(m_area->isVisible());
    QCOMPARE(Rows(), 3);
    // An item without a foreground of its own returns a default QBrush, which tells "no colour
    // set" apart from a colour set to black.
    QCOMPARE(m_area->tableWidgetMessage()->item(0, 1)->foreground(), QBrush()); // 0x20150001: default colour
    QCOMPARE(m_area->tableWidgetMessage()->item(1, 0)->foreground().color(), kBlue);
    QCOMPARE(m_area->tableWidgetMessage()->item(2, 1)->foreground().color(), kRed);
    QCOMPARE(Cell(2, 1), QStringLiteral("[02:00:00:00:00:0a] core:コルヴァンスイッチのポート(3)でループが発生しています。"));
    QVERIFY(!Cell(2, 0).isEmpty());

    // History rows carry no colour, newest first.
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 2, 3, 11, 0);
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 26, 4, 11, 0);
    // The click brings the history to the front. Its two entries have the same numbers as the red
    // and the blue caution above, so a colour leaking from the notification list into the history
    // would show here.
    m_history->click();
    QCOMPARE(Rows(), 2);
    QVERIFY(Cell(0, 1).contains(QStringLiteral("登録されていない機器")));
    QCOMPARE(m_area->tableWidgetMessage()->item(0, 1)->foreground(), QBrush());
    QCOMPARE(m_area->tableWidgetMessage()->item(1, 1)->foreground(), QBrush());
}

// Three cautions go in and one row comes out: the display-off one and the one about the terminal
// are left out, and the stopped fan remains.
void TestMessageArea::hiddenCautionsGetNoRow()
{
    m_context->compTargetDevice = true;
    m_store->RegistNetworkCautionInfoList1Port1Row(kSwitch, 11, 7, 11, 0, true, QByteArray()); // display-off
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 1, 1, 11, 0);
    // A terminal that takes no part in the snapshot is not shown as unknown (its
    // caution's correct route names the terminal).
    m_store->RegistNetworkCautionInfoListCmn(kTerminal, 26, 7, 11, 0);
    CNetworkEventStore::CautionList cautions;
    m_store->GetNetowrkCautionInfo(cautions);
    // The store still holds the three cautions, which proves that the area does the filtering and
    // not the registration.
    QCOMPARE(cautions.size(), 3);
    m_area->requestNotifyMessageDisp();
    QCOMPARE(Rows(), 1);
    QVERIFY(Cell(0, 1).contains(QStringLiteral("ファンが停止")));
}

// The rows sit on both sides of each change, such as 25 red, 26 blue, 54 red and 55 none. The high
// numbers do not form one red range: 0x201C0000 and 0x202A0000 are red, while 0x201D0000 and
// 0x201E0000 between them are not.
void TestMessageArea::colourTable_data()
{
    QTest::addColumn<quint32>("number");
    QTest::addColumn<QColor>("colour");
    // A default QColor is invalid; it stands for "keep the default text colour".
    const QColor none;
    QTest::newRow("1") << 1u << kRed;
    QTest::newRow("25") << 25u << kRed;
    QTest::newRow("26") << 26u << kBlue;
    QTest::newRow("54") << 54u << kRed;
    QTest::newRow("55") << 55u << none;
    QTest::newRow("61") << 61u << none;
    QTest::newRow("62") << 62u << none;
    QTest::newRow("68") << 68u << kRed;
    QTest::newRow("69") << 69u << none;
    QTest::newRow("0x1000000D") << 0x1000000Du << kRed;
    QTest::newRow("0x10000009") << 0x10000009u << none;
    QTest::newRow("0x20000000") << 0x20000000u << kRed;
    QTest::newRow("0x201C0000") << 0x201C0000u << kRed;
    QTest::newRow("0x201D0000 inserted") << 0x201D0000u << none;
    QTest::newRow("0x201E0000 inserted") << 0x201E0000u << none;
    QTest::newRow("0x202A0000") << 0x202A0000u << kRed;
    // Shares the high digits of the 0x2... group with the red rows above but ends in 1, and must
    // stay uncoloured.
    QTest::newRow("0x20030001 cleared") << 0x20030001u << none;
}

void TestMessageArea::colourTable()
{
    QFETCH(quint32, number);
    QFETCH(QColor, colour);
    QColor got;
    // The call returns true for the uncoloured numbers of the table too. A caller therefore learns
    // from the validity of the colour, not from the return value, whether to paint.
    QVERIFY(m_area->IsChangeColor(number, got));
    QCOMPARE(got, colour);
}

// Walks one area through closed, notification, history, notification and closed again. Each step
// starts from the state the step before left, so the order of the blocks matters.
void TestMessageArea::redrawRequestsSwitchModes()
{
    // Closed, nothing to show: stays closed.
    m_area->requestNotifyMessageDisp();
    QVERIFY(!m_area->isVisible());
    // With the area closed neither toggle may stay pressed, or the next click would release a
    // button instead of opening a list.
    QVERIFY(!m_notify->isChecked() && !m_history->isChecked());

    // A caution opens the notification list.
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 1, 1, 11, 0);
    m_area->requestNotifyMessageDisp();
    QVERIFY(m_area->isVisible());
    QVERIFY(m_notify->isChecked() && !m_history->isChecked());
    QCOMPARE(m_area->labelNotifyHistory()->text(), QStringLiteral("通知内容"));
    // isHidden() looks at the button's own flag, whereas isVisible() would also be false because
    // of a closed parent. Saving and deleting belong to the history, so both buttons are hidden
    // here.
    QVERIFY(m_area->pushButtonSaveToFile()->isHidden() && m_area->pushButtonAllDeleteHistory()->isHidden());

    // From history mode a caution redraw brings the notification list to the front.
    m_history->click();
    QVERIFY(m_history->isChecked() && !m_notify->isChecked());
    QCOMPARE(m_area->labelNotifyHistory()->text(), QStringLiteral("履歴"));
    QVERIFY(!m_area->pushButtonSaveToFile()->isHidden() && !m_area->pushButtonAllDeleteHistory()->isHidden());
    m_area->requestNotifyMessageDisp();
    QVERIFY(m_notify->isChecked() && !m_history->isChecked());

    // The last caution gone: the area closes (the history toggle was not checked).
    m_store->DeleteNetworkCautionInfoListCmn(kSwitch, 1, 1);
    m_area->requestNotifyMessageDisp();
    QVERIFY(!m_area->isVisible());
    QVERIFY(!m_notify->isChecked() && !m_history->isChecked());
}

// The counterpart to the last step of redrawRequestsSwitchModes: there are no cautions here
// either, but the history toggle is checked, so the redraw keeps the area open and the history row
// in place.
void TestMessageArea::returningToHistoryRedrawsItAtOnce()
{
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 23, 0, 11, 0);
    m_history->click();
    QCOMPARE(Rows(), 1);
    m_area->requestNotifyMessageDisp(); // no cautions
    QVERIFY(m_area->isVisible());
    QVERIFY(m_history->isChecked() && !m_notify->isChecked());
    QCOMPARE(Rows(), 1);
    QVERIFY(Cell(0, 1).contains(QStringLiteral("スナップショットと一致")));
}

// A click opens the area even when its list is empty, unlike requestNotifyMessageDisp(), which
// leaves a closed area closed when there is nothing to show. A second click on the same toggle
// closes it.
void TestMessageArea::togglesOpenAndCloseTheArea()
{
    m_notify->click();
    QVERIFY(m_area->isVisible());
    QCOMPARE(Rows(), 0);
    m_notify->click();
    QVERIFY(!m_area->isVisible());
    m_history->click();
    QVERIFY(m_area->isVisible());
    m_history->click();
    QVERIFY(!m_area->isVisible());
    QVERIFY(!m_history->isChecked());
}

void TestMessageArea::deleteAllLeavesTheNotificationList()
{
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 1, 1, 11, 0);
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 1, 1, 11, 0);
    m_area->requestNotifyMessageDisp();
    QCOMPARE(Rows(), 1);
    // Runs with the notification list in front, where deleting the history must neither clear the
    // table nor touch the caution. Number 1 on port 1 is registered as caution and as event, so a
    // deletion that mixed up the two lists would be noticed.
    m_area->on_pushButtonAllDeleteHistory_clicked();
    QCOMPARE(Rows(), 1);
    CNetworkEventStore::EventList events;
    m_store->GetNetworkEventInfo(events);
    QVERIFY(events.isEmpty());
    m_history->click();
    QCOMPARE(Rows(), 0);
}

// Delete all removes both history files on the history writer's thread: the window's
// thread makes no call on a path (a disk that stalls would hold it under the history
// file lock). An event that comes after the deletion is written after it.
void TestMessageArea::deleteAllRemovesTheFilesOffTheWindowThread()
{
    const QString csv = m_dir->filePath(QStringLiteral("history.csv"));
    const QString text = m_dir->filePath(QStringLiteral("history.txt"));
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 23, 0, 11, 0);
    CHistoryFileWriteThread *writer = m_store->GetHistoryFileWriteThread();
    writer->StartRequest();
    // A failing QVERIFY returns from the function at once. The guard makes sure the writer is
    // stopped even then, before cleanup() deletes the store that hands it out.
    const auto stop = qScopeGuard([writer] {
        writer->StopRequest();
        writer->wait(30000);
    });
    // Waits for both files and for no write to be pending, so the text read next is the finished
    // file of one event and the writer is idle when the trace starts.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(csv) && QFile::exists(text) && !writer->IsRequestWrite(), 30000);
    QByteArray before;
    {
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    }

    m_history->click();
    QCOMPARE(Rows(), 1);
    CThreadSyscalls trace;
    // Started after the click on the history, so the trace holds what the deletion does on this
    // thread and what its event loop runs while waiting for the files to go.
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    m_area->on_pushButtonAllDeleteHistory_clicked();
    QCOMPARE(Rows(), 0);
    // Looked for from a thread of the test's own: the traced one looks at no path.
    std::atomic<bool> gone{false};
    // Polls every 5 ms until both files are gone, for 30 seconds at the longest. The answer comes
    // back through the atomic, because this thread and the test's own use it at the same time.
    std::thread look([&] {
        QElapsedTimer timer;
        timer.start();
        while (!gone.load() && timer.elapsed() < 30000) {
            gone.store(!QFile::exists(csv) && !QFile::exists(text));
            QThread::msleep(5);
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(gone.load(), 30000);
    look.join();
    // The trace is read after the files are gone, so a path call made late on the window's thread,
    // while events were being handled, is caught as well.
    const QStringList calls = trace.Stop();
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));

    // Event 24 comes before the deletion and 25 after it, with no wait between them, so the writer
    // may find the three requests together. Just 25 may survive, in the store and in the file.
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 24, 0, 11, 0);
    m_area->on_pushButtonAllDeleteHistory_clicked();
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 25, 0, 11, 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(csv) && !writer->IsRequestWrite(), 30000);
    CNetworkEventStore::EventList events;
    m_store->GetNetworkEventInfo(events);
    QCOMPARE(events.size(), 1);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    // Both texts are the file of a single event. Event 24 left behind, or 25 removed with it,
    // would change the number of lines.
    QCOMPARE(after.count('\n'), before.count('\n'));
}

// Presses save three times with the answers cancel, sub/other.txt and cancel. The first two
// proposals are the documents folder, since cancelling changes nothing. The third is
// sub/history.txt: the folder of the last save is kept, the file name typed there is not.
void TestMessageArea::saveProposesTheLastFolder()
{
    QStringList proposals;
    QStringList titles;
    QStringList filters;
    QString answer;
    // The asker replaces the file dialog. It returns whatever `answer` holds at the time of the
    // call, and an empty string counts as cancelled.
    m_area->SetSaveFileAsker(
        [&](QWidget *, const QString &title, const QString &path, const QString &filter) -> QString {
            proposals.append(path);
            titles.append(title);
            filters.append(filter);
            return answer;
        });
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 23, 0, 11, 0);
    m_store->GetHistoryFileWriteThread()->StartRequest();
    const QString documents = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) + QLatin1Char('/');
    m_area->on_pushButtonSaveToFile_clicked(); // cancelled
    answer = m_dir->filePath(QStringLiteral("sub/other.txt"));
    QDir(m_dir->path()).mkdir(QStringLiteral("sub"));
    m_area->on_pushButtonSaveToFile_clicked();
    answer.clear();
    m_area->on_pushButtonSaveToFile_clicked(); // cancelled again
    QCOMPARE(proposals, (QStringList{documents + "history.txt", documents + "history.txt",
                                     m_dir->filePath(QStringLiteral("sub/history.txt"))}));
    QCOMPARE(titles.first(), QStringLiteral("ファイルに保存"));
    QCOMPARE(filters.first(), QStringLiteral("テキストファイル (*.txt)"));
    // The file appears some time after the slot returns, so the test waits for it before it stops
    // the writer.
    QTRY_VERIFY(QFile::exists(m_dir->filePath(QStringLiteral("sub/other.txt"))));
    m_store->GetHistoryFileWriteThread()->StopRequest();
    QVERIFY(m_store->GetHistoryFileWriteThread()->wait(5000));
}

void TestMessageArea::saveRefusedSaysWhy_data()
{
    CFailingSave::AddRows();
}

// The history saved to a file the disk refuses: a box says why; one written says
// nothing.
void TestMessageArea::saveRefusedSaysWhy()
{
    QFETCH(QString, failing);
    CBoxRecorder dialogs;
    SetQvzUserDialogs(&dialogs);
    // Declared after the recorder and so destroyed before it: the global pointer is reset while
    // the recorder still exists. The writer's guard further down runs earlier still.
    const auto restore = qScopeGuard([] { SetQvzUserDialogs(nullptr); });
    const QString folder = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/history.txt");
    m_area->SetSaveFileAsker([&](QWidget *, const QString &, const QString &, const QString &) { return path; });
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 23, 0, 11, 0);
    CHistoryFileWriteThread *writer = m_store->GetHistoryFileWriteThread();
    writer->StartRequest();
    const auto stop = qScopeGuard([writer] {
        writer->StopRequest();
        writer->wait(30000);
    });
    // The history's own files are finished before the fault is armed, so the fault meets the save
    // and not the regular writing.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_dir->filePath(QStringLiteral("history.csv"))) && !writer->IsRequestWrite(),
                             30000);

    CFailingSave save(failing);
    if (!save.Place(folder, path))
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only mount is made by root only");
    QVERIFY(save.Arm());
    m_area->on_pushButtonSaveToFile_clicked();
    // The row without a fault must write the file and open no box. The pending events are handled
    // first, since a box requested from another thread would otherwise come too late to be
    // counted.
    if (save.Fault() == EQvzSaveFault::kNone) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 3, 30000);
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.boxes, QStringList());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.boxes.size(), 1, 30000);
        // The fault is lifted before the comparison, which returns from the test if it fails.
        save.Disarm();
        QCOMPARE(dialogs.boxes.first(), QStringLiteral("ファイルに保存:") + save.UserText(path));
    }
}

// Fills both lists with several kinds of rows, among them a loop on port 3 that is registered and
// deleted again, and stores one picture of each mode. The folder comes from MESHLOOK_BIN_DIR, or
// is the temporary folder when that is not set.
void TestMessageArea::screenshots()
{
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 2, 3, 11, 0);
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 2, 5, 11, 0);
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 26, 4, 11, 0);
    m_store->RegistNetworkCautionInfoListCmn(kSwitch, 0x20150001, 0, 11, 0);
    m_store->RegistNetworkEventInfoListLoopTrap(kSwitch, 2, 3);
    m_store->RegistNetworkEventInfoListLoopTrap(kSwitch, 2, 5);
    m_store->DeleteNetworkEventInfoListLoopTrap(kSwitch, 2, 3);
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 23, 0, 11, 0);
    const QString folder = qEnvironmentVariable("MESHLOOK_BIN_DIR", QDir::tempPath());
    m_area->requestNotifyMessageDisp();
    const QImage notify = m_area->grab().toImage();
    QVERIFY(notify.save(folder + QStringLiteral("/tst_views_messagearea_notify.png")));
    m_history->click();
    const QImage history = m_area->grab().toImage();
    QVERIFY(history.save(folder + QStringLiteral("/tst_views_messagearea_history.png")));
    // grab() returns device pixels, so the size from init() is scaled: at a ratio of 2, 1100 x 150
    // becomes 2200 x 300.
    QCOMPARE(notify.size(), QSize(1100, 150) * notify.devicePixelRatio());
    QVERIFY(notify != history);
}

QTEST_MAIN(TestMessageArea)
#include "tst_views_messagearea.moc"
