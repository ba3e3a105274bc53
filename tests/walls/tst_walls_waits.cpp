// Every wait tells the window-wait reporter first: an object of the program that joins
// a thread, waits on a condition or a semaphore, sleeps, or waits for a child also
// calls QvzWindowWait::Note, which reports the wait when it is made on the window's
// thread before the program's end (the end-to-end tests of the real program fail on
// that report). Checked on what the built program calls, not on how its sources spell
// it: each object file of the product is read for the symbols it needs (nm). The check
// sees an object, not each call in it: an object that tells one of its waits and not
// another passes, so each wait is told where it is made.
//
// A wait may stay untold only where the list below gives its reason; an allowance that
// no longer matches anything is itself a failure. The waits that show no symbol of
// their own (a virtual waitFor… called through the base class) are not seen here.

#include "ObjectSymbols.h"

#include <QtTest>

#include <QRegularExpression>

namespace {

struct StWait {
    const char *what;
    const char *symbol; // matched against a demangled undefined symbol
};

const StWait kWaits[] = {
    {"a thread joined", R"(^QThread::wait\(|^std::thread::join\(|^pthread_join$)"},
    {"a condition waited on",
     R"(^std::condition_variable::wait\(|^pthread_cond_(clock|timed)?wait$|^QWaitCondition::wait\()"},
    {"a semaphore taken", R"(^QSemaphore::acquire\(|^QSemaphore::tryAcquire\(int, int\)|^sem_(timed|clock)?wait$)"},
    {"a sleep", R"(^QThread::(m|u)?sleep\(|^(nanosleep|usleep|sleep|clock_nanosleep)$)"},
    {"a child, a socket or a pool waited for",
     R"(^Q(Process|LocalSocket|AbstractSocket|IODevice)::waitFor|^QThreadPool::waitForDone\(|^QFutureInterfaceBase::waitForFinished\()"},
};

const char kNote[] = R"(^QvzWindowWait::Note\()";

// The reporter itself: its end bound runs on a worker of its own.
const char kReporter[] = "common/QvzWindowWait.cpp";

struct StAllowed {
    const char *file;   // the source, relative to the source folder
    const char *symbol; // the waits it may leave untold
    const char *reason;
};

const StAllowed kAllowed[] = {
    {"app/QvzSingleApplication.cpp", R"(^QLocalSocket::waitFor)",
     "a second start hands its arguments to the running program and ends, before it has any window"},
};

// The waits `symbols` hold, "symbol: what it is".
QStringList Waits(const QStringList &symbols)
{
    QStringList found;
    for (const QString &symbol : symbols) {
        for (const StWait &wait : kWaits) {
            if (QRegularExpression(QLatin1String(wait.symbol)).match(symbol).hasMatch())
                found << QStringLiteral("%1: %2").arg(symbol, QLatin1String(wait.what));
        }
    }
    found.removeDuplicates();
    return found;
}

// The waits of an object that tells none of them first, less what it may leave untold.
QStringList Untold(const QString &source, const QStringList &symbols, QVector<int> *allowedUsed = nullptr)
{
    static const QRegularExpression note{QLatin1String(kNote)};
    const bool told = std::any_of(symbols.cbegin(), symbols.cend(),
                                  [](const QString &symbol) { return note.match(symbol).hasMatch(); });
    if (told || source == QLatin1String(kReporter))
        return {};
    QStringList found;
    for (const QString &wait : Waits(symbols)) {
        bool may = false;
        for (int a = 0; a < int(sizeof kAllowed / sizeof kAllowed[0]); ++a) {
            if (source == QLatin1String(kAllowed[a].file)
                && QRegularExpression(QLatin1String(kAllowed[a].symbol)).match(wait.section(QStringLiteral(": "), 0, 0)).hasMatch()) {
                may = true;
                if (allowedUsed)
                    ++(*allowedUsed)[a];
            }
        }
        if (!may)
            found << wait;
    }
    return found;
}

} // namespace

class TestWallsWaits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyWaitIsToldFirst();
    void checkFindsEachWait_data();
    void checkFindsEachWait();
    void checkPassesToldWaits();

private:
    QStringList FixtureFaults(const QString &fixture);

    StObjects m_objects;
    QMap<QString, QStringList> m_needed;
};

