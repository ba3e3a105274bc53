// The web-access URL dialog over the real registry: the choice shown for a stored or
// missing URL, what OK stores (as typed, at most 200 characters, no control
// characters), cancel, the title and the dialog's end.

#include "tools/CQVZAccessBrowseSetting.h"

#include "catalog/CModelLabelInfo.h"
#include "registry/RegistryFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>

using namespace RegistryTest;

// Drives the URL dialog against a registry built anew for each test row, so nothing stored by one
// row reaches the next. A dialog test puts a URL into the registry where it needs one, opens the
// dialog through Open(), works its controls and, where storing matters, reads the result back
// through Stored() rather than from the dialog. The dialog deletes itself when it ends but is
// given a raw registry pointer, so the tests wait for their QPointer to go null before cleanup()
// drops the registry. The sanitise rows call the text filter directly, without a dialog.
class TestToolsAccessUrl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sanitise_data();
    void sanitise();
    void opensWithTheStoredChoice_data();
    void opensWithTheStoredChoice();
    void okStores_data();
    void okStores();
    void cancelStoresNothing();
    void radioButtonsExcludeEachOther();
    void texts();
    void screenshot_data();
    void screenshot();

private:
    QString Stored();
    CQVZAccessBrowseSetting *Open();

    // Owns the registry that Open() lends to the dialog; filled by init() and emptied by cleanup()
    // around every row.
    std::unique_ptr<Fixture> m_f;
    // The one device whose label entry the tests write and read; texts() expects it in the title
    // in lower case with colons.
    const QByteArray m_mac = QByteArray::fromHex("00A0DE1B2C3D");
};

void TestToolsAccessUrl::initTestCase()
{
    PrepareDataFolder();
}

void TestToolsAccessUrl::init()
{
    // A URL left over from one row of okStores would decide which button the next row's dialog
    // opens with.
    m_f = LabelFileFixture();
    // The URL lives in the device's label entry.
    m_f->registry->ChangeModelName(m_mac, QString());
}

void TestToolsAccessUrl::cleanup()
{
    // The dialog must be gone by now, as it was given a bare pointer to this registry.
    m_f.reset();
}

QString TestToolsAccessUrl::Stored()
{
    // Asks the registry, so it shows what was really stored. An empty string means that the
    // default URL applies.
    CModelLabelInfo label;
    m_f->registry->GetModelLabelInfo(m_mac, label);
    return label.GetAccessBrowseURL();
}

CQVZAccessBrowseSetting *TestToolsAccessUrl::Open()
{
    // No parent and no owner: ending the dialog deletes it, so callers keep it in a QPointer and
    // let it end before they return.
    auto *dialog = new CQVZAccessBrowseSetting(nullptr, m_f->registry.get(), m_mac, QStringLiteral("192.168.0.20"));
    dialog->show();
    return dialog;
}

void TestToolsAccessUrl::sanitise_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // The placeholder passes through as plain text; the filter does not put an address in its
    // place.
    QTest::newRow("as typed") << "https://<IP_ADDR>:8443/x?a=1" << "https://<IP_ADDR>:8443/x?a=1";
    QTest::newRow("no placeholder") << "http://intranet/" << "http://intranet/";
    QTest::newRow("blanks kept") << " http://a/ b " << " http://a/ b ";
    QTest::newRow("line breaks out") << "http://a/\r\nX-Injected: 1" << "http://a/X-Injected: 1";
    // NUL and U+0085 are added as single characters. With them the tab, U+0001 and U+007F go too,
    // which leaves h, t, t, p and the "://".
    QTest::newRow("tab, NUL, DEL, C1 out") << QStringLiteral("h\tt\x01t") + QChar(0) + QStringLiteral("p\x7f") +
                                                  QChar(0x85) + QStringLiteral("://")
                                           << "http://";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("200 characters kept") << QString(200, QLatin1Char('u')) << QString(200, QLatin1Char('u'));
    QTest::newRow("201 cut to 200") << QString(201, QLatin1Char('u')) << QString(200, QLatin1Char('u'));
    // Stripping comes before cutting: 205 characters lose 5 line feeds and the 200 left all fit.
    // Cut first, only 195 would remain.
    QTest::newRow("control characters do not count")
        << QString(5, QLatin1Char('\n')) + QString(200, QLatin1Char('u')) << QString(200, QLatin1Char('u'));
    // The emoji takes two UTF-16 units, so the text is 201 long. A plain cut at 200 would keep
    // half of the pair; the expected result drops both halves and ends at 199.
    QTest::newRow("a character beyond the basic plane is not halved")
        << QString(199, QLatin1Char('u')) + QString::fromUtf8("😀") << QString(199, QLatin1Char('u'));
}

