/*
 * Pins the content of the switch function table and checks that its two lookups, by key and by id,
 * agree with it. The first slots walk the whole table for size, uniqueness, id layout and the
 * spread of value kinds, index kinds and resend counts. The later ones look up chosen keys and
 * ids, including near misses, and then each row in both directions. The slots share no state of
 * their own, so adding, removing or moving a row means updating the expected numbers in several of
 * them.
 */
#include <QtTest>

#include "common/SwitchFunctionTable.h"

#include <map>
#include <set>
#include <string>

class TestCommonFunctionTable : public QObject
{
    Q_OBJECT

private slots:
    void tableIsWholeAndUnique();
    void idsAreGroupAndNumber();
    void countsOfKinds();
    void extendedFunctionsAreNeverResent();
    void lookupByKey_data();
    void lookupByKey();
    void lookupById_data();
    void lookupById();
    void everyRowIsFoundBothWays();
};

void TestCommonFunctionTable::tableIsWholeAndUnique()
{
    const auto &table = SwitchFunctionTable();
    QCOMPARE(int(table.size()), 102);
    std::set<std::string> keys;
    std::set<quint32> ids;
    for (const StWPCFunctionInfo &row : table) {
        QVERIFY2(row.key.size() >= 7 && row.key.size() <= 32, row.key.c_str());
        for (char c : row.key)
            QVERIFY2((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-', row.key.c_str());
        keys.insert(row.key);
        ids.insert(row.funcId);
    }
    // A set drops duplicates, so a repeated key or id would leave fewer than 102 entries.
    QCOMPARE(int(keys.size()), 102);
    QCOMPARE(int(ids.size()), 102);
    // First and last rows pin the order.
    QCOMPARE(table.front().key, std::string("boot-rom-version"));
    QCOMPARE(table.front().funcId, 0x0101u);
    // Ids start at 0x0101 and rise strictly, and this row has 0x0106, so the sixth place also
    // shows that the first six ids have no gap.
    QCOMPARE(table[5].key, std::string("system-name"));
    QCOMPARE(table.back().key, std::string("jxq4610-factory-led"));
}

void TestCommonFunctionTable::idsAreGroupAndNumber()
{
    // Every id but the last is group * 256 + number, with a known group and a
    // number from 1; the rows run in ascending id order.
    const std::set<quint32> groups = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                      0x09, 0x0A, 0x10, 0x12, 0x13, 0x15, 0x18};
    const auto &table = SwitchFunctionTable();
    // Starting at 0 with a strict comparison also rules out an id of 0 in the first row.
    quint32 previous = 0;
    int threeByte = 0;
    for (const StWPCFunctionInfo &row : table) {
        QVERIFY2(row.funcId > previous, row.key.c_str());
        previous = row.funcId;
        // The three-byte id would fail the group check, since 0xFF031B >> 8 is 0xFF03. Being
        // larger than any two-byte id, it can only stand last in ascending order.
        if (row.funcId > 0xFFFF) {
            ++threeByte;
            QCOMPARE(row.funcId, 0xFF031Bu);
            continue;
        }
        // For 0x0406 the group is 0x04 and the number 6; an id such as 0x0400 would pass here and
        // fail the next check.
        QVERIFY2(groups.count(row.funcId >> 8), row.key.c_str());
        QVERIFY2((row.funcId & 0xFF) >= 1, row.key.c_str());
    }
    QCOMPARE(threeByte, 1);
}

void TestCommonFunctionTable::countsOfKinds()
{
    std::map<quint32, int> valueKinds, indexKinds;
    std::map<std::pair<quint32, quint32>, int> resends;
    for (const StWPCFunctionInfo &row : SwitchFunctionTable()) {
        valueKinds[row.valueKind]++;
        indexKinds[row.indexKind]++;
        resends[{row.getRetryCount, row.setRetryCount}]++;
    }
    // Each of the three spreads adds up to the 102 rows: 83 + 12 + 7 for the value kinds, 88 + 2 +
    // 12 for the resend pairs. A new row therefore changes one count in each map.
    const std::map<quint32, int> expectedValue = {{0, 83}, {1, 12}, {2, 7}};
    const std::map<quint32, int> expectedIndex = {{0, 52}, {1, 36}, {7, 4}, {12, 5}, {2, 1},
                                                  {4, 1},  {6, 1},  {8, 1}, {10, 1}};
    const std::map<std::pair<quint32, quint32>, int> expectedResends = {
        {{1, 1}, 88}, {{1, 0}, 2}, {{0, 0}, 12}};
    QVERIFY(valueKinds == expectedValue);
    QVERIFY(indexKinds == expectedIndex);
    QVERIFY(resends == expectedResends);

    // The two read-resend-only rows, and the actions (value kind NULL).
    for (const char *key : {"energy-saving", "port-flow-control"}) {
        const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(key);
        QVERIFY(row);
        QCOMPARE(row->getRetryCount, 1u);
        QCOMPARE(row->setRetryCount, 0u);
    }
    std::set<std::string> actions;
    for (const StWPCFunctionInfo &row : SwitchFunctionTable()) {
        // Compared by name as well as by number, so that swapping the kinds of two rows, which
        // leaves the counts alone, is still noticed.
        if (row.valueKind == SWITCH_VALUE_NULL)
            actions.insert(row.key);
    }
    const std::set<std::string> expectedActions = {"restart", "cold-start", "clear-macaddress-table",
                                                   "clear-counter", "reset-loopdetect",
                                                   "restart-poe-supply", "ap-revup-go"};
    QVERIFY(actions == expectedActions);
}

void TestCommonFunctionTable::extendedFunctionsAreNeverResent()
{
    std::set<std::string> noResend;
    for (const StWPCFunctionInfo &row : SwitchFunctionTable()) {
        // Both counts must be 0. "energy-saving" and "port-flow-control" have only the set count
        // at 0 and stay out, which leaves the 12 rows counted under {0, 0} above.
        if (row.getRetryCount == 0 && row.setRetryCount == 0)
            noResend.insert(row.key);
    }
    const std::set<std::string> extended = {
        "setting-info",       "stack-info",         "flow-control-system-use", "status-vrmp-info",
        "status-port-all",    "qos-system-use",     "mirroring-all",           "loopdetect-system-use",
        "vlan-port-mode-all", "vlan-port-vlan-all", "status-peripheral-all",   "igmp-snooping-system-use"};
    QVERIFY(noResend == extended);
}

void TestCommonFunctionTable::lookupByKey_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<uint>("id");
    QTest::addColumn<uint>("valueKind");
    QTest::addColumn<uint>("indexKind");

    QTest::newRow("status-vrmp-info: extended, no index") << QByteArray("status-vrmp-info") << true
                                                          << 0x0117u << 0u << 0u;
    QTest::newRow("system-name: OCTET STRING") << QByteArray("system-name") << true << 0x0106u << 1u << 0u;
    // Index kinds 2, 6 and 10 occur once each in the table, so this row and the next two are the
    // only ones that can show them.
    QTest::newRow("status-macaddress-addr: MAC index") << QByteArray("status-macaddress-addr") << true
                                                       << 0x0303u << 0u << 2u;
    QTest::newRow("vlan-multiple: two indexes") << QByteArray("vlan-multiple") << true << 0x0406u << 0u << 6u;
    QTest::newRow("ap-vlan-register-number") << QByteArray("ap-vlan-register-number") << true << 0x1014u
                                             << 1u << 10u;
    QTest::newRow("three-byte id") << QByteArray("jxq4610-factory-led") << true << 0xFF031Bu << 0u << 0u;
    // The match is exact: no folding of case, no trimming and no match on a prefix.
    QTest::newRow("other letter case") << QByteArray("System-Name") << false << 0u << 0u << 0u;
    QTest::newRow("upper case") << QByteArray("SYSTEM-NAME") << false << 0u << 0u << 0u;
    QTest::newRow("trailing blank") << QByteArray("system-name ") << false << 0u << 0u << 0u;
    QTest::newRow("one letter short") << QByteArray("system-nam") << false << 0u << 0u << 0u;
    QTest::newRow("key that is a prefix of another key") << QByteArray("status-fan") << true << 0x010Au << 0u << 0u;
    QTest::newRow("empty") << QByteArray() << false << 0u << 0u << 0u;
}

