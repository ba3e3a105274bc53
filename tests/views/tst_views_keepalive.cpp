// The keep-alive rules without a window: how failures add up to "down", which
// address texts are pinged and how, the state badge and the two cells of the
// connected-device list.

#include "views/KeepAliveCells.h"
#include "views/KeepAliveRules.h"
#include "views/PingRunner.h"

#include "resources/MeshlookResources.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Lets the enum travel in a QVariant, which addColumn and QFETCH in the badge test rely on. It has
// to stand at global scope, ahead of those uses.
Q_DECLARE_METATYPE(EPingResultState)

class TestViewsKeepAlive : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, before the first test.
    void initTestCase() { InitMeshlookResources(); }
    void downCounter_data();
    void downCounter();
    void newLimitStartsTheCountAgain();
    void pingAddress_data();
    void pingAddress();
    void pingArguments_data();
    void pingArguments();
    void badge_data();
    void badge();
    void badgeNeedsALabel();
    void confirmExistCell_data();
    void confirmExistCell();
    void poePauseCell_data();
    void poePauseCell();
};

// Each character of "pings" is one call of Judge(), and the digit at the same position in
// "results" is its answer, so both strings need the same length.
void TestViewsKeepAlive::downCounter_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("pings");   // r a reply, f a failure
    QTest::addColumn<QString>("results"); // per ping: 0 nothing, 2 reply, 3 down

    QTest::newRow("three failures in a row declare down") << 3 << "fff" << "003";
    QTest::newRow("a reply between failures starts the count again") << 3 << "ffrf" << "0020";
    // The longest run of failures here is two, one short of the limit, because each reply sets the
    // count back to zero.
    QTest::newRow("occasional loss never declares down") << 3 << "frffrffrf" << "020020020";
    // The third failure reports down and clears the count, so the fourth counts as one and the
    // sixth reports down again.
    QTest::newRow("after down the count starts from zero") << 3 << "ffffff" << "003003";
    QTest::newRow("every reply is reported to the caller") << 2 << "rrf" << "220";
    QTest::newRow("a limit of one declares down at once") << 1 << "ff" << "33";
    QTest::newRow("a limit below one acts as one") << 0 << "f" << "3";
}

void TestViewsKeepAlive::downCounter()
{
    QFETCH(int, limit);
    QFETCH(QString, pings);
    QFETCH(QString, results);
    // One counter serves the whole string, since the count has to carry over from ping to ping.
    CQvzDownCounter counter(limit);
    QString seen;
    for (const QChar ping : pings)
        seen.append(QString::number(counter.Judge(ping == QLatin1Char('r'))));
    QCOMPARE(seen, results);
}

// SetLimit() answers whether the limit changed. Setting 3 again keeps the two failures already
// counted, while going to 4 drops them. Failures() has to be read for this: the next Judge(false)
// would report nothing either way, as the third of four or as the first.
void TestViewsKeepAlive::newLimitStartsTheCountAgain()
{
    CQvzDownCounter counter(3);
    counter.Judge(false);
    counter.Judge(false);
    QVERIFY(!counter.SetLimit(3));
    QCOMPARE(counter.Failures(), qint64(2));
    QVERIFY(counter.SetLimit(4));
    QCOMPARE(counter.Failures(), qint64(0));
    QCOMPARE(counter.Judge(false), CQvzDownCounter::NothingToReport);
}

// Accepted texts have four decimal parts of one to three digits, each at most 255, with blanks
// allowed only around the whole.
void TestViewsKeepAlive::pingAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised"); // empty: refused

    QTest::newRow("plain") << "192.168.1.20" << "192.168.1.20";
    QTest::newRow("blanks around") << " 10.0.0.1\n" << "10.0.0.1";
    // Read as octal, 010 would mean 8 and 099 would not be a number at all. The normalised text
    // drops the zeros, so a later reader cannot take them that way.
    QTest::newRow("leading zeros are decimal, never octal") << "010.001.000.099" << "10.1.0.99";
    QTest::newRow("loopback") << "127.0.0.1" << "127.0.0.1";
    QTest::newRow("empty") << "" << "";
    // Well formed, yet refused, unlike the loopback address above.
    QTest::newRow("no device") << "0.0.0.0" << "";
    QTest::newRow("octet above 255") << "192.168.1.256" << "";
    QTest::newRow("three parts") << "192.168.1" << "";
    QTest::newRow("five parts") << "1.2.3.4.5" << "";
    QTest::newRow("empty part") << "1..3.4" << "";
    QTest::newRow("sign") << "1.2.3.-4" << "";
    // A text starting with a dash would be read by ping as an option instead of a destination.
    QTest::newRow("option") << "-f" << "";
    QTest::newRow("option glued to an address") << "1.2.3.4 -f" << "";
    QTest::newRow("shell text") << "1.2.3.4;reboot" << "";
    QTest::newRow("host name") << "localhost" << "";
    QTest::newRow("IPv6") << "::1" << "";
    QTest::newRow("hexadecimal") << "0x7f.0.0.1" << "";
    // The value would be 1, but four digits are one too many. Three digits with leading zeros,
    // such as 010, still pass.
    QTest::newRow("too many digits") << "0001.2.3.4" << "";
}

