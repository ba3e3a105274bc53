// The comparison with the snapshot as one table of scenarios (rows with their
// statuses and pass numbers, the cautions 24 to 27 and their events), the return to
// the snapshot (event 23), a lasting mismatch entered in the history once, the
// keep-alive moves, duplicate rows and the port-bound cautions.

#include "NetworkFixture.h"

using namespace NetworkTest;

namespace {

// "S1.3 X" (a port "w" is the wireless side), with an optional "#count" for terminals.
struct StPlace {
    QByteArray parent;
    // Holds 0xFFFFFFFF for the wireless side, so a wired port of a scenario is an ordinary small
    // number.
    quint32 port = 0;
    QByteArray mac;
    // Stays 1 when the text has no third part. A terminal given "#0" gets no row in the tree, as
    // "S1.5 Y #0" shows in the last scenario.
    quint32 count = 1;
};

// Splits the text at single spaces, then its first part at the dot: "S1.5 Y #0" gives the parent
// S1, port 5, the MAC of Y and count 0. The text must have the dot and the second part, since both
// are taken by index without a check.
StPlace Place(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    const QStringList where = parts.at(0).split(QLatin1Char('.'));
    StPlace place;
    place.parent = M(where.at(0));
    // toUInt() gives 0 for text that is no number, so a mistyped port does not fail here but
    // compares as port 0.
    place.port = where.at(1) == QLatin1String("w") ? 0xFFFFFFFFu : where.at(1).toUInt();
    place.mac = M(parts.at(1));
    // mid(1) drops the "#" before the number is read.
    if (parts.size() > 2)
        place.count = parts.at(2).mid(1).toUInt();
    return place;
}

// A "#count" in the text is read but dropped, as a link has none.
QList<CConnectInfo> Links(const QStringList &texts)
{
    QList<CConnectInfo> links;
    for (const QString &text : texts) {
        const StPlace p = Place(text);
        links.append(CConnectInfo(p.parent, p.port, p.mac));
    }
    return links;
}

QList<CTermConnectInfo> Terminals(const QStringList &texts)
{
    QList<CTermConnectInfo> terminals;
    for (const QString &text : texts) {
        const StPlace p = Place(text);
        terminals.append(CTermConnectInfo(p.parent, p.port, p.mac, p.count));
    }
    return terminals;
}

// Keeps the order and the repeats of the texts. Scenarios about a repeated place or another order
// depend on both.
QList<CSnapConnectInfo> Snapshot(const QStringList &texts)
{
    QList<CSnapConnectInfo> entries;
    for (const QString &text : texts) {
        const StPlace p = Place(text);
        entries.append(CSnapConnectInfo(p.parent, p.port, p.mac));
    }
    return entries;
}

// Keeps the order of the history, so a comparison with an expected list also checks which event
// came first.
QList<int> EventNumbers(const QList<CNetworkEventInfo> &events)
{
    QList<int> numbers;
    for (const CNetworkEventInfo &event : events)
        numbers.append(static_cast<int>(event.GetEventNum()));
    return numbers;
}

// A device named with a MAC of its own choosing (the edges of the MAC's number).
void Name(const QString &name, const QByteArray &mac)
{
    // Both directions are filled under one lock, so no other thread that takes it sees a name
    // without its way back. Naming a name again with another MAC would leave the old MAC's entry
    // in `names`.
    StNames &all = Names();
    QMutexLocker locker(&all.lock);
    all.macs.insert(name, mac);
    all.names.insert(mac, name);
}

// One text per caution in list order, such as "24 S1 T 7 T.3": number, parent, child, the port it
// concerns, then the device with its port in the snapshot.
QStringList CautionTexts(const QList<CNetworkCautionInfo> &cautions)
{
    QStringList texts;
    for (const CNetworkCautionInfo &caution : cautions)
        texts.append(CautionText(caution));
    return texts;
}

} // namespace

// Each test function builds its own Fixture, so cautions, events and the stored snapshot do not
// pass from one to the next. Within one function they add up from comparison to comparison, which
// the tests of lasting and returning states build on. The scenario table serves two tests: once on
// an empty tree, once on trees left by other networks.
class TestNetworkCompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scenarios_data();
    void scenarios();
    void scenariosOverAnEarlierTree_data();
    void scenariosOverAnEarlierTree();
    void snapshotReplacedBetweenPasses();
    void accessPointAddressNamedBetweenPasses();
    void recordsComparedByTheirMacsSetAnew();
    void returnToTheSnapshotIsToldOncePerSwitch();
    void lastingMismatchIsEnteredInTheHistoryOnce();
    void flagsWithoutBit0KeepTheTreeButCleanPortCautions();
    void keepAliveTargetFollowsItsTerminal_data();
    void keepAliveTargetFollowsItsTerminal();
    void keepAliveTargetWithoutRowStaysAtItsPlace();
    void duplicateRowsAreRemoved();
    void portBoundCautionsLastWhileTheirPortIsConnected();

