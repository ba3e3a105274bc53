// Large label-setting files: the largest network's labels are read whole and at once;
// a file of more label rows than any network of ours holds is refused as a whole, with
// the event of a file of the wrong form, and kept aside before it is overwritten; VLAN
// rows past what the registered list holds are left unread.

#include "RegistryFixture.h"
#include "common/QvzFileLimits.h"
#include "registry/RegisteredVlanBounds.h"
#include "support/BenchFigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using namespace RegistryTest;

namespace {

// A whole file of `labels` label rows of distinct MACs, as the writer writes them, and
// `vlans` VLAN rows.
QByteArray LargeFile(int labels, int vlans)
{
    QByteArray bytes("\xEF\xBB\xBF[FORMAT]\nTYPE = LANMAP_LABEL_KT\nVERSION = 1.3\n\n[USER_SETTING]\n");
    bytes.reserve(labels * 110 + vlans * 30 + 100);
    for (int i = 0; i < labels; ++i) {
        bytes += QByteArray::number(0x020000000000LL + i, 16).rightJustified(12, '0') + " = \"Label "
            + QByteArray::number(i) + "\", \"\", \"Example Networks\", \"Model\", on, \"\", off, off, \"\", \"-\", \"-\"\n";
    }
    bytes += "\n[VLAN_LIST]\n";
    for (int i = 0; i < vlans; ++i)
        bytes += QByteArray::number(i % 10000) + " = \"v\", \"" + QByteArray::number(i % 255 + 2) + "\"\n";
    bytes += "\n";
    return bytes;
}

} // namespace

class TestRegistryLabelBound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void largeFiles_data();
    void largeFiles();

private:
    std::unique_ptr<Fixture> m_f;
    quint32 m_ouiCode = 0; // the OUI list's read code, the same for every case
};

void TestRegistryLabelBound::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    PrepareDataFolder();
    // The OUI list next to the program is the IEEE's whole one: read once here, not
    // again beside every case's start-up read.
    FakeRegistryHost host;
    CModelInfo registry(&host, host.Collaborators());
    m_ouiCode = registry.ReadOuiFile();
}

void TestRegistryLabelBound::init()
{
    m_f = LabelFileFixture();
}

void TestRegistryLabelBound::cleanup()
{
    m_f.reset();
}

void TestRegistryLabelBound::largeFiles_data()
{
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("vlans");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("keptVlans"); // VLAN rows taken beside the default one
    QTest::newRow("labels at the bound") << kMaxLabelRows << 3 << 0u << 3;
    QTest::newRow("one label row over the bound") << kMaxLabelRows + 1 << 3 << 0x20000005u << 0;
    // The registered list holds the default VLAN and 32 more: the rows after those are
    // left unread, and the file is written again with what the list holds.
    QTest::newRow("VLAN rows the list holds") << 10 << kMaxRegisteredVlans - 1 << 0u << kMaxRegisteredVlans - 1;
    QTest::newRow("one VLAN row past what the list holds")
        << 10 << kMaxRegisteredVlans << 0u << kMaxRegisteredVlans - 1;
    QTest::newRow("every VLAN ID once") << 10 << 10000 << 0u << kMaxRegisteredVlans - 1;
    QTest::newRow("more VLAN rows than VLAN IDs") << 10 << 10001 << 0u << kMaxRegisteredVlans - 1;
}

void TestRegistryLabelBound::largeFiles()
{
    QFETCH(int, labels);
    QFETCH(int, vlans);
    QFETCH(quint32, code);
    QFETCH(int, keptVlans);
    CModelInfo &r = *m_f->registry;
    const QString path = CModelInfo::LabelSettingFilePath();
    const QByteArray file = LargeFile(labels, vlans);
    QVERIFY(WriteAll(path, file));
    m_f->host.vlans = {Vlan(1, 1, QStringLiteral("default")), Vlan(2, 30, QStringLiteral("window"))};

    // A row checked against every row before it made this take hours: a bound that
    // shows a hang, not a measure of speed (the benchmark measures). The CPU time of
    // this thread, which other work on the machine does not stretch.
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = BenchFigures::ThreadCpuMs();
    QCOMPARE(r.Initialize(), static_cast<int>(m_ouiCode));
    const double cpuMs = BenchFigures::ThreadCpuMs() - cpuStart;
    qInfo("read at start in %lld ms, %.0f ms of CPU", static_cast<long long>(clock.elapsed()), cpuMs);
    QVERIFY2(cpuMs < 120000, qPrintable(QStringLiteral("reading took %1 ms of CPU").arg(cpuMs)));

    const auto events = m_f->host.network.read(m_f->host.network.events);
    const QList<CModelLabelInfo> read = r.GetModelLabelInfoList();
    if (code == 0) {
        QCOMPARE(events.size(), 0);
        QCOMPARE(read.size(), labels);
        QCOMPARE(read.last().GetModelLabel(), QStringLiteral("Label %1").arg(labels - 1));
        QCOMPARE(m_f->host.vlans.size(), 1 + keptVlans);
        QCOMPARE(m_f->host.vlans.last().registNum, (keptVlans - 1) % 255 + 2);
        // Rewritten in the same form, with the rows the list holds.
        QCOMPARE(ReadAll(path).size(), LargeFile(labels, keptVlans).size());
        QVERIFY(!QFile::exists(path + QStringLiteral(".bad")));
        return;
    }
    // Refused as a whole: nothing taken, the file of the wrong form's event, the
    // window's VLAN list kept, the file left as it is.
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).number, 37u);
    QCOMPARE(read.size(), 0);
    QCOMPARE(m_f->host.vlanReplacements, 0);
    QCOMPARE(m_f->host.vlans.at(1).vlanName, QStringLiteral("window"));
    QCOMPARE(ReadAll(path), file);
    // The first save keeps it aside before it writes over it.
    r.ChangeModelName(Mac(1), QStringLiteral("M"));
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), file);
    QVERIFY(ReadAll(path).contains("\"M\""));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestRegistryLabelBound test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registry_labelbound.moc"
