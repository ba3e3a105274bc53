// Firmware, bulk and CONFIG file transfers through the facade against a switch played
// on the fake capture library: the blocks on the wire, the reply counts and progress,
// busy switches, refusals, cancellation, and the bounds a misbehaving switch meets.

#include <QtTest>

#include "facade/CNetworkController.h"
#include "catalog/QvzTransferJudge.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "common/QvzTransfer.h"
#include "common/QvzWorkerThread.h"
#include "support/FakeHost.h"
#include "support/FakeTransferSwitch.h"
#include "support/ProgramEnd.h"
#include "support/WorkerMain.h"

#include <memory>

// The cases drive firmware, bulk and CONFIG transfers into a scripted switch, then compare what
// the switch recorded with what the caller was told. A Rig joins the facade to its fakes: the
// switch keeps blocks, image and check values, the host keeps reply counts, and the registry keeps
// progress, marks and the last result. Replies are scripted before the transfer starts. Execute
// and the file calls run to their end on the calling thread, while UpdateFirmware returns at once
// and the case polls until its worker is done. The first few cases call the common helpers
// directly and need no switch.
Q_DECLARE_METATYPE(QList<QList<qint64>>)

namespace {

const QByteArray kOwnMac = QByteArray::fromHex("020000000001");
const QByteArray kSwitchMac = QByteArray::fromHex("00a0de445566");
constexpr int kModelUpdateFamily = 10; // JXQ4610-5G: the Update family
constexpr int kModelFwUpFamily = 14;   // JXQ4700-8G: the FwUp family, no bulk
constexpr int kModelBulk = 23;         // JXQ4720-10NT: bulk transfer always
constexpr int kModelBulkFrom = 17;     // JXQ4710-8G: bulk from Rev.1.02.10

// The pointer borrows the array's storage. A temporary passed here lasts until the end of the full
// expression, which is long enough for a call that finishes within it.
const unsigned char *Raw(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

// Makes content in which a lost, swapped or repeated block shows. The factor 7 alone repeats every
// 256 bytes, so the run number i / 256 is added: bytes 0, 256 and 512 become 0, 1 and 2. Two
// neighbouring 512-byte blocks therefore differ.
QByteArray Image(int length)
{
    QByteArray image(length, '\0');
    for (int i = 0; i < length; ++i)
        image[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return image;
}

// One facade with its own backend, registry, host and switch, so that no scripted status or
// recorded block passes from one Rig to another. The facade works through pointers to the members
// declared above it, and for that reason the destructor takes it down first.
struct Rig {
    FakeWinPcapBackend backend;
    FakeModelRegistry registry;
    FakeHost host;
    CSelectedNetworkIF selected;
    std::unique_ptr<FakeTransferSwitch> sw;
    std::unique_ptr<CNetworkController> facade;

    explicit Rig(int model)
    {
        // The model decides which transfer family the facade picks, so it is set before the facade
        // exists.
        registry.SetDefaultModel(model);
        sw = std::make_unique<FakeTransferSwitch>(backend, kOwnMac, kSwitchMac);
        StNetworkControllerSeams seams;
        // The seams hold plain pointers into this Rig. The registry fills both the request policy
        // and the model registry, and the host both the dialog replies and the settings, so a case
        // looks in just two places for what the facade reported.
        seams.backend = &backend;
        seams.selectedInterface = &selected;
        seams.requestPolicy = &registry;
        seams.modelRegistry = &registry;
        seams.fileDialogReplies = &host;
        seams.settings = &host;
        seams.addressSource = [] { return QStringList(); };
        // Built and started on the window's thread, as the program starts it; the
        // capture opened here, a worker, as the facade's interface worker opens it.
        facade = QvzOnWindowThread([&seams] {
            auto built = std::make_unique<CNetworkController>(seams);
            built->Initialize();
            built->Start();
            return built;
        });
        // The interface has to be selected before the change is announced, since the announcement
        // carries no interface of its own.
        selected.Set(QStringLiteral("fake0"), kOwnMac);
        facade->NotifyNetworkIFChange();
    }
    // Taken down as only the program's end does, after the window closed.
    ~Rig()
    {
        QvzOnWindowThread([this] {
            const CQvzProgramEnd end;
            facade.reset();
        });
        // The facade is gone by now, so no send can be under way. The hook is cleared while the
        // switch still exists, because the members are destroyed only after this body ends.
        backend.onSend = nullptr;
    }
    // The firmware dialog's calls, made on the window's thread as the dialog makes them.
    StQvzRetWithSwitchResult UpdateFirmware(const unsigned char *mac, const unsigned char *image, int length)
    {
        return QvzOnWindowThread([&] { return facade->UpdateFirmware(mac, image, length); });
    }
    quint32 CancelUpdateFirmware(const unsigned char *mac)
    {
        return QvzOnWindowThread([&] { return facade->CancelUpdateFirmware(mac); });
    }
    bool IsUpdateFirmwareRunning()
    {
        return QvzOnWindowThread([this] { return facade->IsUpdateFirmwareRunning(); });
    }
    // Runs the whole transfer on the calling thread and returns its final result, unlike
    // UpdateFirmware, whose result only says whether the transfer was started.
    StQvzRetWithSwitchResult Execute(const QByteArray &image)
    {
        return CNetworkController::ExecuteFwUpdate(facade.get(), Raw(kSwitchMac), Raw(image), image.size());
    }
};

QList<qint64> Numbers(std::initializer_list<qint64> list) { return QList<qint64>(list); }

// Compares the three parts of a result separately: the library's code, the status the switch
// answered, and the general error. A refusal can leave the first at 0 and show only in the second,
// as in {0, 5, 0}.
bool Same(const StQvzRetWithSwitchResult &r, quint32 code, int status, int general)
{
    return quint32(r.eQvzRet) == code && int(r.eSwitchResult) == status && int(r.eGeneralError) == general;
}

QString Text(const StQvzRetWithSwitchResult &r)
{
    return QStringLiteral("{0x%1, %2, %3}").arg(quint32(r.eQvzRet), 8, 16, QLatin1Char('0'))
        .arg(int(r.eSwitchResult)).arg(int(r.eGeneralError));
}

// This is a macro because QVERIFY2 returns from the function it stands in. Inside a helper
// function a failure would leave only the helper, and the case would go on. The result is stored
// first so that the call under test is made once, though it is used twice.
#define VERIFY_RESULT(r, code, status, general) \
    do { \
        const StQvzRetWithSwitchResult result_ = (r); \
        QVERIFY2(Same(result_, (code), (status), (general)), qPrintable(Text(result_))); \
    } while (false)

} // namespace

// Qt Test runs the private slots in turn, initTestCase before the others, and pairs a slot with
// the one of the same name ending in _data, whose rows it runs one by one. Renaming one of a pair
// without the other would leave the case without its rows.
class TestFacadeTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void checkValuesAndNames_data();
    void checkValuesAndNames();
    void firmwareSalt();
    void bulkJudgement_data();
    void bulkJudgement();

    void fwUpBlocks_data();
    void fwUpBlocks();
    void updateFamilyPadsItsHeader();
    void readyRefusalSkipsTheDataPhase();
    void busyBlockIsSentAgain();
    void updateFirmwareCopiesAndRefusesASecond();
    void updateFirmwareRunsOnAWorkerThread();
    void updateFirmwareIsTheUsers();
    void cancelStopsBeforeTheNextBlock();

    void bulkWrite_data();
    void bulkWrite();
    void bulkNegotiation_data();
    void bulkNegotiation();
    void bulkWindowUnacknowledgedFiveTimes();
    void bulkWriteStopsOnCancel();
    void firmwareGoesByBulkWhenTheRevisionAllows();

    void configWrite_data();
    void configWrite();
    void configRead();
    void configReadRefused();
    void configReadStopsAtItsBound();
    void configReadBlockSizes();
};

void TestFacadeTransfer::initTestCase()
{
    // The scale is set before any Rig is built, so the cases with lost acknowledgements or busy
    // answers spend a tenth of the normal waits: 300 ms stands for 3 s.
    QvzTiming::SetScalePercent(10); // a request attempt waits 300 ms, a busy pause 100 ms
}

// ---- Common helpers ----------------------------------------------------------------------

void TestFacadeTransfer::checkValuesAndNames_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("check");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray::fromHex("352441c2");
    QTest::newRow("no bytes") << QByteArray() << QByteArray::fromHex("00000000");
    // The CRC-32 of these nine digits is the well-known check value cbf43926. The expected bytes
    // stand with the most significant first.
    QTest::newRow("123456789") << QByteArray("123456789") << QByteArray::fromHex("cbf43926");
}

