// File transfer throughput over a veth pair to a simulated switch in a private network
// namespace (needs root):
//   - a bulk write of an 8 MiB configuration (window 100, blocks of 1452 bytes): MiB/s
//     and frames/s, beside the same number of frames of the same size sent raw through
//     the capture link (encoded once, no acknowledgements) and received on the far end,
//     timed until the last one has arrived there: the ratio is what the protocol
//     itself costs;
//   - a firmware transfer of the same image by the FwUp family (blocks of 512 bytes,
//     each acknowledged) and by the bulk transfer: MiB/s.
// Not part of the test run; run it from a Release build:
//     bench_protocol_transfer [--megabytes 8] [--rounds 3]

#include "FarEndSocket.h"
#include "facade/CNetworkController.h"
#include "protocol/codec/CWinPcapBer.h"
#include "protocol/link/CWinPcapNIF.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/FakeHost.h"
#include "support/FakeModelRegistry.h"
#include "support/BenchFigures.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace BenchFigures;

namespace {

constexpr int kModelFwUp = 14; // JXQ4700-8G: the FwUp family
constexpr int kModelBulk = 23; // JXQ4720-10NT: bulk transfer
constexpr int kBlock = 1452;
constexpr int kWindow = 100;

const unsigned char *Raw(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

template <typename Call>
auto OffThread(Call call) -> decltype(call())
{
    // The simulated switch's reports are read on this thread while the transfer runs.
    using Result = decltype(call());
    std::packaged_task<Result()> task(call);
    std::future<Result> done = task.get_future();
    std::thread worker(std::move(task));
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    return done.get();
}

// Counts the frames of one EtherType arriving on a packet socket until count have come
// or nothing has come for a second; the time of the last one.
class ArrivalCounter
{
public:
    ArrivalCounter(int fd, int count) : m_fd(fd), m_count(count), m_thread([this] { Run(); }) {}
    ~ArrivalCounter() { Join(); }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    int Received() const { return m_received; }
    std::chrono::steady_clock::time_point Last() const { return m_last; }

private:
    void Run()
    {
        char frame[2048];
        while (m_received < m_count) {
            if (recv(m_fd, frame, sizeof frame, 0) <= 0)
                return; // a second without a frame: the rest are lost
            ++m_received;
            m_last = std::chrono::steady_clock::now();
        }
    }

    int m_fd;
    int m_count;
    int m_received = 0;
    std::chrono::steady_clock::time_point m_last;
    std::thread m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption megabytesOpt(QStringLiteral("megabytes"), QStringLiteral("File size in MiB."),
                                          QStringLiteral("n"), QStringLiteral("8"));
    const QCommandLineOption roundsOpt(QStringLiteral("rounds"), QStringLiteral("Rounds of each measure."),
                                       QStringLiteral("n"), QStringLiteral("3"));
    parser.addOption(megabytesOpt);
    parser.addOption(roundsOpt);
    parser.process(app);
    const int size = qBound(1, parser.value(megabytesOpt).toInt(), 64) << 20;
    const int rounds = qBound(1, parser.value(roundsOpt).toInt(), 20);

    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot, 1)) {
        fprintf(stderr, "bench_protocol_transfer: %s\n", qPrintable(whyNot));
        return 2;
    }
    const QByteArray mac = VrmpTestNetwork::UniqueMac(0x55, 1);
    const QJsonObject sw{{"mac", VrmpTestNetwork::MacText(mac)}, {"model", "JXQ4720-10NT"}};
    QString error;
    SimSwitchProcess *peer = net.StartPeer({QStringLiteral("--switch"),
                                            QString::fromUtf8(QJsonDocument(sw).toJson(QJsonDocument::Compact))},
                                           0, &error);
    if (!peer) {
        fprintf(stderr, "bench_protocol_transfer: %s\n", qPrintable(error));
        return 2;
    }

    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + (i >> 11)) & 0xFF);
    const int blocks = (size + kBlock - 1) / kBlock + 1;
    const double mib = double(size) / (1 << 20);

    FakeModelRegistry registry;
    FakeHost host;
    host.bundleSize = QString::number(kWindow);
    CSelectedNetworkIF selected;
    selected.Set(net.NearInterface(), net.NearMac());
    StNetworkControllerSeams seams;
    seams.selectedInterface = &selected;
    seams.requestPolicy = &registry;
    seams.modelRegistry = &registry;
    seams.fileDialogReplies = &host;
    seams.settings = &host;
    seams.addressSource = [] { return QStringList(); };
    CNetworkController facade(seams);
    facade.Initialize();
    facade.Start();
    if (facade.NotifyNetworkIFChange() != 0) {
        fprintf(stderr, "bench_protocol_transfer: cannot open %s\n", qPrintable(net.NearInterface()));
        return 2;
    }

    printf("bench_protocol_transfer: %.0f MiB, window %d, block %d bytes, %d frames a write\n", mib, kWindow, kBlock,
           blocks + 1);
    std::vector<double> bulkMs;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const StQvzRetWithSwitchResult result =
            OffThread([&] { return facade.SetBulkFile(Raw(mac), Raw(data), data.size(), 0); });
        const double ms = t.nsecsElapsed() / 1e6;
        if (result.eQvzRet != QVZ_SUCCESS) {
            fprintf(stderr, "bulk write failed: 0x%08X status %d\n", quint32(result.eQvzRet), int(result.eSwitchResult));
            return 1;
        }
        bulkMs.push_back(ms);
    }
    const double bulk = Median(bulkMs);
    printf("bulk write:       %8.1f ms  %7.2f MiB/s  %9.0f frames/s\n", bulk, mib / (bulk / 1e3),
           (blocks + 1) / (bulk / 1e3));

    // The same frames sent raw: one encoded block, sent as often, through a link of its own.
    CWinPcapNIF link;
    link.Initialize();
    if (link.OpenDevice(StWPCLinkIdentity{net.NearInterface(), net.NearMac()}) != 0) {
        fprintf(stderr, "bench_protocol_transfer: the raw link cannot open %s\n", qPrintable(net.NearInterface()));
        return 2;
    }
    StWPCSwitchPacket packet{};
    packet.kind = WPC_KIND_BULK;
    packet.operation = WPC_OP_BULK_TRANSFER_REQUEST;
    memcpy(packet.senderMac, net.NearMac().constData(), 6);
    memcpy(packet.targetMac, mac.constData(), 6);
    packet.body.bulkTransferRequest.blockNumber = 1 << 20; // no switch takes it for a window's end
    packet.body.bulkTransferRequest.dataLength = kBlock;
    memcpy(packet.body.bulkTransferRequest.data, data.constData(), kBlock);
    quint8 payload[WPC_PAYLOAD_MAX];
    int length = 0;
    CWinPcapBer::BerEncode(payload, &length, packet, sizeof payload);
    // Received on the far end by a socket of our own beside the simulated switch.
    const int farFd = FarEnd::OpenPacketSocketIn(net.Namespace(), net.FarInterface(), WPC_ETHERTYPE_BULK);
    if (farFd < 0) {
        fprintf(stderr, "bench_protocol_transfer: cannot receive on %s\n", qPrintable(net.FarInterface()));
        return 2;
    }
    const int receiveBuffer = 64 << 20;
    setsockopt(farFd, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer);
    const timeval quiet{1, 0};
    setsockopt(farFd, SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);
    std::vector<double> rawMs;
    int rawLost = 0;
    for (int r = 0; r < rounds; ++r) {
        ArrivalCounter counter(farFd, blocks + 1);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < blocks + 1; ++i) {
            if (link.SendData(payload, length, WPC_KIND_BULK, Raw(mac)) != 0) {
                fprintf(stderr, "raw send failed\n");
                return 1;
            }
        }
        counter.Join();
        rawLost += blocks + 1 - counter.Received();
        rawMs.push_back(std::chrono::duration<double, std::milli>(counter.Last() - start).count());
        QCoreApplication::processEvents();
    }
    close(farFd);
    const double raw = Median(rawMs);
    printf("raw link:         %8.1f ms  %7.2f MiB/s  %9.0f frames/s  (sent and received; bulk write takes %.2fx)%s\n",
           raw, mib / (raw / 1e3), (blocks + 1) / (raw / 1e3), bulk / raw,
           rawLost ? qPrintable(QStringLiteral("; %1 frames lost on the far end").arg(rawLost)) : "");
    TableRow("transfer: bulk write (ref. same frames sent and received)", bulk, raw, "ms");
    link.CloseDevice();

    std::vector<double> fwUpMs;
    std::vector<double> fwBulkMs;
    for (int r = 0; r < rounds; ++r) {
        registry.SetDefaultModel(kModelFwUp);
        QElapsedTimer t;
        t.start();
        StQvzRetWithSwitchResult result = OffThread(
            [&] { return CNetworkController::ExecuteFwUpdate(&facade, Raw(mac), Raw(data), data.size()); });
        fwUpMs.push_back(t.nsecsElapsed() / 1e6);
        if (result.eQvzRet != QVZ_SUCCESS || result.eSwitchResult != 0) {
            fprintf(stderr, "FwUp transfer failed: 0x%08X status %d\n", quint32(result.eQvzRet),
                    int(result.eSwitchResult));
            return 1;
        }
        registry.SetDefaultModel(kModelBulk);
        t.restart();
        result = OffThread(
            [&] { return CNetworkController::ExecuteFwUpdate(&facade, Raw(mac), Raw(data), data.size()); });
        fwBulkMs.push_back(t.nsecsElapsed() / 1e6);
        if (result.eQvzRet != QVZ_SUCCESS) {
            fprintf(stderr, "bulk firmware transfer failed: 0x%08X\n", quint32(result.eQvzRet));
            return 1;
        }
    }
    printf("firmware (FwUp):  %8.1f ms  %7.2f MiB/s  (%d blocks of 512, each acknowledged)\n", Median(fwUpMs),
           mib / (Median(fwUpMs) / 1e3), size / 512 + 1);
    printf("firmware (bulk):  %8.1f ms  %7.2f MiB/s\n", Median(fwBulkMs), mib / (Median(fwBulkMs) / 1e3));
    facade.End();
    return 0;
}
