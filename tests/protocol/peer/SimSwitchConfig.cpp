/*
 * Turns JSON descriptions of simulated switches into SimSwitch objects, and builds whole chains of
 * switches without any JSON. ParseSwitch is the main path: it reads the switch's own keys, then
 * its ports, stored values, settings, rules and transfer keys, handing each part to a smaller
 * parser. The parsers return false at the first bad entry, most with a text in error, and what was
 * read before it stays in the target. Stored values and the chain's per-index tables share the
 * text keys made by ValueKey, so a lookup has to build its key the same way.
 */
#include "SimSwitchConfig.h"
#include "SimSwitchSettings.h"

#include "common/SwitchFunctionTable.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

// Writes the kind under the key ParseValue reads. A value given as "hex" comes out as "text",
// because both are held as Text.
QJsonObject SimValue::ToJson() const
{
    QJsonObject o;
    switch (kind) {
    case Int:
        o.insert(QStringLiteral("int"), static_cast<double>(number));
        break;
    case Text:
        o.insert(QStringLiteral("text"), QString::fromUtf8(text));
        break;
    case Null:
        o.insert(QStringLiteral("null"), true);
        break;
    }
    return o;
}

// The id is in hex, the indexes in decimal and the MAC last as plain hex digits: function 26 with
// indexes 1 and 20 gives "1a/1/20". The order of the indexes matters, so 1, 20 and 20, 1 are
// different entries.
QString SimSwitch::ValueKey(quint32 functionId, const QList<qint64> &indexes, const QByteArray &indexMac)
{
    QString key = QString::number(functionId, 16);
    for (qint64 i : indexes)
        key += QLatin1Char('/') + QString::number(i);
    if (!indexMac.isEmpty())
        key += QLatin1Char('/') + QString::fromLatin1(indexMac.toHex());
    return key;
}