void TestCommonFunctionTable::lookupByKey()
{
    QFETCH(QByteArray, key);
    QFETCH(bool, found);
    const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(key.toStdString());
    QCOMPARE(row != nullptr, found);
    // There is no row to read from here on, and the zeros in the not-found rows only fill the
    // columns.
    if (!found)
        return;
    QFETCH(uint, id);
    QFETCH(uint, valueKind);
    QFETCH(uint, indexKind);
    QCOMPARE(row->key, key.toStdString());
    QCOMPARE(row->funcId, id);
    QCOMPARE(row->valueKind, valueKind);
    QCOMPARE(row->indexKind, indexKind);
}

void TestCommonFunctionTable::lookupById_data()
{
    QTest::addColumn<uint>("id");
    QTest::addColumn<QByteArray>("key");

    QTest::newRow("0x0117") << 0x0117u << QByteArray("status-vrmp-info");
    QTest::newRow("0xFF031B") << 0xFF031Bu << QByteArray("jxq4610-factory-led");
    // 0xFF031B cut to 16 bits gives 0x031B, so a lookup that narrowed the id would wrongly find
    // the last row.
    QTest::newRow("0x031B: the low bytes of the three-byte id") << 0x031Bu << QByteArray();
    QTest::newRow("0") << 0u << QByteArray();
    QTest::newRow("0x0114: gap in group 1") << 0x0114u << QByteArray();
    QTest::newRow("0x1B03: bytes swapped") << 0x1B03u << QByteArray();
}

void TestCommonFunctionTable::lookupById()
{
    QFETCH(uint, id);
    QFETCH(QByteArray, key);
    const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(id);
    // An empty key in the data stands for an id that must not be found.
    if (key.isEmpty()) {
        QVERIFY(!row);
        return;
    }
    QVERIFY(row);
    QCOMPARE(row->key, key.toStdString());
    QCOMPARE(row->funcId, id);
}

void TestCommonFunctionTable::everyRowIsFoundBothWays()
{
    const auto &table = SwitchFunctionTable();
    for (const StWPCFunctionInfo &row : table) {
        // Compares addresses, not contents: the lookup has to return a pointer into the very table
        // that SwitchFunctionTable() refers to. A copy, or an earlier row with the same key, would
        // fail.
        QCOMPARE(WinPcapGetSwitchFunctionInfo(row.key), &row);
        // The cast makes the argument plain unsigned, the type that selects the lookup by id
        // instead of the one by key.
        QCOMPARE(WinPcapGetSwitchFunctionInfo(unsigned(row.funcId)), &row);
    }
    // "status-vrmp-info" by key and by id is the same row, with no resends.
    const StWPCFunctionInfo *byKey = WinPcapGetSwitchFunctionInfo("status-vrmp-info");
    QVERIFY(byKey);
    QCOMPARE(WinPcapGetSwitchFunctionInfo(0x0117u), byKey);
    QCOMPARE(byKey->getRetryCount, 0u);
    QCOMPARE(byKey->setRetryCount, 0u);
}

QTEST_GUILESS_MAIN(TestCommonFunctionTable)
#include "tst_common_functiontable.moc"
