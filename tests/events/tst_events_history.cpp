// The history files: the bytes written, reading back, the 1000 cap at load, the
// corrupt-file table, the writer's queue and flags, the mended faults (whole-file
// saves, escaped texts, the generation counter, the last requests written on
// stop), and a kill during a rewrite in a child process.

#include "FakeEventContext.h"

#include "events/CNetworkEventStore.h"
#include "events/EventMessageText.h"
#include "events/HistoryFileFormat.h"

#include "common/QvzFileLimits.h"
#include "common/QvzResult.h"
#include "support/CutWrites.h"
#include "support/FifoTrap.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using Ports = QList<quint32>;

namespace {

const QByteArray kSwitch = Mac(0x0a);
const QByteArray kTerminal = Mac(0x21, 0x04);

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QDateTime At(int seconds)
{
    return QDateTime(QDate(2024, 1, 31), QTime(0, 0)).addSecs(seconds);
}

// The events of the checked-in expected file, built field by field.
QList<CNetworkEventInfo> ExpectedEvents()
{
    QList<CNetworkEventInfo> events;
    events.append(CNetworkEventInfo(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), 3, kSwitch, kSwitch, Ports{2, 5},
                                    CCorrectRouteInfo(), 0, QString(), 0));
    events.append(CNetworkEventInfo(QDateTime(QDate(2024, 2, 1), QTime(8, 0, 0)), 56, kSwitch, kTerminal, Ports{7},
                                    CCorrectRouteInfo(kSwitch, 7), 2, QStringLiteral("name"), 7, 1,
                                    QStringLiteral("192.0.2.7"), 1));
    events.last().SetMonitoringStatusNumber(2001);
    events.append(CNetworkEventInfo(QDateTime(QDate(2024, 2, 1), QTime(8, 0, 1)), 11, kSwitch, kSwitch, Ports{},
                                    CCorrectRouteInfo(), 0, QStringLiteral("7"), 7));
    events.append(CNetworkEventInfo(QDateTime(), 61));
    return events;
}

QByteArray FileOf(const QList<CNetworkEventInfo> &events)
{
    QByteArray bytes = QvzHistoryFile::ByteOrderMark();
    for (const CNetworkEventInfo &e : events)
        bytes += QvzHistoryFile::FormatHistoryLine(e);
    return bytes;
}

// Field by field, dates to the second.
bool SameEvent(const CNetworkEventInfo &a, const CNetworkEventInfo &b)
{
    return a.GetDate() == b.GetDate() && a.GetEventNum() == b.GetEventNum()
        && a.GetParentMacAddr() == b.GetParentMacAddr() && a.GetChildMacAddr() == b.GetChildMacAddr()
        && a.GetPortNum() == b.GetPortNum()
        && a.GetCorrectRouteInfo().GetCorrectMacAddr() == b.GetCorrectRouteInfo().GetCorrectMacAddr()
        && a.GetCorrectRouteInfo().GetCorrectPortNum() == b.GetCorrectRouteInfo().GetCorrectPortNum()
        && a.GetQueueNum() == b.GetQueueNum() && a.GetFreeString() == b.GetFreeString()
        && a.GetGlobalPortNum() == b.GetGlobalPortNum() && a.GetSupplyLevel() == b.GetSupplyLevel()
        && a.GetChildIPAddr() == b.GetChildIPAddr() && a.GetMaxSupplyLevel() == b.GetMaxSupplyLevel()
        && a.GetMonitoringStatusNumber() == b.GetMonitoringStatusNumber();
}

void Drain(CHistoryFileWriteThread *writer)
{
    while (writer->IsRequestWrite())
        writer->WriteHistoryFile();
}

// A context that runs a hook the first time the writer builds a message: the
// moment between its copy of the list and the commit of its files.
class HookContext : public FakeEventContext
{
public:
    int GetModelType(const QByteArray &mac) override
    {
        if (hook) {
            auto h = std::move(hook);
            hook = nullptr;
            h();
        }
        return FakeEventContext::GetModelType(mac);
    }
    std::function<void()> hook;
};

// The child of the kill test: keeps appending events, so the running writer keeps
// rewriting a history of about 1000 lines, until the parent kills it.
int RunRewriteChild(const char *folder)
{
    CNetworkEventStore store(nullptr, QString::fromLocal8Bit(folder));
    quint32 port = 1;
    for (; port <= 900; ++port)
        store.RegistNetworkEventInfoListCmn(kSwitch, 3, port, 11, 0);
    store.GetHistoryFileWriteThread()->StartRequest();
    fputs("ready\n", stdout);
    fflush(stdout);
    for (;; ++port) {
        store.RegistNetworkEventInfoListCmn(kSwitch, 3, port, 11, 0);
        QThread::msleep(2);
    }
}

} // namespace

class TestEventHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linesMatchTheCheckedInFile();
    void writtenAndReadBackIsIdentical();
    void thousandEventsRoundTrip();
    void longFileLoadsItsNewestThousand();
    void lineEndsMakeNoPhantomEvent_data();
    void lineEndsMakeNoPhantomEvent();
    void corruptFiles_data();
    void corruptFiles();
    void invalidFileLeavesOneEvent61InBothFiles();
    void invalidFileIsKeptAside_data();
    void invalidFileIsKeptAside();
    void linkedHistoryIsKeptAsACopy_data();
    void linkedHistoryIsKeptAsACopy();
    void restartKeepsTheStoredTexts_data();
    void restartKeepsTheStoredTexts();
    void byteErrorMutation();
    void missingFileStartsEmptyAndWritesNothing();
    void fileThatCannotBeReadLetsTheStartGoOn_data();
    void fileThatCannotBeReadLetsTheStartGoOn();
    void longestHistoryTheWriterWritesIsReadBack();
    void freeTextsCannotSplitALine();
    void displayTextFileAndExport();
    void emptyHistoryWritesNoFile();
    void readingFlagHoldsTheWriter();
    void failedOpenLeavesTheOldFiles();
    void rewriteCutShortKeepsTheOldFile_data();
    void rewriteCutShortKeepsTheOldFile();
    void requestTakenBeforeDeleteAllWritesNothingBack();
    void pendingRequestWrittenOnStop();
    void killDuringRewriteLeavesOldOrNewFile();

