// The network tree's rules as tables: which devices are drawn below a switch and in
// which order, the mark of a switch for its children, shown-or-not and row colours,
// the Dante leader mark, the joined icon canvas, the access point's own MACs, the
// row order and the reference-node choice.
//
// Devices are named by kind: S switch, A access point, U unsupported switch of the
// maker, D Dante device, T terminal; "x" after the name: its label leaves it out of
// snapshots. Rows are "PARENT.port DEVICE status".

#include "views/TreeRules.h"

#include <QPainter>
#include <QtTest>

#include <algorithm>

namespace {

// Builds a MAC from a short name: the first letter goes to byte 3 and the number, high byte first,
// to bytes 4 and 5. For S300 that is 'S', 0x01, 0x2C. The name must not be empty, and numbers
// above 65535 would repeat earlier MACs.
QByteArray M(const QString &name)
{
    // 02:00:00:<kind>:<number>; the name's letters keep distinct devices apart.
    QByteArray mac = QByteArray::fromHex("020000000000");
    // S1x and S1 are the same device with the same MAC; the x does not reach the address.
    const QString base = name.endsWith(QLatin1Char('x')) ? name.chopped(1) : name;
    mac[3] = static_cast<char>(base.at(0).toLatin1());
    mac[4] = static_cast<char>(base.mid(1).toInt() >> 8);
    mac[5] = static_cast<char>(base.mid(1).toInt() & 0xFF);
    return mac;
}

// The way back from M, without a trailing x. The casts to quint8 matter because char may be
// signed: the low byte of T200 is 0xC8, which would otherwise turn negative and spoil the number.
QString N(const QByteArray &mac)
{
    return QString(QLatin1Char(mac.at(3))) + QString::number((static_cast<quint8>(mac.at(4)) << 8)
                                                             | static_cast<quint8>(mac.at(5)));
}

// Answers the questions of the tree rules from the kind letter in the MAC and from what a test has
// put in the public fields, so a test can describe a network without any real device data.
class CFakeFacts : public IQvzTreeFacts
{
public:
    QSet<QByteArray> outOfSnapshot;
    QSet<QByteArray> dante; // answered as Dante devices whatever their names
    bool compTarget = true;
    QList<CCompareMatchInfo> rows;

    int ModelType(const QByteArray &mac) override
    {
        // Asked before the letter, so that a test can turn T1 into a Dante device without changing
        // its MAC.
        if (dante.contains(mac))
            return 1;
        // The kinds as the rules know them: 0 switch, 1 Dante device, 2 access point, 3
        // unsupported switch, and 4 for whatever is left, terminals included.
        switch (mac.at(3)) {
        case 'S':
            return 0;
        case 'D':
            return 1;
        case 'A':
            return 2;
        case 'U':
            return 3;
        default:
            return 4;
        }
    }
    bool SnapshotUse(const QByteArray &mac) override { return !outOfSnapshot.contains(mac); }
    bool CompTargetDevice() override { return compTarget; }
    QList<CCompareMatchInfo> Children(const QByteArray &mac) override
    {
        QList<CCompareMatchInfo> children;
        for (const CCompareMatchInfo &row : qAsConst(rows)) {
            if (row.GetParentMacAddr() == mac)
                children.append(row);
        }
        // Sorted with the same function the rules use, so children come in port order whatever the
        // order of the rows.
        QvzSortByParentPort(children);
        return children;
    }
};

// "S1.5 D1 3"; a device named with a trailing x is out of snapshots.
CCompareMatchInfo Row(const QString &text, CFakeFacts *facts = nullptr)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    const QStringList where = parts.at(0).split(QLatin1Char('.'));
    // The port "w" stands for the wireless side of an access point and becomes 0xFFFFFFFF, the
    // highest unsigned port number.
    const quint32 port = where.at(1) == QLatin1String("w") ? 0xFFFFFFFFu : where.at(1).toUInt();
    // Only noted when facts are given. Without them the x is dropped silently and the device
    // counts as used in snapshots.
    if (facts && parts.at(1).endsWith(QLatin1Char('x')))
        facts->outOfSnapshot.insert(M(parts.at(1)));
    // A missing status means 0, present and matching. The others are 1 port mismatch, 2 model
    // mismatch, 3 unknown and 4 lacking.
    return CCompareMatchInfo(M(where.at(0)), port, M(parts.at(1)),
                             static_cast<ENetWorkStatus>(parts.value(2, QStringLiteral("0")).toInt()));
}

QList<CCompareMatchInfo> Rows(const QStringList &texts, CFakeFacts *facts = nullptr)
{
    QList<CCompareMatchInfo> rows;
    for (const QString &text : texts)
        rows.append(Row(text, facts));
    return rows;
}

// The plan as an outline: one "-" per level below the reference.
QStringList Outline(const QList<StQvzTreeNode> &plan)
{
    QStringList lines;
    QList<int> depth;
    for (const StQvzTreeNode &node : plan) {
        // A node's parent is an index into the plan itself, negative for a child of the reference.
        // The lookup works only because a parent stands before its children: S1 with parent -1
        // gets depth 1, and S2 pointing at S1 gets depth 2, so "--S2".
        depth.append(node.parent < 0 ? 1 : depth.at(node.parent) + 1);
        lines.append(QString(depth.last(), QLatin1Char('-')) + N(node.mac));
    }
    return lines;
}

