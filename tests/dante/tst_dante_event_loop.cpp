// The event loop: timers (driven with chosen pass times, so nothing sleeps),
// polls, socket handlers, deferred calls, the heartbeat and statistics. The
// few waits are tens of milliseconds in place of the library's seconds.

#include "dante/platform_shared/aud_event_loop.h"
#include "dante/platform_shared/aud_socket.h"
#include "dante/platform_shared/aud_time.h"

#include "dante/WallClockStep.h"

#include <QtTest>

#include <cstring>
#include <unistd.h>

namespace {

// Shared log to which the callbacks append in the order they run. Tests compare the whole list,
// which checks order, number of calls and arguments in one step. init() empties it before each
// test, and tests that look at several passes also clear it in between.
QStringList g_calls;

// Builds a time without normalising it, so odd values reach the library as written: at(0, 1500000)
// keeps its 1500000 microseconds, and at(-1, 500000) means minus half a second.
aud_utime_t at(int64_t sec, int32_t usec = 0)
{
    return aud_utime_t{sec, usec};
}

// Timer callbacks name themselves through their user pointer.
void recordTimer(aud_error_t cause, aud_timer_event_t *timer)
{
    // QCOMPARE returns from the enclosing function when it fails, so a wrong cause also keeps the
    // name out of g_calls.
    QCOMPARE(cause, AUD_SUCCESS);
    g_calls << QString::fromLatin1(static_cast<const char *>(aud_timer_event_user(timer)));
}

// Ties a loop to the scope of a test, so it is deleted even when a failed check returns early.
// Deleting also runs deferred calls that are still pending, which can add to g_calls after the
// test body has ended.
struct LoopHolder
{
    aud_event_loop_t *loop = nullptr;
    // A constructor has no result to return, so a failed creation leaves the pointer null and the
    // destructor skips it.
    LoopHolder() { aud_event_loop_new(&loop); }
    ~LoopHolder()
    {
        if (loop)
            aud_event_loop_delete(loop);
    }
};

// A pair of connected UDP sockets on loopback.
struct SocketPair
{
    aud_socket_t a = AUD_SOCKET_INVALID;
    aud_socket_t b = AUD_SOCKET_INVALID;
    SocketPair()
    {
        aud_sockaddr_t local;
        // Port 0 lets the system choose a free port. That fixes the order of the steps: bind a,
        // read back its real address, connect b to it, then read the address b got and connect a
        // to that. Only then do both ends know each other.
        aud_sockaddr_init_loopback(&local, AUD_AF_INET, 0);
        aud_socket_bind_datagram(&a, &local);
        aud_sockaddr_t address;
        aud_socket_get_name(a, &address);
        aud_socket_connect_datagram(&b, &address);
        aud_socket_get_name(b, &address);
        aud_socket_connect(a, &address);
        // Handlers called for writability must not block reading nothing.
        aud_socket_set_blocking(a, 0);
    }
    // b can be AUD_SOCKET_INVALID here, after a test has handed its descriptor to the loop.
    ~SocketPair()
    {
        aud_socket_close(&a);
        aud_socket_close(&b);
    }
    void sendToA(const char *text)
    {
        // The size excludes the terminator, so "now" travels as three bytes. The send call takes
        // it by pointer, hence the local variable.
        size_t size = strlen(text);
        aud_socket_send(b, text, &size);
    }
};

// Runs one timer pass as if the time were now and returns how many timers ran. It works on
// loop->timers directly and so bypasses polls, sockets and waiting. The list is validated after
// each pass, so a broken order or link is caught close to its cause.
unsigned int runTimers(aud_event_loop_t *loop, const aud_utime_t &now)
{
    unsigned int count = 0;
    aud_event_timer_process(loop->timers, &now, &count);
    aud_event_timer_validate(loop->timers);
    return count;
}

} // namespace

// Exercises the loop from its smallest parts up to whole passes. The timer tests feed invented
// times to runTimers(), while tests of waiting, polls, sockets and deferred calls go through
// aud_event_loop_process(). Callbacks report through g_calls and reach their loop through g_loop
// or the user pointer. Where real waiting is measured, the lower bounds sit a little under the
// nominal time and the upper bounds far under the time-out that would otherwise apply.
class TestDanteEventLoop : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this slot before each test function, and again for each data row.
    void init() { g_calls.clear(); }

    void timerArguments();
    void equalTimesFireInArmingOrder();
    void recurringTimerFollowsThePassTime();
    void recurringTimerReArmedByItsCallback();
    void timerArmedInACallbackWaitsForTheNextPass();
    void staticTimerStoppedByItsOwnCallback();
    void removalDuringAPass();
    void timerTagsAndLimit();

    void passArguments();
    void timerDueSoonBoundsTheWait();
    void timerWaitIgnoresWallClockSteps_data();
    void timerWaitIgnoresWallClockSteps();
    void defaultWaitIsSixtySeconds();
    void polls();
    void pollDeadlinesBoundTheWait();
    void socketUpdateModes();
    void socketHandlers();
    void handlerRemovedAndRevivedInItsOwnCallback();
    void deferredCalls();
    void deferredCallRemoval();
    void deletingTheLoopRunsPendingCalls();
    void heartbeat();
    void statistics();
    void names();
};

