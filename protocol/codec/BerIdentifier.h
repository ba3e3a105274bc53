#pragma once
// Identifier octets of the BER subset the switches speak: class in bits 7-6, the
// constructed bit 5, and a low tag number (0-30) in bits 4-0.

#include <QtGlobal>

enum eIdentifierClass : quint8 {
    BER_CLASS_UNIVERSAL = 0,
    BER_CLASS_APPLICATION = 1,
    BER_CLASS_CONTEXT = 2,
    BER_CLASS_PRIVATE = 3,
};

enum eIdentifierPC : quint8 {
    BER_PRIMITIVE = 0,
    BER_CONSTRUCTED = 1,
};

enum eIndentifirTag : quint8 {
    BER_TAG_INTEGER = 2,
    BER_TAG_OCTET_STRING = 4,
    BER_TAG_NULL = 5,
    BER_TAG_SEQUENCE = 16,
};

constexpr quint8 BerIdentifierOctet(eIdentifierClass cls, eIdentifierPC pc, quint32 tagNumber)
{
    return static_cast<quint8>((cls & 0x03) << 6 | (pc & 0x01) << 5 | (tagNumber & 0x1F));
}

constexpr quint8 BER_OCTET_INTEGER = BER_TAG_INTEGER;
constexpr quint8 BER_OCTET_OCTET_STRING = BER_TAG_OCTET_STRING;
constexpr quint8 BER_OCTET_NULL = BER_TAG_NULL;
constexpr quint8 BER_OCTET_SEQUENCE = BerIdentifierOctet(BER_CLASS_UNIVERSAL, BER_CONSTRUCTED, BER_TAG_SEQUENCE);
// A message body: [APPLICATION n], constructed; n is the operation number.
constexpr quint8 BerApplicationOctet(quint32 operation)
{
    return BerIdentifierOctet(BER_CLASS_APPLICATION, BER_CONSTRUCTED, operation);
}
