#pragma once
// A test that builds the program's parts in its own process stands for the program
// around them, and its main thread is the window's thread to them: every wait the parts
// make there is reported (QvzWindowWait), and CTest fails the test on the report. One
// thing the program does only elsewhere is done here as the program does it:
// taking the parts down (their threads joined, their objects deleted, the window's
// settings written) happens in the program only at its end, after its window closed,
// which may wait within its bound: a CQvzProgramEnd held around that teardown marks it
// as the window's close does. Nothing else may be marked: a wait the window's thread
// makes while the program runs is the program's fault, reported as in the program.

#include "common/QvzWindowWait.h"

#include <QObject>

#include <optional>
#include <utility>

class CQvzProgramEnd
{
public:
    CQvzProgramEnd() : m_was(QvzWindowWait::ProgramEnding()) { QvzWindowWait::SetProgramEnding(true); }
    ~CQvzProgramEnd() { QvzWindowWait::SetProgramEnding(m_was); }
    CQvzProgramEnd(const CQvzProgramEnd &) = delete;
    CQvzProgramEnd &operator=(const CQvzProgramEnd &) = delete;

private:
    const bool m_was;
};

// The window's close as the program's end: from the window's closing on (the close
// going ahead, not one the user refused) the end is marked, as the program's main marks
// it from that signal, until this goes.
class CQvzEndsWithClosing
{
public:
    template <typename Window>
    explicit CQvzEndsWithClosing(Window *window)
        : m_connection(QObject::connect(window, &Window::closing, [this] {
              if (!m_end)
                  m_end.emplace();
          }))
    {
    }
    ~CQvzEndsWithClosing() { QObject::disconnect(m_connection); }
    CQvzEndsWithClosing(const CQvzEndsWithClosing &) = delete;
    CQvzEndsWithClosing &operator=(const CQvzEndsWithClosing &) = delete;

private:
    std::optional<CQvzProgramEnd> m_end;
    QMetaObject::Connection m_connection;
};

// Deletes a part as the program's end does, marked: for a part a test function holds
// in a std::unique_ptr that goes at the function's end, after what it shows.
struct CQvzDeleteAtProgramEnd
{
    template <typename Part>
    void operator()(Part *part) const
    {
        const CQvzProgramEnd end;
        delete part;
    }
};

// A window's settings written as only its end writes them, waiting for the write.
template <typename Settings>
void QvzWriteSettingsAtProgramEnd(Settings &settings)
{
    const CQvzProgramEnd end;
    settings.writeSettings();
}
