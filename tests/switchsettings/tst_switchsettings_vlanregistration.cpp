// The VLAN registration dialog over a fake host that counts the saves of the
// label-setting file: proposals, cell checks, add, edit, delete, OK and Cancel.

#include "EditorDialogsFixture.h"

#include "switchsettings/CQVZVlanIdSetting.h"
#include "switchsettings/IQvzVlanRegistrationHost.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <limits>

namespace {

// Stands in for the store behind the dialog. A save replaces the list and is also recorded, so a
// test can check both what was written and how often.
class FakeRegistrationHost : public IQvzVlanRegistrationHost
{
public:
    QList<vlanData_t> list;
    // Holds the complete list of each save, oldest first. Its size is the number of saves, which
    // must be one after OK and none after Cancel.
    QList<QList<vlanData_t>> saves;

    // Hands out a copy, so edits in the dialog cannot reach the stored list except through a save.
    void GetLabelSettingVlanList(QList<vlanData_t> *out) override { *out = list; }
    void SaveRegisteredVlanList(const QList<vlanData_t> &replacement, const StLabelSaveTell &) override
    {
        saves.append(replacement);
        list = replacement;
    }
};

// The expected message texts, compared in full. Both ranges start at 2, because 1 is taken by the
// default entry in number and in VLAN ID.
const QString kNumberRange = QStringLiteral("設定できる番号は2～255です。");
const QString kNumberTaken = QStringLiteral("すでに登録されている番号です。");
const QString kIdRange = QStringLiteral("設定できるVLAN IDは2～4094です。");
const QString kIdTaken = QStringLiteral("すでに登録されているIDです。");
const QString kName = QStringLiteral("使用できない文字が含まれています。");

// The arguments are registration number, VLAN ID and name. The first entry is the one the dialog
// locks; the tests do their edits on the rows after it.
QList<vlanData_t> threeVlans()
{
    return {Vlan(1, 1, QStringLiteral("default")), Vlan(2, 10, QStringLiteral("audio")),
            Vlan(3, 20, QStringLiteral("video"))};
}

// Registration numbers and VLAN IDs as the table shows them: (number, ID) a row.
QList<QPair<int, int>> rows(const QList<vlanData_t> &list)
{
    QList<QPair<int, int>> pairs;
    for (const vlanData_t &entry : list)
        pairs << qMakePair(entry.registNum, entry.vlanId);
    return pairs;
}

} // namespace

using Rows = QList<QPair<int, int>>;
// The alias is needed because the macro would take the comma in the full type name as a separator
// between arguments.
Q_DECLARE_METATYPE(Rows)

class TestVlanRegistration : public QObject
{
    Q_OBJECT

private slots:
    void addProposes_data();
    void addProposes();
    void cellChecks_data();
    void cellChecks();
    void addEditDeleteOkSaveOnce();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void fullTableRefusesAdd();
    void defaultRowIsReadOnly();
    void okWaitsForNumbersAndIds();
    void entriesPastTheTableKept();
    void showOnMainWindow();
    void looks();

private:
    // The dialog deletes itself when it closes: a guarded pointer tells when it went.
    QPointer<CQVZVlanIdSetting> open(FakeRegistrationHost &host)
    {
        // The dialog has no parent here. Tests that do not close it through OK, Cancel or the
        // window must delete it themselves. It is not shown either: the tests work on its widgets
        // while it is hidden.
        return new CQVZVlanIdSetting(host, nullptr);
    }
    // Columns are 0 for the number, 1 for the VLAN ID and 2 for the name. The row must have an
    // item, since the pointer is used unchecked; hidden rows within the table may be read too.
    static QString cell(CQVZVlanIdSetting *dialog, int row, int column)
    {
        return dialog->Form().tableWidget_VlanIdList->item(row, column)->text();
    }
    // Setting the item's text raises the table's change signal just as typing does, so the dialog
    // checks the value before this call returns.
    static void type(CQVZVlanIdSetting *dialog, int row, int column, const QString &text)
    {
        dialog->Form().tableWidget_VlanIdList->item(row, column)->setText(text);
    }
};

