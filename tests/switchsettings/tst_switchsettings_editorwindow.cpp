// The setting editors as the settings window opens them through its own buttons and the
// real launcher, offscreen, over the fake facade: each editor as it first shows (saved
// as a picture), one switch item and one port item edited and confirmed down to the one
// request they send, Cancel and closing sending nothing, the tag-VLAN dialog keeping
// both modes' choices, the way out to the VLAN registration dialog, the settings window
// closing under an open editor, and the editors in English.

#include <QtTest>

#include "PortReadScripts.h"
#include "ReturnOnBox.h"

#include "EditorDialogsFixture.h"
#include "support/EnglishTexts.h"
#include "support/FakeSettingsWindowHost.h"
#include "switchsettings/CJXQ4700Setting.h"
#include "switchsettings/CJXQ4700SettingDisplay.h"
#include "switchsettings/CJXQ4700SettingEditorLauncher.h"
#include "switchsettings/CJXQ4700SettingMirroring.h"
#include "switchsettings/CJXQ4700SettingTagVlan.h"
#include "switchsettings/CQVZVlanIdSetting.h"
#include "switchsettings/IQvzVlanRegistrationHost.h"

#include "common/QvzTiming.h"
#include "resources/MeshlookResources.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The one switch of these tests: init gives the facade a fresh device under this address, and open
// fills the host's record for the same address before the window reads it.
const QByteArray kMac = QByteArray::fromHex("00a0de445566");
const QString kComplete = QStringLiteral("設定が完了しました。");

// Long enough that only a hang reaches it.
constexpr int kHangMs = 60000;

// The ids stand here as 1, 30, 10, 20, while the VLAN list editor is expected to show audio,
// control, video, that is 10, 20, 30. Keep them unsorted, or that check can no longer tell the
// window's order from the order of this list.
const QList<vlanData_t> kRegistered = {Vlan(1, 1, QStringLiteral("default")), Vlan(2, 30, QStringLiteral("video")),
                                       Vlan(3, 10, QStringLiteral("audio")), Vlan(4, 20, QStringLiteral("control"))};

using Script = std::function<void(FakeNetworkController::Device &)>;
using Act = std::function<void(QWidget *)>;

// The settings window's host that also keeps the registered VLANs for the VLAN
// registration dialog, which it opens for real on the editors' request.
class RegistrationHost : public FakeSettingsWindowHost, public IQvzVlanRegistrationHost
{
public:
    // Turns null by itself when the dialog is deleted, so null means "no registration dialog now"
    // for the tests that wait for its opening or its end, and cleanup can tell whether one is left
    // to delete.
    QPointer<CQVZVlanIdSetting> registration;

    // Calls the base as well as opening the dialog, because the tests also look for this call by
    // name in the host's `calls`. The dialog gets this object as its host, so it has to be gone
    // before the host is.
    void OpenVlanRegistration() override
    {
        FakeSettingsWindowHost::OpenVlanRegistration();
        registration = CQVZVlanIdSetting::ShowOn(*this, nullptr);
    }
    void GetLabelSettingVlanList(QList<vlanData_t> *out) override { *out = registered; }
    // Names the base explicitly; an unqualified call would come back to this override and recurse
    // without end.
    int ReadLabelSettingVlanList(QList<vlanData_t> *list) override
    {
        return FakeSettingsWindowHost::ReadLabelSettingVlanList(list);
    }
    // Takes a copy first, since the base function wants a pointer to a list it may change and the
    // list here is const. The second argument is ignored, so no result is told back through it.
    void SaveRegisteredVlanList(const QList<vlanData_t> &list, const StLabelSaveTell &) override
    {
        QList<vlanData_t> taken = list;
        FakeSettingsWindowHost::ReadLabelSettingVlanList(&taken);
    }
};

// What the switch holds before the window opens.
void loopDetection(FakeNetworkController::Device &d)
{
    // Values are stored under the name of the read that returns them. Action 2 is the one the
    // editor shows as automatic shutdown with automatic recovery; with it the confirmation also
    // lists the 300, while with action 0 that line is absent.
    d.values.insert(QStringLiteral("GetLoopdetectCount"), 5);
    d.values.insert(QStringLiteral("GetLoopdetectLinkdown"), 2);
    d.values.insert(QStringLiteral("GetLoopdetectRecovery_timer"), 300);
}

void portMirroring(FakeNetworkController::Device &d)
{
    // Two ways of counting ports meet here. The destination 3 is port 3 itself, but the number
    // after the colon in the source key counts from 0, so `GetMirroringSrcRx:0` appears in the
    // confirmation as reception on port 1.
    d.values.insert(QStringLiteral("GetMirroringUse"), true);
    d.values.insert(QStringLiteral("GetMirroringDest"), 3);
    d.values.insert(QStringLiteral("GetMirroringSrcRx:0"), true);
}

// Sniffer port 8 watching port 3 both ways.
void mirroringAll(FakeNetworkController::Device &d)
{
    // A monitored port is a pair of port number and direction; direction 0 is what the dialog
    // shows as the first entry of its direction combo. The counts are kept beside the lists, so a
    // change to either list must change its count too.
    stMirroringAllEntry entry;
    entry.snifferPort = 8;
    entry.monitoredCount = 1;
    entry.monitoredPorts = {qMakePair(3, 0)};
    d.mirroringAll.mirrorCount = 1;
    d.mirroringAll.mirrors = {entry};
}

// What the JXQ4610 dialogs can show only by a stand-in: a direction without an option,
// a sniffer port past the model's ports, an access VLAN that is not registered.
void mirroringUnknownDirection(FakeNetworkController::Device &d)
{
    // Has to run first: front() below needs the one mirror it stores. The count stays right,
    // because one monitored pair is replaced by one other, port 3 with direction 9.
    mirroringAll(d);
    d.mirroringAll.mirrors.front().monitoredPorts = {qMakePair(3, 9)};
}

void mirroringFarSniffer(FakeNetworkController::Device &d)
{
    // Starts from the same single mirror and moves its sniffer port from 8 to 12; port 3 stays
    // monitored.
    mirroringAll(d);
    d.mirroringAll.mirrors.front().snifferPort = 12;
}

void port2OnUnregisteredVlan(FakeNetworkController::Device &d)
{
    // The line after this takes the last entry of the list as port 2's, so it depends on
    // port2Trunk having just put it there.
    port2Trunk(d);
    stVlanPortVlanAllRep &port2 = d.vlanPortVlanAll.back();
    // Mode 0 is an access port, as in the tag-VLAN test's rows. The native VLAN and the one member
    // are both 99, an id that kRegistered lacks, so the dialog has no entry of its own for it.
    port2.vlanMode = ExtFuncIntegerValue(0);
    port2.nativeVlanId = ExtFuncIntegerValue(99);
    port2.vlanIdCount = ExtFuncIntegerValue(1);
    port2.vlanIds = {ExtFuncIntegerValue(99)};
}

