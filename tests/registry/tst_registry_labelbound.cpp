// Large label-setting files: the largest network's labels are read whole and at once;
// a file of more label rows than any network of ours holds is refused as a whole, with
// the event of a file of the wrong form, and kept aside before it is overwritten; VLAN
// rows past what the registered list holds are left unread, and the file that held
// them is kept aside before it is rewritten.

#include "RegistryFixture.h"
#include "support/SavesDone.h"
#include "common/QvzFileLimits.h"
#include "registry/LabelSettingFile.h"
#include "registry/RegisteredVlanBounds.h"
#include "support/BenchFigures.h"
#include "support/FifoTrap.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
    void fileThatCannotBeReadLetsTheStartGoOn_data();
    void fileThatCannotBeReadLetsTheStartGoOn();
    void longestRowTheWriterWritesIsReadBack();
    void saveOfMoreLabelsThanTheReaderTakesKeepsTheFile();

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
    // Taken down as only the program's end takes the registry down.
    std::unique_ptr<CModelInfo, CQvzDeleteAtProgramEnd> registry(new CModelInfo(&host, host.Collaborators()));
    m_ouiCode = registry->ReadOuiFile();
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
    // left unread, and the file is written again with what the list holds, once it is
    // kept aside.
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
        // Rewritten in the same form, with the rows the list holds; a file that held
        // more is kept aside first, whole.
        QCOMPARE(ReadAll(path).size(), LargeFile(labels, keptVlans).size());
        if (vlans > keptVlans)
            QVERIFY(ReadAll(path + QStringLiteral(".bad")) == file);
        else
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
    QVERIFY(SavesDone());
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), file);
    QVERIFY(ReadAll(path).contains("\"M\""));
}

void TestRegistryLabelBound::fileThatCannotBeReadLetsTheStartGoOn_data()
{
    QTest::addColumn<QString>("kind"); // "fifo", "sparse:<bytes>" (a head, then zeros), "line:<chars>", "empty:<lines>"
    QTest::addColumn<quint32>("code");

    QTest::newRow("a FIFO") << QStringLiteral("fifo") << 0x20000004u;
    // Zeros are no line end: the file is one line as long as the file.
    QTest::newRow("1.9 GiB without a line end") << QStringLiteral("sparse:%1").arg(1900LL << 20) << 0x20000005u;
    QTest::newRow("3 GiB without a line end") << QStringLiteral("sparse:%1").arg(3LL << 30) << 0x20000005u;
    QTest::newRow("one byte over the file bound") << QStringLiteral("sparse:%1").arg(kMaxLabelFileBytes + 1)
                                                  << 0x20000005u;
    QTest::newRow("a row one character over the line bound")
        << QStringLiteral("line:%1").arg(kMaxLabelLineChars + 1) << 0x20000005u;
    QTest::newRow("more lines than a file holds, all empty") << QStringLiteral("empty:%1").arg(kMaxLabelFileLines + 1)
                                                             << 0x20000005u;
}

// A file that cannot be read gives its code and event within seconds, never holds an
// over-long line whole, and is kept aside as it is before the first save writes over
// it; the start goes on.
void TestRegistryLabelBound::fileThatCannotBeReadLetsTheStartGoOn()
{
    QFETCH(QString, kind);
    QFETCH(quint32, code);
    CModelInfo &r = *m_f->registry;
    const QString path = CModelInfo::LabelSettingFilePath();
    const QString bad = path + QStringLiteral(".bad");
    const QByteArray head("\xEF\xBB\xBF[FORMAT]\nTYPE = LANMAP_LABEL_KT\nVERSION = 1.3\n\n[USER_SETTING]\n");
    qint64 size = -1;
    if (kind == QLatin1String("fifo")) {
        QVERIFY(FifoTrap::Make(path));
    } else if (kind.startsWith(QLatin1String("sparse:"))) {
        QVERIFY(WriteAll(path, head));
        QVERIFY(QFile::resize(path, kind.mid(7).toLongLong())); // no disk is used
    } else if (kind.startsWith(QLatin1String("line:"))) {
        QVERIFY(WriteAll(path, head + "020000000001 = \"" + QByteArray(kind.mid(5).toInt() - 17, 'a') + "\"\n"));
    } else {
        QVERIFY(WriteAll(path, head + QByteArray(kind.mid(6).toInt(), '\n')));
    }
    if (kind != QLatin1String("fifo"))
        size = QFileInfo(path).size();

    QVERIFY2(FifoTrap::RunsWithin([&] { r.Initialize(); }, 30000, {path}), "reading the label file at start did not end");
    const auto events = m_f->host.network.read(m_f->host.network.events);
    QCOMPARE(r.GetModelLabelInfoList().size(), 0);
    if (code == 0x20000005u) {
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).number, 37u);
    } else {
        QCOMPARE(events.size(), 0);
    }

    // The first save keeps what stood there aside, unread, and writes the labels.
    const auto saveOnce = [&] {
        r.ChangeModelName(Mac(1), QStringLiteral("M"));
        while (!CQvzSaveQueue::Shared().Idle())
            QThread::msleep(5);
    };
    QVERIFY2(FifoTrap::RunsWithin(saveOnce, 30000, {path, bad}),
             "saving the label file did not end");
    if (size >= 0)
        QCOMPARE(QFileInfo(bad).size(), size);
    else
        QVERIFY(FifoTrap::IsFifo(bad));
    QVERIFY(ReadAll(path).contains("\"M\""));
}

