#pragma once
// One view of the main window told of the facts it shows by notices from any thread.
//
// The registry, the network model and the event lists tell the window of each fact
// they learn, and a returning network makes thousands of them within a second: a view
// drawn once a notice would hold the window's thread for as long as the burst lasts.
// Every notice for a view goes through its CQvzViewRedraw instead: the first after a
// quiet interval is drawn at the next turn of the event loop, and any number arriving
// after it, however they are spread in time, give one more redraw at the interval's
// end. The interval counts from the end of the last redraw, so a redraw that costs
// more than the interval still leaves the window the interval for everything else.
// A redraw reads the model as it is then: what it draws does not depend on how many
// notices it serves.
//
// Ask may be called from any thread, any number of times; the redraw runs on the
// thread of the object (the GUI thread). A view drawn in place (inPlace) is drawn
// inside an Ask made on that thread when its interval has passed, as a call of its
// redraw would draw it; any other Ask only marks the view.

#include "common/QvzTiming.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>

class CQvzViewRedraw : public QObject
{
    Q_OBJECT

public:
    // redraw is given the OR of the bits the notices it serves were asked with.
    CQvzViewRedraw(QvzTiming::Id interval, std::function<void(unsigned)> redraw, QObject *parent = nullptr,
                   bool inPlace = false);

    // Any thread: the view is to be drawn again; `what` tells the redraw what changed.
    void Ask(unsigned what = 1);
    // Redraws made so far.
    int Redraws() const { return m_redraws; }

private:
    void Arrived();
    void Run();
    // Milliseconds until the interval since the last redraw has passed (0 or less: it has).
    qint64 Left() const;
    bool Due() const { return Left() <= 0; }

    const QvzTiming::Id m_interval;
    const bool m_inPlace;
    std::function<void(unsigned)> m_redraw;
    std::atomic<unsigned> m_asked{0};
    std::atomic<bool> m_posted{false};
    QTimer m_due;
    QElapsedTimer m_sinceLast; // from the end of the last redraw
    int m_redraws = 0;
    bool m_running = false;
};
