#include "views/QvzTestHooks.h"
#include "common/QvzLog.h"
#include "common/QvzUserFile.h"

#include <ctime>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QMetaEnum>
#include <QPixmap>
#include <QPointer>
#include <QBuffer>
#include <QSocketNotifier>
#include <QWidget>

#include <unistd.h>

namespace {

// Writes "shown" at the main window's first paint, then lets go.
class CFirstPaintWatch : public QObject
{
public:
    CFirstPaintWatch(QvzHookWriter write, QObject *parent) : QObject(parent), m_write(std::move(write)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            m_write({{"event", "shown"}});
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QvzHookWriter m_write;
};

// A screenshot of a window of up to 8,192 x 8,192 pixels stored without compression
// (four bytes a pixel, a filter byte a row and the format's headers) is under 257 MiB:
// a larger one is no screenshot of a window.
constexpr qint64 kMaxScreenshotFileBytes = qint64(260) * 1024 * 1024;

bool SavePng(QWidget *widget, const QString &path)
{
    // Encoded in memory first: the picture's writer would not show a write the disk cut.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && widget->grab().save(&buffer, "PNG")
        && QvzUserFile(path, kMaxScreenshotFileBytes).saveWhole(bytes);
}

} // namespace

CQvzTestHooks::CQvzTestHooks(IQvzHookWindow &window, CQvzScriptedUserDialogs &dialogs, QvzHookWriter writer,
                             QObject *parent)
    : QObject(parent), m_window(window), m_dialogs(dialogs), m_write(std::move(writer))
{
    QWidget *main = m_window.HookMainWindow();
    main->installEventFilter(new CFirstPaintWatch(m_write, main));
}

CQvzTestHooks::~CQvzTestHooks()
{
    StopReading();
}

void CQvzTestHooks::StartReading(int fd)
{
    m_fd = fd;
    m_input = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &CQvzTestHooks::ReadInput);
    m_dialogs.SetAwaitAnswers(true);
}

void CQvzTestHooks::StopReading()
{
    if (m_input)
        m_input->setEnabled(false);
    // Nobody is left to answer a dialog.
    m_dialogs.SetAwaitAnswers(false);
}

void CQvzTestHooks::ReadInput()
{
    char buffer[4096];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n <= 0) {
        StopReading();
        return;
    }
    m_pending.append(buffer, static_cast<int>(n));
    if (m_pending.contains('\n'))
        RunNextLine();
}

void CQvzTestHooks::RunNextLine()
{
    const int end = m_pending.indexOf('\n');
    if (end < 0)
        return;
    const QByteArray line = m_pending.left(end);
    m_pending.remove(0, end + 1);
    // The rest runs from the event loop, so that it still runs while this line's
    // command waits in a dialog (its answer may be among them).
    if (m_pending.contains('\n'))
        QMetaObject::invokeMethod(this, &CQvzTestHooks::RunNextLine, Qt::QueuedConnection);
    Command(line);
}

QList<QWidget *> CQvzTestHooks::TopLevelsInOrder() const
{
    QWidget *main = m_window.HookMainWindow();
    QList<QWidget *> shown{main};
    QList<QWidget *> hidden;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget != main)
            (widget->isVisible() ? shown : hidden).append(widget);
    }
    return shown + hidden;
}

QWidget *CQvzTestHooks::FindWidget(const QString &name) const
{
    const QList<QWidget *> windows = TopLevelsInOrder();
    for (QWidget *window : windows) {
        if (window->objectName() == name)
            return window;
    }
    for (QWidget *window : windows) {
        if (QWidget *child = window->findChild<QWidget *>(name))
            return child;
    }
    return nullptr;
}

