/*
 * Drives simulated switches from two notifiers, one on the raw socket and one on the control
 * descriptor. A received frame is parsed, reported, matched to a switch by target MAC and offered
 * to the transfer handlers before the search, function and init answers are tried. Replies leave
 * at once, from a timer, or through the paced sender, and each success or failure becomes an event
 * line. Commands change the same switch list and rules the answers read, so a change counts from
 * the next request on. Start must succeed before anything can be sent, and the search spread, seed
 * and function delay belong before the first requests.
 */
#include "SimSwitchServer.h"
#include "SimSwitchSettings.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <random>
#include <cstdio>
#include <unistd.h>

namespace {

// JSON numbers are doubles, so integers up to 2^53 in magnitude come out exactly and larger ones
// may lose their low digits.
QJsonArray IntArray(const QList<qint64> &list)
{
    QJsonArray a;
    for (qint64 v : list)
        a.append(static_cast<double>(v));
    return a;
}

// A missing value or one that is not an array gives an empty list. An element that ParseNumber
// refuses is left out and not replaced by 0, so the ones behind it move up one place.
QList<qint64> IntList(const QJsonValue &v)
{
    QList<qint64> list;
    for (const QJsonValue &e : v.toArray()) {
        qint64 n = 0;
        if (SimConfig::ParseNumber(e, &n))
            list.append(n);
    }
    return list;
}

// The result of ParseNumber is not looked at: n already holds the fallback, which stands as long
// as a failed parse leaves n alone.
qint64 Int(const QJsonObject &o, const char *key, qint64 fallback = 0)
{
    qint64 n = fallback;
    SimConfig::ParseNumber(o.value(QLatin1String(key)), &n);
    return n;
}

} // namespace

// The two groups are defaults that hold until SetReplyGroup or SetTrapGroup replaces them. No
// socket is open yet; Start does that.
SimSwitchServer::SimSwitchServer(QObject *parent)
    : QObject(parent), m_replyGroup(SimWire::Group(0x13)), m_trapGroup(SimWire::Group(0x15))
{
}

SimSwitchServer::~SimSwitchServer()
{
    // Its thread sends on the socket: end it first.
    m_paced.reset();
}

// The order matters: the paced sender gets a pointer to the socket and the notifier needs its
// descriptor, so both come after a successful Open. On failure neither is created, and the code
// that sends checks m_paced for null.
bool SimSwitchServer::Start(const QString &interfaceName, QString *error)
{
    if (!m_socket.Open(interfaceName, error))
        return false;
    // The paced sender reports through this one callback: an empty event means that the send
    // failed and why holds the reason, otherwise the event is the finished "sent" report.
    m_paced = std::make_unique<SimPacedSender>(&m_socket, this, [this](const QJsonObject &event, const QString &why) {
        if (event.isEmpty())
            Emit({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), why}});
        else
            Emit(event);
    });
    m_readNotifier = new QSocketNotifier(m_socket.Fd(), QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SimSwitchServer::OnReadable);
    return true;
}

void SimSwitchServer::AddSwitch(const SimSwitch &sw)
{
    // Replacing keeps the switch's place in the list but takes over the whole description, so
    // stored values, rules and the counts left in them are those of the new one.
    for (SimSwitch &existing : m_switches) {
        if (existing.mac == sw.mac) {
            existing = sw;
            return;
        }
    }
    m_switches.append(sw);
}

void SimSwitchServer::OpenControl(int fd, bool endOnEof)
{
    m_controlFd = fd;
    m_endOnEof = endOnEof;
    m_controlNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_controlNotifier, &QSocketNotifier::activated, this, &SimSwitchServer::OnControlReadable);
}

// Compact JSON has no line breaks of its own, so one event is one line. The flush is needed
// because stdout to a pipe is block buffered and a waiting test would not see the event until the
// buffer filled.
void SimSwitchServer::Emit(QJsonObject event)
{
    const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    fflush(stdout);
}

