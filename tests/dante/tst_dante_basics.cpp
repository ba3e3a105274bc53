// Clocks, ticks, sleeps, the intrusive list, bounded text copies, wide-character
// conversions and the operating-system facts.

#include "dante/platform_shared/aud_interface.h"
#include "dante/platform_shared/aud_list.h"
#include "dante/platform_shared/aud_string.h"
#include "dante/platform_shared/aud_time.h"

#include "common/QvzFileLimits.h"
#include "support/FifoTrap.h"
#include "support/RootTests.h"

#include <QtTest>

#include <clocale>
#include <cstring>
#include <functional>
#include <ctime>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A list element for the tests. The list links the embedded node, and node.owner leads back to the
// Item, so each node has to be initialised with its own Item before a list is read through
// values().
struct Item
{
    int value;
    aud_list_node_t node;
};

// Walks the next links from the head and casts each owner back to Item. The prev links, the tail
// and the count play no part here, so the tests check those separately, for instance with
// aud_list_validate.
QList<int> values(const aud_list_t &list)
{
    QList<int> out;
    for (const aud_list_node_t *node = list.head; node; node = node->next)
        out << static_cast<const Item *>(node->owner)->value;
    return out;
}

// Runs body in a child process and returns what it wrote to standard error
// when it died of SIGABRT; an empty text when it did not.
template <typename Body>
QByteArray abortMessage(Body body)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return QByteArray();
    // The abort has to happen in a child, since it would otherwise end the test program itself.
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        body();
        // _exit skips the exit handlers and the stdio buffers copied from the parent. A body that
        // returns ends here with a normal exit, which the parent reports as an empty text.
        _exit(0);
    }
    // The read loop ends when no write end of the pipe is open. With the parent's own copy left
    // open it would wait forever after the child is gone.
    close(pipeFds[1]);
    QByteArray text;
    char chunk[256];
    ssize_t got;
    // Reads to the end before waiting. A child with more to say than the pipe holds would block in
    // its write while the parent blocked in waitpid.
    while ((got = read(pipeFds[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<int>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT ? text : QByteArray();
}

} // namespace

// Checks the platform layer mostly against what the system itself reports or against values worked
// out by hand. Qt Test runs the private slots in the order declared here, and a slot with a
// partner ending in _data runs once for each row the partner adds. A failed check returns from its
// slot at once, so a slot that changes process-wide state, such as the wall-clock offset or the
// locale, has to undo it before a later slot relies on it.
class TestDanteBasics : public QObject
{
    Q_OBJECT

private slots:
    void timeArithmetic_data();
    void timeArithmetic();
    void compare();
    void clockAndCtime();
    void wallClockStepLeavesTheMonotonicClock_data();
    void wallClockStepLeavesTheMonotonicClock();
    void ticks_data();
    void ticks();
    void tickCountFollowsTheClock();
    void sleeps();
    void randomAndProcess();
    void basename_data();
    void basename();
    void osFacts();
    void osReleaseIsReadBoundedAndOnlyAsARegularFile_data();
    void osReleaseIsReadBoundedAndOnlyAsARegularFile();
    void interfaceFactsReadOnlyRegularSysfsFiles();

    void listInsertAndMove();
    void listInsertBeforeAndAfter();
    void listValidation();
    void listInvariantStopsTheProcess();

    void strlcpy();
    void strlConcat();
    void wideConversions();
    void wideToAsciiOrHex_data();
    void wideToAsciiOrHex();
};

// One row holds a start time, a duration and the expected sum and difference. The qint64 casts are
// needed because a value streamed into a row must have exactly its column's type.
void TestDanteBasics::timeArithmetic_data()
{
    QTest::addColumn<qint64>("sec");
    QTest::addColumn<int>("usec");
    QTest::addColumn<qint64>("dsec");
    QTest::addColumn<int>("dusec");
    QTest::addColumn<qint64>("sumSec");
    QTest::addColumn<int>("sumUsec");
    QTest::addColumn<qint64>("diffSec");
    QTest::addColumn<int>("diffUsec");
    // The sum has no carry, but the difference borrows: 100 - 200 is -100, so a second is taken,
    // leaving 5 - 1 - 1 = 3 seconds and 999900 microseconds.
    QTest::newRow("no carry") << qint64(5) << 100 << qint64(1) << 200 << qint64(6) << 300 << qint64(3) << 999900;
    // 900000 + 200000 is 1100000, which carries to 6 seconds and 100000. The difference, 700000,
    // stays within the second.
    QTest::newRow("carry and borrow") << qint64(5) << 900000 << qint64(0) << 200000 << qint64(6) << 100000
                                      << qint64(5) << 700000;
    QTest::newRow("exact second") << qint64(1) << 500000 << qint64(0) << 500000 << qint64(2) << 0 << qint64(1)
                                  << 0;
    // Negative times keep the microseconds in 0..999999 and put the sign in the seconds: minus one
    // microsecond is -1 second plus 999999.
    QTest::newRow("borrow past zero") << qint64(0) << 0 << qint64(0) << 1 << qint64(0) << 1 << qint64(-1)
                                      << 999999;
    // The duration holds more than a second of microseconds, so one carry or borrow is not enough.
    // 0 - 2.5 seconds becomes -3 seconds plus 500000.
    QTest::newRow("unnormalised duration") << qint64(0) << 0 << qint64(0) << 2500000 << qint64(2) << 500000
                                           << qint64(-3) << 500000;
}

void TestDanteBasics::timeArithmetic()
{
    QFETCH(qint64, sec);
    QFETCH(int, usec);
    QFETCH(qint64, dsec);
    QFETCH(int, dusec);
    const aud_utime_t duration = {dsec, dusec};
    aud_utime_t sum = {sec, usec};
    aud_utime_add(&sum, &duration);
    QTEST(qint64(sum.tv_sec), "sumSec");
    QTEST(int(sum.tv_usec), "sumUsec");
    // Addition changed its first argument in place, so the subtraction starts from a fresh copy of
    // the row's time.
    aud_utime_t difference = {sec, usec};
    aud_utime_sub(&difference, &duration);
    QTEST(qint64(difference.tv_sec), "diffSec");
    QTEST(int(difference.tv_usec), "diffUsec");
}

void TestDanteBasics::compare()
{
    const aud_utime_t a = {10, 5};
    const aud_utime_t b = {10, 6};
    // Earlier than a although its microseconds are far larger: the seconds decide first, and the
    // microseconds count only between equal seconds.
    const aud_utime_t c = {9, 999999};
    QVERIFY(aud_utime_compare(&a, &b) < 0);
    QVERIFY(aud_utime_compare(&b, &a) > 0);
    QVERIFY(aud_utime_compare(&c, &a) < 0);
    QCOMPARE(aud_utime_compare(&a, &a), 0);
    // 3999999 microseconds hold three whole seconds, so normalising gives 1 + 3 = 4 seconds and
    // leaves 999999.
    aud_utime_t big = {1, 3999999};
    aud_utime_normalise(&big);
    QCOMPARE(qint64(big.tv_sec), qint64(4));
    QCOMPARE(int(big.tv_usec), 999999);
}

void TestDanteBasics::clockAndCtime()
{
    aud_utime_t now = {0, 0};
    QCOMPARE(aud_utime_get(&now), AUD_SUCCESS);
    // The second may turn over between the two readings, so a difference of one is accepted.
    QVERIFY(qAbs(qint64(now.tv_sec) - qint64(time(nullptr))) <= 1);
    QVERIFY(now.tv_usec >= 0 && now.tv_usec < 1000000);
    aud_ntime_t nnow = {0, 0};
    QCOMPARE(aud_ntime_get(&nnow), AUD_SUCCESS);
    // The nanosecond clock is expected in whole microseconds, so its last three digits are zero.
    QCOMPARE(nnow.tv_nsec % 1000, 0);

    char text[AUD_CTIME_BUFSIZE];
    char expected[AUD_CTIME_BUFSIZE];
    const aud_utime_t epochish = {86400 * 365, 123};
    const time_t seconds = 86400 * 365;
    // The expected text comes from the C library, so the local time zone affects both sides alike
    // and the test holds in any zone.
    ctime_r(&seconds, expected);
    QCOMPARE(aud_utime_ctime(&epochish, text), text);
    QCOMPARE(QByteArray(text), QByteArray(expected));
    // The ctime form has a fixed width here: 24 characters and the line end. The 123 microseconds
    // do not show in it.
    QCOMPARE(int(strlen(text)), 25);
    const aud_ntime_t nepochish = {86400 * 365, 5000};
    QCOMPARE(QByteArray(aud_ntime_ctime(&nepochish, text)), QByteArray(expected));
    // No time means now.
    QVERIFY(aud_ntime_ctime(nullptr, text)[24] == '\n');
}

namespace {

// Turns a time into one signed count, which also works for normalised negative times: {-1, 500000}
// gives -1000000 + 500000 = -500000.
qint64 micros(const aud_utime_t &time)
{
    return qint64(time.tv_sec) * 1000000 + time.tv_usec;
}

} // namespace

void TestDanteBasics::wallClockStepLeavesTheMonotonicClock_data()
{
    QTest::addColumn<qint64>("sec");
    QTest::addColumn<int>("usec");
    QTest::newRow("an hour forward") << qint64(3600) << 0;
    QTest::newRow("an hour back") << qint64(-3600) << 0;
    // Half a second back is written as -1 second plus 500000 microseconds, which keeps the
    // microseconds of the step in their normal range.
    QTest::newRow("half a second back, borrowing a second") << qint64(-1) << 500000;
    QTest::newRow("a day and a quarter second forward") << qint64(86400) << 250000;
}

// The wall clock moves by exactly the step (plus the time that passed, which the
// monotonic clock measures around it); the monotonic clock does not move with it.
void TestDanteBasics::wallClockStepLeavesTheMonotonicClock()
{
    QFETCH(qint64, sec);
    QFETCH(int, usec);
    const aud_utime_t step = {sec, usec};
    aud_utime_t monotonicBefore = {0, 0};
    aud_utime_t wallBefore = {0, 0};
    aud_utime_t wallStepped = {0, 0};
    aud_utime_t monotonicAfter = {0, 0};
    aud_utime_t wallAfter = {0, 0};
    aud_utime_t monotonicLast = {0, 0};
    // The order of the readings matters. The monotonic clock is read before the first wall reading
    // and after the stepped one, so elapsed covers at least the time between those two wall
    // readings.
    QCOMPARE(aud_utime_get_monotonic(&monotonicBefore), AUD_SUCCESS);
    aud_utime_get(&wallBefore);
    aud_utime_set_wall_offset_for_test(&step);
    aud_utime_get(&wallStepped);
    aud_utime_get_monotonic(&monotonicAfter);
    // The offset is taken away before the checks on the stepped readings. A failing check leaves
    // the function, and a step still in force would then disturb later tests.
    aud_utime_set_wall_offset_for_test(nullptr);
    aud_utime_get(&wallAfter);
    aud_utime_get_monotonic(&monotonicLast);
    QVERIFY(monotonicAfter.tv_usec >= 0 && monotonicAfter.tv_usec < 1000000);
    QVERIFY(wallStepped.tv_usec >= 0 && wallStepped.tv_usec < 1000000);

    const qint64 elapsed = micros(monotonicAfter) - micros(monotonicBefore);
    // An hour or a day leaking into the monotonic clock breaks the upper bound. A leaked step
    // backwards makes elapsed negative, as long as the calls took less time than the step.
    QVERIFY2(elapsed >= 0 && elapsed < 60 * 1000000LL, qPrintable(QString::number(elapsed)));
    // Room for a wall clock that runs a little fast against the monotonic one.
    const qint64 slack = elapsed / 50 + 5000;
    // With the step subtracted, only the time that passed should remain. For the hour forward,
    // 3600000000 microseconds are taken off the measured change. Slack is 2 percent of elapsed
    // plus 5 milliseconds, so 10 milliseconds elapsed allow 5200 microseconds.
    const qint64 moved = micros(wallStepped) - micros(wallBefore) - micros(step);
    QVERIFY2(moved >= -slack && moved <= elapsed + slack, qPrintable(QString::number(moved)));
    // Without a step the wall clock reads true again.
    const qint64 total = micros(monotonicLast) - micros(monotonicBefore);
    // The step is not subtracted here, so an offset still in force would appear in full and break
    // the bounds.
    const qint64 back = micros(wallAfter) - micros(wallBefore);
    QVERIFY2(back >= -slack && back <= total + total / 50 + 5000, qPrintable(QString::number(back)));
}

// A second has 1024 ticks. The expected fractions are rounded down separately for each unit, so
// the nanoseconds are not simply the microseconds times 1000.
void TestDanteBasics::ticks_data()
{
    QTest::addColumn<quint32>("ticks");
    QTest::addColumn<qint64>("sec");
    QTest::addColumn<int>("usec");
    QTest::addColumn<int>("nsec");
    // 1025 ticks are one second and 1/1024 of another. That fraction is 976.5625 microseconds, cut
    // to 976, or 976562.5 nanoseconds, cut to 976562.
    QTest::newRow("one second and one tick") << quint32(1025) << qint64(1) << 976 << 976562;
    QTest::newRow("one tick") << quint32(1) << qint64(0) << 976 << 976562;
    QTest::newRow("half a second") << quint32(512) << qint64(0) << 500000 << 500000000;
    QTest::newRow("last tick of a second") << quint32(1023) << qint64(0) << 999023 << 999023437;
    // The largest 32-bit count: 4294967295 / 1024 is 4194303 whole seconds with 1023 ticks left,
    // the same fraction as in the row above.
    QTest::newRow("wrap point") << quint32(0xffffffff) << qint64(4194303) << 999023 << 999023437;
}

void TestDanteBasics::ticks()
{
    QFETCH(quint32, ticks);
    // Starting from -1 shows a field the conversion forgot to write, since no row expects that
    // value.
    aud_utime_t time = {-1, -1};
    aud_utime_from_ticks(&time, ticks);
    QTEST(qint64(time.tv_sec), "sec");
    QTEST(int(time.tv_usec), "usec");
    aud_ntime_t ntime = {-1, -1};
    aud_ntime_from_ticks(&ntime, ticks);
    QTEST(qint64(ntime.tv_sec), "sec");
    QTEST(int(ntime.tv_nsec), "nsec");
}

void TestDanteBasics::tickCountFollowsTheClock()
{
    aud_tick_init();
    const aud_utime_t half = {1000, 500000};
    QCOMPARE(aud_tick_from_utime(&half), aud_tick_t(1000 * 1024 + 512));
    // The count wraps modulo 2^32: 2^22 seconds is a whole turn.
    const aud_utime_t turn = {4194304 + 3, 0};
    // The time is 2^22 + 3 seconds. Times 1024 that is 2^32 + 3072, and the full turn drops out in
    // 32 bits, leaving 3072.
    QCOMPARE(aud_tick_from_utime(&turn), aud_tick_t(3 * 1024));
    aud_utime_t now = {0, 0};
    aud_utime_get(&now);
    const aud_tick_t before = aud_tick_from_utime(&now);
    const aud_tick_t count = aud_tick_count();
    // Subtracting in the tick type stays right when the count wraps between the readings. A count
    // behind the earlier one would give a huge number, so this bounds both directions to under a
    // second.
    QVERIFY(aud_tick_t(count - before) < 1024);
}

void TestDanteBasics::sleeps()
{
    const aud_utime_t zero = {0, 0};
    QElapsedTimer timer;
    // One timer covers the zero sleep and the refused durations. A negative value taken for a very
    // long sleep would show in the 50 millisecond limit as well as in the result.
    timer.start();
    QCOMPARE(aud_usleep(&zero), AUD_SUCCESS);
    const aud_utime_t negativeMicros = {0, -1};
    QCOMPARE(aud_usleep(&negativeMicros), AUD_ERR_INVALIDPARAMETER);
    const aud_utime_t negativeSeconds = {-1, 0};
    QCOMPARE(aud_usleep(&negativeSeconds), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_usleep(nullptr), AUD_ERR_INVALIDPARAMETER);
    const aud_ntime_t negativeN = {-1, 0};
    QCOMPARE(aud_nsleep(&negativeN), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_ssleep(-1), AUD_ERR_INVALIDPARAMETER);
    QVERIFY(timer.elapsed() < 50);

    const aud_utime_t twenty = {0, 20000};
    timer.restart();
    QCOMPARE(aud_usleep(&twenty), AUD_SUCCESS);
    // elapsed() counts whole milliseconds, so the limit is set one below the requested 20. There
    // is no upper limit, since a busy machine may wake the process late.
    QVERIFY(timer.elapsed() >= 19);
    const aud_ntime_t tenMs = {0, 10000000};
    timer.restart();
    QCOMPARE(aud_nsleep(&tenMs), AUD_SUCCESS);
    QVERIFY(timer.elapsed() >= 9);
    timer.restart();
    QCOMPARE(aud_sleep_ms(10), AUD_SUCCESS);
    QVERIFY(timer.elapsed() >= 9);
    QCOMPARE(aud_yield(), AUD_SUCCESS);
}

void TestDanteBasics::randomAndProcess()
{
    QCOMPARE(aud_platform_startup(), AUD_SUCCESS);
    bool differ = false;
    const uint32_t first = aud_random32();
    for (int i = 0; i < 16; ++i) {
        const uint32_t value = aud_random32();
        QVERIFY(value < 0x80000000u); // 31 random bits
        // One value that differs from the first is enough. Comparing just two draws could fail by
        // chance, while sixteen equal ones point to a generator that is stuck.
        differ = differ || value != first;
    }
    QVERIFY(differ);
    QCOMPARE(aud_platform_shutdown(), AUD_SUCCESS);

    uint32_t pid = 0;
    QCOMPARE(aud_pid_get(&pid), AUD_SUCCESS);
    QCOMPARE(pid, uint32_t(getpid()));
    // A null pointer is accepted here, unlike in the sleep calls, where it is an invalid
    // parameter.
    QCOMPARE(aud_pid_get(nullptr), AUD_SUCCESS);

    // The zero byte in the middle shows that the copy goes by size. A string copy would stop after
    // the first letter.
    const char data[] = {'a', '\0', 'b'};
    void *copy = aud_memdup(data, sizeof data);
    QVERIFY(copy);
    QCOMPARE(memcmp(copy, data, sizeof data), 0);
    // The copy belongs to the caller and is given back with free.
    free(copy);
}

void TestDanteBasics::basename_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("base");
    QTest::newRow("nested") << QByteArray("dir/sub/file") << QByteArray("file");
    QTest::newRow("bare") << QByteArray("file") << QByteArray("file");
    // The result is what follows the last slash, here nothing. This differs from the POSIX
    // basename, which would give "dir".
    QTest::newRow("trailing slash") << QByteArray("dir/") << QByteArray("");
    QTest::newRow("absolute") << QByteArray("/tmp/arcp") << QByteArray("arcp");
}

void TestDanteBasics::basename()
{
    QFETCH(QByteArray, path);
    QTEST(QByteArray(aud_basename(path.constData())), "base");
    QVERIFY(!aud_basename(nullptr));
}

namespace {

// What `body` returns in a child of our own with `replacement` mounted over each of
// `targets` (the first must exist; the others where they do), in a mount namespace of
// its own so nothing outside sees it. "hang" when it is still at work after the bound
// (a FIFO left waiting for a writer is then let go, so the child ends); "no namespace"
// when the child cannot make one.
QByteArray ChildWith(const QString &replacement, bool fifo, const QList<QByteArray> &targets,
                     const std::function<QByteArray()> &body)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const QByteArray from = QFile::encodeName(replacement);
        // A new mount namespace starts as a copy that can still pass mounts on to the old one.
        // Making the whole tree private stops that, and it has to happen before the first bind.
        // Exit status 77 tells the parent that no namespace could be set up.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        for (int i = 0; i < targets.size(); ++i) {
            char target[PATH_MAX];
            // The bind goes over the resolved file, because a target such as /etc/os-release may
            // be a symbolic link. When realpath fails, target holds nothing usable, and the &&
            // below keeps it from being passed to mount.
            const bool there = ::realpath(targets.at(i).constData(), target);
            if (there && ::mount(from.constData(), target, nullptr, MS_BIND, nullptr) == 0)
                continue;
            // A failure on the first target ends the child, as the test would otherwise read the
            // real file. Later targets may be absent and are passed over.
            if (i == 0)
                ::_exit(77);
        }
        const QByteArray result = body();
        const ssize_t written = ::write(out[1], result.constData(), size_t(result.size()));
        ::_exit(written >= 0 ? 0 : 1);
    }
    ::close(out[1]);
    if (child < 0) {
        ::close(out[0]);
        return "no child";
    }
    // A bound that shows a hang, not a slow machine.
    struct pollfd ready = {out[0], POLLIN, 0};
    // poll also returns 1 when the child closes the pipe without writing, so an early exit with
    // status 77 is noticed at once and not after the 20 seconds.
    const bool inTime = ::poll(&ready, 1, 20000) == 1;
    if (!inTime && fifo) {
        // Up to 500 rounds of 20 milliseconds, about ten seconds. waitpid gives 0 while the child
        // runs, so the loop ends once the child has been collected. Letting go in every round also
        // covers a body that opens the FIFO more than once.
        for (int i = 0; i < 500 && ::waitpid(child, nullptr, WNOHANG) == 0; ++i) {
            FifoTrap::LetGo({replacement});
            QThread::msleep(20);
        }
    }
    QByteArray result;
    char buffer[128];
    ssize_t n = 0;
    // After a hang nothing is read, because the answer is already settled and a late result must
    // not pass for one that came in time.
    while (inTime && (n = ::read(out[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, int(n));
    ::close(out[0]);
    // If the loop above has already collected the child, the next waitpid fails and leaves this
    // zero. Zero reads as a normal exit, not as 77, so the answer stays "hang".
    int status = 0;
    ::waitpid(child, &status, 0);
    // Tested before the result, since a child without a namespace also closes its pipe in time and
    // would otherwise look like one that returned an empty text.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return "no namespace";
    return inTime ? result : QByteArray("hang");
}

// The vendor read with `replacement` over the system's os-release.
QByteArray VendorWith(const QString &replacement, bool fifo)
{
    // Both usual places are covered, so a reader that turns to the second when the first is
    // refused does not find the real description there. If one links to the other, the second bind
    // simply lands on the same file again.
    return ChildWith(replacement, fifo, {"/etc/os-release", "/usr/lib/os-release"}, [] {
        char vendor[128] = {};
        aud_os_get_vendor(vendor, sizeof vendor);
        return QByteArray(vendor);
    });
}

} // namespace

// The system's description is read only as a regular file of a description's size,
// and a line longer than the reader's buffer is passed over whole: anything else gives
// the kernel's name, never a hang or a field from the middle of a line.
void TestDanteBasics::osReleaseIsReadBoundedAndOnlyAsARegularFile_data()
{
    QTest::addColumn<QString>("kind"); // "fifo", or "file"
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("named"); // the NAME line's "Meshdist" is read, or the kernel's name
    // The vendor is the first word of the NAME value without its quotes: "Meshdist GNU/Linux"
    // gives Meshdist.
    QTest::newRow("a description") << "file" << QByteArray("ID=x\nNAME=\"Meshdist GNU/Linux\"\n") << true;
    QTest::newRow("the last line without its line end") << "file" << QByteArray("ID=x\nNAME=Meshdist") << true;
    QTest::newRow("a FIFO in its place") << "fifo" << QByteArray() << false;
    // The NAME line comes first and is valid, but the padding alone already fills the size limit.
    // The file must therefore be refused for its size, not read up to the limit and used.
    QTest::newRow("larger than a description can be")
        << "file" << "NAME=Meshdist\n" + QByteArray(kMaxOsReleaseFileBytes, '#') << false;
    // "X=" and 509 letters make 511 characters. A reader that took the line in pieces of 511 would
    // find NAME=Inside at the start of its next piece and mistake it for a line of its own.
    QTest::newRow("a NAME inside a long line")
        << "file" << "X=" + QByteArray(509, 'x') + "NAME=Inside\n" << false;
}

void TestDanteBasics::osReleaseIsReadBoundedAndOnlyAsARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, named);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("os-release"));
    if (kind == QLatin1String("fifo")) {
        QVERIFY(FifoTrap::Make(path));
    } else {
        // The QFile lives in this block alone, so it is flushed and closed before the child reads
        // the content.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    const QByteArray vendor = VendorWith(path, kind == QLatin1String("fifo"));
    // Without the right to make a mount namespace the replacement cannot be put in place, so the
    // row is skipped instead of judged on the real file.
    if (vendor == "no namespace")
        MESHLOOK_SKIP_NEEDS_ROOT("a mount namespace needs root");
    struct utsname system;
    QCOMPARE(uname(&system), 0);
    QCOMPARE(vendor, named ? QByteArray("Meshdist") : QByteArray(system.sysname));
}

