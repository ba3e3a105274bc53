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

class BerWriter
{
public:
    static constexpr int kMaxDepth = 8; // open constructed elements at once

    BerWriter(quint8 *buffer, int capacity);

    bool Ok() const { return m_ok; }
    int Size() const { return m_pos; }
    int Left() const { return m_capacity - m_pos; }
    const quint8 *Data() const { return m_buf; }
    // Open elements not yet ended.
    int Depth() const { return m_depth; }
    // Marks the sticky failure (a value the caller found unwritable).
    void Fail() { m_ok = false; }

    void WriteOctet(quint8 octet);
    void WriteRaw(const quint8 *data, int length);

    // Class, form and a tag number of 0-30 (a higher number fails).
    void BerEncodeIdentifierOctet(eIdentifierClass cls, eIdentifierPC pc, quint32 tagNumber);
    // Short form below 128, 0x81 nn below 256, else 0x82 hh ll (at most 65535).
    void BerEncodeLengthOctet(int length);
    // Always 0x82 hh ll.
    void BerEncodeLengthOctet2(int length);
    // Widened to 64 bits with its sign; leading zero octets dropped (one stays), and a
    // zero octet put in front of a set top bit, so every negative value takes nine.
    void BerEncodeInteger(qint64 value);
    void BerEncodeInteger(qint32 value) { BerEncodeInteger(static_cast<qint64>(value)); }
    void BerEncodeOctetString(const quint8 *data, int length);
    void BerEncodeNull();

    // A constructed element: the identifier octet, then 0x82 and two octets that End()
    // fills with the count of octets written in between.
    void Begin(quint8 identifier);
    void End();

private:
    bool Room(int count);

    quint8 *m_buf;
    int m_capacity;
    int m_pos = 0;
    bool m_ok = true;
    int m_open[kMaxDepth] = {};
    int m_depth = 0;
};