namespace SimConfig {

// Takes six parts separated by colons or dashes, each of one or two hex digits, so "2:0:0:0:0:1"
// is valid. On failure ok is false and the result is empty, never a partial address.
QByteArray ParseMac(const QString &text, bool *ok)
{
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[:-]")));
    QByteArray mac;
    *ok = false;
    if (parts.size() != 6)
        return mac;
    for (const QString &p : parts) {
        bool byteOk = false;
        const uint b = p.toUInt(&byteOk, 16);
        if (!byteOk || p.size() > 2 || b > 0xFF)
            return QByteArray();
        mac.append(static_cast<char>(b));
    }
    *ok = true;
    return mac;
}

QString MacText(const QByteArray &mac)
{
    return QString::fromLatin1(mac.toHex(':'));
}

// Takes a JSON number, whose fraction is cut off, or a string. On failure out keeps its old value,
// and a missing key counts as a failure; the callers rely on both to leave defaults alone when a
// key is absent.
bool ParseNumber(const QJsonValue &v, qint64 *out)
{
    if (v.isDouble()) {
        *out = static_cast<qint64>(v.toDouble());
        return true;
    }
    if (v.isString()) {
        bool ok = false;
        // Base 0 lets the prefix choose: "0x1F" is 31, "010" is octal 8 and "10" is ten. A string
        // also carries 64-bit numbers that a JSON double would round above 2^53.
        const qint64 n = v.toString().toLongLong(&ok, 0);
        if (ok)
            *out = n;
        return ok;
    }
    return false;
}

// A function id as a number, or the key the system names it by ("system-name").
static bool ParseFunctionId(const QJsonValue &v, quint32 *id)
{
    qint64 n = 0;
    // The number is tried first, so a string such as "0x10" is an id and is not looked up as a
    // key. Ids must fit 32 bits.
    if (ParseNumber(v, &n)) {
        if (n < 0 || n > 0xFFFFFFFFLL)
            return false;
        *id = static_cast<quint32>(n);
        return true;
    }
    const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(v.toString().toStdString());
    if (!row)
        return false;
    *id = row->funcId;
    return true;
}

static bool ParseAccess(const QJsonValue &v, int *access)
{
    static const QHash<QString, int> names = {
        {QStringLiteral("set"), 0}, {QStringLiteral("reset"), 1}, {QStringLiteral("get"), 2},
        {QStringLiteral("exec"), 3}, {QStringLiteral("any"), -1},
    };
    // Names are tried before numbers; "any" is stored as -1, beside 0 to 3 for the single
    // operations.
    if (v.isString() && names.contains(v.toString())) {
        *access = names.value(v.toString());
        return true;
    }
    qint64 n = 0;
    if (ParseNumber(v, &n)) {
        *access = static_cast<int>(n);
        return true;
    }
    return false;
}

// The first key present decides, in the order int, text, hex. An object with none of them is a
// valid Null, so a caller that must tell "no value" from "null" has to check the keys itself, as
// ParseRule does.
bool ParseValue(const QJsonObject &o, SimValue *value, QString *error)
{
    if (o.contains(QStringLiteral("int"))) {
        value->kind = SimValue::Int;
        if (!ParseNumber(o.value(QStringLiteral("int")), &value->number)) {
            *error = QStringLiteral("\"int\" is not a number");
            return false;
        }
    } else if (o.contains(QStringLiteral("text"))) {
        value->kind = SimValue::Text;
        value->text = o.value(QStringLiteral("text")).toString().toUtf8();
    } else if (o.contains(QStringLiteral("hex"))) {
        value->kind = SimValue::Text;
        value->text = QByteArray::fromHex(o.value(QStringLiteral("hex")).toString().toLatin1());
    } else {
        value->kind = SimValue::Null;
    }
    return true;
}

static bool ParseIndexes(const QJsonObject &o, QList<qint64> *indexes, QByteArray *indexMac, QString *error)
{
    // A missing "index" reads as an empty array, so an entry without indexes gets a key made of
    // the function id alone.
    for (const QJsonValue &v : o.value(QStringLiteral("index")).toArray()) {
        qint64 n = 0;
        if (!ParseNumber(v, &n)) {
            *error = QStringLiteral("bad \"index\" entry");
            return false;
        }
        indexes->append(n);
    }
    if (o.contains(QStringLiteral("indexMac"))) {
        bool ok = false;
        *indexMac = ParseMac(o.value(QStringLiteral("indexMac")).toString(), &ok);
        if (!ok) {
            *error = QStringLiteral("bad \"indexMac\"");
            return false;
        }
    }
    return true;
}

// Only "function" is required. Other keys overwrite the rule's defaults when present, so the
// caller passes a freshly made rule.
bool ParseRule(const QJsonObject &o, SimFunctionRule *rule, QString *error)
{
    if (!ParseFunctionId(o.value(QStringLiteral("function")), &rule->functionId)) {
        *error = QStringLiteral("rule without a known \"function\" id or key");
        return false;
    }
    qint64 n = 0;
    if (o.contains(QStringLiteral("access")) && !ParseAccess(o.value(QStringLiteral("access")), &rule->access)) {
        *error = QStringLiteral("bad \"access\"");
        return false;
    }
    if (o.contains(QStringLiteral("index1"))) {
        // The flag keeps "no index1 given" apart from an index1 of 0.
        rule->matchIndex1 = ParseNumber(o.value(QStringLiteral("index1")), &rule->index1);
        if (!rule->matchIndex1) {
            *error = QStringLiteral("bad \"index1\"");
            return false;
        }
    }
    if (ParseNumber(o.value(QStringLiteral("page")), &n))
        rule->page = static_cast<int>(n);
    if (ParseNumber(o.value(QStringLiteral("times")), &n))
        rule->times = static_cast<int>(n);
    rule->silent = o.value(QStringLiteral("silent")).toBool(false);
    if (ParseNumber(o.value(QStringLiteral("replyType")), &n))
        rule->replyType = static_cast<quint32>(n);
    if (ParseNumber(o.value(QStringLiteral("more")), &n))
        rule->moreFlag = static_cast<quint32>(n);
    // From here numbers outside the range are pulled to the nearest bound instead of refused: a
    // delayMs of -5 becomes 0 and 150 copies become 100.
    if (ParseNumber(o.value(QStringLiteral("delayMs")), &n))
        rule->delayMs = static_cast<int>(qBound<qint64>(0, n, 600000));
    if (ParseNumber(o.value(QStringLiteral("copies")), &n))
        rule->copies = static_cast<int>(qBound<qint64>(0, n, 100));
    if (ParseNumber(o.value(QStringLiteral("operation")), &n))
        rule->operation = static_cast<int>(qBound<qint64>(0, n, 31));
    // ParseValue would turn a rule without a value into Null, so hasValue is set only when a value
    // key is there; "null" must be true to count.
    if (o.contains(QStringLiteral("int")) || o.contains(QStringLiteral("text")) || o.contains(QStringLiteral("hex"))
        || o.value(QStringLiteral("null")).toBool(false)) {
        rule->hasValue = true;
        if (!ParseValue(o, &rule->value, error))
            return false;
    }
    // Each page is a value object of its own, kept in the order given; an empty object makes a
    // Null page.
    for (const QJsonValue &p : o.value(QStringLiteral("pages")).toArray()) {
        SimValue v;
        if (!ParseValue(p.toObject(), &v, error))
            return false;
        rule->pages.append(v);
    }
    return true;
}

static bool ParsePortMac(const QString &text, int port, SimSwitch *sw, QString *error)
{
    if (port < 1 || port > 800) {
        *error = QStringLiteral("port %1 outside 1 to 800").arg(port);
        return false;
    }
    // Ports count from 1 and the list from 0. Naming port 5 on a switch with three ports adds two
    // all-zero entries, and the MAC then goes to entry 4.
    while (sw->portMacs.size() < port)
        sw->portMacs.append(QByteArray(6, '\0'));
    if (text == QLatin1String("manager")) {
        sw->managerPorts.insert(port);
        return true;
    }
    bool ok = false;
    const QByteArray mac = ParseMac(text, &ok);
    if (!ok) {
        *error = QStringLiteral("bad MAC \"%1\" for port %2").arg(text).arg(port);
        return false;
    }
    // A port given a MAC stops being a manager port. The other way round, marking a port as
    // manager leaves its stored MAC in place.
    sw->managerPorts.remove(port);
    sw->portMacs[port - 1] = mac;
    return true;
}

// With merge, keys that are absent leave the switch as it was, and "mac" may be left out; without
// it a valid "mac" is required. A false return can leave earlier keys already applied, so a caller
// that needs all or nothing has to parse into a copy.
bool ParseSwitch(const QJsonObject &o, SimSwitch *sw, QString *error, bool merge)
{
    if (o.contains(QStringLiteral("mac")) || !merge) {
        bool ok = false;
        sw->mac = ParseMac(o.value(QStringLiteral("mac")).toString(), &ok);
        if (!ok) {
            *error = QStringLiteral("switch without a valid \"mac\"");
            return false;
        }
    }
    if (o.contains(QStringLiteral("model")))
        sw->modelText = o.value(QStringLiteral("model")).toString().toUtf8();
    // Read after "model", so a stack's members, joined by spaces, win when both are given.
    if (o.contains(QStringLiteral("stack"))) {
        QStringList members;
        for (const QJsonValue &m : o.value(QStringLiteral("stack")).toArray())
            members.append(m.toString());
        sw->modelText = members.join(QLatin1Char(' ')).toUtf8();
    }
    if (o.contains(QStringLiteral("systemName")))
        sw->systemName = o.value(QStringLiteral("systemName")).toString().toUtf8();
    qint64 n = 0;
    if (ParseNumber(o.value(QStringLiteral("firstNumber")), &n))
        sw->firstNumber = n;
    if (ParseNumber(o.value(QStringLiteral("secondNumber")), &n))
        sw->secondNumber = n;
    if (o.contains(QStringLiteral("bodyMac"))) {
        bool ok = false;
        sw->bodyMac = ParseMac(o.value(QStringLiteral("bodyMac")).toString(), &ok);
        if (!ok) {
            *error = QStringLiteral("bad \"bodyMac\"");
            return false;
        }
    }
    // The count is applied before "portMacs", which may then raise it again: 8 ports with a MAC
    // for port 10 end up as 10 ports.
    if (ParseNumber(o.value(QStringLiteral("ports")), &n)) {
        if (n < 0 || n > 800) {
            *error = QStringLiteral("\"ports\" outside 0 to 800");
            return false;
        }
        while (sw->portMacs.size() < n)
            sw->portMacs.append(QByteArray(6, '\0'));
        while (sw->portMacs.size() > n)
            sw->portMacs.removeLast();
        // Manager marks are held by port number, apart from the MAC list, so marks of removed
        // ports must be dropped here or they would return when the list grows again.
        QSet<int> kept;
        for (int port : qAsConst(sw->managerPorts)) {
            if (port <= n)
                kept.insert(port);
        }
        sw->managerPorts = kept;
    }
    const QJsonValue portMacs = o.value(QStringLiteral("portMacs"));
    // An array fills the ports from 1 upwards; an object names them by number, which lets a merge
    // change port 7 without listing the first six.
    if (portMacs.isArray()) {
        const QJsonArray list = portMacs.toArray();
        for (int i = 0; i < list.size(); ++i) {
            if (!ParsePortMac(list.at(i).toString(), i + 1, sw, error))
                return false;
        }
    } else if (portMacs.isObject()) {
        const QJsonObject map = portMacs.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            bool ok = false;
            const int port = it.key().toInt(&ok);
            if (!ok || !ParsePortMac(it.value().toString(), port, sw, error)) {
                // ParsePortMac has already written its own reason, so the text is set here only
                // when the key was not a number.
                if (!ok)
                    *error = QStringLiteral("bad port number \"%1\"").arg(it.key());
                return false;
            }
        }
    }
    if (o.contains(QStringLiteral("answerSearch")))
        sw->answerSearch = o.value(QStringLiteral("answerSearch")).toBool();
    if (o.contains(QStringLiteral("answerFunctions")))
        sw->answerFunctions = o.value(QStringLiteral("answerFunctions")).toBool();
    if (o.contains(QStringLiteral("answerInit")))
        sw->answerInit = o.value(QStringLiteral("answerInit")).toBool();
    if (o.contains(QStringLiteral("answerTransfers")))
        sw->answerTransfers = o.value(QStringLiteral("answerTransfers")).toBool();
    if (ParseNumber(o.value(QStringLiteral("searchDelayMs")), &n))
        sw->searchDelayMs = static_cast<int>(qBound<qint64>(0, n, 600000));
    if (ParseNumber(o.value(QStringLiteral("searchAnswers")), &n))
        sw->searchAnswers = qMax<qint64>(-1, n);
    if (o.contains(QStringLiteral("initStatus"))) {
        // An explicit null means an answer without a status, while an absent key changes nothing.
        // ParseNumber fails on null, so the old number stays behind the cleared flag.
        sw->initHasStatus = !o.value(QStringLiteral("initStatus")).isNull();
        ParseNumber(o.value(QStringLiteral("initStatus")), &sw->initStatus);
    }
    for (const QJsonValue &v : o.value(QStringLiteral("values")).toArray()) {
        const QJsonObject vo = v.toObject();
        quint32 functionId = 0;
        if (!ParseFunctionId(vo.value(QStringLiteral("function")), &functionId)) {
            *error = QStringLiteral("value without a known \"function\" id or key");
            return false;
        }
        QList<qint64> indexes;
        QByteArray indexMac;
        SimValue value;
        if (!ParseIndexes(vo, &indexes, &indexMac, error) || !ParseValue(vo, &value, error))
            return false;
        sw->values.insert(SimSwitch::ValueKey(functionId, indexes, indexMac), value);
    }
    if (!ParseSettingKeys(o, sw, error))
        return false;
    for (const QJsonValue &r : o.value(QStringLiteral("rules")).toArray()) {
        SimFunctionRule rule;
        if (!ParseRule(r.toObject(), &rule, error))
            return false;
        // Rules are added after those already held, so a merge extends the list and does not
        // replace it.
        sw->rules.append(rule);
    }
    return ParseTransferKeys(o, sw, error);
}

