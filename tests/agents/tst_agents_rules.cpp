// The agent list's rules without a window: the route walk over fixture trees, the
// records it makes, the route order, the batch state, the search filter, the count
// texts and the CSV export's bytes against files checked in beside this test.

#include "agents/AgentBatchState.h"
#include "agents/AgentRecords.h"
#include "agents/AgentRoutes.h"
#include "agents/AgentViewRules.h"

#include <QFile>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <vector>

// Feeds small hand-built trees, routes and records to the agent functions and compares whole
// results, for the most part through data tables. In the tree fixtures one letter stands for a
// device; Dev turns it into a MAC, and Walk turns the places found back into short strings, so one
// comparison covers order, route and status. The route tests go from sorted lists down to the byte
// keys and their comparison. Each test builds its own lists and objects, so none relies on what an
// earlier one left. The declaration below lets a list of tree rows be a column of a data table.
Q_DECLARE_METATYPE(QList<CCompareMatchInfo>)

namespace {

// Addresses differ in the last byte only, so n alone tells one agent from another. The hex text
// gives six bytes, which makes index 5 the last one.
QByteArray Mac(char n)
{
    QByteArray mac = QByteArray::fromHex("020000000000");
    mac[5] = n;
    return mac;
}

// PC is the computer; A-F are agents, T a terminal, D a Dante device.
QByteArray Dev(char name)
{
    // An agent's last byte is its letter's distance from 'A': 'A' ends in 00, 'C' in 02, 'F' in
    // 05. The three other devices end in cc, ee and dd, far outside that range. 'D' has its own
    // case, so no agent row may use that letter.
    switch (name) {
    case 'P': return QByteArray::fromHex("0200000000cc");
    case 'T': return QByteArray::fromHex("0200000000ee");
    case 'D': return QByteArray::fromHex("0200000000dd");
    default: return Mac(static_cast<char>(name - 'A'));
    }
}

// One link of the tree: child hangs from parent at the given port. The status belongs to the
// child, and is OK unless a row is about another one.
CCompareMatchInfo Row(char parent, quint32 port, char child, ENetWorkStatus status = NETWORK_STATUS_OK)
{
    return CCompareMatchInfo(Dev(parent), port, Dev(child), status);
}

// "A:PC" ... the walk's result as "name:route:status".
QStringList Walk(const QList<CCompareMatchInfo> &rows)
{
    // Being an agent is decided by address alone, so any letter other than P, T and D counts as
    // one without being registered anywhere.
    const auto isAgent = [](const QByteArray &mac) {
        return mac != Dev('P') && mac != Dev('T') && mac != Dev('D');
    };
    // Switch B is stacked: its port 5 reads "1.5".
    const auto portText = [](const QByteArray &parent, quint32 port) {
        return parent == Dev('B') ? QStringLiteral("1.%1").arg(port) : QString::number(port);
    };
    QStringList out;
    for (const StAgentPlace &place : QvzWalkAgentRoutes(rows, Dev('P'), isAgent, portText)) {
        // Undoes Dev: a last byte of 02 gives 'C' again. The computer needs its own branch because
        // cc is no distance from 'A'. A terminal or Dante device that slipped into the result
        // would show as a stray character and fail the comparison.
        const char name = place.mac == Dev('P') ? 'P' : static_cast<char>('A' + place.mac.at(5));
        // The status is printed as its enum number; in the tables below 0 is OK, 2 MODEL_UNMATCH,
        // 3 UNKNOW and 4 LACK.
        out.append(QStringLiteral("%1:%2:%3").arg(QLatin1Char(name)).arg(place.route).arg(place.status));
    }
    return out;
}

// Without a name the route also serves as the system name, so tests that look only at routes need
// give nothing else.
_SlavesInfo Agent(const QString &route, const QString &name = QString())
{
    _SlavesInfo info;
    info.route = route;
    info.sysName = name.isEmpty() ? route : name;
    return info;
}

// Reduces records to their routes, so that a failed comparison shows the order in readable form.
QStringList Routes(const QList<_SlavesInfo> &list)
{
    QStringList routes;
    for (const _SlavesInfo &info : list)
        routes.append(info.route);
    return routes;
}

// The starting point for tests that then hide single columns by index.
QvzAgentColumnsShown AllShown()
{
    QvzAgentColumnsShown shown;
    shown.fill(true);
    return shown;
}

QByteArray ReadData(const QString &name)
{
    // AGENTS_TEST_DATA has to be a string literal supplied by the build, since it is joined to the
    // "/" at compile time.
    QFile file(QStringLiteral(AGENTS_TEST_DATA "/") + name);
    // A file that can't be opened yields a text with its name instead of empty bytes, so the
    // comparison fails and says which file was not found.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing " + name.toUtf8() + ">");
    return file.readAll();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot named before the suffix, which then runs
// once for each row. The two names must therefore be changed together.
class TestAgentsRules : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void records();
    void marksFollowTheMacOnly();
    void sortRoute_data();
    void sortRoute();
    void routeOrderKeptAsAFreshSort_data();
    void routeOrderKeptAsAFreshSort();
    void routeKeys_data();
    void routeKeys();
    void routeKeysCompare_data();
    void routeKeysCompare();
    void agentList();
    void batchResults();
    void batchResultsFromWorkers();
    void search_data();
    void search();
    void countTexts();
    void csvField_data();
    void csvField();
    void csvFile_data();
    void csvFile();
};

// Each row gives the links in the order the walk sees them and the places expected from it. The
// order of the links matters in several rows, so don't sort them.
void TestAgentsRules::walk_data()
{
    QTest::addColumn<QList<CCompareMatchInfo>>("rows");
    QTest::addColumn<QStringList>("expected");

    // The computer hangs from A, so A is the base and its route is plain "PC". B at A's port 3
    // becomes PC-3, and C at B's port 5 adds "1.5" to that, giving PC-3-1.5. The computer itself
    // is not listed.
    QTest::newRow("stack port 1.5 below a plain port")
        << QList<CCompareMatchInfo>{Row('A', 5, 'P'), Row('A', 3, 'B'), Row('B', 5, 'C')}
        << QStringList{"A:PC:0", "B:PC-3:0", "C:PC-3-1.5:0"};
    // C at port 7 comes before F at port 4 because its row comes first; ports are not sorted here.
    // E, below C, is listed before the walk goes on to F. The row for D adds nothing, as it is no
    // agent.
    QTest::newRow("depth first, children in row order")
        << QList<CCompareMatchInfo>{Row('A', 1, 'P'), Row('A', 7, 'C'), Row('A', 3, 'D'), Row('C', 2, 'E'),
                                    Row('A', 4, 'F')}
        << QStringList{"A:PC:0", "C:PC-7:0", "E:PC-7-2:0", "F:PC-4:0"};
    // No row has the base as a child, so its status comes from the computer's row: UNKNOW gives 3
    // for A, while C keeps its own 0.
    QTest::newRow("the base takes the computer's own status")
        << QList<CCompareMatchInfo>{Row('A', 1, 'P', NETWORK_STATUS_UNKNOW), Row('A', 2, 'C')}
        << QStringList{"A:PC:3", "C:PC-2:0"};
    // C has a row leading back to A, and E one leading back to C. Both are already placed, so
    // those rows add nothing and the walk ends.
    QTest::newRow("a cycle lists each agent once")
        << QList<CCompareMatchInfo>{Row('A', 1, 'P'), Row('A', 2, 'C'), Row('C', 1, 'A'), Row('C', 3, 'E'),
                                    Row('E', 1, 'C')}
        << QStringList{"A:PC:0", "C:PC-2:0", "E:PC-2-3:0"};
    // C's row precedes A's port 9 row, so the walk goes below C first and finds E at PC-2-4. The
    // shorter PC-9 comes too late.
    QTest::newRow("two parents: the first place reached")
        << QList<CCompareMatchInfo>{Row('A', 1, 'P'), Row('A', 2, 'C'), Row('C', 4, 'E'), Row('A', 9, 'E')}
        << QStringList{"A:PC:0", "C:PC-2:0", "E:PC-2-4:0"};
    // C and F each have two rows but are listed once, with "-" in place of a route. E has status
    // OK, yet it hangs from the lacking C, so it is neither reached nor listed.
    QTest::newRow("LACK and MODEL_UNMATCH once as -, nothing walked below them")
        << QList<CCompareMatchInfo>{Row('A', 1, 'P'), Row('A', 2, 'C', NETWORK_STATUS_LACK), Row('C', 2, 'E'),
                                    Row('A', 3, 'F', NETWORK_STATUS_MODEL_UNMATCH), Row('A', 6, 'C', NETWORK_STATUS_LACK),
                                    Row('A', 7, 'F', NETWORK_STATUS_MODEL_UNMATCH)}
        << QStringList{"A:PC:0", "C:-:4", "F:-:2"};
    // C behind the terminal is OK but can't be reached, so it is dropped. E behind the Dante
    // device is LACK and is still listed as "-": an agent with that status needs no reachable
    // parent.
    QTest::newRow("agents behind a terminal or a Dante device are left out")
        << QList<CCompareMatchInfo>{Row('A', 1, 'P'), Row('A', 2, 'T'), Row('T', 1, 'C'), Row('A', 3, 'D'),
                                    Row('D', 1, 'E', NETWORK_STATUS_LACK)}
        << QStringList{"A:PC:0", "E:-:4"};
    // The counterpart of the row above: UNKNOW and PORT_UNMATCH do not earn a "-" entry when the
    // walk never gets there.
    QTest::newRow("other statuses not reached are not listed")
        << QList<CCompareMatchInfo>{Row('A', 1, 'P'), Row('T', 1, 'C', NETWORK_STATUS_UNKNOW),
                                    Row('T', 2, 'E', NETWORK_STATUS_PORT_UNMATCH)}
        << QStringList{"A:PC:0"};
    // Without a base the result is empty as a whole; even C, which is LACK, is not listed as "-".
    QTest::newRow("the computer under a terminal: nothing")
        << QList<CCompareMatchInfo>{Row('T', 1, 'P'), Row('T', 2, 'C', NETWORK_STATUS_LACK)} << QStringList{};
    QTest::newRow("the computer not in the tree: nothing")
        << QList<CCompareMatchInfo>{Row('A', 2, 'C'), Row('A', 3, 'E', NETWORK_STATUS_LACK)} << QStringList{};
    // The terminal's row is passed over, and C's row then wins over A's later one. A is reached
    // from C's port 2 and so becomes PC-2 rather than a second base.
    QTest::newRow("the first row with an agent parent is the base")
        << QList<CCompareMatchInfo>{Row('T', 1, 'P'), Row('C', 4, 'P'), Row('A', 1, 'P'), Row('C', 2, 'A')}
        << QStringList{"C:PC:0", "A:PC-2:0"};
}

void TestAgentsRules::walk()
{
    QFETCH(QList<CCompareMatchInfo>, rows);
    QFETCH(QStringList, expected);
    // Comparing the full lists also catches extra agents, repeated ones and a changed order.
    QCOMPARE(Walk(rows), expected);
}

// Works on one set of facts that is changed step by step, so the later checks depend on what the
// earlier blocks set.
void TestAgentsRules::records()
{
    StAgentFacts facts;
    facts.data.SetSysName(QStringLiteral("core-sw"));
    facts.label.SetModelLabel(QStringLiteral("rack 1"));
    facts.label.SetModelName(QStringLiteral("JXQ4810"));
    facts.detail.SetSerialNumber(QStringLiteral("S123"));
    facts.detail.SetFirmwareRevision(QStringLiteral("1.02"));
    facts.detail.SetIpAddr(QStringLiteral("192.168.0.10"));
    facts.comment = QStringLiteral("note");
    const StAgentPlace place{QByteArray::fromHex("00a0de112233"), NETWORK_STATUS_UNKNOW, QStringLiteral("PC-3")};

    // The two empty maps are the firmware and configuration marks, which is why both checks at the
    // end of this block are off.
    _SlavesInfo info = QvzMakeAgentRecord(place, facts, {}, {});
    QCOMPARE(info.route, QStringLiteral("PC-3"));
    QCOMPARE(info.status, NETWORK_STATUS_UNKNOW);
    QCOMPARE(info.sysName, QStringLiteral("core-sw"));
    QCOMPARE(info.label, QStringLiteral("rack 1"));
    QCOMPARE(info.modelName, QStringLiteral("JXQ4810"));
    QCOMPARE(info.serialNum, QStringLiteral("S123"));
    QCOMPARE(info.fwRev, QStringLiteral("1.02"));
    QCOMPARE(info.macText, QStringLiteral("00:a0:de:11:22:33"));
    // No keep-alive address has been set yet, so the address from the detail is the one used.
    QCOMPARE(info.ipAddr, QStringLiteral("192.168.0.10"));
    QCOMPARE(info.comment, QStringLiteral("note"));
    // The import time and file were never set, and an unset text reads "-" just as an empty one
    // does below.
    QCOMPARE(info.configApplyTime, QStringLiteral("-"));
    QCOMPARE(info.configApplyFile, QStringLiteral("-"));
    QVERIFY(!info.fwupCheck && !info.configCheck);

    // The keep-alive address wins; empty import texts read "-".
    facts.keepAliveIp = QStringLiteral("10.0.0.5");
    facts.label.SetConfigApplyTime(QString());
    facts.label.SetConfigApplyFile(QStringLiteral("a.conf"));
    info = QvzMakeAgentRecord(place, facts, {}, {});
    QCOMPARE(info.ipAddr, QStringLiteral("10.0.0.5"));
    QCOMPARE(info.configApplyTime, QStringLiteral("-"));
    QCOMPARE(info.configApplyFile, QStringLiteral("a.conf"));

    // Unknown to the registry: empty texts, still a record.
    info = QvzMakeAgentRecord(place, StAgentFacts(), {}, {});
    QVERIFY(info.sysName.isEmpty() && info.label.isEmpty() && info.ipAddr.isEmpty());
    QCOMPARE(info.configApplyFile, QStringLiteral("-"));
}

void TestAgentsRules::marksFollowTheMacOnly()
{
    const QByteArray a = Mac(1);
    const QByteArray b = Mac(2);
    // b is present with false here and is absent from nothing else it needs, while the third
    // address below is in neither map. Both must come out without a firmware mark, so a missing
    // key counts the same as false.
    const QMap<QByteArray, bool> fw{{a, true}, {b, false}};
    const QMap<QByteArray, bool> config{{b, true}};
    const _SlavesInfo ra = QvzMakeAgentRecord({a, NETWORK_STATUS_OK, QStringLiteral("PC")}, {}, fw, config);
    const _SlavesInfo rb = QvzMakeAgentRecord({b, NETWORK_STATUS_OK, QStringLiteral("PC-1")}, {}, fw, config);
    const _SlavesInfo rc = QvzMakeAgentRecord({Mac(3), NETWORK_STATUS_OK, QStringLiteral("PC-2")}, {}, fw, config);
    QVERIFY(ra.fwupCheck && !ra.configCheck);
    QVERIFY(!rb.fwupCheck && rb.configCheck);
    QVERIFY(!rc.fwupCheck && !rc.configCheck);
}

// The order column holds the number of a _SortOrder value: 0 sorts ascending and 1 descending.
void TestAgentsRules::sortRoute_data()
{
    QTest::addColumn<QStringList>("routes");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");

    // Compared as text, "10" would come before "2". By number PC-2 comes first, and its child
    // PC-2-1 follows it before PC-10.
    QTest::newRow("numeric, depth first") << QStringList{"PC-10", "PC-2", "PC", "PC-2-1"} << 0
                                          << QStringList{"PC", "PC-2", "PC-2-1", "PC-10"};
    // A port on unit 1 ranks by its port number, so PC-1.3 counts as 3 and comes before PC-4. A
    // port on unit 2 ranks after every plain port here, even 199.
    QTest::newRow("PC-2.1 after PC-199") << QStringList{"PC-2.1", "PC-199", "PC-1.3", "PC-4"} << 0
                                         << QStringList{"PC-1.3", "PC-4", "PC-199", "PC-2.1"};
    QTest::newRow("stack below a port") << QStringList{"PC-3-1.5", "PC-3", "PC"} << 0
                                        << QStringList{"PC", "PC-3", "PC-3-1.5"};
    QTest::newRow("descending") << QStringList{"PC", "PC-1", "PC-2"} << 1 << QStringList{"PC-2", "PC-1", "PC"};
    // Descending is the full reverse of ascending, so PC-3-2 comes before its parent PC-3.
    QTest::newRow("descending puts each agent before its route")
        << QStringList{"PC", "PC-3", "PC-3-2", "PC-4"} << 1 << QStringList{"PC-4", "PC-3-2", "PC-3", "PC"};
    // Two dashes in a row leave an empty port text. One route that can't be read stops the sort
    // for the whole list, not just for its own row.
    QTest::newRow("-- leaves the list unsorted") << QStringList{"PC-3", "PC--1", "PC"} << 0
                                                 << QStringList{"PC-3", "PC--1", "PC"};
    QTest::newRow("a word leaves the list unsorted") << QStringList{"PC-3", "PC-x", "PC"} << 0
                                                     << QStringList{"PC-3", "PC-x", "PC"};
    QTest::newRow("another order value leaves it as given") << QStringList{"PC-3", "PC"} << 2
                                                             << QStringList{"PC-3", "PC"};
    QTest::newRow("one row") << QStringList{"PC-3"} << 0 << QStringList{"PC-3"};
}

void TestAgentsRules::sortRoute()
{
    QFETCH(QStringList, routes);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    QList<_SlavesInfo> list;
    for (const QString &route : routes)
        list.append(Agent(route));
    QCOMPARE(Routes(SortRoute(list, static_cast<_SortOrder>(order))), expected);
}

// Each row gives the routes of a first call and those of the next one on the same object. The rows
// that keep the count are there because a check on the number of routes alone would miss the
// change and return the old order.
void TestAgentsRules::routeOrderKeptAsAFreshSort_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("then");

