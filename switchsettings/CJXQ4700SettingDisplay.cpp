// The settings window's frame: the form, the rows and their visibility per model,
// the opening for a switch, the refresh, the message box, the close handling, and what
// the editors, the command object and the reading thread ask of the window.

#include "CJXQ4700SettingDisplay.h"

#include "CJXQ4700DataUpdateThread.h"
#include "IQvzSettingEditorLauncher.h"
#include "IQvzSettingsWindowHost.h"

#include "common/QvzTiming.h"
#include "common/SettingsGridTables.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int kFormWidth = 710;
constexpr int kFormHeight = 600;
const QColor kHiddenValueText(240, 240, 240);

const char *const kTabStyle =
    "QTabBar::tab {"
    " background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #E1E1E1, stop: 0.4 #DDDDDD,"
    " stop: 0.5 #D8D8D8, stop: 1.0 #D3D3D3);"
    " border: 2px solid #C4C4C3; border-bottom-color: #C2C7CB;"
    " border-top-left-radius: 4px; border-top-right-radius: 4px; min-width: 8ex; padding: 2px; }"
    "QTabBar::tab:selected, QTabBar::tab:hover {"
    " background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #FAFAFA, stop: 0.4 #F4F4F4,"
    " stop: 0.5 #E7E7E7, stop: 1.0 #FAFAFA); }"
    "QTabBar::tab:selected { border-color: #9B9B9B; border-bottom-color: #C2C7CB; }"
    "QTabBar::tab:!selected { margin-top: 2px; }";

const char *const kTableStyle =
    "QTableWidget { background-color: white; }"
    "QHeaderView::section { background-color: rgb(240, 240, 240); color: black; }";

QString tr_(const char *text)
{
    return QCoreApplication::translate("JXQ4700SettingDisplayUi", text);
}

} // namespace

CJXQ4700SettingDisplay::CJXQ4700SettingDisplay(IQvzSettingsWindowHost &windowHost, QWidget *parent)
    : QWidget(parent), host(windowHost)
{
    RegisterSettingDataTypes();
    RegisterSettingCommandTypes();
    buildForm();

    settingData.maxPort = 0;
    settingData.selectedPort = 1;
    settingData.maxFrameCounter = SETTING_FRAME_COUNTER_SLOTS;
    settingData.settingMacAddr = QByteArrayLiteral("0");
    settingData.settingModel = MODELNAME_TERMINAL;
    lastQosSpeedUnit = 3;
    constructing = true;
    settingData.initNowDataSwitch(&settingData.nowDataSwitch());
    settingData.initNowDataPort(&settingData.nowDataPort());

    messageBox = new QMessageBox();
    messageBox->setObjectName(QStringLiteral("JXQ4700SettingMessageBox"));

    buildGrid(form.tableWidget_switch, SETTINGS_SWITCH_GRID_ROWS, true);
    buildGrid(form.tableWidget_port, SETTINGS_PORT_GRID_ROWS, false);
    connect(form.listwidget_port, &QListWidget::itemSelectionChanged, this,
            &CJXQ4700SettingDisplay::listItemSelected);

    for (int row = 0; row < SETTINGS_SWITCH_GRID_ROWS; ++row) {
        createNowStatusCell_Switch(row);
        statusCheack_Switch(row);
    }
    for (int row = 0; row < SETTINGS_PORT_GRID_ROWS; ++row) {
        createNowStatusCell_Port(row);
        statusCheack_Port(row);
    }
    constructing = false;

    // One command object for the window's life; its slots run on the GUI thread.
    settingThread = new CJXQ4700SettingThread(this);
    settingThread->startRequest(this);
    connect(settingThread, &CJXQ4700SettingThread::MessageUpdate, this, &CJXQ4700SettingDisplay::updateMessage,
            Qt::QueuedConnection);
    connect(form.tabWidget, &QTabWidget::currentChanged, this, &CJXQ4700SettingDisplay::tabChanged);

    configTimer.setTimerType(Qt::CoarseTimer);
    configTimer.setSingleShot(false);
}

CJXQ4700SettingDisplay::~CJXQ4700SettingDisplay()
{
    configTimer.stop();
    if (settingThread)
        settingThread->stopRequest();
    retireReader();
    delete messageBox;
}

void CJXQ4700SettingDisplay::setEditorLauncher(IQvzSettingEditorLauncher *launcher)
{
    editorLauncher = launcher;
}

