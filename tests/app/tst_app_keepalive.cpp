// The main window's keep-alive pings and PoE pause, built without components and
// handed a real registry, keep-alive store, network model and snapshot store, a
// scripted ping runner and a facade that records the PoE stop and start requests:
// the arming of the automatic pause (box, list reconciliation, the terminal's own
// ping only), the manual pause button, a terminal declared down paused through the
// window, and the window's slots for its ping threads.

#include "DeviceListNetwork.h"

#include "app/QVZmonitor.h"
#include "WindowUnderTest.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzTiming.h"
#include "support/LabelSaveRefused.h"
#include "support/RootTests.h"
#include "support/SavesDone.h"
#include "views/CPingExecuteThread.h"
#include "views/PingRunner.h"
#include "views/ViewShared.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMutex>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace DeviceListTest;

namespace {

constexpr int kStop = 1;
constexpr int kStart = 2;

// The PoE supply requests as the switch would see them: "port:request", in order.
class CPoeFacade : public FakeNetworkController
{
public:
    quint32 SetPoeSupply(const unsigned char *mac, int port, int request) override
    {
        QMutexLocker lock(&m_requestLock);
        m_requests.append(QStringLiteral("%1:%2:%3")
                              .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac), 6).toHex()))
                              .arg(port)
                              .arg(request));
        return 0;
    }
    QStringList requests() const
    {
        QMutexLocker lock(&m_requestLock);
        return m_requests;
    }

private:
    mutable QMutex m_requestLock;
    QStringList m_requests;
};

// The pings of all threads: each answers while `answering` is set, and the
// addresses asked are kept.
struct StPingScript {
    std::atomic<bool> answering{true};
    QMutex lock;
    QList<QByteArray> addresses;
};

class CScriptedPing : public IQvzPingRunner
{
public:
    explicit CScriptedPing(StPingScript *script) : m_script(script) {}
    EPingOutcome Ping(const QByteArray &address, int, const std::atomic<bool> &) override
    {
        {
            QMutexLocker lock(&m_script->lock);
            m_script->addresses.append(address);
        }
        return m_script->answering ? EPingOutcome::Reply : EPingOutcome::NoReply;
    }

private:
    StPingScript *m_script;
};

// A model whose switches show the keep-alive and PoE-pause columns and allow a
// pause on ports 3 to 5.
EModelNameType PauseColumnModel()
{
    CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    for (int i = 1; i < 57; ++i) {
        const auto type = static_cast<EModelNameType>(i);
        if (catalogue->isArriveStatusColVisible(type) && catalogue->isPoePauseColVisible(type)
            && catalogue->getMaxPort(type) >= 10 && catalogue->isEnablePoePausePort(type, 3)
            && catalogue->isEnablePoePausePort(type, 4) && catalogue->isEnablePoePausePort(type, 5))
            return type;
    }
    return MODELNAME_TERMINAL;
}

QString Request(const QByteArray &switchMac, int port, int request)
{
    return QStringLiteral("%1:%2:%3").arg(QString::fromLatin1(switchMac.toHex())).arg(port).arg(request);
}

// Records the boxes' texts; answers OK.
class CBoxTexts : public IQvzUserDialogs
{
public:
    QStringList texts;
    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &, const QString &text,
                                               QMessageBox::StandardButtons, QMessageBox::StandardButton,
                                               const QvzBoxButtonTexts &) override
    {
        texts.append(text);
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int Exec(QDialog *) override { return QDialog::Rejected; }
    void OpenUrl(const QUrl &) override {}
};

} // namespace

class TestAppKeepAlive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void autoBoxArmsAndDisarms_data();
    void autoBoxArmsAndDisarms();
    void tickedBoxWatchesAtOnce();
    void untickedAtOnceEndsUnwatched();
    void armingTakesTheTerminalsOwnPing_data();
    void armingTakesTheTerminalsOwnPing();
    void manualButtonPausesItsRow();
    void downTerminalIsPausedThroughTheWindow();
    void finishedThreadLeavesTheList_data();
    void finishedThreadLeavesTheList();
    void restartCutsTheOldEntryLoose();
    void movedTerminalFollowsItsSwitchAndPort();
    void newAddressGoesToTheFirstEntryOnly();
    void pingStateUpdateRedrawsTheShownSwitchOnly();
    void toggleRefusedSaysWhy_data();
    void toggleRefusedSaysWhy();

