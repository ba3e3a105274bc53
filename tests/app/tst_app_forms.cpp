// The main window's form set up on a plain window: its objects and their classes,
// the bands, splitters, tabs and menus, the texts in both languages, the fixed
// geometry of the panels, the style rules the panes pass down, and the slots that
// setupUi connects by name. Screenshots of the form land in the build tree.

#include "app/forms/QVZmonitorForm.h"
#include "resources/MeshlookResources.h"

#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// The object name expected on a window that had none before setupUi. windowName_data pairs it with
// an empty preset, so a changed default name in the form shows up in that one row.
const char *const kWindowName = "QVZmonitorClass";

// Records which of the by-name slots ran, in order.
class FormWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The log slotsByName reads after a click. Each slot appends one entry, so the list shows a
    // slot that did not run, one connected twice and the order between several slots of one
    // button.
    QStringList calls;

public slots:
    // The slot names are part of the test: Qt's connection by name splits them into "on_", the
    // object name and the signal. A renamed button or slot still compiles and is merely left
    // unconnected at run time, which is why each slot leaves a trace in the log. The lookup goes
    // through the meta-object, so Q_OBJECT and the slots section are needed.
    void on_pushButtonSaveToFile_clicked() { calls << QStringLiteral("SaveToFile"); }
    void on_pushButtonAllDeleteHistory_clicked() { calls << QStringLiteral("AllDeleteHistory"); }
    void on_pushButton_Map_clicked() { calls << QStringLiteral("Map"); }
    void on_pushButton_Slaves_clicked() { calls << QStringLiteral("Slaves"); }
    void on_pushButtonSnap_clicked() { calls << QStringLiteral("Snap"); }
    // Taking the bool matches the signal clicked(bool), so the button's new check state reaches
    // the log. It is written as a number: a first click on an unchecked button gives "Notify 1", a
    // second one would give "Notify 0".
    void on_pushButtonNotify_clicked(bool checked) { calls << QStringLiteral("Notify %1").arg(checked); }
    void on_pushButtonHistory_clicked(bool checked) { calls << QStringLiteral("History %1").arg(checked); }
    void on_pushButtonRefresh_clicked() { calls << QStringLiteral("Refresh"); }
    // Underscores inside an object name do no harm to the connection by name: the name is compared
    // as a whole with the slot's text after "on_", and what follows the next underscore is taken
    // as the signal.
    void on_pushButton_AllChk_Config_clicked() { calls << QStringLiteral("AllChk_Config"); }
    // Three slots for the three signals of one button. QAbstractButton::click emits pressed, then
    // released, then clicked, so a single click leaves three entries in that order.
    void on_pushButtonClear_clicked() { calls << QStringLiteral("Clear clicked"); }
    void on_pushButtonClear_pressed() { calls << QStringLiteral("Clear pressed"); }
    void on_pushButtonClear_released() { calls << QStringLiteral("Clear released"); }
};

// A window with the form already set up on it. The widgets are children of the window and die with
// it, so a pointer taken from ui or from named() is good only as long as its Form lives.
struct Form
{
    // This is also the object whose slots setupUi connects, so it has to be a FormWindow and not a
    // plain QMainWindow for slotsByName to see anything.
    FormWindow window;
    Ui_QVZmonitorClass ui;
    // Without an argument the window goes into setupUi unnamed, which is the case in which the
    // form gives it its own name.
    explicit Form(const QString &presetName = QString())
    {
        // The name has to be there before setupUi runs, because setupUi looks at it to decide
        // whether to set its own. Set afterwards, it would overwrite the form's name and
        // windowName would prove nothing.
        window.setObjectName(presetName);
        ui.setupUi(&window);
    }
};

// Searches the whole tree below root, not root itself, and returns the first object that has both
// the name and the type T. A wrong type therefore gives null just like a missing name, and callers
// check the pointer before they use it.
template <typename T = QObject>
T *named(QObject *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// The colour is opaque, alpha 255. Comparing with a palette entry takes alpha into account too, so
// a translucent entry with the same red, green and blue would not match.
QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// The positions of the 53 port labels on the front panel, by row.
struct PortRow
{
    // The top edge shared by the labels of this row, relative to their parent.
    int y;
    // Port number first, left edge second. The order of the pairs has no meaning, since
    // fixedGeometry_data turns each pair into a test row of its own named after the port.
    QVector<QPair<int, int>> portAndX;
};

// Builds the expected positions from two sources: ports 29 to 53 are listed by hand, as their
// numbers follow no run along the panel, and ports 1 to 28 are computed. The rows end up with 14,
// 13, 13 and 13 ports, which makes 53.
QVector<PortRow> PortRows()
{
    // The hand-written part. The loops below append to the first three rows by index, so the rows
    // have to stay in this order; the last row is complete as it stands.
    QVector<PortRow> rows = {{10, {{48, 310}, {41, 340}, {45, 370}, {53, 400}}},
                             {30, {{42, 310}, {43, 340}, {46, 370}}},
                             {50, {{35, 250}, {37, 280}, {44, 310}, {47, 340}, {52, 370}}},
                             {70,
                              {{29, 10}, {30, 40}, {33, 70}, {32, 100}, {31, 130}, {34, 160}, {40, 190},
                               {39, 220}, {38, 250}, {36, 280}, {51, 310}, {49, 340}, {50, 370}}}};
    // Ports 1 to 10 stand 30 pixels apart from x = 10, so port 10 lands at 10 + 30 * 9 = 280 and
    // the first listed port of this row, 48, follows at 310.
    for (int n = 1; n <= 10; ++n)
        rows[0].portAndX << qMakePair(n, 10 + 30 * (n - 1));
    // The offset restarts with the row: port 11 is at x = 10 again and port 20 at 280, ahead of
    // port 42 at 310.
    for (int n = 11; n <= 20; ++n)
        rows[1].portAndX << qMakePair(n, 10 + 30 * (n - 11));
    // This run has just eight ports. Port 28 ends at 10 + 30 * 7 = 220, which leaves x = 250 to
    // port 35.
    for (int n = 21; n <= 28; ++n)
        rows[2].portAndX << qMakePair(n, 10 + 30 * (n - 21));
    return rows;
}

// The path is resolved against the working directory, so the pictures land wherever the test is
// started. An absolute argument comes back unchanged.
QString ArtefactPath(const QString &file)
{
    return QDir::current().absoluteFilePath(file);
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a case once per row of the
// function with the same name plus _data. Cases that just read properties share m_form; those that
// show or resize a window, click in it or need a translator build their own Form, so that no case
// depends on what an earlier one left behind.
class TstAppForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void namedObjects_data();
    void namedObjects();
    void windowName_data();
    void windowName();
    void bandHeights_data();
    void bandHeights();
    void splitters();
    void tabs();
    void menuBar();
    void menus_data();
    void menus();
    void texts_data();
    void texts();
    void englishTexts_data();
    void englishTexts();
    void everyTextHasEnglish();
    void sizes_data();
    void sizes();
    void fixedGeometry_data();
    void fixedGeometry();
    void panelPictureLiesBeneathIcons();
    void palettes_data();
    void palettes();
    void fonts_data();
    void fonts();
    void tablesAndTree();
    void agentPaneButtonsAreWhite_data();
    void agentPaneButtonsAreWhite();
    void tabOrder();
    void slotsByName_data();
    void slotsByName();
    void screenshots();

private:
    // One form for the cases that only read it; it is never shown.
    std::unique_ptr<Form> m_form;
    // A member rather than a local, because a failing QVERIFY returns from the case at once. The
    // translator then stays installed, and cleanup takes it out before the next case builds a
    // form.
    std::unique_ptr<QTranslator> m_translator;
};

// Runs once before the first case. The shared form is built after the resource call and while no
// translator is installed, so it holds the source texts that texts() and menus() compare. A
// translator installed later does not change them, since nothing calls retranslateUi on this form.
void TstAppForms::initTestCase()
{
    InitMeshlookResources();
    m_form = std::make_unique<Form>();
}

// Runs after each case and each data row, failed ones included. The translator is taken off the
// application before it is destroyed. englishTexts has removed it by then; removing it a second
// time does nothing.
void TstAppForms::cleanup()
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
}

