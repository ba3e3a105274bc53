// The Dante panel's rules without a window: the data, pull-up and utilisation
// texts, the free flows, the interface pictures, and the flow bar as computed and as
// painted (grabbed pixel by pixel).

#include "views/DantePanelRules.h"
#include "views/QPaintLabel.h"

#include "resources/MeshlookResources.h"

#include <QPixmap>
#include <QtTest>

namespace {

// Stands for a value the device did not report, in the columns that take it. The row in
// freeFlows_data that adds 1 to it to get past 32 bits relies on it being the largest quint32.
constexpr quint32 kNone = kQvzDanteNoReport;
// Magenta is none of the colours MiddleRow looks for in a painted bar, so a pixel that still has
// it was left unpainted.
const QColor kPanel(255, 0, 255);

// A picture path by its file name only ("" for an empty path).
QString Base(const QString &path)
{
    // Section -1 is the text after the last slash, or the whole string if there is none, so the
    // tables need not repeat the folder of each picture.
    return path.section(QLatin1Char('/'), -1);
}

// The middle row of a grabbed bar as runs: "k" black outline, "g" green, "y" yellow,
// "." not painted (the panel's colour), "?" anything else; "k1 g108 k1".
QString MiddleRow(const QImage &image)
{
    // For a bar 10 high this is row 5, clear of the outline's top and bottom lines. For an image
    // one pixel high it is row 0, which lets barPainted pass single rows through the same
    // function.
    const int y = image.height() / 2;
    QString runs;
    QChar last;
    int count = 0;
    // Writes the run that has just ended, with a space before it unless it is the first. For
    // example, 108 green pixels after a black one turn "k1" into "k1 g108".
    const auto flush = [&] {
        // The count is still 0 when the first pixel starts its run, since the null QChar in last
        // differs from every kind. Without this test the text would open with an empty run.
        if (count)
            runs += (runs.isEmpty() ? QString() : QStringLiteral(" ")) + last + QString::number(count);
    };
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        QChar kind = QLatin1Char('?');
        if (c == kPanel)
            kind = QLatin1Char('.');
        else if (c.rgb() == qRgb(0, 0, 0))
            kind = QLatin1Char('k');
        else if (c.rgb() == qRgb(64, 212, 92))
            kind = QLatin1Char('g');
        else if (c.rgb() == qRgb(251, 215, 16))
            kind = QLatin1Char('y');
        // The finished run must be written before last and count are overwritten, because flush
        // reads both.
        if (kind != last) {
            flush();
            last = kind;
            count = 0;
        }
        ++count;
    }
    // A run is written only when the next one starts, so the run that reaches the right edge has
    // to be written here.
    flush();
    return runs;
}

} // namespace

// Qt Test runs each test slot once per row of the table its _data slot fills. A row's values go in
// by column order and must have the column's type, hence the u suffixes on the numbers. A new
// column therefore needs a value in each row and a QFETCH of the same name and type.
class TestViewsDantePanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, so the resources are set up by the time
    // everyPictureLoads opens the pictures.
    void initTestCase() { InitMeshlookResources(); }
    void dataText_data();
    void dataText();
    void pullUpDown_data();
    void pullUpDown();
    void utilization_data();
    void utilization();
    void freeFlows_data();
    void freeFlows();
    void interfaces_data();
    void interfaces();
    void everyPictureLoads();
    void barParts_data();
    void barParts();
    void barPainted_data();
    void barPainted();
    void barOwnForm();
};

void TestViewsDantePanel::dataText_data()
{
    QTest::addColumn<quint32>("frequency");
    QTest::addColumn<quint32>("bitDepth");
    QTest::addColumn<quint32>("latency");
    QTest::addColumn<QString>("text");
    QTest::newRow("48000 Hz") << 48000u << 24u << 1000u << "48kHz  24bit  1000us";
    // 44100 / 1000 is 44.1, shown as 44: the rate is cut to whole kHz.
    QTest::newRow("44100 Hz drops the remainder") << 44100u << 16u << 250u << "44kHz  16bit  250us";
    QTest::newRow("96000 Hz") << 96000u << 32u << 5000u << "96kHz  32bit  5000us";
    QTest::newRow("no sample rate") << kNone << 24u << 1000u << "----  24bit  1000us";
    // Zero means different things by column: a latency of 0 gives dashes, while a bit depth of 0
    // is printed as it is. The dashes for a missing latency are also followed by two spaces, which
    // the comparison includes.
    QTest::newRow("latency 0 is unreported, bit depth 0 is a value") << 48000u << 0u << 0u << "48kHz  0bit  ----  ";
    QTest::newRow("nothing reported") << kNone << kNone << 0u << "----  ----  ----  ";
}