private:
    void Build(const QList<int> &terminals, IQvzUserDialogs *dialogs = nullptr);
    int RowOf(const QByteArray &mac);
    QTableWidget *Table() { return m_window->Form().tableWidget; }
    template <typename T> T *CellChild(const QByteArray &mac, int column, const char *name)
    {
        const int row = RowOf(mac);
        QWidget *cell = row < 0 ? nullptr : Table()->cellWidget(row, column);
        return cell ? cell->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    CModelLabelInfo Label(const QByteArray &mac)
    {
        CModelLabelInfo label;
        m_net->registry->GetModelLabelInfo(mac, label);
        return label;
    }
    CModelPoeInfo Poe(const QByteArray &mac, unsigned port) { return QvzLastPoeRecord(m_net->registry.get(), mac, port); }
    _PingThreadInfo *Entry(const QByteArray &mac, unsigned port);
    // Watches the terminal as the user's keep-alive box does.
    void Watch(const QByteArray &mac);
    // The keep-alive targets, as "switch:port:terminal" in hex.
    QStringList Targets();
    // The PoE requests the window sent before now, once every one of them has gone out.
    QStringList RequestsSentBeforeNow();

    std::unique_ptr<StListNetwork> m_net;
    std::unique_ptr<CPoeFacade> m_facade;
    StPingScript m_pings;
    std::unique_ptr<QVZmonitor> m_window;
    QList<QByteArray> m_switches;
    EModelNameType m_model = MODELNAME_TERMINAL;
};

void TestAppKeepAlive::initTestCase()
{
    WindowTest::UseOwnHome();
    QCoreApplication::setApplicationName(QStringLiteral("Meshlook"));
    m_model = PauseColumnModel();
    QVERIFY(m_model != MODELNAME_TERMINAL);
}

void TestAppKeepAlive::cleanup()
{
    // The saves a test queued end within it: none writes into the next one's folder.
    QVERIFY(SavesDone());
    m_window.reset();
    m_net.reset();
    m_facade.reset();
    m_pings.answering = true;
    {
        QMutexLocker lock(&m_pings.lock);
        m_pings.addresses.clear();
    }
    QSettings(QStringLiteral("Korvane"), QStringLiteral("Meshlook")).clear();
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

// Switch 0 has the computer on port 1, switch 1 (when there is one) on port 2 and
// its terminals from port 3, each with the address 192.168.0.(20 + n). The tree is
// drawn from switch 0 with switch 0 selected.
void TestAppKeepAlive::Build(const QList<int> &terminals, IQvzUserDialogs *dialogs)
{
    QVERIFY(QDir().mkpath(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)));
    m_net.reset(new StListNetwork);
    const QByteArray name = CAddDeviceInfoManager::getInstance()->getModelName(m_model).toLatin1();
    m_switches = m_net->Build(terminals, 10, name.constData());
    int count = 0;
    for (int n : terminals)
        count += n;
    for (int t = 0; t < count; ++t)
        m_net->registry->SetModelDataIpAddr(MacOf(0x7e, t), QStringLiteral("192.168.0.%1").arg(20 + t));
    const QByteArray pc = MacOf(0xcc, 1);
    StQvzMonitorOptions options = WindowTest::Options(dialogs, pc);
    options.registry = m_net->registry.get();
    options.network = m_net->network.get();
    options.snapshot = m_net->snapshot.get();
    options.keepAlive = m_net->keepAlive.get();
    m_facade.reset(new CPoeFacade);
    options.poeFacade = m_facade.get();
    m_window.reset(new QVZmonitor(options));
    StPingScript *pings = &m_pings;
    m_window->SetPingRunnerFactory([pings] { return new CScriptedPing(pings); });
    QComboBox *reference = m_window->Form().comboBoxReferenceNode;
    {
        const QSignalBlocker block(reference);
        reference->addItem(QStringLiteral("switch 0"), m_switches.first());
        reference->setCurrentIndex(0);
    }
    QList<CCompareMatchInfo> rows;
    m_net->network->GetNetworkTreeInfo(rows);
    QVERIFY(!rows.isEmpty());
    m_window->ProcTreeDisp(m_switches.first(), rows, m_switches.first());
    QCOMPARE(m_window->GetMACAddressSelectTree(), m_switches.first());
}

