#pragma once
// Reads received BER bytes. Every byte of a payload is read through one of these.
//
// Usage: a BerReader holds what is left of its buffer. Reading an element (its
// identifier and length) yields a child reader over that element's content alone and
// moves this reader past the whole element, so a body decoder given its element's
// reader cannot run past it, however long the payload is:
//
//     BerReader body;
//     if (!in.ReadElement(BER_OCTET_SEQUENCE, &body) || !body.BerDecodeInteger(&value))
//         return -1;
//
// Every read checks the room first and returns false, leaving the reader where it
// was, when the bytes run out or the element is malformed; a declared length larger
// than what is left is malformed. The reader never writes and never owns its bytes.

#include "BerIdentifier.h"

#include <cstring>

class BerReader
{
public:
    BerReader() = default;
    BerReader(const quint8 *data, int size) : m_pos(data), m_end(data && size > 0 ? data + size : data) {}

    int Left() const { return static_cast<int>(m_end - m_pos); }
    bool AtEnd() const { return m_pos >= m_end; }
    const quint8 *Position() const { return m_pos; }

    // The next octet, not consumed.
    bool PeekOctet(quint8 *octet) const
    {
        if (AtEnd())
            return false;
        *octet = *m_pos;
        return true;
    }

    bool BerDecodeIdentifierOctet(quint8 *octet)
    {
        if (!PeekOctet(octet))
            return false;
        ++m_pos;
        return true;
    }

    // Consumes the identifier octet when it is the expected one.
    bool BerCheckIdentifierOctet(eIdentifierClass cls, eIdentifierPC pc, quint32 tagNumber)
    {
        quint8 octet = 0;
        if (!PeekOctet(&octet) || octet != BerIdentifierOctet(cls, pc, tagNumber))
            return false;
        ++m_pos;
        return true;
    }

    // Length octets: the short form, or 0x80 + n and n octets big-endian (0x80 alone is
    // 0). Not compared with what is left; a length beyond an int saturates.
    bool BerDecodeLengthOctet(int *length)
    {
        if (AtEnd())
            return false;
        const quint8 first = *m_pos;
        if ((first & 0x80) == 0) {
            *length = first;
            ++m_pos;
            return true;
        }
        const int count = first & 0x7F;
        if (Left() < 1 + count)
            return false;
        quint64 value = 0;
        for (int i = 0; i < count; ++i) {
            value = (value << 8) | m_pos[1 + i];
            if (value > 0x7FFFFFFF)
                value = 0x80000000ull; // stays above every real length from here on
        }
        *length = value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value);
        m_pos += 1 + count;
        return true;
    }

    // One element of any identifier; content covers exactly its length octets' count.
    bool ReadAnyElement(quint8 *identifier, BerReader *content)
    {
        BerReader r = *this;
        int length = 0;
        if (!r.BerDecodeIdentifierOctet(identifier) || !r.BerDecodeLengthOctet(&length) || length > r.Left())
            return false;
        content->m_pos = r.m_pos;
        content->m_end = r.m_pos + length;
        m_pos = r.m_pos + length;
        return true;
    }

    // One element whose identifier octet must be the given one.
    bool ReadElement(quint8 identifier, BerReader *content)
    {
        quint8 octet = 0;
        if (!PeekOctet(&octet) || octet != identifier)
            return false;
        return ReadAnyElement(&octet, content);
    }

    // INTEGER: nine or more content octets keep the last eight, eight are taken as they
    // are, fewer are sign-extended; none reads as 0. 32-bit forms keep the low 32 bits.
    bool BerDecodeInteger(qint64 *value)
    {
        BerReader c;
        if (!ReadElement(BER_OCTET_INTEGER, &c))
            return false;
        const int n = c.Left();
        const int skip = n > 8 ? n - 8 : 0;
        quint64 v = 0;
        if (n > skip && n - skip < 8 && (c.m_pos[skip] & 0x80))
            v = ~quint64(0);
        for (int i = skip; i < n; ++i)
            v = (v << 8) | c.m_pos[i];
        *value = static_cast<qint64>(v);
        return true;
    }
    bool BerDecodeInteger(qint32 *value)
    {
        qint64 wide = 0;
        if (!BerDecodeInteger(&wide))
            return false;
        *value = static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(wide)));
        return true;
    }
    bool BerDecodeInteger(quint32 *value)
    {
        qint64 wide = 0;
        if (!BerDecodeInteger(&wide))
            return false;
        *value = static_cast<quint32>(static_cast<quint64>(wide));
        return true;
    }

    // OCTET STRING: copies at most dstSize octets, zero-fills the rest of dst, and moves
    // past the whole string. copied and full (when given) get the octets kept and sent.
    bool BerDecodeOctetString(quint8 *dst, int dstSize, int *copied = nullptr, int *full = nullptr)
    {
        BerReader c;
        if (dstSize < 0 || (dstSize > 0 && !dst))
            return false;
        if (!ReadElement(BER_OCTET_OCTET_STRING, &c))
            return false;
        const int n = c.Left();
        const int kept = n < dstSize ? n : dstSize;
        if (kept > 0)
            memcpy(dst, c.m_pos, static_cast<size_t>(kept));
        if (dstSize > kept)
            memset(dst + kept, 0, static_cast<size_t>(dstSize - kept));
        if (copied)
            *copied = kept;
        if (full)
            *full = n;
        return true;
    }

    // NULL: 05 and a length of 0 in either form.
    bool BerDecodeNull()
    {
        BerReader r = *this;
        BerReader c;
        if (!r.ReadElement(BER_OCTET_NULL, &c) || !c.AtEnd())
            return false;
        *this = r;
        return true;
    }

private:
    const quint8 *m_pos = nullptr;
    const quint8 *m_end = nullptr;
};