private:
    QTemporaryDir *m_dir = nullptr;
    HookContext *m_context = nullptr;
    CNetworkEventStore *m_store = nullptr;
    QString Csv() const { return m_dir->filePath(QStringLiteral("history.csv")); }
    QString Txt() const { return m_dir->filePath(QStringLiteral("history.txt")); }
    QList<CNetworkEventInfo> Events()
    {
        QList<CNetworkEventInfo> list;
        m_store->GetNetworkEventInfo(list);
        return list;
    }
};

void TestEventHistory::init()
{
    m_dir = new QTemporaryDir;
    m_context = new HookContext;
    FakeDevice sw;
    sw.modelType = 0;
    sw.messageLabel = QStringLiteral("core");
    m_context->SetDevice(kSwitch, sw);
    m_store = new CNetworkEventStore(m_context, m_dir->path());
}

void TestEventHistory::cleanup()
{
    delete m_store;
    delete m_context;
    delete m_dir;
}

void TestEventHistory::linesMatchTheCheckedInFile()
{
    const QByteArray expected = ReadAll(QFINDTESTDATA("data/history_expected.csv"));
    QVERIFY(expected.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(FileOf(ExpectedEvents()), expected);
    QVERIFY(!expected.contains('\r'));
    // The example line of the format description, field for field.
    QCOMPARE(QvzHistoryFile::FormatHistoryLine(ExpectedEvents().first()),
             QByteArray("20240131235959,3,02000000000a,02000000000a,2-5,,0,0,,0,0,,0,0\n"));
}

void TestEventHistory::writtenAndReadBackIsIdentical()
{
    const QByteArray expected = ReadAll(QFINDTESTDATA("data/history_expected.csv"));
    WriteAll(Csv(), expected);
    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_SUCCESS));
    const QList<CNetworkEventInfo> loaded = Events();
    const QList<CNetworkEventInfo> built = ExpectedEvents();
    QCOMPARE(loaded.size(), built.size());
    for (int i = 0; i < built.size(); ++i)
        QVERIFY2(SameEvent(loaded.at(i), built.at(i)), qPrintable(QString::number(i)));
    // Loading rewrites only the display text; the next full rewrite gives the same bytes.
    QCOMPARE(m_store->GetHistoryFileWriteThread()->PendingRequests().size(), 1);
    QCOMPARE(m_store->GetHistoryFileWriteThread()->PendingRequests().first().flags, quint8(2));
    m_store->GetHistoryFileWriteThread()->Request();
    Drain(m_store->GetHistoryFileWriteThread());
    QCOMPARE(ReadAll(Csv()), expected);
}

void TestEventHistory::thousandEventsRoundTrip()
{
    QList<CNetworkEventInfo> events;
    for (int i = 0; i < 1000; ++i) {
        CNetworkEventInfo e(At(i), quint32(i % 70), Mac(quint8(i)), Mac(quint8(i + 1), 0x06), Ports{quint32(i), 7},
                            CCorrectRouteInfo(Mac(quint8(i + 2)), quint32(i + 3)), quint32(i % 8),
                            QStringLiteral("dev-%1").arg(i), quint32(i + 4), quint32(i % 2),
                            QStringLiteral("192.0.2.%1").arg(i % 250), quint32(i % 3));
        e.SetMonitoringStatusNumber(quint32(i * 1000));
        events.append(e);
    }
    const QByteArray bytes = FileOf(events);
    WriteAll(Csv(), bytes);
    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_SUCCESS));
    const QList<CNetworkEventInfo> loaded = Events();
    QCOMPARE(loaded.size(), 1000);
    for (int i = 0; i < 1000; ++i)
        QVERIFY2(SameEvent(loaded.at(i), events.at(i)), qPrintable(QString::number(i)));
    m_store->GetHistoryFileWriteThread()->Request();
    Drain(m_store->GetHistoryFileWriteThread());
    QCOMPARE(ReadAll(Csv()), bytes);
}

void TestEventHistory::longFileLoadsItsNewestThousand()
{
    QList<CNetworkEventInfo> events;
    for (int i = 0; i < 1200; ++i)
        events.append(CNetworkEventInfo(At(i), 3, kSwitch, kSwitch, Ports{quint32(i)}, CCorrectRouteInfo(), 0, {}, 0));
    WriteAll(Csv(), FileOf(events));
    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_SUCCESS));
    const QList<CNetworkEventInfo> loaded = Events();
    QCOMPARE(loaded.size(), 1000);
    QCOMPARE(loaded.first().GetPortNum(), (Ports{200}));
    QCOMPARE(loaded.last().GetPortNum(), (Ports{1199}));
    // Loading queued no rewrite per line.
    QCOMPARE(m_store->GetHistoryFileWriteThread()->PendingRequests().size(), 1);
}

void TestEventHistory::lineEndsMakeNoPhantomEvent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray a = "20240101000000,3,02000000000a,,1,,0,0,,0,0,,0,0";
    const QByteArray b = "20240101000001,4,02000000000a,,2,,0,0,,0,0,,0,0";
    QTest::newRow("final LF") << QByteArray("\xEF\xBB\xBF" + a + "\n" + b + "\n");
    QTest::newRow("no final LF") << QByteArray("\xEF\xBB\xBF" + a + "\n" + b);
    QTest::newRow("CR LF") << QByteArray("\xEF\xBB\xBF" + a + "\r\n" + b + "\r\n");
    QTest::newRow("no byte-order mark") << QByteArray(a + "\n" + b + "\n");
}

