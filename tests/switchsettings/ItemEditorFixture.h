#pragma once
// The item editor's surroundings under test: the fake settings window and a dialog service that answers each box run from a queue and
// keeps what the box showed.

#include "support/FakeSettingEditorWindow.h"
#include "views/QvzUserDialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>

// What one box showed when it ran.
struct ShownBox {
    QString title;
    QString text;
    QString detail;
    bool detailsOpen = false;   // the details area was shown without a toggle to fold it
    QStringList visibleButtons; // texts of the buttons the user can see
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers box runs from a queue (Cancel when it is empty); a queued -1 runs the box for
// real, as the service runs it, so a test can close the editor around it.
class AnsweringDialogs : public CQvzUserDialogs
{
public:
    QList<int> answers;
    QList<ShownBox> shown;

    int Exec(QDialog *dialog) override
    {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (!box)
            return QDialog::Rejected;
        ShownBox seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.detail = box->detailedText();
        bool toggle = false;
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole) {
                toggle = !button->isHidden();
                continue;
            }
            if (!button->isHidden())
                seen.visibleButtons.append(button->text());
        }
        const QTextEdit *details = box->findChild<QTextEdit *>();
        seen.detailsOpen = details && details->isVisible() && !toggle;
        seen.defaultButton = box->standardButton(box->defaultButton());
        shown.append(seen);
        const int answer = answers.isEmpty() ? int(QMessageBox::Cancel) : answers.takeFirst();
        if (answer == -1)
            return CQvzUserDialogs::Exec(box);
        // A real box cannot answer with a button it does not have.
        return (box->standardButtons() & answer) ? answer : int(QMessageBox::Cancel);
    }
};

// Installs a dialog service for the lifetime of a test function.
class InstalledDialogs
{
public:
    explicit InstalledDialogs(IQvzUserDialogs &dialogs) { SetQvzUserDialogs(&dialogs); }
    ~InstalledDialogs() { SetQvzUserDialogs(nullptr); }
};
