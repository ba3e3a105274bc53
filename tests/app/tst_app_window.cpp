// The main window built offscreen without its components: the form as the window
// shows it, its commands, the interface choice, the activation message, the
// settings it keeps and the shutdown's time limit.

#include "app/QVZmonitor.h"
#include "app/QvzSingleApplication.h"

#include "common/QvzFileLimits.h"
#include "common/QvzFolders.h"
#include "common/QvzSaveQueue.h"
#include "common/QvzSavedFiles.h"
#include "common/QvzTiming.h"
#include "switchsettings/CQVZVlanIdSetting.h"
#include "support/CutWrites.h"
#include "support/FileKind.h"
#include "support/ModelStack.h"
#include "support/ProgramEnd.h"
#include "support/OwnTestHome.h"
#include "support/ReadOnlyFolder.h"
#include "support/RootTests.h"
#include "support/SavesDone.h"
#include "support/ThreadSyscalls.h"

#include <QDataStream>
#include <QDir>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers every box, file dialog and dialog run from queues, and records each.
class CScriptedDialogs : public IQvzUserDialogs
{
public:
    QStringList log;
    QList<QMessageBox::StandardButton> answers; // for questions; OK otherwise
    QList<QMessageBox::StandardButton> defaults; // the button Return presses, per box
    QStringList paths;                          // for file dialogs; empty: cancelled
    int execResult = QDialog::Rejected;
    std::function<void(QDialog *)> onExec;

    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton,
                                               const QvzBoxButtonTexts &) override
    {
        log.append(QStringLiteral("box:%1:%2:%3").arg(static_cast<int>(icon)).arg(title, text));
        defaults.append(defaultButton);
        if (buttons & QMessageBox::Yes)
            return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &title, const QString &text) override
    {
        log.append(QStringLiteral("about:%1:%2").arg(title, text));
    }
    QString GetOpenFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        log.append(QStringLiteral("open:%1:%2").arg(caption, filter));
        lastFolder = folder;
        return paths.isEmpty() ? QString() : paths.takeFirst();
    }
    QString GetSaveFileName(QWidget *, const QString &caption, const QString &folder, const QString &filter) override
    {
        log.append(QStringLiteral("save:%1:%2").arg(caption, filter));
        lastFolder = folder;
        return paths.isEmpty() ? QString() : paths.takeFirst();
    }
    int Exec(QDialog *dialog) override
    {
        log.append(QStringLiteral("dialog:%1").arg(QString::fromLatin1(dialog->metaObject()->className())));
        if (dialog->windowFlags() & Qt::WindowContextHelpButtonHint)
            log.append(QStringLiteral("help button left on"));
        if (onExec)
            onExec(dialog);
        return execResult;
    }
    void OpenUrl(const QUrl &url) override { log.append(QStringLiteral("url:%1").arg(url.toString())); }

    QString lastFolder;
};

StAllDevs Dev(const QString &name, const QByteArray &mac)
{
    StAllDevs dev;
    dev.name = name;
    memcpy(dev.mac, mac.constData(), 6);
    return dev;
}

const QByteArray kMacA = QByteArray::fromHex("020000000a01");
const QByteArray kMacB = QByteArray::fromHex("020000000a02");
const QByteArray kMacC = QByteArray::fromHex("020000000a03");

// Files as their readers take them.
const QByteArray kSnapshotFile("[FORMAT]\nTYPE = NETWORK_SNAPSHOT_KT\nVERSION = 1.0\n\n[CONNECTION]\n"
                               "020000000a01_1 = 020000000a02\n");
const QByteArray kLabelFile("\xEF\xBB\xBF[FORMAT]\nTYPE = LANMAP_LABEL_KT\nVERSION = 1.3\n\n[USER_SETTING]\n"
                            "020000000001 = \"L\", \"\", \"\", \"\", on, \"\", off, off, \"\", \"-\", \"-\"\n\n"
                            "[VLAN_LIST]\n\n");

QString DataPath(const QString &name)
{
    return QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA) + QLatin1Char('/') + name;
}

void WriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The wait for a label save at the reader's row bound.
constexpr int kBoundSaveMs = 120000;

// A label file of `labels` rows as the program writes them.
QByteArray LabelFileOf(int labels)
{
    QByteArray bytes("\xEF\xBB\xBF[FORMAT]\nTYPE = LANMAP_LABEL_KT\nVERSION = 1.3\n\n[USER_SETTING]\n");
    bytes.reserve(labels * 110 + 100);
    for (int i = 0; i < labels; ++i) {
        bytes += QByteArray::number(0x020000000000LL + i, 16).rightJustified(12, '0') + " = \"Label "
            + QByteArray::number(i) + "\", \"\", \"Example Networks\", \"Model\", on, \"\", off, off, \"\", \"-\", \"-\"\n";
    }
    return bytes + "\n[VLAN_LIST]\n\n";
}

// Lets the file work the window's commands handed to the save queue's worker run, and
// its answers back on this thread, each answer's own work too.
void SettleFileWork()
{
    QElapsedTimer waited;
    waited.start();
    int run = -1;
    while (waited.elapsed() < 60000) {
        QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 60000);
        QCoreApplication::processEvents();
        const int now = CQvzSaveQueue::Shared().SavesRun();
        if (now == run && CQvzSaveQueue::Shared().Idle())
            return;
        run = now;
    }
    QFAIL("the commands' file work did not settle");
}

// Holds the first file command's work on the snapshot file (File > Open's copy) at the
// save queue's worker until the test lets it go.
namespace HeldCopy {
QSemaphore entered;
QSemaphore go;
std::atomic<bool> armed{false};
void Hook(const QString &key)
{
    if (key.contains(QLatin1String("snapshot.nms #")) && armed.exchange(false)) {
        entered.release();
        go.tryAcquire(1, 60000);
    }
}
} // namespace HeldCopy

// A file's connections and text comments, as a store holds them.
QStringList StoreTexts(CSnapshot &store)
{
    QStringList texts;
    for (const CSnapConnectInfo &e : store.GetSnapConnectInfoList())
        texts.append(QString::fromLatin1(e.GetParentMacAddr().toHex()) + QLatin1Char('_')
                     + QString::number(e.GetPortNum()) + QLatin1Char('=') + QString::fromLatin1(e.GetMacAddr().toHex()));
    QStringList comments;
    for (const CModelCommentInfo &c : store.GetModelCommentInfoList()) {
        if (!c.GetModelComment().isEmpty())
            comments.append(QString::fromLatin1(c.GetMacAddr().toHex()) + QLatin1Char('=') + c.GetModelComment());
    }
    comments.sort();
    return texts + comments;
}

// What a restart would find in the data folder's snapshot file.
QStringList RestartTexts()
{
    CSnapshot restarted(nullptr, nullptr, nullptr, nullptr, nullptr, QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA));
    if (restarted.ReadSnapshotFile() != 0)
        return {QStringLiteral("<not read whole>")};
    return StoreTexts(restarted);
}

// What the window does when the system reports a changed network configuration: the
// lists are read on a worker and shown when they come.
void Refresh(QVZmonitor &window)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    window.ProcNetworkConfigChanged(QNetworkConfiguration());
    QT_WARNING_POP
    QVERIFY(QTest::qWaitFor([&window] { return !window.InterfaceReadsPending(); }, 60000));
}

} // namespace

class TestAppWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void formObjects_data();
    void formObjects();
    void menusAndBands();
    void startState();
    void addressShownFromTheStart();
    void commandsRunOncePerClick_data();
    void commandsRunOncePerClick();
    void viewButtonsSwapLooks();
    void aboutAndUserGuide();
    void snapshotCommands();
    void labelFileCommands();
    void filesTheReaderRefusesAreNotBroughtIn_data();
    void filesTheReaderRefusesAreNotBroughtIn();
    void fileCommandsMakeNoFileCallOnTheWindowThread_data();
    void fileCommandsMakeNoFileCallOnTheWindowThread();
    void commentWrittenWhileAnOpenWaitsAppliesToTheOpenedSnapshot();
    void snapshotStoreMakesNoFileCallOnTheWindowThread_data();
    void snapshotStoreMakesNoFileCallOnTheWindowThread();
    void monitoringDialogAppliesOnlyOnAccept();
    void vlanRegistrationSavesOnOk();
    void vlanRegistrationRefusedSaysWhy();
    void vlanRegistrationOkMakesNoFileCallOnTheWindowThread();
    void labelFileReadAndRewriteMakeNoFileCallOnTheWindowThread_data();
    void labelFileReadAndRewriteMakeNoFileCallOnTheWindowThread();
    void userSavesRefusedSayWhy_data();
    void userSavesRefusedSayWhy();
    void snapshotFromTheCommandLine_data();
    void snapshotFromTheCommandLine();
    void savedInterfaceChosen_data();
    void savedInterfaceChosen();
    void userChangesInterface();
    void configurationRefresh();
    void activationMessageActivates();
    void silentActivationConnectionIsDropped();
    void searchFieldsAndAgentTable();
    void adjustScreenWithoutSavedGeometry();
    void adjustScreenKeepsTheWindowInside_data();
    void adjustScreenKeepsTheWindowInside();
    void settingsKeptAtExit();
    void standInIsNotTheInterfaceKept();
    void settingsWrittenWhenTheyChange_data();
    void settingsWrittenWhenTheyChange();
    void tracingOnlyWithTheDebugCategory_data();
    void tracingOnlyWithTheDebugCategory();
    void shutdownWaitsForComponents_data();
    void shutdownWaitsForComponents();
    void screenshot();

private:
    std::unique_ptr<QVZmonitor> Build(std::function<void(StQvzMonitorOptions &)> change = {});
    // The window with the real registry, network model and snapshot store of `stack`,
    // the store's file the data folder's, which the file commands replace.
    std::unique_ptr<QVZmonitor> BuildWithStore(StModelStack &stack);
    // One window for the rows of formObjects.
    std::unique_ptr<QVZmonitor> m_formWindow;

    const QDir m_home{OwnTestHome::Enter()};
    CScriptedDialogs m_dialogs;
    // Read by the window's worker, changed by the test under the lock.
    QMutex m_listsLock;
    QList<StAllDevs> m_devices;
    QList<StSystemInterface> m_system;
};

