// The snapshot file and the snapshot store: the bytes a save writes against a
// checked-in file, written and read back identical, a system name that cannot add a
// section, a table of files the reader is given (with the code each gives and what
// the store keeps), the bound on what the reader takes, a faulty file kept aside while
// the store and the file agree, the save flows with their events and cautions, the
// comments, the reachability filter, and a kill during a save that leaves the old or
// the new file.

#include "NetworkFixture.h"

#include "network/SnapshotFileFormat.h"

#include "common/QvzFileLimits.h"
#include "common/QvzWindowWait.h"
#include "support/CutWrites.h"
#include "support/FifoTrap.h"
#include "support/ProgramEnd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace NetworkTest;

namespace {

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList SnapTexts(const QList<CSnapConnectInfo> &entries)
{
    QStringList texts;
    for (const CSnapConnectInfo &e : entries)
        texts.append(QStringLiteral("%1_%2=%3")
                         .arg(QString::fromLatin1(e.GetParentMacAddr().toHex()))
                         .arg(e.GetPortNum())
                         .arg(QString::fromLatin1(e.GetMacAddr().toHex())));
    return texts;
}

QStringList CommentTexts(const QList<CModelCommentInfo> &comments)
{
    QStringList texts;
    for (const CModelCommentInfo &c : comments)
        texts.append(QString::fromLatin1(c.GetMacAddr().toHex()) + QLatin1Char('=') + c.GetModelComment());
    return texts;
}

QList<int> EventNumbers(const QList<CNetworkEventInfo> &events)
{
    QList<int> numbers;
    for (const CNetworkEventInfo &event : events)
        numbers.append(static_cast<int>(event.GetEventNum()));
    return numbers;
}

QList<int> CautionNumbers(const QList<CNetworkCautionInfo> &cautions)
{
    QList<int> numbers;
    for (const CNetworkCautionInfo &caution : cautions)
        numbers.append(static_cast<int>(caution.GetCautionNum()));
    return numbers;
}

const QByteArray kHead = "[FORMAT]\nTYPE = NETWORK_SNAPSHOT_KT\nVERSION = 1.1\n";

// `count` lines of one kind, each from `line` with %1 the line's number as six
// hexadecimal digits.
QByteArray Lines(int count, const char *line)
{
    QByteArray bytes;
    const QByteArray pattern(line);
    const int at = pattern.indexOf("%1");
    bytes.reserve(count * (pattern.size() + 4));
    for (int i = 0; i < count; ++i) {
        if (at < 0) {
            bytes += pattern;
            continue;
        }
        bytes += pattern.left(at);
        bytes += QByteArray::number(i + 1, 16).rightJustified(6, '0');
        bytes += pattern.mid(at + 2);
    }
    return bytes;
}

// The comments that carry a text, in MAC order (records with an empty text are the
// tree's upkeep, written only with the next save).
QStringList TextComments(QList<CModelCommentInfo> comments)
{
    QStringList texts;
    for (const CModelCommentInfo &c : comments) {
        if (!c.GetModelComment().isEmpty())
            texts.append(QString::fromLatin1(c.GetMacAddr().toHex()) + QLatin1Char('=') + c.GetModelComment());
    }
    texts.sort();
    return texts;
}

// The store's file work on the save queue has run and its outcome is back, within a
// bound that shows a hang. A FIFO of `fifos` is let go once the bound is passed, so a
// worker blocked on one goes on: a failing check, never a hung test.
bool SettlesWithin(CSnapshot &snapshot, int boundMs = 30000, const QStringList &fifos = {})
{
    const bool inTime = QTest::qWaitFor([&snapshot] { return snapshot.FileWorkDone(); }, boundMs);
    while (!snapshot.FileWorkDone()) {
        FifoTrap::LetGo(fifos);
        QTest::qWait(20);
    }
    return inTime;
}

// The file opened in place: the store reads it on the queue. The read's code, or ~0
// when it did not come back.
quint32 Opened(CSnapshot &snapshot)
{
    snapshot.NotifySnapshotFileOpenRequest();
    return SettlesWithin(snapshot) ? snapshot.LastSnapshotRead() : ~0u;
}

// The user's comment, its write done.
void Comment(CSnapshot &snapshot, const QByteArray &mac, const QString &text)
{
    snapshot.ChangeModelComment(mac, text);
    QVERIFY(SettlesWithin(snapshot));
}

// The child of the kill test: saves two different snapshots in turn until killed.
int RunWriterChild(const QString &folder)
{
    CSnapshot snapshot(nullptr, nullptr, nullptr, nullptr, nullptr, folder);
    QList<CSnapConnectInfo> small;
    QList<CSnapConnectInfo> large;
    for (int i = 1; i <= 4000; ++i) {
        const QByteArray parent = QByteArray::fromHex("00a0de000001");
        QByteArray mac = QByteArray::fromHex("00a0de100000");
        mac[4] = static_cast<char>(i >> 8);
        mac[5] = static_cast<char>(i & 0xFF);
        large.append(CSnapConnectInfo(parent, static_cast<quint32>(i % 190 + 1), mac));
        if (i <= 1000)
            small.append(CSnapConnectInfo(parent, static_cast<quint32>(i % 190 + 1), mac));
    }
    printf("ready\n");
    fflush(stdout);
    for (int round = 0;; ++round) {
        snapshot.SetSnapshotInfoList(round % 2 ? large : small);
        if (snapshot.SaveSnapshotFile(ESnapBaseData::StoredSnapshot) != 0)
            return 1;
    }
}

// One switch with a port to another, its own terminal pass over: the store's re-read
// then asks it alone.
bool OneSwitchAtRest(Fixture &f)
{
    const QByteArray s1 = Hex("00a0de000001");
    f.facade.SetDevice(s1, FakeNetworkController::Device());
    StSearchReply reply = Reply(s1, {{2, Hex("00a0de000002")}}, 8);
    f.network->UpdateNetworkInfo(&reply);
    return QTest::qWaitFor([&f] { return f.facade.count(QStringLiteral("GetPortSpeed:8")) == 1; }, 60000);
}

// The facade's call held where it is made (a switch request that does not come back)
// until go is released, or by itself after boundMs; entered tells it was reached, and
// pass on which thread.
struct StCallGate {
    QSemaphore entered;
    QSemaphore go;
    std::atomic<QThread *> pass{nullptr};
};

std::shared_ptr<StCallGate> HoldCall(Fixture &f, const QString &held, int boundMs)
{
    auto gate = std::make_shared<StCallGate>();
    f.facade.SetOnCall([gate, held, boundMs](const QString &call) {
        if (call == held) {
            gate->pass = QThread::currentThread();
            gate->entered.release();
            gate->go.tryAcquire(1, boundMs);
        }
    });
    return gate;
}

} // namespace

class TestNetworkSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void savedFileMatchesTheCheckedInBytes();
    void systemNameCannotAddASection();
    void readerCodes_data();
    void readerCodes();
    void unreadableOrHeadlessFileKeepsTheSnapshot();
    void readerBound_data();
    void readerBound();
    void storeAndFileAgreeAfterAFileFails_data();
    void storeAndFileAgreeAfterAFileFails();
    void fileLargerThanAnySnapshotIsNotRead();
    void fileThatCannotBeReadLetsTheStartGoOn_data();
    void fileThatCannotBeReadLetsTheStartGoOn();
    void longestLinesTheWriterWritesAreReadBack();
    void fileLetGoAtAnInterfaceChangeIsKeptBeforeItIsWrittenOver();
    void saveCutShortKeepsTheOldFile_data();
    void saveCutShortKeepsTheOldFile();
    void saveOfMoreThanTheReaderTakesKeepsTheOldFile_data();
    void saveOfMoreThanTheReaderTakesKeepsTheOldFile();
    void savingFromTheNetworkFiltersWhatTheComputerCannotReach();
    void saveWithoutReread();
    void failedSaveKeepsTheStore_data();
    void failedSaveKeepsTheStore();
    void saveWithRereadRegistersCautionWhileRunning();
    void cancelAndStopAreToldApart();
    void clearDoesNotWaitForTheReReadItStops_data();
    void clearDoesNotWaitForTheReReadItStops();
    void runningSaveIsWaitedForWithABoundAndNeverDeleted();
    void commentChanges();
    void commentUpkeepAfterTheCommentsChange_data();
    void commentUpkeepAfterTheCommentsChange();
    void correctRouteOfAPortMismatch();
    void reachabilityFilterEndsOnARing();
    void endCompletesTwice();
    void killDuringSaveLeavesTheOldOrTheNewFile();