private:
    // The switches and access point the scenarios name.
    static void AddScenarioDevices(Fixture &f);
    // Runs one comparison of the given lists against the stored snapshot into `tree`.
    static void CompareInto(Fixture &f, const QStringList &links, const QStringList &terminals,
                            QList<CCompareMatchInfo> *tree);
    // Runs one comparison of the given lists against the snapshot.
    QList<CCompareMatchInfo> Compare(Fixture &f, const QStringList &links, const QStringList &terminals,
                                     const QStringList &snapshot, unsigned *bits = nullptr);
};

// Qt Test runs this once before the first test function. The names it gives are shared by all of
// them, so the order here also decides which MAC is the smaller one in every scenario.
void TestNetworkCompare::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    // Named in this order, so A's MAC is below B's.
    for (const char *name : {"PC", "S1", "S2", "A", "B", "C", "D", "W", "W2", "T", "X", "Y"})
        M(QString::fromLatin1(name));
    // A first byte of zero and all bits set: the places where a MAC turned into a number could
    // lose a digit or be taken for a marker.
    Name(QStringLiteral("LZ"), QByteArray::fromHex("00a0de000001"));
    Name(QStringLiteral("FF"), QByteArray::fromHex("ffffffffffff"));
    // O5 and P5 have five bytes and differ in the last one alone (0e and 0f). A comparison that
    // treated all MACs of a wrong size alike would take one for the other.
    Name(QStringLiteral("O5"), QByteArray::fromHex("0a0b0c0d0e"));
    Name(QStringLiteral("P5"), QByteArray::fromHex("0a0b0c0d0f"));
}

// Stores the snapshot, reads it back from the store and compares into an empty tree, so the rows
// owe nothing to an earlier call. Cautions and events do: they stay in the fixture, and a second
// call with the same fixture is judged against them.
QList<CCompareMatchInfo> TestNetworkCompare::Compare(Fixture &f, const QStringList &links, const QStringList &terminals,
                                                     const QStringList &snapshot, unsigned *bits)
{
    f.snapshot->SetSnapshotInfoList(Snapshot(snapshot));
    QList<CConnectInfo> l = Links(links);
    QList<CTermConnectInfo> t = Terminals(terminals);
    QList<CSnapConnectInfo> s = f.snapshot->GetSnapConnectInfoList();
    QList<CCompareMatchInfo> tree;
    // Bit 0 of the flags asks for the comparison of the tree. Without it the tree stays as given,
    // which flagsWithoutBit0KeepTheTreeButCleanPortCautions checks.
    const unsigned result = f.network->UpdateLatestNetwork(1, &l, &t, &s, &tree);
    if (bits)
        *bits = result;
    return tree;
}