// The rows show two rules. The number is the first gap after the smallest registered number: 1, 2,
// 3, 5 gives 4. The VLAN ID looks only at IDs from 101 up, starts at the smallest and takes the
// end of its unbroken run; with none there, it is 101.
void TestVlanRegistration::addProposes_data()
{
    QTest::addColumn<Rows>("registered");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("okEnabled");

    QTest::newRow("only the default: 2 and 101") << Rows{{1, 1}} << "2" << "101" << "VLAN101" << QStringList() << true;
    // IDs 101 and 102 form the run, so 103 is proposed and 104 behind the gap does not matter. The
    // numbers 1 to 4 have no gap, which gives 5.
    QTest::newRow("run from 101 ends at 102: 103") << Rows{{1, 1}, {2, 101}, {3, 102}, {4, 104}} << "5" << "103"
                                                   << "VLAN103" << QStringList() << true;
    QTest::newRow("number gap after 1: 2") << Rows{{1, 1}, {3, 50}} << "2" << "101" << "VLAN101" << QStringList()
                                           << true;
    QTest::newRow("number gap after 3: 4") << Rows{{1, 1}, {2, 11}, {3, 12}, {5, 13}} << "4" << "101" << "VLAN101"
                                           << QStringList() << true;
    // The free IDs 101 and 102 are passed over: the run starts at the smallest registered ID from
    // 101 up, here 103, and ends at 104.
    QTest::newRow("run from 103: 105") << Rows{{1, 1}, {2, 103}, {3, 104}} << "4" << "105" << "VLAN105"
                                       << QStringList() << true;
    QTest::newRow("smallest from 101 is 105: 106") << Rows{{1, 1}, {2, 105}} << "3" << "106" << "VLAN106"
                                                   << QStringList() << true;
    // The proposal passes the cell check like a typed value: 4095 is refused.
    QTest::newRow("run ends at 4094: 4095 refused") << Rows{{1, 1}, {2, 4094}} << "3" << "" << "VLAN4095"
                                                    << QStringList{kIdRange} << false;
    // A registered list may hold any int: the rules never overflow, and what they
    // propose out of range is refused by the cell check.
    const int lowest = std::numeric_limits<int>::min();
    const int highest = std::numeric_limits<int>::max();
    // The gap search starts at the smallest number, so the proposal is one above the lowest int,
    // far below 2. The cell is emptied with a message, while the ID and name are filled in as
    // usual.
    QTest::newRow("numbers from the lowest int: gap after it refused")
        << Rows{{1, 1}, {lowest, 10}} << "" << "101" << "VLAN101" << QStringList{kNumberRange} << false;
    QTest::newRow("numbers up to the largest int: refused")
        << Rows{{highest - 1, 10}, {highest, 20}} << "" << "101" << "VLAN101" << QStringList{kNumberRange} << false;
    // The name shows the largest int itself, so the proposal stays there and does not wrap round.
    // The ID is refused and emptied, but the name made from it remains.
    QTest::newRow("IDs up to the largest int: refused")
        << Rows{{1, 1}, {2, highest}} << "3" << "" << QStringLiteral("VLAN%1").arg(highest) << QStringList{kIdRange}
        << false;
}

