// A test that needs root gives up through RootTests: where the machine does not give
// it what it needs it skips, but under MESHLOOK_REQUIRE_ROOT_TESTS=1 (what
// `scripts/meshlook test` sets when run as root) the same want fails the run, so a
// build whose simulated switch is missing cannot pass as "every test passed".
//
// The case runs this program again as a child whose test wants a segment with the
// simulated switch pointed at a program that does not exist, and reads its outcome.
// The child gives up as a root test should, or with a plain QSKIP, or by returning:
// under MESHLOOK_REQUIRE_ROOT_TESTS=1 the segment's want fails it all the same.

#include "protocol/netns/VrmpTestNetwork.h"
#include "support/RootTests.h"

#include <QtTest>

#include <QProcess>

namespace {

const char *const kChild = "MESHLOOK_ROOTSKIP_CHILD";

} // namespace

// The child: a root test as every namespace test is written.
class TestNeedsASegment : public QObject
{
    Q_OBJECT

private slots:
    void segmentWithTheSimulatedSwitch()
    {
        VrmpTestNetwork net;
        QString whyNot;
        if (!net.SetUp(&whyNot))
            MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
        QFAIL("a segment came up without its simulated switch");
    }
    void segmentWithAPlainSkip()
    {
        VrmpTestNetwork net;
        QString whyNot;
        if (!net.SetUp(&whyNot))
            QSKIP(qPrintable(whyNot));
        QFAIL("a segment came up without its simulated switch");
    }
    void segmentThenReturn()
    {
        VrmpTestNetwork net;
        QString whyNot;
        if (!net.SetUp(&whyNot))
            return;
        QFAIL("a segment came up without its simulated switch");
    }
};

class TestProtocolNetnsRootSkip : public QObject
{
    Q_OBJECT

private slots:
    void missingSimulatedSwitch_data();
    void missingSimulatedSwitch();
};

void TestProtocolNetnsRootSkip::missingSimulatedSwitch_data()
{
    QTest::addColumn<QString>("required"); // the variable's value; empty: not set
    QTest::addColumn<QString>("child");    // the child's test function
    QTest::addColumn<QString>("outcome");  // "skip", "pass" or "fail"

    const QString rootTest = QStringLiteral("segmentWithTheSimulatedSwitch");
    const QString plainSkip = QStringLiteral("segmentWithAPlainSkip");
    const QString returns = QStringLiteral("segmentThenReturn");
    QTest::newRow("not required: a skip") << QString() << rootTest << QStringLiteral("skip");
    QTest::newRow("required off: a skip") << QStringLiteral("0") << rootTest << QStringLiteral("skip");
    QTest::newRow("required as root: a failure") << QStringLiteral("1") << rootTest << QStringLiteral("fail");
    QTest::newRow("plain QSKIP, not required: a skip") << QString() << plainSkip << QStringLiteral("skip");
    QTest::newRow("plain QSKIP, required as root: a failure") << QStringLiteral("1") << plainSkip
                                                               << QStringLiteral("fail");
    QTest::newRow("return, not required: a pass") << QString() << returns << QStringLiteral("pass");
    QTest::newRow("return, required as root: a failure") << QStringLiteral("1") << returns << QStringLiteral("fail");
}

void TestProtocolNetnsRootSkip::missingSimulatedSwitch()
{
    QFETCH(QString, required);
    QFETCH(QString, child);
    QFETCH(QString, outcome);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("vrmp_sim_switch"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChild), QStringLiteral("1"));
    env.insert(QStringLiteral("MESHLOOK_SIM_SWITCH"), missing);
    env.remove(QStringLiteral("MESHLOOK_REQUIRE_ROOT_TESTS"));
    if (!required.isNull())
        env.insert(QStringLiteral("MESHLOOK_REQUIRE_ROOT_TESTS"), required);

    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), QStringList{child});
    QVERIFY(run.waitForStarted());
    // Generous: the child only looks for a file; a hang shows here, a busy machine not.
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromLocal8Bit(run.readAll());

    // The reason is the same either way, where one is given: the missing program, named.
    const QString reason = QStringLiteral("the simulated switch program is missing: \"%1\"").arg(missing);
    if (outcome != QLatin1String("pass"))
        QVERIFY2(out.contains(reason), qPrintable(out));
    const QString function = QStringLiteral("TestNeedsASegment::%1()").arg(child);
    if (outcome == QLatin1String("fail")) {
        QVERIFY2(run.exitCode() != 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : ") + function), qPrintable(out));
        // A root test's own give-up adds no skip; a plain QSKIP may still log one.
        if (child == QLatin1String("segmentWithTheSimulatedSwitch"))
            QVERIFY2(!out.contains(QStringLiteral("SKIP   :")), qPrintable(out));
        // One failure, not one from the segment and another from the test's own skip.
        QCOMPARE(out.count(QStringLiteral("FAIL!  :")), 1);
    } else {
        QVERIFY2(run.exitCode() == 0, qPrintable(out));
        const QString shown = outcome == QLatin1String("skip") ? QStringLiteral("SKIP   : ") : QStringLiteral("PASS   : ");
        QVERIFY2(out.contains(shown + function), qPrintable(out));
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChild)) {
        TestNeedsASegment child;
        return QTest::qExec(&child, argc, argv);
    }
    TestProtocolNetnsRootSkip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_protocol_netns_rootskip.moc"
