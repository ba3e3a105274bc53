// The settings window's frame: the form, the rows and their visibility per model,
// the opening for a switch, the refresh, the message box, the close handling, and what
// the editors, the command object and the reading thread ask of the window.

#include "CJXQ4700SettingDisplay.h"

#include "CJXQ4700DataUpdateThread.h"
#include "IQvzSettingEditorLauncher.h"
#include "IQvzSettingsWindowHost.h"

#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "common/SettingsGridTables.h"

#include <QFont>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>

namespace {

// Width and height serve as the minimum, the maximum and the starting size in buildForm, so the
// window cannot be resized and the children can be placed by absolute geometry.
constexpr int kFormWidth = 710;
constexpr int kFormHeight = 600;
// A near-white grey that setRowShown gives the value text of a row that is not shown, when its
// greyValue argument is set.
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

// Looks the text up at the moment of the call, under the form's own context. A translator has to
// be installed before the window is constructed, because buildForm asks for its texts once only.
QString tr_(const char *text)
{
    return QCoreApplication::translate("JXQ4700SettingDisplayUi", text);
}

} // namespace

// Builds the window with no switch behind it: widgets first, then neutral data, then the grids and
// one drawing of each row, and the command object last. The window gets its switch later through
// initialize, which can run again for other switches on the same object.
CJXQ4700SettingDisplay::CJXQ4700SettingDisplay(IQvzSettingsWindowHost &windowHost, QWidget *parent)
    : QWidget(parent), host(windowHost)
{
    // Queued connections need their argument types known to Qt's meta type system, so the types
    // are registered before any connection is made.
    RegisterSettingDataTypes();
    RegisterSettingCommandTypes();
    buildForm();

    settingData.maxPort = 0;
    settingData.selectedPort = 1;
    settingData.maxFrameCounter = SETTING_FRAME_COUNTER_SLOTS;
    settingData.settingMacAddr = QByteArrayLiteral("0");
    settingData.settingModel = MODELNAME_TERMINAL;
    lastQosSpeedUnit = 3;
    // Stays true until each row of both grids has been drawn once; the command object is created
    // only after that.
    constructing = true;
    settingData.initNowDataSwitch(&settingData.nowDataSwitch());
    settingData.initNowDataPort(&settingData.nowDataPort());

    // Created without a parent, so the window does not delete it with its children and the
    // destructor has to.
    messageBox = new QMessageBox();
    messageBox->setObjectName(QStringLiteral("JXQ4700SettingMessageBox"));

    buildGrid(form.tableWidget_switch, SETTINGS_SWITCH_GRID_ROWS, true);
    buildGrid(form.tableWidget_port, SETTINGS_PORT_GRID_ROWS, false);
    // Selecting a port drives the port grid through this signal. initialize blocks it while it
    // clears the list's current row.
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
    // The close handling stops the command object again, so initialize repeats this call at each
    // opening.
    settingThread->startRequest(this);
    // Queued, so updateMessage runs from the event loop and not inside the emitting call. This
    // connection lasts as long as the window, unlike the ones initialize makes and the close
    // handling removes.
    connect(settingThread, &CJXQ4700SettingThread::MessageUpdate, this, &CJXQ4700SettingDisplay::updateMessage,
            Qt::QueuedConnection);
    // Connected only now: buildForm has already moved to tab 1, and an earlier connection would
    // have run tabChanged, and with it a drawing, before the grids had rows.
    connect(form.tabWidget, &QTabWidget::currentChanged, this, &CJXQ4700SettingDisplay::tabChanged);

    // A repeating timer that may drift by some percent of its interval, which is enough for a
    // display refresh. initialize starts it, and the close handling and the destructor stop it.
    configTimer.setTimerType(Qt::CoarseTimer);
    configTimer.setSingleShot(false);
    connect(&configTimer, &QTimer::timeout, this, &CJXQ4700SettingDisplay::timeout_JXQ4700Config);
}

// Stops whatever could still call into the window before its parts go: first the refresh, then an
// open editor, then the command object and the reading pass. The message box has no parent and is
// deleted by hand.
CJXQ4700SettingDisplay::~CJXQ4700SettingDisplay()
{
    configTimer.stop();
    if (editorRunning && editorLauncher)
        editorLauncher->CloseOpenEditor();
    settingThread->stopRequest();
    retireReader();
    delete messageBox;
}

