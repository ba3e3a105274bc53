// Every wait tells the window-wait reporter first: an object of the program that joins
// a thread, waits on a condition or a semaphore, sleeps, or waits for a child also
// calls QvzWindowWait::Note, which reports the wait when it is made on the window's
// thread before the program's end (the end-to-end tests of the real program fail on
// that report). Checked on what the built program calls, not on how its sources spell
// it: each object file of the product is read for the symbols it needs (nm). The check
// sees an object, not each call in it: an object that tells one of its waits and not
// another passes, so each wait is told where it is made.
//
// Only QvzWindowWait::Note tells: an object that asks whether it runs on the window's
// thread and waits is no object that told. A wait may stay untold only where the list
// below gives its reason; an allowance that no longer matches anything is itself a
// failure. The waits that show no symbol of their own (a virtual waitFor… called
// through the base class) are not seen here. Every kind below is shown found by the
// check's own fixture, compiled with the product's flags of the build type.

#include "ObjectSymbols.h"

#include <QtTest>

#include <QRegularExpression>

namespace {

struct StWait {
    const char *what;
    const char *symbol; // matched against a demangled undefined symbol
};

// One entry a thing a caller writes.
const StWait kWaits[] = {
    {"a thread joined", R"(^QThread::wait\()"},
    {"a thread joined", R"(^std::thread::join\()"},
    {"a thread joined", R"(^pthread_join$)"},
    {"a condition waited on", R"(^std::condition_variable::wait\()"},
    {"a condition waited on", R"(^pthread_cond_wait$)"},
    {"a condition waited on", R"(^pthread_cond_clockwait$)"},
    {"a condition waited on", R"(^pthread_cond_timedwait$)"},
    {"a condition waited on", R"(^QWaitCondition::wait\()"},
    {"a semaphore taken", R"(^QSemaphore::acquire\()"},
    {"a semaphore taken", R"(^QSemaphore::tryAcquire\(int, int\))"},
    {"a semaphore taken", R"(^sem_wait$)"},
    {"a semaphore taken", R"(^sem_timedwait$)"},
    {"a semaphore taken", R"(^sem_clockwait$)"},
    {"a sleep", R"(^QThread::sleep\()"},
    {"a sleep", R"(^QThread::msleep\()"},
    {"a sleep", R"(^QThread::usleep\()"},
    {"a sleep", R"(^nanosleep$)"},
    {"a sleep", R"(^clock_nanosleep$)"},
    {"a sleep", R"(^usleep$)"},
    {"a sleep", R"(^sleep$)"},
    {"a child waited for", R"(^QProcess::waitFor)"},
    {"a socket waited for", R"(^QLocalSocket::waitFor)"},
    {"a socket waited for", R"(^QAbstractSocket::waitFor)"},
    {"a device waited for", R"(^QIODevice::waitFor)"},
    {"a pool waited for", R"(^QThreadPool::waitForDone\()"},
    {"a future waited for", R"(^QFutureInterfaceBase::waitForFinished\()"},
};

const QList<QRegularExpression> &WaitPatterns()
{
    static QList<QRegularExpression> patterns;
    if (patterns.isEmpty()) {
        for (const StWait &wait : kWaits)
            patterns << QRegularExpression(QLatin1String(wait.symbol));
    }
    return patterns;
}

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
    // Any of them first: most symbols are none, and one match says so.
    static const QRegularExpression any = [] {
        QStringList patterns;
        for (const StWait &wait : kWaits)
            patterns << QStringLiteral("(?:%1)").arg(QLatin1String(wait.symbol));
        return QRegularExpression(patterns.join(QLatin1Char('|')));
    }();
    QStringList found;
    for (const QString &symbol : symbols) {
        if (!any.match(symbol).hasMatch())
            continue;
        for (int w = 0; w < WaitPatterns().size(); ++w) {
            if (WaitPatterns().at(w).match(symbol).hasMatch())
                found << QStringLiteral("%1: %2").arg(symbol, QLatin1String(kWaits[w].what));
        }
    }
    found.removeDuplicates();
    return found;
}

