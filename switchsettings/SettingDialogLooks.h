#pragma once
// The looks and the confirmation box the tag-VLAN and mirroring dialogs share with the
// settings window's other editors: white forms, grey tables, blue buttons (grey when
// disabled), cell widgets in white containers.

#include <QMargins>
#include <QPointer>
#include <QString>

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
// The confirmation of an editor: OK alone shown (Cancel, the default, is hidden but
// answers Escape and a close), the details expanded, run through QvzUserDialogs() while
// `open` holds it. The button pressed; anything but QMessageBox::Ok is no.
int SettingEditorConfirm(QPointer<QMessageBox> &open, const QString &title, const QString &text,
                         const QString &details);
