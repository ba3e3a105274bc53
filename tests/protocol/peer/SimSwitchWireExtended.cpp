// The extended-function and file-transfer messages as a switch reads and writes them.

#include "SimSwitchWire.h"

#include "protocol/codec/CWinPcapBer.h"

namespace SimWire {
namespace {

// Builds one message in a buffer of its own for ExtendedReply and BodyReply. Begin() comes first,
// then the values, then End(), which gives an empty array if the writer failed or an element was
// left open.
class Writer
{
public:
    Writer() : m_writer(m_buf, kMaxPayload) {}
    BerWriter &W() { return m_writer; }
    void Octets(const QByteArray &bytes)
    {
        m_writer.BerEncodeOctetString(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
    }
    void Begin(quint32 kind, qint32 id, const QByteArray &sender, const QByteArray &target, quint32 operation)
    {
        // Kind, id, sender, target and application element have to come in this order, because
        // ParseFrame reads them so.
        m_writer.Begin(BER_OCTET_SEQUENCE);
        m_writer.BerEncodeInteger(static_cast<qint64>(kind));
        m_writer.BerEncodeInteger(id);
        Octets(sender.left(6));
        Octets(target.left(6));
        m_writer.Begin(BerApplicationOctet(operation));
    }
    QByteArray End()
    {
        m_writer.End();
        m_writer.End();
        return m_writer.Ok() && m_writer.Depth() == 0
            ? QByteArray(reinterpret_cast<const char *>(m_buf), m_writer.Size()) : QByteArray();
    }
    // Writes one primitive value straight into the open element, with no SEQUENCE around it.
    void Value(const SimValue &v)
    {
        switch (v.kind) {
        case SimValue::Int:
            m_writer.BerEncodeInteger(v.number);
            break;
        case SimValue::Text:
            Octets(v.text);
            break;
        case SimValue::Null:
            m_writer.BerEncodeNull();
            break;
        }
    }
    // Calls itself for the items of a sequence, so nesting in the value becomes nesting on the
    // wire. Each level closes what it opened, which leaves the depth as it was; a sequence without
    // items is still written, as an empty SEQUENCE.
    void ExtValue(const SimExtValue &v)
    {
        switch (v.kind) {
        case SimExtValue::Int:
            m_writer.BerEncodeInteger(v.number);
            break;
        case SimExtValue::Text:
            Octets(v.text);
            break;
        case SimExtValue::Null:
            m_writer.BerEncodeNull();
            break;
        case SimExtValue::Seq:
            m_writer.Begin(BER_OCTET_SEQUENCE);
            for (const SimExtValue &item : v.items)
                ExtValue(item);
            m_writer.End();
            break;
        }
    }

private:
    // Must stay ahead of m_writer, which is constructed on it.
    quint8 m_buf[kMaxPayload] = {};
    BerWriter m_writer;
};

// The primitive values of a reader, sequences flattened.
bool Flatten(BerReader &in, QList<SimValue> *values, QList<qint64> *integers)
{
    // Values come out in the order they stand in: 1, (2, "a") gives 1, 2, "a" in values and 1, 2
    // in integers. Either list may be null when the caller does not want it. On failure, what was
    // read so far stays in the lists.
    while (!in.AtEnd()) {
        quint8 tag = 0;
        in.PeekOctet(&tag);
        SimValue v;
        if (tag == BER_OCTET_SEQUENCE) {
            BerReader nested;
            if (!in.ReadElement(BER_OCTET_SEQUENCE, &nested) || !Flatten(nested, values, integers))
                return false;
            continue;
        }
        if (tag == BER_OCTET_INTEGER) {
            v.kind = SimValue::Int;
            if (!in.BerDecodeInteger(&v.number))
                return false;
            if (integers)
                integers->append(v.number);
        } else if (tag == BER_OCTET_OCTET_STRING) {
            // Shared by all levels of the recursion, so nesting does not put another 1600 octets
            // on the stack each time. The text is copied out before the next element is read, but
            // calls must not overlap on several threads.
            static quint8 text[kMaxPayload];
            int copied = 0;
            if (!in.BerDecodeOctetString(text, kMaxPayload, &copied))
                return false;
            v.kind = SimValue::Text;
            v.text = QByteArray(reinterpret_cast<const char *>(text), copied);
        } else if (tag == BER_OCTET_NULL) {
            if (!in.BerDecodeNull())
                return false;
        } else {
            // An unknown tag fails the whole body and is not skipped.
            return false;
        }
        if (values)
            values->append(v);
    }
    return true;
}

} // namespace

SimValue IntValue(qint64 number)
{
    SimValue v;
    v.kind = SimValue::Int;
    v.number = number;
    return v;
}

SimValue TextValue(const QByteArray &text)
{
    SimValue v;
    v.kind = SimValue::Text;
    v.text = text;
    return v;
}

bool ParseTransferBody(BerReader &body, Request *req, QString *why)
{
    if (req->kind == 3 && req->operation == 0) {
        // Read only to step past the first INTEGER; it is not kept in the request.
        qint64 lead = 0;
        qint64 access = 0;
        quint8 id[4] = {};
        int full = 0;
        BerReader first, second;
        // Each decoder moves the reader on, so the order of these conditions is the layout of the
        // body. The id length is tested before the loop below uses it.
        if (!body.BerDecodeInteger(&lead) || !body.BerDecodeInteger(&req->sequenceIndex)
            || !body.BerDecodeInteger(&access) || !body.BerDecodeOctetString(id, 4, nullptr, &full) || full < 1
            || full > 4 || !body.ReadElement(BER_OCTET_SEQUENCE, &first) || !body.ReadElement(BER_OCTET_SEQUENCE, &second)
            || !Flatten(first, &req->extValues, nullptr) || !Flatten(second, nullptr, &req->extIndexes)) {
            *why = QStringLiteral("extended request: malformed body");
            return false;
        }
        req->access = static_cast<qint32>(access);
        // Builds on the 0 of a fresh request, so 12 34 gives 0x1234; a request that already held
        // an id would mix the two.
        for (int i = 0; i < full; ++i)
            req->functionId = (req->functionId << 8) | id[i];
        return true;
    }
    // Boundaries of nested sequences are lost here; only the order of the values remains.
    if (!Flatten(body, &req->bodyValues, nullptr)) {
        *why = QStringLiteral("kind %1 operation %2: malformed body").arg(req->kind).arg(req->operation);
        return false;
    }
    return true;
}

// Answers kind 3, operation 0 with operation 1 of the same kind. All values share one SEQUENCE,
// which is present even when the list is empty.
QByteArray ExtendedReply(qint32 id, const QByteArray &source, const QByteArray &target, qint64 replyType,
                         qint64 moreFlag, const QList<SimExtValue> &values)
{
    Writer m;
    m.Begin(3, id, source, target, 1);
    m.W().BerEncodeInteger(replyType);
    m.W().BerEncodeInteger(moreFlag);
    m.W().Begin(BER_OCTET_SEQUENCE);
    for (const SimExtValue &v : values)
        m.ExtValue(v);
    m.W().End();
    return m.End();
}

// The values stand directly in the application element, so an empty list gives an empty body.
QByteArray BodyReply(quint32 kind, qint32 id, const QByteArray &source, const QByteArray &target, quint32 operation,
                     const QList<SimValue> &values)
{
    Writer m;
    m.Begin(kind, id, source, target, operation);
    for (const SimValue &v : values)
        m.Value(v);
    return m.End();
}

} // namespace SimWire