void TestFacadeTransfer::checkValuesAndNames()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, check);
    // The old content makes sure the output is replaced, even for no bytes, where four zero bytes
    // are expected.
    QByteArray out("unchanged");
    // The added zero byte lies beyond the length passed. A calculation that ran one byte too far
    // would give a different value for the rows with data.
    QCOMPARE(QVZCMN_FileDataCalcHashArrayData(Raw(data + '\0'), &out, data.size()), 0);
    QCOMPARE(out.toHex(), check.toHex());
    unsigned long value = 0;
    QCOMPARE(QVZCMN_FileDataCalcHash(Raw(data + '\0'), &value, data.size()), 0);
    // The array form and the integer form must agree, so the expected bytes are read as one
    // hexadecimal number: 352441c2 becomes 0x352441c2.
    QCOMPARE(quint32(value), quint32(check.toHex().toUInt(nullptr, 16)));
    // A null input and a null output are both reported as -1, even with a length above zero.
    QCOMPARE(QVZCMN_FileDataCalcHash(nullptr, &value, 3), -1);
    QCOMPARE(QVZCMN_FileDataCalcHashArrayData(Raw(data + '\0'), nullptr, 3), -1);
    // The readable pair 12 becomes the first byte. The unreadable pair and the missing ones leave
    // zeros, so the result still has four bytes.
    QCOMPARE(QVZCMN_ConvertHash(QStringLiteral("12zz")).toHex(), QByteArray("12000000"));

    QCOMPARE(QVZCMN_CreateConfigFilePath_FromMAC(QByteArray::fromHex("021a2b3c4dff")),
             QStringLiteral("02_1a_2b_3c_4d_ff.conf"));
    // Five octets are no MAC address. The result is then the bare hexadecimal text, without
    // separators and without the .conf ending.
    QCOMPARE(QVZCMN_CreateConfigFilePath_FromMAC(QByteArray::fromHex("021a2b3c4d")), QStringLiteral("021a2b3c4d"));
    QCOMPARE(CreateOperateFilePath(QStringLiteral("/tmp/x"), QByteArray::fromHex("021a2b3c4dff")),
             QStringLiteral("/tmp/x/02_1a_2b_3c_4d_ff.conf"));
    // Only the shape of the name is checked, the base directory followed by config_ and fourteen
    // digits, because the digits themselves are not fixed by the arguments.
    QVERIFY(CreateConfigSaveDir(QStringLiteral("/base")).contains(QRegularExpression("^/base/config_\\d{14}$")));
    QByteArray copy("old");
    // A length of 0 must empty the target and not leave the old text in it.
    QCOMPARE(QVZCMN_ChgConfigDataCharToStr(Raw(data), &copy, 0), 0);
    QVERIFY(copy.isEmpty());
    QCOMPARE(QVZCMN_ChgBulkFileDataCharToStr(Raw(QByteArray("abcdef")), &copy, 4), 0);
    QCOMPARE(copy, QByteArray("abcd"));
}