// The pointer leads into m_switches and is good only until the list changes; use it within the
// current request or command and do not keep it.
SimSwitch *SimSwitchServer::FindSwitch(const QByteArray &mac)
{
    for (SimSwitch &sw : m_switches) {
        if (sw.mac == mac)
            return &sw;
    }
    return nullptr;
}

// Reads at most 4096 bytes per activation; the notifier fires again while more is waiting. Lines
// may arrive in pieces or several at a time, so the bytes collect in m_controlBuffer and only
// finished lines are run.
void SimSwitchServer::OnControlReadable()
{
    char buf[4096];
    const ssize_t n = ::read(m_controlFd, buf, sizeof buf);
    // EAGAIN and EINTR only mean to try later. At end of input or on a real error the notifier is
    // switched off, because a descriptor at its end stays readable and would fire without pause. A
    // last line without a newline is not run.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        m_controlNotifier->setEnabled(false);
        if (m_endOnEof)
            QCoreApplication::exit(0);
        return;
    }
    if (n < 0)
        return;
    m_controlBuffer.append(buf, static_cast<int>(n));
    int eol;
    // Each finished line is removed before it is run. With "A\nB\nC" in the buffer, A and B are
    // handled and C waits for its newline.
    while ((eol = m_controlBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_controlBuffer.left(eol).trimmed();
        m_controlBuffer.remove(0, eol + 1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
        if (!doc.isObject()) {
            Emit({{QStringLiteral("event"), QStringLiteral("error")},
                  {QStringLiteral("message"), QStringLiteral("not a JSON object: %1").arg(parseError.errorString())}});
            continue;
        }
        HandleCommand(doc.object());
    }
    // A line that never ends must not grow without bound.
    if (m_controlBuffer.size() > 1 << 20)
        m_controlBuffer.clear();
}

// Takes frames until the socket has none left, so one activation can serve many requests.
void SimSwitchServer::OnReadable()
{
    for (;;) {
        const QByteArray frame = m_socket.Read();
        if (frame.isEmpty())
            return;
        SimWire::Request request;
        QString why;
        // A frame that fails to parse is reported as a drop only when the parser gives a reason;
        // without one it is passed over silently.
        if (SimWire::ParseFrame(frame, &request, &why)) {
            HandleRequest(request);
        } else if (!why.isEmpty()) {
            Emit({{QStringLiteral("event"), QStringLiteral("drop")}, {QStringLiteral("reason"), why},
                  {QStringLiteral("bytes"), frame.size()}});
        }
    }
}

// The request is reported before any answer is made, so its event line stands ahead of the "sent"
// lines of immediate replies.
void SimSwitchServer::HandleRequest(const SimWire::Request &request)
{
    QJsonObject ev{{QStringLiteral("event"), QStringLiteral("request")},
                   {QStringLiteral("kind"), static_cast<double>(request.kind)},
                   {QStringLiteral("operation"), static_cast<double>(request.operation)},
                   {QStringLiteral("id"), request.id},
                   {QStringLiteral("from"), SimConfig::MacText(request.sender)},
                   {QStringLiteral("target"), SimConfig::MacText(request.target)},
                   {QStringLiteral("destination"), SimConfig::MacText(request.destination)}};
    // Null for a target that is not served here. That is no error: a search is answered by the
    // whole list, and the other answers check the pointer first.
    SimSwitch *sw = FindSwitch(request.target);
    if (request.kind == 0 && request.operation == 8) {
        ev.insert(QStringLiteral("sequenceIndex"), request.sequenceIndex);
        ev.insert(QStringLiteral("access"), request.access);
        ev.insert(QStringLiteral("function"), static_cast<double>(request.functionId));
        ev.insert(QStringLiteral("value"), request.value.ToJson());
        ev.insert(QStringLiteral("index"), IntArray(request.indexes));
        if (!request.indexMac.isEmpty())
            ev.insert(QStringLiteral("indexMac"), SimConfig::MacText(request.indexMac));
    } else if (request.kind == 0 && request.operation == 0) {
        ev.insert(QStringLiteral("value"), static_cast<double>(request.searchValue));
    }
    // A request to group 0x12 counts as known even when its target matches no switch, since a
    // search is not meant for one switch.
    ev.insert(QStringLiteral("known"), sw != nullptr || request.destination == SimWire::Group(0x12));
    // The blocks of a bulk transfer are reported with their window's acknowledgement.
    if (request.kind != 8 || request.operation != 2)
        Emit(ev);

    // Transfers get the first look because firmware steps share kind 0 with the plain requests
    // below; only what they leave goes on to the switch on the operation.
    if (sw && HandleTransferRequest(request, *sw))
        return;
    if (request.kind != 0)
        return;
    switch (request.operation) {
    case 0:
        AnswerSearch(request);
        break;
    case 8:
        if (sw && sw->answerFunctions)
            AnswerFunction(request, *sw);
        break;
    case 12:
        if (sw && sw->answerInit)
            AnswerInit(request, *sw);
        break;
    default:
        // Abort and release need no answer; they are reported above.
        break;
    }
}

void SimSwitchServer::AnswerSearch(const SimWire::Request &request)
{
    // Every switch answers on its own, spread over a range of a tenth of a millisecond
    // a switch as independent switches do (SetSearchSpread); with no spread they all
    // answer at once: the replies are built first and go out back to back, and only
    // then are they reported.
    int answering = 0;
    // Counts just the switches that will share the spread. Those with a delay of their own, and
    // those with no answers left, must not widen it.
    for (const SimSwitch &sw : qAsConst(m_switches))
        answering += sw.answerSearch && sw.searchAnswers != 0 && sw.searchDelayMs <= 0 ? 1 : 0;
    // A spread of 0 or more is used as given; a negative one is worked out. With 50 switches
    // answering it is 100 * 50 = 5000 microseconds.
    const qint64 spreadUs = m_searchSpreadUs >= 0 ? m_searchSpreadUs : kSpreadUsPerSwitch * answering;
    QList<SimPacedSender::StItem> paced;
    QList<QByteArray> burst;
    QList<QJsonObject> burstEvents;
    for (SimSwitch &sw : m_switches) {
        if (!sw.answerSearch || sw.searchAnswers == 0)
            continue;
        // A positive count is used up by one for each search, 0 means no more answers, and a
        // negative count never runs out. With 2, the switch answers two searches and is then
        // silent.
        if (sw.searchAnswers > 0)
            --sw.searchAnswers;
        QList<QByteArray> ports = sw.portMacs;
        // The listed ports show the MAC of whoever is searching, as if the manager were plugged in
        // there. Ports count from 1, so port 3 replaces ports[2]; numbers outside the list are
        // skipped. The change is made in a copy, so the next searcher does not find this one's
        // MAC.
        for (int port : sw.managerPorts) {
            if (port >= 1 && port <= ports.size())
                ports[port - 1] = request.sender;
        }
        const QByteArray payload = SimWire::SearchReply(request.id, sw, request.sender, ports);
        QJsonObject sent{{QStringLiteral("event"), QStringLiteral("sent")},
                         {QStringLiteral("what"), QStringLiteral("searchReply")},
                         {QStringLiteral("switch"), SimConfig::MacText(sw.mac)},
                         {QStringLiteral("id"), request.id}};
        if (payload.isEmpty()) {
            Emit({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("switch"), SimConfig::MacText(sw.mac)},
                  {QStringLiteral("message"), QStringLiteral("search reply does not fit in 1600 bytes")}});
            continue;
        }
        // A switch with its own delay goes out by timer and takes part in neither the spread nor
        // the burst.
        if (sw.searchDelayMs > 0) {
            SendPayload(m_replyGroup, sw.mac, payload, sent, sw.searchDelayMs);
            continue;
        }
        const QByteArray frame = SimWire::Frame(m_replyGroup, sw.mac, SimWire::kEtherType, payload);
        if (spreadUs > 0 && m_paced) {
            // A new generator for each search gives the switch the same delay each time while seed
            // and spread stay the same, and makes it independent of the order of the list. Both
            // ends of the range can be drawn.
            std::mt19937 draw(m_seed ^ qHash(sw.mac));
            paced.append({std::uniform_int_distribution<qint64>(0, spreadUs)(draw), frame, sent});
            continue;
        }
        burst.append(frame);
        burstEvents.append(sent);
    }
    if (!paced.isEmpty())
        m_paced->Queue(paced);
    // One error stands for the whole burst: when SendAll fails, none of its replies is reported as
    // sent.
    QString error;
    if (!m_socket.SendAll(burst, &error)) {
        Emit({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), error}});
        return;
    }
    for (const QJsonObject &event : qAsConst(burstEvents))
        Emit(event);
}