// The editor of that class shown now, if any.
QWidget *shownEditor(const char *className)
{
    // Editors are looked for among the top-level windows, by the class name in their meta-object.
    // The name is a plain string, so renaming an editor class without changing the rows here gives
    // "no editor showed", not a build error.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // A closed editor can remain a top-level widget until it is deleted; the visibility test
        // keeps such a one from being taken for an open editor. inherits also accepts classes
        // derived from the named one.
        if (widget->inherits(className) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Gives null for a null editor and for a name the editor has no button of. Most callers click the
// result at once, so they must name a button that exists; englishTexts checks it, because some
// editors have no "settingVLAN".
QPushButton *buttonOf(QWidget *editor, const char *name)
{
    return editor ? editor->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
}

// One way into an editor: the settings window's tab, the section to open first (-1
// none) and the row whose button runs the editor.
struct Opening {
    QString model;
    // Tab 0 takes the buttons from the switch's table, any other tab from the port's. On tab 1
    // open also selects port 2, which is why requests there carry a 2 after the colon.
    int tab = 0;
    int section = -1;
    // Counted in the whole table, headings included: row 9 lies under the heading at 8, row 35
    // under the one at 34. Row 34 on tab 0 is special, see runEditor.
    int row = 0;
    // The item editor unless a row says otherwise; the tag-VLAN and mirroring dialogs of the
    // JXQ4610 are separate classes and must be named, or the poll in runEditor would wait for the
    // wrong window.
    const char *editorClass = "CJXQ4700Setting";
};

// Every text a user reads in the editor: titles, labels, buttons, the table's visible
// item names and the options of its combos.
QStringList japaneseLeft(QWidget *editor)
{
    // Adds to the general search what sits in table cells, table headers and combo lists. Each
    // find is one line saying where it is, so an empty list means nothing Japanese was found.
    QStringList left = EnglishTexts::JapaneseLeft(editor);
    for (QTableWidget *table : editor->findChildren<QTableWidget *>()) {
        if (!table->isVisible())
            continue;
        for (int row = 0; row < table->rowCount(); ++row) {
            // Rows and columns hidden for the model are passed over, since the user can't read
            // them; a text there is allowed to stay untranslated.
            if (table->isRowHidden(row))
                continue;
            for (int column = 0; column < table->columnCount(); ++column) {
                // A cell without an item gives null, for instance one that holds nothing but a
                // widget, so the item is tested before its text is read.
                const QTableWidgetItem *item = table->item(row, column);
                if (!table->isColumnHidden(column) && item && EnglishTexts::HasJapanese(item->text()))
                    left << QStringLiteral("%1 (%2, %3): %4").arg(table->objectName()).arg(row).arg(column).arg(item->text());
            }
        }
        for (int column = 0; column < table->columnCount(); ++column) {
            // Null for a column that never got a header item; Qt then shows a plain number, which
            // needs no translation.
            const QTableWidgetItem *header = table->horizontalHeaderItem(column);
            if (table->horizontalHeader()->isVisible() && !table->isColumnHidden(column) && header
                && EnglishTexts::HasJapanese(header->text()))
                left << QStringLiteral("%1 header %2: %3").arg(table->objectName()).arg(column).arg(header->text());
        }
    }
    // The search goes down into table cells too, and unlike the tables the combos are not asked
    // whether they are visible: a Japanese option in a hidden combo is reported as well.
    for (QComboBox *combo : editor->findChildren<QComboBox *>()) {
        for (int i = 0; i < combo->count(); ++i) {
            if (EnglishTexts::HasJapanese(combo->itemText(i)))
                left << QStringLiteral("combo: ") + combo->itemText(i);
        }
    }
    return left;
}

// "objectName: text" of each shown text that does not fit: a button's text wider than
// the button, a radio or check box squeezed below its size, a label's lines wider or
// higher than the label, text the window's edge cuts, or buttons on top of each other.
QStringList clippedTexts(QWidget *editor)
{
    QStringList clipped;
    QList<QPushButton *> buttons;
    for (QWidget *widget : editor->findChildren<QWidget *>()) {
        // Asks whether the widget would show if the editor did, so one hidden on purpose, or
        // inside a hidden parent, is left out of the measuring.
        if (!widget->isVisibleTo(editor))
            continue;
        // Moved into the editor's own coordinates, because the last test compares it with the
        // editor's rectangle, while a widget's geometry is relative to its direct parent.
        QRect shown(widget->mapTo(editor, QPoint(0, 0)), widget->size());
        QString text;
        bool fits = true;
        // Must come before the QAbstractButton branch: a push button is one of those too and would
        // otherwise be measured against its size hint instead of its text.
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            // The text needs four pixels of room on each side. A text 60 pixels wide passes in a
            // button of 68 and is reported in one of 67.
            text = button->text();
            // Inside the style sheet's 2-pixel rounded border on either side.
            fits = button->fontMetrics().horizontalAdvance(text) + 8 <= button->width();
            // Collected before the text is looked at, so a button without text still takes part in
            // the overlap check at the end.
            buttons << button;
        } else if (auto *box = qobject_cast<QAbstractButton *>(widget)) {
            // Radio and check boxes draw a mark beside the text, and their size hint counts both;
            // comparing the text's width alone would miss a squeezed box.
            text = box->text();
            fits = box->width() >= box->sizeHint().width();
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
            // A wrapping label breaks its lines to fit its width, so measuring its text as
            // unbroken lines would report labels that show well.
            if (label->wordWrap())
                continue;
            const QStringList lines = text.split(QLatin1Char('\n'));
            int widest = 0;
            for (const QString &line : lines)
                widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
            // One line may lose a pixel of its leading; more lines need their height.
            const int high = lines.size() > 1 ? label->fontMetrics().lineSpacing() * lines.size() : 1;
            // A two-line label with a line spacing of 15 needs 30 pixels of height. With one line
            // the needed height is 1, so height then fails only in a label with no room at all.
            fits = widest <= label->contentsRect().width() && high <= label->contentsRect().height();
            // Shrinks the rectangle to the text, counted from the label's top left corner. A label
            // 200 wide that runs past the window's edge is then not reported when its text takes
            // up just the first 80 pixels inside it.
            shown.setWidth(qMin(shown.width(), widest));
            shown.setHeight(qMin(shown.height(), high));
        } else {
            continue;
        }
        // Either fault gives the same line: the text is too big for its widget, or the widget's
        // rectangle leaves the editor's. A widget without text has nothing to cut and is passed
        // over.
        if (!text.isEmpty() && (!fits || !editor->rect().contains(shown)))
            clipped << widget->objectName() + QStringLiteral(": ") + text;
    }
    for (int i = 0; i < buttons.size(); ++i) {
        // Starts after i, so each pair is compared once and no button with itself.
        for (int j = i + 1; j < buttons.size(); ++j) {
            const QPushButton *a = buttons.at(i);
            const QPushButton *b = buttons.at(j);
            // Two geometries can be compared only under the same parent, since each is given in
            // its parent's coordinates. Buttons that merely stand edge to edge share no pixel and
            // do not count as intersecting.
            if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry()))
                clipped << buttons.at(i)->objectName() + QStringLiteral(" over ") + buttons.at(j)->objectName();
        }
    }
    return clipped;
}

// The tables whose columns leave an empty strip on their right.
QStringList emptyTableAreas(QWidget *editor)
{
    QStringList empty;
    for (QTableWidget *table : editor->findChildren<QTableWidget *>()) {
        if (!table->isVisible())
            continue;
        const QScrollBar *bar = table->verticalScrollBar();
        // The width taken up is the sum of the columns, the frame on both sides and the scroll bar
        // where it shows. Columns of 380 with a frame of 1 make 382; in a table 400 wide that is
        // reported as "382 of 400".
        const int used = table->horizontalHeader()->length() + 2 * table->frameWidth()
                         + (bar->isVisible() ? bar->width() : 0);
        // Columns wider than the table pass: they scroll and leave no strip.
        if (used < table->width())
            empty << QStringLiteral("%1: %2 of %3").arg(table->objectName()).arg(used).arg(table->width());
    }
    return empty;
}

} // namespace

// Makes the three types known to Qt's type system, which addColumn and QFETCH need to store and
// fetch the values of a data row. The macro has to stand outside the unnamed namespace, at global
// scope.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(Opening)

class TestSwitchSettingsEditorWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, but init and cleanup around each data row, so every row gets
    // its own host, launcher and window.
    void initTestCase();
    void init();
    void cleanup();

    // A function ending in _data fills the table for the test of the same name; Qt Test pairs them
    // by name, so the two must be renamed together.
    void editorsAsOpened_data();
    void editorsAsOpened();
    void confirmedEditSendsTheOneSetting_data();
    void confirmedEditSendsTheOneSetting();
    void powerSavingLeftAloneRestartsNothing_data();
    void powerSavingLeftAloneRestartsNothing();
    void tagVlanDialogKeepsBothModes_data();
    void tagVlanDialogKeepsBothModes();
    void vlanRegistrationLeavesUnsent_data();
    void vlanRegistrationLeavesUnsent();
    void returnOnTheRealBoxSendsNothing_data();
    void returnOnTheRealBoxSendsNothing();
    void closingTheWindowEndsTheEditor_data();
    void closingTheWindowEndsTheEditor();
    void englishTexts_data();
    void englishTexts();
    void registrationDialogInEnglish();

private:
    // Opens the window for a switch of the model, on the tab (port 2 selected on the
    // port tab), and waits for its reading pass and the refresh after it.
    bool open(const Opening &opening, const Script &script);
    // Clicks the row's button, which runs the editor in its nested loop, and runs `act`
    // on the editor once it shows; false when no editor showed. A watchdog closes an
    // editor left open, so a fault fails instead of hanging.
    bool runEditor(const Opening &opening, const Act &act);
    // What the facade recorded since open cleared its list, so the reads made while the window
    // opened are not in it. An empty list therefore means that nothing at all was asked of the
    // switch afterwards.
    QStringList sent() const { return m_facade.calls(); }

    // Kept for the whole run, unlike the objects below it, so init has to take away what the row
    // before left in it.
    FakeNetworkController m_facade;
    std::unique_ptr<BoxRecorder> m_boxes;
    std::unique_ptr<RegistrationHost> m_host;
    std::unique_ptr<CJXQ4700SettingEditorLauncher> m_launcher;
    // Declared last because it uses the host and the launcher: members are destroyed in reverse
    // order, so the window would go first even if cleanup did not run.
    std::unique_ptr<CJXQ4700SettingDisplay> m_window;
    // Set when a watchdog had to act and checked in cleanup, so that row fails even if all its own
    // comparisons passed.
    bool m_watchdogFired = false;
};

void TestSwitchSettingsEditorWindow::initTestCase()
{
    InitMeshlookResources();
    QvzTiming::SetScalePercent(1);
}