void TestToolsAccessUrl::sanitise()
{
    QFETCH(QString, typed);
    QTEST(QvzSanitiseAccessUrl(typed), "stored");
}

void TestToolsAccessUrl::opensWithTheStoredChoice_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("any");
    QTest::addColumn<QString>("field");

    // With nothing stored the field still shows the default URL, though it is disabled.
    QTest::newRow("none stored") << "" << false << "http://<IP_ADDR>/";
    QTest::newRow("stored") << "https://<IP_ADDR>:8443/" << true << "https://<IP_ADDR>:8443/";
}

void TestToolsAccessUrl::opensWithTheStoredChoice()
{
    QFETCH(QString, stored);
    QFETCH(bool, any);
    m_f->registry->ChangeAccessBrowseUrl(m_mac, stored);
    QPointer<CQVZAccessBrowseSetting> dialog = Open();
    QCOMPARE(dialog->Form().radioButton_AnyURL->isChecked(), any);
    QCOMPARE(dialog->Form().radioButton_Default->isChecked(), !any);
    QCOMPARE(dialog->Form().lineEdit_AnyURL->isEnabled(), any);
    QTEST(dialog->Form().lineEdit_AnyURL->text(), "field");
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    dialog->close();
    // The deletion is seen only after events have run, so the test waits with the event loop going
    // instead of checking at once.
    QTRY_VERIFY(dialog.isNull());
}

void TestToolsAccessUrl::okStores_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("chooseAny");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("any URL") << "" << true << "http://<IP_ADDR>:8080/" << "http://<IP_ADDR>:8080/";
    // An empty entry stands for the default, so choosing the default erases the URL stored before.
    QTest::newRow("default over a stored URL") << "http://x/" << false << "" << "";
    // The chosen button decides: text in the field is not stored while the default is selected.
    QTest::newRow("default with other text in the field") << "" << false << "http://other/" << "";
    QTest::newRow("any with an empty field falls back to the default") << "http://x/" << true << "" << "";
    QTest::newRow("pasted line break taken out") << "" << true << "http://a/\nb" << "http://a/b";
    QTest::newRow("unchanged") << "http://x/" << true << "http://x/" << "http://x/";
}

