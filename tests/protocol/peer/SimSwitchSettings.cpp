/*
 * Fills the tables of a simulated switch from JSON, then answers gets, sets and executes out of
 * them. ParseSettingKeys turns function names into numeric ids and loads SimSwitch::tables. Read
 * searches those tables in a fixed order and stops at the first hit, Write changes the address and
 * VLAN tables that Read consults, and Execute zeroes counters in place. Per-index entries are
 * stored and found under the text key of SimSwitch::ValueKey, so loading and reading must build
 * that key from the same parts.
 */
#include "SimSwitchSettings.h"

#include "common/SwitchFunctionTable.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// A name the function table lacks gives 0, and Is() then compares the request's id with 0, so the
// names passed in have to exist in the table.
quint32 IdOf(const char *key)
{
    const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(std::string(key));
    return row ? row->funcId : 0;
}

bool Is(const SimWire::Request &request, const char *key)
{
    return request.functionId == IdOf(key);
}

SimValue Int(qint64 number)
{
    SimValue v;
    v.kind = SimValue::Int;
    v.number = number;
    return v;
}

SimValue Text(const QByteArray &text)
{
    SimValue v;
    v.kind = SimValue::Text;
    v.text = text;
    return v;
}

// An int or a text from JSON.
bool ParseScalar(const QJsonValue &json, SimValue *value)
{
    // A JSON string stays text even when it holds digits: "5" becomes the text 5, while a bare 5
    // becomes an integer.
    if (json.isString()) {
        *value = Text(json.toString().toUtf8());
        return true;
    }
    qint64 n = 0;
    if (!SimConfig::ParseNumber(json, &n))
        return false;
    *value = Int(n);
    return true;
}

// Anything but an array gives an empty list, and an element that is no integer becomes 0.
QList<int> IntList(const QJsonValue &json)
{
    QList<int> list;
    for (const QJsonValue &v : json.toArray())
        list.append(v.toInt());
    return list;
}

// Unlike IdOf, this reports an unknown name to the caller and leaves *id alone, so a misspelt JSON
// key can be turned into an error.
bool FunctionId(const QString &key, quint32 *id)
{
    const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(key.toStdString());
    if (!row)
        return false;
    *id = row->funcId;
    return true;
}

// The VLAN IDs of a list as the switch sends them: 16 bits each, big-endian. A list
// longer than a reply holds announces a further page.
constexpr int kIdsPerReply = 32;
constexpr int kMacsPerPage = 10;

// ID 300 (0x012C) goes out as the octets 01 2C. Of 33 IDs the first 32 are written, 64 octets in
// all; Read sets the more flag for the rest.
QByteArray VlanIds(const QList<int> &ids)
{
    QByteArray text;
    for (int i = 0; i < ids.size() && i < kIdsPerReply; ++i) {
        text.append(static_cast<char>((ids.at(i) >> 8) & 0xFF));
        text.append(static_cast<char>(ids.at(i) & 0xFF));
    }
    return text;
}

// An absent index reads as -1, which keeps it apart from index 0, a value with a meaning of its
// own in some functions below.
qint64 Index(const SimWire::Request &request, int i)
{
    return request.indexes.value(i, -1);
}

} // namespace