void TestDanteEventLoop::timerArguments()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    aud_timer_event_t *timer = nullptr;
    const aud_utime_t time = at(1000);
    QCOMPARE(aud_event_loop_timer_alloc(nullptr, recordTimer, nullptr, &timer), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_event_loop_timer_alloc(loop, nullptr, nullptr, &timer), AUD_ERR_INVALIDPARAMETER);
    // Neither a time nor a delay is given, so there is no expiry to compute. The update call
    // further down is refused for the same reason.
    QCOMPARE(aud_event_loop_timer_add_single(loop, recordTimer, nullptr, nullptr, nullptr, &timer),
             AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_event_loop_timer_add_single(loop, recordTimer, &time, nullptr, nullptr, nullptr),
             AUD_ERR_INVALIDPARAMETER);
    // A period has to be greater than zero. Zero and minus half a second are both refused, and one
    // microsecond is the smallest value accepted.
    const aud_utime_t zero = at(0, 0);
    QCOMPARE(aud_event_loop_timer_add_recurring(loop, recordTimer, nullptr, &zero, nullptr, &timer),
             AUD_ERR_INVALIDPARAMETER);
    const aud_utime_t negative = at(-1, 500000);
    QCOMPARE(aud_event_loop_timer_add_recurring(loop, recordTimer, nullptr, &negative, nullptr, &timer),
             AUD_ERR_INVALIDPARAMETER);
    const aud_utime_t oneMicro = at(0, 1);
    QCOMPARE(aud_event_loop_timer_add_recurring(loop, recordTimer, &time, &oneMicro, (void *)"r", &timer),
             AUD_SUCCESS);
    QVERIFY(aud_timer_event_is_recurring(timer));
    QVERIFY(!aud_timer_event_is_static(timer));
    // A timer that is not static is never reported active, even while armed.
    QVERIFY(!aud_timer_event_is_active(timer));
    // Stopping is reserved for static timers, which come from aud_event_loop_timer_alloc(). One
    // created by an add call is ended with remove, after which its pointer must not be used again.
    QCOMPARE(aud_timer_event_stop(timer), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_timer_event_update_recurring(timer, nullptr, &zero), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_timer_event_update_single(timer, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_timer_event_remove(timer), AUD_SUCCESS);
    QCOMPARE(aud_timer_event_remove(nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_timer_event_stop(nullptr), AUD_ERR_INVALIDPARAMETER);

    // Expiry from now plus a delay.
    aud_utime_t before = {0, 0};
    // The clock is read before arming, so the expiry can't be earlier than this reading plus 5 s.
    // The second check allows up to one second on top for a slow machine.
    aud_utime_get_monotonic(&before);
    const aud_utime_t delay = at(5);
    QCOMPARE(aud_event_loop_timer_add_single(loop, recordTimer, nullptr, &delay, (void *)"d", &timer), AUD_SUCCESS);
    aud_utime_t expected = before;
    aud_utime_add(&expected, &delay);
    QVERIFY(aud_utime_compare(aud_timer_event_time(timer), &expected) >= 0);
    QVERIFY(aud_timer_event_time(timer)->tv_sec - expected.tv_sec <= 1);
    // A time and a delay add up.
    const aud_utime_t base = at(100, 900000);
    const aud_utime_t half = at(0, 200000);
    // The microseconds carry into the seconds: 100.900000 plus 0.200000 gives 101.100000.
    QCOMPARE(aud_timer_event_update_single(timer, &base, &half), AUD_SUCCESS);
    QCOMPARE(aud_utime_compare(aud_timer_event_time(timer), &expected), -1);
    QCOMPARE(aud_timer_event_time(timer)->tv_sec, int64_t(101));
    QCOMPARE(aud_timer_event_time(timer)->tv_usec, 100000);
}

void TestDanteEventLoop::equalTimesFireInArmingOrder()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    aud_timer_event_t *timer = nullptr;
    const aud_utime_t same = at(1000);
    const aud_utime_t earlier = at(999);
    const aud_utime_t later = at(1001);
    // The timers are armed out of time order on purpose, with "later" between the two equal ones.
    // The order of calls must therefore come from the sorted list. The handle is overwritten each
    // time because no later step needs it.
    aud_event_loop_timer_add_single(loop, recordTimer, &same, nullptr, (void *)"first", &timer);
    aud_event_loop_timer_add_single(loop, recordTimer, &later, nullptr, (void *)"later", &timer);
    aud_event_loop_timer_add_single(loop, recordTimer, &same, nullptr, (void *)"second", &timer);
    aud_event_loop_timer_add_single(loop, recordTimer, &earlier, nullptr, (void *)"earliest", &timer);
    QCOMPARE(loop->timers->list.count, 4u);
    // Expiry is inclusive: a pass at 1000 runs the timers for 999 and 1000 and leaves the one for
    // 1001.
    QCOMPARE(runTimers(loop, at(1000)), 3u);
    QCOMPARE(g_calls, QStringList({"earliest", "first", "second"}));
    // One-shot timers that are not static are freed once they ran.
    QCOMPARE(loop->timers->list.count, 1u);
    QCOMPARE(runTimers(loop, at(1001)), 1u);
    QCOMPARE(loop->timers->list.count, 0u);
}

void TestDanteEventLoop::recurringTimerFollowsThePassTime()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    aud_timer_event_t *timer = nullptr;
    const aud_utime_t first = at(1000);
    const aud_utime_t period = at(1);
    aud_event_loop_timer_add_recurring(loop, recordTimer, &first, &period, (void *)"tick", &timer);
    // One microsecond before the expiry nothing may run.
    QCOMPARE(runTimers(loop, at(999, 999999)), 0u);
    // The pass runs 300 ms late: the next expiry is a period after the pass.
    QCOMPARE(runTimers(loop, at(1000, 300000)), 1u);
    // 1000.300000 plus the period of 1 s gives 1001.300000. Counting from the planned expiry would
    // have given 1001.000000.
    QCOMPARE(aud_timer_event_time(timer)->tv_sec, int64_t(1001));
    QCOMPARE(aud_timer_event_time(timer)->tv_usec, 300000);
    QCOMPARE(runTimers(loop, at(1001, 300000)), 1u);
    QCOMPARE(g_calls.size(), 2);
    QCOMPARE(aud_timer_event_remove(timer), AUD_SUCCESS);
}

namespace {

// Sets a new expiry and period on the very timer that is being run. The pass has to notice this
// and must not replace the expiry with its own calculation.
void reArmToLater(aud_error_t, aud_timer_event_t *timer)
{
    g_calls << QStringLiteral("rearm");
    const aud_utime_t later = at(5000);
    const aud_utime_t period = at(10);
    aud_timer_event_update_recurring(timer, &later, &period);
}

} // namespace

void TestDanteEventLoop::recurringTimerReArmedByItsCallback()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    aud_timer_event_t *timer = nullptr;
    const aud_utime_t first = at(1000);
    const aud_utime_t period = at(1);
    aud_event_loop_timer_add_recurring(loop, reArmToLater, &first, &period, nullptr, &timer);
    QCOMPARE(runTimers(loop, at(1000)), 1u);
    // The callback's own expiry stands, not pass time + period.
    QCOMPARE(aud_timer_event_time(timer)->tv_sec, int64_t(5000));
    // With the old period the timer would have been due at 1001, so a count of zero at 1002 shows
    // that this schedule is gone.
    QCOMPARE(runTimers(loop, at(1002)), 0u);
    aud_timer_event_remove(timer);
}

namespace {

// Gives callbacks access to the loop when their user pointer is unused or serves another purpose.
// A test must set it before its first pass, and it dangles once that test's LoopHolder is gone.
aud_event_loop_t *g_loop = nullptr;

// Arms a timer for 10 while the pass runs at 1000, so it is overdue from the start and sorts ahead
// of the others. The list is validated in the middle of the pass, since inserting during the walk
// is what could upset it.
void armPastTimer(aud_error_t, aud_timer_event_t *)
{
    g_calls << QStringLiteral("arming");
    aud_timer_event_t *timer = nullptr;
    const aud_utime_t past = at(10);
    aud_event_loop_timer_add_single(g_loop, recordTimer, &past, nullptr, (void *)"armed", &timer);
    aud_event_timer_validate(g_loop->timers);
}

} // namespace