int TestAppKeepAlive::RowOf(const QByteArray &mac)
{
    const QString text = QVZCMN_ConvertMACAddress4Display(mac);
    for (int row = 0; row < Table()->rowCount(); ++row) {
        if (Table()->item(row, 10) && Table()->item(row, 10)->text() == text)
            return row;
    }
    return -1;
}

_PingThreadInfo *TestAppKeepAlive::Entry(const QByteArray &mac, unsigned port)
{
    for (_PingThreadInfo *entry : qAsConst(m_window->PingThreadInfoList)) {
        if (entry->MacAddr == mac && entry->PortNum == port && !entry->StopRequested)
            return entry;
    }
    return nullptr;
}

// The stop and start requests go out one after another from the pause's worker, later
// than the call that asks for them: a request wrongly asked may not have gone out yet.
// A fence goes after them through the same worker, a stop of terminal 1 on port 4 of
// switch 0 (the tree shows it there), and is waited for; what went out before it is
// everything asked before now.
QStringList TestAppKeepAlive::RequestsSentBeforeNow()
{
    const QByteArray s = m_switches.first();
    const QString fence = Request(s, 4, kStop);
    if (m_facade->requests().contains(fence))
        return {QStringLiteral("the fence was sent before")};
    m_window->poeTemporaryPause(s, 4, MacOf(0x7e, 1));
    if (!QTest::qWaitFor([&] { return m_facade->requests().contains(fence); }, 30000))
        return {QStringLiteral("the fence never went out")};
    const QStringList sent = m_facade->requests();
    return sent.mid(0, sent.indexOf(fence));
}

void TestAppKeepAlive::Watch(const QByteArray &mac)
{
    QCheckBox *box = CellChild<QCheckBox>(mac, 11, "ConfirmExistCheckbox");
    QVERIFY(box);
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(Label(mac).GetConfirmExist());
}

QStringList TestAppKeepAlive::Targets()
{
    QStringList targets;
    for (const CKeepAliveConnectInfo &target : m_net->keepAlive->GetKeepAliveConnectInfoList())
        targets.append(QStringLiteral("%1:%2:%3")
                           .arg(QString::fromLatin1(target.GetParentMacAddr().toHex()))
                           .arg(target.GetPortNum())
                           .arg(QString::fromLatin1(target.GetMacAddr().toHex())));
    return targets;
}

// The user's "自動" box: without keep-alive it arms nothing and saves nothing; with
// it, a click arms the port (check state 3, the label's flag saved, the box ticked
// after the redraw), and a second click disarms it.
void TestAppKeepAlive::autoBoxArmsAndDisarms_data()
{
    QTest::addColumn<bool>("watched");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("checkState");
    QTest::addColumn<bool>("flag");
    QTest::newRow("not watched: nothing armed or saved") << false << 1 << int(AUTO_PAUSE_POE_UNCHECKED_DISABLED)
                                                         << false;
    QTest::newRow("watched: one click arms") << true << 1 << int(AUTO_PAUSE_POE_CHECKED_ENABLED) << true;
    QTest::newRow("watched: a second click disarms") << true << 2 << int(AUTO_PAUSE_POE_UNCHECKED_ENABLED) << false;
}

