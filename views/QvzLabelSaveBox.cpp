/*
 * Builds the callback that shows a box for a label save that did not succeed, keeping later
 * refusals silent when they share the same flag.
 */
#include "QvzLabelSaveBox.h"

#include "QvzSaveResultBox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

StLabelSaveTell QvzLabelSaveBox(QWidget *parent, const QString &title, const std::shared_ptr<bool> &once)
{
    StLabelSaveTell tell;
    tell.context = parent ? static_cast<QObject *>(parent) : QCoreApplication::instance();
    // Becomes null if the parent is deleted, so the callback never holds a dangling pointer.
    QPointer<QWidget> shownOver(parent);
    tell.done = [shownOver, title, once](const StQvzSaveResult &result) {
        if (result.saved() || (once && *once))
            return;
        if (once)
            *once = true;
        QvzShowSaveResult(shownOver, title, result);
    };
    return tell;
}