// Works in two steps: find a rule, then do what an ordinary switch would do and let the rule
// overwrite parts of the reply. The request has its effect on the switch even when a rule changes
// what is answered.
void SimSwitchServer::AnswerFunction(const SimWire::Request &request, SimSwitch &sw)
{
    const SimFunctionRule *rule = nullptr;
    // The first rule that fits wins, so their order in the list matters. A negative access or page
    // fits any, and a rule whose times has reached 0 is passed over, which lets a later rule or
    // the ordinary answer take its place.
    for (SimFunctionRule &r : sw.rules) {
        if (r.functionId != request.functionId || r.times == 0)
            continue;
        if (r.access >= 0 && r.access != request.access)
            continue;
        if (r.matchIndex1 && (request.indexes.isEmpty() || request.indexes.first() != r.index1))
            continue;
        if (r.page >= 0 && r.page != request.sequenceIndex)
            continue;
        // The use is counted as soon as the rule is chosen, so a silent answer uses it up too.
        // Negative times are left alone and the rule lasts.
        if (r.times > 0)
            --r.times;
        rule = &r;
        break;
    }
    // Leaves before the access is carried out: a set that meets a silent rule is not stored.
    if (rule && rule->silent) {
        Emit({{QStringLiteral("event"), QStringLiteral("silent")}, {QStringLiteral("switch"), SimConfig::MacText(sw.mac)},
              {QStringLiteral("id"), request.id}});
        return;
    }

    // The ordinary switch: set stores, reset forgets, get reads back, execute succeeds.
    const QString key = SimSwitch::ValueKey(request.functionId, request.indexes, request.indexMac);
    quint32 replyType = 0;
    SimValue value;
    quint32 tableMore = 0;
    // Runs with or without a rule. A set that a rule answers with a refusal has still changed the
    // switch, and a later get can read it back.
    switch (request.access) {
    case 0:
        if (!SimSettings::Write(request, sw))
            sw.values.insert(key, request.value);
        break;
    case 1:
        sw.values.remove(key);
        break;
    case 2:
        // A value stored by an earlier set or given in the description goes before what
        // SimSettings would read from the tables. The reply type 6 is left only when neither has
        // one.
        if (sw.values.contains(key))
            value = sw.values.value(key);
        else if (!SimSettings::Read(request, sw, &value, &tableMore))
            replyType = 6; // not offered
        break;
    default:
        SimSettings::Execute(request, sw);
        break;
    }
    quint32 moreFlag = tableMore;
    int operation = 9;
    int delayMs = 0;
    int copies = 1;
    if (rule) {
        // Reply type and more flag are always the rule's, also over a 6 set above. The value is
        // replaced only if the rule has one; otherwise what was read stays in the reply.
        replyType = rule->replyType;
        if (rule->hasValue)
            value = rule->value;
        moreFlag = rule->moreFlag;
        if (!rule->pages.isEmpty()) {
            // Pages go before the rule's single value and more flag. With three pages, index 0
            // gives the first page and more 1, and index 2 gives the last and more 0, as 2 + 1 is
            // not below 3. An index past the end repeats the last page, again with more 0.
            const int page = qBound(0, request.sequenceIndex, rule->pages.size() - 1);
            value = rule->pages.at(page);
            moreFlag = request.sequenceIndex + 1 < rule->pages.size() ? 1 : 0;
        }
        operation = rule->operation;
        delayMs = rule->delayMs;
        copies = rule->copies;
    }
    const QByteArray payload =
        SimWire::FunctionReply(request.id, sw.mac, request.sender, operation, replyType, moreFlag, value);
    QJsonObject sent{{QStringLiteral("what"), QStringLiteral("functionReply")},
                     {QStringLiteral("switch"), SimConfig::MacText(sw.mac)},
                     {QStringLiteral("id"), request.id},
                     {QStringLiteral("replyType"), static_cast<double>(replyType)},
                     {QStringLiteral("more"), static_cast<double>(moreFlag)},
                     {QStringLiteral("value"), value.ToJson()}};
    if (payload.isEmpty()) {
        Emit({{QStringLiteral("event"), QStringLiteral("error")},
              {QStringLiteral("message"), QStringLiteral("function reply does not fit")}});
        return;
    }
    // A rule's delay in milliseconds shuts out the microsecond delay. FunctionDelayUs is then not
    // called at all, so such a reply takes no draw from the switch's generator.
    SendPayload(m_replyGroup, sw.mac, payload, sent, delayMs, copies, delayMs > 0 ? 0 : FunctionDelayUs(sw.mac));
}

