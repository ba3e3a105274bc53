#include "views/QvzUserDialogs.h"
#include "common/QvzIniFormat.h"
#include "common/QvzLog.h"
#include "common/QvzRegularFile.h"
#include "common/QvzUserFile.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QPushButton>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace {

IQvzUserDialogs *g_installed = nullptr;

QString ButtonName(QMessageBox::StandardButton button)
{
    const QMetaObject &meta = QMessageBox::staticMetaObject;
    const QMetaEnum buttons = meta.enumerator(meta.indexOfEnumerator("StandardButtons"));
    return QString::fromLatin1(buttons.valueToKey(button));
}

// Return and Enter of a box, keypad or not, with any modifier held, press the box's
// default and nothing else, wherever the focus is. Qt gives them to the button that has
// the focus: a button the user tabbed to becomes the dialog's default of the moment
// and takes Return, and a hidden default leaves it to the shown one. So the box's
// widgets are watched and the keys press the default the box was built with, the one
// the scripted form writes down. A box without a default keeps Qt's way, modifiers
// dropped: a focused button clicks whatever the modifiers, the dialog ignores a
// modified Return.
class CReturnOnDefault : public QObject
{
public:
    explicit CReturnOnDefault(QMessageBox *box) : QObject(box), m_box(box)
    {
        setObjectName(QStringLiteral("qvzReturnOnDefault"));
        Watch(box);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                Watch(child);
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        QPushButton *answer = m_box->defaultButton();
        if (!answer) {
            if (event->type() == QEvent::KeyPress)
                key->setModifiers(Qt::NoModifier);
            return false;
        }
        // Taken before a shortcut or a focused button can see it.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (answer->isEnabled())
            answer->click();
        return true;
    }

private:
    void Watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->installEventFilter(this);
    }

    QMessageBox *m_box;
};

// Below a file, which no folder can be: every path under it fails at once (ENOTDIR),
// whatever exists anywhere else.
const QLatin1String kNowhere("/dev/null/qtsettings");

// The largest kdeglobals taken as one: a desktop's settings are a few kilobytes.
constexpr qint64 kMaxThemeFileBytes = 1024 * 1024;

// The kdeglobals files Qt's KDE theme may read: each configuration folder's (Plasma
// 5 and later), and each KDE 4 prefix's share/config.
QStringList ThemeFiles()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    QStringList prefixes;
    if (qEnvironmentVariableIsSet("KDEHOME"))
        prefixes << qEnvironmentVariable("KDEHOME");
    prefixes << QDir::homePath() + QStringLiteral("/.kde4") << QDir::homePath() + QStringLiteral("/.kde");
    prefixes << qEnvironmentVariable("KDEDIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &prefix : qAsConst(prefixes))
        folders << prefix + QStringLiteral("/share/config");
    QStringList files;
    for (const QString &folder : qAsConst(folders))
        files << folder + QStringLiteral("/kdeglobals");
    files.removeDuplicates();
    return files;
}

// Why Qt's INI reader must not read `path`; empty when it may (or there is no file).
QString ThemeFileFault(const QString &path)
{
    QFile file;
    switch (QvzUserFile(path, kMaxThemeFileBytes).open(file)) {
    case EQvzUserFileRead::kAbsent:
        return QString();
    case EQvzUserFileRead::kUnreadable:
        // A regular file that cannot be opened reads as nothing to Qt too.
        return QvzIsRegularFileOrAbsent(path) ? QString() : QStringLiteral("is not a regular file");
    case EQvzUserFileRead::kTooLarge:
        return QStringLiteral("is larger than a desktop's settings are");
    case EQvzUserFileRead::kRead:
        break;
    }
    const QByteArray bytes = file.read(kMaxThemeFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxThemeFileBytes)
        return QStringLiteral("cannot be read");
    QSettings::SettingsMap read;
    QStringList dropped;
    QvzIniReadMap(bytes, &read, &dropped);
    return dropped.isEmpty() ? QString()
                             : QStringLiteral("holds values written as objects: ") + dropped.join(QStringLiteral(", "));
}

} // namespace

QStringList QvzAvoidUnsafeThemeFiles()
{
    QStringList unsafe;
    for (const QString &path : ThemeFiles()) {
        const QString fault = ThemeFileFault(path);
        if (fault.isEmpty())
            continue;
        unsafe << path;
        qCWarning(lcViews).noquote() << "desktop settings" << path << fault
                                     << "- Qt's generic theme taken, which does not read it";
    }
    if (!unsafe.isEmpty())
        qputenv("QT_QPA_PLATFORMTHEME", QByteArrayLiteral("generic"));
    return unsafe;
}

