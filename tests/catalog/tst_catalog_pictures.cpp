// The compiled-in pictures against the catalogue: every picture name the
// catalogue can hand out loads, and every panel shows its ports where the
// port-position table puts them, in the kinds the catalogue says they are.

#include <QImage>
#include <QSet>
#include <QtTest>

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/PortPositions.h"
#include "resources/MeshlookResources.h"
#include "support/OwnTestHome.h"

namespace {

// The leading ":/" makes this a path into Qt's compiled-in resources. The catalogue's image-name
// builders return full paths starting with it, while PortPositions returns bare file names, so
// tests that load those names put the prefix in front first.
const QString kPrefix = QStringLiteral(":/QVZmonitor/Resources/");

CAddDeviceInfoManager *cat()
{
    return CAddDeviceInfoManager::getInstance();
}

// The cast checks no range, so loops can pass plain numbers on purpose, including 0 and 66, for
// which GetPanelLayout() returns null.
EModelNameType T(int type)
{
    return static_cast<EModelNameType>(type);
}

// A picture that loads and draws something.
bool isPicture(const QImage &image)
{
    // QImage reports a missing or undecodable file only by being null, so this must be settled
    // before any pixel is read.
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return false;
    // The scan below reads each line as an array of QRgb, which is valid only for 32-bit pixels. A
    // picture without an alpha channel comes out of the conversion fully opaque, so it passes at
    // its first pixel.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return true;
        }
    }
    // A picture that loads but is transparent in every pixel is refused, since nothing of it would
    // be seen.
    return false;
}

// The highest port number of a switch: SFP ports may be numbered above the port count.
int lastPort(int type)
{
    // With 24 ports and SFP ports numbered 25 and 26, for example, the result is 26. Both loops in
    // expectedSlots() run up to this number, so taking the port count alone would lose the last
    // rows.
    int last = cat()->getMaxPort(T(type));
    QList<unsigned> list;
    // The dereference of max_element() relies on a true return coming with at least one list
    // entry.
    if (cat()->getSfpPortList(T(type), list))
        last = qMax(last, int(*std::max_element(list.cbegin(), list.cend())));
    // The list is reused without clearing. SFP numbers left in it do no harm, because they already
    // went into the maximum.
    if (cat()->getQsfpPortList(T(type), list))
        last = qMax(last, int(*std::max_element(list.cbegin(), list.cend())));
    return last;
}

// What the panel must show for each row the model uses, from the catalogue's own answers.
QString expectedSlots(int type)
{
    // One letter is added for each table row, so the order of the appends is the order of the
    // rows: ports first, then the fibre sides of combo ports, then the stack display. For the
    // copper and SFP kinds an upper-case letter means a turned icon.
    QString kinds;
    const bool mini = !cat()->isIconSizeNormal(T(type));
    // Access points have their own row scheme and leave early: their ports, then two radios, then
    // a third radio for models with a second 5 GHz or a 6 GHz link. One upright port gives "uab",
    // three rows, or "uabc", four rows, with the third radio.
    if (cat()->getModelType(T(type)) == MODELTYPE_ACCESS_POINT) {
        for (int port = 1; port <= cat()->getMaxPort(T(type)); ++port)
            kinds += QLatin1Char(cat()->isIconRotatePort(T(type), port) ? 'd' : 'u');
        kinds += QStringLiteral("ab");
        if (cat()->getAirlinkEnable5GHz_2(T(type)) || cat()->getAirlinkEnable6GHz(T(type)))
            kinds += QLatin1Char('c');
        return kinds;
    }
    const int last = lastPort(type);
    for (int port = 1; port <= last; ++port) {
        const bool turned = cat()->isIconRotatePort(T(type), port);
        // QSFP is asked before SFP, so a port that answers to both counts as 'q'. The QSFP and
        // small SFP kinds have no turned form, so for them the rotation is ignored.
        if (cat()->isQsfpPort(T(type), port, 0))
            kinds += QLatin1Char('q');
        else if (cat()->isSfpPort(T(type), port, 0))
            kinds += QLatin1Char(mini ? 'm' : turned ? 'S' : 's');
        else if (mini)
            kinds += QLatin1Char(turned ? 'D' : 'U');
        else
            kinds += QLatin1Char(turned ? 'd' : 'u');
    }
    // A combo port owns two rows: one from the loop above and one here for its fibre side. If the
    // last port is 10 and combo ports start at 9, ports 1 to 10 take ten rows and ports 9 and 10
    // add two more, twelve in all.
    const int combo = cat()->getStartComboPortNum(T(type));
    if (combo != CAddDeviceInfoManager::NoComboPort) {
        for (int port = combo; port <= last; ++port) {
            // The message is returned in place of the letters. It can't equal a layout's
            // slotKinds, so the caller's QCOMPARE fails and prints the message as the expected
            // value.
            if (!cat()->isSfpPort(T(type), port, 1))
                return QStringLiteral("combo port %1 has no fibre side").arg(port);
            kinds += QLatin1Char(cat()->isIconRotatePort(T(type), port) ? 'F' : 'f');
        }
    }
    if (cat()->isStackUse(T(type)))
        kinds += QLatin1Char('n');
    return kinds;
}

