// The front panel's rules without a window: where each port's icon lies, which icon
// a port's state picks, which ports a stack member's view draws, the stack badge,
// the stack buttons and the radios; and, over the whole catalogue, that the icons
// land on the sockets of the compiled-in panel pictures.

#include "views/PanelRules.h"

#include "catalog/PortPositions.h"
#include "resources/MeshlookResources.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// The one catalogue the rules under test read as well, so expectations taken from its tables
// follow a change of the table. Literal values elsewhere in the tests pin what must not move.
CAddDeviceInfoManager *cat()
{
    return CAddDeviceInfoManager::getInstance();
}

// A plain cast without a range check, so that rows can also pass numbers such as 90 that the
// catalogue does not have.
EModelNameType T(int type)
{
    return EModelNameType(type);
}

// The icon rectangle the table entry `entry` gives.
QRect entryRect(int type, int entry, bool wide)
{
    // Entries count from 0, so a port's own entry is its number minus 1. Both corners belong to a
    // QRect, which makes x to x + 25 a width of 26, x to x + 37 a width of 38 and y - 5 to y + 15
    // a height of 21. An entry at (140, 39) gives (140, 34) to (165, 54).
    const PosPortTable table = cat()->getPosPortTable(T(type));
    const int x = table[entry][0];
    const int y = table[entry][1];
    return QRect(QPoint(x, y - 5), QPoint(x + (wide ? 37 : 25), y + 15));
}

// Where the picture shows the socket of a table row: under the icon for ports and
// combo cages, at the position for the badge and the radios.
QRect socketRect(const stPanelLayout &layout, int row)
{
    const char kind = layout.slotKinds[row];
    // The kinds n, a, b and c, the stack number and the radios, are drawn at the table position
    // itself. The other kinds lie higher by the lift, as their icons do.
    const int lift = QByteArray("nabc").contains(kind) ? 0 : PortPositions::PortIconLift;
    return QRect(QPoint(layout.positions[row][0], layout.positions[row][1] - lift), PortPositions::GetSlotSize(kind));
}

// An intersection of two rectangles that do not meet is invalid and counts as 0, so the overlap
// check in iconsLandOnSockets fails cleanly for an icon beside its socket.
int area(const QRect &r)
{
    return r.isValid() ? r.width() * r.height() : 0;
}

// The count is set apart from the list, so a test can build a stack whose count and entries
// disagree, such as a count of 9 with one unit.
StackInfo stackOf(quint32 mode, quint32 count, const QList<qint32> &ids)
{
    StackInfo s;
    s.StackMode = mode;
    s.UnitCount = count;
    for (const qint32 id : ids) {
        StackUnitInfo unit;
        unit.UnitId = id;
        s.UnitList.append(unit);
    }
    return s;
}

} // namespace

// Needed before StackInfo can be a column of a test table and be fetched from it; the macro has to
// stand at global scope.
Q_DECLARE_METATYPE(StackInfo)

class TestViewsPanel : public QObject
{
    Q_OBJECT

private slots:
    // The icons and panel pictures are compiled-in resources, so this has to run before a test
    // loads one. The rule tests that follow compare plain functions with tables of expected
    // values. iconsLandOnSockets then joins them: it takes the rectangles from the same functions
    // and checks them against the layouts and the pictures of the catalogue.
    void initTestCase() { InitMeshlookResources(); }
    void portIconRect_data();
    void portIconRect();
    void portIconRectCorners();
    void iconShown_data();
    void iconShown();
    void iconChoice_data();
    void iconChoice();
    void rotationIsHalfATurn();
    void memberFilter_data();
    void memberFilter();
    void badge_data();
    void badge();
    void stackButtons_data();
    void stackButtons();
    void radios_data();
    void radios();
    void iconsLandOnSockets_data();
    void iconsLandOnSockets();
};

