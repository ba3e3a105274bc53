#pragma once
// Waits for the saves a test's actions queued: every save given to the ordered save
// queue has run, and what each told its askers has been delivered. False after `ms`:
// a save that hangs. The bound shows only a hang: a label file at its row bound takes
// tens of seconds to sort and write in the sanitized debug build on a busy machine.

#include "common/QvzSaveQueue.h"

#include <QCoreApplication>
#include <QTest>

inline bool SavesDone(int ms = 300000)
{
    if (!QTest::qWaitFor([] { return CQvzSaveQueue::Shared().Idle(); }, ms))
        return false;
    QCoreApplication::processEvents();
    return true;
}