// A row reads "parent.port device status pass". The statuses are 0 OK, 1 on another port of its
// switch, 2 another device stands at its place, 3 unknown to the snapshot at this place, 4
// lacking. The pass number tells which step of the comparison made the row, and the expected rows
// stand in the order of the passes, not of the input. It is 0 throughout when there is no
// snapshot. The cautions 24 to 27 belong to the statuses 1 to 4 in that order.
void TestNetworkCompare::scenarios_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("terminals");
    QTest::addColumn<QStringList>("snapshot");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("cautions");
    QTest::addColumn<QList<int>>("events");

    // PC is the own interface and is settled in pass 1, before the snapshot is looked at. X, which
    // the snapshot has on port 5, is then found nowhere and becomes lacking in pass 7.
    QTest::newRow("own interface is OK whatever the snapshot has on its port")
        << QStringList{"S1.1 S2"} << QStringList{"S1.5 PC"} << QStringList{"S1.1 S2", "S1.5 X"}
        << QStringList{"S1.5 PC 0 1", "S1.1 S2 0 3", "S1.5 X 4 7"} << QStringList{"27 S1 X 5 X.5"} << QList<int>{27};
    // Parent and device agree and the port alone differs, so pass 4 uses up the snapshot's entry.
    // No lacking row follows for port 3. The caution names both ports: 7 where T is, and 3 in
    // "T.3" where it belongs.
    QTest::newRow("device on another port of the same switch: one row, port mismatch")
        << QStringList{"S1.1 S2"} << QStringList{"S1.7 T"} << QStringList{"S1.1 S2", "S1.3 T"}
        << QStringList{"S1.1 S2 0 3", "S1.7 T 1 4"} << QStringList{"24 S1 T 7 T.3"} << QList<int>{24};
    // Both rows come from pass 5, the expected device before the one found. Compare the next
    // scenario, where the snapshot has nothing on the port and the unknown device comes from pass
    // 6.
    QTest::newRow("other device on an expected port: expected one mismatched, found one unknown")
        << QStringList{"S1.1 S2"} << QStringList{"S1.3 X"} << QStringList{"S1.1 S2", "S1.3 Y"}
        << QStringList{"S1.1 S2 0 3", "S1.3 Y 2 5", "S1.3 X 3 5"}
        << QStringList{"25 S1 Y 3 Y.3", "26 S1 X 3 X.3"} << QList<int>{25, 26};
    QTest::newRow("device the snapshot does not have")
        << QStringList{"S1.1 S2"} << QStringList{"S1.4 X"} << QStringList{"S1.1 S2"}
        << QStringList{"S1.1 S2 0 3", "S1.4 X 3 6"} << QStringList{"26 S1 X 4 X.4"} << QList<int>{26};
    QTest::newRow("snapshot device found nowhere: lacking at its place")
        << QStringList{"S1.1 S2"} << QStringList{} << QStringList{"S1.1 S2", "S1.2 Y"}
        << QStringList{"S1.1 S2 0 3", "S1.2 Y 4 7"} << QStringList{"27 S1 Y 2 Y.2"} << QList<int>{27};
    // The snapshot knows T, but under S1. The two halves of such a move get passes of their own, 8
    // and 9, instead of the 6 and 7 of a plain unknown and a plain lacking device.
    QTest::newRow("device moved to another switch: unknown there, lacking at home")
        << QStringList{"S1.1 S2"} << QStringList{"S2.4 T"} << QStringList{"S1.1 S2", "S1.3 T"}
        << QStringList{"S1.1 S2 0 3", "S2.4 T 3 8", "S1.3 T 4 9"} << QStringList{"26 S2 T 4 T.4", "27 S1 T 3 T.3"}
        << QList<int>{26, 27};
    // Both directions of the link stay as rows, but one cable gives one caution. Neither A nor B
    // is a parent in the snapshot, so the smaller MAC decides, and A was named before B.
    QTest::newRow("two unknown switches reporting each other: one caution, at the smaller parent")
        << QStringList{"A.1 B", "B.2 A"} << QStringList{} << QStringList{"C.1 D"}
        << QStringList{"A.1 B 3 6", "B.2 A 3 6", "C.1 D 4 7"} << QStringList{"26 A B 1 B.1", "27 C D 1 D.1"}
        << QList<int>{26, 27};
    // The same network, but here the snapshot has B as a parent ("B.3 C"). That outweighs the
    // smaller MAC of A, so the caution goes to B with its port 2.
    QTest::newRow("two unknown switches reporting each other: one caution, at the one the snapshot has as a parent")
        << QStringList{"A.1 B", "B.2 A"} << QStringList{} << QStringList{"B.3 C"}
        << QStringList{"A.1 B 3 6", "B.2 A 3 6", "B.3 C 4 7"} << QStringList{"26 B A 2 A.2", "27 B C 3 C.3"}
        << QList<int>{26, 27};
    // W2 is registered as an address of W itself, so it is dropped instead of shown as a client. X
    // gets its row in pass 2, ahead of the link S1.1 W from pass 3.
    QTest::newRow("wireless client is OK; the access point's own address is no row")
        << QStringList{"S1.1 W"} << QStringList{"W.w X", "W.w W2"} << QStringList{"S1.1 W"}
        << QStringList{"W.w X 0 2", "S1.1 W 0 3"} << QStringList{} << QList<int>{};
    // The connected T uses up the first entry for port 3. The second finds no partner and gives a
    // lacking row beside the OK one; the two differ in status, so the removal of duplicates keeps
    // both. Y comes before it because lacking rows follow the snapshot's order.
    QTest::newRow("snapshot that repeats a place: the first one matches, the repeat is lacking")
        << QStringList{"S1.1 S2"} << QStringList{"S1.3 T"} << QStringList{"S1.3 T", "S1.9 Y", "S1.1 S2", "S1.3 T"}
        << QStringList{"S1.1 S2 0 3", "S1.3 T 0 3", "S1.9 Y 4 7", "S1.3 T 4 7"}
        << QStringList{"27 S1 Y 9 Y.9", "27 S1 T 3 T.3"} << QList<int>{27, 27};
    // The rows follow the links and terminals found, not the order of the snapshot. A walk through
    // both lists in step would fail here.
    QTest::newRow("snapshot in another order than the network")
        << QStringList{"S1.1 S2", "S1.2 A"} << QStringList{"S1.3 T", "S1.4 X"}
        << QStringList{"S1.4 X", "S1.3 T", "S1.2 A", "S1.1 S2"}
        << QStringList{"S1.1 S2 0 3", "S1.2 A 0 3", "S1.3 T 0 3", "S1.4 X 0 3"} << QStringList{} << QList<int>{};
    QTest::newRow("a MAC with a leading zero byte and the all-ones MAC match as any other")
        << QStringList{"S1.1 LZ"} << QStringList{"LZ.2 FF"} << QStringList{"S1.1 LZ", "LZ.2 FF"}
        << QStringList{"S1.1 LZ 0 3", "LZ.2 FF 0 3"} << QStringList{} << QList<int>{};
    // P5 must not match O5, so the outcome is that of another device on an expected port: statuses
    // 2 and 3 from pass 5.
    QTest::newRow("MACs that are not six bytes are told apart by their bytes")
        << QStringList{"S1.1 S2"} << QStringList{"S1.3 P5"} << QStringList{"S1.1 S2", "S1.3 O5"}
        << QStringList{"S1.1 S2 0 3", "S1.3 O5 2 5", "S1.3 P5 3 5"}
        << QStringList{"25 S1 O5 3 O5.3", "26 S1 P5 3 P5.3"} << QList<int>{25, 26};
    QTest::newRow("a link given twice, unknown: one row")
        << QStringList{"S1.1 S2", "S1.1 S2"} << QStringList{} << QStringList{"C.1 D"}
        << QStringList{"S1.1 S2 3 6", "C.1 D 4 7"} << QStringList{"26 S1 S2 1 S2.1", "27 C D 1 D.1"}
        << QList<int>{26, 27};
    QTest::newRow("a terminal given twice, unknown: one row")
        << QStringList{"S1.1 S2"} << QStringList{"S1.4 X", "S1.4 X"} << QStringList{"S1.1 S2"}
        << QStringList{"S1.1 S2 0 3", "S1.4 X 3 6"} << QStringList{"26 S1 X 4 X.4"} << QList<int>{26};
    // The repeat of S1.4 X does not follow its first directly, since S2.4 Y stands between them. A
    // check against the row just before would miss it.
    QTest::newRow("a device's terminals in two runs, the second repeating a place of the first: one row")
        << QStringList{"S1.1 S2"} << QStringList{"S1.4 X", "S2.4 Y", "S1.4 X"} << QStringList{"S1.1 S2"}
        << QStringList{"S1.1 S2 0 3", "S1.4 X 3 6", "S2.4 Y 3 6"} << QStringList{"26 S1 X 4 X.4", "26 S2 Y 4 Y.4"}
        << QList<int>{26, 26};
    // The second run of S1 holds a repeat and also a new place, S1.5 Y. Only the repeat may go;
    // skipping the whole run would lose Y.
    QTest::newRow("no snapshot: a device's terminals in two runs, the second repeating a place: one row")
        << QStringList{"S1.1 S2"} << QStringList{"S1.4 X", "S2.4 Y", "S1.4 X", "S1.5 Y"} << QStringList{}
        << QStringList{"S1.1 S2 0 0", "S1.4 X 0 0", "S2.4 Y 0 0", "S1.5 Y 0 0"} << QStringList{} << QList<int>{};
    QTest::newRow("a terminal at a link's place is no row of its own")
        << QStringList{"S1.1 S2"} << QStringList{"S1.1 S2"} << QStringList{"S1.1 S2"}
        << QStringList{"S1.1 S2 0 3"} << QStringList{} << QList<int>{};
    // Unlike the repeat of a connected place, both entries are lacking here. Their rows are equal
    // in place and status, so one row and one caution remain.
    QTest::newRow("a place the snapshot gives twice, found nowhere: one lacking row")
        << QStringList{"S1.1 S2"} << QStringList{} << QStringList{"S1.1 S2", "S1.9 Y", "S1.9 Y"}
        << QStringList{"S1.1 S2 0 3", "S1.9 Y 4 7"} << QStringList{"27 S1 Y 9 Y.9"} << QList<int>{27};
    // Two terminals give no row: Y for its count of 0, and S2 because the link already holds S1.1.
    QTest::newRow("no snapshot: every link and eligible terminal OK, links first")
        << QStringList{"S1.1 S2"} << QStringList{"S1.4 X", "S1.5 Y #0", "S1.1 S2"} << QStringList{}
        << QStringList{"S1.1 S2 0 0", "S1.4 X 0 0"} << QStringList{} << QList<int>{};
}

