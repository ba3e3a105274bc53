#pragma once
// The environment every Dante library client is created with: its log and,
// optionally, the event loop it registers with. the_env is the one shared,
// reference-counted instance. Nothing here is locked: callers on several
// threads serialise setup, release and client creation with a lock of their own.

#include "aud_error.h"
#include "aud_event_loop.h"
#include "aud_log.h"
#include "aud_types.h"

#include <cstddef>
#include <cstdint>

enum
{
    AUD_ENV_FLAG_LOCAL = 0x1, // a private environment, not the_env
    AUD_ENV_FLAG_OWNS_LOG = 0x2,
    AUD_ENV_FLAG_OWNS_EVENTS = 0x4
};

#define AUD_ENV_HOSTNAME_SIZE 256

typedef struct aud_env
{
    aud_log_t *log;
    aud_event_loop_t *events; // null: clients are driven by their callers
    uint32_t refcount;
    uint32_t flags;
} aud_env_t;

extern aud_env the_env;

// A reference to the_env; the first one starts the platform and makes the log.
aud_error_t aud_env_setup(aud_env **env);
// The same, and the first reference also makes an event loop.
aud_error_t aud_env_setup_all(aud_env **env);
aud_error_t aud_env_setup_internal(aud_env **env, aud_log_t *log, aud_event_loop_t *loop);
// A private environment with the given log and loop (not owned) or new ones.
aud_error_t aud_env_setup_local(aud_env **env, aud_log_t *log, aud_event_loop_t *loop);
aud_error_t aud_env_setup_local_no_log(aud_env **env, aud_event_loop_t *loop);
void aud_env_release(aud_env *env);
// the_env while it has references, else null.
aud_env *aud_env_get(void);
aud_error_t aud_env_set_log(aud_env *env, aud_log_t *log);
void aud_env_set_events(aud_env *env, aud_event_loop_t *loop);
void aud_env_set_hostname(const char *name);
// The override when set (8 when it does not fit), else the system's host name.
aud_error_t aud_env_get_hostname(char *buffer, size_t size);
