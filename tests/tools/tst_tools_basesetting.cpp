// The monitoring settings dialog: values in and out (out-of-range and broken input
// never leave it), the validity mask and OK, the check boxes, the focus-out defaults,
// cancel, the paper choice and the adapter for the window's settings record.

#include "support/EnglishTexts.h"
#include "tools/BaseSettingDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A record with the stored keys' names, as the window keeps them.
struct StSettings {
    // These initial values double as the dialog's own defaults: focusOutPutsTheDefaultBack_data()
    // lists the same numbers, and the expected lists below repeat them for the fields a row leaves
    // alone. Changing one here means changing those rows too.
    int MoniTimeIntSlave = 3;
    int MoniNumTimeLossDetectSlave = 3;
    // Works as a pair with the interval below it: when polling is switched off in the dialog, the
    // interval comes back as 0. The bandwidth pair follows the same rule.
    bool MoniTimeIntFuncStatusCB = true;
    int MoniTimeIntFuncStatus = 10;
    bool MoniTimeIntBandwidthusageCB = true;
    int MoniTimeIntBandwidthusage = 3;
    int MoniTimeIntTermInfo = 1800;
    int MoniTimeIntExecution = 10;
    int MoniTimeWaitResponse = 1;
    int MoniNumDownDetect = 3;
    int MoniTimeStopPoe = 5;
    bool CompTargetDevice = true;
    // The index in the paper combo box: 0 is A4, 1 is A6.
    int WholeMapPrintSize = 0;
};

// The thirteen getters in the constructor's order, bools as 0 and 1.
QList<int> Getters(const BaseSettingDialog &d)
{
    // Lists are compared by position, so this order must match Flat() and each expected list in
    // the rows. Both check boxes come before the two intervals they govern: positions 2 and 3 are
    // the ticks, 4 and 5 the intervals, counting from 0.
    return {d.GetMonitoringTimeIntervalSlave(),
            d.GetMonitoringNumTimesUntilDetectLossSlave(),
            int(d.GetCheckFuncStatus()),
            int(d.GetCheckBandwidthUsage()),
            d.GetMonitoringTimeIntervalFuncStatus(),
            d.GetMonitoringTimeIntervalBandwidthUsage(),
            d.GetMonitoringTimeIntervalTerminalInfo(),
            d.GetMonitoringTimeIntervalExecution(),
            d.GetMonitoringTimeWaitResponce(),
            d.GetMonitoringNumDownDetect(),
            d.GetMonitoringTimeStopPoe(),
            int(d.GetCheckDevice()),
            d.GetWholeMapPrintSize()};
}

QList<int> Flat(const StSettings &s)
{
    // Not the order of the members in StSettings: the bandwidth tick moves ahead of the function
    // status interval to line up with Getters().
    return {s.MoniTimeIntSlave,     s.MoniNumTimeLossDetectSlave, int(s.MoniTimeIntFuncStatusCB),
            int(s.MoniTimeIntBandwidthusageCB), s.MoniTimeIntFuncStatus, s.MoniTimeIntBandwidthusage,
            s.MoniTimeIntTermInfo,  s.MoniTimeIntExecution,       s.MoniTimeWaitResponse,
            s.MoniNumDownDetect,    s.MoniTimeStopPoe,            int(s.CompTargetDevice),
            s.WholeMapPrintSize};
}

// Applies "objectName=value" edits: line edits take the text, check boxes 0 or 1,
// the combo box an index.
void Apply(BaseSettingDialog &dialog, const QStringList &edits)
{
    // Edits run in the order given, which matters where a tick enables a field before text goes
    // into it. A name that matches no control fails the test, so a misspelt edit cannot pass
    // unnoticed.
    for (const QString &edit : edits) {
        const QString name = edit.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first equals sign, so "lineEditNumLossSlave=" sets an empty
        // text.
        const QString value = edit.section(QLatin1Char('='), 1);
        if (auto *line = dialog.findChild<QLineEdit *>(name))
            line->setText(value);
        else if (auto *check = dialog.findChild<QCheckBox *>(name))
            check->setChecked(value == QLatin1String("1"));
        else if (auto *combo = dialog.findChild<QComboBox *>(name))
            combo->setCurrentIndex(value.toInt());
        else
            QFAIL(qPrintable(QStringLiteral("no control ") + name));
    }
}

} // namespace

// Lets StSettings travel through the data columns and QFETCH. It stands outside the unnamed
// namespace because the macro specialises a Qt template and has to be used at global scope.
Q_DECLARE_METATYPE(StSettings)

