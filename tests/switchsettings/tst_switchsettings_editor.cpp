// The item editor of the settings window: the option codings of the port items, the
// checks of the switch items in their precedence, the confirmation texts of switch and
// port items, the sniffer-port group, the tag-VLAN rows of both families, the VLAN list
// bounds, "VLANの登録", the launcher's runs (confirmed, cancelled, closed, closed with a
// box open), and screenshots of the editor for a few items.

#include <QtTest>

#include "ItemEditorFixture.h"
#include "ReturnOnBox.h"

#include "switchsettings/CJXQ4700Setting.h"
#include "switchsettings/CJXQ4700SettingEditorLauncher.h"
#include "switchsettings/CJXQ4700SettingThread.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <memory>

namespace {

using EditorPtr = std::unique_ptr<CJXQ4700Setting>;
using Setup = void (*)(CJXQ4700Setting &);

// Creates the folder on demand next to the test's build output. mkpath succeeds when the folder
// already exists, and its result is not checked here, so a folder that cannot be made shows up
// later as a failed save() in the test that writes a picture.
QString Artefacts()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// Checked boxes by position; -1 marks a box that does not exist.
QList<int> checkedBoxes(const CJXQ4700Setting &editor)
{
    QList<int> checked;
    for (int i = 0; i < SETTING_LIST_MAX; ++i) {
        // A position without a widget holds a null pointer and is skipped, so the result lists
        // just the positions that have a box and a tick. isChecked() is also true for a partly
        // checked box, so a test that must tell "failed to read" from "joined" has to ask
        // checkState() instead.
        if (editor.trunkCheckBoxes[size_t(i)] && editor.trunkCheckBoxes[size_t(i)]->isChecked())
            checked.append(i);
    }
    return checked;
}

} // namespace

// Setup travels through addColumn and QFETCH, which need it known to the meta-type system. The
// macro has to stand at global scope, after the anonymous namespace has closed, and before the
// first function that uses a Setup column. Because Setup is a plain function pointer, the lambdas
// in the tables must not capture anything.
Q_DECLARE_METATYPE(Setup)

class TestItemEditor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not just around each test function, so
    // every row starts from fresh records and leaves no dialogs installed for the next one.
    void init();
    void cleanup();

    void optionCodings_data();
    void optionCodings();
    void portOptions_data();
    void portOptions();
    void speedWithoutAnOption_data();
    void speedWithoutAnOption();
    void choiceFailedToRead_data();
    void choiceFailedToRead();
    void powerSavingOpensAsStored_data();
    void powerSavingOpensAsStored();

    void switchChecks_data();
    void switchChecks();
    void returnOnSwitchItemBoxesChangesNothing_data();
    void returnOnSwitchItemBoxesChangesNothing();
    void vlanInUseOnOtherSwitch();
    void vlanListConfirmationLeavesDeletions();
    void newVlanWithFullList();
    void itemWithoutRows();

    void portConfirmations_data();
    void portConfirmations();

    void snifferGroup();
    void mirroringFromSwitchOutsidePorts_data();
    void mirroringFromSwitchOutsidePorts();
    void mirroringValue();

    void tagVlanJXQ4700Rows_data();
    void tagVlanJXQ4700Rows();
    void tagVlanJXQ4700Value();
    void tagVlanJXQ4700MembershipFailedToRead();
    void tagVlanJXQ4700ModeOrAccessFailedToRead();
    void tagVlanJXQ4610KeepsEachMode();
    void tagVlanJXQ4610NativeUnticks();
    void tagVlanListPast33();

    void vlanRegistrationButton();
    void selectedPortOutsideRecord_data();
    void selectedPortOutsideRecord();

    void launcherSwitchItem();
    void launcherPortItem();
    void launcherCancelAndClose_data();
    void launcherCancelAndClose();
    void launcherClosesOpenBox();

    void screenshots_data();
    void screenshots();

private:
    // Tab 0 opens a switch item and tab 1 a port item. The widgets exist as soon as the
    // constructor returns, so a test must fill m_switch, m_port and m_window before calling this;
    // a changed record is shown by opening a new editor.
    EditorPtr open(int tab, int item)
    {
        return std::make_unique<CJXQ4700Setting>(tab, item, &m_loop, m_switch, m_port, m_window);
    }
    // Presses OK with the box answered Ok; the value when confirmed.
    bool confirm(CJXQ4700Setting &editor, int tab, QVariant &value)
    {
        // The answer is queued before the click because click() runs the whole confirmation, box
        // included, before it returns. The result is then that of getSettingValue: true once the
        // change is confirmed, false when the editor refused the input or shows no box.
        m_dialogs.answers << QMessageBox::Ok;
        editor.okButton()->click();
        return editor.getSettingValue(tab, value);
    }

    // Stands in for the settings window. Tests set what the editor asks it for (model, display
    // type, selected port, VLAN lists, other switches) and read back what the editor told it, such
    // as deleteLists, othersRefreshed and registrationOpened.
    FakeEditorWindow m_window;
    // Answers the editor's boxes from the answers queue and records each box in shown. An answer
    // of -1 lets the real box run instead of replying for it.
    AnsweringDialogs m_dialogs;
    // Declared after m_dialogs, so it is destroyed first and the installed dialogs never outlive
    // the object they point to.
    std::unique_ptr<InstalledDialogs> m_installed;
    nowData_Switch_t m_switch;
    nowData_Port_t m_port;
    // Handed to each editor that open() builds, but no test runs it. The tests that need a running
    // editor loop go through CJXQ4700SettingEditorLauncher.
    QEventLoop m_loop;
};

// Rebuilds the whole fixture. The records come out of initNowDataSwitch and initNowDataPort in
// their "not yet read" state, which is why rows a test leaves alone are confirmed as 取得中.
void TestItemEditor::init()
{
    // A new object drops the model, port, display type and lists that the previous row set. This
    // has to come before m_switch.vlanList is copied from it below, or the record would keep the
    // previous row's VLANs.
    m_window = FakeEditorWindow();
    // A leftover answer would be given to the first box of the next row and shift all later
    // answers by one.
    m_dialogs.answers.clear();
    m_dialogs.shown.clear();
    m_installed = std::make_unique<InstalledDialogs>(m_dialogs);
    CJXQ4700SettingData reset;
    m_switch = nowData_Switch_t();
    m_port = nowData_Port_t();
    reset.initNowDataSwitch(&m_switch);
    reset.initNowDataPort(&m_port);
    m_switch.vlanList = m_window.vlans;
}

// Runs after a failed row as well, so a row that stops early does not leave its dialogs installed.
void TestItemEditor::cleanup()
{
    m_installed.reset();
}

// ---- Option codings -----------------------------------------------------------------------

void TestItemEditor::optionCodings_data()
{
    // The rule names the coding function that optionCodings() calls. The where column is passed on
    // by the two PoE rules, as the port number; for the tx and rx rows it just tells which slot
    // the case is about, since those functions take the kind alone.
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("where"); // slot or port
    QTest::addColumn<int>("option");

    // Kinds 26 to 28 stand eight places earlier in the transmit list than their stored number, 26
    // - 8 = 18, while kind 17 keeps its own number. That gives positions 0 to 17 plus three more,
    // the 21 options portOptions counts in the transmit combo box.
    QTest::newRow("tx kind 26 drops stands at 18") << "tx" << 26 << 1 << 18;
    QTest::newRow("tx kind 27 collisions at 19") << "tx" << 27 << 2 << 19;
    QTest::newRow("tx kind 28 cfi-drop at 20") << "tx" << 28 << 3 << 20;
    QTest::newRow("tx shared kind 17") << "tx" << 17 << 1 << 17;
    // A value without an option of its own selects none, so the switch keeps it.
    QTest::newRow("tx kind 18 is no transmit kind: none") << "tx" << 18 << 4 << -1;
    // Two different negatives reach these functions: -1 for a value not read yet and -2 for one
    // that failed to read. Both end as option -1, so neither can be mistaken for a choice of the
    // user.
    QTest::newRow("tx not read: none") << "tx" << -1 << 1 << -1;
    QTest::newRow("tx failed: none") << "tx" << -2 << 2 << -1;
    QTest::newRow("rx kind 25") << "rx" << 25 << 1 << 25;
    QTest::newRow("rx kind 26 unknown: none") << "rx" << 26 << 3 << -1;
    QTest::newRow("rx failed: none") << "rx" << -2 << 5 << -1;
    QTest::newRow("PoE odd port offers three") << "poeCount" << 0 << 1 << 3;
    QTest::newRow("PoE even port offers two") << "poeCount" << 0 << 2 << 2;
    // The stored PoE values have gaps: 0, 4 and 5 become options 0, 1 and 2. Value 5 is the third
    // option, which even ports do not offer, so on port 4 it selects nothing while on port 3 it is
    // option 2.
    QTest::newRow("PoE class none") << "poe" << 0 << 2 << 0;
    QTest::newRow("PoE class 3 is value 4") << "poe" << 4 << 1 << 1;
    QTest::newRow("PoE class 4 is value 5 on odd port") << "poe" << 5 << 3 << 2;
    QTest::newRow("PoE class 4 on even port: none") << "poe" << 5 << 4 << -1;
    QTest::newRow("PoE failed, odd port: none") << "poe" << -2 << 1 << -1;
    QTest::newRow("PoE failed, even port: none") << "poe" << -2 << 2 << -1;
    // The JXQ4700 list is ordered hybrid, access, trunk, against stored values 2, 0, 1. Option
    // index and stored mode therefore differ for each of the three modes, and mixing the two would
    // set another mode than the one shown.
    QTest::newRow("JXQ4700 access is option 1") << "mode4700" << 0 << 0 << 1;
    QTest::newRow("JXQ4700 trunk is option 2") << "mode4700" << 1 << 0 << 2;
    QTest::newRow("JXQ4700 hybrid is option 0") << "mode4700" << 2 << 0 << 0;
    QTest::newRow("JXQ4700 not read: none") << "mode4700" << -1 << 0 << -1;
    QTest::newRow("JXQ4700 failed: none") << "mode4700" << -2 << 0 << -1;
    QTest::newRow("JXQ4700 unknown mode: none") << "mode4700" << 3 << 0 << -1;
    QTest::newRow("JXQ4610 trunk") << "mode4610" << 1 << 0 << 1;
    // Unlike the JXQ4700 coding, which selects nothing for a failed read, this one falls back to
    // option 0, the access port.
    QTest::newRow("JXQ4610 failed shows access") << "mode4610" << -2 << 0 << 0;
    QTest::newRow("DSCP priority 1 is option 4") << "value5" << 4 << 0 << 4;
    QTest::newRow("DSCP unknown value: none") << "value5" << 5 << 0 << -1;
    QTest::newRow("DSCP failed: none") << "value5" << -2 << 0 << -1;
}