void TestWallsWaits::initTestCase()
{
    QString error;
    QVERIFY2(ReadObjects(QStringLiteral("wall_wait_fixtures"), &m_objects, &error), qPrintable(error));
    QVERIFY2(m_objects.product.size() > 200, "the product's objects were not found");
    QVERIFY2(!m_objects.fixtures.isEmpty(), "the check's fixtures were not found");
    QVERIFY2(m_objects.product.values().contains(QLatin1String(kReporter)), kReporter);
    QVERIFY2(NeededSymbols(m_objects.product.keys() + m_objects.fixtures.keys(), &m_needed, &error),
             qPrintable(error));
    QVERIFY(m_needed.size() > 200);
}

void TestWallsWaits::everyWaitIsToldFirst()
{
    QStringList found;
    int waiting = 0;
    QVector<int> allowedUsed(int(sizeof kAllowed / sizeof kAllowed[0]), 0);
    for (auto it = m_objects.product.cbegin(); it != m_objects.product.cend(); ++it) {
        const QStringList symbols = m_needed.value(it.key());
        if (!Waits(symbols).isEmpty())
            ++waiting;
        for (const QString &fault : Untold(it.value(), symbols, &allowedUsed))
            found << it.value() + QStringLiteral(": ") + fault;
    }
    for (int a = 0; a < allowedUsed.size(); ++a) {
        if (allowedUsed.at(a) == 0)
            found << QStringLiteral("%1: an allowance (%2) no longer stands: take it off the list")
                         .arg(QLatin1String(kAllowed[a].file), QLatin1String(kAllowed[a].reason));
    }
    // The program waits in many places; a check that finds none has read nothing.
    QVERIFY2(waiting > 10, qPrintable(QStringLiteral("only %1 objects wait").arg(waiting)));
    found.sort();
    for (const QString &fault : qAsConst(found))
        qWarning().noquote() << "a wait not told to the window-wait reporter:" << fault;
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 waits not told (listed above), first: %2")
                                             .arg(found.size())
                                             .arg(found.value(0))));
}

QStringList TestWallsWaits::FixtureFaults(const QString &fixture)
{
    for (auto it = m_objects.fixtures.cbegin(); it != m_objects.fixtures.cend(); ++it) {
        if (it.value().endsWith(fixture))
            return Untold(it.value(), m_needed.value(it.key())) << QStringLiteral("(read)");
    }
    return {};
}

// The check itself, on an object compiled from waits as callers spell them
// (waits_fixture.cpp): each is found by what it calls.
void TestWallsWaits::checkFindsEachWait_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::newRow("QThread::wait") << R"(^QThread::wait\()";
    QTest::newRow("std::thread::join") << R"(^std::thread::join\(\))";
    QTest::newRow("condition_variable::wait") << R"(^std::condition_variable::wait\()";
    QTest::newRow("condition_variable::wait_for") << "^pthread_cond_clockwait$";
    QTest::newRow("QWaitCondition::wait") << R"(^QWaitCondition::wait\()";
    QTest::newRow("QSemaphore::acquire") << R"(^QSemaphore::acquire\()";
    QTest::newRow("std::this_thread::sleep_for") << "^nanosleep$";
    QTest::newRow("QThread::msleep") << R"(^QThread::msleep\()";
    QTest::newRow("QProcess::waitForFinished") << R"(^QProcess::waitForFinished\()";
}

void TestWallsWaits::checkFindsEachWait()
{
    QFETCH(QString, symbol);
    const QStringList found = FixtureFaults(QStringLiteral("waits_fixture.cpp"));
    QVERIFY2(!found.isEmpty(), "the waits' fixture was not found");
    const QRegularExpression expected(symbol);
    bool any = false;
    for (const QString &entry : found)
        any = any || expected.match(entry.section(QStringLiteral(": "), 0, 0)).hasMatch();
    QVERIFY2(any, qPrintable(QStringLiteral("not found among: ") + found.join(QStringLiteral("; "))));
}

// Waits told first, a semaphore only tried, a condition only woken: nothing found
// (noted_fixture.cpp).
void TestWallsWaits::checkPassesToldWaits()
{
    const QStringList found = FixtureFaults(QStringLiteral("noted_fixture.cpp"));
    QVERIFY2(!found.isEmpty(), "the told waits' fixture was not found");
    QCOMPARE(found, QStringList{QStringLiteral("(read)")});
}

QTEST_GUILESS_MAIN(TestWallsWaits)

#include "tst_walls_waits.moc"
