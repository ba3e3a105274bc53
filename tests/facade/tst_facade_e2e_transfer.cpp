// End to end over a veth pair: the extended functions of a stacked switch read page
// by page, a firmware update by bulk transfer, a configuration exported and imported
// byte for byte, and a firmware transfer cancelled in the middle. The facade and the
// real libpcap capture link on one end, simulated switches (vrmp_sim_switch) in a
// private network namespace on the other. Needs root; elsewhere every test skips.

#include "facade/CNetworkController.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "common/QvzTransfer.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/EndToEnd.h"
#include "support/FakeHost.h"
#include "support/FakeModelRegistry.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <future>
#include <memory>
#include <thread>

namespace {

constexpr int kModelJxq4810_28GT = 32; // command set 12: the status reads
constexpr int kModelJxq4700_8G = 14;   // the FwUp family, no bulk
constexpr int kModelJxq4720_10NT = 23; // bulk transfer always, signature "J472", scrambled header
constexpr int kStackUnits = 4;
constexpr int kPortsPerUnit = 28;

const unsigned char *Raw(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

QString Crc(const QByteArray &data)
{
    QByteArray check;
    QVZCMN_FileDataCalcHashArrayData(Raw(data), &check, data.size());
    return QString::fromLatin1(check.toHex());
}

// A synthetic firmware image: the kind signature and a revision in a 512-byte header
// scrambled with our own table, then a body that is not all one byte.
QByteArray FirmwareImage(int length, const QByteArray &signature)
{
    QByteArray image(length, '\0');
    for (int i = 0; i < length; ++i)
        image[i] = static_cast<char>((i * 31 + (i >> 9)) & 0xFF);
    QByteArray header(QVZCMN_FW_SALT_LENGTH, '\0');
    header.replace(0, signature.size(), signature);
    header.replace(12, 4, QByteArray("\x02\x01\x05\x00", 4));
    libfwSalt(reinterpret_cast<unsigned char *>(header.data()), header.size());
    image.replace(0, header.size(), header);
    return image;
}

// The status word of one port: a link-up 1000 Mbit/s port of type 1, with the port in its high bits.
qint64 PortWord(int unit, int port)
{
    return (qint64(7) << 25) | (qint64(17) << 16) | (qint64(unit) << 10) | (qint64(port) << 4) | 1;
}

QJsonArray UnitBlock(int unitId)
{
    QJsonArray block{unitId, 0, kPortsPerUnit};
    for (int p = 1; p <= kPortsPerUnit; ++p)
        block.append(static_cast<double>(PortWord(unitId, p)));
    return block;
}

QJsonArray Concat(std::initializer_list<QJsonArray> parts)
{
    QJsonArray all;
    for (const QJsonArray &part : parts)
        for (const QJsonValue &v : part)
            all.append(v);
    return all;
}

QJsonArray StackUnit(int unit)
{
    return QJsonArray{unit, 1, 2, QStringLiteral("JXQ4810-28GT"), QJsonObject{{"hex", "020000000a0b"}},
                      QStringLiteral("SN%1").arg(unit), 3, 4, 5};
}

// Runs a blocking facade call on a thread of its own while this thread goes on reading
// what the simulated switch reports: a long exchange would otherwise fill the pipe of
// its reports and stall it.
template <typename Call>
auto OffThread(Call call) -> decltype(call())
{
    using Result = decltype(call());
    std::packaged_task<Result()> task(call);
    std::future<Result> done = task.get_future();
    std::thread worker(std::move(task));
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    worker.join();
    return done.get();
}

} // namespace

class TestFacadeE2eTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void statusPortAllOfAStackedSwitch();
    void firmwareUpdateOfOneMebibyte();
    void configurationExportAndImportRoundTrip();
    void firmwareTransferCancelledInTheMiddle();
    void bulkReadOfATextFile();

private:
    bool Bring(int model);
    SimSwitchProcess *Peer(const QJsonObject &sw);

    std::unique_ptr<VrmpTestNetwork> m_net;
    CSelectedNetworkIF m_selected;
    std::unique_ptr<FakeModelRegistry> m_registry;
    FakeHost m_host;
    std::unique_ptr<CNetworkController> m_facade;
    QByteArray m_switch;
};

void TestFacadeE2eTransfer::initTestCase()
{
    OwnTestHome::Enter();
    // A request attempt lasts 1.5 s, an extended page 1 s: time for a loaded machine,
    // short enough to run out where a page is dropped on purpose.
    QvzTiming::SetScalePercent(50);
}