// Type is the catalogue number, port counts from 1 and entry from 0. The plain case is entry =
// port - 1; the other rows cover wide cages, the fibre side of combo ports and ports that must get
// no icon.
void TestViewsPanel::portIconRect_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("port");
    QTest::addColumn<unsigned>("combo");
    QTest::addColumn<int>("entry"); // -1: the empty rectangle
    QTest::addColumn<bool>("wide");

    QTest::newRow("28GT port 1 at its own entry") << 32 << 1 << 0u << 0 << false;
    QTest::newRow("28GT port 28, last port") << 32 << 28 << 0u << 27 << false;
    // Entry 28 exists in this table but holds the stack badge, see badge_data(). Looking up port -
    // 1 without asking for the number of ports would draw a port icon over the badge.
    QTest::newRow("28GT port 29 is the badge, not a port") << 32 << 29 << 0u << -1 << false;
    QTest::newRow("28GT port 30") << 32 << 30 << 0u << -1 << false;
    // Width depends on model and port together: ports 29 and 30 are wide cages on types 53 and 56,
    // but ordinary copper ports on the 52-port models below.
    QTest::newRow("30MC port 29 is a wide QSFP28 cage") << 53 << 29 << 0u << 28 << true;
    QTest::newRow("30TCs port 30 is a wide QSFP28 cage") << 56 << 30 << 0u << 29 << true;
    QTest::newRow("30MC port 28 normal width") << 53 << 28 << 0u << 27 << false;
    QTest::newRow("52GT port 29 is a copper port") << 33 << 29 << 0u << 28 << false;
    QTest::newRow("7700-52GT port 30 is a copper port") << 40 << 30 << 0u << 29 << false;
    QTest::newRow("16MT port 29") << 45 << 29 << 0u << -1 << false;
    // In combo state 1 the icon moves to the fibre cage, whose entries follow those of the ports.
    // Here the first combo port is 21 and its cage is entry 24, so port 22 gets 24 + (22 - 21) =
    // 25. States 0 and 2 stay at the port's own entry, 21.
    QTest::newRow("4600-24G port 22 fibre side at port 26's entry") << 7 << 22 << 1u << 25 << false;
    QTest::newRow("4600-24G port 22 copper at its own") << 7 << 22 << 0u << 21 << false;
    QTest::newRow("4600-24G port 22 combo state 2 at its own") << 7 << 22 << 2u << 21 << false;
    QTest::newRow("4600-24G port 21 fibre side") << 7 << 21 << 1u << 24 << false;
    // One below the first combo port: state 1 must be ignored, or the offset from port 21 would be
    // negative and point to entry 23.
    QTest::newRow("4600-24G port 20 not a combo port") << 7 << 20 << 1u << 19 << false;
    QTest::newRow("4720-10NT port 9 fibre side") << 23 << 9 << 1u << 10 << false;
    QTest::newRow("4720-10NT port 10 fibre side") << 23 << 10 << 1u << 11 << false;
    QTest::newRow("4721P-10NT port 10 fibre side") << 24 << 10 << 1u << 11 << false;
    QTest::newRow("4810P-10G port 9 fibre side") << 34 << 9 << 1u << 10 << false;
    QTest::newRow("4811P-10G port 10 fibre side") << 44 << 10 << 1u << 11 << false;
    QTest::newRow("4810P-18G port 17 fibre side") << 35 << 17 << 1u << 18 << false;
    // The same port number is a combo port on type 34 and a plain one on type 35, so the first
    // combo port has to come from the model.
    QTest::newRow("4810P-18G port 9 has no cage") << 35 << 9 << 1u << 8 << false;
    QTest::newRow("28GT combo state 1 on a model without combo ports") << 32 << 9 << 1u << 8 << false;
    QTest::newRow("port 0") << 32 << 0 << 0u << -1 << false;
    QTest::newRow("negative port") << 32 << -3 << 0u << -1 << false;
    QTest::newRow("52GT port 52") << 33 << 52 << 0u << 51 << false;
    QTest::newRow("52GT port 53 is the badge entry, no port") << 33 << 53 << 0u << -1 << false;
    // A table can be shorter than the highest port number asked for, so the lookup has to stop at
    // the model's own ports.
    QTest::newRow("short table: 5PoE port 6 is past its table") << 8 << 6 << 0u << -1 << false;
    QTest::newRow("short table: 5PoE port 52") << 8 << 52 << 0u << -1 << false;
    // From here on there is no table to read. The rule has to answer with the empty rectangle
    // before it touches an entry, also for a number outside the catalogue.
    QTest::newRow("terminal has no table") << 0 << 1 << 0u << -1 << false;
    QTest::newRow("Dante device has no table") << 66 << 1 << 0u << -1 << false;
    QTest::newRow("unknown model") << 67 << 1 << 0u << -1 << false;
    QTest::newRow("out of the catalogue") << 90 << 1 << 0u << -1 << false;
}

