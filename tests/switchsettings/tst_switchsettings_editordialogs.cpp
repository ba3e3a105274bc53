// The JXQ4610 tag-VLAN and mirroring dialogs, offscreen, over a fake settings window and
// a box recorder: what they open with, what they keep, hand back and ask.

#include "EditorDialogsFixture.h"
#include "ReturnOnBox.h"

#include "support/EnglishTexts.h"
#include "switchsettings/CJXQ4700SettingCommon.h"
#include "switchsettings/CJXQ4700SettingMirroring.h"
#include "switchsettings/CJXQ4700SettingTagVlan.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Ports count from 1 in these tests, while tagVlan is indexed from 0, so port 3's stored entry is
// tagVlan[2]. Code that reads a stored entry has to subtract one, as kPort - 1 does below.
const int kPort = 3;

// List position matters as much as the IDs. Tag box i belongs to VLAN i of this list, so box 1 is
// VLAN 10 and box 3 is VLAN 30. The VLAN combo uses the same positions in access mode, but in
// trunk mode "none" takes index 0 and each VLAN moves down by one.
QList<vlanData_t> fourVlans()
{
    return {Vlan(1, 1, QStringLiteral("default")), Vlan(2, 10, QStringLiteral("audio")),
            Vlan(3, 20, QStringLiteral("video")), Vlan(4, 30, QStringLiteral("control"))};
}

// Sets the VLAN list alone; whatever else the switch data holds stays as its constructor leaves
// it.
nowData_Switch_t switchWith(const QList<vlanData_t> &vlans)
{
    nowData_Switch_t data;
    data.vlanList = vlans;
    return data;
}

// The port's stored entry: mode, access (native) VLAN ID and the joined trunk VLAN IDs.
nowData_Port_t portWith(int mode, int accessId, const QList<int> &joined, const QList<vlanData_t> &vlans = fourVlans(),
                        int port = kPort)
{
    nowData_Port_t data;
    // The port must be at least 1: with 0 the cast would turn -1 into a huge index.
    tagVlanData_t &entry = data.tagVlan[static_cast<size_t>(port - 1)];
    entry.mode = mode;
    entry.accessVlan = Vlan(0, accessId, QString());
    // Each VLAN of the list gets a mark, 1 for joined and 0 for not, so the stored list is as long
    // as the VLAN list even for a port that joins nothing.
    for (const vlanData_t &vlan : vlans)
        entry.trunkVlanList.append(Vlan(vlan.registNum, vlan.vlanId, vlan.vlanName, joined.contains(vlan.vlanId) ? 1 : 0));
    // A joined ID the list lacks is appended behind the others under the name "gone". With
    // fourVlans() and joined {99, 10} the marks are 1:0, 10:1, 20:0, 30:0, 99:1, so joinedIds()
    // reads them back as {10, 99}, in stored order and not in the order given.
    for (int id : joined) {
        if (std::none_of(vlans.cbegin(), vlans.cend(), [id](const vlanData_t &v) { return v.vlanId == id; }))
            entry.trunkVlanList.append(Vlan(9, id, QStringLiteral("gone"), 1));
    }
    return data;
}

// Matches boxes to VLANs by position, so the list passed must be the one the dialog was built
// from. It may be longer than the row of boxes, as with 40 VLANs and 33 boxes, but not shorter.
QList<int> checkedIds(const CJXQ4700SettingTagVlan &dialog, const QList<vlanData_t> &vlans)
{
    QList<int> ids;
    for (int i = 0; i < dialog.TrunkCheckBoxes().size(); ++i) {
        if (dialog.TrunkCheckBoxes().at(i)->isChecked())
            ids << vlans.at(i).vlanId;
    }
    return ids;
}

// Matched by position like checkedIds(). The result tells the modes apart: in access mode it holds
// the whole list, in trunk mode at most the native VLAN.
QList<int> disabledIds(const CJXQ4700SettingTagVlan &dialog, const QList<vlanData_t> &vlans)
{
    QList<int> ids;
    for (int i = 0; i < dialog.TrunkCheckBoxes().size(); ++i) {
        if (!dialog.TrunkCheckBoxes().at(i)->isEnabled())
            ids << vlans.at(i).vlanId;
    }
    return ids;
}

// Counts a flag of 1 and nothing else, so a mark of 0 and a mark of -1, one that was not read,
// look the same here. A test that cares about the difference has to look at joinFlag itself.
QList<int> joinedIds(const tagVlanData_t &entry)
{
    QList<int> ids;
    for (const vlanData_t &vlan : entry.trunkVlanList) {
        if (vlan.joinFlag == 1)
            ids << vlan.vlanId;
    }
    return ids;
}

// Builds a record with at most one entry. The pairs are flat, port then direction, so mirroring(1,
// 8, 1, {3, 1}) is sniffer port 8 watching port 3 in direction 1. pairCount is given apart from
// the pairs and is not checked against them.
stMirroringAll mirroring(int count, int sniffer = 0, int pairCount = 0, const QList<int> &pairs = {})
{
    stMirroringAll record;
    record.mirrorCount = count;
    // A call with the count alone makes a record without entries, which is how the unread states
    // -1 and -2 are built. Sniffer 0 together with pairs still makes an entry, because one row
    // needs exactly that record.
    if (sniffer == 0 && pairs.isEmpty())
        return record;
    stMirroringAllEntry entry;
    entry.snifferPort = sniffer;
    entry.monitoredCount = pairCount;
    // Stops while a full pair is left, so an odd value at the end is dropped and not read past the
    // list.
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        entry.monitoredPorts.push_back(qMakePair(pairs.at(i), pairs.at(i + 1)));
    record.mirrors.push_back(entry);
    return record;
}

// Flat form of a record: count, then per entry sniffer, pair count and the pairs.
QList<int> flat(const stMirroringAll &record)
{
    // Undoes mirroring(): the record made by mirroring(1, 8, 1, {3, 1}) becomes {1, 8, 1, 3, 1},
    // and a record without entries is just its count. One list compares in a single QCOMPARE and
    // prints readably when it differs.
    QList<int> values{record.mirrorCount};
    for (const stMirroringAllEntry &entry : record.mirrors) {
        values << entry.snifferPort << entry.monitoredCount;
        for (const auto &pair : entry.monitoredPorts)
            values << pair.first << pair.second;
    }
    return values;
}

// A user's pick in a combo: the item becomes current and the combo says it was activated,
// also when it was the item shown already.
void pick(QComboBox *combo, int index)
{
    // setCurrentIndex() does not emit activated, and when the index is already current it emits no
    // change signal either. Without the explicit emit, picking the item already shown would leave
    // no trace for the dialog to see.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

using MirroringAction = std::function<void(CJXQ4700SettingMirroring &)>;
using TagVlanAction = std::function<void(CJXQ4700SettingTagVlan &)>;

// Run() builds its dialog itself, so a test can reach it only by searching the application's
// top-level windows. The result is null when no visible window is of type T, which the Run() tests
// also use to check that nothing is left behind.
template <typename T>
T *shownDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<T *>(widget)) {
            if (dialog->isVisible())
                return dialog;
        }
    }
    return nullptr;
}

} // namespace

// Lets QtTest keep the actions in a data column, which stores its values as QVariant. The
// declarations have to stand outside the unnamed namespace and before the first addColumn() or
// QFETCH that uses the types.
Q_DECLARE_METATYPE(MirroringAction)
Q_DECLARE_METATYPE(TagVlanAction)

class TestEditorDialogs : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls a slot ending in _data first and then runs the slot of the same name once per
    // row it added. The two names must stay in step, or the test runs without its rows and its
    // QFETCH fails.
    void tagVlanOpensFromStoredEntry_data();
    void tagVlanOpensFromStoredEntry();
    void tagVlanModeFailedToReadMustBeChosen_data();
    void tagVlanModeFailedToReadMustBeChosen();
    void tagVlanKeepsBothModesChoices();
    void tagVlanNativeVlanCannotBeTagged();
    void tagVlanConfirmationShowsSummary();
    void tagVlanRealConfirmationShowsOkAlone();
    void tagVlanUsesAtMost33Vlans();
    void tagVlanNotConfirmed_data();
    void tagVlanNotConfirmed();
    void tagVlanRegistrationButton_data();
    void tagVlanRegistrationButton();
    void tagVlanRunHandsBackEntry();
    void tagVlanWritesOnlyWhatWasChosen_data();
    void tagVlanWritesOnlyWhatWasChosen();
    void tagVlanLooks();

    void mirroringOpensFromRecord_data();
    void mirroringOpensFromRecord();
    void mirroringRefusesSnifferAsMonitored();
    void mirroringUnreadRecordWaitsForAChoice();
    void mirroringHandsBack_data();
    void mirroringHandsBack();
    void mirroringWritesOnlyWhatWasChosen_data();
    void mirroringWritesOnlyWhatWasChosen();
    void mirroringPortCountBounded();
    void mirroringRunHandsBackRecord();
    void mirroringLooks_data();
    void mirroringLooks();

    void returnOnTheirBoxesChangesNothing_data();
    void returnOnTheirBoxesChangesNothing();