void TestAppWindow::initTestCase()
{
    QVERIFY(m_home.exists());
    QCoreApplication::setApplicationName(QStringLiteral("Meshlook"));
    QLocale::setDefault(QLocale(QLocale::English));
}

void TestAppWindow::init()
{
    m_dialogs = CScriptedDialogs();
    QMutexLocker lock(&m_listsLock);
    m_devices = {Dev(QStringLiteral("capA"), kMacA), Dev(QStringLiteral("capB"), kMacB),
                 Dev(QStringLiteral("capC"), kMacC)};
    const int up = QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanMulticast;
    m_system = {{"ethA", "02:00:00:00:0a:01", up}, {"ethB", "02:00:00:00:0a:02", up}, {"ethC", "02:00:00:00:0a:03", up}};
}

void TestAppWindow::cleanup()
{
    QSettings(QStringLiteral("Korvane"), QStringLiteral("Meshlook")).clear();
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

std::unique_ptr<QVZmonitor> TestAppWindow::Build(std::function<void(StQvzMonitorOptions &)> change)
{
    StQvzMonitorOptions options;
    options.startComponents = false;
    options.dialogs = &m_dialogs;
    options.useArguments = true;
    options.arguments = QStringList{QStringLiteral("Meshlook")};
    options.captureDevices = [this](QList<StAllDevs> *list) {
        QMutexLocker lock(&m_listsLock);
        *list = m_devices;
        return 0;
    };
    options.systemInterfaces = [this] {
        QMutexLocker lock(&m_listsLock);
        return m_system;
    };
    if (change)
        change(options);
    return std::unique_ptr<QVZmonitor>(new QVZmonitor(options));
}

std::unique_ptr<QVZmonitor> TestAppWindow::BuildWithStore(StModelStack &stack)
{
    // The data folder as the window names it (its organisation is set as it is made).
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    stack.host.snapshot = nullptr;
    stack.snapshot.reset(new CSnapshot(&stack.host, stack.network.get(), stack.registry.get(), &stack.host, nullptr,
                                       QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)));
    stack.host.snapshot = stack.snapshot.get();
    stack.Wire();
    return Build([&stack](StQvzMonitorOptions &options) {
        options.registry = stack.registry.get();
        options.network = stack.network.get();
        options.snapshot = stack.snapshot.get();
    });
}

void TestAppWindow::formObjects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    const QList<QPair<const char *, const char *>> objects{
        {"centralWidget", "QWidget"}, {"frameKorvane", "QFrame"}, {"horizontalFrameToolBar", "QFrame"},
        {"frameMessage", "QFrame"}, {"frameMain", "QFrame"}, {"comboBoxNetworkIF", "QComboBox"},
        {"label_2", "QLabel"}, {"label_IpAddr", "QLabel"}, {"pushButton_Map", "QPushButton"},
        {"pushButton_Slaves", "QPushButton"}, {"pushButtonPing", "QPushButton"}, {"pushButtonSnap", "QPushButton"},
        {"pushButtonNotify", "QPushButton"}, {"pushButtonHistory", "QPushButton"},
        {"pushButtonWholemap", "QPushButton"}, {"pushButtonDANTE", "QPushButton"},
        {"labelNotifyHistory", "QLabel"}, {"pushButtonSaveToFile", "QPushButton"},
        {"pushButtonAllDeleteHistory", "QPushButton"}, {"tableWidgetMessage", "QTableWidget"},
        {"splitter", "QSplitter"}, {"splitter_2", "QSplitter"}, {"splitter_6", "QSplitter"},
        {"frameDeviceDetail", "QFrame"}, {"frameTree", "QFrame"}, {"frameConnectDevice", "QFrame"},
        {"frameSlaves", "QFrame"}, {"treeWidget", "QTreeWidget"}, {"comboBoxReferenceNode", "QComboBox"},
        {"tableWidget", "QTableWidget"}, {"pushButtonRefresh", "QPushButton"},
        {"tabWidgetSlaveImage", "QTabWidget"}, {"widgetPortState", "QWidget"},
        {"pushButtonStack1", "QPushButton"}, {"pushButtonStack4", "QPushButton"},
        {"pushButtonDeviceDetailHide", "QPushButton"}, {"pushButtonClear", "QPushButton"},
        {"tabWidget_Slaves", "QTabWidget"}, {"tableWidget_Slaves", "QTableWidget"},
        {"tableWidget_Slaves_FwUp", "QTableWidget"}, {"tableWidget_Slaves_Config", "QTableWidget"},
        {"lineEdit_Search", "QLineEdit"}, {"lineEdit_Search_FwUp", "QLineEdit"},
        {"lineEdit_Search_Config", "QLineEdit"}, {"toolButton_DispSetting", "QToolButton"},
        {"toolButton_FwUp", "QToolButton"}, {"toolButton_Config_Apply", "QToolButton"},
        {"toolButton_Config_Save", "QToolButton"}, {"toolButton_ExportCsv", "QToolButton"},
        {"toolButtonRefresh_Slaves", "QToolButton"}, {"menuBar", "QMenuBar"}, {"menu_File", "QMenu"},
        {"menu_Set", "QMenu"}, {"menu_Help", "QMenu"}, {"actionNew", "QAction"}, {"actionExit", "QAction"},
        {"actionSetIPAddress", "QAction"}, {"actionVlanIdSetting", "QAction"}};
    for (const auto &o : objects)
        QTest::newRow(o.first) << QString::fromLatin1(o.first) << QString::fromLatin1(o.second);
}

void TestAppWindow::formObjects()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    if (!m_formWindow)
        m_formWindow = Build();
    const QList<QObject *> found = m_formWindow->findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.first()->inherits(className.toLatin1().constData()), found.first()->metaObject()->className());
}

void TestAppWindow::menusAndBands()
{
    m_formWindow.reset();
    auto window = Build();
    Ui::QVZmonitorClass &ui = window->Form();
    auto entries = [](QMenu *menu) {
        QStringList names;
        for (QAction *a : menu->actions())
            names.append(a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return names;
    };
    QCOMPARE(ui.menuBar->actions().size(), 3);
    QCOMPARE(entries(ui.menu_File), (QStringList{"actionNew", "actionOpen", "actionSaveAs", "-", "actionExit"}));
    // The address-setting entry is taken out again: the menu starts with its separator.
    QCOMPARE(entries(ui.menu_Set), (QStringList{"-", "actionImport", "actionExport", "-", "actionBasicSetting",
                                                "actionVlanIdSetting"}));
    QCOMPARE(entries(ui.menu_Help), (QStringList{"actionUserGuide", "actionAbout", "actionLegal"}));
    QCOMPARE(ui.tabWidget_Slaves->count(), 3);
    QCOMPARE(ui.tabWidget_Slaves->currentIndex(), 0);
    QCOMPARE(ui.frameKorvane->maximumHeight(), 30);
    QCOMPARE(ui.horizontalFrameToolBar->maximumHeight(), 47);
    QCOMPARE(ui.frameMessage->maximumHeight(), 150);
    QCOMPARE(ui.gridLayout->indexOf(ui.frameMessage) >= 0, true);
    int row = -1, column = -1, rows = 0, columns = 0;
    ui.gridLayout->getItemPosition(ui.gridLayout->indexOf(ui.frameMessage), &row, &column, &rows, &columns);
    QCOMPARE(QList<int>({row, column, columns}), QList<int>({3, 0, 2}));
    QCOMPARE(ui.treeWidget->columnWidth(0), 150);
    QCOMPARE(ui.horizontalLayoutStackID->spacing(), 20);
    QCOMPARE(ui.horizontalLayout_10->spacing(), 12);
}

void TestAppWindow::startState()
{
    auto window = Build();
    Ui::QVZmonitorClass &ui = window->Form();
    QCOMPARE(window->GetDispStatus(), 0);
    QVERIFY(!ui.pushButton_Map->isEnabled() && ui.pushButton_Map->isChecked());
    QVERIFY(ui.pushButton_Slaves->isEnabled() && !ui.pushButton_Slaves->isCheckable());
    QVERIFY(!ui.splitter_2->isHidden());
    QVERIFY(ui.splitter_6->isHidden());
    QVERIFY(ui.frameMessage->isHidden());
    for (QWidget *w : QList<QWidget *>{ui.pushButtonTest, ui.pushButtonBook, ui.pushButtonMouth, ui.pushButtonDANTE,
                                       ui.pushButtonBaseSetting, ui.pushButtonWebSetting,
                                       ui.pushButtonDANTEController})
        QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
    QVERIFY(!window->IsEnableDante());
    QCOMPARE(ui.lineEdit_Search_FwUp->placeholderText(), QStringLiteral("検索"));
    QCOMPARE(ui.labelDispSlaveNum_Config->text(), QStringLiteral("表示件数:0件"));
    QCOMPARE(ui.labelSearchDisp_2->text(), QString());
    QCOMPARE(ui.label_IpAddr->text(), QStringLiteral("----"));
    for (const StSlavesColumn &c : window->SlavesColumnTable())
        QVERIFY(c.shown);
    QCOMPARE(window->GetMonitoringTimeIntervalSlave(), 3);
    QCOMPARE(window->GetMonitoringTimeIntervalFuncStatus(), 10);
    QCOMPARE(window->GetMonitoringTimeIntervalTerminalInfo(), 1800);
    QCOMPARE(window->GetMonitoringTimeStopPoe(), 5);
    // The VLAN list holds the default VLAN; "setting.ini" was created.
    QCOMPARE(window->VlanList().size(), 1);
    QCOMPARE(window->GetSettingIniData(INI_KEY_FILETRANSFER_BUNDLESIZE), QStringLiteral("100"));
    QCOMPARE(ReadFile(DataPath(QStringLiteral("setting.ini"))), QByteArray("[FileTransfer]\nBundleSize=100\n"));
    QVERIFY(m_dialogs.log.isEmpty());
}

// The chosen interface's address is read before the window is shown, as the lists
// are: the label shows from the first what a later read shows, never the form's
// placeholder.
void TestAppWindow::addressShownFromTheStart()
{
    StModelStack stack;
    CNetworkManager::StNeighbourSource source;
    source.interfaceListing = [](QStringList *lines) {
        *lines = QStringList();
        for (const char *n : {"1", "2", "3"})
            *lines << QStringLiteral("eth%1: flags=<UP> mtu 1500").arg(QLatin1String(n))
                   << QStringLiteral("\tether 02:00:00:00:0a:0%1").arg(QLatin1String(n))
                   << QStringLiteral("\tinet 10.1.2.%1 netmask 0xffffff00").arg(QLatin1String(n)) << QString();
        return true;
    };
    source.arpListing = [](QStringList *lines) {
        *lines = QStringList{QString()};
        return true;
    };
    stack.network->SetNeighbourSource(source);
    auto window = BuildWithStore(stack);
    const QString atStart = window->Form().label_IpAddr->text();
    QVERIFY2(atStart.startsWith(QLatin1String("10.1.2.")), qPrintable(atStart));
    window->updateIpAddrDisp();
    QVERIFY(QTest::qWaitFor([&window] { return !window->InterfaceReadsPending(); }, 60000));
    QCOMPARE(window->Form().label_IpAddr->text(), atStart);
}

void TestAppWindow::commandsRunOncePerClick_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("basic settings") << "actionBasicSetting" << QStringList{"dialog:BaseSettingDialog"};
    QTest::newRow("VLAN registration") << "actionVlanIdSetting" << QStringList{"dialog:CQVZVlanIdSetting"};
    QTest::newRow("legal") << "actionLegal" << QStringList{"dialog:LegalDialog"};
    QTest::newRow("ping") << "pushButtonPing" << QStringList{"dialog:PingSendDialog"};
    QTest::newRow("snapshot") << "pushButtonSnap" << QStringList{"dialog:SnapshotSaveDialog"};
    QTest::newRow("open") << "actionOpen" << QStringList{"open:開く:スナップショットファイル(*.nms)"};
    QTest::newRow("save as without snapshot")
        << "actionSaveAs"
        << QStringList{"box:2:警告:スナップショットがありません。スナップショットボタンをクリックしてスナップショットを作成してください。"};
    QTest::newRow("import") << "actionImport"
                            << QStringList{"open:ラベル設定ファイルのインポート:ラベル設定ファイル(*.nml)"};
    QTest::newRow("export") << "actionExport"
                            << QStringList{"save:ラベル設定ファイルのエクスポート:ラベル設定ファイル(*.nml)"};
    QTest::newRow("new without snapshot asks nothing") << "actionNew" << QStringList();
    QTest::newRow("user guide") << "actionUserGuide" << QStringList{"url:https://korvane.example/meshlook/guide/en/"};
}

