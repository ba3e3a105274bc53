#pragma once
// Small helpers shared by the routing format tests: an owned packet buffer, the bytes
// of a packet as hex, exact-size copies (so that a read past the end trips the address
// sanitizer) and a capture of the tool log's lines.

#include "dante/src/routing/packet.h"
#include "dante/src/tools/dt_log.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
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

// Collects the tool log's lines, every level from Notice on, while it lives; the
// log's own settings come back afterwards.
class LogCapture
{
public:
    LogCapture()
        : m_mask(dt_logto_get()), m_stream(dt_log_get_stream()), m_threshold(dt_log_get_stream_threshold()),
          m_file(tmpfile())
    {
        dt_log_set_stream(m_file);
        dt_log_set_stream_threshold(DT_LOG_NOTICE);
        dt_logto(DT_LOG_TO_STREAM);
    }
    ~LogCapture()
    {
        dt_logto(m_mask);
        dt_log_set_stream(m_stream);
        dt_log_set_stream_threshold(m_threshold);
        if (m_file)
            fclose(m_file);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Each line as "<level> <text>", without the time stamp.
    QStringList Lines() const
    {
        QStringList lines;
        if (!m_file)
            return lines;
        fflush(m_file);
        rewind(m_file);
        char line[1024];
        while (fgets(line, sizeof line, m_file)) {
            QString text = QString::fromUtf8(line).trimmed();
            // "Mon dd hh:mm:ss Level: text"
            text = text.mid(16);
            const int colon = text.indexOf(QLatin1String(": "));
            const QString level = text.left(colon);
            for (unsigned i = 0; i <= DT_LOG_UNDEFINED; ++i) {
                if (level == QLatin1String(k_log_txt[i]))
                    text = QString::number(i) + QLatin1Char(' ') + text.mid(colon + 2);
            }
            lines.append(text);
        }
        return lines;
    }

private:
    unsigned int m_mask;
    FILE *m_stream;
    unsigned int m_threshold;
    FILE *m_file;
};