private:
    // Shared by the tests of this class, so its registrationOpened counter would carry over from
    // one test to the next. The tests that check the counter make a window of their own.
    FakeEditorWindow m_window;
};

// ---- Tag-VLAN dialog -----------------------------------------------------------------

void TestEditorDialogs::tagVlanOpensFromStoredEntry_data()
{
    // The order and types of the columns must match the values streamed into each row below, since
    // QtTest pairs them by position.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("accessId");
    QTest::addColumn<QList<int>>("joined");
    QTest::addColumn<QString>("modeText");
    QTest::addColumn<QString>("vlanText");
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QList<int>>("disabled");

    // Expected as disabled in the access rows: an access port takes no tagged VLANs, so each of
    // the four boxes is greyed.
    const QList<int> all{1, 10, 20, 30};
    QTest::newRow("access port on VLAN 10") << 0 << 10 << QList<int>() << QStringLiteral("アクセスポート")
                                           << QStringLiteral("10(audio)") << QStringLiteral("    アクセスVLAN ID")
                                           << QList<int>() << all;
    // Box 1 is disabled because VLAN 1 is the native VLAN, which travels untagged and so cannot be
    // ticked as tagged.
    QTest::newRow("trunk port, native 1, tagged 10 and 20")
        << 1 << 1 << QList<int>{10, 20} << QStringLiteral("トランクポート") << QStringLiteral("1(default)")
        << QStringLiteral("    ネイティブVLAN ID") << QList<int>{10, 20} << QList<int>{1};
    // An access ID of 0 stands for no native VLAN in trunk mode, so the combo shows "none" and no
    // box has to be disabled.
    QTest::newRow("trunk port without native VLAN") << 1 << 0 << QList<int>{30} << QStringLiteral("トランクポート")
                                                    << QStringLiteral("none") << QStringLiteral("    ネイティブVLAN ID")
                                                    << QList<int>{30} << QList<int>();
    // In access mode there is no "none" item, so an ID missing from the list falls back to the
    // first VLAN on screen. The stored 99 must still come back on OK.
    QTest::newRow("unknown access VLAN selects the first") << 0 << 99 << QList<int>() << QStringLiteral("アクセスポート")
                                                           << QStringLiteral("1(default)")
                                                           << QStringLiteral("    アクセスVLAN ID") << QList<int>() << all;
    // VLAN 99 has no box, so 10 alone is ticked. The mark for 99 is still counted in the list
    // handed back, which is then five long and not four.
    QTest::newRow("unknown trunk VLAN is ignored") << 1 << 20 << QList<int>{99, 10} << QStringLiteral("トランクポート")
                                                   << QStringLiteral("20(video)") << QStringLiteral("    ネイティブVLAN ID")
                                                   << QList<int>{10} << QList<int>{20};
    // The box of VLAN 10 is shown clear and disabled although the stored mark is 1. Confirmed
    // untouched, the entry still carries 10 and 20 as joined.
    QTest::newRow("a native VLAN stored as tagged too stays untagged")
        << 1 << 10 << QList<int>{10, 20} << QStringLiteral("トランクポート") << QStringLiteral("10(audio)")
        << QStringLiteral("    ネイティブVLAN ID") << QList<int>{20} << QList<int>{10};
}

void TestEditorDialogs::tagVlanOpensFromStoredEntry()
{
    QFETCH(int, mode);
    QFETCH(int, accessId);
    QFETCH(QList<int>, joined);
    QFETCH(QString, modeText);
    QFETCH(QString, vlanText);
    QFETCH(QString, rowName);
    QFETCH(QList<int>, checked);
    QFETCH(QList<int>, disabled);

    // Takes the place of the real message boxes while it lives, so a click that asks something
    // returns at once. With no answers queued, the confirmation counts as OK.
    BoxRecorder boxes;
    // The loop is handed over because the constructor wants one, but it is not run here: click()
    // calls the dialog's slots directly.
    QEventLoop loop;
    CJXQ4700SettingTagVlan dialog(&loop, switchWith(fourVlans()), portWith(mode, accessId, joined), m_window, kPort);
    QCOMPARE(dialog.ModeCombo()->currentText(), modeText);
    QCOMPARE(dialog.AccessVlanCombo()->currentText(), vlanText);
    // Row 1 is the VLAN row, and its label changes with the mode: access VLAN for an access port,
    // native VLAN for a trunk port.
    QCOMPARE(dialog.Form().tableWidget_port->item(1, 1)->text(), rowName);
    QCOMPARE(checkedIds(dialog, fourVlans()), checked);
    QCOMPARE(disabledIds(dialog, fourVlans()), disabled);

    // Confirmed unchanged, the dialog hands back the entry as stored, not the stand-ins
    // it showed for a VLAN the list lacks or a mark it could not show.
    dialog.Form().settingOK->click();
    tagVlanData_t entry;
    QVERIFY(dialog.getSettingValue(entry));
    const tagVlanData_t stored = portWith(mode, accessId, joined).tagVlan[kPort - 1];
    const bool trunk = modeText == QStringLiteral("トランクポート");
    QCOMPARE(entry.mode, mode);
    QCOMPARE(entry.accessVlan.vlanId, accessId);
    // An access port hands back an empty trunk list, not a list of marks set to 0. For a trunk
    // port the size is compared as well, since joinedIds() would miss the loss of a mark that is
    // 0.
    QCOMPARE(joinedIds(entry), trunk ? joinedIds(stored) : QList<int>());
    QCOMPARE(entry.trunkVlanList.size(), trunk ? stored.trunkVlanList.size() : 0);
}

// A mode that failed to read shows none: the whole entry is written, so OK asks for a
// mode first and the dialog hands back only what the user then chose.
void TestEditorDialogs::tagVlanModeFailedToReadMustBeChosen_data()
{
    QTest::addColumn<int>("mode");
    // Both a failed read, -2, and a value that is neither 0 nor 1 must lead to the same empty mode
    // choice.
    QTest::newRow("failed") << -2;
    QTest::newRow("unknown") << 5;
}

// OK is pressed twice on the same dialog, first with no mode shown and then with one chosen. The
// first press must leave the dialog usable, or the second could not succeed.
void TestEditorDialogs::tagVlanModeFailedToReadMustBeChosen()
{
    QFETCH(int, mode);
    BoxRecorder boxes;
    // One answer for each box expected: the notice that nothing is selected, then the confirmation
    // after a mode was chosen.
    boxes.answers = {QMessageBox::Ok, QMessageBox::Ok};
    QEventLoop loop;
    CJXQ4700SettingTagVlan dialog(&loop, switchWith(fourVlans()), portWith(mode, -2, {}), m_window, kPort);
    // An index of -1 means the combo has no current item. Showing a default mode here would let a
    // plain OK write a mode that nobody chose.
    QCOMPARE(dialog.ModeCombo()->currentIndex(), -1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.grab().save(Artefact(QStringLiteral("switchsettings_tagvlan_no_mode_%1.png").arg(QTest::currentDataTag()))));
    dialog.Form().settingOK->click();
    tagVlanData_t entry;
    QVERIFY(!dialog.getSettingValue(entry));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.first().text, QStringLiteral("選択されていません。"));

    // Index 1 is trunk mode. The stored access ID is -2 here, and the check below makes sure that
    // this value is not passed on as a VLAN ID.
    dialog.ModeCombo()->setCurrentIndex(1);
    dialog.Form().settingOK->click();
    QVERIFY(dialog.getSettingValue(entry));
    QCOMPARE(entry.mode, 1);
    QCOMPARE(entry.accessVlan.vlanId, 0); // trunk mode's "none"
}