void TestItemEditor::optionCodings()
{
    QFETCH(QString, rule);
    QFETCH(int, stored);
    QFETCH(int, where);
    QFETCH(int, option);
    // No row expects -100, so a rule name that matches none of the branches below fails the
    // comparison instead of passing by chance.
    int got = -100;
    if (rule == QLatin1String("tx"))
        got = TxCounterOptionOfKind(stored);
    else if (rule == QLatin1String("rx"))
        got = RxCounterOptionOfKind(stored);
    else if (rule == QLatin1String("poeCount"))
        got = PoeClassOptionCount(where);
    else if (rule == QLatin1String("poe"))
        got = PoeClassOptionOfValue(stored, where);
    else if (rule == QLatin1String("mode4700"))
        got = TagModeOptionOfStored_JXQ4700(stored);
    else if (rule == QLatin1String("mode4610"))
        got = TagModeOptionOfStored_JXQ4610(stored);
    else if (rule == QLatin1String("value5"))
        got = OptionOfStoredValue(stored, 5);
    QCOMPARE(got, option);
}

// The widgets show the codings with the texts of the tables, and hand the option back.
void TestItemEditor::portOptions_data()
{
    // The value column is the list the editor hands back, one option index per setting of the
    // item. For PoE items the editor hands back a single int, which portOptions() compares with
    // the list's first entry.
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<int>>("value");

    QTest::newRow("DSCP priority 4") << 10 << 14 << 3 << 1 << 5 << "優先度4(最高優先度)" << QList<int>{1};
    // A value without an option of its own (failed, not read, one the list lacks) shows
    // none and is handed back as -1, which the command leaves out.
    QTest::newRow("DSCP failed read") << 10 << 14 << 3 << -2 << 5 << "" << QList<int>{-1};
    // The test writes the stored 9 into remarking, shaping and policing alike. Remarking has five
    // options, 0 to 4, so 9 selects none and comes back as -1, while the two rate lists do have an
    // option 9: {-1, 9, 9}. The count of 5 is not compared in this row.
    QTest::newRow("24G shaping and policing") << 10 << 15 << 3 << 9 << 5 << "540Mbps" << QList<int>{-1, 9, 9};
    QTest::newRow("PoE port 1 failed read") << 85 << 14 << 1 << -2 << 3 << "" << QList<int>{-1};
    QTest::newRow("PoE port 2 class 4 it lacks") << 85 << 14 << 2 << 5 << 2 << "" << QList<int>{-1};
    QTest::newRow("PoE port 2 no supply") << 85 << 14 << 2 << 0 << 2 << "給電しない" << QList<int>{0};
    // Ten entries, five transmit slots and then five receive slots. Kind 27 becomes transmit
    // option 19 in the first slot. The same 27 is written to the first receive slot, whose list
    // has no such kind, so it comes back as -1 like the slots never read.
    QTest::newRow("tx slot 1 stored 27") << 75 << 14 << 3 << 27 << 21 << "collisions"
                                         << QList<int>{19, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Stored speed 6 is option 5 of a list with six options. Speed is the third of the eight basic
    // settings, so the 5 stands at index 2 and the settings that were not read stay -1.
    QTest::newRow("speed 6 is 1000BASE-T") << 1 << 14 << 3 << 6 << 6 << "1000BASE-T全二重(1000-fdx)"
                                           << QList<int>{-1, -1, 5, -1, -1, -1, -1, -1};
}

void TestItemEditor::portOptions()
{
    QFETCH(int, item);
    QFETCH(int, model);
    QFETCH(int, port);
    QFETCH(int, stored);
    QFETCH(int, count);
    QFETCH(QString, shown);
    QFETCH(QList<int>, value);
    m_window.model = EModelNameType(model);
    m_window.port = port;
    // Ports are numbered from 1 in the window and from 0 in the record.
    const size_t p = size_t(port - 1);
    // The same value goes into the fields of all the items in the table; the opened item picks out
    // the one it shows, so the test needs no branch for the item here.
    m_port.dscpRemarking[p] = stored;
    m_port.shaping[p] = stored;
    m_port.policing[p] = stored;
    m_port.poeClass[p] = stored;
    m_port.speed[p] = stored;
    m_port.txCounterType[p][0] = stored;
    m_port.rxCounterType[p][0] = stored;

    EditorPtr editor = open(1, item);
    // Item 10 has up to three combo boxes. On the 24G (model 15) the row's text 540Mbps belongs to
    // a rate list, so shaping is examined there; on the other models the remarking box is.
    QComboBox *combo = item == 10 ? (model == 15 ? editor->shapingCombo : editor->remarkingCombo)
                       : item == 85 ? editor->poeClassCombo
                       : item == 75 ? editor->txCounterCombos[0]
                                    : editor->speedCombo;
    QVERIFY(combo);
    // The shaping list is longer than the row's count, which describes the remarking list.
    if (item != 10 || model != 15)
        QCOMPARE(combo->count(), count);
    QCOMPARE(combo->currentText(), shown);
    QVariant got;
    QVERIFY(confirm(*editor, 1, got));
    if (item == 85)
        QCOMPARE(got.toInt(), value.first());
    else
        QCOMPARE(got.value<QList<int>>(), value);
}

// A speed the model's list has no option for selects none; unless the user picks one,
// the editor hands back no option and the confirmation names the speed the port keeps.
void TestItemEditor::speedWithoutAnOption_data()
{
    // A pick of -1 leaves the combo box as it opened. The option column is the index handed back
    // and the line column is the speed line of the confirmation, which can name a speed even when
    // the option is -1.
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("pick");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("line");

    QTest::newRow("JXQ4610 at 1000 full duplex") << 11 << 6 << -1 << -1 << "速度 : 1000BASE-T全二重(1000-fdx)";
    QTest::newRow("JXQ4610 at 1000 full duplex, auto picked") << 11 << 6 << 0 << 0 << "速度 : 自動判別(auto)";
    // The contrast to the rows above: stored 5 has an option on this model, index 4, so an
    // untouched editor hands that back instead of -1.
    QTest::newRow("JXQ4610 at 100 full duplex") << 11 << 5 << -1 << 4 << "速度 : 100BASE-TX全二重(100-fdx)";
    QTest::newRow("JXQ4700 speed failed to read") << 14 << -2 << -1 << -1 << "速度 : 取得失敗";
}

void TestItemEditor::speedWithoutAnOption()
{
    QFETCH(int, model);
    QFETCH(int, stored);
    QFETCH(int, pick);
    QFETCH(int, option);
    QFETCH(QString, line);
    m_window.model = EModelNameType(model);
    // The display type is derived from the model so that the two agree. It decides which family's
    // layout the editor builds, four basic settings for the JXQ4610 and eight for the JXQ4700.
    m_window.dispType = JXQ4700DispModelType(m_window.model);
    m_window.port = 3;
    m_port.speed[2] = stored;
    EditorPtr editor = open(1, 1);
    if (pick >= 0)
        editor->speedCombo->setCurrentIndex(pick);
    QVariant value;
    QVERIFY(confirm(*editor, 1, value));
    // Speed is at index 2 in both families' lists. The default of -100 makes a list that is too
    // short fail the comparison rather than read past its end; in the same way a missing detail
    // line below reads as an empty string.
    QCOMPARE(value.value<QList<int>>().value(2, -100), option);
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.shown.first().detail.split(QLatin1Char('\n')).value(2), line);
}

// A two-way choice that failed to read checks neither radio: OK hands back -1 (the
// switch keeps the value) and the confirmation names it as the window shows it.
void TestItemEditor::choiceFailedToRead_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("detail");
    QTest::newRow("power saving") << 0 << 4 << "取得失敗";
    QTest::newRow("LED mode") << 0 << 68 << "取得失敗";
    QTest::newRow("EEE") << 0 << 69 << "取得失敗";
    QTest::newRow("IGMP snooping") << 0 << 74 << "取得失敗";
    QTest::newRow("PoE supply") << 1 << 86 << "取得失敗";
}

void TestItemEditor::choiceFailedToRead()
{
    QFETCH(int, tab);
    QFETCH(int, item);
    QFETCH(QString, detail);
    // All the fields are marked as failed at once and the opened item reads the one it needs. The
    // power-saving mode comes from the window, not from the switch record, and the PoE supply is
    // filled for all ports so the selected one is covered.
    m_window.energySaving = -2;
    m_switch.ledMode = -2;
    m_switch.eee = -2;
    m_switch.igmpSnoopingSystemUse = -2;
    m_port.poeSupply.fill(-2);
    EditorPtr editor = open(tab, item);
    // Searches the whole editor rather than named radios, so one loop serves items from both tabs.
    // With neither radio of a pair checked, the editor has no choice to report.
    for (QRadioButton *radio : editor->findChildren<QRadioButton *>())
        QVERIFY2(!radio->isChecked(), qPrintable(radio->text()));
    QVariant value;
    QVERIFY(confirm(*editor, tab, value));
    QCOMPARE(value.toInt(), -1);
    QCOMPARE(m_dialogs.shown.first().detail, detail);
}

// The mode the switch runs in is the one checked: confirmed untouched, the editor hands
// back that mode (another one would restart the switch in it).
void TestItemEditor::powerSavingOpensAsStored_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("detail");
    QTest::newRow("normal") << 0 << QStringLiteral("ノーマルモード") << QStringLiteral("ノーマルモード");
    QTest::newRow("economy") << 1 << QStringLiteral("エコノミーモード") << QStringLiteral("エコノミーモード");
}