// The launcher stays the caller's property and may be null: the destructor and the close handling
// test it before they use it. One that is set has to live as long as the window or be replaced by
// null first.
void CJXQ4700SettingDisplay::setEditorLauncher(IQvzSettingEditorLauncher *launcher)
{
    editorLauncher = launcher;
}

// Creates the widgets with fixed positions. The tables get their columns here but no rows;
// buildGrid adds those, so this has to run first in the constructor.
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
    // Both tables share these settings. Cells can be neither selected nor edited, so they only
    // display values; changes start from the buttons that buildGrid puts in.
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
    // The horizontal minimum is lowered to 1 by buildGrid, but this vertical one stays in force
    // and is the floor for the row height computed there.
    form.tableWidget_switch->verticalHeader()->setMinimumSectionSize(30);
    // The page was made without a parent; adding it hands its ownership to the tab widget.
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
    // The list is as narrow as the form draws it: a smaller face keeps each port's
    // number in sight beside the scroll bar.
    form.listwidget_port->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont listFont = form.listwidget_port->font();
    listFont.setPointSizeF(qMin<qreal>(listFont.pointSizeF(), 8.0));
    form.listwidget_port->setFont(listFont);
    // List row r stands for port r + 1. Entries are made for the largest port count, and
    // cellDataReloadOnce hides those the opened model lacks.
    for (int port = 1; port <= SETTING_PORT_COUNT; ++port)
        form.listwidget_port->addItem(tr_("ポート %1").arg(port));
    form.label = new QLabel(form.tab_Port);
    form.label->setObjectName(QStringLiteral("label"));
    // As wide as the grid that later covers it: the form's 300 pixels cut the hint short.
    form.label->setGeometry(90, 10, 590, 20);
    form.label->setText(tr_("左欄から設定変更するポートを選択してください。"));
    // Shown while the port grid is hidden; the grid covers it once a port is chosen.
    form.label->lower();
    form.tabWidget->addTab(form.tab_Port, tr_("ポートの設定"));
    // Leaves the port tab current, so the first opening's change to tab 0 is a real change and
    // emits currentChanged.
    form.tabWidget->setCurrentIndex(1);
}

// Fills one grid, once, from the constructor. switchGrid selects the value column's width, the
// cell colours, the item names and the cell and button helpers; the rest is common to both grids.
void CJXQ4700SettingDisplay::buildGrid(QTableWidget *table, int rows, bool switchGrid)
{
    const CJXQ4700SettingCommon common(nullptr);
    table->setRowCount(rows);
    QStringList headers;
    for (int column = 0; column < 4; ++column)
        headers << common.getHeaderNameTable(column);
    table->setHorizontalHeaderLabels(headers);
    // The buttons' style sets their least width in em of their face: where that face is
    // larger than the one the form was drawn for, the button column takes what its
    // buttons need from the item names, so no button is cut at the scroll bar.
    const int buttonColumn = qMax(61, buttonColumnWidth());
    // With the least button width of 61, the switch columns take 1 + 320 + 270 + 61 = 652 of the
    // table's 670 pixels and the port columns 582 of 601, which leaves room for the permanent
    // scroll bar. A button column of 81 takes 20 from the names, 320 down to 300, so the sum stays
    // the same.
    const int widths[4] = {1, 320 - (buttonColumn - 61), switchGrid ? 270 : 200, buttonColumn};
    QHeaderView *header = table->horizontalHeader();
    // The form's minimum section size would widen the 1-pixel spacer column and push
    // the buttons out of sight; the widths below are fixed anyway.
    header->setMinimumSectionSize(1);
    for (int column = 0; column < 4; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        table->setColumnWidth(column, widths[column]);
    }
    header->setSectionsClickable(false);
    // Rows as high as a button of two lines' height and its border, so none is clipped.
    const int buttonHeight = 2 * QFontMetrics(font()).height() + 8;
    // For a font 15 pixels high the buttons need 2 * 15 + 8 = 38 pixels, which wins over a minimum
    // of 30. With a smaller font the minimum decides.
    table->verticalHeader()->setDefaultSectionSize(qMax(table->verticalHeader()->minimumSectionSize(), buttonHeight));

    const QMap<int, cellFormat_t> &formats = switchGrid ? switchRowFormatMap() : portRowFormatMap();
    for (int row = 0; row < rows; ++row) {
        const cellFormat_t format = SettingsGridCellFormat(formats, row);
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem();
            // Without flags an item counts as disabled, and Qt would draw its text in the disabled
            // colour; the black brush set next keeps it readable.
            item->setFlags(Qt::NoItemFlags);
            item->setForeground(QBrush(Qt::black));
            item->setBackground(QBrush(QColor::fromRgb(format.cellColor[size_t(column)])));
            // Names are written once, before a switch is known, and indented by the row's level in
            // the layout table. What differs between models is later handled by hiding rows.
            if (column == 1)
                item->setText(switchGrid ? common.getItemNameTableSwitch(row, true, false)
                                         : common.getItemNameTablePort_JXQ4610(row, true, false));
            table->setItem(row, column, item);
        }
    }
    // A second pass, so that merging cells and placing buttons start only when every cell of the
    // grid has its item.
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
    // The result picks the rows of both grids in initTableWidgetRowDisp. Type 1 is the one that
    // hideUnnecessaryPoERow_Port and updateMessage treat as JXQ4610.
    return JXQ4700DispModelType(host.ModelNameType(mac));
}