void TestFacadeTransfer::firmwareSalt()
{
    // The buffer is 88 bytes longer than the largest length the salt accepts, so a write beyond
    // 512 would show in the tail.
    QByteArray header = Image(600);
    const QByteArray original = header;
    // A length of 513 is refused before any byte is changed, while a length of 0 succeeds and
    // changes nothing.
    QCOMPARE(libfwSalt(reinterpret_cast<unsigned char *>(header.data()), 513), -1);
    QCOMPARE(header, original);
    QCOMPARE(libfwSalt(reinterpret_cast<unsigned char *>(header.data()), 0), 0);
    QCOMPARE(header, original);
    QCOMPARE(libfwSalt(reinterpret_cast<unsigned char *>(header.data()), 512), 0);
    QVERIFY(header.left(512) != original.left(512));
    QCOMPARE(header.mid(512), original.mid(512));
    // Salting twice gives back the original, so the same call both applies and removes the salt. A
    // change that broke this would leave the second pass with wrong bytes.
    QCOMPARE(libfwSalt(reinterpret_cast<unsigned char *>(header.data()), 512), 0);
    QCOMPARE(header, original);
}

void TestFacadeTransfer::bulkJudgement_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("revision");
    QTest::addColumn<int>("judgement");
    QTest::newRow("no bulk for the model, whatever the revision") << kModelFwUpFamily << "Rev.9.99.99" << 1;
    QTest::newRow("bulk always") << kModelBulk << "" << 0;
    // Judgement 0 means bulk, 1 means no bulk, and 2 means that the model has a minimum but the
    // empty revision cannot be compared with it.
    QTest::newRow("minimum: empty revision") << kModelBulkFrom << "" << 2;
    QTest::newRow("minimum itself") << kModelBulkFrom << "Rev.1.02.10" << 0;
    // The last field 00 is below the minimum's 10, yet the revision counts as newer because the
    // middle field 03 is above 02. The fields weigh from left to right.
    QTest::newRow("newer") << kModelBulkFrom << "Rev.1.03.00" << 0;
    QTest::newRow("older") << kModelBulkFrom << "Rev.1.02.09" << 1;
}

void TestFacadeTransfer::bulkJudgement()
{
    QFETCH(int, model);
    QFETCH(QString, revision);
    QFETCH(int, judgement);
    FakeModelRegistry registry;
    registry.SetDefaultModel(model);
    QCOMPARE(QVZCMN_JdgBulkTran(revision, kSwitchMac, &registry), judgement);
}

// ---- Firmware: FwUp and Update families --------------------------------------------------------

void TestFacadeTransfer::fwUpBlocks_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<qint64>>("blocks");
    QTest::addColumn<int>("maxReplies");
    QTest::addColumn<QList<int>>("progress");

    // The reply maximum is length / 512 + 1: 1000 gives 1 + 1 = 2, 1024 gives 2 + 1 = 3, and 1
    // gives 0 + 1 = 1. For a whole multiple of 512 it is thus one more than the number of data
    // blocks. Progress is the running total of bytes, so a last block of 488 moves it from 512 to
    // 1000.
    QTest::newRow("1000 bytes: 512, 488, end marker 2") << 1000 << Numbers({0, 1, 2}) << 2 << QList<int>{512, 1000};
    QTest::newRow("1024 bytes: two full blocks, end marker 2") << 1024 << Numbers({0, 1, 2}) << 3
                                                               << QList<int>{512, 1024};
    QTest::newRow("1 byte: one block, end marker 1") << 1 << Numbers({0, 1}) << 1 << QList<int>{1};
}

void TestFacadeTransfer::fwUpBlocks()
{
    QFETCH(int, length);
    QFETCH(QList<qint64>, blocks);
    QFETCH(int, maxReplies);
    QFETCH(QList<int>, progress);
    Rig rig(kModelFwUpFamily);
    const QByteArray image = Image(length);
    VERIFY_RESULT(rig.Execute(image), 0u, 0, 0);
    QCOMPARE(rig.sw->blockNumbers, blocks);
    QCOMPARE(rig.sw->image, image);
    QCOMPARE(rig.host.fwMaxReplyCounts, QList<int>{maxReplies});
    QList<int> counts;
    for (const auto &c : rig.host.fwReplyCounts)
        counts << c.first;
    // Each data block adds one reply count and the end marker adds none, which is why the size is
    // one less than the number of blocks on the wire.
    QCOMPARE(counts.size(), blocks.size() - 1);
    QCOMPARE(rig.registry.Progress(), progress);
    // The registry's mark is set once at the start and taken back once at the end. The refusal
    // case below expects the same pair, so the failure path has to lift the mark too.
    QCOMPARE(rig.registry.Marks(), (QList<bool>{true, false}));
}

