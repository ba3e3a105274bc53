#pragma once
// Reads a received ARCP packet with every reader that applies to it and writes down
// what it found, one line per item. Tests compare these texts (a packet cut short must
// read differently from the whole one) and the fuzz targets run the same readers.
//
// The packet must be readable for its size field's count of bytes, as the routing
// control guarantees before it hands a datagram on.

#include <cstdint>
#include <string>

std::string DumpNodeQuery(const uint8_t *packet);
std::string DumpIdentity(const uint8_t *packet);
std::string DumpDeviceBodies(const uint8_t *packet); // address query, reload defaults, soft limits
std::string DumpTxChannels(const uint8_t *packet);
std::string DumpTxLabels(const uint8_t *packet);
std::string DumpRxChannels(const uint8_t *packet);
std::string DumpSubscriptions(const uint8_t *packet);
std::string DumpTxFlows(const uint8_t *packet);
std::string DumpRxFlows(const uint8_t *packet);
std::string DumpTemplates(const uint8_t *packet);
// The dump that fits the packet's opcode.
std::string DumpPacket(const uint8_t *packet);
