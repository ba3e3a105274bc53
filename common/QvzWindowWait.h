#pragma once
// The window's thread never waits: not for a worker to end, a thread to join, a lock
// a worker holds, a condition or a switch's reply. Each wait of the program's own
// (a bounded stop, a join, a condition wait, a reply wait) tells this module before it
// waits; made on the window's thread while the program is not ending, it is reported
// once per call as a warning line that starts with kReportPrefix, and counted. The
// end-to-end tests of the real program fail on that line, so a wait the window makes
// shows up in the running program, whatever the code that made it is called.
//
// The program's end (after the window closed) may wait, within its own bound: the
// shutdown marks it with SetProgramEnding(true).

#include <QtGlobal>

namespace QvzWindowWait {

// The start of the warning line a wait on the window's thread writes.
constexpr const char kReportPrefix[] = "the window's thread waited:";

// True on the thread that runs the application's event loop (the window's thread);
// false without an application object.
bool OnWindowThread();

// A wait of what (a short name: "worker stop", "reply", …) is about to be made on the
// calling thread. Reported and counted when that is the window's thread and the
// program is not ending; nothing otherwise. ms is the wait's bound (-1: none).
void Note(const char *what, qint64 ms = -1);

// Whether the program's end has begun: waits made then are not reported.
void SetProgramEnding(bool ending);
bool ProgramEnding();

// Reports made so far (tests).
int ReportCount();

// The program's end has begun (its window closed): marks it (SetProgramEnding) and
// makes sure the process ends within ms from now, whatever its workers do. A worker
// still inside a request at the bound is not deleted under it, nor are the objects it
// reaches: the process ends at once (_exit), after flushing standard output and error.
// What must be saved is saved before: the saves of the end run first and within the
// bound. For the program only: a test process would end with it.
void EndProgramWithin(qint64 ms);

} // namespace QvzWindowWait