void TestItemEditor::powerSavingOpensAsStored()
{
    QFETCH(int, stored);
    QFETCH(QString, checked);
    QFETCH(QString, detail);
    m_window.energySaving = stored;
    EditorPtr editor = open(0, 4);
    // The checked radios are collected in a list so that none checked, or two checked, fails the
    // comparison as well as the wrong one.
    QStringList checkedRadios;
    for (QRadioButton *radio : editor->findChildren<QRadioButton *>()) {
        if (radio->isChecked())
            checkedRadios << radio->text();
    }
    QCOMPARE(checkedRadios, QStringList{checked});
    QVariant value;
    QVERIFY(confirm(*editor, 0, value));
    // The editor answers by its radios' order: 1 for the normal mode, 0 for the economy mode.
    QCOMPARE(value.toInt(), stored == 1 ? 0 : 1);
    QCOMPARE(m_dialogs.shown.first().detail, detail);
}

// ---- Switch checks ------------------------------------------------------------------------

void TestItemEditor::switchChecks_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<Setup>("setup");
    // Tells whether the ports' tag-VLAN settings count as read. The VLAN list item needs them to
    // know which VLANs are in use, so false leaves them as init() made them and the editor has to
    // refuse.
    QTest::addColumn<bool>("portsRead");
    QTest::addColumn<QString>("text");   // the box's text
    QTest::addColumn<QString>("detail"); // empty for an error box

    const QString confirmText = QStringLiteral("設定を以下の通り変更します。\n実行してもよろしいですか？");

    // Both fields are out of range, yet a single box about the count is expected: the count is
    // checked first and the first error ends the check.
    QTest::newRow("loop count 2 before a bad time")
        << 6 << Setup([](CJXQ4700Setting &e) {
               e.loopCountEdit->setText(QStringLiteral("2"));
               e.recoveryTimeEdit->setText(QStringLiteral("0"));
           })
        << true << "設定できるMACアドレス移動回数閾値は3～65535です。" << "";
    QTest::newRow("empty loop count")
        << 6 << Setup([](CJXQ4700Setting &e) { e.loopCountEdit->clear(); }) << true
        << "設定できるMACアドレス移動回数閾値は3～65535です。" << "";
    // The recovery time is checked even when the chosen action does not use it and the
    // confirmation would leave it out.
    QTest::newRow("recovery time 0 even without recovery")
        << 6 << Setup([](CJXQ4700Setting &e) {
               e.recoveryTimeEdit->setText(QStringLiteral("0"));
               e.noShutdownRadio->setChecked(true);
           })
        << true << "設定できる自動解除までの時間は1-86400です。" << "";
    // The 3 and the 300 in the text come from the values switchChecks() stores in m_switch. The
    // time line appears because recovery is chosen; the next row, without shutdown, ends after two
    // lines.
    QTest::newRow("loop detection with recovery: three lines")
        << 6 << Setup([](CJXQ4700Setting &e) { e.autoRecoveryRadio->setChecked(true); }) << true << confirmText
        << "MACアドレス移動回数閾値 : 3\nループ検出時の動作 : ポートを自動シャットダウンして自動解除する\n"
           "自動解除までの時間 :300";
    QTest::newRow("loop detection without shutdown: two lines")
        << 6 << Setup([](CJXQ4700Setting &e) { e.loopCountEdit->setText(QStringLiteral("65535")); }) << true
        << confirmText << "MACアドレス移動回数閾値 : 65535\nループ検出時の動作 : ポートを自動シャットダウンしない";
    QTest::newRow("new VLAN ID 1") << 34 << Setup([](CJXQ4700Setting &e) { e.newVlanIdEdit->setText("1"); })
                                   << true << "設定できるVLAN IDは2～4096です。" << "";
    // ID 20 is taken by "control" in the fixture's VLANs, which are 1 default, 10 audio, 20
    // control and 30 video. Many indexes in this test count along that list.
    QTest::newRow("new VLAN ID registered")
        << 34 << Setup([](CJXQ4700Setting &e) { e.newVlanIdEdit->setText("20"); }) << true
        << "すでに登録されているIDです。" << "";
    QTest::newRow("new VLAN ID 4095") << 34 << Setup([](CJXQ4700Setting &e) { e.newVlanIdEdit->setText("4095"); })
                                      << true << confirmText << "追加するVLAN ID\n  4095";
    QTest::newRow("VLAN list unchanged") << 35 << Setup([](CJXQ4700Setting &) {}) << true << "選択されていません。"
                                         << "";
    // The wait for the ports covers the whole item: a rename without any deletion is held back
    // with the same text.
    QTest::newRow("rename while ports are read")
        << 35 << Setup([](CJXQ4700Setting &e) { e.vlanNameEdits[2]->setText(QStringLiteral("ctl")); }) << false
        << "各ポートのVLAN設定情報取得中のため、VLANを削除できません。\nVLAN設定情報の取得が完了してから再度実行してください。\n"
        << "";
    // Delete boxes share their index with the VLAN list, so boxes 1 and 3 are VLANs 10 and 30. The
    // list is walked from its end, which puts 30 before 10.
    QTest::newRow("deletions listed from the bottom up")
        << 35 << Setup([](CJXQ4700Setting &e) {
               e.vlanDeleteCheckBoxes[1]->setChecked(true);
               e.vlanDeleteCheckBoxes[3]->setChecked(true);
           })
        << true << confirmText << "削除するVLAN ID\n  30\n  10\n";
    // Row 1 is both renamed and ticked for deletion and appears under the deletions alone. Row 2
    // has its name emptied, which counts as a change of VLAN 20.
    QTest::newRow("renames before deletions; a deleted row is no rename")
        << 35 << Setup([](CJXQ4700Setting &e) {
               e.vlanNameEdits[1]->setText(QStringLiteral("gone"));
               e.vlanDeleteCheckBoxes[1]->setChecked(true);
               e.vlanNameEdits[2]->clear();
           })
        << true << confirmText << "変更するVLAN ID\n  20\n削除するVLAN ID\n  10\n";
    QTest::newRow("empty name is the default name")
        << 0 << Setup([](CJXQ4700Setting &e) { e.nameEdit->clear(); }) << true << confirmText
        << "デフォルトの名称 (JXQ4700-8G_SN0042)";
    QTest::newRow("economy mode") << 4 << Setup([](CJXQ4700Setting &e) { e.economyModeRadio->setChecked(true); })
                                  << true << confirmText << "エコノミーモード";
    QTest::newRow("LED off") << 68 << Setup([](CJXQ4700Setting &e) { e.ledOffRadio->setChecked(true); }) << true
                             << confirmText << "OFFモード";
    QTest::newRow("IGMP not used") << 74 << Setup([](CJXQ4700Setting &e) { e.notUseRadios[4]->setChecked(true); })
                                   << true << confirmText << "使用しない";
    // The direction of port 8 is set before its radio makes it the sniffer port. Choosing the
    // sniffer disables that combo box but keeps its option, so port 8 is still listed under its
    // direction. The other seven ports have option 0, not watched.
    QTest::newRow("mirroring: sniffer 8 watching none but itself")
        << 9 << Setup([](CJXQ4700Setting &e) {
               e.mirroringUseRadio->setChecked(true);
               e.directionCombos[7]->setCurrentIndex(1);
               e.snifferRadios[7]->setChecked(true);
           })
        << true << confirmText
        << "ポートミラーリング : 使用する\nスニファポート : 8\n監視しない : ポート 1,2,3,4,5,6,7\n送信 : ポート 8";
}

void TestItemEditor::switchChecks()
{
    QFETCH(int, item);
    QFETCH(Setup, setup);
    QFETCH(bool, portsRead);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    // Puts all ports in access mode on the default VLAN, so that the ports count as read and none
    // of them uses VLAN 10, 20 or 30. Otherwise the deletion rows would meet a refusal instead of
    // the confirmation.
    if (portsRead) {
        for (int p = 0; p < SETTING_PORT_COUNT; ++p) {
            m_port.tagVlan[size_t(p)].mode = 0;
            m_port.tagVlan[size_t(p)].accessVlan = m_window.vlans.first();
            m_port.tagVlan[size_t(p)].trunkVlanList = m_window.trunk;
        }
    }
    for (int p = 0; p < SETTING_PORT_COUNT; ++p)
        m_switch.mirroringSrc[size_t(p)] = 0;
    // A valid starting point: 3 is the lowest count allowed and 300 lies within 1 to 86400. A row
    // therefore fails just for what its own setup changes.
    m_switch.loopDetectCount = 3;
    m_switch.loopDetectLinkdown = 0;
    m_switch.loopRecoveryTimer = 300;
    EditorPtr editor = open(0, item);
    setup(*editor);
    const bool error = detail.isEmpty();

    // Ok is queued for error rows too. Even with that answer an error box must not confirm
    // anything, which the getSettingValue check below proves.
    m_dialogs.answers << QMessageBox::Ok;
    editor->okButton()->click();
    QCOMPARE(m_dialogs.shown.size(), 1);
    const ShownBox box = m_dialogs.shown.first();
    QCOMPARE(box.title, editor->itemLabel()->text());
    QCOMPARE(box.text, text);
    QCOMPARE(box.detail, detail);
    QCOMPARE(box.defaultButton, QMessageBox::Cancel);
    // An error box shows no button at all; a confirmation only Ok, with its details open.
    QCOMPARE(box.visibleButtons.size(), error ? 0 : 1);
    QCOMPARE(box.detailsOpen, !error);
    // A marker the editor would not produce. getSettingValue must leave the caller's value alone
    // when nothing was confirmed, because the caller passes in a variable it goes on using.
    QVariant value(QStringLiteral("untouched"));
    QCOMPARE(editor->getSettingValue(0, value), !error);
    if (error) {
        QCOMPARE(value.toString(), QStringLiteral("untouched"));
        QVERIFY(editor->okButton()->isEnabled());
    }
}

