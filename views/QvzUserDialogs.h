#pragma once
// The one way of the program to modal boxes, file dialogs, its own dialogs' exec()
// and the system browser. The default shows the real widgets; tests and a harness
// install an object that answers instead and records what was asked.
//
// QvzUserDialogs() hands out the installed one to code of any layer that may show a
// widget; the main window installs its own (or the one it was given) when it is built
// and takes it out again when it goes. GUI thread only.

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QDialog;
class QJsonObject;
class QWidget;

// Texts a box shows on some of its buttons in place of the standard ones.
using QvzBoxButtonTexts = QList<QPair<QMessageBox::StandardButton, QString>>;

class IQvzUserDialogs
{
public:
    virtual ~IQvzUserDialogs() = default;

    // A box of the given icon with the given buttons; the button pressed. Return presses
    // `defaultButton` when the box offers it; with NoButton the box picks one itself,
    // so a box whose answer cannot be taken back names the one that changes nothing.
    virtual QMessageBox::StandardButton
    ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                   const QvzBoxButtonTexts &buttonTexts = {}) = 0;
    virtual void ShowAbout(QWidget *parent, const QString &title, const QString &text) = 0;
    // The chosen path, empty when cancelled.
    virtual QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter) = 0;
    virtual QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter) = 0;
    // Runs a dialog modally; its result code.
    virtual int Exec(QDialog *dialog) = 0;
    virtual void OpenUrl(const QUrl &url) = 0;
    // As OpenUrl, and whether a browser was started to show it; answerers that only
    // record the URL report it started.
    virtual bool OpenUrlInBrowser(const QUrl &url)
    {
        OpenUrl(url);
        return true;
    }
    // A folder chooser showing folders only (the batch CONFIG dialogs); the chosen
    // folder, empty when cancelled. Answerers that do not know it cancel.
    virtual QString GetExistingDirectory(QWidget *parent, const QString &caption, const QString &folder)
    {
        Q_UNUSED(parent) Q_UNUSED(caption) Q_UNUSED(folder)
        return QString();
    }
};

// The button Return answers on `box` when it runs through QvzUserDialogs().Exec(): the
// default button it names, shown or hidden, while that is enabled; NoButton when it names
// none (Qt then lets the first button that takes the focus have Return) or its default is
// disabled. A box that shows OK alone and names a hidden Cancel as default answers
// Return with Cancel, though OK has the focus; so does a box that shows both when the
// user moved the focus to OK.
QMessageBox::StandardButton QvzBoxReturnButton(const QMessageBox *box);
// Makes Return and Enter anywhere in `box`, keypad or not, with any modifier held,
// answer as plain Return: they press its default button, shown or hidden, wherever the
// focus is (Qt would hand them to the button that has the focus). Exec() and
// ShowMessageBox() do it for every box they run; idempotent.
void QvzKeepReturnOnDefault(QMessageBox *box);

// Qt's file dialogs (the program's, and the one Qt's print dialog opens for a file to
// print to) read their state through QSettings(UserScope, "QtProject") as they are
// built, and write it back as they close, under a QLockFile and through a temporary
// beside the file. A lock left there by a killed save, another host's lock or a live
// process's held the window for half a minute; a large state file, for minutes; the
// temporary of a killed save stayed for good. QvzKeepQtSettingsOffDisk() points both
// scopes of QSettings' INI and native forms below a file (QvzQtSettingsFolder()), where
// no file can be: the read fails at once, the write finds the place not writable
// before it takes a lock, and nothing is made. The dialogs keep nothing between runs;
// each caller names the folder a dialog opens in. Called at start, before any
// QSettings is made, and before each real file dialog; cheap. GUI thread only.
QString QvzQtSettingsFolder();
void QvzKeepQtSettingsOffDisk();

