#pragma once
// What a window's thread does, seen from outside through /proc, whatever code makes it
// do so: a lock, a condition, a join, a blocking file, pipe or socket call, a sleep, a
// child's end, a spin or a long redraw all show as the thread's state, its system call
// and its own CPU time, names or no names.
//
// A thread of the watcher samples the watched thread every few milliseconds and reports
// - a block: the thread asleep in anything but its event loop's idle wait for longer
//   than blockedMs in one go (one call, or the same call again and again);
// - a long turn: more than dispatchCpuMs of the thread's own CPU time without going
//   back to the idle wait;
// - a busy span: the thread's own CPU time above busySpanCpuMs in busySpanMs.
// A loaded machine alone trips none of these: CPU time is the thread's own, a thread
// ready to run but waiting for a core is not asleep, and a span the sampler missed
// (itself kept off a core) is never counted as a block unless the thread provably did
// not wake in it.
//
// The idle wait is the event loop's poll: poll or ppoll over a set of descriptors that
// holds the loop's wake-up eventfd (read from the process's memory). A poll of the
// thread's own with a short time-out, over a pipe or a socket, is a block like any other.
// Writes to standard output and error are not blocks: there the reader is the harness.
//
// Linux only; reading another process's system call and memory needs the rights of a
// debugger (root, or the same user with ptrace allowed).
//
// MESHLOOK_WINDOW_WATCH_STACK=1 adds the thread's stack, taken by gdb as a block or a
// turn passes its limit, to the report (slow: for finding what a report is about).

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

class CWindowThreadWatch
{
public:
    struct StLimits {
        qint64 blockedMs = 50;
        // The work of one dispatched event. A sanitizer build runs the same code some
        // three times slower: its limit stands for the same work as 100 ms of the
        // program users run (a whole repaint of the main window takes about 100 ms
        // there), so a paint does not trip it where a burst of redraws still does.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        qint64 dispatchCpuMs = 300;
#else
        qint64 dispatchCpuMs = 100;
#endif
        qint64 busySpanMs = 3000;
        qint64 busySpanCpuMs = 2000;
        int sampleMs = 5;
        // A block or a turn still going after this long is reported at once.
        qint64 stillMs = 2000;
        // The same call made again and again with nothing else seen between counts as one
        // block (a wait made of short sleeps); off for a thread that sleeps in short
        // steps by design (a test's own, in QTest::qWait).
        bool sameCallsAreOne = true;
    };

    CWindowThreadWatch() = default;
    explicit CWindowThreadWatch(const StLimits &limits) : m_limits(limits) {}
    CWindowThreadWatch(const CWindowThreadWatch &) = delete;
    CWindowThreadWatch &operator=(const CWindowThreadWatch &) = delete;
    ~CWindowThreadWatch() { Stop(); }

    // Watches thread tid of process pid (tid 0: its main thread) from now on; false, with
    // the reason, when its /proc files cannot be read.
    bool Start(qint64 pid, qint64 tid = 0, QString *whyNot = nullptr)
    {
        Stop();
        if (tid == 0)
            tid = pid;
        const QByteArray task = QByteArray("/proc/") + QByteArray::number(pid) + "/task/" + QByteArray::number(tid) + '/';
        m_pid = pid;
        m_stat = ::open(task + "stat", O_RDONLY | O_CLOEXEC);
        m_schedstat = ::open(task + "schedstat", O_RDONLY | O_CLOEXEC);
        m_status = ::open(task + "status", O_RDONLY | O_CLOEXEC);
        m_syscall = ::open(task + "syscall", O_RDONLY | O_CLOEXEC);
        m_wchan = ::open(task + "wchan", O_RDONLY | O_CLOEXEC);
        m_mem = ::open(QByteArray("/proc/") + QByteArray::number(pid) + "/mem", O_RDONLY | O_CLOEXEC);
        StSample first;
        if (m_stat < 0 || m_status < 0 || m_syscall < 0 || m_mem < 0 || !Take(&first)) {
            if (whyNot)
                *whyNot = QStringLiteral("thread %1 of process %2 cannot be watched: %3")
                              .arg(tid)
                              .arg(pid)
                              .arg(QString::fromLocal8Bit(std::strerror(errno)));
            CloseFiles();
            return false;
        }
        m_stop = false;
        m_judge = StJudge{};
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    // Judges what runs now, as it stands, and stops.
    void Stop()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        CloseFiles();
    }

    bool Watching() const { return m_thread.joinable(); }

    // Judges nothing from now until Resume: what the thread does meanwhile is not the
    // watched program's own (a test's instrument runs on it). A block or a turn under
    // way is dropped; after Resume each starts afresh.
    void Pause() { m_paused = true; }
    void Resume() { m_paused = false; }