void TestViewsPanel::portIconRect()
{
    QFETCH(int, type);
    QFETCH(int, port);
    QFETCH(unsigned, combo);
    QFETCH(int, entry);
    QFETCH(bool, wide);
    const QRect rect = QvzPanelPortIconRect(T(type), port, combo);
    if (entry < 0) {
        QVERIFY(rect.isNull());
        // isNull() asks for zero width and height wherever the rectangle lies; this comparison
        // also pins it to the origin.
        QCOMPARE(rect, QRect(QPoint(0, 0), QPoint(-1, -1)));
        return;
    }
    QCOMPARE(rect, entryRect(type, entry, wide));
    // Checks the size against literal numbers, since the comparison above would accept an error
    // made in entryRect() as well.
    QCOMPARE(rect.size(), QSize(wide ? 38 : 26, 21));
}

// entryRect() reads the same table as the code under test, so a shifted table would go unnoticed
// there. These fixed corners catch it: a first port, a last port and a fibre cage.
void TestViewsPanel::portIconRectCorners()
{
    // The corners themselves, from the table's telling rows.
    QCOMPARE(QvzPanelPortIconRect(MODELNAME_JXQ4810_28GT, 1, 0), QRect(QPoint(140, 34), QPoint(165, 54)));
    QCOMPARE(QvzPanelPortIconRect(MODELNAME_JXQ4810_28GT, 28, 0), QRect(QPoint(547, 63), QPoint(572, 83)));
    QCOMPARE(QvzPanelPortIconRect(MODELNAME_JXQ4720_10NT, 9, 1), QRect(QPoint(460, 61), QPoint(485, 81)));
}

// With a link the icon is shown for the tested states from 2 to 10 and from 13 to 16, and hidden
// for 0, 1, 11, 12 and 17. A loop changes that for state 0 alone, and just on a switch.
void TestViewsPanel::iconShown_data()
{
    QTest::addColumn<unsigned>("status");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("apShown");

    QTest::newRow("0 no link") << 0u << false << false << false;
    QTest::newRow("0 with a loop shows on a switch only") << 0u << true << true << false;
    QTest::newRow("1") << 1u << false << false << false;
    // A loop does not bring back the icon in general: state 1 stays hidden, as does 12 further
    // down.
    QTest::newRow("1 with a loop") << 1u << true << false << false;
    QTest::newRow("2 10BASE") << 2u << false << true << true;
    QTest::newRow("6 1000BASE-T") << 6u << false << true << true;
    QTest::newRow("10 5GBASE-T") << 10u << false << true << true;
    QTest::newRow("11 abnormal") << 11u << false << false << false;
    QTest::newRow("12") << 12u << true << false << false;
    QTest::newRow("13 25G") << 13u << false << true << true;
    QTest::newRow("16 100G") << 16u << false << true << true;
    QTest::newRow("17") << 17u << false << false << false;
    // The largest unsigned value must not pass as a small or negative state after a conversion.
    QTest::newRow("huge") << 0xFFFFFFFFu << true << false << false;
}

void TestViewsPanel::iconShown()
{
    QFETCH(unsigned, status);
    QFETCH(bool, loop);
    QFETCH(bool, shown);
    QFETCH(bool, apShown);
    QCOMPARE(QvzPanelIsPortIconDisp(status, loop), shown);
    // The access point rule takes no loop flag, which is why state 0 with a loop gives different
    // results in the two columns.
    QCOMPARE(QvzPanelIsApPortIconDisp(status), apShown);
}

