/*
 * Builds the widgets that sit in list cells and the style text for their containers. A builder
 * that makes a container parents the inner widgets, menu and actions to it, so deleting the
 * container frees them together. The cell name goes on the operated widgets, and as data on the
 * two menu actions, so a slot shared by many rows can tell which device was meant. Nothing is
 * connected here: the caller does that through the pointers it gets back.
 */
#include "views/DeviceListCells.h"

#include "views/DeviceListRules.h"
#include "views/QvzPictureReader.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

namespace {

const char kWhiteLabel[] = "QLabel { color : white; }";

// Passing the container to the constructor installs the layout on it, so the container owns the
// layout and a second one must not be set.
QHBoxLayout *CentredLayout(QWidget *container)
{
    auto *layout = new QHBoxLayout(container);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

QString QvzCellStyleSheet(bool highlighted, const QColor &colour, int pointSize)
{
    // The size placeholder is filled in the last literal alone, before the parts are joined. A
    // size of zero or less falls back to 12, so 0 gives "font-size : 12pt;".
    QString style = QStringLiteral("QWidget {") + QStringLiteral("color: white;")
        + QStringLiteral("font-family: Meiryo UI; font-size : %1pt;").arg(pointSize > 0 ? pointSize : 12);
    if (highlighted)
        style += QStringLiteral("background:rgb(%1,%2,%3);").arg(colour.red()).arg(colour.green()).arg(colour.blue());
    return style + QStringLiteral("}");
}

void QvzApplyCellStyle(QWidget *container, bool highlighted, const QColor &colour, int pointSize)
{
    if (container)
        container->setStyleSheet(QvzCellStyleSheet(highlighted, colour, pointSize));
}

QWidget *QvzNewSnapshotCell(QWidget *parent, const QString &cellName, bool ticked, bool enabled,
                            const QPalette &tablePalette, QCheckBox **box)
{
    auto *container = new QWidget(parent);
    auto *check = new QCheckBox(container);
    QHBoxLayout *layout = CentredLayout(container);
    check->setObjectName(QStringLiteral("SnapshotCheckbox"));
    check->setPalette(tablePalette);
    layout->addWidget(check);
    check->setAccessibleName(cellName);
    // The tick is set before the caller receives the box, so filling a row cannot run a slot that
    // the caller connects afterwards.
    check->setChecked(ticked);
    check->setEnabled(enabled);
    if (box)
        *box = check;
    return container;
}

QLabel *QvzNewNoneLabel(QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("----"), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QLatin1String(kWhiteLabel));
    return label;
}

StQvzBrowserCell QvzNewBrowserCell(QWidget *parent, const QString &cellName, const QString &address)
{
    StQvzBrowserCell cell;
    cell.container = new QWidget(parent);
    // This branch returns early with the button and both actions still null, so callers must test
    // them before connecting.
    if (QvzIsNoAddress(address)) {
        QLabel *none = QvzNewNoneLabel(cell.container);
        QHBoxLayout *layout = CentredLayout(cell.container);
        layout->setSpacing(10);
        layout->addWidget(none);
        return cell;
    }
    auto *label = new QLabel(address, cell.container);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QLatin1String(kWhiteLabel));

    cell.openAction = new QAction(QCoreApplication::translate("QVZmonitor", "Webブラウザでアクセス"), cell.container);
    cell.openAction->setData(cellName);
    cell.settingAction = new QAction(QCoreApplication::translate("QVZmonitor", "アクセス先URLの設定"), cell.container);
    cell.settingAction->setData(cellName);

    // Neither adding an action to a menu nor setting a menu on a button transfers ownership, which
    // is why the container is given as parent to each of them.
    auto *menu = new QMenu(QStringLiteral("Menu"), cell.container);
    menu->addAction(cell.openAction);
    menu->addAction(cell.settingAction);
    menu->setAccessibleName(cellName);
    menu->setEnabled(true);
    menu->setFont(QFont(QStringLiteral("Arial"), 12));
    menu->setStyleSheet(QStringLiteral(
        "QMenu::item{color: black; margin:5px 2px 5px 2px} QMenu::item:selected{ background-color: lightGray }"));

    cell.button = new QToolButton(cell.container);
    cell.button->setMenu(menu);
    cell.button->setIcon(QvzResourceIcon(QStringLiteral(":/QVZmonitor/Resources/open_in_browser_14px.png")));
    // In this mode only the arrow part opens the menu; a press on the main part gives the button's
    // own click, which the caller can handle separately.
    cell.button->setPopupMode(QToolButton::MenuButtonPopup);
    cell.button->setAccessibleName(cellName);
    cell.button->setStyleSheet(QStringLiteral(
        "QToolButton {background-color: white;color: black;}QToolButton:hover{background-color: #E0DEDE;color: rgb(0, "
        "0, 0);}QToolButton::menu-button {background-color:white;border-right: 2px solid gray;border-bottom: 2px solid "
        "gray;}QToolButton::menu-button:hover {background-color: #E0DEDE;color: rgb(0, 0, "
        "0);}QToolButton::menu-indicator {image: url(:/QVZmonitor/Resources/arrow.png);width: 25;}"));

    QHBoxLayout *layout = CentredLayout(cell.container);
    layout->setSpacing(10);
    layout->addWidget(label);
    layout->addWidget(cell.button);
    return cell;
}

QLabel *QvzNewIconLabel(const QPixmap &picture, bool highlighted, const QColor &colour)
{
    auto *label = new QLabel();
    label->setPixmap(picture);
    label->setAlignment(Qt::AlignCenter);
    if (highlighted) {
        // A label without a background role of its own uses its parent's, which is Base inside an
        // item view's viewport, so that is the role recoloured. Both colour groups are set so that
        // the row colour stays when the window loses focus.
        QPalette palette = label->palette();
        palette.setColor(QPalette::Active, QPalette::Base, colour);
        palette.setColor(QPalette::Inactive, QPalette::Base, colour);
        label->setPalette(palette);
        label->setAutoFillBackground(true);
    }
    return label;
}