// The row must be below the length of slotKinds, because it indexes both the kinds and the
// positions without a check. The test compares the kinds and checks their number against
// positionCount before it calls this.
QRect slotRect(const stPanelLayout &layout, int row)
{
    // Sockets lie under the port icons, which the panel lifts above their position;
    // the stack number and the radios sit at theirs.
    const char kind = layout.slotKinds[row];
    // Subtracting the lift moves the rectangle up, as y grows downwards in a QImage. Leaving it
    // out would test pixels below the drawn socket.
    const int lift = QByteArray("nabc").contains(kind) ? 0 : PortPositions::PortIconLift;
    return QRect(QPoint(layout.positions[row][0], layout.positions[row][1] - lift),
                 PortPositions::GetSlotSize(kind));
}

} // namespace

// Checks three sources against each other: the catalogue singleton, the PortPositions tables and
// the compiled-in pictures. The model tests are data driven, one row per type, so a failure names
// its model and the other rows still run. The fixed coordinates in tablesHoldTheirFixedRows_data()
// are the only positions written out here; elsewhere the sources must simply agree.
class TestCatalogPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyReturnedPictureLoads();
    void panelsMatchTheCatalogue_data();
    void panelsMatchTheCatalogue();
    void tablesHoldTheirFixedRows_data();
    void tablesHoldTheirFixedRows();
    void everyRowOfATableIsUsed();
    void colourVariantsPickTheirPictures();
};

void TestCatalogPictures::initTestCase()
{
    // Qt Test runs this function before any other slot, the _data ones included, so the test home
    // and the resources are ready before the first getInstance() in this file and before any
    // picture is opened.
    OwnTestHome::Enter();
    InitMeshlookResources();
    InitMeshlookResources(); // a second call must do no harm
}

void TestCatalogPictures::everyReturnedPictureLoads()
{
    // Every input the image-name builders distinguish, for every type they accept.
    QSet<QString> paths;
    // Each type makes 13,821 calls: 6 for stack numbers, 60 ports x 2 combo sides x 115 port
    // icons, and 15 for colours. The set drops duplicates, so each distinct picture is decoded
    // only once, however many inputs lead to it.
    for (int type = 0; type <= 69; ++type) {
        const EModelNameType t = T(type);
        for (unsigned stack = 0; stack <= 5; ++stack)
            paths.insert(cat()->getStackNoIcon(t, stack));
        for (unsigned port = 1; port <= 60; ++port) {
            for (unsigned combo = 0; combo <= 1; ++combo) {
                paths.insert(cat()->getAbnormalIconImageName(t, port, combo));
                paths.insert(cat()->getWarningIconImageName(t, port, combo));
                for (unsigned poe = 0; poe <= 22; ++poe)
                    paths.insert(cat()->getPoeClassPortIcon(t, int(port), poe, combo));
                for (unsigned status = 0; status <= 17; ++status)
                    paths.insert(cat()->getNormalIconImageName(t, port, combo, status));
                for (int level = 0; level <= 11; ++level) {
                    for (unsigned status : {0u, 6u, 11u}) {
                        for (bool stackPort : {false, true})
                            paths.insert(cat()->getBandwidthUsagePortIconImegeName(
                                t, port, combo, ETrafficeVolume(level), status, stackPort));
                    }
                }
            }
        }
        // The list mixes a null name, upper and lower case, and a name that belongs to no model,
        // so the builders' fallback answers are collected as well.
        const QStringList colours = {QString(), QStringLiteral("JQZ512_B"), QStringLiteral("jqz522_b"),
                                     QStringLiteral("JQZ522_W"), QStringLiteral("other")};
        for (const QString &colour : colours) {
            paths.insert(cat()->getDetailViewIconImageName(t, colour, false));
            paths.insert(cat()->getDetailViewIconImageName(t, colour, true));
            paths.insert(cat()->getConnectViewAndTreeIconImageName(t, colour));
        }
    }
    // Empty, or the folder alone, means "draw nothing"; the terminal icon is a
    // file next to the program, not a compiled-in picture.
    paths.remove(QString());
    paths.remove(kPrefix);
    // remove() is true only if the path was in the set, so this also proves that some input does
    // yield the terminal icon. Left in, it would be reported as missing, since it lacks the
    // resource prefix.
    QVERIFY(paths.remove(QStringLiteral("icon/A00_default.png")));

    QStringList missing;
    for (const QString &path : qAsConst(paths)) {
        // The prefix is tested first, so a path outside the resources fails even if a file of that
        // name happens to exist on disk.
        if (!path.startsWith(kPrefix) || !isPicture(QImage(path)))
            missing.append(path);
    }
    // QSet has no stable order; sorting keeps the failure message the same from run to run.
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    // Models, colour variants, port states, PoE, bandwidth and stack numbers all took part.
    QVERIFY2(paths.size() > 250, qPrintable(QString::number(paths.size())));
}

