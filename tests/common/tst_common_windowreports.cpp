// A wait the window's thread made fails the test program it came in, as it fails the
// real program's end-to-end tests: the test function it came in, or the run where it
// came outside any. A scope that expects such waits, or stands for the program's end,
// passes.
//
// The case runs this program again as a child that makes one wait where a row says,
// and reads its outcome.

#include "common/QvzWindowWait.h"
#include "support/WindowWaitReports.h"

#include <QtTest>

#include <QProcess>

#include <memory>
#include <thread>

namespace {

const char *const kWhere = "MESHLOOK_WINDOW_REPORTS_WHERE";
const char *const kScope = "MESHLOOK_WINDOW_REPORTS_SCOPE";

// Makes the child's one wait if the row puts it here, within the row's scope.
void WaitIf(const char *here)
{
    if (qgetenv(kWhere) != here)
        return;
    const QByteArray scope = qgetenv(kScope);
    std::unique_ptr<CExpectedWindowWaits> expected;
    std::unique_ptr<CProgramEnding> ending;
    if (scope == "expected")
        expected = std::make_unique<CExpectedWindowWaits>();
    else if (scope == "ending")
        ending = std::make_unique<CProgramEnding>();
    if (scope == "worker")
        std::thread([] { QvzWindowWait::Note("child wait"); }).join();
    else
        QvzWindowWait::Note("child wait");
}

} // namespace

class TestWindowReportsChild : public QObject
{
    Q_OBJECT

public:
    ~TestWindowReportsChild() override { WaitIf("destructor"); }

private slots:
    void initTestCase() { WaitIf("initTestCase"); }
    void aFunction() { WaitIf("function"); }
    void cleanupTestCase() { WaitIf("cleanupTestCase"); }
};

class TestCommonWindowReports : public QObject
{
    Q_OBJECT

private slots:
    void waitOnTheWindowThreadFailsTheTest_data();
    void waitOnTheWindowThreadFailsTheTest();
};

void TestCommonWindowReports::waitOnTheWindowThreadFailsTheTest_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("scope"); // "", "expected", "ending", "worker"
    QTest::addColumn<QString>("failure"); // the line that fails the run; empty: it passes
    const QString child = QStringLiteral("FAIL!  : TestWindowReportsChild::");
    const QString line = QLatin1String(QvzWindowWait::kReportPrefix) + QStringLiteral(" child wait bound -1 ms");
    QTest::newRow("in a test function") << "function" << "" << child + "aFunction() " + line;
    QTest::newRow("in initTestCase") << "initTestCase" << "" << child + "initTestCase() " + line;
    QTest::newRow("in cleanupTestCase") << "cleanupTestCase" << "" << child + "cleanupTestCase() " + line;
    QTest::newRow("as the test object is taken down")
        << "destructor" << "" << "FAIL!  : 1 wait(s) of the window's thread as the test program ended";
    QTest::newRow("expected in a test function") << "function" << "expected" << "";
    QTest::newRow("expected as the test object is taken down") << "destructor" << "expected" << "";
    QTest::newRow("at the program's end in a test function") << "function" << "ending" << "";
    QTest::newRow("at the program's end as the test object is taken down") << "destructor" << "ending" << "";
    QTest::newRow("on a worker's thread") << "function" << "worker" << "";
}

void TestCommonWindowReports::waitOnTheWindowThreadFailsTheTest()
{
    QFETCH(QString, where);
    QFETCH(QString, scope);
    QFETCH(QString, failure);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kWhere), where);
    env.insert(QLatin1String(kScope), scope);
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(run.waitForStarted());
    // Generous: the child runs three empty functions; a hang shows here, a busy machine not.
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromLocal8Bit(run.readAll());
    if (failure.isEmpty()) {
        QVERIFY2(run.exitCode() == 0, qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("FAIL!")), qPrintable(out));
    } else {
        QVERIFY2(run.exitCode() != 0, qPrintable(out));
        QVERIFY2(out.contains(failure), qPrintable(out));
        QCOMPARE(out.count(QStringLiteral("FAIL!  :")), 1);
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kWhere)) {
        TestWindowReportsChild child;
        return QTest::qExec(&child, argc, argv);
    }
    TestCommonWindowReports test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_common_windowreports.moc"