// Lists the expected objects grouped by class. The object name doubles as the row's name, so a
// failure names the missing or misplaced object directly.
void TstAppForms::namedObjects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    // Takes one class and a list of names, and adds a row for each name. The class is later
    // compared as text with the object's own class name, so a subclass of the expected class does
    // not pass.
    const auto rows = [](const char *className, const QStringList &names) {
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(className);
    };
    rows("QAction", {"actionNew", "actionOpen", "actionSaveAs", "actionExit", "actionSetIPAddress", "actionImport",
                     "actionExport", "actionBasicSetting", "actionAbout", "actionUserGuide", "actionLegal",
                     "actionVlanIdSetting"});
    rows("QMenuBar", {"menuBar"});
    rows("QMenu", {"menu_File", "menu_Set", "menu_Help"});
    rows("QWidget", {"centralWidget", "horizontalLayoutWidget", "widgetDANTEImage", "widgetDANTEImage_child",
                     "tabPortState", "widgetPortState", "scrollAreaWidgetContents", "tab_Sw", "tab_fwup",
                     "tab_Config"});
    rows("QGridLayout", {"gridLayout", "gridLayout_2", "gridLayout_4", "gridLayout_9", "gridLayout_3",
                         "gridLayout_5", "gridLayout_6", "gridLayout_8", "gridLayout_7"});
    rows("QHBoxLayout", {"horizontalLayout", "horizontalLayout_4", "horizontalLayout_10", "horizontalLayout_2",
                         "horizontalLayout_3", "horizontalLayoutBaseSetting", "horizontalLayoutStackID",
                         "horizontalLayout_GetDateTime"});
    rows("QVBoxLayout", {"verticalLayout_3", "verticalLayout_4", "verticalLayout_5", "verticalLayout_6",
                         "verticalLayout", "verticalLayout_2", "verticalLayout_15"});
    rows("QFrame", {"frameKorvane", "horizontalFrameToolBar", "frameMessage", "frameMain", "frameDeviceDetail",
                    "frameTree", "frameConnectDevice", "frameConnectDevice_2", "frameSlaves"});
    rows("QSplitter", {"splitter_2", "splitter", "splitter_6"});
    rows("QLabel",
         {"label_12", "label_2", "label_IpAddr", "labelNotifyHistory", "labelDeviceDetail", "labelDantePanel",
          "labelDeviceName", "labelTransmitFlowsMax", "labelTransmitFlowsUnicast", "labelTransmitFlowsMulticast",
          "labelTransmitFlowsFree", "labelDanteData", "labelUtilizationTx", "labelUtilizationRx", "labelErrosTx",
          "labelErrosRx", "labelMute", "labelDanteLockState", "labelReceiveFlowsMax", "labelReceiveFlowsUnicast",
          "labelReceiveFlowsMulticast", "labelReceiveFlowsFree", "label",
          "labelPullUpDown", "labelDANTENodeMode", "labelDANTEPrimary", "labelDANTESecondary", "labelStackID",
          "labelPortState", "labelPort24GHz", "labelPort5GHz", "labelPort5GHz_2", "labelStackNo", "labelTree",
          "labelConnectDevice", "labelGetDateTimeTitle", "labelGetDateTime", "labelDispSlaveNum_List",
          "labelGetDateTimeTitle_3", "labelGetDateTime_Slaves", "labelSearchDisp_1", "labelConnectDevice_16",
          "labelDispSlaveNum", "labelSearchDisp_2", "labelConnectDevice_10", "labelDispSlaveNum_Config",
          "labelSearchDisp_3"});
    // The Dante panel's flow bars.
    rows("QPaintLabel", {"labelTransmitFlows", "labelReceiveFlows"});
    // Generates labelPort1 to labelPort53. The three band labels and labelPortState share the
    // prefix but not the number, so they are listed by hand with the other labels.
    QStringList ports;
    for (int n = 1; n <= 53; ++n)
        ports << QStringLiteral("labelPort%1").arg(n);
    rows("QLabel", ports);
    rows("QPushButton",
         {"pushButtonTest", "pushButtonBook", "pushButtonMouth", "pushButton_Map", "pushButton_Slaves",
          "pushButtonPing", "pushButtonSnap", "pushButtonNotify", "pushButtonHistory", "pushButtonWholemap",
          "pushButtonDANTE", "pushButtonSaveToFile", "pushButtonAllDeleteHistory", "pushButtonBaseSetting",
          "pushButtonWebSetting", "pushButtonDANTEController", "pushButtonClear", "pushButtonStack1",
          "pushButtonStack2", "pushButtonStack3", "pushButtonStack4", "pushButtonDeviceDetailHide",
          "pushButtonRefresh", "pushButton_Search", "pushButton_Search_FwUp", "pushButton_Search_Config",
          "pushButton_AllChk", "pushButton_AllRelease", "pushButton_AllChk_Config", "pushButton_AllRelease_Config"});
    rows("QToolButton", {"toolButtonRefresh_Slaves", "toolButton_DispSetting", "toolButton_ExportCsv",
                         "toolButton_FwUp", "toolButton_Config_Apply", "toolButton_Config_Save"});
    rows("QComboBox", {"comboBoxNetworkIF", "comboBoxReferenceNode"});
    rows("QLineEdit", {"lineEdit_Search", "lineEdit_Search_FwUp", "lineEdit_Search_Config"});
    rows("QTableWidget", {"tableWidgetMessage", "tableWidget", "tableWidget_Slaves", "tableWidget_Slaves_FwUp",
                          "tableWidget_Slaves_Config"});
    rows("QTreeWidget", {"treeWidget"});
    rows("QPlainTextEdit", {"plainTextEditDetailInfo"});
    rows("QScrollArea", {"scrollArea"});
    rows("QTabWidget", {"tabWidgetSlaveImage", "tabWidget_Slaves"});
}

// Every object is there once, of its class, enabled; only the agent list's
// pages behind the current one are hidden (and the menus, until they pop up).
void TstAppForms::namedObjects()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    Form &form = *m_form;
    // All matches are collected, not just the first, so that a name used twice fails here. The
    // lookups through named() elsewhere rely on this, as they would quietly take the first of two.
    const QList<QObject *> found = form.window.findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    // The meta-object gives the most derived class that has its own Q_OBJECT, which is how a
    // widget of the project's own type is told from the Qt class.
    QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), className);
    // Layouts and actions are no widgets and skip the checks below. Menus are left out because
    // they count as hidden until they pop up.
    if (auto *widget = qobject_cast<QWidget *>(found.first()); widget && !qobject_cast<QMenu *>(widget)) {
        QVERIFY(widget->isEnabled());
        // isHidden tells whether a widget was itself put into the hidden state, not whether it can
        // be seen, so it gives a useful answer although this form is never shown. A tab widget
        // hides the pages that are not current, here the second and third of the agent list.
        const bool backPage = name == QLatin1String("tab_fwup") || name == QLatin1String("tab_Config");
        QCOMPARE(widget->isHidden(), backPage);
    }
}

// The two rows cover both branches: an empty name that the form replaces and a given one that it
// must leave alone.
void TstAppForms::windowName_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a window without a name gets the form's") << QString() << QString::fromLatin1(kWindowName);
    QTest::newRow("a named window keeps its name") << QStringLiteral("Mine") << QStringLiteral("Mine");
}

void TstAppForms::windowName()
{
    QFETCH(QString, preset);
    QFETCH(QString, expected);
    // A fresh form per row, because the preset name counts only while setupUi runs.
    Form form(preset);
    QCOMPARE(form.window.objectName(), expected);
    QCOMPARE(form.window.size(), QSize(2020, 1000));
    QCOMPARE(form.window.minimumSize(), QSize(1350, 700));
    QCOMPARE(form.window.centralWidget(), form.ui.centralWidget);
    // menuWidget just reports what is set. QMainWindow::menuBar would create an empty bar if there
    // were none and so hide a missing one.
    QCOMPARE(form.window.menuWidget(), form.ui.menuBar);
    // The toolbar row is a frame inside the central widget, not a QToolBar. Searching the children
    // is a plain look, whereas QMainWindow::statusBar would create the very bar whose absence the
    // next line checks.
    QVERIFY(form.window.findChildren<QToolBar *>().isEmpty());
    QVERIFY(form.window.findChildren<QStatusBar *>().isEmpty());
}