void TestEventHistory::lineEndsMakeNoPhantomEvent()
{
    QFETCH(QByteArray, bytes);
    WriteAll(Csv(), bytes);
    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_SUCCESS));
    const QList<CNetworkEventInfo> loaded = Events();
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded.at(0).GetEventNum(), 3u);
    QCOMPARE(loaded.at(1).GetEventNum(), 4u);
    QCOMPARE(loaded.at(1).GetMonitoringStatusNumber(), 0u);
    QVERIFY(loaded.at(1).GetDate().isValid());
}

void TestEventHistory::corruptFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");         // the event checked
    QTest::addColumn<QString>("expectLine"); // its fields as the writer writes them again

    const QByteArray full = "20240101000000,3,02000000000a,040000000021,1-2,02000000000b,9,4,x,5,1,192.0.2.1,1,77";
    QTest::newRow("15 fields on line 3")
        << QByteArray(full + "\n" + full + "\n" + full + ",extra\n" + full + "\n") << quint32(QVZ_ERR_HISTORY_DATA) << 1
        << 0 << QString("61");
    QTest::newRow("16 fields on line 1") << QByteArray(full + ",a,b\n") << quint32(QVZ_ERR_HISTORY_DATA) << 1 << 0
                                         << QString("61");
    QTest::newRow("9 fields keep the last 5 of the line before")
        << QByteArray(full + "\n20240102000000,4,02000000000c,,7,,0,0,y\n") << quint32(QVZ_SUCCESS) << 2 << 1
        << QString("20240102000000,4,02000000000c,,7,,0,0,y,5,1,192.0.2.1,1,77");
    QTest::newRow("a line cut after 6 fields keeps the old route port and MAC")
        << QByteArray(full + "\n20240102000000,4,,,,02000000000c") << quint32(QVZ_SUCCESS) << 2 << 1
        << QString("20240102000000,4,,,,02000000000b,9,4,x,5,1,192.0.2.1,1,77");
    QTest::newRow("bad date") << QByteArray("20241341250000,3,02000000000a,,1,,0,0,,0,0,,0,0\n") << quint32(QVZ_SUCCESS)
                              << 1 << 0 << QString(",3,02000000000a,,1,,0,0,,0,0,,0,0");
    QTest::newRow("short date") << QByteArray("2024010100000,3,,,,,0,0,,0,0,,0,0\n") << quint32(QVZ_SUCCESS) << 1 << 0
                                << QString(",3,,,,,0,0,,0,0,,0,0");
    QTest::newRow("numbers that are not numbers")
        << QByteArray("20240101000000,x3,02000000000a,,3-x-5,,q,-1,,z,,,,huge\n") << quint32(QVZ_SUCCESS) << 1 << 0
        << QString("20240101000000,0,02000000000a,,3-0-5,,0,0,,0,0,,0,0");
    QTest::newRow("negative event number is stored unsigned") << QByteArray(",-1\n") << quint32(QVZ_SUCCESS) << 1 << 0
                                                                << QString(",4294967295,,,,,0,0,,0,0,,0,0");
    QTest::newRow("an event number above the signed range reads back")
        << QByteArray(",4294967295\n") << quint32(QVZ_SUCCESS) << 1 << 0 << QString(",4294967295,,,,,0,0,,0,0,,0,0");
    QTest::newRow("bad MACs") << QByteArray(",1,02000000000,0200000000zz,,02:00:00:00:00:0a,0\n") << quint32(QVZ_SUCCESS)
                              << 1 << 0 << QString(",1,,,,,0,0,,0,0,,0,0");
    QTest::newRow("monitoring number keeps its low 32 bits")
        << QByteArray(",1,,,,,0,0,,0,0,,0,4294967297\n") << quint32(QVZ_SUCCESS) << 1 << 0
        << QString(",1,,,,,0,0,,0,0,,0,1");
    QTest::newRow("empty line inherits all but the date")
        << QByteArray(full + "\n\n") << quint32(QVZ_SUCCESS) << 2 << 1
        << QString(",3,02000000000a,040000000021,1-2,02000000000b,9,4,x,5,1,192.0.2.1,1,77");
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << quint32(QVZ_SUCCESS) << 0 << 0 << QString();
    QTest::newRow("empty file") << QByteArray() << quint32(QVZ_SUCCESS) << 0 << 0 << QString();
    QTest::newRow("invalid UTF-8 in the free string")
        << QByteArray(",1,,,,,0,0,\xff\xfe,0,0,,0,0\n") << quint32(QVZ_SUCCESS) << 1 << 0
        << QString(",1,,,,,0,0,\xef\xbf\xbd\xef\xbf\xbd,0,0,,0,0");
}

void TestEventHistory::corruptFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, result);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QString, expectLine);
    WriteAll(Csv(), bytes);
    QCOMPARE(m_store->ReadHistoryFile(), result);
    const QList<CNetworkEventInfo> loaded = Events();
    QCOMPARE(loaded.size(), count);
    if (count == 0)
        return;
    if (result == QVZ_ERR_HISTORY_DATA) {
        QCOMPARE(loaded.at(0).GetEventNum(), quint32(ENetworkEventNum::HistoryFileInvalid));
        QVERIFY(qAbs(loaded.at(0).GetDate().secsTo(QDateTime::currentDateTime())) < 60);
        return;
    }
    QCOMPARE(QString::fromUtf8(QvzHistoryFile::FormatHistoryLine(loaded.at(index))).chopped(1), expectLine);
}