void TestAppWindow::commandsRunOncePerClick()
{
    QFETCH(QString, sender);
    QFETCH(QStringList, expected);
    auto window = Build();
    QObject *object = window->findChild<QObject *>(sender);
    QVERIFY(object);
    if (auto *action = qobject_cast<QAction *>(object))
        action->trigger();
    else
        QTest::mouseClick(qobject_cast<QWidget *>(object), Qt::LeftButton);
    SettleFileWork();
    QCOMPARE(m_dialogs.log, expected);
}

void TestAppWindow::viewButtonsSwapLooks()
{
    auto window = Build();
    Ui::QVZmonitorClass &ui = window->Form();
    const QString black = ui.pushButton_Map->styleSheet();
    const QString white = ui.pushButton_Slaves->styleSheet();
    QVERIFY(black.startsWith(QStringLiteral("QPushButton{background-color: rgb(0, 0, 0)")));
    QVERIFY(white.contains(QStringLiteral(":hover")));
    QTest::mouseClick(ui.pushButton_Slaves, Qt::LeftButton);
    QCOMPARE(window->GetDispStatus(), 1);
    QVERIFY(ui.splitter_2->isHidden() && !ui.splitter_6->isHidden());
    QCOMPARE(ui.pushButton_Slaves->styleSheet(), black);
    QCOMPARE(ui.pushButton_Map->styleSheet(), white);
    QVERIFY(!ui.pushButton_Slaves->isEnabled() && ui.pushButton_Map->isEnabled());
    QTest::mouseClick(ui.pushButton_Map, Qt::LeftButton);
    QCOMPARE(window->GetDispStatus(), 0);
    QVERIFY(!ui.splitter_2->isHidden() && ui.splitter_6->isHidden());
}

void TestAppWindow::aboutAndUserGuide()
{
    auto window = Build();
    window->Form().actionAbout->trigger();
    QCOMPARE(m_dialogs.log,
             QStringList{"about:バージョン情報:<h2>Korvane Meshlook 1.10.1</h2> \n<p>Copyright (C) Korvane."});
}

void TestAppWindow::snapshotCommands()
{
    auto window = Build();
    Ui::QVZmonitorClass &ui = window->Form();
    const QString stored = DataPath(QStringLiteral("snapshot.nms"));
    int removed = 1;
    window->RemoveSnapshotFile(QString(), [&removed](int result) { removed = result; });
    SettleFileWork();
    QCOMPARE(removed, int(QVZ_ERR_NOTEXIST));
    QVERIFY(m_dialogs.log.isEmpty());

    // Open: the chosen file replaces ours; its folder is where the next dialog starts.
    const QString chosen = m_home.filePath(QStringLiteral("elsewhere/expected.nms"));
    WriteFile(chosen, kSnapshotFile);
    QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    m_dialogs.paths = QStringList{chosen};
    ui.actionOpen->trigger();
    SettleFileWork();
    QCOMPARE(m_dialogs.lastFolder, QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS));
    QCOMPARE(ReadFile(stored), kSnapshotFile);
    QVERIFY(QFile::permissions(stored) & QFileDevice::WriteOwner);
    QVERIFY(!(QFile::permissions(stored) & QFileDevice::WriteOther));
    QCOMPARE(window->LastFolder(), m_home.filePath(QStringLiteral("elsewhere")));

    // A cancelled dialog changes nothing; a missing file keeps ours and warns.
    m_dialogs.log.clear();
    ui.actionOpen->trigger();
    m_dialogs.paths = QStringList{m_home.filePath(QStringLiteral("gone.nms"))};
    ui.actionOpen->trigger();
    SettleFileWork();
    QCOMPARE(m_dialogs.log.last(), QStringLiteral("box:2:警告:スナップショットファイルが開けませんでした。"));
    QCOMPARE(ReadFile(stored), kSnapshotFile);
    QCOMPARE(window->LastFolder(), m_home.filePath(QStringLiteral("elsewhere")));

    // Save As over an existing file replaces it, in the last folder.
    const QString copy = m_home.filePath(QStringLiteral("elsewhere/copy.nms"));
    WriteFile(copy, "older");
    m_dialogs.log.clear();
    m_dialogs.paths = QStringList{copy};
    ui.actionSaveAs->trigger();
    SettleFileWork();
    QCOMPARE(m_dialogs.lastFolder, m_home.filePath(QStringLiteral("elsewhere")));
    QCOMPARE(ReadFile(copy), kSnapshotFile);
    // Saving onto the stored file itself loses nothing.
    m_dialogs.paths = QStringList{stored};
    ui.actionSaveAs->trigger();
    SettleFileWork();
    QCOMPARE(ReadFile(stored), kSnapshotFile);

    // New: No keeps the file, Yes removes it.
    m_dialogs.log.clear();
    m_dialogs.answers = {QMessageBox::No};
    ui.actionNew->trigger();
    SettleFileWork();
    QCOMPARE(m_dialogs.log, QStringList{"box:1:Korvane Meshlook:現在のスナップショットを初期化しますか？"});
    // The window's questions cannot be taken back: Return answers No.
    QCOMPARE(m_dialogs.defaults.last(), QMessageBox::No);
    QVERIFY(QFile::exists(stored));
    m_dialogs.answers = {QMessageBox::Yes};
    ui.actionNew->trigger();
    SettleFileWork();
    QVERIFY(!QFile::exists(stored));
}

void TestAppWindow::labelFileCommands()
{
    auto window = Build();
    Ui::QVZmonitorClass &ui = window->Form();
    const QString stored = DataPath(QStringLiteral("label_setting.nml"));
    // Export without a stored file fails with its warning and leaves the target alone.
    const QString target = m_home.filePath(QStringLiteral("labels/out.nml"));
    WriteFile(target, "keep");
    m_dialogs.paths = QStringList{target};
    ui.actionExport->trigger();
    SettleFileWork();
    QCOMPARE(m_dialogs.log.last(), QStringLiteral("box:2:警告:ラベル設定ファイルの保存に失敗しました。"));
    QCOMPARE(ReadFile(target), QByteArray("keep"));

    const QString source = m_home.filePath(QStringLiteral("labels/in.nml"));
    WriteFile(source, kLabelFile);
    m_dialogs.paths = QStringList{source};
    ui.actionImport->trigger();
    SettleFileWork();
    QCOMPARE(ReadFile(stored), kLabelFile);
    m_dialogs.paths = QStringList{target};
    ui.actionExport->trigger();
    SettleFileWork();
    QCOMPARE(ReadFile(target), kLabelFile);
}

