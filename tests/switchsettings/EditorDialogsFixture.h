#pragma once
// What the settings window's dialogs meet in a test: the settings window as the editors
// see it, and the user-dialogs service that records every box the dialogs run and
// answers it from a queue (OK when nothing is queued).

#include "support/FakeSettingEditorWindow.h"
#include "views/QvzUserDialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <functional>

class BoxRecorder : public IQvzUserDialogs
{
public:
    struct Box {
        QString title;
        QString text;
        QString details;
        bool cancelShown = false;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // the one Return presses
    };
    QList<Box> boxes;
    QList<int> answers;
    // Runs while a box is open, as the user or the window would act then.
    std::function<void(QDialog *)> whileOpen;

    BoxRecorder() { SetQvzUserDialogs(this); }
    ~BoxRecorder() override { SetQvzUserDialogs(nullptr); }

    QStringList Texts() const
    {
        QStringList texts;
        for (const Box &box : boxes)
            texts << box.text;
        return texts;
    }

    int Exec(QDialog *dialog) override
    {
        QPointer<QDialog> guard = dialog;
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            Box seen;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.details = box->detailedText();
            seen.buttons = box->standardButtons();
            QAbstractButton *cancel = box->button(QMessageBox::Cancel);
            seen.cancelShown = cancel && !cancel->isHidden();
            seen.defaultButton = box->standardButton(box->defaultButton());
            boxes.append(seen);
        }
        dialog->setResult(0);
        if (whileOpen)
            whileOpen(dialog);
        // Ended while it ran (its editor closed): what a real run would answer.
        if (!guard || guard->result() != 0)
            return guard ? guard->result() : int(QDialog::Rejected);
        return answers.isEmpty() ? int(QMessageBox::Ok) : answers.takeFirst();
    }

    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &, const QString &text,
                                               QMessageBox::StandardButtons,
                                               QMessageBox::StandardButton, const QvzBoxButtonTexts &) override
    {
        boxes.append(Box{QString(), text, QString(), false, QMessageBox::Ok});
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    void OpenUrl(const QUrl &) override {}
};

inline vlanData_t Vlan(int registNum, int vlanId, const QString &name, int joined = 0)
{
    return vlanData_t{registNum, vlanId, name, joined};
}

inline QString Artefact(const QString &file)
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + file;
}