void TestViewsKeepAlive::pingAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    // The marker shows that a refused text leaves the output alone, so a caller keeps what it had
    // there.
    QString out = QStringLiteral("untouched");
    const bool ok = QvzNormalisePingAddress(text, &out);
    QCOMPARE(ok, !normalised.isEmpty());
    QCOMPARE(out, ok ? normalised : QStringLiteral("untouched"));
}

// The wait goes in as milliseconds and comes out as text in seconds: 1000 gives "1" without a
// fraction, 150 gives "0.150", and 0 is raised to one millisecond.
void TestViewsKeepAlive::pingArguments_data()
{
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("wait");

    QTest::newRow("whole seconds") << 1000 << "1";
    QTest::newRow("three seconds") << 3000 << "3";
    QTest::newRow("a scaled wait keeps its fraction") << 150 << "0.150";
    QTest::newRow("never zero, which would wait for ever") << 0 << "0.001";
}

void TestViewsKeepAlive::pingArguments()
{
    QFETCH(int, waitMs);
    QFETCH(QString, wait);
    // The lists are compared element by element, so the order counts too: one echo request, the
    // wait, then the address last.
    QCOMPARE(CQvzPingProcessRunner::Arguments(QStringLiteral("10.0.0.1"), waitMs),
             (QStringList{"-c", "1", "-W", wait, "10.0.0.1"}));
}

void TestViewsKeepAlive::badge_data()
{
    QTest::addColumn<EPingResultState>("state");
    QTest::addColumn<QColor>("row");
    QTest::addColumn<QColor>("background"); // the corner, outside the rounded box
    QTest::addColumn<QColor>("box");        // inside the box, away from the text
    QTest::addColumn<QColor>("text");       // invalid: no text drawn

    // Has to equal the window colour that badge() passes to the drawing call, or the rows without
    // a row colour fail.
    const QColor window(10, 20, 30);
    const QColor red(244, 20, 0);
    // A box colour equal to the background means that no box is drawn. An invalid row colour falls
    // back to the window colour.
    QTest::newRow("not watched, plain row: only the window colour") << PING_RESULT_NONE << QColor() << window
                                                                  << window << QColor();
    QTest::newRow("not watched, coloured row: only the row colour") << PING_RESULT_NONE << red << red << red
                                                                    << QColor();
    QTest::newRow("checking") << PING_RESULT_CHECKING << QColor() << window << QColor(Qt::white)
                              << QColor(Qt::black);
    QTest::newRow("up") << PING_RESULT_UP << red << red << QColor(0x7b, 0xdf, 0x2e) << QColor(Qt::white);
    QTest::newRow("down") << PING_RESULT_DOWN << QColor() << window << QColor(0xf8, 0x31, 0x31)
                          << QColor(Qt::white);
}

void TestViewsKeepAlive::badge()
{
    QFETCH(EPingResultState, state);
    QFETCH(QColor, row);
    QFETCH(QColor, background);
    QFETCH(QColor, box);
    QFETCH(QColor, text);
    QLabel label;
    QCOMPARE(QvzDrawConfirmExistBadge(state, &label, row, QColor(10, 20, 30)), 0);
    const QImage image = label.pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(image.size(), QSize(90, 30));
    QCOMPARE(image.pixelColor(0, 0), background);
    // Half way down and three pixels in from the left: past the edge of the box, but still left of
    // the text.
    QCOMPARE(image.pixelColor(3, 15), box);
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only exact matches count, so smoothed glyph edges are ignored and one pure pixel of
            // the text colour is enough. An invalid colour counts nothing, which fits the false
            // expected below.
            if (text.isValid() && image.pixelColor(x, y) == text)
                ++textPixels;
        }
    }
    QCOMPARE(textPixels > 0, text.isValid());
}

// Without a label the call returns -1, against 0 after drawing.
void TestViewsKeepAlive::badgeNeedsALabel()
{
    QCOMPARE(QvzDrawConfirmExistBadge(PING_RESULT_UP, nullptr, QColor(), QColor()), -1);
}

