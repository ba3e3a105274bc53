// The small tool dialogs: the snapshot confirmation, the legal notice and its
// markup, and the factory LED panel.

#include "support/EnglishTexts.h"
#include "support/FakeNetworkController.h"
#include "support/SilentSwitch.h"

#include "tools/BaseSettingDialog.h"
#include "tools/CFactoryTest.h"
#include "tools/LegalDialog.h"
#include "tools/SnapshotSaveDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A switch that keeps the LED request waiting while the test holds it.
class CSilentLedFacade : public FakeNetworkController
{
public:
    // The held path's own return value, different from the 0x50000002 of the unheld one. When the
    // panel's LastResult() equals it, the result came back through the wait.
    static constexpr quint32 kReply = 0x50000010;

    // The base call runs before the wait, so the pattern is already on record in the fake even if
    // the panel is destroyed while the request is held. What Hold() returns then picks which of
    // the two results goes back.
    quint32 SetJXQ4610FactoryLED(eFactTest_LedPattern pattern, const unsigned char *mac) override
    {
        FakeNetworkController::SetJXQ4610FactoryLED(pattern, mac);
        return silence.Hold() ? kReply : 0x50000002;
    }
    CSwitchSilence silence;
};

// The name fills the %1 of the file name: "legal" gives tst_tools_dialogs_legal.png, in
// MESHLOOK_BIN_DIR when that variable is set and in the temporary directory otherwise.
QString ArtefactPath(const QString &name)
{
    return qEnvironmentVariable("MESHLOOK_BIN_DIR", QDir::tempPath()) + QStringLiteral("/tst_tools_dialogs_%1.png").arg(name);
}

} // namespace