void TestVlanRegistration::addProposes()
{
    QFETCH(Rows, registered);
    QFETCH(QString, number);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(bool, okEnabled);

    BoxRecorder boxes;
    FakeRegistrationHost host;
    for (const auto &row : registered)
        host.list << Vlan(row.first, row.second, row.second == 1 ? QStringLiteral("default") : QStringLiteral("v"));
    QPointer<CQVZVlanIdSetting> dialog = open(host);
    // Rows count from 0, so the number of registered entries is also the index of the first free
    // row. That row already exists but is hidden, and Add fills and reveals it.
    const int row = registered.size();
    QVERIFY(dialog->Form().tableWidget_VlanIdList->isRowHidden(row));
    dialog->Form().settingAdd->click();
    QCOMPARE(cell(dialog, row, 0), number);
    QCOMPARE(cell(dialog, row, 1), id);
    QCOMPARE(cell(dialog, row, 2), name);
    QVERIFY(!dialog->Form().tableWidget_VlanIdList->isRowHidden(row));
    QCOMPARE(dialog->ShownRowCount(), row + 1);
    QCOMPARE(boxes.Texts(), messages);
    // With no message expected the loop has nothing to check; the comparison of the texts above
    // has already made sure of the number of boxes.
    for (const BoxRecorder::Box &box : boxes.boxes) {
        QCOMPARE(box.title, QStringLiteral("VLANの登録"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    // A refused proposal leaves an empty number or ID cell, and OK stays disabled until it is
    // filled.
    QCOMPARE(dialog->Form().settingOK->isEnabled(), okEnabled);
    delete dialog;
}

// The "kept" column is what the cell shows afterwards. A refused value empties the cell and does
// not bring the earlier value back.
void TestVlanRegistration::cellChecks_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QStringList>("messages");

    // Row 1 holds 2 / 10 / audio; row 2 holds 3 / 20 / video.
    QTest::newRow("number 256") << 0 << "256" << "" << QStringList{kNumberRange};
    QTest::newRow("number 1") << 0 << "1" << "" << QStringList{kNumberRange};
    QTest::newRow("number 0") << 0 << "0" << "" << QStringList{kNumberRange};
    QTest::newRow("number not a number") << 0 << "x2" << "" << QStringList{kNumberRange};
    QTest::newRow("number emptied") << 0 << "" << "" << QStringList{kNumberRange};
    QTest::newRow("number of another row") << 0 << "3" << "" << QStringList{kNumberTaken};
    QTest::newRow("own number again") << 0 << "2" << "2" << QStringList();
    QTest::newRow("number 255") << 0 << "255" << "255" << QStringList();
    QTest::newRow("ID 4095") << 1 << "4095" << "" << QStringList{kIdRange};
    QTest::newRow("ID 1") << 1 << "1" << "" << QStringList{kIdRange};
    QTest::newRow("ID not a number") << 1 << "ten" << "" << QStringList{kIdRange};
    QTest::newRow("ID of another row") << 1 << "20" << "" << QStringList{kIdTaken};
    QTest::newRow("ID 4094") << 1 << "4094" << "4094" << QStringList();
    // A name that is too long is shortened to 32 characters without any message, unlike one with
    // characters that are not allowed.
    QTest::newRow("name of 40 letters cut to 32") << 2 << QString(40, QLatin1Char('a')) << QString(32, QLatin1Char('a'))
                                                  << QStringList();
    QTest::newRow("name with digits, hyphen, underscore") << 2 << "Stage-2_mix" << "Stage-2_mix" << QStringList();
    QTest::newRow("name with a blank") << 2 << "stage 2" << "" << QStringList{kName};
    QTest::newRow("name in Japanese") << 2 << QStringLiteral("映像") << "" << QStringList{kName};
    QTest::newRow("name emptied") << 2 << "" << "" << QStringList{kName};
    // Shows the order of the two steps. The blank is the 33rd character, so cutting removes it
    // before the characters are checked; checking first would refuse the name.
    QTest::newRow("name of 33 with a blank past 32 is cut, then accepted")
        << 2 << QString(32, QLatin1Char('b')) + QLatin1Char(' ') << QString(32, QLatin1Char('b')) << QStringList();
}

void TestVlanRegistration::cellChecks()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QStringList, messages);

    BoxRecorder boxes;
    FakeRegistrationHost host;
    host.list = threeVlans();
    QPointer<CQVZVlanIdSetting> dialog = open(host);
    type(dialog, 1, column, typed);
    QCOMPARE(cell(dialog, 1, column), kept);
    QCOMPARE(boxes.Texts(), messages);
    // Names do not decide OK; an emptied number or ID does.
    QCOMPARE(dialog->Form().settingOK->isEnabled(), column == 2 || !kept.isEmpty());
    delete dialog;
}