void TestEventHistory::invalidFileLeavesOneEvent61InBothFiles()
{
    const QByteArray line = "20240101000000,3,02000000000a,,1,,0,0,,0,0,,0,0\n";
    WriteAll(Csv(), line + line + "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o\n" + line);
    WriteAll(Txt(), "old text\n");
    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_ERR_HISTORY_DATA));
    // The discarded history's files are gone until the writer writes the new one.
    QVERIFY(!QFile::exists(Csv()));
    QVERIFY(!QFile::exists(Txt()));
    Drain(m_store->GetHistoryFileWriteThread());
    const QList<QByteArray> csvLines = ReadAll(Csv()).mid(3).split('\n');
    QCOMPARE(csvLines.size(), 2); // one line and the empty rest after its LF
    QCOMPARE(csvLines.at(0).split(',').at(1), QByteArray("61"));
    const QByteArray text = ReadAll(Txt());
    QCOMPARE(text.count('\n'), 1);
    QVERIFY(text.contains("Historyファイルが不正です。Historyファイルを破棄しました。"));
}

void TestEventHistory::invalidFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QByteArray>("txt");   // null: no such file
    QTest::addColumn<QByteArray>("older"); // an older copy of both; null: none

    QByteArray good;
    QByteArray text("\xEF\xBB\xBF");
    for (int i = 0; i < 8; ++i) {
        good += "2024010100000" + QByteArray::number(i) + ",3,02000000000a,,1,,0,0,,0,0,,0,0\n";
        text += "2024/01/01 00:00:0" + QByteArray::number(i) + ": [02:00:00:00:00:0a] core:line\n";
    }
    const QByteArray sixteen = "20240101000009,3,02000000000a,,1,,0,0,,0,0,,0,0,x,y\n";
    QTest::newRow("16 fields after 8 good events") << QByteArray("\xEF\xBB\xBF" + good + sixteen) << text
                                                   << QByteArray();
    QTest::newRow("15 fields on line 1, no text file") << QByteArray(sixteen.left(sixteen.size() - 3) + "\n" + good)
                                                       << QByteArray() << QByteArray();
    QTest::newRow("an older copy stays") << QByteArray(good + sixteen) << text << QByteArray("older");
}

// Discarding the history in memory keeps both files aside first: what the user's
// history held is never lost with a line the reader cannot take.
void TestEventHistory::invalidFileIsKeptAside()
{
    QFETCH(QByteArray, csv);
    QFETCH(QByteArray, txt);
    QFETCH(QByteArray, older);
    WriteAll(Csv(), csv);
    if (!txt.isNull())
        WriteAll(Txt(), txt);
    if (!older.isNull()) {
        WriteAll(Csv() + ".bad", older);
        WriteAll(Txt() + ".bad", older);
    }
    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_ERR_HISTORY_DATA));
    // An older copy keeps its name; this one takes the next.
    const QString kept = older.isNull() ? QStringLiteral(".bad") : QStringLiteral(".bad.2");
    if (!older.isNull()) {
        QCOMPARE(ReadAll(Csv() + ".bad"), older);
        QCOMPARE(ReadAll(Txt() + ".bad"), older);
    }
    QCOMPARE(ReadAll(Csv() + kept), csv);
    if (txt.isNull())
        QVERIFY(!QFile::exists(Txt() + kept));
    else
        QCOMPARE(ReadAll(Txt() + kept), txt);

    // In memory and in the files, the history is event 61 alone.
    const QList<CNetworkEventInfo> loaded = Events();
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.at(0).GetEventNum(), quint32(ENetworkEventNum::HistoryFileInvalid));
    Drain(m_store->GetHistoryFileWriteThread());
    QCOMPARE(ReadAll(Csv()).mid(3).split(',').at(1), QByteArray("61"));
    QCOMPARE(ReadAll(Txt()).count('\n'), 1);
    QCOMPARE(ReadAll(Csv() + kept), csv);
}

void TestEventHistory::restartKeepsTheStoredTexts_data()
{
    QTest::addColumn<int>("events");   // the events of "history.csv"
    QTest::addColumn<int>("first");    // the first event "history.txt" holds (-1: one the cap dropped)
    QTest::addColumn<int>("lines");    // how many it holds; 0: no file
    QTest::addColumn<bool>("dated");   // its dates are those of the events
    QTest::addColumn<int>("kept");     // the texts kept, from event `first` on

    QTest::newRow("both files of one list") << 5 << 0 << 5 << true << 5;
    QTest::newRow("text one event behind") << 5 << 0 << 4 << true << 4;
    QTest::newRow("text one event behind a capped list") << 5 << -1 << 5 << true << 4;
    QTest::newRow("text of another history") << 5 << 0 << 5 << false << 0;
    QTest::newRow("no text file") << 5 << 0 << 0 << true << 0;
    QTest::newRow("one event") << 1 << 0 << 1 << true << 1;
}