void TestCatalogPictures::panelsMatchTheCatalogue_data()
{
    QTest::addColumn<int>("type");
    // The type number in the row name keeps rows apart even where two types share a model name.
    for (int type = 1; type <= 65; ++type)
        QTest::newRow(qPrintable(cat()->getModelName(T(type)) + QStringLiteral(" (%1)").arg(type)))
            << type;
}

void TestCatalogPictures::panelsMatchTheCatalogue()
{
    QFETCH(int, type);
    const stPanelLayout *layout = PortPositions::GetPanelLayout(type);
    // QVERIFY leaves the function on failure, so the layout is not dereferenced below when it is
    // null.
    QVERIFY(layout);
    QCOMPARE(layout->modelNameType, type);
    QCOMPARE(QString::fromLatin1(layout->label), cat()->getModelName(T(type)));
    // This compares addresses, not coordinates: the catalogue must hand out the very table the
    // layout points to, not an equal copy.
    QCOMPARE(cat()->getPosPortTable(T(type)), layout->positions);

    // The rows the model uses: one per port, the fibre sides, the stack display
    // or the radios, each of the kind the catalogue gives the port.
    const QString kinds = QString::fromLatin1(layout->slotKinds);
    QCOMPARE(kinds, expectedSlots(type));
    // Fewer kinds than positions is allowed because models share tables; everyRowOfATableIsUsed()
    // makes sure the largest of them fills the table. The bound also keeps slotRect() inside the
    // table in the loops below.
    QVERIFY(kinds.size() <= layout->positionCount);

    const QStringList panels = PortPositions::GetPanelPictureNames(type);
    // Colour models have two panels and others one, and a 6 GHz model has one more. Type 65,
    // without colours, therefore gives 1 + 1 = 2.
    QCOMPARE(panels.size(), qMax(1, cat()->getColorInfoAvailable(T(type)) ? 2 : 1)
                                + (cat()->getAirlinkEnable6GHz(T(type)) ? 1 : 0));
    for (const QString &name : panels) {
        const QImage panel(kPrefix + name);
        QVERIFY2(isPicture(panel), qPrintable(name));
        QCOMPARE(panel.size(), QSize(layout->width, layout->height));
        const QImage argb = panel.convertToFormat(QImage::Format_ARGB32);
        for (int row = 0; row < kinds.size(); ++row) {
            const QRect slot = slotRect(*layout, row);
            // This has to come before the pixel() call below, which needs a point inside the
            // picture.
            QVERIFY2(argb.rect().contains(slot), qPrintable(QStringLiteral("%1 row %2").arg(name).arg(row)));
            // Comparing only with earlier rows covers each pair once. Two slots at the same place
            // would otherwise both pass the dark-middle test with a single drawn socket.
            for (int other = 0; other < row; ++other)
                QVERIFY2(!slot.intersects(slotRect(*layout, other)),
                         qPrintable(QStringLiteral("%1 rows %2 and %3 overlap").arg(name).arg(other).arg(row)));
            // A socket or display is drawn there: its dark opening fills the middle.
            if (QStringLiteral("abc").contains(kinds.at(row)))
                continue; // radio indicators carry their own print
            // One pixel stands for the whole opening: it must be fully opaque and darker than 60
            // on qGray's scale of 0 to 255. A slot shifted onto a lighter panel surface fails
            // here.
            const QRgb middle = argb.pixel(slot.center());
            QVERIFY2(qGray(middle) < 60 && qAlpha(middle) == 255,
                     qPrintable(QStringLiteral("%1 row %2 shows no socket").arg(name).arg(row)));
        }
    }
    const QStringList icons = PortPositions::GetTreeIconNames(type);
    // Unlike the panels, the icons depend on colour alone, so a 6 GHz model without colours has
    // two panels but one icon.
    QCOMPARE(icons.size(), cat()->getColorInfoAvailable(T(type)) ? 2 : 1);
    for (const QString &name : icons) {
        const QImage icon(kPrefix + name);
        QVERIFY2(isPicture(icon), qPrintable(name));
        QCOMPARE(icon.size(), QSize(PortPositions::TreeIconWidth, PortPositions::TreeIconHeight));
    }
}