QImage Filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

// Qt Test pairs a test with its table by name, plan() with plan_data(), and runs the test once for
// each row. Renaming one of the two alone leaves QFETCH without data.
class TestViewsTree : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void planOfOtherFacts();
    void planOfGroupedRows_data();
    void planOfGroupedRows();
    void markKind_data();
    void markKind();
    void shownAndColour_data();
    void shownAndColour();
    void leaderMark_data();
    void leaderMark();
    void combinedCanvas();
    void accessPointOwnMacs_data();
    void accessPointOwnMacs();
    void rowOrder();
    void rowOrderOfTies_data();
    void rowOrderOfTies();
    void referenceNodeCandidates_data();
    void referenceNodeCandidates();
    void referenceNodeIndex_data();
    void referenceNodeIndex();
    void rowsIndexTheirOwnList();
    void macIndexKeepsLengthsApart_data();
    void macIndexKeepsLengthsApart();
};

void TestViewsTree::plan_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("compTarget");
    QTest::addColumn<QStringList>("outline");

    // Whether rows hang below a device makes it a branch, not its kind. S1 has the lowest port of
    // the drawn devices but comes last, because S2 is below it; A1 has nothing below and counts as
    // a leaf. T1 on port 1 is a terminal and is left out.
    QTest::newRow("leaves by port first, then branches each with its subtree")
        << QStringList{"S0.9 A1", "S0.5 D1", "S0.2 S1", "S1.3 S2", "S0.1 T1"} << true
        << QStringList{"-D1", "-A1", "-S1", "--S2"};
    // Following S2 leads back to S1, which is already in the drawn set. That stops the descent,
    // which would otherwise never end.
    QTest::newRow("a loop draws each switch once, under the first parent reached")
        << QStringList{"S0.1 S1", "S1.2 S2", "S2.3 S1"} << true << QStringList{"-S1", "--S2"};
    // The plan goes depth first: the whole subtree of S1 is finished before S2 is looked at, so S3
    // takes its own child S4 along under S1 and S2 is left bare.
    QTest::newRow("a device reported on two parents sits under the first branch drawn")
        << QStringList{"S0.1 S1", "S0.2 S2", "S1.4 S3", "S2.4 S3", "S3.1 S4"} << true
        << QStringList{"-S1", "--S3", "---S4", "-S2"};
    QTest::newRow("the reference reported below another switch is not drawn again")
        << QStringList{"S0.1 S1", "S1.1 S0", "S1.2 S2"} << true << QStringList{"-S1", "--S2"};
    QTest::newRow("terminals get no item") << QStringList{"S0.1 T1", "S0.2 T2 4"} << true << QStringList{};
    // Both Dante devices are lacking, but D2 is out of snapshots and therefore not compared, so
    // only D1 has a reason to be drawn.
    QTest::newRow("a lacking Dante device is drawn while compared")
        << QStringList{"S0.1 D1 4", "S0.2 D2x 4"} << true << QStringList{"-D1"};
    // D2 is present and needs no comparison to be drawn.
    QTest::newRow("with the comparison off, no lacking Dante device is drawn")
        << QStringList{"S0.1 D1 4", "S0.2 D2 0"} << false << QStringList{"-D2"};
    // S5 would be drawn anywhere else. It is missing because the walk does not go through D1,
    // which is refused.
    QTest::newRow("nothing is drawn below a refused device")
        << QStringList{"S0.1 D1x 4", "D1.1 S5"} << true << QStringList{};
    // S9 and A1 have nothing below them and come by port, 7 then 8. U1 on port 3 follows them
    // because it is a branch.
    QTest::newRow("lacking agents stay, leaves before branches")
        << QStringList{"S0.7 S9 4", "S0.3 U1", "U1.1 S2", "S0.8 A1 3"} << true
        << QStringList{"-S9", "-A1", "-U1", "--S2"};
    // The wireless port 0xFFFFFFFF must compare as unsigned. As a signed number it would be -1 and
    // put D3 before D4.
    QTest::newRow("wireless clients of an access point follow its wired ports")
        << QStringList{"S0.1 A1", "A1.w D3", "A1.2 D4"} << true << QStringList{"-A1", "--D4", "--D3"};
}

void TestViewsTree::plan()
{
    QFETCH(QStringList, rows);
    QFETCH(bool, compTarget);
    QFETCH(QStringList, outline);
    CFakeFacts facts;
    facts.compTarget = compTarget;
    // Also fills the facts with the devices marked x, so it has to come before the planning.
    QList<CCompareMatchInfo> list = Rows(rows, &facts);
    QvzSortByParentPort(list);
    // The reference has to be in the set from the start. Otherwise a row such as "S1.1 S0" would
    // draw it again below its own child.
    QSet<QByteArray> drawn{M("S0")};
    const QList<StQvzTreeNode> plan = QvzPlanChildren(facts, CQvzTreeRows(list), M("S0"), &drawn);
    QCOMPARE(Outline(plan), outline);
    // The set grows by one for each item, on top of the reference. A device drawn twice, or noted
    // as drawn without an item, would break the count.
    QCOMPARE(drawn.size(), outline.size() + 1);
}

