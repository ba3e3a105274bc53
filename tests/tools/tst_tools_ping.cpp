// The ping tool: its rules as tables (own network, address check, result lines), the
// worker pool over a scripted runner (hand-out order, pending counts, stop, the end of
// a run), the dialog over a fake host, the system ping's runner against a stand-in
// "ping" on the PATH, and one real ping of 127.0.0.1 in a namespace of our own.

#include "tools/PingSendDialog.h"

#include "common/QvzTiming.h"
#include "common/QvzWindowWait.h"
#include "common/QvzWorkerThread.h"
#include "views/PingRunner.h"
#include "support/OnWorker.h"
#include "support/OwnTestHome.h"
#include "support/RootTests.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWaitCondition>

#include <sched.h>

namespace {

// Answers every ping from a table of address -> (outcome, output); an address not in
// it answers `fallback`. While held, every ping waits for a release or the stop flag.
class CScriptedPingRunner : public IQvzPingRunner
{
public:
    // The defaults describe a ping without a reply and without output, which is what an unscripted
    // address gets unless a test changes the fallback.
    struct Answer {
        EPingOutcome outcome = EPingOutcome::NoReply;
        QByteArray output;
        QByteArray errors;
    };

    // Runs through the same path as the call with output, so these pings are logged and held as
    // well; what they print is discarded.
    EPingOutcome Ping(const QByteArray &address, int waitMs, const std::atomic<bool> &stop) override
    {
        QByteArray output;
        QByteArray errors;
        return PingWithOutput(address, waitMs, stop, &output, &errors);
    }
    // The address is logged before the hold, which lets a test count the pings under way. The wait
    // time is ignored. The two output buffers are written only when an answer is given, so a
    // stopped ping leaves them as they were.
    EPingOutcome PingWithOutput(const QByteArray &address, int, const std::atomic<bool> &stop, QByteArray *output,
                                QByteArray *errors) override
    {
        QMutexLocker lock(&m_lock);
        m_asked.append({QThread::currentThread(), address});
        // wait() gives the mutex up while it sleeps, so several workers can be held here at once.
        // Setting the stop flag wakes nobody, which is why the wait lasts 5 ms at most before the
        // flag is read again.
        while (m_held && !stop.load())
            m_release.wait(&m_lock, 5);
        // Looked at after the hold and before the answer, so a ping that is released and stopped
        // at the same moment counts as stopped.
        if (stop.load())
            return EPingOutcome::Stopped;
        const Answer answer = m_answers.value(address, fallback);
        *output = answer.output;
        *errors = answer.errors;
        return answer.outcome;
    }

    // The flag changes under the lock and then every waiter is woken. With held true they find the
    // condition unchanged and go back to waiting.
    void Hold(bool held)
    {
        QMutexLocker lock(&m_lock);
        m_held = held;
        m_release.wakeAll();
    }
    void Set(const QByteArray &address, EPingOutcome outcome, const QByteArray &output = {},
             const QByteArray &errors = {})
    {
        QMutexLocker lock(&m_lock);
        m_answers.insert(address, {outcome, output, errors});
    }
    // Returns a copy taken under the lock, so a test can walk through it while workers go on
    // adding entries.
    QList<QPair<QThread *, QByteArray>> Asked()
    {
        QMutexLocker lock(&m_lock);
        return m_asked;
    }

    // Tests assign this directly, without the lock, so it has to be set before the first address
    // is handed out.
    Answer fallback;

private:
    QMutex m_lock;
    QWaitCondition m_release;
    bool m_held = false;
    QHash<QByteArray, Answer> m_answers;
    // One entry for each call, in the order in which the calls took the lock, with the thread that
    // made it. WorkerOf() turns that thread into a worker number.
    QList<QPair<QThread *, QByteArray>> m_asked;
};

// The default address and mask describe a /24 network, so a search started from an unchanged host
// covers 254 addresses. Tests that need another network change the fields before they build the
// dialog.
class CFakePingToolHost : public IQvzPingToolHost
{
public:
    QString PingToolInterfaceAddress() override { return address; }
    QString PingToolNetmask(const QString &) override { return netmask; }
    std::shared_ptr<IQvzPingRunner> PingToolRunner() override { return runner; }
    // Counts the calls instead of acting on them, so a test can tell a single report from a
    // repeated one.
    void PingToolClosed() override { ++closed; }

    QString address = QStringLiteral("192.168.1.23");
    QString netmask = QStringLiteral("255.255.255.0");
    // Kept under its concrete type so that tests can reach Set(), Hold() and Asked(), while the
    // dialog receives the same object through the interface.
    std::shared_ptr<CScriptedPingRunner> runner = std::make_shared<CScriptedPingRunner>();
    int closed = 0;
};

// The line after the header is empty. That separates this output from the unreachable one below,
// whose second line holds a reason that can be shown.
const QByteArray kLinuxNoReply = "PING 10.0.0.9 (10.0.0.9) 56(84) bytes of data.\n"
                                 "\n--- 10.0.0.9 ping statistics ---\n"
                                 "1 packets transmitted, 0 received, 100% packet loss, time 0ms\n\n";
const QByteArray kLinuxUnreachable = "PING 10.0.0.9 (10.0.0.9) 56(84) bytes of data.\n"
                                     "From 10.0.0.1 icmp_seq=1 Destination Host Unreachable\n"
                                     "\n--- 10.0.0.9 ping statistics ---\n"
                                     "1 packets transmitted, 0 received, +1 errors, 100% packet loss, time 0ms\n\n";
const QByteArray kLinuxReply = "PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n"
                               "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.020 ms\n"
                               "\n--- 127.0.0.1 ping statistics ---\n"
                               "1 packets transmitted, 1 received, 0% packet loss, time 0ms\n"
                               "rtt min/avg/max/mdev = 0.020/0.020/0.020/0.000 ms\n";

// The ending of a result line for an address that replied. In the dialog the padded address stands
// in front of it.
QString Reply()
{
    return QStringLiteral(": 応答がありました。");
}

void Type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->setText(text);
    // The range count follows a key release in a range field.
    QTest::keyRelease(field, Qt::Key_0);
}

// Returns -1 for a thread that is none of the pool's workers. As a map key this would show up as
// an extra or a missing entry.
int WorkerOf(CPingCollectorThread *collector, QThread *thread)
{
    for (int i = 0; i < CPingCollectorThread::kWorkers; ++i) {
        if (collector->Worker(i) == thread)
            return i;
    }
    return -1;
}

} // namespace