// "history.txt" written while the devices were known (their serials, a stacked
// switch's port names) is written again at start, before the registry knows any
// device: the texts it held must come back as they were.
void TestEventHistory::restartKeepsTheStoredTexts()
{
    QFETCH(int, events);
    QFETCH(int, first);
    QFETCH(int, lines);
    QFETCH(bool, dated);
    QFETCH(int, kept);

    FakeEventContext known;
    FakeDevice sw;
    sw.modelType = 0;
    sw.messageLabel = QStringLiteral("S2W0001");
    sw.stacked = true;
    known.SetDevice(kSwitch, sw);
    HookContext blank; // the registry at start: no device yet

    // Event -1 is an older one that only the text file still holds (the cap dropped it).
    const auto eventAt = [](int i) {
        return CNetworkEventInfo(At(10 * i + 20), 3, kSwitch, kSwitch, Ports{quint32(201 + i)}, CCorrectRouteInfo(), 0,
                                 QString(), 0);
    };
    const auto textOf = [](IQvzEventContext &context, const CNetworkEventInfo &e) {
        QString message;
        ConvertEventMessage(context, message, e);
        return message;
    };
    QList<CNetworkEventInfo> list;
    for (int i = 0; i < events; ++i)
        list.append(eventAt(i));
    WriteAll(Csv(), FileOf(list));
    if (lines > 0) {
        QByteArray text = QvzHistoryFile::ByteOrderMark();
        for (int i = first; i < first + lines; ++i) {
            CNetworkEventInfo e = eventAt(i);
            if (!dated)
                e.SetDate(At(100000 + i));
            text += QvzHistoryFile::FormatDisplayLine(e, textOf(known, e));
        }
        WriteAll(Txt(), text);
    }
    QVERIFY(textOf(known, list.first()) != textOf(blank, list.first())); // the fixture shows the loss

    CNetworkEventStore store(&blank, m_dir->path());
    QCOMPARE(store.ReadHistoryFile(), quint32(QVZ_SUCCESS));
    Drain(store.GetHistoryFileWriteThread());
    // And the next event's full rewrite keeps them too.
    store.RegistNetworkEventInfoListCmn(kSwitch, 3, 1, 11, 0);
    Drain(store.GetHistoryFileWriteThread());

    const QList<QByteArray> written = ReadAll(Txt()).mid(3).split('\n');
    QCOMPARE(written.size(), events + 2); // and the new event, and the empty rest after the last LF
    const int keptFrom = qMax(first, 0);
    for (int i = 0; i < events; ++i) {
        const bool keeps = i >= keptFrom && i < keptFrom + kept;
        const QString expected = textOf(keeps ? static_cast<IQvzEventContext &>(known) : blank, list.at(i));
        QCOMPARE(QString::fromUtf8(written.at(i)),
                 QString::fromUtf8(QvzHistoryFile::FormatDisplayLine(list.at(i), expected)).chopped(1));
    }
}

// A valid file with 2 % of its bytes changed: either it still loads, line for
// line, or one of its lines now has 15 fields and the history is discarded.
void TestEventHistory::byteErrorMutation()
{
    QList<CNetworkEventInfo> events;
    for (int i = 0; i < 300; ++i)
        events.append(CNetworkEventInfo(At(i), 3, kSwitch, kTerminal, Ports{quint32(i), 2},
                                        CCorrectRouteInfo(kSwitch, 5), 1, QStringLiteral("dev"), 6, 0, {}, 0));
    const QByteArray clean = FileOf(events);
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QRandomGenerator random(seed);
        QByteArray bytes = clean;
        for (int k = 0; k < bytes.size() / 50; ++k)
            bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));

        // What the reader must conclude, from the mutated bytes themselves.
        QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        if (body.endsWith('\n'))
            body.chop(1);
        const QList<QByteArray> lines = body.split('\n');
        bool invalid = false;
        for (const QByteArray &l : lines)
            invalid = invalid || l.count(',') >= 14;

        cleanup();
        init();
        WriteAll(Csv(), bytes);
        const quint32 result = m_store->ReadHistoryFile();
        const QList<CNetworkEventInfo> loaded = Events();
        if (invalid) {
            QCOMPARE(result, quint32(QVZ_ERR_HISTORY_DATA));
            QCOMPARE(loaded.size(), 1);
        } else {
            QCOMPARE(result, quint32(QVZ_SUCCESS));
            QCOMPARE(loaded.size(), qMin(lines.size(), 1000));
        }
    }
}

void TestEventHistory::missingFileStartsEmptyAndWritesNothing()
{
    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_SUCCESS));
    QVERIFY(Events().isEmpty());
    QVERIFY(!m_store->GetHistoryFileWriteThread()->IsRequestWrite());
    m_store->GetHistoryFileWriteThread()->Request();
    Drain(m_store->GetHistoryFileWriteThread());
    QVERIFY(!QFile::exists(Csv()));
    QVERIFY(!QFile::exists(Txt()));
}

void TestEventHistory::linkedHistoryIsKeptAsACopy_data()
{
    QTest::addColumn<QString>("link"); // how history.csv names the user's file
    QTest::addColumn<QString>("reason"); // "data" (a line the reader refuses) or "size" (over the bound)
    for (const char *link : {"symbolic", "hard"}) {
        QTest::addRow("%s link, a line refused", link) << link << "data";
        QTest::addRow("%s link, over the bound", link) << link << "size";
    }
}

// A history the reader refuses is set aside as a copy of its bytes: when history.csv
// is a link to the user's own file (symbolic, or a second name of it), ".bad" is a
// file of its own holding those bytes, never the link and never the user's inode, and
// the user's file keeps its bytes and its inode; only the name history.csv goes.
void TestEventHistory::linkedHistoryIsKeptAsACopy()
{
    QFETCH(QString, link);
    QFETCH(QString, reason);
    const QString user = m_dir->filePath(QStringLiteral("kept-by-the-user.csv"));
    const QByteArray line = "20240101000000,3,02000000000a,,1,,0,0,,0,0,,0,0\n";
    // Sixteen fields on a line that is not the last: a file the reader refuses.
    const QByteArray sixteen = "20240101000009,3,02000000000a,,1,,0,0,,0,0,,0,0,x,y\n";
    const QByteArray bytes = reason == QLatin1String("data") ? QByteArray("\xEF\xBB\xBF" + sixteen + line)
                                                             : QByteArray("\xEF\xBB\xBF" + line);
    WriteAll(user, bytes);
    if (reason == QLatin1String("size"))
        QVERIFY(QFile::resize(user, kMaxHistoryFileBytes + 1));
    const QByteArray userName = QFile::encodeName(user);
    const QByteArray csvName = QFile::encodeName(Csv());
    if (link == QLatin1String("symbolic"))
        QCOMPARE(::symlink(userName.constData(), csvName.constData()), 0);
    else
        QCOMPARE(::link(userName.constData(), csvName.constData()), 0);
    struct stat before {};
    QCOMPARE(::stat(userName.constData(), &before), 0);
    const QByteArray userBytes = ReadAll(user);

    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_ERR_HISTORY_DATA));

    // The user's file: the same inode, the same bytes, one name fewer at most.
    struct stat after {};
    QCOMPARE(::stat(userName.constData(), &after), 0);
    QCOMPARE(quint64(after.st_ino), quint64(before.st_ino));
    QCOMPARE(ReadAll(user), userBytes);
    // ".bad": a regular file of its own with the bytes.
    const QString bad = Csv() + QStringLiteral(".bad");
    struct stat kept {};
    QCOMPARE(::lstat(QFile::encodeName(bad).constData(), &kept), 0);
    QVERIFY2(S_ISREG(kept.st_mode), "the .bad is not a file of its own (a link?)");
    QVERIFY2(kept.st_ino != before.st_ino, "the .bad is the user's own file under another name");
    QCOMPARE(qint64(kept.st_size), qint64(before.st_size));
    QCOMPARE(ReadAll(bad), userBytes);
    struct stat gone {};
    QVERIFY(::lstat(csvName.constData(), &gone) != 0);
}

