#pragma once
// The widgets the connected-device list (and the agent list) place in cells: the
// snapshot check box, the address with its browser button and menu, the kind
// picture and the "----" label. Each is a plain container whose operated widget
// carries the device's MAC as its cell name; the window connects their signals.

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QToolButton;
class QWidget;

// The cell style: white text in Meiryo UI 12 pt, and the row colour as background
// when the row is highlighted.
QString QvzCellStyleSheet(bool highlighted, const QColor &colour, int pointSize = 12);
void QvzApplyCellStyle(QWidget *container, bool highlighted, const QColor &colour, int pointSize = 12);

// A centred check box named "SnapshotCheckbox" in a new container.
QWidget *QvzNewSnapshotCell(QWidget *parent, const QString &cellName, bool ticked, bool enabled,
                            const QPalette &tablePalette, QCheckBox **box);

struct StQvzBrowserCell {
    QWidget *container = nullptr;
    QToolButton *button = nullptr; // null for a device without an address
    QAction *openAction = nullptr;
    QAction *settingAction = nullptr;
};
// The address with a tool button that opens the device's web page, whose menu also
// offers the page's URL setting; "----" alone for an empty address or "0.0.0.0".
StQvzBrowserCell QvzNewBrowserCell(QWidget *parent, const QString &cellName, const QString &address);

// A centred "----" label in white.
QLabel *QvzNewNoneLabel(QWidget *parent = nullptr);

// The kind picture, centred, on the row colour when highlighted.
QLabel *QvzNewIconLabel(const QPixmap &picture, bool highlighted, const QColor &colour);