qint64 SimSwitchServer::FunctionDelayUs(const QByteArray &mac)
{
    if (m_functionDelayUs <= 0)
        return 0;
    // The generator is kept between replies so that its sequence goes on; a new one each time
    // would repeat its first draw. As each switch has its own, traffic to one does not alter the
    // delays of another.
    if (m_functionDelayEachReply) {
        auto draws = m_functionDelayDraws.find(mac);
        if (draws == m_functionDelayDraws.end())
            draws = m_functionDelayDraws.insert(mac, std::mt19937(m_seed ^ qHash(mac) ^ 0x2545f491u));
        return std::uniform_int_distribution<qint64>(0, m_functionDelayUs)(*draws);
    }
    // The one delay is drawn at the first reply and then kept, so seed and limit have to be set
    // before that.
    auto it = m_functionDelays.constFind(mac);
    if (it == m_functionDelays.constEnd()) {
        // Drawn apart from the search delay: a switch quick to answer a search need not
        // be quick to answer its functions.
        std::mt19937 draw(m_seed ^ qHash(mac) ^ 0x5f3759dfu);
        it = m_functionDelays.insert(mac, std::uniform_int_distribution<qint64>(0, m_functionDelayUs)(draw));
    }
    return *it;
}

void SimSwitchServer::AnswerInit(const SimWire::Request &request, const SimSwitch &sw)
{
    const QByteArray payload = SimWire::InitReply(request.id, sw.mac, request.sender, sw.initHasStatus, sw.initStatus);
    SendPayload(m_replyGroup, sw.mac, payload,
                {{QStringLiteral("what"), QStringLiteral("initReply")}, {QStringLiteral("switch"), SimConfig::MacText(sw.mac)},
                 {QStringLiteral("id"), request.id}});
}

