#pragma once
// Table items that change only how a table sorts them when the user clicks a column
// header, and the delegate that elides a cell's text at its left end (so the file
// name at the end of a long path stays visible). The orders are free functions too,
// so they are tested without a table.

#include <QStyledItemDelegate>
#include <QTableWidgetItem>
#include <QVariant>

// Port texts as the device list shows them ("-", "12", "2.5"): by their port number,
// unsigned; a text that is no port counts 0.
bool QvzPortTextLess(const QString &text, const QString &other);
// Sort keys: numbers by value (an integer against a floating-point number too),
// anything else as text. Negative, zero or positive as a is below, equal or above b.
int QvzCompareSortKeys(const QVariant &a, const QVariant &b);
// IPv4 address texts, part by part as decimal numbers. An empty text counts as "0";
// a part is read from at most four characters, so a text without separators (such
// as "----") compares like 0.0.0.0.
bool QvzIpKeyLess(const QString &text, const QString &other);

// By the port number of the display text.
class QPortNumberSortTableWidgetItem : public QTableWidgetItem
{
public:
    QPortNumberSortTableWidgetItem() = default;
    explicit QPortNumberSortTableWidgetItem(const QString &text) : QTableWidgetItem(text) {}
    ~QPortNumberSortTableWidgetItem() override;
    bool operator<(const QTableWidgetItem &other) const override;
};

// By the key stored under the sort-key role (kRoleSortKey).
class QDataSortTableWidgetItem : public QTableWidgetItem
{
public:
    QDataSortTableWidgetItem() = default;
    explicit QDataSortTableWidgetItem(const QString &text) : QTableWidgetItem(text) {}
    ~QDataSortTableWidgetItem() override;
    bool operator<(const QTableWidgetItem &other) const override;
};

// By the IPv4 address text stored under the sort-key role.
class QIPAddressSortTableWidgetItem : public QTableWidgetItem
{
public:
    QIPAddressSortTableWidgetItem() = default;
    explicit QIPAddressSortTableWidgetItem(const QString &text) : QTableWidgetItem(text) {}
    ~QIPAddressSortTableWidgetItem() override;
    bool operator<(const QTableWidgetItem &other) const override;
};

// Never below another: a sort on its column keeps the rows in their order.
class QExcludeSortTableWidgetItem : public QTableWidgetItem
{
public:
    QExcludeSortTableWidgetItem() = default;
    explicit QExcludeSortTableWidgetItem(const QString &text) : QTableWidgetItem(text) {}
    ~QExcludeSortTableWidgetItem() override;
    bool operator<(const QTableWidgetItem &other) const override;
};

// Paints a cell as the base delegate does, with its text elided on the left.
class elideLeftItemC : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~elideLeftItemC() override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The one delegate every table installs for its path columns; tables never own it.
extern elideLeftItemC elideLeftItem;