void TestItemEditor::vlanInUseOnOtherSwitch()
{
    // This switch's own ports stay on the default VLAN, so any refusal below must come from the
    // other switch.
    for (int p = 0; p < SETTING_PORT_COUNT; ++p) {
        m_port.tagVlan[size_t(p)].mode = 0;
        m_port.tagVlan[size_t(p)].accessVlan = m_window.vlans.first();
    }
    // The length is given because the address begins with a zero byte; without it the byte array
    // would end before its first byte.
    const QByteArray other("\x00\x11\x22\x33\x44\x66", 6);
    m_window.others = {other};
    // VLAN 30 is in the registry's list of their VLANs, VLAN 10 a trunk VLAN their port 5
    // joined; VLAN 20 stands on their port 6 only as a trunk VLAN it did not join.
    nowData_Port_t theirs;
    // Entry 0 of the trunk list is VLAN 10, as that list starts after the default VLAN. The copy
    // is changed so that the window's own list stays unjoined.
    QList<vlanData_t> trunk = m_window.trunk;
    trunk[0].joinFlag = 1;
    theirs.tagVlan[4].trunkVlanList = trunk;
    theirs.tagVlan[5].trunkVlanList = {m_window.vlans.at(2)};
    m_window.otherTagVlans.insert(other, {QList<vlanData_t>{m_window.vlans.at(0), m_window.vlans.at(3)}, theirs});
    EditorPtr editor = open(0, 35);
    for (int i = 1; i <= 3; ++i)
        editor->vlanDeleteCheckBoxes[size_t(i)]->setChecked(true);
    editor->okButton()->click();
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.shown.first().text,
             QStringLiteral("使用しているVLANがあるため、以下のVLAN IDは削除されませんでした。\n10,30"));
    QVERIFY(m_dialogs.shown.first().visibleButtons.isEmpty());
    QCOMPARE(m_window.othersRefreshed, 1);
    // One VLAN in use stops the whole OK. VLAN 20 is free and was ticked too, yet no deletion at
    // all reaches the window.
    QVERIFY(m_window.deleteLists.isEmpty());

    // A switch the registry knows nothing of does not hold a deletion back.
    m_window.otherTagVlans.clear();
    m_dialogs.answers << QMessageBox::Ok;
    editor->okButton()->click();
    QCOMPARE(m_dialogs.shown.last().detail, QStringLiteral("削除するVLAN ID\n  30\n  20\n  10\n"));
}

void TestItemEditor::vlanListConfirmationLeavesDeletions()
{
    for (int p = 0; p < SETTING_PORT_COUNT; ++p) {
        m_port.tagVlan[size_t(p)].mode = 1;
        m_port.tagVlan[size_t(p)].accessVlan = m_window.vlans.first();
    }
    EditorPtr editor = open(0, 35);
    // Row 2 is VLAN 20, to be deleted, and row 3 is VLAN 30, to be renamed, so the confirmation
    // covers both kinds of change at once.
    editor->vlanDeleteCheckBoxes[2]->setChecked(true);
    editor->vlanNameEdits[3]->setText(QStringLiteral("cams"));
    // Declined: the window already has the deletions, the editor stays open.
    m_dialogs.answers << QMessageBox::Cancel;
    editor->okButton()->click();
    // The deletion list goes to the window before the box is answered, so it is there even though
    // the answer was Cancel. It holds the full entry, not just the ID.
    QCOMPARE(m_window.deleteLists.size(), 1);
    QCOMPARE(m_window.deleteLists.first(), QList<vlanData_t>{m_window.vlans.at(2)});
    QVariant value;
    QVERIFY(!editor->getSettingValue(0, value));

    QVERIFY(confirm(*editor, 0, value));
    QList<vlanData_t> expected = m_window.vlans;
    // Removing row 2 moves VLAN 30 from index 3 to index 2, so the new name is set there. The
    // confirmed value is the list as it will be: 1, 10 and 30, with 30 renamed.
    expected.removeAt(2);
    expected[2].vlanName = QStringLiteral("cams");
    QCOMPARE(value.value<QList<vlanData_t>>(), expected);
}

// The window refuses a new VLAN for a full list; an editor opened anyway never indexes
// past the 33 rows and answers with the limit's message.
void TestItemEditor::newVlanWithFullList()
{
    // Fills all 33 places: the default VLAN plus IDs 101 to 132. There is no row left for a new
    // VLAN, so the editor builds no ID field, and OK must cope with the null pointer.
    QList<vlanData_t> full{editorVlan(1, 1, QStringLiteral("default"))};
    for (int i = 1; i < SETTING_LIST_MAX; ++i) // the default VLAN and 32 more
        full.append(editorVlan(i + 1, 100 + i, QStringLiteral("v%1").arg(i)));
    m_window.vlans = full;
    EditorPtr editor = open(0, 34);
    QVERIFY(!editor->newVlanIdEdit);
    editor->okButton()->click();
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.shown.first().text, QStringLiteral("VLANは32個までしか登録できません。"));

    // With the default and three VLANs the new row is row 39, its name the fifth name edit.
    m_window.vlans = editorVlans();
    // The assignment builds the new editor before it deletes the old one. The ID field opens with
    // a free ID already proposed, 101, and the name field with the name made from it.
    editor = open(0, 34);
    QVERIFY(editor->vlanNameEdits[4]);
    QCOMPARE(editor->vlanNameEdits[4]->text(), QStringLiteral("VLAN101"));
    QCOMPARE(editor->itemLabel()->text(), QStringLiteral("VLAN IDの作成"));
    editor->vlanNameEdits[4]->setText(QStringLiteral("lights"));
    QVariant value;
    QVERIFY(confirm(*editor, 0, value));
    // The first field is -1 because the new VLAN has no registration number yet. The ID is the
    // proposed 101, which the test leaves untouched.
    const vlanData_t entry = value.value<vlanData_t>();
    QCOMPARE(entry, editorVlan(-1, 101, QStringLiteral("lights")));
}

void TestItemEditor::itemWithoutRows()
{
    EditorPtr editor = open(0, 72);
    QVERIFY(editor->itemLabel()->text().isEmpty());
    editor->okButton()->click();
    QVERIFY(m_dialogs.shown.isEmpty());
    QVariant value;
    QVERIFY(!editor->getSettingValue(0, value));
    // The editor is not shown in this test, so isVisible() would be false for any button.
    // isVisibleTo() tells whether the button would appear once the editor is shown.
    QVERIFY(!editor->vlanButton()->isVisibleTo(editor.get()));

    // Item 0 starts at the top: a 1-pixel row goes above it.
    editor = open(0, 0);
    QCOMPARE(editor->switchTable()->rowCount(), 82);
    QCOMPARE(editor->switchTable()->rowHeight(0), 1);
    QCOMPARE(editor->nameEdit->text(), QStringLiteral("core-switch"));
    // Without a name the model and serial stand in.
    m_window.sysName.clear();
    editor = open(0, 0);
    QCOMPARE(editor->nameEdit->text(), QStringLiteral("JXQ4700-8G_SN0042"));
}

// ---- Port confirmations -------------------------------------------------------------------

void TestItemEditor::portConfirmations_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("dispType");
    QTest::addColumn<int>("model");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");

    // Leaves the editor as it opened, so these rows confirm the values exactly as init() left
    // them.
    const Setup none = [](CJXQ4700Setting &) {};
    QTest::newRow("basic settings, JXQ4700, nothing read")
        << 1 << 0 << 14 << none << "基本機能 (Port3)"
        << "ポートの動作 : 取得中\nクロスストレート自動判別 : 取得中\n速度 : 取得中\n"
           "リンクスピードダウンシフト : 取得中\nフロー制御 : 取得中\nループ検出機能 : 取得中\n"
           "VRMPフレームの遮断 : 取得中\nVRMP以外のフレームの遮断 : 取得中";
    QTest::newRow("basic settings, JXQ4610: four lines")
        << 1 << 1 << 11 << none << "基本機能 (Port3)"
        << "ポートの動作 : 取得中\nクロスストレート自動判別 : 取得中\n速度 : 取得中\n"
           "VRMPフィルター : 取得中";

    QTest::newRow("QoS on the 8G: one line") << 10 << 0 << 14 << none << "QoS (Port3)" << "DSCPリマーキング : 取得中";
    // The same item grows from one line to three on the 24G. The indexes pick 優先度4 (1), 1Mbps (3)
    // and 540Mbps (9) out of three separate lists.
    QTest::newRow("QoS on the 24G: three lines")
        << 10 << 0 << 15 << Setup([](CJXQ4700Setting &e) {
               e.remarkingCombo->setCurrentIndex(1);
               e.shapingCombo->setCurrentIndex(3);
               e.policingCombo->setCurrentIndex(9);
           })
        << "QoS (Port3)" << "DSCPリマーキング : 優先度4(最高優先度)\n送信シェーピング : 1Mbps\n受信ポリシング : 540Mbps";
    QTest::newRow("no group") << 50 << 0 << 14 << none << "マルチプルVLAN (Port3)" << "参加グループ : 未参加";
    QTest::newRow("groups 2 and 4") << 50 << 0 << 14 << Setup([](CJXQ4700Setting &e) {
        e.multipleVlanCheckBoxes[1]->setChecked(true);
        e.multipleVlanCheckBoxes[3]->setChecked(true);
    }) << "マルチプルVLAN (Port3)"
                                    << "参加グループ : 2,4";
    QTest::newRow("frame counters, five slots")
        << 75 << 0 << 14 << none << "フレームカウンター (Port3)"
        << "送信フレーム : \n  取得中\n  取得中\n  取得中\n  取得中\n  取得中\n\n"
           "受信フレーム : \n  取得中\n  取得中\n  取得中\n  取得中\n  取得中\n";
    // Items with a single choice put the bare value in the details, without a label, and have
    // their own titles rather than a shared PoE one.
    QTest::newRow("PoE class alone") << 85 << 0 << 14 << Setup([](CJXQ4700Setting &e) {
        e.poeClassCombo->setCurrentIndex(1);
    }) << "給電クラス (Port3)"
                                     << "Class3(15.4W)";
    QTest::newRow("PoE supply alone") << 86 << 1 << 11 << Setup([](CJXQ4700Setting &e) {
        e.poeSupplyEnableRadio->setChecked(true);
    }) << "PoE給電 (Port3)"
                                      << "有効";
    // On the JXQ4700 the trunk boxes leave out the default VLAN, so box 0 is VLAN 10. VLANs that
    // are not joined are listed too, marked 未参加.
    QTest::newRow("JXQ4700 trunk: no access line")
        << 14 << 0 << 14 << Setup([](CJXQ4700Setting &e) {
               e.tagModeCombo->setCurrentIndex(2);
               e.trunkCheckBoxes[0]->setChecked(true);
           })
        << "タグVLAN (Port3)"
        << "動作モード : トランクポート\nトランクVLAN ID : 10 名前 : audio 参加\n"
           "トランクVLAN ID : 20 名前 : control 未参加\nトランクVLAN ID : 30 名前 : video 未参加\n";
    // The access list does include the default VLAN, so index 2 here is VLAN 20, while trunk box 2
    // would be VLAN 30.
    QTest::newRow("JXQ4700 access: no trunk lines")
        << 14 << 0 << 14 << Setup([](CJXQ4700Setting &e) {
               e.tagModeCombo->setCurrentIndex(1);
               e.accessVlanCombo->setCurrentIndex(2);
           })
        << "タグVLAN (Port3)" << "動作モード : アクセスポート\nアクセスVLAN ID : 20 名前 : control\n";
    // Hybrid uses both parts, so both are listed. The access VLAN was never read and is named 取得中,
    // while the trunk boxes start unticked and read 未参加.
    QTest::newRow("JXQ4700 hybrid: both")
        << 14 << 0 << 14 << Setup([](CJXQ4700Setting &e) { e.tagModeCombo->setCurrentIndex(0); })
        << "タグVLAN (Port3)"
        << "動作モード : ハイブリッドポート\nアクセスVLAN ID : 取得中\n"
           "トランクVLAN ID : 10 名前 : audio 未参加\nトランクVLAN ID : 20 名前 : control 未参加\n"
           "トランクVLAN ID : 30 名前 : video 未参加\n";
    // JXQ4610 boxes start at the default VLAN, so box 3 is VLAN 30, one place later than on the
    // JXQ4700. In trunk mode the combo box holds the native VLAN and has an extra first entry,
    // none, at index 0.
    QTest::newRow("JXQ4610 trunk, native none")
        << 14 << 1 << 11 << Setup([](CJXQ4700Setting &e) {
               e.tagModeCombo->setCurrentIndex(1);
               e.accessVlanCombo->setCurrentIndex(0);
               e.trunkCheckBoxes[3]->setChecked(true);
           })
        << "タグVLAN (Port3)"
        << "動作モード : トランクポート\nネイティブVLAN ID : none\nトランクVLAN ID : 1(default) 未参加\n"
           "トランクVLAN ID : 10(audio) 未参加\nトランクVLAN ID : 20(control) 未参加\nトランクVLAN ID : 30(video) 参加\n";
    // In access mode the combo box has no none entry: default, 10, 20, 30 are indexes 0 to 3. The
    // same VLAN 30 would be index 4 in trunk mode.
    QTest::newRow("JXQ4610 access") << 14 << 1 << 11 << Setup([](CJXQ4700Setting &e) {
        e.accessVlanCombo->setCurrentIndex(3);
    }) << "タグVLAN (Port3)"
                                    << "動作モード : アクセスポート\nアクセスVLAN ID : 30(video)\n";
}

