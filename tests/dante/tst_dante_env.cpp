// The shared, reference-counted environment and private environments.

#include "dante/platform_shared/aud_env.h"

#include <QtTest>

#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

// Follows the shared environment the_env through setup, use and last release, then private
// environments, the host name and a release without a setup. The tests share that one object and
// its reference count, so each has to give back the references it took, or the next would start
// with an environment already up. Ownership flags record whether the environment made its log and
// loop itself. That decides what the last release deletes, and the tests show it by using or
// deleting their own objects afterwards.
class TestDanteEnv : public QObject
{
    Q_OBJECT

private slots:
    void sharedEnvironmentLifecycle();
    void setupWithLoop();
    void internalSetup();
    void replacingTheLog();
    void replacingTheLoop();
    void privateEnvironments();
    void hostName();
    void releasingWhatWasNeverSetUpStops();
};

void TestDanteEnv::sharedEnvironmentLifecycle()
{
    // Holds while the shared environment has no references, so a reference left over from
    // elsewhere would show here first.
    QVERIFY(!aud_env_get());
    QCOMPARE(aud_env_setup(nullptr), AUD_ERR_INVALIDPARAMETER);
    QVERIFY(!aud_env_get()); // no reference taken

    aud_env *first = nullptr;
    aud_env *second = nullptr;
    QCOMPARE(aud_env_setup(&first), AUD_SUCCESS);
    QCOMPARE(first, &the_env);
    QVERIFY(first->log);
    QVERIFY(!first->events); // this system drives its clients itself
    aud_log_t *log = first->log;
    QCOMPARE(aud_env_setup(&second), AUD_SUCCESS);
    // A second setup hands out the same object and raises the count to 2. It also keeps the
    // existing log, which the first caller may be holding.
    QCOMPARE(second, first);
    QCOMPARE(the_env.refcount, 2u);
    QCOMPARE(second->log, log);
    // The environment's log stays silent.
    QCOMPARE(log->max_threshold, 0u);

    // Takes the count from 2 to 1, so the environment and its log stay. The release of first
    // reaches 0 and clears the log and the flags.
    aud_env_release(second);
    QCOMPARE(aud_env_get(), &the_env);
    QCOMPARE(the_env.log, log);
    aud_env_release(first);
    QVERIFY(!aud_env_get());
    QVERIFY(!the_env.log);
    QCOMPARE(the_env.flags, 0u);

    // A fresh log after the last release.
    QCOMPARE(aud_env_setup(&first), AUD_SUCCESS);
    QVERIFY(first->log);
    aud_env_release(first);
    QVERIFY(!aud_env_get());
}

void TestDanteEnv::setupWithLoop()
{
    aud_env *env = nullptr;
    QCOMPARE(aud_env_setup_all(&env), AUD_SUCCESS);
    QVERIFY(env->events);
    QVERIFY(env->log);
    QVERIFY(env->flags & AUD_ENV_FLAG_OWNS_EVENTS);
    aud_env *again = nullptr;
    // This setup does not make a loop by itself, but the environment already has one from the
    // first call, so the new caller sees it too.
    QCOMPARE(aud_env_setup(&again), AUD_SUCCESS);
    QCOMPARE(again->events, env->events);
    aud_env_release(again);
    aud_env_release(env); // deletes log and loop (ASan sees any leak)
    QVERIFY(!the_env.events);
    QVERIFY(!aud_env_get());
}

void TestDanteEnv::internalSetup()
{
    aud_log_t *log = aud_log_new();
    aud_event_loop_t *loop = nullptr;
    aud_event_loop_new(&loop);
    aud_env *env = nullptr;
    QCOMPARE(aud_env_setup_internal(&env, log, loop), AUD_SUCCESS);
    QCOMPARE(env->log, log);
    QCOMPARE(env->events, loop);
    // With both objects supplied by the caller, no ownership flag is set, and the release below
    // leaves them to be deleted here.
    QCOMPARE(env->flags, 0u); // neither is owned
    aud_env_release(env);
    // Both survive the last release.
    aud_log_set_name(log, "still alive");
    aud_log_delete(log);
    QCOMPARE(aud_event_loop_delete(loop), AUD_SUCCESS);

    // Unlike aud_env_setup, this call accepts a null result pointer and still takes a reference,
    // which therefore has to be released through the_env. The null log makes the environment
    // create and own one.
    QCOMPARE(aud_env_setup_internal(nullptr, nullptr, nullptr), AUD_SUCCESS);
    QVERIFY(the_env.flags & AUD_ENV_FLAG_OWNS_LOG);
    aud_env_release(&the_env);
}