void TestAppKeepAlive::autoBoxArmsAndDisarms()
{
    QFETCH(bool, watched);
    QFETCH(int, clicks);
    QFETCH(int, checkState);
    QFETCH(bool, flag);
    Build({2});
    const QByteArray s = m_switches.first();
    const QByteArray t0 = MacOf(0x7e, 0);
    m_window->DispList(s);
    if (watched)
        Watch(t0);
    QCheckBox *box = CellChild<QCheckBox>(t0, 12, "AutoExecCheckbox");
    QVERIFY(box);
    QCOMPARE(box->isEnabled(), watched);
    const QString file = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA) + QStringLiteral("/label_setting.nml");
    QVERIFY(SavesDone());
    QFile::remove(file);

    for (int i = 0; i < clicks; ++i) {
        box = CellChild<QCheckBox>(t0, 12, "AutoExecCheckbox");
        QVERIFY(box);
        // A disabled box takes no mouse click: its slot is asked directly.
        emit box->clicked();
    }
    QCOMPARE(int(Poe(t0, 3).GetAutoPausePoeEnable()), checkState);
    QCOMPARE(Label(t0).GetPoEPause(), flag);
    QVERIFY(SavesDone());
    QCOMPARE(QFile::exists(file), watched);
    box = CellChild<QCheckBox>(t0, 12, "AutoExecCheckbox");
    QVERIFY(box);
    QCOMPARE(box->isChecked(), flag);

    // Armed, the terminal's ping declaring it down stops its port's supply once.
    if (watched) {
        _PingThreadInfo *entry = Entry(t0, 3);
        QVERIFY(entry);
        emit entry->PingThread->PingDownStateUpdate(s, 3, t0);
        QCOMPARE(RequestsSentBeforeNow(), flag ? QStringList{Request(s, 3, kStop)} : QStringList());
    }
    // Another terminal's row is left alone.
    QCOMPARE(int(Poe(MacOf(0x7e, 1), 4).GetAutoPausePoeEnable()), int(AUTO_PAUSE_POE_UNCHECKED_DISABLED));
}

// The user's box starts the terminal's ping and marks its port watched before the
// thread has run at all: the list redraws that follow at once find the label and
// the port agreeing, so they neither start a second ping nor stop this one.
void TestAppKeepAlive::tickedBoxWatchesAtOnce()
{
    Build({2});
    const QByteArray s = m_switches.first();
    const QByteArray t0 = MacOf(0x7e, 0);
    m_window->DispList(s);
    Watch(t0);
    _PingThreadInfo *entry = Entry(t0, 3);
    QVERIFY(entry);
    QCOMPARE(m_window->PingThreadInfoList.size(), 1);
    QVERIFY(Poe(t0, 3).GetConfirmationSurvivalEnable());
    QVERIFY(Poe(t0, 3).GetConfirmationSurvivalState() != PING_RESULT_NONE);

    m_window->DispList(s);
    QCOMPARE(m_window->PingThreadInfoList.size(), 1);
    QCOMPARE(Entry(t0, 3), entry);
    QTRY_COMPARE_WITH_TIMEOUT(int(Poe(t0, 3).GetConfirmationSurvivalState()), int(PING_RESULT_UP), 30000);
    QCOMPARE(Entry(t0, 3), entry);
    QVERIFY(Poe(t0, 3).GetConfirmationSurvivalEnable());
}