void TestCatalogPictures::tablesHoldTheirFixedRows_data()
{
    // Rows fixed by the model data: count, first two and last two rows.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVector<int>>("firstAndLast"); // x, y of rows 0, 1, n-2, n-1
    // With only three rows, n-2 is row 1, so its coordinates appear twice. Type 57 lists 169, 66
    // as both the second and the third pair for this reason.
    const struct {
        int type;
        int rows;
        int xy[8];
    } fixed[] = {
        {1, 10, {304, 86, 340, 86, 231, 32, 265, 32}},   {3, 18, {153, 86, 189, 86, 231, 32, 265, 32}},
        {5, 16, {172, 38, 172, 66, 396, 38, 396, 66}},   {7, 28, {128, 38, 128, 66, 556, 38, 556, 66}},
        {8, 5, {139, 66, 169, 66, 229, 66, 269, 66}},    {9, 10, {144, 38, 144, 66, 269, 38, 269, 66}},
        {14, 24, {167, 38, 167, 66, 525, 38, 525, 66}},  {20, 10, {167, 39, 167, 67, 301, 39, 301, 67}},
        {21, 18, {167, 39, 167, 67, 427, 39, 427, 67}},  {22, 28, {139, 39, 139, 67, 547, 39, 547, 67}},
        {23, 12, {168, 66, 198, 66, 460, 66, 542, 66}},  {24, 12, {168, 66, 198, 66, 460, 66, 542, 66}},
        {25, 9, {167, 38, 167, 66, 257, 66, 305, 64}},   {26, 18, {167, 38, 167, 66, 438, 64, 468, 64}},
        {27, 28, {118, 38, 118, 66, 567, 64, 597, 64}},  {30, 10, {167, 39, 167, 67, 301, 38, 301, 61}},
        {31, 18, {167, 39, 167, 67, 427, 45, 427, 68}},  {32, 29, {140, 39, 140, 67, 547, 68, 599, 49}},
        {33, 53, {92, 39, 92, 67, 870, 68, 913, 49}},    {34, 12, {167, 38, 167, 66, 345, 37, 345, 60}},
        {35, 20, {167, 38, 167, 66, 478, 37, 478, 60}},  {36, 29, {145, 38, 145, 66, 569, 60, 616, 48}},
        {44, 12, {144, 38, 144, 66, 320, 38, 320, 66}},  {37, 10, {167, 38, 167, 66, 301, 37, 301, 60}},
        {38, 18, {167, 39, 167, 67, 427, 45, 427, 68}},  {39, 29, {128, 38, 128, 66, 542, 67, 589, 48}},
        {40, 53, {92, 38, 92, 66, 870, 67, 913, 48}},    {42, 18, {167, 39, 167, 67, 427, 38, 427, 61}},
        {43, 29, {139, 39, 139, 67, 546, 68, 599, 49}},  {49, 18, {168, 46, 168, 70, 497, 69, 528, 69}},
        {50, 26, {168, 46, 168, 70, 631, 69, 662, 69}},  {53, 31, {168, 46, 168, 70, 630, 69, 713, 48}},
        {54, 31, {168, 46, 168, 70, 630, 69, 713, 48}},  {55, 31, {168, 46, 168, 70, 630, 69, 713, 48}},
        {56, 31, {168, 46, 168, 70, 630, 69, 713, 48}},  {57, 3, {117, 74, 169, 66, 169, 66, 227, 66}},
        {58, 3, {117, 58, 169, 50, 169, 50, 227, 50}},   {59, 3, {117, 58, 169, 50, 169, 50, 227, 50}},
        {60, 3, {117, 50, 169, 42, 169, 42, 227, 42}},   {61, 4, {117, 74, 175, 74, 227, 66, 285, 66}},
        {62, 4, {117, 74, 169, 66, 227, 66, 285, 66}},   {63, 4, {117, 59, 169, 51, 227, 51, 285, 51}},
        {4, 12, {286, 86, 322, 86, 231, 32, 265, 32}},   {10, 5, {168, 60, 198, 60, 258, 60, 288, 60}},
        {11, 8, {168, 60, 198, 60, 348, 60, 378, 60}},   {12, 16, {168, 46, 168, 70, 378, 46, 378, 70}},
        {13, 8, {168, 66, 198, 66, 348, 66, 378, 66}},   {45, 17, {168, 46, 168, 70, 384, 70, 437, 48}},
        {48, 17, {168, 46, 168, 70, 384, 70, 437, 48}},  {64, 3, {117, 58, 169, 50, 169, 50, 227, 50}},
        {65, 4, {117, 59, 169, 51, 227, 51, 285, 51}},
    };
    for (const auto &f : fixed) {
        QTest::newRow(qPrintable(cat()->getModelName(T(f.type))))
            << f.type << f.rows << QVector<int>(std::begin(f.xy), std::end(f.xy));
    }
}

