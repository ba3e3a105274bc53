// The main window's construction, accessors, window events and shutdown.

#include "QVZmonitor.h"

#include "QvzSingleApplication.h"
#include "WindowSettingFiles.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "resources/MeshlookResources.h"
#include "common/QvzConvert.h"
#include "common/QvzFolders.h"
#include "common/QvzFileLimits.h"
#include "common/QvzLog.h"
#include "common/QvzSavedFiles.h"
#include "common/QvzTiming.h"
#include "common/QvzWindowWait.h"
#include "common/QvzWorkerPool.h"
#include "views/CMessageArea.h"
#include "network/CSnapshot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QScopeGuard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>

namespace {

QString TrMain(const char *text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

// Where a debug line of the window comes from: "<function>:L<line>:".
#define QVZ_WHERE QStringLiteral("%1:L%2:").arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__)

// An entry of the timing table, read each time it is used (so a scale a test sets
// applies) in the integer type the call takes.
struct StTimingMs {
    QvzTiming::Id id;
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
    operator T() const { return static_cast<T>(QvzTiming::Ms(id)); }
};
// The wait of the shutdown between two passes of queries, and its limit.
constexpr StTimingMs kEndPollMs{QvzTiming::WindowEndPoll};
constexpr StTimingMs kEndLimitMs{QvzTiming::WindowEndLimit};
// A connection on the window's socket that sends nothing is dropped after this long.
constexpr StTimingMs kActivationReadMs{QvzTiming::ActivationReadLimit};
// A worker thread asked to stop at the end gets this long.
constexpr StTimingMs kThreadStopWaitMs{QvzTiming::ThreadStopWait};

constexpr unsigned kEndAll = CQvzMonitorCore::kEndAll;

const char kStackButtonStyle[] =
    "QPushButton{background-color: rgb(76, 76, 76);color: rgb(240, 240, 240);}QPushButton:hover{background-color: "
    "rgba(255, 255, 255, 20);border-top: 1.5px solid rgba(255, 255, 255, 20);border-bottom: 2px solid "
    "rgb(0,0,0);border-right: 2px solid rgb(0,0,0);border-left: 1.5px solid rgba(255, 255, 255, 20);}";

} // namespace

// ---- Construction ----

QVZmonitor::QVZmonitor(QWidget *parent)
    : QMainWindow(parent), m_keepAlivePane(new CKeepAlivePane(ui, *this, this)),
      PingThreadInfoList(m_keepAlivePane->PingThreadInfoList())
{
    Construct(StQvzMonitorOptions());
}

QVZmonitor::QVZmonitor(const StQvzMonitorOptions &options, QWidget *parent)
    : QMainWindow(parent), m_keepAlivePane(new CKeepAlivePane(ui, *this, this)),
      PingThreadInfoList(m_keepAlivePane->PingThreadInfoList())
{
    Construct(options);
}

void QVZmonitor::Construct(const StQvzMonitorOptions &options)
{
    m_options = options;
    m_dialogs = options.dialogs;
    if (!m_dialogs) {
        m_ownDialogs.reset(new CQvzUserDialogs);
        m_dialogs = m_ownDialogs.get();
    }
    // Code below the window raises its boxes through the same service.
    SetQvzUserDialogs(m_dialogs);
    const bool start = options.startComponents;

    // The core and its facade, whose seams reach the components once they exist.
    StQvzCoreOptions coreOptions;
    coreOptions.startFacade = start;
    coreOptions.endMaskQuery = options.endMaskQuery;
    m_core.reset(new CQvzMonitorCore(*this, *this, *this, coreOptions));
    m_networkController = m_core->Facade();

    InitMeshlookResources();
    ui.setupUi(this);
    m_windowSettings = new CWindowSettings(ui, *this, *this, this);
    readSettings();
    LoadDanteLibrary();
    m_pSlaveSettingDisplay = new CJXQ4700SettingDisplay(*this);
    m_pSlaveSettingDisplay->setEditorLauncher(&m_settingEditorLauncher);
    // Before any component: the transfer threads forward their progress through it.
    m_batchLaunch = new CBatchLaunch(*this, this);
    CAddDeviceInfoManager::getInstance();

    // The activation block of later starts brings the window forward.
    m_activation = new QvzActivationListener(kActivationReadMs, this);
    connect(m_activation, &QvzActivationListener::activated, this, [this] { activateWindow(); });

    ui.horizontalLayoutStackID->setSpacing(20);
    ui.label_2->setMinimumSize(100, 25);
    ui.label_IpAddr->setMinimumSize(120, 25);
    ui.tableWidgetMessage->setFont(QFont(QStringLiteral("Meiryo"), 12));
    ui.comboBoxNetworkIF->setFont(QFont(QStringLiteral("Arial"), 15));
    ui.comboBoxReferenceNode->setFont(QFont(QStringLiteral("Arial"), 15));
    ui.pushButton_Search->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    ui.pushButton_Search_FwUp->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    ui.pushButton_Search_Config->setAttribute(Qt::WA_LayoutUsesWidgetRect);

    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Meshlook"));

    // Injected components belong to the test that made them: the core starts and ends
    // them, and never destroys them.
    if (start)
        m_core->BuildComponents();
    else
        m_core->UseComponents({options.registry, options.network, options.snapshot, options.keepAlive});
    m_pModelInfo = m_core->Registry();
    m_pNetworkManager = m_core->Network();
    m_pSnapshot = m_core->Snapshot();
    m_pKeepAliveStateManager = m_core->KeepAlive();

    m_commands = new CWindowCommands(ui, *this, this);
    connect(ui.actionNew, &QAction::triggered, this, &QVZmonitor::NewClicked);
    connect(ui.actionOpen, &QAction::triggered, this, &QVZmonitor::OpenClicked);
    connect(ui.actionSaveAs, &QAction::triggered, this, &QVZmonitor::SaveAsClicked);
    connect(ui.actionExit, &QAction::triggered, this, &QWidget::close);
    ui.menu_Set->removeAction(ui.actionSetIPAddress);
    m_networkPreferencesProcess = new QProcess(this);
    connect(ui.actionImport, &QAction::triggered, this, &QVZmonitor::ImportClicked);
    connect(ui.actionExport, &QAction::triggered, this, &QVZmonitor::ExportClicked);
    connect(ui.actionBasicSetting, &QAction::triggered, this, &QVZmonitor::basicSettingClicked);
    connect(ui.actionVlanIdSetting, &QAction::triggered, this, &QVZmonitor::clickVlanIdSetting);
    connect(ui.actionAbout, &QAction::triggered, this, &QVZmonitor::aboutMenuClicked);
    connect(ui.actionUserGuide, &QAction::triggered, this, &QVZmonitor::UserGuideMenuClicked);
    connect(ui.actionLegal, &QAction::triggered, this, &QVZmonitor::LegalMenuClicked);

    // tableWidget's currentCellChanged, treeWidget's currentItemChanged, the agent
    // tables' currentCellChanged and pushButtonClear's pressed and released reach
    // their on_… slots through the form's connection by name already: a second
    // connection here would run each of them twice.
    m_listPane = new CDeviceListPane(ui, *this, this);
    ui.tableWidget->installEventFilter(this);
    ui.horizontalLayout_10->setSpacing(12);

    m_dantePane = new CDantePane(ui, *this, this);
    m_dantePane->InitControllerProcess();

    // A window under test that was handed a network model shows its events as well.
    if (m_pNetworkManager)
        ReplaceMessageFrame();
    ui.frameMessage->hide();
    if (m_messageArea)
        m_messageArea->InitMessageArea();

    ui.frameDeviceDetail->setStyleSheet(
        QStringLiteral(".QFrame{background-color:rgb(40, 40, 40); border-radius:4px; color:white;}"));
    ui.pushButtonBaseSetting->hide();
    ui.pushButtonWebSetting->hide();
    ui.pushButtonDANTEController->hide();
    m_detailPane = new CDetailPane(ui, *this, this);
    m_panelPane = new CFrontPanelPane(ui, *this, this);
    InitTab();
    InitWidgetDANTE();
    connect(ui.pushButtonDeviceDetailHide, &QPushButton::clicked, this, &QVZmonitor::DeviceDetailHideButtonClicked);
    const QString paneStyle = QStringLiteral(".QFrame{background-color:rgb(40, 40, 40); border-radius:4px;}");
    ui.frameTree->setStyleSheet(paneStyle);
    m_treePane = new CNetworkTreePane(ui, *this, this);
    InitTree();
    ui.frameConnectDevice->setStyleSheet(paneStyle);
    ui.frameConnectDevice_2->setStyleSheet(QStringLiteral(".QFrame{background-color:rgb(76, 76, 76); border-radius:0px}"));
    InitList();
    m_agentPane = new CAgentListPane(ui, *this, this);
    InitList_Slaves();
    InitList_Slaves_FwUp();
    InitList_Slaves_Config();

    ConnectViewNotices();
    connect(this, &QVZmonitor::NotifyConnectDeviceDetailInfoGetComplete, this,
            &QVZmonitor::completeConnectDeviceDetailInfoGet);
    connect(this, &QVZmonitor::NotifySnapshotFileSaveComplete, this, &QVZmonitor::completeSnapshotFileSave);
    connect(this, &QVZmonitor::NotifyIpAddrTebleUpdate, this, &QVZmonitor::updateIpAddrDisp);
    connect(this, &QVZmonitor::RequestConfirmExecutionThreadInfChange, this,
            &QVZmonitor::requestConfirmExecutionThreadInfChange);
    connect(this, &QVZmonitor::UpdateSlaveListData, this, &QVZmonitor::UpdateSlaveList);
    connect(this, &QVZmonitor::NotifyIpAddrSettingChange, this, &QVZmonitor::changedSlaveIPAddress);
    connect(this, &QVZmonitor::NotifyInformationDeviceSelectTree, this, &QVZmonitor::updateImageDevice);

    ui.pushButtonClear->installEventFilter(this);
    connect(ui.pushButtonWholemap, &QPushButton::clicked, this, &QVZmonitor::on_WholeMapButton);
    connect(this, &QVZmonitor::UpdateFuncStatus, this, &QVZmonitor::UpdateSelectedSlaveInfo);

    if (!m_danteEnabled)
        ui.pushButtonDANTE->hide();
    connect(ui.pushButtonTest, &QPushButton::clicked, this, &QVZmonitor::testButtonClicked);
    connect(ui.pushButtonBook, &QPushButton::clicked, this, &QVZmonitor::testButtonClickedBook);
    connect(ui.pushButtonMouth, &QPushButton::clicked, this, &QVZmonitor::testButtonClickedMouth);
    ui.pushButtonTest->hide();
    ui.pushButtonBook->hide();
    ui.pushButtonMouth->hide();

    for (QPushButton *button : {ui.pushButtonStack1, ui.pushButtonStack2, ui.pushButtonStack3, ui.pushButtonStack4})
        button->setStyleSheet(QLatin1String(kStackButtonStyle));
    connect(ui.pushButtonStack1, &QPushButton::clicked, this, &QVZmonitor::on_PushStack1Button);
    connect(ui.pushButtonStack2, &QPushButton::clicked, this, &QVZmonitor::on_PushStack2Button);
    connect(ui.pushButtonStack3, &QPushButton::clicked, this, &QVZmonitor::on_PushStack3Button);
    connect(ui.pushButtonStack4, &QPushButton::clicked, this, &QVZmonitor::on_PushStack4Button);

    // The data folder, and a snapshot file named on the command line.
    const QString dataFolder = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA);
    if (!QDir(dataFolder).exists()) {
        qCDebug(lcDebug).noquote() << QVZ_WHERE << "アプリケーションデータフォルダなし";
        if (!QDir().mkpath(dataFolder))
            CriticalBox(TrMain(QT_TRANSLATE_NOOP("QMainWindow", "データフォルダを作成できませんでした。")));
    }
    QvzRemoveSaveLeftovers(dataFolder);
    const QStringList arguments = options.useArguments ? options.arguments : QCoreApplication::arguments();
    if (arguments.size() == 2) {
        qCDebug(lcDebug).noquote() << QVZ_WHERE << "スナップショットファイルから起動した";
        if (QDir(dataFolder).exists()) {
            if (CopySnapshotfile(arguments.at(1), DataFilePath(QStringLiteral("snapshot.nms"))) != 0)
                CriticalBox(TrMain(
                    QT_TRANSLATE_NOOP("QMainWindow", "指定されたスナップショットファイルからの起動に失敗しました。")));
        } else {
            qCDebug(lcDebug).noquote() << dataFolder << "データフォルダがないのでスナップショットファイルをコピー出来ない";
        }
    }