void SimSwitchServer::SendPayload(const QByteArray &destination, const QByteArray &source, const QByteArray &payload,
                                  QJsonObject sentEvent, int delayMs, int copies, qint64 delayUs)
{
    const QByteArray frame = SimWire::Frame(destination, source, SimWire::kEtherType, payload);
    sentEvent.insert(QStringLiteral("event"), QStringLiteral("sent"));
    // Each copy is sent and reported on its own, so three copies give three "sent" events, and 0
    // copies give neither frame nor event.
    for (int i = 0; i < copies; ++i) {
        // Milliseconds go before microseconds. Without a paced sender a microsecond delay falls
        // through to an immediate send. The timer is bound to this object, so it does not fire
        // after the server is gone, and it holds its own copies of frame and event.
        if (delayMs <= 0 && delayUs > 0 && m_paced)
            m_paced->Queue({{delayUs, frame, sentEvent}});
        else if (delayMs > 0)
            QTimer::singleShot(delayMs, this, [this, frame, sentEvent] { SendFrame(frame, sentEvent); });
        else
            SendFrame(frame, sentEvent);
    }
}

// Reports "sent" only after the socket has taken the frame, so a failed send leaves an error event
// and no "sent" event.
void SimSwitchServer::SendFrame(const QByteArray &frame, const QJsonObject &sentEvent)
{
    QString error;
    if (!m_socket.Send(frame, &error)) {
        Emit({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), error}});
        return;
    }
    Emit(sentEvent);
}

