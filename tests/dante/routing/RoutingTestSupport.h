#pragma once
// Small helpers shared by the routing format tests: an owned packet buffer, the bytes
// of a packet as hex, exact-size copies (so that a read past the end trips the address
// sanitizer) and a capture of the tool log's lines.

#include "dante/src/routing/packet.h"
#include "dante/src/routing/routing_platform.h"

#include <QByteArray>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

struct PacketBufFree
{
    void operator()(dgcp_packet_buf *buf) const { free(buf); }
};
using PacketBuf = std::unique_ptr<dgcp_packet_buf, PacketBufFree>;

inline PacketBuf NewBuf(unsigned capacity = 0)
{
    return PacketBuf(dgcp_packet_buf_alloc(capacity));
}

// A buffer holding a request head of the given opcode, ready for a body.
inline PacketBuf NewRequest(uint16_t opcode, unsigned capacity = 0, uint16_t version = 0x271D)
{
    PacketBuf buf = NewBuf(capacity);
    dgcp_init(buf->packet, version, 0, opcode);
    return buf;
}

inline QByteArray PacketHex(const uint8_t *packet)
{
    return QByteArray(reinterpret_cast<const char *>(packet), dgcp_size(packet)).toHex();
}

inline QByteArray ToHex(const std::vector<uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size())).toHex();
}

// A heap copy of exactly the packet's bytes, cut to size with the head's size field
// saying so, as the routing control hands over a datagram.
inline std::unique_ptr<uint8_t[]> ExactCopy(const std::vector<uint8_t> &bytes, size_t size)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    memcpy(copy.get(), bytes.data(), size);
    dgcp_set_size(copy.get(), static_cast<uint16_t>(size));
    return copy;
}

// Collects the tool log's lines while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        Lines().clear();
        routing_dt_log_set_hook(&LogCapture::Hook);
    }
    ~LogCapture() { routing_dt_log_set_hook(nullptr); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList &Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Hook(unsigned level, const char *line)
    {
        Lines().append(QString::number(level) + QLatin1Char(' ') + QString::fromUtf8(line));
    }
};