// The first size equals the window's minimum and the second the size setupUi gives it. The third
// is much higher than both, so surplus height has to go to the main frame alone.
void TstAppForms::bandHeights_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("smallest window") << QSize(1350, 700);
    QTest::newRow("form's own size") << QSize(2020, 1000);
    QTest::newRow("tall window") << QSize(1500, 1600);
}

// The banner, toolbar row and message area keep their heights; the main frame
// takes the rest, below 1-pixel lines of the black background.
void TstAppForms::bandHeights()
{
    QFETCH(QSize, windowSize);
    Form form;
    form.window.resize(windowSize);
    form.window.show();
    // The layouts hand out their final geometry when the window is shown; positions read earlier
    // would not be the ones checked here.
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    const Ui_QVZmonitorClass &ui = form.ui;
    // Top to bottom, in the order of the grid rows. The loop uses the index both for the grid row
    // and for the neighbour above, so a new band has to be inserted at its place.
    const QList<QWidget *> bands = {ui.frameKorvane, ui.horizontalFrameToolBar, ui.frameMessage, ui.frameMain};
    // Heights of the first three bands. The list is shorter than the list of bands on purpose: the
    // main frame has no fixed height and is checked after the loop.
    const QList<int> fixedHeights = {30, 47, 150};
    int row, column, rowSpan, columnSpan;
    for (int i = 0; i < bands.size(); ++i) {
        ui.gridLayout->getItemPosition(ui.gridLayout->indexOf(bands[i]), &row, &column, &rowSpan, &columnSpan);
        // The bands start in row 1 of the grid, so the band with index 0 is expected in row 1 and
        // the main frame in row 4.
        QCOMPARE(row, i + 1);
        QCOMPARE(column, 0);
        QCOMPARE(columnSpan, 2);
        QCOMPARE(bands[i]->width(), ui.centralWidget->width());
        if (i < fixedHeights.size())
            QCOMPARE(bands[i]->height(), fixedHeights[i]);
        // QRect::bottom is the last pixel row inside the band, so the next row would be bottom + 1
        // and one free line makes it bottom + 2. The banner covers 0 to 29, the toolbar row starts
        // at 31 and ends at 77, the message area starts at 79 and the main frame at 230.
        if (i > 0)
            QCOMPARE(bands[i]->y(), bands[i - 1]->geometry().bottom() + 2);
    }
    QCOMPARE(ui.frameKorvane->y(), 0);
    QCOMPARE(ui.frameMain->geometry().bottom(), ui.centralWidget->height() - 1);
    // What is left after the three fixed bands and the three lines between the four bands. The
    // subtracted numbers add up to 230, the y at which the main frame starts.
    QCOMPARE(ui.frameMain->height(), ui.centralWidget->height() - 30 - 47 - 150 - 3);
}

// Checks which widget sits in which splitter and in what order. The order matters because a
// splitter places its children by index, so swapped children would swap the panes on screen.
void TstAppForms::splitters()
{
    Form form;
    const Ui_QVZmonitorClass &ui = form.ui;
    // The map view and the list view are stacked in one layout. screenshots switches between them
    // by hiding one splitter and showing the other, which works because neither contains the
    // other.
    QCOMPARE(ui.verticalLayout_4->count(), 2);
    QCOMPARE(ui.verticalLayout_4->itemAt(0)->widget(), ui.splitter_2);
    QCOMPARE(ui.verticalLayout_4->itemAt(1)->widget(), ui.splitter_6);

    QCOMPARE(ui.splitter_2->orientation(), Qt::Vertical);
    QCOMPARE(ui.splitter_2->count(), 2);
    QCOMPARE(ui.splitter_2->widget(0), ui.frameDeviceDetail);
    QCOMPARE(ui.splitter_2->widget(1), ui.horizontalLayoutWidget);
    // Collapsing is off for each of the three splitters, so dragging a handle stops at a pane's
    // minimum size and cannot make the pane vanish.
    QVERIFY(!ui.splitter_2->childrenCollapsible());

    QCOMPARE(ui.horizontalLayout_3->itemAt(0)->widget(), ui.splitter);
    QCOMPARE(ui.splitter->orientation(), Qt::Horizontal);
    QCOMPARE(ui.splitter->count(), 2);
    QCOMPARE(ui.splitter->widget(0), ui.frameTree);
    QCOMPARE(ui.splitter->widget(1), ui.frameConnectDevice);
    // The device list, not the tree, takes the width the splitter gains.
    QCOMPARE(ui.frameTree->sizePolicy().horizontalStretch(), 0);
    // Width the splitter gains is shared out by stretch: with 0 for the tree and 1 here, the
    // device list gets it.
    QCOMPARE(ui.frameConnectDevice->sizePolicy().horizontalStretch(), 1);
    QCOMPARE(ui.frameSlaves->sizePolicy().horizontalStretch(), 1);
    QVERIFY(ui.splitter->opaqueResize());
    QVERIFY(!ui.splitter->childrenCollapsible());

    QCOMPARE(ui.splitter_6->orientation(), Qt::Horizontal);
    QCOMPARE(ui.splitter_6->count(), 1);
    QCOMPARE(ui.splitter_6->widget(0), ui.frameSlaves);
    QVERIFY(ui.splitter_6->opaqueResize());
    QVERIFY(!ui.splitter_6->childrenCollapsible());

    // The detail pane's grid: title, text, Dante panel, front panel over three rows, buttons.
    const struct
    {
        // The item is kept rather than the widget; the loop gets the widget back from it and asks
        // the grid for the position.
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    } cells[] = {{ui.gridLayout_2->itemAt(ui.gridLayout_2->indexOf(ui.labelDeviceDetail)), 1, 0, 1, 1},
                 {ui.gridLayout_2->itemAt(ui.gridLayout_2->indexOf(ui.plainTextEditDetailInfo)), 2, 0, 1, 1},
                 {ui.gridLayout_2->itemAt(ui.gridLayout_2->indexOf(ui.widgetDANTEImage)), 2, 1, 1, 1},
                 {ui.gridLayout_2->itemAt(ui.gridLayout_2->indexOf(ui.tabWidgetSlaveImage)), 2, 2, 3, 1}};
    // The four numbers are compared as one list, so position and span of a widget are checked in a
    // single step. The tab widget has a row span of 3: it starts beside the detail text and
    // reaches two rows further down.
    for (const auto &cell : cells) {
        int row, column, rowSpan, columnSpan;
        ui.gridLayout_2->getItemPosition(ui.gridLayout_2->indexOf(cell.item->widget()), &row, &column, &rowSpan,
                                         &columnSpan);
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}),
                 QList<int>({cell.row, cell.column, cell.rowSpan, cell.columnSpan}));
    }
    // The buttons are a nested layout, not a widget, so they are found by walking the grid's
    // items. The flag is needed because a grid without that layout would pass through the loop
    // without a single comparison.
    bool buttonsFound = false;
    for (int i = 0; i < ui.gridLayout_2->count(); ++i) {
        if (ui.gridLayout_2->itemAt(i)->layout() != ui.horizontalLayoutBaseSetting)
            continue;
        int row, column, rowSpan, columnSpan;
        ui.gridLayout_2->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QList<int>({row, column}), QList<int>({3, 0}));
        buttonsFound = true;
    }
    QVERIFY(buttonsFound);
}