int CJXQ4700SettingDisplay::getPortMax_OtherSw(const QByteArray &mac)
{
    return JXQ4700OtherSwitchMaxPort(CAddDeviceInfoManager::getInstance()->getModelNameType(host.DeviceModelName(mac)));
}

bool CJXQ4700SettingDisplay::isPortLinkup(unsigned port)
{
    // Searches the port list of the switch being set and takes the first entry with this number.
    // Any status other than 0 counts as link up, and a port missing from the list counts as down.
    for (const CModelPortInfo &info : host.ModelPortInfo(settingData.settingMacAddr)) {
        if (info.GetPortNum() == port)
            return info.GetPortStatus() != 0;
    }
    return false;
}

bool CJXQ4700SettingDisplay::JdgVlanID(int value, const int *list, int count) const
{
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    return ::JdgVlanID(value, list, count);
}

// Adds the VLAN IDs found on ports 1 to *maxPort to list, which may already hold entries, and
// skips IDs it has. The result tells whether any port carries a VLAN, not whether something was
// added: with 10 already listed and only 10 found, list stays as it is and the result is true.
// maxPort is only read.
bool CJXQ4700SettingDisplay::getTagVlanInf(const QByteArray &mac, int *maxPort, nowData_Port_t *,
                                           QList<vlanData_t> &list)
{
    if (!maxPort)
        return false;
    bool found = false;
    // A negative count becomes 0 and the loop does not run; a count above SETTING_PORT_COUNT is
    // cut to it.
    const int ports = qBound(0, *maxPort, SETTING_PORT_COUNT);
    for (int port = 1; port <= ports; ++port) {
        for (const CModelVlanPortInfo &vlan : host.PortVlanInfo(mac, unsigned(port)).GetVlanPortInfoList()) {
            // -1 and -2 mark a port without VLAN information, not VLANs.
            if (vlan.GetVlanId() <= 0)
                continue;
            found = true;
            const bool known = std::any_of(list.cbegin(), list.cend(),
                                           [&](const vlanData_t &entry) { return entry.vlanId == vlan.GetVlanId(); });
            // Only the ID is known here, so the name stays empty and the numeric fields 0.
            if (!known)
                list.append(vlanData_t{0, vlan.GetVlanId(), QString(), 0});
        }
    }
    return found;
}

