// The table of event rows against the list of event numbers: the intake, the
// clearing, the re-check and the texts find a number only through its row, so a
// number without a row, a row twice or a row out of order would go unnoticed until
// that event arrived.

#include <QtTest>

#include "events/CNetworkEventRows.h"
#include "events/ENetworkEventNum.h"

#include <algorithm>
#include <iterator>

class TestEventRows : public QObject
{
    Q_OBJECT

private slots:
    void everyNumberHasOneRow();
    void noRowWithoutNumber();
    void numbersWithoutRow_data();
    void numbersWithoutRow();
};

void TestEventRows::everyNumberHasOneRow()
{
    int count = 0;
    const StEventRow *rows = EventRows(&count);
    for (quint32 number : EventNumberList) {
        int found = 0;
        for (int i = 0; i < count; ++i)
            found += rows[i].number == number ? 1 : 0;
        QVERIFY2(found == 1, qPrintable(QStringLiteral("0x%1: %2 rows").arg(number, 0, 16).arg(found)));
        const StEventRow *row = FindEventRow(number);
        QVERIFY2(row && row->number == number, qPrintable(QString::number(number, 16)));
    }
}

void TestEventRows::noRowWithoutNumber()
{
    int count = 0;
    const StEventRow *rows = EventRows(&count);
    QCOMPARE(count, int(sizeof EventNumberList / sizeof EventNumberList[0]));
    for (int i = 0; i < count; ++i) {
        QVERIFY2(std::find(std::begin(EventNumberList), std::end(EventNumberList), rows[i].number)
                     != std::end(EventNumberList),
                 qPrintable(QString::number(rows[i].number, 16)));
        // The look-up halves the table: it must stay in ascending order.
        if (i > 0)
            QVERIFY2(rows[i].number > rows[i - 1].number, qPrintable(QString::number(rows[i].number, 16)));
    }
}

void TestEventRows::numbersWithoutRow_data()
{
    QTest::addColumn<quint32>("number");
    QTest::newRow("55 has no meaning") << 55u;
    QTest::newRow("after the last switch number") << 69u;
    QTest::newRow("below the first internal notice") << 0x10000000u;
    QTest::newRow("after the last internal notice") << 0x1000000Eu;
    QTest::newRow("system monitoring has its own table") << 0x20030000u;
    QTest::newRow("the largest number") << 0xFFFFFFFFu;
}

void TestEventRows::numbersWithoutRow()
{
    QFETCH(quint32, number);
    QVERIFY(!FindEventRow(number));
}

QTEST_GUILESS_MAIN(TestEventRows)
#include "tst_events_rows.moc"
