/*
 * Plays a DNS-SD daemon inside the process, answering from tables of adverts, resolve answers and
 * addresses that its user fills. Matches are made from both sides: Start replays what the tables
 * already hold, and each addition is posted to the operations then running. Results go through the
 * shared Post helpers to the operation's connection and reach the callback when that connection is
 * processed. One mutex guards the tables and flags and is held while posting, so the lock order is
 * daemon first, connection second. Install has to come before the references meant to use it are
 * created, since each keeps the backend it started with.
 */
#include "dante/src/discovery/dnssd/dnssd_scripted.h"

#include <algorithm>

namespace dnssd {

ScriptedDaemon::ScriptedDaemon() = default;

// Operations hold a plain pointer to their backend and call Stop on it when released, so release
// them before this object goes.
ScriptedDaemon::~ScriptedDaemon()
{
    Uninstall();
}

void ScriptedDaemon::Install()
{
    if (m_installed)
        return;
    m_previous = SetBackend(this);
    m_installed = true;
}

void ScriptedDaemon::Uninstall()
{
    if (!m_installed)
        return;
    // Puts back what Install found, whatever is installed now, so nested installs have to be
    // undone in reverse order.
    SetBackend(m_previous);
    m_installed = false;
}

// Reduces a queried type to the form adverts are stored in: "_x._udp,_s" is cut at the comma and
// becomes "_x._udp.". Subtypes therefore play no part in matching.
std::string ScriptedDaemon::BaseType(const std::string &type)
{
    const size_t comma = type.find(',');
    return WithTrailingDot(comma == std::string::npos ? type : type.substr(0, comma));
}

void ScriptedDaemon::AnswerBrowse(const Running &op, const Advert &advert, bool added)
{
    // The operation does not keep its connection alive; once the connection is gone the answer is
    // quietly dropped.
    if (const auto connection = op.connection.lock())
        PostBrowse(connection, op.id, added ? DNSSD_FLAG_ADD : 0, advert.interface_index, DNSSD_NO_ERROR,
                   advert.name, advert.type, "local.");
}

void ScriptedDaemon::AnswerResolve(const Running &op, const Answer &answer)
{
    char fullName[DNSSD_MAX_DOMAIN_NAME];
    // The instance name is stored unescaped and escaped here. A name too long for the buffer is
    // still answered, with an empty full name.
    if (dnssd_construct_full_name(fullName, answer.name.c_str(), answer.type.c_str(), "local.") != 0)
        fullName[0] = '\0';
    if (const auto connection = op.connection.lock())
        PostResolve(connection, op.id, answer.interface_index, DNSSD_NO_ERROR, fullName, answer.host, answer.port,
                    answer.txt);
}

void ScriptedDaemon::AnswerAddress(const Running &op, const Address &address)
{
    if (const auto connection = op.connection.lock())
        PostAddress(connection, op.id, DNSSD_FLAG_ADD, address.interface_index, DNSSD_NO_ERROR, address.host,
                    address.ipv4, 120);
}

namespace {

bool OnInterface(uint32_t asked, uint32_t seen)
{
    return asked == 0 || asked == seen;
}

// Stored and queried hosts both pass through here, so "dev.local" and "dev.local." are the same
// key. Case still counts.
std::string HostKey(const std::string &host)
{
    return WithTrailingDot(host);
}

} // namespace

void ScriptedDaemon::AddAdvert(uint32_t interface_index, const std::string &name, const std::string &type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Advert advert{interface_index, name, WithTrailingDot(type)};
    // Duplicates are kept: adding the same advert twice announces it twice, and each copy needs
    // its own removal.
    m_adverts.push_back(advert);
    for (const Running &op : m_running) {
        if (op.kind == DNSSD_REF_BROWSE && BaseType(op.query.type) == advert.type
            && OnInterface(op.query.interface_index, interface_index))
            AnswerBrowse(op, advert, true);
    }
}

void ScriptedDaemon::RemoveAdvert(uint32_t interface_index, const std::string &name, const std::string &type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Advert advert{interface_index, name, WithTrailingDot(type)};
    const auto it = std::find_if(m_adverts.begin(), m_adverts.end(), [&](const Advert &a) {
        return a.interface_index == interface_index && a.name == name && a.type == advert.type;
    });
    // An unknown advert is ignored without a result. For a known one only the first copy goes, and
    // browsers hear of it through a result without DNSSD_FLAG_ADD.
    if (it == m_adverts.end())
        return;
    m_adverts.erase(it);
    for (const Running &op : m_running) {
        if (op.kind == DNSSD_REF_BROWSE && BaseType(op.query.type) == advert.type
            && OnInterface(op.query.interface_index, interface_index))
            AnswerBrowse(op, advert, false);
    }
}

void ScriptedDaemon::SetResolveAnswer(uint32_t interface_index, const std::string &name, const std::string &type,
                                      const std::string &host, uint16_t port, const std::vector<uint8_t> &txt)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Answer answer{interface_index, name, WithTrailingDot(type), HostKey(host), port, txt};
    // Appends and replaces nothing, so a resolve started later gets every matching answer in the
    // order they were added. Matching is by name and type; the interface is only passed on in the
    // result.
    m_answers.push_back(answer);
    for (const Running &op : m_running) {
        if (op.kind == DNSSD_REF_RESOLVE && op.query.name == name && BaseType(op.query.type) == answer.type)
            AnswerResolve(op, answer);
    }
}