// Breaks a text that is too wide at one point at most, and puts four blanks and tail at the start
// of the new line. With a width of 100 and characters of 10, the tenth would reach the limit, so
// "ABCDEFGHIJKL" becomes "ABCDEFGHI", a line feed, the blanks, tail and "JKL".
QString CJXQ4700SettingDisplay::wrapLabelText(const QFontMetrics &metrics, int width, const QString &text,
                                              const QString &tail)
{
    // A text exactly as wide as the limit is still returned unchanged, although the loop below
    // breaks as soon as a line would reach the limit.
    if (width >= metrics.horizontalAdvance(text))
        return text;
    QString output;
    QString line;
    bool wrapped = false;
    for (const QChar c : text) {
        // The text's own line feeds are kept and start the measuring of a new line, but do not
        // permit a second break.
        if (c == QLatin1Char('\n')) {
            output += line + QLatin1Char('\n');
            line.clear();
            continue;
        }
        if (metrics.horizontalAdvance(line) + metrics.horizontalAdvance(c) >= width) {
            // The comma makes the append and the clear one statement under the if. After the first
            // break the line is therefore no longer cleared here and keeps collecting characters.
            if (!wrapped)
                output += line + QStringLiteral("\n    ") + tail, line.clear();
            wrapped = true;
        }
        line += c;
    }
    return output + line;
}

void CJXQ4700SettingDisplay::updateOtherJXQ4700MacAddr()
{
    host.RefillOtherSwitches();
}

void CJXQ4700SettingDisplay::setOtherJXQ4700MacAddr(const QByteArray &mac)
{
    setOtherJXQ4700MacAddr(mac, host.DeviceModelName(mac));
}

void CJXQ4700SettingDisplay::setOtherJXQ4700MacAddr(const QByteArray &mac, const QString &modelName)
{
    // The name is turned into the catalogue's model type here, so settingData is given a type and
    // never the name.
    settingData.setOtherJXQ4700MacAddr(mac, CAddDeviceInfoManager::getInstance()->getModelNameType(modelName));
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
    // The port count comes from the other switch's catalogue model: the JXQ4610 models
    // carry VLANs too, and getPortMax_OtherSw knows only the JXQ4700 ones.
    QList<vlanData_t> found;
    const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    // The same list goes through all the calls, so an ID carried by two switches appears once, in
    // the order it was first met.
    for (const QByteArray &mac : settingData.getOtherJXQ4700MacAddr()) {
        int ports = catalogue->getMaxPort(catalogue->getModelNameType(host.DeviceModelName(mac)));
        getTagVlanInf(mac, &ports, nullptr, found);
    }
    QList<int> ids;
    for (const vlanData_t &vlan : qAsConst(found))
        ids.append(vlan.vlanId);
    return ids;
}

void CJXQ4700SettingDisplay::OpenVlanRegistrationAndClose()
{
    // Closing comes first and runs the close handling, which also closes an open editor. The
    // window is the context of the timer call below, so that call is dropped if the window is
    // deleted before the event loop reaches it.
    close();
    // From the main loop, once the editor that asked has unwound: the registration
    // dialog runs modally on the main window.
    QTimer::singleShot(0, this, [this]() { host.OpenVlanRegistration(); });
}

bool CJXQ4700SettingDisplay::IsReading() const
{
    // The pointer is null when initialize could not start a pass, and that counts as not reading.
    return dataUpdateThread && dataUpdateThread->isRunning();
}

// A snapshot of the window as JSON. It takes the texts as they stand in the switch grid's value
// column, keyed by row number, and leaves out hidden rows, so a folded section contributes nothing
// to cells or pending.
QJsonObject CJXQ4700SettingDisplay::HookState() const
{
    const QString reading = CJXQ4700SettingCommon(nullptr).getOtherStringTable(OTHER_STRING_READING);
    QJsonObject cells;
    int pending = 0;
    for (int row = 0; row < form.tableWidget_switch->rowCount(); ++row) {
        const QTableWidgetItem *item = form.tableWidget_switch->item(row, 2);
        if (form.tableWidget_switch->isRowHidden(row) || !item)
            continue;
        cells.insert(QString::number(row), item->text());
        // The bool adds 1 for a cell that contains the reading text anywhere, so a cell with
        // several unread values still counts once.
        pending += item->text().contains(reading);
    }
    return QJsonObject{{"shown", isVisible()},
                       {"mac", QString::fromLatin1(settingData.settingMacAddr.toHex())},
                       {"reading", IsReading()},
                       {"pending", pending},
                       {"cells", cells}};
}

// ---- Opening, refresh, close ----