// Moves between the modes twice, to show that the combo and the boxes are shared on screen while
// each mode keeps its own choice behind them.
void TestEditorDialogs::tagVlanKeepsBothModesChoices()
{
    BoxRecorder boxes;
    QEventLoop loop;
    const QList<vlanData_t> vlans = fourVlans();
    CJXQ4700SettingTagVlan dialog(&loop, switchWith(vlans), portWith(1, 1, {10, 20}), m_window, kPort);
    // Boxes follow the VLAN list, so index 2 is VLAN 20 and index 3 is VLAN 30. Swapping them
    // turns the trunk choice from {10, 20} into {10, 30}.
    QCheckBox *box20 = dialog.TrunkCheckBoxes().at(2);
    QCheckBox *box30 = dialog.TrunkCheckBoxes().at(3);
    box20->setChecked(false);
    box30->setChecked(true);

    // Access mode clears the boxes on screen, but the trunk choice {10, 30} must survive that
    // clearing, as the return to trunk mode checks.
    dialog.ModeCombo()->setCurrentIndex(0);
    QCOMPARE(dialog.AccessVlanCombo()->currentText(), QStringLiteral("1(default)"));
    QCOMPARE(checkedIds(dialog, vlans), QList<int>());
    // Index 3 is VLAN 30 here because the access list starts with VLAN 1. In trunk mode the same
    // index would be VLAN 20.
    dialog.AccessVlanCombo()->setCurrentIndex(3);
    QCOMPARE(dialog.AccessVlanCombo()->currentText(), QStringLiteral("30(control)"));

    // Back in trunk mode the native VLAN is 1 again, not the 30 just picked for access mode, and
    // box 1 is disabled again.
    dialog.ModeCombo()->setCurrentIndex(1);
    QCOMPARE(dialog.AccessVlanCombo()->currentText(), QStringLiteral("1(default)"));
    QCOMPARE(checkedIds(dialog, vlans), (QList<int>{10, 30}));
    QCOMPARE(disabledIds(dialog, vlans), QList<int>{1});

    // The second round trip shows that coming back to trunk mode did not overwrite the access
    // choice either.
    dialog.ModeCombo()->setCurrentIndex(0);
    QCOMPARE(dialog.AccessVlanCombo()->currentText(), QStringLiteral("30(control)"));
    dialog.ModeCombo()->setCurrentIndex(1);
    QCOMPARE(checkedIds(dialog, vlans), (QList<int>{10, 30}));

    // OK hands back the choice of the mode on show. The access choice of VLAN 30 must not leak
    // into accessVlan, which stays at VLAN 1.
    dialog.Form().settingOK->click();
    tagVlanData_t entry;
    QVERIFY(dialog.getSettingValue(entry));
    QCOMPARE(entry.mode, 1);
    QCOMPARE(entry.accessVlan.vlanId, 1);
    QCOMPARE(entry.accessVlan.vlanName, QStringLiteral("default"));
    QCOMPARE(joinedIds(entry), (QList<int>{10, 30}));
    // The list handed back names each VLAN with its mark, so its size is four although just two
    // are joined.
    QCOMPARE(entry.trunkVlanList.size(), vlans.size());
}

// Follows one box through a change of the native VLAN: making a VLAN native clears and locks its
// box, and letting it go unlocks the box.
void TestEditorDialogs::tagVlanNativeVlanCannotBeTagged()
{
    BoxRecorder boxes;
    QEventLoop loop;
    const QList<vlanData_t> vlans = fourVlans();
    CJXQ4700SettingTagVlan dialog(&loop, switchWith(vlans), portWith(1, 1, {10, 20}), m_window, kPort);

    // VLAN 10 was tagged until now. As the native VLAN it loses its tick, while box 1, which
    // belonged to the old native VLAN, becomes available.
    dialog.AccessVlanCombo()->setCurrentText(QStringLiteral("10(audio)"));
    QCOMPARE(checkedIds(dialog, vlans), QList<int>{20});
    QCOMPARE(disabledIds(dialog, vlans), QList<int>{10});
    QVERIFY(dialog.SummaryText().contains(QStringLiteral("トランクVLAN ID : 10(audio) 未参加\n")));

    // Choosing "none" unlocks box 10 but does not tick it again, so the entry ends with {20} and
    // not with the original {10, 20}.
    dialog.AccessVlanCombo()->setCurrentIndex(0);
    QCOMPARE(disabledIds(dialog, vlans), QList<int>());
    QVERIFY(dialog.SummaryText().contains(QStringLiteral("ネイティブVLAN ID : none\n")));
    dialog.Form().settingOK->click();
    tagVlanData_t entry;
    QVERIFY(dialog.getSettingValue(entry));
    QCOMPARE(entry.accessVlan.vlanId, 0);
    QCOMPARE(joinedIds(entry), QList<int>{20});
}

// Checks the wording of the confirmation for both modes and that the port number reaches the
// titles and the explanation, using port 5 next to port 3 so that a fixed number would show.
void TestEditorDialogs::tagVlanConfirmationShowsSummary()
{
    BoxRecorder boxes;
    QEventLoop loop;
    CJXQ4700SettingTagVlan dialog(&loop, switchWith(fourVlans()), portWith(1, 20, {10}), m_window, kPort);
    dialog.Form().settingOK->click();
    QCOMPARE(boxes.boxes.size(), 1);
    // Refers into the recorder's list, which grows with the next box, so everything about this box
    // is checked before the second dialog asks its question.
    const BoxRecorder::Box &box = boxes.boxes.first();
    QCOMPARE(box.title, QStringLiteral("タグVLAN (Port3)"));
    QCOMPARE(box.text, QStringLiteral("ポート 3 の設定を以下の通り変更します。\n実行してもよろしいですか？"));
    // Every VLAN of the list is listed, joined or not.
    QCOMPARE(box.details, QStringLiteral("動作モード : トランクポート\n"
                                         "ネイティブVLAN ID : 20(video)\n"
                                         "トランクVLAN ID : 1(default) 未参加\n"
                                         "トランクVLAN ID : 10(audio) 参加\n"
                                         "トランクVLAN ID : 20(video) 未参加\n"
                                         "トランクVLAN ID : 30(control) 未参加\n"));
    QVERIFY(!box.cancelShown);
    // Cancel is the default although its button is hidden, which makes a stray Return refuse the
    // change.
    QCOMPARE(box.defaultButton, QMessageBox::Cancel);

    QEventLoop accessLoop;
    CJXQ4700SettingTagVlan access(&accessLoop, switchWith(fourVlans()), portWith(0, 30, {}, fourVlans(), 5), m_window, 5);
    access.Form().settingOK->click();
    QCOMPARE(boxes.boxes.last().title, QStringLiteral("タグVLAN (Port5)"));
    // An access port's summary has two lines and leaves out the trunk VLANs, since none are handed
    // back in that mode.
    QCOMPARE(boxes.boxes.last().details, QStringLiteral("動作モード : アクセスポート\nアクセスVLAN ID : 30(control)\n"));
    QCOMPARE(access.Form().label_ExtextPort->text(),
             QStringLiteral("ポート5のタグVLANを設定します。\n「VLANの登録」で登録したVLANに参加させることができます。\n"
                            "「VLANの登録」はこのダイアログの左下のボタンまたは設定メニューから開くことができます。"));
    QCOMPARE(access.windowTitle(), m_window.SettingWindowTitle());
}

void TestEditorDialogs::tagVlanRealConfirmationShowsOkAlone()
{
    // The real box, run modally: OK alone, the details expanded.
    QEventLoop loop;
    CJXQ4700SettingTagVlan dialog(&loop, switchWith(fourVlans()), portWith(1, 20, {10}), m_window, kPort);
    dialog.show();
    // The three flags start at the values that fail the checks below, so a handler that finds no
    // box cannot pass the test by accident.
    bool okShown = false;
    bool cancelShown = true;
    bool detailsShown = false;
    // Armed before the click, because the click does not return until the box is closed. The timer
    // fires inside the box's own event loop, while the box is the active modal widget.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        okShown = box->button(QMessageBox::Ok)->isVisible();
        // The Cancel button is hidden, not missing, so button() still finds it and its visibility
        // can be asked.
        cancelShown = box->button(QMessageBox::Cancel)->isVisible();
        // QMessageBox shows its detailed text in a text edit that stays hidden while the details
        // are collapsed, so a visible one means they are open.
        const QList<QTextEdit *> edits = box->findChildren<QTextEdit *>();
        detailsShown = !edits.isEmpty() && edits.first()->isVisible();
        box->grab().save(Artefact(QStringLiteral("switchsettings_tagvlan_confirmation.png")));
        // Closes the box, which lets the pending click on the dialog's OK button return.
        box->button(QMessageBox::Ok)->click();
    });
    dialog.Form().settingOK->click();
    QVERIFY(okShown);
    QVERIFY(!cancelShown);
    QVERIFY(detailsShown);
    tagVlanData_t entry;
    QVERIFY(dialog.getSettingValue(entry));
}

// Builds more VLANs than the dialog has rows for, to check that the limit cuts off what is shown
// but not what is stored.
void TestEditorDialogs::tagVlanUsesAtMost33Vlans()
{
    BoxRecorder boxes;
    QList<vlanData_t> vlans{Vlan(1, 1, QStringLiteral("default"))};
    // Gives forty VLANs in all: ID 1, then 102 to 140. The 33rd is VLAN 133, so 134 to 140 lie
    // past the limit.
    for (int i = 2; i <= 40; ++i)
        vlans << Vlan(i, 100 + i, QStringLiteral("v%1").arg(i));
    // The port is tagged in VLANs past the 33rd: they cannot be shown and are ignored.
    const nowData_Port_t port = portWith(1, 140, {102, 133, 134, 140}, vlans);
    QEventLoop loop;
    CJXQ4700SettingTagVlan dialog(&loop, switchWith(vlans), port, m_window, kPort);
    QCOMPARE(dialog.TrunkCheckBoxes().size(), 33);
    // 33 VLAN rows and the two rows above them, for the mode and for the VLAN choice.
    QCOMPARE(dialog.Form().tableWidget_port->rowCount(), 35);
    // The 33 VLANs that can be shown plus "none" at index 0.
    QCOMPARE(dialog.AccessVlanCombo()->count(), 34);
    // The stored native VLAN 140 is the fortieth of the list, so the combo has no item for it and
    // shows "none" in its place.
    QCOMPARE(dialog.AccessVlanCombo()->currentText(), QStringLiteral("none"));
    QCOMPARE(checkedIds(dialog, vlans), (QList<int>{102, 133}));

    // With "none" at index 0, index 33 is the 33rd VLAN, 133. Becoming native clears its tagged
    // mark, which is why 133 is gone from the result while 134 and 140 stay.
    dialog.AccessVlanCombo()->setCurrentIndex(33);
    QCOMPARE(disabledIds(dialog, vlans), QList<int>{133});
    dialog.Form().settingOK->click();
    tagVlanData_t entry;
    QVERIFY(dialog.getSettingValue(entry));
    // The VLANs past the 33rd have no box: their marks stay as stored.
    QCOMPARE(entry.trunkVlanList.size(), 40);
    QCOMPARE(entry.accessVlan.vlanId, 133);
    QCOMPARE(joinedIds(entry), (QList<int>{102, 134, 140}));
}