class TestToolsPing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test runs the slots in the order of declaration and pairs each test with the _data slot
    // of the same name, which fills its table first.
    void ownNetwork_data();
    void ownNetwork();
    void addressCheck_data();
    void addressCheck();
    void resultText_data();
    void resultText();

    void handOutOrderAcrossOctets();
    void pendingCountsAfterHandOut();
    void stopDropsQueuedAddresses();
    void idleWorkersRest();
    void doneAllFollowsEveryResult();
    void capHoldsTheHandOutBack();
    void dataAfterStartIsIgnored();

    void ownNetworkLabels_data();
    void ownNetworkLabels();
    void noIPv4DisablesTheTool();
    void rangeRunCountsAndReturnsToIdle();
    void singleAddressLines_data();
    void singleAddressLines();
    void invalidInputRunsNothing_data();
    void invalidInputRunsNothing();
    void stopButtonEndsTheRun();
    void closingEndsTheRunAndAsksForRefresh();
    void octetKeys();
    void screenshot();

    void processRunner_data();
    void processRunner();
    // Has to stay last: it moves the main thread into a network namespace of its own and never
    // moves it back, so a test after it would run without the machine's network.
    void realPingOfLoopback();
};

void TestToolsPing::initTestCase()
{
    OwnTestHome::Enter();
    // Set before any dialog or pool exists, so that the times scaled by QvzTiming run at a tenth
    // in all the tests below.
    QvzTiming::SetScalePercent(10);
    // Types of our own have to be registered with Qt's meta-type system before a queued signal can
    // carry them from one thread to another.
    QvzRegisterPingTypes();
}

// ---- Rules ----

void TestToolsPing::ownNetwork_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("netmask");
    QTest::addColumn<bool>("searchable");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("network");
    // 64 bits wide, because a very short prefix covers more addresses than a 32-bit int can count.
    QTest::addColumn<qint64>("count");

    // The count is two to the power of the host bits, less the network and the broadcast address:
    // 8 host bits give 256 - 2 = 254.
    QTest::newRow("/24") << "192.168.1.23" << "255.255.255.0" << true << "192.168.1.1" << "192.168.1.254"
                         << "192.168.1.0/24" << qint64(254);
    QTest::newRow("/23 over an octet border") << "10.0.0.5" << "255.255.254.0" << true << "10.0.0.1" << "10.0.1.254"
                                              << "10.0.0.0/23" << qint64(510);
    QTest::newRow("host part in the upper octets") << "172.16.200.77" << "255.255.0.0" << true << "172.16.0.1"
                                                   << "172.16.255.254" << "172.16.0.0/16" << qint64(65534);
    QTest::newRow("/30 keeps two hosts") << "10.1.1.6" << "255.255.255.252" << true << "10.1.1.5" << "10.1.1.6"
                                         << "10.1.1.4/30" << qint64(2);
    // Two addresses less two leave no host, so start and end stay empty and the count is 0. The
    // network text is still given, because the mask itself is valid.
    QTest::newRow("/31 has no host range") << "10.1.1.7" << "255.255.255.254" << false << "" << "" << "10.1.1.6/31"
                                           << qint64(0);
    QTest::newRow("/32 has no host range") << "10.1.1.7" << "255.255.255.255" << false << "" << "" << "10.1.1.7/32"
                                           << qint64(0);
    // Without a usable mask there is no network to name either, so the network text is empty too,
    // unlike in the /31 and /32 rows.
    QTest::newRow("no netmask") << "10.1.1.7" << "" << false << "" << "" << "" << qint64(0);
    QTest::newRow("a netmask that is no address") << "10.1.1.7" << "ffff:ff00::" << false << "" << "" << ""
                                                  << qint64(0);
}

void TestToolsPing::ownNetwork()
{
    QFETCH(QString, address);
    QFETCH(QString, netmask);
    const StPingOwnNetwork own = QvzPingOwnNetwork(address, netmask);
    // QTEST compares with the column of the given name in the current row, so the expected values
    // need no QFETCH.
    QTEST(own.searchable, "searchable");
    QTEST(own.start, "start");
    QTEST(own.end, "end");
    QTEST(own.network, "network");
    QTEST(own.count, "count");
}

void TestToolsPing::addressCheck_data()
{
    // The mode travels as an int and is cast back in the test, which spares the enum a declaration
    // as a table type.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("valid");

    const int single = int(EPingStatus::Single);
    const int range = int(EPingStatus::Range);
    QTest::newRow("single") << single << "192.168.1.1" << "" << true;
    // Zeros in front are accepted, so 010 must not be turned down for its third digit.
    QTest::newRow("leading zeros") << single << "192.168.001.010" << "" << true;
    QTest::newRow("empty fourth part") << single << "192.168.1." << "" << false;
    QTest::newRow("octet above 255") << single << "192.168.1.256" << "" << false;
    // Four octets in range are not enough: the limited broadcast address is refused as a single
    // target and, further down, as the end of a range.
    QTest::newRow("broadcast") << single << "255.255.255.255" << "" << false;
    QTest::newRow("five parts") << single << "1.2.3.4.5" << "" << false;
    QTest::newRow("letters") << single << "1.2.3.x" << "" << false;
    QTest::newRow("range") << range << "192.168.1.10" << "192.168.1.20" << true;
    // Start and end may be equal; the range then holds one address.
    QTest::newRow("range of one") << range << "192.168.1.10" << "192.168.1.10" << true;
    QTest::newRow("range downward") << range << "192.168.1.20" << "192.168.1.10" << false;
    // The ends are compared as whole addresses. 250 is greater than 5 in the last octet, but the
    // third octet goes from 0 to 1, so the range runs upward.
    QTest::newRow("range over an octet border") << range << "192.168.0.250" << "192.168.1.5" << true;
    // The opposite case: the last octet rises from 1 to 250 while the third falls from 2 to 1, so
    // the range runs downward and is refused.
    QTest::newRow("range down in a higher octet") << range << "192.168.2.1" << "192.168.1.250" << false;
    QTest::newRow("range to broadcast") << range << "255.255.255.250" << "255.255.255.255" << false;
    QTest::newRow("range with a bad end") << range << "10.0.0.1" << "10.0.0." << false;
}

void TestToolsPing::addressCheck()
{
    QFETCH(int, mode);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QTEST(QvzPingAddressCheck(EPingStatus(mode), first, second), "valid");
}