// Three inputs can raise the kind above normal: a loop, an SFP level of 1 or 2, and a load of 2
// make it abnormal, while a load of 1 makes it a warning. Abnormal wins when both apply. The
// picture then depends on the kind, the port's socket and, for the arrows, its direction.
void TestViewsPanel::iconChoice_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("port");
    QTest::addColumn<unsigned>("status");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<unsigned>("sfpRecv");
    QTest::addColumn<unsigned>("load");
    QTest::addColumn<unsigned>("combo");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name"); // expected picture, file name only

    // Type 32 turns its even ports (the lower row, mounted face down).
    QTest::newRow("link 1000 upright") << 32 << 1 << 6u << false << 0u << 0u << 0u << int(QVZ_PORT_ICON_NORMAL)
                                       << "link_color_1000base_t.png";
    // Same picture as the row above; the difference is the rotate flag, which iconChoice() works
    // out from the catalogue.
    QTest::newRow("link 1000 on a turned port") << 32 << 2 << 6u << false << 0u << 0u << 0u
                                                << int(QVZ_PORT_ICON_NORMAL) << "link_color_1000base_t.png";
    QTest::newRow("loop without link is abnormal") << 32 << 1 << 0u << true << 0u << 0u << 0u
                                                   << int(QVZ_PORT_ICON_ABNORMAL) << "abnormal_upward.png";
    QTest::newRow("load at limit on a linked port") << 32 << 1 << 6u << false << 0u << 2u << 0u
                                                    << int(QVZ_PORT_ICON_ABNORMAL) << "abnormal_upward.png";
    QTest::newRow("high load is a warning") << 32 << 1 << 6u << false << 0u << 1u << 0u
                                            << int(QVZ_PORT_ICON_WARNING) << "abnormal_up_ylw.png";
    // Warning and abnormal icons have a separate picture for each direction. Turning the downward
    // one as well would make it point up again.
    QTest::newRow("warning on a turned port points down, not turned") << 32 << 2 << 6u << false << 0u << 1u << 0u
                                                                       << int(QVZ_PORT_ICON_WARNING)
                                                                       << "abnormal_down_ylw.png";
    QTest::newRow("SFP level high beats the warning") << 32 << 1 << 6u << false << 2u << 1u << 0u
                                                      << int(QVZ_PORT_ICON_ABNORMAL) << "abnormal_upward.png";
    QTest::newRow("SFP level low") << 32 << 2 << 6u << false << 1u << 0u << 0u << int(QVZ_PORT_ICON_ABNORMAL)
                                   << "abnormal_down.png";
    QTest::newRow("loop beats the warning") << 32 << 1 << 6u << true << 0u << 1u << 0u
                                            << int(QVZ_PORT_ICON_ABNORMAL) << "abnormal_upward.png";
    QTest::newRow("SFP port 10G") << 32 << 25 << 7u << false << 0u << 0u << 0u << int(QVZ_PORT_ICON_NORMAL)
                                  << "sfp_color_10g.png";
    // One picture serves an abnormal SFP port, with no upward and downward versions as on the
    // copper ports.
    QTest::newRow("SFP port abnormal") << 32 << 25 << 7u << true << 0u << 0u << 0u << int(QVZ_PORT_ICON_ABNORMAL)
                                       << "sfp_!.png";
    QTest::newRow("QSFP28 stack link") << 53 << 29 << 8u << false << 0u << 0u << 0u << int(QVZ_PORT_ICON_NORMAL)
                                       << "qsfp28_color_stack-link.png";
    // Port 22 gets the SFP picture because of combo state 1. The speed state, 6, is the one that
    // gives a copper port its 1000BASE-T picture.
    QTest::newRow("combo port fibre side") << 7 << 22 << 6u << false << 0u << 0u << 1u << int(QVZ_PORT_ICON_NORMAL)
                                           << "sfp_color_1000base.png";
    // Without link and loop the path is the bare resource folder. Such a port is not drawn, as
    // iconShown_data() has it for state 0.
    QTest::newRow("link down names no picture") << 32 << 1 << 0u << false << 0u << 0u << 0u
                                                << int(QVZ_PORT_ICON_NORMAL) << "";
}

void TestViewsPanel::iconChoice()
{
    QFETCH(int, type);
    QFETCH(int, port);
    QFETCH(unsigned, status);
    QFETCH(bool, loop);
    QFETCH(unsigned, sfpRecv);
    QFETCH(unsigned, load);
    QFETCH(unsigned, combo);
    QFETCH(int, kind);
    QFETCH(QString, name);
    // The kind is checked by itself first, so a failure tells a wrong ranking of the inputs from a
    // wrong choice of picture.
    QCOMPARE(int(QvzPanelPortIconKind(loop, sfpRecv, load)), kind);
    const StQvzPortIcon icon = QvzPanelPortStateIcon(port, status, loop, sfpRecv, load, T(type), combo);
    QCOMPARE(icon.path, QStringLiteral(":/QVZmonitor/Resources/") + name);
    // Only a normal icon is turned, and exactly where the catalogue turns the port.
    const bool turnedPort = cat()->isIconRotatePort(T(type), unsigned(port));
    // Example: port 2 of type 32 is a turned port. With a normal icon rotate must be true, with
    // the warning icon false, because that picture already points down.
    QCOMPARE(icon.rotate, kind == QVZ_PORT_ICON_NORMAL && turnedPort);
    // A name can match and still lead nowhere, so the picture is loaded too. The empty name is
    // left out, as its path is just the folder.
    if (!name.isEmpty())
        QVERIFY2(!QPixmap(icon.path).isNull(), qPrintable(icon.path));
}