void TestViewsTree::planOfOtherFacts()
{
    // The same rows planned with facts that answer otherwise: what each row is comes
    // from the facts planning, not from an earlier plan.
    CFakeFacts terminal;
    CFakeFacts dante;
    dante.dante.insert(M("T1"));
    // One set of indexed rows serves both facts. As a terminal T1 gets no item and S2 below it is
    // not reached; as a Dante device T1 is drawn and brings S2 with it.
    const CQvzTreeRows rows(Rows({"S0.1 T1", "T1.1 S2"}));
    // The second round plans with the first facts again after the others have used the rows, so
    // anything left over from either would show.
    for (int round = 0; round < 2; ++round) {
        QSet<QByteArray> drawn{M("S0")};
        QCOMPARE(Outline(QvzPlanChildren(terminal, rows, M("S0"), &drawn)), QStringList{});
        // Each plan adds what it draws to the set, so every plan needs a fresh one.
        drawn = {M("S0")};
        QCOMPARE(Outline(QvzPlanChildren(dante, rows, M("S0"), &drawn)), (QStringList{"-T1", "--S2"}));
    }
}

void TestViewsTree::planOfGroupedRows_data()
{
    // Random networks from a fixed seed: switches, access points (wireless clients on
    // port 0xFFFFFFFF), unsupported switches and Dante devices below each other, with
    // loops and devices reported on two parents; terminals crowd a few ports.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("devices");
    QTest::addColumn<int>("terminals");
    QTest::addColumn<bool>("deviceTies"); // devices may share a port of one parent
    QTest::addColumn<bool>("compTarget");

    // The u is needed: a value must have exactly the type of its column, and a plain 11 would be
    // an int.
    QTest::newRow("terminals share ports, devices do not") << 11u << 40 << 400 << false << true;
    QTest::newRow("terminals share ports, comparison off") << 12u << 40 << 400 << false << false;
    QTest::newRow("devices share ports as well") << 13u << 40 << 400 << true << true;
    QTest::newRow("few devices crowded on few ports") << 14u << 12 << 60 << true << true;
    QTest::newRow("a large network") << 15u << 300 << 3000 << false << true;
    QTest::newRow("a large network with devices behind hubs") << 16u << 300 << 3000 << true << false;
}

void TestViewsTree::planOfGroupedRows()
{
    // A redraw's rows grouped by parent and sorted within each parent plan the same
    // items, marks and counts as the rows in the full sort's order, ties included.
    QFETCH(quint32, seed);
    QFETCH(int, devices);
    QFETCH(int, terminals);
    QFETCH(bool, deviceTies);
    QFETCH(bool, compTarget);
    // A linear congruential generator that relies on 32-bit wrap-around. The low 8 bits are
    // dropped because they repeat after short periods. It returns 0 to bound - 1, and bound must
    // not be 0. Every call moves the seed on, so adding or removing a call changes the rest of the
    // network.
    auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    // One letter is drawn for each device: five chances in eight for a switch and one each for the
    // other kinds. Terminals are made separately below.
    const QString kinds = QStringLiteral("SSSSSAUD");
    QList<QByteArray> deviceMacs;
    for (int i = 0; i < devices; ++i)
        deviceMacs.append(M(QString(kinds.at(static_cast<int>(next(kinds.size())))) + QString::number(i)));
    CFakeFacts facts;
    facts.compTarget = compTarget;
    // OK is listed three times to make it more frequent: three of seven draws give it.
    const ENetWorkStatus statuses[] = {NETWORK_STATUS_OK, NETWORK_STATUS_OK, NETWORK_STATUS_OK,
                                       NETWORK_STATUS_PORT_UNMATCH, NETWORK_STATUS_MODEL_UNMATCH,
                                       NETWORK_STATUS_UNKNOW, NETWORK_STATUS_LACK};
    auto status = [&] { return statuses[next(sizeof statuses / sizeof statuses[0])]; };
    // Ports 1 to 3 only, so that many rows tie. On an access point about one row in three goes to
    // the wireless port instead.
    auto port = [&](bool wireless) { return wireless && next(3) == 0 ? 0xFFFFFFFFu : 1 + next(3); };
    QList<CCompareMatchInfo> rows;
    // Starts above the shared ports 1 to 3, so a port counted up from here belongs to one device
    // row only.
    int devicePort = 10;
    for (int i = 0; i < devices; ++i) {
        const QByteArray &mac = deviceMacs.at(i);
        if (next(5) == 0)
            facts.outOfSnapshot.insert(mac);
        // Below an earlier device; now and then below a second one, or a later one (a loop).
        const int below = 1 + static_cast<int>(next(next(6) == 0 ? 3 : 1));
        // The first two rows choose among earlier devices, the third among all of them, which is
        // what makes loops possible. The first device gets no row, since next(0) would divide by
        // zero.
        for (int k = 0; k < below && i > 0; ++k) {
            const QByteArray &parent = deviceMacs.at(static_cast<int>(next(k == 2 ? devices : i)));
            const bool wireless = parent.at(3) == 'A';
            const quint32 at = deviceTies ? port(wireless) : static_cast<quint32>(devicePort++);
            rows.append(CCompareMatchInfo(parent, at, mac, status()));
        }
    }
    for (int i = 0; i < terminals; ++i) {
        const QByteArray &parent = deviceMacs.at(static_cast<int>(next(devices)));
        const QByteArray mac = M(QStringLiteral("T%1").arg(i));
        // Now and then on a port a device is on (behind a hub with it).
        const quint32 at = next(4) == 0 ? static_cast<quint32>(10 + next(static_cast<quint32>(devicePort - 9)))
                                        : port(parent.at(3) == 'A');
        rows.append(CCompareMatchInfo(parent, at, mac, status()));
        if (next(4) == 0) // a terminal seen twice, as behind two switches
            rows.append(CCompareMatchInfo(deviceMacs.at(static_cast<int>(next(devices))), port(false), mac, status()));
    }
    // The rows come in no order, as the network model may give them.
    for (int i = rows.size() - 1; i > 0; --i)
        rows.swapItemsAt(i, static_cast<int>(next(static_cast<quint32>(i + 1))));

    // The same rows indexed in two ways: in the order of one sort over the whole list, and grouped
    // by parent with each group sorted apart. The first is the measure for the second.
    const CQvzTreeRows sorted(rows, QvzParentPortOrder(rows));
    const CQvzTreeRows grouped(rows, facts);
    // Writes each item as parent index, name, status, mark and number of present children, so that
    // comparing two lists of lines compares structure, order and marks at once. The drawn set is
    // made anew for each plan.
    auto plan = [&](const CQvzTreeRows &indexed, const QByteArray &reference) {
        QSet<QByteArray> drawn{reference};
        QStringList lines;
        const QList<StQvzTreeNode> nodes = QvzPlanChildren(facts, indexed, reference, &drawn);
        for (const StQvzTreeNode &node : nodes) {
            lines.append(QStringLiteral("%1 %2 %3 %4 [%5]")
                             .arg(node.parent)
                             .arg(N(node.mac))
                             .arg(node.status)
                             .arg(indexed.ChildrenMarkKind(facts, node.mac))
                             .arg(indexed.PresentChildCount(node.mac)));
        }
        return lines;
    };
    // The reference-node candidates read from the groups are those read row by row.
    const QList<QByteArray> offered = QvzReferenceNodeCandidates(facts, rows);
    QCOMPARE(sorted.ReferenceNodeCandidates(facts), offered);
    QCOMPARE(grouped.ReferenceNodeCandidates(facts), offered);
    int planned = 0;
    // Every device takes its turn as the reference, so the same rows are walked from many starting
    // points, leaves and loops included.
    for (const QByteArray &reference : qAsConst(deviceMacs)) {
        const QStringList want = plan(sorted, reference);
        QCOMPARE(plan(grouped, reference), want);
        // The mark and count kept for each parent are those of its rows read one by one.
        const QList<CCompareMatchInfo> children = sorted.ChildrenOf(reference);
        QCOMPARE(grouped.ChildrenMarkKind(facts, reference), QvzChildrenMarkKind(facts, children));
        QCOMPARE(grouped.PresentChildCount(reference), QvzPresentChildCount(children));
        planned += want.size();
    }
    // Guards against an empty success: if nearly all the plans were empty, the comparisons above
    // would pass without testing anything.
    QVERIFY(planned > devices);
}