void TestVlanRegistration::addEditDeleteOkSaveOnce()
{
    BoxRecorder boxes;
    FakeRegistrationHost host;
    host.list = threeVlans() << Vlan(5, 40, QStringLiteral("lights"));
    QPointer<CQVZVlanIdSetting> dialog = open(host);
    // The numbers 1, 2, 3, 5 have their gap at 4, and no ID from 101 up is in use, which gives 4
    // and 101.
    dialog->Form().settingAdd->click(); // row 4: 4 / 101 / VLAN101
    type(dialog, 1, 2, QStringLiteral("audio-main"));
    type(dialog, 4, 0, QStringLiteral("9"));
    // Removes 3 / 20 / video. The entry with ID 40 moves from row 3 to row 2 and the added one
    // from row 4 to row 3.
    dialog->DeleteButton(2)->click();
    // Adding, typing and deleting work on the dialog's table alone; nothing reaches the host
    // before OK.
    QVERIFY(host.saves.isEmpty());
    // The rows below moved up, the typed values with them.
    QCOMPARE(cell(dialog, 2, 1), QStringLiteral("40"));
    QCOMPARE(cell(dialog, 3, 0), QStringLiteral("9"));
    QCOMPARE(dialog->ShownRowCount(), 4);
    QVERIFY(dialog->Form().tableWidget_VlanIdList->isRowHidden(4));

    dialog->Form().settingOK->click();
    QCOMPARE(host.saves.size(), 1);
    const QList<vlanData_t> saved = host.saves.first();
    // Number 3 is gone, and the added entry carries the typed number 9 in place of the proposed 4.
    QCOMPARE(rows(saved), (Rows{{1, 1}, {2, 10}, {5, 40}, {9, 101}}));
    QCOMPARE(saved.at(1).vlanName, QStringLiteral("audio-main"));
    QCOMPARE(saved.at(3).vlanName, QStringLiteral("VLAN101"));
    for (const vlanData_t &entry : saved)
        QCOMPARE(entry.joinFlag, 0);
    QVERIFY(boxes.boxes.isEmpty());
    // A dialog that deletes itself on closing does so through the event loop, not within the
    // click. QTRY_VERIFY runs that loop until the guarded pointer becomes null.
    QTRY_VERIFY(!dialog);
}

void TestVlanRegistration::cancelChangesNothing_data()
{
    QTest::addColumn<bool>("byCloseButton");
    QTest::newRow("Cancel") << false;
    QTest::newRow("window closed") << true;
}

void TestVlanRegistration::cancelChangesNothing()
{
    QFETCH(bool, byCloseButton);
    BoxRecorder boxes;
    FakeRegistrationHost host;
    host.list = threeVlans();
    QPointer<CQVZVlanIdSetting> dialog = open(host);
    // One change of each kind, an added row, a renamed one and a deleted one, so that none of them
    // can slip through to the host.
    dialog->Form().settingAdd->click();
    type(dialog, 1, 2, QStringLiteral("renamed"));
    dialog->DeleteButton(2)->click();
    if (byCloseButton)
        dialog->close();
    else
        dialog->Form().settingCancel->click();
    QTRY_VERIFY(!dialog);
    QVERIFY(host.saves.isEmpty());
    QCOMPARE(rows(host.list), rows(threeVlans()));
    QCOMPARE(host.list.at(1).vlanName, QStringLiteral("audio"));
}

