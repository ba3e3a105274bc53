/*
 * Gives the settings window's dialogs their fonts, palettes and button sizes, and runs their
 * confirmation box. The look functions work directly on the widgets they are given and keep
 * nothing between calls. The two fitting functions read current geometry, so they belong after the
 * form is laid out and the table is filled. SettingEditorConfirm and SettingEditorEndOnClose share
 * the caller's `open` pointer: the first publishes its box there while it runs, and the second may
 * end that run and take the box over.
 */
#include "SettingDialogLooks.h"

#include "CJXQ4700SettingCommon.h"

#include "views/QvzUserDialogs.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace {

// The sizes are in em, so a button's least size follows its font rather than the form's pixels.
const char *const kBlueButtonStyle = "QPushButton { color: white; background-color: rgb(0, 0, 127); "
                                     "border-style: outset; border-width: 2px; border-radius: 5px; "
                                     "border-color: beige; min-width: 4em; min-height: 2em; }";
const char *const kGreyButtonStyle = "color: gray; background-color: lightgray; "
                                     "border-style: outset; border-width: 2px; border-radius: 5px; "
                                     "border-color: beige; min-width: 4em; min-height: 2em;";

} // namespace

void SettingEditorWhitePalette(QWidget *form)
{
    QPalette palette = form->palette();
    // Setting the three groups alike keeps the form white when its window loses focus or is
    // disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, Qt::white);
        palette.setColor(group, QPalette::Base, Qt::white);
    }
    form->setPalette(palette);
    // A child widget paints its Window colour only with this on; without it the parent would show
    // through.
    form->setAutoFillBackground(true);
    form->setFont(QFont(QStringLiteral("Meiryo UI"), 9));
}

void SettingEditorTitleLabel(QLabel *label)
{
    QFont font(QStringLiteral("Meiryo UI"), 15);
    font.setBold(true);
    font.setWeight(75);
    font.setUnderline(true);
    label->setFont(font);
    label->setFrameShadow(QFrame::Sunken);
}

void SettingEditorTable(QTableWidget *table)
{
    table->setFont(QFont(QStringLiteral("Meiryo UI"), 9));
    table->setAutoFillBackground(true);
    QPalette palette = table->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(240, 240, 240));
        palette.setColor(group, QPalette::Window, QColor(240, 240, 240));
    }
    table->setPalette(palette);
    table->setFrameShape(QFrame::NoFrame);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setAutoScroll(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setShowGrid(true);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    // The minimum also holds when a row is resized later; the default size alone would only set
    // where rows start.
    table->verticalHeader()->setMinimumSectionSize(30);
    table->verticalHeader()->setDefaultSectionSize(30);
}

void SettingEditorButtonLook(QPushButton *button, bool enabled)
{
    button->setEnabled(enabled);
    // In a QDialog a push button is auto-default, so Return could press it while it has the focus;
    // this turns that off.
    button->setAutoDefault(false);
    button->setStyleSheet(QLatin1String(enabled ? kBlueButtonStyle : kGreyButtonStyle));
}

// The layout makes `widget` a child of the container, so deleting the container deletes both. The
// container itself has no parent, so the caller must hand it to an owner, such as a table cell.
QWidget *SettingEditorCellContainer(QWidget *widget, const QMargins &margins)
{
    auto *container = new QWidget;
    container->setAutoFillBackground(true);
    QPalette palette = container->palette();
    palette.setColor(QPalette::Window, Qt::white);
    container->setPalette(palette);
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(margins);
    layout->addWidget(widget);
    return container;
}