void TestToolsPing::resultText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("replied");
    // The marker is needed because a line that is not to be shown comes back as a null string, and
    // an empty table cell could not be told from it.
    QTest::addColumn<QString>("text"); // "<none>" for no line

    const int single = int(EPingStatus::Single);
    const int range = int(EPingStatus::Range);
    const int search = int(EPingStatus::NetworkSearch);
    const QString linuxReply = QString::fromLatin1(kLinuxReply);
    QTest::newRow("exit status 0 is a reply") << single << linuxReply << true << Reply();
    QTest::newRow("a reply in a range") << range << linuxReply << true << Reply();
    // The replied flag decides, not the wording: text that looks like the statistics of an
    // answered ping is shown as it is when the flag is false.
    QTest::newRow("round-trip alone is no reply") << single << "round-trip min/avg/max" << false
                                                  << ": round-trip min/avg/max";
    // A text of one line is passed through even in a range, whereas the unanswered outputs with
    // several lines below give no line there.
    QTest::newRow("failure text") << range << PingSendDialog::getString(ETranslationStringIndex::InternalError)
                                  << false << ": 内部エラーが発生しました。";
    QTest::newRow("empty output") << single << "" << false << ":";
    // In a range or a search an unanswered address gives no line at all, even when the output
    // names a reason, so the list holds the addresses that replied and internal failures.
    QTest::newRow("unanswered in a range") << range << QString::fromLatin1(kLinuxNoReply) << false << "<none>";
    QTest::newRow("unanswered in the own network") << search << QString::fromLatin1(kLinuxUnreachable) << false
                                                   << "<none>";
    // For a single address the second line of the output is shown, here the one with the reason.
    QTest::newRow("single, unreachable line")
        << single << QString::fromLatin1(kLinuxUnreachable) << false
        << ": From 10.0.0.1 icmp_seq=1 Destination Host Unreachable";
    // The second line of this output is empty, so the general text for an unreachable host takes
    // its place.
    QTest::newRow("single, silent") << single << QString::fromLatin1(kLinuxNoReply) << false
                                    << ": 宛先ホストに到達できません。";
    // The final line feed makes a second, empty line, so this counts as the silent case and not as
    // output of one line.
    QTest::newRow("single, two lines") << single << "PING x\n" << false << ": 宛先ホストに到達できません。";
}

void TestToolsPing::resultText()
{
    QFETCH(int, status);
    QFETCH(QString, result);
    QFETCH(bool, replied);
    QFETCH(QString, text);
    const QString line = QvzPingResultText(EPingStatus(status), result, replied);
    if (text == QLatin1String("<none>"))
        QVERIFY(line.isNull());
    else
        QCOMPARE(line, text);
}

// ---- The pool ----

void TestToolsPing::handOutOrderAcrossOctets()
{
    auto runner = std::make_shared<CScriptedPingRunner>();
    // Held pings keep each worker busy with its first address, so the log shows who was given
    // what.
    runner->Hold(true);
    CPingCollectorThread collector(runner, nullptr);
    // A failed check returns early: the thread must still end before the object goes.
    const auto end = qScopeGuard([&collector] {
        collector.slotStop();
        collector.wait(30000);
    });
    QSignalSpy handedOut(&collector, &CPingCollectorThread::signalHandOutFinished);
    // The data must be in place before start(); once the thread runs, the collector ignores it.
    collector.slotSetPingData(QVariant::fromValue(EPingStatus::Range), "10.0.0.254", "10.0.1.1");
    collector.start();
    QTRY_COMPARE_WITH_TIMEOUT(handedOut.size(), 1, 30000);
    // Waited for separately, because the end of the hand-out says that the addresses are queued,
    // not that the workers have begun to ping them.
    QTRY_COMPARE_WITH_TIMEOUT(runner->Asked().size(), 4, 30000);
    QMap<int, QByteArray> byWorker;
    for (const auto &asked : runner->Asked())
        byWorker.insert(WorkerOf(&collector, asked.first), asked.second);
    QCOMPARE(byWorker.value(0), QByteArray("10.0.0.254"));
    QCOMPARE(byWorker.value(1), QByteArray("10.0.0.255"));
    QCOMPARE(byWorker.value(2), QByteArray("10.0.1.0"));
    QCOMPARE(byWorker.value(3), QByteArray("10.0.1.1"));
    QCOMPARE(byWorker.size(), 4);
}

void TestToolsPing::pendingCountsAfterHandOut()
{
    auto runner = std::make_shared<CScriptedPingRunner>();
    runner->Hold(true);
    CPingCollectorThread collector(runner, nullptr);
    // A failed check returns early: the thread must still end before the object goes.
    const auto end = qScopeGuard([&collector] {
        collector.slotStop();
        collector.wait(30000);
    });
    QSignalSpy handedOut(&collector, &CPingCollectorThread::signalHandOutFinished);
    QSignalSpy one(&collector, &CPingCollectorThread::signalPingDoneOne);
    QSignalSpy all(&collector, &CPingCollectorThread::signalPingDoneAll);
    // Twelve addresses for ten workers: the first round gives one to each, and the two left over
    // go to workers 0 and 1.
    collector.slotSetPingData(QVariant::fromValue(EPingStatus::Range), "192.168.5.1", "192.168.5.12");
    collector.start();
    QTRY_COMPARE_WITH_TIMEOUT(handedOut.size(), 1, 30000);
    // The pending count includes the ping under way. Since the runner is held, nothing has been
    // settled yet and both addresses of this worker still count.
    QCOMPARE(collector.PendingCount(0), 2);
    QCOMPARE(collector.PendingCount(1), 2);
    for (int i = 2; i < CPingCollectorThread::kWorkers; ++i)
        QCOMPARE(collector.PendingCount(i), 1);

    runner->Hold(false);
    QVERIFY(all.wait(30000));
    // One result for each address handed out. The counts checked below must then be back at 0, or
    // the collector would think a worker was still busy.
    QCOMPARE(one.size(), 12);
    for (int i = 0; i < CPingCollectorThread::kWorkers; ++i)
        QCOMPARE(collector.PendingCount(i), 0);
}

