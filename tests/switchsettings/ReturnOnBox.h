#pragma once
// Return pressed on a real box while it runs modally, as a user presses it: to the box
// itself or to the button that has the focus (the default while it is shown, else the
// button shown). Any key of ReturnKeys() may stand for it. The box's picture is saved
// first.

#include "support/ReturnKeys.h"
#include "views/QvzUserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

struct ReturnOnBox {
    bool ran = false;            // a box was open when the key came
    bool answeredByReturn = false;
    QStringList shownButtons;    // texts of the buttons the user sees
    QMessageBox::StandardButton recorded = QMessageBox::NoButton; // what the service says Return answers
    bool pictureSaved = false;

    // The next box run modally after this call gets the key; one that the key does not
    // end is rejected, so a test never waits on it. No picture is saved for an empty one.
    void Arm(bool toButton, const QString &picture, const StReturnKey &key = ReturnKeys().first())
    {
        QTimer::singleShot(0, [this, toButton, picture, key] {
            QPointer<QMessageBox> box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            ran = true;
            recorded = QvzBoxReturnButton(box);
            QWidget *shown = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::ActionRole || button->isHidden())
                    continue;
                shownButtons << button->text();
                shown = button;
            }
            // The focus is on the default while it is shown, else on a button shown.
            QWidget *target = box;
            if (toButton && box->defaultButton() && !box->defaultButton()->isHidden())
                target = box->defaultButton();
            else if (toButton && shown)
                target = shown;
            if (!picture.isEmpty())
                pictureSaved = box->grab().save(picture);
            target->setFocus();
            QTest::keyClick(target, key.key, key.modifiers);
            answeredByReturn = !box || !box->isVisible();
            if (box && box->isVisible())
                box->reject();
        });
    }
};