void TestFacadeE2eTransfer::cleanup()
{
    // Taking the facade down stands for the program's end, which joins its threads.
    const CQvzProgramEnd end;
    if (m_facade) {
        m_facade->End();
        QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 5000);
        m_facade.reset();
    }
    m_net.reset();
}

bool TestFacadeE2eTransfer::Bring(int model)
{
    m_net = EndToEnd::Segment(1);
    if (!m_net)
        return false;
    m_registry = std::make_unique<FakeModelRegistry>();
    m_registry->SetDefaultModel(model);
    m_host.bundleSize = QStringLiteral("100");
    m_switch = VrmpTestNetwork::UniqueMac(0x54, 1);
    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    seams.requestPolicy = m_registry.get();
    seams.modelRegistry = m_registry.get();
    seams.fileDialogReplies = &m_host;
    seams.settings = &m_host;
    seams.addressSource = [] { return QStringList(); };
    m_facade = std::make_unique<CNetworkController>(seams);
    m_selected.Set(m_net->NearInterface(), m_net->NearMac());
    m_facade->Initialize();
    m_facade->Start();
    if (m_facade->NotifyNetworkIFChange() != 0) {
        QTest::qFail("the capture could not be opened", __FILE__, __LINE__);
        return false;
    }
    return true;
}

SimSwitchProcess *TestFacadeE2eTransfer::Peer(const QJsonObject &sw)
{
    QString error;
    SimSwitchProcess *peer = m_net->StartPeer(EndToEnd::SwitchArguments({sw}), 0, &error);
    if (!peer)
        qWarning("%s", qPrintable(error));
    return peer;
}

void TestFacadeE2eTransfer::statusPortAllOfAStackedSwitch()
{
    if (!Bring(kModelJxq4810_28GT))
        return;
    // Four units in two pages: the second repeats the header with the blocks that
    // follow in it, nested in sequences; its first request goes unanswered, so the
    // read starts again from page 0.
    const QJsonArray page0 = Concat({QJsonArray{1, 0, 3, 0, 2, 77}, UnitBlock(2), UnitBlock(3)});
    const QJsonArray page1{QJsonArray{1, 0, 3, 0, 1}, QJsonArray{UnitBlock(4), UnitBlock(5)}};
    const QJsonArray stack0 = Concat({QJsonArray{1, 2, 2}, StackUnit(1), StackUnit(2)});
    const QJsonArray stack1 = Concat({QJsonArray{1, 2, 2}, StackUnit(3), StackUnit(4)});
    SimSwitchProcess *peer = Peer(
        {{"mac", VrmpTestNetwork::MacText(m_switch)},
         {"stack", QJsonArray{"JXQ4810-28GT", "JXQ4810-28GT", "JXQ4810-28GT", "JXQ4810-28GT"}},
         {"extended", QJsonArray{QJsonObject{{"function", "status-port-all"}, {"index", QJsonArray{1, 0}},
                                             {"pages", QJsonArray{page0, page1}},
                                             {"drop", QJsonArray{QJsonObject{{"page", 1}, {"times", 1}}}}},
                                 QJsonObject{{"function", "stack-info"}, {"pages", QJsonArray{stack0, stack1}}}}}});
    QVERIFY(peer);

    std::list<stStatusPortAllRep> list;
    StatusPortAllReq request;
    request.formVersion = 1;
    request.attributeId = 0;
    QCOMPARE(OffThread([&] { return m_facade->GetStatusPortAll(Raw(m_switch), &list, request); }), 0u);
    QCOMPARE(int(list.size()), 1);
    const stStatusPortAllRep &entry = list.front();
    QCOMPARE(ExtFuncValueInteger(entry.entryCount), qint64(kStackUnits + 1));
    QCOMPARE(entry.blocks.size(), kStackUnits);
    QCOMPARE(entry.headerValues.size(), 1);
    for (int u = 0; u < kStackUnits; ++u) {
        const stStatusPortAllUnitBlock &block = entry.blocks.at(u);
        QCOMPARE(ExtFuncValueInteger(block.unitId), qint64(u + 2));
        QCOMPARE(block.portWords.size(), kPortsPerUnit);
        for (int p = 0; p < kPortsPerUnit; ++p)
            QCOMPARE(ExtFuncValueInteger(block.portWords.at(p)), PortWord(u + 2, p + 1));
    }
    // Page 0, page 1 unanswered, then page 0 and page 1 again.
    QList<int> indexes;
    for (const QJsonObject &e : peer->Events()) {
        if (e.value("event").toString() == "request" && e.value("kind").toInt() == 3)
            indexes << e.value("sequenceIndex").toInt(-1);
    }
    QVERIFY(peer->Sync());
    indexes.clear();
    for (const QJsonObject &e : peer->Events()) {
        if (e.value("event").toString() == "sent" && e.value("what").toString() == "extendedReply")
            indexes << e.value("sequenceIndex").toInt(-1);
    }
    QCOMPARE(indexes, (QList<int>{0, 0, 1}));

    std::list<stStackInfoRep> stack;
    QCOMPARE(OffThread([&] { return m_facade->GetStackInfo(Raw(m_switch), &stack); }), 0u);
    QCOMPARE(int(stack.size()), 1);
    QCOMPARE(ExtFuncValueInteger(stack.front().stackMode), qint64(2));
    QCOMPARE(ExtFuncValueInteger(stack.front().unitCount), qint64(kStackUnits));
    QCOMPARE(stack.front().units.size(), kStackUnits);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(stack.front().units.at(3).textC.value)), QByteArray("SN4"));

    // A function the switch does not answer with pages is not offered: the list read fails.
    std::list<stSettingInfoRep> settings;
    QCOMPARE(OffThread([&] { return m_facade->GetSettingInfo(Raw(m_switch), &settings); }), quint32(QVZ_ERR_GENERAL));
}