void TestItemEditor::portConfirmations()
{
    QFETCH(int, item);
    QFETCH(int, dispType);
    QFETCH(int, model);
    QFETCH(Setup, setup);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    m_window.dispType = dispType;
    m_window.model = EModelNameType(model);
    // Emptying the window's trunk list shows that the JXQ4610 rows are built without it; the
    // expected texts still name all four VLANs.
    if (dispType == 1)
        m_window.trunk.clear();
    EditorPtr editor = open(1, item);
    setup(*editor);
    m_dialogs.answers << QMessageBox::Cancel;
    editor->okButton()->click();
    QCOMPARE(m_dialogs.shown.size(), 1);
    const ShownBox box = m_dialogs.shown.first();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, QStringLiteral("ポート 3 の設定を以下の通り変更します。\n実行してもよろしいですか？"));
    QCOMPARE(box.detail, detail);
    QVERIFY(box.detailsOpen);
    // A port item's box shows both Ok and Cancel, whereas a switch item's confirmation shows one
    // button and keeps its Cancel hidden.
    QCOMPARE(box.visibleButtons.size(), 2);
    QVERIFY(box.visibleButtons.contains(QStringLiteral("キャンセル")));
    QCOMPARE(box.defaultButton, QMessageBox::Cancel);
    // Declined: the editor stays open and unconfirmed.
    QVariant value;
    QVERIFY(!editor->getSettingValue(1, value));

    // A port item without a summary never shows a box.
    editor = open(1, 13);
    editor->okButton()->click();
    QCOMPARE(m_dialogs.shown.size(), 1);
}

// ---- Port mirroring -----------------------------------------------------------------------

void TestItemEditor::snifferGroup()
{
    m_window.maxPort = 24;
    m_window.model = MODELNAME_JXQ4700_24G;
    EditorPtr editor = open(0, 9);
    // Not read: no sniffer port and no use is chosen, and every direction can be.
    for (int i = 0; i < 24; ++i) {
        QVERIFY(!editor->snifferRadios[size_t(i)]->isChecked());
        QVERIFY(editor->directionCombos[size_t(i)]->isEnabled());
    }
    QVERIFY(!editor->mirroringUseRadio->isChecked());
    QVERIFY(!editor->mirroringNotUseRadio->isChecked());

    // click() behaves like the user, including the signals that enable and disable the combo
    // boxes. The radios must act as one group over all 24 rows, and a sniffer port cannot be given
    // a direction at the same time.
    editor->snifferRadios[4]->click();
    for (int i = 0; i < 24; ++i) {
        QCOMPARE(editor->snifferRadios[size_t(i)]->isChecked(), i == 4);
        QCOMPARE(editor->directionCombos[size_t(i)]->isEnabled(), i != 4);
    }
    editor->snifferRadios[4]->click(); // clicking it again keeps the choice
    QVERIFY(editor->snifferRadios[4]->isChecked());
    // Calls the slot directly, since a click cannot uncheck a chosen radio. The group has to
    // restore its choice, or the editor could end up with no sniffer port after one had been
    // picked.
    editor->onSnifaPortRadiobuttonToggled(4, false); // an uncheck that reached the group
    QVERIFY(editor->snifferRadios[4]->isChecked());
    QVERIFY(!editor->directionCombos[4]->isEnabled());
    editor->snifferRadios[6]->click();
    QVERIFY(!editor->snifferRadios[4]->isChecked());
    QVERIFY(editor->directionCombos[4]->isEnabled());
    QVERIFY(!editor->directionCombos[6]->isEnabled());

    // An 8-port switch has eight rows, the rest have no widgets.
    m_window.maxPort = 8;
    editor = open(0, 9);
    QVERIFY(editor->snifferRadios[7]);
    QVERIFY(!editor->snifferRadios[8]);
    editor->snifferRadios[7]->click();
    editor->onSnifaPortRadiobuttonToggled(20, true); // no widget there: nothing happens
    QVERIFY(editor->snifferRadios[7]->isChecked());
}

void TestItemEditor::mirroringFromSwitchOutsidePorts_data()
{
    // dest is a port number counted from 1 as the switch stores it, while checked is the index of
    // a radio counted from 0: port 3 is radio 2 and port 8, the last one, is radio 7.
    QTest::addColumn<int>("dest");
    QTest::addColumn<int>("use");
    QTest::addColumn<int>("checked"); // the sniffer radio, -1 none
    QTest::addColumn<QString>("detail");
    // No radio for a sniffer port or a use that failed to read or that the switch names
    // outside its ports: handed back as -1, kept as the switch has it.
    QTest::newRow("port 3") << 3 << 1 << 2 << "ポートミラーリング : 使用する\nスニファポート : 3";
    QTest::newRow("the last port") << 8 << 1 << 7 << "ポートミラーリング : 使用する\nスニファポート : 8";
    QTest::newRow("port 0") << 0 << 1 << -1 << "ポートミラーリング : 使用する\nスニファポート : 0";
    // Port 9 is the first one past this 8-port switch. The confirmation still names it, because
    // the switch keeps it when no radio is chosen; negative values are named 取得失敗 instead.
    QTest::newRow("port past the switch") << 9 << 0 << -1 << "ポートミラーリング : 使用しない\nスニファポート : 9";
    QTest::newRow("port past every model") << 4000 << 1 << -1 << "ポートミラーリング : 使用する\nスニファポート : 4000";
    QTest::newRow("negative") << -7 << 1 << -1 << "ポートミラーリング : 使用する\nスニファポート : 取得失敗";
    QTest::newRow("sniffer failed to read") << -2 << 1 << -1 << "ポートミラーリング : 使用する\nスニファポート : 取得失敗";
    QTest::newRow("use failed to read") << 3 << -2 << 2 << "ポートミラーリング : 取得失敗\nスニファポート : 3";
}

void TestItemEditor::mirroringFromSwitchOutsidePorts()
{
    QFETCH(int, dest);
    QFETCH(int, use);
    QFETCH(int, checked);
    QFETCH(QString, detail);
    // Use and sniffer port are set independently, so the last row can check that a failed use
    // still leaves port 3 selected.
    m_switch.mirroringDestPort = dest;
    m_switch.mirroringUse = use;
    m_switch.mirroringSrc[0] = 7;  // no direction: no option
    m_switch.mirroringSrc[1] = -2; // failed: no option
    m_switch.mirroringSrc[2] = 2;
    EditorPtr editor = open(0, 9);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(editor->snifferRadios[size_t(i)]->isChecked(), i == checked);
    QCOMPARE(editor->directionCombos[0]->currentIndex(), -1);
    QCOMPARE(editor->directionCombos[1]->currentIndex(), -1);
    QCOMPARE(editor->directionCombos[2]->currentText(), QStringLiteral("受信"));
    QCOMPARE(editor->directionCombos[3]->currentIndex(), 0);

    QVariant value;
    QVERIFY(confirm(*editor, 0, value));
    const nowData_Switch_t record = value.value<nowData_Switch_t>();
    // Just 0 and 1 are real uses; anything else has no radio and comes back as -1.
    QCOMPARE(record.mirroringUse, use == 0 || use == 1 ? use : -1);
    // Turns the radio's index back into a port: radio 2 gives 3. Without a radio, -1 + 1 is 0,
    // which is no port, so -1 is expected.
    QCOMPARE(record.mirroringDestPort, checked + 1 > 0 ? checked + 1 : -1);
    // Compares the first two lines, use and sniffer port, because the directions of the ports
    // follow after them.
    QCOMPARE(m_dialogs.shown.first().detail.section(QLatin1Char('\n'), 0, 1), detail);
}