void CJXQ4700SettingDisplay::initialize(const QByteArray &mac)
{
    // The pass of an earlier opening must not run on into this one.
    retireReader();
    // Makes the first change to the port tab in this opening hide the port grid, so the hint to
    // choose a port shows again.
    portTableHidePending = true;
    // Only a different switch resets the values and the row layout. The same switch opened again
    // starts with the values read last time, until the new pass replaces them.
    if (mac != settingData.settingMacAddr) {
        settingData.initNowDataSwitch(&settingData.nowDataSwitch());
        settingData.initNowDataPort(&settingData.nowDataPort());
        // Gets the address as an argument because settingData takes it over only below.
        initTableWidgetRowDisp(mac);
    }
    settingData.settingMacAddr = mac;
    settingData.ReadVlanSettingFile(host.RegisteredVlanList(), getDispModelType(mac));
    // Has to precede cellDataReloadOnce, which hides rows by the model, port count and counter
    // count set here.
    initSetting();

    // Kept so that the close handling can restore it. The next opening relies on this: it appends
    // the switch's label to whatever title the window has at that moment.
    baseWindowTitle = windowTitle();
    setWindowTitle(QStringLiteral("%1-[%2]").arg(baseWindowTitle, host.TreeLabel(mac)));
    cellDataReloadOnce();
    // Emits currentChanged, and so draws through tabChanged, only if the other tab was current. On
    // a reopening with this tab already in front nothing is emitted, hence the explicit drawing
    // below.
    form.tabWidget->setCurrentIndex(0);
    form.tableWidget_switch->scrollToTop();
    form.tableWidget_port->scrollToTop();
    // The window shows this opening's values from the start, never an earlier
    // opening's until the refresh's first round.
    drawCurrentTab();

    settingThread->startRequest(this);
    // Unique, so that a second initialize without a close in between does not connect twice and
    // have each command executed twice.
    connect(this, &CJXQ4700SettingDisplay::execCommand_Switch, settingThread,
            &CJXQ4700SettingThread::execVRMPMessage_Switch, Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(this, &CJXQ4700SettingDisplay::execCommand_Port, settingThread,
            &CJXQ4700SettingThread::execVRMPMessage_Port, Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(this, &CJXQ4700SettingDisplay::MessageUpdate, this, &CJXQ4700SettingDisplay::updateMessage,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));

    // Parentless: a pass still in a request when the window goes is left to end on
    // its own, and a running thread is never deleted with its parent.
    dataUpdateThread = new CJXQ4700DataUpdateThread();
    dataUpdateThread->setObjectName(QStringLiteral("CJXQ4700DataUpdateThread"));
    // A result other than 0 means that no pass was started. The object is then deleted at once and
    // the pointer cleared, so IsReading answers false.
    if (dataUpdateThread->startRequest(this, this) != 0) {
        qCDebug(lcSettings, "CJXQ4700SettingDisplay::initialize: no reading pass (no facade)");
        delete dataUpdateThread;
        dataUpdateThread = nullptr;
    }

    updateOtherJXQ4700MacAddr();
    configTimer.start(QvzTiming::Ms(QvzTiming::SettingRefresh));
    {
        // Clearing the current row would otherwise emit the selection signal and run
        // listItemSelected with no port chosen.
        const QSignalBlocker block(form.listwidget_port);
        form.listwidget_port->setCurrentRow(-1);
    }
    // The window filters its own events to catch the close. Installing the same filter again at a
    // later opening does not add a second one, as Qt only moves it to the front.
    installEventFilter(this);
}

void CJXQ4700SettingDisplay::initSetting()
{
    const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    // Takes the model from the name the host holds for the address now in settingData, so the
    // address has to be stored first.
    settingData.settingModel = catalogue->getModelNameType(host.DeviceModelName(settingData.settingMacAddr));
    // Both limits are clamped because loops over ports and counter slots turn them straight into
    // row numbers.
    settingData.maxPort = qBound(0, catalogue->getMaxPort(settingData.settingModel), SETTING_PORT_COUNT);
    settingData.maxFrameCounter =
        qBound(0, catalogue->getMaxFrameCounter(settingData.settingModel), SETTING_FRAME_COUNTER_SLOTS);
}

void CJXQ4700SettingDisplay::retireReader()
{
    // Runs at each opening, at each close and on destruction, so it has to cope with there being
    // no pass.
    if (dataUpdateThread)
        dataUpdateThread->stopRequest();
    // Not waited for: the pass holds the facade, never this window, and its values
    // go to receivers that die with the window.
    QvzRetireWorker(dataUpdateThread, 0);
}

void CJXQ4700SettingDisplay::initTableWidgetRowDisp(const QByteArray &mac)
{
    // Sets the basic visibility of all rows for the model's display type. cellDataReloadOnce then
    // folds sections and hides further rows on top of it, so the order of the two matters.
    const int type = getDispModelType(mac);
    for (int row = 0; row < SETTINGS_SWITCH_GRID_ROWS; ++row)
        form.tableWidget_switch->setRowHidden(row, !IsSettingsGridRowShown(switchRowDispMap(), row, type));
    for (int row = 0; row < SETTINGS_PORT_GRID_ROWS; ++row)
        setRowShown(form.tableWidget_port, row, IsSettingsGridRowShown(portRowDispMap(), row, type), true);
}

void CJXQ4700SettingDisplay::cellDataReloadOnce()
{
    // The four collapsible sections start closed.
    auto fold = [](QTableWidget *table, int first, int last) {
        for (int row = first; row <= last; ++row)
            setRowShown(table, row, false, false);
    };
    // The ranges leave out rows 8 and 34 of the switch grid and 13 and 49 of the port grid, so the
    // row just before each section keeps its visibility.
    fold(form.tableWidget_switch, 9, 33);
    fold(form.tableWidget_switch, 35, 67);
    fold(form.tableWidget_port, 14, 48);
    fold(form.tableWidget_port, 50, 73);
    hideUnnecessaryQOSSettingRow_Port();
    hideUnnecessaryFrmaeCounterRow_Port();
    hideUnnecessaryPoERow_Port();
    // With a maxPort of 8, list rows 0 to 7 stay, which are ports 1 to 8. Rows an earlier switch
    // had hidden come back in the same loop.
    for (int row = 0; row < SETTING_PORT_COUNT; ++row)
        form.listwidget_port->setRowHidden(row, row >= settingData.maxPort);
}

void CJXQ4700SettingDisplay::hideUnnecessaryQOSSettingRow_Port()
{
    const EModelNameType model = settingData.settingModel;
    // Other models keep what initTableWidgetRowDisp decided for rows 11 and 12. Of the three
    // handled here, only the 24G shows them.
    if (model != MODELNAME_JXQ4700_8G && model != MODELNAME_JXQ4700_24G && model != MODELNAME_JXQ4700_8POE)
        return;
    const bool shown = model == MODELNAME_JXQ4700_24G;
    form.tableWidget_port->setRowHidden(11, !shown);
    form.tableWidget_port->setRowHidden(12, !shown);
}

void CJXQ4700SettingDisplay::hideUnnecessaryFrmaeCounterRow_Port()
{
    // Shows all the counter rows first, because the switch opened before may have had fewer
    // counters.
    for (int row = 75; row <= 84; ++row)
        form.tableWidget_port->setRowHidden(row, false);
    // Slot k owns two rows, 75 + k and 80 + k: slot 3, for example, is rows 78 and 83. Slots from
    // maxFrameCounter on are hidden in both groups.
    for (int k = settingData.maxFrameCounter; k < SETTING_FRAME_COUNTER_SLOTS; ++k) {
        form.tableWidget_port->setRowHidden(75 + k, true);
        form.tableWidget_port->setRowHidden(80 + k, true);
    }
}

// At most one of rows 85 and 86 is shown. For display type 1 the choice also depends on the
// selected port, so the result holds only until another port is selected.
void CJXQ4700SettingDisplay::hideUnnecessaryPoERow_Port()
{
    QTableWidget *table = form.tableWidget_port;
    if (getDispModelType(settingData.settingMacAddr) == 1) {
        const bool shown = settingData.settingModel == MODELNAME_JXQ4610P_8G
                           && CAddDeviceInfoManager::getInstance()->isEnablePoePausePort(
                               settingData.settingModel, unsigned(settingData.selectedPort));
        setRowShown(table, 86, shown, false);
        setRowShown(table, 85, false, false);
    } else {
        setRowShown(table, 85, settingData.settingModel == MODELNAME_JXQ4700_8POE, false);
        setRowShown(table, 86, false, false);
    }
}

void CJXQ4700SettingDisplay::hideUnnecessaryPortRow_Switch()
{
    // Hides the whole section and then reopens what the model has: row 9, and one row per port
    // from row 10. Eight ports give rows 10 to 17, and 24 ports reach row 33, the section's end.
    for (int row = 9; row <= 33; ++row)
        setRowShown(form.tableWidget_switch, row, false, true);
    setRowShown(form.tableWidget_switch, 9, true, true);
    for (int row = 10; row <= 9 + qMin(settingData.maxPort, SETTING_PORT_COUNT); ++row)
        setRowShown(form.tableWidget_switch, row, true, true);
}

void CJXQ4700SettingDisplay::hideUnnecessaryVlanRow_Switch()
{
    for (int row = 35; row <= 67; ++row)
        setRowShown(form.tableWidget_switch, row, false, true);
    // Held to the end of the method, so the list can neither change between counting and sorting
    // nor be read half sorted by another holder of the mutex.
    QMutexLocker lock(&settingData.vlanListMutex());
    QList<vlanData_t> &list = settingData.nowDataSwitch().vlanList;
    // Three VLANs show rows 35 to 37, and an empty list shows none. SETTING_LIST_MAX bounds the
    // rows however long the list is.
    for (int row = 35; row <= 34 + qMin(int(list.size()), SETTING_LIST_MAX); ++row)
        setRowShown(form.tableWidget_switch, row, true, true);
    CJXQ4700SettingData::vlanListSort(list);
}

// Hides or shows a row and recolours its texts to match: the name turns white when hidden, and
// with greyValue the value turns grey. A later call that shows the row restores black, so use this
// rather than setRowHidden for rows that were hidden this way. Cells without an item are skipped.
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
    drawCurrentTab();
}

