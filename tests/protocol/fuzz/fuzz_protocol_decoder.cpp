// Fuzz target for the VRMP payload decoder, the trap conversion that follows it, and
// the encoder: wherever the message table has an encoder for a decoded message,
// decode -> encode -> decode must give the same record, checked through the bytes it
// encodes to again (a difference aborts, which the fuzzer reports as a crash).
//
// Built with clang it is a libFuzzer target. Built without, the same file gets a
// small main that replays every file of the seed corpus, so CTest always runs it.

#include "protocol/codec/CWinPcapBer.h"
#include "protocol/link/CWinPcapNIF.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMaxInput = 4096; // a payload is cut to 1600 bytes; more only slows the search

bool SameEnvelope(const StWPCSwitchPacket &a, const StWPCSwitchPacket &b)
{
    return a.kind == b.kind && a.messageId == b.messageId && a.operation == b.operation
        && memcmp(a.senderMac, b.senderMac, WPC_MAC_LEN) == 0 && memcmp(a.targetMac, b.targetMac, WPC_MAC_LEN) == 0;
}

void CheckRoundTrip(const StWPCSwitchPacket &decoded)
{
    if (!CWinPcapBer::FindEncoder(decoded.kind, decoded.operation))
        return;
    // Whatever was decoded from a payload fits a payload again.
    quint8 first[WPC_PAYLOAD_MAX];
    int firstLength = 0;
    if (CWinPcapBer::BerEncode(first, &firstLength, decoded, sizeof first) != 0)
        abort();
    StWPCSwitchPacket again{};
    if (CWinPcapBer::BerDecode(again, first, firstLength) != 0 || !SameEnvelope(decoded, again))
        abort();
    quint8 second[WPC_PAYLOAD_MAX];
    int secondLength = 0;
    if (CWinPcapBer::BerEncode(second, &secondLength, again, sizeof second) != 0 || secondLength != firstLength
        || memcmp(first, second, static_cast<size_t>(firstLength)) != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    // The receive thread never hands over more than a payload's worth.
    const int length = size > static_cast<size_t>(WPC_PAYLOAD_MAX) ? WPC_PAYLOAD_MAX : static_cast<int>(size);
    StWPCSwitchPacket packet{};
    if (CWinPcapBer::BerDecode(packet, data, length) != 0)
        return 0;
    const StEventData event = CWinPcapNIF::ConvertTrap(packet);
    (void)event;
    CheckRoundTrip(packet);
    return 0;
}