void TestViewsDantePanel::dataText()
{
    QFETCH(quint32, frequency);
    QFETCH(quint32, bitDepth);
    QFETCH(quint32, latency);
    QFETCH(QString, text);
    QCOMPARE(QvzDanteDataText(frequency, bitDepth, latency), text);
}

void TestViewsDantePanel::pullUpDown_data()
{
    QTest::addColumn<quint32>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("not reported") << kNone << "----";
    QTest::newRow("0") << 0u << "NONE";
    QTest::newRow("1") << 1u << "+4.1667%";
    QTest::newRow("2") << 2u << "+0.1%";
    QTest::newRow("3") << 3u << "-0.1%";
    QTest::newRow("4") << 4u << "-4.0%";
    QTest::newRow("5, past the list") << 5u << "----";
    // As a signed number this status would be below 5 and pass a check of the upper end alone, so
    // the row covers the other way out of the list.
    QTest::newRow("-2") << 0xFFFFFFFEu << "----";
}

void TestViewsDantePanel::pullUpDown()
{
    QFETCH(quint32, status);
    QFETCH(QString, text);
    QCOMPARE(QvzDantePullUpDownText(status), text);
}

void TestViewsDantePanel::utilization_data()
{
    QTest::addColumn<quint32>("bytesPerSecond");
    QTest::addColumn<QString>("text");
    // The units are binary: 131072 * 8 = 1048576 bits, exactly 1024 * 1024. One byte less gives
    // 1048568 bits, which is 1023.99 Kbit and is cut to 1023Kbps.
    QTest::newRow("131072 bytes are 2^20 bits") << 131072u << "1Mbps";
    QTest::newRow("131071 bytes stay below") << 131071u << "1023Kbps";
    QTest::newRow("0") << 0u << "0Kbps";
    QTest::newRow("127 bytes are under 1 Kbit") << 127u << "0Kbps";
    QTest::newRow("128 bytes") << 128u << "1Kbps";
    // 1250000 * 8 = 10000000 bits, and divided by 1048576 that is 9.54, cut to 9.
    QTest::newRow("10 Mbit/s cut to whole Mbps") << 1250000u << "9Mbps";
    // Three dashes here, where the data and pull-up texts use four.
    QTest::newRow("not reported") << kNone << "---";
}

void TestViewsDantePanel::utilization()
{
    QFETCH(quint32, bytesPerSecond);
    QFETCH(QString, text);
    QCOMPARE(QvzDanteUtilizationText(bytesPerSecond), text);
}

void TestViewsDantePanel::freeFlows_data()
{
    QTest::addColumn<quint32>("max");
    QTest::addColumn<quint32>("unicast");
    QTest::addColumn<quint32>("multicast");
    QTest::addColumn<quint32>("free");
    QTest::newRow("32 less 16 and 6") << 32u << 16u << 6u << 10u;
    QTest::newRow("all in use") << 32u << 32u << 0u << 0u;
    // 32 - 20 - 20 is -8, which unsigned arithmetic would turn into a count of over four billion.
    QTest::newRow("more in use than there are: 0, not a wrapped count") << 32u << 20u << 20u << 0u;
    // Added in 32 bits the two counts would wrap to 0 and all flows would look free, so the sum
    // has to be made in a wider type or avoided.
    QTest::newRow("the two counts' sum past 32 bits") << kNone << kNone << 1u << 0u;
    QTest::newRow("none") << 0u << 0u << 0u << 0u;
}

void TestViewsDantePanel::freeFlows()
{
    QFETCH(quint32, max);
    QFETCH(quint32, unicast);
    QFETCH(quint32, multicast);
    QFETCH(quint32, free);
    QCOMPARE(QvzDanteFreeFlows(max, unicast, multicast), free);
}