    SetStartNetworkIFStartup();
    m_networkIFPane->ReadIpAddrAtStart();

    if (start) {
        m_pNotifyAddrChangeThread = new CNotifyAddrChangeThread(this);
        m_pNotifyAddrChangeThread->start();
        m_pSlaveInfoUpdateThread = new CSlaveInfoUpdateThread(*this, this);
        m_pSlaveInfoUpdateThread->start();
        if (m_windowSettings->Monitoring().MoniTimeIntFuncStatusCB)
            m_pNetworkManager->NotifyNetworkFuncStatus(true);
        if (m_windowSettings->Monitoring().MoniTimeIntBandwidthusageCB)
            m_pNetworkManager->NotifyNetworkBandwidthUsage(true);
    }
    CtrlTogglebutton_MapSlaves(true);

    connect(ui.pushButton_Search, &QPushButton::clicked, this, &QVZmonitor::on_pushButton_Search);
    connect(ui.pushButton_Search_FwUp, &QPushButton::clicked, this, &QVZmonitor::on_pushButton_Search_FwUp);
    connect(ui.pushButton_Search_Config, &QPushButton::clicked, this, &QVZmonitor::on_pushButton_Search_Config);
    connect(ui.lineEdit_Search, &QLineEdit::editingFinished, this, &QVZmonitor::on_pushButton_Search_Del);
    connect(ui.lineEdit_Search_FwUp, &QLineEdit::editingFinished, this, &QVZmonitor::on_pushButton_Search_Del_FwUp);
    connect(ui.lineEdit_Search_Config, &QLineEdit::editingFinished, this, &QVZmonitor::on_pushButton_Search_Del_Config);
    connect(ui.toolButton_DispSetting, &QToolButton::clicked, this, &QVZmonitor::on_pushButton_DispSetting);
    connect(ui.toolButton_FwUp, &QToolButton::clicked, this, &QVZmonitor::on_pushButton_FwUp);
    connect(ui.toolButton_Config_Apply, &QToolButton::clicked, this, &QVZmonitor::on_pushButton_Config_Apply);
    connect(ui.toolButton_Config_Save, &QToolButton::clicked, this, &QVZmonitor::on_pushButton_Config_Save);
    connect(ui.toolButton_ExportCsv, &QToolButton::clicked, this, &QVZmonitor::on_pushButton_ExportCsv);
    connect(ui.toolButtonRefresh_Slaves, &QToolButton::clicked, this, &QVZmonitor::on_pushButtonRefresh_Slaves);