void TestItemEditor::mirroringValue()
{
    m_switch.mirroringUse = 0;
    EditorPtr editor = open(0, 9);
    // The switch is stored as not mirroring, so this change of the use has to reach the record
    // together with the new sniffer port and direction.
    editor->mirroringUseRadio->setChecked(true);
    editor->snifferRadios[1]->click();
    editor->directionCombos[4]->setCurrentIndex(3);
    QVariant value;
    QVERIFY(confirm(*editor, 0, value));
    const nowData_Switch_t record = value.value<nowData_Switch_t>();
    QCOMPARE(record.mirroringUse, 1);
    // Radio 1 is port 2, so the record holds port numbers for the sniffer but keeps the directions
    // by index: entry 4 below belongs to port 5.
    QCOMPARE(record.mirroringDestPort, 2);
    QCOMPARE(record.mirroringSrc[4], 3);
    QCOMPARE(record.mirroringSrc[0], 0);
}

// ---- Tag VLAN -----------------------------------------------------------------------------

void TestItemEditor::tagVlanJXQ4700Rows_data()
{
    // Stored modes are 2 hybrid, 0 access and 1 trunk. Access makes the trunk boxes useless and
    // trunk makes the access VLAN useless, so each disables the other part; hybrid needs both.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("comboEnabled");
    QTest::addColumn<bool>("boxesEnabled");
    QTest::newRow("hybrid") << 2 << "ハイブリッドポート" << true << true;
    QTest::newRow("access") << 0 << "アクセスポート" << true << false;
    QTest::newRow("trunk") << 1 << "トランクポート" << false << true;
    // No mode is chosen for one that failed to read; nothing is disabled for it.
    QTest::newRow("failed to read") << -2 << "" << true << true;
}

void TestItemEditor::tagVlanJXQ4700Rows()
{
    QFETCH(int, stored);
    QFETCH(QString, mode);
    QFETCH(bool, comboEnabled);
    QFETCH(bool, boxesEnabled);
    // A reference into the record of port 3, the port the fixture selects. It has to be filled
    // before open(), which builds the rows from it.
    tagVlanData_t &entry = m_port.tagVlan[2];
    entry.mode = stored;
    entry.accessVlan = m_window.vlans.at(3);
    entry.trunkVlanList = m_window.trunk;
    entry.trunkVlanList[1].joinFlag = 1;
    // VLAN 40 is added after the port's trunk list was copied, so the window knows four trunk
    // VLANs and the port record three. The editor must still offer a box for it, unticked, and
    // match the joined VLAN 20 to box 1.
    m_window.vlans.append(editorVlan(5, 40, QStringLiteral("light")));
    m_window.trunk = m_window.vlans.mid(1);
    EditorPtr editor = open(1, 14);
    QCOMPARE(editor->tagModeCombo->currentText(), mode);
    QCOMPARE(comboTexts(editor->accessVlanCombo),
             QStringList({"default[VID=1]", "audio[VID=10]", "control[VID=20]", "video[VID=30]", "light[VID=40]"}));
    QCOMPARE(editor->accessVlanCombo->currentText(), QStringLiteral("video[VID=30]"));
    QCOMPARE(editor->accessVlanCombo->isEnabled(), comboEnabled);
    QVERIFY(editor->trunkCheckBoxes[3]);
    QVERIFY(!editor->trunkCheckBoxes[4]);
    QCOMPARE(editor->trunkCheckBoxes[0]->text(), QStringLiteral("audio[VID=10]"));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(editor->trunkCheckBoxes[size_t(i)]->isEnabled(), boxesEnabled);
    QCOMPARE(checkedBoxes(*editor), QList<int>{1});
    QVERIFY(editor->vlanButton()->isVisibleTo(editor.get()));
    QCOMPARE(editor->explanationLabel()->text(),
             QStringLiteral("ポート3のタグVLANを設定します。\n「VLANの登録」で登録したVLANに参加させることができます。\n"
                            "「VLANの登録」はこのダイアログの左下のボタンまたは設定メニューから開くことができます。"));

    // Access keeps the ticks of disabled boxes; hybrid enables both.
    editor->tagModeCombo->setCurrentIndex(1);
    QVERIFY(!editor->trunkCheckBoxes[1]->isEnabled());
    QCOMPARE(checkedBoxes(*editor), QList<int>{1});
    editor->tagModeCombo->setCurrentIndex(0);
    QVERIFY(editor->trunkCheckBoxes[1]->isEnabled());
    QVERIFY(editor->accessVlanCombo->isEnabled());
}

void TestItemEditor::tagVlanJXQ4700Value()
{
    m_port.tagVlan[2].mode = 0;
    m_port.tagVlan[2].accessVlan = m_window.vlans.at(1);
    EditorPtr editor = open(1, 14);
    editor->tagModeCombo->setCurrentIndex(2);
    editor->trunkCheckBoxes[2]->setChecked(true);
    QVariant value;
    QVERIFY(confirm(*editor, 1, value));
    const tagVlanData_t entry = value.value<nowData_Port_t>().tagVlan[2];
    QCOMPARE(entry.mode, 2); // the option index; the port command turns it into the switch's mode
    // Trunk mode disables the access combo box but does not clear it, so the access VLAN goes back
    // unchanged along with the new mode.
    QCOMPARE(entry.accessVlan, m_window.vlans.at(1));
    QList<vlanData_t> trunk = m_window.trunk;
    // The answer contains the whole trunk list and marks membership in joinFlag; VLANs that are
    // not joined are not left out. Box 2 is VLAN 30.
    trunk[2].joinFlag = 1;
    QCOMPARE(entry.trunkVlanList, trunk);
}

// A trunk membership that failed to read shows partly checked and is handed back as -1
// (kept) until the user clicks it.
void TestItemEditor::tagVlanJXQ4700MembershipFailedToRead()
{
    m_port.tagVlan[2].mode = 1;
    m_port.tagVlan[2].accessVlan = m_window.vlans.at(0);
    m_port.tagVlan[2].trunkVlanList = m_window.trunk;
    // Two memberships are marked as failed so that one can be clicked and the other left alone. A
    // click takes a partly checked box to checked, which makes it a choice of the user: 1 instead
    // of -1.
    m_port.tagVlan[2].trunkVlanList[0].joinFlag = -2;
    m_port.tagVlan[2].trunkVlanList[1].joinFlag = -2;
    EditorPtr editor = open(1, 14);
    QCOMPARE(editor->trunkCheckBoxes[0]->checkState(), Qt::PartiallyChecked);
    editor->trunkCheckBoxes[1]->click();
    QCOMPARE(editor->trunkCheckBoxes[1]->checkState(), Qt::Checked);
    QVariant value;
    QVERIFY(confirm(*editor, 1, value));
    const QList<vlanData_t> trunk = value.value<nowData_Port_t>().tagVlan[2].trunkVlanList;
    QCOMPARE(trunk.value(0).joinFlag, -1);
    QCOMPARE(trunk.value(1).joinFlag, 1);
    // The summary names the kept membership as failed to read. Showing it as joined or not joined
    // would promise a change that is not sent.
    QVERIFY(m_dialogs.shown.first().detail.contains(QStringLiteral(" 取得失敗\n")));
}

// A mode or access VLAN that failed to read selects no option: the access VLAN is handed
// back as none (kept), and OK without a mode tells the user to choose one.
void TestItemEditor::tagVlanJXQ4700ModeOrAccessFailedToRead()
{
    m_port.tagVlan[2].mode = -2;
    m_port.tagVlan[2].accessVlan = vlanData_t{-2, -2, QString(), 0};
    m_port.tagVlan[2].trunkVlanList = m_window.trunk;
    EditorPtr editor = open(1, 14);
    QCOMPARE(editor->tagModeCombo->currentIndex(), -1);
    QCOMPARE(editor->accessVlanCombo->currentIndex(), -1);
    QVariant value;
    // Without a mode the editor cannot tell which part of the item counts, so it refuses. An
    // access VLAN that is missing does not block OK, as the second confirmation shows.
    QVERIFY(!confirm(*editor, 1, value));
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.shown.first().text, QStringLiteral("選択されていません。"));
    QVERIFY(editor->isVisible() || !value.isValid());

    editor->tagModeCombo->setCurrentIndex(0); // hybrid, the access VLAN left as it is
    QVERIFY(confirm(*editor, 1, value));
    const tagVlanData_t entry = value.value<nowData_Port_t>().tagVlan[2];
    QCOMPARE(entry.mode, 0);
    // A registration number of -1 says that no access VLAN was chosen, so the switch keeps its
    // own.
    QCOMPARE(entry.accessVlan.registNum, -1);
}

void TestItemEditor::tagVlanJXQ4610KeepsEachMode()
{
    m_window.dispType = 1;
    m_window.model = MODELNAME_JXQ4610_8G;
    tagVlanData_t &entry = m_port.tagVlan[2];
    entry.mode = 1;
    entry.accessVlan = m_window.vlans.at(0);
    // The port's list holds just the joined VLANs, 10 and 20. The editor places them by VLAN among
    // all the boxes, where they are positions 1 and 2 because position 0 is the default VLAN.
    entry.trunkVlanList = {editorVlan(3, 10, "audio", 1), editorVlan(4, 20, "control", 1)};
    EditorPtr editor = open(1, 14);
    QCOMPARE(editor->tagModeCombo->currentText(), QStringLiteral("トランクポート"));
    QCOMPARE(editor->accessVlanCombo->currentText(), QStringLiteral("1(default)"));
    QCOMPARE(editor->accessVlanCombo->currentIndex(), 1);
    // The native VLAN cannot be joined as a tagged one as well, so its box is disabled.
    QVERIFY(!editor->trunkCheckBoxes[0]->isEnabled());
    QCOMPARE(checkedBoxes(*editor), QList<int>({1, 2}));
    // Both modes share one row; its label and the combo box's entries change with the mode.
    QCOMPARE(editor->portTable()->item(15, 1)->text(), QStringLiteral("    ネイティブVLAN ID"));

    // Trunk, access, trunk: the native VLAN and the ticks come back.
    editor->tagModeCombo->setCurrentIndex(0);
    QCOMPARE(editor->portTable()->item(15, 1)->text(), QStringLiteral("    アクセスVLAN ID"));
    QVERIFY(checkedBoxes(*editor).isEmpty());
    editor->accessVlanCombo->setCurrentIndex(3);
    // Trunk and access settings are held apart, so VLAN 30, chosen for access, must not become the
    // native VLAN, and the trunk ticks must survive the visit to access mode.
    editor->tagModeCombo->setCurrentIndex(1);
    QCOMPARE(editor->accessVlanCombo->currentText(), QStringLiteral("1(default)"));
    QCOMPARE(checkedBoxes(*editor), QList<int>({1, 2}));
    editor->tagModeCombo->setCurrentIndex(0);
    QCOMPARE(editor->accessVlanCombo->currentText(), QStringLiteral("30(video)"));

    QVariant value;
    QVERIFY(confirm(*editor, 1, value));
    const tagVlanData_t access = value.value<nowData_Port_t>().tagVlan[2];
    QCOMPARE(access.mode, 0);
    QCOMPARE(access.accessVlan.vlanId, 30);
    // Confirmed in access mode, the entry carries no trunk list, even though the editor still
    // remembers the ticks for trunk mode.
    QVERIFY(access.trunkVlanList.isEmpty());
}