void TestViewsDantePanel::interfaces_data()
{
    QTest::addColumn<quint32>("primaryStatus");
    QTest::addColumn<quint32>("primarySpeed");
    QTest::addColumn<quint32>("secondaryStatus");
    QTest::addColumn<quint32>("secondarySpeed");
    QTest::addColumn<quint32>("mode");
    // "primary | secondary | mode": a picture's file name, "empty" for a shown label
    // without a picture, "hidden"; the mode "hidden, cleared" when its picture goes.
    QTest::addColumn<QString>("shown");

    QTest::newRow("primary up at 1G alone, not redundant")
        << 1u << 1000u << 0u << kNone << 0u << "DANTE_port_state_1G.png | hidden | Dante_node_SinglePort.png";
    // Status 2 is treated like status 1 here: what hides an interface is a status of 0 or a speed
    // that was not reported.
    QTest::newRow("a link down still shows its speed")
        << 2u << 100u << 0u << kNone << 0u << "DANTE_port_state_100.png | hidden | Dante_node_SinglePort.png";
    QTest::newRow("a speed without a picture")
        << 1u << 10u << 0u << kNone << 0u << "empty | hidden | Dante_node_SinglePort.png";
    // The mode picture follows the link statuses and not what is shown: the primary is hidden for
    // want of a speed, yet its status of 1 still gives the single port picture.
    QTest::newRow("no speed reported hides the interface")
        << 1u << kNone << 0u << kNone << 0u << "hidden | hidden | Dante_node_SinglePort.png";
    QTest::newRow("two interfaces, not redundant: daisy chain")
        << 1u << 1000u << 1u << 100u << 0u
        << "DANTE_port_state_1G.png | DANTE_port_state_100.png | Dante_node_DaisyChain.png";
    QTest::newRow("two interfaces, redundant")
        << 1u << 1000u << 2u << 1000u << 1u
        << "DANTE_port_state_1G.png | DANTE_port_state_1G.png | Dante_node_Redundant.png";
    QTest::newRow("redundant with one interface: single port")
        << 1u << 1000u << 0u << 1000u << 1u << "DANTE_port_state_1G.png | hidden | Dante_node_SinglePort.png";
    // A secondary status other than 0 is enough for the daisy chain picture, even with the
    // primary's status at 0.
    QTest::newRow("only the secondary reports")
        << 0u << 1000u << 1u << 100u << 0u << "hidden | DANTE_port_state_100.png | Dante_node_DaisyChain.png";
    QTest::newRow("an unknown mode clears and hides the mode picture")
        << 1u << 1000u << 0u << kNone << kNone << "DANTE_port_state_1G.png | hidden | hidden, cleared";
    // With both statuses 0 the mode label is only hidden. Its expected text lacks "cleared",
    // unlike the row above, where the mode itself is unknown.
    QTest::newRow("no interface reported: all hidden, pictures kept")
        << 0u << 1000u << 0u << 1000u << 1u << "hidden | hidden | hidden";
}

void TestViewsDantePanel::interfaces()
{
    QFETCH(quint32, primaryStatus);
    QFETCH(quint32, primarySpeed);
    QFETCH(quint32, secondaryStatus);
    QFETCH(quint32, secondarySpeed);
    QFETCH(quint32, mode);
    QFETCH(QString, shown);
    CDanteInfo info;
    info.SetPrimaryLinkStatus(primaryStatus);
    info.SetPrimaryLinkSpeed(primarySpeed);
    info.SetSecondaryLinkStatus(secondaryStatus);
    info.SetSecondaryLinkSpeed(secondarySpeed);
    info.SetRedundancyMode(mode);
    const StQvzDanteInterfaces out = QvzDanteInterfaces(info);
    // Gives a label's state in the table's words. Being hidden comes first, so a picture set on a
    // hidden label does not show in the text.
    const auto text = [](bool on, const QString &picture) {
        if (!on)
            return QStringLiteral("hidden");
        return picture.isEmpty() ? QStringLiteral("empty") : Base(picture);
    };
    QString modeText = text(out.modeShown, out.mode);
    // The helper says "hidden" whether or not the picture goes too. It goes when the rules set the
    // mode picture and set it to an empty path.
    if (!out.modeShown && out.modeSet && out.mode.isEmpty())
        modeText = QStringLiteral("hidden, cleared");
    QCOMPARE(text(out.primaryShown, out.primary) + QStringLiteral(" | ") + text(out.secondaryShown, out.secondary)
                 + QStringLiteral(" | ") + modeText,
             shown);
}

