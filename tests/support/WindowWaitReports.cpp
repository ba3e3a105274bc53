// Linked into every test program (add_meshlook_test): a wait the window's thread made
// fails the test function it came in, or the run when it came outside any (before the
// first, between two, or after the last, the test object's and the application's
// destruction included). A scope of CExpectedWindowWaits lets the lines through.
//
// QtTest's message handler takes every line while the test functions run and hands
// none on, so ours has to sit above it: the program's call of QTest::qExec comes here
// (the linker routes it, see add_meshlook_test), which takes the same three steps as
// QtTest's own (qInit, qRun, qCleanup) and installs ours once QtTest's is in place.
// Around that, ours sits above the default handler from the program's start.

#include "support/WindowWaitReports.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <unistd.h>

namespace {

std::atomic<int> g_expected{0};
std::atomic<bool> g_inRun{false};
// The handler ours hands every line on to: QtTest's while it runs, else the one below.
std::atomic<QtMessageHandler> g_next{nullptr};
QtMessageHandler g_below = nullptr;

// Reports outside any test function, not yet told.
std::mutex g_outsideMutex;
int g_outside = 0;
QString g_firstOutside;

bool OnWindowThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_next.load()(type, context, message);
    if (!message.startsWith(QLatin1String(QvzWindowWait::kReportPrefix)) || g_expected.load() > 0)
        return;
    // Test functions run on the window's thread, the only one a report comes from.
    if (g_inRun.load() && QTest::currentTestFunction() && OnWindowThread()) {
        QTest::qFail(qPrintable(message), context.file ? context.file : __FILE__, context.file ? context.line : __LINE__);
        return;
    }
    std::lock_guard<std::mutex> lock(g_outsideMutex);
    if (g_outside++ == 0)
        g_firstOutside = message;
}

// Tells the reports made outside any test function since last asked; whether there were any.
bool TellOutside(const char *where)
{
    std::lock_guard<std::mutex> lock(g_outsideMutex);
    if (g_outside == 0)
        return false;
    std::fprintf(stdout, "FAIL!  : %d wait(s) of the window's thread %s, outside any test function; the first: %s\n",
                 g_outside, where, qPrintable(g_firstOutside));
    std::fflush(stdout);
    g_outside = 0;
    g_firstOutside.clear();
    return true;
}

// After main returned: the test object and the application were taken down.
void AtExit()
{
    if (!TellOutside("as the test program ended"))
        return;
    std::fflush(nullptr);
    _exit(1);
}

struct StInstall {
    StInstall()
    {
        g_below = qInstallMessageHandler(Handle);
        g_next = g_below;
        std::atexit(AtExit);
    }
} g_install;

} // namespace

namespace WindowWaitReports {
void Expect(bool open)
{
    g_expected.fetch_add(open ? 1 : -1);
}
} // namespace WindowWaitReports

// QTest::qExec(QObject *, int, char **), as the linker routes it.
extern "C" int __wrap__ZN5QTest5qExecEP7QObjectiPPc(QObject *testObject, int argc, char **argv)
{
    QTest::qInit(testObject, argc, argv);
    // QtTest's handler is in place now, with ours under it, which it hands nothing on to.
    g_next = qInstallMessageHandler(Handle);
    g_inRun = true;
    int result = QTest::qRun();
    g_inRun = false;
    // qCleanup puts back the handler QtTest found: ours, over the one below.
    g_next = g_below;
    QTest::qCleanup();
    if (TellOutside("while the test functions ran") && result == 0)
        result = 1;
    return result;
}