private:
    // A switch the registry knows, with a system name.
    void Switch(Fixture &f, const QByteArray &mac, const char *model, const char *systemName)
    {
        StSearchReply reply = Reply(mac, {}, 8, model);
        qstrncpy(reply.systemName, systemName, sizeof reply.systemName);
        f.registry->SetModelDataInfoList(&reply);
    }
};

void TestNetworkSnapshot::initTestCase()
{
    QvzTiming::SetScalePercent(1);
    StartNetworkLog();
}

void TestNetworkSnapshot::init()
{
    ClearNetworkLog();
}

void TestNetworkSnapshot::savedFileMatchesTheCheckedInBytes()
{
    Fixture f;
    Switch(f, Hex("00a0de000001"), "JXQ4810-28GT", "core-1");
    Switch(f, Hex("00a0de000002"), "JXQ4710-8G", "edge\t2");
    f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(Hex("00a0de000002"), 3, Hex("00a0de000011")),
                                     CSnapConnectInfo(Hex("00a0de000001"), 603, Hex("00a0de000010")),
                                     CSnapConnectInfo(Hex("00a0de000001"), 5, Hex("00a0de000002"))});
    f.snapshot->UpdateModelCommentInfoList({CCompareMatchInfo(Hex("00a0de000001"), 5, Hex("00a0de000002"), NETWORK_STATUS_OK)});
    Comment(*f.snapshot, Hex("00a0de000010"), QStringLiteral("say \"hi\", ok\\"));
    QCOMPARE(f.snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot), 0u);

    const QByteArray written = ReadAll(f.snapshot->SnapshotFilePath());
    const QByteArray expected = ReadAll(QStringLiteral(MESHLOOK_NETWORK_TEST_DATA "/snapshot_expected.nms"));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(written, expected);
    QVERIFY(written.startsWith("\xEF\xBB\xBF[FORMAT]\n"));
    QVERIFY(!written.contains('\r'));

    // Read back: the same lists, and written again the same bytes.
    const QStringList snapshot = SnapTexts(f.snapshot->GetSnapConnectInfoList());
    QCOMPARE(f.snapshot->ReadSnapshotFile(), 0u);
    QCOMPARE(SnapTexts(f.snapshot->GetSnapConnectInfoList()),
             (QStringList{"00a0de000001_5=00a0de000002", "00a0de000001_603=00a0de000010", "00a0de000002_3=00a0de000011"}));
    QCOMPARE(CommentTexts(f.snapshot->GetModelCommentInfoList()),
             (QStringList{"00a0de000002=", "00a0de000010=say \"hi\", ok\\"}));
    QVERIFY(!snapshot.isEmpty());
    QCOMPARE(f.snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot), 0u);
    QCOMPARE(ReadAll(f.snapshot->SnapshotFilePath()), expected);
}

void TestNetworkSnapshot::systemNameCannotAddASection()
{
    Fixture f;
    Switch(f, Hex("00a0de000001"), "JXQ4710-8G", "x\"\n[CONNECTION]\n00a0de0000ff_1 = 00a0de0000fe");
    f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(Hex("00a0de000001"), 1, Hex("00a0de000002"))});
    QCOMPARE(f.snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot), 0u);
    QCOMPARE(f.snapshot->ReadSnapshotFile(), 0u);
    QCOMPARE(f.snapshot->GetSnapConnectInfoList().size(), 1);
    CModelDataInfo record;
    f.registry->GetModelDataInfo(Hex("00a0de000001"), record);
    QCOMPARE(record.GetSysName(), QStringLiteral("x\" [CONNECTION] 00a0de0000ff_1 = 00a0de0000fe"));
}

void TestNetworkSnapshot::readerCodes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QStringList>("connections");
    QTest::addColumn<QStringList>("comments");

    const QByteArray connection = "[CONNECTION]\n00a0de000001_3 = 00a0de000002\n";
    QTest::newRow("head alone") << kHead << 0u << QStringList{} << QStringList{};
    QTest::newRow("no byte-order mark, CR LF line ends")
        << QByteArray("[FORMAT]\r\nTYPE = NETWORK_SNAPSHOT\r\nVERSION=2.0\r\n[CONNECTION]\r\n00A0DE000001_3=00a0de000002\r\n")
        << 0u << QStringList{"00a0de000001_3=00a0de000002"} << QStringList{};
    QTest::newRow("lower-case type") << QByteArray("[FORMAT]\nTYPE = network_snapshot_kt\nVERSION = 1.1\n") << 0x30000003u
                                     << QStringList{} << QStringList{};
    QTest::newRow("version without a point") << QByteArray("[FORMAT]\nTYPE = NETWORK_SNAPSHOT_KT\nVERSION = 11\n")
                                             << 0x30000003u << QStringList{} << QStringList{};
    QTest::newRow("version with two points") << QByteArray("[FORMAT]\nTYPE = NETWORK_SNAPSHOT_KT\nVERSION = 1.1.1\n")
                                             << 0x30000003u << QStringList{} << QStringList{};
    QTest::newRow("blank after [FORMAT]") << QByteArray("[FORMAT] \nTYPE = NETWORK_SNAPSHOT_KT\nVERSION = 1.1\n")
                                          << 0x30000003u << QStringList{} << QStringList{};
    QTest::newRow("empty line inside the head") << QByteArray("[FORMAT]\n\nTYPE = NETWORK_SNAPSHOT_KT\nVERSION = 1.1\n")
                                                << 0x30000003u << QStringList{} << QStringList{};
    QTest::newRow("head cut short") << QByteArray("[FORMAT]\nTYPE = NETWORK_SNAPSHOT_KT\n") << 0x30000003u
                                    << QStringList{} << QStringList{};
    QTest::newRow("unit.port text, and a line without = ignored")
        << kHead + "[CONNECTION]\n00a0de000001_2.5 = 00a0de000002\nno equals sign here\n" << 0u
        << QStringList{"00a0de000001_205=00a0de000002"} << QStringList{};
    QTest::newRow("port 0 is a bad line") << kHead + "[CONNECTION]\n00a0de000001_0 = 00a0de000002\n" + connection.mid(13)
                                          << 0x30000004u << QStringList{"00a0de000001_3=00a0de000002"} << QStringList{};
    QTest::newRow("the same connection twice gives two entries")
        << kHead + connection + "00a0de000001_3 = 00a0de000002\n" << 0u
        << QStringList{"00a0de000001_3=00a0de000002", "00a0de000001_3=00a0de000002"} << QStringList{};
    QTest::newRow("escaped comma; text after the closing quote ignored")
        << kHead + "[COMMENT]\n00a0de000001 = \"a\\,b\"\n00a0de000002 = \"c\", d\n" << 0u << QStringList{}
        << QStringList{"00a0de000001=a,b", "00a0de000002=c"};
    QTest::newRow("unquoted comment") << kHead + "[COMMENT]\n00a0de000001 = abc\n" << 0x30000004u << QStringList{}
                                      << QStringList{};
    QTest::newRow("same comment MAC twice: the first wins")
        << kHead + "[COMMENT]\n00a0de000001 = \"first\"\n00a0de000001 = \"second\"\n" << 0x30000005u << QStringList{}
        << QStringList{"00a0de000001=first"};
    QTest::newRow("comment of 129 characters refused, 128 taken")
        << kHead + "[COMMENT]\n00a0de000001 = \"" + QByteArray(129, 'x') + "\"\n00a0de000002 = \"" + QByteArray(128, 'y')
               + "\"\n"
        << 0x30000004u << QStringList{} << QStringList{"00a0de000002=" + QString(128, QLatin1Char('y'))};
    QTest::newRow("data before the first section and an unknown section: the rest applied")
        << kHead + "00a0de000001_1 = 00a0de000002\n[OTHER]\nx = 1\ny = 2\n" + connection << 0x30000004u
        << QStringList{"00a0de000001_3=00a0de000002"} << QStringList{};
    QTest::newRow("the first failure's code") << kHead + "[COMMENT]\nbad = \"x\"\n00a0de000001 = \"a\"\n00a0de000001 = \"b\"\n"
                                              << 0x30000004u << QStringList{} << QStringList{"00a0de000001=a"};
    QTest::newRow("a header with a blank after it is no header")
        << kHead + connection + "[COMMENT] \n00a0de000009 = \"x\"\n" << 0x30000004u
        << QStringList{"00a0de000001_3=00a0de000002"} << QStringList{};
    QTest::newRow("a NUL ends the line") << kHead + "[COMMENT]\n00a0de000001 = \"ab\"" + QByteArray(1, '\0') + "junk\n" << 0u
                                         << QStringList{} << QStringList{"00a0de000001=ab"};
    QTest::newRow("[FORMAT] again is a bad section") << kHead + "[FORMAT]\n" + connection << 0x30000004u
                                                     << QStringList{"00a0de000001_3=00a0de000002"} << QStringList{};
}

