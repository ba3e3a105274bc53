#pragma once
// Turns a fuzz input into a packet as the routing control would hand it on: a heap
// copy of exactly the input's bytes (so a read past them is seen), at least a head
// long, whose size field is no larger than the datagram.

#include "dante/src/routing/packet.h"

#include <cstring>
#include <memory>

namespace fuzz {

// Packets are one datagram; more input only slows the search.
constexpr size_t kMaxInput = 2048;

inline std::unique_ptr<uint8_t[]> Packet(const uint8_t *data, size_t size)
{
    if (size < DGCP_HEADER_SIZE || size > kMaxInput)
        return nullptr;
    std::unique_ptr<uint8_t[]> packet(new uint8_t[size]);
    memcpy(packet.get(), data, size);
    if (dgcp_size(packet.get()) > size)
        dgcp_set_size(packet.get(), static_cast<uint16_t>(size));
    return packet;
}

} // namespace fuzz