// A half turn sends pixel (x, y) to (25 - x, 21 - y) in a picture of 26 x 22: (0, 0) goes to (25,
// 21) and (25, 1) to (0, 20). A mirrored picture would put the red pixel at (25, 0) or (0, 21), so
// a flip cannot pass for a turn.
void TestViewsPanel::rotationIsHalfATurn()
{
    QVERIFY(cat()->isIconRotatePort(MODELNAME_JXQ4810_28GT, 2));
    QVERIFY(!cat()->isIconRotatePort(MODELNAME_JXQ4810_28GT, 1));
    QImage image(26, 22, QImage::Format_ARGB32);
    image.fill(Qt::black);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(25, 1, qRgb(0, 255, 0));
    const QImage turned = QvzPanelRotatePixmap(QPixmap::fromImage(image)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(turned.size(), image.size());
    QCOMPARE(turned.pixel(25, 21), qRgb(255, 0, 0));
    QCOMPARE(turned.pixel(0, 20), qRgb(0, 255, 0));
    // A null picture stays null, so a caller may turn the result of a failed load.
    QVERIFY(QvzPanelRotatePixmap(QPixmap()).isNull());
}

// In a stack, member m has its ports from m * 200 upwards, and the remainder after 200 is the
// label: 405 is member 2, label 5. The result is 0 when the port belongs to another member, has
// remainder 0 or lies past the last label, 53. Without a stack the port number is the label and
// the member is ignored.
void TestViewsPanel::memberFilter_data()
{
    QTest::addColumn<bool>("stacked");
    QTest::addColumn<int>("member");
    QTest::addColumn<quint32>("port");
    QTest::addColumn<int>("label"); // 0: skipped

    QTest::newRow("not stacked port 5") << false << 0 << 5u << 5;
    QTest::newRow("not stacked port 53 has its label") << false << 0 << 53u << 53;
    // One past the last label. The row above is accepted although no model here has 53 ports: the
    // limit is the number of labels, not the ports of a model.
    QTest::newRow("not stacked port 54") << false << 0 << 54u << 0;
    QTest::newRow("not stacked port 199") << false << 0 << 199u << 0;
    QTest::newRow("not stacked port 200") << false << 0 << 200u << 0;
    QTest::newRow("not stacked port 205") << false << 0 << 205u << 0;
    QTest::newRow("not stacked ignores the member") << false << 2 << 5u << 5;
    QTest::newRow("member 0 port 5") << true << 0 << 5u << 5;
    QTest::newRow("member 0 port 200 has number 0") << true << 0 << 200u << 0;
    QTest::newRow("member 0 port 205") << true << 0 << 205u << 0;
    QTest::newRow("member 1 port 201") << true << 1 << 201u << 1;
    QTest::newRow("member 1 port 400") << true << 1 << 400u << 0;
    QTest::newRow("member 2 port 405") << true << 2 << 405u << 5;
    QTest::newRow("member 2 port 5") << true << 2 << 5u << 0;
    QTest::newRow("member 2 port 205") << true << 2 << 205u << 0;
    QTest::newRow("member 2 port 453") << true << 2 << 453u << 53;
    QTest::newRow("member 2 port 600") << true << 2 << 600u << 0;
    QTest::newRow("member 3 port 603") << true << 3 << 603u << 3;
    // Member 3 has no upper end: 805 divided by 200 is 4, yet the port is kept with its remainder
    // 5. For the lower members the next member's first number is the end, as 400 shows for member
    // 1.
    QTest::newRow("member 3 port 805 (mod 200)") << true << 3 << 805u << 5;
    QTest::newRow("member 4 keeps nothing") << true << 4 << 5u << 0;
    QTest::newRow("member -1 keeps nothing") << true << -1 << 5u << 0;
    // Port 0 passes the member check, but its label would be 0, which already means skipped.
    QTest::newRow("member 0 port 0") << true << 0 << 0u << 0;
}

void TestViewsPanel::memberFilter()
{
    QFETCH(bool, stacked);
    QFETCH(int, member);
    QFETCH(quint32, port);
    QFETCH(int, label);
    QCOMPARE(QvzPanelLabelPort(stacked, member, port, kQvzPanelPortLabels), label);
}

// The badge has the entry right after the last port, so the entry equals the number of ports: 28,
// 52, 16 or 30. That is why portIconRect_data() refuses port 29 on type 32. Models that cannot be
// stacked give -1.
void TestViewsPanel::badge_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("entry");

    QTest::newRow("JXQ4810-28GT") << 32 << 28;
    QTest::newRow("JXQ4810P-28GT") << 36 << 28;
    QTest::newRow("JXQ7700-28GT") << 39 << 28;
    QTest::newRow("ZQJ4810-28GT") << 43 << 28;
    QTest::newRow("JXQ4810-52GT") << 33 << 52;
    QTest::newRow("JXQ7700-52GT") << 40 << 52;
    QTest::newRow("JXQ4820-16MT") << 45 << 16;
    QTest::newRow("JXQ7720-16TMs") << 48 << 16;
    QTest::newRow("JXQ4820-30MC") << 53 << 30;
    QTest::newRow("JXQ7720-30TCs") << 56 << 30;
    QTest::newRow("not stackable JXQ4600-24G") << 7 << -1;
    QTest::newRow("access point") << 61 << -1;
    QTest::newRow("terminal") << 0 << -1;
}

