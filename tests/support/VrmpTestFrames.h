#pragma once
// Builders of VRMP payloads and frames for tests that play the switch's side, written
// with the system's own BerWriter, and a reader of the frames the system sent.
//
// Int(5), Oct("text"), Seq(...) and App(op, ...) give one element's bytes; they nest
// by concatenation. Payload() wraps a body in the envelope, Frame() adds the Ethernet
// header. Tests that must not trust our writer spell their bytes out in hex.

#include "protocol/codec/CWinPcapBer.h"

#include <QByteArray>

namespace VrmpTest {

// One element written into a buffer big enough for it.
template <typename Write>
QByteArray Written(int capacity, Write write)
{
    QByteArray buffer(capacity, '\0');
    BerWriter w(reinterpret_cast<quint8 *>(buffer.data()), buffer.size());
    write(w);
    return w.Ok() ? buffer.left(w.Size()) : QByteArray();
}

inline QByteArray Int(qint64 v)
{
    return Written(11, [v](BerWriter &w) { w.BerEncodeInteger(v); });
}

inline QByteArray Oct(const QByteArray &data)
{
    return Written(data.size() + 4, [&data](BerWriter &w) {
        w.BerEncodeOctetString(reinterpret_cast<const quint8 *>(data.constData()), data.size());
    });
}

// A constructed element (0x82 hh ll form) around content that is already written.
inline QByteArray Element(quint8 identifier, const QByteArray &content)
{
    return Written(content.size() + 4, [&](BerWriter &w) {
        w.Begin(identifier);
        w.WriteRaw(reinterpret_cast<const quint8 *>(content.constData()), content.size());
        w.End();
    });
}

inline QByteArray Seq(const QByteArray &content) { return Element(BER_OCTET_SEQUENCE, content); }
inline QByteArray App(int op, const QByteArray &content) { return Element(BerApplicationOctet(quint32(op)), content); }

inline QByteArray Payload(int kind, int id, const QByteArray &sender, const QByteArray &target, const QByteArray &body)
{
    return Seq(Int(kind) + Int(id) + Oct(sender) + Oct(target) + body);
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
    // Requests have no decoder on this side; read the envelope and the operation here.
    BerReader in(reinterpret_cast<const quint8 *>(frame.constData()) + 14, frame.size() - 14);
    BerReader envelope;
    BerReader body;
    quint8 app = 0;
    s.decoded = in.ReadElement(BER_OCTET_SEQUENCE, &envelope) && envelope.BerDecodeInteger(&s.packet.kind)
        && envelope.BerDecodeInteger(&s.packet.messageId) && envelope.BerDecodeOctetString(s.packet.senderMac, 6)
        && envelope.BerDecodeOctetString(s.packet.targetMac, 6) && envelope.ReadAnyElement(&app, &body);
    s.packet.operation = app & 0x1F;
    if (s.decoded && s.packet.operation == WPC_OP_FUNCTION_REQUEST && s.packet.kind == 0) {
        // sequenceIndex is the body's first INTEGER.
        s.decoded = body.BerDecodeInteger(&s.packet.body.functionRequest.sequenceIndex);
    }
    return s;
}

} // namespace VrmpTest