    QTest::newRow("the same routes") << QStringList{"PC", "PC-3", "PC-2"} << QStringList{"PC", "PC-3", "PC-2"};
    // The order must go from positions 0, 2, 1 to 0, 1, 2.
    QTest::newRow("two exchanged, the count kept") << QStringList{"PC", "PC-3", "PC-2"}
                                                   << QStringList{"PC", "PC-2", "PC-3"};
    QTest::newRow("one moved deeper, the count kept") << QStringList{"PC", "PC-3", "PC-2", "PC-4"}
                                                      << QStringList{"PC", "PC-3", "PC-3-1", "PC-2"};
    // "-" ranks level with the computer, so the order must go from 1, 2, 0 to 0, 1, 2.
    QTest::newRow("one missing, the count kept") << QStringList{"PC-2", "PC", "PC-1"}
                                                 << QStringList{"-", "PC", "PC-1"};
    QTest::newRow("one more") << QStringList{"PC", "PC-2"} << QStringList{"PC", "PC-3", "PC-2"};
    QTest::newRow("one fewer") << QStringList{"PC", "PC-3", "PC-2"} << QStringList{"PC-3", "PC"};
    QTest::newRow("none left") << QStringList{"PC-3", "PC"} << QStringList{};
}

// The kept order of the last routes against a fresh sort of the routes now.
void TestAgentsRules::routeOrderKeptAsAFreshSort()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, then);
    // Sorts positions instead of records, with the lambda looking up the route for each. For PC-3,
    // PC the result is 1, 0.
    const auto fresh = [](const QStringList &routes) {
        QList<int> positions;
        for (int i = 0; i < routes.size(); ++i)
            positions.append(i);
        return QvzSortByRoute(positions, SORT_ORDER_ASCENDING, [&routes](int i) { return routes.at(i); });
    };
    // One object serves all three calls: the first starts with nothing kept, the second must
    // notice the change, and the third repeats the same routes and must give the same answer.
    CAgentRouteOrder order;
    QCOMPARE(order.Of(first), fresh(first));
    QCOMPARE(order.Of(then), fresh(then));
    QCOMPARE(order.Of(then), fresh(then));
}

