#pragma once
// Writes BER bytes into a caller's buffer. Every message this system sends, and every
// message the test switches answer with, is written through one of these.
//
// Usage: write elements one after another; Begin() opens a constructed element with
// the three-octet length form 0x82 hh ll and End() fills that length in once its
// content is written. A write that does not fit fails and writes nothing, and every
// later write is refused too: check Ok() once at the end.
//
//     BerWriter w(buffer, sizeof buffer);
//     w.Begin(BerApplicationOctet(op));
//     w.BerEncodeInteger(value);
//     w.End();
//     if (!w.Ok()) return -1;

#include "BerIdentifier.h"

#include <QtAlgorithms>

#include <cstring>

class BerWriter
{
public:
    static constexpr int kMaxDepth = 8; // open constructed elements at once

    BerWriter(quint8 *buffer, int capacity)
        : m_buf(buffer), m_capacity(buffer && capacity > 0 ? capacity : 0), m_ok(buffer != nullptr)
    {
    }

    bool Ok() const { return m_ok; }
    int Size() const { return m_pos; }
    int Left() const { return m_capacity - m_pos; }
    const quint8 *Data() const { return m_buf; }
    // Open elements not yet ended.
    int Depth() const { return m_depth; }
    // Marks the sticky failure (a value the caller found unwritable).
    void Fail() { m_ok = false; }

    void WriteOctet(quint8 octet)
    {
        if (Room(1))
            m_buf[m_pos++] = octet;
    }

    void WriteRaw(const quint8 *data, int length)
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

    // Class, form and a tag number of 0-30 (a higher number fails).
    void BerEncodeIdentifierOctet(eIdentifierClass cls, eIdentifierPC pc, quint32 tagNumber)
    {
        if (tagNumber > 30) {
            m_ok = false; // only low tag numbers are spoken
            return;
        }
        WriteOctet(BerIdentifierOctet(cls, pc, tagNumber));
    }

    // Short form below 128, 0x81 nn below 256, else 0x82 hh ll (at most 65535).
    void BerEncodeLengthOctet(int length)
    {
        if (length < 0 || length > 0xFFFF) {
            m_ok = false;
            return;
        }
        if (!Room(LengthSize(length)))
            return;
        PutLength(length);
    }

    // Always 0x82 hh ll.
    void BerEncodeLengthOctet2(int length)
    {
        if (length < 0 || length > 0xFFFF) {
            m_ok = false;
            return;
        }
        const quint8 octets[3] = {0x82, static_cast<quint8>(length >> 8), static_cast<quint8>(length)};
        WriteRaw(octets, 3);
    }

    // Widened to 64 bits with its sign; leading zero octets dropped (one stays), and a
    // zero octet put in front of a set top bit, so every negative value takes nine.
    void BerEncodeInteger(qint64 value)
    {
        const quint64 v = static_cast<quint64>(value);
        // Significant bits plus room for a clear top bit: 0..127 one octet, 128 two.
        const int count = value < 0 ? 9 : (64 - qCountLeadingZeroBits(v)) / 8 + 1;
        if (!Room(2 + count))
            return;
        quint8 *p = m_buf + m_pos;
        p[0] = BER_OCTET_INTEGER;
        p[1] = static_cast<quint8>(count);
        for (int i = 0; i < count; ++i) {
            const int shift = 8 * (count - 1 - i);
            p[2 + i] = shift < 64 ? static_cast<quint8>(v >> shift) : 0;
        }
        m_pos += 2 + count;
    }
    void BerEncodeInteger(qint32 value) { BerEncodeInteger(static_cast<qint64>(value)); }

    void BerEncodeOctetString(const quint8 *data, int length)
    {
        if (length < 0 || length > 0xFFFF || (length > 0 && !data)) {
            m_ok = false;
            return;
        }
        // Header and content are checked together, so a string that does not fit
        // leaves nothing of itself behind.
        if (!Room(1 + LengthSize(length) + length))
            return;
        m_buf[m_pos++] = BER_OCTET_OCTET_STRING;
        PutLength(length);
        if (length > 0)
            memcpy(m_buf + m_pos, data, static_cast<size_t>(length));
        m_pos += length;
    }

    void BerEncodeNull()
    {
        if (!Room(2))
            return;
        m_buf[m_pos] = BER_OCTET_NULL;
        m_buf[m_pos + 1] = 0x00;
        m_pos += 2;
    }

    // A constructed element: the identifier octet, then 0x82 and two octets that End()
    // fills with the count of octets written in between.
    void Begin(quint8 identifier)
    {
        if (m_depth >= kMaxDepth) {
            m_ok = false;
            return;
        }
        if (!Room(4))
            return;
        quint8 *p = m_buf + m_pos;
        p[0] = identifier;
        p[1] = 0x82;
        p[2] = 0x00;
        p[3] = 0x00;
        m_pos += 4;
        m_open[m_depth++] = m_pos - 3;
    }

    void End()
    {
        if (!m_ok)
            return;
        if (m_depth == 0) {
            m_ok = false;
            return;
        }
        const int lengthPos = m_open[--m_depth];
        const int length = m_pos - lengthPos - 3;
        if (length > 0xFFFF) {
            m_ok = false;
            return;
        }
        m_buf[lengthPos + 1] = static_cast<quint8>(length >> 8);
        m_buf[lengthPos + 2] = static_cast<quint8>(length);
    }

private:
    bool Room(int count)
    {
        if (!m_ok || count < 0 || count > m_capacity - m_pos) {
            m_ok = false;
            return false;
        }
        return true;
    }
    static int LengthSize(int length) { return length < 0x80 ? 1 : (length < 0x100 ? 2 : 3); }
    // The room is checked by the caller.
    void PutLength(int length)
    {
        quint8 *p = m_buf + m_pos;
        if (length < 0x80) {
            p[0] = static_cast<quint8>(length);
        } else if (length < 0x100) {
            p[0] = 0x81;
            p[1] = static_cast<quint8>(length);
        } else {
            p[0] = 0x82;
            p[1] = static_cast<quint8>(length >> 8);
            p[2] = static_cast<quint8>(length);
        }
        m_pos += LengthSize(length);
    }

    quint8 *m_buf;
    int m_capacity;
    int m_pos = 0;
    bool m_ok = true;
    int m_open[kMaxDepth] = {};
    int m_depth = 0;
};