    ui.tableWidget_Slaves->installEventFilter(this);
    const QString searchPlaceholder = TrMain(QT_TRANSLATE_NOOP("QMainWindow", "検索"));
    for (QLineEdit *edit : {ui.lineEdit_Search, ui.lineEdit_Search_Config, ui.lineEdit_Search_FwUp}) {
        edit->setStyleSheet(QStringLiteral("background-color: white;"));
        edit->installEventFilter(this);
        edit->setPlaceholderText(searchPlaceholder);
    }
    ui.labelSearchDisp_1->setText(QString());
    ui.labelSearchDisp_2->setText(QString());
    ui.labelSearchDisp_3->setText(QString());
    const QString count = TrMain(QT_TRANSLATE_NOOP("QMainWindow", "表示件数:%1件")).arg(0);
    ui.labelDispSlaveNum_List->setText(count);
    ui.labelDispSlaveNum->setText(count);
    ui.labelDispSlaveNum_Config->setText(count);

    m_windowSettings->ReadSettingIniFile();

    connect(ui.splitter, &QSplitter::splitterMoved, this, &QVZmonitor::ScheduleLayoutSave);
    connect(ui.splitter_2, &QSplitter::splitterMoved, this, &QVZmonitor::ScheduleLayoutSave);
    m_windowSettings->SetWritable();
}