void TestAppWindow::filesTheReaderRefusesAreNotBroughtIn_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("content"); // "<sparse:N>": N bytes of zeros, no line end
    QTest::addColumn<bool>("taken");

    QByteArray random(1024, '\0');
    QRandomGenerator generator(20261216);
    for (char &c : random)
        c = static_cast<char>(generator.bounded(256));
    const QByteArray labelHead("[FORMAT]\nTYPE = LANMAP_LABEL_KT\nVERSION = 1.3\n");
    for (const char *action : {"actionOpen", "actionImport"}) {
        const bool open = QByteArray(action) == "actionOpen";
        QTest::addRow("%s: 1 KiB of random bytes", action) << action << random << false;
        QTest::addRow("%s: an empty file", action) << action << QByteArray() << false;
        QTest::addRow("%s: the other command's file", action) << action << (open ? kLabelFile : kSnapshotFile)
                                                              << false;
        // Refused at its first line: the bound's worth of bytes is never copied.
        QTest::addRow("%s: 400 MB without a line end", action) << action << QByteArray("<sparse:419430400>")
                                                               << false;
        QTest::addRow("%s: its own kind", action) << action << (open ? kSnapshotFile : kLabelFile) << true;
    }
    QTest::newRow("actionOpen: a head cut short") << "actionOpen"
                                                 << QByteArray("[FORMAT]\nTYPE = NETWORK_SNAPSHOT_KT\n") << false;
    QTest::newRow("actionOpen: more connections than a network holds")
        << "actionOpen"
        << QByteArray("[FORMAT]\nTYPE = NETWORK_SNAPSHOT_KT\nVERSION = 1.0\n\n[CONNECTION]\n")
            + QByteArray("020000000a01_1 = 020000000a02\n").repeated(kMaxSnapshotRows + 1)
        << false;
    // A faulty line is passed over by the reader, as in the file it reads at start.
    QTest::newRow("actionOpen: a snapshot with a faulty line")
        << "actionOpen" << kSnapshotFile + "020000000a01_x = 020000000a03\n" << true;
    QTest::newRow("actionImport: a head cut short") << "actionImport" << labelHead.left(30) << false;
    QTest::newRow("actionImport: a line longer than any written")
        << "actionImport" << labelHead + "\n[USER_SETTING]\n" + QByteArray(kMaxLabelLineChars + 1, 'x') + "\n"
        << false;
    QTest::newRow("actionImport: a label file with a faulty row")
        << "actionImport" << kLabelFile + "020000000002 = unquoted\n" << true;
}

// A file brought in that its reader refuses would leave the user with no snapshot or
// no labels: it is refused with the command's warning, and the stored file stays.
void TestAppWindow::filesTheReaderRefusesAreNotBroughtIn()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, content);
    QFETCH(bool, taken);
    const bool open = action == QLatin1String("actionOpen");
    const QString stored = DataPath(open ? QStringLiteral("snapshot.nms") : QStringLiteral("label_setting.nml"));
    const QByteArray own("the user's own file\n");
    WriteFile(stored, own);
    const QString chosen = m_home.filePath(QStringLiteral("brought/in.%1").arg(open ? "nms" : "nml"));
    if (content.startsWith("<sparse:")) {
        WriteFile(chosen, QByteArray());
        QFile sparse(chosen);
        QVERIFY(sparse.resize(content.mid(8, content.size() - 9).toLongLong()));
    } else {
        WriteFile(chosen, content);
    }
    auto window = Build();
    QAction *command = window->findChild<QAction *>(action);
    QVERIFY(command);
    m_dialogs.paths = QStringList{chosen};
    command->trigger();
    SettleFileWork();

    const QString opened = open ? QStringLiteral("open:開く:スナップショットファイル(*.nms)")
                                : QStringLiteral("open:ラベル設定ファイルのインポート:ラベル設定ファイル(*.nml)");
    const QString warning = open ? QStringLiteral("box:2:警告:スナップショットファイルが開けませんでした。")
                                 : QStringLiteral("box:2:警告:ラベル設定ファイルを開けませんでした。");
    if (taken) {
        QCOMPARE(m_dialogs.log, QStringList{opened});
        QVERIFY(ReadFile(stored) == content);
        QCOMPARE(window->LastFolder(), m_home.filePath(QStringLiteral("brought")));
    } else {
        QCOMPARE(m_dialogs.log, (QStringList{opened, warning}));
        QCOMPARE(ReadFile(stored), own);
        QCOMPARE(window->LastFolder(), QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS));
    }
    // Nothing staged is left beside the stored file (the record of temporaries is the
    // program's own, and empty).
    const QString folder = QFileInfo(stored).absolutePath();
    QStringList hidden = QDir(folder).entryList(QStringList{QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    hidden.removeAll(QFileInfo(QvzStagingRecordPath(folder)).fileName());
    QCOMPARE(QFileInfo(QvzStagingRecordPath(folder)).size(), qint64(0));
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char(' '))));
    QFile::remove(chosen);
}

void TestAppWindow::fileCommandsMakeNoFileCallOnTheWindowThread_data()
{
    QTest::addColumn<QString>("command"); // an action, or "interface" for a change of interface
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("changed"); // the file the command writes or removes
    QTest::addColumn<QByteArray>("content"); // what it holds then ("<missing>": removed)
    const QString open = QStringLiteral("open:開く:スナップショットファイル(*.nms)");
    QTest::newRow("open a snapshot") << "actionOpen" << QStringList{open} << "snapshot.nms" << kSnapshotFile;
    QTest::newRow("open a file the reader refuses")
        << "actionOpen" << QStringList{open, QStringLiteral("box:2:警告:スナップショットファイルが開けませんでした。")}
        << "snapshot.nms" << QByteArray("stored");
    QTest::newRow("import labels") << "actionImport"
                                   << QStringList{"open:ラベル設定ファイルのインポート:ラベル設定ファイル(*.nml)"}
                                   << "label_setting.nml" << kLabelFile;
    QTest::newRow("save the snapshot as") << "actionSaveAs"
                                          << QStringList{"save:名前を付けて保存:スナップショットファイル(*.nms)"}
                                          << "<chosen>" << QByteArray("stored");
    QTest::newRow("export labels") << "actionExport"
                                   << QStringList{"save:ラベル設定ファイルのエクスポート:ラベル設定ファイル(*.nml)"}
                                   << "<chosen>" << kLabelFile;
    QTest::newRow("new snapshot") << "actionNew"
                                  << QStringList{"box:1:Korvane Meshlook:現在のスナップショットを初期化しますか？"}
                                  << "snapshot.nms" << QByteArray("<missing>");
    QTest::newRow("a change of interface")
        << "interface"
        << QStringList{"box:1:Korvane Meshlook:ネットワークインターフェースを変更すると、探索をやり直します。"
                       "ネットワークインターフェースを変更してもよろしいですか？"}
        << "snapshot.nms.bak" << QByteArray("stored");
}

// The snapshot and label commands look at, copy and remove their files on the save
// queue's worker: from the click to the answers shown, the window's thread makes no call
// on a path (a disk or mount that stalls would stall the window), and the files are
// changed all the same.
void TestAppWindow::fileCommandsMakeNoFileCallOnTheWindowThread()
{
    QFETCH(QString, command);
    QFETCH(QStringList, boxes);
    QFETCH(QString, changed);
    QFETCH(QByteArray, content);
    WriteFile(DataPath(QStringLiteral("snapshot.nms")), "stored");
    WriteFile(DataPath(QStringLiteral("label_setting.nml")), kLabelFile);
    const QString chosen = m_home.filePath(QStringLiteral("chosen/file"));
    WriteFile(chosen, command == QLatin1String("actionImport") ? kLabelFile
                      : command == QLatin1String("actionOpen") && !boxes.last().startsWith(QLatin1String("box"))
                          ? kSnapshotFile
                          : QByteArray("not a file of ours\n"));
    if (command == QLatin1String("actionSaveAs") || command == QLatin1String("actionExport"))
        QVERIFY(QFile::remove(chosen));
    auto window = Build();
    SettleFileWork();
    m_dialogs.log.clear();
    m_dialogs.paths = QStringList{chosen};
    m_dialogs.answers = {QMessageBox::Yes};

    CThreadSyscalls trace;
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    if (command == QLatin1String("interface")) {
        window->Form().comboBoxNetworkIF->setCurrentIndex(2);
    } else {
        QAction *action = window->findChild<QAction *>(command);
        QVERIFY(action);
        action->trigger();
    }
    SettleFileWork();
    const QStringList calls = trace.Stop();
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));

    QCOMPARE(m_dialogs.log, boxes);
    QCOMPARE(ReadFile(changed == QLatin1String("<chosen>") ? chosen : DataPath(changed)), content);
    QFile::remove(chosen);
}

// A comment written while File > Open's copy still waits at the save queue's worker is
// neither lost nor undoes the Open: the opened snapshot replaces the one in use, and the
// comment, the user's last word, is applied to it. The file and the store agree.
void TestAppWindow::commentWrittenWhileAnOpenWaitsAppliesToTheOpenedSnapshot()
{
    StModelStack stack;
    auto window = BuildWithStore(stack);
    CSnapshot &store = *stack.snapshot;
    const QByteArray a = QByteArray::fromHex("020000000a02");
    const QString stored = DataPath(QStringLiteral("snapshot.nms"));
    QVERIFY(QDir().mkpath(QFileInfo(stored).absolutePath()));
    window->UpdateComment(a, QStringLiteral("rack 1"));
    SettleFileWork();
    QVERIFY(ReadFile(stored).contains("\"rack 1\""));

    const QString chosen = m_home.filePath(QStringLiteral("opened.nms"));
    WriteFile(chosen, kSnapshotFile + "\n[COMMENT]\n020000000a02 = \"from the file\"\n020000000a09 = \"kept\"\n");
    m_dialogs.log.clear();
    m_dialogs.paths = QStringList{chosen};
    CQvzSaveQueue::SetSaveHook(&HeldCopy::Hook);
    HeldCopy::armed = true;
    window->Form().actionOpen->trigger();
    const bool held = HeldCopy::entered.tryAcquire(1, 30000);
    if (held)
        window->UpdateComment(a, QStringLiteral("typed after Open"));
    HeldCopy::go.release();
    HeldCopy::armed = false;
    SettleFileWork();
    CQvzSaveQueue::SetSaveHook(nullptr);
    QVERIFY(held);

    const QStringList expected{"020000000a01_1=020000000a02", "020000000a02=typed after Open", "020000000a09=kept"};
    QCOMPARE(StoreTexts(store), expected);
    QCOMPARE(RestartTexts(), expected);
    QCOMPARE(m_dialogs.log, QStringList{"open:開く:スナップショットファイル(*.nms)"});
}