void TestItemEditor::tagVlanJXQ4610NativeUnticks()
{
    m_window.dispType = 1;
    m_window.vlans.append(editorVlan(5, 101, QStringLiteral("vlan101")));
    m_switch.vlanList = m_window.vlans;
    tagVlanData_t &entry = m_port.tagVlan[2];
    entry.mode = 1;
    // VLAN ID 0 stands for no native VLAN and is shown as none.
    entry.accessVlan = vlanData_t{0, 0, QString(), 0};
    entry.trunkVlanList = {editorVlan(5, 101, "vlan101", 1)};
    EditorPtr editor = open(1, 14);
    QCOMPARE(editor->accessVlanCombo->currentText(), QStringLiteral("none"));
    QCOMPARE(checkedBoxes(*editor), QList<int>{4});
    QCOMPARE(editor->trunkModeEntry.trunkVlanList.at(4).joinFlag, 1);

    // Combo index 5 and box 4 are the same VLAN 101: the combo box has none in front (none, 1, 10,
    // 20, 30, 101), the boxes start with VLAN 1.
    editor->accessVlanCombo->setCurrentIndex(5); // 101 becomes the native VLAN
    QVERIFY(!editor->trunkCheckBoxes[4]->isEnabled());
    QVERIFY(checkedBoxes(*editor).isEmpty());
    // The remembered trunk entry is cleared too, not just the box, or the tick would return when
    // the rows are rebuilt. Going back to none enables the box again but does not bring the tick
    // back.
    QCOMPARE(editor->trunkModeEntry.trunkVlanList.at(4).joinFlag, 0);
    editor->accessVlanCombo->setCurrentIndex(0);
    QVERIFY(editor->trunkCheckBoxes[4]->isEnabled());
    QVERIFY(checkedBoxes(*editor).isEmpty());

    QVariant value;
    QVERIFY(confirm(*editor, 1, value));
    const tagVlanData_t trunk = value.value<nowData_Port_t>().tagVlan[2];
    QCOMPARE(trunk.mode, 1);
    QCOMPARE(trunk.accessVlan.vlanId, 0);
    // The answer lists all five VLANs, none of them joined, so the switch can be told to leave
    // VLAN 101.
    QCOMPARE(trunk.trunkVlanList.size(), 5);

    // In access mode a joined access VLAN is ticked but disabled; trunk then shows none.
    entry.mode = 0;
    entry.accessVlan = m_window.vlans.at(1);
    entry.trunkVlanList = {editorVlan(3, 10, "audio", 1)};
    editor = open(1, 14);
    QCOMPARE(checkedBoxes(*editor), QList<int>{1});
    QVERIFY(!editor->trunkCheckBoxes[1]->isEnabled());
    editor->tagModeCombo->setCurrentIndex(1);
    QVERIFY(checkedBoxes(*editor).isEmpty());
}

// A working list longer than the 33 places: no widget past the 33rd, the values agree.
void TestItemEditor::tagVlanListPast33()
{
    // Forty VLANs, the default one and IDs 101 to 139, against 33 places for widgets.
    QList<vlanData_t> longList{editorVlan(1, 1, QStringLiteral("default"))};
    for (int i = 1; i < 40; ++i)
        longList.append(editorVlan(i + 1, 100 + i, QStringLiteral("v%1").arg(i)));
    m_window.vlans = longList;
    m_window.trunk = longList.mid(1);
    for (int family : {0, 1}) {
        m_window.dispType = family;
        m_port.tagVlan[2].mode = 1;
        m_port.tagVlan[2].trunkVlanList = longList;
        for (vlanData_t &v : m_port.tagVlan[2].trunkVlanList)
            v.joinFlag = 1;
        EditorPtr editor = open(1, 14);
        QVERIFY(editor->trunkCheckBoxes[32]);
        // Both families stop at 33 VLANs. The JXQ4610 has one entry more because none comes first
        // in its trunk mode.
        QCOMPARE(editor->accessVlanCombo->count(), family == 0 ? 33 : 34);
        // The last entry is the one where an index past the 33 places would show, when the editor
        // looks up the chosen VLAN.
        editor->accessVlanCombo->setCurrentIndex(editor->accessVlanCombo->count() - 1);
        QVariant value;
        QVERIFY(confirm(*editor, 1, value));
        const tagVlanData_t entry = value.value<nowData_Port_t>().tagVlan[2];
        QCOMPARE(entry.trunkVlanList.size(), 33);
        // The 33 places start at VLAN 101 on the JXQ4700 and end at 133. On the JXQ4610 the
        // default VLAN takes the first place, so they end at 132.
        QCOMPARE(entry.trunkVlanList.last().vlanId, family == 0 ? 133 : 132);
    }
    // The VLAN list item shows 33 rows, with delete boxes on 32 of them.
    m_window.dispType = 0;
    EditorPtr editor = open(0, 35);
    QVERIFY(editor->vlanDeleteCheckBoxes[32]);
    QVERIFY(!editor->vlanDeleteCheckBoxes[0]);
}

void TestItemEditor::vlanRegistrationButton()
{
    EditorPtr editor = open(1, 14);
    // Shown for real, because the test is about whether the editor stays open or closes, which
    // isVisible() can tell only for a shown window.
    editor->show();
    m_dialogs.answers << QMessageBox::Cancel;
    editor->vlanButton()->click();
    QCOMPARE(m_dialogs.shown.size(), 1);
    QCOMPARE(m_dialogs.shown.first().text,
             QStringLiteral("タグVLANの設定を終了し、「VLANの登録」ダイアログを開きますか?"));
    QCOMPARE(m_dialogs.shown.first().title, m_window.SettingWindowTitle());
    // Leaving drops what was chosen here: Return stays.
    QCOMPARE(m_dialogs.shown.first().defaultButton, QMessageBox::Cancel);
    QVERIFY(editor->isVisible());
    QCOMPARE(m_window.registrationOpened, 0);

    m_dialogs.answers << QMessageBox::Ok;
    editor->vlanButton()->click();
    // Agreeing closes the editor and lets the window open the registration. The editor counts as
    // unconfirmed, so the settings made here are not sent.
    QCOMPARE(m_window.registrationOpened, 1);
    QVERIFY(!editor->isVisible());
    QVariant value;
    QVERIFY(!editor->getSettingValue(1, value));

    for (int item : {1, 10, 86}) {
        editor = open(1, item);
        QVERIFY(!editor->vlanButton()->isVisibleTo(editor.get()));
    }
}

// A selected port the record has no place for is never an index: the item builds nothing.
void TestItemEditor::selectedPortOutsideRecord_data()
{
    // Port 0 is one below the first port and 25 one past the record's last, so both edges are
    // covered for each of the seven port items.
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("item");
    for (int port : {0, 25}) {
        for (int item : {1, 10, 14, 50, 75, 85, 86})
            QTest::addRow("port %d item %d", port, item) << port << item;
    }
}

void TestItemEditor::selectedPortOutsideRecord()
{
    QFETCH(int, port);
    QFETCH(int, item);
    m_window.port = port;
    EditorPtr editor = open(1, item);
    QVERIFY(editor->itemLabel()->text().isEmpty());
    QVERIFY(!editor->speedCombo && !editor->tagModeCombo && !editor->poeClassCombo && !editor->multipleVlanCheckBoxes[0]);
    QVERIFY(!editor->explanationLabel()->isVisibleTo(editor.get()));
    // OK still answers (with what the empty widgets read); the tag VLAN has no entry to fill.
    QVariant value(5);
    // With no widgets to read, the items still answer. The tag VLAN item has no entry for such a
    // port and leaves the caller's 5 in place.
    QVERIFY(confirm(*editor, 1, value));
    if (item == 14)
        QCOMPARE(value, QVariant(5));
}

// ---- The launcher -------------------------------------------------------------------------

void TestItemEditor::launcherSwitchItem()
{
    m_switch.eee = 1;
    CJXQ4700SettingEditorLauncher launcher;
    // The first OK is declined, the second confirmed.
    m_dialogs.answers << QMessageBox::Cancel << QMessageBox::Ok;
    // RunItemEditor blocks until the editor closes, so the test's steps are queued first and run
    // inside its event loop. The lambda may capture by reference because the call returns before
    // the locals go away. A failed QVERIFY in it leaves the lambda, not the test function.
    QTimer::singleShot(0, [&] {
        CJXQ4700Setting *editor = launcher.OpenItemEditor();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->windowModality(), Qt::ApplicationModal);
        editor->notUseRadios[0]->setChecked(true);
        editor->okButton()->click();
        QVERIFY(editor->isVisible());
        editor->okButton()->click();
    });
    // 42 is no answer this item gives, so the 0 below must come from the editor: the switch had
    // EEE on and the user chose not to use it.
    QVariant value(42);
    QVERIFY(launcher.RunItemEditor(m_window, 0, 69, m_switch, m_port, value));
    QCOMPARE(value, QVariant(0));
    QCOMPARE(m_dialogs.shown.size(), 2);
    QCOMPARE(m_dialogs.shown.last().detail, QStringLiteral("使用しない"));
    // Once the run is over the launcher must forget the editor, or a later CloseOpenEditor would
    // reach for a closed one.
    QVERIFY(!launcher.OpenItemEditor());
}