class TestToolDialogs : public QObject
{
    Q_OBJECT

private slots:
    // ---- Snapshot save ----
    void snapshotResults_data()
    {
        QTest::addColumn<QString>("action");
        // An int column, because QDialog::exec() returns an int and the DialogCode values are
        // converted to match.
        QTest::addColumn<int>("result");
        QTest::newRow("OK accepts") << "ok" << int(QDialog::Accepted);
        QTest::newRow("Cancel rejects") << "cancel" << int(QDialog::Rejected);
        QTest::newRow("closing rejects") << "close" << int(QDialog::Rejected);
    }
    void snapshotResults()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        SnapshotSaveDialog dialog;
        // exec() blocks in its own event loop, so the action has to be queued beforehand. The zero
        // timer fires once that loop runs, and with the dialog as its context it cannot fire after
        // the dialog is gone.
        QTimer::singleShot(0, &dialog, [&] {
            auto *buttons = dialog.findChild<QDialogButtonBox *>();
            if (action == QLatin1String("ok"))
                buttons->button(QDialogButtonBox::Ok)->click();
            else if (action == QLatin1String("cancel"))
                buttons->button(QDialogButtonBox::Cancel)->click();
            else
                dialog.close();
        });
        QCOMPARE(dialog.exec(), result);
        QCOMPARE(dialog.GetUpdateConnectState(), false);
    }

    void snapshotForm()
    {
        SnapshotSaveDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("スナップショット保存"));
        QCOMPARE(dialog.size(), QSize(420, 130));
        QVERIFY(dialog.isModal());
        // The comparison stops at the opening bracket of the second line; what stands inside the
        // brackets is left unchecked.
        QVERIFY(dialog.findChild<QLabel *>()->text().startsWith(
            QStringLiteral("各機器の接続状態をスナップショットとして保存します。\n(")));
        dialog.show();
        // save() returns false when the picture cannot be written, so a missing or read-only
        // output directory fails the test too.
        QVERIFY(dialog.grab().save(ArtefactPath(QStringLiteral("snapshot"))));
    }

    // ---- Legal notice ----
    void legalMarkup_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("display");
        const QString separator(80, QLatin1Char('-'));
        // The text is cut at line feeds and a final line feed leaves an empty last piece. That
        // piece is indented by three blanks like body text and gets a line feed, hence the "   \n"
        // after the heading.
        QTest::newRow("heading at the margin") << QByteArray("##* GNU LESSER GENERAL PUBLIC LICENSE\n")
                                               << "GNU LESSER GENERAL PUBLIC LICENSE\n   \n";
        QTest::newRow("separator drops the rest of its line") << QByteArray("##-- anything\n") << separator + "\n   \n";
        // Three line feeds make four pieces: "a", an empty one, "b" and the empty one at the end,
        // each indented by three blanks.
        QTest::newRow("body and empty lines indented") << QByteArray("a\n\nb\n") << "   a\n   \n   b\n   \n";
        // The blank after the star is part of the heading marker. Without it the line is kept
        // whole, marker included.
        QTest::newRow("marker without blank is body") << QByteArray("##*x\n") << "   ##*x\n   \n";
        // With no line feed at the end there is one piece, so no indented empty line follows, yet
        // the output still ends in a line feed.
        QTest::newRow("no final line feed") << QByteArray("last") << "   last\n";
        QTest::newRow("UTF-8 decoded") << QByteArray("##* 著作権\n") << QStringLiteral("著作権\n   \n");
    }
    void legalMarkup()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, display);
        QCOMPARE(LegalDialog::FormatLicense(text), display);
    }

    // The pointer starts as a value that is neither null nor inside the text, so both outcomes
    // prove that the function wrote to it. A hit returns 0 with the position; a miss returns
    // 0x10000001 and sets the pointer to null.
    void klibStrnchr()
    {
        const char text[] = "abc\ndef";
        const char *position = reinterpret_cast<const char *>(1);
        // The line feed sits at index 3 and is found although the third argument is 2, so a caller
        // must not take that argument for a plain count of characters searched.
        QCOMPARE(LegalDialog::klib_strnchr(text, '\n', 2, &position), 0);
        QCOMPARE(position, text + 3);
        QCOMPARE(LegalDialog::klib_strnchr(text, 'z', 256, &position), 0x10000001);
        QVERIFY(!position);
    }

    // The notice names what this build links, and nothing it does not.
    void legalNotice()
    {
        LegalDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Legal"));
        QCOMPARE(dialog.minimumSize(), QSize(500, 600));
        QVERIFY(dialog.plainTextEdit->isReadOnly());
        const QString shown = dialog.plainTextEdit->toPlainText();
        QVERIFY(shown.startsWith(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE\n")));
        // The names stay plain char pointers because QVERIFY2 takes one as its message, so a
        // failure tells which name is absent.
        for (const char *name : {"Qt toolkit, version 5.15", "GNU Lesser General Public License version 3",
                                 "libpcap, version 1.10", "Avahi client library", "D-Bus library",
                                 "Academic Free License", "GNU LESSER GENERAL PUBLIC LICENSE"})
            QVERIFY2(shown.contains(QLatin1String(name)), name);
        QVERIFY(!shown.contains(QStringLiteral("libpcap-1.9.0")));
        // The markers steer the formatting and must be consumed by it; one left in the shown text
        // means a line of the notice was not recognised.
        QVERIFY(!shown.contains(QStringLiteral("##")));
        // The line feeds on both sides make sure that the 80 hyphens fill a line of their own.
        QVERIFY(shown.contains(QLatin1Char('\n') + QString(80, QLatin1Char('-')) + QLatin1Char('\n')));
        QCOMPARE(dialog.buttonBox->standardButtons(), QDialogButtonBox::Ok);
        dialog.show();
        QVERIFY(dialog.grab().save(ArtefactPath(QStringLiteral("legal"))));
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        // The dialog is shown without exec(), and a fresh QDialog has the result 0, which is
        // Rejected. Accepted can therefore come only from the click.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // ---- Factory LED panel ----
    void factoryPatterns_data()
    {
        // The rows hold object names of the buttons, which findChild() looks up. A button renamed
        // in the form yields a null pointer here.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("pattern");
        QTest::newRow("normal") << "FactTestLEDNormal" << 0;
        QTest::newRow("green") << "FactTestLEDGreen" << 1;
        QTest::newRow("amber") << "FactTestLEDAmber" << 2;
        QTest::newRow("mixed") << "FactTestLEDMIX" << 3;
        QTest::newRow("off") << "FactTestLEDOFF" << 4;
    }
    void factoryPatterns()
    {
        QFETCH(QString, button);
        QFETCH(int, pattern);
        FakeNetworkController facade;
        CFactoryTest panel(QByteArray(), &facade);
        const QByteArray target = QByteArray::fromHex("00a0de010203");
        // The fake is given a device under the same six bytes that the panel gets as its target,
        // before the click sends anything.
        facade.SetDevice(target, FakeNetworkController::Device());
        panel.SetTargetMacAddr(reinterpret_cast<const unsigned char *>(target.constData()));
        QCOMPARE(panel.GetTargetMacAddr(), target);
        panel.findChild<QPushButton *>(button)->click();
        // Retried because the request may still be on its way when click() returns. The recorded
        // address shows that the panel passed on its target, and the count below that one click
        // made one request.
        QTRY_COMPARE(facade.macsOf(QStringLiteral("SetJXQ4610FactoryLED")), QList<QByteArray>{target});
        QCOMPARE(facade.userCount(QStringLiteral("SetJXQ4610FactoryLED")), 1);
        QCOMPARE(facade.written(QStringLiteral("SetJXQ4610FactoryLED")), QVariant(pattern));
        QCOMPARE(panel.LastResult(), 0u);
    }

    // Events posted to the panel's thread while the switch keeps the LED request
    // waiting are answered; the switch's result is kept once it arrives, or dropped
    // with the panel closed before it.
    void factoryPanelAnswersWhileTheSwitchIsSilent_data()
    {
        QTest::addColumn<bool>("closedFirst");
        QTest::newRow("the answer arrives to the open panel") << false;
        QTest::newRow("the panel is closed before the answer") << true;
    }
    void factoryPanelAnswersWhileTheSwitchIsSilent()
    {
        QFETCH(bool, closedFirst);
        constexpr int kAnswersWanted = 20;
        CSilentLedFacade facade;
        const QByteArray target = QByteArray::fromHex("00a0de010203");
        facade.SetDevice(target, FakeNetworkController::Device());
        // Held by pointer so that the test can destroy the panel in the middle of a request. The
        // facade is declared earlier and so outlives it.
        std::unique_ptr<CFactoryTest> panel(new CFactoryTest(QByteArray(), &facade));
        panel->SetTargetMacAddr(reinterpret_cast<const unsigned char *>(target.constData()));
        CSwitchSilence &silence = facade.silence;
        // The last argument is true for the open panel, the case in which this test does not call
        // Answer() itself.
        CSilenceProber prober(silence, kAnswersWanted, !closedFirst);

        panel->findChild<QPushButton *>(QStringLiteral("FactTestLEDAmber"))->click();
        if (closedFirst) {
            // Waits for twenty answered events, or for a request that has been made and no longer
            // waits; the second half spares the full timeout when the hold has already ended.
            QTRY_VERIFY_WITH_TIMEOUT(prober.Answered() >= kAnswersWanted
                                         || (silence.Asked() == 1 && !silence.Waiting()),
                                     2 * CSwitchSilence::kHangMs);
            // The order is the point of this case: the panel goes first and the switch answers
            // second, so the result arrives with nobody left to take it.
            panel.reset();
            silence.Answer();
        }
        QTRY_VERIFY_WITH_TIMEOUT(silence.Asked() == 1 && !silence.Waiting(), 2 * CSwitchSilence::kHangMs);
        prober.Stop();
        // Delivers what is still queued for this thread, so that a late result meant for the
        // closed panel would do its harm here, inside the test, and not after it.
        QCoreApplication::sendPostedEvents();

        QVERIFY2(prober.Answered() >= kAnswersWanted,
                 qPrintable(QStringLiteral("the panel answered %1 events while the switch was silent")
                                .arg(prober.Answered())));
        QCOMPARE(facade.written(QStringLiteral("SetJXQ4610FactoryLED")), QVariant(2));
        // In the other case the pointer is null after reset(), so the result can be read only
        // while the panel still exists.
        if (!closedFirst)
            QTRY_COMPARE(panel->LastResult(), CSilentLedFacade::kReply);
    }

    // Without a facade the panel must still open. Both fields begin with the failure text and keep
    // it until a setter supplies a value; the six address bytes come out as lower-case pairs
    // joined by colons.
    void factoryTexts()
    {
        CFactoryTest panel(QByteArray(), nullptr);
        auto *mac = panel.findChild<QLineEdit *>(QStringLiteral("systemMacAddr"));
        auto *serial = panel.findChild<QLineEdit *>(QStringLiteral("serialNo"));
        QCOMPARE(mac->text(), QStringLiteral("取得失敗"));
        QCOMPARE(serial->text(), QStringLiteral("取得失敗"));
        panel.SetSystemMacAddr(QByteArray::fromHex("00a0de0a0b0c"));
        panel.SetSerialNo(QStringLiteral("S123"));
        QCOMPARE(mac->text(), QStringLiteral("00:a0:de:0a:0b:0c"));
        QCOMPARE(serial->text(), QStringLiteral("S123"));
        QCOMPARE(panel.GetSystemMacAddr(), QByteArray::fromHex("00a0de0a0b0c"));
        QCOMPARE(CFactoryTest::getString(FACTORYTEST_STRING_DEVICE_SETTING), QStringLiteral("機器設定"));
        QCOMPARE(CFactoryTest::getString(FACTORYTEST_STRING_FACTORY_TEST), QStringLiteral("工場検査"));
        // An index of 7 has no text and must give an empty string. The comparison does not tell a
        // null QString from an empty one.
        QCOMPARE(CFactoryTest::getString(EFactoryTestStringIndex(7)), QString());
        // No facade: the buttons do nothing.
        panel.findChild<QPushButton *>(QStringLiteral("FactTestLEDGreen"))->click();
        QCOMPARE(panel.LastResult(), 0u);
        panel.show();
        QVERIFY(panel.grab().save(ArtefactPath(QStringLiteral("factory"))));
    }

    // ---- English ----
    void englishTexts_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::newRow("snapshot save") << "snapshot" << QStringLiteral("Save snapshot");
        QTest::newRow("basic settings") << "settings" << QStringLiteral("Basic settings");
        QTest::newRow("factory inspection") << "factory" << QStringLiteral("Factory inspection");
    }
    // With the English file loaded each dialog says everything in English.
    void englishTexts()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        // The translator is installed before the dialog is built, so that texts fetched in its
        // constructor are already translated.
        const std::unique_ptr<QTranslator> english = EnglishTexts::Install();
        QVERIFY(english);
        std::unique_ptr<QWidget> shown;
        if (dialog == QLatin1String("snapshot"))
            shown.reset(new SnapshotSaveDialog);
        else if (dialog == QLatin1String("settings"))
            shown.reset(new BaseSettingDialog(3, 3, true, true, 10, 10, 60, 10, 3, 3, 5, false, 0));
        else
            shown.reset(new CFactoryTest(QByteArray(), nullptr));
        QCOMPARE(shown->windowTitle(), title);
        const QStringList left = EnglishTexts::JapaneseLeft(shown.get());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
        // The dialog is destroyed before the translator is removed, because removal sends a
        // language change to the widgets that still exist.
        shown.reset();
        QCoreApplication::removeTranslator(english.get());
    }
};

QTEST_MAIN(TestToolDialogs)
#include "tst_tools_dialogs.moc"
