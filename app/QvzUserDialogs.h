#pragma once
// The one way of the main window to modal boxes, file dialogs, its own dialogs'
// exec() and the system browser. The default shows the real widgets; tests install
// an object that answers instead and records what was asked.

#include <QMessageBox>
#include <QString>
#include <QUrl>

class QDialog;
class QWidget;

class IQvzUserDialogs
{
public:
    virtual ~IQvzUserDialogs() = default;

    // A box of the given icon with the given buttons; the button pressed.
    virtual QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                                       const QString &text, QMessageBox::StandardButtons buttons) = 0;
    virtual void ShowAbout(QWidget *parent, const QString &title, const QString &text) = 0;
    // The chosen path, empty when cancelled.
    virtual QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter) = 0;
    virtual QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter) = 0;
    // Runs a dialog modally; its result code.
    virtual int Exec(QDialog *dialog) = 0;
    virtual void OpenUrl(const QUrl &url) = 0;
};

// The real boxes and dialogs.
class CQvzUserDialogs : public IQvzUserDialogs
{
public:
    QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons buttons) override;
    void ShowAbout(QWidget *parent, const QString &title, const QString &text) override;
    QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override;
    QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override;
    int Exec(QDialog *dialog) override;
    void OpenUrl(const QUrl &url) override;
};

// For runs driven by a test harness (MESHLOOK_TEST_HOOKS=1): every box is answered
// with its first offered button of Yes and OK at once and written to standard
// output as a JSON line, file dialogs are cancelled, dialogs rejected, URLs not opened.
class CQvzScriptedUserDialogs : public IQvzUserDialogs
{
public:
    QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons buttons) override;
    void ShowAbout(QWidget *parent, const QString &title, const QString &text) override;
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return QString(); }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return QString(); }
    int Exec(QDialog *dialog) override;
    void OpenUrl(const QUrl &) override {}
};