void TestItemEditor::launcherPortItem()
{
    // Marks port 3 as read and in no group, so the six groups the test does not tick come back as
    // 0 instead of a value for not read.
    m_port.multipleVlan[2].fill(0);
    CJXQ4700SettingEditorLauncher launcher;
    m_dialogs.answers << QMessageBox::Cancel << QMessageBox::Ok;
    QTimer::singleShot(0, [&] {
        CJXQ4700Setting *editor = launcher.OpenItemEditor();
        QVERIFY(editor);
        editor->multipleVlanCheckBoxes[0]->setChecked(true);
        editor->multipleVlanCheckBoxes[7]->setChecked(true);
        editor->okButton()->click();
        editor->okButton()->click();
    });
    QVariant value;
    QVERIFY(launcher.RunItemEditor(m_window, 1, 50, m_switch, m_port, value));
    QCOMPARE(value.value<QList<int>>(), QList<int>({1, 0, 0, 0, 0, 0, 0, 1}));
    QCOMPARE(m_dialogs.shown.last().detail, QStringLiteral("参加グループ : 1,8"));
}

void TestItemEditor::launcherCancelAndClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("window's close button") << "close";
    QTest::newRow("settings window closes") << "launcher";
}

void TestItemEditor::launcherCancelAndClose()
{
    QFETCH(QString, how);
    CJXQ4700SettingEditorLauncher launcher;
    // A choice is made before leaving, so the test proves that a change is dropped, not merely
    // that nothing had changed. None of the three ways may ask for a confirmation.
    QTimer::singleShot(0, [&] {
        CJXQ4700Setting *editor = launcher.OpenItemEditor();
        QVERIFY(editor);
        editor->ledOffRadio->setChecked(true);
        if (how == QLatin1String("cancel"))
            editor->cancelButton()->click();
        else if (how == QLatin1String("close"))
            editor->close();
        else
            launcher.CloseOpenEditor();
    });
    QVariant value(QStringLiteral("kept"));
    QVERIFY(!launcher.RunItemEditor(m_window, 0, 68, m_switch, m_port, value));
    QCOMPARE(value, QVariant(QStringLiteral("kept")));
    QVERIFY(m_dialogs.shown.isEmpty());
    QVERIFY(!launcher.OpenItemEditor());
}

// The settings window closes while the confirmation box is open: the box ends as Cancel,
// the editor's loop returns, nothing is confirmed and nothing is deleted twice.
void TestItemEditor::launcherClosesOpenBox()
{
    CJXQ4700SettingEditorLauncher launcher;
    m_dialogs.answers << -1; // run the box for real
    bool boxWasOpen = false;
    QTimer::singleShot(0, [&] {
        CJXQ4700Setting *editor = launcher.OpenItemEditor();
        QVERIFY(editor);
        // Armed before the click, because click() does not return while the real box is open. The
        // outer timer fires in the launcher's loop and this one in the box's own loop, which is
        // the moment the settings window closes.
        QTimer::singleShot(0, [&] {
            // Proves that a real message box was open at that moment; without it the test could
            // pass by closing an editor that had no box.
            boxWasOpen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
            launcher.CloseOpenEditor();
        });
        editor->okButton()->click();
    });
    QVariant value(7);
    QVERIFY(!launcher.RunItemEditor(m_window, 0, 74, m_switch, m_port, value));
    QVERIFY(boxWasOpen);
    QCOMPARE(value, QVariant(7));
    QCOMPARE(m_dialogs.shown.size(), 1);
}

// ---- Screenshots --------------------------------------------------------------------------

void TestItemEditor::screenshots_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("name");
    QTest::newRow("loop detection") << 0 << 6 << "item_editor_loop_detection";
    QTest::newRow("port mirroring") << 0 << 9 << "item_editor_port_mirroring";
    QTest::newRow("VLAN list") << 0 << 35 << "item_editor_vlan_list";
    QTest::newRow("tag VLAN") << 1 << 14 << "item_editor_tag_vlan";
    QTest::newRow("basic port settings") << 1 << 1 << "item_editor_port_basic";
}

void TestItemEditor::screenshots()
{
    QFETCH(int, tab);
    QFETCH(int, item);
    QFETCH(QString, name);
    m_switch.mirroringUse = 1;
    m_switch.mirroringDestPort = 8;
    for (int p = 0; p < 8; ++p)
        m_switch.mirroringSrc[size_t(p)] = p % 4;
    m_switch.loopDetectLinkdown = 2;
    m_port.tagVlan[2].mode = 2;
    m_port.tagVlan[2].accessVlan = m_window.vlans.at(1);
    m_port.tagVlan[2].trunkVlanList = m_window.trunk;
    m_port.tagVlan[2].trunkVlanList[2].joinFlag = 1;
    m_window.linked = {3};
    EditorPtr editor = open(tab, item);
    editor->show();
    // The picture is taken once the window is on the screen, so its layout is finished.
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    QVERIFY(editor->grab().save(Artefacts() + QStringLiteral("/%1.png").arg(name)));
    // Port 3 is in the window's linked list, and the editor does not let the user switch off a
    // port that has a link.
    if (item == 1)
        QVERIFY(!editor->basicNotUseRadios[0]->isEnabled());
}

// Every switch item's box names Cancel, hidden, as default: Return on the real box, to
// the box or to OK that has the focus, answers Cancel, and the editor stays unconfirmed.
// So do Enter, of the keypad or not, and either key under any modifier.
void TestItemEditor::returnOnSwitchItemBoxesChangesNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("item");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("toButton");
    QTest::addColumn<int>("shownButtons");
    // Adds eight boxes for one key and one target. The key and the target become part of the row's
    // name, so that names stay unique over all combinations.
    const auto rows = [](const StReturnKey &key, bool toButton) {
        const QString where = (key.name == QLatin1String("Return") ? QString() : QStringLiteral(", ") + key.name)
                              + (toButton ? QStringLiteral(", to the focused button") : QStringLiteral(", to the box"));
        // Starts a row with its name and the key column, then returns the row for the remaining
        // columns. The values streamed after it must therefore follow the order item, setup,
        // toButton, shownButtons.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QLatin1String(name) + where)) << key.name;
        };
        row("system name") << 0 << Setup([](CJXQ4700Setting &e) { e.nameEdit->setText(QStringLiteral("stage")); })
                           << toButton << 1;
        row("power saving") << 4 << Setup([](CJXQ4700Setting &e) { e.economyModeRadio->setChecked(true); }) << toButton
                            << 1;
        row("loop detection") << 6 << Setup([](CJXQ4700Setting &e) { e.autoRecoveryRadio->setChecked(true); })
                              << toButton << 1;
        // The refused input leads to an error box, which has no visible button. Return must end it
        // without confirming just as it does the confirmations.
        row("loop detection refused") << 6 << Setup([](CJXQ4700Setting &e) { e.loopCountEdit->clear(); }) << toButton
                                      << 0;
        row("port mirroring") << 9 << Setup([](CJXQ4700Setting &e) {
            e.mirroringUseRadio->setChecked(true);
            e.snifferRadios[7]->setChecked(true);
        }) << toButton << 1;
        row("new VLAN") << 34 << Setup([](CJXQ4700Setting &e) { e.newVlanIdEdit->setText(QStringLiteral("4095")); })
                        << toButton << 1;
        row("LED mode") << 68 << Setup([](CJXQ4700Setting &e) { e.ledOffRadio->setChecked(true); }) << toButton << 1;
        row("IGMP snooping") << 74 << Setup([](CJXQ4700Setting &e) { e.notUseRadios[4]->setChecked(true); })
                             << toButton << 1;
    };
    for (const StReturnKey &key : ReturnKeys()) {
        for (const bool toButton : {false, true})
            rows(key, toButton);
    }
}

void TestItemEditor::returnOnSwitchItemBoxesChangesNothing()
{
    QFETCH(int, item);
    QFETCH(Setup, setup);
    QFETCH(bool, toButton);
    QFETCH(int, shownButtons);
    QFETCH(QString, key);
    for (int p = 0; p < SETTING_PORT_COUNT; ++p)
        m_switch.mirroringSrc[size_t(p)] = 0;
    // The same valid starting values as in switchChecks, so that each box is the one its setup
    // asks for.
    m_switch.loopDetectCount = 3;
    m_switch.loopDetectLinkdown = 0;
    m_switch.loopRecoveryTimer = 300;
    EditorPtr editor = open(0, item);
    setup(*editor);
    // The editor must be on the screen, since the last check is that it is still visible after the
    // box was answered.
    editor->show();

    ReturnOnBox press;
    // One picture of each box, taken on plain Return.
    const bool plain = key == QLatin1String("Return");
    // An empty path means that no picture is taken. The error box uses one name for both targets,
    // so its second picture replaces the first.
    const QString picture = !plain ? QString()
                                   : Artefacts() + QStringLiteral("/switchsettings_return_item_%1_%2.png")
                                                       .arg(item)
                                                       .arg(shownButtons == 0 ? "error" : toButton ? "button" : "box");
    // Has to be armed before the click, which blocks in the real box until the key press has ended
    // it.
    press.Arm(toButton, picture, ReturnKeyNamed(key));
    m_dialogs.answers << -1; // the real box
    editor->okButton()->click();
    QVERIFY(press.ran);
    // Tells a box that Return ended from one that was closed in another way; without it a Cancel
    // from elsewhere would look like success.
    QVERIFY(press.answeredByReturn);
    QCOMPARE(press.recorded, QMessageBox::Cancel);
    QCOMPARE(press.shownButtons.size(), shownButtons);
    QCOMPARE(press.pictureSaved, plain);
    QVariant value(QStringLiteral("untouched"));
    QVERIFY(!editor->getSettingValue(0, value));
    QCOMPARE(value.toString(), QStringLiteral("untouched"));
    QVERIFY(editor->isVisible());
}

// Creates the application object the widgets need and runs the private slots. The class has
// Q_OBJECT in a source file instead of a header, so the generated moc file must be included at the
// end.
QTEST_MAIN(TestItemEditor)
#include "tst_switchsettings_editor.moc"
