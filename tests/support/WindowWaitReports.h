#pragma once
// Every test program fails on a wait the window's thread made (a line that starts with
// QvzWindowWait::kReportPrefix), as the end-to-end tests of the real program do: the
// test function it came in fails, and one outside any function fails the run. The
// check is linked into every test program (WindowWaitReports.cpp); nothing to add.
//
// What a test may say instead, for a scope:
// - CExpectedWindowWaits: the waits reported here are the point of the test (it counts
//   them, or provokes them to show they are reported); they pass.
// - CProgramEnding: what runs here stands for the program's end, after the window closed
//   (components taken down in their destructors): as in the program, its waits are not
//   reported. The end is marked as the program marks it, and unmarked after.

#include "common/QvzWindowWait.h"

namespace WindowWaitReports {
// Scopes that expect reports, open now (tests/support/WindowWaitReports.cpp).
void Expect(bool open);
} // namespace WindowWaitReports

class CExpectedWindowWaits
{
public:
    CExpectedWindowWaits() { WindowWaitReports::Expect(true); }
    ~CExpectedWindowWaits() { WindowWaitReports::Expect(false); }
    CExpectedWindowWaits(const CExpectedWindowWaits &) = delete;
    CExpectedWindowWaits &operator=(const CExpectedWindowWaits &) = delete;
};

class CProgramEnding
{
public:
    CProgramEnding() : m_was(QvzWindowWait::ProgramEnding()) { QvzWindowWait::SetProgramEnding(true); }
    ~CProgramEnding() { QvzWindowWait::SetProgramEnding(m_was); }
    CProgramEnding(const CProgramEnding &) = delete;
    CProgramEnding &operator=(const CProgramEnding &) = delete;

private:
    const bool m_was;
};
