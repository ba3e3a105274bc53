// A program with an event loop whose thread, told so on standard input, does what a
// window's thread must never do (blocks about 200 ms in one way or another, or spins),
// or what it may (nothing; short work on a timer), and says "done <command>" after.
// It prints "ready" once its loop turns. With --fuse it first mounts, in a mount
// namespace of its own, a file system of its own whose fsync takes 200 ms (needs root).
//
// Commands: idle, work, sleep, futex, pipe, flock, fsync, poll, waitpid, spin.

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <linux/fuse.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every blocking command holds the loop's thread for about this long; the file system's fsync
// answer is delayed by the same amount.
constexpr int kBlockMs = 200;
constexpr int kSpinCpuMs = 600; // past the limit of every build type (300 ms with sanitizers)

// Stays empty without --fuse, which is how main knows at exit whether there is a mount to take
// down.
std::string g_mount;
std::string g_lockFile;

// Standard output is fully buffered when it is a pipe, so without the flush a line would sit in
// the buffer while the driver waits for it.
void Say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The end is set in CPU time, not wall time: while other processes hold the core the clock stands
// still, so the thread burns the same amount on a busy machine. The atomic counter gives the loop
// a body.
void SpinCpu(double ms)
{
    const double until = ThreadCpuMs() + ms;
    std::atomic<unsigned> spin{0};
    while (ThreadCpuMs() < until)
        spin.fetch_add(1, std::memory_order_relaxed);
}

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- A file system whose fsync takes kBlockMs: one regular file, "f" ----

void Reply(int dev, uint64_t unique, int error, const void *body = nullptr, size_t size = 0)
{
    // Header and body go out in a single write, because the FUSE device takes one whole reply per
    // write and checks it against header.len. error is 0 or a negative errno; with an error only
    // the header is sent. A body must fit in what the header leaves of the buffer.
    char buffer[512];
    fuse_out_header header{};
    header.len = static_cast<uint32_t>(sizeof header + (error ? 0 : size));
    header.error = error;
    header.unique = unique;
    std::memcpy(buffer, &header, sizeof header);
    if (!error && size)
        std::memcpy(buffer + sizeof header, body, size);
    (void)!::write(dev, buffer, header.len);
}

fuse_attr Attributes(uint64_t node)
{
    fuse_attr a{};
    a.ino = node;
    a.mode = node == FUSE_ROOT_ID ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    a.nlink = node == FUSE_ROOT_ID ? 2 : 1;
    a.blksize = 4096;
    return a;
}

void Serve(int dev)
{
    // The kernel refuses a read whose buffer is too small for a request, so this one is generous
    // at 256 KiB.
    std::vector<char> buffer(1 << 18);
    for (;;) {
        const ssize_t got = ::read(dev, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < static_cast<ssize_t>(sizeof(fuse_in_header)))
            return; // unmounted
        fuse_in_header in{};
        std::memcpy(&in, buffer.data(), sizeof in);
        const char *arg = buffer.data() + sizeof in;
        switch (in.opcode) {
        case FUSE_INIT: {
            fuse_init_in init{};
            // Copies no more than arrived: a kernel that sends a shorter init request leaves the
            // remaining fields zero.
            std::memcpy(&init, arg, sizeof init < size_t(got) - sizeof in ? sizeof init : size_t(got) - sizeof in);
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = FUSE_KERNEL_MINOR_VERSION;
            out.max_readahead = init.max_readahead;
            out.max_write = 4096;
            Reply(dev, in.unique, 0, &out, sizeof out);
            break;
        }
        case FUSE_LOOKUP: {
            if (std::strcmp(arg, "f") != 0) {
                Reply(dev, in.unique, -ENOENT);
                break;
            }
            // The validity times stay zero, so the kernel does not cache the name or its
            // attributes and asks again.
            fuse_entry_out out{};
            out.nodeid = 2;
            out.attr = Attributes(2);
            Reply(dev, in.unique, 0, &out, sizeof out);
            break;
        }
        case FUSE_GETATTR: {
            fuse_attr_out out{};
            out.attr = Attributes(in.nodeid);
            Reply(dev, in.unique, 0, &out, sizeof out);
            break;
        }
        case FUSE_OPEN:
        case FUSE_OPENDIR: {
            fuse_open_out out{};
            Reply(dev, in.unique, 0, &out, sizeof out);
            break;
        }
        // The caller's fsync waits in the kernel until the reply is written, so sleeping before it
        // is what makes the call slow. Requests that come meanwhile wait too, as one thread serves
        // them all.
        case FUSE_FSYNC:
            Sleep(kBlockMs);
            Reply(dev, in.unique, 0);
            break;
        case FUSE_FLUSH:
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR:
        case FUSE_ACCESS:
            Reply(dev, in.unique, 0);
            break;
        // The protocol expects no reply to a forget, and an interrupt may be ignored: the
        // interrupted request still gets its own answer.
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
            break;
        case FUSE_DESTROY:
            Reply(dev, in.unique, 0);
            return;
        default:
            Reply(dev, in.unique, -ENOSYS);
            break;
        }
    }
}