void TestAgentsRules::routeKeys_data()
{
    QTest::addColumn<QStringList>("routes");
    QTest::addColumn<QStringList>("keys");
    // A key holds two bytes for each level below the computer, high byte first, so port 10 reads
    // 000a. "PC" and "-" have no level and get empty keys. Unit 1 port 5 is keyed as plain 5.
    QTest::newRow("two levels") << QStringList{"PC", "-", "PC-3", "PC-3-1.5", "PC-10"}
                                << QStringList{"", "", "0003", "00030005", "000a"};
    // The dash at the end adds no level. 800 is 0x0320, so both bytes of a level are in use.
    QTest::newRow("trailing dash ends the route") << QStringList{"PC-2-", "PC-800-1"}
                                                  << QStringList{"0002", "03200001"};
    // Each key as deep as its own route: a long chain's keys do not all take its depth.
    QStringList chain{QStringLiteral("PC")};
    for (int level = 1; level < 600; ++level)
        chain.append(chain.last() + QStringLiteral("-1"));
    QStringList chainKeys;
    // Matches the chain above: index 0 is "PC" with an empty key, and index 599 has 599 levels of
    // port 1, or 1198 bytes.
    for (int level = 0; level < 600; ++level)
        chainKeys.append(QString(QStringLiteral("0001")).repeated(level));
    QTest::newRow("a chain 600 switches deep") << chain << chainKeys;
}