void TestEventHistory::fileThatCannotBeReadLetsTheStartGoOn_data()
{
    QTest::addColumn<QString>("csv"); // "good", "fifo", "sparse:<bytes>" (a good line, then zeros), "line:<bytes>"
    QTest::addColumn<QString>("txt"); // the same kinds, "good" a text of the good line
    QTest::addColumn<quint32>("result");
    QTest::addColumn<QStringList>("keptAside"); // the files found as "<name>.bad" afterwards

    const QString good = QStringLiteral("good");
    const QString fifo = QStringLiteral("fifo");
    const QString csv = QStringLiteral("history.csv");
    const QString txt = QStringLiteral("history.txt");
    auto sparse = [](long long bytes) { return QStringLiteral("sparse:%1").arg(bytes); };
    auto line = [](long long bytes) { return QStringLiteral("line:%1").arg(bytes); };
    QTest::newRow("history.csv a FIFO") << fifo << good << quint32(QVZ_ERR_HISTORY_OPEN) << QStringList{csv};
    QTest::newRow("history.txt a FIFO") << good << fifo << quint32(QVZ_SUCCESS) << QStringList{txt};
    QTest::newRow("history.csv one byte over its bound")
        << sparse(kMaxHistoryFileBytes + 1) << good << quint32(QVZ_ERR_HISTORY_DATA) << QStringList{csv, txt};
    QTest::newRow("history.csv of 3 GiB") << sparse(3LL << 30) << good << quint32(QVZ_ERR_HISTORY_DATA)
                                          << QStringList{csv, txt};
    QTest::newRow("history.csv with one line over the line bound")
        << line(kMaxHistoryLineBytes + 1) << good << quint32(QVZ_ERR_HISTORY_DATA) << QStringList{csv, txt};
    QTest::newRow("history.txt one byte over its bound")
        << good << sparse(kMaxHistoryTextFileBytes + 1) << quint32(QVZ_SUCCESS) << QStringList{txt};
    QTest::newRow("history.txt of 3 GiB") << good << sparse(3LL << 30) << quint32(QVZ_SUCCESS) << QStringList{txt};
    QTest::newRow("history.txt with one line over the line bound")
        << good << line(kMaxHistoryTextLineBytes + 1) << quint32(QVZ_SUCCESS) << QStringList{txt};
}

// At start, a history file that cannot be read gives its code within seconds and the
// start goes on; what stood there is kept as "<name>.bad" before anything is written
// in its place, and the files written afterwards are the history in memory.
void TestEventHistory::fileThatCannotBeReadLetsTheStartGoOn()
{
    QFETCH(QString, csv);
    QFETCH(QString, txt);
    QFETCH(quint32, result);
    QFETCH(QStringList, keptAside);
    const QByteArray goodLine = "20240101000000,3,02000000000a,,1,,0,0,,0,0,,0,0\n";
    QHash<QString, qint64> sizes;
    auto make = [&](const QString &path, const QString &kind, const QByteArray &goodBytes) {
        if (kind == QLatin1String("fifo")) {
            QVERIFY(FifoTrap::Make(path));
            return;
        }
        WriteAll(path, goodBytes);
        if (kind.startsWith(QLatin1String("sparse:"))) {
            QVERIFY(QFile::resize(path, kind.mid(7).toLongLong())); // no disk is used
        } else if (kind.startsWith(QLatin1String("line:"))) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write(QByteArray(kind.mid(5).toInt(), 'a') + "\n");
        }
        sizes.insert(path, QFileInfo(path).size());
    };
    make(Csv(), csv, "\xEF\xBB\xBF" + goodLine);
    make(Txt(), txt, QByteArray("\xEF\xBB\xBF") + "2024/01/01 00:00:00: old text\n");
    if (QTest::currentTestFailed())
        return;

    quint32 read = 0;
    QVERIFY2(FifoTrap::RunsWithin([&] { read = m_store->ReadHistoryFile(); }, 20000, {Csv(), Txt()}),
             "reading the history at start did not end");
    QCOMPARE(read, result);
    const QList<CNetworkEventInfo> loaded = Events();
    if (result == QVZ_SUCCESS) {
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.at(0).GetEventNum(), 3u);
    } else if (result == QVZ_ERR_HISTORY_DATA) {
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.at(0).GetEventNum(), quint32(ENetworkEventNum::HistoryFileInvalid));
    } else {
        QVERIFY(loaded.isEmpty());
    }
    for (const QString &name : {QStringLiteral("history.csv"), QStringLiteral("history.txt")}) {
        const QString bad = m_dir->filePath(name) + QStringLiteral(".bad");
        QCOMPARE(QFileInfo::exists(bad) || FifoTrap::IsFifo(bad), keptAside.contains(name));
        if (!keptAside.contains(name))
            continue;
        const QString kind = name == QLatin1String("history.csv") ? csv : txt;
        if (kind == QLatin1String("fifo"))
            QVERIFY(FifoTrap::IsFifo(bad));
        else
            QCOMPARE(QFileInfo(bad).size(), sizes.value(m_dir->filePath(name)));
    }

    // The next event writes both files from the history in memory.
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 3, 9, 11, 0);
    QVERIFY2(FifoTrap::RunsWithin([&] { Drain(m_store->GetHistoryFileWriteThread()); }, 20000, {Csv(), Txt()}),
             "writing the history did not end");
    QCOMPARE(ReadAll(Csv()).count('\n'), Events().size());
    QCOMPARE(ReadAll(Txt()).count('\n'), Events().size());
}