void TestViewsTree::markKind_data()
{
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<bool>("compTarget");
    // 0 is no mark, 1 the alert and 2 the information mark.
    QTest::addColumn<int>("kind");

    QTest::newRow("all present") << QStringList{"S0.1 S1 0", "S0.2 T1 0"} << true << 0;
    // This pair and the next hold the same statuses in both orders, so neither the first nor the
    // last marked child may decide. An alert outranks information wherever it stands.
    QTest::newRow("lacking switch, then unknown switch: alert")
        << QStringList{"S0.1 S1 4", "S0.2 S2 3"} << true << 1;
    QTest::newRow("unknown switch, then lacking switch: alert still wins")
        << QStringList{"S0.1 S2 3", "S0.2 S1 4"} << true << 1;
    QTest::newRow("only an unknown switch: information") << QStringList{"S0.1 S2 3"} << true << 2;
    QTest::newRow("port and model mismatch mark too") << QStringList{"S0.1 S1 1"} << true << 1;
    QTest::newRow("model mismatch") << QStringList{"S0.1 S1 2"} << true << 1;
    // For a terminal the comparison must be on. A lacking switch, as the colour table shows, is
    // shown in red even with it off.
    QTest::newRow("comparison off: a lacking terminal marks nothing")
        << QStringList{"S0.1 T1 4"} << false << 0;
    QTest::newRow("comparison on: a lacking compared terminal alerts") << QStringList{"S0.1 T1 4"} << true << 1;
    QTest::newRow("a terminal out of snapshots marks nothing") << QStringList{"S0.1 T1x 3"} << true << 0;
    QTest::newRow("an unknown Dante device out of snapshots marks nothing") << QStringList{"S0.1 D1x 3"} << true << 0;
    QTest::newRow("an unknown compared Dante device informs") << QStringList{"S0.1 D1 3"} << true << 2;
}

void TestViewsTree::markKind()
{
    QFETCH(QStringList, children);
    QFETCH(bool, compTarget);
    QFETCH(int, kind);
    CFakeFacts facts;
    facts.compTarget = compTarget;
    // The call to Rows runs before the rule does, so devices marked x are already known to the
    // facts when the children are judged.
    QCOMPARE(QvzChildrenMarkKind(facts, Rows(children, &facts)), kind);
}

