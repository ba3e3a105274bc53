/*
 * Hooks the backend's send callback, decodes each outgoing frame into a FakeRequest and stores it,
 * then asks the current responder for a FakeReply. Unless that reply is silent, it is encoded and
 * handed back through the backend's receive side as a frame from the addressed switch. Frames that
 * don't parse are dropped without a record, and requests other than function requests are recorded
 * but not answered. One mutex guards the script and the request list, so a test may read or change
 * them while the engine sends from another thread.
 */
#pragma once
// A switch played over the fake capture backend: every function request the engine
// sends is read back the way a switch reads it and answered from a script, so tests see
// each request's access, function, indexes and value, and choose each reply.
//
// Usage: hand backend to the engine or the facade, then Script() the replies, call the
// operation and compare Sent() (one line per request, "get status-port-speed [3]",
// "set system-name [] text:sw-1", "reset port-use [2]", "exec restart []") or Aborts().
// A reply list is taken in order, its last entry repeated; a silent entry sends
// nothing, so that attempt times out.

#include "support/FakeWinPcap.h"
#include "support/VrmpTestFrames.h"
#include "common/SwitchFunctionTable.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <functional>
#include <memory>

// A value of a request or a reply.
struct FakeValue {
    // Tells which member counts: number for Int, text for Text, neither for Null.
    enum Kind { Null, Int, Text };
    Kind kind = Null;
    qint64 number = 0;
    QByteArray text;
};

// One request as the switch read it.
struct FakeRequest {
    // Read fills the fields down to operation for each frame it accepts; the later ones keep their
    // defaults unless the frame is a function request.
    quint32 kind = 0;
    qint32 id = 0;
    QByteArray sender;
    QByteArray target;
    quint32 operation = 0;
    // Function requests (kind 0, operation 8).
    qint32 sequenceIndex = 0;
    qint32 access = 0;
    quint32 functionId = 0;
    FakeValue value;
    QList<qint64> indexes;
};

struct FakeReply {
    quint32 replyType = 0;
    FakeValue value;      // Null by default
    quint32 more = 0;
    bool silent = false;
    // The application tag number the reply is sent under; a test can change it to answer with a
    // different operation.
    int operation = 9;

    static FakeReply Int(qint64 v, quint32 type = 0)
    {
        FakeReply r;
        r.replyType = type;
        r.value.kind = FakeValue::Int;
        r.value.number = v;
        return r;
    }
    static FakeReply Text(const QByteArray &t, quint32 more = 0)
    {
        FakeReply r;
        r.value.kind = FakeValue::Text;
        r.value.text = t;
        r.more = more;
        return r;
    }
    static FakeReply Type(quint32 type)
    {
        FakeReply r;
        r.replyType = type;
        return r;
    }
    static FakeReply Silent()
    {
        FakeReply r;
        r.silent = true;
        return r;
    }
};
// Lets a reply travel in a QVariant, which the data columns of a Qt test need.
Q_DECLARE_METATYPE(FakeReply)

class FakeSwitchReplies
{
public:
    using Responder = std::function<FakeReply(const FakeRequest &)>;

    explicit FakeSwitchReplies(FakeWinPcapBackend &backend) : m_backend(backend)
    {
        // The callback captures this object, so it must live as long as the backend can still
        // send. It also replaces a callback set earlier.
        backend.onSend = [this](const QByteArray &frame) { OnSend(frame); };
    }

    void Script(const Responder &script)
    {
        QMutexLocker lock(&m_lock);
        m_script = script;
    }
    // Replies in order of the requests, the last one repeated.
    void Script(const QList<FakeReply> &replies) { Script(InOrder(replies)); }
    static Responder InOrder(const QList<FakeReply> &replies)
    {
        // The position is shared through a pointer because OnSend copies the responder for each
        // request. A counter held by value would advance in the copy only, and each request would
        // get the first reply.
        auto next = std::make_shared<int>(0);
        return [replies, next](const FakeRequest &) {
            if (replies.isEmpty())
                return FakeReply::Silent();
            // With two replies, three requests take indexes 0, 1 and 1.
            const FakeReply r = replies.at(qMin(*next, replies.size() - 1));
            ++*next;
            return r;
        };
    }

    // The function requests so far, one line each.
    QStringList Sent() const
    {
        QMutexLocker lock(&m_lock);
        QStringList lines;
        for (const FakeRequest &r : m_requests) {
            if (r.operation == 8)
                lines << Describe(r);
        }
        return lines;
    }
    QList<FakeRequest> Requests() const
    {
        QMutexLocker lock(&m_lock);
        return m_requests;
    }
    int Aborts() const
    {
        QMutexLocker lock(&m_lock);
        int n = 0;
        for (const FakeRequest &r : m_requests)
            n += r.operation == 6 ? 1 : 0;
        return n;
    }
    void Clear()
    {
        // Forgets the requests only: the script stays, and a reply list goes on from where it was.
        QMutexLocker lock(&m_lock);
        m_requests.clear();
    }

