/*
 * Decodes the Ethernet frames a simulated switch receives and encodes the payloads it sends.
 * ParseFrame checks the Ethernet header, reads the envelope of kind, message id and two MAC
 * addresses, and passes the body to a decoder chosen by kind and operation. For output, Message
 * opens the same envelope, the calling function writes the body, and End() closes it and returns
 * the bytes. Write errors are not checked step by step but show up as an empty array from End().
 * Frame then puts a finished payload behind an Ethernet header.
 */
#include "SimSwitchWire.h"

#include "protocol/codec/CWinPcapBer.h"

#include <cstring>

namespace SimWire {
namespace {

// A message written with the system's own writer into a payload-sized buffer; a
// message that does not fit comes out empty.
class Message
{
public:
    Message() : m_writer(m_buf, kMaxPayload) {}
    BerWriter &W() { return m_writer; }
    void Octets(const QByteArray &bytes)
    {
        m_writer.BerEncodeOctetString(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
    }
    // The envelope up to the body's application element, which is opened here too:
    // End() closes both.
    void Begin(quint32 kind, qint32 id, const QByteArray &sender, const QByteArray &target, quint32 operation)
    {
        m_writer.Begin(BER_OCTET_SEQUENCE);
        m_writer.BerEncodeInteger(static_cast<qint64>(kind));
        m_writer.BerEncodeInteger(id);
        // A longer address is cut to six octets, but a shorter one goes out short, so callers pass
        // full MAC addresses.
        Octets(sender.left(6));
        Octets(target.left(6));
        // The operation travels in the tag of the body element and not as an INTEGER; ParseFrame
        // takes it back from the low five bits.
        m_writer.Begin(BerApplicationOctet(operation));
    }
    QByteArray End()
    {
        // The first call closes the application element, the second the envelope. A body that
        // leaves its own SEQUENCE open ends at a depth other than 0, and the result is empty.
        m_writer.End();
        m_writer.End();
        return m_writer.Ok() && m_writer.Depth() == 0
            ? QByteArray(reinterpret_cast<const char *>(m_buf), m_writer.Size()) : QByteArray();
    }

private:
    // Declared ahead of m_writer so that it is initialised before the writer receives it. The
    // writer keeps working in this very array, so a Message has to stay in the object it was built
    // in.
    quint8 m_buf[kMaxPayload] = {};
    BerWriter m_writer;
};

// Reads the fields in wire order: sequence index, access, function id, value, index SEQUENCE.
// Indexes are appended to the request, so it must come in fresh. On failure the fields already
// read stay set.
bool ParseFunctionRequest(BerReader &body, Request *req, QString *why)
{
    if (!body.BerDecodeInteger(&req->sequenceIndex) || !body.BerDecodeInteger(&req->access)) {
        *why = QStringLiteral("function request: bad header");
        return false;
    }
    // The id is an octet string of one to four octets, most significant first: 01 02 gives 0x0102.
    // The length is checked before the loop so that it cannot run past the four-octet buffer.
    quint8 id[4] = {};
    int full = 0;
    if (!body.BerDecodeOctetString(id, 4, nullptr, &full) || full < 1 || full > 4) {
        *why = QStringLiteral("function request: bad function id");
        return false;
    }
    req->functionId = 0;
    for (int i = 0; i < full; ++i)
        req->functionId = (req->functionId << 8) | id[i];

    quint8 tag = 0;
    // The value may be an INTEGER, an OCTET STRING or a NULL, so the tag is looked at without
    // consuming it and then picks the decoder.
    if (!body.PeekOctet(&tag)) {
        *why = QStringLiteral("function request: no value");
        return false;
    }
    if (tag == BER_OCTET_INTEGER) {
        req->value.kind = SimValue::Int;
        if (!body.BerDecodeInteger(&req->value.number)) {
            *why = QStringLiteral("function request: bad INTEGER value");
            return false;
        }
    } else if (tag == BER_OCTET_OCTET_STRING) {
        // As large as the longest payload ParseFrame passes on, so a string that arrived in a
        // frame fits.
        quint8 text[kMaxPayload] = {};
        int copied = 0;
        if (!body.BerDecodeOctetString(text, kMaxPayload, &copied)) {
            *why = QStringLiteral("function request: bad OCTET STRING value");
            return false;
        }
        req->value.kind = SimValue::Text;
        req->value.text = QByteArray(reinterpret_cast<const char *>(text), copied);
    } else if (tag == BER_OCTET_NULL) {
        req->value.kind = SimValue::Null;
        if (!body.BerDecodeNull()) {
            *why = QStringLiteral("function request: bad NULL value");
            return false;
        }
    } else {
        *why = QStringLiteral("function request: value tag 0x%1").arg(tag, 2, 16, QLatin1Char('0'));
        return false;
    }

    BerReader indexes;
    if (!body.ReadElement(BER_OCTET_SEQUENCE, &indexes)) {
        *why = QStringLiteral("function request: bad index SEQUENCE");
        return false;
    }
    while (!indexes.AtEnd()) {
        // The result needs no check, because AtEnd() has just shown that an octet is left.
        indexes.PeekOctet(&tag);
        if (tag == BER_OCTET_INTEGER) {
            qint64 v = 0;
            if (!indexes.BerDecodeInteger(&v)) {
                *why = QStringLiteral("function request: bad index INTEGER");
                return false;
            }
            req->indexes.append(v);
        } else if (tag == BER_OCTET_OCTET_STRING) {
            quint8 mac[6] = {};
            if (!indexes.BerDecodeOctetString(mac, 6)) {
                *why = QStringLiteral("function request: bad index MAC");
                return false;
            }
            // A MAC index is kept apart from the integers, without its position among them; if
            // several arrive, the last one counts.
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
    // The cast is needed for 0xE8, which does not fit a signed char and would be a narrowing error
    // inside the braces.
    const char group[6] = {0x03, 0x4B, 0x7C, 0x00, static_cast<char>(0xE8), static_cast<char>(last)};
    return QByteArray(group, 6);
}

bool ParseFrame(const QByteArray &frame, Request *req, QString *why)
{
    // Cleared first because an empty reason is how the caller tells a frame meant for somebody
    // else from a malformed one.
    why->clear();
    // Two addresses of six octets and the two-octet EtherType.
    if (frame.size() < 14)
        return false;
    // The casts to quint8 keep octets from 0x80 up from being sign-extended: E8 12 has to give
    // 0xE812.
    const quint16 etherType = static_cast<quint16>((quint8(frame[12]) << 8) | quint8(frame[13]));
    const QByteArray dst = frame.left(6);
    // Bulk transfers go to the switch's own address; the target MAC picks the switch.
    if (etherType != kBulkEtherType && (etherType != kEtherType || (dst != Group(0x12) && dst != Group(0x14))))
        return false;
    req->etherType = etherType;
    req->destination = dst;
    // The readers below work on this copy, so it must live as long as they do. Zero padding behind
    // the envelope does no harm, since only the envelope element is read.
    const QByteArray payload = frame.mid(14, kMaxPayload);
    BerReader in(reinterpret_cast<const quint8 *>(payload.constData()), payload.size());
    BerReader envelope;
    if (!in.ReadElement(BER_OCTET_SEQUENCE, &envelope)) {
        *why = QStringLiteral("no envelope SEQUENCE");
        return false;
    }
    if (!envelope.BerDecodeInteger(&req->kind) || !envelope.BerDecodeInteger(&req->id)) {
        *why = QStringLiteral("bad kind or message id");
        return false;
    }
    quint8 macBuf[6] = {};
    if (!envelope.BerDecodeOctetString(macBuf, 6)) {
        *why = QStringLiteral("bad sender MAC");
        return false;
    }
    // Copied out at once because macBuf is used again for the target address.
    req->sender = QByteArray(reinterpret_cast<const char *>(macBuf), 6);
    if (!envelope.BerDecodeOctetString(macBuf, 6)) {
        *why = QStringLiteral("bad target MAC");
        return false;
    }
    req->target = QByteArray(reinterpret_cast<const char *>(macBuf), 6);
    BerReader body;
    quint8 app = 0;
    // These are the constructed application tags. Tag 0x68, for example, is operation 8.
    if (!envelope.ReadAnyElement(&app, &body) || app < 0x60 || app > 0x7F) {
        *why = QStringLiteral("no application element");
        return false;
    }
    req->operation = app & 0x1F;

    if (req->kind == 0 && req->operation == 0) {
        StWPCSearchRequest search{};
        // This decoder returns 0 for success, unlike the reader methods, which return true.
        if (CWinPcapBer::BerDecodeSearchRequest(body, search) != 0) {
            *why = QStringLiteral("bad search request body");
            return false;
        }
        req->searchValue = search.value;
    } else if (req->kind == 0 && req->operation == 8) {
        return ParseFunctionRequest(body, req, why);
    } else {
        // Takes every remaining pair of kind and operation, so an unfamiliar message is refused
        // only if its body cannot be read.
        return ParseTransferBody(body, req, why);
    }
    return true;
}

QByteArray Frame(const QByteArray &destination, const QByteArray &source, quint16 etherType, const QByteArray &payload)
{
    QByteArray frame = destination.left(6) + source.left(6);
    frame.append(static_cast<char>(etherType >> 8));
    frame.append(static_cast<char>(etherType & 0xFF));
    frame.append(payload);
    // A payload of 10 octets gets 36 zeros, which makes a frame of 60 octets with the header. A
    // longer payload is passed through uncut.
    if (payload.size() < kMinPayload)
        frame.append(QByteArray(kMinPayload - payload.size(), '\0'));
    return frame;
}

QByteArray SearchReply(qint32 id, const SimSwitch &sw, const QByteArray &target, const QList<QByteArray> &portMacs)
{
    Message m;
    m.Begin(0, id, sw.mac, target, WPC_OP_SEARCH_REPLY);
    m.W().BerEncodeInteger(sw.firstNumber);
    // A configured body MAC replaces the switch's own only here; the envelope still carries sw.mac
    // as the sender.
    m.Octets(sw.bodyMac.isEmpty() ? sw.mac : sw.bodyMac);
    m.W().BerEncodeInteger(sw.secondNumber);
    m.Octets(sw.modelText);
    m.Octets(sw.systemName);
    // The SEQUENCE of port addresses is written even when there are none, so the layout of the
    // reply stays the same.
    m.W().Begin(BER_OCTET_SEQUENCE);
    for (const QByteArray &mac : portMacs)
        m.Octets(mac);
    m.W().End();
    return m.End();
}

// The kind of the value selects its BER type. Any nonzero moreFlag is written as given; Read in
// SimSettings produces 1 when a further page exists.
QByteArray FunctionReply(qint32 id, const QByteArray &source, const QByteArray &target, int operation, quint32 replyType,
                         quint32 moreFlag, const SimValue &value)
{
    Message m;
    m.Begin(0, id, source, target, static_cast<quint32>(operation));
    m.W().BerEncodeInteger(static_cast<qint64>(replyType));
    m.W().BerEncodeInteger(static_cast<qint64>(moreFlag));
    switch (value.kind) {
    case SimValue::Int:
        m.W().BerEncodeInteger(value.number);
        break;
    case SimValue::Text:
        m.Octets(value.text);
        break;
    case SimValue::Null:
        m.W().BerEncodeNull();
        break;
    }
    return m.End();
}

// Without a status the application element is sent empty, which differs from a status of 0.
QByteArray InitReply(qint32 id, const QByteArray &source, const QByteArray &target, bool withStatus, qint64 status)
{
    Message m;
    m.Begin(0, id, source, target, WPC_OP_INIT_REPLY);
    if (withStatus)
        m.W().BerEncodeInteger(status);
    return m.End();
}

QByteArray SearchRequest(qint32 id, const QByteArray &source)
{
    // Exactly what the system itself sends, so its own encoder builds it.
    StWPCSwitchPacket packet{};
    packet.kind = 0;
    packet.messageId = id;
    packet.operation = 0;
    // This copy and the one into managerMac read six octets, so source must hold at least that
    // many.
    memcpy(packet.senderMac, source.constData(), 6);
    memcpy(packet.targetMac, Group(0x12).constData(), 6);
    packet.body.searchRequest.value = 30;
    memcpy(packet.body.searchRequest.managerMac, source.constData(), 6);
    quint8 buf[kMaxPayload];
    int length = 0;
    if (CWinPcapBer::BerEncode(buf, &length, packet, kMaxPayload) != 0)
        return QByteArray();
    // Only the first length octets of buf were written, so no more than these may be returned.
    return QByteArray(reinterpret_cast<const char *>(buf), length);
}

QByteArray TrapPayload(qint32 id, const QByteArray &source, const QByteArray &target, const Trap &trap)
{
    Message m;
    m.Begin(trap.kind, id, source, target, trap.operation);
    if (trap.notify) {
        // The type goes out as a string of two octets, high one first: 0x0C01 becomes 0C 01.
        const char type[2] = {static_cast<char>(trap.notifyType >> 8), static_cast<char>(trap.notifyType & 0xFF)};
        m.Octets(QByteArray(type, 2));
        m.W().Begin(BER_OCTET_SEQUENCE);
        QList<qint64> integers = trap.notifyIntegers;
        // The manager block must not be the first element of the SEQUENCE, so a 0 goes ahead of it
        // when the trap has no integers of its own.
        if (trap.managerBlock && integers.isEmpty())
            integers.append(0);
        for (qint64 v : integers)
            m.W().BerEncodeInteger(v);
        if (trap.managerBlock) {
            // This SEQUENCE lies inside the outer one and must be closed first; each needs its own
            // End(), or m.End() returns an empty array.
            m.W().Begin(BER_OCTET_SEQUENCE);
            for (qint64 v : trap.managerIntegers)
                m.W().BerEncodeInteger(v);
            m.Octets(trap.peerMac);
            m.W().End();
        }
        m.W().End();
    } else {
        // Port and PoE traps carry their INTEGERs with no inner SEQUENCE.
        for (qint64 v : trap.integers)
            m.W().BerEncodeInteger(v);
    }
    return m.End();
}

} // namespace SimWire