void TestNetworkCompare::scenarios()
{
    QFETCH(QStringList, links);
    QFETCH(QStringList, terminals);
    QFETCH(QStringList, snapshot);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, cautions);
    QFETCH(QList<int>, events);

    Fixture f;
    AddScenarioDevices(f);

    unsigned bits = 0;
    const QList<CCompareMatchInfo> tree = Compare(f, links, terminals, snapshot, &bits);
    // Each scenario starts with a new fixture, so whatever cautions and events are there come from
    // this one comparison.
    QCOMPARE(RowTexts(tree), rows);
    QCOMPARE(CautionTexts(f.Cautions()), cautions);
    QCOMPARE(EventNumbers(f.Events()), events);
    QVERIFY(bits & 1);
    // Bit 1 tells that the cautions changed, bit 2 that the events did. With empty lists before, a
    // change means the same as a list that is not empty; in later passes it does not, as
    // lastingMismatchIsEnteredInTheHistoryOnce shows.
    QCOMPARE(bool(bits & 2), !cautions.isEmpty());
    QCOMPARE(bool(bits & 4), !events.isEmpty());
}

// Must run before the comparison, which needs to know the own interface and the addresses of the
// access point. D is left out, as it appears in the scenarios as a child and not as a parent.
void TestNetworkCompare::AddScenarioDevices(Fixture &f)
{
    f.host.SetOwnInterface(M("PC"));
    for (const char *name : {"S1", "S2", "A", "B", "C"})
        f.Switch(M(QString::fromLatin1(name)));
    f.Switch(M("W"), "JQZ502", 1);
    f.host.AddApAddress(M("W"), M("W2"));
}