void TestSwitchSettingsEditorWindow::init()
{
    // The failures a row asked for with Fail would otherwise go on into the next row, and so would
    // the recorded calls and the device's values.
    m_facade.ClearFailures();
    m_facade.clearCalls();
    m_facade.SetDevice(kMac, FakeNetworkController::Device());
    m_boxes = std::make_unique<BoxRecorder>();
    m_host = std::make_unique<RegistrationHost>();
    // The host must know its facade and its VLANs before the window is made on it a few lines
    // below.
    m_host->facade = &m_facade;
    m_host->registered = kRegistered;
    m_launcher = std::make_unique<CJXQ4700SettingEditorLauncher>();
    m_window = std::make_unique<CJXQ4700SettingDisplay>(*m_host);
    // The window gets a plain pointer and the test stays the owner, so the launcher must outlive
    // the window.
    m_window->setEditorLauncher(m_launcher.get());
    m_watchdogFired = false;
}

void TestSwitchSettingsEditorWindow::cleanup()
{
    // Users go before what they use: first the window, then its launcher, then a registration
    // dialog still open on the host, then the host. The box recorder goes last.
    m_window.reset();
    m_launcher.reset();
    if (m_host->registration)
        delete m_host->registration.data();
    m_host.reset();
    m_boxes.reset();
    // Stands at the end because a failing QVERIFY returns at once; earlier, it would skip the
    // freeing above it.
    QVERIFY(!m_watchdogFired);
}

bool TestSwitchSettingsEditorWindow::open(const Opening &opening, const Script &script)
{
    // The record is filled and the script run before initialize, so the window's first reading
    // pass already meets the model and the values of the row.
    m_host->record(kMac).modelName = opening.model;
    m_host->record(kMac).treeLabel = QStringLiteral("stage-left");
    m_host->record(kMac).systemName = QStringLiteral("stage-left");
    m_facade.Edit(kMac, script);
    CJXQ4700SettingDisplay &window = *m_window;
    window.initialize(kMac);
    window.show();
    window.Tabs()->setCurrentIndex(opening.tab);
    // List rows count from 0, so row 1 is port 2.
    if (opening.tab == 1)
        window.PortList()->setCurrentRow(1);
    // Runs the event loop until the reading is over. On a hang it gives false, which the callers
    // turn into a failure through QVERIFY(open(...)).
    if (!QTest::qWaitFor([&] { return !window.IsReading(); }, kHangMs))
        return false;
    QCoreApplication::processEvents();
    // Called directly, not waited for, and after the events still queued from the reading have
    // been handled, so that the refresh works on the finished reading.
    window.timeout_JXQ4700Config();
    // The heading is clicked before runEditor looks for the row's button. With section 8 and row
    // 9, the mirroring heading is opened here and the button in the row below it is pressed later.
    if (opening.section >= 0) {
        QPushButton *section =
            opening.tab == 0 ? window.SwitchButton(opening.section) : window.PortButton(opening.section);
        // The VLAN heading carries its button in the name cell.
        if (!section && opening.tab == 0 && window.SwitchTable()->cellWidget(opening.section, 1))
            section = window.SwitchTable()->cellWidget(opening.section, 1)->findChild<QPushButton *>();
        // A row of the test data that names a heading without a button ends here as a failed open
        // instead of a click on null.
        if (!section)
            return false;
        section->click();
    }
    // Must be the last step: all reads made by opening the window are dropped, so sent() shows
    // just what the editor causes.
    m_facade.clearCalls();
    return true;
}

bool TestSwitchSettingsEditorWindow::runEditor(const Opening &opening, const Act &act)
{
    CJXQ4700SettingDisplay &window = *m_window;
    // Rows past the switch's items and past the port's are looked up in different tables, so the
    // tab decides which one the row number belongs to.
    QPushButton *button = opening.tab == 0 ? window.SwitchButton(opening.row) : window.PortButton(opening.row);
    // A new VLAN is made from the button beside the VLAN heading.
    if (opening.tab == 0 && opening.row == 34 && window.SwitchTable()->cellWidget(34, 3))
        button = window.SwitchTable()->cellWidget(34, 3)->findChild<QPushButton *>();
    // The missing button is tested first, because the wait reads isEnabled from it. The button may
    // become enabled a while after the window has opened, hence a wait and not a single look.
    if (!button || !QTest::qWaitFor([&] { return button->isEnabled(); }, kHangMs))
        return false;
    bool opened = false;
    // The click further down does not return while the editor is open, so whatever is done to the
    // editor must come from a timer that fires inside the editor's own event loop.
    QTimer poll;
    poll.setInterval(5);
    // The handlers capture locals by reference. That holds because both timers are locals too and
    // are destroyed, with their connections, when this function returns.
    connect(&poll, &QTimer::timeout, this, [&]() {
        if (QWidget *editor = shownEditor(opening.editorClass)) {
            // Stops before `act` runs. `act` may open a confirmation with an event loop of its
            // own, in which the poll would fire again and start `act` a second time on the same
            // editor.
            poll.stop();
            // Records that the editor appeared, not that `act` went well: a QCOMPARE failing
            // inside `act` marks the test as failed but returns from that function alone.
            opened = true;
            act(editor);
        }
    });
    // Closing the editor ends its loop, lets the click return and so lets the test go on to
    // cleanup, where the flag makes it fail.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(kHangMs);
    connect(&watchdog, &QTimer::timeout, this, [&]() {
        m_watchdogFired = true;
        if (QWidget *editor = shownEditor(opening.editorClass))
            editor->close();
    });
    // Both timers must be running before the click, since the next line after the click is reached
    // when the editor is already closed.
    poll.start();
    watchdog.start();
    button->click();
    // By now the editor's loop has ended, so callers can judge at once what the editor left
    // behind. False means that the button was clicked but no visible editor of that class was
    // seen.
    return opened;
}

// ---- Each editor as the window opens it ----

void TestSwitchSettingsEditorWindow::editorsAsOpened_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("title");
    // A failing check leaves only the check itself, not editorsAsOpened, so Cancel is still
    // pressed and the editor closes.
    QTest::addColumn<Act>("check"); // the values the editor starts from

    QTest::newRow("loop detection JXQ4700-24G")
        << Opening{"JXQ4700-24G", 0, -1, 6} << Script(loopDetection) << QStringLiteral("ループ検出機能")
        << Act([](QWidget *w) {
               auto *editor = qobject_cast<CJXQ4700Setting *>(w);
               QCOMPARE(editor->loopCountEdit->text(), QStringLiteral("5"));
               QVERIFY(editor->autoRecoveryRadio->isChecked());
               QCOMPARE(editor->recoveryTimeEdit->text(), QStringLiteral("300"));
           });
    QTest::newRow("port mirroring JXQ4700-8G")
        << Opening{"JXQ4700-8G", 0, 8, 9} << Script(portMirroring) << QStringLiteral("ポートミラーリング機能")
        << Act([](QWidget *w) {
               auto *editor = qobject_cast<CJXQ4700Setting *>(w);
               QVERIFY(editor->mirroringUseRadio->isChecked());
               for (int port = 1; port <= 8; ++port) {
                   // The arrays count from 0, so port 3 is at index 2. The port that is the
                   // sniffer cannot be watched itself, which is why its direction combo alone is
                   // disabled.
                   QCOMPARE(editor->snifferRadios[size_t(port - 1)]->isChecked(), port == 3);
                   QCOMPARE(editor->directionCombos[size_t(port - 1)]->isEnabled(), port != 3);
               }
               // The ninth place stays null: the editor makes radios for the eight ports of this
               // model and no more.
               QVERIFY(!editor->snifferRadios[8]);
           });
    QTest::newRow("VLAN list JXQ4700-8G")
        << Opening{"JXQ4700-8G", 0, 34, 35} << Script([](FakeNetworkController::Device &) {})
        << QStringLiteral("VLAN ID") << Act([](QWidget *w) {
               auto *editor = qobject_cast<CJXQ4700Setting *>(w);
               // The default VLAN cannot be renamed or deleted; the others in the window's order.
               QVERIFY(!editor->vlanNameEdits[0] && !editor->vlanDeleteCheckBoxes[0]);
               QStringList names;
               for (size_t i = 1; i < 4; ++i) {
                   QVERIFY(editor->vlanDeleteCheckBoxes[i] && !editor->vlanDeleteCheckBoxes[i]->isChecked());
                   names << editor->vlanNameEdits[i]->text();
               }
               QCOMPARE(names, (QStringList{"audio", "control", "video"}));
               // Four VLANs fill the places 0 to 3, so place 4 is null.
               QVERIFY(!editor->vlanNameEdits[4]);
               QVERIFY(editor->switchTable()->horizontalHeader()->isVisible());
           });
    QTest::newRow("tag VLAN JXQ4700-8G")
        << Opening{"JXQ4700-8G", 1, 13, 14} << Script([](FakeNetworkController::Device &) {})
        << QStringLiteral("タグVLAN") << Act([](QWidget *w) {
               auto *editor = qobject_cast<CJXQ4700Setting *>(w);
               QCOMPARE(editor->tagModeCombo->count(), 3);
               // The item editor writes a VLAN as name[VID=id], while the JXQ4610 dialog below
               // writes id(name). A search by text must use the form of the editor it looks in.
               QCOMPARE(editor->accessVlanCombo->itemText(0), QStringLiteral("default[VID=1]"));
               QCOMPARE(editor->accessVlanCombo->count(), 4);
               // Four VLANs but three boxes, at 0 to 2: one VLAN of the list has no box of its
               // own.
               QVERIFY(editor->trunkCheckBoxes[2] && !editor->trunkCheckBoxes[3]);
               QVERIFY(editor->vlanButton()->isVisible());
           });
    QTest::newRow("tag-VLAN dialog JXQ4610-8G")
        << Opening{"JXQ4610-8G", 1, 13, 14, "CJXQ4700SettingTagVlan"} << Script(port2Trunk)
        << QStringLiteral("タグVLAN") << Act([](QWidget *w) {
               auto *dialog = qobject_cast<CJXQ4700SettingTagVlan *>(w);
               // Entry 1 of the mode combo is the trunk port and entry 0 the access port; the same
               // numbers go to the switch as the port's mode.
               QCOMPARE(dialog->ModeCombo()->currentIndex(), 1);
               QCOMPARE(dialog->AccessVlanCombo()->currentText(), QStringLiteral("20(control)"));
               QStringList checked;
               for (QCheckBox *box : dialog->TrunkCheckBoxes()) {
                   if (box->isChecked())
                       checked << box->text();
                   // The native VLAN cannot be a tagged member too.
                   QCOMPARE(box->isEnabled(), box->text() != QLatin1String("20(control)"));
               }
               QCOMPARE(checked, (QStringList{"10(audio)", "30(video)"}));
           });
    QTest::newRow("mirroring dialog JXQ4610-8G")
        << Opening{"JXQ4610-8G", 0, -1, 72, "CJXQ4700SettingMirroring"} << Script(mirroringAll)
        << QStringLiteral("ポートミラーリング機能") << Act([](QWidget *w) {
               auto *dialog = qobject_cast<CJXQ4700SettingMirroring *>(w);
               // In this combo the index equals the port number: port 8 is entry 8, so entry 0 is
               // not a port.
               QCOMPARE(dialog->SnifferCombo()->currentIndex(), 8);
               QVERIFY(dialog->MonitorRadio(3)->isChecked());
               QCOMPARE(dialog->DirectionCombo(3)->currentIndex(), 0);
               // Port 8 is the sniffer here and therefore cannot be chosen as the monitored port.
               QVERIFY(!dialog->MonitorRadio(8)->isEnabled());
           });
}