void CJXQ4700SettingDisplay::buildForm()
{
    setObjectName(QStringLiteral("JXQ4700SettingDisplayUi"));
    setWindowTitle(tr_("機器設定"));
    resize(kFormWidth, kFormHeight);
    setMinimumSize(kFormWidth, kFormHeight);
    setMaximumSize(kFormWidth, kFormHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    setPalette(palette);
    setAutoFillBackground(true);

    form.tabWidget = new QTabWidget(this);
    form.tabWidget->setObjectName(QStringLiteral("tabWidget"));
    form.tabWidget->setGeometry(10, 10, 690, 581);
    form.tabWidget->setStyleSheet(QLatin1String(kTabStyle));

    QFont gridFont = font();
    gridFont.setFamily(QStringLiteral("Meiryo UI"));
    auto makeTable = [&](QWidget *tab, const char *name, const QRect &geometry) {
        auto *table = new QTableWidget(tab);
        table->setObjectName(QLatin1String(name));
        table->setGeometry(geometry);
        table->setFont(gridFont);
        table->setFrameShape(QFrame::NoFrame);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setShowGrid(true);
        table->setRowCount(0);
        table->setColumnCount(4);
        table->horizontalHeader()->setDefaultSectionSize(200);
        table->verticalHeader()->setVisible(false);
        table->setStyleSheet(QLatin1String(kTableStyle));
        return table;
    };

    form.tab_Switch = new QWidget();
    form.tab_Switch->setObjectName(QStringLiteral("tab_Switch"));
    form.tableWidget_switch = makeTable(form.tab_Switch, "tableWidget_switch", QRect(10, 10, 670, 540));
    form.tableWidget_switch->horizontalHeader()->setMinimumSectionSize(100);
    form.tableWidget_switch->verticalHeader()->setMinimumSectionSize(30);
    form.tabWidget->addTab(form.tab_Switch, tr_("スイッチの設定"));

    form.tab_Port = new QWidget();
    form.tab_Port->setObjectName(QStringLiteral("tab_Port"));
    form.tableWidget_port = makeTable(form.tab_Port, "tableWidget_port", QRect(81, 10, 601, 540));
    form.tableWidget_port->horizontalHeader()->setMinimumSectionSize(200);
    form.listwidget_port = new QListWidget(form.tab_Port);
    form.listwidget_port->setObjectName(QStringLiteral("listwidget_port"));
    form.listwidget_port->setGeometry(10, 10, 70, 540);
    form.listwidget_port->setFlow(QListView::TopToBottom);
    form.listwidget_port->setViewMode(QListView::ListMode);
    form.listwidget_port->setStyleSheet(QStringLiteral("color: black; background-color: white;"));
    for (int port = 1; port <= SETTING_PORT_COUNT; ++port)
        form.listwidget_port->addItem(tr_("ポート %1").arg(port));
    form.label = new QLabel(form.tab_Port);
    form.label->setObjectName(QStringLiteral("label"));
    form.label->setGeometry(90, 10, 300, 20);
    form.label->setText(tr_("左欄から設定変更するポートを選択してください。"));
    form.tabWidget->addTab(form.tab_Port, tr_("ポートの設定"));
    form.tabWidget->setCurrentIndex(1);
}

void CJXQ4700SettingDisplay::buildGrid(QTableWidget *table, int rows, bool switchGrid)
{
    const CJXQ4700SettingCommon common(nullptr);
    table->setRowCount(rows);
    QStringList headers;
    for (int column = 0; column < 4; ++column)
        headers << common.getHeaderNameTable(column);
    table->setHorizontalHeaderLabels(headers);
    const int widths[4] = {1, 320, switchGrid ? 270 : 200, 61};
    QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < 4; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        table->setColumnWidth(column, widths[column]);
    }
    header->setSectionsClickable(false);

    const QMap<int, cellFormat_t> &formats = switchGrid ? switchRowFormatMap() : portRowFormatMap();
    for (int row = 0; row < rows; ++row) {
        const cellFormat_t format = SettingsGridCellFormat(formats, row);
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem();
            item->setFlags(Qt::NoItemFlags);
            item->setForeground(QBrush(Qt::black));
            item->setBackground(QBrush(QColor::fromRgb(format.cellColor[size_t(column)])));
            if (column == 1)
                item->setText(switchGrid ? common.getItemNameTableSwitch(row, true, false)
                                         : common.getItemNameTablePort_JXQ4610(row, true, false));
            table->setItem(row, column, item);
        }
    }
    for (int row = 0; row < rows; ++row) {
        if (switchGrid) {
            combineCell_Switch(row);
            createButtonCell_Switch(row);
        } else {
            combineCell_Port(row);
            createButtonCell_Port(row);
        }
    }
}

// ---- Getters and services ----

int CJXQ4700SettingDisplay::getDispModelType(const QByteArray &mac)
{
    return JXQ4700DispModelType(host.ModelNameType(mac));
}

int CJXQ4700SettingDisplay::getPortMax_OtherSw(const QByteArray &mac)
{
    return JXQ4700OtherSwitchMaxPort(CAddDeviceInfoManager::getInstance()->getModelNameType(host.DeviceModelName(mac)));
}

bool CJXQ4700SettingDisplay::isPortLinkup(unsigned port)
{
    for (const CModelPortInfo &info : host.ModelPortInfo(settingData.settingMacAddr)) {
        if (info.GetPortNum() == port)
            return info.GetPortStatus() != 0;
    }
    return false;
}