void TestToolsPing::stopDropsQueuedAddresses()
{
    auto runner = std::make_shared<CScriptedPingRunner>();
    runner->Hold(true);
    // Created on the heap because the test deletes it at a chosen point, to see that its workers
    // go with it.
    auto *collector = new CPingCollectorThread(runner, nullptr);
    QSignalSpy handedOut(collector, &CPingCollectorThread::signalHandOutFinished);
    QSignalSpy one(collector, &CPingCollectorThread::signalPingDoneOne);
    collector->slotSetPingData(QVariant::fromValue(EPingStatus::Range), "10.2.0.1", "10.2.0.100");
    collector->start();
    QTRY_COMPARE_WITH_TIMEOUT(handedOut.size(), 1, 30000);
    // All ten workers must be inside a ping before the queues are read, or the queue lengths would
    // still be changing.
    QTRY_COMPARE_WITH_TIMEOUT(runner->Asked().size(), 10, 30000);
    QList<QPointer<CPingSendThread>> workers;
    for (int i = 0; i < CPingCollectorThread::kWorkers; ++i) {
        // A hundred addresses make ten for each worker. One of them is being pinged and has left
        // the queue, so nine remain; this count leaves out the running ping, which PendingCount()
        // includes.
        QCOMPARE(collector->Worker(i)->QueuedCount(), 9);
        workers.append(collector->Worker(i));
    }
    collector->slotStop();
    QVERIFY(collector->wait(30000));
    for (const auto &worker : workers) {
        // The collector's end does not by itself show that the workers have ended, so each is
        // waited for before its queue is read.
        QVERIFY(worker->wait(30000));
        QCOMPARE(worker->QueuedCount(), 0);
    }
    // Leaves time for stray results or further pings to appear; the two checks that follow must
    // still find none and ten.
    QTest::qWait(50);
    QCOMPARE(one.size(), 0);
    QCOMPARE(runner->Asked().size(), 10);
    delete collector;
    // The QPointers turn null when the threads are deleted, which shows that the collector owns
    // its workers.
    for (const auto &worker : workers)
        QVERIFY(worker.isNull());
}

// The threads of this process named `name` and the times they gave up the processor
// so far (each sleep that ended counts one).
QPair<int, qint64> SleepsOfThreads(const QByteArray &name)
{
    int threads = 0;
    qint64 sleeps = 0;
    // Linux keeps one directory here for each thread of the process, named by its thread id.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        // A thread may end between the listing and the opening of its file, so a failed open skips
        // it. The kernel keeps 15 characters of a thread's name; "CPingSendThread" has exactly 15,
        // and a longer class name would never match.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        ++threads;
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The match starts at the beginning of the line, so the nonvoluntary_ctxt_switches
            // line, which contains the same words, is not added.
            if (line.startsWith("voluntary_ctxt_switches:"))
                sleeps += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return qMakePair(threads, sleeps);
}

// With nothing to ping the send threads sleep until an address comes: they do not
// turn each tick. A slow machine only turns them less within the wait.
void TestToolsPing::idleWorkersRest()
{
    auto runner = std::make_shared<CScriptedPingRunner>();
    runner->fallback = {EPingOutcome::Reply, QByteArray()};
    CPingCollectorThread collector(runner, nullptr);
    // The workers already run once the collector is built, before start() is called. Waiting for
    // all ten keeps a thread that is still starting out of the first reading.
    QTRY_COMPARE_WITH_TIMEOUT(SleepsOfThreads("CPingSendThread").first, int(CPingCollectorThread::kWorkers), 30000);
    const qint64 before = SleepsOfThreads("CPingSendThread").second;
    // Over thirty ticks a worker that woke on each one would add about thirty switches, some three
    // hundred for the pool. The limit below allows ten, one for each worker on average.
    QTest::qWait(30 * QvzTiming::Ms(QvzTiming::WorkerTick));
    const qint64 turns = SleepsOfThreads("CPingSendThread").second - before;
    QVERIFY2(turns <= CPingCollectorThread::kWorkers, qPrintable(QString::number(turns)));
    // An address still wakes a worker at once.
    QSignalSpy one(&collector, &CPingCollectorThread::signalPingDoneOne);
    collector.slotSetPingData(QVariant::fromValue(EPingStatus::Range), "10.2.0.1", "10.2.0.2");
    collector.start();
    QTRY_COMPARE_WITH_TIMEOUT(one.size(), 2, 30000);
    collector.slotStop();
    QVERIFY(collector.wait(30000));
}

void TestToolsPing::doneAllFollowsEveryResult()
{
    // Instant answers: the first workers settle what they were given while the pass
    // is still handing out; the run is over only when all of it has come back.
    auto runner = std::make_shared<CScriptedPingRunner>();
    runner->fallback = {EPingOutcome::Reply, QByteArray()};
    CPingCollectorThread collector(runner, nullptr);
    // A failed check returns early: the thread must still end before the object goes.
    const auto end = qScopeGuard([&collector] {
        collector.slotStop();
        collector.wait(30000);
    });
    QSignalSpy one(&collector, &CPingCollectorThread::signalPingDoneOne);
    QSignalSpy all(&collector, &CPingCollectorThread::signalPingDoneAll);
    collector.slotSetPingData(QVariant::fromValue(EPingStatus::Range), "10.3.0.1", "10.3.1.44");
    collector.start();
    QVERIFY(all.wait(60000));
    QCOMPARE(one.size(), 300);
    // A second end signal would come shortly after the first, so its absence is checked only after
    // a pause.
    QTest::qWait(20);
    QCOMPARE(all.size(), 1);
}

void TestToolsPing::capHoldsTheHandOutBack()
{
    // With no address held beyond the one being pinged, the pass waits for every
    // round of ten to settle: each time all counts are 0 while more remains to hand out.
    auto runner = std::make_shared<CScriptedPingRunner>();
    runner->fallback = {EPingOutcome::NoReply, kLinuxNoReply};
    CPingCollectorThread collector(runner, nullptr);
    // A failed check returns early: the thread must still end before the object goes.
    const auto end = qScopeGuard([&collector] {
        collector.slotStop();
        collector.wait(30000);
    });
    // Set before start(), so that the limit holds from the first round on.
    collector.SetPendingCap(0);
    QSignalSpy one(&collector, &CPingCollectorThread::signalPingDoneOne);
    QSignalSpy all(&collector, &CPingCollectorThread::signalPingDoneAll);
    collector.slotSetPingData(QVariant::fromValue(EPingStatus::NetworkSearch), "10.5.0.1", "10.5.0.200");
    collector.start();
    // 200 addresses make twenty rounds of ten. The counts reach 0 after each round, yet the end
    // may be signalled once, so a count of 0 alone must not be taken for the end of the run.
    QTRY_COMPARE_WITH_TIMEOUT(all.size(), 1, 60000);
    QCOMPARE(one.size(), 200);
}