void TestSwitchSettingsEditorWindow::editorsAsOpened()
{
    QFETCH(Opening, opening);
    QFETCH(Script, script);
    QFETCH(QString, title);
    QFETCH(Act, check);
    QVERIFY(open(opening, script));
    // Made after open, so commands sent while the window was opening are not counted.
    QSignalSpy switchCommands(m_window.get(), &CJXQ4700SettingDisplay::execCommand_Switch);
    QSignalSpy portCommands(m_window.get(), &CJXQ4700SettingDisplay::execCommand_Port);
    // The row's name becomes part of the picture's file name: "tag VLAN JXQ4700-8G" gives
    // settings_editor_tag_VLAN_JXQ4700-8G.png.
    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));

    // Looked at, then left with Cancel.
    QString shownTitle;
    // Title and findings are carried out of the lambda and compared after it. A failing QCOMPARE
    // inside would return before Cancel is pressed and leave the editor open until the watchdog
    // closes it.
    QString windowTitle;
    QStringList clipped;
    QVERIFY(runEditor(opening, [&](QWidget *editor) {
        shownTitle = editor->findChild<QLabel *>(QStringLiteral("itemLabel"))->text();
        windowTitle = editor->windowTitle();
        check(editor);
        // Measured while the editor is still on show; after Cancel its widgets are no longer
        // visible and the tables would all be skipped.
        clipped = clippedTexts(editor) + emptyTableAreas(editor);
        editor->grab().save(Artefact(QStringLiteral("settings_editor_%1.png").arg(tag)));
        buttonOf(editor, "settingCancel")->click();
    }));
    QCOMPARE(shownTitle, title);
    // The editor is expected to bear the settings window's title; what is being edited is told by
    // its "itemLabel".
    QCOMPARE(windowTitle, m_window->windowTitle());
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    QVERIFY(QFileInfo::exists(Artefact(QStringLiteral("settings_editor_%1.png").arg(tag))));

    // Then closed as its window's close button does.
    QVERIFY(runEditor(opening, [](QWidget *editor) { editor->close(); }));

    QVERIFY(!shownEditor(opening.editorClass));
    QVERIFY(!m_launcher->OpenItemEditor());
    // Gives a command sent late, through the event loop, the time to arrive before the counts are
    // taken.
    QTest::qWait(20);
    QCOMPARE(switchCommands.count() + portCommands.count(), 0);
    QCOMPARE(sent(), QStringList());
    QVERIFY(m_boxes->boxes.isEmpty());
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->MessageBox()->isVisible());
}

// ---- A confirmed edit reaches the switch as its one request ----