void TestViewsPanel::badge()
{
    QFETCH(int, type);
    QFETCH(int, entry);
    QCOMPARE(QvzPanelStackBadgeEntry(T(type)), entry);
    const QRect rect = QvzPanelStackBadgeRect(T(type));
    // Without a badge there is no entry to look up, so the function ends here; the image checks
    // below run for the stackable models.
    if (entry < 0) {
        QVERIFY(rect.isNull());
        return;
    }
    const PosPortTable table = cat()->getPosPortTable(T(type));
    // Placed at the table position without the upward shift of the port icons. Both corners count,
    // which makes the badge 15 x 19.
    QCOMPARE(rect, QRect(QPoint(table[entry][0], table[entry][1]), QPoint(table[entry][0] + 14, table[entry][1] + 18)));
    // The badge entry is the stack-number display the picture shows.
    QCOMPARE(PortPositions::GetPanelLayout(type)->slotKinds[entry], char(PANEL_SLOT_STACK_NUMBER));

    // The badge images.
    const QString prefix = QStringLiteral(":/QVZmonitor/Resources/");
    // With 0 as the first argument the badge is 1, whatever member is passed. With 2 the member
    // counts from 0 and the picture from 1, so member 2 shows 3.png. A member outside 0 to 3 gets
    // an empty name instead of a picture that does not exist.
    QCOMPARE(QvzPanelStackBadgeImage(0, 3), prefix + "1.png");
    QCOMPARE(QvzPanelStackBadgeImage(0, 5), prefix + "1.png");
    QCOMPARE(QvzPanelStackBadgeImage(2, 0), prefix + "1.png");
    QCOMPARE(QvzPanelStackBadgeImage(2, 2), prefix + "3.png");
    QCOMPARE(QvzPanelStackBadgeImage(2, 3), prefix + "4.png");
    QCOMPARE(QvzPanelStackBadgeImage(2, 4), QString());
    QCOMPARE(QvzPanelStackBadgeImage(2, -1), QString());
}

// Unit n sets bit n - 1: units 1 and 3 give 1 + 4 = 0x5. The order of the list does not matter,
// the ids do.
void TestViewsPanel::stackButtons_data()
{
    QTest::addColumn<StackInfo>("stack");
    QTest::addColumn<unsigned>("mask");

    QTest::newRow("units 1 and 3") << stackOf(2, 2, {1, 3}) << 0x5u;
    QTest::newRow("four units") << stackOf(2, 4, {1, 2, 3, 4}) << 0xFu;
    QTest::newRow("count 0") << stackOf(2, 0, {1, 2}) << 0x0u;
    // The count may claim more units than the list holds. Reading has to end with the list, here
    // after unit 2 and its bit 0x2.
    QTest::newRow("count past the entries") << stackOf(2, 9, {2}) << 0x2u;
    // The other way round the count is the limit: unit 2 is in the list but past the count, so it
    // gets no button.
    QTest::newRow("count below the entries") << stackOf(2, 1, {1, 2}) << 0x1u;
    // An id outside 1 to 4 has no button and would mean a shift by a wrong or negative number of
    // bits, as with 0 - 1.
    QTest::newRow("ids outside 1-4 show nothing") << stackOf(2, 3, {0, 5, -1}) << 0x0u;
}

void TestViewsPanel::stackButtons()
{
    QFETCH(StackInfo, stack);
    QFETCH(unsigned, mask);
    QCOMPARE(QvzPanelStackButtonMask(stack), mask);
}