void TestToolsPing::dataAfterStartIsIgnored()
{
    auto runner = std::make_shared<CScriptedPingRunner>();
    CPingCollectorThread collector(runner, nullptr);
    // A failed check returns early: the thread must still end before the object goes.
    const auto end = qScopeGuard([&collector] {
        collector.slotStop();
        collector.wait(30000);
    });
    // Started without data on purpose: the thread must cope with having nothing to hand out until
    // the guard stops it.
    collector.start();
    // Names the warning that is expected next. Qt Test fails the test when the message does not
    // come, so this line is a check as well.
    QTest::ignoreMessage(QtWarningMsg, "CPingCollectorThread: the run's data came after its start; ignored");
    collector.slotSetPingData(QVariant::fromValue(EPingStatus::Single), "10.4.0.1", "10.4.0.1");
    QTest::qWait(50);
    // The refused address must never reach the runner, not even after the pause.
    QCOMPARE(runner->Asked().size(), 0);
}

// ---- The dialog ----

void TestToolsPing::ownNetworkLabels_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("netmask");
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("searchEnabled");

    QTest::newRow("/24") << "192.168.1.23" << "255.255.255.0" << "192.168.1.0/24" << "254" << true;
    QTest::newRow("/23") << "10.0.0.5" << "255.255.254.0" << "10.0.0.0/23" << "510" << true;
    QTest::newRow("/31") << "10.0.0.5" << "255.255.255.254" << "10.0.0.4/31" << "" << false;
    QTest::newRow("/32") << "10.0.0.5" << "255.255.255.255" << "10.0.0.5/32" << "" << false;
    QTest::newRow("no netmask") << "10.0.0.5" << "" << "" << "" << false;
}

void TestToolsPing::ownNetworkLabels()
{
    QFETCH(QString, address);
    QFETCH(QString, netmask);
    CFakePingToolHost host;
    host.address = address;
    host.netmask = netmask;
    // Every address replies, so each one produces a line and the lines can be counted against the
    // size of the network.
    host.runner->fallback = {EPingOutcome::Reply, QByteArray()};
    PingSendDialog dialog(host);
    QTEST(dialog.Form().labelAffiliationNetwork->text(), "network");
    QTEST(dialog.Form().labelSearchCount->text(), "count");
    QTEST(dialog.Form().pushButtonNetworkSearch->isEnabled(), "searchEnabled");
    QVERIFY(dialog.Form().pushButtonPingExec->isEnabled());
    // A disabled search cannot be started by a click that comes anyway.
    QFETCH(bool, searchEnabled);
    // The slot is called directly, which passes by the disabled button; it has to refuse by
    // itself.
    dialog.onNetworkSearch();
    if (!searchEnabled) {
        QCOMPARE(dialog.Status(), EPingStatus::Idle);
        QVERIFY(!dialog.Collector());
        return;
    }
    QCOMPARE(dialog.Status(), EPingStatus::NetworkSearch);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.Status(), EPingStatus::Idle, 60000);
    // After a run the label reads like "254 / 254 (100%)". Split at the blanks, field 2 is the
    // total, which must still be the count shown before the run.
    QTEST(dialog.Form().labelSearchCount->text().section(QLatin1Char(' '), 2, 2), "count");
    const QStringList lines = dialog.Form().textExecResult->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(QString::number(lines.size()), dialog.Form().labelSearchCount->text().section(QLatin1Char(' '), 2, 2));
    const auto asked = host.runner->Asked();
    QByteArray lowest = asked.first().second;
    QByteArray highest = lowest;
    QSet<QByteArray> seen;
    for (const auto &a : asked)
        seen.insert(a.second);
    // The set drops repeats, so equal sizes mean that no address was pinged twice. With the first
    // and last host found in it below, the search covers both ends of the network.
    QCOMPARE(seen.size(), asked.size());
    const StPingOwnNetwork own = QvzPingOwnNetwork(address, netmask);
    QVERIFY(seen.contains(own.start.toLatin1()));
    QVERIFY(seen.contains(own.end.toLatin1()));
}

void TestToolsPing::noIPv4DisablesTheTool()
{
    CFakePingToolHost host;
    // Cleared before the dialog is built, because the dialog takes its state from the host in its
    // constructor.
    host.address.clear();
    PingSendDialog dialog(host);
    QCOMPARE(dialog.Status(), EPingStatus::NoIPv4);
    QCOMPARE(dialog.Form().textExecResult->toPlainText(),
             QStringLiteral("IPv4アドレスがインターフェースに設定されていません。"));
    // Both ways of starting a run and the address input are disabled, so the message is the one
    // thing left to the user.
    QVERIFY(!dialog.Form().pushButtonPingExec->isEnabled());
    QVERIFY(!dialog.Form().pushButtonNetworkSearch->isEnabled());
    QVERIFY(!dialog.Form().lineEditIpAddr1->isEnabled());
    QVERIFY(dialog.Form().labelAffiliationNetwork->text().isEmpty());
}

