#pragma once
// The one way a save a user's action made tells its outcome: a save refused (more than
// its reader takes, a full disk, a read-only folder, a size limit, no regular file at the
// path) shows its reason in a box, through QvzUserDialogs(); the caller keeps what the
// user had, whatever the outcome. GUI thread only.

#include "common/QvzWholeFile.h"

#include <QString>

class QWidget;

// Shows a warning box titled `title` with the result's reason when the save was refused.
// Whether it was saved.
bool QvzShowSaveResult(QWidget *parent, const QString &title, const StQvzSaveResult &result);
