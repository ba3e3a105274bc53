#pragma once
// The keep-alive and PoE-pause cells of the connected-device list, and the state
// badge of the keep-alive cell. The window places the cells, styles them and wires
// their signals; everything here is plain widget building, so it is tested without
// a window.

#include "catalog/CModelPortInfo.h"

#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

// What one badge state shows: its text, the box colour and the text colour.
struct StConfirmExistBadge {
    QString text;
    QColor box;
    QColor textColour;
};
// State 0 takes the row colour as its box (transparent black when there is none).
StConfirmExistBadge QvzConfirmExistBadge(EPingResultState state, const QColor &rowColour);

// Draws the 90 x 30 badge of a state into the label: the background (the row colour,
// else `windowColour`), the rounded box, then the centred text. 0, or -1 without a label.
int QvzDrawConfirmExistBadge(EPingResultState state, QLabel *label, const QColor &rowColour,
                             const QColor &windowColour);

// The keep-alive cell: a check box "ConfirmExistCheckbox" ticked when the port
// record watches, and the badge label "ConfirmExistStateLabel" (not drawn here).
// `poe` may be null (nothing watched). Both children carry the MAC as a cell name.
struct StConfirmExistCell {
    QWidget *container = nullptr;
    QCheckBox *checkBox = nullptr;
    QLabel *badge = nullptr;
};
StConfirmExistCell QvzBuildConfirmExistCell(const QByteArray &mac, const CModelPoeInfo *poe,
                                            const QPalette &tablePalette);

// The PoE-pause cell: the check box "AutoExecCheckbox" ("自動") by the record's check
// state, the button "PoeStopbutton" ("手動実行") while supplying and the label
// "PoeStoppedLabel" ("停止中") while paused. `poe` may be null (a default record).
struct StPoePauseCell {
    QWidget *container = nullptr;
    QCheckBox *checkBox = nullptr;
    QPushButton *button = nullptr;
    QLabel *stopped = nullptr;
};
StPoePauseCell QvzBuildPoePauseCell(const QByteArray &mac, const CModelPoeInfo *poe, const QPalette &tablePalette);