// Unlike Compare, leaves the stored snapshot alone, so the caller sets it first, and works on the
// caller's tree with whatever that holds. The change bits are not handed back.
void TestNetworkCompare::CompareInto(Fixture &f, const QStringList &links, const QStringList &terminals,
                                     QList<CCompareMatchInfo> *tree)
{
    QList<CConnectInfo> l = Links(links);
    QList<CTermConnectInfo> t = Terminals(terminals);
    QList<CSnapConnectInfo> s = f.snapshot->GetSnapConnectInfoList();
    f.network->UpdateLatestNetwork(1, &l, &t, &s, tree);
}

// The same table serves again. The columns for cautions and events are not fetched by the test,
// since its history also holds those of the earlier network.
void TestNetworkCompare::scenariosOverAnEarlierTree_data()
{
    scenarios_data();
}

// The tree of the model is compared into again and again: whatever it held before (a
// larger network, a smaller one, the same one), the rows are those of a fresh
// comparison, and a reader's copy of the earlier tree stays as it was.
void TestNetworkCompare::scenariosOverAnEarlierTree()
{
    QFETCH(QStringList, links);
    QFETCH(QStringList, terminals);
    QFETCH(QStringList, snapshot);
    QFETCH(QStringList, rows);

    // In the last entry the earlier network is the scenario's own, so the comparison runs again
    // over its own result.
    const QList<QPair<QStringList, QStringList>> earlierNetworks = {
        {{"S1.1 S2", "S1.2 A", "A.1 B"}, {"S1.4 X", "S1.3 T", "S2.4 T", "S1.7 T", "W.w X", "S1.5 PC"}},
        {{"S1.1 S2"}, {}},
        {links, terminals},
    };
    for (const auto &earlierNetwork : earlierNetworks) {
        // A new fixture for each earlier network keeps the rows of one from helping or disturbing
        // the next.
        Fixture f;
        AddScenarioDevices(f);
        f.snapshot->SetSnapshotInfoList(Snapshot(snapshot));
        QList<CCompareMatchInfo> tree;
        CompareInto(f, earlierNetwork.first, earlierNetwork.second, &tree);
        // A QList copy shares its data with the original until one of them is changed. Rows
        // written in place without detaching would therefore show up in `earlier` too. Its texts
        // are taken now, before the next comparison, to have something to hold it against.
        const QList<CCompareMatchInfo> earlier = tree;
        const QStringList earlierRows = RowTexts(earlier);

        CompareInto(f, links, terminals, &tree);
        QCOMPARE(RowTexts(tree), rows);
        QCOMPARE(RowTexts(earlier), earlierRows);
        // Once more, on a tree no one else holds.
        CompareInto(f, links, terminals, &tree);
        QCOMPARE(RowTexts(tree), rows);
    }
}

// T stays on port 4 throughout and the snapshot alone changes, so its status goes from 1 to 0 to
// 3. Anything the comparison keeps about the snapshot from one pass to the next must give way to
// the new list.
void TestNetworkCompare::snapshotReplacedBetweenPasses()
{
    Fixture f;
    f.Switch(M("S1"));
    QList<CCompareMatchInfo> tree;
    f.snapshot->SetSnapshotInfoList(Snapshot({"S1.1 S2", "S1.3 T"}));
    CompareInto(f, {"S1.1 S2"}, {"S1.4 T"}, &tree);
    QCOMPARE(RowTexts(tree), (QStringList{"S1.1 S2 0 3", "S1.4 T 1 4"}));
    // The snapshot saved again with the terminal where it is now.
    f.snapshot->SetSnapshotInfoList(Snapshot({"S1.1 S2", "S1.4 T"}));
    CompareInto(f, {"S1.1 S2"}, {"S1.4 T"}, &tree);
    QCOMPARE(RowTexts(tree), (QStringList{"S1.1 S2 0 3", "S1.4 T 0 3"}));
    // A snapshot of a network that lost the terminal.
    f.snapshot->SetSnapshotInfoList(Snapshot({"S1.1 S2"}));
    CompareInto(f, {"S1.1 S2"}, {"S1.4 T"}, &tree);
    // The snapshot no longer has T anywhere, so pass 6 reports it as unknown instead of pass 4 as
    // misplaced.
    QCOMPARE(RowTexts(tree), (QStringList{"S1.1 S2 0 3", "S1.4 T 3 6"}));
}