QString QvzQtSettingsFolder()
{
    return kNowhere;
}

void QvzKeepQtSettingsOffDisk()
{
    // The system scope too: QSettings reads it behind the user's file (fallbacks).
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, kNowhere);
    }
}

QMessageBox::StandardButton QvzBoxReturnButton(const QMessageBox *box)
{
    const QPushButton *answer = box ? box->defaultButton() : nullptr;
    if (!answer || !answer->isEnabled())
        return QMessageBox::NoButton;
    return box->standardButton(const_cast<QPushButton *>(answer));
}

void QvzKeepReturnOnDefault(QMessageBox *box)
{
    if (box && !box->findChild<CReturnOnDefault *>(QStringLiteral("qvzReturnOnDefault"), Qt::FindDirectChildrenOnly))
        new CReturnOnDefault(box);
}

IQvzUserDialogs &QvzUserDialogs()
{
    static CQvzUserDialogs real;
    return g_installed ? *g_installed : real;
}

void SetQvzUserDialogs(IQvzUserDialogs *dialogs)
{
    g_installed = dialogs;
}

// ---- The real ones ----

QMessageBox::StandardButton CQvzUserDialogs::ShowMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                                            const QString &title, const QString &text,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::StandardButton defaultButton,
                                                            const QvzBoxButtonTexts &buttonTexts)
{
    QMessageBox box(icon, title, text, buttons, parent);
    if (buttons & defaultButton)
        box.setDefaultButton(defaultButton);
    for (const auto &named : buttonTexts) {
        if (QAbstractButton *button = box.button(named.first))
            button->setText(named.second);
    }
    QvzKeepReturnOnDefault(&box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void CQvzUserDialogs::ShowAbout(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::about(parent, title, text);
}

QString CQvzUserDialogs::GetOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                         const QString &filter)
{
    QvzKeepQtSettingsOffDisk();
    QString selected;
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, &selected);
}

QString CQvzUserDialogs::GetSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                         const QString &filter)
{
    QvzKeepQtSettingsOffDisk();
    QString selected;
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, &selected);
}

int CQvzUserDialogs::Exec(QDialog *dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        QvzKeepReturnOnDefault(box);
    return dialog->exec();
}

void CQvzUserDialogs::OpenUrl(const QUrl &url)
{
    OpenUrlInBrowser(url);
}

