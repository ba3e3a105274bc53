#pragma once
// The looks and the confirmation box the tag-VLAN and mirroring dialogs share with the
// settings window's other editors: white forms, grey tables, blue buttons (grey when
// disabled), cell widgets in white containers.

#include <QMargins>
#include <QPointer>
#include <QString>

#include <initializer_list>

class QEventLoop;
class QLabel;
class QMessageBox;
class QPushButton;
class QTableWidget;
class QWidget;

void SettingEditorWhitePalette(QWidget *form);
// "Meiryo UI" 15 pt, bold, underlined, sunken.
void SettingEditorTitleLabel(QLabel *label);
// Grey, frameless, no selection, no horizontal scroll bar, both headers hidden,
// rows at least 30 high.
void SettingEditorTable(QTableWidget *table);
// Enabled: white on dark blue; disabled: grey on light grey.
void SettingEditorButtonLook(QPushButton *button, bool enabled);
// A white cell widget holding `widget` with the given layout margins.
QWidget *SettingEditorCellContainer(QWidget *widget, const QMargins &margins);
// Narrows the table to its columns (and its scroll bar when its rows do not fit), so no
// empty grey strip stays right of the last column.
void SettingEditorFitTableWidth(QTableWidget *table);
// The style sheet's least size (4em by 2em) takes effect when a button is polished, not
// when the form places it, and outgrows the form's 65 x 28 buttons where the font is
// larger than the form was drawn with: OK is kept clear of Cancel, and the form reaches
// 10 pixels below the lowest button, as it does below buttons of the form's size. A form
// of fixed size (`growForm` false) keeps its size; a button that would come closer than
// 10 pixels to its bottom moves up instead.
void SettingEditorFitButtons(QWidget *form, QPushButton *ok, QPushButton *cancel,
                             std::initializer_list<QPushButton *> buttons, bool growForm = true);
// The confirmation of an editor: OK alone shown (Cancel, the default, is hidden but
// answers Escape and a close), the details expanded, run through QvzUserDialogs() while
// `open` holds it. The button pressed; anything but QMessageBox::Ok is no.
int SettingEditorConfirm(QPointer<QMessageBox> &open, const QString &title, const QString &text,
                         const QString &details);
// The Close of a dialog run in a nested loop: an open confirmation answers Cancel
// (closing an OK-only box would answer OK) and goes once its run has returned, the
// buttons let go of the dialog, and the loop ends.
void SettingEditorEndOnClose(QObject *dialog, QPointer<QMessageBox> &open,
                             std::initializer_list<QPushButton *> buttons, QEventLoop *loop);