void TestNetworkSnapshot::readerCodes()
{
    QFETCH(QByteArray, file);
    QFETCH(quint32, code);
    QFETCH(QStringList, connections);
    QFETCH(QStringList, comments);
    Fixture f;
    QVERIFY(WriteAll(f.snapshot->SnapshotFilePath(), file));
    QCOMPARE(f.snapshot->ReadSnapshotFile(), code);
    if (code != 0x30000003) {
        QCOMPARE(SnapTexts(f.snapshot->GetSnapConnectInfoList()), connections);
        QCOMPARE(CommentTexts(f.snapshot->GetModelCommentInfoList()), comments);
    }
    // The pure reader gives the same code for the same bytes.
    QvzSnapshotFile::StData data;
    QCOMPARE(QvzSnapshotFile::Parse(file, &data), code);
}

void TestNetworkSnapshot::unreadableOrHeadlessFileKeepsTheSnapshot()
{
    Fixture f;
    const QString path = f.snapshot->SnapshotFilePath();
    QVERIFY(WriteAll(path, kHead + "[CONNECTION]\n00a0de000001_3 = 00a0de000002\n"));
    QCOMPARE(Opened(*f.snapshot), 0u);
    QCOMPARE(f.snapshot->GetSnapConnectInfoList().size(), 1);

    // A file without its head: code and caution 34; the snapshot in memory stays.
    QVERIFY(WriteAll(path, "garbage\n"));
    QCOMPARE(Opened(*f.snapshot), 0x30000003u);
    QCOMPARE(f.snapshot->GetSnapConnectInfoList().size(), 1);
    // (27: the expected device is lacking, as the kept snapshot says.)
    QCOMPARE(CautionNumbers(f.Cautions()), (QList<int>{34, 27}));

    // A path that cannot be opened: code and caution 28, the previous caution gone.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    QCOMPARE(Opened(*f.snapshot), 0x30000002u);
    QCOMPARE(f.snapshot->GetSnapConnectInfoList().size(), 1);
    QCOMPARE(CautionNumbers(f.Cautions()), (QList<int>{28, 27}));
    QVERIFY(QDir().rmdir(path));

    // No file: no snapshot, and no caution.
    QCOMPARE(Opened(*f.snapshot), 0x30000001u);
    QVERIFY(f.snapshot->GetSnapConnectInfoList().isEmpty());
    QVERIFY(f.Cautions().isEmpty());
}

void TestNetworkSnapshot::readerBound_data()
{
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("connections");

    // A small bound stands for the real one in the first rows; the last two use it.
    constexpr int b = 4;
    const char *connection = "00a0de%1_1 = 00a0de000002\n";
    QTest::newRow("every kind of line at the bound")
        << b
        << kHead + "[CONNECTION]\n" + Lines(b, connection) + "\n[COMMENT]\n" + Lines(b, "00a0de%1 = \"c\"\n")
               + "\n[MODELTYPE]\n" + Lines(b, "00a0de%1 = \"m\"\n") + "\n[SYSTEMNAME]\n" + Lines(b, "00a0de%1 = \"s\"\n")
               + "\n"
        << 0u << b;
    QTest::newRow("a section beyond it") << b << kHead + "[CONNECTION]\n" + Lines(b + 1, connection) << 0x30000003u << 0;
    QTest::newRow("a section beyond it in two parts")
        << b << kHead + "[CONNECTION]\n" + Lines(2, connection) + "[COMMENT]\n[CONNECTION]\n" + Lines(b - 1, connection)
        << 0x30000003u << 0;
    QTest::newRow("comments beyond it") << b << kHead + "[COMMENT]\n" + Lines(b + 1, "00a0de%1 = \"c\"\n")
                                        << 0x30000003u << 0;
    QTest::newRow("lines without = count") << b << kHead + "[CONNECTION]\n" + Lines(b + 1, "no equals\n")
                                           << 0x30000003u << 0;
    QTest::newRow("lines of an unknown section") << b << kHead + "[OTHER]\n" + Lines(b + 1, "x = %1\n") << 0x30000003u
                                                 << 0;
    QTest::newRow("lines before any section") << b << kHead + Lines(b + 1, "x = %1\n") << 0x30000003u << 0;
    QTest::newRow("empty lines beyond it") << b << kHead + Lines(b + 1, "\n") + "[CONNECTION]\n" + Lines(1, connection)
                                           << 0x30000003u << 0;
    QTest::newRow("headers beyond it") << b << kHead + Lines(b + 1, "[CONNECTION]\n") << 0x30000003u << 0;
    const QByteArray atLineBound = "00a0de000001 = \"c\"" + QByteArray(kMaxSnapshotLineChars - 18, ' ') + "\n";
    QTest::newRow("a line at the line bound")
        << b << kHead + "[CONNECTION]\n" + Lines(1, connection) + "[COMMENT]\n" + atLineBound << 0u << 1;
    QTest::newRow("a line one character over it")
        << b << kHead + "[CONNECTION]\n" + Lines(1, connection) + "[COMMENT]\n" + " " + atLineBound << 0x30000003u << 0;
    QTest::newRow("a head line over it") << b << "[FORMAT]" + QByteArray(kMaxSnapshotLineChars, ' ') + "\n" << 0x30000003u
                                         << 0;
    QTest::newRow("the largest network's snapshot")
        << kMaxSnapshotRows << kHead + "[CONNECTION]\n" + Lines(kMaxSnapshotRows, connection) << 0u << kMaxSnapshotRows;
    QTest::newRow("one row more") << kMaxSnapshotRows
                                  << kHead + "[CONNECTION]\n" + Lines(kMaxSnapshotRows + 1, connection)
                                  << 0x30000003u << 0;
}

void TestNetworkSnapshot::readerBound()
{
    QFETCH(int, maxRows);
    QFETCH(QByteArray, file);
    QFETCH(quint32, code);
    QFETCH(int, connections);
    QvzSnapshotFile::StData data;
    if (maxRows == kMaxSnapshotRows)
        QCOMPARE(QvzSnapshotFile::Parse(file, &data), code);
    else
        QCOMPARE(QvzSnapshotFile::Parse(file, &data, maxRows), code);
    QCOMPARE(data.connections.size(), connections);
    QCOMPARE(data.tooLarge, code == 0x30000003u && file.startsWith(kHead));
    if (data.tooLarge)
        QVERIFY(data.comments.isEmpty() && data.modelTypes.isEmpty() && data.systemNames.isEmpty());
}

