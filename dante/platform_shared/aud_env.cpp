/*
 * Creates, shares and releases the environments that library clients are built on. Setup calls
 * either count a reference on the single the_env, filled by the first of them, or allocate a
 * private environment marked as local. The ownership flags record which log and loop an
 * environment made itself, and release and the setters delete only those. Each successful setup
 * needs one release, and the last one on the_env also shuts the platform down.
 */
#include "aud_env.h"

#include "aud_sockaddr.h"
#include "aud_string.h"
#include "aud_time.h"

#include <cstdlib>
#include <cstring>

// A count of 0 means not set up: log and events are then null, and aud_env_get() hides the
// instance.
aud_env the_env = {nullptr, nullptr, 0, 0};

namespace {

// An empty first character means that no override is set.
char g_hostname_override[AUD_ENV_HOSTNAME_SIZE];

// Only the call that finds no references builds anything. While the_env is in use, withLoop has no
// effect: a plain setup followed by aud_env_setup_all() leaves the events as they were.
aud_error_t setupShared(aud_env **env, bool withLoop)
{
    if (!env)
        return AUD_ERR_INVALIDPARAMETER;
    if (the_env.refcount == 0) {
        aud_platform_startup();
        aud_log_t *log = aud_log_new();
        if (!log)
            return AUD_ERR_NOMEMORY;
        if (withLoop) {
            aud_event_loop_t *loop = nullptr;
            const aud_error_t result = aud_event_loop_new(&loop);
            if (result != AUD_SUCCESS) {
                // Nothing has been stored in the_env yet, so deleting the log leaves its fields
                // unchanged.
                aud_log_delete(log);
                return result;
            }
            the_env.events = loop;
            the_env.flags |= AUD_ENV_FLAG_OWNS_EVENTS;
        }
        the_env.log = log;
        the_env.flags |= AUD_ENV_FLAG_OWNS_LOG;
    }
    the_env.refcount++;
    *env = &the_env;
    return AUD_SUCCESS;
}

// A given log or loop is used without being owned and must outlive the environment. Without a log,
// makeLog decides between a new one and none at all; without a loop a new one is made.
aud_error_t setupLocal(aud_env **env, aud_log_t *log, bool makeLog, aud_event_loop_t *loop)
{
    if (!env)
        return AUD_ERR_INVALIDPARAMETER;
    auto *local = static_cast<aud_env *>(calloc(1, sizeof(aud_env)));
    if (!local)
        return AUD_ERR_NOMEMORY;
    local->flags = AUD_ENV_FLAG_LOCAL;
    if (log) {
        local->log = log;
    } else if (makeLog) {
        local->log = aud_log_new();
        if (!local->log) {
            free(local);
            return AUD_ERR_NOMEMORY;
        }
        local->flags |= AUD_ENV_FLAG_OWNS_LOG;
    }
    if (loop) {
        local->events = loop;
    } else {
        const aud_error_t result = aud_event_loop_new(&local->events);
        if (result != AUD_SUCCESS) {
            // Only a log made above is deleted; the caller's own stays.
            if (local->flags & AUD_ENV_FLAG_OWNS_LOG)
                aud_log_delete(local->log);
            free(local);
            return result;
        }
        local->flags |= AUD_ENV_FLAG_OWNS_EVENTS;
    }
    local->refcount = 1;
    *env = local;
    return AUD_SUCCESS;
}

} // namespace

aud_error_t aud_env_setup(aud_env **env)
{
    return setupShared(env, false);
}

aud_error_t aud_env_setup_all(aud_env **env)
{
    return setupShared(env, true);
}

// Allowed only while the_env has no references. The loop is stored as given, null included, and
// stays the caller's, whereas a missing log is made and owned.
aud_error_t aud_env_setup_internal(aud_env **env, aud_log_t *log, aud_event_loop_t *loop)
{
    AUD_ASSERT(the_env.refcount == 0);
    aud_platform_startup();
    if (log) {
        the_env.log = log;
    } else {
        the_env.log = aud_log_new();
        if (!the_env.log)
            return AUD_ERR_NOMEMORY;
        the_env.flags |= AUD_ENV_FLAG_OWNS_LOG;
    }
    the_env.events = loop;
    the_env.refcount++;
    if (env)
        *env = &the_env;
    return AUD_SUCCESS;
}