void TestAppWindow::snapshotStoreMakesNoFileCallOnTheWindowThread_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("held"); // what the store and the file then hold
    const QStringList stored{"020000000a01_1=020000000a02"};
    QTest::newRow("a comment") << "comment" << (stored + QStringList{"020000000a02=traced"});
    // The network model knows no switch: the snapshot taken has no connections.
    QTest::newRow("the snapshot button") << "button" << QStringList{"020000000a02=rack 1"};
    QTest::newRow("open a snapshot") << "open" << QStringList{"020000000a01_1=020000000a02", "020000000a09=opened"};
}

// The snapshot store's writes and reads of its file after the start (a comment's save,
// the snapshot button's save and the read of what it wrote, the read after File > Open)
// run on the save queue's worker: the window's thread makes no call on a path.
void TestAppWindow::snapshotStoreMakesNoFileCallOnTheWindowThread()
{
    QFETCH(QString, action);
    QFETCH(QStringList, held);
    StModelStack stack;
    auto window = BuildWithStore(stack);
    const QString stored = DataPath(QStringLiteral("snapshot.nms"));
    WriteFile(stored, kSnapshotFile + "\n[COMMENT]\n020000000a02 = \"rack 1\"\n");
    const QString chosen = m_home.filePath(QStringLiteral("opened.nms"));
    WriteFile(chosen, kSnapshotFile + "\n[COMMENT]\n020000000a09 = \"opened\"\n");
    CSnapshot &store = *stack.snapshot;
    QCOMPARE(store.ReadSnapshotFile(), 0u);
    SettleFileWork();
    m_dialogs.log.clear();
    m_dialogs.paths = QStringList{chosen};
    m_dialogs.execResult = QDialog::Accepted;

    CThreadSyscalls trace;
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    if (action == QLatin1String("comment"))
        window->UpdateComment(QByteArray::fromHex("020000000a02"), QStringLiteral("traced"));
    else if (action == QLatin1String("button"))
        QTest::mouseClick(window->Form().pushButtonSnap, Qt::LeftButton);
    else
        window->Form().actionOpen->trigger();
    SettleFileWork();
    // The calls on the store's folder (its file, the save's temporary beside it, the
    // copy kept aside). The window's timers that fire meanwhile on a busy machine (an
    // interface listing, the local zone of a time shown) are not the store's.
    const QStringList calls = trace.Stop().filter(QFileInfo(stored).absolutePath());
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));

    QCOMPARE(StoreTexts(store), held);
    QCOMPARE(RestartTexts(), held);
}

void TestAppWindow::vlanRegistrationSavesOnOk()
{
    auto window = Build();
    // The menu's run: a row added and OK replaces the registered list (the registry,
    // which a window without components lacks, would save the label-setting file).
    m_dialogs.onExec = [](QDialog *dialog) {
        auto *registration = qobject_cast<CQVZVlanIdSetting *>(dialog);
        QVERIFY(registration);
        registration->Form().settingAdd->click();
        registration->Form().settingOK->click();
    };
    window->Form().actionVlanIdSetting->trigger();
    QCOMPARE(m_dialogs.log, QStringList{"dialog:CQVZVlanIdSetting"});
    QCOMPARE(window->VlanList().size(), 2);
    QCOMPARE(window->VlanList().at(1).vlanId, 101);
    QTRY_VERIFY(window->findChildren<CQVZVlanIdSetting *>().isEmpty());

    // Opened as the settings window's editors open it: shown on the window, not run.
    m_dialogs.onExec = {};
    window->ShowVlanIdSetting();
    const QList<CQVZVlanIdSetting *> shown = window->findChildren<CQVZVlanIdSetting *>();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first()->isVisible());
    QVERIFY(!(shown.first()->windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(m_dialogs.log.size(), 1);
    shown.first()->Form().settingCancel->click();
    QTRY_VERIFY(window->findChildren<CQVZVlanIdSetting *>().isEmpty());
    QCOMPARE(window->VlanList().size(), 2);
}

// OK in VLAN registration with more labels than the label file's reader takes: the save
// is refused, a box says why, and the list the user made stays registered.
void TestAppWindow::vlanRegistrationRefusedSaysWhy()
{
    StModelStack stack;
    auto window = Build([&stack](StQvzMonitorOptions &options) { options.registry = stack.registry.get(); });
    // The window's start has read the stored files: the label file at its row bound is
    // read now.
    const QString path = CModelInfo::LabelSettingFilePath();
    WriteFile(path, LabelFileOf(kMaxLabelRows));
    QCOMPARE(stack.registry->ReadLabelSettingFile(), 0u);
    QCOMPARE(stack.registry->GetModelLabelInfoList().size(), kMaxLabelRows);
    // The switch in view takes a row of its own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than its reader takes")));
    stack.registry->ChangeModelName(QByteArray::fromHex("06000000aaaa"), QStringLiteral("One more"));
    // A save of 200,000 rows that is refused takes its time on a loaded machine: the
    // bound shows a save that hangs.
    QVERIFY(SavesDone(kBoundSaveMs));
    QCOMPARE(stack.registry->GetModelLabelInfoList().size(), kMaxLabelRows + 1);
    const QByteArray before = ReadFile(path);

    m_dialogs.onExec = [](QDialog *dialog) {
        auto *registration = qobject_cast<CQVZVlanIdSetting *>(dialog);
        QVERIFY(registration);
        registration->Form().settingAdd->click();
        registration->Form().settingOK->click();
    };
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than its reader takes")));
    window->Form().actionVlanIdSetting->trigger();
    // The box comes once the save queue has run the save (the dialog is gone by then).
    QVERIFY(SavesDone(kBoundSaveMs));
    StQvzSaveResult refused;
    refused.fault = EQvzSaveFault::kTooManyRows;
    refused.path = path;
    refused.size = kMaxLabelRows + 1;
    refused.bound = kMaxLabelRows;
    QCOMPARE(m_dialogs.log.size(), 2);
    QVERIFY2(m_dialogs.log.at(1).startsWith(QStringLiteral("box:2:")), qPrintable(m_dialogs.log.at(1)));
    QVERIFY2(m_dialogs.log.at(1).endsWith(QLatin1Char(':') + refused.userText()), qPrintable(m_dialogs.log.at(1)));
    QVERIFY2(refused.userText().contains(QStringLiteral("200001")), qPrintable(refused.userText()));
    QCOMPARE(window->VlanList().size(), 2);
    QCOMPARE(window->VlanList().at(1).vlanId, 101);
    QCOMPARE(stack.registry->GetModelLabelInfoList().size(), kMaxLabelRows + 1);
    QCOMPARE(ReadFile(path), before);
    window.reset();
}

// OK in VLAN registration hands the label file's save over: the window's thread makes
// no call on its path (a disk or mount that stalls would stall the window), and the
// file is written all the same.
void TestAppWindow::vlanRegistrationOkMakesNoFileCallOnTheWindowThread()
{
    StModelStack stack;
    auto window = Build([&stack](StQvzMonitorOptions &options) { options.registry = stack.registry.get(); });
    const QString path = CModelInfo::LabelSettingFilePath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(SavesDone());
    QFile::remove(path);
    m_dialogs.onExec = [](QDialog *dialog) {
        auto *registration = qobject_cast<CQVZVlanIdSetting *>(dialog);
        QVERIFY(registration);
        registration->Form().settingAdd->click();
        registration->Form().settingOK->click();
    };

    CThreadSyscalls trace;
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    window->Form().actionVlanIdSetting->trigger();
    QCoreApplication::processEvents();
    const QStringList calls = trace.Stop().filter(QStringLiteral("label_setting"));
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));

    QVERIFY(SavesDone());
    QVERIFY(QFile::exists(path));
    QCOMPARE(m_dialogs.log, QStringList{QStringLiteral("dialog:CQVZVlanIdSetting")});
    QCOMPARE(window->VlanList().size(), 2);
    QCOMPARE(window->VlanList().at(1).vlanId, 101);
    window.reset();
}

void TestAppWindow::labelFileReadAndRewriteMakeNoFileCallOnTheWindowThread_data()
{
    QTest::addColumn<QString>("action"); // "import", or "registered list" as the end of a factory reset hands it
    QTest::addColumn<QByteArray>("content"); // the file imported, or the one stored before
    QTest::addColumn<QString>("label"); // the registry's label of 020000000001 then
    QTest::addColumn<bool>("rewritten"); // the stored file rewritten in the current form

    const QByteArray labelsAlone = kLabelFile.left(kLabelFile.indexOf("[VLAN_LIST]"));
    // The registered list goes to the registry's host, which writes nothing itself.
    QTest::newRow("import labels and registered VLANs") << "import" << kLabelFile << "L" << false;
    QTest::newRow("import labels alone") << "import" << labelsAlone << "L" << true;
    QTest::newRow("import a file with a faulty row")
        << "import" << kLabelFile + "020000000002 = unquoted\n" << "L" << false;
    QTest::newRow("the registered list handed over") << "registered list" << labelsAlone << "" << true;
}

