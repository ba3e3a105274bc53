#pragma once
// What one thread asks of the kernel on a path, a folder or a socket while a test
// drives it: strace attached to that thread alone (the window's thread of the test
// process, or of the program under test), the calls named by a path (open, stat,
// access, rename, ...), a folder's listing, a file's flush to disk and a socket's
// making. Such a call can block on a slow or hung mount however short it usually is:
// a thread that must never wait makes none.
//
// Attaching needs ptrace of the thread (root here); without strace, or without the
// right, the test skips through RootTests.h.

#include "RootTests.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QElapsedTimer>

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

class CThreadSyscalls
{
public:
    // The calling thread's own id.
    static qint64 CurrentThread() { return static_cast<qint64>(::syscall(SYS_gettid)); }

    // Starts tracing thread `tid`; false with `whyNot` when it cannot be traced here.
    bool Start(qint64 tid, QString *whyNot)
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty() || !m_dir.isValid()) {
            *whyNot = QStringLiteral("strace is needed to trace a thread's calls");
            return false;
        }
        // A thread of this process may be traced by the child below.
        ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        m_output = m_dir.filePath(QStringLiteral("calls"));
        m_process.setProgram(strace);
        m_process.setArguments({QStringLiteral("-p"), QString::number(tid), QStringLiteral("-e"),
                                QStringLiteral("trace=%file,getdents64,fsync,fdatasync,socket,connect,bind"),
                                QStringLiteral("-o"), m_output});
        m_process.start();
        QElapsedTimer timer;
        timer.start();
        // strace says so on its error output once it is attached; the calls after that
        // are all seen.
        while (!m_error.contains("attached") && m_process.state() != QProcess::NotRunning && timer.elapsed() < 30000) {
            m_process.waitForReadyRead(100);
            m_error += m_process.readAllStandardError();
        }
        if (!m_error.contains("attached")) {
            *whyNot = QStringLiteral("strace could not attach: ") + QString::fromLocal8Bit(m_error);
            m_process.kill();
            m_process.waitForFinished(5000);
            return false;
        }
        return true;
    }

    // Ends the trace (the thread goes on untraced): the calls seen, one a line.
    QStringList Stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(30000);
        }
        QFile file(m_output);
        QStringList calls;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                // strace's own notes ("+++", "---") are no call of the thread's; nor is
                // the C library's look at the system's time zone file, which every local
                // time of the window's clock makes, no path of the program's.
                if (!line.trimmed().isEmpty() && !line.startsWith("+++") && !line.startsWith("---")
                    && !line.contains("\"/etc/localtime\""))
                    calls.append(QString::fromLocal8Bit(line));
            }
        }
        return calls;
    }

private:
    QTemporaryDir m_dir;
    QString m_output;
    QProcess m_process;
    QByteArray m_error;
};

// Starts `trace` on `tid`, or skips the test (through RootTests.h) when it cannot.
#define THREAD_SYSCALLS_START(trace, tid)                                                                              \
    do {                                                                                                               \
        QString whyNot_;                                                                                               \
        if (!(trace).Start((tid), &whyNot_))                                                                           \
            MESHLOOK_SKIP_NEEDS_ROOT(whyNot_);                                                                         \
    } while (false)
