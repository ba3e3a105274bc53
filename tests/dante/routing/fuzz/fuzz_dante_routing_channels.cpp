// Fuzz target for the ARCP readers of the transmit and receive channel lists, labels and subscriptions.
// Every reader runs on every input, whatever its opcode.
//
// In the fuzzing build (MESHLOOK_FUZZ) it is a libFuzzer target; otherwise
// The fuzz-target helper gives it a main that replays the seed corpus under CTest.

#include "FuzzPacket.h"

#include "dante/routing/RoutingDump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::unique_ptr<uint8_t[]> packet = fuzz::Packet(data, size);
    if (!packet)
        return 0;
    DumpTxChannels(packet.get());
    DumpTxLabels(packet.get());
    DumpRxChannels(packet.get());
    DumpSubscriptions(packet.get());
    return 0;
}
