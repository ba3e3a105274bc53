// The cell edit popup: what it shows, what OK and Cancel hand back, and that only
// its buttons end it.

#include "views/CTableWidgetItemChangeDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Builds one entry per flag and numbers the path by position, so a test can tell entries apart by
// path alone while the icon stays empty. Icons({true, false}) gives a selected "/icons/0.png" and
// an unselected "/icons/1.png".
QList<CIconItem> Icons(const QList<bool> &selected)
{
    QList<CIconItem> icons;
    for (int i = 0; i < selected.size(); ++i) {
        CIconItem icon(QIcon(), QStringLiteral("/icons/%1.png").arg(i));
        icon.setSelected(selected.at(i));
        icons.append(icon);
    }
    return icons;
}

// Runs the popup; `act` is called once its modal loop runs, and must end it.
bool Run(CTableWidgetItemChangeDialog &popup, QVariant &value,
         const std::function<void(CTableWidgetItemChangeDialog &)> &act)
{
    bool acted = false;
    // Queued before show(), because show() blocks until the popup ends. With popup as the context
    // object, the call is dropped if the popup is destroyed first.
    QTimer::singleShot(0, &popup, [&] {
        acted = true;
        act(popup);
    });
    const bool result = popup.show(value);
    // The popup ends through its own buttons only; a run the act could not end
    // would still be waiting here.
    return acted && result;
}

} // namespace

// The tests read the popup's widgets through form() before it is shown. Where the answer matters,
// they click through Run() and check both the returned bool and the QVariant. A slot ending in
// _data feeds the slot of the same name, so the two must agree on column names and types.
class TestViewsEditPopup : public QObject
{
    Q_OBJECT

private slots:
    void iconModeCurrentEntry_data()
    {
        QTest::addColumn<QList<bool>>("selected");
        QTest::addColumn<int>("current");
        QTest::newRow("none selected: the first") << QList<bool>{false, false, false} << 0;
        QTest::newRow("one selected") << QList<bool>{false, true, false} << 1;
        QTest::newRow("two selected: the later") << QList<bool>{true, false, true} << 2;
    }
    void iconModeCurrentEntry()
    {
        QFETCH(QList<bool>, selected);
        QFETCH(int, current);
        const QList<CIconItem> icons = Icons(selected);
        CTableWidgetItemChangeDialog popup(
            CTableWidgetItemChangeDialogItem(eEditType_Icon, QVariant::fromValue(icons), true), QStringLiteral("t"),
            nullptr);
        QCOMPARE(popup.form().comboBox->count(), icons.size());
        QCOMPARE(popup.form().comboBox->currentIndex(), current);
        QCOMPARE(popup.form().comboBox->itemData(1).toString(), QStringLiteral("/icons/1.png"));
        // isHidden() tells whether the widget itself is hidden. isVisible() would be false for
        // both widgets here, as the popup has not been shown yet.
        QVERIFY(popup.form().lineEdit->isHidden());
        QVERIFY(!popup.form().comboBox->isHidden());
        // The true given as the constructor's third argument brings this colour. With false, the
        // next test expects an empty style sheet.
        QVERIFY(popup.form().comboBox->styleSheet().contains(QStringLiteral("rgb(76, 76, 76)")));

        // OK without a change hands back the pre-selected entry, as stored.
        QVariant value;
        QVERIFY(Run(popup, value, [](CTableWidgetItemChangeDialog &p) { p.form().OK->click(); }));
        const CIconItem chosen = value.value<CIconItem>();
        QCOMPARE(chosen.getIconPath(), icons.at(current).getIconPath());
        // The flag comes back as stored: with none selected, entry 0 is returned still unselected,
        // although it was the current one.
        QCOMPARE(chosen.getSelected(), icons.at(current).getSelected());
    }

