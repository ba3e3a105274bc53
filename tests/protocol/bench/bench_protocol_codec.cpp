// Throughput of the VRMP codec: a small envelope (the search request), the largest
// search reply a frame can carry, and a function request and reply. Prints
// messages per second and payload megabytes per second. Not part of the test run;
// run it from a Release build.

#include "protocol/codec/CWinPcapBer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

const quint8 kOwn[6] = {0x02, 0, 0, 0, 0, 0x01};
const quint8 kSwitch[6] = {0x00, 0xA0, 0xDE, 0x11, 0x22, 0x33};

struct Buffer {
    quint8 bytes[WPC_PAYLOAD_MAX];
    int pos = 0;
    int left = WPC_PAYLOAD_MAX;
    void Raw(quint8 b) { CWinPcapBer::BerEncodeRawOctet(bytes, pos, left, b); }
};

// The envelope of a reply from the switch and the head of its body; gives where the
// body's length octets go.
int BeginReply(Buffer &b, qint32 id, quint8 operation)
{
    b.Raw(0x30);
    CWinPcapBer::BerEncodeLengthOctet2(b.bytes, b.pos, b.left, 0);
    CWinPcapBer::BerEncodeInteger(b.bytes, b.pos, b.left, qint64(0));
    CWinPcapBer::BerEncodeInteger(b.bytes, b.pos, b.left, qint64(id));
    CWinPcapBer::BerEncodeOctetString(b.bytes, b.pos, b.left, kSwitch, 6);
    CWinPcapBer::BerEncodeOctetString(b.bytes, b.pos, b.left, kOwn, 6);
    const int appPos = b.pos + 1;
    CWinPcapBer::BerEncodeIdentifierOctet(b.bytes, b.pos, b.left, BER_CLASS_APPLICATION, BER_CONSTRUCTED, operation);
    CWinPcapBer::BerEncodeLengthOctet2(b.bytes, b.pos, b.left, 0);
    return appPos;
}

// A search reply with as many port entries as one 1600-byte payload holds.
int BuildLargestSearchReply(quint8 *out, int &ports)
{
    Buffer b;
    const int appPos = BeginReply(b, 12345, 1);
    CWinPcapBer::BerEncodeInteger(b.bytes, b.pos, b.left, qint64(1));
    CWinPcapBer::BerEncodeOctetString(b.bytes, b.pos, b.left, kSwitch, 6);
    CWinPcapBer::BerEncodeInteger(b.bytes, b.pos, b.left, qint64(2));
    const char model[] = "JXQ4710-8G";
    const char system[] = "switch-rack-1";
    CWinPcapBer::BerEncodeOctetString(b.bytes, b.pos, b.left, reinterpret_cast<const quint8 *>(model), sizeof model - 1);
    CWinPcapBer::BerEncodeOctetString(b.bytes, b.pos, b.left, reinterpret_cast<const quint8 *>(system), sizeof system - 1);
    const int seqPos = b.pos + 1;
    b.Raw(0x30);
    CWinPcapBer::BerEncodeLengthOctet2(b.bytes, b.pos, b.left, 0);
    ports = 0;
    quint8 mac[6] = {0x00, 0xA0, 0xDE, 0, 0, 0};
    while (b.left >= 8) {
        mac[5] = static_cast<quint8>(ports);
        CWinPcapBer::BerEncodeOctetString(b.bytes, b.pos, b.left, mac, 6);
        ++ports;
    }
    CWinPcapBer::BerFillLengthOctet2(b.bytes, seqPos, b.pos);
    CWinPcapBer::BerFillLengthOctet2(b.bytes, appPos, b.pos);
    CWinPcapBer::BerFillLengthOctet2(b.bytes, 1, b.pos);
    memcpy(out, b.bytes, static_cast<size_t>(b.pos));
    return b.pos;
}

int BuildFunctionReply(quint8 *out)
{
    Buffer b;
    const int appPos = BeginReply(b, 777, 9);
    CWinPcapBer::BerEncodeInteger(b.bytes, b.pos, b.left, qint64(0));
    CWinPcapBer::BerEncodeInteger(b.bytes, b.pos, b.left, qint64(0));
    const char text[] = "switch-rack-1";
    CWinPcapBer::BerEncodeOctetString(b.bytes, b.pos, b.left, reinterpret_cast<const quint8 *>(text), sizeof text - 1);
    CWinPcapBer::BerFillLengthOctet2(b.bytes, appPos, b.pos);
    CWinPcapBer::BerFillLengthOctet2(b.bytes, 1, b.pos);
    memcpy(out, b.bytes, static_cast<size_t>(b.pos));
    return b.pos;
}