void CJXQ4700SettingDisplay::drawCurrentTab()
{
    // Goes through all rows of the tab in view, hidden ones included. The other tab keeps its old
    // texts until tabChanged draws it.
    if (form.tabWidget->currentIndex() == 0) {
        for (int row = 0; row < SETTINGS_SWITCH_GRID_ROWS; ++row) {
            createNowStatusCell_Switch(row);
            statusCheack_Switch(row);
        }
    } else {
        for (int row = 0; row < SETTINGS_PORT_GRID_ROWS; ++row) {
            createNowStatusCell_Port(row);
            statusCheack_Port(row);
        }
    }
}

void CJXQ4700SettingDisplay::tabChanged(int currentIdx)
{
    // Happens once per opening; on later changes to this tab the port grid stays as port selection
    // left it.
    if (currentIdx == 1 && portTableHidePending) {
        form.tableWidget_port->hide();
        portTableHidePending = false;
    }
    // The refresh draws the tab in view only: the tab coming into view is drawn from
    // the values read until now, not shown as it was when it was last in view.
    drawCurrentTab();
}

int CJXQ4700SettingDisplay::messageLabelWidth(const QString &message) const
{
    // The widest line in the box's own font: a font given in points has no pixel size.
    const QFontMetrics metrics(messageBox->font());
    int width = 0;
    // Measures line by line, as the whole text with its line feeds would come out far too wide. An
    // empty message gives 0.
    for (const QString &line : message.split(QLatin1Char('\n')))
        width = qMax(width, metrics.horizontalAdvance(line));
    return width;
}