void TestViewsTree::shownAndColour_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("compTarget");
    QTest::addColumn<bool>("labelFlag");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QColor>("colour"); // invalid: none set

    const QColor red(244, 20, 0);
    const QColor blue(0, 126, 230);
    // Blue is for unknown devices, red for lacking or mismatched ones. Switches, access points and
    // unsupported switches take their colour whatever the flag says; the flag matters for Dante
    // devices and terminals.
    QTest::newRow("switch OK") << "S1" << true << true << 0 << true << QColor();
    QTest::newRow("switch unknown is blue even with the flag off") << "S1" << true << false << 3 << true << blue;
    QTest::newRow("lacking switch is red and shown, comparison off") << "S1" << false << false << 4 << true << red;
    QTest::newRow("access point port mismatch") << "A1" << true << true << 1 << true << red;
    QTest::newRow("unsupported switch model mismatch") << "U1" << true << true << 2 << true << red;
    // Shown and coloured are separate answers: the device is present, so it is shown, but without
    // its label flag it gets no colour.
    QTest::newRow("terminal with the flag off: nothing") << "T1" << true << false << 3 << true << QColor();
    QTest::newRow("compared lacking terminal: shown, red") << "T1" << true << true << 4 << true << red;
    // A lacking terminal has only the comparison to justify its row. With that off it is hidden,
    // and no colour is reported even though the flag is on.
    QTest::newRow("lacking terminal, comparison off: hidden") << "T1" << false << true << 4 << false << QColor();
    QTest::newRow("lacking terminal out of snapshots: hidden") << "T1x" << true << false << 4 << false << QColor();
    QTest::newRow("compared unknown Dante device: blue") << "D1" << true << true << 3 << true << blue;
    // An unknown number must not fall into red or blue, and the device stays visible.
    QTest::newRow("a status beyond the known ones has no colour") << "S1" << true << true << 9 << true << QColor();
}

void TestViewsTree::shownAndColour()
{
    QFETCH(QString, device);
    QFETCH(bool, compTarget);
    QFETCH(bool, labelFlag);
    QFETCH(int, status);
    QFETCH(bool, shown);
    QFETCH(QColor, colour);
    CFakeFacts facts;
    facts.compTarget = compTarget;
    if (device.endsWith(QLatin1Char('x')))
        facts.outOfSnapshot.insert(M(device));
    const auto s = static_cast<ENetWorkStatus>(status);
    QCOMPARE(QvzIsDisp(facts, M(device), s), shown);
    // A colour that no rule produces. If it is still there after a false result, the function has
    // left the caller's colour alone.
    QColor got(1, 2, 3);
    QCOMPARE(QvzIsChangeColor(facts, M(device), labelFlag, s, &got), colour.isValid());
    QCOMPARE(got, colour.isValid() ? colour : QColor(1, 2, 3));
}

void TestViewsTree::leaderMark_data()
{
    QTest::addColumn<bool>("dante");
    QTest::addColumn<unsigned>("connectPort");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QString>("path");

    const QString primary = QLatin1String(kLeaderPrimaryPath);
    const QString secondary = QLatin1String(kLeaderSecondaryPath);
    // The states are counted from 0. A device attached at its primary port, 0, finds its leader at
    // place 1; one attached at its secondary port, 1, finds it at place 3. A leader in the other
    // port's place gives no mark.
    QTest::newRow("primary attachment, leader at 1") << true << 0u << QStringList{"Follower", "Leader"} << primary;
    QTest::newRow("secondary attachment, leader at 1: none")
        << true << 1u << QStringList{"Follower", "Leader"} << QString();
    QTest::newRow("secondary attachment, leader at 3")
        << true << 1u << QStringList{"Follower", "Follower", "Follower", "Leader"} << secondary;
    QTest::newRow("primary attachment, leader only at 2: none")
        << true << 0u << QStringList{"", "", "Leader"} << QString();
    QTest::newRow("leader at 4 or later counts for nothing")
        << true << 1u << QStringList{"", "", "", "", "Leader"} << QString();
    // Here "leader" differs from "Leader" in case only, and that is enough to give no mark.
    QTest::newRow("the text is exact") << true << 0u << QStringList{"leader"} << QString();
    QTest::newRow("no Dante device, no mark") << false << 0u << QStringList{"Leader"} << QString();
}

void TestViewsTree::leaderMark()
{
    QFETCH(bool, dante);
    QFETCH(unsigned, connectPort);
    QFETCH(QStringList, states);
    QFETCH(QString, path);
    QCOMPARE(QvzLeaderMarkPath(dante, connectPort, states), path);
}

void TestViewsTree::combinedCanvas()
{
    // 20 + 2 + 30 wide; 2 higher than the reference picture; each centred.
    const QImage mark = Filled(20, 16, Qt::red);
    const QImage picture = Filled(30, 32, Qt::blue);
    const QImage canvas = QvzCombineImagesHorizontally({mark, picture}, 1);
    // The canvas is 32 + 2 = 34 high. The mark starts at (34 - 16) / 2 = 9 and fills rows 9 to 24;
    // the picture starts at (34 - 32) / 2 = 1. Across, the mark has columns 0 to 19, the gap 20
    // and 21, and the picture begins at 22. The pixels below are taken at these edges.
    QCOMPARE(canvas.size(), QSize(52, 34));
    QCOMPARE(canvas.pixelColor(0, 8).alpha(), 0);
    QCOMPARE(canvas.pixelColor(0, 9), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(19, 24), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(19, 25).alpha(), 0);
    QCOMPARE(canvas.pixelColor(21, 10).alpha(), 0); // the gap
    QCOMPARE(canvas.pixelColor(22, 1), QColor(Qt::blue));

    // A picture that cannot be loaded is 0 x 0 but keeps its gap.
    QCOMPARE(QvzCombineImagesHorizontally({QImage(), picture}, 1).size(), QSize(32, 34));
    // The height follows the second picture, not the taller one: 0 + 2 = 2, although the mark is
    // 16 high.
    QCOMPARE(QvzCombineImagesHorizontally({mark, QImage()}, 1).size(), QSize(22, 2));
    // A single empty picture has no neighbour to keep a gap from, so nothing is left to make a
    // canvas of.
    QVERIFY(QvzCombineImagesHorizontally({QImage()}, 0).isNull());
}