// The longest lines the writer writes, a thousand of them, are read back whole: every
// port of a switch, and the longest free texts. A list longer than any switch has is
// written up to that bound.
void TestEventHistory::longestHistoryTheWriterWritesIsReadBack()
{
    Ports all; // of ten digits each: numbers no switch has, but a faulty peer may send
    for (quint32 p = 4294967295u - quint32(kMaxHistoryPorts); p < 4294967295u; ++p)
        all.append(p);
    const QString name(kMaxHistoryTextChars, QChar(0x6f22));
    QList<CNetworkEventInfo> events;
    for (int i = 0; i < kMaxHistoryRows; ++i) {
        CNetworkEventInfo e(At(i), 4294967295u, kSwitch, kTerminal, all, CCorrectRouteInfo(kSwitch, 4294967295u),
                            4294967295u, name, 4294967295u, 4294967295u, name, 4294967295u);
        e.SetMonitoringStatusNumber(4294967295u);
        events.append(e);
    }
    const QByteArray bytes = FileOf(events);
    QVERIFY(bytes.size() <= kMaxHistoryFileBytes);
    WriteAll(Csv(), bytes);
    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_SUCCESS));
    const QList<CNetworkEventInfo> loaded = Events();
    QCOMPARE(loaded.size(), kMaxHistoryRows);
    QVERIFY(SameEvent(loaded.last(), events.last()));

    Ports more = all;
    more.append(4294967295u);
    CNetworkEventInfo longer(At(0), 3, kSwitch, kSwitch, more, CCorrectRouteInfo(), 0, name + name, 0);
    const QByteArray line = QvzHistoryFile::FormatHistoryLine(longer);
    QVERIFY(line.size() <= kMaxHistoryLineBytes);
    QVERIFY(!line.contains("-4294967295,"));
    QVERIFY(line.contains("," + name.toUtf8() + ","));
}

void TestEventHistory::freeTextsCannotSplitALine()
{
    m_store->RegistNetworkEventInfoListSafemode(QByteArray(6, '\0'), 46, 0, 11,
                                                QStringLiteral("a,b\r\nc\x01") + QChar(0x2028) + QStringLiteral("d"));
    Drain(m_store->GetHistoryFileWriteThread());
    const QByteArray csv = ReadAll(Csv());
    QCOMPARE(csv.count('\n'), 1);
    QCOMPARE(csv.count(','), 13);
    delete m_store;
    m_store = new CNetworkEventStore(m_context, m_dir->path());
    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_SUCCESS));
    QCOMPARE(Events().size(), 1);
    QCOMPARE(Events().first().GetFreeString(), QStringLiteral("a b  c  d"));
}

void TestEventHistory::displayTextFileAndExport()
{
    WriteAll(Csv(), ReadAll(QFINDTESTDATA("data/history_expected.csv")).split('\n').first() + "\n");
    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_SUCCESS));
    Drain(m_store->GetHistoryFileWriteThread());
    const QByteArray expected = "\xEF\xBB\xBF" "2024/01/31 23:59:59: [02:00:00:00:00:0a] core:"
                                "コルヴァンスイッチのポート(2)の給電が停止しました。\n";
    QCOMPARE(ReadAll(Txt()), expected);

    // An export is handed over only while the writer runs.
    const QString exported = m_dir->filePath(QStringLiteral("saved.txt"));
    m_store->WriteRequestForSaveToFile(exported);
    QVERIFY(!m_store->GetHistoryFileWriteThread()->IsRequestWrite());
    m_store->GetHistoryFileWriteThread()->StartRequest();
    m_store->WriteRequestForSaveToFile(exported);
    QTRY_COMPARE(ReadAll(exported), expected);
    m_store->GetHistoryFileWriteThread()->StopRequest();
    QVERIFY(m_store->GetHistoryFileWriteThread()->wait(5000));
    m_store->WriteRequestForSaveToFile(exported + "2");
    QVERIFY(!m_store->GetHistoryFileWriteThread()->IsRequestWrite());
}

void TestEventHistory::emptyHistoryWritesNoFile()
{
    WriteAll(Csv(), "keep\n");
    CHistoryFileWriteThread *writer = m_store->GetHistoryFileWriteThread();
    writer->Request();
    writer->Request(m_dir->filePath(QStringLiteral("saved.txt")));
    Drain(writer);
    QCOMPARE(ReadAll(Csv()), QByteArray("keep\n"));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("saved.txt"))));
}

void TestEventHistory::readingFlagHoldsTheWriter()
{
    CHistoryFileWriteThread *writer = m_store->GetHistoryFileWriteThread();
    writer->SetExecRead(true);
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 3, 1, 11, 0); // no request while reading
    QVERIFY(!writer->IsRequestWrite());
    writer->Request();
    writer->Request();
    QVERIFY(!writer->IsEnableWrite());
    writer->StartRequest();
    QTest::qWait(60);
    QVERIFY(!QFile::exists(Csv()));
    QCOMPARE(writer->PendingRequests().size(), 2);
    writer->SetExecRead(false);
    QTRY_VERIFY(!writer->IsRequestWrite());
    QVERIFY(QFile::exists(Csv()));
    writer->StopRequest();
    QVERIFY(writer->wait(5000));
}

