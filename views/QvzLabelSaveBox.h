#pragma once
// How a view hears a label save it asked for: a refusal shows in a box once the save
// has run (through QvzShowSaveResult), over `parent`, which is also who is told: a
// parent gone by then hears nothing (a null parent: the box shows over no window).
// The edit stays in memory whatever the outcome.
//
// The saves one action of the user makes (an entry made, then the field typed) share
// `once`: a refusal they share is shown one time. GUI thread only.

#include "registry/LabelSaveTell.h"

#include <QString>

#include <memory>

class QWidget;

StLabelSaveTell QvzLabelSaveBox(QWidget *parent, const QString &title,
                                const std::shared_ptr<bool> &once = std::make_shared<bool>(false));