void TestNetworkSnapshot::storeAndFileAgreeAfterAFileFails_data()
{
    QTest::addColumn<QByteArray>("faulty");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("caution");
    QTest::addColumn<QStringList>("inUse");
    QTest::addColumn<bool>("keptAtOnce");

    const QStringList first{"00a0de000001_3=00a0de000002"};
    QTest::newRow("no head: the snapshot in use replaces it at once")
        << QByteArray("not a snapshot\n") << 0x30000003u << 34 << first << true;
    QTest::newRow("head cut short") << QByteArray("[FORMAT]\nTYPE = NETWORK_SNAPSHOT_KT\n") << 0x30000003u << 34 << first
                                    << true;
    QTest::newRow("more rows than the largest network has")
        << kHead + "[CONNECTION]\n" + Lines(kMaxSnapshotRows + 1, "00a0de%1_1 = 00a0de000002\n") << 0x30000003u << 34
        << first << true;
    QTest::newRow("a bad line: the rest in use, the file kept at the next write")
        << kHead + "[CONNECTION]\n00a0de000005_1 = 00a0de000006\nbad = line\n" << 0x30000004u << 35
        << QStringList{"00a0de000005_1=00a0de000006"} << false;
    QTest::newRow("a repeated comment")
        << kHead + "[CONNECTION]\n00a0de000005_1 = 00a0de000006\n[COMMENT]\n00a0de000006 = \"a\"\n00a0de000006 = \"b\"\n"
        << 0x30000005u << 36 << QStringList{"00a0de000005_1=00a0de000006"} << false;
}

void TestNetworkSnapshot::storeAndFileAgreeAfterAFileFails()
{
    QFETCH(QByteArray, faulty);
    QFETCH(quint32, code);
    QFETCH(int, caution);
    QFETCH(QStringList, inUse);
    QFETCH(bool, keptAtOnce);
    Fixture f;
    const QString path = f.snapshot->SnapshotFilePath();
    const QString bad = path + QStringLiteral(".bad");
    QVERIFY(WriteAll(path, kHead + "[CONNECTION]\n00a0de000001_3 = 00a0de000002\n[COMMENT]\n00a0de000002 = \"rack 1\"\n"));
    QCOMPARE(Opened(*f.snapshot), 0u);

    // What a restart would find is what the store uses.
    auto agree = [&f] {
        CSnapshot restarted(nullptr, nullptr, nullptr, nullptr, nullptr, f.dir.path());
        QCOMPARE(restarted.ReadSnapshotFile(), 0u);
        QCOMPARE(SnapTexts(restarted.GetSnapConnectInfoList()), SnapTexts(f.snapshot->GetSnapConnectInfoList()));
        QCOMPARE(TextComments(restarted.GetModelCommentInfoList()), TextComments(f.snapshot->GetModelCommentInfoList()));
    };

    // The user opens a faulty file.
    QVERIFY(WriteAll(path, faulty));
    QCOMPARE(Opened(*f.snapshot), code);
    QVERIFY(CautionNumbers(f.Cautions()).contains(caution));
    QCOMPARE(SnapTexts(f.snapshot->GetSnapConnectInfoList()), inUse);
    if (keptAtOnce) {
        QCOMPARE(ReadAll(bad), faulty);
        agree();
        if (QTest::currentTestFailed())
            return;
    } else {
        QVERIFY(!QFile::exists(bad));
        QCOMPARE(ReadAll(path), faulty);
    }

    // The next comment change writes what the store holds, the faulty file kept.
    Comment(*f.snapshot, Hex("00a0de000002"), QStringLiteral("rack 9"));
    QCOMPARE(ReadAll(bad), faulty);
    agree();
    QVERIFY(TextComments(f.snapshot->GetModelCommentInfoList()).contains(QStringLiteral("00a0de000002=rack 9")));
}

void TestNetworkSnapshot::fileLargerThanAnySnapshotIsNotRead()
{
    Fixture f;
    const QString path = f.snapshot->SnapshotFilePath();
    QVERIFY(WriteAll(path, kHead + "[CONNECTION]\n00a0de000001_3 = 00a0de000002\n"));
    QCOMPARE(Opened(*f.snapshot), 0u);
    // A head and then nothing but zeros (a sparse file: no disk is used).
    QVERIFY(WriteAll(path, kHead));
    QVERIFY(QFile::resize(path, kMaxSnapshotFileBytes + 1));
    QCOMPARE(Opened(*f.snapshot), 0x30000003u);
    QVERIFY(CautionNumbers(f.Cautions()).contains(34));
    QCOMPARE(SnapTexts(f.snapshot->GetSnapConnectInfoList()), QStringList{"00a0de000001_3=00a0de000002"});
    QCOMPARE(QFileInfo(path + QStringLiteral(".bad")).size(), kMaxSnapshotFileBytes + 1);
    QVERIFY(ReadAll(path).contains("00a0de000001_3 = 00a0de000002\n"));
}

void TestNetworkSnapshot::fileThatCannotBeReadLetsTheStartGoOn_data()
{
    QTest::addColumn<QString>("kind"); // "fifo", or "sparse:<bytes>" of a head and zeros
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("caution");

    QTest::newRow("a FIFO") << QStringLiteral("fifo") << 0x30000002u << 28;
    // Zeros are no line end: one line of them, as long as the file.
    QTest::newRow("one line longer than any line, within the file bound")
        << QStringLiteral("sparse:%1").arg(kMaxSnapshotFileBytes - 1) << 0x30000003u << 34;
    QTest::newRow("500 MB") << QStringLiteral("sparse:%1").arg(500LL * 1000 * 1000) << 0x30000003u << 34;
    QTest::newRow("3 GiB") << QStringLiteral("sparse:%1").arg(3LL << 30) << 0x30000003u << 34;
}

// At start, and when the user opens a file: a file that cannot be read gives its code
// and caution within seconds, the snapshot in use stays, and the next write keeps the
// file aside as it was before it writes the store's snapshot.
void TestNetworkSnapshot::fileThatCannotBeReadLetsTheStartGoOn()
{
    QFETCH(QString, kind);
    QFETCH(quint32, code);
    QFETCH(int, caution);
    Fixture f;
    const QString path = f.snapshot->SnapshotFilePath();
    const QString bad = path + QStringLiteral(".bad");
    QVERIFY(WriteAll(path, kHead + "[CONNECTION]\n00a0de000001_3 = 00a0de000002\n"));
    QCOMPARE(Opened(*f.snapshot), 0u);
    QVERIFY(QFile::remove(path));
    qint64 size = -1;
    if (kind == QLatin1String("fifo")) {
        QVERIFY(FifoTrap::Make(path));
    } else {
        size = kind.mid(7).toLongLong();
        QVERIFY(WriteAll(path, kHead));
        QVERIFY(QFile::resize(path, size)); // sparse: no disk is used
    }

    // The start reads the file on a store of its own.
    quint32 atStart = 0;
    QVERIFY2(FifoTrap::RunsWithin(
                 [&] {
                     CSnapshot restarted(nullptr, nullptr, nullptr, nullptr, nullptr, f.dir.path());
                     atStart = restarted.ReadSnapshotFile();
                 },
                 20000, {path}),
             "reading the snapshot file at start did not end");
    QCOMPARE(atStart, code);
    f.snapshot->NotifySnapshotFileOpenRequest();
    QVERIFY2(SettlesWithin(*f.snapshot, 20000, {path}), "opening the snapshot file did not end");
    QCOMPARE(f.snapshot->LastSnapshotRead(), code);
    QVERIFY(CautionNumbers(f.Cautions()).contains(caution));
    QCOMPARE(SnapTexts(f.snapshot->GetSnapConnectInfoList()), QStringList{"00a0de000001_3=00a0de000002"});

    // What the store holds is written over it, the file kept aside unread.
    f.snapshot->ChangeModelComment(Hex("00a0de000002"), QStringLiteral("r"));
    QVERIFY2(SettlesWithin(*f.snapshot, 20000, {path, bad}), "writing the snapshot file did not end");
    if (size < 0)
        QVERIFY(FifoTrap::IsFifo(bad));
    else
        QCOMPARE(QFileInfo(bad).size(), size);
    QVERIFY(ReadAll(path).contains("00a0de000001_3 = 00a0de000002\n"));
    CSnapshot restarted(nullptr, nullptr, nullptr, nullptr, nullptr, f.dir.path());
    QCOMPARE(restarted.ReadSnapshotFile(), 0u);
}