namespace SimConfig {

// Stops at the first bad entry with a reason in *error; entries read before it stay in the tables.
// A section that is absent reads as an empty object, so its loop does not run and the table keeps
// what it had.
bool ParseSettingKeys(const QJsonObject &o, SimSwitch *sw, QString *error)
{
    SimSwitchTables &t = sw->tables;
    if (o.contains(QStringLiteral("firmwareRevision")))
        t.firmwareRevision = o.value(QStringLiteral("firmwareRevision")).toString();

    // {"status-port-speed": {"1": 5, "27": 6}, "status-counter-frame-tx": {"3/1": 100}}
    const QJsonObject perIndex = o.value(QStringLiteral("perIndex")).toObject();
    for (auto f = perIndex.begin(); f != perIndex.end(); ++f) {
        quint32 id = 0;
        if (!FunctionId(f.key(), &id)) {
            *error = QStringLiteral("perIndex: unknown function \"%1\"").arg(f.key());
            return false;
        }
        const QJsonObject byIndex = f.value().toObject();
        for (auto i = byIndex.begin(); i != byIndex.end(); ++i) {
            // The key "3/1" becomes the indexes 3 and 1. An empty key still splits into one empty
            // part, which is refused as a bad index.
            QList<qint64> indexes;
            for (const QString &part : i.key().split(QLatin1Char('/'))) {
                bool ok = false;
                indexes.append(part.toLongLong(&ok));
                if (!ok) {
                    *error = QStringLiteral("perIndex: bad index \"%1\"").arg(i.key());
                    return false;
                }
            }
            SimValue value;
            if (!ParseScalar(i.value(), &value)) {
                *error = QStringLiteral("perIndex: bad value for \"%1\"").arg(i.key());
                return false;
            }
            // The MAC part is empty, as it is in a request that carries no MAC index.
            t.perIndex.insert(SimSwitch::ValueKey(id, indexes, QByteArray()), value);
        }
    }

    const QJsonObject defaults = o.value(QStringLiteral("defaults")).toObject();
    for (auto f = defaults.begin(); f != defaults.end(); ++f) {
        quint32 id = 0;
        SimValue value;
        if (!FunctionId(f.key(), &id) || !ParseScalar(f.value(), &value)) {
            *error = QStringLiteral("defaults: bad entry \"%1\"").arg(f.key());
            return false;
        }
        t.defaults.insert(id, value);
    }

    // {"registers": {"2": 10}, "ports": {"3": {"mode": 2, "access": 2, "registers": [2, 5],
    //  "tagged": [30], "untagged": [1, 10]}}}
    const QJsonObject vlans = o.value(QStringLiteral("vlans")).toObject();
    const QJsonObject registers = vlans.value(QStringLiteral("registers")).toObject();
    for (auto r = registers.begin(); r != registers.end(); ++r)
        t.vlanRegisters.insert(r.key().toInt(), r.value().toInt());
    const QJsonObject ports = vlans.value(QStringLiteral("ports")).toObject();
    for (auto p = ports.begin(); p != ports.end(); ++p) {
        const QJsonObject po = p.value().toObject();
        SimVlanPort port;
        // A port entry may be partial: a missing mode counts as 0, a missing access as 1, and
        // missing lists are empty.
        port.mode = po.value(QStringLiteral("mode")).toInt(0);
        port.access = po.value(QStringLiteral("access")).toInt(1);
        port.registers = IntList(po.value(QStringLiteral("registers")));
        port.tagged = IntList(po.value(QStringLiteral("tagged")));
        port.untagged = IntList(po.value(QStringLiteral("untagged")));
        t.vlanPorts.insert(p.key().toInt(), port);
    }

    // {"3": ["02:00:00:00:00:01", ...]}
    const QJsonObject learned = o.value(QStringLiteral("learnedMacs")).toObject();
    for (auto p = learned.begin(); p != learned.end(); ++p) {
        QList<QByteArray> macs;
        for (const QJsonValue &m : p.value().toArray()) {
            bool ok = false;
            // The address is appended before the check, which does no harm because a bad one
            // returns before the list is inserted.
            macs.append(ParseMac(m.toString(), &ok));
            if (!ok) {
                *error = QStringLiteral("learnedMacs: bad MAC \"%1\"").arg(m.toString());
                return false;
            }
        }
        t.learnedMacs.insert(p.key().toInt(), macs);
    }

    // The mere presence of "ip" makes Read answer address requests. An empty object means an empty
    // address, prefix 24, VLAN 1 and no DHCP.
    if (o.contains(QStringLiteral("ip"))) {
        const QJsonObject ip = o.value(QStringLiteral("ip")).toObject();
        t.hasIp = true;
        t.ipAddress = ip.value(QStringLiteral("address")).toString().toUtf8();
        t.ipPrefix = ip.value(QStringLiteral("prefix")).toInt(24);
        t.ipVlan = ip.value(QStringLiteral("vlan")).toInt(1);
        t.ipDhcp = ip.value(QStringLiteral("dhcp")).toBool(false);
    }
    return true;
}

} // namespace SimConfig