bool ParseFunctionKey(const QJsonValue &v, quint32 *functionId)
{
    return ParseFunctionId(v, functionId);
}

// Gives each terminal of a chain its own address. That holds while terminal is below terminals and
// the running number fits 24 bits; baseMac needs at least three octets.
QByteArray ChainTerminalMac(const QByteArray &baseMac, int switchIndex, int terminal, int terminals)
{
    // The first octet is the base's with bit 2 flipped, so no switch of the chain (they
    // share the base's first three octets) has it; locally administered, unicast.
    QByteArray m = baseMac.left(3);
    // A base starting with 02 gives 06: flipping 0x04 makes 0x06, the local bit is already set and
    // the group bit is clear.
    m[0] = static_cast<char>(((quint8(baseMac[0]) ^ 0x04) | 0x02) & ~0x01);
    // Switch 2 with 10 terminals each, terminal 3: 2 * 10 + 3 = 23, so the address ends in
    // 00:00:17.
    const quint32 n = static_cast<quint32>(switchIndex) * static_cast<quint32>(terminals) + static_cast<quint32>(terminal);
    m.append(static_cast<char>((n >> 16) & 0xFF));
    m.append(static_cast<char>((n >> 8) & 0xFF));
    m.append(static_cast<char>(n & 0xFF));
    return m;
}

