#pragma once
// The tool layer's glue between the DNS-SD service and the Dante library's
// sockets and event loop: processing one reference's pending result without
// blocking, a handle that can share one daemon connection among many service
// references, per-service registration with an event loop, a bounded wait for
// one result, the browsing domain, and work deferred until a batch of results
// flagged as more-coming is complete.
//
// Results of dt_dns_sd_process_result: 0, a negative DNS-SD code or a positive
// aud_error_t. The others: 0, DT_DNSSD_ERR_* or an event loop's aud_error_t.

#include "dante/platform_shared/aud_error.h"
#include "dante/platform_shared/aud_event_loop.h"
#include "dante/platform_shared/aud_types.h"
#include "dante/src/discovery/dnssd/dnssd_client.h"

#include <cstddef>
#include <cstdint>

enum
{
    DT_DNSSD_ERR_NOMEMORY = -255,
    DT_DNSSD_ERR_CONNECT = -254,
    DT_DNSSD_ERR_NOTFOUND = -246,
    DT_DNSSD_ERR_WAIT = -1
};

// Flags of dt_dnssd_new_with_size.
enum
{
    DT_DNSSD_FLAG_SHARED = 0x1
};

#define DT_DNSSD_POSTPROCESS_ENTRIES 32

typedef struct dt_dnssd dt_dnssd_t;
typedef struct dt_dnssd_service dt_dnssd_service_t;

// Called with the address of a variable holding the entry's context.
typedef void (*dt_dnssd_postprocess_fn)(void *context_address);

typedef struct dt_dnssd_postprocess_entry
{
    dt_dnssd_postprocess_fn fn;
    void *context;
    dt_dnssd_service_t *service;
} dt_dnssd_postprocess_entry_t;

typedef struct dt_dnssd_postprocess_node
{
    uint32_t used;
    struct dt_dnssd_postprocess_node *_next;
    dt_dnssd_postprocess_entry_t entries[DT_DNSSD_POSTPROCESS_ENTRIES];
} dt_dnssd_postprocess_node_t;

typedef struct dt_dnssd_postprocess
{
    dt_dnssd_postprocess_node_t *pending;
    dt_dnssd_postprocess_node_t *processing;
} dt_dnssd_postprocess_t;

struct dt_dnssd
{
    aud_event_loop_t *loop;
    dnssd_ref *shared;
    uint32_t flags; // DNSSD_FLAG_SHARE_CONNECTION in shared mode
    char *domain;
    dt_dnssd_postprocess_t postprocess;
};

struct dt_dnssd_service
{
    dt_dnssd_t *handle;
    dnssd_ref *sdref;
    int shared; // a sub-reference on the handle's shared connection
    dt_dnssd_postprocess_t postprocess;
};

int32_t dt_dns_sd_process_result(aud_socket_t socket, dnssd_ref *ref);

int dt_dnssd_new_with_size(aud_event_loop_t *loop, dt_dnssd_t **handle, uint32_t flags, size_t size);
void dt_dnssd_release(dt_dnssd_t *handle);
aud_error_t dt_dnssd_set_domain(dt_dnssd_t *handle, const char *domain);
const char *dt_dnssd_domain(const dt_dnssd_t *handle);
const char *dt_dnssd_domain_name(const dt_dnssd_t *handle);
int dt_dnssd_init_service(dt_dnssd_t *handle, dt_dnssd_service_t *service);
int dt_dnssd_add_handler(dt_dnssd_t *handle, dnssd_ref *ref, dt_dnssd_service_t *service);
int dt_dnssd_remove_handler(dt_dnssd_service_t *service);
int dt_dnssd_release_service(dt_dnssd_service_t *service);
void dt_dnssd_disconnect_service(dt_dnssd_service_t *service);
void dt_dnssd_disconnect_sdref(dt_dnssd_t *handle, dnssd_ref *ref);
int dt_dnssd_set_notify_when_done(dt_dnssd_service_t *service, dt_dnssd_postprocess_fn fn, void *context);
int dt_dnssd_clear_notify_when_done(dt_dnssd_service_t *service, dt_dnssd_postprocess_fn fn, void *context);
void dt_dnssd_process_morecoming(dt_dnssd_service_t *service, dnssd_flags_t flags);
// Waits up to timeout (none: 0.5 s) for one result and processes it: 0, or
// -246 when none came in time, -1 on another failure.
int dt_dnssd_sdref_process_one(dnssd_ref *ref, const aud_utime_t *timeout);

void dt_dnssd_postprocess_init(dt_dnssd_postprocess_t *lists);
void dt_dnssd_postprocess(dt_dnssd_postprocess_t *lists);
int dt_dnssd_postprocess_add_node(dt_dnssd_postprocess_t *lists, dt_dnssd_postprocess_fn fn, void *context,
                                  dt_dnssd_service_t *service);
int dt_dnssd_postprocess_remove_node(dt_dnssd_postprocess_t *lists, dt_dnssd_postprocess_fn fn, void *context);
int dt_dnssd_postprocess_remove_service(dt_dnssd_postprocess_t *lists, dt_dnssd_service_t *service);
