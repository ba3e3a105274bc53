/*
 * Orders table cells by meaning instead of by display text, and paints long cells with their left
 * end cut. Each item's operator< passes its text or its kRoleSortKey data to a free comparison
 * function, which holds the actual rule and keeps no state between calls. The exception is the
 * item that reports no order at all. Where the key role is used, it has to be filled before a
 * sort.
 */
#include "views/SortTableItems.h"

#include "catalog/QvzStackPortText.h"
#include "views/ViewShared.h"

bool QvzPortTextLess(const QString &text, const QString &other)
{
    quint32 mine = 0;
    quint32 theirs = 0;
    QVZCMN_PortStrToNum(text, &mine);
    QVZCMN_PortStrToNum(other, &theirs);
    return mine < theirs;
}

namespace {

bool IsNumber(const QVariant &value)
{
    // The cast to int allows comparison with QMetaType ids, some of which, such as Short and
    // Float, QVariant::Type does not name.
    switch (static_cast<int>(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool IsInteger(const QVariant &value)
{
    const int type = static_cast<int>(value.type());
    return IsNumber(value) && type != QMetaType::Double && type != QMetaType::Float;
}

} // namespace

int QvzCompareSortKeys(const QVariant &a, const QVariant &b)
{
    if (IsNumber(a) && IsNumber(b)) {
        // Integers stay in 64 bits because a double cannot tell neighbouring values apart above
        // 2^53.
        if (IsInteger(a) && IsInteger(b)) {
            const qint64 x = a.toLongLong();
            const qint64 y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Also taken when just one side is a number: 10 against "9" compares "10" with "9" and comes
    // first.
    return a.toString().compare(b.toString());
}

namespace {

// One part of an address text from *pos: at most four characters up to a "." or NUL
// or the end, which moves *pos past the separator; without one the position stays.
QString NextPart(const QString &text, int *pos)
{
    QString part;
    // Three digits and their separator fit in four characters. Past the end the part is empty and
    // counts 0, so "10.1" reads as 10, 1, 0, 0.
    for (int offset = 0; offset < 4; ++offset) {
        const int at = *pos + offset;
        if (at >= text.size() || text.at(at) == QLatin1Char('.') || text.at(at).unicode() == 0) {
            *pos = at + 1;
            return part;
        }
        part.append(text.at(at));
    }
    return part;
}

int PartNumber(const QString &part)
{
    bool ok = false;
    const int number = part.toInt(&ok, 10);
    return ok ? number : 0;
}

} // namespace

bool QvzIpKeyLess(const QString &text, const QString &other)
{
    const QString a = text.isEmpty() ? QStringLiteral("0") : text;
    const QString b = other.isEmpty() ? QStringLiteral("0") : other;
    int posA = 0;
    int posB = 0;
    int numberA = 0;
    int numberB = 0;
    for (int part = 0; part < 4; ++part) {
        numberA = PartNumber(NextPart(a, &posA));
        numberB = PartNumber(NextPart(b, &posB));
        if (numberA != numberB)
            break;
    }
    return numberA < numberB;
}

QPortNumberSortTableWidgetItem::~QPortNumberSortTableWidgetItem() = default;

bool QPortNumberSortTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    return QvzPortTextLess(text(), other.text());
}

QDataSortTableWidgetItem::~QDataSortTableWidgetItem() = default;

bool QDataSortTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    // An item without a key yields an invalid QVariant, compared as empty text.
    return QvzCompareSortKeys(data(kRoleSortKey), other.data(kRoleSortKey)) < 0;
}

QIPAddressSortTableWidgetItem::~QIPAddressSortTableWidgetItem() = default;

bool QIPAddressSortTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    return QvzIpKeyLess(data(kRoleSortKey).toString(), other.data(kRoleSortKey).toString());
}

QExcludeSortTableWidgetItem::~QExcludeSortTableWidgetItem() = default;

bool QExcludeSortTableWidgetItem::operator<(const QTableWidgetItem &) const
{
    return false;
}

elideLeftItemC::~elideLeftItemC() = default;

void elideLeftItemC::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The option is const, so the elide mode is set on a copy.
    QStyleOptionViewItem elided(option);
    elided.textElideMode = Qt::ElideLeft;
    QStyledItemDelegate::paint(painter, elided, index);
}

elideLeftItemC elideLeftItem;