// Shows a command's progress or result in the one shared box, replacing the previous text, and
// closes the window when the message says that the switch restarts.
void CJXQ4700SettingDisplay::updateMessage(QString message)
{
    // A minimum width on the box's labels keeps the message from being wrapped in the middle of a
    // line.
    messageBox->setStyleSheet(QStringLiteral("QLabel{min-width: %1px;}").arg(messageLabelWidth(message)));
    messageBox->setText(message);
    messageBox->setStandardButtons(QMessageBox::Ok);
    messageBox->setDefaultButton(QMessageBox::Ok);
    // A message that arrives after the window was closed updates the box but does not bring it up.
    if (!messageBox->isVisible() && isVisible())
        messageBox->show();
    // Paints at once, without waiting for the event loop to get round to it.
    messageBox->repaint();

    const CJXQ4700SettingCommon common(nullptr);
    // The outcome is recognised by its text, so the sender has to use the same table entry
    // unaltered; a changed or extended text would leave the window open.
    const bool restarted = message == common.getMessageTable(SETTING_MESSAGE_REBOOT_DONE);
    // A JXQ4610 switch restarts after its factory reset, whether registered VLANs were
    // kept (the list of their IDs follows the text) or not.
    const bool reset = getDispModelType(settingData.settingMacAddr) == 1
                       && (message == common.getMessageTable(SETTING_MESSAGE_INIT_DONE)
                           || message.startsWith(common.getMessageTable(SETTING_MESSAGE_INIT_DONE_VLAN_KEPT)));
    if (restarted || reset)
        close();
}