void TestAgentsRules::routeKeys()
{
    QFETCH(QStringList, routes);
    QFETCH(QStringList, keys);
    std::vector<QByteArray> made;
    QVERIFY(QvzRouteKeys(routes, &made));
    QStringList hex;
    for (const QByteArray &key : made)
        hex.append(QString::fromLatin1(key.toHex()));
    QCOMPARE(hex, keys);
    // A port text that is no port leaves no keys at all.
    QVERIFY(!QvzRouteKeys(routes + QStringList{"PC-3-x"}, &made));
    // The list still held the keys of the successful call above, so this shows that a failed call
    // empties it and leaves no old keys behind.
    QVERIFY(made.empty());
}

// Keys compare as though every route were filled to one depth with port 0, as the
// sort has always ordered them: a parent before what hangs from it, a port 0 below
// it level with the parent.
void TestAgentsRules::routeKeysCompare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("parent before child") << "PC-3" << "PC-3-1" << -1;
    QTest::newRow("child after parent") << "PC-3-1" << "PC-3" << 1;
    // The keys are 0003 0000 0000 and 0003. What the longer one has beyond the shorter is all
    // zero, so they compare equal although their lengths differ.
    QTest::newRow("port 0 below level with parent") << "PC-3-0-0" << "PC-3" << 0;
    // 10 against 9 decides at the first level, and the 24 below is never weighed. As text, "10"
    // would come first.
    QTest::newRow("numeric, not textual") << "PC-10" << "PC-9-24" << 1;
    QTest::newRow("unit ports by number") << "PC-1.5" << "PC-2.1" << -1;
    QTest::newRow("the computer first") << "PC" << "PC-1" << -1;
    QTest::newRow("missing level with the computer") << "-" << "PC" << 0;
    // 256 is 0100 and 255 is 00ff, so the high byte has to be compared before the low one.
    QTest::newRow("past the first byte") << "PC-1-256" << "PC-1-255" << 1;
}

