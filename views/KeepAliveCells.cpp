/*
 * Builds the keep-alive cell and the PoE pause cell, and paints the badge that shows a ping
 * result. The keep-alive builder leaves its badge label blank: the caller has to pass that label
 * to the drawing function, at first and after each change of state. Both builders return a
 * container without a parent, which the caller must place in a table or delete. Signals are left
 * to the caller, and the operated widgets carry the name derived from the MAC so that a slot can
 * find the device.
 */
#include "views/KeepAliveCells.h"

#include "views/ViewShared.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

namespace {

// Texts the window's code writes are translated in the window's context.
QString WindowText(const char *text)
{
    return QCoreApplication::translate("QMainWindow", text);
}

// The badge size serves both the pixmap and the fixed label that shows it, so changing it here
// keeps the two equal.
constexpr int kBadgeWidth = 90;
constexpr int kBadgeHeight = 30;
constexpr int kCellButtonWidth = 80;
constexpr int kCellButtonHeight = 20;

const char kPoeStopButtonStyle[] =
    "QPushButton{background-color: rgb(255, 255, 255);border-radius: 5px;border: 1px solid rgb(136, 133, "
    "133);padding: 2px 8px;}QPushButton:hover{background-color: rgb(145, 151, 166);color: rgb(255, 255, "
    "255);}QPushButton:pressed{background: rgb(107, 113, 128);}";

} // namespace

StConfirmExistBadge QvzConfirmExistBadge(EPingResultState state, const QColor &rowColour)
{
    switch (state) {
    case PING_RESULT_CHECKING:
        return {QStringLiteral("Checking"), QColor(QStringLiteral("white")), QColor(Qt::black)};
    case PING_RESULT_UP:
        return {QStringLiteral("UP"), QColor(QStringLiteral("#7bdf2e")), QColor(Qt::white)};
    case PING_RESULT_DOWN:
        return {QStringLiteral("DOWN"), QColor(QStringLiteral("#F83131")), QColor(Qt::white)};
    case PING_RESULT_NONE:
    // The default shares the case without a result, so an unexpected state draws no text. The box
    // takes the row colour, or full transparency when there is none, and so disappears into the
    // background that the drawing function fills in.
    default:
        return {QString(), rowColour.isValid() ? rowColour : QColor(0, 0, 0, 0), QColor(Qt::black)};
    }
}

int QvzDrawConfirmExistBadge(EPingResultState state, QLabel *label, const QColor &rowColour,
                             const QColor &windowColour)
{
    if (!label)
        return -1;
    const StConfirmExistBadge badge = QvzConfirmExistBadge(state, rowColour);
    const QRect rect(0, 0, kBadgeWidth, kBadgeHeight);
    QPixmap pixmap(kBadgeWidth, kBadgeHeight);
    // A new pixmap has undefined content, so it is filled first. This colour stays visible at the
    // corners outside the rounded box; the window colour stands in when the row has no valid
    // colour.
    pixmap.fill(rowColour.isValid() ? rowColour : windowColour);
    {
        // The block ends the painter before the pixmap is handed to the label, since a pixmap
        // should not be copied while a painter is active on it.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setWorldMatrixEnabled(false);
        painter.setPen(badge.box);
        painter.setBrush(QBrush(badge.box, Qt::SolidPattern));
        painter.drawRoundedRect(rect, 5, 5, Qt::AbsoluteSize);
    }
    label->setPixmap(pixmap);
    {
        // The text goes onto a copy of the label's picture, so the label changes only when the
        // copy is set back. The painter is ended by hand because it would otherwise still be
        // active at that call.
        QPixmap withText = label->pixmap(Qt::ReturnByValue);
        QPainter painter(&withText);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(badge.textColour);
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, badge.text);
        painter.end();
        label->setPixmap(withText);
    }
    return 0;
}