class TestToolsBaseSetting : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs valuesInAndOut() once for each row that the slot of the same name with _data
    // adds.
    void valuesInAndOut_data();
    void valuesInAndOut();
    void focusOutPutsTheDefaultBack_data();
    void focusOutPutsTheDefaultBack();
    void pollingOffShowsTheDefaultDisabled();
    void cancelKeepsTheConstructorValues();
    void adapterRoundTrip();
    void screenshot();
    void namesClearOfTheirFields_data();
    void namesClearOfTheirFields();
};

void TestToolsBaseSetting::valuesInAndOut_data()
{
    QTest::addColumn<StSettings>("in");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<bool>("accepted");
    // A refused dialog keeps the values it was given, so rows with accepted = false leave this
    // list empty as well.
    QTest::addColumn<QList<int>>("out"); // empty: the values in

    const StSettings defaults;
    // Polling off with a stored interval of 0, which would be out of range if polling were on. The
    // form shows 10 in that field, yet an unchanged OK must give back 0 and not the 10.
    StSettings odd;
    odd.MoniTimeIntSlave = 7;
    odd.MoniTimeIntFuncStatusCB = false;
    odd.MoniTimeIntFuncStatus = 0;
    odd.WholeMapPrintSize = 1;

    QTest::newRow("unchanged") << defaults << QStringList() << true << QList<int>();
    QTest::newRow("unchanged, polling off, A6") << odd << QStringList() << true << QList<int>();
    // The limits themselves are allowed. In the expected list the ticks stay 1 and the paper 0, as
    // those controls are not touched.
    QTest::newRow("every field at its maximum")
        << defaults
        << QStringList{"lineEditTimeIntervalSlave=10",     "lineEditNumLossSlave=10",
                       "lineEditFuncStatus=300",           "lineEditBandwidthUsage=300",
                       "lineEditTimeIntervalTermlInfo=86400", "lineEditTimeIntervalExecution=1800",
                       "lineEditTimeWaitResponce=60",      "lineEditNumDownDetect=100",
                       "lineEditTimeStopPoe=60"}
        << true << QList<int>{10, 10, 1, 1, 300, 300, 86400, 1800, 60, 100, 60, 1, 0};
    QTest::newRow("every field at its minimum")
        << defaults
        << QStringList{"lineEditTimeIntervalSlave=2",      "lineEditNumLossSlave=2",
                       "lineEditFuncStatus=3",             "lineEditBandwidthUsage=3",
                       "lineEditTimeIntervalTermlInfo=10", "lineEditTimeIntervalExecution=1",
                       "lineEditTimeWaitResponce=1",       "lineEditNumDownDetect=1",
                       "lineEditTimeStopPoe=1",            "checkBoxDevice=0"}
        << true << QList<int>{2, 2, 1, 1, 3, 3, 10, 1, 1, 1, 1, 0, 0};
    // One below the lowest value accepted above, 2. The next rows step just past other limits: 11
    // over 10, 86401 over 86400, 9 under 10, 0 under 1 and 61 over 60.
    QTest::newRow("agent interval below its minimum") << defaults << QStringList{"lineEditTimeIntervalSlave=1"}
                                                      << false << QList<int>();
    QTest::newRow("loss count above its maximum") << defaults << QStringList{"lineEditNumLossSlave=11"} << false
                                                  << QList<int>();
    QTest::newRow("terminal interval above its maximum")
        << defaults << QStringList{"lineEditTimeIntervalTermlInfo=86401"} << false << QList<int>();
    QTest::newRow("terminal interval below its minimum") << defaults
                                                         << QStringList{"lineEditTimeIntervalTermlInfo=9"} << false
                                                         << QList<int>();
    QTest::newRow("PoE pause of 0") << defaults << QStringList{"lineEditTimeStopPoe=0"} << false << QList<int>();
    QTest::newRow("reply wait of 61") << defaults << QStringList{"lineEditTimeWaitResponce=61"} << false
                                      << QList<int>();
    QTest::newRow("down count negative") << defaults << QStringList{"lineEditNumDownDetect=-5"} << false
                                         << QList<int>();
    QTest::newRow("letters") << defaults << QStringList{"lineEditTimeIntervalExecution=ten"} << false
                             << QList<int>();
    QTest::newRow("empty field") << defaults << QStringList{"lineEditNumLossSlave="} << false << QList<int>();
    // The same text, 2, is used in the next row with the box unticked; only there is OK allowed.
    QTest::newRow("function status interval out of range while on")
        << defaults << QStringList{"lineEditFuncStatus=2"} << false << QList<int>();
    // Unticking takes the field out of the check, so the invalid 2 no longer blocks OK. Positions
    // 2 and 4 of the result become 0, while the bandwidth pair stays at 1 and 3.
    QTest::newRow("unticked with an invalid interval gives 0")
        << defaults << QStringList{"lineEditFuncStatus=2", "checkBoxFuncStatus=0"} << true
        << QList<int>{3, 3, 0, 1, 0, 3, 1800, 10, 1, 3, 5, 1, 0};
    QTest::newRow("bandwidth unticked gives 0") << defaults << QStringList{"checkBoxBandwidthUsage=0"} << true
                                                << QList<int>{3, 3, 1, 0, 10, 0, 1800, 10, 1, 3, 5, 1, 0};
    // The tick comes first because the field is disabled until then. The 7 and the final 1 come
    // from the record and show that untouched values survive.
    QTest::newRow("polling ticked again with a typed interval")
        << odd << QStringList{"checkBoxFuncStatus=1", "lineEditFuncStatus=25"} << true
        << QList<int>{7, 3, 1, 1, 25, 3, 1800, 10, 1, 3, 5, 1, 1};
    // The stored interval is 0, but the 10 on display is what the user accepts by ticking the box,
    // so 10 is what comes out.
    QTest::newRow("polling ticked again keeps the shown default") << odd << QStringList{"checkBoxFuncStatus=1"}
                                                                  << true
                                                                  << QList<int>{7, 3, 1, 1, 10, 3, 1800, 10, 1, 3, 5,
                                                                                1, 1};
    QTest::newRow("paper A6") << defaults << QStringList{"comboBoxWholeMapPrintSize=1"} << true
                              << QList<int>{3, 3, 1, 1, 10, 3, 1800, 10, 1, 3, 5, 1, 1};
    // 5 has no entry in the combo box. The getters still give 5 until OK is pressed; accepting
    // then reads the form, where A4 is selected, and gives 0.
    StSettings paper5;
    paper5.WholeMapPrintSize = 5;
    QTest::newRow("paper 5 is shown as A4 and comes back as 0")
        << paper5 << QStringList() << true << QList<int>{3, 3, 1, 1, 10, 3, 1800, 10, 1, 3, 5, 1, 0};
    // Held values are not clamped on the way in: 99 and -1 can be read back unchanged, and they
    // keep OK off until both fields are corrected.
    StSettings broken;
    broken.MoniTimeIntSlave = 99;
    broken.MoniTimeStopPoe = -1;
    QTest::newRow("out-of-range values in keep OK off") << broken << QStringList() << false << QList<int>();
    QTest::newRow("out-of-range values in, corrected")
        << broken << QStringList{"lineEditTimeIntervalSlave=4", "lineEditTimeStopPoe=6"} << true
        << QList<int>{4, 3, 1, 1, 10, 3, 1800, 10, 1, 3, 6, 1, 0};
}