void TestDanteEventLoop::timerArmedInACallbackWaitsForTheNextPass()
{
    LoopHolder holder;
    g_loop = holder.loop;
    aud_timer_event_t *timer = nullptr;
    const aud_utime_t time = at(1000);
    aud_event_loop_timer_add_single(g_loop, armPastTimer, &time, nullptr, nullptr, &timer);
    QCOMPARE(runTimers(g_loop, at(1000)), 1u);
    QCOMPARE(g_calls, QStringList({"arming"}));
    // The time is the same as in the first pass, so it is the new pass, and not a later clock,
    // that lets the added timer run.
    QCOMPARE(runTimers(g_loop, at(1000)), 1u);
    QCOMPARE(g_calls, QStringList({"arming", "armed"}));
}

namespace {

// Stops the timer from inside its own callback, where a recurring timer would otherwise be armed
// again as soon as the callback returns.
void stopSelf(aud_error_t, aud_timer_event_t *timer)
{
    g_calls << QStringLiteral("stop");
    QCOMPARE(aud_timer_event_stop(timer), AUD_SUCCESS);
}

} // namespace

void TestDanteEventLoop::staticTimerStoppedByItsOwnCallback()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    aud_timer_event_t *timer = nullptr;
    // Allocation alone yields a static timer that is not armed: it has no expiry, and its time
    // reads as a null pointer until an update call arms it.
    QCOMPARE(aud_event_loop_timer_alloc(loop, stopSelf, nullptr, &timer), AUD_SUCCESS);
    QVERIFY(aud_timer_event_is_static(timer));
    QVERIFY(!aud_timer_event_is_active(timer));
    QVERIFY(!aud_timer_event_time(timer));
    const aud_utime_t first = at(1000);
    const aud_utime_t period = at(1);
    QCOMPARE(aud_timer_event_update_recurring(timer, &first, &period), AUD_SUCCESS);
    QVERIFY(aud_timer_event_is_active(timer));
    QCOMPARE(runTimers(loop, at(1000)), 1u);
    // Stays allocated and unarmed.
    QVERIFY(!aud_timer_event_time(timer));
    QVERIFY(!aud_timer_event_is_active(timer));
    // A null list link means the timer is in no list, so later passes cannot meet it.
    QVERIFY(!timer->list.list);
    QCOMPARE(runTimers(loop, at(2000)), 0u);
    // Re-arming later works; a static one-shot timer survives its expiry.
    const aud_utime_t again = at(3000);
    // The single update also turns the formerly recurring timer into a one-shot one.
    QCOMPARE(aud_timer_event_update_single(timer, &again, nullptr), AUD_SUCCESS);
    QCOMPARE(runTimers(loop, at(3000)), 1u);
    QCOMPARE(g_calls.size(), 2);
    QVERIFY(!aud_timer_event_time(timer));
    // This time the timer is stopped outside a pass, where it leaves the list at once.
    QCOMPARE(aud_timer_event_update_single(timer, &again, nullptr), AUD_SUCCESS);
    QCOMPARE(aud_timer_event_stop(timer), AUD_SUCCESS);
    QVERIFY(!timer->list.list);
    // Neither expiry nor stopping frees a static timer, so it is removed explicitly.
    QCOMPARE(aud_timer_event_remove(timer), AUD_SUCCESS);
}

namespace {

// Handle of the timer that removeVictim() takes away. The record is freed by the end of that pass,
// so the pointer must not be followed after it.
aud_timer_event_t *g_victim = nullptr;

// Removes another timer that is due in the same pass but has not run yet. The record must stay
// readable until the pass ends, which is why its status can still be checked here.
void removeVictim(aud_error_t, aud_timer_event_t *)
{
    g_calls << QStringLiteral("remover");
    QCOMPARE(aud_timer_event_remove(g_victim), AUD_SUCCESS);
    // Marked only: the pass still walks over it.
    QCOMPARE(g_victim->status, uint32_t(AUD_EVENT_STATUS_REMOVED));
}

} // namespace

void TestDanteEventLoop::removalDuringAPass()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    aud_timer_event_t *timer = nullptr;
    const aud_utime_t time = at(1000);
    aud_event_loop_timer_add_single(loop, removeVictim, &time, nullptr, nullptr, &timer);
    // Both timers share one expiry, so arming order decides and the remover runs first. Swapping
    // these two calls would let the victim fire before it is removed.
    aud_event_loop_timer_add_single(loop, recordTimer, &time, nullptr, (void *)"victim", &g_victim);
    // Only the remover is counted. Afterwards the list is empty for two reasons: the remover was a
    // one-shot timer that has run, and the victim was marked as removed.
    QCOMPARE(runTimers(loop, at(1000)), 1u);
    QCOMPARE(g_calls, QStringList({"remover"}));
    QCOMPARE(loop->timers->list.count, 0u);

    // remove_all outside a pass frees everything armed.
    aud_event_loop_timer_add_single(loop, recordTimer, &time, nullptr, (void *)"x", &timer);
    aud_event_loop_timer_add_single(loop, recordTimer, &time, nullptr, (void *)"y", &timer);
    aud_event_timer_remove_all(loop->timers);
    QCOMPARE(loop->timers->list.count, 0u);
}

void TestDanteEventLoop::timerTagsAndLimit()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    aud_timer_event_t *timer = nullptr;
    const aud_utime_t time = at(1000, 5);
    aud_event_loop_timer_add_single(loop, recordTimer, &time, nullptr, (void *)"t", &timer);
    QVERIFY(!aud_timer_event_tag(timer));
    QCOMPARE(aud_timer_event_set_tag(timer, "conmon_client_keepalive", "keepalive-timer-tag"), AUD_SUCCESS);
    // The tag is cut to 15 characters, so "keepalive-timer-tag" with its 19 loses "-tag". The
    // function name, 23 characters long, is returned whole.
    QCOMPARE(QByteArray(aud_timer_event_tag(timer)), QByteArray("keepalive-timer"));
    QCOMPARE(QByteArray(aud_timer_event_tag_func(timer)), QByteArray("conmon_client_keepalive"));
    aud_timer_event_set_tag(timer, nullptr, nullptr);
    QVERIFY(!aud_timer_event_tag(timer));
    int other = 0;
    aud_timer_event_set_user(timer, &other);
    QCOMPARE(aud_timer_event_user(timer), static_cast<void *>(&other));
    // recordTimer() reads the user pointer as a C string, so the address of an int must not stay
    // there.
    aud_timer_event_set_user(timer, (void *)"t");

    aud_utime_t limit = at(2000);
    // The limit is only ever lowered: 2000 drops to the timer's 1000.000005, while a limit of 10
    // is already earlier and stays.
    aud_event_timer_update_limit(loop->timers, &limit);
    QCOMPARE(aud_utime_compare(&limit, &time), 0);
    limit = at(10);
    aud_event_timer_update_limit(loop->timers, &limit);
    QCOMPARE(limit.tv_sec, int64_t(10));
    aud_event_loop_validate(loop);
}