// Every picture the rules name is one of the program's.
void TestViewsDantePanel::everyPictureLoads()
{
    const QStringList paths{QvzDanteLockPicture(true),
                            QvzDanteLockPicture(false),
                            QvzDanteMutePicture(true),
                            QvzDanteMutePicture(false),
                            QvzDanteClearButtonPicture(EQvzDanteClearButton::Normal),
                            QvzDanteClearButtonPicture(EQvzDanteClearButton::Hover),
                            QvzDanteClearButtonPicture(EQvzDanteClearButton::Down),
                            QvzDanteLinkSpeedPicture(100),
                            QvzDanteLinkSpeedPicture(1000)};
    // A set drops duplicates, so equal sizes mean that no two states share a picture.
    QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), paths.size());
    for (const QString &path : paths)
        QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
    // The four combinations reach all three mode pictures: single port for a secondary status of 0
    // in either mode, daisy chain for mode 0 with a secondary, redundant for mode 1 with one.
    for (quint32 mode : {0u, 1u}) {
        for (quint32 secondary : {0u, 1u}) {
            CDanteInfo info;
            info.SetPrimaryLinkStatus(1);
            info.SetSecondaryLinkStatus(secondary);
            info.SetRedundancyMode(mode);
            const QString path = QvzDanteInterfaces(info).mode;
            QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
        }
    }
}

void TestViewsDantePanel::barParts_data()
{
    QTest::addColumn<quint32>("max");
    QTest::addColumn<quint32>("unicast");
    QTest::addColumn<quint32>("multicast");
    QTest::addColumn<QRect>("unicastPart");
    QTest::addColumn<QRect>("multicastPart");
    // On 221 pixels, 16 of 32 is 110.5, cut to 110 pixels (0 to 109), and 6 of 32 is 41.4, cut to
    // 41 (110 to 150). QRect's corner points are inclusive, so each part ends one pixel before the
    // next begins.
    QTest::newRow("32, 16, 6: green 0-109, yellow 110-150")
        << 32u << 16u << 6u << QRect(QPoint(0, 0), QPoint(109, 9)) << QRect(QPoint(110, 0), QPoint(150, 9));
    QTest::newRow("multicast alone starts at the left edge")
        << 32u << 0u << 6u << QRect() << QRect(QPoint(0, 0), QPoint(40, 9));
    QTest::newRow("max 0 draws nothing") << 0u << 16u << 6u << QRect() << QRect();
    QTest::newRow("nothing in use") << 32u << 0u << 0u << QRect() << QRect();
    // 221 * 1 / 1000 is 0.22 pixels, cut to 0. The part must then equal a default QRect, not
    // merely be empty at some other position.
    QTest::newRow("half a pixel's share draws nothing") << 1000u << 1u << 0u << QRect() << QRect();
    // Each half is 110.5 pixels cut to 110, so the parts end at 219 and the bar's last pixel, 220,
    // stays free.
    QTest::newRow("all in use leaves the cut-off pixel free")
        << 32u << 16u << 16u << QRect(QPoint(0, 0), QPoint(109, 9)) << QRect(QPoint(110, 0), QPoint(219, 9));
    // 40 of 32 would be 276 pixels. The part is held to end at 221, one past the last pixel, and
    // nothing is left for multicast.
    QTest::newRow("more than max runs past the right edge")
        << 32u << 40u << 6u << QRect(QPoint(0, 0), QPoint(221, 9)) << QRect();
    // The count times 221 does not fit in 32 bits, and a wrapped product would give a part of some
    // arbitrary width instead of the full one.
    QTest::newRow("a count far past max does not overflow")
        << 32u << 0u << kNone << QRect() << QRect(QPoint(0, 0), QPoint(221, 9));
}