    static QString Describe(const FakeRequest &r)
    {
        static const char *kAccess[] = {"set", "reset", "get", "exec"};
        // A function ID missing from the table is printed in hex instead of by key. For a known
        // one, access 0, indexes 3 and 10, sequence index 1 and the integer 7 give "set", the key,
        // then "[3,10] page:1 int:7". A null value adds nothing.
        const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(static_cast<unsigned>(r.functionId));
        QString line = QStringLiteral("%1 %2 [")
                           .arg(QLatin1String(r.access >= 0 && r.access <= 3 ? kAccess[r.access] : "?"),
                                row ? QString::fromStdString(row->key) : QString::number(r.functionId, 16));
        QStringList indexes;
        for (qint64 i : r.indexes)
            indexes << QString::number(i);
        line += indexes.join(QLatin1Char(',')) + QLatin1Char(']');
        if (r.sequenceIndex != 0)
            line += QStringLiteral(" page:%1").arg(r.sequenceIndex);
        if (r.value.kind == FakeValue::Int)
            line += QStringLiteral(" int:%1").arg(r.value.number);
        else if (r.value.kind == FakeValue::Text)
            line += QStringLiteral(" text:") + QString::fromUtf8(r.value.text);
        return line;
    }

private:
    // Reads a request frame the engine sent; false for anything else.
    static bool Read(const QByteArray &frame, FakeRequest *r)
    {
        if (frame.size() < WPC_HEADER_LEN)
            return false;
        BerReader in(reinterpret_cast<const quint8 *>(frame.constData()) + WPC_HEADER_LEN,
                     frame.size() - WPC_HEADER_LEN);
        BerReader envelope;
        BerReader body;
        quint8 app = 0;
        quint8 sender[6] = {};
        quint8 target[6] = {};
        if (!in.ReadElement(BER_OCTET_SEQUENCE, &envelope) || !envelope.BerDecodeInteger(&r->kind)
            || !envelope.BerDecodeInteger(&r->id) || !envelope.BerDecodeOctetString(sender, 6)
            || !envelope.BerDecodeOctetString(target, 6) || !envelope.ReadAnyElement(&app, &body))
            return false;
        r->sender = QByteArray(reinterpret_cast<const char *>(sender), 6);
        r->target = QByteArray(reinterpret_cast<const char *>(target), 6);
        // Keeps the tag number and drops the BER class and constructed bits: 0x68 becomes 8.
        r->operation = app & 0x1F;
        // Other operations, such as the aborts, are accepted here with only their envelope read,
        // so they still reach the request list.
        if (r->kind != 0 || r->operation != WPC_OP_FUNCTION_REQUEST)
            return true;
        quint8 id[4] = {};
        int idLength = 0;
        quint8 tag = 0;
        if (!body.BerDecodeInteger(&r->sequenceIndex) || !body.BerDecodeInteger(&r->access)
            || !body.BerDecodeOctetString(id, 4, nullptr, &idLength) || idLength < 1 || idLength > 4
            || !body.PeekOctet(&tag))
            return false;
        // The first byte is the most significant: 01 02 gives 0x0102. The length check above keeps
        // the ID within 32 bits.
        for (int i = 0; i < idLength; ++i)
            r->functionId = (r->functionId << 8) | id[i];
        // The tag was only peeked at, so the matching decoder still reads the whole element. Each
        // branch has to consume the value, because the index sequence follows it.
        if (tag == BER_OCTET_INTEGER) {
            r->value.kind = FakeValue::Int;
            if (!body.BerDecodeInteger(&r->value.number))
                return false;
        } else if (tag == BER_OCTET_OCTET_STRING) {
            quint8 text[WPC_PAYLOAD_MAX];
            int copied = 0;
            if (!body.BerDecodeOctetString(text, sizeof text, &copied))
                return false;
            r->value.kind = FakeValue::Text;
            r->value.text = QByteArray(reinterpret_cast<const char *>(text), copied);
        } else if (!body.BerDecodeNull()) {
            return false;
        }
        BerReader indexes;
        if (!body.ReadElement(BER_OCTET_SEQUENCE, &indexes))
            return false;
        // An empty sequence is valid and leaves no indexes, which Describe prints as "[]".
        while (!indexes.AtEnd()) {
            qint64 v = 0;
            if (!indexes.PeekOctet(&tag) || tag != BER_OCTET_INTEGER || !indexes.BerDecodeInteger(&v))
                return false; // no request of these tests carries a MAC index
            r->indexes.append(v);
        }
        return true;
    }

    static QByteArray Encode(const FakeValue &value)
    {
        switch (value.kind) {
        case FakeValue::Int:
            return VrmpTest::Int(value.number);
        case FakeValue::Text:
            return VrmpTest::Oct(value.text);
        default:
            // BER null: tag 05 with length 00.
            return QByteArray::fromHex("0500");
        }
    }

    void OnSend(const QByteArray &frame)
    {
        FakeRequest request;
        if (!Read(frame, &request))
            return;
        // The script is copied under the lock but called after its release. The mutex isn't
        // recursive, so a script that calls Sent() or Script() would otherwise deadlock, as would
        // a reply that makes the engine send again on this thread.
        Responder script;
        {
            QMutexLocker lock(&m_lock);
            // Stored before the script runs, so a script that looks at Requests() finds the
            // current request last.
            m_requests.append(request);
            script = m_script;
        }
        if (request.operation != WPC_OP_FUNCTION_REQUEST || !script)
            return;
        const FakeReply reply = script(request);
        if (reply.silent)
            return;
        const QByteArray body = VrmpTest::Int(reply.replyType) + VrmpTest::Int(reply.more) + Encode(reply.value);
        // The reply repeats the request's ID and swaps its two addresses, so the switch that was
        // asked appears as the sender.
        m_backend.Receive(VrmpTest::Frame(QByteArray(reinterpret_cast<const char *>(WPC_GROUP_MAC_13), 6),
                                          request.target, WPC_ETHERTYPE_VRMP,
                                          VrmpTest::Payload(0, request.id, request.target, request.sender,
                                                            VrmpTest::App(reply.operation, body))));
    }

    FakeWinPcapBackend &m_backend;
    // Guards m_script and m_requests; mutable so that the const readers can lock it.
    mutable QMutex m_lock;
    Responder m_script;
    QList<FakeRequest> m_requests;
};

Q_DECLARE_METATYPE(FakeSwitchReplies::Responder)