namespace {

// Calls back into the loop that is running this poll. A nested pass, a nested socket pass and
// deletion must all be refused, since each would change lists the outer pass is walking. The log
// entry comes last, so it appears only if all three checks passed.
void reenter(aud_error_t, aud_poll_event_t *poll)
{
    auto *loop = static_cast<aud_event_loop_t *>(aud_poll_event_user(poll));
    const aud_utime_t none = at(0);
    QCOMPARE(aud_event_loop_process(loop, &none, nullptr), AUD_ERR_INVALIDSTATE);
    QCOMPARE(aud_event_loop_delete(loop), AUD_ERR_INVALIDSTATE);
    QCOMPARE(aud_event_loop_process_sockets(loop, nullptr), AUD_ERR_INVALIDSTATE);
    g_calls << QStringLiteral("reentered");
}

} // namespace

void TestDanteEventLoop::passArguments()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    const aud_utime_t negative = at(-1);
    QCOMPARE(aud_event_loop_process(nullptr, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_event_loop_process(loop, &negative, nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_event_loop_delete(nullptr), AUD_ERR_INVALIDPARAMETER);
    aud_poll_event_t *poll = nullptr;
    QCOMPARE(aud_event_loop_poll_add(loop, reenter, loop, &poll), AUD_SUCCESS);
    // A zero time-out is valid and means a pass that doesn't wait; only a negative one is refused.
    const aud_utime_t none = at(0);
    QCOMPARE(aud_event_loop_process(loop, &none, nullptr), AUD_SUCCESS);
    QCOMPARE(g_calls, QStringList({"reentered"}));
    QCOMPARE(aud_poll_event_remove(poll), AUD_SUCCESS);
}

void TestDanteEventLoop::timerDueSoonBoundsTheWait()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    aud_timer_event_t *timer = nullptr;
    const aud_utime_t delay = at(0, 40000);
    aud_event_loop_timer_add_single(loop, recordTimer, nullptr, &delay, (void *)"due", &timer);
    const aud_utime_t timeout = at(5);
    aud_event_loop_stats_t stats;
    // The pass reads stats.flags as well as writing results, so the structure has to be
    // initialised before the call.
    memset(&stats, 0, sizeof stats);
    QElapsedTimer elapsed;
    elapsed.start();
    // No sockets: the pass sleeps until the timer is due ...
    QCOMPARE(aud_event_loop_process(loop, &timeout, &stats), AUD_SUCCESS);
    // The 30 ms leave slack below the nominal 40 ms, and 2 s is well short of the 5 s time-out, so
    // passing both bounds shows that the timer ended the wait.
    QVERIFY(elapsed.elapsed() >= 30);
    QVERIFY(elapsed.elapsed() < 2000);
    // Timers are handled before the wait, so the pass that was woken by the timer does not run it
    // itself.
    QCOMPARE(stats.timers, 0u);
    QVERIFY(g_calls.isEmpty());
    // ... and the timer fires in the next pass.
    const aud_utime_t brief = at(0, 1000);
    QCOMPARE(aud_event_loop_process(loop, &brief, &stats), AUD_SUCCESS);
    QCOMPARE(stats.timers, 1u);
    QCOMPARE(g_calls, QStringList({"due"}));
}

void TestDanteEventLoop::timerWaitIgnoresWallClockSteps_data()
{
    QTest::addColumn<qint64>("step");
    QTest::addColumn<int>("delayMs");
    // One pass is run for each entry, with that time-out in milliseconds.
    QTest::addColumn<QVector<int>>("passTimeoutsMs");
    QTest::addColumn<bool>("fired");
    // No machine lets a minute pass between arming and one pass that does not wait.
    QTest::newRow("an hour forward does not end a minute's timer") << qint64(3600) << 60000 << QVector<int>{0}
                                                                   << false;
    // The first pass sleeps until the timer is due (its time-out only bounds a loop
    // that would wait for the hour), the second runs it without waiting.
    QTest::newRow("an hour back does not stretch a 40 ms timer") << qint64(-3600) << 40 << QVector<int>{5000, 0}
                                                                 << true;
}

// The wall clock is stepped after the timer is armed, as NTP or the user may do.
void TestDanteEventLoop::timerWaitIgnoresWallClockSteps()
{
    QFETCH(qint64, step);
    QFETCH(int, delayMs);
    QFETCH(QVector<int>, passTimeoutsMs);
    QFETCH(bool, fired);
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    aud_timer_event_t *timer = nullptr;
    // Splits milliseconds into the two fields: 60000 gives 60 s and 0 us, 40 gives 0 s and 40000
    // us.
    const aud_utime_t delay = at(delayMs / 1000, (delayMs % 1000) * 1000);
    QCOMPARE(aud_event_loop_timer_add_single(loop, recordTimer, nullptr, &delay, (void *)"due", &timer), AUD_SUCCESS);
    // The expiry has been computed by now. Had it been taken from the wall clock, it would now lie
    // an hour off. The object has to live through the passes below, so it needs a name and this
    // scope.
    WallClockStep stepped(step);
    for (int ms : passTimeoutsMs) {
        const aud_utime_t timeout = at(ms / 1000, (ms % 1000) * 1000);
        QCOMPARE(aud_event_loop_process(loop, &timeout, nullptr), AUD_SUCCESS);
    }
    // For the backward step this also shows why the first pass ended. Had it run into its 5 s
    // time-out because the timer seemed an hour away, the second pass, which doesn't wait, would
    // not have found it due.
    QCOMPARE(g_calls, fired ? QStringList({"due"}) : QStringList());
}

namespace {

// Receives at most one datagram and logs "user:kind:text", for example "a:0:now" for a read event.
// It also serves as the write handler, where there may be nothing to read.
void drain(aud_error_t cause, aud_socket_t socket, int kind, void *user)
{
    QCOMPARE(cause, AUD_SUCCESS);
    char buffer[64];
    size_t size = sizeof buffer;
    // On failure the buffer was never filled, so the size is zeroed and the logged text comes out
    // empty.
    if (aud_socket_recv(socket, buffer, &size) != AUD_SUCCESS)
        size = 0;
    g_calls << QStringLiteral("%1:%2:%3").arg(static_cast<const char *>(user)).arg(kind).arg(QString::fromLatin1(buffer, int(size)));
}

} // namespace