void QVZmonitor::ReplaceMessageFrame()
{
    // The message area is its own frame class: it takes the form's place in the grid.
    m_messageArea = new CMessageArea(&m_pNetworkManager->EventStore(), m_pNetworkManager->EventContext(),
                                     ui.pushButtonNotify, ui.pushButtonHistory, ui.centralWidget);
    delete ui.gridLayout->replaceWidget(ui.frameMessage, m_messageArea);
    delete ui.frameMessage;
    ui.frameMessage = m_messageArea;
    ui.labelNotifyHistory = m_messageArea->labelNotifyHistory();
    ui.pushButtonSaveToFile = m_messageArea->pushButtonSaveToFile();
    ui.pushButtonAllDeleteHistory = m_messageArea->pushButtonAllDeleteHistory();
    ui.tableWidgetMessage = m_messageArea->tableWidgetMessage();
}

void QVZmonitor::LoadDanteLibrary()
{
    // The Audinate software this depends on does not exist on Linux: Dante is on only
    // when asked for.
    m_danteEnabled = qEnvironmentVariable("MESHLOOK_DANTE") == QLatin1String("1");
    qCDebug(lcDebug) << (m_danteEnabled ? "Dante Is Enable" : "Dante Is Disable");
}

int QVZmonitor::CopySnapshotfile(const QString &source, const QString &destination)
{
    return ReplaceSnapshotFileWithCopy(source, destination) == 0 ? 0 : -1;
}