void TestSwitchSettingsEditorWindow::confirmedEditSendsTheOneSetting_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<Script>("script");
    // Names of reads, without a port number. They are set to fail before the window opens, so the
    // editor starts without these values.
    QTest::addColumn<QStringList>("failing"); // reads the switch refuses
    QTest::addColumn<Act>("edit");
    QTest::addColumn<int>("answer"); // of the confirmation box
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("details"); // empty: any
    QTest::addColumn<QStringList>("requests"); // all the switch receives
    // Compared with the first request's value alone, even where a row expects two requests.
    QTest::addColumn<QVariant>("written"); // by the first request
    const QStringList none;

    const Opening loop{"JXQ4700-24G", 0, -1, 6};
    const Act count7 = [](QWidget *w) {
        qobject_cast<CJXQ4700Setting *>(w)->loopCountEdit->setText(QStringLiteral("7"));
    };
    // The confirmation lists all values of the editor, changed or not, while only the changed one
    // is sent. That is why three lines here go with a single request.
    const QString loopDetails = QStringLiteral("MACアドレス移動回数閾値 : 7\n"
                                               "ループ検出時の動作 : ポートを自動シャットダウンして自動解除する\n"
                                               "自動解除までの時間 :300");
    // The count goes from 5 to 7, while the action and the 300 seconds stay as read and so are not
    // sent again.
    QTest::newRow("switch item: loop detection count 5 to 7")
        << loop << Script(loopDetection) << none << count7 << int(QMessageBox::Ok) << QStringLiteral("ループ検出機能")
        << loopDetails << QStringList{"SetLoopdetectCount"} << QVariant(7);
    QTest::newRow("switch item: confirmation answered Cancel")
        << loop << Script(loopDetection) << none << count7 << int(QMessageBox::Cancel)
        << QStringLiteral("ループ検出機能") << loopDetails << QStringList() << QVariant();

    // A value that failed to read shows no choice and is never sent back while the user
    // changes another one.
    QTest::newRow("switch item: loop action failed to read, count 5 to 7")
        << loop << Script(loopDetection) << QStringList{"GetLoopdetectLinkdown"} << count7 << int(QMessageBox::Ok)
        << QStringLiteral("ループ検出機能")
        << QStringLiteral("MACアドレス移動回数閾値 : 7\nループ検出時の動作 : 取得失敗")
        << QStringList{"SetLoopdetectCount"} << QVariant(7);
    // The reverse case: the unread count stays out of the requests, and choosing "no shutdown" is
    // written as 0. The recovery time is not listed, because without a shutdown there is nothing
    // to recover from.
    QTest::newRow("switch item: loop count failed to read, action changed")
        << loop << Script(loopDetection) << QStringList{"GetLoopdetectCount"}
        << Act([](QWidget *w) { qobject_cast<CJXQ4700Setting *>(w)->noShutdownRadio->setChecked(true); })
        << int(QMessageBox::Ok) << QStringLiteral("ループ検出機能")
        << QStringLiteral("MACアドレス移動回数閾値 : 取得失敗\nループ検出時の動作 : ポートを自動シャットダウンしない")
        << QStringList{"SetLoopdetectLinkdown"} << QVariant(0);
    const Opening mirroring{"JXQ4700-8G", 0, 8, 9};
    // Index 4 of the radios is port 5, and 5 is the value written: the request carries the port
    // number, not the index.
    QTest::newRow("switch item: mirroring use failed to read, sniffer port 3 to 5")
        << mirroring << Script(portMirroring) << QStringList{"GetMirroringUse"}
        << Act([](QWidget *w) { qobject_cast<CJXQ4700Setting *>(w)->snifferRadios[4]->setChecked(true); })
        << int(QMessageBox::Ok) << QStringLiteral("ポートミラーリング機能") << QString()
        << QStringList{"SetMirroringDest"} << QVariant(5);
    // The unread sniffer port is shown as a failure, and port 3 is listed among the unwatched
    // ports 2 to 8 like any other.
    QTest::newRow("switch item: sniffer port failed to read, mirroring no more")
        << mirroring << Script(portMirroring) << QStringList{"GetMirroringDest"}
        << Act([](QWidget *w) { qobject_cast<CJXQ4700Setting *>(w)->mirroringNotUseRadio->setChecked(true); })
        << int(QMessageBox::Ok) << QStringLiteral("ポートミラーリング機能")
        << QStringLiteral("ポートミラーリング : 使用しない\nスニファポート : 取得失敗\n"
                          "監視しない : ポート 2,3,4,5,6,7,8\n受信 : ポート 1")
        << QStringList{"SetMirroringUse"} << QVariant(false);
    // Confirmed without a change and without a known value: the box still appears and the window
    // reports completion, but no request goes out.
    QTest::newRow("switch item: EEE failed to read, confirmed as it shows")
        << Opening{"JXQ4610-8G", 0, -1, 69} << Script() << QStringList{"GetEnergySaving"} << Act([](QWidget *) {})
        << int(QMessageBox::Ok) << QStringLiteral("EEE") << QStringLiteral("取得失敗") << QStringList() << QVariant();

    const Opening basic{"JXQ4610-8G", 1, -1, 1};
    // Entry 4 is 100BASE-TX full duplex in the confirmation and is written as 5, so the combo's
    // index is not the switch's value.
    const Act speed = [](QWidget *w) { qobject_cast<CJXQ4700Setting *>(w)->speedCombo->setCurrentIndex(4); };
    QTest::newRow("port item: port 2's speed")
        << basic << Script(everyPortRead) << none << speed << int(QMessageBox::Ok)
        << QStringLiteral("基本機能 (Port2)") << QString() << QStringList{"SetSpeed:2"} << QVariant(5);
    QTest::newRow("port item: confirmation answered Cancel")
        << basic << Script(everyPortRead) << none << speed << int(QMessageBox::Cancel)
        << QStringLiteral("基本機能 (Port2)") << QString() << QStringList() << QVariant();
    QTest::newRow("port item: crossover failed to read, port 2's speed")
        << basic << Script(everyPortRead) << QStringList{"GetClossStraightAutoCorrect"} << speed << int(QMessageBox::Ok)
        << QStringLiteral("基本機能 (Port2)")
        << QStringLiteral("ポートの動作 : 使用する\nクロスストレート自動判別 : 取得失敗\n"
                          "速度 : 100BASE-TX全二重(100-fdx)\nVRMPフィルター : 使用しない")
        << QStringList{"SetSpeed:2"} << QVariant(5);
    const Act qosOn = [](QWidget *w) { qobject_cast<CJXQ4700Setting *>(w)->remarkingCombo->setCurrentIndex(1); };
    // One choice that needs two requests: first the type, written as 1, then the class. The unread
    // shaping value is shown as a failure and gets no request.
    QTest::newRow("port item: shaping failed to read, DSCP remarking on")
        << Opening{"JXQ4700-24G", 1, -1, 10} << Script() << QStringList{"GetQosShapingUse"} << qosOn
        << int(QMessageBox::Ok) << QStringLiteral("QoS (Port2)")
        << QStringLiteral("DSCPリマーキング : 優先度4(最高優先度)\n送信シェーピング : 取得失敗\n受信ポリシング : 128kbps")
        << QStringList{"SetDscpRemarkingType:2", "SetDscpRemarkingClass:2"} << QVariant(1);
    // Joining the first group switches the function on before it adds port 2 to group 1, so the
    // first request's value is true. click() also emits clicked, as a user's press does, which
    // setChecked would not.
    QTest::newRow("port item: a group failed to read, group 1 joined")
        << Opening{"JXQ4700-8G", 1, 49, 50} << Script() << QStringList{"GetMultipleVLAN"}
        << Act([](QWidget *w) { qobject_cast<CJXQ4700Setting *>(w)->multipleVlanCheckBoxes[0]->click(); })
        << int(QMessageBox::Ok) << QStringLiteral("マルチプルVLAN (Port2)") << QStringLiteral("参加グループ : 1")
        << QStringList{"SetMultipleVLANUse", "SetMultipleVLAN:2,1"} << QVariant(true);
    // The number after the comma counts from 1 while the combos count from 0: combo 0 is sent as
    // counter 1 of port 2, with the chosen entry 3 as its value.
    QTest::newRow("port item: a frame counter failed to read, another changed")
        << Opening{"JXQ4700-8G", 1, -1, 75} << Script() << QStringList{"GetTxFrameCounter"}
        << Act([](QWidget *w) { qobject_cast<CJXQ4700Setting *>(w)->rxCounterCombos[0]->setCurrentIndex(3); })
        << int(QMessageBox::Ok) << QStringLiteral("フレームカウンター (Port2)") << QString()
        << QStringList{"SetRxFrameCounter:2,1"} << QVariant(3);
    // Opened and confirmed untouched: what the dialog showed by a stand-in is not written.
    const Act untouched = [](QWidget *) {};
    // Both rows use the same dialog and differ in what the switch holds: direction 9 in one,
    // sniffer port 12 in the other. Writing back what the dialog shows instead would change the
    // switch without the user having chosen it.
    const Opening mirroringDialog{"JXQ4610-8G", 0, -1, 72, "CJXQ4700SettingMirroring"};
    QTest::newRow("mirroring dialog: a direction without an option, left alone")
        << mirroringDialog << Script(mirroringUnknownDirection) << none << untouched << int(QMessageBox::Ok)
        << QStringLiteral("ポートミラーリング機能") << QString() << none << QVariant();
    QTest::newRow("mirroring dialog: a sniffer port past the model's, left alone")
        << mirroringDialog << Script(mirroringFarSniffer) << none << untouched << int(QMessageBox::Ok)
        << QStringLiteral("ポートミラーリング機能") << QString() << none << QVariant();
    QTest::newRow("tag-VLAN dialog: an access VLAN not registered, left alone")
        << Opening{"JXQ4610-8G", 1, 13, 14, "CJXQ4700SettingTagVlan"} << Script(port2OnUnregisteredVlan) << none
        << untouched << int(QMessageBox::Ok) << QStringLiteral("タグVLAN (Port2)") << QString() << none << QVariant();
    QTest::newRow("port item: PoE class failed to read, confirmed as it shows")
        << Opening{"JXQ4700-8PoE", 1, -1, 85} << Script() << QStringList{"GetPoeClassSetting"} << Act([](QWidget *) {})
        << int(QMessageBox::Ok) << QStringLiteral("給電クラス (Port2)") << QStringLiteral("取得失敗")
        << QStringList() << QVariant();
}

void TestSwitchSettingsEditorWindow::confirmedEditSendsTheOneSetting()
{
    QFETCH(Opening, opening);
    QFETCH(Script, script);
    QFETCH(QStringList, failing);
    QFETCH(Act, edit);
    QFETCH(int, answer);
    QFETCH(QString, boxTitle);
    QFETCH(QString, details);
    QFETCH(QStringList, requests);
    QFETCH(QVariant, written);
    // Before open, because the values are read while the window opens.
    for (const QString &read : failing)
        m_facade.Fail(read, 0x50000002);
    // Rows that need nothing special pass an empty Script. Calling an empty std::function throws,
    // so a function that does nothing takes its place.
    QVERIFY(open(opening, script ? script : Script([](FakeNetworkController::Device &) {})));
    QSignalSpy results(m_window->CommandObject(), &CJXQ4700SettingThread::MessageUpdate);
    // With nothing to send, the window says so itself.
    QSignalSpy windowResults(m_window.get(), &CJXQ4700SettingDisplay::MessageUpdate);

    // The answer has to be ready before OK is pressed, since the box is asked and answered inside
    // that click.
    m_boxes->answers = {answer};
    bool leftOpen = false;
    QVERIFY(runEditor(opening, [&](QWidget *editor) {
        edit(editor);
        buttonOf(editor, "settingOK")->click();
        // A box not answered with OK leaves the editor as it was.
        leftOpen = editor->isVisible();
        // The editor must be closed by the test here, or its loop would run on until the watchdog
        // ends it.
        if (leftOpen)
            buttonOf(editor, "settingCancel")->click();
    }));
    QCOMPARE(m_boxes->boxes.size(), 1);
    const BoxRecorder::Box &box = m_boxes->boxes.first();
    QCOMPARE(box.title, boxTitle);
    if (!details.isEmpty())
        QCOMPARE(box.details, details);
    else
        QVERIFY(!box.details.isEmpty());

    if (answer != QMessageBox::Ok) {
        QVERIFY(leftOpen);
        // Time for a request that was sent in spite of Cancel to show up; without the wait the two
        // checks below could pass too early.
        QTest::qWait(50);
        QCOMPARE(results.count(), 0);
        QCOMPARE(sent(), QStringList());
        return;
    }
    QVERIFY(!leftOpen);
    // With requests, the result comes from the command object. With none, the window may have
    // reported it already during the click, and then its own signal is the one to read.
    QSignalSpy &said = requests.isEmpty() && windowResults.count() == 1 ? windowResults : results;
    // Looks first whether the message has come, because wait() reacts only to a further signal and
    // would otherwise run to its timeout.
    QVERIFY(said.count() == 1 || said.wait(kHangMs));
    QCOMPARE(said.first().first().toString(), kComplete);
    // Compares the whole list, so a missing request, an extra one and a wrong order all fail.
    QCOMPARE(sent(), requests);
    // Without a request there is no first one whose value could be asked for.
    if (!requests.isEmpty())
        QCOMPARE(m_facade.written(requests.first()), written);
}