void TestFacadeTransfer::updateFamilyPadsItsHeader()
{
    Rig rig(kModelUpdateFamily);
    const QByteArray image = Image(100);
    VERIFY_RESULT(rig.Execute(image), 0u, 0, 0);
    QCOMPARE(rig.sw->readyHeader.size(), 512);
    QCOMPARE(rig.sw->readyHeader.left(100), image);
    // The ready step carries a header of 512 bytes, so a 100-byte image is filled up with 412
    // zeros. The padding belongs to the header alone: the data phase still delivers 100 bytes.
    QCOMPARE(rig.sw->readyHeader.mid(100), QByteArray(412, '\0'));
    QCOMPARE(rig.sw->image, image);

    // A refused ready step ends the Update family with 0x50000003 and no data phase.
    rig.sw->readyStatus = {5};
    // The numbers of the first transfer are still recorded, and the check for an empty list would
    // fail on them.
    rig.sw->blockNumbers.clear();
    VERIFY_RESULT(rig.Execute(image), quint32(QVZ_ERR_NTWK_RECV), 5, 0);
    QVERIFY(rig.sw->blockNumbers.isEmpty());
    QCOMPARE(rig.registry.Progress().last(), -1);
}

void TestFacadeTransfer::readyRefusalSkipsTheDataPhase()
{
    // The FwUp family shows a refusal only in the switch status; it still ends the transfer.
    Rig rig(kModelFwUpFamily);
    // A scripted status is used up by the request it answers. The second transfer in this case
    // therefore gets past its ready step without clearing the list.
    rig.sw->readyStatus = {5};
    VERIFY_RESULT(rig.Execute(Image(1000)), 0u, 5, 0);
    QVERIFY(rig.sw->blockNumbers.isEmpty());
    // No block was sent, so there is no byte count before the -1 that reports the failure.
    QCOMPARE(rig.registry.Progress(), QList<int>{-1});
    VERIFY_RESULT(rig.registry.LastResult(), 0u, 5, 0);
    QCOMPARE(rig.registry.Marks(), (QList<bool>{true, false}));

    // A refused block stops the data phase the same way, with the reply counts' -1.
    rig.sw->blockStatus = {0, 7};
    VERIFY_RESULT(rig.Execute(Image(2000)), 0u, 7, 0);
    QCOMPARE(rig.host.fwReplyCounts.last().first, -1);
}

void TestFacadeTransfer::busyBlockIsSentAgain()
{
    Rig rig(kModelFwUpFamily);
    // Status 2 means busy. Two busy answers to the ready step are waited out, and the third
    // attempt goes through.
    rig.sw->readyStatus = {2, 2};
    rig.sw->blockStatus = {0, 2};
    const QByteArray image = Image(1000);
    VERIFY_RESULT(rig.Execute(image), 0u, 0, 0);
    // Block 1 appears twice because its first sending met the busy answer. It keeps its number
    // when it is repeated, and its data must appear in the image once.
    QCOMPARE(rig.sw->blockNumbers, Numbers({0, 1, 1, 2}));
    QCOMPARE(rig.sw->image, image);
}

void TestFacadeTransfer::updateFirmwareCopiesAndRefusesASecond()
{
    Rig rig(kModelFwUpFamily);
    QByteArray image = Image(4000);
    const QByteArray original = image;
    QByteArray mac = kSwitchMac;
    // A null address and a length of 0 are refused before a transfer starts. Otherwise the valid
    // call below would be turned away as a second one.
    VERIFY_RESULT(rig.UpdateFirmware(nullptr, Raw(image), image.size()), quint32(QVZ_ERR_PARAM), 0, 0);
    VERIFY_RESULT(rig.UpdateFirmware(Raw(mac), Raw(image), 0), quint32(QVZ_ERR_PARAM), 0, 0);
    // Hold the transfer after its first block so the second call meets it running.
    std::atomic<bool> release{false};
    rig.sw->onBlock = [&release](int) {
        while (!release.load())
            QThread::msleep(1);
    };
    VERIFY_RESULT(rig.UpdateFirmware(Raw(mac), Raw(image), image.size()), 0u, 0, 0);
    // The caller's buffers may go as soon as the call returns.
    image.fill('\xAA');
    mac.fill('\0');
    // General error 9 reports that a transfer is already running. The refused call must not
    // disturb the first one, whose image is checked below.
    VERIFY_RESULT(rig.UpdateFirmware(Raw(kSwitchMac), Raw(original), original.size()),
                  quint32(QVZ_ERR_GENERAL), 0, 9);
    release.store(true);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.IsUpdateFirmwareRunning(), 10000);
    QCOMPARE(rig.sw->image, original);
    QCOMPARE(rig.registry.Progress().last(), original.size());
}