// Whether a parent has addresses of its own to hide is asked anew in each comparison.
void TestNetworkCompare::accessPointAddressNamedBetweenPasses()
{
    Fixture f;
    f.Switch(M("S1"));
    f.Switch(M("W"), "JQZ502", 1);
    f.snapshot->SetSnapshotInfoList(Snapshot({"S1.1 W"}));
    QList<CCompareMatchInfo> tree;
    CompareInto(f, {"S1.1 W"}, {"W.w X", "W.w W2"}, &tree);
    // W2 is not yet known as an address of W, so it counts as an ordinary wireless client.
    QCOMPARE(RowTexts(tree), (QStringList{"W.w X 0 2", "W.w W2 0 2", "S1.1 W 0 3"}));
    // The links, the terminals and the snapshot stay the same from here on. The row of W2 can go
    // away only if the comparison asks the host again.
    f.host.AddApAddress(M("W"), M("W2"));
    CompareInto(f, {"S1.1 W"}, {"W.w X", "W.w W2"}, &tree);
    QCOMPARE(RowTexts(tree), (QStringList{"W.w X 0 2", "S1.1 W 0 3"}));
}

// Links and terminals compare by their MACs as numbers: a MAC set anew, of six bytes
// or not, is the one compared.
void TestNetworkCompare::recordsComparedByTheirMacsSetAnew()
{
    Fixture f;
    f.Switch(M("S1"));
    f.snapshot->SetSnapshotInfoList(Snapshot({"S1.1 S2", "S1.4 O5"}));
    // The records are built with other MACs on purpose. If a number worked out at construction
    // were kept, the link would still compare as A.1 B and the rows below would not come out.
    QList<CConnectInfo> links = Links({"A.1 B"});
    links[0].SetParentMacAddr(M("S1"));
    links[0].SetMacAddr(M("S2"));
    QList<CTermConnectInfo> terminals = Terminals({"C.4 X", "S1.5 O5"});
    // The first terminal changes from C.4 X to S1.4 O5, from six bytes to five, and matches the
    // snapshot. The second changes from O5 to P5, five bytes both times, and must then be unknown.
    terminals[0].SetParentMacAddr(M("S1"));
    terminals[0].SetMacAddr(M("O5"));
    terminals[1].SetMacAddr(M("P5"));
    QList<CSnapConnectInfo> snapshot = f.snapshot->GetSnapConnectInfoList();
    QList<CCompareMatchInfo> tree;
    f.network->UpdateLatestNetwork(1, &links, &terminals, &snapshot, &tree);
    QCOMPARE(RowTexts(tree), (QStringList{"S1.1 S2 0 3", "S1.4 O5 0 3", "S1.5 P5 3 6"}));
}

// All passes share one fixture, and the events are checked as the whole history so far. Event 23
// belongs to the switch, not to the device: it comes when the last snapshot caution of the switch
// is gone.
void TestNetworkCompare::returnToTheSnapshotIsToldOncePerSwitch()
{
    Fixture f;
    f.Switch(M("S1"));
    const QStringList snapshot{"S1.1 S2", "S1.3 T", "S1.4 X"};
    Compare(f, {"S1.1 S2"}, {"S1.7 T"}, snapshot); // T on the wrong port, X lacking
    QCOMPARE(CautionTexts(f.Cautions()), (QStringList{"24 S1 T 7 T.3", "27 S1 X 4 X.4"}));

    // One of the two comes back: the switch still has a snapshot caution, no 23.
    Compare(f, {"S1.1 S2"}, {"S1.3 T"}, snapshot);
    QCOMPARE(CautionTexts(f.Cautions()), QStringList{"27 S1 X 4 X.4"});
    // The caution for T went away without an event, and the one for X, still standing, was not
    // entered a second time.
    QCOMPARE(EventNumbers(f.Events()), (QList<int>{24, 27}));

    // Both are back: exactly one event 23, for the switch.
    Compare(f, {"S1.1 S2"}, {"S1.3 T", "S1.4 X"}, snapshot);
    QVERIFY(f.Cautions().isEmpty());
    const QList<CNetworkEventInfo> events = f.Events();
    QCOMPARE(EventNumbers(events), (QList<int>{24, 27, 23}));
    // The switch stands as parent and as child of the event, because the return concerns the
    // switch as a whole.
    QCOMPARE(events.last().GetParentMacAddr(), M("S1"));
    QCOMPARE(events.last().GetChildMacAddr(), M("S1"));

    // An empty snapshot drops the cautions without telling a return.
    Compare(f, {"S1.1 S2"}, {"S1.7 T", "S1.4 X"}, snapshot);
    // With no snapshot there is nothing to return to. The last 24 in the history comes from the
    // pass before, with T on port 7 again, and no 23 follows it.
    Compare(f, {"S1.1 S2"}, {"S1.7 T", "S1.4 X"}, {});
    QVERIFY(f.Cautions().isEmpty());
    QCOMPARE(EventNumbers(f.Events()), (QList<int>{24, 27, 23, 24}));
}