// File > Import reads the file it took on the save queue's worker, and the window only
// applies what was read; the rewrite that follows a read without fault, and the save of
// a registered list handed over, go to the queue too. The window's thread makes no call
// on the label file's path, and the labels are there all the same.
void TestAppWindow::labelFileReadAndRewriteMakeNoFileCallOnTheWindowThread()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, content);
    QFETCH(QString, label);
    QFETCH(bool, rewritten);
    StModelStack stack;
    auto window = Build([&stack](StQvzMonitorOptions &options) { options.registry = stack.registry.get(); });
    const QString stored = CModelInfo::LabelSettingFilePath();
    const QString chosen = m_home.filePath(QStringLiteral("chosen/labels.nml"));
    WriteFile(chosen, content);
    if (action != QLatin1String("import"))
        WriteFile(stored, content);
    SettleFileWork();
    m_dialogs.log.clear();
    m_dialogs.paths = QStringList{chosen};

    CThreadSyscalls trace;
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    if (action == QLatin1String("import")) {
        window->Form().actionImport->trigger();
    } else {
        QList<vlanData_t> list{{1, 1, QStringLiteral("default"), 0}, {2, 101, QStringLiteral("VLAN101"), 0}};
        QCOMPARE(window->ReadLabelSettingVlanList(&list), 0);
    }
    SettleFileWork();
    QVERIFY(SavesDone());
    const QStringList calls = trace.Stop().filter(QStringLiteral("label"));
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));

    QCOMPARE(stack.registry->GetModelLabel(QByteArray::fromHex("020000000001")), label);
    const QByteArray now = ReadFile(stored);
    if (rewritten) {
        QVERIFY2(now != content && now.contains("\n[VLAN_LIST]\n"), now.constData());
    } else {
        QCOMPARE(now, content);
    }
    if (action == QLatin1String("import"))
        QCOMPARE(m_dialogs.log, QStringList{"open:ラベル設定ファイルのインポート:ラベル設定ファイル(*.nml)"});
    QFile::remove(chosen);
}

void TestAppWindow::userSavesRefusedSayWhy_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("place"); // what stands at the path chosen, or what the disk does
    QTest::addColumn<int>("fault");
    for (const char *action : {"actionExport", "actionSaveAs"}) {
        QTest::addRow("%s: a full disk", action) << action << "full" << int(EQvzSaveFault::kNoSpace);
        QTest::addRow("%s: a file-size limit", action) << action << "limit" << int(EQvzSaveFault::kSizeLimit);
        QTest::addRow("%s: a read-only folder", action) << action << "read-only" << int(EQvzSaveFault::kReadOnly);
        QTest::addRow("%s: a FIFO", action) << action << "fifo" << int(EQvzSaveFault::kFifo);
        QTest::addRow("%s: a socket", action) << action << "socket" << int(EQvzSaveFault::kSocket);
        QTest::addRow("%s: a device node", action) << action << "device" << int(EQvzSaveFault::kDevice);
        QTest::addRow("%s: a link to a device node", action) << action << "link to a device"
                                                             << int(EQvzSaveFault::kDevice);
        QTest::addRow("%s: a folder", action) << action << "folder" << int(EQvzSaveFault::kFolder);
    }
}