    // The reports not taken yet.
    QStringList TakeReports()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const QStringList taken = m_reports.mid(m_taken);
        m_taken = m_reports.size();
        return taken;
    }
    // Every report so far.
    QStringList Reports() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }

private:
    enum EKind { Running, Idle, Blocked };

    struct StSample {
        qint64 atMs = 0;
        char state = '?';
        bool inCall = false; // false: on a core or ready for one ("running")
        long call = -1;      // the system call; -1: asleep outside one (a page fault)
        quint64 args[6] = {};
        quint64 runNs = 0;   // the thread's own CPU time
        quint64 voluntary = 0;
    };

    struct StJudge {
        bool any = false;
        StSample last;
        // The block under way.
        bool blocked = false;
        StSample blockFirst;
        QByteArray blockWhere;
        bool blockTold = false;
        QString blockStack;
        bool blockStackTaken = false;
        // The turn of the event loop under way (from its last idle wait).
        bool turn = false;
        quint64 turnBaseNs = 0;
        qint64 turnFirstMs = 0;
        bool turnTold = false;
        QString turnStack;
        bool turnStackTaken = false;
        bool idleSeen = false;
        quint64 idleRunNs = 0;
        // (time, CPU) over the last busy span.
        std::deque<std::pair<qint64, quint64>> span;
    };

    static qint64 NowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    static QByteArray ReadAt(int fd)
    {
        if (fd < 0)
            return {};
        char buffer[4096];
        const ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
        return got > 0 ? QByteArray(buffer, static_cast<int>(got)) : QByteArray();
    }

    static const char *CallName(long call)
    {
        struct StName {
            long number;
            const char *name;
        };
        static const StName names[] = {
            {SYS_read, "read"},           {SYS_write, "write"},       {SYS_readv, "readv"},
            {SYS_writev, "writev"},       {SYS_pread64, "pread64"},   {SYS_pwrite64, "pwrite64"},
            {SYS_ppoll, "ppoll"},         {SYS_pselect6, "pselect6"}, {SYS_futex, "futex"},
            {SYS_nanosleep, "nanosleep"}, {SYS_clock_nanosleep, "clock_nanosleep"},
            {SYS_wait4, "wait4"},         {SYS_waitid, "waitid"},     {SYS_flock, "flock"},
            {SYS_fcntl, "fcntl"},         {SYS_fsync, "fsync"},       {SYS_fdatasync, "fdatasync"},
            {SYS_sync, "sync"},           {SYS_syncfs, "syncfs"},     {SYS_openat, "openat"},
            {SYS_connect, "connect"},     {SYS_accept4, "accept4"},   {SYS_recvfrom, "recvfrom"},
            {SYS_sendto, "sendto"},       {SYS_recvmsg, "recvmsg"},   {SYS_sendmsg, "sendmsg"},
            {SYS_epoll_pwait, "epoll_pwait"}, {SYS_ioctl, "ioctl"},   {SYS_close, "close"},
            {SYS_restart_syscall, "restart_syscall"},
#ifdef SYS_poll
            {SYS_poll, "poll"},           {SYS_select, "select"},     {SYS_epoll_wait, "epoll_wait"},
            {SYS_open, "open"},           {SYS_pause, "pause"},
#endif
        };
        for (const StName &n : names) {
            if (n.number == call)
                return n.name;
        }
        return nullptr;
    }

    static QString CallText(long call)
    {
        if (call < 0)
            return QStringLiteral("no system call");
        const char *name = CallName(call);
        return name ? QString::fromLatin1(name) : QStringLiteral("system call %1").arg(call);
    }

    bool Take(StSample *s)
    {
        s->atMs = NowMs();
        const QByteArray stat = ReadAt(m_stat);
        const int close = stat.lastIndexOf(')');
        if (close < 0)
            return false;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 13)
            return false;
        s->state = fields.at(0).isEmpty() ? '?' : fields.at(0).at(0);
        if (s->state == 'Z' || s->state == 'X')
            return false;
        const QByteArray sched = ReadAt(m_schedstat);
        if (!sched.isEmpty())
            s->runNs = sched.split(' ').value(0).toULongLong();
        else
            s->runNs = (fields.at(11).toULongLong() + fields.at(12).toULongLong()) * (1000000000ull / sysconf(_SC_CLK_TCK));
        const QByteArray status = ReadAt(m_status);
        const int at = status.indexOf("voluntary_ctxt_switches:");
        if (at >= 0)
            s->voluntary = status.mid(at + 24, status.indexOf('\n', at) - at - 24).trimmed().toULongLong();
        const QByteArray call = ReadAt(m_syscall).trimmed();
        if (call.isEmpty())
            return false;
        s->inCall = !call.startsWith("running");
        if (s->inCall) {
            const QList<QByteArray> words = call.split(' ');
            s->call = words.at(0).toLong();
            for (int i = 0; i < 6 && i + 1 < words.size(); ++i)
                s->args[i] = words.at(i + 1).toULongLong(nullptr, 16);
        }
        return true;
    }

    // The event loop's idle wait: poll or ppoll over a set that holds an eventfd, or that
    // same poll resumed after a stop as restart_syscall (the kernel leaves the poll's
    // arguments in place: only the call's number changes). What is resumed is judged by
    // the set its arguments point at, never by what was seen before: a stop is seen only
    // by chance, and so is the poll it cut.
    bool IsIdleWait(const StSample &s)
    {
        bool pollCall = s.call == SYS_ppoll;
#ifdef SYS_poll
        pollCall = pollCall || s.call == SYS_poll;
#endif
        const bool resumed = s.call == SYS_restart_syscall;
        const quint64 count = s.args[1];
        if (!(pollCall || resumed) || count == 0 || count > 1024)
            return false;
        std::vector<pollfd> fds(count);
        const ssize_t bytes = static_cast<ssize_t>(count * sizeof(pollfd));
        if (::pread(m_mem, fds.data(), static_cast<size_t>(bytes), static_cast<off_t>(s.args[0])) != bytes)
            return false;
        // A resumed sleep of another kind (a futex, a nanosleep) has arguments that are no
        // poll set: every entry of a real one asks only for poll's events.
        const short known = POLLIN | POLLPRI | POLLOUT | POLLERR | POLLHUP | POLLNVAL | POLLRDNORM | POLLRDBAND
            | POLLWRNORM | POLLWRBAND | POLLMSG | POLLRDHUP;
        if (resumed) {
            for (const pollfd &p : fds) {
                if (p.fd < -1 || (p.events & ~known) || (p.revents & ~known))
                    return false;
            }
        }
        auto wakes = [](const pollfd &p) { return (p.events & POLLIN) != 0; };
        for (const pollfd &p : fds) {
            if (p.fd >= 0 && p.fd == m_wakeFd && wakes(p))
                return true;
        }
        for (const pollfd &p : fds) {
            if (p.fd < 0 || !wakes(p))
                continue;
            const QByteArray link = QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(m_pid).arg(p.fd)).toLatin1();
            if (link.endsWith("[eventfd]")) {
                m_wakeFd = p.fd;
                return true;
            }
        }
        return false;
    }

    EKind Kind(const StSample &s)
    {
        if (!s.inCall)
            return Running;
        if (s.call >= 0 && IsIdleWait(s))
            return Idle;
        // The harness reads standard output and error: a write there waits for it.
        if ((s.call == SYS_write || s.call == SYS_writev) && (s.args[0] == 1 || s.args[0] == 2))
            return Running;
        if (s.call < 0 && s.state != 'D' && s.state != 'S')
            return Running;
        return Blocked;
    }

    void Report(const QString &text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports << text;
    }

    QString BlockText(qint64 ms, bool still) const
    {
        const StSample &f = m_judge.blockFirst;
        return QStringLiteral("the window's thread was asleep %1 ms%2 in %3 (state %4, kernel wait %5), outside its "
                              "event loop's idle wait")
                   .arg(ms)
                   .arg(still ? QStringLiteral(" and still is") : QString())
                   .arg(CallText(f.call))
                   .arg(QLatin1Char(f.state))
                   .arg(QString::fromLatin1(m_judge.blockWhere.isEmpty() ? QByteArray("?") : m_judge.blockWhere))
            + m_judge.blockStack;
    }

    QString TurnText(quint64 cpuNs, qint64 wallMs, bool still) const
    {
        return QStringLiteral("the window's thread ran %1 ms of its own CPU time%2 without going back to its event "
                              "loop's idle wait (%3 ms)")
                   .arg(cpuNs / 1000000)
                   .arg(still ? QStringLiteral(" and still runs") : QString())
                   .arg(wallMs)
            + m_judge.turnStack;
    }

    // The watched process's main thread's stack, where asked for.
    QString Stack() const
    {
        if (qEnvironmentVariable("MESHLOOK_WINDOW_WATCH_STACK") != QLatin1String("1"))
            return {};
        QProcess gdb;
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(m_pid), QStringLiteral("-batch"),
                                          QStringLiteral("-nx"), QStringLiteral("-ex"), QStringLiteral("thread apply 1 bt 40")});
        if (!gdb.waitForFinished(60000))
            gdb.kill();
        QString stack;
        for (const QString &line : QString::fromLocal8Bit(gdb.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('#')))
                stack += QStringLiteral("\n    ") + line;
        }
        return stack;
    }

    void EndBlock()
    {
        StJudge &j = m_judge;
        if (j.blocked && !j.blockTold && j.last.atMs - j.blockFirst.atMs > m_limits.blockedMs)
            Report(BlockText(j.last.atMs - j.blockFirst.atMs, false));
        j.blocked = false;
    }

    void EndTurn()
    {
        StJudge &j = m_judge;
        if (j.turn && !j.turnTold && j.last.runNs - j.turnBaseNs > quint64(m_limits.dispatchCpuMs) * 1000000)
            Report(TurnText(j.last.runNs - j.turnBaseNs, j.last.atMs - j.turnFirstMs, false));
        j.turn = false;
    }

    void Judge(const StSample &s)
    {
        StJudge &j = m_judge;
        if (m_paused) {
            j = StJudge{};
            return;
        }
        const EKind kind = Kind(s);
        // A span the sampler missed, in which the thread slept: it may have been idle.
        const bool unseen = j.any && s.atMs - j.last.atMs > 5 * m_limits.sampleMs && s.voluntary != j.last.voluntary;

        if (kind == Blocked) {
            const StSample &f = j.blockFirst;
            const bool same = j.blocked && s.call == f.call && std::equal(s.args, s.args + 6, f.args)
                && (s.voluntary == j.last.voluntary || (m_limits.sameCallsAreOne && !unseen));
            if (!same) {
                EndBlock();
                j.blocked = true;
                j.blockFirst = s;
                j.blockWhere = ReadAt(m_wchan).trimmed();
                j.blockTold = false;
                j.blockStack.clear();
                j.blockStackTaken = false;
            }
        } else {
            EndBlock();
        }

        if (kind == Idle) {
            EndTurn();
            j.idleSeen = true;
            j.idleRunNs = s.runNs;
        } else if (!j.turn || unseen) {
            EndTurn();
            j.turn = true;
            j.turnBaseNs = j.idleSeen && !unseen ? j.idleRunNs : s.runNs;
            j.turnFirstMs = s.atMs;
            j.turnTold = false;
            j.turnStack.clear();
            j.turnStackTaken = false;
            j.idleSeen = false;
        }
        j.last = s;
        j.any = true;

        if (j.blocked && !j.blockStackTaken && s.atMs - j.blockFirst.atMs > m_limits.blockedMs) {
            j.blockStack = Stack();
            j.blockStackTaken = true;
        }
        if (j.turn && !j.turnStackTaken && s.runNs - j.turnBaseNs > quint64(m_limits.dispatchCpuMs) * 1000000) {
            j.turnStack = Stack();
            j.turnStackTaken = true;
        }

        if (j.blocked && !j.blockTold && s.atMs - j.blockFirst.atMs > m_limits.stillMs) {
            Report(BlockText(s.atMs - j.blockFirst.atMs, true));
            j.blockTold = true;
        }
        if (j.turn && !j.turnTold && s.runNs - j.turnBaseNs > quint64(m_limits.stillMs) * 1000000) {
            Report(TurnText(s.runNs - j.turnBaseNs, s.atMs - j.turnFirstMs, true));
            j.turnTold = true;
        }

        j.span.emplace_back(s.atMs, s.runNs);
        while (j.span.size() > 1 && s.atMs - j.span.front().first > m_limits.busySpanMs)
            j.span.pop_front();
        if (s.atMs - j.span.front().first >= m_limits.busySpanMs * 9 / 10
            && s.runNs - j.span.front().second > quint64(m_limits.busySpanCpuMs) * 1000000) {
            Report(QStringLiteral("the window's thread was busy %1 ms of its own CPU time in %2 ms")
                       .arg((s.runNs - j.span.front().second) / 1000000)
                       .arg(s.atMs - j.span.front().first));
            j.span.clear();
            j.span.emplace_back(s.atMs, s.runNs);
        }
    }

    void Run()
    {
        // Kept on time on a machine whose every core is busy, where allowed.
        sched_param param{};
        param.sched_priority = 1;
        (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            lock.unlock();
            StSample s;
            if (!Take(&s)) {
                lock.lock();
                break; // the thread has ended
            }
            Judge(s);
            lock.lock();
            m_wake.wait_for(lock, std::chrono::milliseconds(m_limits.sampleMs), [this] { return m_stop; });
        }
        lock.unlock();
        EndBlock();
        EndTurn();
    }

    void CloseFiles()
    {
        for (int *fd : {&m_stat, &m_schedstat, &m_status, &m_syscall, &m_wchan, &m_mem}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
        m_wakeFd = -1;
    }

    StLimits m_limits;
    qint64 m_pid = 0;
    int m_stat = -1;
    int m_schedstat = -1;
    int m_status = -1;
    int m_syscall = -1;
    int m_wchan = -1;
    int m_mem = -1;
    int m_wakeFd = -1;
    StJudge m_judge;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_paused{false};
    QStringList m_reports;
    int m_taken = 0;
};