// Watching stopped right after it was started, before the new thread has run or
// while it starts: however the thread and the window interleave, the port ends
// unwatched and the thread's entry and target go once it has ended. Repeated, as
// the thread's first step falls at another point each time.
void TestAppKeepAlive::untickedAtOnceEndsUnwatched()
{
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    for (int round = 0; round < 20; ++round) {
        m_net->registry->ChangeConfirmExist(t0, true);
        m_window->ChangeConfirmExistAuto(t0, 3);
        QVERIFY(Poe(t0, 3).GetConfirmationSurvivalEnable());
        m_net->registry->ChangeConfirmExist(t0, false);
        m_window->ChangeConfirmExistAuto(t0, 3);

        QTRY_VERIFY_WITH_TIMEOUT(m_window->PingThreadInfoList.isEmpty(), 30000);
        const CModelPoeInfo poe = Poe(t0, 3);
        QVERIFY2(!poe.GetConfirmationSurvivalEnable(), qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(int(poe.GetConfirmationSurvivalState()), int(PING_RESULT_NONE));
        QCOMPARE(Targets(), QStringList());
    }
}

// Arming connects only the ping of this terminal on this port of the shown switch:
// another terminal's ping on the same port (the terminal that was there before),
// the same terminal's ping on another port or under another switch arm nothing,
// and with no ping at all nothing changes.
void TestAppKeepAlive::armingTakesTheTerminalsOwnPing_data()
{
    QTest::addColumn<int>("ping"); // 0 none; 1 its own; 2 another terminal's; 3 another port's; 4 another switch's
    QTest::addColumn<bool>("armed");
    QTest::newRow("its own ping") << 1 << true;
    QTest::newRow("another terminal's ping on the port") << 2 << false;
    QTest::newRow("its ping on another port") << 3 << false;
    QTest::newRow("its ping under another switch") << 4 << false;
    QTest::newRow("no ping") << 0 << false;
}

void TestAppKeepAlive::armingTakesTheTerminalsOwnPing()
{
    QFETCH(int, ping);
    QFETCH(bool, armed);
    Build({2, 0});
    const QByteArray s = m_switches.first();
    const QByteArray t0 = MacOf(0x7e, 0);
    const QByteArray t1 = MacOf(0x7e, 1);
    m_window->DispList(s);
    // The label wants the pings this test starts, so no list redraw stops them.
    if (ping == 1 || ping == 4) {
        m_net->registry->ChangeConfirmExist(t0, true);
        m_window->ChangeConfirmExistAuto(t0, 3);
    }
    else if (ping == 2)
        m_window->ChangeConfirmExistAuto(t1, 3);
    else if (ping == 3)
        m_window->ChangeConfirmExistAuto(t0, 4);
    if (ping == 4)
        m_window->requestConfirmExecutionThreadInfChange(t0, m_switches.at(1), 3);
    // The port's record as keep-alive leaves it: available, not armed.
    m_net->registry->SetModelPortInfoPoEAutoPauseState(t0, 3, AUTO_PAUSE_POE_UNCHECKED_ENABLED, PAUSE_POE_SUPPLIED);

    QCheckBox box;
    QCOMPARE(m_window->ChangePoeSupplyPauseAuto(t0, &box, 3), 0);
    QCOMPARE(box.isChecked(), armed);
    QCOMPARE(int(Poe(t0, 3).GetAutoPausePoeEnable()),
             int(armed ? AUTO_PAUSE_POE_CHECKED_ENABLED : AUTO_PAUSE_POE_UNCHECKED_ENABLED));

    // Every ping now declares t0 down on port 3 of the shown switch: only an armed
    // port has its supply stopped.
    for (_PingThreadInfo *entry : qAsConst(m_window->PingThreadInfoList))
        emit entry->PingThread->PingDownStateUpdate(s, 3, t0);
    QCOMPARE(RequestsSentBeforeNow(), armed ? QStringList{Request(s, 3, kStop)} : QStringList());
}

// The "手動実行" button pauses the port of its own row: the stop request, the
// "停止中" label in place of the button, and after MoniTimeStopPoe the start
// request and the button again. A MAC without a row changes nothing.
void TestAppKeepAlive::manualButtonPausesItsRow()
{
    Build({3});
    const QByteArray s = m_switches.first();
    const QByteArray t1 = MacOf(0x7e, 1);
    m_window->DispList(s);
    QPushButton *button = CellChild<QPushButton>(t1, 12, "PoeStopbutton");
    QVERIFY(button);
    QVERIFY(!button->isHidden());
    // A pause of 1 s: the stop's answer comes back from a worker, and the paused row
    // is looked at before the pause ends.
    QvzTiming::SetScalePercent(20);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->PoePauseInfoList().size(), 1, 30000);
    QCOMPARE(m_facade->requests(), QStringList{Request(s, 4, kStop)});
    QCOMPARE(m_window->PoePauseInfoList().first()->MacAddr, t1);
    QCOMPARE(int(Poe(t1, 4).GetAutoPausePoeState()), int(PAUSE_POE_PAUSED));
    QVERIFY(CellChild<QPushButton>(t1, 12, "PoeStopbutton")->isHidden());
    QVERIFY(!CellChild<QLabel>(t1, 12, "PoeStoppedLabel")->isHidden());
    // The other rows keep their button.
    QVERIFY(!CellChild<QPushButton>(MacOf(0x7e, 0), 12, "PoeStopbutton")->isHidden());

    QTRY_COMPARE_WITH_TIMEOUT(m_window->PoePauseInfoList().size(), 0, 30000);
    QvzTiming::SetScalePercent(1);
    QCOMPARE(m_facade->requests(), (QStringList{Request(s, 4, kStop), Request(s, 4, kStart)}));
    QCOMPARE(int(Poe(t1, 4).GetAutoPausePoeState()), int(PAUSE_POE_SUPPLIED));
    QVERIFY(!CellChild<QPushButton>(t1, 12, "PoeStopbutton")->isHidden());
    QVERIFY(CellChild<QLabel>(t1, 12, "PoeStoppedLabel")->isHidden());

    QCheckBox box;
    QCOMPARE(m_window->ChangePoeSupplyPauseManual(QByteArray::fromHex("0200000a0b0c"), &box), -1);
    QCOMPARE(m_facade->requests().size(), 2);
}