// The MAC only has to be valid; it need not belong to a switch in the list, so traps from unknown
// switches can be sent too.
bool SimSwitchServer::CommandTrap(const QJsonObject &c, QString *error)
{
    bool ok = false;
    const QByteArray mac = SimConfig::ParseMac(c.value(QStringLiteral("mac")).toString(), &ok);
    if (!ok) {
        *error = QStringLiteral("trap without a valid \"mac\"");
        return false;
    }
    SimWire::Trap trap;
    const QString name = c.value(QStringLiteral("trap")).toString();
    // The order of fields is the order of the integers in the trap, and nullptr marks an unused
    // place. A new trap with more than three fields needs a larger array.
    struct Plain { const char *name; quint32 kind; quint32 op; const char *fields[3]; };
    static const Plain kPlain[] = {
        {"linkUp", 0, 20, {"port", "speed", nullptr}},
        {"linkDown", 0, 21, {"port", nullptr, nullptr}},
        {"fan", 0, 22, {nullptr, nullptr, nullptr}},
        {"loop", 0, 23, {"port", nullptr, nullptr}},
        {"backup", 1, 24, {"port", "state", nullptr}},
        {"poe", 1, 25, {"port", "state", nullptr}},
        {"poeCont", 1, 26, {"state", nullptr, nullptr}},
    };
    bool found = false;
    for (const Plain &p : kPlain) {
        if (name != QLatin1String(p.name))
            continue;
        found = true;
        trap.kind = p.kind;
        trap.operation = p.op;
        // A field left out of the command is sent as 0 and not skipped, so the later ones keep
        // their places: linkUp with port 3 and no speed gives 3, 0.
        for (const char *field : p.fields) {
            if (field)
                trap.integers.append(Int(c, field));
        }
    }
    if (name == QLatin1String("notify")) {
        found = true;
        trap.kind = 4;
        trap.operation = 0;
        trap.notify = true;
        trap.notifyType = static_cast<quint16>(Int(c, "type"));
        trap.notifyIntegers = IntList(c.value(QStringLiteral("integers")));
        // The presence of "peerMac" alone decides whether the manager block is added; flag, state
        // and port are read only then.
        if (c.contains(QStringLiteral("peerMac"))) {
            trap.managerBlock = true;
            trap.managerIntegers = {Int(c, "flag"), Int(c, "state"), Int(c, "port")};
            trap.peerMac = SimConfig::ParseMac(c.value(QStringLiteral("peerMac")).toString(), &ok);
            if (!ok) {
                *error = QStringLiteral("bad \"peerMac\"");
                return false;
            }
        }
    } else if (name.isEmpty()) {
        // Any kind and operation with the given INTEGERs, for traps the system does not know.
        found = true;
        trap.kind = static_cast<quint32>(Int(c, "kind"));
        trap.operation = static_cast<quint32>(Int(c, "operation"));
        trap.integers = IntList(c.value(QStringLiteral("integers")));
    }
    if (!found) {
        *error = QStringLiteral("unknown trap \"%1\"").arg(name);
        return false;
    }
    // Starts again at 0 after the largest qint32, because adding 1 there would overflow a signed
    // integer. The id is used up even if the trap then does not fit.
    const qint32 id = m_ownId;
    m_ownId = m_ownId == 0x7FFFFFFF ? 0 : m_ownId + 1;
    const QByteArray payload = SimWire::TrapPayload(id, mac, m_trapGroup, trap);
    if (payload.isEmpty()) {
        *error = QStringLiteral("trap does not fit");
        return false;
    }
    // Limits keep a mistyped command harmless to the run: at most 600000 ms (ten minutes) of delay
    // and 100 copies, with negative numbers raised to 0. True means the trap was handed on; a
    // failed send shows up as an error event of its own.
    SendPayload(m_trapGroup, mac, payload,
                {{QStringLiteral("what"), QStringLiteral("trap")}, {QStringLiteral("switch"), SimConfig::MacText(mac)},
                 {QStringLiteral("id"), id}, {QStringLiteral("trap"), name}},
                static_cast<int>(qBound<qint64>(0, Int(c, "delayMs"), 600000)),
                static_cast<int>(qBound<qint64>(0, Int(c, "copies", 1), 100)));
    return true;
}

