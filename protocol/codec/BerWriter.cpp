/*
 * Appends BER elements to a fixed buffer that the caller supplies and the writer neither allocates
 * nor frees. The encoders check their arguments, and Room() is the gate each appended octet
 * passes. A misfit clears m_ok, which nothing here sets again, so one failure stops the rest of
 * the message. Begin() and End() keep a stack of length positions, so constructed elements close
 * innermost first.
 */
#include "BerWriter.h"

#include <cstring>

BerWriter::BerWriter(quint8 *buffer, int capacity)
    : m_buf(buffer), m_capacity(buffer && capacity > 0 ? capacity : 0), m_ok(buffer != nullptr)
{
}

bool BerWriter::Room(int count)
{
    // Comparing with the space left, not adding count to m_pos, keeps a huge count from
    // overflowing the int.
    if (!m_ok || count < 0 || count > m_capacity - m_pos) {
        m_ok = false;
        return false;
    }
    return true;
}

void BerWriter::WriteOctet(quint8 octet)
{
    if (Room(1))
        m_buf[m_pos++] = octet;
}

void BerWriter::WriteRaw(const quint8 *data, int length)
{
    if (length > 0 && !data) {
        m_ok = false;
        return;
    }
    if (!Room(length))
        return;
    if (length > 0)
        memcpy(m_buf + m_pos, data, static_cast<size_t>(length));
    m_pos += length;
}

void BerWriter::BerEncodeIdentifierOctet(eIdentifierClass cls, eIdentifierPC pc, quint32 tagNumber)
{
    if (tagNumber > 30) {
        m_ok = false; // only low tag numbers are spoken
        return;
    }
    WriteOctet(BerIdentifierOctet(cls, pc, tagNumber));
}

void BerWriter::BerEncodeLengthOctet(int length)
{
    if (length < 0 || length > 0xFFFF) {
        m_ok = false;
        return;
    }
    // 127 goes out as 7F, 200 as 81 C8 and 300 as 82 01 2C.
    if (length < 0x80) {
        WriteOctet(static_cast<quint8>(length));
    } else if (length < 0x100) {
        const quint8 octets[2] = {0x81, static_cast<quint8>(length)};
        WriteRaw(octets, 2);
    } else {
        BerEncodeLengthOctet2(length);
    }
}

void BerWriter::BerEncodeLengthOctet2(int length)
{
    if (length < 0 || length > 0xFFFF) {
        m_ok = false;
        return;
    }
    const quint8 octets[3] = {0x82, static_cast<quint8>(length >> 8), static_cast<quint8>(length)};
    WriteRaw(octets, 3);
}

void BerWriter::BerEncodeInteger(qint64 value)
{
    quint8 octets[11];
    octets[0] = BER_OCTET_INTEGER;
    // Spare zero, sent only when all eight value octets are needed and the top bit is set.
    octets[2] = 0;
    const quint64 v = static_cast<quint64>(value);
    for (int i = 0; i < 8; ++i)
        octets[3 + i] = static_cast<quint8>(v >> (56 - 8 * i));
    int start = 3;
    // Stopping at the last octet lets 0 keep one content octet.
    while (start < 10 && octets[start] == 0)
        ++start;
    // Stepping back takes in a zero octet: 128 becomes 02 02 00 80.
    if (octets[start] & 0x80)
        --start;
    const int count = 11 - start;
    // Tag and length go right before the content, so the element is one write.
    octets[start - 1] = static_cast<quint8>(count);
    octets[start - 2] = BER_OCTET_INTEGER;
    WriteRaw(octets + start - 2, count + 2);
}

void BerWriter::BerEncodeOctetString(const quint8 *data, int length)
{
    if (length < 0 || length > 0xFFFF || (length > 0 && !data)) {
        m_ok = false;
        return;
    }
    // Header and content are checked together, so a string that does not fit leaves
    // nothing of itself behind.
    const int header = length < 0x80 ? 2 : (length < 0x100 ? 3 : 4);
    if (!Room(header + length))
        return;
    WriteOctet(BER_OCTET_OCTET_STRING);
    BerEncodeLengthOctet(length);
    WriteRaw(data, length);
}

void BerWriter::BerEncodeNull()
{
    const quint8 octets[2] = {BER_OCTET_NULL, 0x00};
    WriteRaw(octets, 2);
}

void BerWriter::Begin(quint8 identifier)
{
    if (m_depth >= kMaxDepth) {
        m_ok = false;
        return;
    }
    const quint8 octets[4] = {identifier, 0x82, 0x00, 0x00};
    WriteRaw(octets, 4);
    // Pushed only if the header was written; the position is that of its 0x82 octet.
    if (m_ok)
        m_open[m_depth++] = m_pos - 3;
}

void BerWriter::End()
{
    // After a failure the matching Begin() may have pushed nothing, so the stack is left alone.
    if (!m_ok)
        return;
    if (m_depth == 0) {
        m_ok = false;
        return;
    }
    // With 0x82 at 1 and five content octets, m_pos is 9 and the length 9 - 1 - 3 = 5.
    const int lengthPos = m_open[--m_depth];
    const int length = m_pos - lengthPos - 3;
    if (length > 0xFFFF) {
        m_ok = false;
        return;
    }
    m_buf[lengthPos + 1] = static_cast<quint8>(length >> 8);
    m_buf[lengthPos + 2] = static_cast<quint8>(length);
}