// Switch i is linked to switch i - 1 on port 1 and to switch i + 1 on port 2, each port holding
// the neighbour's MAC, so both ends of a link agree. baseMac must have six octets; a count of 0
// gives an empty chain.
QList<SimSwitch> MakeChain(int count, const QByteArray &baseMac, int terminals, const StChainLinks &links)
{
    // Models the catalogue knows, with their port counts, so the application
    // draws each one as a real front panel.
    static const struct { const char *model; int ports; } kModels[] = {
        {"JXQ4710-8G", 8}, {"JXQ4700-24G", 24}, {"JXQ4810-10G", 10}, {"JXQ4600-16G", 16},
        {"JXQ4720-18NT", 18}, {"JXQ4710P-10G", 10}, {"QVZ8", 10}, {"JXQ4610-8G", 8},
    };
    const int modelCount = static_cast<int>(sizeof kModels / sizeof kModels[0]);
    QList<SimSwitch> chain;
    auto macAt = [&baseMac](int i) {
        QByteArray m = baseMac;
        // The last three octets are added to as one number so that a carry moves up: a base ending
        // in 00:00:ff gives 00:01:00 for switch 1. The first three octets stay the same.
        quint32 low = (quint8(m[3]) << 16) | (quint8(m[4]) << 8) | quint8(m[5]);
        low += static_cast<quint32>(i);
        m[3] = static_cast<char>((low >> 16) & 0xFF);
        m[4] = static_cast<char>((low >> 8) & 0xFF);
        m[5] = static_cast<char>(low & 0xFF);
        return m;
    };
    for (int i = 0; i < count; ++i) {
        SimSwitch sw;
        sw.mac = macAt(i);
        // The models repeat when the chain is longer than the table, so the ninth switch has the
        // first model again.
        sw.modelText = kModels[i % modelCount].model;
        sw.systemName = QStringLiteral("sim-switch-%1").arg(i + 1).toUtf8();
        for (int p = 0; p < kModels[i % modelCount].ports; ++p)
            sw.portMacs.append(QByteArray(6, '\0'));
        // The first switch has no neighbour above it: its port 1 faces the given uplink, or the
        // manager when there is none.
        if (i > 0)
            sw.portMacs[0] = macAt(i - 1);
        else if (!links.uplink.isEmpty())
            sw.portMacs[0] = links.uplink;
        else
            sw.managerPorts.insert(1);
        const bool branched = i == 0 && !links.branch.isEmpty();
        // The first switch uses the first model, which has 8 ports, so kChainBranchPort must lie
        // within 1 to 8.
        if (branched)
            sw.portMacs[kChainBranchPort - 1] = links.branch;
        // On the last switch port 2 keeps its all-zero MAC, as no switch follows.
        if (i + 1 < count)
            sw.portMacs[1] = macAt(i + 1);
        // A negative count leaves the tables out altogether; 0 still fills in the port speeds but
        // lists no learned addresses.
        if (terminals >= 0) {
            // Link up on the uplink, the downlink and the terminal port; the terminals
            // learned on the terminal port.
            static const quint32 speedId = WinPcapGetSwitchFunctionInfo(std::string("status-port-speed"))->funcId;
            SimValue linkUp;
            linkUp.kind = SimValue::Int;
            linkUp.number = 5;
            for (int port : {1, 2, kChainTerminalPort})
                sw.tables.perIndex.insert(SimSwitch::ValueKey(speedId, {port}, QByteArray()), linkUp);
            if (branched)
                sw.tables.perIndex.insert(SimSwitch::ValueKey(speedId, {kChainBranchPort}, QByteArray()), linkUp);
            QList<QByteArray> &learned = sw.tables.learnedMacs[kChainTerminalPort];
            for (int t = 0; t < terminals; ++t)
                learned.append(ChainTerminalMac(baseMac, i, t, terminals));
        }
        chain.append(sw);
    }
    return chain;
}

} // namespace SimConfig