bool SimSwitchServer::CommandRaw(const QJsonObject &c, QString *error)
{
    // A frame exactly as given, for what no well-behaved switch sends.
    bool ok = false;
    const QByteArray dst = SimConfig::ParseMac(c.value(QStringLiteral("destination")).toString(), &ok);
    if (!ok) {
        *error = QStringLiteral("raw frame without a valid \"destination\"");
        return false;
    }
    const QByteArray src = SimConfig::ParseMac(c.value(QStringLiteral("source")).toString(), &ok);
    if (!ok) {
        *error = QStringLiteral("raw frame without a valid \"source\"");
        return false;
    }
    // The type is written high byte first, as Ethernet has it: 0x1234 becomes 0x12, 0x34. Bits
    // above the lowest 16 are dropped.
    const qint64 etherType = Int(c, "etherType", SimWire::kEtherType);
    QByteArray frame = dst + src;
    frame.append(static_cast<char>((etherType >> 8) & 0xFF));
    frame.append(static_cast<char>(etherType & 0xFF));
    // fromHex skips characters that are not hex digits, so the bytes may be written with spaces
    // between them.
    frame.append(QByteArray::fromHex(c.value(QStringLiteral("hex")).toString().toLatin1()));
    // The limit covers the whole frame, the addresses and type included.
    if (frame.size() > 9000) {
        *error = QStringLiteral("raw frame too long");
        return false;
    }
    SendFrame(frame, {{QStringLiteral("event"), QStringLiteral("sent")}, {QStringLiteral("what"), QStringLiteral("raw")},
                      {QStringLiteral("bytes"), frame.size()}});
    return true;
}