// The entries say where the up to three radio indicators lie, -1 for none; they come after the LAN
// ports, so type 61 with two of them starts at entry 2. The flags say which radios are on. The
// third one is the second 5 GHz radio on type 62 but the 6 GHz radio on type 65, so the model
// decides which setting it follows.
void TestViewsPanel::radios_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("entries");
    QTest::addColumn<bool>("on24");
    QTest::addColumn<bool>("on5");
    QTest::addColumn<bool>("on5b");
    QTest::addColumn<bool>("on6");
    QTest::addColumn<QList<bool>>("enabled");

    QTest::newRow("JQZ502") << 57 << QList<int>{1, 2, -1} << true << true << false << false
                            << QList<bool>{true, true, false};
    // The third flag is true although the model has no third indicator. Position and state are
    // worked out apart, so a caller has to check the entry before it draws.
    QTest::newRow("JQZ622") << 64 << QList<int>{1, 2, -1} << false << true << true << false
                            << QList<bool>{false, true, true};
    QTest::newRow("JQZ802 two LAN ports") << 61 << QList<int>{2, 3, -1} << true << false << false << false
                                          << QList<bool>{true, false, false};
    QTest::newRow("JQZ613") << 62 << QList<int>{1, 2, 3} << false << false << true << false
                            << QList<bool>{false, false, true};
    QTest::newRow("JQZ813 6 GHz is not its third radio") << 63 << QList<int>{1, 2, 3} << false << false << false
                                                         << true << QList<bool>{false, false, false};
    QTest::newRow("JQZ623 6 GHz only") << 65 << QList<int>{1, 2, 3} << false << false << false << true
                                       << QList<bool>{false, false, true};
    // A switch has no radio to draw, yet its flags follow the settings. Here, too, the entry of -1
    // is what keeps an indicator from being drawn.
    QTest::newRow("switch") << 32 << QList<int>{-1, -1, -1} << true << true << true << true
                            << QList<bool>{true, true, true};
}

void TestViewsPanel::radios()
{
    QFETCH(int, type);
    QFETCH(QList<int>, entries);
    QFETCH(bool, on24);
    QFETCH(bool, on5);
    QFETCH(bool, on5b);
    QFETCH(bool, on6);
    QFETCH(QList<bool>, enabled);
    const StQvzRadioEntries got = QvzPanelRadioEntries(T(type));
    CWirelessInfo radios;
    radios.SetZone24GHzEnable(on24);
    radios.SetZone50GHzEnable(on5);
    radios.SetZone50GHzEnable_2(on5b);
    radios.SetZone60GHzEnable(on6);
    // Left without a value on purpose of the check: the call has to fill the three flags itself,
    // also for models with fewer radios.
    bool on[3];
    QvzPanelRadioEnabled(T(type), radios, on);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(got.entry[i], entries.at(i));
        QCOMPARE(on[i], enabled.at(i));
        if (entries.at(i) < 0)
            continue;
        const QRect rect = QvzPanelRadioRect(T(type), entries.at(i));
        const PosPortTable table = cat()->getPosPortTable(T(type));
        QCOMPARE(rect.topLeft(), QPoint(table[entries.at(i)][0], table[entries.at(i)][1]));
        // Radio indicators have a size of their own and lie at the table position, without the
        // upward shift of the port icons.
        QCOMPARE(rect.size(), QSize(38, 27));
        // The entry is a radio indicator of the picture, in band order.
        QCOMPARE(PortPositions::GetPanelLayout(type)->slotKinds[entries.at(i)], "abc"[i]);
    }
    // An entry far past the table must give an empty rectangle, not a read beyond its end.
    QVERIFY(QvzPanelRadioRect(T(type), 99).isNull());
}

// The rows come from the catalogue itself, so a switch or access point added there with a layout
// is tested without a change here. The number in the row name tells models with the same name
// apart.
void TestViewsPanel::iconsLandOnSockets_data()
{
    QTest::addColumn<int>("type");
    for (int type = 1; type < CAddDeviceInfoManager::EntryCount; ++type) {
        const EModelType kind = cat()->getModelType(T(type));
        if (PortPositions::GetPanelLayout(type) && (kind == MODELTYPE_SWITCH || kind == MODELTYPE_ACCESS_POINT))
            QTest::newRow(qPrintable(cat()->getModelName(T(type)) + QStringLiteral(" (%1)").arg(type))) << type;
    }
}