void TestAgentsRules::routeKeysCompare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    std::vector<QByteArray> keys;
    QVERIFY(QvzRouteKeys({a, b}, &keys));
    const int compared = QvzCompareRouteKeys(keys[0], keys[1]);
    // Only the sign of the result counts, so it is reduced to -1, 0 or 1 before comparing.
    QCOMPARE((compared > 0) - (compared < 0), expected);
}

void TestAgentsRules::agentList()
{
    // Rows of equal keys keep their order at every rebuild: the run dialogs' re-sorts
    // must not shuffle them.
    QList<_SlavesInfo> list{Agent("-", "x"), Agent("PC", "base"), Agent("-", "y"), Agent("-", "z")};
    // "-" and "PC" both have empty keys, so all four rows are equal and must come back exactly as
    // given, with the base still second.
    const QList<_SlavesInfo> sorted = SortRoute(list, SORT_ORDER_ASCENDING);
    QStringList names;
    for (const _SlavesInfo &info : sorted)
        names.append(info.sysName);
    QCOMPARE(names, (QStringList{"x", "base", "y", "z"}));

    CAgentList agents;
    // The stale entry shows that reading replaces what the caller's list held, even when the
    // stored list is empty.
    QList<_SlavesInfo> out{Agent("stale")};
    agents.GetSlavesInfoList(QStringLiteral("test"), __LINE__, &out);
    QVERIFY(out.isEmpty());
    agents.SetSlavesInfoList(QStringLiteral("test"), __LINE__, &list);
    agents.GetSlavesInfoList(QStringLiteral("test"), __LINE__, &out);
    QCOMPARE(Routes(out), Routes(list));
    // A null list copies nothing either way.
    agents.SetSlavesInfoList(QStringLiteral("test"), __LINE__, nullptr);
    agents.GetSlavesInfoList(QStringLiteral("test"), __LINE__, nullptr);
    agents.GetSlavesInfoList(QStringLiteral("test"), __LINE__, &out);
    // The four records set earlier are still there, so a null list does not clear the stored one.
    QCOMPARE(out.size(), 4);
}