namespace SimSettings {

// The order of the checks is the precedence: firmware revision, exact per-index entry, VLAN, MAC
// and address tables, and last the default of the function. A per-index entry therefore hides a
// table value for the same request. When nothing matches, *value is left alone and *more is 0.
bool Read(const SimWire::Request &request, const SimSwitch &sw, SimValue *value, quint32 *more)
{
    const SimSwitchTables &t = sw.tables;
    *more = 0;
    // With no revision configured the request falls through, so a per-index entry or a default can
    // still answer it.
    if (Is(request, "firmware-revision") && !t.firmwareRevision.isEmpty()) {
        *value = Text(t.firmwareRevision.toUtf8());
        return true;
    }
    const QString key = SimSwitch::ValueKey(request.functionId, request.indexes, request.indexMac);
    if (t.perIndex.contains(key)) {
        *value = t.perIndex.value(key);
        return true;
    }

    if (Is(request, "vlan-id") && t.vlanRegisters.contains(int(Index(request, 0)))) {
        *value = Int(t.vlanRegisters.value(int(Index(request, 0))));
        return true;
    }
    // The position of the port depends on the function. vlan-trunk with indexes 3, 5 asks about
    // register 5 on port 3, while port-vlan-id-all with 0, 3 asks for the tagged list of port 3.
    const bool portFirst = Is(request, "vlan-port-mode") || Is(request, "vlan-access") || Is(request, "vlan-trunk");
    const int vlanPort = int(portFirst ? Index(request, 0) : Index(request, 1));
    if (t.vlanPorts.contains(vlanPort)) {
        const SimVlanPort &port = t.vlanPorts[vlanPort];
        if (Is(request, "vlan-port-mode")) {
            *value = Int(port.mode);
            return true;
        }
        if (Is(request, "vlan-access")) {
            *value = Int(port.access);
            return true;
        }
        if (Is(request, "vlan-trunk")) {
            *value = Int(port.registers.contains(int(Index(request, 1))) ? 1 : 0);
            return true;
        }
        if (Is(request, "ap-vlan-register-number")) {
            // One octet per register: registers 2 and 5 become the octets 01 04.
            QByteArray octets;
            for (int r : port.registers)
                octets.append(static_cast<char>(r - 1)); // registers count from 0 on the wire
            *value = Text(octets);
            return true;
        }
        if (Is(request, "port-vlan-id-all")) {
            const QList<int> &ids = Index(request, 0) == 0 ? port.tagged : port.untagged;
            *value = Text(VlanIds(ids));
            *more = ids.size() > kIdsPerReply ? 1 : 0;
            return true;
        }
    }

    // Once any port has learned addresses, a port without an entry answers with an empty text
    // instead of falling through to the default.
    if (Is(request, "status-macaddress-port") && !t.learnedMacs.isEmpty()) {
        const QList<QByteArray> macs = t.learnedMacs.value(int(Index(request, 0)));
        // Pages count from 0. With 23 addresses, pages 0 and 1 carry ten each and set the more
        // flag; page 2 starts at address 20, carries three and clears it.
        const int first = request.sequenceIndex * kMacsPerPage;
        QByteArray octets;
        for (int i = first; i < first + kMacsPerPage && i < macs.size(); ++i)
            octets += macs.at(i);
        *value = Text(octets);
        *more = first + kMacsPerPage < macs.size() ? 1 : 0;
        return true;
    }

    if (Is(request, "ap-ip-vlan-address") && t.hasIp) {
        // Index 0 asks for the bare address. Any other index gets the setting as text with the
        // VLAN in front, such as "1 dhcp".
        if (Index(request, 0) == 0) {
            *value = Text(t.ipAddress);
        } else {
            const QByteArray setting = t.ipDhcp ? QByteArray("dhcp") : t.ipAddress + '/' + QByteArray::number(t.ipPrefix);
            *value = Text(QByteArray::number(t.ipVlan) + ' ' + setting);
        }
        return true;
    }

    if (t.defaults.contains(request.functionId)) {
        *value = t.defaults.value(request.functionId);
        return true;
    }
    return false;
}

bool Write(const SimWire::Request &request, SimSwitch &sw)
{
    SimSwitchTables &t = sw.tables;
    const int first = int(Index(request, 0));
    if (Is(request, "ap-ip-vlan-address") && request.value.kind == SimValue::Text) {
        // "dhcp", or "<address>/<prefix>"; the VLAN comes as the index.
        t.hasIp = true;
        t.ipVlan = first;
        // Address and prefix stay as they were, so a read with index 0 still returns the last
        // address while DHCP is on.
        if (request.value.text == "dhcp") {
            t.ipDhcp = true;
            return true;
        }
        // A text without a slash gives prefix 0, not the 24 that a missing JSON prefix gets.
        const QList<QByteArray> parts = request.value.text.split('/');
        t.ipDhcp = false;
        t.ipAddress = parts.value(0);
        t.ipPrefix = parts.value(1).toInt();
        return true;
    }
    // The remaining settings are all integers; a text or NULL for them is left to the caller.
    if (request.value.kind != SimValue::Int)
        return false;
    const int v = int(request.value.number);
    if (Is(request, "vlan-id")) {
        t.vlanRegisters.insert(first, v);
        return true;
    }
    if (Is(request, "vlan-port-mode")) {
        // The subscript creates the port when it is new, so from then on Read answers all the VLAN
        // functions for it from the table.
        t.vlanPorts[first].mode = v;
        return true;
    }
    if (Is(request, "vlan-access")) {
        t.vlanPorts[first].access = v;
        return true;
    }
    if (Is(request, "vlan-trunk")) {
        QList<int> &registers = t.vlanPorts[first].registers;
        const int reg = int(Index(request, 1));
        // Removing first means that setting a register twice leaves one entry, and any value but 1
        // simply takes it out. Sorting keeps the order in which Read lists them: adding 4 to 2 and
        // 5 gives 2, 4, 5.
        registers.removeAll(reg);
        if (v == 1) {
            registers.append(reg);
            std::sort(registers.begin(), registers.end());
        }
        return true;
    }
    return false;
}

void Execute(const SimWire::Request &request, SimSwitch &sw)
{
    if (!Is(request, "clear-counter"))
        return;
    const QList<quint32> counters = {IdOf("status-counter-frame-rx"), IdOf("status-counter-frame-tx"),
                                     IdOf("status-counter-octet-rx"), IdOf("status-counter-octet-tx")};
    // Relies on the key text starting with the function id in hexadecimal, up to the first slash.
    // A key that starts otherwise is no counter.
    const auto isCounter = [&counters](const QString &key) {
        bool ok = false;
        const quint32 id = key.section(QLatin1Char('/'), 0, 0).toUInt(&ok, 16);
        return ok && counters.contains(id);
    };
    // Counters can sit in the stored values as well as in the per-index table, so both are
    // cleared. The entries are overwritten and not removed, so later reads still find them, now at
    // 0.
    for (auto it = sw.values.begin(); it != sw.values.end(); ++it) {
        if (isCounter(it.key()))
            it.value() = Int(0);
    }
    for (auto it = sw.tables.perIndex.begin(); it != sw.tables.perIndex.end(); ++it) {
        if (isCounter(it.key()))
            it.value() = Int(0);
    }
}

} // namespace SimSettings
