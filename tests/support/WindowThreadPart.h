#pragma once
// A part the program builds and starts on the window's thread and takes down only at
// its end (the request engine the facade holds, built and started by the facade's
// start), held so by a test whose cases run on a worker (WorkerMain.h): made on the
// application's thread, where a wait of its making or start would be reported, and
// deleted there as the program's end deletes it (its threads joined, marked). What the
// program asks of it from its workers (its requests, the interface's open) the cases
// ask on their own thread.
//
//   QvzWindowThreadPart<CWinPcapController> ctl = QvzMakeOnWindowThread<CWinPcapController>(&backend, &policy);
//   QvzOnWindowThread([&] { ctl->Start(); });

#include "support/ProgramEnd.h"
#include "support/WorkerMain.h"

#include <memory>
#include <utility>

struct CQvzDeleteOnWindowThreadAtProgramEnd
{
    template <typename Part>
    void operator()(Part *part) const
    {
        QvzOnWindowThread([part] {
            const CQvzProgramEnd end;
            delete part;
        });
    }
};

template <typename Part>
using QvzWindowThreadPart = std::unique_ptr<Part, CQvzDeleteOnWindowThreadAtProgramEnd>;

template <typename Part, typename... Args>
QvzWindowThreadPart<Part> QvzMakeOnWindowThread(Args &&...args)
{
    Part *made = QvzOnWindowThread([&args...] { return new Part(std::forward<Args>(args)...); });
    return QvzWindowThreadPart<Part>(made);
}