void TestDanteEventLoop::defaultWaitIsSixtySeconds()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    SocketPair pair;
    QCOMPARE(aud_event_loop_socket_update(loop, pair.a, AUD_SOCKET_EVENT_READ, drain, (void *)"a", DONT_CARE),
             AUD_SUCCESS);
    // A datagram waits already, so the pass does not sit out the minute.
    pair.sendToA("now");
    aud_event_loop_stats_t stats;
    memset(&stats, 0, sizeof stats);
    QCOMPARE(aud_event_loop_process(loop, nullptr, &stats), AUD_SUCCESS);
    // A null time-out stands for 60 s. The limit is an absolute time counted from the start of the
    // pass, so it can be compared exactly although the pass returned early.
    aud_utime_t expected = stats.pass_time;
    const aud_utime_t minute = at(60);
    aud_utime_add(&expected, &minute);
    QCOMPARE(aud_utime_compare(&stats.limit, &expected), 0);
    QCOMPARE(g_calls, QStringList({"a:0:now"}));
}

namespace {

// Logs the name in the user pointer, so each run of a poll leaves one entry.
void countPoll(aud_error_t, aud_poll_event_t *poll)
{
    g_calls << QString::fromLatin1(static_cast<const char *>(aud_poll_event_user(poll)));
}

// Handle of the poll that addAndRemoveSelf() creates, kept so that its status can be inspected.
aud_poll_event_t *g_added = nullptr;

// Changes the poll list in both directions while the pass walks it: it adds a new poll and removes
// the one that is running.
void addAndRemoveSelf(aud_error_t, aud_poll_event_t *poll)
{
    g_calls << QStringLiteral("once");
    // g_loop is passed only if the running poll's parent is that loop's poll set, so this line
    // checks the parent link as well.
    QCOMPARE(aud_event_loop_poll_add(poll->parent == g_loop->polls ? g_loop : nullptr, countPoll, (void *)"added",
                                     &g_added),
             AUD_SUCCESS);
    // The status keeps the new poll out of the current pass; it first runs in the next one.
    QCOMPARE(g_added->status, uint32_t(AUD_EVENT_STATUS_ADDED));
    QCOMPARE(aud_poll_event_remove(poll), AUD_SUCCESS);
}

} // namespace

void TestDanteEventLoop::polls()
{
    LoopHolder holder;
    g_loop = holder.loop;
    aud_poll_event_t *steady = nullptr;
    aud_poll_event_t *once = nullptr;
    QCOMPARE(aud_event_loop_poll_add(g_loop, countPoll, (void *)"steady", &steady), AUD_SUCCESS);
    QCOMPARE(aud_event_loop_poll_add(g_loop, addAndRemoveSelf, nullptr, &once), AUD_SUCCESS);
    QCOMPARE(aud_event_loop_poll_add(g_loop, nullptr, nullptr, &once), AUD_ERR_INVALIDPARAMETER);
    const aud_utime_t none = at(0);
    QCOMPARE(aud_event_loop_process(g_loop, &none, nullptr), AUD_SUCCESS);
    // "added" is missing although its poll was already in the list when the pass ended.
    QCOMPARE(g_calls, QStringList({"steady", "once"}));
    // Every active poll runs once a pass, whatever its deadline.
    const aud_utime_t far = at(4000000000LL);
    aud_poll_event_set_timeout(steady, &far);
    g_calls.clear();
    QCOMPARE(aud_event_loop_process(g_loop, &none, nullptr), AUD_SUCCESS);
    // "once" removed itself in the first pass, which leaves the steady poll and the added one.
    QCOMPARE(g_calls, QStringList({"steady", "added"}));
    // A pass clears the deadline of a poll it runs.
    QVERIFY(!aud_poll_event_timeout(steady));
    QCOMPARE(g_loop->polls->list.count, 2u);

    const aud_utime_t negative = at(-1);
    QCOMPARE(aud_poll_event_set_delay(steady, &negative), AUD_ERR_INVALIDPARAMETER);
    const aud_utime_t period = at(0, 1500000);
    QCOMPARE(aud_poll_event_set_period(steady, &period), AUD_SUCCESS);
    // The period is normalised when it is stored: 1500000 us become 1 s and 500000 us.
    QCOMPARE(steady->period.tv_sec, int64_t(1));
    QCOMPARE(steady->period.tv_usec, 500000);
    QCOMPARE(aud_poll_event_set_period(steady, &negative), AUD_ERR_INVALIDPARAMETER);
    // A refused period does not leave the previous one in force: the seconds go from 1 to 0.
    QCOMPARE(steady->period.tv_sec, int64_t(0));
    int user = 0;
    aud_poll_event_set_user(steady, &user);
    QCOMPARE(aud_poll_event_user(steady), static_cast<void *>(&user));
    aud_event_poll_validate(g_loop->polls);
}

void TestDanteEventLoop::pollDeadlinesBoundTheWait()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    aud_poll_event_t *poll = nullptr;
    aud_event_loop_poll_add(loop, countPoll, (void *)"p", &poll);
    const aud_utime_t far = at(4000000000LL);
    aud_poll_event_set_timeout(poll, &far);
    QCOMPARE(aud_poll_event_timeout(poll)->tv_sec, int64_t(4000000000LL));
    aud_poll_event_set_timeout(poll, nullptr);
    QVERIFY(!aud_poll_event_timeout(poll));
    // A period gives the poll a deadline after each pass, which bounds the wait.
    const aud_utime_t period = at(0, 40000);
    // The poll runs first, and its next deadline is set 40 ms after that. The wait then ends at
    // this deadline, but the poll isn't run a second time in the same pass, so the log holds a
    // single "p".
    aud_poll_event_set_period(poll, &period);
    const aud_utime_t timeout = at(5);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(aud_event_loop_process(loop, &timeout, nullptr), AUD_SUCCESS);
    QVERIFY(elapsed.elapsed() >= 30);
    QVERIFY(elapsed.elapsed() < 2000);
    QCOMPARE(g_calls, QStringList({"p"}));
    // Clearing the period first leaves the delay below as the only source of a deadline.
    aud_poll_event_set_period(poll, nullptr);
    const aud_utime_t delay = at(0, 30000);
    QCOMPARE(aud_poll_event_set_delay(poll, &delay), AUD_SUCCESS);
    // Starts far in the future, so the poll's deadline is certain to be the earlier of the two and
    // must replace it.
    aud_utime_t limit = at(4000000000LL);
    aud_event_poll_update_limit(loop->polls, &limit);
    QCOMPARE(aud_utime_compare(&limit, aud_poll_event_timeout(poll)), 0);
}

