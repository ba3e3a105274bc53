// The compiled-in pictures against what names them: every picture path written
// in a form or in the code loads, the window's own pictures have the sizes their
// places in the window give them, the pictures of one indicator's states differ,
// and the Dante panel is dark wherever the form lays its white text. Contact
// sheets of the pictures are written into the build tree for a look by eye.

#include <QDirIterator>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "resources/MeshlookResources.h"
#include "support/OwnTestHome.h"

namespace {

const QString kPrefix = QStringLiteral(":/QVZmonitor/Resources/");

// Paths named in the forms and sources, each with the first file that names it.
QMap<QString, QString> referencedPictures()
{
    static const QRegularExpression path(QStringLiteral(":/QVZmonitor/Resources/[^\"<>\\s)]+"));
    const QDir root(QStringLiteral(MESHLOOK_SOURCE_DIR));
    QMap<QString, QString> found;
    const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        // Tests and build trees only repeat what the sources say.
        if (folder == QLatin1String("tests") || folder.startsWith(QLatin1String("build")))
            continue;
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.ui"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            auto matches = path.globalMatch(text);
            while (matches.hasNext()) {
                const QString name = matches.next().captured(0);
                if (name != kPrefix && !found.contains(name))
                    found.insert(name, root.relativeFilePath(file.fileName()));
            }
        }
    }
    return found;
}

bool drawsSomething(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

struct Named {
    const char *name;
    QSize size;
};

// The window's pictures at the sizes their places give them: the form's icon sizes
// and label sizes, the tree's marks beside a 65 x 32 device icon within 87 x 32.
// An empty size: the place takes any.
const Named kWindowPictures[] = {
    {"meshlook.ico", QSize(256, 256)},
    {"logo_korvane.png", QSize(103, 26)},
    {"icon_toolbar_device_search.png", QSize(96, 42)},
    {"icon_toolbar_Snapshots.png", QSize(96, 42)},
    {"icon_toolbar_Notifications.png", QSize(96, 42)},
    {"icon_toolbar_History.png", QSize(96, 42)},
    {"lan_map_whole_map2.png", QSize(96, 42)},
    {"icon_toolbar_Dante.png", QSize(96, 42)},
    {"icon_refresh.png", QSize(40, 40)},
    {"icon_setting.png", QSize(40, 40)},
    {"icon_export.png", QSize(40, 40)},
    {"fw_update.png", QSize(40, 40)},
    {"cfg_import.png", QSize(40, 40)},
    {"cfg_export.png", QSize(40, 40)},
    {"lan_map_icon_glass.png", QSize(21, 21)},
    {"arrow.png", QSize(22, 22)},
    {"jqz602_wifi.png", QSize(38, 27)},
    {"icon_tree_!.png", QSize(20, 20)},
    {"icon_tree_info.png", QSize(20, 20)},
    {"ptp_leader_primary.png", QSize(20, 20)},
    {"ptp_leader_secondary.png", QSize(20, 20)},
    {"others.png", QSize(65, 32)},
    {"open_in_browser_14px.png", QSize(14, 14)},
    {"poe_feeding_stopped.png", QSize(80, 20)},
    {"panel_dante.png", QSize(676, 137)},
    {"panel_dante_icon_locked.png", QSize(111, 13)},
    {"panel_dante_icon_unlocked.png", QSize(111, 13)},
    {"panel_dante_ind_mute_on.png", QSize(56, 25)},
    {"panel_dante_ind_mute_off.png", QSize(56, 25)},
    {"panel_dante_btn_clear.png", QSize(54, 25)},
    {"panel_dante_btn_clear_hover.png", QSize(54, 25)},
    {"panel_dante_btn_clear_down.png", QSize(54, 25)},
    {"DANTE_port_state_NC.png", QSize(32, 21)},
    {"DANTE_port_state_100.png", QSize(32, 21)},
    {"DANTE_port_state_1G.png", QSize(32, 21)},
    {"Dante_node_SinglePort.png", QSize(122, 96)},
    {"Dante_node_DaisyChain.png", QSize(122, 96)},
    {"Dante_node_Redundant.png", QSize(122, 96)},
    {"icon_refresh_black.png", QSize(48, 21)},
    {"whole_map_print.png", QSize(48, 21)},
    {"legend_line.png", QSize(81, 41)},
    {"Link_speed.png", QSize(20, 100)},
    {"icon_undefined.png", QSize(65, 32)},
    {"attention.png", QSize()},
    {"acd_menu_open_close_blue.png", QSize()},
};

QImage load(const QString &name)
{
    QImageReader reader(kPrefix + name);
    QImage best;
    // For the .ico, its largest entry.
    do {
        const QImage image = reader.read();
        if (image.width() > best.width())
            best = image;
    } while (reader.jumpToNextImage());
    return best;
}

// A grid of pictures, each on the white of the toolbar and on the panes' dark grey,
// with its name below.
QImage contactSheet(const QStringList &names, int maxWidth)
{
    const int pad = 8;
    const int textHeight = 14;
    QList<QImage> images;
    QList<QSize> cells;
    for (const QString &name : names) {
        const QImage image = load(name);
        images.append(image);
        cells.append(QSize(qMax(2 * image.width() + 3 * pad, 150), image.height() + 2 * pad + textHeight));
    }
    QList<QPoint> at;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    int width = 0;
    for (const QSize &cell : qAsConst(cells)) {
        if (x > 0 && x + cell.width() > maxWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        at.append(QPoint(x, y));
        x += cell.width();
        width = qMax(width, x);
        rowHeight = qMax(rowHeight, cell.height());
    }
    QImage sheet(width, y + rowHeight, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xc0, 0xc0, 0xc0));
    QPainter p(&sheet);
    for (int i = 0; i < images.size(); ++i) {
        const QRect cell(at.at(i), cells.at(i));
        const int half = cell.width() / 2;
        p.fillRect(QRect(cell.topLeft(), QSize(half, cell.height())), Qt::white);
        p.fillRect(QRect(cell.topLeft() + QPoint(half, 0), QSize(cell.width() - half, cell.height())),
                   QColor(76, 76, 76));
        p.drawImage(cell.topLeft() + QPoint(pad, pad), images.at(i));
        p.drawImage(cell.topLeft() + QPoint(half + pad / 2, pad), images.at(i));
        p.setPen(QColor(0xc0, 0x20, 0x20));
        p.drawText(QRect(cell.left() + 2, cell.bottom() - textHeight, cell.width() - 4, textHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, names.at(i));
    }
    return sheet;
}

} // namespace

class TstResourcesPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void referencedPicturesLoad_data();
    void referencedPicturesLoad();
    void windowPicturesHaveTheirPlacesSizes_data();
    void windowPicturesHaveTheirPlacesSizes();
    void statesLookDifferent_data();
    void statesLookDifferent();
    void danteTextSitsOnDarkFields_data();
    void danteTextSitsOnDarkFields();
    void programIconHoldsSeveralSizes();
    void contactSheets();
};