void TestVlanRegistration::fullTableRefusesAdd()
{
    BoxRecorder boxes;
    FakeRegistrationHost host;
    host.list << Vlan(1, 1, QStringLiteral("default"));
    // Together with the default entry this makes 32 entries, which is all the rows the table has.
    // Their IDs run from 102 to 132.
    for (int i = 2; i <= 32; ++i)
        host.list << Vlan(i, 100 + i, QStringLiteral("v%1").arg(i));
    QPointer<CQVZVlanIdSetting> dialog = open(host);
    QPushButton *add = dialog->Form().settingAdd;
    QCOMPARE(dialog->ShownRowCount(), 32);
    QVERIFY(!add->isEnabled());
    QVERIFY(add->styleSheet().contains(QStringLiteral("color: gray; background-color: lightgray;")));
    // Row 31 is the last one and holds number 32. With it gone there is room for one more entry
    // and Add comes back in its normal colours.
    dialog->DeleteButton(31)->click();
    QCOMPARE(dialog->ShownRowCount(), 31);
    QVERIFY(add->isEnabled());
    QVERIFY(add->styleSheet().contains(QStringLiteral("rgb(0, 0, 127)")));
    add->click();
    // The numbers 1 to 31 have no gap, so 32 is proposed again, and the table is full once more.
    QCOMPARE(cell(dialog, 31, 0), QStringLiteral("32"));
    QVERIFY(!add->isEnabled());
    delete dialog;
}