// The transfer runs on a worker of the program's own kind (a bounded stop, never
// deleted while it runs), one transfer after another.
void TestFacadeTransfer::updateFirmwareRunsOnAWorkerThread()
{
    Rig rig(kModelFwUpFamily);
    const QByteArray image = Image(1500);
    // The hook runs on the thread that sends the block, so the counters are atomic and the
    // thread's type is asked inside the hook.
    std::atomic<int> onWorker{0};
    std::atomic<int> elsewhere{0};
    rig.sw->onBlock = [&](int) {
        if (qobject_cast<CQvzWorkerThread *>(QThread::currentThread()))
            ++onWorker;
        else
            ++elsewhere;
    };
    // The second round shows that a finished transfer leaves the facade ready to start another.
    for (int round = 0; round < 2; ++round) {
        // Without this, a second round that delivered nothing would still match the image left by
        // the first.
        rig.sw->image.clear();
        VERIFY_RESULT(rig.UpdateFirmware(Raw(kSwitchMac), Raw(image), image.size()), 0u, 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.IsUpdateFirmwareRunning(), 10000);
        QCOMPARE(rig.sw->image, image);
    }
    // A zero count elsewhere proves nothing if the hook was not called, so a minimum of blocks on
    // the worker is asked for as well.
    QVERIFY(onWorker.load() >= 2);
    QCOMPARE(elsewhere.load(), 0);
}

// The dialog's user waits for the transfer: every block goes out as the user's, before
// the monitor's polls of the same switch.
void TestFacadeTransfer::updateFirmwareIsTheUsers()
{
    Rig rig(kModelFwUpFamily);
    const QByteArray image = Image(1500);
    std::atomic<int> users{0};
    std::atomic<int> others{0};
    // Both branches name an atomic counter of the same type, so the conditional yields the counter
    // itself and the increment acts on the chosen one. The question is put in the hook, at the
    // moment the block goes out.
    rig.sw->onBlock = [&](int) { ++(CQvzUserRequest::IsOpen() ? users : others); };
    VERIFY_RESULT(rig.UpdateFirmware(Raw(kSwitchMac), Raw(image), image.size()), 0u, 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.IsUpdateFirmwareRunning(), 10000);
    QCOMPARE(rig.sw->image, image);
    QVERIFY2(others.load() == 0, qPrintable(QStringLiteral("%1 of %2 blocks sent as the monitor's")
                                                 .arg(others.load())
                                                 .arg(others.load() + users.load())));
    QVERIFY(users.load() >= 2);
}

void TestFacadeTransfer::cancelStopsBeforeTheNextBlock()
{
    Rig rig(kModelFwUpFamily);
    // Twenty data blocks at 5 ms each leave roughly 85 ms of sending after block 3, enough for the
    // cancel to arrive before the end.
    const QByteArray image = Image(512 * 20);
    std::atomic<bool> atBlock3{false};
    rig.sw->onBlock = [&atBlock3](int block) {
        if (block == 3)
            atBlock3.store(true);
        // Slow enough that the cancel meets the transfer in the middle.
        QThread::msleep(5);
    };
    VERIFY_RESULT(rig.UpdateFirmware(Raw(kSwitchMac), Raw(image), image.size()), 0u, 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(atBlock3.load(), 10000);
    // Timed on the window's thread, where the dialog's Cancel makes it.
    qint64 cancelMs = -1;
    const quint32 cancelled = QvzOnWindowThread([&rig, &cancelMs] {
        // The clock starts inside the call, so the time taken to get onto the window's thread is
        // not counted as part of the cancel.
        QElapsedTimer timer;
        timer.start();
        const quint32 result = rig.facade->CancelUpdateFirmware(Raw(kSwitchMac));
        cancelMs = timer.elapsed();
        return result;
    });
    QCOMPARE(cancelled, 0u);
    QVERIFY2(cancelMs < 100, "the cancel waited for the transfer");
    QTRY_VERIFY_WITH_TIMEOUT(!rig.IsUpdateFirmwareRunning(), 10000);
    // General error 7 marks a cancelled transfer. This family leaves the library's code at 0,
    // while a cancelled bulk write returns QVZ_ERR_GENERAL with the same 7.
    VERIFY_RESULT(rig.registry.LastResult(), 0u, 0, 7);
    QCOMPARE(rig.registry.Progress().last(), -1);
    QVERIFY(rig.sw->blockNumbers.size() < 20);
    // The switch is told once that the transfer is over and is not left waiting for the next
    // block.
    QCOMPARE(rig.sw->aborts, 1);
    // The next transfer is not cancelled.
    rig.sw->onBlock = nullptr;
    rig.sw->image.clear();
    // The cancel request must not outlast the transfer it was meant for, or this one would end
    // with error 7 as well.
    VERIFY_RESULT(rig.Execute(Image(700)), 0u, 0, 0);
}

// ---- Bulk transfer -----------------------------------------------------------------------------

void TestFacadeTransfer::bulkWrite_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QList<qint64>>("blocks");
    QTest::addColumn<int>("windows");

    // A block carries up to 1452 bytes, so 3000 splits into 1452, 1452 and 96 as blocks 1, 2 and
    // 3. Block 0 ends the file. These four blocks make two windows of 2.
    QTest::newRow("3000 bytes, window 2: blocks 1 2 | 3 0") << 3000 << "2" << Numbers({1, 2, 3, 0}) << 2;
    QTest::newRow("1452 bytes, window 100: one window of a full block and the end") << 1452 << "100"
                                                                                  << Numbers({1, 0}) << 1;
    QTest::newRow("no bytes: the end alone") << 0 << "100" << Numbers({0}) << 1;
}