void TestToolsPing::rangeRunCountsAndReturnsToIdle()
{
    CFakePingToolHost host;
    // Two of the eleven addresses reply and the others fall back to silence, so the result should
    // hold two lines.
    host.runner->Set("192.168.1.12", EPingOutcome::Reply, kLinuxReply);
    host.runner->Set("192.168.1.20", EPingOutcome::Reply, kLinuxReply);
    host.runner->fallback = {EPingOutcome::NoReply, kLinuxNoReply};
    PingSendDialog dialog(host);
    const Ui_PingSendDialog &ui = dialog.Form();
    ui.radioButtonIpAddr2->setChecked(true);
    const QStringList start{"192", "168", "1", "10"};
    const QStringList end{"192", "168", "1", "20"};
    QLineEdit *starts[] = {ui.lineEditIpAddrStart1, ui.lineEditIpAddrStart2, ui.lineEditIpAddrStart3,
                           ui.lineEditIpAddrStart4};
    QLineEdit *ends[] = {ui.lineEditIpAddrEnd1, ui.lineEditIpAddrEnd2, ui.lineEditIpAddrEnd3, ui.lineEditIpAddrEnd4};
    for (int i = 0; i < 4; ++i) {
        Type(starts[i], start.at(i));
        Type(ends[i], end.at(i));
    }
    // Both ends count: 20 - 10 + 1 = 11.
    QCOMPARE(ui.labelIpAddrCount->text(), QStringLiteral("11"));
    // Held before the click, so that the state at the start of the run can be read before a first
    // result changes it.
    host.runner->Hold(true);
    QTest::mouseClick(ui.pushButtonPingExec, Qt::LeftButton);
    QCOMPARE(dialog.Status(), EPingStatus::Range);
    QCOMPARE(ui.labelIpAddrCount->text(), QStringLiteral("0 / 11 (0%)"));
    // The button that started the run now stops it, while the other button and the address fields
    // are locked until the run ends.
    QCOMPARE(ui.pushButtonPingExec->text(), QStringLiteral("停止"));
    QVERIFY(!ui.pushButtonNetworkSearch->isEnabled());
    QVERIFY(!ui.lineEditIpAddrStart1->isEnabled());
    host.runner->Hold(false);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.Status(), EPingStatus::Idle, 60000);
    QCOMPARE(ui.labelIpAddrCount->text(), QStringLiteral("11 / 11 (100%)"));
    QCOMPARE(ui.pushButtonPingExec->text(), QStringLiteral("実行"));
    QVERIFY(ui.pushButtonNetworkSearch->isEnabled());
    // The dialog lets go of the collector when the run ends, so a null pointer here belongs to the
    // idle state.
    QVERIFY(!dialog.Collector());
    QStringList lines = ui.textExecResult->toPlainText().split(QLatin1Char('\n'));
    // Replies come from ten workers in no fixed order. Sorting makes the two lines comparable.
    lines.sort();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith(QLatin1String("192.168.1.12 ")));
    QVERIFY(lines.at(0).endsWith(Reply()));
    QVERIFY(lines.at(1).startsWith(QLatin1String("192.168.1.20 ")));
}

void TestToolsPing::singleAddressLines_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("errors");
    QTest::addColumn<QString>("text"); // "<none>": no line

    const int noReply = int(EPingOutcome::NoReply);
    QTest::newRow("reply") << int(EPingOutcome::Reply) << kLinuxReply << QByteArray() << Reply();
    QTest::newRow("reply without output") << int(EPingOutcome::Reply) << QByteArray() << QByteArray() << Reply();
    // Once a ping has replied, what it wrote to the error output no longer matters to the line.
    QTest::newRow("reply with a warning") << int(EPingOutcome::Reply) << kLinuxReply
                                          << QByteArray("ping: Warning: time of day goes back\n") << Reply();
    QTest::newRow("unreachable") << noReply << kLinuxUnreachable << QByteArray()
                                 << ": From 10.0.0.1 icmp_seq=1 Destination Host Unreachable";
    QTest::newRow("no answer") << noReply << kLinuxNoReply << QByteArray() << ": 宛先ホストに到達できません。";
    QTest::newRow("not run") << int(EPingOutcome::NotRun) << QByteArray() << QByteArray()
                             << ": 内部エラーが発生しました。";
    // Neither output holds anything, so only the colon is left and no reason is made up.
    QTest::newRow("nothing printed") << noReply << QByteArray() << QByteArray() << ":";
    // With nothing on the standard output, the reason is taken from the error output.
    QTest::newRow("refused: broadcast")
        << noReply << QByteArray()
        << QByteArray("ping: Do you want to ping broadcast? Then -b. If not, check your local firewall rules\n")
        << ": ping: Do you want to ping broadcast? Then -b. If not, check your local firewall rules";
    QTest::newRow("refused: no route") << noReply << QByteArray()
                                       << QByteArray("ping: connect: Network is unreachable\n")
                                       << ": ping: connect: Network is unreachable";
    // The error output wins over the general text that this standard output would give. Its line
    // ends, indentation and blank line shrink to single blanks, so the reason fits on one line.
    QTest::newRow("reason after a header, on two lines")
        << noReply << kLinuxNoReply << QByteArray("ping: sendmsg:\r\n  Network is unreachable\n\n")
        << ": ping: sendmsg: Network is unreachable";
}

void TestToolsPing::singleAddressLines()
{
    QFETCH(int, outcome);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, errors);
    QFETCH(QString, text);
    CFakePingToolHost host;
    host.runner->Set("10.0.0.9", EPingOutcome(outcome), output, errors);
    PingSendDialog dialog(host);
    const Ui_PingSendDialog &ui = dialog.Form();
    ui.lineEditIpAddr1->setText("10");
    ui.lineEditIpAddr2->setText("0");
    ui.lineEditIpAddr3->setText("0");
    ui.lineEditIpAddr4->setText("9");
    dialog.onPingExec();
    // The run begins inside the call, so the status is already set when onPingExec() returns; its
    // end has to be waited for.
    QCOMPARE(dialog.Status(), EPingStatus::Single);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.Status(), EPingStatus::Idle, 60000);
    const QString line = ui.textExecResult->toPlainText();
    QVERIFY2(line.endsWith(text), qPrintable(line));
    // Taking the expected ending off the line leaves the address with its padding, which the width
    // checks below look at.
    const QString padded = line.left(line.size() - text.size());
    QVERIFY(padded.startsWith(QLatin1String("10.0.0.9 ")));
    const QFontMetrics metrics(ui.textExecResult->font());
    const int target = metrics.horizontalAdvance(QStringLiteral("255.255.255.255"));
    QVERIFY(metrics.horizontalAdvance(padded) >= target);
    QVERIFY(metrics.horizontalAdvance(padded.chopped(1)) < target);
    QCOMPARE(host.runner->Asked().size(), 1);
}

void TestToolsPing::invalidInputRunsNothing_data()
{
    QTest::addColumn<bool>("range");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");

    QTest::newRow("empty fourth field") << false << QStringList{"10", "0", "0", ""} << QStringList();
    QTest::newRow("broadcast") << false << QStringList{"255", "255", "255", "255"} << QStringList();
    QTest::newRow("range downward") << true << QStringList{"192", "168", "1", "20"}
                                    << QStringList{"192", "168", "1", "10"};
    // Each end is a well-formed address and they are in order, so it is the broadcast address at
    // the end that makes this range fail.
    QTest::newRow("range to broadcast") << true << QStringList{"255", "255", "255", "0"}
                                        << QStringList{"255", "255", "255", "255"};
}