aud_error_t aud_env_setup_local(aud_env **env, aud_log_t *log, aud_event_loop_t *loop)
{
    return setupLocal(env, log, true, loop);
}

aud_error_t aud_env_setup_local_no_log(aud_env **env, aud_event_loop_t *loop)
{
    return setupLocal(env, nullptr, false, loop);
}

// A private environment has exactly one reference and is destroyed at once. The shared one is
// counted: after three setups, the first two releases only lower the count.
void aud_env_release(aud_env *env)
{
    AUD_ASSERT(env);
    if (env->flags & AUD_ENV_FLAG_LOCAL) {
        AUD_ASSERT(env->refcount == 1);
        if (env->flags & AUD_ENV_FLAG_OWNS_EVENTS)
            aud_event_loop_delete(env->events);
        if (env->flags & AUD_ENV_FLAG_OWNS_LOG)
            aud_log_delete(env->log);
        env->flags = 0;
        env->refcount = 0;
        free(env);
        return;
    }
    AUD_ASSERT(env == &the_env);
    AUD_ASSERT(env->refcount > 0);
    env->refcount--;
    if (env->refcount > 0)
        return;
    if (env->flags & AUD_ENV_FLAG_OWNS_LOG) {
        aud_log_delete(env->log);
        // the_env is used again by the next setup. A flag left over would make a later release
        // delete a log that its caller still owns.
        env->flags &= ~static_cast<uint32_t>(AUD_ENV_FLAG_OWNS_LOG);
    }
    env->log = nullptr;
    if (env->flags & AUD_ENV_FLAG_OWNS_EVENTS) {
        aud_event_loop_delete(env->events);
        env->flags &= ~static_cast<uint32_t>(AUD_ENV_FLAG_OWNS_EVENTS);
    }
    env->events = nullptr;
    aud_platform_shutdown();
}

aud_env *aud_env_get(void)
{
    // Adds no reference, so the pointer is good only as long as somebody else holds one.
    return the_env.refcount > 0 ? &the_env : nullptr;
}

aud_error_t aud_env_set_log(aud_env *env, aud_log_t *log)
{
    if (!env || !log)
        return AUD_ERR_INVALIDPARAMETER;
    AUD_ASSERT(env == &the_env);
    if (env->flags & AUD_ENV_FLAG_OWNS_LOG) {
        aud_log_delete(env->log);
        env->flags &= ~static_cast<uint32_t>(AUD_ENV_FLAG_OWNS_LOG);
    }
    // The new log stays the caller's: the ownership flag is clear now, so the last release will
    // not delete it.
    env->log = log;
    return AUD_SUCCESS;
}

void aud_env_set_events(aud_env *env, aud_event_loop_t *loop)
{
    AUD_ASSERT(env == &the_env);
    // A loop the environment made itself would otherwise be deleted by the last
    // release in place of the caller's, which it does not own.
    if ((env->flags & AUD_ENV_FLAG_OWNS_EVENTS) && env->events != loop) {
        aud_event_loop_delete(env->events);
        env->flags &= ~static_cast<uint32_t>(AUD_ENV_FLAG_OWNS_EVENTS);
    }
    env->events = loop;
}

// Null or an empty name removes the override.
void aud_env_set_hostname(const char *name)
{
    if (name && name[0])
        aud_strlcpy(g_hostname_override, name, sizeof g_hostname_override);
    else
        g_hostname_override[0] = '\0';
}

aud_error_t aud_env_get_hostname(char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return AUD_ERR_INVALIDPARAMETER;
    if (!g_hostname_override[0]) {
        aud_inet_get_host_name(buffer, size);
        return AUD_SUCCESS;
    }
    const size_t needed = aud_strlcpy(buffer, g_hostname_override, size);
    // The copy reports the full length without the terminator. A name of 6 characters needs 7
    // bytes: a size of 7 succeeds, while 6 gives a cut name and AUD_ERR_TRUNCATED.
    return needed + 1 > size ? AUD_ERR_TRUNCATED : AUD_SUCCESS;
}