// Only ever narrows. With columns adding up to 300, no frame, and 12 rows of 30 in a table 300
// high, 360 exceeds 300, so a 16-pixel scroll bar is added: a table 400 wide is fixed at 316,
// while one 310 wide stays as it is. Hidden rows and a hidden header count as no height.
void SettingEditorFitTableWidth(QTableWidget *table)
{
    int rows = table->horizontalHeader()->isHidden() ? 0 : table->horizontalHeader()->sizeHint().height();
    for (int row = 0; row < table->rowCount(); ++row)
        rows += table->isRowHidden(row) ? 0 : table->rowHeight(row);
    const int frame = 2 * table->frameWidth();
    const int scrollBar = rows + frame > table->height() ? table->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    const int needed = table->horizontalHeader()->length() + frame + scrollBar;
    if (needed < table->width())
        table->setFixedWidth(needed);
}

// In a fixed form 200 high, a 28-high button at y 165 needs 203, so it moves up to 162. With
// `growForm` it stays and the form becomes 203 high. After the moves a fixed form has room for
// each listed button, so the height test at the end leaves it alone. `ok` and `cancel` should also
// be in `buttons`, since only listed buttons are polished before their sizes are read.
void SettingEditorFitButtons(QWidget *form, QPushButton *ok, QPushButton *cancel,
                             std::initializer_list<QPushButton *> buttons, bool growForm)
{
    int bottom = 0;
    for (QPushButton *button : buttons) {
        button->ensurePolished();
        if (!growForm && button->y() + button->height() + 10 > form->height())
            button->move(button->x(), form->height() - 10 - button->height());
        bottom = qMax(bottom, button->y() + button->height());
    }
    // Only OK moves, to the left: at x 100 and 80 wide, with Cancel at 170, it goes to 87, which
    // leaves a gap of 3.
    if (ok->x() + ok->width() + 3 > cancel->x())
        ok->move(cancel->x() - 3 - ok->width(), ok->y());
    if (form->height() < bottom + 10)
        form->setFixedHeight(bottom + 10);
}

int SettingEditorConfirm(QPointer<QMessageBox> &open, const QString &title, const QString &text,
                         const QString &details)
{
    auto *box = new QMessageBox;
    // Set first: a later style change lays the buttons out again and shows them all.
    box->setStyleSheet(QStringLiteral("QLabel{min-width:500px;};"));
    box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    // An empty title, text or details string leaves that part of the box at Qt's default.
    if (!title.isEmpty())
        box->setWindowTitle(title);
    if (!text.isEmpty())
        box->setText(text);
    if (!details.isEmpty())
        box->setDetailedText(details);
    QAbstractButton *cancel = box->button(QMessageBox::Cancel);
    cancel->setText(CJXQ4700SettingCommon().getOtherStringTable(OTHER_STRING_CANCEL));
    if (!details.isEmpty()) {
        // The details toggle is the one button of the action role: clicked once, then
        // hidden, so the details stay expanded.
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole) {
                button->click();
                box->show();
                button->hide();
                break;
            }
        }
    }
    // Hidden last: OK alone is shown, Cancel still answers Escape and a close.
    cancel->hide();
    // Published before the run because Exec returns only when the box is answered, and
    // SettingEditorEndOnClose has to find it in the meantime.
    open = box;
    const int answer = QvzUserDialogs().Exec(box);
    // A closing editor takes the box over (and deletes it) while it runs.
    if (open == box)
        delete box;
    open = nullptr;
    return answer;
}

// Safe to call with no box open or with a null loop; each part is then skipped.
void SettingEditorEndOnClose(QObject *dialog, QPointer<QMessageBox> &open,
                             std::initializer_list<QPushButton *> buttons, QEventLoop *loop)
{
    if (open) {
        // The box's own run is still on the stack here, so it is told to finish and its deletion
        // is deferred. Clearing `open` tells SettingEditorConfirm that the box is no longer its to
        // delete; otherwise it would be deleted twice.
        open->done(QMessageBox::Cancel);
        open->deleteLater();
        open = nullptr;
    }
    // Drops each connection from these buttons' clicks to the dialog, whatever the slot; other
    // receivers keep theirs.
    for (QPushButton *button : buttons)
        QObject::disconnect(button, &QPushButton::clicked, dialog, nullptr);
    if (loop)
        loop->quit();
}
