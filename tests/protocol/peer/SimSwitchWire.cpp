#include "SimSwitchWire.h"

#include "protocol/codec/CWinPcapBer.h"

#include <cstring>

namespace SimWire {
namespace {

// Writes one message with the codec's primitives; any failure sticks, so a
// message that does not fit comes out empty.
class Writer
{
public:
    void Integer(qint64 v) { Check(CWinPcapBer::BerEncodeInteger(m_buf, m_pos, m_left, v)); }
    void Octets(const QByteArray &bytes)
    {
        Check(CWinPcapBer::BerEncodeOctetString(m_buf, m_pos, m_left, reinterpret_cast<const quint8 *>(bytes.constData()),
                                                bytes.size()));
    }
    void Null() { Check(CWinPcapBer::BerEncodeNull(m_buf, m_pos, m_left)); }
    // Opens a constructed element; its length is filled in by End().
    int Begin(eIdentifierClass cls, quint32 tag)
    {
        Check(CWinPcapBer::BerEncodeIdentifierOctet(m_buf, m_pos, m_left, cls, BER_CONSTRUCTED, tag));
        const int lengthPos = m_pos;
        Check(CWinPcapBer::BerEncodeLengthOctet2(m_buf, m_pos, m_left, 0));
        return lengthPos;
    }
    void End(int lengthPos)
    {
        if (m_ok)
            Check(CWinPcapBer::BerFillLengthOctet2(m_buf, lengthPos, m_pos));
    }
    QByteArray Bytes() const { return m_ok ? QByteArray(reinterpret_cast<const char *>(m_buf), m_pos) : QByteArray(); }

    // The envelope up to the body's application element, which the caller opens.
    int Envelope(quint32 kind, qint32 id, const QByteArray &sender, const QByteArray &target)
    {
        const int seq = Begin(BER_CLASS_UNIVERSAL, BER_TAG_SEQUENCE);
        Integer(kind);
        Integer(id);
        Octets(sender.left(6));
        Octets(target.left(6));
        return seq;
    }

private:
    void Check(int result)
    {
        if (result != 0)
            m_ok = false;
    }

    quint8 m_buf[kMaxPayload] = {};
    int m_pos = 0;
    int m_left = kMaxPayload;
    bool m_ok = true;
};

// Reads one request with the codec's primitives.
class Reader
{
public:
    Reader(const QByteArray &payload)
        : m_buf(reinterpret_cast<const quint8 *>(payload.constData())), m_left(payload.size())
    {
    }
    int &Pos() { return m_pos; }
    int &Left() { return m_left; }
    const quint8 *Buf() const { return m_buf; }