// Goes from the rules to the pixels: it lists the model's ports with the socket row each should
// cover, takes the icon rectangle from the rule and compares it with the layout and the picture.
// Badge and radios get a lighter check at the end.
void TestViewsPanel::iconsLandOnSockets()
{
    QFETCH(int, type);
    const stPanelLayout *layout = PortPositions::GetPanelLayout(type);
    const EModelNameType model = T(type);
    const bool accessPoint = cat()->getModelType(model) == MODELTYPE_ACCESS_POINT;
    const QString kinds = QString::fromLatin1(layout->slotKinds);
    // The picture the panel shows for the model (its first colour).
    const QString path = cat()->getDetailViewIconImageName(model, QString(), false);
    const QImage picture = QImage(path).convertToFormat(QImage::Format_ARGB32);
    // The pixel checks below need a loaded picture; a wrong path would otherwise show up as a
    // misplaced icon.
    QVERIFY2(!picture.isNull(), qPrintable(path));
    const QRect panel = picture.rect();

    // Every port the model has, with the socket row it must cover: its own, and for
    // a combo port in SFP mode the fibre cage drawn for it.
    struct Case {
        int port;
        unsigned combo;
        int row;
    };
    QList<Case> cases;
    // For an access point the port count is taken from the layout: the rows that are no radio
    // indicator. A switch has its count in the catalogue.
    const int ports = accessPoint ? int(std::count_if(kinds.begin(), kinds.end(), [](QChar c) {
        return !QStringLiteral("abc").contains(c);
    }))
                                  : cat()->getMaxPort(model);
    // Row port - 1 is read for each port below, so the layout must have at least that many rows.
    QVERIFY(ports >= 1 && ports <= kinds.size());
    for (int port = 1; port <= ports; ++port)
        cases.append({port, 0, port - 1});
    int fibre = 0;
    // The n-th fibre cage, counted from 0, belongs to the first combo port plus n. On type 7, with
    // combo ports from 21 on, the first cage is port 21 and the second is port 22, both asked for
    // in combo state 1.
    for (int row = 0; row < kinds.size(); ++row) {
        if (kinds.at(row) != QLatin1Char('f') && kinds.at(row) != QLatin1Char('F'))
            continue;
        // Fibre cages follow the ports in port order, one per combo port.
        const quint16 first = cat()->getStartComboPortNum(model);
        // A layout that draws fibre cages for a model without combo ports is an error in the
        // tables, and the sum below would make no sense.
        QVERIFY(first != CAddDeviceInfoManager::NoComboPort);
        cases.append({int(first) + fibre, 1, row});
        ++fibre;
    }
    for (const Case &c : qAsConst(cases)) {
        // One data row covers the ports of a whole model, so the port and combo state have to be
        // in the failure text.
        const QString where = QStringLiteral("port %1 combo %2").arg(c.port).arg(c.combo);
        const QRect icon = QvzPanelPortIconRect(model, c.port, c.combo);
        QVERIFY2(!icon.isNull(), qPrintable(where));
        // Also a condition for the pixel read below, which needs a point inside the picture.
        QVERIFY2(panel.contains(icon), qPrintable(where));
        // The overlap is compared in whole numbers: at least 8 tenths of the socket must lie under
        // the icon. For a socket of 200 pixels that means 160 or more.
        const QRect socket = socketRect(*layout, c.row);
        // The icon covers its socket: most of the socket under it, its middle on the
        // socket's dark opening, and no other socket's middle.
        QVERIFY2(area(icon & socket) * 10 >= area(socket) * 8, qPrintable(where));
        const QRgb middle = picture.pixel(icon.center());
        // The opaque check is needed besides the dark one, since a fully transparent pixel can
        // also have a grey value of 0.
        QVERIFY2(qGray(middle) < 60 && qAlpha(middle) == 255, qPrintable(where + " lies off its socket"));
        // Goes over the whole layout, so an icon that reaches the middle of the badge, a radio
        // indicator or the other side of a combo port fails as well.
        for (int row = 0; row < kinds.size(); ++row) {
            if (row != c.row)
                QVERIFY2(!icon.contains(socketRect(*layout, row).center()),
                         qPrintable(where + QStringLiteral(" covers row %1").arg(row)));
        }
    }

    const int badge = QvzPanelStackBadgeEntry(model);
    if (badge >= 0) {
        const QRect rect = QvzPanelStackBadgeRect(model);
        QVERIFY(panel.contains(rect));
        // Badge and radios are held to a looser rule than ports: inside the picture, with their
        // middle on the matching socket.
        QVERIFY(socketRect(*layout, badge).contains(rect.center()));
    }
    const StQvzRadioEntries radios = QvzPanelRadioEntries(model);
    for (const int entry : radios.entry) {
        if (entry < 0)
            continue;
        const QRect rect = QvzPanelRadioRect(model, entry);
        QVERIFY(panel.contains(rect));
        QVERIFY(socketRect(*layout, entry).contains(rect.center()));
    }
    // Checked in both directions: an access point must have a first radio, and a switch must have
    // none.
    QCOMPARE(accessPoint, radios.entry[0] >= 0);
}

QTEST_MAIN(TestViewsPanel)
#include "tst_views_panel.moc"