void TestToolsBaseSetting::valuesInAndOut()
{
    QFETCH(StSettings, in);
    QFETCH(QStringList, edits);
    QFETCH(bool, accepted);
    QFETCH(QList<int>, out);
    BaseSettingDialog dialog(nullptr, in);
    // The getters answer from the values held by the dialog, even before it is shown and for a
    // record that is out of range.
    QCOMPARE(Getters(dialog), Flat(in));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Edits change only the form; the held values stay as they were until accept() succeeds.
    Apply(dialog, edits);
    QCOMPARE(dialog.Form().pushButtonOK->isEnabled(), accepted);
    // The mask and the button must agree in each row, so that neither can be changed without the
    // other.
    QCOMPARE(dialog.ValidityMask() == BaseSettingDialog::kAllValid, accepted);
    // Straight to accept(), as Return would: it must hold as the button does.
    dialog.accept();
    QCOMPARE(dialog.isVisible(), !accepted);
    // A refused accept() leaves the result at its starting value, which is Rejected, although the
    // dialog is still open.
    QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(Getters(dialog), out.isEmpty() ? Flat(in) : out);
}

void TestToolsBaseSetting::focusOutPutsTheDefaultBack_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("defaultText");

    // Each default equals the initial value of the matching member in StSettings.
    QTest::newRow("agent interval") << "lineEditTimeIntervalSlave" << "3";
    QTest::newRow("loss count") << "lineEditNumLossSlave" << "3";
    QTest::newRow("function status") << "lineEditFuncStatus" << "10";
    QTest::newRow("bandwidth") << "lineEditBandwidthUsage" << "3";
    QTest::newRow("terminal information") << "lineEditTimeIntervalTermlInfo" << "1800";
    QTest::newRow("keep-alive interval") << "lineEditTimeIntervalExecution" << "10";
    QTest::newRow("reply wait") << "lineEditTimeWaitResponce" << "1";
    QTest::newRow("down count") << "lineEditNumDownDetect" << "3";
    QTest::newRow("PoE pause") << "lineEditTimeStopPoe" << "5";
}