void TestVlanRegistration::defaultRowIsReadOnly()
{
    BoxRecorder boxes;
    FakeRegistrationHost host;
    // Two entries share VLAN ID 1 so that the test can tell what makes a row locked: the ID alone
    // is not enough, as the name counts too.
    host.list = {Vlan(1, 1, QStringLiteral("default")), Vlan(2, 1, QStringLiteral("other"))};
    QPointer<CQVZVlanIdSetting> dialog = open(host);
    QTableWidget *table = dialog->Form().tableWidget_VlanIdList;
    for (int column = 0; column < 4; ++column)
        QCOMPARE(table->item(0, column)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    QVERIFY(!dialog->DeleteButton(0));
    // Asking for a row past the table, whose last row is 31, gives null as well and does not fail.
    QVERIFY(!dialog->DeleteButton(32));
    // VLAN ID 1 under another name is an ordinary row.
    QVERIFY(table->item(1, 2)->flags() & Qt::ItemIsEditable);
    QVERIFY(dialog->DeleteButton(1));
    QCOMPARE(dialog->DeleteButton(1)->text(), QStringLiteral("削除"));
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("登録番号"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("VLAN名"));
    dialog->DeleteButton(1)->click();
    QCOMPARE(dialog->ShownRowCount(), 1);
    // Deleting another row must not unlock the default row.
    QCOMPARE(table->item(0, 0)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    delete dialog;
}

void TestVlanRegistration::okWaitsForNumbersAndIds()
{
    BoxRecorder boxes;
    FakeRegistrationHost host;
    host.list = threeVlans() << Vlan(4, 30, QStringLiteral("control"));
    QPointer<CQVZVlanIdSetting> dialog = open(host);
    QPushButton *ok = dialog->Form().settingOK;

    // An emptied ID disables OK; deleting that row enables it again.
    type(dialog, 2, 1, QString());
    QVERIFY(!ok->isEnabled());
    // Leaves 1 / 1, 2 / 10 and 4 / 30, so row 2 is now the control entry. The second deletion
    // below, again of row 2, removes that one.
    dialog->DeleteButton(2)->click();
    QVERIFY(ok->isEnabled());

    // A number emptied and carried through a deletion shows 0, which counts as empty.
    type(dialog, 1, 0, QString());
    QVERIFY(!ok->isEnabled());
    dialog->DeleteButton(2)->click();
    QCOMPARE(cell(dialog, 1, 0), QStringLiteral("0"));
    QVERIFY(!ok->isEnabled());
    type(dialog, 1, 0, QStringLiteral("7"));
    QVERIFY(ok->isEnabled());
    ok->click();
    QCOMPARE(host.saves.size(), 1);
    // Number 7 is the value typed over the 0, and ID 10 has come through both the deletion and the
    // emptied number unharmed.
    QCOMPARE(rows(host.saves.first()), (Rows{{1, 1}, {7, 10}}));
    QTRY_VERIFY(!dialog);
}

void TestVlanRegistration::entriesPastTheTableKept()
{
    BoxRecorder boxes;
    FakeRegistrationHost host;
    host.list << Vlan(1, 1, QStringLiteral("default"));
    for (int i = 2; i <= 40; ++i)
        host.list << Vlan(i, 200 + i, QStringLiteral("v%1").arg(i));
    QPointer<CQVZVlanIdSetting> dialog = open(host);
    // Of the 40 entries only the first 32 are shown. Numbers 33 to 40 stay outside the table, and
    // the dialog has to carry them through to the save.
    QCOMPARE(dialog->ShownRowCount(), 32);
    QCOMPARE(cell(dialog, 31, 1), QStringLiteral("232"));

    // The kept entries' numbers and IDs are taken.
    type(dialog, 1, 1, QStringLiteral("235"));
    // ID 235 belongs to number 35, which is not on show, yet it is refused as taken.
    QCOMPARE(boxes.Texts(), QStringList{kIdTaken});
    // This also frees ID 202, so the smallest ID from 101 up becomes 203. That matters for the
    // proposal below.
    type(dialog, 1, 1, QStringLiteral("3000"));
    dialog->DeleteButton(5)->click(); // number 6, ID 206
    dialog->Form().settingAdd->click();
    QCOMPARE(cell(dialog, 31, 0), QStringLiteral("6"));
    // The run 203, 204, 205 now ends at 206, the ID freed by the deletion, just as number 6 is the
    // first gap among the numbers.
    QCOMPARE(cell(dialog, 31, 1), QStringLiteral("206"));

    dialog->Form().settingOK->click();
    QCOMPARE(host.saves.size(), 1);
    const QList<vlanData_t> saved = host.saves.first();
    // One entry was deleted and one added, so the total is again 40, the eight that were not shown
    // included.
    QCOMPARE(saved.size(), 40);
    for (int i = 33; i <= 40; ++i) {
        const auto kept = std::find_if(saved.cbegin(), saved.cend(), [i](const vlanData_t &e) { return e.registNum == i; });
        QVERIFY2(kept != saved.cend(), qPrintable(QString::number(i)));
        QCOMPARE(kept->vlanId, 200 + i);
        QCOMPARE(kept->vlanName, QStringLiteral("v%1").arg(i));
    }
    QCOMPARE(saved.at(1).vlanId, 3000);
    // The new entry stood in the last table row, 31, but is saved at index 5: the list is written
    // in the order of the numbers.
    QCOMPARE(saved.at(5).vlanId, 206);
    QCOMPARE(saved.last().registNum, 40);
    QTRY_VERIFY(!dialog);
}

void TestVlanRegistration::showOnMainWindow()
{
    BoxRecorder boxes;
    FakeRegistrationHost host;
    host.list = threeVlans();
    // Declared after the host and so destroyed before it. If a check fails early, the window takes
    // its child dialog with it while the host still exists.
    QWidget mainWindow;
    QPointer<CQVZVlanIdSetting> dialog = CQVZVlanIdSetting::ShowOn(host, &mainWindow);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->parentWidget(), &mainWindow);
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    // The attribute makes closing delete the dialog, which the wait at the end of this test relies
    // on.
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    dialog->Form().settingCancel->click();
    QTRY_VERIFY(!dialog);
}

void TestVlanRegistration::looks()
{
    BoxRecorder boxes;
    FakeRegistrationHost host;
    host.list = threeVlans() << Vlan(4, 30, QStringLiteral("control"));
    QPointer<CQVZVlanIdSetting> dialog = open(host);
    dialog->Form().settingAdd->click();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("VLANの登録"));
    QCOMPARE(dialog->Form().label_Info->text(), QStringLiteral("Meshlookで使用するVLAN情報を登録します。"));
    QCOMPARE(dialog->size(), QSize(740, 510));
    dialog->show();
    // Waits until the window is really on the screen, so that the picture is taken from a dialog
    // that has been laid out and painted.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The picture is saved for viewing and not compared with another; the check fails only if it
    // cannot be written.
    QVERIFY(dialog->grab().save(Artefact(QStringLiteral("switchsettings_vlan_registration_dialog.png"))));
    delete dialog;
}

QTEST_MAIN(TestVlanRegistration)
#include "tst_switchsettings_vlanregistration.moc"
