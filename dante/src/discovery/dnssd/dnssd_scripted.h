#pragma once
// A DNS-SD daemon inside the process, for tests: adverts added and withdrawn on
// an interface, resolve answers with host, port and TXT record, address answers,
// a daemon that closes or refuses. Results reach the callers through the same
// connections and descriptors as the real daemon's, and only when they process.
//
// Install it with Install() before the code under test connects and Uninstall()
// (or destroy it) before any reference it served is used again.

#include "dante/src/discovery/dnssd/dnssd_backend.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace dnssd {

class ScriptedDaemon : public Backend
{
public:
    struct Reconfirmation
    {
        uint32_t interface_index;
        std::string full_name;
        uint16_t rrtype;
        uint16_t rrclass;
        std::vector<uint8_t> rdata;
    };

    ScriptedDaemon();
    ~ScriptedDaemon() override;

    void Install();
    void Uninstall();

    // type as browsed ("_netaudio-arc._udp."); the domain is "local.".
    void AddAdvert(uint32_t interface_index, const std::string &name, const std::string &type);
    void RemoveAdvert(uint32_t interface_index, const std::string &name, const std::string &type);
    // Answers every resolve of name and type, running or to come, as seen on
    // interface_index (which need not be the one asked on).
    void SetResolveAnswer(uint32_t interface_index, const std::string &name, const std::string &type,
                          const std::string &host, uint16_t port, const std::vector<uint8_t> &txt);
    void ClearResolveAnswers();
    void SetAddress(uint32_t interface_index, const std::string &host, uint32_t ipv4_netorder);
    // Every connection reads end of file; new ones are refused.
    void CloseDaemon();
    void SetRefuseConnections(bool refuse);
    void SetDaemonVersion(uint32_t version, bool available = true);

    std::vector<Reconfirmation> Reconfirmations() const;
    int RunningResolves() const;
    int RunningBrowses() const;
    int Connections() const;

    // Builds a TXT record from "key=value" texts.
    static std::vector<uint8_t> Txt(const std::vector<std::string> &entries);

    dnssd_error_t Connect(dnssd_ref *ref) override;
    dnssd_error_t Start(dnssd_ref *ref, const Query &query) override;
    void Stop(dnssd_ref *ref) override;
    dnssd_error_t Reconfirm(uint32_t interface_index, const std::string &full_name, uint16_t rrtype,
                            uint16_t rrclass, const std::vector<uint8_t> &rdata) override;
    dnssd_error_t DaemonVersion(uint32_t *version) override;

private:
    struct Advert
    {
        uint32_t interface_index;
        std::string name;
        std::string type;
    };
    struct Answer
    {
        uint32_t interface_index;
        std::string name;
        std::string type;
        std::string host;
        uint16_t port;
        std::vector<uint8_t> txt;
    };
    struct Address
    {
        uint32_t interface_index;
        std::string host;
        uint32_t ipv4;
    };
    struct Running
    {
        dnssd_ref *ref;
        std::weak_ptr<Connection> connection;
        uint64_t id;
        dnssd_ref_kind kind;
        Query query;
    };

    static std::string BaseType(const std::string &type);
    void AnswerBrowse(const Running &op, const Advert &advert, bool added);
    void AnswerResolve(const Running &op, const Answer &answer);
    void AnswerAddress(const Running &op, const Address &address);

    mutable std::mutex m_mutex;
    std::vector<Advert> m_adverts;
    std::vector<Answer> m_answers;
    std::vector<Address> m_addresses;
    std::vector<Running> m_running;
    std::vector<std::weak_ptr<Connection>> m_connections;
    std::vector<Reconfirmation> m_reconfirmations;
    bool m_closed = false;
    bool m_refuse = false;
    uint32_t m_version = DNSSD_SHARED_CONNECTION_MIN_VERSION;
    bool m_versionAvailable = true;
    Backend *m_previous = nullptr;
    bool m_installed = false;
};

} // namespace dnssd