// An interface's facts come from its sysfs attributes (here its alias, for its shown
// name); one that is not a regular file (a FIFO bound over it) is taken as unreadable,
// never waited on.
void TestDanteBasics::interfaceFactsReadOnlyRegularSysfsFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("attribute"));
    QVERIFY(FifoTrap::Make(fifo));
    // The FIFO covers the alias of the loopback interface. When it is refused, the display name
    // falls back to the interface name, while a reader that waits on it gives "hang" and fails the
    // comparison.
    const QByteArray named = ChildWith(fifo, true, {"/sys/class/net/lo/ifalias"}, [] {
        char display[AUD_INTERFACE_NAME_SIZE];
        aud_osx_interface_display_name_from_bsd_name(display, "lo");
        return QByteArray(display);
    });
    if (named == "no namespace")
        MESHLOOK_SKIP_NEEDS_ROOT("a mount namespace needs root");
    QCOMPARE(named, QByteArray("lo"));
}

void TestDanteBasics::osFacts()
{
    struct utsname system;
    QCOMPARE(uname(&system), 0);
    char name[64];
    QCOMPARE(aud_os_get_name(name, sizeof name), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray(system.sysname));
    // Five letters and the terminator need six bytes.
    QCOMPARE(aud_os_get_name(name, strlen(system.sysname)), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_os_get_name(nullptr, 64), AUD_ERR_INVALIDPARAMETER);

    char vendor[64];
    QCOMPARE(aud_os_get_vendor(vendor, sizeof vendor), AUD_SUCCESS);
    QVERIFY(vendor[0]);
    QVERIFY(!strchr(vendor, ' '));
    // The same limit for the vendor: its length without the terminator is one byte too small.
    QCOMPARE(aud_os_get_vendor(vendor, strlen(vendor)), AUD_ERR_INVALIDPARAMETER);

    char version[32];
    QCOMPARE(aud_os_get_version(version, sizeof version), AUD_SUCCESS);
    const QRegularExpression form(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"));
    QVERIFY2(form.match(QString::fromLatin1(version)).hasMatch(), version);
    // Just the major number is compared, because a kernel release may carry more text after its
    // numbers.
    QVERIFY(QByteArray(system.release).startsWith(QByteArray(version).split('.').first()));
    // The shortest version of this form, such as "1.2.3", needs six bytes with its terminator, so
    // three cannot hold one.
    QCOMPARE(aud_os_get_version(version, 3), AUD_ERR_INVALIDPARAMETER);
}

// The list links nodes that the caller keeps and makes no copies, so the items on the stack have
// to stay in place while they are linked.
void TestDanteBasics::listInsertAndMove()
{
    aud_list_t first;
    aud_list_t second;
    aud_list_init(&first);
    aud_list_init(&second);
    Item items[4];
    for (int i = 0; i < 4; ++i) {
        items[i].value = i;
        aud_list_node_init(&items[i].node, &items[i]);
    }
    aud_list_insert_tail(&first, &items[1].node);
    aud_list_insert_tail(&first, &items[2].node);
    aud_list_insert_head(&first, &items[0].node);
    QCOMPARE(values(first), QList<int>({0, 1, 2}));
    QCOMPARE(first.count, 3u);

    // A node that is in another list moves; the old list's count drops.
    aud_list_insert_tail(&second, &items[1].node);
    QCOMPARE(values(first), QList<int>({0, 2}));
    QCOMPARE(first.count, 2u);
    QCOMPARE(values(second), QList<int>({1}));
    QCOMPARE(items[1].node.list, &second);
    QCOMPARE(aud_list_validate(&first, nullptr), 0);
    QCOMPARE(aud_list_validate(&second, nullptr), 0);

    aud_list_remove(&items[0].node);
    // Removal clears the node's list and both links. That is what lets the second removal below
    // recognise a node that is in no list.
    QVERIFY(!items[0].node.list && !items[0].node.next && !items[0].node.prev);
    aud_list_remove(&items[0].node); // in no list: left alone
    aud_list_remove(&items[2].node);
    QCOMPARE(first.count, 0u);
    QVERIFY(!first.head && !first.tail);
}

void TestDanteBasics::listInsertBeforeAndAfter()
{
    aud_list_t list;
    aud_list_init(&list);
    Item items[5];
    for (int i = 0; i < 5; ++i) {
        items[i].value = i;
        aud_list_node_init(&items[i].node, &items[i]);
    }
    // Starting from the single item 2, the four inserts cover a new head, a new tail and two
    // places between neighbours, and end in the order of the values.
    aud_list_insert_tail(&list, &items[2].node);
    aud_list_insert_before(&items[2].node, &items[0].node); // in front of the head: new head
    QCOMPARE(list.head, &items[0].node);
    aud_list_insert_after(&items[0].node, &items[1].node);
    aud_list_insert_after(&items[2].node, &items[4].node); // behind the tail: new tail
    QCOMPARE(list.tail, &items[4].node);
    aud_list_insert_before(&items[4].node, &items[3].node);
    QCOMPARE(values(list), QList<int>({0, 1, 2, 3, 4}));
    QCOMPARE(list.count, 5u);
    QCOMPARE(aud_list_validate(&list, nullptr), 0);
    // Moving within the same list keeps the count.
    aud_list_insert_before(&items[0].node, &items[4].node);
    QCOMPARE(values(list), QList<int>({4, 0, 1, 2, 3}));
    QCOMPARE(list.count, 5u);
}

// A sound list or node gives 0, and other numbers tell which rule is broken. The test damages one
// link or field at a time, because with two faults the number would depend on the order of the
// checks.
void TestDanteBasics::listValidation()
{
    QCOMPARE(aud_list_validate(nullptr, nullptr), 1);
    QCOMPARE(aud_list_node_validate(nullptr), 1);
    aud_list_t list;
    aud_list_init(&list);
    Item items[3];
    for (int i = 0; i < 3; ++i) {
        items[i].value = i;
        aud_list_node_init(&items[i].node, &items[i]);
        aud_list_insert_tail(&list, &items[i].node);
    }
    // Initialised but never inserted, so its list is null, which gives 3. It also serves below as
    // a neighbour from outside the list.
    Item loose;
    aud_list_node_init(&loose.node, &loose);
    QCOMPARE(aud_list_node_validate(&loose.node), 3);

    const aud_list_node_t *bad = nullptr;
    // Damage the links one way at a time and restore them.
    list.count = 2;
    QCOMPARE(aud_list_validate(&list, &bad), 9);
    list.count = 3;
    aud_list_node_t *tail = list.tail;
    list.tail = nullptr;
    QCOMPARE(aud_list_validate(&list, &bad), 2);
    list.tail = tail;
    items[1].node.prev = &loose.node;
    QCOMPARE(aud_list_node_validate(&items[1].node), 4);
    // Walking from the head, the first node sees its next disown it.
    QCOMPARE(aud_list_validate(&list, &bad), 8);
    QCOMPARE(bad, &items[0].node);
    // Item 2 is in the same list, but as the tail it has no next and so does not point back to
    // item 1. That gives 7, while the loose node in the same place gave 4.
    items[1].node.prev = &items[2].node;
    QCOMPARE(aud_list_node_validate(&items[1].node), 7);
    items[1].node.prev = &items[0].node;
    items[2].node.prev = &items[0].node;
    QCOMPARE(aud_list_validate(&list, &bad), 8);
    QCOMPARE(bad, &items[1].node);
    items[2].node.prev = &items[1].node;
    // The list now begins at item 1, which still has item 0 before it. A head with a previous node
    // gives 5, and the tail with a next node further down gives 6.
    list.head = &items[1].node;
    QCOMPARE(aud_list_node_validate(&items[1].node), 5);
    list.head = &items[0].node;
    list.tail = &items[1].node;
    QCOMPARE(aud_list_node_validate(&items[1].node), 6);
    list.tail = &items[2].node;
    QCOMPARE(aud_list_validate(&list, &bad), 0);
    // bad still pointed to item 1 from the last failed walk, so this shows that a successful
    // validation resets it to null.
    QVERIFY(!bad);
}

void TestDanteBasics::listInvariantStopsTheProcess()
{
    const QByteArray message = abortMessage([] {
        aud_list_t list;
        aud_list_init(&list);
        Item a = {1, {}};
        Item b = {2, {}};
        aud_list_node_init(&a.node, &a);
        aud_list_node_init(&b.node, &b);
        aud_list_insert_tail(&list, &a.node);
        // b claims a neighbour while in no list.
        b.node.next = &a.node;
        aud_list_insert_tail(&list, &b.node);
    });
    QVERIFY2(message.contains("aud_list.cpp"), message.constData());
    // The message carries the failed condition as text, so rewording that check in the list code,
    // even its spacing, makes this test fail.
    QVERIFY(message.contains("! node->next"));
}

void TestDanteBasics::strlcpy()
{
    char buffer[6];
    // Filling with x removes chance zero bytes, so the terminator found below was written by the
    // copy.
    memset(buffer, 'x', sizeof buffer);
    // The result is the length of the source, not of what was stored. 8 against a size of 6 tells
    // the caller that the text was cut to five characters and a terminator.
    QCOMPARE(aud_strlcpy(buffer, "abcdefgh", sizeof buffer), size_t(8));
    QCOMPARE(QByteArray(buffer), QByteArray("abcde"));
    QCOMPARE(aud_strlcpy(buffer, "ab", sizeof buffer), size_t(2));
    QCOMPARE(QByteArray(buffer), QByteArray("ab"));
    buffer[0] = 'q';
    // Size 0 leaves no room even for a terminator, so nothing is written, yet the length is still
    // returned.
    QCOMPARE(aud_strlcpy(buffer, "zz", 0), size_t(2));
    QCOMPARE(buffer[0], 'q');
}

void TestDanteBasics::strlConcat()
{
    char buffer[8] = "ab";
    // The null pointer ends the list of pieces. The result is the length the full text would have,
    // 2 + 4 + 4 = 10, while the buffer keeps seven characters and the terminator.
    QCOMPARE(aud_strl_concat(buffer, sizeof buffer, "cdef", "ghij", nullptr), size_t(10));
    QCOMPARE(QByteArray(buffer), QByteArray("abcdefg"));

    char room[16] = "x";
    // An empty piece adds nothing and does not end the list, so "z" is still appended: 1 + 1 + 0 +
    // 1 = 3.
    QCOMPARE(aud_strl_concat(room, sizeof room, "y", "", "z", nullptr), size_t(3));
    QCOMPARE(QByteArray(room), QByteArray("xyz"));

    // No terminator within size: nothing touched.
    char full[4] = {'a', 'b', 'c', 'd'};
    QCOMPARE(aud_strl_concat(full, sizeof full, "e", nullptr), size_t(0));
    QCOMPARE(QByteArray(full, 4), QByteArray("abcd"));

    // An exact fit: four characters and the terminator fill the five bytes without a cut.
    char exact[5] = "ab";
    QCOMPARE(aud_strl_concat(exact, sizeof exact, "cd", nullptr), size_t(4));
    QCOMPARE(QByteArray(exact), QByteArray("abcd"));
}

void TestDanteBasics::wideConversions()
{
    const char *previous = setlocale(LC_CTYPE, nullptr);
    // A later setlocale call may overwrite the text behind the returned pointer, so the name is
    // copied before the locale changes.
    const QByteArray saved(previous ? previous : "C");
    // The conversions depend on the process's character locale, and the byte counts expected below
    // hold for UTF-8.
    if (!setlocale(LC_CTYPE, "C.UTF-8"))
        QSKIP("no UTF-8 locale");

    wchar_t wide[8];
    // "aé€" is 1 + 2 + 3 bytes, three characters.
    QCOMPARE(aud_wcslcpy_from_str(wide, "a\xc3\xa9\xe2\x82\xac", 8), size_t(3));
    QCOMPARE(int(wide[0]), int(L'a'));
    QCOMPARE(int(wide[1]), 0xe9);
    QCOMPARE(int(wide[2]), 0x20ac);
    QCOMPARE(int(wide[3]), 0);
    // Cut: the last element becomes the terminator, the rest is only counted.
    wchar_t small[3];
    QCOMPARE(aud_wcslcpy_from_str(small, "abcd", 3), size_t(4));
    QCOMPARE(int(small[1]), int(L'b'));
    QCOMPARE(int(small[2]), 0);
    // Count 0 writes nothing.
    wchar_t untouched = L'z';
    QCOMPARE(aud_wcslcpy_from_str(&untouched, "abc", 0), size_t(3));
    QCOMPARE(int(untouched), int(L'z'));
    // An undecodable sequence ends the text.
    QCOMPARE(aud_wcslcpy_from_str(wide, "ab\xff" "cd", 8), size_t(2));
    QCOMPARE(int(wide[2]), 0);

    char narrow[8];
    const wchar_t text[] = {L'a', 0xe9, 0x20ac, 0};
    QCOMPARE(aud_strlcpy_from_wchar(narrow, text, sizeof narrow), size_t(6));
    QCOMPARE(QByteArray(narrow), QByteArray("a\xc3\xa9\xe2\x82\xac"));
    // Whole characters only: the euro sign does not fit in what is left.
    char cut[5];
    // Five bytes leave four for text. The first two characters take 1 + 2 = 3, and the euro sign
    // needs three more. The result still counts the whole text, 6.
    QCOMPARE(aud_strlcpy_from_wchar(cut, text, sizeof cut), size_t(6));
    QCOMPARE(QByteArray(cut), QByteArray("a\xc3\xa9"));
    // Puts the old locale back, since it applies to the whole process.
    setlocale(LC_CTYPE, saved.constData());
}

void TestDanteBasics::wideToAsciiOrHex_data()
{
    QTest::addColumn<QVector<uint>>("characters");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("ascii") << QVector<uint>{'A', 'B'} << 16 << QByteArray("AB");
    QTest::newRow("ascii cut") << QVector<uint>{'A', 'B', 'C'} << 3 << QByteArray("AB");
    // A single character outside ASCII turns the whole text into codes of at least four hex digits
    // with spaces between them. "0041 00e9" takes nine characters and a terminator.
    QTest::newRow("one wide character makes it hex") << QVector<uint>{0x41, 0xe9} << 16 << QByteArray("0041 00e9");
    // The same text needs ten bytes. With nine, the second code is dropped together with its
    // space, not cut to "00e".
    QTest::newRow("only whole codes fit") << QVector<uint>{0x41, 0xe9} << 9 << QByteArray("0041");
    QTest::newRow("long code") << QVector<uint>{0x1f600} << 16 << QByteArray("1f600");
    QTest::newRow("empty") << QVector<uint>{} << 16 << QByteArray("");
}

void TestDanteBasics::wideToAsciiOrHex()
{
    QFETCH(QVector<uint>, characters);
    QFETCH(int, size);
    std::vector<wchar_t> wide;
    for (uint c : characters)
        wide.push_back(static_cast<wchar_t>(c));
    wide.push_back(0);
    char buffer[32];
    memset(buffer, 'x', sizeof buffer);
    aud_wchar_print_to_ascii_or_hex(wide.data(), buffer, static_cast<size_t>(size));
    QTEST(QByteArray(buffer), "text");
    // The byte just past the given size must still hold the fill. This needs sizes below the 32 of
    // the buffer, and the rows go up to 16.
    QCOMPARE(buffer[size], 'x');
    aud_wchar_print_to_ascii_or_hex(nullptr, buffer, sizeof buffer);
    QCOMPARE(buffer[0], '\0');
}

QTEST_APPLESS_MAIN(TestDanteBasics)
#include "tst_dante_basics.moc"
