// Throughput of the VRMP codec: a small envelope (the search request), the largest
// search reply a frame can carry, a function request and reply, a full page of a
// learned-address table and the largest one a frame can carry, and a VLAN ID list
// reply. Prints
// messages per second and payload megabytes per second, and for the table the decode
// of the largest search reply beside a plain scan of the same bytes (the least any
// reader of them could cost). Not part of the test run; run it from a Release build.

#include "protocol/codec/CWinPcapBer.h"
#include "support/BenchFigures.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include <QByteArray>

namespace {

const quint8 kOwn[6] = {0x02, 0, 0, 0, 0, 0x01};
const quint8 kSwitch[6] = {0x00, 0xA0, 0xDE, 0x11, 0x22, 0x33};

void Octets(BerWriter &w, const char *text)
{
    w.BerEncodeOctetString(reinterpret_cast<const quint8 *>(text), static_cast<int>(strlen(text)));
}

// The envelope of a reply from the switch, and its body's application element opened.
void BeginReply(BerWriter &w, qint32 id, quint8 operation)
{
    w.Begin(BER_OCTET_SEQUENCE);
    w.BerEncodeInteger(qint64(0));
    w.BerEncodeInteger(qint64(id));
    w.BerEncodeOctetString(kSwitch, 6);
    w.BerEncodeOctetString(kOwn, 6);
    w.Begin(BerApplicationOctet(operation));
}

// A search reply with as many port entries as one 1600-byte payload holds.
int BuildLargestSearchReply(quint8 *out, int &ports)
{
    BerWriter w(out, WPC_PAYLOAD_MAX);
    BeginReply(w, 12345, 1);
    w.BerEncodeInteger(qint64(1));
    w.BerEncodeOctetString(kSwitch, 6);
    w.BerEncodeInteger(qint64(2));
    Octets(w, "JXQ4710-8G");
    Octets(w, "switch-rack-1");
    w.Begin(BER_OCTET_SEQUENCE);
    ports = 0;
    quint8 mac[6] = {0x00, 0xA0, 0xDE, 0, 0, 0};
    while (w.Left() >= 8) {
        mac[5] = static_cast<quint8>(ports);
        w.BerEncodeOctetString(mac, 6);
        ++ports;
    }
    w.End();
    w.End();
    w.End();
    return w.Ok() ? w.Size() : 0;
}

int BuildFunctionReply(quint8 *out)
{
    BerWriter w(out, WPC_PAYLOAD_MAX);
    BeginReply(w, 777, 9);
    w.BerEncodeInteger(qint64(0));
    w.BerEncodeInteger(qint64(0));
    Octets(w, "switch-rack-1");
    w.End();
    w.End();
    return w.Ok() ? w.Size() : 0;
}

// A function reply whose value is an OCTET STRING of length octets (a learned-address
// page: six per address; a VLAN list: two per ID), with the more flag as given.
int BuildOctetsReply(quint8 *out, int length, quint32 more, quint8 step)
{
    QByteArray value(length, '\0');
    for (int i = 0; i < length; ++i)
        value[i] = static_cast<char>(i * step);
    BerWriter w(out, WPC_PAYLOAD_MAX);
    BeginReply(w, 778, 9);
    w.BerEncodeInteger(qint64(0));
    w.BerEncodeInteger(qint64(more));
    w.BerEncodeOctetString(reinterpret_cast<const quint8 *>(value.constData()), length);
    w.End();
    w.End();
    return w.Ok() ? w.Size() : 0;
}

// The longest OCTET STRING value a function reply fits into one payload.
int BuildLargestOctetsReply(quint8 *out, int &length)
{
    length = WPC_PAYLOAD_MAX;
    int size = 0;
    while (length > 0 && (size = BuildOctetsReply(out, length, 1, 6)) == 0)
        --length;
    return size;
}

volatile int g_sink; // keeps the optimiser from dropping the work

// Messages per second.
double Measure(const char *name, int bytesPerMessage, const std::function<int()> &once)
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
    return perSecond;
}

// A plain pass over the bytes: every byte read once and folded in, as the cheapest
// reader of a buffer would.
int PlainScan(const quint8 *bytes, int length)
{
    unsigned acc = 0;
    for (int i = 0; i < length; ++i)
        acc = acc * 31u + bytes[i];
    return static_cast<int>(acc);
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

    // A learned-address page holds ten addresses (the 65 octets a reply value keeps).
    quint8 macPageBytes[WPC_PAYLOAD_MAX];
    const int macPageLength = BuildOctetsReply(macPageBytes, 60, 1, 6);
    quint8 macLargestBytes[WPC_PAYLOAD_MAX];
    int macLargestOctets = 0;
    const int macLargestLength = BuildLargestOctetsReply(macLargestBytes, macLargestOctets);
    // A VLAN ID list of 32 IDs, the most that fits the 64 octets kept whole.
    quint8 vlanBytes[WPC_PAYLOAD_MAX];
    const int vlanLength = BuildOctetsReply(vlanBytes, 64, 0, 1);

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
    const double decodes = Measure("decode largest search reply", replyLength, [&] {
        return CWinPcapBer::BerDecode(decoded, replyBytes, replyLength) + int(decoded.body.searchReply.portCount);
    });
    const double scans = Measure("plain scan of the same bytes", replyLength,
                                 [&] { return PlainScan(replyBytes, replyLength); });
    BenchFigures::TableRow("codec: decode of the largest search reply vs a plain scan of its bytes", 1e9 / decodes,
                           1e9 / scans, "ns");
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
    for (const auto &reply : {std::make_pair(macPageBytes, macPageLength), std::make_pair(macLargestBytes, macLargestLength),
                              std::make_pair(vlanBytes, vlanLength)}) {
        if (CWinPcapBer::BerDecode(check, reply.first, reply.second) != 0 || check.operation != WPC_OP_FUNCTION_REPLY) {
            fprintf(stderr, "an OCTET STRING reply did not decode\n");
            return 1;
        }
    }
    printf("\nlargest learned-address reply: %d octets of addresses in %d payload bytes (65 kept)\n",
           macLargestOctets, macLargestLength);
    Measure("decode learned-address page (10 MACs)", macPageLength, [&] {
        return CWinPcapBer::BerDecode(decoded, macPageBytes, macPageLength) + int(decoded.body.functionReply.valueLength);
    });
    Measure("decode largest learned-address reply", macLargestLength, [&] {
        return CWinPcapBer::BerDecode(decoded, macLargestBytes, macLargestLength)
            + int(decoded.body.functionReply.valueLength);
    });
    Measure("decode VLAN ID list reply (32 IDs)", vlanLength, [&] {
        return CWinPcapBer::BerDecode(decoded, vlanBytes, vlanLength) + int(decoded.body.functionReply.valueLength);
    });
    return 0;
}
