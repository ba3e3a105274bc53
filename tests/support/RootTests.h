#pragma once
// The one way a test gives up for want of what root gives it: a network namespace,
// veth pairs, the simulated switch this build makes (vrmp_sim_switch), and the tools
// scripts/install-deps.sh installs for such tests (ip, avahi, dbus).
//
// Elsewhere such a test skips with its reason. `scripts/meshlook test` run as root
// exports MESHLOOK_REQUIRE_ROOT_TESTS=1: there everything these tests need is there by
// design, so a missing piece is a fault of the machine or of the build, and the skip
// becomes a failure with the same reason instead of passing unseen. Skips for any
// other reason (a file system without sparse files, a clock that turned over) stay
// skips and never come here.

#include <QByteArray>
#include <QString>
#include <QTest>

#include <string>

namespace RootTests {

inline bool Required()
{
    return qEnvironmentVariable("MESHLOOK_REQUIRE_ROOT_TESTS") == QLatin1String("1");
}

// Where root tests are required, fails the running test function with the reason at
// once. A fixture that makes what root gives (a namespace, a segment) calls it where it
// fails, so the test fails whatever it does next: a plain QSKIP, or a return, cannot
// pass the want off as a skip. Elsewhere, and outside a test function, it does nothing.
inline void FailIfRequired(const QString &reason, const char *file, int line)
{
    if (!Required() || !QTest::currentTestFunction() || QTest::currentTestFailed())
        return;
    const QString why = reason + QStringLiteral(" (MESHLOOK_REQUIRE_ROOT_TESTS=1: this test must run)");
    QTest::qFail(why.toUtf8().constData(), file, line);
}

// Records the outcome on the running test function: a skip, or a failure where root
// tests are required (once: a fixture may have failed it already). The caller returns
// at once.
inline void SkipOrFail(const QString &reason, const char *file, int line)
{
    if (Required()) {
        FailIfRequired(reason, file, line);
        return;
    }
    QTest::qSkip(reason.toUtf8().constData(), file, line);
}

inline void SkipOrFail(const char *reason, const char *file, int line)
{
    SkipOrFail(QString::fromUtf8(reason), file, line);
}

inline void SkipOrFail(const std::string &reason, const char *file, int line)
{
    SkipOrFail(QString::fromStdString(reason), file, line);
}

} // namespace RootTests

// QSKIP for a test that needs root: skips, or fails under MESHLOOK_REQUIRE_ROOT_TESTS=1.
#define MESHLOOK_SKIP_NEEDS_ROOT(reason)                                                                               \
    do {                                                                                                               \
        RootTests::SkipOrFail((reason), __FILE__, __LINE__);                                                           \
        return;                                                                                                        \
    } while (false)