void TestDanteEnv::replacingTheLog()
{
    aud_env *env = nullptr;
    QCOMPARE(aud_env_setup(&env), AUD_SUCCESS);
    aud_log_t *mine = aud_log_new();
    // Both refused calls come before the valid one, while the caller still owns mine and the
    // environment still has the log it created.
    QCOMPARE(aud_env_set_log(env, nullptr), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_env_set_log(nullptr, mine), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_env_set_log(env, mine), AUD_SUCCESS); // the created log is deleted
    QCOMPARE(env->log, mine);
    // The flag has to go together with the old log. Left set, it would make the release delete the
    // caller's log, and the calls after it would use freed memory.
    QVERIFY(!(env->flags & AUD_ENV_FLAG_OWNS_LOG));
    aud_env_release(env);
    // The last release leaves the caller's log alone.
    aud_log_set_name(mine, "mine");
    QCOMPARE(QByteArray(aud_log_get_name(mine)), QByteArray("mine"));
    aud_log_delete(mine);
}

void TestDanteEnv::replacingTheLoop()
{
    aud_env *env = nullptr;
    QCOMPARE(aud_env_setup_all(&env), AUD_SUCCESS);
    aud_event_loop_t *mine = nullptr;
    aud_event_loop_new(&mine);
    // The loop the environment made is deleted, and the caller's is not owned.
    aud_env_set_events(env, mine);
    QCOMPARE(env->events, mine);
    QVERIFY(!(env->flags & AUD_ENV_FLAG_OWNS_EVENTS));
    aud_env_release(env);
    // Deleting the loop here works because the release left it alone.
    QCOMPARE(aud_event_loop_delete(mine), AUD_SUCCESS);
}

void TestDanteEnv::privateEnvironments()
{
    aud_log_t *log = aud_log_new();
    aud_event_loop_t *loop = nullptr;
    aud_event_loop_new(&loop);
    aud_env *local = nullptr;
    QCOMPARE(aud_env_setup_local(nullptr, log, loop), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_env_setup_local(&local, log, loop), AUD_SUCCESS);
    QVERIFY(local != &the_env);
    QCOMPARE(local->refcount, 1u);
    // Compared for equality, so an ownership flag set for the caller's log or loop would fail as
    // well.
    QCOMPARE(local->flags, uint32_t(AUD_ENV_FLAG_LOCAL));
    QVERIFY(!aud_env_get()); // the shared one is untouched
    aud_env_release(local);
    // A caller's log and loop outlive the private environment.
    aud_log_set_name(log, "alive");
    aud_log_delete(log);
    QCOMPARE(aud_event_loop_delete(loop), AUD_SUCCESS);

    // Null for both makes the environment create its own log and loop, and the two ownership flags
    // make its release delete them.
    QCOMPARE(aud_env_setup_local(&local, nullptr, nullptr), AUD_SUCCESS);
    QVERIFY(local->log);
    QVERIFY(local->events);
    QCOMPARE(local->flags, uint32_t(AUD_ENV_FLAG_LOCAL | AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_EVENTS));
    aud_env_release(local);

    // Null has two meanings here: the log is left out by choice of the call, while the missing
    // loop is still created.
    QCOMPARE(aud_env_setup_local_no_log(&local, nullptr), AUD_SUCCESS);
    QVERIFY(!local->log);
    QVERIFY(local->events);
    aud_env_release(local);
}

void TestDanteEnv::hostName()
{
    char system[256];
    QCOMPARE(gethostname(system, sizeof system), 0);
    char name[256];
    QCOMPARE(aud_env_get_hostname(nullptr, 8), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_env_get_hostname(name, 0), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(aud_env_get_hostname(name, sizeof name), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray(system));

    aud_env_set_hostname("studio-1");
    char small[4];
    // Four bytes hold "stu" and the terminator. The name is cut and the result says so, whereas
    // aud_os_get_name refuses a buffer that is too small.
    QCOMPARE(aud_env_get_hostname(small, sizeof small), AUD_ERR_TRUNCATED);
    QCOMPARE(QByteArray(small), QByteArray("stu"));
    // Nine bytes are an exact fit for eight characters and the terminator.
    QCOMPARE(aud_env_get_hostname(name, 9), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray("studio-1"));
    aud_env_set_hostname("");
    QCOMPARE(aud_env_get_hostname(name, sizeof name), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray(system));
    // Sets a name first so that the null pointer has something to clear. It also leaves the
    // system's name in force for whatever runs next.
    aud_env_set_hostname("studio-2");
    aud_env_set_hostname(nullptr);
    QCOMPARE(aud_env_get_hostname(name, sizeof name), AUD_SUCCESS);
    QCOMPARE(QByteArray(name), QByteArray(system));
}

void TestDanteEnv::releasingWhatWasNeverSetUpStops()
{
    // A programming error: the process stops with the condition named.
    int pipeFds[2];
    QCOMPARE(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        // The count is 0 in the child because the earlier tests released what they took. The check
        // must stop the process before _exit is reached, or the parent sees a normal exit.
        aud_env_release(&the_env);
        _exit(0);
    }
    close(pipeFds[1]);
    char text[512] = {};
    // Reads one byte less than the buffer holds, so the zero fill leaves a terminator for strstr.
    const ssize_t got = read(pipeFds[0], text, sizeof text - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    QVERIFY(WIFSIGNALED(status));
    QVERIFY(got > 0);
    QVERIFY2(strstr(text, "env->refcount > 0"), text);
}

QTEST_APPLESS_MAIN(TestDanteEnv)
#include "tst_dante_env.moc"