    // The identifier octet of the next element, without consuming it.
    bool Peek(quint8 *octet) const
    {
        int pos = m_pos;
        int left = m_left;
        return CWinPcapBer::BerDecodeIdentifierOctet(m_buf, pos, left, *octet) == 0;
    }

private:
    const quint8 *m_buf;
    int m_pos = 0;
    int m_left;
};

bool ParseFunctionRequest(Reader &r, Request *req, QString *why)
{
    int length = 0;
    if (CWinPcapBer::BerDecodeLengthOctet(r.Buf(), r.Pos(), r.Left(), length) != 0
        || CWinPcapBer::BerDecodeInteger(r.Buf(), r.Pos(), r.Left(), req->sequenceIndex) != 0
        || CWinPcapBer::BerDecodeInteger(r.Buf(), r.Pos(), r.Left(), req->access) != 0) {
        *why = QStringLiteral("function request: bad header");
        return false;
    }
    quint8 id[4] = {};
    int copied = 0;
    int full = 0;
    if (CWinPcapBer::BerDecodeOctetString(r.Buf(), r.Pos(), r.Left(), id, 4, copied, full) != 0 || full < 1 || full > 4) {
        *why = QStringLiteral("function request: bad function id");
        return false;
    }
    req->functionId = 0;
    for (int i = 0; i < full; ++i)
        req->functionId = (req->functionId << 8) | id[i];

    quint8 tag = 0;
    if (!r.Peek(&tag)) {
        *why = QStringLiteral("function request: no value");
        return false;
    }
    if (tag == 0x02) {
        req->value.kind = SimValue::Int;
        if (CWinPcapBer::BerDecodeInteger(r.Buf(), r.Pos(), r.Left(), req->value.number) != 0) {
            *why = QStringLiteral("function request: bad INTEGER value");
            return false;
        }
    } else if (tag == 0x04) {
        quint8 text[kMaxPayload] = {};
        if (CWinPcapBer::BerDecodeOctetString(r.Buf(), r.Pos(), r.Left(), text, kMaxPayload, copied, full) != 0) {
            *why = QStringLiteral("function request: bad OCTET STRING value");
            return false;
        }
        req->value.kind = SimValue::Text;
        req->value.text = QByteArray(reinterpret_cast<const char *>(text), copied);
    } else if (tag == 0x05) {
        req->value.kind = SimValue::Null;
        if (CWinPcapBer::BerDecodeNull(r.Buf(), r.Pos(), r.Left()) != 0) {
            *why = QStringLiteral("function request: bad NULL value");
            return false;
        }
    } else {
        *why = QStringLiteral("function request: value tag 0x%1").arg(tag, 2, 16, QLatin1Char('0'));
        return false;
    }

    int seqLength = 0;
    if (CWinPcapBer::BerDecodeSequenceHeader(r.Buf(), r.Pos(), r.Left(), seqLength) != 0) {
        *why = QStringLiteral("function request: bad index SEQUENCE");
        return false;
    }
    const int end = r.Pos() + seqLength;
    while (r.Pos() < end) {
        if (!r.Peek(&tag)) {
            *why = QStringLiteral("function request: index cut short");
            return false;
        }
        if (tag == 0x02) {
            qint64 v = 0;
            if (CWinPcapBer::BerDecodeInteger(r.Buf(), r.Pos(), r.Left(), v) != 0) {
                *why = QStringLiteral("function request: bad index INTEGER");
                return false;
            }
            req->indexes.append(v);
        } else if (tag == 0x04) {
            quint8 mac[6] = {};
            if (CWinPcapBer::BerDecodeOctetString(r.Buf(), r.Pos(), r.Left(), mac, 6, copied, full) != 0) {
                *why = QStringLiteral("function request: bad index MAC");
                return false;
            }
            req->indexMac = QByteArray(reinterpret_cast<const char *>(mac), 6);
        } else {
            *why = QStringLiteral("function request: index tag 0x%1").arg(tag, 2, 16, QLatin1Char('0'));
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray Group(quint8 last)
{
    const char group[6] = {0x03, 0x4B, 0x7C, 0x00, static_cast<char>(0xE8), static_cast<char>(last)};
    return QByteArray(group, 6);
}

bool ParseFrame(const QByteArray &frame, Request *req, QString *why)
{
    why->clear();
    if (frame.size() < 14)
        return false;
    const quint16 etherType = static_cast<quint16>((quint8(frame[12]) << 8) | quint8(frame[13]));
    const QByteArray dst = frame.left(6);
    if (etherType != kEtherType || (dst != Group(0x12) && dst != Group(0x14)))
        return false;
    req->destination = dst;
    const QByteArray payload = frame.mid(14, kMaxPayload);
    Reader r(payload);

    int length = 0;
    quint8 macBuf[6] = {};
    int copied = 0;
    int full = 0;
    if (CWinPcapBer::BerCheckIdentifierOctet(r.Buf(), r.Pos(), r.Left(), BER_CLASS_UNIVERSAL, BER_CONSTRUCTED,
                                             BER_TAG_SEQUENCE) != 0
        || CWinPcapBer::BerDecodeLengthOctet(r.Buf(), r.Pos(), r.Left(), length) != 0) {
        *why = QStringLiteral("no envelope SEQUENCE");
        return false;
    }
    if (CWinPcapBer::BerDecodeInteger(r.Buf(), r.Pos(), r.Left(), req->kind) != 0
        || CWinPcapBer::BerDecodeInteger(r.Buf(), r.Pos(), r.Left(), req->id) != 0) {
        *why = QStringLiteral("bad kind or message id");
        return false;
    }
    if (CWinPcapBer::BerDecodeOctetString(r.Buf(), r.Pos(), r.Left(), macBuf, 6, copied, full) != 0) {
        *why = QStringLiteral("bad sender MAC");
        return false;
    }
    req->sender = QByteArray(reinterpret_cast<const char *>(macBuf), 6);
    if (CWinPcapBer::BerDecodeOctetString(r.Buf(), r.Pos(), r.Left(), macBuf, 6, copied, full) != 0) {
        *why = QStringLiteral("bad target MAC");
        return false;
    }
    req->target = QByteArray(reinterpret_cast<const char *>(macBuf), 6);
    quint8 app = 0;
    if (CWinPcapBer::BerDecodeIdentifierOctet(r.Buf(), r.Pos(), r.Left(), app) != 0 || app < 0x60 || app > 0x7F) {
        *why = QStringLiteral("no application element");
        return false;
    }
    req->operation = app & 0x1F;

    if (req->kind == 0 && req->operation == 0) {
        StWPCSearchRequest body{};
        if (CWinPcapBer::BerDecodeSearchRequest(r.Buf(), r.Pos(), r.Left(), body) != 0) {
            *why = QStringLiteral("bad search request body");
            return false;
        }
        req->searchValue = body.value;
    } else if (req->kind == 0 && req->operation == 8) {
        return ParseFunctionRequest(r, req, why);
    }
    return true;
}

QByteArray Frame(const QByteArray &destination, const QByteArray &source, quint16 etherType, const QByteArray &payload)
{
    QByteArray frame = destination.left(6) + source.left(6);
    frame.append(static_cast<char>(etherType >> 8));
    frame.append(static_cast<char>(etherType & 0xFF));
    frame.append(payload);
    if (payload.size() < kMinPayload)
        frame.append(QByteArray(kMinPayload - payload.size(), '\0'));
    return frame;
}

QByteArray SearchReply(qint32 id, const SimSwitch &sw, const QByteArray &target, const QList<QByteArray> &portMacs)
{
    Writer w;
    const int seq = w.Envelope(0, id, sw.mac, target);
    const int body = w.Begin(BER_CLASS_APPLICATION, 1);
    w.Integer(sw.firstNumber);
    w.Octets(sw.bodyMac.isEmpty() ? sw.mac : sw.bodyMac);
    w.Integer(sw.secondNumber);
    w.Octets(sw.modelText);
    w.Octets(sw.systemName);
    const int ports = w.Begin(BER_CLASS_UNIVERSAL, BER_TAG_SEQUENCE);
    for (const QByteArray &mac : portMacs)
        w.Octets(mac);
    w.End(ports);
    w.End(body);
    w.End(seq);
    return w.Bytes();
}

QByteArray FunctionReply(qint32 id, const QByteArray &source, const QByteArray &target, int operation, quint32 replyType,
                         quint32 moreFlag, const SimValue &value)
{
    Writer w;
    const int seq = w.Envelope(0, id, source, target);
    const int body = w.Begin(BER_CLASS_APPLICATION, static_cast<quint32>(operation));
    w.Integer(static_cast<qint64>(replyType));
    w.Integer(static_cast<qint64>(moreFlag));
    switch (value.kind) {
    case SimValue::Int:
        w.Integer(value.number);
        break;
    case SimValue::Text:
        w.Octets(value.text);
        break;
    case SimValue::Null:
        w.Null();
        break;
    }
    w.End(body);
    w.End(seq);
    return w.Bytes();
}

QByteArray InitReply(qint32 id, const QByteArray &source, const QByteArray &target, bool withStatus, qint64 status)
{
    Writer w;
    const int seq = w.Envelope(0, id, source, target);
    const int body = w.Begin(BER_CLASS_APPLICATION, 13);
    if (withStatus)
        w.Integer(status);
    w.End(body);
    w.End(seq);
    return w.Bytes();
}

QByteArray SearchRequest(qint32 id, const QByteArray &source)
{
    // Exactly what the system itself sends, so its own encoder builds it.
    StWPCSwitchPacket packet{};
    packet.kind = 0;
    packet.messageId = id;
    packet.operation = 0;
    memcpy(packet.senderMac, source.constData(), 6);
    memcpy(packet.targetMac, Group(0x12).constData(), 6);
    packet.body.searchRequest.value = 30;
    memcpy(packet.body.searchRequest.managerMac, source.constData(), 6);
    quint8 buf[kMaxPayload];
    int length = 0;
    if (CWinPcapBer::BerEncode(buf, &length, packet, kMaxPayload) != 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(buf), length);
}

QByteArray TrapPayload(qint32 id, const QByteArray &source, const QByteArray &target, const Trap &trap)
{
    Writer w;
    const int seq = w.Envelope(trap.kind, id, source, target);
    const int body = w.Begin(BER_CLASS_APPLICATION, trap.operation);
    if (trap.notify) {
        const char type[2] = {static_cast<char>(trap.notifyType >> 8), static_cast<char>(trap.notifyType & 0xFF)};
        w.Octets(QByteArray(type, 2));
        const int content = w.Begin(BER_CLASS_UNIVERSAL, BER_TAG_SEQUENCE);
        QList<qint64> integers = trap.notifyIntegers;
        if (trap.managerBlock && integers.isEmpty())
            integers.append(0);
        for (qint64 v : integers)
            w.Integer(v);
        if (trap.managerBlock) {
            const int inner = w.Begin(BER_CLASS_UNIVERSAL, BER_TAG_SEQUENCE);
            for (qint64 v : trap.managerIntegers)
                w.Integer(v);
            w.Octets(trap.peerMac);
            w.End(inner);
        }
        w.End(content);
    } else {
        // Port and PoE traps carry their INTEGERs with no inner SEQUENCE.
        for (qint64 v : trap.integers)
            w.Integer(v);
    }
    w.End(body);
    w.End(seq);
    return w.Bytes();
}

} // namespace SimWire