// ---- The power-saving mode confirmed as it shows ----

// The switch runs in the mode the editor checks: confirmed untouched, nothing is set and
// the switch is not restarted (in the other mode).
void TestSwitchSettingsEditorWindow::powerSavingLeftAloneRestartsNothing_data()
{
    // The mode as the host's record holds it: 0 is normal and 1 economy. Both are tried, so an
    // editor that always checked the same mode would fail one of the rows.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("details");
    QTest::newRow("normal mode") << 0 << QStringLiteral("ノーマルモード");
    QTest::newRow("economy mode") << 1 << QStringLiteral("エコノミーモード");
}

void TestSwitchSettingsEditorWindow::powerSavingLeftAloneRestartsNothing()
{
    QFETCH(int, stored);
    QFETCH(QString, details);
    const Opening opening{"JXQ4700-8G", 0, -1, 4};
    // Set before open, and in the host's record rather than on the fake device, since this value
    // comes to the window with the record.
    m_host->record(kMac).energySaving = stored;
    QVERIFY(open(opening, Script([](FakeNetworkController::Device &) {})));
    QSignalSpy windowResults(m_window.get(), &CJXQ4700SettingDisplay::MessageUpdate);
    QSignalSpy commands(m_window.get(), &CJXQ4700SettingDisplay::execCommand_Switch);
    m_boxes->answers = {QMessageBox::Ok};
    QVERIFY(runEditor(opening, [&](QWidget *editor) { buttonOf(editor, "settingOK")->click(); }));
    QCOMPARE(m_boxes->boxes.size(), 1);
    QTest::qWait(50);
    // Looks at both ends: no request reached the facade, and just below, the window gave no
    // command for one.
    QCOMPARE(sent(), QStringList());
    QCOMPARE(commands.count(), 0);
    QCOMPARE(m_boxes->boxes.first().details, details);
    // Allows more than one message and judges the last, which has to be the report of completion.
    QVERIFY(windowResults.count() >= 1);
    QCOMPARE(windowResults.last().first().toString(), kComplete);
}

// ---- The tag-VLAN dialog keeps each mode's choice ----

void TestSwitchSettingsEditorWindow::tagVlanDialogKeepsBothModes_data()
{
    QTest::addColumn<int>("finalMode");
    // The VLAN that belongs to the final mode: a trunk keeps its native VLAN 20 although 10 was
    // chosen in between for access, and access sends that 10.
    QTest::addColumn<int>("nativeVlan");
    QTest::newRow("confirmed as trunk port") << 1 << 20;
    QTest::newRow("confirmed as access port") << 0 << 10;
}

void TestSwitchSettingsEditorWindow::tagVlanDialogKeepsBothModes()
{
    QFETCH(int, finalMode);
    QFETCH(int, nativeVlan);
    const Opening opening{"JXQ4610-8G", 1, 13, 14, "CJXQ4700SettingTagVlan"};
    QVERIFY(open(opening, port2Trunk));
    QSignalSpy results(m_window->CommandObject(), &CJXQ4700SettingThread::MessageUpdate);

    // Gives the texts in the order of the boxes, so the expected strings depend on that order as
    // well as on the marks.
    const auto checkedTexts = [](CJXQ4700SettingTagVlan *dialog) {
        QStringList texts;
        for (QCheckBox *box : dialog->TrunkCheckBoxes()) {
            if (box->isChecked())
                texts << box->text();
        }
        return texts;
    };
    QStringList trail;
    QVERIFY(runEditor(opening, [&](QWidget *w) {
        auto *dialog = qobject_cast<CJXQ4700SettingTagVlan *>(w);
        QComboBox *mode = dialog->ModeCombo();
        QComboBox *vlan = dialog->AccessVlanCombo();
        // Access: choose "10(audio)"; back to trunk: the native VLAN and marks as they were.
        mode->setCurrentIndex(0);
        // Looked up by text, so the test does not depend on where the VLAN stands in the list.
        vlan->setCurrentIndex(vlan->findText(QStringLiteral("10(audio)")));
        mode->setCurrentIndex(1);
        trail << vlan->currentText() << checkedTexts(dialog).join(QLatin1Char(' '));
        // Trunk: leave VLAN 30; access again shows its choice, trunk again the changed marks.
        dialog->TrunkCheckBoxes().at(vlan->findText(QStringLiteral("30(video)")) - 1)->setChecked(false);
        mode->setCurrentIndex(0);
        trail << vlan->currentText();
        mode->setCurrentIndex(1);
        trail << vlan->currentText() << checkedTexts(dialog).join(QLatin1Char(' '));
        // The last change of mode happens just before OK, so what is sent must be the stored
        // choice of that mode and not the one shown before it.
        mode->setCurrentIndex(finalMode);
        buttonOf(dialog, "settingOK")->click();
    }));
    // In order: native VLAN and marks on the first return to trunk, the choice on the return to
    // access, then native VLAN and marks again, with 30 gone and 10 left.
    QCOMPARE(trail, (QStringList{"20(control)", "10(audio) 30(video)", "10(audio)", "20(control)", "10(audio)"}));

    QVERIFY(results.count() == 1 || results.wait(kHangMs));
    QCOMPARE(results.first().first().toString(), kComplete);
    QCOMPARE(sent(), QStringList{"SetVlanPortModeAll"});
    // Edit is used here to look into the device, not to change it: the function copies out what
    // the facade took down as written.
    QList<stVlanPortModeAll> writes;
    m_facade.Edit(kMac, [&](FakeNetworkController::Device &d) { writes = d.vlanPortModesWritten; });
    QCOMPARE(writes.size(), 1);
    // One port alone is written although the request could carry more; it is port 2, the selected
    // one.
    QCOMPARE(writes.first().ports.size(), 1);
    const stVlanPortModeAllEntry entry = writes.first().ports.first();
    QCOMPARE(entry.portNumber, 2);
    QCOMPARE(entry.vlanMode, finalMode);
    QCOMPARE(entry.nativeVlanId, nativeVlan);
    if (finalMode == 1) {
        // Every VLAN of the list, VLAN 10 alone joined.
        QList<QPair<int, int>> pairs;
        // Each pair is a VLAN id and 1 for joined or 0 for not. VLAN 10 gets 1; 30 gets 0 because
        // its box was cleared, 20 because it is the native VLAN, and 1 because it was never
        // joined.
        for (const vlanData_t &v : m_window->getVlanList())
            pairs << qMakePair(v.vlanId, v.vlanId == 10 ? 1 : 0);
        QCOMPARE(entry.vlanPairs, pairs);
    } else {
        // An access port has no tagged members, so the marks made in trunk mode must not be sent
        // with it.
        QVERIFY(entry.vlanPairs.isEmpty());
    }
}

// ---- "VLANの登録" leaves the editor for the registration dialog ----

void TestSwitchSettingsEditorWindow::vlanRegistrationLeavesUnsent_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("answer");
    const Opening item{"JXQ4700-8G", 1, 13, 14};
    const Opening dialog{"JXQ4610-8G", 1, 13, 14, "CJXQ4700SettingTagVlan"};
    const Script nothing = [](FakeNetworkController::Device &) {};
    // Each editor is left once with OK and once with Cancel, since both have their own button for
    // the registration and their own way of closing.
    QTest::newRow("item editor JXQ4700-8G") << item << nothing << int(QMessageBox::Ok);
    QTest::newRow("item editor, question answered Cancel") << item << nothing << int(QMessageBox::Cancel);
    QTest::newRow("tag-VLAN dialog JXQ4610-8G") << dialog << Script(port2Trunk) << int(QMessageBox::Ok);
    QTest::newRow("tag-VLAN dialog, question answered Cancel")
        << dialog << Script(port2Trunk) << int(QMessageBox::Cancel);
}