void TestAgentsRules::batchResults()
{
    CAgentBatchState state;
    QVERIFY(!state.GetSlavesOperateRunning());
    state.SetSlavesOperateRunning(true);
    QVERIFY(state.GetSlavesOperateRunning());

    // The first result sets only the switch's value and leaves the program's at its default; the
    // second sets only the program's. That way each status below can be traced to one field.
    StQvzRetWithSwitchResult ok;
    ok.eSwitchResult = static_cast<_eSwitchResult>(7);
    StQvzRetWithSwitchResult failed;
    failed.eQvzRet = static_cast<EQvzRet>(0x50000002);
    state.SetSlavesOperateResult(Mac(1), ok);
    state.SetSlavesOperateResult(Mac(1), failed);
    const QList<_SlavesOperateResult> results = state.GetSlavesOperateResult();
    // Both results are for the same address and both are kept, in the order they came: results are
    // appended, not replaced by address.
    QCOMPARE(results.size(), 2);
    // The switch's word does not decide: the program's result does.
    QCOMPARE(results.at(0).status, 1);
    // The switch's value has no effect on the status but is still stored unchanged with the
    // record.
    QCOMPARE(static_cast<int>(results.at(0).result.eSwitchResult), 7);
    QCOMPARE(results.at(1).status, 4);
    QCOMPARE(results.at(1).mac, Mac(1));
    state.ClearSlavesOperateResult();
    QVERIFY(state.GetSlavesOperateResult().isEmpty());
}