void TestFacadeTransfer::bulkWrite()
{
    QFETCH(int, length);
    QFETCH(QString, bundle);
    QFETCH(QList<qint64>, blocks);
    QFETCH(int, windows);
    Rig rig(kModelBulk);
    rig.host.bundleSize = bundle;
    const QByteArray data = Image(length);
    VERIFY_RESULT(rig.facade->SetBulkFile(Raw(kSwitchMac), Raw(data), data.size(), 1), 0u, 0, 0);
    QCOMPARE(rig.sw->blockNumbers, blocks);
    QCOMPARE(rig.sw->image, data);
    // Replies are counted by window here and not by block, since the switch acknowledges a whole
    // window at once.
    QCOMPARE(rig.host.fwMaxReplyCounts, QList<int>{windows});
    QCOMPARE(rig.host.fwReplyCounts.size(), windows);
    // The last three values are the file length, the window offered and the block size offered.
    // The window comes from the BundleSize setting.
    QCOMPARE(rig.sw->bulkInits.first(), (QList<qint64>{0, 1, length, bundle.toInt(), 1452}));
    QByteArray check;
    QVZCMN_FileDataCalcHashArrayData(Raw(data + '\0'), &check, data.size());
    // The check value sent to the switch covers the whole file, whatever the split into blocks and
    // windows.
    QCOMPARE(rig.sw->bulkCheck, check);
    QCOMPARE(rig.registry.Progress().last(), length);
    QVERIFY(rig.registry.LastNoBatch());
}

void TestFacadeTransfer::bulkNegotiation_data()
{
    QTest::addColumn<QString>("bundle");
    // A nested list can be a test column only because its type is declared to the meta-type system
    // at the top of the file.
    QTest::addColumn<QList<QList<qint64>>>("replies"); // init replies: status, window, block size
    QTest::addColumn<QList<QList<qint64>>>("offers");  // window and block size of each init sent
    QTest::addColumn<quint32>("result");

    // With no scripted reply the switch accepts the first offer, so this row shows the fallback
    // window alone.
    QTest::newRow("BundleSize not a number: window 100") << "many" << QList<QList<qint64>>{}
        << QList<QList<qint64>>{{100, 1452}} << 0u;
    // Status 2 is a counter-proposal. The proposed 150 is above the 100 offered, so the facade
    // does not take it but offers the smallest setting, one block of 512.
    QTest::newRow("proposal of window 150: window 1 of 512") << "100" << QList<QList<qint64>>{{2, 150, 1452}}
        << QList<QList<qint64>>{{100, 1452}, {1, 512}} << 0u;
    QTest::newRow("proposal of window 20 of 512 is taken") << "100" << QList<QList<qint64>>{{2, 20, 512}}
        << QList<QList<qint64>>{{100, 1452}, {20, 512}} << 0u;
    QTest::newRow("proposal of block size 1000: window 1 of 512") << "100" << QList<QList<qint64>>{{2, 10, 1000}}
        << QList<QList<qint64>>{{100, 1452}, {1, 512}} << 0u;
    // A window of 0 could carry no block at all, so the status 0 alone is not enough for an
    // acceptance: its values are checked too.
    QTest::newRow("acceptance with window 0 is refused like a proposal") << "100"
        << QList<QList<qint64>>{{0, 0, 1452}} << QList<QList<qint64>>{{100, 1452}, {1, 512}} << 0u;
    QTest::newRow("acceptance with block size 9000 is refused like a proposal") << "100"
        << QList<QList<qint64>>{{0, 10, 9000}} << QList<QList<qint64>>{{100, 1452}, {1, 512}} << 0u;
    QList<QList<qint64>> endless;
    // Six proposals answer the first offer and the five renegotiations after it. With fewer, the
    // script would run out and the switch would accept.
    for (int i = 0; i < 6; ++i)
        endless << QList<qint64>{2, 20, 512};
    QTest::newRow("a switch that keeps proposing: 0x50000003 after five renegotiations") << "100" << endless
        << QList<QList<qint64>>{{100, 1452}, {20, 512}, {20, 512}, {20, 512}, {20, 512}, {20, 512}}
        << quint32(QVZ_ERR_NTWK_RECV);
    // Status 5 is neither an acceptance nor a proposal, so no second offer follows.
    QTest::newRow("a refusal ends the write") << "100" << QList<QList<qint64>>{{5, 0, 0}}
        << QList<QList<qint64>>{{100, 1452}} << quint32(QVZ_ERR_NTWK_RECV);
}