// Qt's KDE platform theme (taken on a KDE desktop, or for QT_QPA_PLATFORMTHEME=kde,
// where KDE's own theme plugin is not installed) reads "kdeglobals" of each
// configuration folder through QSettings' INI reader while the application object is
// built: a garbled object there crashes the program at start. Called before the
// application object is built: when a kdeglobals that theme would read is not a
// regular file, is larger than any such file, or holds a value written as an object,
// the program takes Qt's generic theme (QT_QPA_PLATFORMTHEME=generic) and says so; the
// desktop's file is not the program's and is left as it is. The files found unsafe.
QStringList QvzAvoidUnsafeThemeFiles();

// The installed service; the real boxes and dialogs while none is installed.
IQvzUserDialogs &QvzUserDialogs();
// Installs `dialogs` (not owned); null puts the real ones back.
void SetQvzUserDialogs(IQvzUserDialogs *dialogs);

// The real boxes and dialogs.
class CQvzUserDialogs : public IQvzUserDialogs
{
public:
    QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                               const QvzBoxButtonTexts &buttonTexts = {}) override;
    void ShowAbout(QWidget *parent, const QString &title, const QString &text) override;
    QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override;
    QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override;
    int Exec(QDialog *dialog) override;
    void OpenUrl(const QUrl &url) override;
    bool OpenUrlInBrowser(const QUrl &url) override;
    QString GetExistingDirectory(QWidget *parent, const QString &caption, const QString &folder) override;
};

// Where a harness reads what the program did: one JSON object a line.
using QvzHookWriter = std::function<void(const QJsonObject &)>;
// Writes the object as one compact line on standard output and flushes it.
void QvzWriteHookLine(const QJsonObject &event);

// For runs driven by a test harness (MESHLOOK_TEST_HOOKS=1). Every question is
// written as a JSON line and answered from a queue the harness fills:
// - a box ("box": icon, title, text, answer, the default button Return would press
//   or NoButton, the replaced button texts) with the next queued button; with none
//   queued, or one the box does not offer, the first offered of Yes and OK;
// - a file dialog ("file": caption, path) with the next queued path; none: cancelled;
// - a dialog run ("dialog": class, name, title; for a QMessageBox also "default", the
//   button Return answers there as QvzBoxReturnButton() says) is shown as a top-level window of its own, not modally, and ended with
//   the next queued accept or reject (or by the dialog itself, through its own
//   buttons). With nothing queued it is rejected at once, unless answers are awaited:
//   then it stays open, so that a harness can look at it, until an answer is queued
//   or the awaiting ends.
// About boxes are written ("about") and URLs are not opened.
class CQvzScriptedUserDialogs : public IQvzUserDialogs
{
public:
    explicit CQvzScriptedUserDialogs(QvzHookWriter writer = QvzWriteHookLine);
    ~CQvzScriptedUserDialogs() override;

    QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                               const QvzBoxButtonTexts &buttonTexts = {}) override;
    void ShowAbout(QWidget *parent, const QString &title, const QString &text) override;
    QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override;
    QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                            const QString &filter) override;
    int Exec(QDialog *dialog) override;
    void OpenUrl(const QUrl &) override {}
    // Answered from the file queue, like the file dialogs.
    QString GetExistingDirectory(QWidget *parent, const QString &caption, const QString &folder) override;

    void QueueBoxAnswer(QMessageBox::StandardButton button);
    // An empty path cancels the dialog it answers.
    void QueueFileAnswer(const QString &path);
    // QDialog::Accepted or QDialog::Rejected; ends the innermost open dialog at once
    // when one waits.
    void QueueExecAnswer(int result);
    // While on, a dialog run with nothing queued waits for its answer; turning it off
    // rejects every dialog still waiting.
    void SetAwaitAnswers(bool await);
    bool AwaitsAnswers() const { return m_await; }
    // The dialogs run now and not yet answered, innermost last.
    QList<QDialog *> OpenDialogs() const;

private:
    struct StOpenDialog;
    QString FileAnswer(const QString &caption);

    QvzHookWriter m_write;
    QList<QMessageBox::StandardButton> m_boxAnswers;
    QList<QString> m_fileAnswers;
    QList<int> m_execAnswers;
    QList<StOpenDialog *> m_open;
    bool m_await = false;
};