void TestAgentsRules::batchResultsFromWorkers()
{
    // Workers append while the GUI thread reads: no record is lost.
    CAgentBatchState state;
    std::vector<QThread *> workers;
    for (int w = 0; w < 4; ++w) {
        // The state is captured by reference, so it must outlive the workers; w is captured by
        // value because the loop goes on changing it.
        workers.push_back(QThread::create([&state, w] {
            for (int i = 0; i < 500; ++i)
                state.SetSlavesOperateResult(Mac(static_cast<char>(w)), StQvzRetWithSwitchResult());
        }));
        workers.back()->start();
    }
    int reads = 0;
    // Reads over and over while the workers append, until all 4 x 500 = 2000 records show. The
    // limit on reads keeps a lost record from making the loop endless; reaching it is no failure
    // here, as the count after the workers have ended decides.
    while (state.GetSlavesOperateResult().size() < 2000 && reads < 1000000)
        ++reads;
    for (QThread *worker : workers) {
        QVERIFY(worker->wait(60000));
        delete worker;
    }
    QCOMPARE(state.GetSlavesOperateResult().size(), 2000);
}

// Kind 0 is the agent list, 1 the firmware tab and 2 the configuration tab. The hidden column is
// an index: 5 is the serial number and 12 the comment.
void TestAgentsRules::search_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("hiddenColumn"); // -1: every column shown
    QTest::addColumn<bool>("passes");

    QTest::newRow("empty word passes") << 0 << "" << -1 << true;
    QTest::newRow("list: route") << 0 << "PC-3" << -1 << true;
    QTest::newRow("list: system name always") << 0 << "core" << 5 << true;
    QTest::newRow("list: serial shown") << 0 << "S99" << -1 << true;
    // The same word passes in the row above. With its column hidden the serial is not searched, so
    // no agent is kept for a text the user can't see.
    QTest::newRow("list: serial hidden") << 0 << "S99" << 5 << false;
    QTest::newRow("list: comment hidden") << 0 << "rack" << 12 << false;
    QTest::newRow("list: comment shown") << 0 << "rack" << -1 << true;
    QTest::newRow("list: case matters") << 0 << "CORE" << -1 << false;
    QTest::newRow("firmware: never the serial") << 1 << "S99" << -1 << false;
    QTest::newRow("firmware: revision") << 1 << "3.10" << -1 << true;
    // The name is not searched on this tab though the record has one; the next row finds the same
    // record by its label.
    QTest::newRow("firmware: label stands for the name") << 1 << "core" << -1 << false;
    QTest::newRow("firmware: label") << 1 << "lab" << -1 << true;
    QTest::newRow("firmware: not the import file") << 1 << "a.conf" << -1 << false;
    QTest::newRow("config: import file") << 2 << "a.conf" << -1 << true;
    QTest::newRow("config: not the revision") << 2 << "3.10" << -1 << false;
    // No field contains this word, so the pass shows that an unknown kind filters nothing.
    QTest::newRow("another kind passes") << 7 << "nothing" << -1 << true;
}

void TestAgentsRules::search()
{
    QFETCH(int, kind);
    QFETCH(QString, word);
    QFETCH(int, hiddenColumn);
    QFETCH(bool, passes);
    // Each field gets a text that the others don't contain, so a match can come from one field
    // only. Keep it so when adding fields.
    _SlavesInfo info = Agent(QStringLiteral("PC-3"), QStringLiteral("core"));
    info.label = QStringLiteral("lab");
    info.serialNum = QStringLiteral("S99");
    info.fwRev = QStringLiteral("3.10");
    info.comment = QStringLiteral("rack");
    info.configApplyFile = QStringLiteral("a.conf");
    QvzAgentColumnsShown shown = AllShown();
    if (hiddenColumn >= 0)
        shown[static_cast<size_t>(hiddenColumn)] = false;
    QCOMPARE(QvzAgentPassesSearch(info, kind, word, shown), passes);
}

void TestAgentsRules::countTexts()
{
    QCOMPARE(QvzAgentCountText(0, 0, false), QStringLiteral("表示件数:0件"));
    // The selected part needs both the flag and a count above zero: here the count is missing, and
    // in the last of these checks the flag is.
    QCOMPARE(QvzAgentCountText(12, 0, true), QStringLiteral("表示件数:12件"));
    QCOMPARE(QvzAgentCountText(12, 3, true), QStringLiteral("表示件数:12件 3台を選択中"));
    QCOMPARE(QvzAgentCountText(12, 3, false), QStringLiteral("表示件数:12件"));

    QList<_SlavesInfo> list{Agent("PC"), Agent("PC-1"), Agent("-")};
    // The first and third agents are marked for firmware and the second for configuration, giving
    // 2 and 1. The list tab has no marks of its own and counts 0.
    list[0].fwupCheck = true;
    list[2].fwupCheck = true;
    list[1].configCheck = true;
    QCOMPARE(QvzAgentCheckedCount(list, SLAVES_TAB_FWUP), 2u);
    QCOMPARE(QvzAgentCheckedCount(list, SLAVES_TAB_CONFIG), 1u);
    QCOMPARE(QvzAgentCheckedCount(list, SLAVES_TAB_LIST), 0u);
}