// A save to a file the user chose that does not reach it says why in a box, and what
// stands there stays as it was: no success, no file in a node's place.
void TestAppWindow::userSavesRefusedSayWhy()
{
    QFETCH(QString, action);
    QFETCH(QString, place);
    QFETCH(int, fault);
    if ((place == QLatin1String("read-only") || place.contains(QLatin1String("device"))) && ::geteuid() != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only bind mount and a device node are made by root");
    const bool labels = action == QLatin1String("actionExport");
    WriteFile(DataPath(QStringLiteral("label_setting.nml")), kLabelFile);
    WriteFile(DataPath(QStringLiteral("snapshot.nms")), kSnapshotFile);
    auto window = Build();
    const QString folder = m_home.filePath(QStringLiteral("chosen"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + (labels ? QStringLiteral("/out.nml") : QStringLiteral("/out.nms"));
    const bool node = place != QLatin1String("full") && place != QLatin1String("limit") && place != QLatin1String("read-only");
    if (node)
        QVERIFY(MakeFileKindAt(target, place));
    else
        WriteFile(target, "keep");
    const QString shown = place == QLatin1String("link to a device") ? target + QStringLiteral(".node") : target;
    struct stat before {};
    QCOMPARE(::lstat(QFile::encodeName(shown).constData(), &before), 0);

    m_dialogs.paths = QStringList{target};
    {
        std::unique_ptr<CDiskFull> full;
        std::unique_ptr<CFileSizeLimit> limit;
        std::unique_ptr<CReadOnlyFolder> readOnly;
        if (place == QLatin1String("full"))
            full = std::make_unique<CDiskFull>(0);
        if (place == QLatin1String("limit")) {
            limit = std::make_unique<CFileSizeLimit>(8);
            QVERIFY(limit->IsSet());
        }
        if (place == QLatin1String("read-only")) {
            readOnly = std::make_unique<CReadOnlyFolder>(folder);
            QVERIFY(readOnly->IsSet());
        }
        QAction *command = window->findChild<QAction *>(action);
        QVERIFY(command);
        command->trigger();
        // The copy runs on the worker while the disk is full, limited or read-only.
        SettleFileWork();
    }
    StQvzSaveResult refused;
    refused.fault = EQvzSaveFault(fault);
    refused.path = target;
    QCOMPARE(m_dialogs.log.last(), QStringLiteral("box:2:警告:%1").arg(refused.userText()));
    struct stat after {};
    QCOMPARE(::lstat(QFile::encodeName(shown).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    if (!node)
        QCOMPARE(ReadFile(target), QByteArray("keep"));
    QDir(folder).removeRecursively();
}

void TestAppWindow::monitoringDialogAppliesOnlyOnAccept()
{
    auto window = Build();
    m_dialogs.onExec = [](QDialog *dialog) {
        auto *settings = qobject_cast<BaseSettingDialog *>(dialog);
        StMonitoringSettings v = settings->Values();
        v.MoniTimeIntSlave = 9;
        v.MoniTimeStopPoe = 30;
        v.WholeMapPrintSize = 1;
        settings->SetValues(v);
    };
    window->Form().actionBasicSetting->trigger();
    QCOMPARE(window->GetMonitoringTimeIntervalSlave(), 3);
    m_dialogs.execResult = QDialog::Accepted;
    window->Form().actionBasicSetting->trigger();
    QCOMPARE(window->GetMonitoringTimeIntervalSlave(), 9);
    QCOMPARE(window->GetMonitoringTimeStopPoe(), 30);
    QCOMPARE(window->MonitoringSettings().WholeMapPrintSize, 1);
}

void TestAppWindow::snapshotFromTheCommandLine_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("extraArguments");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("one readable file replaces the stored snapshot") << "given.nms" << 0 << kSnapshotFile
                                                                    << QStringList();
    QTest::newRow("a missing file keeps it and says so")
        << "missing.nms" << 0 << QByteArray("stored")
        << QStringList{"box:3:エラー:指定されたスナップショットファイルからの起動に失敗しました。"};
    QTest::newRow("a file that is no snapshot keeps it and says so")
        << "junk.nms" << 0 << QByteArray("stored")
        << QStringList{"box:3:エラー:指定されたスナップショットファイルからの起動に失敗しました。"};
    QTest::newRow("two arguments are ignored") << "given.nms" << 1 << QByteArray("stored") << QStringList();
}

void TestAppWindow::snapshotFromTheCommandLine()
{
    QFETCH(QString, argument);
    QFETCH(int, extraArguments);
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, boxes);
    WriteFile(DataPath(QStringLiteral("snapshot.nms")), "stored");
    WriteFile(m_home.filePath(QStringLiteral("given.nms")), kSnapshotFile);
    WriteFile(m_home.filePath(QStringLiteral("junk.nms")), "given, but no snapshot\n");
    QStringList arguments{QStringLiteral("Meshlook"), m_home.filePath(argument)};
    for (int i = 0; i < extraArguments; ++i)
        arguments.append(QStringLiteral("extra"));
    auto window = Build([arguments](StQvzMonitorOptions &o) { o.arguments = arguments; });
    QCOMPARE(ReadFile(DataPath(QStringLiteral("snapshot.nms"))), stored);
    QCOMPARE(m_dialogs.log, boxes);
}

void TestAppWindow::savedInterfaceChosen_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<int>("index");
    QTest::newRow("saved interface listed") << kMacB << 1;
    QTest::newRow("first start") << QByteArray() << 0;
    QTest::newRow("saved interface gone") << QByteArray::fromHex("02000000ffff") << 0;
}

void TestAppWindow::savedInterfaceChosen()
{
    QFETCH(QByteArray, saved);
    QFETCH(int, index);
    if (!saved.isEmpty())
        QSettings(QStringLiteral("Korvane"), QStringLiteral("Meshlook")).setValue(QStringLiteral("NetworkIF"), saved);
    auto window = Build();
    QSignalSpy changes(window->Form().comboBoxNetworkIF, SIGNAL(currentIndexChanged(int)));
    QCOMPARE(window->Form().comboBoxNetworkIF->count(), 3);
    QCOMPARE(window->Form().comboBoxNetworkIF->currentIndex(), index);
    QCOMPARE(window->SelectedIndex(), index);
    QCOMPARE(window->NetworkIFCount(), 3);
    QCOMPARE(window->GetSelectIFMacAddr(), QByteArray(reinterpret_cast<const char *>(m_devices.at(index).mac), 6));
    QCOMPARE(window->GetDeviceNameSelectNetworkIF(), m_devices.at(index).name);
    quint8 mac[6] = {};
    QCOMPARE(window->GetMACAddressSelectNetworkIF(mac), 0);
    QVERIFY(m_dialogs.log.isEmpty());
    QCOMPARE(changes.count(), 0);
}

void TestAppWindow::userChangesInterface()
{
    auto window = Build();
    Ui::QVZmonitorClass &ui = window->Form();
    const QString stored = DataPath(QStringLiteral("snapshot.nms"));
    WriteFile(stored, "the old network");

    m_dialogs.answers = {QMessageBox::No};
    ui.comboBoxNetworkIF->setCurrentIndex(2);
    SettleFileWork();
    QCOMPARE(m_dialogs.log.size(), 1);
    QVERIFY(m_dialogs.log.first().contains(QStringLiteral("ネットワークインターフェースを変更してもよろしいですか？")));
    QCOMPARE(ui.comboBoxNetworkIF->currentIndex(), 0);
    QCOMPARE(window->GetSelectIFMacAddr(), kMacA);
    QVERIFY(QFile::exists(stored));

    // Choosing the entry in use asks nothing.
    m_dialogs.log.clear();
    ui.comboBoxNetworkIF->setCurrentIndex(0);
    QVERIFY(m_dialogs.log.isEmpty());

    m_dialogs.answers = {QMessageBox::Yes};
    ui.comboBoxNetworkIF->setCurrentIndex(2);
    QCOMPARE(window->SelectedIndex(), 2);
    QCOMPARE(window->GetSelectIFMacAddr(), kMacC);
    QCOMPARE(window->GetDeviceNameSelectNetworkIF(), QStringLiteral("capC"));
    SettleFileWork();
    QVERIFY(!QFile::exists(stored));
    QCOMPARE(ReadFile(stored + QStringLiteral(".bak")), QByteArray("the old network"));
}

void TestAppWindow::configurationRefresh()
{
    auto window = Build();
    Ui::QVZmonitorClass &ui = window->Form();
    m_dialogs.answers = {QMessageBox::Yes};
    ui.comboBoxNetworkIF->setCurrentIndex(1);
    QCOMPARE(window->GetSelectIFMacAddr(), kMacB);

    // The interface in use moves: it is found again without a question.
    {
        QMutexLocker lock(&m_listsLock);
        m_devices = {m_devices.at(1), m_devices.at(0)};
    }
    m_dialogs.log.clear();
    Refresh(*window);
    QCOMPARE(ui.comboBoxNetworkIF->currentIndex(), 0);
    QCOMPARE(window->GetSelectIFMacAddr(), kMacB);

    // It disappears: the first one that is up takes its place.
    {
        QMutexLocker lock(&m_listsLock);
        m_devices = {Dev(QStringLiteral("capA"), kMacA), Dev(QStringLiteral("capC"), kMacC)};
        m_system[0].flags = QNetworkInterface::CanMulticast;
    }
    Refresh(*window);
    QCOMPARE(ui.comboBoxNetworkIF->currentIndex(), 1);
    QCOMPARE(window->GetSelectIFMacAddr(), kMacC);
    QVERIFY(m_dialogs.log.isEmpty());

    // None left: one warning, the controls off, nothing selected.
    {
        QMutexLocker lock(&m_listsLock);
        m_devices.clear();
    }
    Refresh(*window);
    QCOMPARE(m_dialogs.log, QStringList{"box:2:警告:PCにネットワークインターフェースがありません。"});
    for (QObject *control : QList<QObject *>{ui.comboBoxNetworkIF, ui.actionNew, ui.actionOpen, ui.pushButtonSnap,
                                             ui.pushButtonRefresh})
        QVERIFY2(!control->property("enabled").toBool(), qPrintable(control->objectName()));
    QCOMPARE(window->SelectedIndex(), -1);
    QVERIFY(window->GetSelectIFMacAddr().isEmpty());
    quint8 mac[6] = {1, 2, 3, 4, 5, 6};
    QCOMPARE(window->GetMACAddressSelectNetworkIF(mac), int(QVZ_ERR_NOTEXIST));
    QCOMPARE(mac[0], quint8(1));
    // Neither the one standing in (C) nor none is a choice: the interface the user chose
    // stays saved (by the save queue's worker), also through the settings the window
    // writes as it closes.
    QTRY_COMPARE_WITH_TIMEOUT(
        QSettings(QStringLiteral("Korvane"), QStringLiteral("Meshlook")).value(QStringLiteral("NetworkIF")).toByteArray(),
        kMacB, 30000);
    {
        // The window writes its settings and waits for them only at its end.
        const CQvzProgramEnd end;
        window->writeSettings();
    }
    QCOMPARE(QSettings(QStringLiteral("Korvane"), QStringLiteral("Meshlook")).value(QStringLiteral("NetworkIF")).toByteArray(),
             kMacB);
}

void TestAppWindow::activationMessageActivates()
{
    auto window = Build();
    const QString path = QvzLocalSocketPath(QStringLiteral("Qvz-Monitor_MultiStart"));
    // A client that sends nothing blocks nobody.
    QLocalSocket silent;
    silent.connectToServer(path);
    QVERIFY(silent.waitForConnected(30000));
    QLocalSocket client;
    client.connectToServer(path);
    QVERIFY(client.waitForConnected(30000));
    // The block arrives in two parts.
    const QByteArray block = QvzActivationMessage();
    client.write(block.left(10));
    client.flush();
    QTest::qWait(50);
    QCOMPARE(window->ActivationCount(), 0);
    client.write(block.mid(10));
    client.flush();
    QTRY_COMPARE_WITH_TIMEOUT(window->ActivationCount(), 1, 30000);
}

// A connection that never sends its message is dropped after the read limit of the
// timing table: 30 s in real time, scaled down with the rest of the table in tests.
void TestAppWindow::silentActivationConnectionIsDropped()
{
    const int scale = QvzTiming::ScalePercent();
    QvzTiming::SetScalePercent(1);
    auto window = Build();
    QvzTiming::SetScalePercent(scale);
    QLocalSocket silent;
    silent.connectToServer(QvzLocalSocketPath(QStringLiteral("Qvz-Monitor_MultiStart")));
    QVERIFY(silent.waitForConnected(30000));
    silent.write("\0\0", 2);
    silent.flush();
    QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState, 20000);
    QCOMPARE(window->ActivationCount(), 0);
}

void TestAppWindow::searchFieldsAndAgentTable()
{
    auto window = Build();
    Ui::QVZmonitorClass &ui = window->Form();
    QSignalSpy finished(ui.lineEdit_Search, &QLineEdit::returnPressed);
    ui.lineEdit_Search->setText(QStringLiteral("jxq"));
    QTest::keyClick(ui.lineEdit_Search, Qt::Key_Return);
    QCOMPARE(finished.count(), 0);
    QSignalSpy doubleClicked(ui.tableWidget_Slaves, &QTableWidget::cellDoubleClicked);
    QTest::keyClick(ui.tableWidget_Slaves, Qt::Key_F2);
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(doubleClicked.first(), (QVariantList{-1, -1}));
}

void TestAppWindow::adjustScreenWithoutSavedGeometry()
{
    auto window = Build();
    window->AdjustScreen();
    const int dw = window->frameGeometry().width() - window->geometry().width();
    const int dh = window->frameGeometry().height() - window->geometry().height();
    QCOMPARE(window->minimumSize(), QSize(1350 - dw, 700 - dh));
    QCOMPARE(window->geometry(), QRect(dw / 2, dh - dw / 2, 1350 - dw, 700 - dh));
}

// A screen of 1600 x 1000 beside the offscreen one: Qt's own restore looks at the real
// screen, the window fits itself into the one it is told of.
namespace {
enum { kFirstPlace, kFillsTheScreen, kAgainstTheFarEdges, kAsSaved };
}

void TestAppWindow::adjustScreenKeepsTheWindowInside_data()
{
    QTest::addColumn<QRect>("saved");      // the window's geometry when it was saved; null: none
    QTest::addColumn<int>("savedOnWidth"); // the width of the screen it was saved on; 0: this one
    QTest::addColumn<int>("comesUp");

    QTest::newRow("nothing saved: the first place") << QRect() << 0 << int(kFirstPlace);
    QTest::newRow("saved on a wider screen: refused, the first place")
        << QRect(100, 50, 2020, 1000) << 2560 << int(kFirstPlace);
    QTest::newRow("saved on a narrower screen: refused, the first place")
        << QRect(0, 0, 1400, 800) << 400 << int(kFirstPlace);
    QTest::newRow("larger than the screen: made smaller") << QRect(0, 0, 2020, 1100) << 0 << int(kFillsTheScreen);
    QTest::newRow("over the right and bottom edges: moved in")
        << QRect(300, 300, 1400, 800) << 0 << int(kAgainstTheFarEdges);
    QTest::newRow("inside: as saved") << QRect(100, 100, 1400, 800) << 0 << int(kAsSaved);
}

void TestAppWindow::adjustScreenKeepsTheWindowInside()
{
    QFETCH(QRect, saved);
    QFETCH(int, savedOnWidth);
    QFETCH(int, comesUp);

    if (!saved.isNull()) {
        QWidget before;
        before.setGeometry(saved);
        QByteArray geometry = before.saveGeometry();
        if (savedOnWidth) {
            // The saved screen width: after the magic and version (8 bytes), two
            // rectangles (32), the screen number (4) and two state bytes.
            QDataStream in(geometry.mid(46, 4));
            qint32 width = 0;
            in >> width;
            QCOMPARE(width, qint32(QGuiApplication::primaryScreen()->geometry().width()));
            QByteArray patched;
            QDataStream out(&patched, QIODevice::WriteOnly);
            out << qint32(savedOnWidth);
            geometry.replace(46, 4, patched);
        }
        QSettings(QStringLiteral("Korvane"), QStringLiteral("Meshlook")).setValue(QStringLiteral("geometry"), geometry);
    }
    const QRect screen(0, 0, 1600, 1000);
    auto window = Build([&screen](StQvzMonitorOptions &options) {
        options.availableScreen = [screen](const QRect &) { return screen; };
    });
    window->show();
    window->AdjustScreen();
    const QRect frame = window->frameGeometry();
    const QString shown = QStringLiteral("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    QVERIFY2(screen.contains(frame), qPrintable(shown));
    const int dw = frame.width() - window->geometry().width();
    const int dh = frame.height() - window->geometry().height();
    switch (comesUp) {
    case kFirstPlace:
        QCOMPARE(window->geometry(), QRect(dw / 2, dh - dw / 2, 1350 - dw, 700 - dh));
        break;
    case kFillsTheScreen:
        QCOMPARE(frame, screen);
        break;
    case kAgainstTheFarEdges:
        QCOMPARE(window->size(), saved.size());
        QCOMPARE(frame.bottomRight(), screen.bottomRight());
        break;
    default:
        QCOMPARE(window->geometry(), saved);
    }
}

void TestAppWindow::settingsKeptAtExit()
{
    {
        auto window = Build();
        m_dialogs.answers = {QMessageBox::Yes};
        window->Form().comboBoxNetworkIF->setCurrentIndex(2);
    }
    QSettings store(QStringLiteral("Korvane"), QStringLiteral("Meshlook"));
    QVERIFY(store.fileName().endsWith(QStringLiteral("Korvane/Meshlook.conf")));
    QCOMPARE(store.value(QStringLiteral("NetworkIF")).toByteArray(), kMacC);
    QCOMPARE(store.value(QStringLiteral("BasicConfigInfo/MoniTimeIntSlave")).toInt(), 3);
    QCOMPARE(store.value(QStringLiteral("ListDisplaySetting/Commnet")).toBool(), true);
    QVERIFY(!store.value(QStringLiteral("geometry")).toByteArray().isEmpty());
    // The next start finds the same interface.
    auto again = Build();
    QCOMPARE(again->SelectedIndex(), 2);
}

// What the settings file holds on disk now: a copy read by a store of its own, as a
// program started after a kill would read it (stores of one process share unsaved values).
static QVariant StoredOnDisk(const QString &key)
{
    const QString file = QSettings(QStringLiteral("Korvane"), QStringLiteral("Meshlook")).fileName();
    const QString copy = file + QStringLiteral(".copy.conf");
    QFile::remove(copy);
    if (!QFile::copy(file, copy))
        return QVariant();
    const QVariant value = QSettings(copy, QSettings::IniFormat).value(key);
    QFile::remove(copy);
    return value;
}

// The interface chosen is unplugged and another stands in for it: the one kept, on
// disk at once and at the end, is still the one chosen, and the next start takes it.
void TestAppWindow::standInIsNotTheInterfaceKept()
{
    QSettings(QStringLiteral("Korvane"), QStringLiteral("Meshlook")).setValue(QStringLiteral("NetworkIF"), kMacB);
    const QList<StAllDevs> all = m_devices;
    const QList<StSystemInterface> system = m_system;
    {
        auto window = Build();
        QCOMPARE(window->GetSelectIFMacAddr(), kMacB);
        {
            QMutexLocker lock(&m_listsLock);
            m_devices = {all.at(0), all.at(2)};
            m_system = {system.at(0), system.at(2)};
        }
        Refresh(*window);
        QCOMPARE(window->GetSelectIFMacAddr(), kMacA);
        QCOMPARE(StoredOnDisk(QStringLiteral("NetworkIF")).toByteArray(), kMacB);
        {
            // The window writes its settings and waits for them only at its end.
            const CQvzProgramEnd end;
            window->writeSettings();
        }
        QCOMPARE(StoredOnDisk(QStringLiteral("NetworkIF")).toByteArray(), kMacB);
    }
    QCOMPARE(StoredOnDisk(QStringLiteral("NetworkIF")).toByteArray(), kMacB);
    {
        QMutexLocker lock(&m_listsLock);
        m_devices = all;
        m_system = system;
    }
    auto again = Build();
    QCOMPARE(again->GetSelectIFMacAddr(), kMacB);
    QVERIFY(m_dialogs.log.isEmpty());
}

// A setting is on disk as soon as it changes, not only when the window ends: a killed
// or crashed program keeps it.
void TestAppWindow::settingsWrittenWhenTheyChange_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("interface chosen") << 0 << "NetworkIF" << QVariant(kMacC);
    QTest::newRow("monitoring settings accepted") << 1 << "BasicConfigInfo/MoniTimeIntSlave" << QVariant(9);
    QTest::newRow("splitter moved") << 2 << "splitter1" << QVariant(400);
    QTest::newRow("window resized") << 3 << "geometry" << QVariant();
}

void TestAppWindow::settingsWrittenWhenTheyChange()
{
    QFETCH(int, change);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    auto window = Build();
    window->resize(1400, 760);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    Ui::QVZmonitorClass &ui = window->Form();
    switch (change) {
    case 0:
        m_dialogs.answers = {QMessageBox::Yes};
        ui.comboBoxNetworkIF->setCurrentIndex(2);
        break;
    case 1:
        m_dialogs.execResult = QDialog::Accepted;
        m_dialogs.onExec = [](QDialog *dialog) {
            auto *settings = qobject_cast<BaseSettingDialog *>(dialog);
            StMonitoringSettings v = settings->Values();
            v.MoniTimeIntSlave = 9;
            settings->SetValues(v);
        };
        ui.actionBasicSetting->trigger();
        break;
    case 2: {
        // As a drag of the handle ends: new sizes, then the splitter's report.
        const QList<int> sizes = ui.splitter->sizes();
        ui.splitter->setSizes({400, sizes.value(0) + sizes.value(1) - 400});
        emit ui.splitter->splitterMoved(ui.splitter->sizes().value(0), 1);
        expected = ui.splitter->sizes().value(0);
        break;
    }
    default:
        window->resize(1500, 820);
        expected = window->saveGeometry();
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(StoredOnDisk(key), expected, 30000);
}

// The debug lines this test catches, with their category.
static QStringList g_debugLines;
static void CatchDebugLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        g_debugLines.append(QStringLiteral("%1: %2").arg(QLatin1String(context.category), message));
}

// Key presses and the window's step-by-step tracing (in Japanese) stay off the
// console unless the "meshlook.debug" category is switched on.
void TestAppWindow::tracingOnlyWithTheDebugCategory_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("off by default") << false;
    QTest::newRow("on with the category") << true;
}

