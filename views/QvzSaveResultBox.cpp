/*
 * Logs a refused save and then puts up a warning box before returning false; a successful save
 * does neither.
 */
#include "QvzSaveResultBox.h"

#include "QvzUserDialogs.h"

#include "common/QvzLog.h"

bool QvzShowSaveResult(QWidget *parent, const QString &title, const StQvzSaveResult &result)
{
    if (result.saved())
        return true;
    // With an empty detail the log names the path instead.
    qCWarning(lcViews).noquote() << "save refused:" << (result.detail.isEmpty() ? result.path : result.detail);
    QvzUserDialogs().ShowMessageBox(parent, QMessageBox::Warning, title, result.userText(), QMessageBox::Ok,
                                    QMessageBox::Ok);
    return false;
}