// Every command ends in one "ack" or "error" event, written after the events the command itself
// caused at once. An ack says the command was carried out, not that delayed frames have left.
void SimSwitchServer::HandleCommand(const QJsonObject &c)
{
    const QString cmd = c.value(QStringLiteral("cmd")).toString();
    QString error;
    bool ok = true;
    QJsonObject extra;
    if (cmd == QLatin1String("trap")) {
        ok = CommandTrap(c, &error);
    } else if (cmd == QLatin1String("add")) {
        SimSwitch sw;
        ok = SimConfig::ParseSwitch(c.value(QStringLiteral("switch")).toObject(), &sw, &error);
        if (ok)
            AddSwitch(sw);
    } else if (cmd == QLatin1String("update") || cmd == QLatin1String("rule") || cmd == QLatin1String("clearRules")
               || cmd == QLatin1String("values") || cmd == QLatin1String("remove")) {
        bool macOk = false;
        const QByteArray mac = SimConfig::ParseMac(c.value(QStringLiteral("mac")).toString(), &macOk);
        SimSwitch *sw = macOk ? FindSwitch(mac) : nullptr;
        if (!sw) {
            ok = false;
            error = QStringLiteral("no switch with MAC \"%1\"").arg(c.value(QStringLiteral("mac")).toString());
        } else if (cmd == QLatin1String("update")) {
            // The fields are parsed into a copy that replaces the switch only on success, so a bad
            // update leaves no half-changed switch.
            SimSwitch changed = *sw;
            QJsonObject fields = c.value(QStringLiteral("switch")).toObject();
            // The MAC picks the switch and may not be changed by an update; otherwise two entries
            // could end up with the same one.
            fields.remove(QStringLiteral("mac"));
            ok = SimConfig::ParseSwitch(fields, &changed, &error, true);
            if (ok)
                *sw = changed;
        } else if (cmd == QLatin1String("rule")) {
            SimFunctionRule rule;
            ok = SimConfig::ParseRule(c.value(QStringLiteral("rule")).toObject(), &rule, &error);
            // New rules go to the end, so an older rule that fits the same request still wins
            // until it is used up or cleared.
            if (ok)
                sw->rules.append(rule);
        } else if (cmd == QLatin1String("clearRules")) {
            sw->rules.clear();
        } else if (cmd == QLatin1String("values")) {
            QJsonObject values;
            for (auto it = sw->values.constBegin(); it != sw->values.constEnd(); ++it)
                values.insert(it.key(), it.value().ToJson());
            extra.insert(QStringLiteral("values"), values);
        } else {
            // The pointer sw is no longer good after removeAt, and nothing below uses it.
            for (int i = 0; i < m_switches.size(); ++i) {
                if (m_switches.at(i).mac == mac) {
                    m_switches.removeAt(i);
                    break;
                }
            }
        }
    } else if (cmd == QLatin1String("managerSearch")) {
        bool macOk = false;
        const QByteArray mac = SimConfig::ParseMac(c.value(QStringLiteral("mac")).toString(), &macOk);
        if (!macOk) {
            ok = false;
            error = QStringLiteral("managerSearch without a valid \"mac\"");
        } else {
            // Without an "id" the current m_ownId is used but not moved on, so the next trap can
            // carry the same id.
            const qint32 id = static_cast<qint32>(Int(c, "id", m_ownId));
            SendPayload(SimWire::Group(0x12), mac, SimWire::SearchRequest(id, mac),
                        {{QStringLiteral("what"), QStringLiteral("searchRequest")},
                         {QStringLiteral("switch"), SimConfig::MacText(mac)}, {QStringLiteral("id"), id}});
        }
    } else if (cmd == QLatin1String("raw")) {
        ok = CommandRaw(c, &error);
    } else if (cmd == QLatin1String("list")) {
        QJsonArray list;
        for (const SimSwitch &sw : qAsConst(m_switches))
            list.append(SimConfig::MacText(sw.mac));
        extra.insert(QStringLiteral("switches"), list);
    } else if (cmd == QLatin1String("quit")) {
        // Only asks the event loop to end; this function runs on, so the quit command still gets
        // its ack.
        QCoreApplication::exit(0);
    } else {
        ok = false;
        error = QStringLiteral("unknown command \"%1\"").arg(cmd);
    }
    QJsonObject ev = extra;
    ev.insert(QStringLiteral("event"), ok ? QStringLiteral("ack") : QStringLiteral("error"));
    ev.insert(QStringLiteral("cmd"), cmd);
    // The tag comes back unchanged, so a test can match each answer to the command it sent.
    if (c.contains(QStringLiteral("tag")))
        ev.insert(QStringLiteral("tag"), c.value(QStringLiteral("tag")));
    if (!ok)
        ev.insert(QStringLiteral("message"), error);
    Emit(ev);
}