// Four ways to end without a confirmed entry. The "how" text picks the branch in the test, so a
// new row needs a branch of its own: an unknown text would fall into the last one.
void TestEditorDialogs::tagVlanNotConfirmed_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << "cancel";
    QTest::newRow("window closed") << "close";
    QTest::newRow("confirmation not answered OK") << "box cancel";
    QTest::newRow("settings window closes while the box is open") << "close in box";
}

void TestEditorDialogs::tagVlanNotConfirmed()
{
    QFETCH(QString, how);
    BoxRecorder boxes;
    QEventLoop loop;
    // The dialog runs through no loop here; it is shown and then closed from outside, as the user
    // or the settings window would do it.
    auto dialog = std::make_unique<CJXQ4700SettingTagVlan>(&loop, switchWith(fourVlans()), portWith(0, 10, {}),
                                                           m_window, kPort);
    dialog->show();
    // A QPointer turns null when its object is deleted, so it can tell when the box is gone
    // without touching a dead object.
    QPointer<QDialog> openBox;
    if (how == QLatin1String("cancel")) {
        dialog->Form().settingCancel->click();
    } else if (how == QLatin1String("close")) {
        dialog->close();
    } else if (how == QLatin1String("box cancel")) {
        // Refusing the confirmation returns to the dialog and does not close it, so the user can
        // go on editing or press OK again.
        boxes.answers << QMessageBox::Cancel;
        dialog->Form().settingOK->click();
        QVERIFY(dialog->isVisible());
    } else {
        // Runs while the confirmation is open and closes the dialog underneath it. Whatever the
        // box answers after that, the entry must not count as confirmed.
        boxes.whileOpen = [&](QDialog *box) {
            openBox = box;
            CJXQ4700SettingTagVlan::CloseRunning(); // nothing runs through Run() here
            dialog->close();
        };
        dialog->Form().settingOK->click();
        // The box goes once its run has returned.
        QTRY_VERIFY(!openBox);
    }
    tagVlanData_t entry;
    // A marker value: when getSettingValue() returns false it must leave the caller's entry alone,
    // so the 7 has to survive.
    entry.mode = 7;
    QVERIFY(!dialog->getSettingValue(entry));
    QCOMPARE(entry.mode, 7);
    // After a refused confirmation the dialog is still open and its OK button still works, so the
    // checks on a closed dialog do not apply to that row.
    if (how != QLatin1String("box cancel")) {
        QVERIFY(!dialog->isVisible());
        // The buttons are let go of once the dialog closed.
        const int shown = boxes.boxes.size();
        // A click on the closed dialog must ask nothing, so the number of recorded boxes stays the
        // same.
        dialog->Form().settingOK->click();
        QCOMPARE(boxes.boxes.size(), shown);
    }
}

void TestEditorDialogs::tagVlanRegistrationButton_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    // The answer is cast because the column holds int and QtTest checks the type of each value
    // against its column.
    QTest::newRow("answered OK") << int(QMessageBox::Ok) << true;
    QTest::newRow("answered Cancel") << int(QMessageBox::Cancel) << false;
}

// The same click is tried with both answers: OK closes the dialog and opens the registration once,
// Cancel leaves everything as it was.
void TestEditorDialogs::tagVlanRegistrationButton()
{
    QFETCH(int, answer);
    QFETCH(bool, opened);
    BoxRecorder boxes;
    boxes.answers << answer;
    // A window of its own, so that the count of opened registrations starts afresh for each row.
    FakeEditorWindow window;
    QEventLoop loop;
    CJXQ4700SettingTagVlan dialog(&loop, switchWith(fourVlans()), portWith(1, 1, {10}), window, kPort);
    dialog.show();
    // An edit made before leaving. The last check uses it to show that the question itself does
    // not reset the choice.
    dialog.ModeCombo()->setCurrentIndex(0);
    dialog.Form().settingVLAN->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.first().title, window.SettingWindowTitle());
    QCOMPARE(boxes.boxes.first().text, QStringLiteral("タグVLANの設定を終了し、「VLANの登録」ダイアログを開きますか?"));
    QCOMPARE(boxes.boxes.first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // Leaving drops what was chosen here: Return stays.
    QCOMPARE(boxes.boxes.first().defaultButton, QMessageBox::Cancel);
    // The count is compared and not just tested for nonzero, so opening the registration twice
    // would fail too.
    QCOMPARE(window.registrationOpened, opened ? 1 : 0);
    QCOMPARE(dialog.isVisible(), !opened);
    // Left for the registration dialog, the window sends nothing.
    tagVlanData_t entry;
    QCOMPARE(dialog.getSettingValue(entry), false);
    QCOMPARE(dialog.ModeCombo()->currentIndex(), 0);
}

// Covers the static entry point: ports it refuses, a confirmed run, and a run ended from outside.
void TestEditorDialogs::tagVlanRunHandsBackEntry()
{
    BoxRecorder boxes;
    tagVlanData_t entry;
    // Ports 0 and 25 must be refused before a dialog opens. No timer is armed here to close one,
    // so a dialog that did open would keep the test waiting.
    QVERIFY(!CJXQ4700SettingTagVlan::Run(m_window, 0, switchWith(fourVlans()), nowData_Port_t(), entry));
    QVERIFY(!CJXQ4700SettingTagVlan::Run(m_window, 25, switchWith(fourVlans()), nowData_Port_t(), entry));

    bool modal = false;
    // Run() blocks until the dialog is done, so the user's part is queued first and runs inside
    // Run()'s event loop.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = shownDialog<CJXQ4700SettingTagVlan>();
        // Inside a lambda QVERIFY leaves just the lambda, not the test. The modality is therefore
        // carried out in a variable and checked after Run() has returned.
        QVERIFY(dialog);
        modal = dialog->windowModality() == Qt::ApplicationModal;
        dialog->ModeCombo()->setCurrentIndex(1);
        dialog->TrunkCheckBoxes().at(1)->setChecked(true);
        dialog->TrunkCheckBoxes().at(3)->setChecked(true);
        dialog->Form().settingOK->click();
    });
    // The stored port is an access port on VLAN 20. Made a trunk port, it does not take 20 over as
    // its native VLAN, hence the ID 0 below.
    QVERIFY(CJXQ4700SettingTagVlan::Run(m_window, kPort, switchWith(fourVlans()), portWith(0, 20, {}), entry));
    QVERIFY(modal);
    QCOMPARE(entry.mode, 1);
    QCOMPARE(entry.accessVlan.vlanId, 0);
    QCOMPARE(joinedIds(entry), (QList<int>{10, 30}));
    // Deleted once its loop returned.
    QVERIFY(!shownDialog<CJXQ4700SettingTagVlan>());

    // The settings window closing ends the dialog's loop unconfirmed.
    QTimer::singleShot(0, this, [] { CJXQ4700SettingTagVlan::CloseRunning(); });
    // Another marker: a run that ends unconfirmed must not write to the entry it was given, so
    // mode 5 has to remain.
    tagVlanData_t untouched;
    untouched.mode = 5;
    QVERIFY(!CJXQ4700SettingTagVlan::Run(m_window, kPort, switchWith(fourVlans()), portWith(1, 1, {10}), untouched));
    QCOMPARE(untouched.mode, 5);
}