// The waits of an object that tells none of them first, less what `allowed` lets it
// leave untold; each allowance that let one through is counted.
QStringList Untold(const QString &source, const QStringList &symbols, const QVector<StAllowed> &allowed,
                   QVector<int> *allowedUsed = nullptr)
{
    static const QRegularExpression note{QLatin1String(kNote)};
    const bool told = std::any_of(symbols.cbegin(), symbols.cend(),
                                  [](const QString &symbol) { return note.match(symbol).hasMatch(); });
    if (told || source == QLatin1String(kReporter))
        return {};
    QStringList found;
    for (const QString &wait : Waits(symbols)) {
        bool may = false;
        for (int a = 0; a < allowed.size(); ++a) {
            if (source == QLatin1String(allowed.at(a).file)
                && QRegularExpression(QLatin1String(allowed.at(a).symbol)).match(wait.section(QStringLiteral(": "), 0, 0)).hasMatch()) {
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

const QVector<StAllowed> &ProductAllowances()
{
    static const QVector<StAllowed> allowed(std::begin(kAllowed), std::end(kAllowed));
    return allowed;
}

// Every fault of `objects` (object → source): each wait left untold that `allowed` does
// not let through, and each allowance that let nothing through. `waiting` counts the
// objects that wait.
QStringList WallFaults(const QMap<QString, QString> &objects, const QMap<QString, QStringList> &needed,
                       const QVector<StAllowed> &allowed, int *waiting)
{
    QStringList found;
    QVector<int> allowedUsed(allowed.size(), 0);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const QStringList symbols = needed.value(it.key());
        if (waiting && !Waits(symbols).isEmpty())
            ++*waiting;
        for (const QString &fault : Untold(it.value(), symbols, allowed, &allowedUsed))
            found << it.value() + QStringLiteral(": ") + fault;
    }
    for (int a = 0; a < allowedUsed.size(); ++a) {
        if (allowedUsed.at(a) == 0)
            found << QStringLiteral("%1: an allowance (%2) no longer stands: take it off the list")
                         .arg(QLatin1String(allowed.at(a).file), QLatin1String(allowed.at(a).reason));
    }
    found.sort();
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
    void checkFindsEachKind_data();
    void checkFindsEachKind();
    void checkFindsAWaitThatOnlyAsked();
    void checkFailsAnAllowanceThatStandsForNothing_data();
    void checkFailsAnAllowanceThatStandsForNothing();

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
    int waiting = 0;
    const QStringList found = WallFaults(m_objects.product, m_needed, ProductAllowances(), &waiting);
    // The program waits in many places; a check that finds none has read nothing.
    QVERIFY2(waiting > 10, qPrintable(QStringLiteral("only %1 objects wait").arg(waiting)));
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
            return Untold(it.value(), m_needed.value(it.key()), ProductAllowances()) << QStringLiteral("(read)");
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
    QTest::newRow("pthread_cond_timedwait") << "^pthread_cond_timedwait$";
    QTest::newRow("pthread_cond_wait") << "^pthread_cond_wait$";
    QTest::newRow("pthread_join") << "^pthread_join$";
    QTest::newRow("sem_timedwait") << "^sem_timedwait$";
    QTest::newRow("QSemaphore::tryAcquire(1, 100)") << R"(^QSemaphore::tryAcquire\(int, int\))";
    QTest::newRow("clock_nanosleep") << "^clock_nanosleep$";
    QTest::newRow("usleep") << "^usleep$";
    QTest::newRow("QThread::sleep") << R"(^QThread::sleep\()";
    QTest::newRow("QThreadPool::waitForDone") << R"(^QThreadPool::waitForDone\()";
    QTest::newRow("QFuture::waitForFinished") << R"(^QFutureInterfaceBase::waitForFinished\()";
    QTest::newRow("QLocalSocket::waitForConnected") << R"(^QLocalSocket::waitForConnected\()";
    QTest::newRow("QTcpSocket::waitForConnected") << R"(^QAbstractSocket::waitForConnected\()";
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

// Every kind the check names is shown: the waits' fixture needs a symbol of each, in
// this build type.
void TestWallsWaits::checkFindsEachKind_data()
{
    QTest::addColumn<int>("kind");
    for (int w = 0; w < int(sizeof kWaits / sizeof kWaits[0]); ++w)
        QTest::newRow(kWaits[w].symbol) << w;
}

void TestWallsWaits::checkFindsEachKind()
{
    QFETCH(int, kind);
    const QStringList found = FixtureFaults(QStringLiteral("waits_fixture.cpp"));
    QVERIFY2(!found.isEmpty(), "the waits' fixture was not found");
    const QRegularExpression pattern = WaitPatterns().at(kind);
    bool any = false;
    for (const QString &entry : found)
        any = any || pattern.match(entry.section(QStringLiteral(": "), 0, 0)).hasMatch();
    QVERIFY2(any, qPrintable(QStringLiteral("no untold wait of the fixture is %1; found: %2")
                                 .arg(QLatin1String(kWaits[kind].what), found.join(QStringLiteral("; ")))));
}

// Asking whether it runs on the window's thread tells nothing: the wait of an object
// that only asks is found (asked_fixture.cpp).
void TestWallsWaits::checkFindsAWaitThatOnlyAsked()
{
    const QStringList found = FixtureFaults(QStringLiteral("asked_fixture.cpp"));
    QVERIFY2(!found.isEmpty(), "the asking fixture was not found");
    QVERIFY2(!found.filter(QRegularExpression(QStringLiteral(R"(^QThread::wait\()"))).isEmpty(),
             qPrintable(found.join(QStringLiteral("; "))));
}

// An allowance that lets nothing through fails the wall; one that lets a wait through
// does not.
void TestWallsWaits::checkFailsAnAllowanceThatStandsForNothing_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("stale");
    QTest::newRow("an object that tells its waits") << "noted_fixture.cpp" << R"(^QThread::wait\()" << true;
    QTest::newRow("a wait the object does not make") << "waits_fixture.cpp" << "^pthread_spin_lock$" << true;
    QTest::newRow("a wait the object makes untold") << "waits_fixture.cpp" << R"(^QThread::wait\()" << false;
}

void TestWallsWaits::checkFailsAnAllowanceThatStandsForNothing()
{
    QFETCH(QString, fixture);
    QFETCH(QString, symbol);
    QFETCH(bool, stale);
    QMap<QString, QString> objects;
    for (auto it = m_objects.fixtures.cbegin(); it != m_objects.fixtures.cend(); ++it) {
        if (it.value().endsWith(fixture))
            objects.insert(it.key(), it.value());
    }
    QCOMPARE(objects.size(), 1);
    const QByteArray file = objects.first().toUtf8();
    const QByteArray pattern = symbol.toUtf8();
    const QVector<StAllowed> allowed{{file.constData(), pattern.constData(), "the allowance tried"}};
    const QStringList found = WallFaults(objects, m_needed, allowed, nullptr);
    const QString staleLine = objects.first() + QStringLiteral(": an allowance (the allowance tried) no longer stands: take it off the list");
    QVERIFY2(found.contains(staleLine) == stale, qPrintable(found.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(TestWallsWaits)

#include "tst_walls_waits.moc"