// "history.txt" cannot be opened (a folder of that name): the request fails and
// "history.csv" keeps its old content instead of being emptied first.
void TestEventHistory::failedOpenLeavesTheOldFiles()
{
    WriteAll(Csv(), "old csv\n");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("history.txt")));
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 3, 1, 11, 0);
    QCOMPARE(m_store->GetHistoryFileWriteThread()->WriteHistoryFile(), quint32(QVZ_ERR_HISTORY_OPEN));
    QCOMPARE(ReadAll(Csv()), QByteArray("old csv\n"));
    QVERIFY(!m_store->GetHistoryFileWriteThread()->IsRequestWrite()); // not repeated
}

void TestEventHistory::rewriteCutShortKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("exported"); // the display text exported to a file, else "history.csv"
    QTest::newRow("history.csv") << false;
    QTest::newRow("an export of the display text") << true;
}

// A thousand events on a disk that takes all but the last byte of the file: the request
// fails with the history's own code and the file stays as it was, byte for byte.
void TestEventHistory::rewriteCutShortKeepsTheOldFile()
{
    QFETCH(bool, exported);
    QList<CNetworkEventInfo> events;
    for (int i = 0; i < 1000; ++i)
        events.append(CNetworkEventInfo(At(i), 3, kSwitch, kTerminal, Ports{quint32(i % 48 + 1)}, CCorrectRouteInfo(),
                                        0, QStringLiteral("dev-%1").arg(i), 0));
    WriteAll(Csv(), FileOf(events));
    QCOMPARE(m_store->ReadHistoryFile(), quint32(QVZ_SUCCESS));
    CHistoryFileWriteThread *writer = m_store->GetHistoryFileWriteThread();
    Drain(writer);
    const QString path = exported ? m_dir->filePath(QStringLiteral("saved.txt")) : Csv();
    const auto request = [&] {
        if (exported)
            writer->Request(path);
        else
            writer->Request();
    };
    request();
    QCOMPARE(writer->WriteHistoryFile(), quint32(QVZ_SUCCESS));
    const QByteArray whole = ReadAll(path);
    QVERIFY2(whole.size() > 1000, qPrintable(QString::number(whole.size())));
    WriteAll(path, "old\n");
    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);

    request();
    quint32 result = QVZ_SUCCESS;
    {
        CFileSizeLimit limit(static_cast<rlim_t>(whole.size() - 1));
        QVERIFY(limit.IsSet());
        result = writer->WriteHistoryFile();
    }
    QCOMPARE(result, quint32(QVZ_ERR_HISTORY_OPEN));
    QCOMPARE(ReadAll(path), QByteArray("old\n"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), before);
    request();
    QCOMPARE(writer->WriteHistoryFile(), quint32(QVZ_SUCCESS));
    QCOMPARE(ReadAll(path), whole);
}

void TestEventHistory::requestTakenBeforeDeleteAllWritesNothingBack()
{
    FakeDevice sw;
    sw.modelType = 0;
    m_context->SetDevice(kSwitch, sw);
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 3, 1, 11, 0);
    Drain(m_store->GetHistoryFileWriteThread());
    QVERIFY(QFile::exists(Csv()));
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 3, 2, 11, 0);
    // The user deletes the whole history while the writer works on its copy.
    m_context->hook = [this] { m_store->DeleteAllNetworkEventInfo(); };
    QCOMPARE(m_store->GetHistoryFileWriteThread()->WriteHistoryFile(), quint32(QVZ_SUCCESS));
    QVERIFY(Events().isEmpty());
    QVERIFY(!QFile::exists(Csv()));
    QVERIFY(!QFile::exists(Txt()));
    // The next event rewrites normally.
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 3, 3, 11, 0);
    Drain(m_store->GetHistoryFileWriteThread());
    QCOMPARE(ReadAll(Csv()).count('\n'), 1);
}

void TestEventHistory::pendingRequestWrittenOnStop()
{
    CHistoryFileWriteThread *writer = m_store->GetHistoryFileWriteThread();
    writer->StartRequest();
    m_store->RegistNetworkEventInfoListCmn(kSwitch, 3, 1, 11, 0);
    QTRY_COMPARE(ReadAll(Csv()).count('\n'), 1);
    for (quint32 port = 2; port <= 5; ++port)
        m_store->RegistNetworkEventInfoListCmn(kSwitch, 3, port, 11, 0);
    writer->StopRequest();
    QVERIFY(writer->wait(5000));
    QCOMPARE(ReadAll(Csv()).count('\n'), 5);
    QVERIFY(!writer->IsRequestWrite());
}

void TestEventHistory::killDuringRewriteLeavesOldOrNewFile()
{
    QRandomGenerator random(7);
    for (int round = 0; round < 12; ++round) {
        QTemporaryDir dir;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rewrite-child"), dir.path()});
        QVERIFY(child.waitForStarted(5000));
        QVERIFY(child.waitForReadyRead(60000));
        // The first rewrite has been committed however slow the machine is; from then
        // on the child rewrites without pause, so the kill below lands in one.
        const QString csv = dir.filePath(QStringLiteral("history.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(csv), 60000);
        QTest::qWait(int(random.bounded(0, 120)));
        child.kill();
        QVERIFY(child.waitForFinished(30000));
        const QByteArray bytes = ReadAll(csv);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY2(bytes.endsWith('\n'), "a history file cut short");
        const QList<QByteArray> lines = bytes.mid(3).chopped(1).split('\n');
        QVERIFY(lines.size() >= 900 && lines.size() <= 1000);
        quint32 previous = 0;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.split(',');
            QCOMPARE(fields.size(), QvzHistoryFile::kFieldCount);
            const quint32 port = fields.at(4).toUInt();
            QVERIFY(previous == 0 || port == previous + 1);
            previous = port;
        }
    }
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--rewrite-child") == 0) {
        QCoreApplication app(argc, argv);
        return RunRewriteChild(argv[2]);
    }
    QCoreApplication app(argc, argv);
    TestEventHistory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_events_history.moc"