// The tag-VLAN dialog shows a VLAN the list lacks by a stand-in ("1(default)" or "none"):
// unless the user picks it, the port keeps the VLAN it has, and the marks the user did
// not touch stay as stored, one never read included. Another mode is the user's entry.
void TestEditorDialogs::tagVlanWritesOnlyWhatWasChosen_data()
{
    // Each row is a stored port, something done to the dialog, and the mode, VLAN ID and joined
    // IDs that must then be handed back.
    QTest::addColumn<nowData_Port_t>("stored");
    QTest::addColumn<TagVlanAction>("action");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("vlanId");
    QTest::addColumn<QList<int>>("joined");

    const TagVlanAction nothing = [](CJXQ4700SettingTagVlan &) {};
    const nowData_Port_t access99 = portWith(0, 99, {});
    // The combo shows 1(default) for the missing 99. Confirmed untouched, 99 must go back and not
    // the VLAN on show.
    QTest::newRow("access VLAN the list lacks, left alone") << access99 << nothing << 0 << 99 << QList<int>();
    QTest::newRow("access VLAN the list lacks, its stand-in picked")
        << access99 << TagVlanAction([](CJXQ4700SettingTagVlan &d) { pick(d.AccessVlanCombo(), 0); }) << 0 << 1
        << QList<int>();
    // Index 2 in access mode is VLAN 20.
    QTest::newRow("access VLAN the list lacks, VLAN 20 picked")
        << access99 << TagVlanAction([](CJXQ4700SettingTagVlan &d) { pick(d.AccessVlanCombo(), 2); }) << 0 << 20
        << QList<int>();
    // Changing the mode there and back is not a choice of VLAN, so the stored 99 outlives the
    // round trip.
    QTest::newRow("access VLAN the list lacks, trunk and back")
        << access99 << TagVlanAction([](CJXQ4700SettingTagVlan &d) {
               pick(d.ModeCombo(), 1);
               pick(d.ModeCombo(), 0);
           })
        << 0 << 99 << QList<int>();
    // A new mode does not inherit the old ID: 99 was the access VLAN, and the trunk port starts
    // without a native VLAN.
    QTest::newRow("access VLAN the list lacks, made a trunk port")
        << access99 << TagVlanAction([](CJXQ4700SettingTagVlan &d) { pick(d.ModeCombo(), 1); }) << 1 << 0
        << QList<int>();
    const nowData_Port_t trunk99 = portWith(1, 99, {20});
    // click() stands for the user's press and emits clicked, which setChecked() would not. Ticking
    // VLAN 10 must not touch the native VLAN 99, shown as "none".
    QTest::newRow("native VLAN the list lacks, VLAN 10 tagged")
        << trunk99 << TagVlanAction([](CJXQ4700SettingTagVlan &d) { d.TrunkCheckBoxes().at(1)->click(); }) << 1 << 99
        << QList<int>{10, 20};
    // The combo shows "none" already, so the index does not change. The activated signal from
    // pick() is what separates this row from leaving 99 alone.
    QTest::newRow("native VLAN the list lacks, none picked")
        << trunk99 << TagVlanAction([](CJXQ4700SettingTagVlan &d) { pick(d.AccessVlanCombo(), 0); }) << 1 << 0
        << QList<int>{20};
    const nowData_Port_t tagged99 = portWith(1, 1, {10, 99});
    // Box 1 was ticked, so the click clears VLAN 10. The mark for 99 has no box and must survive
    // the edit next to it.
    QTest::newRow("tagged VLAN the list lacks stays when 10 is left")
        << tagged99 << TagVlanAction([](CJXQ4700SettingTagVlan &d) { d.TrunkCheckBoxes().at(1)->click(); }) << 1 << 1
        << QList<int>{99};
    nowData_Port_t unread = portWith(1, 1, {10});
    unread.tagVlan[kPort - 1].trunkVlanList[2].joinFlag = -1; // VLAN 20's mark never read
    // Ticking VLAN 30 adds it to the stored 10. The unread mark of VLAN 20 must stay at -1 and not
    // turn into 0, which the test checks on the flag itself.
    QTest::newRow("a mark never read stays when 30 is tagged")
        << unread << TagVlanAction([](CJXQ4700SettingTagVlan &d) { d.TrunkCheckBoxes().at(3)->click(); }) << 1 << 1
        << QList<int>{10, 30};
    // An unread mark shows as a clear box, so one click ticks it and the mark becomes 1.
    QTest::newRow("a mark never read, its box ticked")
        << unread << TagVlanAction([](CJXQ4700SettingTagVlan &d) { d.TrunkCheckBoxes().at(2)->click(); }) << 1 << 1
        << QList<int>{10, 20};
}

// Applies the row's action, confirms, and compares the result both with the expected values and
// with the stored marks that the action did not touch.
void TestEditorDialogs::tagVlanWritesOnlyWhatWasChosen()
{
    QFETCH(nowData_Port_t, stored);
    QFETCH(TagVlanAction, action);
    QFETCH(int, mode);
    QFETCH(int, vlanId);
    QFETCH(QList<int>, joined);

    BoxRecorder boxes;
    QEventLoop loop;
    CJXQ4700SettingTagVlan dialog(&loop, switchWith(fourVlans()), stored, m_window, kPort);
    action(dialog);
    // Taken after the action and before OK, so it is the text the user would be asked to confirm.
    const QString summary = dialog.SummaryText();
    dialog.Form().settingOK->click();
    tagVlanData_t entry;
    QVERIFY(dialog.getSettingValue(entry));
    QCOMPARE(entry.mode, mode);
    QCOMPARE(entry.accessVlan.vlanId, vlanId);
    QCOMPARE(joinedIds(entry), joined);
    const tagVlanData_t &was = stored.tagVlan[kPort - 1];
    // The stored marks are followed up just for a port that was and stays a trunk port. An access
    // port hands back none, and a new mode starts from the user's own entry.
    if (mode == was.mode && mode == 1) {
        // Every stored mark not chosen is handed back as it was.
        for (const vlanData_t &mark : was.trunkVlanList) {
            if (mark.joinFlag == -1 && joined.contains(mark.vlanId))
                continue;
            // Looked up by VLAN ID and not by position, so the order in which the dialog returns
            // the marks does not matter.
            const auto it = std::find_if(entry.trunkVlanList.cbegin(), entry.trunkVlanList.cend(),
                                         [&mark](const vlanData_t &v) { return v.vlanId == mark.vlanId; });
            QVERIFY(it != entry.trunkVlanList.cend());
            // joinedIds() leaves out both 0 and -1, so an unread mark quietly turned into "not
            // joined" would show up here alone.
            if (mark.joinFlag == -1)
                QCOMPARE(it->joinFlag, -1);
        }
    }
    // The confirmation names the VLAN that goes out.
    const QString vlanLine = vlanId == 0 ? QStringLiteral(" : none\n") : QStringLiteral(" : %1(").arg(vlanId);
    QVERIFY2(summary.contains(vlanLine), qPrintable(summary));
}