void TestSwitchSettingsEditorWindow::vlanRegistrationLeavesUnsent()
{
    QFETCH(Opening, opening);
    QFETCH(Script, script);
    QFETCH(int, answer);
    QVERIFY(open(opening, script));
    QSignalSpy portCommands(m_window.get(), &CJXQ4700SettingDisplay::execCommand_Port);
    m_boxes->answers = {answer};
    bool leftOpen = false;
    QVERIFY(runEditor(opening, [&](QWidget *editor) {
        // The click asks the question and returns after the answer; whether the editor is still
        // visible then tells what the answer did.
        buttonOf(editor, "settingVLAN")->click();
        leftOpen = editor->isVisible();
        if (leftOpen)
            buttonOf(editor, "settingCancel")->click();
    }));
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes.first().text,
             QStringLiteral("タグVLANの設定を終了し、「VLANの登録」ダイアログを開きますか?"));
    // OK must have closed the editor during the click, and any other answer must have left it
    // open.
    QCOMPARE(leftOpen, answer != QMessageBox::Ok);
    if (answer == QMessageBox::Ok) {
        // The registration dialog opens once the editor has unwound, the window closes.
        QTRY_VERIFY_WITH_TIMEOUT(m_host->registration, kHangMs);
        // The way out has to lead to one dialog, opened by one call, with the settings window gone
        // behind it.
        QVERIFY(m_host->registration->isVisible());
        QCOMPARE(m_host->calls.count(QStringLiteral("OpenVlanRegistration")), 1);
        QVERIFY(!m_window->isVisible());
        const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString picture = Artefact(QStringLiteral("settings_editor_registration_%1.png").arg(tag));
        QVERIFY(m_host->registration->grab().save(picture));
    } else {
        // The dialog opens a little after the editor has closed, so its absence means something
        // only after a short wait.
        QTest::qWait(20);
        QVERIFY(!m_host->registration);
        QVERIFY(m_window->isVisible());
    }
    QCOMPARE(portCommands.count(), 0);
    QCOMPARE(sent(), QStringList());
}

// ---- Return on the real boxes ----

// Every confirmation names its hidden Cancel as default: Return or Enter on the real box,
// with any modifier, to the box or to OK that has the focus, answers Cancel, the editor
// stays open with its choice, and nothing reaches the switch.
void TestSwitchSettingsEditorWindow::returnOnTheRealBoxSendsNothing_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<Script>("script");
    QTest::addColumn<Act>("edit");
    QTest::addColumn<QString>("button"); // pressed in the editor to ask
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("toButton");

    // Picks whichever of the two is not checked, so the edit is a real change whatever the switch
    // held at the start.
    const auto toggle = [](QRadioButton *on, QRadioButton *off) { (on->isChecked() ? off : on)->setChecked(true); };
    const Act led = [toggle](QWidget *w) {
        auto *editor = qobject_cast<CJXQ4700Setting *>(w);
        toggle(editor->ledOffRadio, editor->ledLinkActRadio);
    };
    const Act flowControl = [toggle](QWidget *w) {
        auto *editor = qobject_cast<CJXQ4700Setting *>(w);
        toggle(editor->useRadios[1], editor->notUseRadios[1]);
    };
    const Act loopRefused = [](QWidget *w) { qobject_cast<CJXQ4700Setting *>(w)->loopCountEdit->setText(QStringLiteral("2")); };
    const Act speed = [](QWidget *w) { qobject_cast<CJXQ4700Setting *>(w)->speedCombo->setCurrentIndex(4); };
    const Act tagVlan = [](QWidget *w) {
        QComboBox *vlan = qobject_cast<CJXQ4700SettingTagVlan *>(w)->AccessVlanCombo();
        vlan->setCurrentIndex(vlan->findText(QStringLiteral("10(audio)")));
    };
    const Act direction = [](QWidget *w) {
        qobject_cast<CJXQ4700SettingMirroring *>(w)->DirectionCombo(3)->setCurrentIndex(2);
    };
    const Act untouched = [](QWidget *) {};
    const Script nothing = [](FakeNetworkController::Device &) {};
    // One editor with its change and the button that brings up its box. The seven kinds are
    // crossed with the five keys below, which makes 35 rows.
    struct Kind {
        const char *name;
        Opening opening;
        Script script;
        Act edit;
        const char *button;
    };
    const QList<Kind> kinds = {
        {"LED box", {"JXQ4610-8G", 0, -1, 68}, nothing, led, "settingOK"},
        {"flow control box", {"JXQ4610-8G", 0, -1, 70}, nothing, flowControl, "settingOK"},
        {"loop detection refused", {"JXQ4700-24G", 0, -1, 6}, Script(loopDetection), loopRefused, "settingOK"},
        {"port 2's speed box", {"JXQ4610-8G", 1, -1, 1}, Script(everyPortRead), speed, "settingOK"},
        {"tag-VLAN box", {"JXQ4610-8G", 1, 13, 14, "CJXQ4700SettingTagVlan"}, Script(port2Trunk), tagVlan, "settingOK"},
        {"tag-VLAN's way to the registration", {"JXQ4610-8G", 1, 13, 14, "CJXQ4700SettingTagVlan"},
         Script(port2Trunk), untouched, "settingVLAN"},
        {"mirroring box", {"JXQ4610-8G", 0, -1, 72, "CJXQ4700SettingMirroring"}, Script(mirroringAll), direction,
         "settingOK"},
    };
    // The keys seen to write to a switch, and the keypad's under every modifier.
    const QList<QPair<QString, bool>> keys = {{QStringLiteral("Shift+Return"), true},
                                              {QStringLiteral("Ctrl+Return"), true},
                                              {QStringLiteral("Ctrl+Shift+Alt+Meta+keypad Enter"), true},
                                              {QStringLiteral("Alt+Return"), false},
                                              {QStringLiteral("keypad Enter"), true}};
    for (const Kind &kind : kinds) {
        // The flag tells where the key goes: true to the focused button, false to the box itself.
        // A row is named after both, as in "LED box, Alt+Return to the box".
        for (const auto &key : keys) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 to the %3")
                                         .arg(QLatin1String(kind.name), key.first,
                                              key.second ? QStringLiteral("focused button") : QStringLiteral("box"))))
                << kind.opening << kind.script << kind.edit << QString::fromLatin1(kind.button) << key.first
                << key.second;
        }
    }
}

void TestSwitchSettingsEditorWindow::returnOnTheRealBoxSendsNothing()
{
    QFETCH(Opening, opening);
    QFETCH(Script, script);
    QFETCH(Act, edit);
    QFETCH(QString, button);
    QFETCH(QString, key);
    QFETCH(bool, toButton);
    QVERIFY(open(opening, script));
    QSignalSpy switchCommands(m_window.get(), &CJXQ4700SettingDisplay::execCommand_Switch);
    QSignalSpy portCommands(m_window.get(), &CJXQ4700SettingDisplay::execCommand_Port);
    // The real boxes run.
    SetQvzUserDialogs(nullptr);
    // A failing check returns from the test at once; the guard puts the recorder back on that way
    // too.
    const auto restore = qScopeGuard([this] { SetQvzUserDialogs(m_boxes.get()); });

    ReturnOnBox press;
    bool leftOpen = false;
    QVERIFY(runEditor(opening, [&](QWidget *editor) {
        edit(editor);
        // Armed before the click, because the click runs the box and does not return until the box
        // is answered.
        press.Arm(toButton, QString(), ReturnKeyNamed(key));
        buttonOf(editor, qPrintable(button))->click();
        // Cancel in the box must lead back to the open editor; the test then closes it itself so
        // that runEditor can return.
        leftOpen = editor->isVisible();
        if (leftOpen)
            buttonOf(editor, "settingCancel")->click();
    }));
    // Three separate things: a box came up, the key was what ended it, and the answer was Cancel.
    // Without the second, a box ended in some other way could pass for one answered by the key.
    QVERIFY(press.ran);
    QVERIFY(press.answeredByReturn);
    QCOMPARE(press.recorded, QMessageBox::Cancel);
    QVERIFY(leftOpen);
    QTest::qWait(50);
    QCOMPARE(switchCommands.count() + portCommands.count(), 0);
    QCOMPARE(sent(), QStringList());
    // Matters for the rows that press "settingVLAN", where a wrong answer would open the
    // registration dialog instead of sending a request.
    QVERIFY(!m_host->registration);
    QCOMPARE(m_host->calls.count(QStringLiteral("OpenVlanRegistration")), 0);
    QVERIFY(m_window->isVisible());
}

// ---- The settings window closes under an open editor ----