void TestToolsBaseSetting::focusOutPutsTheDefaultBack()
{
    QFETCH(QString, field);
    QFETCH(QString, defaultText);
    // Each number lies within its range and differs from the default, so finding the default in
    // the field later cannot be mistaken for the old value coming back.
    StSettings in;
    in.MoniTimeIntSlave = 8;
    in.MoniNumTimeLossDetectSlave = 9;
    in.MoniTimeIntFuncStatus = 200;
    in.MoniTimeIntBandwidthusage = 250;
    in.MoniTimeIntTermInfo = 600;
    in.MoniTimeIntExecution = 30;
    in.MoniTimeWaitResponse = 5;
    in.MoniNumDownDetect = 7;
    in.MoniTimeStopPoe = 9;
    BaseSettingDialog dialog(nullptr, in);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A widget gets the keyboard focus only in the active window; without this the waits for
    // hasFocus() could run out.
    QApplication::setActiveWindow(&dialog);
    auto *edit = dialog.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->clear();
    // An empty field blocks OK at once, while the cursor is still in it. The default comes back
    // only when the focus leaves.
    QVERIFY(!dialog.Form().pushButtonOK->isEnabled());
    // Any other control that takes focus would serve; moving there gives the field its focus-out
    // event.
    dialog.Form().checkBoxDevice->setFocus();
    QTRY_COMPARE(edit->text(), defaultText);
    QVERIFY(dialog.Form().pushButtonOK->isEnabled());

    // A text that is there but invalid stays as it is.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Above the highest limit of all nine fields, 86400, so one text is invalid for every row.
    edit->setText(QStringLiteral("999999"));
    dialog.Form().checkBoxDevice->setFocus();
    // The text is expected not to change, so the test waits for the focus to leave; comparing
    // earlier would prove nothing.
    QTRY_VERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("999999"));
    QVERIFY(!dialog.Form().pushButtonOK->isEnabled());
}

void TestToolsBaseSetting::pollingOffShowsTheDefaultDisabled()
{
    StSettings in;
    in.MoniTimeIntFuncStatusCB = false;
    // 0 is what the dialog itself gives for polling that is switched off.
    in.MoniTimeIntFuncStatus = 0;
    in.MoniTimeIntBandwidthusageCB = false;
    in.MoniTimeIntBandwidthusage = 0;
    BaseSettingDialog dialog(nullptr, in);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const Ui_BaseSettingDialog &ui = dialog.Form();
    // The default is shown in place of the stored 0, so that ticking the box starts from a valid
    // interval.
    QCOMPARE(ui.lineEditFuncStatus->text(), QStringLiteral("10"));
    QCOMPARE(ui.lineEditBandwidthUsage->text(), QStringLiteral("3"));
    QVERIFY(!ui.lineEditFuncStatus->isEnabled());
    QVERIFY(!ui.lineEditBandwidthUsage->isEnabled());
    // Disabled fields do not count against OK.
    QVERIFY(ui.pushButtonOK->isEnabled());
    ui.checkBoxFuncStatus->setChecked(true);
    QVERIFY(ui.lineEditFuncStatus->isEnabled());
    // With the box ticked the range applies again: 1 is below the minimum of 3 and turns OK off,
    // 12 turns it back on.
    ui.lineEditFuncStatus->setText(QStringLiteral("1"));
    QVERIFY(!ui.pushButtonOK->isEnabled());
    ui.lineEditFuncStatus->setText(QStringLiteral("12"));
    QVERIFY(ui.pushButtonOK->isEnabled());
}