// The longest lines the writer writes are read back; a name longer than any the
// registry is given is left out rather than making the whole file one that is refused.
void TestNetworkSnapshot::longestLinesTheWriterWritesAreReadBack()
{
    Fixture f;
    const QString kanji(kMaxSnapshotTextChars, QChar(0x6f22));
    const QString escaped(kMaxSnapshotTextChars, QLatin1Char(','));
    Switch(f, Hex("00a0de000001"), "JXQ4710-8G", "core");
    Switch(f, Hex("00a0de000002"), "JXQ4710-8G", "edge");
    f.registry->SetModelDataSystemName(Hex("00a0de000001"), kanji);
    f.registry->SetModelDataSystemName(Hex("00a0de000002"), kanji + QLatin1Char('x'));
    f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(Hex("00a0de000001"), 603, Hex("00a0de000002"))});
    Comment(*f.snapshot, Hex("00a0de000001"), kanji);
    Comment(*f.snapshot, Hex("00a0de000002"), escaped);
    QCOMPARE(f.snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot), 0u);
    const QByteArray written = ReadAll(f.snapshot->SnapshotFilePath());
    QVERIFY(written.contains("00a0de000001 = \"" + kanji.toUtf8() + "\"\n"));
    QVERIFY(!written.contains(QString(kanji + QLatin1Char('x')).toUtf8()));

    f.registry->SetModelDataSystemName(Hex("00a0de000001"), QString());
    QCOMPARE(f.snapshot->ReadSnapshotFile(), 0u);
    QCOMPARE(TextComments(f.snapshot->GetModelCommentInfoList()),
             (QStringList{"00a0de000001=" + kanji, "00a0de000002=" + escaped}));
    CModelDataInfo record;
    f.registry->GetModelDataInfo(Hex("00a0de000001"), record);
    QCOMPARE(record.GetSysName(), kanji);
}

void TestNetworkSnapshot::saveCutShortKeepsTheOldFile_data()
{
    QTest::addColumn<int>("connections");
    QTest::newRow("a few connections, one write") << 100;
    QTest::newRow("3,000 connections, many writes") << 3000;
}

// A snapshot on a disk that takes all but its last byte: the save fails with the
// snapshot's own code and the file saved before stays, byte for byte.
void TestNetworkSnapshot::saveCutShortKeepsTheOldFile()
{
    QFETCH(int, connections);
    Fixture f;
    const QString path = f.snapshot->SnapshotFilePath();
    const QByteArray old = kHead + "\n[CONNECTION]\n00a0de000001_3 = 00a0de000002\n";
    QList<CSnapConnectInfo> entries;
    for (int i = 0; i < connections; ++i) {
        QByteArray mac = Hex("020000000000");
        mac[4] = static_cast<char>(i >> 8);
        mac[5] = static_cast<char>(i & 0xff);
        entries.append(CSnapConnectInfo(Hex("00a0de000001"), static_cast<quint32>(1 + i % 48), mac));
    }
    f.snapshot->SetSnapshotInfoList(entries);
    QCOMPARE(f.snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot), 0u);
    const QByteArray whole = ReadAll(path);
    QVERIFY(whole.size() > connections * 20);
    QVERIFY(WriteAll(path, old));
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);

    quint32 code = 0;
    {
        CFileSizeLimit limit(static_cast<rlim_t>(whole.size() - 1));
        QVERIFY(limit.IsSet());
        code = f.snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot);
    }
    QCOMPARE(code, QvzSnapshotFile::kNone);
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    QCOMPARE(f.snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot), 0u);
    QCOMPARE(ReadAll(path), whole);
}

void TestNetworkSnapshot::saveOfMoreThanTheReaderTakesKeepsTheOldFile_data()
{
    QTest::addColumn<int>("connections");
    QTest::addColumn<bool>("saved");
    QTest::newRow("as many connections as the reader takes: written") << kMaxSnapshotRows << true;
    QTest::newRow("one connection more: refused, the old file kept") << kMaxSnapshotRows + 1 << false;
}

// A store holding more rows of a section than the reader takes is not written: the
// file would be refused whole at the next start.
void TestNetworkSnapshot::saveOfMoreThanTheReaderTakesKeepsTheOldFile()
{
    QFETCH(int, connections);
    QFETCH(bool, saved);
    Fixture f;
    const QString path = f.snapshot->SnapshotFilePath();
    const QByteArray old = kHead + "\n[CONNECTION]\n00a0de000001_3 = 00a0de000002\n";
    QVERIFY(WriteAll(path, old));
    QList<CSnapConnectInfo> entries;
    entries.reserve(connections);
    for (int i = 0; i < connections; ++i) {
        QByteArray mac = Hex("020000000000");
        mac[3] = static_cast<char>(i >> 16);
        mac[4] = static_cast<char>(i >> 8);
        mac[5] = static_cast<char>(i & 0xff);
        entries.append(CSnapConnectInfo(Hex("00a0de000001"), static_cast<quint32>(1 + i % 48), mac));
    }
    f.snapshot->SetSnapshotInfoList(entries);
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(f.snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot), saved ? 0u : QvzSnapshotFile::kNone);
    if (saved) {
        QVERIFY(ReadAll(path) != old);
        return;
    }
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

void TestNetworkSnapshot::fileLetGoAtAnInterfaceChangeIsKeptBeforeItIsWrittenOver()
{
    Fixture f;
    const QString path = f.snapshot->SnapshotFilePath();
    const QByteArray saved = kHead + "[CONNECTION]\n00a0de000001_3 = 00a0de000002\n";
    QVERIFY(WriteAll(path, saved));
    QCOMPARE(Opened(*f.snapshot), 0u);
    // Another interface: the store lets go of the snapshot, the file stays.
    f.snapshot->NotifyNetworkIFChange();
    QVERIFY(f.snapshot->GetSnapConnectInfoList().isEmpty());
    QCOMPARE(ReadAll(path), saved);
    // A comment then writes what the store holds, the snapshot of the other network kept.
    Comment(*f.snapshot, Hex("00a0de000009"), QStringLiteral("new network"));
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), saved);
    QVERIFY(ReadAll(path).contains("[CONNECTION]\n\n[COMMENT]\n00a0de000009 = \"new network\"\n"));
    // Written once, the file is the store's: the next change does not touch the copy.
    QVERIFY(WriteAll(path + QStringLiteral(".bad"), "kept"));
    Comment(*f.snapshot, Hex("00a0de000009"), QStringLiteral("again"));
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), QByteArray("kept"));
}