// After a restart the label still wants the port armed: once keep-alive runs for
// the terminal, a list redraw arms it; when its pings then fail N times in a row
// the window stops the port's supply and starts it again after the pause, once.
void TestAppKeepAlive::downTerminalIsPausedThroughTheWindow()
{
    Build({2});
    const QByteArray s = m_switches.first();
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->ChangeConfirmExist(t0, true);
    m_net->registry->ChangePoEPause(t0, true);
    m_window->DispList(s);
    QVERIFY(Entry(t0, 3));
    // The thread's reports redraw the list, whose reconciliation arms the port.
    QTRY_COMPARE_WITH_TIMEOUT(int(Poe(t0, 3).GetAutoPausePoeEnable()), int(AUTO_PAUSE_POE_CHECKED_ENABLED), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(CellChild<QCheckBox>(t0, 12, "AutoExecCheckbox")
                                 && CellChild<QCheckBox>(t0, 12, "AutoExecCheckbox")->isChecked(),
                             5000);
    QTRY_COMPARE_WITH_TIMEOUT(int(Poe(t0, 3).GetConfirmationSurvivalState()), int(PING_RESULT_UP), 30000);
    QCOMPARE(RequestsSentBeforeNow(), QStringList());
    // The requests of port 3 (the fence paused port 4).
    const auto port3 = [&] {
        QStringList requests = m_facade->requests();
        requests.removeAll(Request(s, 4, kStop));
        requests.removeAll(Request(s, 4, kStart));
        return requests;
    };

    m_pings.answering = false;
    QTRY_COMPARE_WITH_TIMEOUT(port3().size(), 2, 30000);
    QCOMPARE(port3(), (QStringList{Request(s, 3, kStop), Request(s, 3, kStart)}));
    QCOMPARE(int(Poe(t0, 3).GetConfirmationSurvivalState()), int(PING_RESULT_DOWN));
}

// The end of a ping thread removes its entry and its keep-alive target; an end
// reported for an id not in the list changes nothing.
void TestAppKeepAlive::finishedThreadLeavesTheList_data()
{
    QTest::addColumn<bool>("known");
    QTest::newRow("its entry and target go") << true;
    QTest::newRow("an unknown id changes nothing") << false;
}

void TestAppKeepAlive::finishedThreadLeavesTheList()
{
    QFETCH(bool, known);
    Build({1});
    const QByteArray s = m_switches.first();
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->ChangeConfirmExist(t0, true);
    m_window->ChangeConfirmExistAuto(t0, 3);
    QCOMPARE(m_window->PingThreadInfoList.size(), 1);
    const QString target = QString::fromLatin1(s.toHex()) + QStringLiteral(":3:") + QString::fromLatin1(t0.toHex());
    QCOMPARE(Targets(), QStringList{target});
    const uint id = m_window->PingThreadInfoList.first()->ThreadId;

    m_window->pingThreadFinished(known ? id : id + 7);
    QCOMPARE(m_window->PingThreadInfoList.size(), known ? 0 : 1);
    QCOMPARE(Targets(), known ? QStringList() : QStringList{target});
}

// Watching started again while the old thread of the same switch, port and
// terminal still runs: the old entry is cut loose, and its end removes only
// itself, never the new thread's target.
void TestAppKeepAlive::restartCutsTheOldEntryLoose()
{
    Build({1});
    const QByteArray s = m_switches.first();
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->ChangeConfirmExist(t0, true);
    m_window->ChangeConfirmExistAuto(t0, 3);
    CModelPoeInfo off(3, false, PING_RESULT_NONE, AUTO_PAUSE_POE_UNCHECKED_DISABLED, PAUSE_POE_SUPPLIED);
    m_window->ChangeConfirmExist(t0, &off);

    QCOMPARE(m_window->PingThreadInfoList.size(), 2);
    const _PingThreadInfo *old = m_window->PingThreadInfoList.at(0);
    QCOMPARE(old->ParentMacAddr, QByteArray());
    QCOMPARE(old->PortNum, 0u);
    const _PingThreadInfo *current = m_window->PingThreadInfoList.at(1);
    QCOMPARE(current->ThreadId, old->ThreadId + 1);
    QCOMPARE(current->ParentMacAddr, s);
    QCOMPARE(current->PortNum, 3u);
    const QString target = QString::fromLatin1(s.toHex()) + QStringLiteral(":3:") + QString::fromLatin1(t0.toHex());
    QCOMPARE(Targets(), QStringList{target});

    QTRY_COMPARE_WITH_TIMEOUT(m_window->PingThreadInfoList.size(), 1, 30000);
    QCOMPARE(m_window->PingThreadInfoList.first(), current);
    QCOMPARE(Targets(), QStringList{target});
}

// A watched terminal that moved: every entry of that terminal takes the new
// switch and port, and its thread reports on the new port; other terminals'
// entries keep theirs.
void TestAppKeepAlive::movedTerminalFollowsItsSwitchAndPort()
{
    Build({2, 0});
    const QByteArray t0 = MacOf(0x7e, 0);
    const QByteArray t1 = MacOf(0x7e, 1);
    m_net->registry->ChangeConfirmExist(t0, true);
    m_net->registry->ChangeConfirmExist(t1, true);
    m_window->ChangeConfirmExistAuto(t0, 3);
    m_window->ChangeConfirmExistAuto(t0, 4);
    m_window->ChangeConfirmExistAuto(t1, 4);
    QCOMPARE(m_window->PingThreadInfoList.size(), 3);

    m_window->requestConfirmExecutionThreadInfChange(t0, m_switches.at(1), 7);
    QStringList entries;
    for (const _PingThreadInfo *entry : qAsConst(m_window->PingThreadInfoList))
        entries.append(QStringLiteral("%1:%2").arg(entry->ParentMacAddr == m_switches.at(1) ? "S1" : "S0").arg(entry->PortNum));
    QCOMPARE(entries, (QStringList{"S1:7", "S1:7", "S0:4"}));
    QTRY_COMPARE_WITH_TIMEOUT(int(Poe(t0, 7).GetConfirmationSurvivalState()), int(PING_RESULT_UP), 30000);
}

// A terminal watched under two entries gets a new address: only the first entry
// (and its thread) takes it, and the list shows it as the terminal's address.
void TestAppKeepAlive::newAddressGoesToTheFirstEntryOnly()
{
    Build({1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_net->registry->ChangeConfirmExist(t0, true);
    m_window->ChangeConfirmExistAuto(t0, 3);
    m_window->ChangeConfirmExistAuto(t0, 4);
    m_window->changedSlaveIPAddress(t0, QStringLiteral("192.168.0.99"));
    m_window->changedSlaveIPAddress(MacOf(0x7e, 5), QStringLiteral("192.168.0.98"));
    QCOMPARE(m_window->PingThreadInfoList.at(0)->IpAddr, QStringLiteral("192.168.0.99"));
    QCOMPARE(m_window->PingThreadInfoList.at(1)->IpAddr, QStringLiteral("192.168.0.20"));
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            QMutexLocker lock(&m_pings.lock);
            return m_pings.addresses.contains("192.168.0.99");
        }(),
        5000);
    {
        QMutexLocker lock(&m_pings.lock);
        QVERIFY(!m_pings.addresses.contains("192.168.0.98"));
    }
    m_window->DispList(m_switches.first());
    QCOMPARE(Table()->item(RowOf(t0), 9)->data(kRoleSortKey).toString(), QStringLiteral("192.168.0.99"));
}

// A thread's report redraws the list only when its switch is the one shown.
void TestAppKeepAlive::pingStateUpdateRedrawsTheShownSwitchOnly()
{
    Build({1, 1});
    const QByteArray t0 = MacOf(0x7e, 0);
    m_window->DispList(m_switches.first());
    m_net->registry->ChangeModelName(t0, QStringLiteral("NAS-1"));
    m_window->pingStateUpdate(m_switches.at(1));
    QCOMPARE(Table()->item(RowOf(t0), 5)->text(), QString());
    m_window->pingStateUpdate(m_switches.first());
    QCOMPARE(Table()->item(RowOf(t0), 5)->text(), QStringLiteral("NAS-1"));
}


void TestAppKeepAlive::toggleRefusedSaysWhy_data()
{
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("place");
    for (const char *toggle : {"keep-alive", "PoE pause"}) {
        QTest::addRow("%s: a file at its reader's row bound", toggle) << toggle << "bound";
        QTest::addRow("%s: a full disk", toggle) << toggle << "full";
        QTest::addRow("%s: a read-only folder", toggle) << toggle << "read-only";
    }
}

// A keep-alive or PoE pause box the user ticks whose save does not reach the label
// file says why in a box; the tick stays in memory and the file as it was.
void TestAppKeepAlive::toggleRefusedSaysWhy()
{
    QFETCH(QString, toggle);
    QFETCH(QString, place);
    if (place == QLatin1String("read-only") && ::geteuid() != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only bind mount is made by root");
    CBoxTexts boxes;
    Build({2}, &boxes);
    const QByteArray s = m_switches.first();
    const QByteArray t0 = MacOf(0x7e, 0);
    if (place == QLatin1String("bound")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than its reader takes")));
        QVERIFY(LabelSaveRefused::FillToTheBound(*m_net->registry));
    }
    m_window->DispList(s);
    const bool pause = toggle == QLatin1String("PoE pause");
    if (pause)
        Watch(t0); // the pause box takes a watched terminal
    else
        m_net->registry->ChangeModelName(t0, QStringLiteral("NAS-1"));
    QVERIFY(SavesDone());
    boxes.texts.clear(); // at the bound, that entry's own save was refused too
    const QString file = CModelInfo::LabelSettingFilePath();
    const auto read = [&file] {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QByteArray before = read();
    QVERIFY(!before.isEmpty());
    {
        const LabelSaveRefused::CDisk disk(place);
        QVERIFY(disk.IsSet());
        QCheckBox *box = pause ? CellChild<QCheckBox>(t0, 12, "AutoExecCheckbox")
                               : CellChild<QCheckBox>(t0, 11, "ConfirmExistCheckbox");
        QVERIFY(box);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(SavesDone());
    }
    QCOMPARE(boxes.texts, QStringList{LabelSaveRefused::Refusal(place).userText()});
    QVERIFY(pause ? Label(t0).GetPoEPause() : Label(t0).GetConfirmExist());
    QCOMPARE(read(), before);
}

QTEST_MAIN(TestAppKeepAlive)
#include "tst_app_keepalive.moc"