void TestToolsPing::invalidInputRunsNothing()
{
    QFETCH(bool, range);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    CFakePingToolHost host;
    PingSendDialog dialog(host);
    const Ui_PingSendDialog &ui = dialog.Form();
    QLineEdit *single[] = {ui.lineEditIpAddr1, ui.lineEditIpAddr2, ui.lineEditIpAddr3, ui.lineEditIpAddr4};
    QLineEdit *starts[] = {ui.lineEditIpAddrStart1, ui.lineEditIpAddrStart2, ui.lineEditIpAddrStart3,
                           ui.lineEditIpAddrStart4};
    QLineEdit *ends[] = {ui.lineEditIpAddrEnd1, ui.lineEditIpAddrEnd2, ui.lineEditIpAddrEnd3, ui.lineEditIpAddrEnd4};
    ui.radioButtonIpAddr2->setChecked(range);
    for (int i = 0; i < 4; ++i) {
        if (range) {
            // The range fields go through Type() for the sake of the count label. The single
            // fields have no count, so plain setText() is enough for them.
            Type(starts[i], first.at(i));
            Type(ends[i], second.at(i));
        } else {
            single[i]->setText(first.at(i));
        }
    }
    if (range)
        QCOMPARE(ui.labelIpAddrCount->text(), QString());
    // Called directly, so the refusal has to come from the slot. It must happen before a collector
    // is made, and the message takes the place of a result.
    dialog.onPingExec();
    QCOMPARE(dialog.Status(), EPingStatus::Idle);
    QVERIFY(!dialog.Collector());
    QCOMPARE(ui.textExecResult->toPlainText(), QStringLiteral("IPアドレスまたはIPアドレス範囲が不正です"));
}

void TestToolsPing::stopButtonEndsTheRun()
{
    CFakePingToolHost host;
    // No ping can finish while the runner is held, so the counter stays at 0 of 254 and the ten
    // running pings are what the stop has to end.
    host.runner->Hold(true);
    PingSendDialog dialog(host);
    dialog.onNetworkSearch();
    QCOMPARE(dialog.Status(), EPingStatus::NetworkSearch);
    QCOMPARE(dialog.Form().pushButtonNetworkSearch->text(), QStringLiteral("停止"));
    QVERIFY(!dialog.Form().pushButtonPingExec->isEnabled());
    QCOMPARE(dialog.Form().labelSearchCount->text(), QStringLiteral("0 / 254 (0%)"));
    // Ten pings under way is one for each worker; from here on the number may not rise, as the
    // last check confirms.
    QTRY_COMPARE_WITH_TIMEOUT(host.runner->Asked().size(), 10, 30000);
    // Taken before the click, so that the comparison below sees a wait of the window caused by
    // this stop and not one from an earlier test.
    const int waits = QvzWindowWait::ReportCount();
    QTest::mouseClick(dialog.Form().pushButtonNetworkSearch, Qt::LeftButton);
    QCOMPARE(dialog.Status(), EPingStatus::Idle);
    QVERIFY(!dialog.Collector());
    // The window waits for none of the run's threads, not even as they go one by one.
    QTRY_COMPARE_WITH_TIMEOUT(CQvzWorkerThread::LeftToFinish(), 0, 30000);
    QCOMPARE(QvzWindowWait::ReportCount(), waits);
    // Stopping keeps the progress as it was; the label does not go back to the plain size of the
    // network.
    QCOMPARE(dialog.Form().labelSearchCount->text(), QStringLiteral("0 / 254 (0%)"));
    QCOMPARE(dialog.Form().pushButtonNetworkSearch->text(), QStringLiteral("実行"));
    QTest::qWait(50);
    QVERIFY(dialog.Form().textExecResult->toPlainText().isEmpty());
    QCOMPARE(host.runner->Asked().size(), 10);
}

void TestToolsPing::closingEndsTheRunAndAsksForRefresh()
{
    CFakePingToolHost host;
    host.runner->Hold(true);
    {
        // The inner block destroys the dialog while the runner is still held, so leaving it would
        // hang if closing depended on an answer.
        PingSendDialog dialog(host);
        dialog.onNetworkSearch();
        QTRY_VERIFY_WITH_TIMEOUT(!host.runner->Asked().isEmpty(), 30000);
        dialog.reject();
        QCOMPARE(dialog.Status(), EPingStatus::Idle);
        QVERIFY(!dialog.Collector());
        // Closing tells the host once, even with a run in progress. The 2 further down shows that
        // destroying this dialog added nothing and that an idle dialog reports as well.
        QCOMPARE(host.closed, 1);
    }
    PingSendDialog idle(host);
    idle.reject();
    QCOMPARE(host.closed, 2);
}

void TestToolsPing::octetKeys()
{
    CFakePingToolHost host;
    PingSendDialog dialog(host);
    dialog.show();
    // Focus moves only in a window that is really on the screen, so the keys have to wait for it.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const Ui_PingSendDialog &ui = dialog.Form();
    ui.lineEditIpAddr1->setFocus();
    // The third digit fills the octet and moves the focus on by itself; no separator is typed.
    QTest::keyClicks(ui.lineEditIpAddr1, "192");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui.lineEditIpAddr2));
    // A dot ends an octet that has fewer than three digits. It moves the focus and is not kept as
    // text.
    QTest::keyClicks(ui.lineEditIpAddr2, "1.");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui.lineEditIpAddr3));
    // A character that is neither a digit nor a separator is refused and the field stays empty,
    // which the next step relies on.
    QTest::keyClick(ui.lineEditIpAddr3, Qt::Key_Plus);
    QCOMPARE(ui.lineEditIpAddr3->text(), QString());
    // Backspace in an empty field goes back one field and deletes there too: the second field held
    // "1" and is empty afterwards, while the first keeps its 192.
    QTest::keyClick(ui.lineEditIpAddr3, Qt::Key_Backspace);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui.lineEditIpAddr2));
    QCOMPARE(ui.lineEditIpAddr2->text(), QString());
    QCOMPARE(ui.lineEditIpAddr1->text(), QStringLiteral("192"));
    // Backspace in the empty first field of a row stays there.
    ui.lineEditIpAddrStart1->setFocus();
    QTest::keyClick(ui.lineEditIpAddrStart1, Qt::Key_Backspace);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui.lineEditIpAddrStart1));
}