bool CJXQ4700SettingDisplay::JdgVlanID(int value, const int *list, int count) const
{
    return ::JdgVlanID(value, list, count);
}

bool CJXQ4700SettingDisplay::getTagVlanInf(const QByteArray &, int *, nowData_Port_t *, QList<vlanData_t> &)
{
    return false;
}

QString CJXQ4700SettingDisplay::wrapLabelText(const QFontMetrics &, int, const QString &text, const QString &)
{
    return text;
}

void CJXQ4700SettingDisplay::updateOtherJXQ4700MacAddr()
{
    host.RefillOtherSwitches();
}

void CJXQ4700SettingDisplay::setOtherJXQ4700MacAddr(const QByteArray &mac)
{
    settingData.setOtherJXQ4700MacAddr(mac, CAddDeviceInfoManager::getInstance()->getModelNameType(host.DeviceModelName(mac)));
}

IQvzNetworkController *CJXQ4700SettingDisplay::NetworkController()
{
    return host.SettingsFacade();
}

EModelNameType CJXQ4700SettingDisplay::ModelNameTypeOf(const QByteArray &mac)
{
    return host.ModelNameType(mac);
}

void CJXQ4700SettingDisplay::NotifyPortConnectUpdateRequest()
{
    host.NotifyPortConnectUpdateRequest();
}

int CJXQ4700SettingDisplay::ReadLabelSettingVlanList(QList<vlanData_t> *list)
{
    return host.ReadLabelSettingVlanList(list);
}

QList<int> CJXQ4700SettingDisplay::OtherSwitchVlanIds()
{
    return {};
}

void CJXQ4700SettingDisplay::OpenVlanRegistrationAndClose()
{
}

bool CJXQ4700SettingDisplay::IsReading() const
{
    return dataUpdateThread && dataUpdateThread->isRunning();
}

// ---- Opening, refresh, close ----

void CJXQ4700SettingDisplay::initialize(const QByteArray &)
{
}

void CJXQ4700SettingDisplay::initSetting()
{
}

void CJXQ4700SettingDisplay::retireReader()
{
}

void CJXQ4700SettingDisplay::initTableWidgetRowDisp(const QByteArray &)
{
}

void CJXQ4700SettingDisplay::cellDataReloadOnce()
{
}

void CJXQ4700SettingDisplay::hideUnnecessaryQOSSettingRow_Port()
{
}

void CJXQ4700SettingDisplay::hideUnnecessaryFrmaeCounterRow_Port()
{
}

void CJXQ4700SettingDisplay::hideUnnecessaryPoERow_Port()
{
}

void CJXQ4700SettingDisplay::hideUnnecessaryPortRow_Switch()
{
}

void CJXQ4700SettingDisplay::hideUnnecessaryVlanRow_Switch()
{
}

void CJXQ4700SettingDisplay::setRowShown(QTableWidget *table, int row, bool shown, bool greyValue)
{
    table->setRowHidden(row, !shown);
    if (QTableWidgetItem *name = table->item(row, 1))
        name->setForeground(QBrush(shown ? QColor(Qt::black) : QColor(Qt::white)));
    if (greyValue) {
        if (QTableWidgetItem *value = table->item(row, 2))
            value->setForeground(QBrush(shown ? QColor(Qt::black) : kHiddenValueText));
    }
}

void CJXQ4700SettingDisplay::timeout_JXQ4700Config()
{
}

void CJXQ4700SettingDisplay::tabChanged(int)
{
}

void CJXQ4700SettingDisplay::updateMessage(QString)
{
}

void CJXQ4700SettingDisplay::closeSections()
{
}

bool CJXQ4700SettingDisplay::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

// ---- Editors and boxes ----

bool CJXQ4700SettingDisplay::showSettingWidget(int, QVariant &)
{
    return false;
}

bool CJXQ4700SettingDisplay::showSettingWidget_Mirroring(stMirroringAll *)
{
    return false;
}

int CJXQ4700SettingDisplay::showMessageBox_Switch(int)
{
    return QMessageBox::Cancel;
}

void CJXQ4700SettingDisplay::showUpdateMessage(int)
{
}

int CJXQ4700SettingDisplay::searchMostSmallRegistNum(const QList<vlanData_t> &)
{
    return 1;
}

void CJXQ4700SettingDisplay::hideUnnecessaryVlanRow_Port()
{
}

QPushButton *CJXQ4700SettingDisplay::makeSectionButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    return button;
}

QString CJXQ4700SettingDisplay::enabledButtonStyle()
{
    return QStringLiteral("color: white; background-color: rgb(0, 0, 127);\tborder-style: outset; border-width: 2px; "
                          "border-radius: 5px; border-color: beige; min-width: 4em; min-height: 2em;");
}

QString CJXQ4700SettingDisplay::disabledButtonStyle()
{
    return QStringLiteral("color: gray; background-color: lightgray;\tborder-style: outset; border-width: 2px; "
                          "border-radius: 5px; border-color: beige; min-width: 4em; min-height: 2em;");
}
