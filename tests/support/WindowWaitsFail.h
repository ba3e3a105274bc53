#pragma once
// For a test that runs the program's parts in its own process, its main thread standing
// for the window's: a wait made there (the report line QvzWindowWait writes) fails the
// test function that runs, instead of passing as a warning. One made where no test
// function runs fails the test program's exit.
//
// Taking the parts down at the test's end stands for the program's end, where waits
// within its bound are allowed: CProgramEnd marks that span, as the program does once
// its window has closed.

#include "common/QvzWindowWait.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace WindowWaitsFail {

inline QtMessageHandler &Previous()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

inline QStringList &Untold()
{
    static QStringList untold;
    return untold;
}

inline void FailExitWithUntold()
{
    if (Untold().isEmpty())
        return;
    for (const QString &wait : Untold())
        std::fprintf(stderr, "FAIL!  : outside any test function: %s\n", qPrintable(wait));
    std::fflush(nullptr);
    std::_Exit(1);
}

inline void Handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String(QvzWindowWait::kReportPrefix))) {
        const bool onTestThread = QCoreApplication::instance()
            && QThread::currentThread() == QCoreApplication::instance()->thread();
        if (onTestThread && QTest::currentTestFunction()) {
            QTest::qFail(message.toUtf8().constData(), context.file ? context.file : __FILE__,
                         context.file ? context.line : __LINE__);
        } else {
            static const bool armed = std::atexit(FailExitWithUntold) == 0;
            (void)armed;
            Untold() << message;
        }
    }
    if (Previous())
        Previous()(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// From initTestCase(): QtTest has taken the messages by then; this goes before it.
inline void Install()
{
    static bool installed = false;
    if (!installed)
        Previous() = qInstallMessageHandler(Handler);
    installed = true;
}

// The span in which the test takes the parts down, as the program's end does.
class CProgramEnd
{
public:
    CProgramEnd() { QvzWindowWait::SetProgramEnding(true); }
    ~CProgramEnd() { QvzWindowWait::SetProgramEnding(false); }
    CProgramEnd(const CProgramEnd &) = delete;
    CProgramEnd &operator=(const CProgramEnd &) = delete;
};

} // namespace WindowWaitsFail