void TestFacadeTransfer::bulkNegotiation()
{
    QFETCH(QString, bundle);
    QFETCH(QList<QList<qint64>>, replies);
    QFETCH(QList<QList<qint64>>, offers);
    QFETCH(quint32, result);
    Rig rig(kModelBulk);
    rig.host.bundleSize = bundle;
    for (const QList<qint64> &r : replies)
        rig.sw->bulkInitReplies.push_back(r);
    const QByteArray data = Image(2000);
    const StQvzRetWithSwitchResult r = rig.facade->SetBulkFile(Raw(kSwitchMac), Raw(data), data.size(), 1);
    QCOMPARE(quint32(r.eQvzRet), result);
    QList<QList<qint64>> sent;
    for (const QList<qint64> &init : rig.sw->bulkInits)
        sent << QList<qint64>{init.value(3), init.value(4)};
    QCOMPARE(sent, offers);
    // Both macros expand to a single statement, which is what allows the if and else to stand
    // without braces. A failed write has to end its reply counts with -1.
    if (result == 0)
        QCOMPARE(rig.sw->image, data);
    else
        QCOMPARE(rig.host.fwReplyCounts.last().first, -1);
}

void TestFacadeTransfer::bulkWindowUnacknowledgedFiveTimes()
{
    Rig rig(kModelBulk);
    rig.host.bundleSize = QStringLiteral("1");
    // Each dropped acknowledgement costs one sending of the window. Five drops use up the five
    // sendings, so block 1 is recorded five times and the end block is not reached.
    rig.sw->bulkAckDrops = 5;
    const QByteArray data = Image(100);
    // The message has to be announced before the call that prints it. Qt Test also fails the case
    // if it does not appear, so this line checks the log text as well.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("BulkFileTransfer RetryFail"));
    VERIFY_RESULT(rig.facade->SetBulkFile(Raw(kSwitchMac), Raw(data), data.size(), 1),
                  quint32(QVZ_ERR_NTWK_TIMEOUT), 0, 0);
    QCOMPARE(rig.sw->blockNumbers, Numbers({1, 1, 1, 1, 1}));
    // Four lost acknowledgements are survived: the window goes again.
    Rig again(kModelBulk);
    again.host.bundleSize = QStringLiteral("1");
    again.sw->bulkAckDrops = 4;
    VERIFY_RESULT(again.facade->SetBulkFile(Raw(kSwitchMac), Raw(data), data.size(), 1), 0u, 0, 0);
    QCOMPARE(again.sw->image, data);
}

void TestFacadeTransfer::bulkWriteStopsOnCancel()
{
    // The bulk write looks at the cancel flag between windows (a window of one block here).
    Rig rig(kModelBulk);
    rig.host.bundleSize = QStringLiteral("1");
    // Forty blocks with a pause of 10 ms from the third on leave several hundred milliseconds in
    // which the cancel can arrive.
    const QByteArray image = Image(1452 * 40);
    std::atomic<bool> atBlock3{false};
    rig.sw->onBlock = [&atBlock3](int block) {
        // The end block has number 0 and so passes without the pause. Bulk blocks count from 1, so
        // two windows are through before the flag is set.
        if (block >= 3) {
            atBlock3.store(true);
            QThread::msleep(10);
        }
    };
    VERIFY_RESULT(rig.UpdateFirmware(Raw(kSwitchMac), Raw(image), image.size()), 0u, 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(atBlock3.load(), 10000);
    QCOMPARE(rig.CancelUpdateFirmware(Raw(kSwitchMac)), 0u);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.IsUpdateFirmwareRunning(), 10000);
    VERIFY_RESULT(rig.registry.LastResult(), quint32(QVZ_ERR_GENERAL), 0, 7);
    QCOMPARE(rig.registry.Progress().last(), -1);
    // Fewer than 20 of the 41 blocks went out, which shows that the cancel stopped the sending and
    // did not merely change the result.
    QVERIFY(rig.sw->blockNumbers.size() < 20);
    QCOMPARE(rig.host.fwReplyCounts.last().first, -1);
}

void TestFacadeTransfer::firmwareGoesByBulkWhenTheRevisionAllows()
{
    Rig rig(kModelBulkFrom);
    // The revision is exactly the minimum for this model, so the same Rig can go from bulk to the
    // FwUp family by changing the revision between two transfers.
    rig.registry.SetDefaultRevision(QStringLiteral("Rev.1.02.10"));
    const QByteArray image = Image(5000);
    VERIFY_RESULT(rig.Execute(image), 0u, 0, 0);
    QCOMPARE(rig.sw->bulkInits.size(), 1);
    QCOMPARE(rig.sw->image, image);
    // An older revision takes the FwUp family.
    rig.registry.SetDefaultRevision(QStringLiteral("Rev.1.02.09"));
    rig.sw->image.clear();
    VERIFY_RESULT(rig.Execute(image), 0u, 0, 0);
    // The count still stands at 1 from the first transfer, so the second one did not try bulk.
    QCOMPARE(rig.sw->bulkInits.size(), 1);
    QCOMPARE(rig.sw->image, image);
}

// ---- CONFIG file ---------------------------------------------------------------------------------

void TestFacadeTransfer::configWrite_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("maxReplies");
    QTest::addColumn<QList<int>>("counts");
    // The number of blocks is length / 512 + 1, so the last block is shorter than 512 in each row:
    // 1024 gives 512, 512 and 0. The running count is reported for each block but the last, which
    // leaves the list empty for a single block.
    QTest::newRow("1000 bytes: blocks of 512 and 488") << 1000 << 2 << QList<int>{1};
    QTest::newRow("1024 bytes: two full blocks and an empty one") << 1024 << 3 << QList<int>{1, 2};
    QTest::newRow("300 bytes: one block") << 300 << 1 << QList<int>{};
}

