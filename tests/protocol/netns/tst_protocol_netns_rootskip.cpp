// A test that needs root gives up through RootTests: where the machine does not give
// it what it needs it skips, but under MESHLOOK_REQUIRE_ROOT_TESTS=1 (what
// `scripts/meshlook test` sets when run as root) the same want fails the run, so a
// build whose simulated switch is missing cannot pass as "every test passed".
//
// The case runs this program again as a child whose one test wants a segment with the
// simulated switch pointed at a program that does not exist, and reads its outcome.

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
    QTest::addColumn<bool>("fails");

    QTest::newRow("not required: a skip") << QString() << false;
    QTest::newRow("required off: a skip") << QStringLiteral("0") << false;
    QTest::newRow("required as root: a failure") << QStringLiteral("1") << true;
}

void TestProtocolNetnsRootSkip::missingSimulatedSwitch()
{
    QFETCH(QString, required);
    QFETCH(bool, fails);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("vrmp_sim_switch"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChild), QStringLiteral("1"));
    env.insert(QStringLiteral("MESHLOOK_SIM_SWITCH"), missing);
    env.remove(QStringLiteral("MESHLOOK_REQUIRE_ROOT_TESTS"));
    if (!required.isNull())
        env.insert(QStringLiteral("MESHLOOK_REQUIRE_ROOT_TESTS"), required);

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
    // Generous: the child only looks for a file; a hang shows here, a busy machine not.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromLocal8Bit(child.readAll());

    // The reason is the same either way: the missing program, named.
    const QString reason = QStringLiteral("the simulated switch program is missing: \"%1\"").arg(missing);
    QVERIFY2(out.contains(reason), qPrintable(out));
    if (fails) {
        QVERIFY2(child.exitCode() != 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : TestNeedsASegment::segmentWithTheSimulatedSwitch()")),
                 qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("SKIP   :")), qPrintable(out));
    } else {
        QVERIFY2(child.exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("SKIP   : TestNeedsASegment::segmentWithTheSimulatedSwitch()")),
                 qPrintable(out));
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