StConfirmExistCell QvzBuildConfirmExistCell(const QByteArray &mac, const CModelPoeInfo *poe,
                                            const QPalette &tablePalette)
{
    const QString name = QvzCellNameFromMac(mac);
    StConfirmExistCell cell;
    cell.container = new QWidget;
    auto *layout = new QHBoxLayout(cell.container);

    cell.checkBox = new QCheckBox(cell.container);
    cell.checkBox->setObjectName(QStringLiteral("ConfirmExistCheckbox"));
    cell.checkBox->setText(QString());
    cell.checkBox->setPalette(tablePalette);
    cell.checkBox->setAccessibleName(name);
    // A device without a PoE record starts unticked. The tick is set before the caller can connect
    // to the box, so building the cell does not start a check through the caller's slot.
    cell.checkBox->setChecked(poe && poe->GetConfirmationSurvivalEnable());
    cell.checkBox->setEnabled(true);

    cell.badge = new QLabel(cell.container);
    cell.badge->setObjectName(QStringLiteral("ConfirmExistStateLabel"));
    cell.badge->setFixedSize(kBadgeWidth, kBadgeHeight);
    cell.badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    layout->addWidget(cell.checkBox);
    layout->addWidget(cell.badge);
    layout->setAlignment(Qt::AlignCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    return cell;
}

StPoePauseCell QvzBuildPoePauseCell(const QByteArray &mac, const CModelPoeInfo *poe, const QPalette &tablePalette)
{
    // Without a record a default one stands in, so its default values decide both the check box
    // and the paused state, and the code below needs no null test.
    const CModelPoeInfo record = poe ? *poe : CModelPoeInfo();
    const QString name = QvzCellNameFromMac(mac);
    StPoePauseCell cell;
    cell.container = new QWidget;
    auto *layout = new QHBoxLayout(cell.container);

    cell.checkBox = new QCheckBox(cell.container);
    cell.checkBox->setObjectName(QStringLiteral("AutoExecCheckbox"));
    cell.checkBox->setPalette(tablePalette);
    cell.checkBox->setAccessibleName(name);
    cell.checkBox->setText(WindowText(QT_TRANSLATE_NOOP("QMainWindow", "自動")));
    cell.checkBox->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);margin-right: 10px;"));
    // The stored value carries two facts, whether the box is ticked and whether it can be
    // operated. An unknown value is treated as unticked and disabled, so the user cannot switch on
    // automatic pausing for it.
    switch (record.GetAutoPausePoeEnable()) {
    case AUTO_PAUSE_POE_CHECKED_ENABLED:
        cell.checkBox->setChecked(true);
        cell.checkBox->setEnabled(true);
        break;
    case AUTO_PAUSE_POE_UNCHECKED_ENABLED:
        cell.checkBox->setChecked(false);
        cell.checkBox->setEnabled(true);
        break;
    case AUTO_PAUSE_POE_UNCHECKED_DISABLED:
    default:
        cell.checkBox->setChecked(false);
        cell.checkBox->setEnabled(false);
        break;
    }

    cell.button = new QPushButton(cell.container);
    cell.button->setObjectName(QStringLiteral("PoeStopbutton"));
    cell.button->setFixedSize(kCellButtonWidth, kCellButtonHeight);
    cell.button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cell.button->setStyleSheet(QLatin1String(kPoeStopButtonStyle));
    cell.button->setText(WindowText(QT_TRANSLATE_NOOP("QMainWindow", "手動実行")));
    cell.button->setAccessibleName(name);

    // The button and this label have the same fixed size because they take turns in one place: the
    // layout gives no room to a hidden widget, so the cell keeps its width when the state changes.
    cell.stopped = new QLabel(cell.container);
    cell.stopped->setObjectName(QStringLiteral("PoeStoppedLabel"));
    cell.stopped->setFixedSize(kCellButtonWidth, kCellButtonHeight);
    cell.stopped->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cell.stopped->setPalette(tablePalette);
    cell.stopped->setAccessibleName(name);
    cell.stopped->setText(WindowText(QT_TRANSLATE_NOOP("QMainWindow", "停止中")));
    cell.stopped->setStyleSheet(
        QStringLiteral("background-image: url(:/QVZmonitor/Resources/poe_feeding_stopped.png);"));
    cell.stopped->setAlignment(Qt::AlignCenter);

    layout->addWidget(cell.checkBox);
    layout->addWidget(cell.button);
    layout->addWidget(cell.stopped);
    layout->setAlignment(Qt::AlignCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // Exactly one of the two is shown: the label while the supply is paused, else the button. A
    // caller that changes the state later must switch both. They already have the container as
    // parent here; showing a widget without a parent would open it as a window of its own.
    const bool paused = record.GetAutoPausePoeState() == PAUSE_POE_PAUSED;
    cell.button->setVisible(!paused);
    cell.stopped->setVisible(paused);
    return cell;
}