void TestEditorDialogs::tagVlanLooks()
{
    BoxRecorder boxes;
    QEventLoop loop;
    CJXQ4700SettingTagVlan dialog(&loop, switchWith(fourVlans()), portWith(1, 1, {10, 20}), m_window, kPort);
    // Six rows: the table shrinks to them and the buttons sit 11 pixels below it.
    const QTableWidget *table = dialog.Form().tableWidget_port;
    QCOMPARE(table->rowCount(), 6);
    // Six rows are the mode, the VLAN choice and four VLANs. The extra pixel is part of the
    // expected height, so a table cut short or padded fails.
    QCOMPARE(table->height(), table->rowHeight(0) * 6 + 1);
    // QRect::bottom() is the last pixel row inside the table, so adding 1 gives the first row
    // below it and adding 11 more gives the gap.
    QCOMPARE(dialog.Form().settingOK->y(), table->geometry().bottom() + 1 + 11);
    QCOMPARE(dialog.Form().settingVLAN->y(), dialog.Form().settingOK->y());
    QCOMPARE(dialog.width(), 812);
    QCOMPARE(dialog.Form().itemLabel->text(), QStringLiteral("タグVLAN"));
    QCOMPARE(dialog.Form().settingVLAN->text(), QStringLiteral("VLANの登録"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // save() returns false when the picture cannot be written, so a missing artefact fails the
    // test.
    QVERIFY(dialog.grab().save(Artefact(QStringLiteral("switchsettings_tagvlan_dialog.png"))));
}

// ---- Mirroring dialog ----------------------------------------------------------------

void TestEditorDialogs::mirroringOpensFromRecord_data()
{
    QTest::addColumn<QList<int>>("record"); // count, sniffer, pair count, pairs
    QTest::addColumn<QString>("sniffer");
    QTest::addColumn<int>("checkedPort");
    QTest::addColumn<int>("direction");
    // Lists the ports whose radio button can be used; enabledDirections does the same for the
    // direction combos, which are open for the checked port alone.
    QTest::addColumn<QList<int>>("enabledRadios");
    QTest::addColumn<QList<int>>("enabledDirections");

    const QList<int> none;
    // Used by the rows whose sniffer is port 8, since a port cannot monitor itself.
    const QList<int> allButEight{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("no mirroring") << QList<int>{0} << QStringLiteral("使用しない") << 1 << 0 << none << none;
    QTest::newRow("sniffer 8 monitors port 3 receiving")
        << QList<int>{1, 8, 1, 3, 1} << QStringLiteral("ポート8") << 3 << 1 << allButEight << QList<int>{3};
    // An entry without pairs names no monitored port, so port 1 is checked to have one radio
    // selected.
    QTest::newRow("pair count 0 checks port 1") << QList<int>{1, 8, 0} << QStringLiteral("ポート8") << 1 << 0
                                                << allButEight << QList<int>{1};
    // The tests build the dialog for 8 ports. Sniffer 12 has no item, so the dialog looks as if
    // mirroring were off and its radios are greyed.
    QTest::newRow("sniffer past the port count is ignored")
        << QList<int>{1, 12, 1, 3, 1} << QStringLiteral("使用しない") << 1 << 0 << none << none;
    QTest::newRow("sniffer 0 is ignored") << QList<int>{1, 0, 1, 3, 1} << QStringLiteral("使用しない") << 1 << 0 << none
                                          << none;
    // The sniffer of the entry is still valid and stays shown; just the monitored port falls back
    // to port 1, together with its direction.
    QTest::newRow("monitored port past the port count is ignored")
        << QList<int>{1, 8, 1, 30, 2} << QStringLiteral("ポート8") << 1 << 0 << allButEight << QList<int>{1};
    QTest::newRow("negative monitored port is ignored")
        << QList<int>{1, 8, 1, -4, 2} << QStringLiteral("ポート8") << 1 << 0 << allButEight << QList<int>{1};
    // Direction 9 has no option, so index 0 is shown for port 3, while the port itself is taken
    // over as stored.
    QTest::newRow("unknown direction shows both ways")
        << QList<int>{1, 8, 1, 3, 9} << QStringLiteral("ポート8") << 3 << 0 << allButEight << QList<int>{3};
    // No sniffer item is shown as current, not even 使用しない, because that would look like a record
    // that was read and says mirroring is off.
    QTest::newRow("record that failed to read offers no choice") << QList<int>{-2} << QString() << 1 << 0 << none
                                                                 << none;
    QTest::newRow("record still being read offers no choice") << QList<int>{-1} << QString() << 1 << 0 << none
                                                              << none;
}

// Builds the dialog from the flat record and walks through its ports, collecting which radios are
// checked and which controls are enabled.
void TestEditorDialogs::mirroringOpensFromRecord()
{
    QFETCH(QList<int>, record);
    QFETCH(QString, sniffer);
    QFETCH(int, checkedPort);
    QFETCH(int, direction);
    QFETCH(QList<int>, enabledRadios);
    QFETCH(QList<int>, enabledDirections);

    BoxRecorder boxes;
    QEventLoop loop;
    // A record of one value is a count without entries. A longer one needs at least three values,
    // and what follows from index 3 on are the port and direction pairs.
    const stMirroringAll current =
        record.size() == 1 ? mirroring(record.at(0)) : mirroring(record.at(0), record.at(1), record.at(2), record.mid(3));
    CJXQ4700SettingMirroring dialog(&loop, current, 8, m_window);
    QCOMPARE(dialog.SnifferCombo()->currentText(), sniffer);
    QList<int> checked;
    QList<int> radios;
    QList<int> directions;
    for (int port = 1; port <= 8; ++port) {
        if (dialog.MonitorRadio(port)->isChecked())
            checked << port;
        if (dialog.MonitorRadio(port)->isEnabled())
            radios << port;
        if (dialog.DirectionCombo(port)->isEnabled())
            directions << port;
    }
    // Comparing the whole list also proves that exactly one radio is checked.
    QCOMPARE(checked, QList<int>{checkedPort});
    QCOMPARE(dialog.DirectionCombo(checkedPort)->currentIndex(), direction);
    QCOMPARE(radios, enabledRadios);
    QCOMPARE(directions, enabledDirections);
    // Ports are numbered from 1, so 0 and 9 lie just outside an 8-port model and give a null
    // pointer.
    QVERIFY(!dialog.MonitorRadio(0));
    QVERIFY(!dialog.MonitorRadio(9));
}

// Walks through the clash of the two ports: choosing the monitored port as sniffer blocks OK, and
// checking another monitored port frees it.
void TestEditorDialogs::mirroringRefusesSnifferAsMonitored()
{
    BoxRecorder boxes;
    QEventLoop loop;
    CJXQ4700SettingMirroring dialog(&loop, mirroring(1, 8, 1, {3, 1}), 8, m_window);
    QPushButton *ok = dialog.Form().settingOK;
    QVERIFY(ok->isEnabled());

    // 使用しない has index 0, so an item's index equals its port number: 3 is port 3, the port being
    // monitored.
    dialog.SnifferCombo()->setCurrentIndex(3);
    QVERIFY(!ok->isEnabled());
    QVERIFY(ok->styleSheet().startsWith(QStringLiteral("color: gray; background-color: lightgray;")));
    QVERIFY(!dialog.MonitorRadio(3)->isEnabled());
    // "使用しない" keeps the refusal until another port is chosen.
    dialog.SnifferCombo()->setCurrentIndex(0);
    QVERIFY(!ok->isEnabled());
    dialog.SnifferCombo()->setCurrentIndex(3);

    // Port 5 replaces port 3 as the monitored port. The sniffer is port 3 at this point, so the
    // two differ again and OK comes back.
    dialog.MonitorRadio(5)->click();
    QVERIFY(ok->isEnabled());
    QVERIFY(ok->styleSheet().contains(QStringLiteral("rgb(0, 0, 127)")));
    QList<int> checked;
    QList<int> directions;
    for (int port = 1; port <= 8; ++port) {
        if (dialog.MonitorRadio(port)->isChecked())
            checked << port;
        if (dialog.DirectionCombo(port)->isEnabled())
            directions << port;
    }
    QCOMPARE(checked, QList<int>{5});
    QCOMPARE(directions, QList<int>{5});
    // The monitored port can be replaced, not removed.
    dialog.MonitorRadio(5)->setChecked(false);
    // The radios are exclusive: clearing the checked one has no effect, so there is a monitored
    // port at all times.
    QVERIFY(dialog.MonitorRadio(5)->isChecked());
}

// Confirming a record that was never read, without picking anything, writes nothing;
// "使用しない" picked on purpose is a choice like any other.
void TestEditorDialogs::mirroringUnreadRecordWaitsForAChoice()
{
    BoxRecorder boxes;
    QEventLoop loop;
    CJXQ4700SettingMirroring dialog(&loop, mirroring(-2), 8, m_window);
    QPushButton *ok = dialog.Form().settingOK;
    QVERIFY(!ok->isEnabled());
    // Called directly, because click() on a disabled button does nothing and would not reach the
    // slot's own guard.
    dialog.onSettingOkSlot();
    QVERIFY(boxes.boxes.isEmpty());
    stMirroringAll value;
    QVERIFY(!dialog.getSettingValue(&value));
    // No item was current before, so even index 0 is a real change here and enables OK.
    dialog.SnifferCombo()->setCurrentIndex(0);
    QVERIFY(ok->isEnabled());
    dialog.SnifferCombo()->setCurrentIndex(4);
    QVERIFY(ok->isEnabled());
    // Port 1 is the monitored port until the user checks another, and choosing sniffer port 4
    // opens its direction combo.
    QCOMPARE(dialog.MonitorRadio(1)->isChecked(), true);
    QVERIFY(dialog.DirectionCombo(1)->isEnabled());
}

void TestEditorDialogs::mirroringHandsBack_data()
{
    QTest::addColumn<QList<int>>("record");
    QTest::addColumn<int>("sniffer");
    QTest::addColumn<int>("monitored");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QString>("details");

    QTest::newRow("sniffer 8 watching port 3 transmitting")
        << QList<int>{0} << 8 << 3 << 2 << QList<int>{1, 8, 1, 3, 2}
        << QStringLiteral("スニファポート:8\n    監視ポート:3\n    監視方向:送信");
    // Turning mirroring off keeps the count and the sniffer port of the entry and drops its pairs:
    // {1, 8, 1, 3, 1} becomes {1, 8, 0}.
    QTest::newRow("no sniffer keeps the switch's entries without pairs")
        << QList<int>{1, 8, 1, 3, 1} << 0 << 3 << 1 << QList<int>{1, 8, 0} << QStringLiteral("使用しない");
    QTest::newRow("unchanged record without mirroring") << QList<int>{0} << 0 << 1 << 0 << QList<int>{0}
                                                        << QStringLiteral("使用しない");
    // With no entries to keep, choosing 使用しない gives a plain count of 0 and not the stored -2.
    QTest::newRow("no sniffer on a record that failed to read")
        << QList<int>{-2} << 0 << 1 << 0 << QList<int>{0} << QStringLiteral("使用しない");
}

// Sets up each choice through the controls, confirms it, and checks the wording of the box as well
// as the record handed back.
void TestEditorDialogs::mirroringHandsBack()
{
    QFETCH(QList<int>, record);
    QFETCH(int, sniffer);
    QFETCH(int, monitored);
    QFETCH(int, direction);
    QFETCH(QList<int>, expected);
    QFETCH(QString, details);

    BoxRecorder boxes;
    QEventLoop loop;
    const stMirroringAll current =
        record.size() == 1 ? mirroring(record.at(0)) : mirroring(record.at(0), record.at(1), record.at(2), record.mid(3));
    CJXQ4700SettingMirroring dialog(&loop, current, 8, m_window);
    dialog.SnifferCombo()->setCurrentIndex(sniffer);
    // With 使用しない the radios and direction combos are disabled, so there is nothing to set.
    if (sniffer != 0) {
        dialog.MonitorRadio(monitored)->click();
        // The combo's index is the stored direction value: index 2 is 送信 and comes back as 2.
        dialog.DirectionCombo(monitored)->setCurrentIndex(direction);
    }
    dialog.Form().settingOK->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes.first().title, QStringLiteral("ポートミラーリング機能"));
    QCOMPARE(boxes.boxes.first().text, QStringLiteral("設定を以下の通り変更します。\n実行してもよろしいですか？"));
    QCOMPARE(boxes.boxes.first().details, details);
    QVERIFY(!boxes.boxes.first().cancelShown);
    stMirroringAll value;
    QVERIFY(dialog.getSettingValue(&value));
    QCOMPARE(flat(value), expected);
}

// What the dialog could show only by a stand-in (a port past the model's, a direction
// without an option) is handed back as the switch has it unless the user picks it; left
// all alone, the record comes back whole and the window has nothing to send.
void TestEditorDialogs::mirroringWritesOnlyWhatWasChosen_data()
{
    QTest::addColumn<QList<int>>("record"); // count, sniffer, pair count, pairs
    QTest::addColumn<MirroringAction>("action");
    QTest::addColumn<QList<int>>("expected");

    const MirroringAction nothing = [](CJXQ4700SettingMirroring &) {};
    const QList<int> unknownDirection{1, 8, 1, 3, 9};
    QTest::newRow("direction without an option, left alone") << unknownDirection << nothing << unknownDirection;
    // Index 0 is on show already for the unknown 9. Picking it on purpose writes 0, while the row
    // above it hands back 9.
    QTest::newRow("direction without an option, its stand-in picked")
        << unknownDirection << MirroringAction([](CJXQ4700SettingMirroring &d) { pick(d.DirectionCombo(3), 0); })
        << QList<int>{1, 8, 1, 3, 0};
    QTest::newRow("direction without an option, another direction")
        << unknownDirection << MirroringAction([](CJXQ4700SettingMirroring &d) { pick(d.DirectionCombo(3), 2); })
        << QList<int>{1, 8, 1, 3, 2};
    // A new sniffer port changes that field alone; the pair keeps port 3 and the direction 9 that
    // has no option.
    QTest::newRow("direction without an option, another sniffer port")
        << unknownDirection << MirroringAction([](CJXQ4700SettingMirroring &d) { pick(d.SnifferCombo(), 7); })
        << QList<int>{1, 7, 1, 3, 9};
    const QList<int> farMonitored{1, 8, 1, 12, 2};
    QTest::newRow("monitored port past the model, left alone") << farMonitored << nothing << farMonitored;
    // Port 12 has no radio in an 8-port dialog, yet it stays the monitored port while the sniffer
    // moves to 6.
    QTest::newRow("monitored port past the model, another sniffer port")
        << farMonitored << MirroringAction([](CJXQ4700SettingMirroring &d) { pick(d.SnifferCombo(), 6); })
        << QList<int>{1, 6, 1, 12, 2};
    QTest::newRow("monitored port past the model, its stand-in picked")
        << farMonitored << MirroringAction([](CJXQ4700SettingMirroring &d) { d.MonitorRadio(1)->click(); })
        << QList<int>{1, 8, 1, 1, 0};
    const QList<int> farSniffer{1, 12, 1, 3, 1};
    QTest::newRow("sniffer port past the model, left alone") << farSniffer << nothing << farSniffer;
    // Sniffer 12 stays in the entry and its pairs go, the same rule as for a sniffer port the
    // dialog can show.
    QTest::newRow("sniffer port past the model, 使用しない picked")
        << farSniffer << MirroringAction([](CJXQ4700SettingMirroring &d) { pick(d.SnifferCombo(), 0); })
        << QList<int>{1, 12, 0};
    QTest::newRow("sniffer port past the model, a port of it picked")
        << farSniffer << MirroringAction([](CJXQ4700SettingMirroring &d) { pick(d.SnifferCombo(), 5); })
        << QList<int>{1, 5, 1, 3, 1};
    // The dialog has one monitored port to show, so the second pair, port 4 in direction 2, has no
    // control and must come back untouched.
    const QList<int> twoPairs{1, 8, 2, 3, 1, 4, 2};
    QTest::newRow("pairs past the first, left alone") << twoPairs << nothing << twoPairs;
    QTest::newRow("a record with a shown pair, left alone") << QList<int>{1, 8, 1, 3, 1} << nothing
                                                            << QList<int>{1, 8, 1, 3, 1};
    QTest::newRow("no mirroring, left alone") << QList<int>{0} << nothing << QList<int>{0};
}

// Runs the action on an 8-port dialog and compares the confirmed record in its flat form, then
// against the current one through compairMirroringSetData().
void TestEditorDialogs::mirroringWritesOnlyWhatWasChosen()
{
    QFETCH(QList<int>, record);
    QFETCH(MirroringAction, action);
    QFETCH(QList<int>, expected);

    BoxRecorder boxes;
    QEventLoop loop;
    const stMirroringAll current =
        record.size() == 1 ? mirroring(record.at(0)) : mirroring(record.at(0), record.at(1), record.at(2), record.mid(3));
    CJXQ4700SettingMirroring dialog(&loop, current, 8, m_window);
    action(dialog);
    dialog.Form().settingOK->click();
    stMirroringAll value;
    QVERIFY(dialog.getSettingValue(&value));
    QCOMPARE(flat(value), expected);
    // The window sends a record only when it differs from the switch's.
    QCOMPARE(CJXQ4700SettingCommon().compairMirroringSetData(&value, &current), expected == record);
    // The confirmation names the record that goes out.
    if (expected.size() > 3 && expected.at(4) == 3 && expected.at(5) == 9)
        return; // a direction without an option has no text
    // In the flat form index 3 is the first monitored port. Shorter records such as {1, 12, 0}
    // have no pair and so no port to look for. Port 12 must be named in the details although no
    // radio stands for it.
    if (expected.first() != 0 && expected.size() > 3)
        QVERIFY2(boxes.boxes.first().details.contains(QStringLiteral("監視ポート:%1").arg(expected.at(3))),
                 qPrintable(boxes.boxes.first().details));
}

void TestEditorDialogs::mirroringPortCountBounded()
{
    BoxRecorder boxes;
    QEventLoop loop;
    // Announced before the dialog is built, since the constructor writes the message. QtTest also
    // fails the test if the message does not come.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("maxPort is Over : 30$")));
    // Asks for 30 ports and gets 24. Sniffer 24 is the highest port left, so it must still be
    // found in the combo.
    CJXQ4700SettingMirroring wide(&loop, mirroring(1, 24, 1, {24, 0}), 30, m_window);
    QCOMPARE(wide.PortCount(), 24);
    QCOMPARE(wide.Form().tableWidget_MonitoringPortInfo->rowCount(), 24);
    // 24 ports plus 使用しない at index 0.
    QCOMPARE(wide.SnifferCombo()->count(), 25);
    QCOMPARE(wide.SnifferCombo()->currentText(), QStringLiteral("ポート24"));
    QVERIFY(!wide.MonitorRadio(25));

    CJXQ4700SettingMirroring eight(&loop, mirroring(0), 8, m_window);
    const QTableWidget *table = eight.Form().tableWidget_MonitoringPortInfo;
    QCOMPARE(table->rowCount(), 8);
    QCOMPARE(eight.SnifferCombo()->itemText(8), QStringLiteral("ポート8"));
    // Eight rows and 27 more pixels, against a single extra pixel for the tag-VLAN table.
    QCOMPARE(table->height(), table->rowHeight(0) * 8 + 27);
    QCOMPARE(eight.Form().settingOK->y(), table->geometry().bottom() + 1 + 11);
    QCOMPARE(eight.width(), 812);

    // A model without ports offers no mirroring and never reaches a widget; left alone,
    // the record it could not show comes back as it was.
    CJXQ4700SettingMirroring none(&loop, mirroring(1, 1, 1, {2, 0}), 0, m_window);
    // 使用しない is the one item left. The record's sniffer port 1 and monitored port 2 have no control
    // to show them.
    QCOMPARE(none.SnifferCombo()->count(), 1);
    none.Form().settingOK->click();
    stMirroringAll value;
    QVERIFY(none.getSettingValue(&value));
    QCOMPARE(flat(value), (QList<int>{1, 1, 1, 2, 0}));
}

// Edits and confirms a dialog opened by Run(), then has a second run ended by CloseRunning() to
// see that its record is not written.
void TestEditorDialogs::mirroringRunHandsBackRecord()
{
    BoxRecorder boxes;
    // Queued before Run(), which blocks in its own loop until the dialog is closed.
    QTimer::singleShot(0, this, [] {
        auto *dialog = shownDialog<CJXQ4700SettingMirroring>();
        QVERIFY(dialog);
        QVERIFY(dialog->windowModality() == Qt::ApplicationModal);
        dialog->SnifferCombo()->setCurrentIndex(8);
        dialog->MonitorRadio(3)->click();
        dialog->DirectionCombo(3)->setCurrentIndex(1);
        dialog->Form().settingOK->click();
    });
    stMirroringAll value;
    QVERIFY(CJXQ4700SettingMirroring::Run(m_window, mirroring(0), value));
    QCOMPARE(flat(value), (QList<int>{1, 8, 1, 3, 1}));
    QVERIFY(!shownDialog<CJXQ4700SettingMirroring>());

    QTimer::singleShot(0, this, [] { CJXQ4700SettingMirroring::CloseRunning(); });
    // A count of 7 marks the record as untouched; the unconfirmed run must leave it in place.
    stMirroringAll untouched = mirroring(7);
    QVERIFY(!CJXQ4700SettingMirroring::Run(m_window, mirroring(1, 8, 1, {3, 1}), untouched));
    QCOMPARE(flat(untouched), QList<int>{7});
}

void TestEditorDialogs::mirroringLooks_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("heading");
    QTest::newRow("Japanese") << false << QStringLiteral("ポートミラーリング機能");
    QTest::newRow("English") << true << QStringLiteral("Port mirroring");
}

// The heading stands whole above the tables, in either language.
void TestEditorDialogs::mirroringLooks()
{
    QFETCH(bool, english);
    QFETCH(QString, heading);
    // Keeps the translator alive until the end of the row. Destroying a QTranslator takes it out
    // of the application, so the English texts do not carry over into another test.
    std::unique_ptr<QTranslator> translation;
    if (english) {
        // Installed before the dialog is built, because the heading is compared without any later
        // change of language.
        translation = EnglishTexts::Install();
        QVERIFY(translation);
    }
    BoxRecorder boxes;
    QEventLoop loop;
    CJXQ4700SettingMirroring dialog(&loop, mirroring(1, 8, 1, {3, 1}), 8, m_window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLabel *title = dialog.findChild<QLabel *>(QStringLiteral("itemLabel"));
    QVERIFY(title);
    QCOMPARE(title->text(), heading);
    // Height and width are measured with the label's own font, so a longer translation or a larger
    // font that would be cut off fails here.
    QVERIFY(title->fontMetrics().height() <= title->height());
    QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) <= title->width());
    // The text is drawn centred in the label: its underline must stay above the tables.
    const int textBottom = title->y() + (title->height() + title->fontMetrics().height()) / 2;
    // textBottom is where the centred text ends: a label at y 10 with height 40 and 20-pixel text
    // gives 10 + (40 + 20) / 2 = 40. Both tables must begin below that point and must not overlap
    // the label.
    for (const char *name : {"tableWidget_SnifferTarget", "tableWidget_MonitoringPortInfo"}) {
        const QWidget *table = dialog.findChild<QWidget *>(QLatin1String(name));
        QVERIFY(table);
        QVERIFY2(!title->geometry().intersects(table->geometry()), name);
        QVERIFY2(textBottom < table->y(), name);
    }
    QVERIFY(dialog.grab().save(Artefact(QStringLiteral("switchsettings_mirroring_dialog_%1.png")
                                            .arg(english ? QStringLiteral("en") : QStringLiteral("ja")))));
}

