// The one-array hash table of the large passes: every key stays findable through the
// growth of the table, the first value of a key is kept, keys that share their low
// bits or differ only in a six-byte MAC's last byte do not hide one another, and a
// cleared table holds nothing of what it held.

#include "common/QvzFlatHash.h"

#include <QtTest>

namespace {

// A hash that sends every key to a few slots, so the probe runs cross each other.
struct StClumpingHash {
    quint64 operator()(quint64 key) const { return key % 3; }
};

struct StMixHash {
    quint64 operator()(quint64 key) const { return QvzMix64(key); }
};

} // namespace

class TestCommonFlatHash : public QObject
{
    Q_OBJECT

private slots:
    void keysSurviveGrowth_data();
    void keysSurviveGrowth();
    void crossingProbeRunsFindTheirKeys();
    void clearedTableForgetsItsKeysAndFillsAgain();
    void macValueIsTheBytesInOrder();
};

void TestCommonFlatHash::keysSurviveGrowth_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("reserved");
    QTest::addColumn<quint64>("stride");
    QTest::newRow("grows from the smallest table") << 5000 << 0 << quint64(1);
    QTest::newRow("reserved too small") << 5000 << 10 << quint64(1);
    QTest::newRow("MACs a vendor block apart") << 3000 << 3000 << (quint64(1) << 24);
}

void TestCommonFlatHash::keysSurviveGrowth()
{
    QFETCH(int, count);
    QFETCH(int, reserved);
    QFETCH(quint64, stride);
    CQvzFlatHash<quint64, int, StMixHash> table(reserved);
    for (int i = 0; i < count; ++i)
        QVERIFY(table.Insert(quint64(i) * stride, i).second);
    // A second insert of a key finds it and keeps its first value.
    for (int i = 0; i < count; i += 7) {
        const auto again = table.Insert(quint64(i) * stride, -1);
        QVERIFY(!again.second);
        QCOMPARE(*again.first, i);
    }
    QCOMPARE(table.Size(), count);
    for (int i = 0; i < count; ++i) {
        const int *found = table.Find(quint64(i) * stride);
        QVERIFY2(found && *found == i, qPrintable(QString::number(i)));
    }
    QVERIFY(!table.Find(quint64(count) * stride));

}

void TestCommonFlatHash::crossingProbeRunsFindTheirKeys()
{
    CQvzFlatHash<quint64, int, StClumpingHash> clumped;
    for (int i = 0; i < 200; ++i)
        clumped.Insert(quint64(i), i);
    for (int i = 0; i < 200; ++i)
        QCOMPARE(*clumped.Find(quint64(i)), i);
    QVERIFY(!clumped.Find(200));
}

void TestCommonFlatHash::clearedTableForgetsItsKeysAndFillsAgain()
{
    // A table reused from pass to pass: what an earlier pass put in is gone, also
    // from the probe runs the new keys cross, and growth after a clear keeps the new.
    CQvzFlatHash<quint64, int, StClumpingHash> table;
    for (int i = 0; i < 100; ++i)
        table.Insert(quint64(i), i);
    table.Clear();
    QCOMPARE(table.Size(), 0);
    for (int i = 0; i < 100; ++i)
        QVERIFY(!table.Find(quint64(i)));
    for (int i = 50; i < 400; ++i)
        QVERIFY(table.Insert(quint64(i), -i).second);
    QCOMPARE(table.Size(), 350);
    for (int i = 0; i < 50; ++i)
        QVERIFY(!table.Find(quint64(i)));
    for (int i = 50; i < 400; ++i)
        QCOMPARE(*table.Find(quint64(i)), -i);
}

void TestCommonFlatHash::macValueIsTheBytesInOrder()
{
    QCOMPARE(QvzMacValue(QByteArray::fromHex("00a0de0000ff")), quint64(0x00a0de0000ffULL));
    QCOMPARE(QvzMacValue(QByteArray::fromHex("ffffffffffff")), quint64(0xffffffffffffULL));
    QVERIFY(QvzMacValue(QByteArray::fromHex("00a0de000001")) != QvzMacValue(QByteArray::fromHex("01a0de000000")));
}

QTEST_GUILESS_MAIN(TestCommonFlatHash)
#include "tst_common_flathash.moc"
