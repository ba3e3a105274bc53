#pragma once
// The worked packets of the routing formats, each built with the library's own
// builders: one per kind of packet the routing control reads. Tests check their bytes
// and read them back; the fuzz corpus starts from them.

#include <cstdint>
#include <string>
#include <vector>

struct WorkedPacket
{
    std::string name;
    std::vector<uint8_t> bytes;
    // Every cut below this size must read differently from the whole packet (bytes
    // from here on are reserved and read by nobody).
    size_t read_up_to;
};

std::vector<uint8_t> NodeQueryPacket();
std::vector<uint8_t> IdentityPacket();
std::vector<uint8_t> TxChannelsPacket();
std::vector<uint8_t> TxLabelsPacket();
std::vector<uint8_t> RxChannelsPacket();
std::vector<uint8_t> SubscriptionPacket();
std::vector<uint8_t> TxFlowsPacket();
std::vector<uint8_t> RxFlowsPacket();
std::vector<uint8_t> TemplatesPacket();
// Bodies only devices send.
std::vector<uint8_t> AddressQueryPacket();
std::vector<uint8_t> ReloadDefaultsPacket();
std::vector<uint8_t> SoftLimitsPacket();

std::vector<WorkedPacket> AllWorkedPackets();