// Before any thread starts: a mount namespace is taken only by a process of one thread.
bool MountSlowFileSystem()
{
    // Making every mount private after the unshare keeps the new mount from propagating back to
    // the namespace the process came from.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    char folder[] = "/tmp/windowwatch-XXXXXX";
    if (!::mkdtemp(folder))
        return false;
    g_mount = folder;
    const int dev = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (dev < 0)
        return false;
    // rootmode is octal: 40000 is the directory type, matching what Attributes reports for the
    // root node.
    const std::string options = "fd=" + std::to_string(dev) + ",rootmode=40000,user_id=0,group_id=0";
    if (::mount("windowwatch", folder, "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return false;
    // Serving needs a thread of its own: the loop's thread will be blocked inside fsync, waiting
    // for an answer it could not give itself.
    std::thread(Serve, dev).detach();
    return true;
}

// ---- The commands ----

void Work(QCoreApplication *app)
{
    // Short turns (2 ms of CPU) every 30 ms for 1.5 s.
    auto *timer = new QTimer(app);
    // The count outlives this function, so it lives on the heap until the 50th turn (50 x 30 ms =
    // 1.5 s) frees it. The timer is stopped first, so no later turn touches it, and is deleted
    // later because this runs inside its own signal.
    auto *turns = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, turns] {
        SpinCpu(2);
        if (++*turns == 50) {
            timer->stop();
            timer->deleteLater();
            delete turns;
            Say("done work");
        }
    });
    timer->start(30);
}

// idle and work return at once and say "done" from a timer, leaving the loop free to turn. The
// others hold the thread here and say it at the end. False means an unknown command or a failed
// call, and then no "done" is printed.
bool Run(const std::string &command, QCoreApplication *app)
{
    if (command == "idle") {
        QTimer::singleShot(1500, [] { Say("done idle"); });
        return true;
    }
    if (command == "work") {
        Work(app);
        return true;
    }
    if (command == "sleep") {
        Sleep(kBlockMs);
    } else if (command == "futex") {
        std::mutex mutex;
        std::atomic<bool> held{false};
        std::thread holder([&] {
            std::lock_guard<std::mutex> lock(mutex);
            held = true;
            Sleep(kBlockMs);
        });
        // Without this wait the loop's thread could take the mutex first and never block.
        while (!held)
            std::this_thread::yield();
        { std::lock_guard<std::mutex> lock(mutex); }
        holder.join();
    } else if (command == "pipe") {
        int ends[2];
        if (::pipe(ends) != 0)
            return false;
        std::thread writer([&] {
            Sleep(kBlockMs);
            (void)!::write(ends[1], "x", 1);
        });
        char c;
        (void)!::read(ends[0], &c, 1);
        writer.join();
        ::close(ends[0]);
        ::close(ends[1]);
    } else if (command == "flock") {
        // A flock belongs to the open file, so two separate opens are needed for the locks to
        // conflict. This one comes first because it creates the file the holder opens.
        const int mine = ::open(g_lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        std::atomic<bool> held{false};
        std::thread holder([&] {
            const int theirs = ::open(g_lockFile.c_str(), O_RDWR | O_CLOEXEC);
            ::flock(theirs, LOCK_EX);
            held = true;
            Sleep(kBlockMs);
            ::close(theirs);
        });
        while (!held)
            std::this_thread::yield();
        ::flock(mine, LOCK_EX);
        holder.join();
        ::close(mine);
    } else if (command == "fsync") {
        const int fd = ::open((g_mount + "/f").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            return false;
        ::close(fd);
    } else if (command == "poll") {
        int ends[2];
        if (::pipe(ends) != 0)
            return false;
        // Nothing is ever written to this pipe, so the poll runs to its full time-out.
        pollfd one{ends[0], POLLIN, 0};
        (void)::poll(&one, 1, kBlockMs);
        ::close(ends[0]);
        ::close(ends[1]);
    } else if (command == "waitpid") {
        const pid_t child = ::fork();
        if (child == 0) {
            ::usleep(kBlockMs * 1000);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    } else if (command == "spin") {
        SpinCpu(kSpinCpuMs);
    } else {
        return false;
    }
    Say(("done " + command).c_str());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The mount comes before QCoreApplication, which may start threads.
    const bool fuse = argc > 1 && std::strcmp(argv[1], "--fuse") == 0;
    if (fuse && !MountSlowFileSystem()) {
        std::fprintf(stderr, "no file system of its own: %s\n", std::strerror(errno));
        return 3;
    }
    QCoreApplication app(argc, argv);
    g_lockFile = "/tmp/windowwatch-lock-" + std::to_string(::getpid());
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // End of input, or a read error, ends the loop: closing the write end is how a driver
        // stops the program.
        if (got <= 0) {
            app.quit();
            return;
        }
        // A read may end in mid-line, so the remainder is kept: "id" and then "le\nwork\n" runs
        // idle, then work.
        pending.append(chunk, static_cast<size_t>(got));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!Run(command, &app))
                std::fprintf(stderr, "failed: %s (%s)\n", command.c_str(), std::strerror(errno));
        }
    });
    QTimer::singleShot(0, [] { Say("ready"); });
    const int result = app.exec();
    ::unlink(g_lockFile.c_str());
    // A lazy unmount detaches the folder even if something still uses it, so that it can be
    // removed.
    if (!g_mount.empty()) {
        ::umount2(g_mount.c_str(), MNT_DETACH);
        ::rmdir(g_mount.c_str());
    }
    return result;
}