QString QVZmonitor::DataFilePath(const QString &name) const
{
    return QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA) + QDir::separator() + name;
}

QRect QVZmonitor::AvailableScreenAt(const QRect &frame) const
{
    return m_options.availableScreen ? m_options.availableScreen(frame) : IWindowSettingsHost::AvailableScreenAt(frame);
}

void QVZmonitor::CriticalBox(const QString &text)
{
    m_dialogs->ShowMessageBox(this, QMessageBox::Critical, TrMain(QT_TRANSLATE_NOOP("QMainWindow", "エラー")), text,
                              QMessageBox::Ok);
}

void QVZmonitor::WarnBox(const QString &title, const QString &text)
{
    m_dialogs->ShowMessageBox(this, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

// ---- Accessors ----

QString QVZmonitor::GetDeviceNameSelectNetworkIF()
{
    return m_core->SelectedInterfaceName();
}

int QVZmonitor::GetMACAddressSelectNetworkIF(quint8 *mac)
{
    return m_core->SelectedInterface().GetMACAddressSelectNetworkIF(mac);
}

int QVZmonitor::GetMACAddressSelectNetworkIF(QByteArray &mac)
{
    return m_core->SelectedInterface().GetMACAddressSelectNetworkIF(mac);
}

// ---- Window events ----

void QVZmonitor::keyPressEvent(QKeyEvent *event)
{
    qCDebug(lcDebug).noquote() << QStringLiteral("%1 0x%2").arg(QLatin1String(Q_FUNC_INFO)).arg(event->key(), 0, 16);
    const QByteArray mac = GetMACAddressSelectTree();
    if (!mac.isEmpty() && event->key() == Qt::Key_F5)
        UpdateInformationDeviceSelectTree();
}

void QVZmonitor::mousePressEvent(QMouseEvent *) {}

bool QVZmonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.tableWidget)
        return eventFilter_tablewidget(watched, event);
    if (watched == ui.pushButtonClear)
        return eventFilter_pushButtonClear(watched, event);
    if (watched == ui.lineEdit_Search)
        return eventFilter_LineEdit_Search(watched, event, SLAVES_TAB_LIST);
    if (watched == ui.lineEdit_Search_FwUp)
        return eventFilter_LineEdit_Search(watched, event, SLAVES_TAB_FWUP);
    if (watched == ui.lineEdit_Search_Config)
        return eventFilter_LineEdit_Search(watched, event, SLAVES_TAB_CONFIG);
    if (watched == ui.tableWidget_Slaves)
        return eventFilter_tablewidget_slaves(watched, event);
    return false;
}

// ---- Shutdown ----

void QVZmonitor::SendReleaseOnce()
{
    if (m_releaseSent)
        return;
    if (m_options.startComponents)
        m_networkController->SendRelease();
    m_releaseSent = true;
    ++m_releaseSentCount;
}

void QVZmonitor::closeEvent(QCloseEvent *event)
{
    if (m_pSnapshot && m_pSnapshot->GetSnapshotStatus()) {
        const int answer = DispMessageBoxInformation(
            TrMain(QT_TRANSLATE_NOOP("QMainWindow", "スナップショット機能が動作中です。アプリを終了してもよろしいですか？")));
        if (answer != QMessageBox::Yes) {
            m_pSnapshot->CancelSnapshotFileSaveRequest();
            event->ignore();
            return;
        }
    }
    // From here the program ends (the program bounds its end from this signal); the
    // window's own settings are saved first, before anything that may take long.
    emit closing();
    writeSettings();
    // The program ends with its main window: any other window of ours (the whole
    // map, the settings window, a batch dialog) would keep the process, its pollers
    // and its single-instance socket alive with nothing of it on screen.
    CloseOtherWindows();
    // Also the components a test handed in: the window ends whatever it shows.
    const unsigned mask = m_core->EndAndWait(kEndLimitMs, kEndPollMs);
    qCDebug(lcDebug).noquote() << QStringLiteral("%1 0x%2").arg(QVZ_WHERE).arg(mask, 4, 16, QLatin1Char('0'));
    if ((mask & kEndAll) != kEndAll)
        qCDebug(lcDebug).noquote() << QLatin1String(Q_FUNC_INFO) << "3秒超えたので強制終了";
    m_closed = true;
    m_endMask = mask;
    SendReleaseOnce();
    QMainWindow::closeEvent(event);
    // Whether or not every component ended in time and whatever window is left,
    // the event loop ends now.
    emit quit();
}