void TestDanteEventLoop::socketUpdateModes()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    SocketPair pair;
    QCOMPARE(aud_event_loop_socket_update(nullptr, pair.a, 0, drain, nullptr, DONT_CARE), AUD_ERR_INVALIDPARAMETER);
    // The valid kinds are 0 to 2 for read, write and exception, so 3 is the first one refused.
    QCOMPARE(aud_event_loop_socket_update(loop, pair.a, 3, drain, nullptr, DONT_CARE), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_event_loop_socket_update(loop, -1, 0, drain, nullptr, DONT_CARE), AUD_ERR_INVALIDPARAMETER);
    // Beyond the select set: refused, never written past it.
    QCOMPARE(aud_event_loop_socket_update(loop, FD_SETSIZE, 0, drain, nullptr, DONT_CARE), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_event_loop_socket_update(loop, pair.a, 0, drain, nullptr, MUST_EXIST), AUD_ERR_NOTFOUND);
    // A null function asks for removal. With DONT_CARE it is no error that there was nothing to
    // remove, and no empty record is left behind.
    QCOMPARE(aud_event_loop_socket_update(loop, pair.a, 0, nullptr, nullptr, DONT_CARE), AUD_SUCCESS);
    QCOMPARE(loop->sockets->kinds[0].list.count, 0u);
    QCOMPARE(aud_event_loop_socket_update(loop, pair.a, 0, drain, nullptr, MUST_NOT_EXIST), AUD_SUCCESS);
    QCOMPARE(aud_event_loop_socket_update(loop, pair.a, 0, drain, nullptr, MUST_NOT_EXIST), AUD_ERR_ALREADY);
    // Holds the highest descriptor plus one, the form in which select() expects it.
    QCOMPARE(loop->sockets->kinds[0].nfds, pair.a + 1);
    // The same descriptor for another kind is a handler of its own.
    QCOMPARE(aud_event_loop_socket_update(loop, pair.a, AUD_SOCKET_EVENT_WRITE, drain, nullptr, MUST_NOT_EXIST),
             AUD_SUCCESS);
    // Replacing the function keeps one handler.
    QCOMPARE(aud_event_loop_socket_update(loop, pair.a, 0, drain, (void *)"x", MUST_EXIST), AUD_SUCCESS);
    QCOMPARE(loop->sockets->kinds[0].list.count, 1u);
    QCOMPARE(aud_event_loop_socket_update(loop, pair.a, 0, nullptr, nullptr, MUST_EXIST), AUD_SUCCESS);
    QCOMPARE(loop->sockets->kinds[0].list.count, 0u);
    // Outside a pass the removal takes effect at once, including the bit in the descriptor set.
    QVERIFY(!FD_ISSET(pair.a, &loop->sockets->kinds[0].fds));
    // Removing never lowers the highest descriptor.
    QCOMPARE(loop->sockets->kinds[0].nfds, pair.a + 1);
}

void TestDanteEventLoop::socketHandlers()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    SocketPair first;
    SocketPair second;
    aud_event_loop_socket_update(loop, first.a, AUD_SOCKET_EVENT_READ, drain, (void *)"first", DONT_CARE);
    aud_event_loop_socket_update(loop, second.a, AUD_SOCKET_EVENT_READ, drain, (void *)"second", DONT_CARE);
    // Both sockets are watched but only the second has data, so a handler called for the wrong
    // descriptor would show up under the name "first".
    second.sendToA("hello");
    const aud_utime_t timeout = at(2);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(aud_event_loop_process(loop, &timeout, nullptr), AUD_SUCCESS);
    QVERIFY(elapsed.elapsed() < 1000);
    QCOMPARE(g_calls, QStringList({"second:0:hello"}));
    // Nothing ready: the pass waits its time-out and calls nobody.
    g_calls.clear();
    const aud_utime_t brief = at(0, 20000);
    elapsed.restart();
    QCOMPARE(aud_event_loop_process(loop, &brief, nullptr), AUD_SUCCESS);
    QVERIFY(elapsed.elapsed() >= 15);
    QVERIFY(g_calls.isEmpty());
}

namespace {

// State that removeSelf() gets through its user pointer. The default value of calls allows a brace
// list with just the three other members.
struct Revival
{
    aud_event_loop_t *loop;
    aud_socket_t socket;
    // Cleared by the callback after one revival, so that its next removal is final.
    bool revive;
    int calls = 0;
};

// Removes its own handler while it is being called and, if asked to, registers it again before
// returning. It is re-registered with the same function and state, so later passes come back here.
void removeSelf(aud_error_t, aud_socket_t socket, int kind, void *user)
{
    auto *state = static_cast<Revival *>(user);
    state->calls++;
    char buffer[16];
    size_t size = sizeof buffer;
    // Takes a single datagram, so the second one stays queued and makes the socket ready again in
    // the next pass.
    aud_socket_recv(socket, buffer, &size);
    QCOMPARE(aud_event_loop_socket_update(state->loop, socket, kind, nullptr, nullptr, MUST_EXIST), AUD_SUCCESS);
    // Marked: asking for it to exist now fails, and the bit stays until the pass ends.
    QCOMPARE(aud_event_loop_socket_update(state->loop, socket, kind, nullptr, nullptr, MUST_EXIST), AUD_ERR_NOTFOUND);
    if (state->revive) {
        // A handler marked for removal counts as absent, so MUST_NOT_EXIST succeeds here. The
        // marked record is taken back into use.
        QCOMPARE(aud_event_loop_socket_update(state->loop, socket, kind, removeSelf, user, MUST_NOT_EXIST),
                 AUD_SUCCESS);
        state->revive = false;
    }
}

} // namespace

void TestDanteEventLoop::handlerRemovedAndRevivedInItsOwnCallback()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    SocketPair pair;
    Revival state{loop, pair.a, true};
    aud_event_loop_socket_update(loop, pair.a, AUD_SOCKET_EVENT_READ, removeSelf, &state, DONT_CARE);
    pair.sendToA("1");
    pair.sendToA("2");
    const aud_utime_t brief = at(0, 20000);
    QCOMPARE(aud_event_loop_process(loop, &brief, nullptr), AUD_SUCCESS);
    // One call, although a second datagram was still waiting: a handler runs at most once per
    // pass.
    QCOMPARE(state.calls, 1);
    QCOMPARE(loop->sockets->kinds[0].list.count, 1u); // revived, not freed
    // Called again from the next pass on; this time it stays removed.
    QCOMPARE(aud_event_loop_process(loop, &brief, nullptr), AUD_SUCCESS);
    QCOMPARE(state.calls, 2);
    QCOMPARE(loop->sockets->kinds[0].list.count, 0u);
    QVERIFY(!FD_ISSET(pair.a, &loop->sockets->kinds[0].fds));
    // New data on the socket must not reach a handler that has been removed for good.
    pair.sendToA("3");
    QCOMPARE(aud_event_loop_process(loop, &brief, nullptr), AUD_SUCCESS);
    QCOMPARE(state.calls, 2);
}