void TstAppForms::tabs()
{
    Form form;
    const Ui_QVZmonitorClass &ui = form.ui;
    QCOMPARE(ui.tabWidgetSlaveImage->count(), 1);
    QCOMPARE(ui.tabWidgetSlaveImage->widget(0), ui.tabPortState);
    // The first page being current here is also what namedObjects relies on for the agent list:
    // the pages behind the current one are the hidden ones.
    QCOMPARE(ui.tabWidgetSlaveImage->currentIndex(), 0);
    QCOMPARE(ui.tabWidgetSlaveImage->tabPosition(), QTabWidget::South);
    QCOMPARE(ui.tabWidgetSlaveImage->tabShape(), QTabWidget::Rounded);

    QCOMPARE(ui.tabWidget_Slaves->count(), 3);
    QCOMPARE(ui.tabWidget_Slaves->widget(0), ui.tab_Sw);
    QCOMPARE(ui.tabWidget_Slaves->widget(1), ui.tab_fwup);
    QCOMPARE(ui.tabWidget_Slaves->widget(2), ui.tab_Config);
    QCOMPARE(ui.tabWidget_Slaves->currentIndex(), 0);
    QCOMPARE(ui.tabWidget_Slaves->tabPosition(), QTabWidget::North);

    // Each agent page: a grid whose only cell holds the inner grid.
    const struct
    {
        // The page, the grid set on it and the grid nested in that one. The nested grid is reached
        // as a layout item of the outer grid, since it is not the layout of any widget.
        QWidget *page;
        QGridLayout *outer, *inner;
    } pages[] = {{ui.tab_Sw, ui.gridLayout_9, ui.gridLayout_3},
                 {ui.tab_fwup, ui.gridLayout_5, ui.gridLayout_6},
                 {ui.tab_Config, ui.gridLayout_8, ui.gridLayout_7}};
    for (const auto &page : pages) {
        QCOMPARE(page.page->layout(), page.outer);
        QCOMPARE(page.outer->count(), 1);
        QCOMPARE(page.outer->itemAt(0)->layout(), page.inner);
        QCOMPARE(page.inner->spacing(), 0);
    }
    // The agent tables span the inner grids' full width.
    const struct
    {
        QGridLayout *grid;
        QWidget *table;
        // The expected row and column span differ per page, as each page has its own controls
        // above the table. Column 0 and a row span of 1 are common to the three and are written
        // into the comparison.
        int row, columnSpan;
    } tables[] = {{ui.gridLayout_3, ui.tableWidget_Slaves, 8, 13},
                  {ui.gridLayout_6, ui.tableWidget_Slaves_FwUp, 7, 17},
                  {ui.gridLayout_7, ui.tableWidget_Slaves_Config, 5, 15}};
    for (const auto &table : tables) {
        int row, column, rowSpan, columnSpan;
        table.grid->getItemPosition(table.grid->indexOf(table.table), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({table.row, 0, 1, table.columnSpan}));
    }
}

void TstAppForms::menuBar()
{
    Form form;
    QStringList menus;
    // An entry that opens a menu is reported by the menu's name, any other entry by the action's
    // own. A plain action slipped into the bar would therefore appear in the list and fail the
    // comparison.
    for (QAction *action : form.ui.menuBar->actions())
        menus << (action->menu() ? action->menu()->objectName() : action->objectName());
    QCOMPARE(menus, QStringList({"menu_File", "menu_Set", "menu_Help"}));
}

// The title is the source text with its "&" marker, and the entries are object names in menu
// order. A separator has no name to compare, so "-" stands for it, which means a moved separator
// fails just like a moved action.
void TstAppForms::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("File") << "menu_File" << QStringLiteral("ファイル(&F)")
                          << QStringList({"actionNew", "actionOpen", "actionSaveAs", "-", "actionExit"});
    QTest::newRow("Set") << "menu_Set" << QStringLiteral("設定(&S)")
                         << QStringList({"actionSetIPAddress", "-", "actionImport", "actionExport", "-",
                                         "actionBasicSetting", "actionVlanIdSetting"});
    QTest::newRow("Help") << "menu_Help" << QStringLiteral("ヘルプ(&H)")
                          << QStringList({"actionUserGuide", "actionAbout", "actionLegal"});
}

// Entries in order, "-" for a separator; the actions belong to the window and carry
// no shortcut, icon or check state.
void TstAppForms::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    Form &form = *m_form;
    auto *m = named<QMenu>(&form.window, menu);
    QVERIFY(m);
    // The menu must hang on the menu bar, while the actions inside it are expected to be children
    // of the window. Moving an action into a menu's ownership would break the second check below.
    QCOMPARE(m->parent(), form.ui.menuBar);
    QCOMPARE(m->title(), title);
    QStringList actual;
    for (QAction *action : m->actions()) {
        // Separators leave the loop here, because the checks on ownership and shortcuts are meant
        // for the named actions.
        if (action->isSeparator()) {
            actual << QStringLiteral("-");
            continue;
        }
        actual << action->objectName();
        QCOMPARE(action->parent(), &form.window);
        QVERIFY(action->shortcut().isEmpty());
        QVERIFY(action->icon().isNull());
        QVERIFY(!action->isCheckable());
    }
    QCOMPARE(actual, entries);
}

void TstAppForms::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Uses the object name both as the row's name and as the value, so a failing row tells which
    // object shows the wrong text.
    const auto row = [](const char *name, const QString &text) { QTest::newRow(name) << name << text; };
    row("actionNew", QStringLiteral("新規作成(&N)"));
    row("actionOpen", QStringLiteral("開く(&O)"));
    row("actionSaveAs", QStringLiteral("名前を付けて保存(&S)"));
    row("actionExit", QStringLiteral("終了(&X)"));
    row("actionSetIPAddress", QStringLiteral("PCのIPアドレス設定を開く(&I)"));
    row("actionImport", QStringLiteral("ラベル設定のインポート"));
    row("actionExport", QStringLiteral("ラベル設定のエクスポート"));
    row("actionBasicSetting", QStringLiteral("基本設定"));
    row("actionVlanIdSetting", QStringLiteral("VLANの登録"));
    row("actionUserGuide", QStringLiteral("ユーザーガイド"));
    row("actionAbout", QStringLiteral("About"));
    row("actionLegal", QStringLiteral("Legal"));
    // The comparison is exact, so the space after the colon belongs to the expected text. The same
    // goes for the double spaces in the text of labelDanteData.
    row("label_2", QStringLiteral("IPアドレス(PC) : "));
    row("label_IpAddr", QStringLiteral("255.255.255.255"));
    row("pushButton_Map", QStringLiteral("マップ"));
    row("pushButton_Slaves", QStringLiteral("リスト"));
    row("labelNotifyHistory", QStringLiteral("通知内容"));
    row("pushButtonSaveToFile", QStringLiteral("ファイルに保存"));
    row("pushButtonAllDeleteHistory", QStringLiteral("すべて削除"));
    row("pushButtonTest", QStringLiteral("Test1"));
    row("pushButtonBook", QStringLiteral("Test2"));
    row("pushButtonMouth", QStringLiteral("Test3"));
    row("labelTree", QStringLiteral("ソート順："));
    row("labelConnectDevice", QStringLiteral("接続機器"));
    row("labelGetDateTimeTitle", QStringLiteral("取得日時："));
    row("labelDeviceDetail", QStringLiteral("機器詳細"));
    row("labelStackID", QStringLiteral("スタックID"));
    row("pushButtonStack1", QStringLiteral("1"));
    row("pushButtonStack2", QStringLiteral("2"));
    row("pushButtonStack3", QStringLiteral("3"));
    row("pushButtonStack4", QStringLiteral("4"));
    row("pushButtonBaseSetting", QStringLiteral("機器設定"));
    row("pushButtonWebSetting", QStringLiteral("Web GUI"));
    row("pushButtonDANTEController", QStringLiteral("Dante Controller"));
    // The texts set up for the flow figures are consistent with each other: 16 + 6 + 10 = 32 for
    // transmit, and 16 + 0 + 16 = 32 for receive further down.
    row("labelTransmitFlowsMax", QStringLiteral("32"));
    row("labelTransmitFlowsUnicast", QStringLiteral("16"));
    row("labelTransmitFlowsMulticast", QStringLiteral("6"));
    row("labelTransmitFlowsFree", QStringLiteral("10"));
    row("labelReceiveFlowsMax", QStringLiteral("32"));
    row("labelReceiveFlowsUnicast", QStringLiteral("16"));
    row("labelReceiveFlowsMulticast", QStringLiteral("0"));
    row("labelReceiveFlowsFree", QStringLiteral("16"));
    row("labelDanteData", QStringLiteral("0kHz  0bit  0us"));
    row("labelUtilizationTx", QStringLiteral("0Kbps"));
    row("labelUtilizationRx", QStringLiteral("0Kbps"));
    row("labelErrosTx", QStringLiteral("0"));
    row("labelErrosRx", QStringLiteral("0"));
    row("label", QStringLiteral("Pull-up/down"));
    row("toolButton_DispSetting", QStringLiteral("表示設定"));
    row("toolButton_ExportCsv", QStringLiteral("CSVエクスポート"));
    row("toolButtonRefresh_Slaves", QStringLiteral("表示の更新"));
    row("labelGetDateTimeTitle_3", QStringLiteral("取得日時："));
    row("labelSearchDisp_1", QStringLiteral("検索結果を表示中"));
    row("labelDispSlaveNum_List", QStringLiteral("表示件数"));
    row("pushButton_AllChk", QStringLiteral("すべて選択"));
    row("pushButton_AllRelease", QStringLiteral("選択を解除"));
    row("labelConnectDevice_16", QStringLiteral("この画面にはファームウェア更新対応エージェントのみ表示されます。"));
    row("labelSearchDisp_2", QStringLiteral("検索結果を表示中"));
    row("toolButton_FwUp", QStringLiteral("ファームウェア更新"));
    row("labelDispSlaveNum", QStringLiteral("表示件数"));
    row("pushButton_AllChk_Config", QStringLiteral("すべて選択"));
    row("pushButton_AllRelease_Config", QStringLiteral("選択を解除"));
    row("labelConnectDevice_10",
        QStringLiteral("この画面にはCONFIGインポート/エクスポート対応エージェントのみ表示されます。"));
    row("toolButton_Config_Apply", QStringLiteral("CONFIGのインポート"));
    row("toolButton_Config_Save", QStringLiteral("CONFIGのエクスポート"));
    row("labelSearchDisp_3", QStringLiteral("検索結果を表示中"));
    row("labelDispSlaveNum_Config", QStringLiteral("表示件数"));
    // Pictures and values written at run time: no text.
    for (const char *name : {"label_12", "pushButtonPing", "pushButtonWholemap", "pushButtonSnap", "pushButtonNotify",
                             "pushButtonHistory", "pushButtonDANTE", "labelDantePanel", "labelDeviceName",
                             "labelMute", "pushButtonClear", "labelDanteLockState", "labelTransmitFlows",
                             "labelReceiveFlows", "labelDANTENodeMode", "labelDANTEPrimary", "labelDANTESecondary",
                             "labelPort1", "labelPort53", "labelPort5GHz", "labelPort24GHz", "labelPort5GHz_2",
                             "labelPortState", "labelStackNo", "pushButtonDeviceDetailHide", "labelGetDateTime",
                             "labelGetDateTime_Slaves", "pushButton_Search", "pushButton_Search_FwUp",
                             "pushButton_Search_Config", "pushButtonRefresh", "labelPullUpDown"})
        row(name, QString());
}