// Affects resolves started later; running ones go on, and results already posted are still
// delivered.
void ScriptedDaemon::ClearResolveAnswers()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.clear();
}

void ScriptedDaemon::SetAddress(uint32_t interface_index, const std::string &host, uint32_t ipv4_netorder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Address address{interface_index, HostKey(host), ipv4_netorder};
    m_addresses.push_back(address);
    for (const Running &op : m_running) {
        if (op.kind == DNSSD_REF_ADDRESS && HostKey(op.query.name) == address.host
            && OnInterface(op.query.interface_index, interface_index))
            AnswerAddress(op, address);
    }
}

void ScriptedDaemon::CloseDaemon()
{
    std::vector<std::weak_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        // The list is taken under the lock and the connections are closed after it is released.
        // With m_closed set in the same step, Connect can add no connection that this close would
        // miss.
        connections.swap(m_connections);
    }
    for (const auto &weak : connections) {
        if (const auto connection = weak.lock())
            connection->CloseFromDaemon();
    }
}

// Concerns new connections only: operations can still start on a shared connection that is already
// open.
void ScriptedDaemon::SetRefuseConnections(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuse = refuse;
}

void ScriptedDaemon::SetDaemonVersion(uint32_t version, bool available)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_version = version;
    m_versionAvailable = available;
}

std::vector<ScriptedDaemon::Reconfirmation> ScriptedDaemon::Reconfirmations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reconfirmations;
}

int ScriptedDaemon::RunningResolves() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count_if(m_running.begin(), m_running.end(),
                                          [](const Running &op) { return op.kind == DNSSD_REF_RESOLVE; }));
}

int ScriptedDaemon::RunningBrowses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count_if(m_running.begin(), m_running.end(),
                                          [](const Running &op) { return op.kind == DNSSD_REF_BROWSE; }));
}

// Counts connections still held by someone. Released ones stay in the list as expired entries, and
// after CloseDaemon the list is empty, so the count is 0.
int ScriptedDaemon::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count_if(m_connections.begin(), m_connections.end(),
                                          [](const std::weak_ptr<Connection> &c) { return !c.expired(); }));
}

std::vector<uint8_t> ScriptedDaemon::Txt(const std::vector<std::string> &entries)
{
    std::vector<uint8_t> record;
    for (const std::string &entry : entries) {
        // The length has to fit one byte, so longer entries are cut to 255. "a=1" becomes the byte
        // 3 followed by its three characters.
        const size_t length = std::min<size_t>(entry.size(), 255);
        record.push_back(static_cast<uint8_t>(length));
        record.insert(record.end(), entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return record;
}

dnssd_error_t ScriptedDaemon::Connect(dnssd_ref *ref)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || m_refuse)
        return DNSSD_ERR_SERVICE_NOT_RUNNING;
    std::shared_ptr<Connection> connection = Connection::Create();
    if (!connection)
        return DNSSD_ERR_NO_MEMORY;
    m_connections.push_back(connection);
    ref->connection = connection;
    return DNSSD_NO_ERROR;
}

dnssd_error_t ScriptedDaemon::Start(dnssd_ref *ref, const Query &query)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return DNSSD_ERR_SERVICE_NOT_RUNNING;
    const Running op{ref, ref->connection, ref->id, ref->kind, query};
    // Recorded and answered under one lock, so an advert added at the same moment is either in the
    // table already or finds the operation running, and is reported once either way.
    m_running.push_back(op);
    switch (ref->kind) {
    case DNSSD_REF_BROWSE:
        for (const Advert &advert : m_adverts) {
            if (advert.type == BaseType(query.type) && OnInterface(query.interface_index, advert.interface_index))
                AnswerBrowse(op, advert, true);
        }
        break;
    case DNSSD_REF_RESOLVE:
        for (const Answer &answer : m_answers) {
            if (answer.name == query.name && answer.type == BaseType(query.type))
                AnswerResolve(op, answer);
        }
        break;
    case DNSSD_REF_ADDRESS:
        for (const Address &address : m_addresses) {
            if (address.host == HostKey(query.name) && OnInterface(query.interface_index, address.interface_index))
                AnswerAddress(op, address);
        }
        break;
    case DNSSD_REF_CONNECTION:
        break;
    }
    return DNSSD_NO_ERROR;
}

void ScriptedDaemon::Stop(dnssd_ref *ref)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The id is compared too, as a new reference may get the address of an old one. Posting needs
    // the same mutex, so nothing more is posted for it after this returns.
    m_running.erase(std::remove_if(m_running.begin(), m_running.end(),
                                   [ref](const Running &op) { return op.ref == ref && op.id == ref->id; }),
                    m_running.end());
}

dnssd_error_t ScriptedDaemon::Reconfirm(uint32_t interface_index, const std::string &full_name, uint16_t rrtype,
                                        uint16_t rrclass, const std::vector<uint8_t> &rdata)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return DNSSD_ERR_SERVICE_NOT_RUNNING;
    // Only noted for Reconfirmations to return; the tables keep the record.
    m_reconfirmations.push_back(Reconfirmation{interface_index, full_name, rrtype, rrclass, rdata});
    return DNSSD_NO_ERROR;
}

dnssd_error_t ScriptedDaemon::DaemonVersion(uint32_t *version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || !m_versionAvailable)
        return DNSSD_ERR_SERVICE_NOT_RUNNING;
    *version = m_version;
    return DNSSD_NO_ERROR;
}

} // namespace dnssd