void TestNetworkCompare::lastingMismatchIsEnteredInTheHistoryOnce()
{
    Fixture f;
    f.Switch(M("S1"));
    const QStringList snapshot{"S1.1 S2", "S1.3 T"};
    Compare(f, {"S1.1 S2"}, {"S1.7 T"}, snapshot);
    const QList<CNetworkCautionInfo> first = f.Cautions();
    QCOMPARE(first.size(), 1);

    unsigned bits = 0;
    // The bits are overwritten in each round, so the check below sees those of the fifth repeat.
    for (int i = 0; i < 5; ++i)
        Compare(f, {"S1.1 S2"}, {"S1.7 T"}, snapshot, &bits);
    QCOMPARE(EventNumbers(f.Events()), QList<int>{24});
    const QList<CNetworkCautionInfo> again = f.Cautions();
    QCOMPARE(CautionTexts(again), CautionTexts(first));
    // The date shows that the caution of the first pass was kept, not removed and entered anew
    // with the same text.
    QCOMPARE(again.first().GetDate(), first.first().GetDate());
    QCOMPARE(bits & 6u, 0u); // neither display needs redrawing

    // A different mismatch is a new condition.
    Compare(f, {"S1.1 S2"}, {"S1.6 T"}, snapshot, &bits);
    // T is still misplaced, but on port 6 instead of 7. The port is part of the condition, so the
    // event is entered again and both bits are set.
    QCOMPARE(EventNumbers(f.Events()), (QList<int>{24, 24}));
    QCOMPARE(bits & 6u, 6u);
}

void TestNetworkCompare::flagsWithoutBit0KeepTheTreeButCleanPortCautions()
{
    Fixture f;
    f.network->RegistNetworkCautionInfoListCmn(M("S1"), ENetworkEventNum::SfpRecvUnder, 3, 0, 0);
    QList<CConnectInfo> links = Links({"S1.1 S2"});
    QList<CTermConnectInfo> terminals;
    QList<CSnapConnectInfo> snapshot;
    // A row that no given link stands for. A comparison would have replaced it with S1.1 S2.
    QList<CCompareMatchInfo> tree{CCompareMatchInfo(M("A"), 1, M("B"), NETWORK_STATUS_UNKNOW)};
    const unsigned bits = f.network->UpdateLatestNetwork(0x10, &links, &terminals, &snapshot, &tree);
    QCOMPARE(RowTexts(tree), QStringList{"A.1 B 3 0"});
    // 0x12 is the 0x10 passed in plus bit 1 for the changed cautions. Bit 0 is missing as the tree
    // was not compared. The caution went because the one link is on port 1 of S1 and nothing is on
    // port 3.
    QCOMPARE(bits, 0x12u);
    QVERIFY(f.Cautions().isEmpty());
}

// The watched terminal T turns up on port 7. A new place that the snapshot has (OK)
// replaces the old target; one with any other status (here not in the snapshot)
// is watched besides the old one, which stays in the list.
void TestNetworkCompare::keepAliveTargetFollowsItsTerminal_data()
{
    QTest::addColumn<QStringList>("snapshot");
    QTest::addColumn<QList<unsigned>>("targetPorts");
    QTest::newRow("moved to a place the snapshot has") << QStringList{"S1.1 S2", "S1.7 T"} << QList<unsigned>{7};
    QTest::newRow("moved to a place the snapshot lacks") << QStringList{"S1.1 S2"} << QList<unsigned>{3, 7};
}

// Checks the move in three places: what the host was told, the list of watched connections and the
// watch state in the registry. The first and the last are the same for both data rows; the list
// alone depends on the snapshot.
void TestNetworkCompare::keepAliveTargetFollowsItsTerminal()
{
    QFETCH(QStringList, snapshot);
    QFETCH(QList<unsigned>, targetPorts);
    Fixture f;
    f.Switch(M("S1"));
    // T is watched on port 3; the registry knows its address and that watch.
    CModelDetailInfo detail;
    detail.SetIpAddr(QStringLiteral("192.168.0.20"));
    f.registry->SetModelDetailInfo(M("T"), detail);
    f.registry->SetModelPortInfoConfirmationSurveivalState(M("T"), 3, true, PING_RESULT_UP);
    CKeepAliveConnectInfo target;
    target.SetParentMacAddr(M("S1"));
    target.SetPortNum(3);
    target.SetMacAddr(M("T"));
    f.keepAlive->SetKeepAliveConnectInfoList({target});
    // The answer is dropped on purpose. Asking takes up the change made by setting the list, so
    // that a true answer after the comparison speaks for the comparison itself.
    f.keepAlive->isInformationUpdate();

    Compare(f, {"S1.1 S2"}, {"S1.7 T"}, snapshot);
    const QList<FakeNetworkHost::ConfirmMove> moves = f.host.Moves();
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves.first().mac, M("T"));
    QCOMPARE(moves.first().parent, M("S1"));
    QCOMPARE(moves.first().port, 7u);
    QList<unsigned> ports;
    for (const CKeepAliveConnectInfo &watched : f.keepAlive->GetKeepAliveConnectInfoList()) {
        QCOMPARE(watched.GetMacAddr(), M("T"));
        ports.append(watched.GetPortNum());
    }
    // The order counts too: an old target that stays comes before the new one.
    QCOMPARE(ports, targetPorts);
    QVERIFY(f.keepAlive->isInformationUpdate());

    CModelDataInfo record;
    f.registry->GetModelDataInfo(M("T"), record);
    // Both start at the value that fails the test, so a port without a record cannot pass
    // unnoticed.
    bool watchedAt7 = false;
    bool watchedAt3 = true;
    for (const CModelPoeInfo &poe : record.GetModelPoeInfoList()) {
        if (poe.GetPortNum() == 7)
            watchedAt7 = poe.GetConfirmationSurvivalEnable() && poe.GetConfirmationSurvivalState() == PING_RESULT_UP;
        if (poe.GetPortNum() == 3)
            watchedAt3 = poe.GetConfirmationSurvivalEnable();
    }
    // The registry watches T on port 7 alone, with the last ping result carried over, even where
    // the list keeps port 3 as well.
    QVERIFY(watchedAt7);
    QVERIFY(!watchedAt3);
}