void TstResourcesPictures::initTestCase()
{
    OwnTestHome::Enter();
    InitMeshlookResources();
    // The main window's form alone names two dozen pictures: a scan that finds
    // fewer has lost its way.
    const QMap<QString, QString> found = referencedPictures();
    int fromForm = 0;
    for (const QString &file : found)
        fromForm += file == QLatin1String("app/forms/QVZmonitor.ui") ? 1 : 0;
    QVERIFY2(fromForm >= 24, qPrintable(QString::number(fromForm)));
}

void TstResourcesPictures::referencedPicturesLoad_data()
{
    QTest::addColumn<QString>("path");
    const QMap<QString, QString> found = referencedPictures();
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        QTest::newRow(qPrintable(it.key().mid(kPrefix.size()) + QStringLiteral(" (") + it.value() + QLatin1Char(')')))
            << it.key();
}

void TstResourcesPictures::referencedPicturesLoad()
{
    QFETCH(QString, path);
    const QPixmap pixmap(path);
    QVERIFY(!pixmap.isNull());
    QVERIFY(drawsSomething(pixmap.toImage()));
    const QIcon icon(path);
    QVERIFY(!icon.isNull());
    QVERIFY(!icon.availableSizes().isEmpty());
}

void TstResourcesPictures::windowPicturesHaveTheirPlacesSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const Named &n : kWindowPictures)
        QTest::newRow(n.name) << QString::fromLatin1(n.name) << n.size;
}

void TstResourcesPictures::windowPicturesHaveTheirPlacesSizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage image = load(name);
    QVERIFY(!image.isNull());
    if (size.isValid())
        QCOMPARE(image.size(), size);
    QVERIFY(drawsSomething(image));
}

void TstResourcesPictures::statesLookDifferent_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("toolbar commands") << QStringList{
        "icon_toolbar_device_search.png", "icon_toolbar_Snapshots.png", "icon_toolbar_Notifications.png",
        "icon_toolbar_History.png", "lan_map_whole_map2.png", "icon_toolbar_Dante.png"};
    QTest::newRow("agent list commands") << QStringList{"icon_refresh.png", "icon_setting.png", "icon_export.png",
                                                        "fw_update.png", "cfg_import.png", "cfg_export.png"};
    QTest::newRow("tree marks") << QStringList{"icon_tree_!.png", "icon_tree_info.png",
                                               "ptp_leader_primary.png", "ptp_leader_secondary.png"};
    QTest::newRow("clock lock") << QStringList{"panel_dante_icon_locked.png", "panel_dante_icon_unlocked.png"};
    QTest::newRow("mute") << QStringList{"panel_dante_ind_mute_on.png", "panel_dante_ind_mute_off.png"};
    QTest::newRow("clear button") << QStringList{"panel_dante_btn_clear.png", "panel_dante_btn_clear_hover.png",
                                                 "panel_dante_btn_clear_down.png"};
    QTest::newRow("interface speed") << QStringList{"DANTE_port_state_NC.png", "DANTE_port_state_100.png",
                                                    "DANTE_port_state_1G.png"};
    QTest::newRow("interface mode") << QStringList{"Dante_node_SinglePort.png", "Dante_node_DaisyChain.png",
                                                   "Dante_node_Redundant.png"};
}