void TestViewsTree::accessPointOwnMacs_data()
{
    QTest::addColumn<QByteArray>("ap");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<bool>("modelChecks");
    QTest::addColumn<int>("modules");
    QTest::addColumn<bool>("controller");
    QTest::addColumn<bool>("radio");

    const QByteArray ap = QByteArray::fromHex("0a0b0c0d0e10");
    // Replaces the last byte and keeps the first five. The base ends in 0x10, so 0x18 is base + 8.
    auto last = [](const QByteArray &mac, int byte) {
        QByteArray other = mac;
        other[5] = static_cast<char>(byte);
        return other;
    };
    // The radio addresses start at base + 8. They end at base + 23 with one module and at base +
    // 31 with two. The rows test both sides of these limits.
    QTest::newRow("base + 1 is the virtual controller") << ap << last(ap, 0x11) << true << 1 << true << false;
    QTest::newRow("base + 1 without the model's check") << ap << last(ap, 0x11) << false << 1 << false << false;
    QTest::newRow("base + 8 is the first radio MAC") << ap << last(ap, 0x18) << true << 1 << false << true;
    QTest::newRow("base + 23 is the last one with one module") << ap << last(ap, 0x27) << true << 1 << false << true;
    QTest::newRow("base + 24 is not own with one module") << ap << last(ap, 0x28) << true << 1 << false << false;
    QTest::newRow("base + 7 is not own") << ap << last(ap, 0x17) << true << 1 << false << false;
    QTest::newRow("base + 31 is own with two modules") << ap << last(ap, 0x2f) << true << 2 << false << true;
    QTest::newRow("base + 32 is not own with two modules") << ap << last(ap, 0x30) << true << 2 << false << false;
    QTest::newRow("no modules, no radio MACs") << ap << last(ap, 0x18) << true << 0 << false << false;
    QTest::newRow("neither the controller check nor a module: nothing own")
        << ap << last(ap, 0x11) << false << 0 << false << false;
    QTest::newRow("three modules are no known layout") << ap << last(ap, 0x18) << false << 3 << false << false;
    // 0xF8 is base + 8 and would be the first radio address, but 0xF0 + 23 is 0x107 and no longer
    // fits in the byte. The whole window is then dropped, not just the part beyond 0xFF.
    QTest::newRow("a window over 0xFF matches nothing")
        << last(ap, 0xF0) << last(ap, 0xF8) << true << 1 << false << false;
    // 0xFF + 1 cut to a byte is 0x00, so comparing after the cut would wrongly accept this
    // address.
    QTest::newRow("the controller does not wrap past 0xFF")
        << last(ap, 0xFF) << last(ap, 0x00) << true << 1 << false << false;
    // The last byte, 0x11, is base + 1 and would match by itself. The fifth byte is 0x0f instead
    // of 0x0e.
    QTest::newRow("another first five bytes") << ap << QByteArray::fromHex("0a0b0c0d0f11") << true << 1 << false
                                              << false;
    QTest::newRow("a MAC that is not 6 bytes") << ap << QByteArray::fromHex("0a0b0c0d0e") << true << 1 << false
                                               << false;
}

void TestViewsTree::accessPointOwnMacs()
{
    QFETCH(QByteArray, ap);
    QFETCH(QByteArray, mac);
    QFETCH(bool, modelChecks);
    QFETCH(int, modules);
    QFETCH(bool, controller);
    QFETCH(bool, radio);
    QCOMPARE(QvzIsVirtualControllerMac(ap, mac, modelChecks), controller);
    QCOMPARE(QvzIsWirelessModuleMac(ap, mac, modules), radio);
    // An access point said to have no addresses of its own has none, whatever the last byte.
    if (!QvzHasAccessPointOwnMacs(modelChecks, modules)) {
        // All 256 last bytes are tried, so the short answer cannot disagree with either of the
        // detailed ones.
        for (int byte = 0; byte < 256; ++byte) {
            QByteArray other = ap;
            other[5] = static_cast<char>(byte);
            QVERIFY(!QvzIsVirtualControllerMac(ap, other, modelChecks));
            QVERIFY(!QvzIsWirelessModuleMac(ap, other, modules));
        }
    }
}