// The source texts, shown as they are without a translation, "&" markers included.
void TstAppForms::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    Form &form = *m_form;
    // Looked up as a plain QObject because the rows mix actions, labels and buttons. They have no
    // common class with a text() method, but each has a property called "text".
    QObject *object = named(&form.window, name);
    QVERIFY(object);
    QCOMPARE(object->property("text").toString(), text);
}

// The rows go through the different places where a form keeps its texts: window title, menu title,
// action, label, button and tab. An empty name stands for the window itself, which named() cannot
// find because it searches below it.
void TstAppForms::englishTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("japanese");
    QTest::addColumn<QString>("english");
    QTest::newRow("window title") << QString() << QStringLiteral("Korvane Meshlook") << QStringLiteral("Korvane Meshlook");
    QTest::newRow("menu_File") << "menu_File" << QStringLiteral("ファイル(&F)") << QStringLiteral("&File");
    QTest::newRow("menu_Set") << "menu_Set" << QStringLiteral("設定(&S)") << QStringLiteral("&Settings");
    QTest::newRow("menu_Help") << "menu_Help" << QStringLiteral("ヘルプ(&H)") << QStringLiteral("&Help");
    QTest::newRow("actionExit") << "actionExit" << QStringLiteral("終了(&X)") << QStringLiteral("E&xit");
    QTest::newRow("actionVlanIdSetting") << "actionVlanIdSetting" << QStringLiteral("VLANの登録")
                                         << QStringLiteral("VLAN registration");
    QTest::newRow("labelConnectDevice") << "labelConnectDevice" << QStringLiteral("接続機器")
                                        << QStringLiteral("Connected devices");
    QTest::newRow("toolButton_Config_Save") << "toolButton_Config_Save" << QStringLiteral("CONFIGのエクスポート")
                                            << QStringLiteral("Export CONFIG");
    QTest::newRow("tab_fwup") << "tab_fwup" << QStringLiteral("ファームウェア更新")
                              << QStringLiteral("Firmware update");
    QTest::newRow("tabPortState") << "tabPortState" << QStringLiteral("ポート状態") << QStringLiteral("Port status");
}

// The English file replaces the texts at setup, and retranslateUi brings back the
// source texts once the translator is gone.
void TstAppForms::englishTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, japanese);
    QFETCH(QString, english);
    // The environment variable has to name the directory with the translation file. The path is
    // printed when loading fails, so a variable that is not set can be told from a file that was
    // not built.
    const QString qm = QDir(qEnvironmentVariable("MESHLOOK_BIN_DIR")).filePath(QStringLiteral("Meshlook_en.qm"));
    m_translator = std::make_unique<QTranslator>();
    QVERIFY2(m_translator->load(qm), qPrintable(qm));
    // Installed before the form is built, since setupUi looks up the translations while it sets
    // the texts. The first comparison below thus tests setup alone, without a call to
    // retranslateUi.
    QVERIFY(QCoreApplication::installTranslator(m_translator.get()));

    Form form;
    // Fetches the text from wherever the object keeps it, and is called twice so that both
    // languages are read the same way. An object that does not exist gives an empty string and so
    // fails against the expected text.
    const auto textOf = [&form, &name]() -> QString {
        if (name.isEmpty())
            return form.window.windowTitle();
        QObject *object = named(&form.window, name);
        if (auto *menu = qobject_cast<QMenu *>(object))
            return menu->title();
        // A tab's label belongs to the tab widget, not to the page. A page's parent is the stack
        // inside the tab widget, so the tab widget is the grandparent; a widget without such a
        // grandparent falls through to its "text" property.
        if (auto *page = qobject_cast<QWidget *>(object); page && page->parentWidget()
            && qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget())) {
            auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget());
            return tabs->tabText(tabs->indexOf(page));
        }
        return object ? object->property("text").toString() : QString();
    };
    QCOMPARE(textOf(), english);

    // Removing the translator leaves the texts in the widgets as they are. They turn back to
    // Japanese when retranslateUi looks them up again, and it is this call that the last
    // comparison tests.
    QCoreApplication::removeTranslator(m_translator.get());
    form.ui.retranslateUi(&form.window);
    QCOMPARE(textOf(), japanese);
}

// With the English file loaded no Japanese is left anywhere in the form: every
// text the form sets has its entry in the translation.
void TstAppForms::everyTextHasEnglish()
{
    const QString qm = QDir(qEnvironmentVariable("MESHLOOK_BIN_DIR")).filePath(QStringLiteral("Meshlook_en.qm"));
    m_translator = std::make_unique<QTranslator>();
    QVERIFY2(m_translator->load(qm), qPrintable(qm));
    QVERIFY(QCoreApplication::installTranslator(m_translator.get()));
    Form form;
    // Recognises Japanese by code range. The first range takes in Japanese punctuation, kana and
    // the common ideographs, the second the fullwidth and halfwidth forms. One such character is
    // enough: "ソート順：" is caught at its first, U+30BD, while "Web GUI" has none.
    const auto isJapanese = [](const QString &text) {
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if ((u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF))
                return true;
        }
        return false;
    };
    QStringList untranslated;
    // Collects the finds instead of failing at the first, so one run lists each untranslated text
    // together with the object it belongs to.
    const auto check = [&](const QString &where, const QString &text) {
        if (isJapanese(text))
            untranslated << where + QLatin1String(": ") + text;
    };
    check(QStringLiteral("window title"), form.window.windowTitle());
    // Goes through actions and layouts as well as widgets. An object without a "text" property
    // reads as an empty string, which contains no Japanese and so passes.
    for (QObject *object : form.window.findChildren<QObject *>()) {
        check(object->objectName(), object->property("text").toString());
        if (auto *menu = qobject_cast<QMenu *>(object))
            check(menu->objectName(), menu->title());
        // Tab labels are no property of the pages, so they are read from the tab widget and
        // reported under the page's name.
        if (auto *tabs = qobject_cast<QTabWidget *>(object)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(tabs->widget(i)->objectName(), tabs->tabText(i));
        }
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1String(", "))));
}

