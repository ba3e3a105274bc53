#pragma once
// Helpers of the ConMon format tests: bodies held in exactly the bytes received, so a
// read past their end trips the address sanitizer, and a builder of expected bytes.

#include "dante/src/conmon/conmon_ipc.h"
#include "dante/src/conmon/conmon_message.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// A received body or IPC message copied into a heap block of exactly its length.
class ExactBytes
{
public:
    explicit ExactBytes(const QByteArray &bytes, int length = -1)
        : m_size(length < 0 ? size_t(bytes.size()) : size_t(length))
        , m_data(static_cast<uint8_t *>(malloc(m_size ? m_size : 1)))
    {
        if (m_size)
            memcpy(m_data, bytes.constData(), m_size);
    }
    ~ExactBytes() { free(m_data); }
    ExactBytes(const ExactBytes &) = delete;
    ExactBytes &operator=(const ExactBytes &) = delete;

    const conmon_message_body_t *body() const { return reinterpret_cast<const conmon_message_body_t *>(m_data); }
    const conmon_ipc_message_t *ipc() const { return reinterpret_cast<const conmon_ipc_message_t *>(m_data); }
    size_t size() const { return m_size; }

private:
    size_t m_size;
    uint8_t *m_data;
};

// Expected bytes: big-endian fields of ConMon bodies, host-order fields of IPC messages.
class Bytes
{
public:
    Bytes &be16(quint16 v) { return put({quint8(v >> 8), quint8(v)}); }
    Bytes &be32(quint32 v) { return put({quint8(v >> 24), quint8(v >> 16), quint8(v >> 8), quint8(v)}); }
    Bytes &u8(quint8 v) { return put({v}); }
    Bytes &u16(quint16 v) { return host(&v, sizeof v); }
    Bytes &u32(quint32 v) { return host(&v, sizeof v); }
    Bytes &hex(const char *text)
    {
        m_bytes += QByteArray::fromHex(text);
        return *this;
    }
    Bytes &zeros(int count)
    {
        m_bytes += QByteArray(count, '\0');
        return *this;
    }
    // Text in a fixed field, zero-filled to its size.
    Bytes &text(const char *value, int field)
    {
        QByteArray t(value);
        t = t.left(field);
        m_bytes += t + QByteArray(field - t.size(), '\0');
        return *this;
    }
    Bytes &raw(const QByteArray &bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    int size() const { return m_bytes.size(); }
    operator QByteArray() const { return m_bytes; }
    QByteArray bytes() const { return m_bytes; }

private:
    Bytes &put(std::initializer_list<quint8> values)
    {
        for (quint8 v : values)
            m_bytes.append(char(v));
        return *this;
    }
    Bytes &host(const void *p, int n)
    {
        m_bytes.append(static_cast<const char *>(p), n);
        return *this;
    }
    QByteArray m_bytes;
};

// A body record filled with a pattern, so a writer that leaves bytes alone shows it.
inline conmon_message_body_t patterned_body(quint8 fill = 0xEE)
{
    conmon_message_body_t body;
    memset(&body, fill, sizeof body);
    return body;
}

inline QByteArray body_bytes(const conmon_message_body_t &body, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(body.data), int(size));
}

inline QByteArray ipc_bytes(const conmon_ipc_message_t &message)
{
    return QByteArray(reinterpret_cast<const char *>(message.data), message.head.size);
}