volatile int g_sink; // keeps the optimiser from dropping the work

void Measure(const char *name, int bytesPerMessage, const std::function<int()> &once)
{
    using Clock = std::chrono::steady_clock;
    long long count = 0;
    int acc = 0;
    const auto start = Clock::now();
    auto now = start;
    do {
        for (int i = 0; i < 1000; ++i)
            acc += once();
        count += 1000;
        now = Clock::now();
    } while (now - start < std::chrono::milliseconds(700));
    g_sink = acc;
    const double seconds = std::chrono::duration<double>(now - start).count();
    const double perSecond = count / seconds;
    printf("%-40s %6d B  %12.0f msg/s  %9.1f MB/s\n", name, bytesPerMessage, perSecond,
           perSecond * bytesPerMessage / 1e6);
}

} // namespace

int main()
{
    StWPCSwitchPacket search{};
    search.kind = WPC_KIND_BASIC;
    search.operation = WPC_OP_SEARCH_REQUEST;
    search.messageId = 5;
    memcpy(search.senderMac, kOwn, 6);
    memcpy(search.targetMac, WPC_GROUP_MAC_12, 6);
    search.body.searchRequest.value = 30;
    memcpy(search.body.searchRequest.managerMac, kOwn, 6);
    quint8 searchBytes[WPC_PAYLOAD_MAX];
    int searchLength = 0;
    CWinPcapBer::BerEncode(searchBytes, &searchLength, search, sizeof searchBytes);

    StWPCSwitchPacket function{};
    function.kind = WPC_KIND_BASIC;
    function.operation = WPC_OP_FUNCTION_REQUEST;
    function.messageId = 777;
    memcpy(function.senderMac, kOwn, 6);
    memcpy(function.targetMac, kSwitch, 6);
    function.body.functionRequest.access = 2;
    function.body.functionRequest.functionId = 0x0106;
    function.body.functionRequest.valueKind = WPC_VALUE_NULL;
    function.body.functionRequest.indexKind = 1;
    function.body.functionRequest.index1 = 5;
    quint8 functionBytes[WPC_PAYLOAD_MAX];
    int functionLength = 0;
    CWinPcapBer::BerEncode(functionBytes, &functionLength, function, sizeof functionBytes);

    quint8 replyBytes[WPC_PAYLOAD_MAX];
    int ports = 0;
    const int replyLength = BuildLargestSearchReply(replyBytes, ports);
    quint8 functionReplyBytes[WPC_PAYLOAD_MAX];
    const int functionReplyLength = BuildFunctionReply(functionReplyBytes);

    quint8 out[WPC_PAYLOAD_MAX];
    StWPCSwitchPacket decoded{};
    // One record reused, as a benchmark of the decoder itself; the receive thread
    // decodes into a fresh one per frame.
    StWPCSwitchPacket check{};
    if (CWinPcapBer::BerDecode(check, replyBytes, replyLength) != 0 || check.body.searchReply.portCount != quint32(ports)) {
        fprintf(stderr, "largest search reply did not decode\n");
        return 1;
    }

    printf("search reply of %d port entries fills %d of %d payload bytes\n\n", ports, replyLength, WPC_PAYLOAD_MAX);
    Measure("encode search request", searchLength, [&] {
        int length = 0;
        return CWinPcapBer::BerEncode(out, &length, search, sizeof out) + length;
    });
    Measure("decode search request", searchLength,
            [&] { return CWinPcapBer::BerDecode(decoded, searchBytes, searchLength) + decoded.messageId; });
    Measure("decode largest search reply", replyLength,
            [&] { return CWinPcapBer::BerDecode(decoded, replyBytes, replyLength) + int(decoded.body.searchReply.portCount); });
    Measure("encode function request", functionLength, [&] {
        int length = 0;
        return CWinPcapBer::BerEncode(out, &length, function, sizeof out) + length;
    });
    Measure("decode function reply", functionReplyLength,
            [&] { return CWinPcapBer::BerDecode(decoded, functionReplyBytes, functionReplyLength) + decoded.messageId; });
    Measure("decode search reply, fresh record", replyLength, [&] {
        StWPCSwitchPacket fresh{};
        return CWinPcapBer::BerDecode(fresh, replyBytes, replyLength) + int(fresh.body.searchReply.portCount);
    });
    return 0;
}
