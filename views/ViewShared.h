#pragma once
// What the window's tree and tables agree on: the item data roles, the cell edit
// mode, the row colours, and how a widget in a cell names its device.

#include <QByteArray>
#include <QColor>
#include <QMetaType>
#include <QString>

#include <Qt>

// Item data roles of the window's tree and tables.
constexpr int kRoleDeviceMac = Qt::UserRole;       // 6-byte MAC of a tree item (column 0) or table item
constexpr int kRoleSortKey = Qt::UserRole + 1;     // sort key of a sortable item
constexpr int kRoleAgentColumn = Qt::UserRole + 11; // column id of an agent-list item
constexpr int kRoleEditType = Qt::UserRole + 12;   // the cell's eEditType

// How a table cell is edited: an icon chosen in a combo box, or text.
enum eEditType {
    eEditType_Text = 0,
    eEditType_Icon = 1,
};
Q_DECLARE_METATYPE(eEditType)

// Row colours for the snapshot statuses, and the tables' background.
inline QColor QvzRowColourChanged() { return QColor(244, 20, 0); }  // statuses 1, 2 and 4
inline QColor QvzRowColourAdded() { return QColor(0, 126, 230); }   // status 3
inline QColor QvzTableBackground() { return QColor(48, 48, 48); }

// A widget placed in a cell carries its device's MAC as 12 lower-case hex digits
// (its accessible name, or a menu action's data).
QString QvzCellNameFromMac(const QByteArray &mac);
// The 6-byte MAC a cell name stands for; empty when the name is not 12 hex digits.
QByteArray QvzMacFromCellName(const QString &name);