void TestNetworkSnapshot::savingFromTheNetworkFiltersWhatTheComputerCannotReach()
{
    Fixture f;
    f.host.SetOwnInterface(Hex("00a0de0000cc"));
    // S1 reports the computer on 1 and S2 on 2; S3 reports only T3 and is not reached.
    StSearchReply s1 = Reply(Hex("00a0de000001"), {{1, Hex("00a0de0000cc")}, {2, Hex("00a0de000002")}}, 8);
    StSearchReply s2 = Reply(Hex("00a0de000002"), {{4, Hex("00a0de000001")}}, 8);
    StSearchReply s3 = Reply(Hex("00a0de000003"), {{6, Hex("00a0de000033")}}, 8);
    f.network->UpdateNetworkInfo(&s1);
    f.network->UpdateNetworkInfo(&s2);
    f.network->UpdateNetworkInfo(&s3);
    QCOMPARE(f.snapshot->SaveSnapshotFile(ESnapBaseData::CurrentNetwork), 0u);
    QCOMPARE(f.snapshot->ReadSnapshotFile(), 0u);
    QCOMPARE(SnapTexts(f.snapshot->GetSnapConnectInfoList()),
             (QStringList{"00a0de000001_1=00a0de0000cc", "00a0de000001_2=00a0de000002", "00a0de000002_4=00a0de000001"}));

    // Saved again from what is stored, the computer's own entry is left out.
    QCOMPARE(f.snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot), 0u);
    QCOMPARE(f.snapshot->ReadSnapshotFile(), 0u);
    QCOMPARE(SnapTexts(f.snapshot->GetSnapConnectInfoList()),
             (QStringList{"00a0de000001_2=00a0de000002", "00a0de000002_4=00a0de000001"}));
}

void TestNetworkSnapshot::saveWithoutReread()
{
    Fixture f;
    StSearchReply s1 = Reply(Hex("00a0de000001"), {{2, Hex("00a0de000002")}}, 8);
    f.network->UpdateNetworkInfo(&s1);
    QCOMPARE(f.snapshot->NotifySnapShotSaveRequest(false), 0);
    QVERIFY(SettlesWithin(*f.snapshot));
    QCOMPARE(EventNumbers(f.Events()), (QList<int>{29, 30}));
    QCOMPARE(f.snapshot->GetSnapConnectInfoList().size(), 1);
    // The tree was recomputed against the new snapshot.
    QCOMPARE(RowTexts(f.Tree()).first().section(QLatin1Char(' '), 2, 3), QStringLiteral("0 3"));
    const QStringList log = NetworkLogLines();
    const int saved = log.indexOf(QStringLiteral("** [Emit] NotifyHistoryMessageDispRequest(Save Snapshot File.) *****"));
    const int started = log.indexOf(QStringLiteral("** [Emit] NotifyHistoryMessageDispRequest(Save Snapshot File.(Start)) *****"));
    // The write runs on the save queue: its outcome is told after the start.
    QVERIFY(started >= 0 && saved > started);
    QCOMPARE(f.host.count(QStringLiteral("NotifySnapshotFileSaveComplete")), 1);
}

void TestNetworkSnapshot::failedSaveKeepsTheStore_data()
{
    QTest::addColumn<bool>("reread");
    QTest::newRow("the network as it stands") << false;
    QTest::newRow("the terminals read again first") << true;
}

// A snapshot save the disk refuses leaves the file as it was and the store as it was:
// the snapshot in use, and the comment the user wrote since the file was last written
// (its own save refused too), are not taken back to the older file. The outcome says why.
void TestNetworkSnapshot::failedSaveKeepsTheStore()
{
    QFETCH(bool, reread);
    Fixture f;
    const QString path = f.snapshot->SnapshotFilePath();
    const QByteArray old = kHead + "\n[CONNECTION]\n00a0de000001_3 = 00a0de000002\n\n[COMMENT]\n00a0de000002 = \"rack 1\"\n";
    QVERIFY(WriteAll(path, old));
    QCOMPARE(f.snapshot->ReadSnapshotFile(), 0u);
    StSearchReply s1 = Reply(Hex("00a0de000001"), {{2, Hex("00a0de000002")}}, 8);
    f.network->UpdateNetworkInfo(&s1);
    {
        CDiskFull full(0);
        StQvzSaveResult comment;
        f.snapshot->ChangeModelComment(Hex("00a0de000002"), QStringLiteral("rack 2"), nullptr,
                                       [&comment](const StQvzSaveResult &saved) { comment = saved; });
        QVERIFY(SettlesWithin(*f.snapshot));
        QCOMPARE(int(comment.fault), int(EQvzSaveFault::kNoSpace));
        QCOMPARE(f.snapshot->NotifySnapShotSaveRequest(reread), 0);
        QTRY_COMPARE_WITH_TIMEOUT(f.host.count(QStringLiteral("NotifySnapshotFileSaveComplete")), 1, 30000);
    }
    QCOMPARE(int(f.snapshot->LastSnapshotSave().fault), int(EQvzSaveFault::kNoSpace));
    QCOMPARE(f.snapshot->LastSnapshotSave().path, path);
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(CommentTexts(f.snapshot->GetModelCommentInfoList()), QStringList{"00a0de000002=rack 2"});
    const QList<CSnapConnectInfo> kept = f.snapshot->GetSnapConnectInfoList();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().GetPortNum(), 3u);
}

void TestNetworkSnapshot::saveWithRereadRegistersCautionWhileRunning()
{
    Fixture f;
    const QByteArray s1 = Hex("00a0de000001");
    f.host.SetOwnInterface(Hex("00a0de0000cc"));
    FakeNetworkController::Device device;
    device.portSpeed = {{5, 5}};
    device.learned = {{5, {Hex("00a0de000055")}}};
    f.facade.SetDevice(s1, device);
    StSearchReply reply = Reply(s1, {{1, Hex("00a0de0000cc")}, {2, Hex("00a0de000002")}}, 8);
    f.network->UpdateNetworkInfo(&reply);
    QTRY_COMPARE(RowTexts(f.Tree()).size(), 3); // the switch's own terminal pass is over
    // The re-read waits at its first port until the test lets it go on.
    QSemaphore entered;
    QSemaphore go;
    f.facade.SetOnCall([&entered, &go](const QString &call) {
        if (call == QLatin1String("GetPortSpeed:1")) {
            entered.release();
            go.acquire();
        }
    });
    QCOMPARE(f.snapshot->NotifySnapShotSaveRequest(true), 0);
    QVERIFY(entered.tryAcquire(1, 10000));
    QVERIFY(f.snapshot->GetSnapshotStatus());
    QCOMPARE(CautionNumbers(f.Cautions()), QList<int>{31});
    QCOMPARE(f.snapshot->NotifySnapShotSaveRequest(false), -1);
    QCOMPARE(EventNumbers(f.Events()), QList<int>{29});
    f.facade.SetOnCall(nullptr);
    go.release(100);

    QTRY_COMPARE(f.host.count(QStringLiteral("NotifySnapshotFileSaveComplete")), 1);
    QVERIFY(f.Cautions().isEmpty());
    QCOMPARE(EventNumbers(f.Events()), (QList<int>{29, 30}));
    QCOMPARE(SnapTexts(f.snapshot->GetSnapConnectInfoList()),
             (QStringList{"00a0de000001_1=00a0de0000cc", "00a0de000001_2=00a0de000002", "00a0de000001_5=00a0de000055"}));
}