// ---- Return on the dialogs' own boxes --------------------------------------------------

// The confirmations show OK alone with Cancel as their hidden default: Return, to the
// box or to OK that has the focus, answers Cancel and the dialog hands back nothing.
// So do Enter, of the keypad or not, and either key under any modifier.
void TestEditorDialogs::returnOnTheirBoxesChangesNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("toButton");
    // Holds the buttons expected to be visible; the test compares how many there are.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("key");
    // Each key gives eight rows: four kinds of box, each with the key sent to the box and to the
    // focused button.
    for (const StReturnKey &key : ReturnKeys()) {
        const bool plain = key.name == QLatin1String("Return");
        for (const bool toButton : {false, true}) {
            // Makes the row names differ. Plain Return is left out of the name, so a row reads
            // "tag-VLAN confirmation, to the box", and other keys are put in between.
            const QString where = (plain ? QString() : QStringLiteral(", ") + key.name)
                                  + (toButton ? QStringLiteral(", to the focused button") : QStringLiteral(", to the box"));
            QTest::newRow(qPrintable(QStringLiteral("tag-VLAN confirmation") + where))
                << QStringLiteral("tag VLAN") << toButton << QStringList{QStringLiteral("OK")} << key.name;
            QTest::newRow(qPrintable(QStringLiteral("mirroring confirmation") + where))
                << QStringLiteral("mirroring") << toButton << QStringList{QStringLiteral("OK")} << key.name;
            QTest::newRow(qPrintable(QStringLiteral("mirroring confirmation without details") + where))
                << QStringLiteral("mirroring off") << toButton << QStringList{QStringLiteral("OK")} << key.name;
            // This question shows both buttons, unlike the confirmations, but Cancel is its
            // default as well, so the same outcome is expected.
            QTest::newRow(qPrintable(QStringLiteral("leaving for the VLAN registration") + where))
                << QStringLiteral("registration") << toButton
                << QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")} << key.name;
        }
    }
}