void TestViewsTree::rowOrder()
{
    const QByteArray low = QByteArray::fromHex("02000000007f");
    const QByteArray high = QByteArray::fromHex("020000000080");
    const QByteArray prefix = QByteArray::fromHex("0200000000");
    // Listed in exactly the reverse of the expected order, so each neighbouring pair has to be
    // turned round by one of the rules: parent bytes, unsigned port, or shorter parent first.
    QList<CCompareMatchInfo> rows{CCompareMatchInfo(high, 1, M("T1"), NETWORK_STATUS_OK),
                                  CCompareMatchInfo(low, 0xFFFFFFFFu, M("T2"), NETWORK_STATUS_OK),
                                  CCompareMatchInfo(low, 0x80000000u, M("T3"), NETWORK_STATUS_OK),
                                  CCompareMatchInfo(low, 2, M("T4"), NETWORK_STATUS_OK),
                                  CCompareMatchInfo(prefix, 9, M("T5"), NETWORK_STATUS_OK)};
    QvzSortByParentPort(rows);
    QStringList order;
    for (const CCompareMatchInfo &row : qAsConst(rows))
        order.append(N(row.GetMacAddr()));
    // A prefix parent first; 0x80 above 0x7f as unsigned bytes; ports unsigned.
    QCOMPARE(order, (QStringList{"T5", "T4", "T3", "T2", "T1"}));
}

void TestViewsTree::rowOrderOfTies_data()
{
    QTest::addColumn<QList<QByteArray>>("parents");

    const QByteArray six = QByteArray::fromHex("020000000001");
    const QByteArray high = QByteArray::fromHex("02000000ff80");
    // With signed bytes 0xff, 0x80 and 0x82 would be negative and sort before the small values.
    QTest::newRow("MACs, bytes above 0x7f among them")
        << QList<QByteArray>{six, high, QByteArray::fromHex("0200000000ff"), QByteArray::fromHex("82000000007f")};
    QTest::newRow("no parent and prefixes of each other")
        << QList<QByteArray>{QByteArray(), six.left(5), six, QByteArray::fromHex("02000000000100"), high};
    QTest::newRow("a parent longer than a MAC")
        << QList<QByteArray>{six, QByteArray::fromHex("0200000000010203"), high};
}

void TestViewsTree::rowOrderOfTies()
{
    // Many rows share a parent and a port (terminals behind a hub): they must come out
    // in the order a sort of the rows themselves by QvzParentPortLess gives, which is
    // what the tree has always drawn.
    QFETCH(QList<QByteArray>, parents);
    QList<CCompareMatchInfo> rows;
    quint32 seed = 7;
    for (int i = 0; i < 600; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Parent and port come from different bits of one draw. With at most 5 parents and 4 ports
        // there are no more than 20 different pairs for 600 rows, so ties are certain.
        const QByteArray parent = parents.at(static_cast<int>((seed >> 8) % static_cast<quint32>(parents.size())));
        const quint32 port = (seed >> 20) % 4 == 3 ? 0xFFFFFFFFu : (seed >> 20) % 4;
        rows.append(CCompareMatchInfo(parent, port, M(QStringLiteral("T%1").arg(i)), NETWORK_STATUS_OK));
    }
    // Copied before the sort, because both must start from the same order: std::sort is not
    // stable, and where it leaves equal rows depends on how they stood at the start.
    QList<CCompareMatchInfo> expected = rows;
    std::sort(expected.begin(), expected.end(), QvzParentPortLess);
    QvzSortByParentPort(rows);
    QStringList got;
    QStringList want;
    for (int i = 0; i < rows.size(); ++i) {
        // Parent and port cannot tell tied rows apart, so the comparison uses the terminal, whose
        // number is different in every row.
        got.append(N(rows.at(i).GetMacAddr()));
        want.append(N(expected.at(i).GetMacAddr()));
    }
    QCOMPARE(got, want);
}

void TestViewsTree::referenceNodeCandidates_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("parents of rows that are not LACK, once, in first-row order")
        << QStringList{"S2.1 T1", "S1.1 PC", "S2.4 S1", "S1.2 S2"} << QStringList{"S2", "S1"};
    // S1 stands first in the list, but its first row that is not lacking is the last one. Status
    // 3, unknown, counts as present here.
    QTest::newRow("a switch with only LACK rows is not offered until one is present")
        << QStringList{"S1.1 T1 4", "S2.1 T2", "S1.2 T3 4", "S1.3 T4 3"} << QStringList{"S2", "S1"};
    QTest::newRow("only LACK rows") << QStringList{"S1.1 T1 4"} << QStringList{};
    // Only the kind of the parent is asked. A1 qualifies although its one row is wireless, and U1
    // although it is unsupported.
    QTest::newRow("Dante devices and terminals are never offered")
        << QStringList{"D1.1 T1", "T2.1 T3", "A1.w T4", "U1.1 T5"} << QStringList{"A1", "U1"};
    QTest::newRow("offered in the order of their first present row, not of their first row")
        << QStringList{"S1.1 T1 4", "S2.1 T2 4", "S3.1 T3", "S2.2 T4", "S1.2 T5 3"} << QStringList{"S3", "S2", "S1"};
    // S4 and S5 tie on port 1 of S2. The expected order is also the reverse of the order by MAC,
    // so an index that returned its parents as sorted would fail.
    QTest::newRow("two devices on one port: the rows are grouped again in the full order")
        << QStringList{"S3.2 T1", "S2.1 S4", "S2.1 S5", "S1.1 T2 4", "S1.2 T3"} << QStringList{"S3", "S2", "S1"};
}