namespace {

// Logs "user:cause:id" with the id in hex. The cause is 0 when a pass makes the call and 1 when
// the loop is being deleted. A call named "chain" queues another one, which tests adding to the
// queue while it is being worked off.
void deferred(int cause, aud_event_loop_t *loop, uint32_t id, void *user)
{
    g_calls << QStringLiteral("%1:%2:%3").arg(static_cast<const char *>(user)).arg(cause).arg(id, 0, 16);
    if (QByteArray(static_cast<const char *>(user)) == "chain") {
        uint32_t next = 0;
        QCOMPARE(aud_event_loop_postproc_add(loop, &next, deferred, (void *)"chained"), AUD_SUCCESS);
    }
}

} // namespace

void TestDanteEventLoop::deferredCalls()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    uint32_t id = 0;
    QCOMPARE(aud_event_loop_postproc_add(loop, &id, deferred, (void *)"chain"), AUD_SUCCESS);
    // Ids start at 1, which leaves 0 free as an invalid id for the removal call.
    QCOMPARE(id, 1u);
    QCOMPARE(aud_event_loop_postproc_add(loop, nullptr, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    // A pending call makes the pass look at the sockets without waiting.
    const aud_utime_t timeout = at(5);
    aud_event_loop_stats_t stats;
    memset(&stats, 0, sizeof stats);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(aud_event_loop_process(loop, &timeout, &stats), AUD_SUCCESS);
    QVERIFY(elapsed.elapsed() < 1000);
    // Only the original call counts here; the one it queued belongs to the next pass.
    QCOMPARE(stats.postprocs, 1u);
    QCOMPARE(g_calls, QStringList({"chain:0:1"}));
    // The call added by a call runs in the next pass, from the other array.
    QCOMPARE(aud_event_loop_process(loop, &timeout, &stats), AUD_SUCCESS);
    // The top bit of the id tells the two arrays apart: the first call in the second array gets
    // 0x80000001, where the first array gave 1.
    QCOMPARE(g_calls, QStringList({"chain:0:1", "chained:0:80000001"}));

    // More calls than the first capacity.
    g_calls.clear();
    for (int i = 0; i < 40; ++i)
        QCOMPARE(aud_event_loop_postproc_add(loop, &id, deferred, (void *)"many"), AUD_SUCCESS);
    // Two passes have gone by, so the first array is in use again and its numbering has started
    // over, giving the last of 40 calls the id 40.
    QCOMPARE(id, 40u);
    QCOMPARE(aud_event_loop_process(loop, &timeout, &stats), AUD_SUCCESS);
    QCOMPARE(g_calls.size(), 40);

    // A zeroed queue that was never initialised must refuse both adding and removing.
    aud_event_postproc_t queue;
    memset(&queue, 0, sizeof queue);
    QCOMPARE(aud_event_postproc_add(&queue, &id, deferred, nullptr), AUD_ERR_NOTINITIALISED);
    QCOMPARE(aud_event_postproc_remove(&queue, 1, deferred, nullptr), AUD_ERR_NOTINITIALISED);
}

void TestDanteEventLoop::deferredCallRemoval()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    uint32_t kept = 0;
    uint32_t dropped = 0;
    aud_event_loop_postproc_add(loop, &kept, deferred, (void *)"kept");
    aud_event_loop_postproc_add(loop, &dropped, deferred, (void *)"dropped");
    // Knowing the id is not enough: the user pointer has to match as well. A failed attempt leaves
    // the call in the queue, as the successful removal below shows.
    QCOMPARE(aud_event_loop_postproc_remove(loop, dropped, deferred, (void *)"other user"), AUD_ERR_NOTFOUND);
    QCOMPARE(aud_event_loop_postproc_remove(loop, 77, deferred, (void *)"dropped"), AUD_ERR_NOTFOUND);
    QCOMPARE(aud_event_loop_postproc_remove(loop, 0, deferred, (void *)"dropped"), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_event_loop_postproc_remove(loop, dropped, deferred, (void *)"dropped"), AUD_SUCCESS);
    const aud_utime_t none = at(0);
    QCOMPARE(aud_event_loop_process(loop, &none, nullptr), AUD_SUCCESS);
    // The pass runs only the call that was kept, and its id is not changed by the removal of its
    // neighbour.
    QCOMPARE(g_calls, QStringList({"kept:0:1"}));
}

void TestDanteEventLoop::deletingTheLoopRunsPendingCalls()
{
    // Uses a bare pointer, since the test deletes the loop itself and a LoopHolder would delete it
    // a second time.
    aud_event_loop_t *loop = nullptr;
    QCOMPARE(aud_event_loop_new(&loop), AUD_SUCCESS);
    QCOMPARE(aud_event_loop_new(nullptr), AUD_ERR_INVALIDPARAMETER);
    aud_event_loop_postproc_add(loop, nullptr, deferred, (void *)"a");
    aud_event_loop_postproc_add(loop, nullptr, deferred, (void *)"b");
    // Records still registered are freed with the loop.
    SocketPair pair;
    aud_event_loop_socket_update(loop, pair.a, 0, drain, nullptr, DONT_CARE);
    aud_poll_event_t *poll = nullptr;
    aud_event_loop_poll_add(loop, countPoll, nullptr, &poll);
    aud_timer_event_t *timer = nullptr;
    // The expiry lies far ahead, so the timer is still armed when the loop is deleted.
    const aud_utime_t far = at(4000000000LL);
    aud_event_loop_timer_add_single(loop, recordTimer, &far, nullptr, nullptr, &timer);
    QCOMPARE(aud_event_loop_delete(loop), AUD_SUCCESS);
    // The calls still run in the order they were added, and their cause of 1 lets a callback tell
    // deletion from an ordinary pass.
    QCOMPARE(g_calls, QStringList({"a:1:1", "b:1:2"}));
}