void TestViewsKeepAlive::confirmExistCell_data()
{
    QTest::addColumn<bool>("hasRecord");
    QTest::addColumn<bool>("watching");

    QTest::newRow("no record") << false << false;
    QTest::newRow("not watched") << true << false;
    QTest::newRow("watched") << true << true;
}

void TestViewsKeepAlive::confirmExistCell()
{
    QFETCH(bool, hasRecord);
    QFETCH(bool, watching);
    const QByteArray mac = QByteArray::fromHex("02aabbcc0011");
    const CModelPoeInfo poe(4, watching, watching ? PING_RESULT_UP : PING_RESULT_NONE,
                            AUTO_PAUSE_POE_UNCHECKED_ENABLED, PAUSE_POE_SUPPLIED);
    // A null record stands for a device with nothing stored. The cell is still built, with its box
    // unticked but enabled.
    const StConfirmExistCell cell = QvzBuildConfirmExistCell(mac, hasRecord ? &poe : nullptr, QPalette());
    // Deleting the container deletes its child widgets, so the pointers in cell are good only
    // while owner lives.
    std::unique_ptr<QWidget> owner(cell.container);
    // The widgets can also be found by object name, so renaming one breaks such lookups.
    QCOMPARE(cell.container->findChild<QCheckBox *>(QStringLiteral("ConfirmExistCheckbox")), cell.checkBox);
    QCOMPARE(cell.container->findChild<QLabel *>(QStringLiteral("ConfirmExistStateLabel")), cell.badge);
    // The six address bytes become twelve lowercase hex digits without separators, which ties the
    // box to its device.
    QCOMPARE(cell.checkBox->accessibleName(), QStringLiteral("02aabbcc0011"));
    QCOMPARE(cell.checkBox->isChecked(), watching);
    QVERIFY(cell.checkBox->isEnabled());
    QVERIFY(cell.checkBox->text().isEmpty());
    QCOMPARE(cell.badge->size(), QSize(90, 30));
}

// The enum values are stored as int, so these columns need no metatype declaration. poePauseCell()
// casts them back.
void TestViewsKeepAlive::poePauseCell_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<int>("pause");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("enabled");

    // The check state alone decides both flags of the box: this one disables it, though the record
    // built in poePauseCell() is being watched.
    QTest::newRow("keep-alive off") << int(AUTO_PAUSE_POE_UNCHECKED_DISABLED) << 0 << false << false;
    QTest::newRow("available") << int(AUTO_PAUSE_POE_UNCHECKED_ENABLED) << 0 << false << true;
    QTest::newRow("armed") << int(AUTO_PAUSE_POE_CHECKED_ENABLED) << 0 << true << true;
    QTest::newRow("armed and paused") << int(AUTO_PAUSE_POE_CHECKED_ENABLED) << 1 << true << true;
}

void TestViewsKeepAlive::poePauseCell()
{
    QFETCH(int, check);
    QFETCH(int, pause);
    QFETCH(bool, ticked);
    QFETCH(bool, enabled);
    const QByteArray mac = QByteArray::fromHex("02aabbcc0022");
    const CModelPoeInfo poe(7, true, PING_RESULT_UP, static_cast<EAutoPausePoeCheckState>(check),
                            static_cast<EPausePoeState>(pause));
    const StPoePauseCell cell = QvzBuildPoePauseCell(mac, &poe, QPalette());
    std::unique_ptr<QWidget> owner(cell.container);
    QCOMPARE(cell.container->findChild<QCheckBox *>(QStringLiteral("AutoExecCheckbox")), cell.checkBox);
    QCOMPARE(cell.container->findChild<QPushButton *>(QStringLiteral("PoeStopbutton")), cell.button);
    QCOMPARE(cell.container->findChild<QLabel *>(QStringLiteral("PoeStoppedLabel")), cell.stopped);
    // The casts give the three widget types a common pointer type, which the braced list needs.
    for (QWidget *named : {static_cast<QWidget *>(cell.checkBox), static_cast<QWidget *>(cell.button),
                           static_cast<QWidget *>(cell.stopped)})
        QCOMPARE(named->accessibleName(), QStringLiteral("02aabbcc0022"));
    QCOMPARE(cell.checkBox->isChecked(), ticked);
    QCOMPARE(cell.checkBox->isEnabled(), enabled);
    // While paused the label replaces the button.
    QCOMPARE(cell.button->isVisibleTo(cell.container), pause == 0);
    // isVisibleTo() answers as if the container were shown. It never is in this test, so
    // isVisible() would be false for the label and the button alike.
    QCOMPARE(cell.stopped->isVisibleTo(cell.container), pause == 1);
    QCOMPARE(cell.button->size(), QSize(80, 20));
}

QTEST_MAIN(TestViewsKeepAlive)
#include "tst_views_keepalive.moc"