void TestAgentsRules::csvField_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "core-sw" << "core-sw";
    QTest::newRow("empty") << "" << "";
    // A field is quoted only if it contains a comma or a quote; the blanked line breaks below need
    // no quotes.
    QTest::newRow("comma quoted") << "a,b" << "\"a,b\"";
    QTest::newRow("quote doubled") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed blanked") << "a\nb" << "a b";
    // Each character becomes its own blank, so a carriage return and a tab leave two.
    QTest::newRow("carriage return and tab blanked") << "a\r\tb" << "a  b";
    QTest::newRow("blanked and quoted") << "x,\ny" << "\"x, y\"";
    QTest::newRow("unicode line separator blanked") << QString("a") + QChar(0x2028) + "b" << "a b";
}

void TestAgentsRules::csvField()
{
    QFETCH(QString, value);
    QFETCH(QString, field);
    QCOMPARE(QvzCsvField(value), field);
}

void TestAgentsRules::csvFile_data()
{
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("file");
    QTest::newRow("every column") << QList<int>{} << false << "agents_all.csv";
    QTest::newRow("comment hidden: trailing comma") << QList<int>{12} << false << "agents_no_comment.csv";
    // Leaves only indexes 0, 1 and 3 shown. Hiding 2 as well changes nothing in the file, as that
    // column is not written anyway.
    QTest::newRow("route and name only") << QList<int>{2, 4, 5, 6, 7, 8, 9, 10, 11, 12} << false
                                         << "agents_route_name.csv";
    QTest::newRow("no agent: no byte") << QList<int>{} << true << "";
}

void TestAgentsRules::csvFile()
{
    QFETCH(QList<int>, hidden);
    QFETCH(bool, empty);
    QFETCH(QString, file);
    QvzAgentColumnsShown shown = AllShown();
    for (int column : hidden)
        shown[static_cast<size_t>(column)] = false;
    // The kind is never written, shown or not.
    QVERIFY(!QvzAgentCsvColumns(shown)[2]);

    QList<_SlavesInfo> agents;
    if (!empty) {
        // The comma here, the quotes in the label and the line break in the comment bring the
        // field rules into a whole file.
        _SlavesInfo a = Agent(QStringLiteral("PC"), QStringLiteral("core, main"));
        a.label = QStringLiteral("rack \"A\"");
        a.serialNum = QStringLiteral("S1");
        a.modelName = QStringLiteral("JXQ4810");
        a.macText = QStringLiteral("00:a0:de:00:00:01");
        a.ipAddr = QStringLiteral("0.0.0.0");
        a.fwRev = QStringLiteral("1.02");
        a.configApplyTime = QStringLiteral("-");
        a.configApplyFile = QStringLiteral("-");
        a.comment = QStringLiteral("two\nlines");
        // The label, serial, model, firmware and comment stay empty, so this row also covers empty
        // fields between filled ones.
        _SlavesInfo b = Agent(QStringLiteral("PC-3-1.5"), QStringLiteral("edge"));
        b.macText = QStringLiteral("00:a0:de:00:00:02");
        b.ipAddr = QStringLiteral("192.168.0.2");
        b.configApplyTime = QStringLiteral("2024/01/02 03:04:05");
        // The path has characters outside ASCII, so comparing bytes also fixes the text encoding
        // of the export.
        b.configApplyFile = QStringLiteral("/home/u/機器.conf");
        agents = {a, b};
    }
    const QByteArray bytes = QvzAgentCsv(agents, QvzAgentCsvColumns(shown), QvzAgentCsvHeaders());
    if (empty) {
        // With no agents not even the header row is written. The test returns here because this
        // row names no file to compare with.
        QCOMPARE(bytes, QByteArray());
        return;
    }
    // Compares raw bytes, so a change in line ends, encoding or column order fails as well as a
    // change in the text.
    QCOMPARE(bytes, ReadData(file));
}

// Runs the tests under a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestAgentsRules)
#include "tst_agents_rules.moc"