void TestViewsDantePanel::barParts()
{
    QFETCH(quint32, max);
    QFETCH(quint32, unicast);
    QFETCH(quint32, multicast);
    QFETCH(QRect, unicastPart);
    QFETCH(QRect, multicastPart);
    const StQvzFlowBarParts parts = QvzFlowBarParts(221, 10, max, unicast, multicast);
    QCOMPARE(parts.unicast, unicastPart);
    QCOMPARE(parts.multicast, multicastPart);
}

void TestViewsDantePanel::barPainted_data()
{
    QTest::addColumn<quint32>("max");
    QTest::addColumn<quint32>("unicast");
    QTest::addColumn<quint32>("multicast");
    QTest::addColumn<QString>("row");
    // Each part carries its own outline: 110 pixels are k1 g108 k1 and 41 are k1 y39 k1, so two
    // black pixels meet between them. The parts take 151 pixels, which leaves 70 of the panel.
    QTest::newRow("32, 16, 6 on 221 pixels") << 32u << 16u << 6u << "k1 g108 k2 y39 k1 .70";
    QTest::newRow("max 0 paints nothing") << 0u << 16u << 6u << ".221";
    // The closing line would be at x = 221, outside a widget whose last pixel is 220, so green
    // runs to the edge.
    QTest::newRow("past the right edge: clipped, no closing line") << 32u << 40u << 0u << "k1 g220";
}

void TestViewsDantePanel::barPainted()
{
    QFETCH(quint32, max);
    QFETCH(quint32, unicast);
    QFETCH(quint32, multicast);
    QFETCH(QString, row);
    // As the main window's form places it: 221 × 10 on the panel, background
    // filling off, so what it leaves unpainted shows the panel (magenta here).
    QWidget panel;
    QPalette magenta;
    magenta.setColor(QPalette::Window, kPanel);
    panel.setPalette(magenta);
    panel.setAutoFillBackground(true);
    panel.resize(241, 30);
    QPaintLabel bar(&panel);
    bar.setAutoFillBackground(false);
    bar.setGeometry(10, 10, 221, 10);
    QCOMPARE(bar.SetUnicast(unicast), 0);
    QCOMPARE(bar.SetMulticast(multicast), 0);
    QCOMPARE(bar.SetMax(max), 0);
    // Grabbing the panel rather than the bar brings in the background behind it, which is what
    // shows where the bar paints nothing.
    const QImage image = panel.grab(bar.geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
    // A grab is in device pixels, so the run lengths hold only at a pixel ratio of 1. A scaled
    // screen fails here, before the less clear mismatch of runs.
    QCOMPARE(image.size(), QSize(221, 10));
    QCOMPARE(MiddleRow(image), row);
    if (max == 0) {
        // The middle row alone would miss a stray outline at the top or bottom, so with a max of 0
        // each row is checked by itself.
        for (int y = 0; y < image.height(); ++y)
            QCOMPARE(MiddleRow(image.copy(0, y, 221, 1)), QStringLiteral(".221"));
    } else {
        // The outline closes the parts at the top and the bottom.
        QCOMPARE(image.pixelColor(5, 0), QColor(Qt::black));
        QCOMPARE(image.pixelColor(5, 9), QColor(Qt::black));
    }
}

void TestViewsDantePanel::barOwnForm()
{
    // Without a parent or any setter called, the bar shows what its constructor sets up. This
    // includes a filled background, which barPainted has to turn off to let the panel through.
    QPaintLabel bar;
    QCOMPARE(bar.objectName(), QStringLiteral("QPaintLabel"));
    QCOMPARE(bar.size(), QSize(400, 300));
    QVERIFY(bar.autoFillBackground());
    QCOMPARE(bar.windowTitle(), QStringLiteral("QPaintLabel"));
    QCOMPARE(bar.palette().color(QPalette::Active, QPalette::Window), QColor(Qt::black));
    QCOMPARE(bar.palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(bar.palette().color(QPalette::Disabled, QPalette::WindowText), QColor(120, 120, 120));
    // The counts start at 0, and with a max of 0 the bar paints no parts until it is given
    // figures.
    QCOMPARE(bar.Max() + bar.Unicast() + bar.Multicast(), 0u);
}

// Supplies the main function with the application object that QPixmap and the widgets need before
// they can be used.
QTEST_MAIN(TestViewsDantePanel)
#include "tst_views_dantepanel.moc"