// Each row holds minimum, maximum and the two size policies of a widget. These are settings, not
// results of a layout, which is why they can be read from the shared form without showing it.
void TstAppForms::sizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    // Qt's largest widget size, 16777215, which is also the default maximum. In the rows it means
    // that no upper limit was set in that direction.
    const int MAX = QWIDGETSIZE_MAX;
    // The policies are passed on as int to match the int columns; sizes() converts the widget's
    // policies the same way before it compares.
    const auto row = [](const char *name, QSize min, QSize max, QSizePolicy::Policy h, QSizePolicy::Policy v) {
        QTest::newRow(name) << name << min << max << int(h) << int(v);
    };
    using P = QSizePolicy;
    row("frameKorvane", {0, 30}, {MAX, 30}, P::Preferred, P::Fixed);
    row("horizontalFrameToolBar", {0, 47}, {MAX, 47}, P::Preferred, P::Fixed);
    row("frameMessage", {0, 150}, {MAX, 150}, P::Preferred, P::Fixed);
    row("frameMain", {0, 30}, {MAX, MAX}, P::Preferred, P::Preferred);
    row("comboBoxNetworkIF", {100, 25}, {300, MAX}, P::Maximum, P::Fixed);
    row("label_IpAddr", {100, 25}, {130, 25}, P::Fixed, P::Fixed);
    row("pushButton_Map", {50, 0}, {80, MAX}, P::Minimum, P::Fixed);
    row("pushButtonPing", {90, 0}, {100, 45}, P::Preferred, P::Preferred);
    row("pushButtonDANTE", {100, 0}, {100, 45}, P::Preferred, P::Preferred);
    row("frameDeviceDetail", {0, 240}, {MAX, MAX}, P::Preferred, P::Preferred);
    row("plainTextEditDetailInfo", {270, 110}, {270, MAX}, P::Fixed, P::Expanding);
    row("widgetDANTEImage", {850, 145}, {MAX, MAX}, P::Preferred, P::Expanding);
    row("widgetDANTEImage_child", {850, 137}, {MAX, 137}, P::Preferred, P::Fixed);
    row("tabWidgetSlaveImage", {850, 150}, {16777212, MAX}, P::Expanding, P::Expanding);
    // Two odd values that have to stay. The maximum height 117 lies below the minimum 126, and Qt
    // lets the minimum win; the maximum width is one below the largest.
    // panelPictureLiesBeneathIcons checks what the layout makes of them.
    row("widgetPortState", {0, 126}, {16777214, 117}, P::Fixed, P::Fixed);
    row("pushButtonStack1", {30, 30}, {30, 30}, P::Preferred, P::Fixed);
    // The horizontal policy differs from that of the first stack button. It has no effect on the
    // size, as minimum and maximum both pin the button to 30 by 30.
    row("pushButtonStack4", {30, 30}, {30, 30}, P::Minimum, P::Fixed);
    row("frameTree", {280, 0}, {MAX, MAX}, P::Expanding, P::Preferred);
    row("treeWidget", {200, 0}, {MAX, MAX}, P::Expanding, P::Preferred);
    row("frameConnectDevice", {0, 0}, {MAX, MAX}, P::Expanding, P::Preferred);
    row("frameSlaves", {0, 300}, {MAX, MAX}, P::Expanding, P::Expanding);
    row("tabWidget_Slaves", {850, 150}, {MAX, MAX}, P::Preferred, P::Preferred);
    row("toolButtonRefresh_Slaves", {120, 50}, {120, 50}, P::Minimum, P::Minimum);
    row("toolButton_FwUp", {130, 50}, {130, 50}, P::Minimum, P::Minimum);
    row("toolButton_Config_Save", {150, 50}, {150, 50}, P::Minimum, P::Minimum);
    row("labelDispSlaveNum_Config", {230, 25}, {380, MAX}, P::Fixed, P::Fixed);
    row("menuBar", {0, 0}, {MAX, MAX}, P::MinimumExpanding, P::Minimum);
}

void TstAppForms::sizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    Form &form = *m_form;
    auto *widget = named<QWidget>(&form.window, name);
    QVERIFY(widget);
    QCOMPARE(widget->minimumSize(), minimum);
    QCOMPARE(widget->maximumSize(), maximum);
    QCOMPARE(int(widget->sizePolicy().horizontalPolicy()), horizontal);
    QCOMPARE(int(widget->sizePolicy().verticalPolicy()), vertical);
}

// Positions are relative to the parent widget. The rows hold for a form that was never shown, so
// they are for widgets whose geometry setupUi sets itself; a widget placed by a layout would not
// have its final position yet.
void TstAppForms::fixedGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    const auto row = [](const QString &name, QRect r) { QTest::newRow(qPrintable(name)) << name << r; };
    row("label_12", {10, 2, 103, 26});
    row("pushButtonTest", {295, 0, 156, 26});
    row("pushButtonBook", {485, 0, 136, 26});
    row("pushButtonMouth", {655, 0, 126, 26});
    row("labelDantePanel", {4, -1, 676, 137});
    row("labelDeviceName", {35, 26, 301, 23});
    row("labelTransmitFlowsMax", {60, 66, 30, 16});
    row("labelTransmitFlowsUnicast", {175, 66, 25, 16});
    row("labelTransmitFlowsMulticast", {265, 66, 25, 16});
    row("labelTransmitFlowsFree", {325, 66, 25, 16});
    row("labelDanteData", {360, 40, 145, 16});
    row("labelUtilizationTx", {389, 78, 75, 15});
    row("labelUtilizationRx", {389, 94, 75, 15});
    row("labelErrosTx", {470, 77, 75, 15});
    row("labelErrosRx", {470, 94, 75, 15});
    row("labelMute", {590, 22, 56, 25});
    row("pushButtonClear", {570, 80, 54, 25});
    row("labelDanteLockState", {360, 28, 111, 13});
    row("labelReceiveFlowsMax", {60, 96, 30, 16});
    row("labelReceiveFlowsUnicast", {175, 96, 25, 16});
    row("labelReceiveFlowsMulticast", {265, 96, 25, 16});
    row("labelReceiveFlowsFree", {325, 96, 25, 16});
    row("labelTransmitFlows", {120, 58, 221, 10});
    row("labelReceiveFlows", {120, 88, 221, 10});
    row("label", {505, 28, 80, 12});
    row("labelPullUpDown", {505, 40, 80, 16});
    // Maximum 0x0 below the minimum: the minimum wins.
    row("labelDANTENodeMode", {690, 18, 122, 96});
    row("labelDANTEPrimary", {705, 50, 32, 21});
    row("labelDANTESecondary", {765, 50, 32, 21});
    row("pushButtonDeviceDetailHide", {5, 0, 26, 121});
    row("scrollArea", {32, 0, 1000, 126});
    row("labelPortState", {10, 10, 1000, 100});
    // Adds a row for each of the 53 port labels. With a width of 26 and a step of 30 between
    // neighbours, 4 pixels stay free: port 1 covers x 10 to 35 and port 2 starts at 40.
    for (const PortRow &portRow : PortRows()) {
        for (const auto &port : portRow.portAndX)
            row(QStringLiteral("labelPort%1").arg(port.first), {port.second, portRow.y, 26, 21});
    }
    row("labelPort24GHz", {320, 90, 38, 27});
    row("labelPort5GHz", {360, 90, 38, 27});
    row("labelPort5GHz_2", {90, 90, 38, 27});
    row("labelStackNo", {10, 90, 26, 21});
}

void TstAppForms::fixedGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    Form &form = *m_form;
    auto *widget = named<QWidget>(&form.window, name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
}

