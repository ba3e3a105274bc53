#pragma once
// Reads a fuzz input as a stream of small numbers: the settings window's stores and
// texts take ints, and most of their rules turn on values near the tables' ranges, so
// a byte stands for itself (as a signed byte) unless it is 0x7f, which takes the next
// four bytes as a whole int (a wide number: 0x7e takes the next eight). An input that
// runs out reads as zeros.

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzBytes
{
public:
    FuzzBytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_at >= m_size; }
    uint8_t byte()
    {
        return m_at < m_size ? m_data[m_at++] : 0;
    }
    bool flag() { return (byte() & 1) != 0; }
    int number()
    {
        const uint8_t b = byte();
        if (b != 0x7f)
            return int(int8_t(b));
        quint32 whole = 0;
        for (int i = 0; i < 4; ++i)
            whole = (whole << 8) | byte();
        int value = 0;
        std::memcpy(&value, &whole, sizeof value);
        return value;
    }
    qint64 wide()
    {
        if (m_at < m_size && m_data[m_at] == 0x7e) {
            ++m_at;
            quint64 whole = 0;
            for (int i = 0; i < 8; ++i)
                whole = (whole << 8) | byte();
            qint64 value = 0;
            std::memcpy(&value, &whole, sizeof value);
            return value;
        }
        return number();
    }
    // A count of at most `limit`.
    int count(int limit) { return int(byte()) % (limit + 1); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};