void TestToolsPing::screenshot()
{
    CFakePingToolHost host;
    host.runner->Set("192.168.1.1", EPingOutcome::Reply, kLinuxReply);
    PingSendDialog dialog(host);
    dialog.Form().lineEditIpAddr1->setText("192");
    dialog.Form().lineEditIpAddr2->setText("168");
    dialog.Form().lineEditIpAddr3->setText("1");
    dialog.Form().lineEditIpAddr4->setText("1");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.onPingExec();
    // The picture is taken after the run has ended, so that it shows the reply line and not a run
    // in progress.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.Status(), EPingStatus::Idle, 60000);
    QCOMPARE(dialog.size(), QSize(450, 460));
    QVERIFY(dialog.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/tst_tools_ping.png")));
}

// ---- The system ping ----

void TestToolsPing::processRunner_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("errors");

    // The script prints its own arguments, which makes the command line the expected output: one
    // request, the address last, and the 1000 ms given by the test turned into the 1 second of -W.
    QTest::newRow("exit 0 is a reply") << QByteArray("echo \"$*\"; exit 0") << int(EPingOutcome::Reply)
                                       << QByteArray("-c 1 -W 1 -n 10.9.8.7\n") << QByteArray();
    QTest::newRow("exit 1 is no reply") << QByteArray("echo silent; exit 1") << int(EPingOutcome::NoReply)
                                        << QByteArray("silent\n") << QByteArray();
    // Any exit status other than 0 counts as no reply as long as the program ended by itself.
    QTest::newRow("exit 2 is no reply") << QByteArray("exit 2") << int(EPingOutcome::NoReply) << QByteArray()
                                        << QByteArray();
    QTest::newRow("the two outputs apart") << QByteArray("echo out; echo err >&2; exit 1")
                                           << int(EPingOutcome::NoReply) << QByteArray("out\n")
                                           << QByteArray("err\n");
    QTest::newRow("a refused address") << QByteArray("echo 'ping: connect: Network is unreachable' >&2; exit 2")
                                       << int(EPingOutcome::NoReply) << QByteArray()
                                       << QByteArray("ping: connect: Network is unreachable\n");
    // The shell kills itself with a signal, so there is no exit status to read. The result is then
    // NotRun, not NoReply.
    QTest::newRow("a killed ping is not judged") << QByteArray("kill -9 $$") << int(EPingOutcome::NotRun)
                                                 << QByteArray() << QByteArray();
}

void TestToolsPing::processRunner()
{
    QFETCH(QByteArray, script);
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    QFile ping(bin.filePath("ping"));
    QVERIFY(ping.open(QIODevice::WriteOnly));
    ping.write("#!/bin/sh\n" + script + "\n");
    // Closed before it is run, because Linux refuses to execute a file that is still open for
    // writing.
    ping.close();
    ping.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The directory goes in front of the old PATH, so this "ping" is found before the system's
    // own, while the shell's other commands stay within reach.
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
    CQvzPingProcessRunner runner;
    const std::atomic<bool> stop{false};
    // Filled beforehand, so that an expected empty output proves that the runner cleared the
    // buffer.
    QByteArray output = "stale";
    QByteArray errors = "stale";
    const EPingOutcome outcome =
        QvzOnWorker([&] { return runner.PingWithOutput("10.9.8.7", 1000, stop, &output, &errors); });
    QByteArray refused = "stale";
    QByteArray refusedErrors = "stale";
    // Text after the address must not reach the command line as an option. The script with exit
    // status 0 would give a reply if it were run, so NoReply with both buffers empty shows the
    // refusal.
    const EPingOutcome invalid =
        QvzOnWorker([&] { return runner.PingWithOutput("10.9.8.7 -f", 1000, stop, &refused, &refusedErrors); });
    // Put back before the checks, because a failed check leaves the function at once and the tests
    // after it would inherit the changed PATH.
    qputenv("PATH", path);
    QTEST(int(outcome), "outcome");
    QTEST(output, "output");
    QTEST(errors, "errors");
    QCOMPARE(int(invalid), int(EPingOutcome::NoReply));
    QVERIFY(refused.isEmpty());
    QVERIFY(refusedErrors.isEmpty());
}

void TestToolsPing::realPingOfLoopback()
{
    // Moves just the calling thread, but threads and processes started from it later inherit the
    // new namespace. A fresh one has nothing but a loopback interface that is down, which the
    // first half of the test uses.
    if (unshare(CLONE_NEWNET) != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("no network namespace of our own (needs root or CAP_SYS_ADMIN)");
    // The system directories are listed because an ordinary PATH often leaves out the sbin ones,
    // where ip may live.
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (ip.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT("the ip tool is missing");
    if (QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT("the system has no ping");

    CFakePingToolHost host;
    host.runner.reset();
    // Replaces the scripted runner with one that starts the system's ping; the address and mask
    // are still those of the fake host.
    struct CSystemHost : CFakePingToolHost {
        std::shared_ptr<IQvzPingRunner> PingToolRunner() override { return std::make_shared<CQvzPingProcessRunner>(); }
    } system;
    PingSendDialog dialog(system);
    dialog.Form().lineEditIpAddr1->setText("127");
    dialog.Form().lineEditIpAddr2->setText("0");
    dialog.Form().lineEditIpAddr3->setText("0");
    dialog.Form().lineEditIpAddr4->setText("1");

    // With the loopback down the system ping refuses the address: its reason shows.
    dialog.onPingExec();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.Status(), EPingStatus::Idle, 60000);
    QString line = dialog.Form().textExecResult->toPlainText();
    // The "ping: " prefix comes from the program's error output, so the reason has travelled from
    // the process through the runner to the dialog.
    QVERIFY2(line.startsWith(QLatin1String("127.0.0.1 ")) && line.contains(QLatin1String("ping: ")),
             qPrintable(line));

    // The child process inherits the namespace, so this brings up our own loopback and leaves the
    // machine's interface alone.
    QCOMPARE(QProcess::execute(ip, {"link", "set", "lo", "up"}), 0);
    dialog.onPingExec();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.Status(), EPingStatus::Idle, 60000);
    line = dialog.Form().textExecResult->toPlainText();
    // The text must begin with the address again and end with the reply, so the second run
    // replaces the refusal of the first.
    QVERIFY2(line.startsWith(QLatin1String("127.0.0.1 ")) && line.endsWith(Reply()), qPrintable(line));
}

QTEST_MAIN(TestToolsPing)
#include "tst_tools_ping.moc"