void TstAppForms::panelPictureLiesBeneathIcons()
{
    Form form;
    // Takes the direct child widgets in the order of the child list and skips a layout, which is a
    // child as well but no widget. Expected are the panel picture, 53 ports, three band labels and
    // the stack number, 58 in all.
    QWidgetList stack;
    for (QObject *child : form.ui.scrollAreaWidgetContents->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child))
            stack << widget;
    }
    // Children paint in list order: the first lies beneath all others.
    QCOMPARE(stack.size(), 1 + 53 + 3 + 1);
    // If the picture were created after the port labels, it would be painted over them and the
    // icons would be hidden, although each geometry would still be right.
    QCOMPARE(stack.first(), form.ui.labelPortState);
    QCOMPARE(stack.last(), form.ui.labelStackNo);
    QCOMPARE(form.ui.scrollArea->widget(), form.ui.scrollAreaWidgetContents);
    QVERIFY(form.ui.scrollArea->widgetResizable());
    QCOMPARE(form.ui.scrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.ui.scrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

    // Its maximum height lies below its minimum: laid out, it is as high as its
    // minimum. Its maximum width just below the largest keeps a fixed policy from
    // shrinking it to its empty size hint: it spans the page.
    form.window.show();
    // The two sizes below come from the layout, so they need a window that has been shown; this is
    // why the case does not use the shared form.
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    // The minimum of 126 wins over the maximum of 117.
    QCOMPARE(form.ui.widgetPortState->height(), 126);
    QCOMPARE(form.ui.widgetPortState->width(), form.ui.tabPortState->width());
}

void TstAppForms::palettes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    // Colour group and role travel as int to match the columns, and palettes() casts them back.
    // The row has a label of its own because one widget appears several times with different
    // groups or roles.
    const auto row = [](const char *label, const char *name, QPalette::ColorGroup g, QPalette::ColorRole r,
                        QColor c) { QTest::newRow(label) << name << int(g) << int(r) << c; };
    using Q = QPalette;
    row("central background black", "centralWidget", Q::Active, Q::Window, rgb(0, 0, 0));
    row("central disabled base black", "centralWidget", Q::Disabled, Q::Base, rgb(0, 0, 0));
    row("banner", "frameKorvane", Q::Inactive, Q::Window, rgb(32, 32, 32));
    row("banner disabled base", "frameKorvane", Q::Disabled, Q::Base, rgb(32, 32, 32));
    row("toolbar row white", "horizontalFrameToolBar", Q::Active, Q::Window, rgb(255, 255, 255));
    row("main frame", "frameMain", Q::Active, Q::Window, rgb(220, 220, 220));
    row("IP label black text", "label_IpAddr", Q::Active, Q::BrightText, rgb(0, 0, 0));
    row("Test2 magenta", "pushButtonBook", Q::Active, Q::ButtonText, rgb(255, 0, 255));
    row("Test2 disabled gray", "pushButtonBook", Q::Disabled, Q::ButtonText, rgb(120, 120, 120));
    row("detail pane", "frameDeviceDetail", Q::Active, Q::Window, rgb(40, 40, 40));
    row("detail pane disabled window kept", "frameDeviceDetail", Q::Disabled, Q::Window, rgb(40, 40, 40));
    row("detail pane disabled text", "frameDeviceDetail", Q::Disabled, Q::WindowText, rgb(120, 120, 120));
    row("detail text disabled base", "plainTextEditDetailInfo", Q::Disabled, Q::Base, rgb(240, 240, 240));
    row("Dante panel", "widgetDANTEImage", Q::Active, Q::Window, rgb(76, 76, 76));
    row("Dante clear button disabled", "pushButtonClear", Q::Disabled, Q::Button, rgb(77, 77, 77));
    row("device button", "pushButtonWebSetting", Q::Active, Q::Button, rgb(50, 50, 50));
    row("pane palette", "frameTree", Q::Active, Q::Window, rgb(40, 40, 40));
    row("pane palette disabled base", "frameSlaves", Q::Disabled, Q::Base, rgb(40, 40, 40));
    row("white text label", "labelGetDateTime_Slaves", Q::Active, Q::WindowText, rgb(255, 255, 255));
    row("tree base", "treeWidget", Q::Active, Q::Base, rgb(76, 76, 76));
    // The highlight differs by group: gray 96 while the table is active, but 0, 120, 215 while it
    // is disabled. Reading one group would miss a change in the other, so both have a row.
    row("device table highlight", "tableWidget", Q::Active, Q::Highlight, rgb(96, 96, 96));
    row("device table disabled highlight", "tableWidget", Q::Disabled, Q::Highlight, rgb(0, 120, 215));
    row("agent table highlight", "tableWidget_Slaves", Q::Inactive, Q::Highlight, rgb(96, 96, 96));
    row("agent tool button", "toolButton_FwUp", Q::Disabled, Q::ButtonText, rgb(120, 120, 120));
}

void TstAppForms::palettes()
{
    QFETCH(QString, name);
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    Form &form = *m_form;
    auto *widget = named<QWidget>(&form.window, name);
    QVERIFY(widget);
    // palette() is the resolved palette, with what the widget inherits from its parents merged in.
    // The check therefore holds no matter whether a colour is set on the widget or on a pane above
    // it.
    QCOMPARE(widget->palette().color(QPalette::ColorGroup(group), QPalette::ColorRole(role)), colour);
}

// The three test buttons carry one style each, bold, italic and underline, so a mix-up between the
// three flags shows in their rows.
void TstAppForms::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::newRow("Test1") << "pushButtonTest" << 18 << true << false << false;
    QTest::newRow("Test2") << "pushButtonBook" << 20 << false << true << false;
    QTest::newRow("Test3") << "pushButtonMouth" << 20 << false << false << true;
    QTest::newRow("message title") << "labelNotifyHistory" << 12 << true << false << false;
    QTest::newRow("message table") << "tableWidgetMessage" << 8 << false << false << false;
    QTest::newRow("Dante device name") << "labelDeviceName" << 12 << false << false << false;
    QTest::newRow("Dante mute") << "labelMute" << 12 << true << false << false;
    QTest::newRow("Dante errors") << "labelErrosRx" << 9 << false << false << false;
    QTest::newRow("Dante clear") << "pushButtonClear" << 11 << false << false << false;
}

// Every widget has the window's family; sizes and styles where the form sets them.
void TstAppForms::fonts()
{
    QFETCH(QString, name);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    Form &form = *m_form;
    auto *widget = named<QWidget>(&form.window, name);
    QVERIFY(widget);
    // This is the font as requested, not the one the system finds for it. The family check
    // therefore also passes on a machine where Meiryo UI is not installed.
    const QFont font = widget->font();
    QCOMPARE(font.family(), QStringLiteral("Meiryo UI"));
    // pointSize is -1 for a font whose size was set in pixels, so the row also fails if the form
    // changes to pixel sizes.
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.underline(), underline);
}

