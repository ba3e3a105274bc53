#pragma once
// Our seam over the system's DNS-SD service: connections, browse, resolve,
// address query, record reconfirmation, result processing and the daemon's
// version, with the TXT record and full-name helpers around them.
//
// Every connection (and every operation on a connection of its own) exposes a
// readable descriptor. A backend queues results on it from wherever they arise
// and wakes the descriptor; dnssd_process_result delivers them on the caller's
// thread, inside the call. When the daemon goes away the descriptor reads end of
// file. Two backends exist: Avahi (the default on Linux) and a scripted one for
// tests (dnssd_scripted.h).
//
// Results: DNSSD_NO_ERROR or a negative DNSSD_ERR_* code.

#include <cstddef>
#include <cstdint>

struct sockaddr;

typedef struct dnssd_ref dnssd_ref;
typedef uint32_t dnssd_flags_t;
typedef int32_t dnssd_error_t;

enum
{
    DNSSD_FLAG_MORE_COMING = 0x1,
    DNSSD_FLAG_ADD = 0x2,
    // The reference passed in is a shared connection; the operation runs on it
    // and its own reference is handed back in its place.
    DNSSD_FLAG_SHARE_CONNECTION = 0x4000
};

enum
{
    DNSSD_NO_ERROR = 0,
    DNSSD_ERR_UNKNOWN = -65537,
    DNSSD_ERR_NO_SUCH_NAME = -65538,
    DNSSD_ERR_NO_MEMORY = -65539,
    DNSSD_ERR_BAD_PARAM = -65540,
    DNSSD_ERR_BAD_REFERENCE = -65541,
    DNSSD_ERR_BAD_STATE = -65542,
    DNSSD_ERR_UNSUPPORTED = -65544,
    DNSSD_ERR_SERVICE_NOT_RUNNING = -65563
};

// Protocols of an address query.
enum
{
    DNSSD_PROTOCOL_IPV4 = 0x1,
    DNSSD_PROTOCOL_IPV6 = 0x2
};

enum
{
    DNSSD_RR_TYPE_PTR = 12,
    DNSSD_RR_CLASS_IN = 1
};

// Room of a full name with its terminator.
#define DNSSD_MAX_DOMAIN_NAME 1009
// Daemon version from which connections can be shared.
#define DNSSD_SHARED_CONNECTION_MIN_VERSION 1610100u

typedef void (*dnssd_browse_reply_fn)(dnssd_ref *ref, dnssd_flags_t flags, uint32_t interface_index,
                                      dnssd_error_t error, const char *instance_name, const char *type,
                                      const char *domain, void *context);
// port in network byte order; the TXT record in its wire form.
typedef void (*dnssd_resolve_reply_fn)(dnssd_ref *ref, dnssd_flags_t flags, uint32_t interface_index,
                                       dnssd_error_t error, const char *full_name, const char *host_target,
                                       uint16_t port, uint16_t txt_length, const unsigned char *txt, void *context);
typedef void (*dnssd_address_reply_fn)(dnssd_ref *ref, dnssd_flags_t flags, uint32_t interface_index,
                                       dnssd_error_t error, const char *host_name, const struct sockaddr *address,
                                       uint32_t ttl, void *context);

dnssd_error_t dnssd_create_connection(dnssd_ref **connection);
// The descriptor to wait on; -1 for no reference.
int dnssd_ref_socket(const dnssd_ref *ref);
// Delivers the results waiting on the reference's connection; returns at once
// when none waits. DNSSD_ERR_SERVICE_NOT_RUNNING once the daemon has gone and
// everything it sent has been delivered.
dnssd_error_t dnssd_process_result(dnssd_ref *ref);
// Stops the operation; releasing a connection stops every operation on it.
void dnssd_ref_release(dnssd_ref *ref);

// interface_index 0: every interface.
dnssd_error_t dnssd_browse(dnssd_ref **ref, dnssd_flags_t flags, uint32_t interface_index, const char *type,
                           const char *domain, dnssd_browse_reply_fn fn, void *context);
dnssd_error_t dnssd_resolve(dnssd_ref **ref, dnssd_flags_t flags, uint32_t interface_index, const char *name,
                            const char *type, const char *domain, dnssd_resolve_reply_fn fn, void *context);
dnssd_error_t dnssd_get_addr_info(dnssd_ref **ref, dnssd_flags_t flags, uint32_t interface_index,
                                  uint32_t protocols, const char *host_name, dnssd_address_reply_fn fn,
                                  void *context);
// Asks the daemon to check a record it holds, so a stale one can be dropped.
dnssd_error_t dnssd_reconfirm_record(dnssd_flags_t flags, uint32_t interface_index, const char *full_name,
                                     uint16_t rrtype, uint16_t rrclass, uint16_t rdata_length, const void *rdata);
dnssd_error_t dnssd_get_daemon_version(uint32_t *version);

// instance.type.domain. with the instance's dots and backslashes escaped; the
// instance may be null. 0, or -1 when a part is missing or the name does not
// fit DNSSD_MAX_DOMAIN_NAME bytes.
int dnssd_construct_full_name(char *full_name, const char *instance, const char *type, const char *domain);

// TXT records: the value of a key (keys compare without regard to case), null
// when the key is absent or has no '='; value_length gets its length. A string
// whose length runs past the record ends the search.
const void *dnssd_txt_get_value(uint16_t txt_length, const void *txt, const char *key, uint8_t *value_length);
int dnssd_txt_contains_key(uint16_t txt_length, const void *txt, const char *key);