void TestNetworkSnapshot::cancelAndStopAreToldApart()
{
    Fixture f;
    QVERIFY(OneSwitchAtRest(f));
    QVERIFY(WriteAll(f.snapshot->SnapshotFilePath(), kHead));
    const QByteArray before = ReadAll(f.snapshot->SnapshotFilePath());

    const auto gate = HoldCall(f, QStringLiteral("GetPortSpeed:1"), 10000);

    // The user's cancel: event 32.
    QCOMPARE(f.snapshot->NotifySnapShotSaveRequest(true), 0);
    QVERIFY(gate->entered.tryAcquire(1, 10000));
    f.snapshot->CancelSnapshotFileSaveRequest();
    gate->go.release();
    QTRY_COMPARE(f.host.count(QStringLiteral("NotifySnapshotFileSaveComplete")), 1);
    QCOMPARE(EventNumbers(f.Events()), (QList<int>{29, 32}));
    QVERIFY(f.Cautions().isEmpty());
    QCOMPARE(ReadAll(f.snapshot->SnapshotFilePath()), before);

    // Stopped by an interface change: event 33, told as a cancel, the file unchanged.
    // The change does not wait for the pass, which is held at the gate meanwhile.
    QCOMPARE(f.snapshot->NotifySnapShotSaveRequest(true), 0);
    QVERIFY(gate->entered.tryAcquire(1, 10000));
    f.snapshot->NotifyNetworkIFChange();
    gate->go.release();
    QTRY_COMPARE(f.host.count(QStringLiteral("NotifySnapshotFileSaveComplete")), 2);
    QCOMPARE(EventNumbers(f.Events()), (QList<int>{29, 32, 29, 33}));
    QCOMPARE(Logged(QStringLiteral("** [Emit] NotifyHistoryMessageDispRequest(Save Snapshot File.(Cancel)) *****")), 2);
    QCOMPARE(ReadAll(f.snapshot->SnapshotFilePath()), before);
    f.facade.SetOnCall(nullptr);
}

void TestNetworkSnapshot::clearDoesNotWaitForTheReReadItStops_data()
{
    QTest::addColumn<bool>("interfaceChange");
    QTest::newRow("the interface changed") << true;
    QTest::newRow("a new snapshot") << false;
}

// An interface change and the file menu's New clear the store on the window's thread
// while a re-read may sit in a switch request: they ask the re-read to stop and go on
// at once. The re-read, let go, ends on its own and is told as stopped.
void TestNetworkSnapshot::clearDoesNotWaitForTheReReadItStops()
{
    QFETCH(bool, interfaceChange);
    Fixture f;
    QVERIFY(OneSwitchAtRest(f));

    const auto gate = HoldCall(f, QStringLiteral("GetPortSpeed:1"), 60000);
    QCOMPARE(f.snapshot->NotifySnapShotSaveRequest(true), 0);
    QVERIFY(gate->entered.tryAcquire(1, 10000));
    const auto let = qScopeGuard([gate] { gate->go.release(); });

    const int reports = QvzWindowWait::ReportCount();
    if (interfaceChange)
        QCOMPARE(f.snapshot->NotifyNetworkIFChange(), 0);
    else
        QCOMPARE(f.snapshot->NotifySnapshotFileDelete(), 0);
    QCOMPARE(QvzWindowWait::ReportCount() - reports, 0);
    QVERIFY(f.snapshot->GetSnapshotStatus()); // left to end on its own
    QCOMPARE(f.host.count(QStringLiteral("NotifySnapshotFileSaveComplete")), 0);

    gate->go.release();
    QTRY_COMPARE(f.host.count(QStringLiteral("NotifySnapshotFileSaveComplete")), 1);
    QVERIFY(!f.snapshot->GetSnapshotStatus());
    QCOMPARE(EventNumbers(f.Events()), (QList<int>{29, 33}));
    QCOMPARE(Logged(QStringLiteral("** [Emit] NotifyHistoryMessageDispRequest(Save Snapshot File.(Cancel)) *****")), 1);
    QVERIFY(f.snapshot->GetSnapConnectInfoList().isEmpty());
    f.facade.SetOnCall(nullptr);
}

void TestNetworkSnapshot::runningSaveIsWaitedForWithABoundAndNeverDeleted()
{
    Fixture f;
    QVERIFY(OneSwitchAtRest(f));

    // The re-read hangs in a switch request that does not come back while the test
    // runs; the gate opens by itself after a minute, so a wait without a bound shows
    // as a slow failure rather than a hang.
    const auto gate = HoldCall(f, QStringLiteral("GetPortSpeed:1"), 60000);
    QCOMPARE(f.snapshot->NotifySnapShotSaveRequest(true), 0);
    QVERIFY(gate->entered.tryAcquire(1, 10000));
    f.facade.SetOnCall(nullptr);
    constexpr qint64 kWithinBound = 15000;

    // The interface change asks the pass to stop and does not wait for it.
    QElapsedTimer clock;
    clock.start();
    f.snapshot->NotifyNetworkIFChange();
    QVERIFY2(clock.elapsed() < kWithinBound, qPrintable(QString::number(clock.elapsed())));
    // Shutdown: the pass still runs, so the store keeps its thread.
    f.snapshot->End();
    QVERIFY(!f.snapshot->IsEndComplete());
    QVERIFY(!f.snapshot->IsEndComplete());
    QVERIFY(f.snapshot->GetSnapshotStatus());

    // The main window gives up and deletes the store at the program's end: it waits
    // its bound and leaves the running thread alone (deleting it would abort).
    clock.restart();
    f.host.snapshot = nullptr;
    f.Wire();
    {
        const CQvzProgramEnd end;
        f.snapshot.reset();
    }
    QVERIFY2(clock.elapsed() < kWithinBound, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(Logged(QStringLiteral("[CSnapshot] the snapshot re-read still runs; it is left to end on its own")), 1);
    QThread *pass = gate->pass;
    QVERIFY(pass && pass->isRunning());

    // The switch answers at last: the pass ends without reporting to the store that is
    // gone (ASan would see the store's memory touched).
    gate->go.release();
    QVERIFY(pass->wait(10000));
    QCoreApplication::processEvents();
    QCOMPARE(f.host.count(QStringLiteral("NotifySnapshotFileSaveComplete")), 0);
    delete pass;
}

void TestNetworkSnapshot::commentChanges()
{
    Fixture f;
    const QString path = f.snapshot->SnapshotFilePath();
    // Before any snapshot exists: the file is made, with no connections, and the
    // comment is there after a restart; no connections is no snapshot in use.
    Comment(*f.snapshot, Hex("00a0de000001"), QStringLiteral("rack 2"));
    QVERIFY(ReadAll(path).contains("[CONNECTION]\n\n[COMMENT]\n00a0de000001 = \"rack 2\"\n"));
    {
        CSnapshot restarted(nullptr, nullptr, nullptr, nullptr, nullptr, f.dir.path());
        QCOMPARE(restarted.ReadSnapshotFile(), 0u);
        QVERIFY(restarted.GetSnapConnectInfoList().isEmpty());
        QCOMPARE(CommentTexts(restarted.GetModelCommentInfoList()), QStringList{"00a0de000001=rack 2"});
    }
    QCOMPARE(f.snapshot->ReadSnapshotFile(), 0u);
    // A file that cannot be read is kept as .bad before the change is written.
    QVERIFY(WriteAll(path, "not a snapshot\n"));
    QCOMPARE(f.snapshot->ReadSnapshotFile(), 0x30000003u);
    Comment(*f.snapshot, Hex("00a0de000001"), QStringLiteral("rack 2b"));
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), QByteArray("not a snapshot\n"));
    QVERIFY(ReadAll(path).contains("00a0de000001 = \"rack 2b\"\n"));
    // A change rewrites the file.
    Comment(*f.snapshot, Hex("00a0de000001"), QStringLiteral("rack 3"));
    QVERIFY(ReadAll(path).contains("[CONNECTION]\n\n[COMMENT]\n00a0de000001 = \"rack 3\"\n"));
    // The same text again: the file is not written.
    QVERIFY(QFile::remove(path));
    Comment(*f.snapshot, Hex("00a0de000001"), QStringLiteral("rack 3"));
    QVERIFY(!QFile::exists(path));
    // A text over 128 characters keeps the old one, but the file is written.
    Comment(*f.snapshot, Hex("00a0de000001"), QString(129, QLatin1Char('z')));
    QVERIFY(ReadAll(path).contains("00a0de000001 = \"rack 3\"\n"));
    // Every device of the tree gets a record, written as an empty comment.
    f.snapshot->UpdateModelCommentInfoList({CCompareMatchInfo(Hex("00a0de000009"), 1, Hex("00a0de000002"), NETWORK_STATUS_OK),
                                            CCompareMatchInfo(Hex("00a0de000009"), 2, Hex("00a0de000003"), NETWORK_STATUS_OK)});
    QCOMPARE(f.snapshot->GetModelCommentInfoList().size(), 3);
    f.snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot);
    QVERIFY(ReadAll(path).contains("00a0de000002 = \"\"\n00a0de000003 = \"\"\n"));
    CModelCommentInfo comment;
    f.snapshot->GetModelCommentInfo(Hex("00a0de0000ff"), comment);
    QVERIFY(comment.GetMacAddr().isEmpty());
}