void TestCatalogPictures::tablesHoldTheirFixedRows()
{
    QFETCH(int, type);
    QFETCH(int, rows);
    QFETCH(QVector<int>, firstAndLast);
    // The count is compared first because the last two indexes are derived from it; a wrong count
    // ends the test before the table is read.
    QCOMPARE(PortPositions::GetPosPortCount(type), rows);
    const int(*table)[2] = cat()->getPosPortTable(T(type));
    QVERIFY(table);
    // For type 1 with 10 rows these are rows 0, 1, 8 and 9, matched with the value pairs starting
    // at 0, 2, 4 and 6 of firstAndLast.
    const int at[4] = {0, 1, rows - 2, rows - 1};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(table[at[i]][0], firstAndLast.at(2 * i));
        QCOMPARE(table[at[i]][1], firstAndLast.at(2 * i + 1));
    }
}

void TestCatalogPictures::everyRowOfATableIsUsed()
{
    // A shared table is as long as its largest model needs, no row left over.
    QHash<const void *, int> used;
    QHash<const void *, int> rows;
    for (int type = 1; type <= 65; ++type) {
        const stPanelLayout *layout = PortPositions::GetPanelLayout(type);
        QVERIFY(layout);
        const void *table = layout->positions;
        // The longest kind string among the sharing models wins. If two models use 10 and 12 rows
        // of one table, positionCount must be 12: a larger count means a leftover row, a smaller
        // one a row outside the table.
        used[table] = qMax(used.value(table), int(qstrlen(layout->slotKinds)));
        rows[table] = layout->positionCount;
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        QCOMPARE(used.value(it.key()), it.value());
    // Types 0 and 66 lie one step outside the valid range at either end. The lookups answer with
    // null, zero or an empty list there, which callers can test for.
    QVERIFY(!PortPositions::GetPanelLayout(0) && !PortPositions::GetPanelLayout(66));
    QCOMPARE(PortPositions::GetPosPortCount(67), 0);
    QVERIFY(PortPositions::GetPanelPictureNames(68).isEmpty());
}

void TestCatalogPictures::colourVariantsPickTheirPictures()
{
    // Two colour models, two panels and icons; the 6 GHz model has two panels but one colour.
    QVERIFY(cat()->getColorInfoAvailable(T(58)));
    QVERIFY(!cat()->getColorInfoAvailable(T(65)));
    // The colour is given in lower case with an underscore, while the file name has a hyphen and a
    // capital B, so the name is mapped to a file rather than pasted into the path.
    QCOMPARE(cat()->getDetailViewIconImageName(T(58), QStringLiteral("jqz512_b"), false),
             kPrefix + QStringLiteral("panel_jqz512-B.png"));
    QCOMPARE(cat()->getDetailViewIconImageName(T(65), QString(), true),
             kPrefix + QStringLiteral("panel_jqz623_6g.png"));
    // The black and white pictures are not the same picture.
    const QImage white(kPrefix + QStringLiteral("panel_jqz512.png"));
    const QImage black(kPrefix + QStringLiteral("panel_jqz512-B.png"));
    QVERIFY(isPicture(white) && isPicture(black));
    // A pixel of the middle column, eight rows below the top edge, is compared. A gap of more than
    // 100 grey levels can't come from a small difference in shade, so a swapped or duplicated file
    // is noticed.
    QVERIFY(qGray(white.pixel(white.width() / 2, 8)) > qGray(black.pixel(black.width() / 2, 8)) + 100);
    // QImage compares size and pixels, so the same drawing stored under both names would fail.
    QVERIFY(QImage(kPrefix + QStringLiteral("panel_jqz623.png"))
            != QImage(kPrefix + QStringLiteral("panel_jqz623_6g.png")));
}

// QImage and the resource system work without a window system, so a plain QCoreApplication is
// enough and the test can run on a machine with no display.
QTEST_GUILESS_MAIN(TestCatalogPictures)
#include "tst_catalog_pictures.moc"