void TestFacadeE2eTransfer::firmwareUpdateOfOneMebibyte()
{
    if (!Bring(kModelJxq4720_10NT))
        return;
    // The switch takes windows of 50 blocks at most: it answers the first init (window
    // 100) with a proposal, and the second init offers what it proposed.
    SimSwitchProcess *peer = Peer({{"mac", VrmpTestNetwork::MacText(m_switch)}, {"model", "JXQ4720-10NT"},
                                   {"firmware", QJsonObject{{"signature", "J472"}, {"scrambled", true}}},
                                   {"files", QJsonObject{{"bulkWindowMax", 50}}}});
    QVERIFY(peer);
    const QByteArray image = FirmwareImage(1 << 20, "J472");
    QElapsedTimer timer;
    timer.start();
    const StQvzRetWithSwitchResult started = m_facade->UpdateFirmware(Raw(m_switch), Raw(image), image.size());
    QCOMPARE(started.eQvzRet, QVZ_SUCCESS);
    QTRY_VERIFY_WITH_TIMEOUT(!m_facade->IsUpdateFirmwareRunning(), 60000);
    qInfo("1 MiB firmware by bulk transfer in %lld ms", static_cast<long long>(timer.elapsed()));
    const StQvzRetWithSwitchResult result = m_registry->LastResult();
    QVERIFY2(result.eQvzRet == QVZ_SUCCESS && result.eSwitchResult == 0 && result.eGeneralError == 0,
             qPrintable(QStringLiteral("{0x%1, %2, %3}").arg(quint32(result.eQvzRet), 8, 16, QLatin1Char('0'))
                            .arg(int(result.eSwitchResult)).arg(int(result.eGeneralError))));
    const QList<int> progress = m_registry->Progress();
    QCOMPARE(progress.last(), image.size());
    for (int i = 1; i < progress.size(); ++i)
        QVERIFY2(progress.at(i) >= progress.at(i - 1), "progress went back");
    QCOMPARE(m_registry->Marks(), (QList<bool>{true, false}));
    const int windows = ((image.size() + 1451) / 1452 + 1 + 49) / 50;
    QCOMPARE(m_host.fwMaxReplyCounts.last(), windows);
    QVERIFY(peer->WaitFor([&](const QJsonObject &e) {
        return e.value("event").toString() == "firmware" && e.value("accepted").toBool()
            && e.value("bytes").toInt() == image.size() && e.value("crc").toString() == Crc(image);
    }));
    QList<int> proposals;
    for (const QJsonObject &e : peer->Events()) {
        if (e.value("what").toString() == "bulkInitReply")
            proposals << e.value("status").toInt();
    }
    QCOMPARE(proposals, (QList<int>{2, 0}));
}