void QVZmonitor::CloseOtherWindows()
{
    QList<QPointer<QWidget>> others;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget != this && widget->isWindow() && widget->isVisible())
            others.append(widget);
    }
    // Closing one may close or delete another: each is looked at again first.
    for (const QPointer<QWidget> &widget : qAsConst(others)) {
        if (widget && widget->isVisible())
            widget->close();
    }
}

void QVZmonitor::DeleteComponents(unsigned endMask)
{
    // The core leaves a component whose threads still run alive, with what it reaches,
    // rather than destroying it under them.
    m_pNetworkManager = nullptr;
    m_pModelInfo = nullptr;
    m_pSnapshot = nullptr;
    m_pKeepAliveStateManager = nullptr;
    m_networkController = nullptr;
    m_core->Shutdown(endMask);
    m_core.reset();
}

QVZmonitor::~QVZmonitor()
{
    // The window goes only at the program's end (after its close, or after the
    // application quit otherwise): what is waited for from here on is the end's, within
    // its own bounds, not the window's. A window made and taken down again (tests) sets
    // the mark back as it found it.
    const bool wasEnding = QvzWindowWait::ProgramEnding();
    QvzWindowWait::SetProgramEnding(true);
    const auto endMark = qScopeGuard([wasEnding] { QvzWindowWait::SetProgramEnding(wasEnding); });
    writeSettings();
    if (!m_closed && m_options.startComponents) {
        // Ended without a close (the application quit otherwise): end the components
        // here, with the same bound.
        m_endMask = m_core->EndAndWait(kEndLimitMs, kEndPollMs);
    } else if (!m_closed) {
        m_endMask = m_core->QueryEndMask();
    }

    // The ping threads write the registry and reach the window: they end first.
    QvzStopPingThreads(PingThreadInfoList, kThreadStopWaitMs);
    QvzRetireWorker(m_pNotifyAddrChangeThread, kThreadStopWaitMs);
    // One still in a pass is cut off from the window first: the window and the
    // registry its read goes through are about to go.
    QvzRetireWorker(m_pSlaveInfoUpdateThread, kThreadStopWaitMs, [](CSlaveInfoUpdateThread *left) {
        left->DetachHost();
        left->setParent(nullptr);
    });

    delete m_activation;
    m_activation = nullptr;
    m_dantePane->DeleteControllerProcess();
    // Its reading thread asks the facade: it ends before the components go.
    delete m_pSlaveSettingDisplay;
    if (wasEnding) {
        // A request a closed dialog left out (its user cancelled it) still runs on the
        // pool and reaches the facade: the components are not taken down under it. The
        // program's end bound ends the process should it not end in time.
        QElapsedTimer waited;
        waited.start();
        QvzWindowWait::Note("workers at the end", static_cast<qint64>(kEndLimitMs));
        while (CQvzWorkerPool::Shared().BusyCount() > 0 && waited.elapsed() < static_cast<qint64>(kEndLimitMs))
            QThread::msleep(static_cast<unsigned long>(kEndPollMs));
    }
    DeleteComponents(m_endMask);
    delete m_networkPreferencesProcess;

    // The list's table goes with the window's children: its scroll and sort notices
    // must not reach a window that is no longer one.
    ui.tableWidget->verticalScrollBar()->disconnect(m_listPane);
    ui.tableWidget->model()->disconnect(m_listPane);
    ClearList();
    ClearList_Slaves();
    ClearList_Slaves_FwUp();
    ClearList_Slaves_Config();
    qCDebug(lcDebug).noquote() << QStringLiteral("%1[line:%2] Destructor Finish").arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__);
    if (&QvzUserDialogs() == m_dialogs)
        SetQvzUserDialogs(nullptr);
}