void TestViewsTree::referenceNodeCandidates()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, offered);
    CFakeFacts facts;
    const QList<CCompareMatchInfo> list = Rows(rows);
    auto names = [](const QList<QByteArray> &macs) {
        QStringList got;
        for (const QByteArray &mac : macs)
            got.append(N(mac));
        return got;
    };
    QCOMPARE(names(QvzReferenceNodeCandidates(facts, list)), offered);
    // The same from the rows indexed by parent: in list order, in the full sort's
    // order, and grouped with the facts (each parent's rows sorted apart).
    QCOMPARE(names(CQvzTreeRows(list).ReferenceNodeCandidates(facts)), offered);
    QCOMPARE(names(CQvzTreeRows(list, QvzParentPortOrder(list)).ReferenceNodeCandidates(facts)), offered);
    QCOMPARE(names(CQvzTreeRows(list, facts).ReferenceNodeCandidates(facts)), offered);
}

void TestViewsTree::rowsIndexTheirOwnList()
{
    // Rows indexed for one list answer for that list only: a copy that shares its
    // data, not an equal list made apart or the list changed since.
    const QList<CCompareMatchInfo> list = Rows({"S1.1 T1", "S1.2 S2"});
    const CQvzTreeRows rows(list);
    // QList shares its data until one copy is changed, so this copy still refers to the rows that
    // were indexed.
    const QList<CCompareMatchInfo> shared = list;
    QVERIFY(rows.Indexes(list));
    QVERIFY(rows.Indexes(shared));
    QVERIFY(!rows.Indexes(Rows({"S1.1 T1", "S1.2 S2"})));
    QList<CCompareMatchInfo> changed = list;
    // The non-const access detaches the copy, which gives it data of its own. The original list
    // and its index are not affected.
    changed[1].SetStatusFlg(NETWORK_STATUS_LACK);
    QVERIFY(!rows.Indexes(changed));
    QVERIFY(!rows.Indexes(QList<CCompareMatchInfo>()));
    // Two empty lists made apart do match, unlike two equal lists with rows in them.
    QVERIFY(CQvzTreeRows(QList<CCompareMatchInfo>()).Indexes(QList<CCompareMatchInfo>()));
}

void TestViewsTree::macIndexKeepsLengthsApart_data()
{
    QTest::addColumn<QList<QByteArray>>("keys");

    // Six-byte MACs are kept by value, the others by their bytes: none of these may
    // answer for another.
    QTest::newRow("six bytes and their prefixes and extensions")
        << QList<QByteArray>{QByteArray::fromHex("020000000001"), QByteArray::fromHex("0200000000"),
                             QByteArray::fromHex("02000000000100"), QByteArray::fromHex("000000000001"),
                             QByteArray(), QByteArray(6, '\0'), QByteArray(7, '\0')};
    QTest::newRow("MACs that differ in the first or last byte only")
        << QList<QByteArray>{QByteArray::fromHex("020000000001"), QByteArray::fromHex("030000000001"),
                             QByteArray::fromHex("020000000002"), QByteArray::fromHex("ff0000000001")};
}

void TestViewsTree::macIndexKeepsLengthsApart()
{
    QFETCH(QList<QByteArray>, keys);
    CQvzMacIndex index;
    for (int i = 0; i < keys.size(); ++i) {
        // The earlier keys are already in the index, so a key confused with one of them is caught
        // here before it is added.
        QVERIFY(!index.Contains(keys.at(i)));
        // The result is the number now stored for the key and whether it was added by this call.
        QCOMPARE(index.Insert(keys.at(i), i), std::make_pair(i, true));
    }
    for (int i = 0; i < keys.size(); ++i) {
        // QVERIFY leaves the test on failure, so the null pointer of a missing key is not
        // dereferenced on the next line.
        QVERIFY(index.Find(keys.at(i)));
        QCOMPARE(*index.Find(keys.at(i)), i);
        // Added again: the first number stays.
        QCOMPARE(index.Insert(keys.at(i), 100 + i), std::make_pair(i, false));
    }
}

void TestViewsTree::referenceNodeIndex_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("nearest");
    QTest::addColumn<int>("index");

    // The remembered node wins even though the nearest one is in the list as well; the nearest is
    // used only when the remembered one is gone.
    QTest::newRow("the remembered node stays") << QStringList{"S1", "S2", "S3"} << "S3" << "S1" << 2;
    QTest::newRow("gone: the computer's switch") << QStringList{"S1", "S2"} << "S3" << "S2" << 1;
    QTest::newRow("neither: none") << QStringList{"S1", "S2"} << "S3" << "S4" << -1;
    QTest::newRow("nothing remembered, nothing near") << QStringList{"S1"} << "" << "" << -1;
    QTest::newRow("an empty box") << QStringList{} << "S1" << "S1" << -1;
}

void TestViewsTree::referenceNodeIndex()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, remembered);
    QFETCH(QString, nearest);
    QFETCH(int, index);
    QList<QByteArray> macs;
    for (const QString &entry : entries)
        macs.append(M(entry));
    // M reads the first letter of its name and cannot take an empty one, so "nothing" is passed on
    // as an empty address.
    const QByteArray r = remembered.isEmpty() ? QByteArray() : M(remembered);
    const QByteArray n = nearest.isEmpty() ? QByteArray() : M(nearest);
    QCOMPARE(QvzReferenceNodeIndex(macs, r, n), index);
}

QTEST_MAIN(TestViewsTree)
#include "tst_views_tree.moc"