void TestFacadeE2eTransfer::configurationExportAndImportRoundTrip()
{
    if (!Bring(kModelJxq4700_8G))
        return;
    // About 60 KB of text with a line that straddles block boundaries.
    SimSwitchProcess *peer = Peer({{"mac", VrmpTestNetwork::MacText(m_switch)}, {"model", "JXQ4700-8G"},
                                   {"files", QJsonObject{{"config", "interface port1.0.1\n switchport mode trunk\n"
                                                                    " description \"uplink - core\"\n!\n"},
                                                         {"configRepeat", 800}}}});
    QVERIFY(peer);
    QByteArray exported;
    StQvzRetWithSwitchResult r = OffThread([&] { return m_facade->GetConfigFile(Raw(m_switch), &exported); });
    QCOMPARE(r.eQvzRet, QVZ_SUCCESS);
    QVERIFY(exported.size() > 50000);
    QVERIFY(exported.startsWith("interface port1.0.1\n"));

    r = OffThread([&] { return m_facade->SetConfigFile(Raw(m_switch), Raw(exported), exported.size()); });
    QCOMPARE(r.eQvzRet, QVZ_SUCCESS);
    QCOMPARE(m_host.configMaxReplyCounts.last(), exported.size() / 512 + 1);
    QVERIFY(peer->WaitFor([&](const QJsonObject &e) {
        return e.value("event").toString() == "config" && e.value("accepted").toBool()
            && e.value("bytes").toInt() == exported.size() && e.value("crc").toString() == Crc(exported);
    }));
    QByteArray again;
    r = OffThread([&] { return m_facade->GetConfigFile(Raw(m_switch), &again); });
    QCOMPARE(r.eQvzRet, QVZ_SUCCESS);
    QCOMPARE(again, exported);
}

void TestFacadeE2eTransfer::firmwareTransferCancelledInTheMiddle()
{
    if (!Bring(kModelJxq4700_8G))
        return;
    SimSwitchProcess *peer = Peer({{"mac", VrmpTestNetwork::MacText(m_switch)}, {"model", "JXQ4700-8G"}});
    QVERIFY(peer);
    const QByteArray image = FirmwareImage(1 << 20, "J470");
    QCOMPARE(m_facade->UpdateFirmware(Raw(m_switch), Raw(image), image.size()).eQvzRet, QVZ_SUCCESS);
    QTRY_VERIFY_WITH_TIMEOUT(!m_registry->Progress().isEmpty() && m_registry->Progress().last() >= 64 * 1024, 30000);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_facade->CancelUpdateFirmware(Raw(m_switch)), 0u);
    QVERIFY2(timer.elapsed() < 500, "the cancel waited for the transfer");
    QTRY_VERIFY_WITH_TIMEOUT(!m_facade->IsUpdateFirmwareRunning(), 10000);
    const StQvzRetWithSwitchResult result = m_registry->LastResult();
    QCOMPARE(int(result.eGeneralError), 7);
    QCOMPARE(m_registry->Progress().last(), -1);
    QVERIFY(m_registry->Progress().size() < image.size() / 512);
    QCOMPARE(m_registry->Marks(), (QList<bool>{true, false}));
    QVERIFY(peer->WaitFor([](const QJsonObject &e) { return e.value("event").toString() == "abort"; }));
    QVERIFY(peer->Sync());
    QCOMPARE(peer->Count([](const QJsonObject &e) { return e.value("event").toString() == "firmware"; }), 0);
}

void TestFacadeE2eTransfer::bulkReadOfATextFile()
{
    if (!Bring(kModelJxq4720_10NT))
        return;
    // Windows of 3 frames: the read asks again after each until the frame numbered 0.
    m_host.bundleSize = QStringLiteral("3");
    SimSwitchProcess *peer = Peer({{"mac", VrmpTestNetwork::MacText(m_switch)}, {"model", "JXQ4720-10NT"},
                                   {"files", QJsonObject{{"config", "hostname core-1\nvlan 10,20\n"},
                                                         {"configRepeat", 400}}}});
    QVERIFY(peer);
    const QString expected = QStringLiteral("hostname core-1\nvlan 10,20\n").repeated(400);
    QString text;
    QCOMPARE(OffThread([&] { return m_facade->GetBulkFile(Raw(m_switch), &text); }), 0u);
    QCOMPARE(text.size(), expected.size());
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestFacadeE2eTransfer)
#include "tst_facade_e2e_transfer.moc"