// The panes start empty: the views set the real columns and headers later.
void TstAppForms::tablesAndTree()
{
    Form form;
    const Ui_QVZmonitorClass &ui = form.ui;
    for (QTableWidget *table :
         {ui.tableWidget, ui.tableWidget_Slaves, ui.tableWidget_Slaves_FwUp, ui.tableWidget_Slaves_Config}) {
        QCOMPARE(table->columnCount(), 10);
        QCOMPARE(table->rowCount(), 0);
        // With sorting on, a QTableWidget may move a row as soon as an item is set in its sort
        // column, which code that fills these tables has to reckon with.
        QVERIFY(table->isSortingEnabled());
        QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->horizontalHeader()->minimumSectionSize(), 35);
        QCOMPARE(table->frameShape(), QFrame::NoFrame);
        QVERIFY(table->styleSheet().contains(QLatin1String("gridline-color: rgb(76, 76, 76);")));
        // Compares two truth values: the style sheets of the three agent tables must mention
        // QLineEdit and that of the device table must not.
        QCOMPARE(table->styleSheet().contains(QLatin1String("QLineEdit")), table != ui.tableWidget);
    }
    QCOMPARE(ui.tableWidgetMessage->columnCount(), 2);
    // No header item is set for the column, so a null pointer is the expected result.
    QCOMPARE(ui.tableWidgetMessage->horizontalHeaderItem(0), nullptr);
    QCOMPARE(ui.tableWidgetMessage->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!ui.tableWidgetMessage->showGrid());
    QVERIFY(ui.tableWidgetMessage->verticalHeader()->isHidden());
    QCOMPARE(ui.tableWidgetMessage->horizontalHeader()->defaultSectionSize(), 150);
    QCOMPARE(ui.tableWidgetMessage->verticalHeader()->defaultSectionSize(), 15);

    QCOMPARE(ui.treeWidget->columnCount(), 2);
    QCOMPARE(ui.treeWidget->topLevelItemCount(), 0);
    QVERIFY(ui.treeWidget->header()->isHidden());
    // The tree's header is hidden, yet its item still carries the texts "1" and "2" for the two
    // columns.
    QCOMPARE(ui.treeWidget->headerItem()->text(0), QStringLiteral("1"));
    QCOMPARE(ui.treeWidget->headerItem()->text(1), QStringLiteral("2"));
    QCOMPARE(ui.treeWidget->iconSize(), QSize(87, 32));
    QCOMPARE(ui.treeWidget->textElideMode(), Qt::ElideNone);
    QVERIFY(ui.treeWidget->isAnimated());
    QVERIFY(ui.treeWidget->dragEnabled());
    QVERIFY(ui.treeWidget->header()->stretchLastSection());
    QCOMPARE(ui.treeWidget->header()->defaultSectionSize(), 20);
    QCOMPARE(ui.treeWidget->header()->minimumSectionSize(), 10);

    QCOMPARE(ui.comboBoxNetworkIF->count(), 0);
    QCOMPARE(ui.comboBoxReferenceNode->count(), 0);
    QVERIFY(ui.plainTextEditDetailInfo->isReadOnly());
    QCOMPARE(ui.plainTextEditDetailInfo->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The check state of these two is passed on to their slots, as slotsByName shows, so they have
    // to be checkable. The two on the next line are plain push buttons.
    QVERIFY(ui.pushButtonNotify->isCheckable() && ui.pushButtonHistory->isCheckable());
    QVERIFY(!ui.pushButtonSnap->isCheckable() && !ui.pushButton_Map->isCheckable());
    // The four stack buttons can be switched on, and none is on after setup.
    for (QPushButton *stack : {ui.pushButtonStack1, ui.pushButtonStack2, ui.pushButtonStack3, ui.pushButtonStack4})
        QVERIFY(stack->isCheckable() && !stack->isChecked());
    QVERIFY(!ui.pushButtonStack1->isDefault());
    for (QLineEdit *edit : {ui.lineEdit_Search, ui.lineEdit_Search_FwUp, ui.lineEdit_Search_Config})
        QVERIFY(edit->isClearButtonEnabled());
}

void TstAppForms::agentPaneButtonsAreWhite_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a button the agent list puts into a table cell") << QString();
    QTest::newRow("the search button") << "pushButton_Search";
}

// The agent pane's style sheet reaches every push button inside it, also one
// placed into a table later, where the table's dark palette would show otherwise.
void TstAppForms::agentPaneButtonsAreWhite()
{
    QFETCH(QString, name);
    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QPushButton *button = nullptr;
    // An empty name selects the case where the test makes the button itself and puts it into a
    // table cell after setup; otherwise a button of the form is taken.
    if (name.isEmpty()) {
        // The table starts without rows, so the cell has to be created before a widget can go into
        // it. setCellWidget then makes the table the owner, and the button is deleted together
        // with the form.
        form.ui.tableWidget_Slaves->setRowCount(1);
        button = new QPushButton;
        button->resize(80, 24);
        form.ui.tableWidget_Slaves->setCellWidget(0, 0, button);
    } else {
        button = named<QPushButton>(&form.window, name);
    }
    QVERIFY(button);
    // Applies the style sheet now. A button just added may not have been styled yet, and the
    // picture taken below would then show it without the pane's rules.
    button->ensurePolished();
    const QImage image = button->grab().toImage();
    QVERIFY(!image.isNull());
    // The style draws a faint shade over the colour; the table's palette would give 48.
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    // The limit of 240 leaves room for the shade and is still far from the dark value. The colour
    // found is printed on failure.
    QVERIFY2(centre.red() >= 240 && centre.green() >= 240 && centre.blue() >= 240, qPrintable(centre.name()));
}

// The keyboard focus chain passes the form's stops in the order it sets.
void TstAppForms::tabOrder()
{
    Form form;
    const QStringList stops = {"comboBoxNetworkIF", "pushButtonSnap",     "pushButtonNotify",
                               "pushButtonHistory", "pushButtonDANTE",    "pushButtonAllDeleteHistory",
                               "tableWidgetMessage", "pushButtonBook",    "pushButtonMouth",
                               "pushButtonTest"};
    // Collects the listed stops in the order in which they are met. Other widgets between them are
    // passed over, so a new widget in the chain does not fail the test as long as the stops keep
    // their order.
    QStringList seen;
    QWidget *widget = form.ui.comboBoxNetworkIF;
    // The focus chain is a ring, so the walk ends when it is back at its start. The limit of 1000
    // steps ends it as well if the ring does not lead back there.
    for (int steps = 0; widget && steps < 1000; ++steps) {
        if (stops.contains(widget->objectName()) && !seen.contains(widget->objectName()))
            seen << widget->objectName();
        widget = widget->nextInFocusChain();
        if (widget == form.ui.comboBoxNetworkIF)
            break;
    }
    QCOMPARE(seen, stops);
}

// The expected value is the complete log after one click, so a slot that runs although it belongs
// to another button fails the row too.
void TstAppForms::slotsByName_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("save to file") << "pushButtonSaveToFile" << QStringList({"SaveToFile"});
    QTest::newRow("delete history") << "pushButtonAllDeleteHistory" << QStringList({"AllDeleteHistory"});
    QTest::newRow("map view") << "pushButton_Map" << QStringList({"Map"});
    QTest::newRow("list view") << "pushButton_Slaves" << QStringList({"Slaves"});
    QTest::newRow("snapshot") << "pushButtonSnap" << QStringList({"Snap"});
    // The button starts unchecked and the click switches it on, which the slot logs as 1.
    QTest::newRow("notify toggle passes its state") << "pushButtonNotify" << QStringList({"Notify 1"});
    QTest::newRow("history toggle passes its state") << "pushButtonHistory" << QStringList({"History 1"});
    QTest::newRow("device list refresh") << "pushButtonRefresh" << QStringList({"Refresh"});
    QTest::newRow("CONFIG select all") << "pushButton_AllChk_Config" << QStringList({"AllChk_Config"});
    QTest::newRow("Dante clear: press, release, click")
        << "pushButtonClear" << QStringList({"Clear pressed", "Clear released", "Clear clicked"});
}

// One click runs the window's slot named after the button once.
void TstAppForms::slotsByName()
{
    QFETCH(QString, button);
    QFETCH(QStringList, calls);
    Form form;
    auto *b = named<QAbstractButton>(&form.window, button);
    QVERIFY(b);
    // click() works without a visible window but does nothing on a disabled button. Such a button
    // would leave the log empty and fail here.
    b->click();
    QCOMPARE(form.window.calls, calls);
}

// Artefacts to look at: the map view, the list view and the English form.
void TstAppForms::screenshots()
{
    {
        // The inner block ends the life of this form before the translator is installed and the
        // English form is built.
        Form form;
        form.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        QVERIFY(form.window.grab().save(ArtefactPath(QStringLiteral("form_QVZmonitor_map.png"))));
        // The view is switched by hand, because the slots of the map and list buttons in
        // FormWindow do nothing but write to the log. Hiding the message area as well gives its
        // height to the list.
        form.ui.splitter_2->hide();
        form.ui.splitter_6->show();
        form.ui.frameMessage->hide();
        // The layout is redone in the event loop, so the picture has to wait until the list has
        // grown into the space that became free.
        QTRY_VERIFY(form.ui.frameSlaves->height() > 600);
        QVERIFY(form.window.grab().save(ArtefactPath(QStringLiteral("form_QVZmonitor_list.png"))));
    }
    const QString qm = QDir(qEnvironmentVariable("MESHLOOK_BIN_DIR")).filePath(QStringLiteral("Meshlook_en.qm"));
    // Kept in the member so that cleanup removes it. It is installed before the second form is
    // built, which therefore comes up in English without retranslateUi.
    m_translator = std::make_unique<QTranslator>();
    QVERIFY(m_translator->load(qm));
    QCoreApplication::installTranslator(m_translator.get());
    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QVERIFY(form.window.grab().save(ArtefactPath(QStringLiteral("form_QVZmonitor_en.png"))));
}

// Creates a QApplication before the tests run, which widgets cannot do without; the guiless
// variant of the macro would not be enough. The moc file is included below because the classes
// with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TstAppForms)
#include "tst_app_forms.moc"