void TestNetworkCompare::keepAliveTargetWithoutRowStaysAtItsPlace()
{
    Fixture f;
    CKeepAliveConnectInfo target;
    target.SetParentMacAddr(M("S1"));
    target.SetPortNum(3);
    target.SetMacAddr(M("T"));
    f.keepAlive->SetKeepAliveConnectInfoList({target});
    const QList<CCompareMatchInfo> tree = Compare(f, {"S1.1 S2"}, {}, {});
    // T is in neither the links nor the terminals. Its row comes from the watched target, as OK at
    // port 3, so a device under watch does not drop out of the tree.
    QCOMPARE(RowTexts(tree), (QStringList{"S1.1 S2 0 0", "S1.3 T 0 0"}));
}

void TestNetworkCompare::duplicateRowsAreRemoved()
{
    Fixture f;
    QList<CCompareMatchInfo> tree{CCompareMatchInfo(M("S1"), 1, M("X"), NETWORK_STATUS_OK),
                                  CCompareMatchInfo(M("S1"), 1, M("X"), NETWORK_STATUS_UNKNOW),
                                  CCompareMatchInfo(M("S1"), 1, M("X"), NETWORK_STATUS_OK),
                                  CCompareMatchInfo(M("S1"), 2, M("X"), NETWORK_STATUS_OK)};
    tree[2].m_passNum = 8; // the pass number is not compared
    f.network->DeleteCompareMatchInfoListOverlap(&tree);
    // Of the three rows at S1.1 X the third equals the first in place and status and goes; the one
    // with another status stays. The pass number 0 in the first row shows that the earlier of two
    // equal rows is kept.
    QCOMPARE(RowTexts(tree), (QStringList{"S1.1 X 0 0", "S1.1 X 3 0", "S1.2 X 0 0"}));
}

// Three cautions on S1: two for the received signal on ports 3 and 5, and one for a loop on port
// 3. The first two last as long as something is on their port; the loop caution does not depend on
// it.
void TestNetworkCompare::portBoundCautionsLastWhileTheirPortIsConnected()
{
    Fixture f;
    f.network->RegistNetworkCautionInfoListCmn(M("S1"), ENetworkEventNum::SfpRecvOver, 3, 0, 0);
    f.network->RegistNetworkCautionInfoListCmn(M("S1"), ENetworkEventNum::SfpRecvOver, 5, 0, 0);
    f.network->RegistNetworkCautionInfoListCmn(M("S1"), ENetworkEventNum::LoopTrap, 3, 0, 0);

    // X on S1.5 keeps the caution of port 5. Y is on a port 3 as well, but of S2, so the caution
    // on port 3 of S1 goes. The result 2 is the bit for changed cautions.
    QCOMPARE(f.network->UpdatePortEventInfo(Links({"S1.5 X"}), Terminals({"S2.3 Y"})), 2u);
    QList<CNetworkCautionInfo> cautions = f.Cautions();
    QCOMPARE(cautions.size(), 2);
    QCOMPARE(cautions.at(0).GetCautionNum(), quint32(ENetworkEventNum::SfpRecvOver));
    QCOMPARE(cautions.at(0).GetPortNum(), QList<quint32>{5});

    // A terminal on the port keeps it as well as a link does.
    QCOMPARE(f.network->UpdatePortEventInfo({}, Terminals({"S1.5 Y"})), 0u);
    // Nothing is connected any more, so port 5 loses its caution too and the loop caution is left
    // alone.
    QCOMPARE(f.network->UpdatePortEventInfo({}, {}), 2u);
    cautions = f.Cautions();
    QCOMPARE(cautions.size(), 1);
    QCOMPARE(cautions.first().GetCautionNum(), quint32(ENetworkEventNum::LoopTrap));
}

// Makes a main without a GUI, so the test needs no display. The moc output is included below it
// because the class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestNetworkCompare)
#include "tst_network_compare.moc"