void TestDanteEventLoop::heartbeat()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    SocketPair pair;
    // The loop owns the heartbeat socket from now on.
    aud_socket_t heartbeat = pair.b;
    // Without this the destructor of SocketPair would close a descriptor that now belongs to the
    // loop.
    pair.b = AUD_SOCKET_INVALID;
    QCOMPARE(aud_event_loop_set_heartbeat_socket(loop, heartbeat), AUD_SUCCESS);
    QCOMPARE(aud_event_loop_set_heartbeat_socket(nullptr, heartbeat), AUD_ERR_INVALIDPARAMETER);
    aud_event_loop_set_heartbeat_events(loop, 0x1011);
    QCOMPARE(aud_event_loop_heartbeat_events(loop), 0x1011u);
    QCOMPARE(aud_event_loop_heartbeat_events(nullptr), 0u);
    aud_socket_set_blocking(pair.a, 0);
    const aud_utime_t none = at(0);
    aud_event_loop_stats_t stats;
    memset(&stats, 0, sizeof stats);
    QCOMPARE(aud_event_loop_process(loop, &none, &stats), AUD_SUCCESS);
    QStringList lines;
    char buffer[600];
    size_t size = sizeof buffer;
    // Each message is a datagram of its own, so one receive yields exactly one line. The loop ends
    // when the queue is empty, which relies on the socket not blocking.
    while (aud_socket_recv(pair.a, buffer, &size) == AUD_SUCCESS) {
        QCOMPARE(buffer[size - 1], '\0'); // sent with the terminator
        lines << QString::fromLatin1(buffer);
        // The receive call replaces size with the length it read. Without the reset the next
        // message would have only that much room.
        size = sizeof buffer;
    }
    // Seconds and microseconds are joined as plain numbers without padding, so 7 s and 50 us read
    // "7.50: ".
    const QString stamp = QStringLiteral("%1.%2: ").arg(stats.pass_time.tv_sec).arg(stats.pass_time.tv_usec);
    // The sequence shows the order of work within a pass: timers, then sockets, then deferred
    // calls. The first line carries no time stamp.
    QCOMPARE(lines, QStringList({"AT_START", stamp + "PRE_TIMER", stamp + "PRE_SOCKET", stamp + "PRE_POSTPROC"}));
}

void TestDanteEventLoop::statistics()
{
    LoopHolder holder;
    aud_event_loop_t *loop = holder.loop;
    SocketPair pair;
    aud_event_loop_socket_update(loop, pair.a, AUD_SOCKET_EVENT_READ, drain, (void *)"s", DONT_CARE);
    // The same socket is watched for reading and writing, so one pass calls drain() twice. Two
    // datagrams are sent so that each call finds one.
    aud_event_loop_socket_update(loop, pair.a, AUD_SOCKET_EVENT_WRITE, drain, (void *)"w", DONT_CARE);
    aud_poll_event_t *poll = nullptr;
    aud_event_loop_poll_add(loop, countPoll, (void *)"p", &poll);
    pair.sendToA("x");
    pair.sendToA("y");
    aud_event_loop_stats_t stats;
    // Filling with 0xff makes any counter the pass forgets to reset stand out. The flags are an
    // input and therefore have to be set after the fill.
    memset(&stats, 0xff, sizeof stats);
    stats.flags = AUD_EVENT_LOOP_STATS_FLAG_ENABLED | AUD_EVENT_LOOP_STATS_FLAG_TIMES
        | AUD_EVENT_LOOP_STATS_FLAG_RECHECK;
    const aud_utime_t timeout = at(1);
    QCOMPARE(aud_event_loop_process(loop, &timeout, &stats), AUD_SUCCESS);
    QCOMPARE(stats.polls, 1u);
    QCOMPARE(stats.timers, 0u);
    QCOMPARE(stats.sockets[AUD_SOCKET_EVENT_READ], 1u);
    QCOMPARE(stats.sockets[AUD_SOCKET_EVENT_WRITE], 1u);
    QCOMPARE(stats.sockets[AUD_SOCKET_EVENT_EXCEPTION], 0u);
    // One poll, no timer, one read and one write handler make 3.
    QCOMPARE(stats.total, 3u);
    QCOMPARE(stats.postprocs, 0u);
    QVERIFY(aud_utime_compare(&stats.before_wait, &stats.pass_time) >= 0);
    QVERIFY(aud_utime_compare(&stats.after_wait, &stats.before_wait) >= 0);
    QVERIFY(aud_utime_compare(&stats.after_handlers, &stats.after_wait) >= 0);
    // Both handlers drained a datagram; the socket stays writable.
    QCOMPARE(stats.still_ready, 1u);

    // Without bit 0 the other bits are not honoured.
    stats.flags = AUD_EVENT_LOOP_STATS_FLAG_TIMES;
    QCOMPARE(aud_event_loop_process(loop, &timeout, &stats), AUD_SUCCESS);
    QCOMPARE(stats.flags, 2u);
    // The earlier pass had stored a time here, so zero shows that the field is reset when times
    // are not enabled.
    QCOMPARE(stats.before_wait.tv_sec, int64_t(0));

    // One socket pass without waiting.
    g_calls.clear();
    QCOMPARE(aud_event_loop_process_sockets(loop, &stats), AUD_SUCCESS);
    // The preceding pass left the flags at 2; the separate socket pass resets them to 0.
    QCOMPARE(stats.flags, 0u);
    // The poll is still registered but leaves no entry, because this call handles sockets only.
    QCOMPARE(g_calls.size(), 1); // writable only: the queue is empty now
    QCOMPARE(aud_event_loop_process_sockets(nullptr, &stats), AUD_ERR_INVALIDPARAMETER);
}

void TestDanteEventLoop::names()
{
    QCOMPARE(QByteArray(aud_socket_event_type_to_string(0)), QByteArray("READ"));
    QCOMPARE(QByteArray(aud_socket_event_type_to_string(1)), QByteArray("WRITE"));
    QCOMPARE(QByteArray(aud_socket_event_type_to_string(2)), QByteArray("EXCEPTION"));
    // Values outside the range yield a printable placeholder and not a null pointer, so the result
    // can go straight into a log line.
    QCOMPARE(QByteArray(aud_socket_event_type_to_string(3)), QByteArray("???"));
    QCOMPARE(QByteArray(aud_event_loop_update_to_string(DONT_CARE)), QByteArray("DONT_CARE"));
    QCOMPARE(QByteArray(aud_event_loop_update_to_string(MUST_EXIST)), QByteArray("MUST_EXIST"));
    QCOMPARE(QByteArray(aud_event_loop_update_to_string(MUST_NOT_EXIST)), QByteArray("MUST_NOT_EXIST"));
    QCOMPARE(QByteArray(aud_event_loop_update_to_string(-1)), QByteArray("???"));
}

// No application object is created, so Qt's own event loop takes no part and the passes happen
// only where the tests ask for them.
QTEST_APPLESS_MAIN(TestDanteEventLoop)
#include "tst_dante_event_loop.moc"