void TestToolsAccessUrl::okStores()
{
    QFETCH(QString, before);
    QFETCH(bool, chooseAny);
    QFETCH(QString, typed);
    m_f->registry->ChangeAccessBrowseUrl(m_mac, before);
    QPointer<CQVZAccessBrowseSetting> dialog = Open();
    // The click goes near the left edge because a radio button takes clicks only on its circle and
    // text; the centre of a wide one can miss both.
    if (chooseAny)
        QTest::mouseClick(dialog->Form().radioButton_AnyURL, Qt::LeftButton, {}, QPoint(5, 10));
    else
        QTest::mouseClick(dialog->Form().radioButton_Default, Qt::LeftButton, {}, QPoint(5, 10));
    QCOMPARE(dialog->Form().radioButton_AnyURL->isChecked(), chooseAny);
    QCOMPARE(dialog->Form().lineEdit_AnyURL->isEnabled(), chooseAny);
    // setText, as a paste would: past the field's own limit of typing.
    const bool wasEnabled = dialog->Form().lineEdit_AnyURL->isEnabled();
    // Enabled just for the edit and then put back, so OK meets the state the radio button left,
    // also in the rows that fill the field under the default choice.
    dialog->Form().lineEdit_AnyURL->setEnabled(true);
    dialog->Form().lineEdit_AnyURL->setText(typed);
    dialog->Form().lineEdit_AnyURL->setEnabled(wasEnabled);
    QTest::mouseClick(dialog->Form().settingOK, Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QTEST(Stored(), "stored");
}

void TestToolsAccessUrl::cancelStoresNothing()
{
    m_f->registry->ChangeAccessBrowseUrl(m_mac, QStringLiteral("http://x/"));
    QPointer<CQVZAccessBrowseSetting> dialog = Open();
    // A URL is stored, so the dialog opened with the free choice active and OK would have saved
    // this text.
    dialog->Form().lineEdit_AnyURL->setText(QStringLiteral("http://changed/"));
    QTest::mouseClick(dialog->Form().settingCancel, Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(Stored(), QStringLiteral("http://x/"));
}

void TestToolsAccessUrl::radioButtonsExcludeEachOther()
{
    QPointer<CQVZAccessBrowseSetting> dialog = Open();
    const Ui_AccessBrowseSettingDialog &ui = dialog->Form();
    // Several rounds, so that each button is also clicked after it has been switched off by the
    // other.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(ui.radioButton_AnyURL, Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(ui.radioButton_AnyURL->isChecked() && !ui.radioButton_Default->isChecked());
        QVERIFY(ui.lineEdit_AnyURL->isEnabled());
        QTest::mouseClick(ui.radioButton_Default, Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(!ui.radioButton_AnyURL->isChecked() && ui.radioButton_Default->isChecked());
        QVERIFY(!ui.lineEdit_AnyURL->isEnabled());
    }
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
}

void TestToolsAccessUrl::texts()
{
    QPointer<CQVZAccessBrowseSetting> dialog = Open();
    // No translator is installed in this test, so the Japanese source texts are expected.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("アクセス先URLの設定 - [00:a0:de:1b:2c:3d]"));
    QCOMPARE(dialog->objectName(), QStringLiteral("AccessBrowseSettingDialog"));
    QCOMPARE(dialog->size(), QSize(670, 200));
    QCOMPARE(dialog->Form().radioButton_Default->text(), QStringLiteral("デフォルトのURL (http://<IP_ADDR>/)"));
    QCOMPARE(dialog->Form().radioButton_AnyURL->text(), QStringLiteral("任意のURL"));
    QCOMPARE(dialog->Form().lineEdit_AnyURL->maxLength(), 200);
    QVERIFY(dialog->Form().label->text().contains(QStringLiteral("<IP_ADDR>")));
    // 9 is a number without a text; the answer is an empty string.
    QCOMPARE(CQVZAccessBrowseSetting::getDispString(BROWSESETTING_STRING_E(9)), QString());
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
}

void TestToolsAccessUrl::screenshot_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("japanese") << false;
    QTest::newRow("english") << true;
}

// As the user sees it in either language: every text whole, the buttons inside the
// dialog and apart from the note above them.
void TestToolsAccessUrl::screenshot()
{
    QFETCH(bool, english);
    QTranslator translator;
    if (english) {
        const QString qm = qEnvironmentVariable("MESHLOOK_BIN_DIR") + QStringLiteral("/Meshlook_en.qm");
        QVERIFY2(translator.load(qm), qPrintable(qm));
        // Installed before Open(), so the dialog's texts are already translated when it is built.
        QCoreApplication::installTranslator(&translator);
    }
    m_f->registry->ChangeAccessBrowseUrl(m_mac, QStringLiteral("https://<IP_ADDR>:8443/"));
    QPointer<CQVZAccessBrowseSetting> dialog = Open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    const Ui_AccessBrowseSettingDialog &ui = dialog->Form();
    for (QPushButton *button : {ui.settingOK, ui.settingCancel}) {
        QVERIFY2(dialog->rect().contains(button->geometry()), qPrintable(button->text()));
        QVERIFY2(!button->geometry().intersects(ui.label->geometry()), qPrintable(button->text()));
        // Keeps 8 pixels free beside the text: a button 80 wide may hold a text of at most 72.
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width() - 8,
                 qPrintable(button->text()));
    }
    QVERIFY(!ui.settingOK->geometry().intersects(ui.settingCancel->geometry()));
    // The row's tag is part of the name, so the two languages leave two pictures. A picture that
    // cannot be written fails the test.
    QVERIFY(dialog->grab().save(QCoreApplication::applicationDirPath()
                                + QStringLiteral("/tst_tools_accessurl_%1.png").arg(QTest::currentDataTag())));
    // In the Japanese row nothing was installed, and the call then just returns false.
    QCoreApplication::removeTranslator(&translator);
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(TestToolsAccessUrl)
#include "tst_tools_accessurl.moc"