// The tree's upkeep adds a record for each new device once, whatever changed the
// comments before it: a clear, the user's comment, a file read. Given the rows'
// numbers, it skips the rows the last upkeep saw at the same place; a new MAC at a
// known place, or any change of the comments, is still looked at.
void TestNetworkSnapshot::commentUpkeepAfterTheCommentsChange_data()
{
    QTest::addColumn<bool>("asNumbers");
    QTest::newRow("rows") << false;
    QTest::newRow("rows with their numbers") << true;
}

void TestNetworkSnapshot::commentUpkeepAfterTheCommentsChange()
{
    QFETCH(bool, asNumbers);
    Fixture f;
    auto row = [](const QByteArray &mac) { return CCompareMatchInfo(Hex("00a0de000009"), 1, mac, NETWORK_STATUS_OK); };
    auto upkeep = [&f, asNumbers](const QList<CCompareMatchInfo> &rows) {
        if (!asNumbers)
            return f.snapshot->UpdateModelCommentInfoList(rows);
        QVector<quint64> numbers;
        for (const CCompareMatchInfo &r : rows)
            numbers.append(RecordMacValue(r.GetMacAddr()));
        return f.snapshot->UpdateModelCommentInfoList(rows, numbers);
    };
    auto macs = [&f] {
        QStringList texts;
        for (const CModelCommentInfo &comment : f.snapshot->GetModelCommentInfoList())
            texts.append(QString::fromLatin1(comment.GetMacAddr().toHex()));
        return texts;
    };
    const QByteArray a = Hex("00a0de000001");
    const QByteArray b = Hex("00a0de000002");
    const QByteArray c = Hex("00a0de000003");
    const QByteArray d = Hex("00a0de000004");
    const QByteArray odd = Hex("00a0de0004");
    const QByteArray odd2 = Hex("00a0de0005");
    upkeep({row(a), row(b), row(a), row(odd), row(odd)});
    QCOMPARE(macs(), (QStringList{"00a0de000001", "00a0de000002", "00a0de0004"}));
    // The same places, one with a new device, one with another odd MAC.
    upkeep({row(a), row(d), row(a), row(odd2), row(odd)});
    QCOMPARE(macs(), (QStringList{"00a0de000001", "00a0de000002", "00a0de0004", "00a0de000004", "00a0de0005"}));
    f.snapshot->ClearSnapShotData(QStringLiteral("test"));
    upkeep({row(a)});
    QCOMPARE(macs(), QStringList{"00a0de000001"});
    Comment(*f.snapshot, c, QStringLiteral("rack 3"));
    upkeep({row(c), row(b)});
    QCOMPARE(macs(), (QStringList{"00a0de000001", "00a0de000003", "00a0de000002"}));
    // Written, emptied, and read back: the file's records are the ones known.
    f.snapshot->SaveSnapshotFile(ESnapBaseData::StoredSnapshot);
    f.snapshot->ClearSnapShotData(QStringLiteral("test"));
    upkeep({});
    QCOMPARE(f.snapshot->ReadSnapshotFile(), 0u);
    const QStringList read = macs();
    QCOMPARE(read.size(), 3);
    upkeep({row(a), row(b), row(c), row(Hex("00a0de000005"))});
    QCOMPARE(macs(), read + QStringList{"00a0de000005"});
    // Emptied again: the same rows at the same places are all new.
    f.snapshot->ClearSnapShotData(QStringLiteral("test"));
    upkeep({row(a), row(b), row(c), row(Hex("00a0de000005"))});
    QCOMPARE(macs(), (QStringList{"00a0de000001", "00a0de000002", "00a0de000003", "00a0de000005"}));
}

void TestNetworkSnapshot::correctRouteOfAPortMismatch()
{
    Fixture f;
    const QByteArray s1 = Hex("00a0de000001");
    const QByteArray t = Hex("00a0de000002");
    f.snapshot->SetSnapshotInfoList({CSnapConnectInfo(s1, 3, t)});
    QByteArray mac = "untouched";
    unsigned port = 99;
    f.snapshot->GetCorrectRouteInfo({CCompareMatchInfo(s1, 7, t, NETWORK_STATUS_UNKNOW)}, s1, t, mac, port);
    QCOMPARE(mac, QByteArray("untouched"));
    f.snapshot->GetCorrectRouteInfo({CCompareMatchInfo(s1, 7, t, NETWORK_STATUS_PORT_UNMATCH)}, s1, t, mac, port);
    QCOMPARE(mac, t);
    QCOMPARE(port, 3u);
}

void TestNetworkSnapshot::reachabilityFilterEndsOnARing()
{
    Fixture f;
    const QByteArray a = Hex("00a0de00000a"), b = Hex("00a0de00000b"), c = Hex("00a0de00000c"), pc = Hex("00a0de0000cc");
    QList<CTermConnectInfo> terminals{CTermConnectInfo(b, 5, Hex("00a0de000055"), 1),
                                      CTermConnectInfo(Hex("00a0de0000dd"), 5, Hex("00a0de000056"), 1)};
    QList<CConnectInfo> ring{CConnectInfo(a, 1, b), CConnectInfo(b, 2, c), CConnectInfo(c, 3, a), CConnectInfo(a, 9, pc)};
    // Without the computer on any port: the links stay, every terminal goes.
    QList<CConnectInfo> links = ring;
    QList<CTermConnectInfo> kept = terminals;
    f.snapshot->CheckConnectEnable(&links, &kept);
    QCOMPARE(links.size(), 4);
    QVERIFY(kept.isEmpty());

    f.host.SetOwnInterface(pc);
    links = ring;
    kept = terminals;
    f.snapshot->CheckConnectEnable(&links, &kept);
    QCOMPARE(links.size(), 4); // each link once, the walk ends
    QCOMPARE(links.first().GetPortNum(), 1u);
    QCOMPARE(links.at(1).GetPortNum(), 9u);
    QCOMPARE(kept.size(), 1);
}

void TestNetworkSnapshot::endCompletesTwice()
{
    Fixture f;
    f.snapshot->End();
    QVERIFY(f.snapshot->IsEndComplete());
    QVERIFY(f.snapshot->IsEndComplete());
    QCOMPARE(f.snapshot->NotifySnapShotSaveRequest(false), -1);
}

void TestNetworkSnapshot::killDuringSaveLeavesTheOldOrTheNewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("snapshot.nms"));
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MESHLOOK_SNAPSHOT_WRITER_CHILD"), dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted(10000));
        QVERIFY(child.waitForReadyRead(10000));
        // Let it write a while, then kill it wherever it is.
        QTRY_VERIFY(QFile::exists(path));
        QTest::qWait(20 + round * 15);
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));

        QvzSnapshotFile::StData data;
        QCOMPARE(QvzSnapshotFile::Parse(ReadAll(path), &data), 0u);
        QVERIFY2(data.connections.size() == 1000 || data.connections.size() == 4000,
                 qPrintable(QString::number(data.connections.size())));
    }
}

int main(int argc, char **argv)
{
    const QString child = qEnvironmentVariable("MESHLOOK_SNAPSHOT_WRITER_CHILD");
    if (!child.isEmpty()) {
        QCoreApplication app(argc, argv);
        return RunWriterChild(child);
    }
    QCoreApplication app(argc, argv);
    TestNetworkSnapshot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_network_snapshot.moc"