bool CQvzUserDialogs::OpenUrlInBrowser(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QString CQvzUserDialogs::GetExistingDirectory(QWidget *parent, const QString &caption, const QString &folder)
{
    QvzKeepQtSettingsOffDisk();
    QFileDialog dialog(parent, caption, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // The last non-empty entry chosen.
    const QStringList chosen = dialog.selectedFiles();
    for (int i = chosen.size() - 1; i >= 0; --i) {
        if (!chosen.at(i).isEmpty())
            return chosen.at(i);
    }
    return QString();
}

// ---- The scripted ones ----

void QvzWriteHookLine(const QJsonObject &event)
{
    const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    fflush(stdout);
}

// A dialog run now: its frame of Exec() owns it, the queue's answers find it here.
struct CQvzScriptedUserDialogs::StOpenDialog {
    QPointer<QDialog> dialog;
    bool ended = false;
    int result = QDialog::Rejected;
};

CQvzScriptedUserDialogs::CQvzScriptedUserDialogs(QvzHookWriter writer) : m_write(std::move(writer)) {}

CQvzScriptedUserDialogs::~CQvzScriptedUserDialogs()
{
    // A run still waiting returns rejected rather than waiting on a service that is gone.
    SetAwaitAnswers(false);
}

QMessageBox::StandardButton CQvzScriptedUserDialogs::ShowMessageBox(QWidget *, QMessageBox::Icon icon,
                                                                    const QString &title, const QString &text,
                                                                    QMessageBox::StandardButtons buttons,
                                                                    QMessageBox::StandardButton defaultButton,
                                                                    const QvzBoxButtonTexts &buttonTexts)
{
    QMessageBox::StandardButton answer = (buttons & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    if (!m_boxAnswers.isEmpty()) {
        const QMessageBox::StandardButton queued = m_boxAnswers.takeFirst();
        // A real box cannot return a button it does not show.
        if (buttons & queued)
            answer = queued;
        else
            qCWarning(lcViews).noquote() << "scripted box" << title << "does not offer" << ButtonName(queued) << "- answered"
                                 << ButtonName(answer);
    }
    // What the real box would show: a default or a text of a button it lacks is not there.
    QJsonObject texts;
    for (const auto &named : buttonTexts) {
        if (buttons & named.first)
            texts.insert(ButtonName(named.first), named.second);
    }
    m_write({{"event", "box"},
             {"icon", static_cast<int>(icon)},
             {"title", title},
             {"text", text},
             {"default", ButtonName((buttons & defaultButton) ? defaultButton : QMessageBox::NoButton)},
             {"buttonTexts", texts},
             {"answer", ButtonName(answer)}});
    return answer;
}

void CQvzScriptedUserDialogs::ShowAbout(QWidget *, const QString &title, const QString &text)
{
    m_write({{"event", "about"}, {"title", title}, {"text", text}});
}

QString CQvzScriptedUserDialogs::FileAnswer(const QString &caption)
{
    const QString path = m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.takeFirst();
    m_write({{"event", "file"}, {"caption", caption}, {"path", path}});
    return path;
}

QString CQvzScriptedUserDialogs::GetOpenFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    return FileAnswer(caption);
}

QString CQvzScriptedUserDialogs::GetSaveFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    return FileAnswer(caption);
}

QString CQvzScriptedUserDialogs::GetExistingDirectory(QWidget *, const QString &caption, const QString &)
{
    return FileAnswer(caption);
}

int CQvzScriptedUserDialogs::Exec(QDialog *dialog)
{
    QJsonObject shown{{"event", "dialog"},
                      {"class", QString::fromLatin1(dialog->metaObject()->className())},
                      {"name", dialog->objectName()},
                      {"title", dialog->windowTitle()}};
    // A box built by its caller: the button Return answers, as the real run would have it.
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        QvzKeepReturnOnDefault(box);
        shown.insert(QStringLiteral("default"), ButtonName(QvzBoxReturnButton(box)));
    }
    if (m_execAnswers.isEmpty() && !m_await) {
        m_write(shown);
        return QDialog::Rejected;
    }

    StOpenDialog open;
    open.dialog = dialog;
    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, [&open, &loop](int result) {
        open.result = result;
        open.ended = true;
        loop.quit();
    });
    // The caller's code may delete the dialog while it runs (a window closing its own dialogs).
    QObject::connect(dialog, &QObject::destroyed, &loop, [&open, &loop] {
        open.ended = true;
        loop.quit();
    });
    m_open.append(&open);
    dialog->show();
    m_write(shown);
    if (!m_execAnswers.isEmpty())
        dialog->done(m_execAnswers.takeFirst());
    if (!open.ended)
        loop.exec();
    // Nested runs end innermost first: this one is the last.
    m_open.removeOne(&open);
    if (open.dialog)
        QObject::disconnect(open.dialog, nullptr, &loop, nullptr);
    return open.result;
}

void CQvzScriptedUserDialogs::QueueBoxAnswer(QMessageBox::StandardButton button)
{
    m_boxAnswers.append(button);
}

void CQvzScriptedUserDialogs::QueueFileAnswer(const QString &path)
{
    m_fileAnswers.append(path);
}

void CQvzScriptedUserDialogs::QueueExecAnswer(int result)
{
    for (int i = m_open.size() - 1; i >= 0; --i) {
        StOpenDialog *open = m_open.at(i);
        if (!open->ended && open->dialog) {
            open->dialog->done(result);
            return;
        }
    }
    m_execAnswers.append(result);
}

void CQvzScriptedUserDialogs::SetAwaitAnswers(bool await)
{
    m_await = await;
    if (await)
        return;
    // Innermost first, each looked at again: ending one may end another.
    for (int i = m_open.size() - 1; i >= 0; --i) {
        if (i >= m_open.size())
            continue;
        StOpenDialog *open = m_open.at(i);
        if (!open->ended && open->dialog)
            open->dialog->done(QDialog::Rejected);
    }
}

QList<QDialog *> CQvzScriptedUserDialogs::OpenDialogs() const
{
    QList<QDialog *> dialogs;
    for (const StOpenDialog *open : m_open) {
        if (!open->ended && open->dialog)
            dialogs.append(open->dialog.data());
    }
    return dialogs;
}
