// A wait in an object that asks whether it runs on the window's thread but tells the
// window-wait reporter nothing: the waits wall finds the wait. Compiled, never linked
// or run.

#include "common/QvzWindowWait.h"

#include <QThread>

bool FixtureJoinsAfterAsking(QThread *thread)
{
    return !QvzWindowWait::OnWindowThread() && thread->wait(100);
}
