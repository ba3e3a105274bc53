/*
 * Two implementations of the same dialog calls. CQvzUserDialogs shows real Qt dialogs and blocks
 * until the user answers. CQvzScriptedUserDialogs shows nothing: it writes each request to stdout
 * through WriteEvent() and returns a fixed answer at once, so callers run on without a user.
 */
#include "QvzUserDialogs.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

QMessageBox::StandardButton CQvzUserDialogs::ShowMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                                            const QString &title, const QString &text,
                                                            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // exec() returns the pressed standard button as an int, so the cast gives back the caller's
    // own enum value.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void CQvzUserDialogs::ShowAbout(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::about(parent, title, text);
}

QString CQvzUserDialogs::GetOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                         const QString &filter)
{
    QString selected;
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, &selected);
}

QString CQvzUserDialogs::GetSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                         const QString &filter)
{
    QString selected;
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, &selected);
}

int CQvzUserDialogs::Exec(QDialog *dialog)
{
    return dialog->exec();
}

void CQvzUserDialogs::OpenUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

namespace {

void WriteEvent(const QJsonObject &event)
{
    // Compact JSON holds no line breaks, so each event is exactly one line and a reader can split
    // on '\n'. The flush matters when stdout is a pipe, where the line would otherwise wait in the
    // buffer.
    const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    fflush(stdout);
}

} // namespace

QMessageBox::StandardButton CQvzScriptedUserDialogs::ShowMessageBox(QWidget *, QMessageBox::Icon icon,
                                                                    const QString &title, const QString &text,
                                                                    QMessageBox::StandardButtons buttons)
{
    WriteEvent({{"event", "box"}, {"icon", static_cast<int>(icon)}, {"title", title}, {"text", text}});
    // Yes wins wherever it is offered: a Yes|No question is answered Yes, and a plain Ok notice
    // gets Ok.
    if (buttons & QMessageBox::Yes)
        return QMessageBox::Yes;
    return QMessageBox::Ok;
}

void CQvzScriptedUserDialogs::ShowAbout(QWidget *, const QString &title, const QString &text)
{
    WriteEvent({{"event", "about"}, {"title", title}, {"text", text}});
}

int CQvzScriptedUserDialogs::Exec(QDialog *dialog)
{
    // The meta object gives the dialog's run-time class, not just QDialog. Rejected makes the
    // caller go on as if the user had cancelled.
    WriteEvent({{"event", "dialog"}, {"class", QString::fromLatin1(dialog->metaObject()->className())}});
    return QDialog::Rejected;
}