// The longest row the writer writes is read back whole; a row longer than any the
// dialogs make is left out rather than making the whole file one that is refused.
void TestRegistryLabelBound::longestRowTheWriterWritesIsReadBack()
{
    const QString text(CModelLabelInfo::MaxTextLength, QLatin1Char(','));
    CModelLabelInfo longest;
    longest.SetMacAddr(Mac(1));
    QCOMPARE(longest.SetModelLabel(text), 0);
    QCOMPARE(longest.SetModelMaker(text), 0);
    QCOMPARE(longest.SetModelName(text), 0);
    longest.SetModelIconFile(QString(255, QLatin1Char('"')));
    longest.SetAccessBrowseURL(QString(200, QLatin1Char(',')));
    longest.SetConfigApplyFile(QLatin1Char('/') + QString(4095, QLatin1Char('\\')));
    longest.SetConfigApplyTime(QString(64, QLatin1Char(',')));
    CModelLabelInfo longer = longest;
    longer.SetMacAddr(Mac(2));
    longer.SetConfigApplyFile(QString(kMaxLabelLineChars, QLatin1Char('x')));
    const QByteArray bytes = LabelSettingFile::Write({longest, longer}, {}, {});
    QVERIFY(!bytes.contains(Mac(2).toHex()));

    QTextStream in(bytes);
    in.setCodec("UTF-8");
    QCOMPARE(LabelSettingFile::CheckHead(in), 0u);
    QList<CModelLabelInfo> labels;
    QList<vlanData_t> vlans;
    bool vlanSeen = false;
    QCOMPARE(LabelSettingFile::ParseBody(in, &labels, &vlans, &vlanSeen, {}), 0u);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.at(0).GetConfigApplyFile(), longest.GetConfigApplyFile());
    QCOMPARE(labels.at(0).GetModelIconFile(), longest.GetModelIconFile());
}

// A label list grown past what the reader takes is not written: the file would be
// refused whole at the next start. The file there stays as it was.
void TestRegistryLabelBound::saveOfMoreLabelsThanTheReaderTakesKeepsTheFile()
{
    CModelInfo &r = *m_f->registry;
    const QString path = CModelInfo::LabelSettingFilePath();
    QVERIFY(WriteAll(path, LargeFile(kMaxLabelRows, 0)));
    QCOMPARE(r.Initialize(), static_cast<int>(m_ouiCode));
    QCOMPARE(r.GetModelLabelInfoList().size(), kMaxLabelRows);
    const QByteArray before = ReadAll(path);
    r.ChangeModelName(QByteArray::fromHex("06000000aaaa"), QStringLiteral("One more"));
    QCOMPARE(r.GetModelLabelInfoList().size(), kMaxLabelRows + 1);
    QCOMPARE(r.SaveLabelSettingFile(), LabelSettingFile::kErrWrite);
    QCOMPARE(ReadAll(path), before);
    QVERIFY(!QFile::exists(path + QStringLiteral(".bad")));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestRegistryLabelBound test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registry_labelbound.moc"