void TestSwitchSettingsEditorWindow::closingTheWindowEndsTheEditor_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("inConfirmation"); // closed while the editor's confirmation runs

    const Opening item{"JXQ4700-24G", 0, -1, 6};
    const Opening tagVlan{"JXQ4610-8G", 1, 13, 14, "CJXQ4700SettingTagVlan"};
    const Opening mirroring{"JXQ4610-8G", 0, -1, 72, "CJXQ4700SettingMirroring"};
    // Each of the three editors is closed under twice: while it waits for the user, and while its
    // confirmation runs on top of it. In the second case two nested loops have to end, the box's
    // and then the editor's.
    QTest::newRow("item editor") << item << Script(loopDetection) << false;
    QTest::newRow("item editor in its confirmation") << item << Script(loopDetection) << true;
    QTest::newRow("tag-VLAN dialog") << tagVlan << Script(port2Trunk) << false;
    QTest::newRow("tag-VLAN dialog in its confirmation") << tagVlan << Script(port2Trunk) << true;
    QTest::newRow("mirroring dialog") << mirroring << Script(mirroringAll) << false;
    QTest::newRow("mirroring dialog in its confirmation") << mirroring << Script(mirroringAll) << true;
}

void TestSwitchSettingsEditorWindow::closingTheWindowEndsTheEditor()
{
    QFETCH(Opening, opening);
    QFETCH(Script, script);
    QFETCH(bool, inConfirmation);
    QVERIFY(open(opening, script));
    QSignalSpy switchCommands(m_window.get(), &CJXQ4700SettingDisplay::execCommand_Switch);
    QSignalSpy portCommands(m_window.get(), &CJXQ4700SettingDisplay::execCommand_Port);
    // The box would be answered OK if the close did not end it.
    m_boxes->answers = {QMessageBox::Ok};
    // Runs while the confirmation is open and closes the window from inside it, with the editor's
    // own loop still waiting below.
    m_boxes->whileOpen = [&](QDialog *) { m_window->close(); };
    // Becomes null when the editor is deleted, which a plain pointer could not show.
    QPointer<QWidget> seen;
    QVERIFY(runEditor(opening, [&](QWidget *editor) {
        seen = editor;
        if (inConfirmation)
            buttonOf(editor, "settingOK")->click();
        else
            m_window->close();
    }));
    // The editor's loop ended and the launcher deleted the editor afterwards.
    QVERIFY(!seen);
    // Makes sure that the confirmation rows really got as far as the box, and that the other rows
    // closed without asking anything.
    QCOMPARE(m_boxes->boxes.size(), inConfirmation ? 1 : 0);
    QVERIFY(!m_window->isVisible());
    QTest::qWait(50);
    QCOMPARE(switchCommands.count() + portCommands.count(), 0);
    QCOMPARE(sent(), QStringList());
}

// ---- English ----

void TestSwitchSettingsEditorWindow::englishTexts_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<Script>("script");
    const Script nothing = [](FakeNetworkController::Device &) {};
    QTest::newRow("loop detection") << Opening{"JXQ4700-24G", 0, -1, 6} << Script(loopDetection);
    QTest::newRow("port mirroring") << Opening{"JXQ4700-8G", 0, 8, 9} << Script(portMirroring);
    QTest::newRow("VLAN list") << Opening{"JXQ4700-8G", 0, 34, 35} << nothing;
    // Row 34 without a section: runEditor takes the button beside the heading, which makes a new
    // VLAN, while the row above uses the list under that same heading.
    QTest::newRow("new VLAN") << Opening{"JXQ4700-8G", 0, -1, 34} << nothing;
    QTest::newRow("tag VLAN JXQ4700") << Opening{"JXQ4700-8G", 1, 13, 14} << nothing;
    QTest::newRow("basic port settings") << Opening{"JXQ4610-8G", 1, -1, 1} << Script(everyPortRead);
    QTest::newRow("tag-VLAN dialog") << Opening{"JXQ4610-8G", 1, 13, 14, "CJXQ4700SettingTagVlan"}
                                     << Script(port2Trunk);
    QTest::newRow("mirroring dialog") << Opening{"JXQ4610-8G", 0, -1, 72, "CJXQ4700SettingMirroring"}
                                      << Script(mirroringAll);
}

void TestSwitchSettingsEditorWindow::englishTexts()
{
    QFETCH(Opening, opening);
    QFETCH(Script, script);
    // Held until the end of the test: destroying a translator takes it out of the application, so
    // the next rows start in Japanese again.
    const std::unique_ptr<QTranslator> english = EnglishTexts::Install();
    QVERIFY(english);
    // The program loads its translation before it makes any window.
    m_window = std::make_unique<CJXQ4700SettingDisplay>(*m_host);
    // The window replaces the one init made, whose texts were set before the translation was
    // there, so it needs the launcher given to it anew.
    m_window->setEditorLauncher(m_launcher.get());
    QVERIFY(open(opening, script));
    const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));

    // The window around the editor: its tab titles and the port list as well.
    QStringList left = japaneseLeft(m_window.get());
    for (const QTabWidget *tabs : m_window->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (EnglishTexts::HasJapanese(tabs->tabText(i)))
                left << QStringLiteral("tab: ") + tabs->tabText(i);
        }
    }
    for (const QListWidget *list : m_window->findChildren<QListWidget *>()) {
        for (int i = 0; i < list->count(); ++i) {
            if (EnglishTexts::HasJapanese(list->item(i)->text()))
                left << QStringLiteral("list: ") + list->item(i)->text();
        }
    }
    m_window->grab().save(Artefact(QStringLiteral("settings_window_en_%1.png").arg(tag)));

    // The editor, its confirmation and, where it has one, the question before the
    // VLAN registration; every answer Cancel.
    m_boxes->answers = {QMessageBox::Cancel, QMessageBox::Cancel};
    QVERIFY(runEditor(opening, [&](QWidget *editor) {
        // Taken before OK is pressed, with the editor as it opens. The English texts differ in
        // length from the Japanese ones, so the fit is measured again here.
        left += japaneseLeft(editor) + clippedTexts(editor);
        editor->grab().save(Artefact(QStringLiteral("settings_editor_en_%1.png").arg(tag)));
        // Answered Cancel, the editor stays open, so the registration question can be asked in the
        // same run before the editor is closed.
        buttonOf(editor, "settingOK")->click();
        QPushButton *vlan = buttonOf(editor, "settingVLAN");
        // Some editors have no such button and others hide it; both are passed over, and the
        // second queued answer then stays unused.
        if (vlan && vlan->isVisible())
            vlan->click();
        buttonOf(editor, "settingCancel")->click();
    }));
    // qAsConst keeps the loop from detaching, and so copying, the shared list.
    for (const BoxRecorder::Box &box : qAsConst(m_boxes->boxes)) {
        for (const QString &text : {box.title, box.text, box.details}) {
            if (EnglishTexts::HasJapanese(text))
                left << QStringLiteral("box: ") + text;
        }
    }
    // Without a box the loop above would have checked nothing and the row would pass for the wrong
    // reason.
    QVERIFY(!m_boxes->boxes.isEmpty());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    QCOMPARE(sent(), QStringList());
}

void TestSwitchSettingsEditorWindow::registrationDialogInEnglish()
{
    // Installed before the dialog is made, as the dialog's texts are translated while it is built.
    const std::unique_ptr<QTranslator> english = EnglishTexts::Install();
    QVERIFY(english);
    // Opened directly on the host, without the settings window. Kept in the host's pointer, it is
    // deleted by cleanup if a check below fails.
    m_host->registration = CQVZVlanIdSetting::ShowOn(*m_host, nullptr);
    CQVZVlanIdSetting *dialog = m_host->registration;
    // The texts are measured on the next line, so the dialog has to be laid out and on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QStringList left = japaneseLeft(dialog) + clippedTexts(dialog);
    // A refused registration number tells why.
    QTableWidget *table = dialog->Form().tableWidget_VlanIdList;
    dialog->Form().settingAdd->click();
    // Number 1 already belongs to the default VLAN. Setting the text counts as an edit of the
    // cell, so the refusal box has come and gone by the next line.
    table->item(1, CQVZVlanIdSetting::COLUMN_REGIST_NUM)->setText(QStringLiteral("1"));
    QCOMPARE(m_boxes->boxes.size(), 1);
    for (const BoxRecorder::Box &box : qAsConst(m_boxes->boxes)) {
        for (const QString &text : {box.title, box.text}) {
            if (EnglishTexts::HasJapanese(text))
                left << QStringLiteral("box: ") + text;
        }
    }
    QVERIFY(dialog->grab().save(Artefact(QStringLiteral("settings_editor_en_vlan_registration.png"))));
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    dialog->Form().settingCancel->click();
    // The dialog goes away through the event loop after the click, so its end is waited for
    // instead of checked at once.
    QTRY_VERIFY(!m_host->registration);
    // Cancel drops the added row and the refused number: no list may have been saved.
    QCOMPARE(m_host->savedVlanLists.size(), 0);
}

QTEST_MAIN(TestSwitchSettingsEditorWindow)
#include "tst_switchsettings_editorwindow.moc"