void TestFacadeTransfer::configWrite()
{
    QFETCH(int, length);
    QFETCH(int, maxReplies);
    QFETCH(QList<int>, counts);
    Rig rig(kModelFwUpFamily);
    const QByteArray data = Image(length);
    VERIFY_RESULT(rig.facade->SetConfigFile(Raw(kSwitchMac), Raw(data), data.size()), 0u, 0, 0);
    QCOMPARE(rig.sw->configWritten, data);
    QCOMPARE(rig.host.configMaxReplyCounts, QList<int>{maxReplies});
    QCOMPARE(rig.host.configReplyCounts, counts);
    QByteArray check;
    QVZCMN_FileDataCalcHashArrayData(Raw(data), &check, data.size());
    // The switch receives the check value of the whole file, not one for each block.
    QCOMPARE(rig.sw->configCheck, check);
}

void TestFacadeTransfer::configRead()
{
    Rig rig(kModelFwUpFamily);
    // The 1030 bytes need two full blocks and one of 6, so the read has to join several blocks and
    // keep the short one at its true length.
    rig.sw->config = Image(1030);
    QByteArray out;
    VERIFY_RESULT(rig.facade->GetConfigFile(Raw(kSwitchMac), &out), 0u, 0, 0);
    QCOMPARE(out, rig.sw->config);
    VERIFY_RESULT(rig.facade->GetConfigFile(nullptr, &out), quint32(QVZ_ERR_PARAM), 0, 0);
}

void TestFacadeTransfer::configReadRefused()
{
    Rig rig(kModelFwUpFamily);
    rig.sw->apInitStatus = 9;
    rig.sw->config = Image(100);
    // The caller's old content must not survive a refused read, where it could be taken for the
    // switch's configuration.
    QByteArray out("stale");
    VERIFY_RESULT(rig.facade->GetConfigFile(Raw(kSwitchMac), &out), quint32(QVZ_ERR_NTWK_RECV), 9, 0);
    QVERIFY(out.isEmpty());
    const QByteArray data = Image(10);
    // The refusal status stays in force for later requests, so the write meets the same 9. It
    // reports a single -1 because no block was counted before it.
    VERIFY_RESULT(rig.facade->SetConfigFile(Raw(kSwitchMac), Raw(data), data.size()), quint32(QVZ_ERR_NTWK_RECV), 9, 0);
    QCOMPARE(rig.host.configReplyCounts, QList<int>{-1});
}

void TestFacadeTransfer::configReadStopsAtItsBound()
{
    // A switch whose configuration never ends would fill the memory.
    Rig rig(kModelFwUpFamily);
    // The surplus of 4096 bytes is eight full blocks, so the read has to stop by its own bound and
    // not because the switch ran out of data.
    rig.sw->config = QByteArray(CNetworkController::kConfigFileMax + 4096, 'x');
    QByteArray out;
    const StQvzRetWithSwitchResult r = rig.facade->GetConfigFile(Raw(kSwitchMac), &out);
    VERIFY_RESULT(r, quint32(QVZ_ERR_NTWK_RECV), 0, 0);
    // The bound is tested after a block is added, so the output may pass it by at most one block
    // of 512 bytes. The status stays 0 because the switch itself refused nothing.
    QVERIFY(out.size() > CNetworkController::kConfigFileMax);
    QVERIFY(out.size() <= CNetworkController::kConfigFileMax + 512);
}

void TestFacadeTransfer::configReadBlockSizes()
{
    // A block whose element holds more than 512 octets adds only its first 512.
    {
        Rig rig(kModelFwUpFamily);
        rig.sw->config = Image(1200);
        rig.sw->configBlockSize = 600;
        QByteArray out;
        const StQvzRetWithSwitchResult r = rig.facade->GetConfigFile(Raw(kSwitchMac), &out);
        VERIFY_RESULT(r, 0u, 0, 0);
        // The second block starts at offset 600 in the switch's file. Octets 512 to 599 and 1112
        // to 1199 are dropped, leaving 1024 of 1200, and the read still reports success.
        QCOMPARE(out, rig.sw->config.mid(0, 512) + rig.sw->config.mid(600, 512));
    }
    // One octet a block: the read stops at the block count of the largest file, long
    // before the size bound would.
    {
        Rig rig(kModelFwUpFamily);
        // This is the block count of a file of the maximum size cut into blocks of 512, plus the
        // one that ends it. The configuration is 100 octets longer, so at one octet a block the
        // read meets the count before the data ends.
        constexpr int kBlocks = CNetworkController::kConfigFileMax / 512 + 1;
        rig.sw->config = QByteArray(kBlocks + 100, 'y');
        rig.sw->configBlockSize = 1;
        QByteArray out;
        const StQvzRetWithSwitchResult r = rig.facade->GetConfigFile(Raw(kSwitchMac), &out);
        VERIFY_RESULT(r, quint32(QVZ_ERR_NTWK_RECV), 0, 0);
        // One octet from each permitted block was kept, so the size of the output equals the
        // number of blocks read.
        QCOMPARE(out.size(), kBlocks);
    }
}

// A whole transfer runs on the batch operations' threads and the facade's transfer
// worker: the cases make it on a worker thread, and the firmware dialog's calls on the
// window's thread.
QVZ_TEST_WORKER_MAIN(TestFacadeTransfer)
#include "tst_facade_transfer.moc"