namespace {

// The calling thread's CPU time in milliseconds.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

void CQvzTestHooks::Command(const QByteArray &text)
{
    const QByteArray command = text.trimmed();
    QWidget *main = m_window.HookMainWindow();
    if (command.isEmpty()) {
        return;
    } else if (command == "close") {
        // A dialog still waiting would hold the close inside its run.
        const bool await = m_dialogs.AwaitsAnswers();
        m_dialogs.SetAwaitAnswers(false);
        main->close();
        m_dialogs.SetAwaitAnswers(await);
    } else if (command == "tree") {
        m_write({{"event", "tree"}, {"items", m_window.HookTreeItems()}});
    } else if (command.startsWith("select ")) {
        const QByteArray mac = QByteArray::fromHex(command.mid(7).trimmed());
        const bool found = m_window.HookSelectDevice(mac);
        m_write({{"event", "select"}, {"mac", QString::fromLatin1(mac.toHex())}, {"found", found}});
    } else if (command.startsWith("click ")) {
        const QString name = QString::fromLatin1(command.mid(6).trimmed());
        auto *button = qobject_cast<QAbstractButton *>(FindWidget(name));
        if (button)
            button->click();
        m_write({{"event", "click"}, {"found", button != nullptr}});
    } else if (command.startsWith("tab ")) {
        ClickTab(command.mid(4).trimmed());
    } else if (command.startsWith("text ")) {
        Text(command.mid(5).trimmed());
    } else if (command.startsWith("grab ")) {
        Grab(command.mid(5).trimmed());
    } else if (command.startsWith("answer ")) {
        Answer(command.mid(7).trimmed());
    } else if (command == "panel") {
        QJsonObject panel = m_window.HookPanelState();
        panel.insert(QStringLiteral("event"), QStringLiteral("panel"));
        m_write(panel);
    } else if (command == "list") {
        m_write({{"event", "list"}, {"rows", m_window.HookListRows()}});
    } else if (command == "slaves") {
        m_write({{"event", "slaves"}, {"rows", m_window.HookSlaveRows()}});
    } else if (command.startsWith("resize ")) {
        const QList<QByteArray> size = command.mid(7).simplified().split(' ');
        if (size.size() == 2)
            main->resize(size.at(0).toInt(), size.at(1).toInt());
        m_write({{"event", "resize"}, {"width", main->width()}, {"height", main->height()}});
    } else if (command.startsWith("screenshot ")) {
        const QString path = QString::fromUtf8(command.mid(11).trimmed());
        m_write({{"event", "screenshot"}, {"path", path}, {"saved", SavePng(main, path)}});
    } else if (command == "state") {
        // What answering costs the GUI thread, summed over every answer so far (this one
        // up to its writing), so a benchmark can take its own polling off its figures.
        const double from = ThreadCpuMs();
        QJsonObject state = m_window.HookWindowState();
        state.insert(QStringLiteral("event"), QStringLiteral("state"));
        state.insert(QStringLiteral("hookCpuMs"), m_stateCpuMs + (ThreadCpuMs() - from));
        m_write(state);
        m_stateCpuMs += ThreadCpuMs() - from;
    } else {
        qCWarning(lcViews).noquote() << "test hooks: unknown command" << QString::fromUtf8(command);
        m_write({{"event", "error"}, {"command", QString::fromUtf8(command)}});
    }
}

void CQvzTestHooks::Grab(const QByteArray &arguments)
{
    // "<object> <path>": object names hold no blank, the path may.
    const int blank = arguments.indexOf(' ');
    const QString name = QString::fromLatin1(blank < 0 ? arguments : arguments.left(blank));
    const QString path = blank < 0 ? QString() : QString::fromUtf8(arguments.mid(blank + 1).trimmed());
    QWidget *widget = FindWidget(name);
    const bool saved = widget && !path.isEmpty() && SavePng(widget, path);
    m_write({{"event", "grab"}, {"object", name}, {"path", path}, {"found", widget != nullptr}, {"saved", saved}});
}

void CQvzTestHooks::ClickTab(const QByteArray &arguments)
{
    const QList<QByteArray> names = arguments.simplified().split(' ');
    const QString tabsName = QString::fromLatin1(names.value(0));
    const QString pageName = QString::fromLatin1(names.value(1));
    auto *tabs = qobject_cast<QTabWidget *>(FindWidget(tabsName));
    int index = -1;
    if (tabs && !pageName.isEmpty()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->objectName() == pageName)
                index = i;
        }
    }
    // A press and a release on the tab, as the mouse gives them: the tab bar switches
    // on the press, and every handler of the switch runs before the answer. A tab bar
    // not on screen takes no click, as a user could give it none.
    QTabBar *bar = tabs ? tabs->tabBar() : nullptr;
    const bool clickable = bar && index >= 0 && bar->isVisible() && bar->isTabEnabled(index);
    if (clickable) {
        const QPoint at = bar->tabRect(index).center();
        const QPoint global = bar->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
    }
    m_write({{"event", "tab"},
             {"object", tabsName},
             {"page", pageName},
             {"found", index >= 0},
             {"clicked", clickable},
             {"current", tabs ? tabs->currentIndex() : -1},
             {"index", index}});
}

void CQvzTestHooks::Text(const QByteArray &arguments)
{
    const QString name = QString::fromLatin1(arguments.trimmed());
    QWidget *widget = FindWidget(name);
    QString text;
    bool found = true;
    if (const auto *label = qobject_cast<QLabel *>(widget))
        text = label->text();
    else if (const auto *button = qobject_cast<QAbstractButton *>(widget))
        text = button->text();
    else if (const auto *edit = qobject_cast<QLineEdit *>(widget))
        text = edit->text();
    else
        found = false;
    m_write({{"event", "text"}, {"object", name}, {"found", found}, {"text", text}});
}

void CQvzTestHooks::Answer(const QByteArray &arguments)
{
    const int blank = arguments.indexOf(' ');
    const QByteArray kind = blank < 0 ? arguments : arguments.left(blank);
    const QByteArray value = blank < 0 ? QByteArray() : arguments.mid(blank + 1).trimmed();
    bool queued = false;
    if (kind == "box") {
        const QMetaObject &meta = QMessageBox::staticMetaObject;
        const QMetaEnum buttons = meta.enumerator(meta.indexOfEnumerator("StandardButtons"));
        bool known = false;
        const int button = value.isEmpty() ? 0 : buttons.keyToValue(value.constData(), &known);
        // One button a box: NoButton and the mask values answer no box.
        queued = known && button != QMessageBox::NoButton && (button & (button - 1)) == 0;
        if (queued)
            m_dialogs.QueueBoxAnswer(static_cast<QMessageBox::StandardButton>(button));
    } else if (kind == "file") {
        queued = true;
        m_dialogs.QueueFileAnswer(QString::fromUtf8(value));
    } else if (kind == "exec") {
        queued = value == "accept" || value == "reject";
        if (queued)
            m_dialogs.QueueExecAnswer(value == "accept" ? QDialog::Accepted : QDialog::Rejected);
    }
    if (!queued)
        qCWarning(lcViews).noquote() << "test hooks: no such answer:" << QString::fromUtf8(arguments);
    m_write({{"event", "answer"},
             {"kind", QString::fromLatin1(kind)},
             {"value", QString::fromUtf8(value)},
             {"queued", queued}});
}