void TestAppWindow::tracingOnlyWithTheDebugCategory()
{
    QFETCH(bool, on);
    auto window = Build();
    if (on)
        QLoggingCategory::setFilterRules(QStringLiteral("meshlook.debug.debug=true"));
    g_debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CatchDebugLines);
    QTest::keyClick(window.get(), Qt::Key_A);
    // The interface in use chosen again.
    emit window->Form().comboBoxNetworkIF->activated(window->Form().comboBoxNetworkIF->currentIndex());
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    if (!on) {
        QVERIFY2(g_debugLines.isEmpty(), qPrintable(g_debugLines.join(QLatin1Char('\n'))));
        return;
    }
    QCOMPARE(g_debugLines.filter(QStringLiteral("meshlook.debug: ")).size(), g_debugLines.size());
    QCOMPARE(g_debugLines.filter(QStringLiteral(" 0x41")).size(), 1);
    QCOMPARE(g_debugLines.filter(QStringLiteral("前回と同じであれば何もしない")).size(), 1);
}

// The close waits for the components by passes of 100 ms up to its limit, sends the
// release once and ends the program: the application is told to quit, and any other
// window still open (the whole map, a settings window) is closed first, since a
// window left open would keep the process running with nothing of it on screen.
void TestAppWindow::shutdownWaitsForComponents_data()
{
    QTest::addColumn<unsigned>("mask");
    QTest::addColumn<bool>("otherWindow");
    QTest::addColumn<int>("minimumMs");
    QTest::addColumn<int>("minimumPasses");
    QTest::addColumn<int>("maximumPasses");
    QTest::newRow("all ended at the first query") << 0x1111u << false << 0 << 1 << 1;
    QTest::newRow("all ended, another window open") << 0x1111u << true << 0 << 1 << 1;
    // The network model never ends: 3 s and one more pass at most. A loaded machine
    // makes the sleeps longer and the passes fewer, never more.
    QTest::newRow("a component that never ends") << 0x1011u << false << 3000 << 2 << 32;
    QTest::newRow("a component that never ends, another window open") << 0x1011u << true << 3000 << 2 << 32;
}

void TestAppWindow::shutdownWaitsForComponents()
{
    QFETCH(unsigned, mask);
    QFETCH(bool, otherWindow);
    QFETCH(int, minimumMs);
    QFETCH(int, minimumPasses);
    QFETCH(int, maximumPasses);
    int passes = 0;
    auto window = Build([mask, &passes](StQvzMonitorOptions &o) {
        o.endMaskQuery = [mask, &passes] {
            ++passes;
            return mask;
        };
    });
    window->show();
    // A top-level window without parent, as the whole map opens.
    QPointer<QWidget> map = new QWidget;
    map->setAttribute(Qt::WA_DeleteOnClose);
    if (otherWindow)
        map->show();
    QSignalSpy quit(window.get(), &QVZmonitor::quit);
    QElapsedTimer timer;
    timer.start();
    const CQvzEndsWithClosing end(window.get());
    QVERIFY(window->close());
    const qint64 took = timer.elapsed();
    QVERIFY2(took >= minimumMs, qPrintable(QString::number(took)));
    QVERIFY2(passes >= minimumPasses && passes <= maximumPasses, qPrintable(QString::number(passes)));
    QCOMPARE(quit.count(), 1);
    QCOMPARE(window->ReleaseSentCount(), 1);
    QVERIFY(!window->isVisible());
    if (otherWindow) {
        QVERIFY(!map || !map->isVisible());
        QTRY_VERIFY(!map);
    }
    delete map;
}

void TestAppWindow::screenshot()
{
    auto window = Build();
    window->resize(1600, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/tst_app_window_map.png");
    QVERIFY(window->grab().save(path));
    QTest::mouseClick(window->Form().pushButton_Slaves, Qt::LeftButton);
    QVERIFY(window->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/tst_app_window_list.png")));
    qInfo("screenshots: %s", qPrintable(path));
}

QTEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
