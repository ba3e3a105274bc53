#pragma once
// The control of a running program by a test harness (MESHLOOK_TEST_HOOKS=1): one
// command a line on standard input, one JSON object a line on standard output. Made
// only in that mode, outside the main window; it works over every top-level window
// of the application and reaches the main window's own views through IQvzHookWindow.
//
// Commands (the answer's "event" in brackets):
//   state                  the window's state [state]
//   tree                   the network tree's items [tree]
//   select <mac in hex>    selects that device's tree item as a click does [select]
//   list                   the connected-device list's rows [list]
//   slaves                 the agent view's current tab's rows [slaves]
//   panel                  the front panel as drawn [panel]
//   resize <w> <h>         sizes the main window [resize]
//   screenshot <path>      saves the main window as drawn, PNG [screenshot]
//   click <object>         clicks the button of that name in any top-level window,
//                          the main window's first [click, once the click's handler returns]
//   tab <tabs> <page>      brings the page of that name into view by a click on its tab
//                          in the tab widget named <tabs>, as a user's click does
//                          [tab, once the switch's handlers return]
//   text <object>          the text of the label, button or line edit of that name [text]
//   grab <object> <path>   saves the top-level window, or the widget in one, of that
//                          name as drawn, PNG [grab]
//   answer box <button>    queues a box's answer (Yes, No, Ok, Cancel, …) [answer]
//   answer file [<path>]   queues a file dialog's answer; no path: cancelled [answer]
//   answer exec accept|reject  ends the dialog waiting now, else queues it [answer]
//   close                  closes the main window
// A command may arrive while a click's handler still runs a dialog: it is carried out
// at once, so a harness answers the dialog the click opened. The first paint of the
// main window writes [shown].

#include "views/QvzUserDialogs.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

class QSocketNotifier;
class QWidget;

// What the hooks read of the main window.
class IQvzHookWindow
{
public:
    virtual ~IQvzHookWindow() = default;

    virtual QWidget *HookMainWindow() = 0;
    virtual QJsonArray HookTreeItems() = 0;
    virtual QJsonArray HookListRows() = 0;
    // The rows of the agent view's current tab.
    virtual QJsonArray HookSlaveRows() { return {}; }
    virtual QJsonObject HookPanelState() = 0;
    // The fields of the "state" answer.
    virtual QJsonObject HookWindowState() = 0;
    // Selects the device's tree item; false when the tree has none.
    virtual bool HookSelectDevice(const QByteArray &mac) = 0;
};

class CQvzTestHooks : public QObject
{
    Q_OBJECT

public:
    CQvzTestHooks(IQvzHookWindow &window, CQvzScriptedUserDialogs &dialogs, QvzHookWriter writer = QvzWriteHookLine,
                  QObject *parent = nullptr);
    ~CQvzTestHooks() override;

    // Reads commands from the descriptor from now on; while it is open, dialog runs
    // wait for the harness's answer.
    void StartReading(int fd);
    // Carries out one command line.
    void Command(const QByteArray &line);

    // A widget of that name: a top-level window so named, else a widget in one; the
    // main window is looked at first, then the shown windows, then the hidden ones.
    QWidget *FindWidget(const QString &name) const;

private:
    void ReadInput();
    void RunNextLine();
    void StopReading();
    void Grab(const QByteArray &arguments);
    void ClickTab(const QByteArray &arguments);
    void Text(const QByteArray &arguments);
    void Answer(const QByteArray &arguments);
    QList<QWidget *> TopLevelsInOrder() const;

    IQvzHookWindow &m_window;
    CQvzScriptedUserDialogs &m_dialogs;
    QvzHookWriter m_write;
    QSocketNotifier *m_input = nullptr;
    int m_fd = -1;
    double m_stateCpuMs = 0; // the GUI thread's CPU spent answering "state"
    QByteArray m_pending;
};