// Makes a change in the dialog first, opens the box the row names, and lets the helper press the
// key. The change must then still be in an open dialog and not be handed back.
void TestEditorDialogs::returnOnTheirBoxesChangesNothing()
{
    QFETCH(QString, box);
    QFETCH(bool, toButton);
    QFETCH(QStringList, shown);
    QFETCH(QString, key);
    // The real boxes run: no recorder installed.
    FakeEditorWindow window;
    QEventLoop loop;
    ReturnOnBox press;
    // One picture of each box, taken on plain Return.
    const bool plain = key == QLatin1String("Return");
    // Spaces in the box name become underscores: "tag VLAN" with the key sent to the button gives
    // switchsettings_return_tag_VLAN_button.png.
    const QString picture =
        plain ? Artefact(QStringLiteral("switchsettings_return_%1_%2.png").arg(box.split(QLatin1Char(' ')).join(QLatin1Char('_'))).arg(toButton ? "button" : "box"))
              : QString();
    // Matches both "mirroring" and "mirroring off"; the inner check tells them apart by switching
    // the sniffer off or changing the direction of port 3.
    if (box.startsWith(QLatin1String("mirroring"))) {
        CJXQ4700SettingMirroring dialog(&loop, mirroring(1, 8, 1, {3, 1}), 8, window);
        dialog.show();
        if (box == QLatin1String("mirroring off"))
            dialog.SnifferCombo()->setCurrentIndex(0);
        else
            dialog.DirectionCombo(3)->setCurrentIndex(2);
        // Has to come before the click, which blocks in the box's event loop until the key has
        // been pressed.
        press.Arm(toButton, picture, ReturnKeyNamed(key));
        dialog.Form().settingOK->click();
        // Shows that a box did open and the helper did its part; otherwise the checks that nothing
        // changed would pass without having tested anything.
        QVERIFY(press.ran);
        // The count of 7 is a marker again: a refused confirmation must return false and leave the
        // record alone.
        stMirroringAll value = mirroring(7);
        QVERIFY(!dialog.getSettingValue(&value));
        QCOMPARE(flat(value), QList<int>{7});
        QVERIFY(dialog.isVisible());
    } else {
        CJXQ4700SettingTagVlan dialog(&loop, switchWith(fourVlans()), portWith(0, 10, {}), window, kPort);
        dialog.show();
        // Picks VLAN 20 in place of the stored 10, so there is a real change that a wrongly
        // accepted box would hand back.
        dialog.AccessVlanCombo()->setCurrentIndex(2);
        press.Arm(toButton, picture, ReturnKeyNamed(key));
        if (box == QLatin1String("registration"))
            dialog.Form().settingVLAN->click();
        else
            dialog.Form().settingOK->click();
        QVERIFY(press.ran);
        tagVlanData_t entry;
        QVERIFY(!dialog.getSettingValue(entry));
        QVERIFY(dialog.isVisible());
        // For the registration row this is the main check: Return must not leave the dialog for
        // the registration.
        QCOMPARE(window.registrationOpened, 0);
    }
    QVERIFY(press.answeredByReturn);
    // The answer itself is compared, so a box that was closed with OK is not mistaken for one that
    // was refused.
    QCOMPARE(press.recorded, QMessageBox::Cancel);
    QCOMPARE(press.shownButtons.size(), shown.size());
    // A picture is asked for on plain Return alone, so the other keys must report that none was
    // saved.
    QCOMPARE(press.pictureSaved, plain);
}

// Supplies main() with a QApplication, which the widgets need before they can be built. The moc
// output is included below because the class with Q_OBJECT is declared in a source file and not in
// a header.
QTEST_MAIN(TestEditorDialogs)
#include "tst_switchsettings_editordialogs.moc"