    // Starts on the selected entry 0 and moves to entry 1 before OK, so a popup that handed back
    // its initial entry would fail. The name is the last part of the path: "/icons/1.png" gives
    // "1.png".
    void iconModeHandsBackTheChoice()
    {
        CTableWidgetItemChangeDialog popup(
            CTableWidgetItemChangeDialogItem(eEditType_Icon, QVariant::fromValue(Icons({true, false})), false),
            QStringLiteral("t"), nullptr);
        QVERIFY(popup.form().comboBox->styleSheet().isEmpty());
        QVariant value;
        QVERIFY(Run(popup, value, [](CTableWidgetItemChangeDialog &p) {
            p.form().comboBox->setCurrentIndex(1);
            p.form().OK->click();
        }));
        QCOMPARE(value.value<CIconItem>().getIconName(), QStringLiteral("1.png"));
    }

    void textMode_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed"); // null: left as it is
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("OK unchanged") << "rack 3" << QString() << true << QVariant(QStringLiteral("rack 3"));
        // The literal "" becomes an empty but non-null string, so textMode() does clear the edit.
        // QString() in the row above is null and skips the typing.
        QTest::newRow("OK on an emptied edit") << "rack 3" << "" << true << QVariant(QString(""));
        QTest::newRow("OK keeps blanks") << "" << "  a b  " << true << QVariant(QStringLiteral("  a b  "));
        // The 42 is the number textMode() puts in before the run. No text could equal it, so it
        // shows that Cancel wrote nothing.
        QTest::newRow("Cancel leaves the value") << "rack 3" << "other" << false << QVariant(42);
    }
    void textMode()
    {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QVariant, expected);
        CTableWidgetItemChangeDialog popup(CTableWidgetItemChangeDialogItem(eEditType_Text, initial, false),
                                           QStringLiteral("コメントの変更-[A (B)]"), nullptr);
        QCOMPARE(popup.windowTitle(), QStringLiteral("コメントの変更-[A (B)]"));
        QCOMPARE(popup.form().lineEdit->text(), initial);
        QVERIFY(popup.form().comboBox->isHidden());
        QVERIFY(popup.form().lineEdit->styleSheet().isEmpty());
        QVariant value(42);
        const bool result = Run(popup, value, [&](CTableWidgetItemChangeDialog &p) {
            if (!typed.isNull())
                p.form().lineEdit->setText(typed);
            (ok ? p.form().OK : p.form().Cancel)->click();
        });
        QCOMPARE(result, ok);
        QCOMPARE(popup.getResult(), ok);
        QCOMPARE(value, expected);
        // Cancel accepts the dialog too: only show()'s answer tells them apart.
        QCOMPARE(popup.result(), int(QDialog::Accepted));
    }

    // Sends three keys that commonly end a dialog and notes after each whether the popup is still
    // visible. Three names in the list mean that none closed it.
    void keysAtThePopupLeaveItOpen()
    {
        CTableWidgetItemChangeDialog popup(CTableWidgetItemChangeDialogItem(eEditType_Text, QStringLiteral("x"), true),
                                           QStringLiteral("t"), nullptr);
        QVERIFY(popup.form().lineEdit->styleSheet().contains(QStringLiteral("rgb(76, 76, 76)")));
        QStringList stillOpen;
        QVariant value;
        QVERIFY(Run(popup, value, [&](CTableWidgetItemChangeDialog &p) {
            for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
                QTest::keyClick(&p, key);
                // The edit gets the key as well, since a line edit passes such keys on to its
                // parent, which is a second way to reach the dialog.
                QTest::keyClick(p.form().lineEdit, key);
                if (p.isVisible())
                    stillOpen.append(QKeySequence(key).toString());
            }
            // The loop is still running after the keys, so without this click show() would not
            // return.
            p.form().OK->click();
        }));
        QCOMPARE(stillOpen.size(), 3);
    }

    void titleBarWithoutButtons()
    {
        CTableWidgetItemChangeDialog popup(CTableWidgetItemChangeDialogItem(), QStringLiteral("t"), nullptr);
        const Qt::WindowFlags flags = popup.windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        // This hint turns off the default title bar buttons, which lets the title stay while close
        // and help are absent.
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        QVERIFY(!(flags & Qt::FramelessWindowHint));
        QCOMPARE(popup.windowModality(), Qt::ApplicationModal);
    }
};

QTEST_MAIN(TestViewsEditPopup)
#include "tst_views_editpopup.moc"