void TstResourcesPictures::statesLookDifferent()
{
    QFETCH(QStringList, names);
    for (int i = 0; i < names.size(); ++i) {
        const QImage a = load(names.at(i));
        QVERIFY2(!a.isNull(), qPrintable(names.at(i)));
        for (int j = 0; j < i; ++j)
            QVERIFY2(a != load(names.at(j)), qPrintable(names.at(j) + QStringLiteral(" = ") + names.at(i)));
    }
}

void TstResourcesPictures::danteTextSitsOnDarkFields_data()
{
    // The labels the form lays over the Dante panel, in the form's coordinates;
    // their text is white or light grey.
    QTest::addColumn<QRect>("label");
    QTest::newRow("labelDeviceName") << QRect(35, 26, 301, 23);
    QTest::newRow("labelTransmitFlowsMax") << QRect(60, 66, 30, 16);
    QTest::newRow("labelTransmitFlowsUnicast") << QRect(175, 66, 25, 16);
    QTest::newRow("labelTransmitFlowsMulticast") << QRect(265, 66, 25, 16);
    QTest::newRow("labelTransmitFlowsFree") << QRect(325, 66, 25, 16);
    QTest::newRow("labelReceiveFlowsMax") << QRect(60, 96, 30, 16);
    QTest::newRow("labelReceiveFlowsFree") << QRect(325, 96, 25, 16);
    QTest::newRow("labelDanteData") << QRect(360, 40, 145, 16);
    QTest::newRow("label") << QRect(505, 28, 80, 12);
    QTest::newRow("labelPullUpDown") << QRect(505, 40, 80, 16);
    QTest::newRow("labelUtilizationTx") << QRect(389, 78, 75, 15);
    QTest::newRow("labelUtilizationRx") << QRect(389, 94, 75, 15);
    QTest::newRow("labelErrosTx") << QRect(470, 77, 75, 15);
    QTest::newRow("labelErrosRx") << QRect(470, 94, 75, 15);
}

void TstResourcesPictures::danteTextSitsOnDarkFields()
{
    QFETCH(QRect, label);
    const QImage panel = load(QStringLiteral("panel_dante.png")).convertToFormat(QImage::Format_ARGB32);
    // The form puts the picture at (4, -1).
    const QRect r = label.translated(-4, 1);
    QVERIFY(panel.rect().contains(r));
    qint64 sum = 0;
    int brightest = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb px = panel.pixel(x, y);
            QCOMPARE(qAlpha(px), 255);
            sum += qGray(px);
            brightest = qMax(brightest, qGray(px));
        }
    }
    const qint64 mean = sum / (r.width() * r.height());
    QVERIFY2(mean < 60, qPrintable(QString::number(mean)));
    // Captions belong beside the values, never under them.
    QVERIFY2(brightest < 110, qPrintable(QString::number(brightest)));
}

void TstResourcesPictures::programIconHoldsSeveralSizes()
{
    QImageReader reader(kPrefix + QStringLiteral("meshlook.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QSet<int> sides;
    do {
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        sides.insert(image.width());
    } while (reader.jumpToNextImage());
    for (int side : {16, 32, 48, 256})
        QVERIFY2(sides.contains(side), qPrintable(QString::number(side)));
    // The window icon picks the small entry for a title bar, not a blur of the large one.
    const QIcon icon(kPrefix + QStringLiteral("meshlook.ico"));
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
}

void TstResourcesPictures::contactSheets()
{
    QStringList window;
    for (const Named &n : kWindowPictures)
        window.append(QString::fromLatin1(n.name));
    QVERIFY(contactSheet(window, 1500).save(QDir::current().absoluteFilePath(QStringLiteral("pictures_window.png"))));

    QStringList all;
    QDirIterator it(kPrefix, QDir::Files);
    while (it.hasNext())
        all.append(it.next().mid(kPrefix.size()));
    all.sort();
    QVERIFY(all.size() > window.size());
    QVERIFY(contactSheet(all, 2400).save(QDir::current().absoluteFilePath(QStringLiteral("pictures_all.png"))));
}

QTEST_MAIN(TstResourcesPictures)
#include "tst_resources_pictures.moc"
