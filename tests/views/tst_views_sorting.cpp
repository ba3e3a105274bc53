// The orders the window's tables sort by (port numbers, stored keys, IPv4 addresses,
// none) and the delegate that elides a path on its left.

#include "views/SortTableItems.h"
#include "views/ViewShared.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableWidget>
#include <QtTest>

namespace {

// Reads the column from top to bottom. Each cell must hold an item, since item() returns null for
// a cell without one.
QStringList ColumnTexts(const QTableWidget &table, int column)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row)
        texts.append(table.item(row, column)->text());
    return texts;
}

} // namespace

class TestViewsSorting : public QObject
{
    Q_OBJECT

private slots:
    void portTexts_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        QTest::newRow("no port before 1") << "-" << "1";
        QTest::newRow("2 before 10, not as text") << "2" << "10";
        // Read as decimals, 1.52 would come before 10. The dot separates unit and port, so plain
        // port numbers sort before those of a numbered unit.
        QTest::newRow("10 before unit 1 port 52") << "10" << "1.52";
        QTest::newRow("unit 1 port 52 before unit 2 port 1") << "1.52" << "2.1";
        // The unit decides before the port: 2.200 stays below 3.1 although 200 is greater than 1.
        QTest::newRow("unit 3 port 1 above 400") << "2.200" << "3.1";
    }
    void portTexts()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        QVERIFY(QvzPortTextLess(lower, higher));
        QVERIFY(!QvzPortTextLess(higher, lower));
        // A text must not be less than itself, because sorting needs a strict order.
        QVERIFY(!QvzPortTextLess(lower, lower));
    }

    void sortKeys_data()
    {
        QTest::addColumn<QVariant>("lower");
        QTest::addColumn<QVariant>("higher");
        QTest::newRow("---- before OFF") << QVariant("----") << QVariant("OFF");
        QTest::newRow("OFF before ON") << QVariant("OFF") << QVariant("ON");
        // An int key against a double key: numbers of different types must still compare by value.
        QTest::newRow("-1 before 0.0") << QVariant(-1) << QVariant(0.0);
        QTest::newRow("-1 before 12.3") << QVariant(-1) << QVariant(12.3);
        // As text "10" would come before "9.5", so this row fails if numeric keys are compared as
        // strings.
        QTest::newRow("9.5 before 10 by value") << QVariant(9.5) << QVariant(10);
        QTest::newRow("keep-alive 1 before 2") << QVariant(1) << QVariant(2);
        QTest::newRow("icon names as text") << QVariant("A00_default.png") << QVariant("others.png");
    }
    void sortKeys()
    {
        QFETCH(QVariant, lower);
        QFETCH(QVariant, higher);
        // Three-way result: only the sign counts when the keys differ, but equal keys must give
        // exactly 0.
        QVERIFY(QvzCompareSortKeys(lower, higher) < 0);
        QVERIFY(QvzCompareSortKeys(higher, lower) > 0);
        QCOMPARE(QvzCompareSortKeys(lower, lower), 0);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("aLess");
        QTest::addColumn<bool>("bLess");
        QTest::newRow("last part as a number") << "192.168.0.9" << "192.168.0.10" << true << false;
        QTest::newRow("first part decides") << "9.255.255.255" << "10.0.0.1" << true << false;
        // Neither side is less, which makes the two equivalent for sorting rather than an error.
        QTest::newRow("empty equals 0.0.0.0") << "" << "0.0.0.0" << false << false;
        QTest::newRow("equal addresses") << "10.1.2.3" << "10.1.2.3" << false << false;
        QTest::newRow("---- like 0.0.0.0") << "----" << "0.0.0.1" << true << false;
        QTest::newRow("second part") << "10.2.0.0" << "10.10.0.0" << true << false;
    }
    void addresses()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, aLess);
        QFETCH(bool, bLess);
        QCOMPARE(QvzIpKeyLess(a, b), aLess);
        QCOMPARE(QvzIpKeyLess(b, a), bLess);
    }

    // The items in a real table: each column sorts by its own order, both ways.
    void tableSortsByItemOrder()
    {
        // In columns 1 to 3 the text is the row's original number, and in 1 and 2 the key to sort
        // by is kept apart under kRoleSortKey. After a sort the texts therefore show which row
        // went where, and an order that used the text instead of the key would show up.
        QTableWidget table(4, 4);
        const QStringList ports{"2.1", "-", "10", "2"};
        const QList<QVariant> keys{QVariant("ON"), QVariant("----"), QVariant("OFF"), QVariant("ON")};
        const QStringList addresses{"10.0.0.2", "9.1.1.1", "", "10.0.0.10"};
        for (int row = 0; row < 4; ++row) {
            table.setItem(row, 0, new QPortNumberSortTableWidgetItem(ports.at(row)));
            auto *key = new QDataSortTableWidgetItem(QString::number(row));
            key->setData(kRoleSortKey, keys.at(row));
            table.setItem(row, 1, key);
            auto *address = new QIPAddressSortTableWidgetItem(QString::number(row));
            address->setData(kRoleSortKey, addresses.at(row));
            table.setItem(row, 2, address);
            table.setItem(row, 3, new QExcludeSortTableWidgetItem(QString::number(row)));
        }
        // The item classes keep the default type value.
        QCOMPARE(table.item(0, 0)->type(), int(QTableWidgetItem::Type));
        table.sortItems(0, Qt::AscendingOrder);
        QCOMPARE(ColumnTexts(table, 0), (QStringList{"-", "2", "10", "2.1"}));
        table.sortItems(1, Qt::AscendingOrder);
        // Rows 0 and 3 both have the key "ON", so only the first two places, "----" and "OFF", are
        // checked.
        QCOMPARE(ColumnTexts(table, 1).first(), QStringLiteral("1")); // "----"
        QCOMPARE(table.item(1, 1)->data(kRoleSortKey).toString(), QStringLiteral("OFF"));
        table.sortItems(2, Qt::AscendingOrder);
        QCOMPARE(ColumnTexts(table, 2), (QStringList{"2", "1", "0", "3"}));
        table.sortItems(2, Qt::DescendingOrder);
        QCOMPARE(ColumnTexts(table, 2), (QStringList{"3", "0", "1", "2"}));

        // A column of no-order items keeps whatever order the rows have, both ways.
        const QStringList before = ColumnTexts(table, 3);
        // The rows now stand as 3, 0, 1, 2, neither ascending nor descending, so a column that
        // sorted by its text would be caught in one direction or the other.
        table.sortItems(3, Qt::AscendingOrder);
        QCOMPARE(ColumnTexts(table, 3), before);
        table.sortItems(3, Qt::DescendingOrder);
        QCOMPARE(ColumnTexts(table, 3), before);
    }

    // Drawn text: a path too wide keeps its end, the mark on the left; a short one is whole.
    void elidesOnTheLeft_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("too wide")
            << "/home/user/configurations/site-a/rack-3/switch-config-final.cfg" << false;
        QTest::newRow("fits") << "a.cfg" << true;
    }
    void elidesOnTheLeft()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QTableWidget table(1, 1);
        // The view does not take ownership of a delegate set this way, so the shared elideLeftItem
        // must outlive the table.
        table.setItemDelegateForColumn(0, &elideLeftItem);
        table.setItem(0, 0, new QTableWidgetItem(text));
        table.setColumnWidth(0, 120);

        QStyleOptionViewItem option;
        option.initFrom(&table);
        option.rect = QRect(0, 0, 120, 30);
        option.font = table.font();
        option.fontMetrics = QFontMetrics(option.font);
        // Asks for the mark on the right, so the delegate has to override the mode it is given to
        // match the expected picture.
        option.textElideMode = Qt::ElideRight;
        const QModelIndex index = table.model()->index(0, 0);

        // What the base delegate draws for the text elided on the left, against what ours draws.
        QImage mine(120, 30, QImage::Format_ARGB32);
        QImage expected(120, 30, QImage::Format_ARGB32);
        QImage right(120, 30, QImage::Format_ARGB32);
        // A new QImage has undefined pixels. Without the fill the comparisons below would depend
        // on leftover memory.
        for (QImage *image : {&mine, &expected, &right})
            image->fill(Qt::white);
        {
            // Each painter has its own block so that it has finished with its image before the
            // images are compared.
            QPainter painter(&mine);
            elideLeftItem.paint(&painter, option, index);
        }
        QStyledItemDelegate plain;
        {
            QStyleOptionViewItem left(option);
            left.textElideMode = Qt::ElideLeft;
            QPainter painter(&expected);
            plain.paint(&painter, left, index);
        }
        {
            QPainter painter(&right);
            plain.paint(&painter, option, index);
        }
        QCOMPARE(mine, expected);
        // When the text fits, the elide mode makes no difference and all the pictures agree. When
        // it is too wide, left and right must differ, which also shows that the text was really
        // drawn.
        QCOMPARE(mine == right, fits);
    }
};

// Widgets and fonts need an application object, which QTEST_MAIN creates before the tests run.
QTEST_MAIN(TestViewsSorting)
#include "tst_views_sorting.moc"
