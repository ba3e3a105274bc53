#pragma once
// A switch played over the fake capture backend: every function request the engine
// sends is parsed the way a switch parses it (the simulated switch's own wire code) and
// answered from a script, so tests see each request's access, function, indexes and
// value, and choose each reply. Link vrmp_sim_wire.
//
// Usage: hand backend to the engine or the facade, then Script() the replies, call the
// operation and compare Sent() (one line per request, "get status-port-speed [3]",
// "set system-name [] text:sw-1", "reset port-use [2]", "exec restart []") or Aborts().
// A reply list is taken in order, its last entry repeated; a silent entry sends
// nothing, so that attempt times out.

#include "support/FakeWinPcap.h"
#include "protocol/peer/SimSwitchWire.h"
#include "common/SwitchFunctionTable.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <functional>
#include <memory>

struct FakeReply {
    quint32 replyType = 0;
    SimValue value;       // Null by default
    quint32 more = 0;
    bool silent = false;
    int operation = 9;

    static FakeReply Int(qint64 v, quint32 type = 0)
    {
        FakeReply r;
        r.replyType = type;
        r.value.kind = SimValue::Int;
        r.value.number = v;
        return r;
    }
    static FakeReply Text(const QByteArray &t, quint32 more = 0)
    {
        FakeReply r;
        r.value.kind = SimValue::Text;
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
Q_DECLARE_METATYPE(FakeReply)

class FakeSwitchReplies
{
public:
    using Responder = std::function<FakeReply(const SimWire::Request &)>;

    explicit FakeSwitchReplies(FakeWinPcapBackend &backend) : m_backend(backend)
    {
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
        auto next = std::make_shared<int>(0);
        return [replies, next](const SimWire::Request &) {
            if (replies.isEmpty())
                return FakeReply::Silent();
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
        for (const SimWire::Request &r : m_requests) {
            if (r.operation == 8)
                lines << Describe(r);
        }
        return lines;
    }
    QList<SimWire::Request> Requests() const
    {
        QMutexLocker lock(&m_lock);
        return m_requests;
    }
    int Aborts() const
    {
        QMutexLocker lock(&m_lock);
        int n = 0;
        for (const SimWire::Request &r : m_requests)
            n += r.operation == 6 ? 1 : 0;
        return n;
    }
    void Clear()
    {
        QMutexLocker lock(&m_lock);
        m_requests.clear();
    }

    static QString Describe(const SimWire::Request &r)
    {
        static const char *kAccess[] = {"set", "reset", "get", "exec"};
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
        if (r.value.kind == SimValue::Int)
            line += QStringLiteral(" int:%1").arg(r.value.number);
        else if (r.value.kind == SimValue::Text)
            line += QStringLiteral(" text:") + QString::fromUtf8(r.value.text);
        return line;
    }

private:
    void OnSend(const QByteArray &frame)
    {
        SimWire::Request request;
        QString why;
        if (!SimWire::ParseFrame(frame, &request, &why))
            return;
        Responder script;
        {
            QMutexLocker lock(&m_lock);
            m_requests.append(request);
            script = m_script;
        }
        if (request.operation != 8 || !script)
            return;
        const FakeReply reply = script(request);
        if (reply.silent)
            return;
        const QByteArray payload = SimWire::FunctionReply(request.id, request.target, request.sender, reply.operation,
                                                          reply.replyType, reply.more, reply.value);
        m_backend.Receive(SimWire::Frame(SimWire::Group(0x13), request.target, SimWire::kEtherType, payload));
    }

    FakeWinPcapBackend &m_backend;
    mutable QMutex m_lock;
    Responder m_script;
    QList<SimWire::Request> m_requests;
};

Q_DECLARE_METATYPE(FakeSwitchReplies::Responder)
