#pragma once
// Builders of VRMP payloads and frames for tests that play the switch's side.

#include "protocol/codec/CWinPcapBer.h"

#include <QByteArray>

namespace VrmpTest {

inline QByteArray Int(qint64 v)
{
    quint8 buf[16];
    int pos = 0;
    int left = sizeof buf;
    CWinPcapBer::BerEncodeInteger(buf, pos, left, v);
    return QByteArray(reinterpret_cast<const char *>(buf), pos);
}

inline QByteArray Len2(int n)
{
    QByteArray b(3, '\0');
    b[0] = char(0x82);
    b[1] = char(n >> 8);
    b[2] = char(n);
    return b;
}

inline QByteArray Oct(const QByteArray &data)
{
    QByteArray b(1, char(0x04));
    if (data.size() < 128)
        b.append(char(data.size()));
    else
        b.append(Len2(data.size()));
    return b + data;
}

inline QByteArray Seq(const QByteArray &content) { return QByteArray(1, char(0x30)) + Len2(content.size()) + content; }
inline QByteArray App(int op, const QByteArray &content)
{
    return QByteArray(1, char(0x60 | op)) + Len2(content.size()) + content;
}

inline QByteArray Payload(int kind, int id, const QByteArray &sender, const QByteArray &target, const QByteArray &body)
{
    const QByteArray inner = Int(kind) + Int(id) + Oct(sender) + Oct(target) + body;
    return QByteArray(1, char(0x30)) + Len2(inner.size()) + inner;
}

inline QByteArray Frame(const QByteArray &dst, const QByteArray &src, quint16 etherType, const QByteArray &payload)
{
    QByteArray f = dst + src;
    f.append(char(etherType >> 8));
    f.append(char(etherType & 0xFF));
    return f + payload;
}

inline QByteArray Mac(const quint8 *m) { return QByteArray(reinterpret_cast<const char *>(m), 6); }

// Fields of a frame this system sent.
struct SentFrame {
    QByteArray dst;
    quint16 etherType = 0;
    StWPCSwitchPacket packet{};
    bool decoded = false;
};

inline SentFrame Parse(const QByteArray &frame)
{
    SentFrame s;
    if (frame.size() < 14)
        return s;
    s.dst = frame.left(6);
    s.etherType = quint16(quint8(frame[12]) << 8 | quint8(frame[13]));
    const QByteArray payload = frame.mid(14);
    // Requests have no decoder on this side; read the envelope and the operation by hand.
    const quint8 *p = reinterpret_cast<const quint8 *>(payload.constData());
    int pos = 0;
    int left = payload.size();
    int len = 0;
    int copied = 0;
    int full = 0;
    quint8 app = 0;
    s.decoded = CWinPcapBer::BerCheckIdentifierOctet(p, pos, left, BER_CLASS_UNIVERSAL, BER_CONSTRUCTED, BER_TAG_SEQUENCE) == 0
        && CWinPcapBer::BerDecodeLengthOctet(p, pos, left, len) == 0
        && CWinPcapBer::BerDecodeInteger(p, pos, left, s.packet.kind) == 0
        && CWinPcapBer::BerDecodeInteger(p, pos, left, s.packet.messageId) == 0
        && CWinPcapBer::BerDecodeOctetString(p, pos, left, s.packet.senderMac, 6, copied, full) == 0
        && CWinPcapBer::BerDecodeOctetString(p, pos, left, s.packet.targetMac, 6, copied, full) == 0
        && CWinPcapBer::BerDecodeIdentifierOctet(p, pos, left, app) == 0;
    s.packet.operation = app & 0x1F;
    if (s.decoded && s.packet.operation == WPC_OP_FUNCTION_REQUEST && s.packet.kind == 0) {
        // sequenceIndex is the body's first INTEGER.
        s.decoded = CWinPcapBer::BerDecodeLengthOctet(p, pos, left, len) == 0
            && CWinPcapBer::BerDecodeInteger(p, pos, left, s.packet.body.functionRequest.sequenceIndex) == 0;
    }
    return s;
}

} // namespace VrmpTest