void TestToolsBaseSetting::cancelKeepsTheConstructorValues()
{
    StSettings in;
    in.MoniTimeIntExecution = 42;
    BaseSettingDialog dialog(nullptr, in);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // All three edits are valid, so it is Cancel and not the range check that keeps them out.
    Apply(dialog, {"lineEditTimeIntervalExecution=5", "checkBoxDevice=0", "comboBoxWholeMapPrintSize=1"});
    QTest::mouseClick(dialog.Form().pushButtonCancel, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(Getters(dialog), Flat(in));
    // Shown again, the form shows the held values, not the abandoned edits.
    dialog.show();
    QCOMPARE(dialog.Form().lineEditTimeIntervalExecution->text(), QStringLiteral("42"));
    QVERIFY(dialog.Form().checkBoxDevice->isChecked());
}

void TestToolsBaseSetting::adapterRoundTrip()
{
    StSettings in;
    in.MoniTimeIntSlave = 5;
    in.MoniTimeWaitResponse = 9;
    in.CompTargetDevice = false;
    in.WholeMapPrintSize = 1;
    // Built from the defaults, so the values compared below can only have come through
    // SetValues().
    BaseSettingDialog dialog(nullptr, StSettings());
    dialog.SetValues(in);
    const StSettings out = dialog.Values();
    // Values() gives back the whole record without the dialog having been shown or accepted.
    QCOMPARE(Flat(out), Flat(in));
    dialog.show();
    // Showing the dialog fills the form from the values set after construction.
    QCOMPARE(dialog.Form().lineEditTimeWaitResponce->text(), QStringLiteral("9"));
    QCOMPARE(dialog.Form().comboBoxWholeMapPrintSize->currentText(), QStringLiteral("A6"));
    dialog.Form().lineEditTimeWaitResponce->setText(QStringLiteral("11"));
    QTest::mouseClick(dialog.Form().pushButtonOK, Qt::LeftButton);
    // The edit reaches the record only through OK: the reply wait becomes 11, and the agent
    // interval keeps the 5 set before.
    const StSettings accepted = dialog.Values();
    QCOMPARE(accepted.MoniTimeWaitResponse, 11);
    QCOMPARE(accepted.MoniTimeIntSlave, 5);
}

void TestToolsBaseSetting::screenshot()
{
    StSettings in;
    // One polling is off, so the picture shows a disabled field next to enabled ones.
    in.MoniTimeIntBandwidthusageCB = false;
    in.MoniTimeIntBandwidthusage = 0;
    BaseSettingDialog dialog(nullptr, in);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(480, 500));
    QVERIFY(dialog.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/tst_tools_basesetting.png")));
}

void TestToolsBaseSetting::namesClearOfTheirFields_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Japanese") << false;
    QTest::newRow("English") << true;
}

// Each name is whole and stands apart from the field it names, in either language.
void TestToolsBaseSetting::namesClearOfTheirFields()
{
    QFETCH(bool, english);
    // Declared before the dialog, so the translation outlives it: locals are destroyed in reverse
    // order.
    std::unique_ptr<QTranslator> translation;
    if (english) {
        translation = EnglishTexts::Install();
        QVERIFY(translation);
    }
    BaseSettingDialog dialog(nullptr, StSettings());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    int named = 0;
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        // The buddy ties a name to its field; labels without one name no field and are passed
        // over.
        const QWidget *field = label->buddy();
        if (!field)
            continue;
        ++named;
        const QString text = label->text();
        // The text must fit the label's own width, or its end would be cut off.
        QVERIFY2(label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width(), qPrintable(text));
        // Measures to the end of the text and not of the label, which may be wider. Both ends are
        // mapped to the dialog so that they can be compared whatever their parents are. With a
        // label at 20 and a text 100 wide, the name ends at 120 and the field may start at 128 or
        // later.
        const int nameEnd = label->mapTo(&dialog, QPoint(label->fontMetrics().horizontalAdvance(text), 0)).x();
        const int fieldStart = field->mapTo(&dialog, QPoint(0, 0)).x();
        // A gap a reader sees: the field's own frame sits at its edge.
        QVERIFY2(nameEnd + 8 <= fieldStart, qPrintable(QStringLiteral("%1: %2 to %3").arg(text).arg(nameEnd).arg(fieldStart)));
    }
    // Guards the loop itself: if buddies were lost, labels would be skipped and the checks above
    // would pass without looking at them. A new named field needs this count raised.
    QCOMPARE(named, 8);
    // The language goes into the name, so these pictures do not overwrite each other or the one
    // from screenshot().
    QVERIFY(dialog.grab().save(QCoreApplication::applicationDirPath()
                               + QStringLiteral("/tst_tools_basesetting_%1.png").arg(english ? "en" : "ja")));
}

// Supplies main() with the QApplication that the widgets need and runs the slots. The include
// after it brings in the moc code for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(TestToolsBaseSetting)
#include "tst_tools_basesetting.moc"