void CJXQ4700SettingDisplay::closeSections()
{
    // The flags are set as if all four sections were open before the open/close handlers run,
    // whatever the real state, and are left as closed afterwards.
    mirroringSectionOpen = vlanSectionOpen = multipleVlanSectionOpen = tagVlanSectionOpen = true;
    onButtonPortMirroringOpenClose();
    onButtonVlanOpenClose();
    onButtonMultipleVlanOpenClose();
    onButtonTagVlanOpenClose();
    mirroringSectionOpen = vlanSectionOpen = multipleVlanSectionOpen = tagVlanSectionOpen = false;
}

// Does the window's clean-up on a close; anything else goes to the base class. The timer, the
// reading pass and the command object are stopped before the sections are folded and the title is
// restored, so no refresh starts from here on.
bool CJXQ4700SettingDisplay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this || event->type() != QEvent::Close)
        return QWidget::eventFilter(watched, event);
    ++closeCount;
    configTimer.stop();
    retireReader();
    settingThread->stopRequest();
    closeSections();
    if (!baseWindowTitle.isEmpty())
        setWindowTitle(baseWindowTitle);
    // Hidden, not closed: a box without buttons (the one shown while a command runs)
    // refuses a close. A command still running ends on its own and shows nothing.
    messageBox->hide();
    if (editorRunning && editorLauncher)
        editorLauncher->CloseOpenEditor();
    host.DeleteSlaveSettingDialog();
    // Undoes the connections initialize made, which makes them again at the next opening. The
    // constructor's connection from the command object to updateMessage remains, so a late message
    // still arrives there.
    disconnect(this, &CJXQ4700SettingDisplay::execCommand_Switch, settingThread,
               &CJXQ4700SettingThread::execVRMPMessage_Switch);
    disconnect(this, &CJXQ4700SettingDisplay::execCommand_Port, settingThread,
               &CJXQ4700SettingThread::execVRMPMessage_Port);
    disconnect(this, &CJXQ4700SettingDisplay::MessageUpdate, this, &CJXQ4700SettingDisplay::updateMessage);
    // Handled here; the close itself goes on (the event stays accepted) and hides the window.
    return true;
}

// The edited switch's facts the item editor shows.
QString CJXQ4700SettingDisplay::SettingSwitchSysName() { return host.SystemName(getSettingMacAddr()); }
// Like the lines after it, asks the host afresh with the address of the switch being set, so the
// answer follows the switch and nothing is kept here.
QString CJXQ4700SettingDisplay::SettingSwitchModelName() { return host.DeviceModelName(getSettingMacAddr()); }
QString CJXQ4700SettingDisplay::SettingSwitchSerialNumber() { return host.SerialNumber(getSettingMacAddr()); }
QString CJXQ4700SettingDisplay::SettingSwitchLabel() { return host.ModelLabel(getSettingMacAddr()); }
QString CJXQ4700SettingDisplay::SettingSwitchComment() { return host.ModelComment(getSettingMacAddr()); }
int CJXQ4700SettingDisplay::SettingSwitchEnergySaving() { return host.EnergySaving(getSettingMacAddr()); }
