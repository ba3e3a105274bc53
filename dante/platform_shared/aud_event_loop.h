#pragma once
// The Dante library's single-threaded event loop: timers, polls, socket
// handlers, calls deferred to the end of a pass, a heartbeat and an interface
// change watch. Everything registered belongs to the thread that runs
// aud_event_loop_process; nothing is locked. Records of a set that is in a
// pass are only marked by callbacks and completed when the pass ends, so a
// callback may remove any record, its own included.
//
// Every absolute time here (timer expiries, poll deadlines, pass times, wait
// limits and the statistics' times) is on the monotonic clock
// (aud_utime_get_monotonic): a caller that hands in an expiry or a deadline
// takes it from that clock, so a step of the wall clock neither ends nor
// stretches a wait.

#include "aud_error.h"
#include "aud_types.h"

#include <cstdint>
#include <sys/select.h>

struct aud_env;

typedef struct aud_event_loop aud_event_loop_t;
typedef struct aud_event_timer aud_event_timer_t;
typedef struct aud_timer_event aud_timer_event_t;
typedef struct aud_event_poll aud_event_poll_t;
typedef struct aud_poll_event aud_poll_event_t;
typedef struct aud_event_socket aud_event_socket_t;
typedef struct aud_socket_event aud_socket_event_t;
typedef struct aud_event_postproc aud_event_postproc_t;
typedef struct aud_interface_handle aud_interface_handle_t;

// Status of timers, polls and socket handlers.
enum
{
    AUD_EVENT_STATUS_ACTIVE = 0,
    AUD_EVENT_STATUS_ADDED = 1,
    AUD_EVENT_STATUS_REMOVED = 2,
    AUD_EVENT_STATUS_FIRED = 3,
    AUD_EVENT_STATUS_UPDATED = 4,
    AUD_EVENT_STATUS_STOPPED = 5
};

// Callbacks get 0 as cause when a pass calls them.
typedef void (*aud_timer_event_fn)(aud_error_t cause, aud_timer_event_t *timer);
typedef void (*aud_poll_event_fn)(aud_error_t cause, aud_poll_event_t *poll);
typedef void (*aud_socket_event_fn)(aud_error_t cause, aud_socket_t socket, int kind, void *user);
// cause 0 in a pass, 1 when the loop is deleted.
typedef void (*aud_event_postproc_fn)(int cause, aud_event_loop_t *loop, uint32_t id, void *user);
// reason 0 with the changed interfaces (bit index mod 32); 1 when the watch ends.
typedef void (*aud_interface_notify_fn)(int reason, aud_interface_handle_t *handle, uint32_t mask);

// ---- timers ----

enum
{
    AUD_TIMER_EVENT_FLAG_STATIC_ALLOC = 0x1
};

#define AUD_TIMER_EVENT_TAG_SIZE 16

struct aud_timer_event
{
    aud_event_timer_t *parent;
    aud_timer_event_fn fn;
    void *user;
    uint32_t flags;
    aud_utime_t time; // absolute expiry
    aud_utime_t period; // 0 for a one-shot timer
    uint32_t status;
    const char *tag_func;
    char tag[AUD_TIMER_EVENT_TAG_SIZE];
    aud_list_node_t list;
};

struct aud_event_timer
{
    aud_list_t list; // armed timers, earliest first
    aud_list_t *processing; // the delayed list while a pass runs, else null
    aud_list_t delayed;
};

// A static timer: survives expiry and stopping; freed only by aud_timer_event_remove.
aud_error_t aud_event_loop_timer_alloc(aud_event_loop_t *loop, aud_timer_event_fn fn, void *user,
                                       aud_timer_event_t **timer);
// Expiry = time (or now), plus the delay when given.
aud_error_t aud_event_loop_timer_add_single(aud_event_loop_t *loop, aud_timer_event_fn fn, const aud_utime_t *time,
                                            const aud_utime_t *delay, void *user, aud_timer_event_t **timer);
// First expiry or now + period; 3 for a period that is not positive.
aud_error_t aud_event_loop_timer_add_recurring(aud_event_loop_t *loop, aud_timer_event_fn fn,
                                               const aud_utime_t *first, const aud_utime_t *period, void *user,
                                               aud_timer_event_t **timer);
aud_error_t aud_timer_event_update_single(aud_timer_event_t *timer, const aud_utime_t *time,
                                          const aud_utime_t *delay);
aud_error_t aud_timer_event_update_recurring(aud_timer_event_t *timer, const aud_utime_t *first,
                                             const aud_utime_t *period);
// Static timers only (3 otherwise).
aud_error_t aud_timer_event_stop(aud_timer_event_t *timer);
aud_error_t aud_timer_event_remove(aud_timer_event_t *timer);
aud_bool_t aud_timer_event_is_active(const aud_timer_event_t *timer);
aud_bool_t aud_timer_event_is_recurring(const aud_timer_event_t *timer);
aud_bool_t aud_timer_event_is_static(const aud_timer_event_t *timer);
void *aud_timer_event_user(const aud_timer_event_t *timer);
void aud_timer_event_set_user(aud_timer_event_t *timer, void *user);
// Null while the timer is stopped.
const aud_utime_t *aud_timer_event_time(const aud_timer_event_t *timer);
aud_error_t aud_timer_event_set_tag(aud_timer_event_t *timer, const char *func, const char *text);
const char *aud_timer_event_tag(const aud_timer_event_t *timer);
const char *aud_timer_event_tag_func(const aud_timer_event_t *timer);

void aud_event_timer_update_limit(const aud_event_timer_t *set, aud_utime_t *limit);
aud_error_t aud_event_timer_process(aud_event_timer_t *set, const aud_utime_t *now, unsigned int *count);
void aud_event_timer_validate(const aud_event_timer_t *set);
aud_error_t aud_event_timer_new(aud_event_loop_t *loop);
aud_error_t aud_event_timer_delete(aud_event_loop_t *loop);
void aud_event_timer_remove_all(aud_event_timer_t *set);

// ---- polls ----

struct aud_poll_event
{
    aud_event_poll_t *parent;
    aud_poll_event_fn fn;
    void *user;
    aud_utime_t deadline; // absolute; seconds 0 means none
    aud_utime_t period; // 0 means none
    uint32_t status;
    aud_list_node_t list;
};

struct aud_event_poll
{
    aud_list_t list;
    aud_bool_t processing;
};

aud_error_t aud_event_loop_poll_add(aud_event_loop_t *loop, aud_poll_event_fn fn, void *user,
                                    aud_poll_event_t **poll);
aud_error_t aud_poll_event_remove(aud_poll_event_t *poll);
aud_error_t aud_poll_event_set_timeout(aud_poll_event_t *poll, const aud_utime_t *time);
aud_error_t aud_poll_event_set_delay(aud_poll_event_t *poll, const aud_utime_t *delay);
aud_error_t aud_poll_event_set_period(aud_poll_event_t *poll, const aud_utime_t *period);
const aud_utime_t *aud_poll_event_timeout(const aud_poll_event_t *poll);
void *aud_poll_event_user(const aud_poll_event_t *poll);
void aud_poll_event_set_user(aud_poll_event_t *poll, void *user);
void aud_event_poll_update_limit(aud_event_poll_t *set, aud_utime_t *limit);
aud_error_t aud_event_poll_new(aud_event_loop_t *loop);
aud_error_t aud_event_poll_delete(aud_event_loop_t *loop);
void aud_event_poll_remove_all(aud_event_poll_t *set);
aud_error_t aud_event_poll_process(aud_event_poll_t *set, unsigned int *count);
void aud_event_poll_validate(const aud_event_poll_t *set);

// ---- socket handlers ----

enum
{
    AUD_SOCKET_EVENT_READ = 0,
    AUD_SOCKET_EVENT_WRITE = 1,
    AUD_SOCKET_EVENT_EXCEPTION = 2,
    AUD_NUM_SOCKET_EVENT_TYPES = 3
};

// Modes of aud_event_loop_socket_update.
enum
{
    DONT_CARE = 0,
    MUST_EXIST = 1,
    MUST_NOT_EXIST = 2
};

typedef struct aud_socket_event_kind
{
    aud_list_t list;
    fd_set fds;
    int nfds; // highest descriptor + 1
} aud_socket_event_kind_t;

struct aud_event_socket
{
    aud_socket_event_kind_t kinds[AUD_NUM_SOCKET_EVENT_TYPES];
    aud_bool_t processing;
};

struct aud_socket_event
{
    aud_event_socket_t *sets;
    aud_socket_t socket;
    int kind;
    aud_socket_event_fn fn;
    void *user;
    uint32_t status;
    aud_list_node_t list;
};

// Adds, changes or (fn null) removes the handler of a descriptor for a kind.
// 3 for no loop, a kind above 2, or a descriptor that is negative or beyond
// what select can watch; 11 or 20 when the mode is not met; 6.
aud_error_t aud_event_loop_socket_update(aud_event_loop_t *loop, aud_socket_t socket, int kind,
                                         aud_socket_event_fn fn, void *user, int mode);

// ---- deferred calls ----

typedef struct aud_event_postproc_entry
{
    aud_event_postproc_fn fn;
    void *user;
} aud_event_postproc_entry_t;

typedef struct aud_event_postproc_array
{
    aud_event_postproc_entry_t *entries;
    uint32_t capacity;
    uint32_t len;
} aud_event_postproc_array_t;

#define AUD_EVENT_POSTPROC_INITIAL_CAPACITY 16
// Ids of entries in the second array carry this bit.
#define AUD_EVENT_POSTPROC_ID_B 0x80000000u

struct aud_event_postproc
{
    aud_event_postproc_array_t a;
    aud_event_postproc_array_t b;
    aud_event_postproc_array_t *main; // new entries go here
    aud_event_postproc_array_t *other;
};

aud_error_t aud_event_loop_postproc_add(aud_event_loop_t *loop, uint32_t *id, aud_event_postproc_fn fn, void *user);
aud_error_t aud_event_loop_postproc_remove(aud_event_loop_t *loop, uint32_t id, aud_event_postproc_fn fn, void *user);
aud_error_t aud_event_postproc_init(aud_event_postproc_t *queue);
void aud_event_postproc_uninit(aud_event_postproc_t *queue);
aud_error_t aud_event_postproc_add(aud_event_postproc_t *queue, uint32_t *id, aud_event_postproc_fn fn, void *user);
aud_error_t aud_event_postproc_remove(aud_event_postproc_t *queue, uint32_t id, aud_event_postproc_fn fn,
                                      void *user);
aud_error_t aud_event_postproc_process(aud_event_postproc_t *queue, aud_event_loop_t *loop, unsigned int *count);
aud_error_t aud_event_postproc_process_with_cause(aud_event_postproc_t *queue, int cause, aud_event_loop_t *loop,
                                                  unsigned int *count);

// ---- the loop ----

enum
{
    AUD_EVENT_LOOP_STATS_FLAG_ENABLED = 0x1,
    AUD_EVENT_LOOP_STATS_FLAG_TIMES = 0x4,
    AUD_EVENT_LOOP_STATS_FLAG_RECHECK = 0x8
};

typedef struct aud_event_loop_stats
{
    uint32_t flags;
    uint32_t total;
    uint32_t timers;
    uint32_t polls;
    uint32_t sockets[AUD_NUM_SOCKET_EVENT_TYPES];
    uint32_t postprocs;
    aud_utime_t pass_time;
    aud_utime_t limit;
    aud_utime_t before_wait;
    aud_utime_t after_wait;
    aud_utime_t after_handlers;
    uint32_t still_ready; // descriptors still ready after the handlers
} aud_event_loop_stats_t;

// Heartbeat events (mask bits); PRE_POSTPROC shares the PRE_TIMER bit.
enum
{
    AUD_EVENT_LOOP_HEARTBEAT_AT_START = 0x1,
    AUD_EVENT_LOOP_HEARTBEAT_AT_END = 0x2,
    AUD_EVENT_LOOP_HEARTBEAT_PRE_TIMER = 0x10,
    AUD_EVENT_LOOP_HEARTBEAT_PRE_POLL = 0x100,
    AUD_EVENT_LOOP_HEARTBEAT_PRE_SOCKET = 0x1000,
    AUD_EVENT_LOOP_HEARTBEAT_PRE_POSTPROC = 0x10
};

struct aud_event_loop
{
    aud_event_timer_t *timers;
    aud_event_poll_t *polls;
    aud_event_socket_t *sockets;
    aud_event_postproc_t postproc;
    aud_bool_t processing;
    aud_socket_t heartbeat_socket;
    uint32_t heartbeat_events;
};

aud_error_t aud_event_loop_new(aud_event_loop_t **loop);
// 5 during a pass; runs the pending deferred calls with cause 1.
aud_error_t aud_event_loop_delete(aud_event_loop_t *loop);
// One pass: due timers, polls, a wait for the sockets until the next deadline
// (time-out, 60 s without one) and their handlers, then the deferred calls.
aud_error_t aud_event_loop_process(aud_event_loop_t *loop, const aud_utime_t *timeout,
                                   aud_event_loop_stats_t *stats);
aud_error_t aud_event_loop_process_sockets(aud_event_loop_t *loop, aud_event_loop_stats_t *stats);
aud_error_t aud_event_loop_set_heartbeat_socket(aud_event_loop_t *loop, aud_socket_t socket);
void aud_event_loop_set_heartbeat_events(aud_event_loop_t *loop, uint32_t mask);
uint32_t aud_event_loop_heartbeat_events(const aud_event_loop_t *loop);
void aud_event_loop_validate(const aud_event_loop_t *loop);
const char *aud_socket_event_type_to_string(int kind);
const char *aud_event_loop_update_to_string(int mode);

aud_error_t aud_event_socket_new(aud_event_loop_t *loop);
aud_error_t aud_event_socket_delete(aud_event_loop_t *loop);
// One socket pass: waits until limit (none: no wait) and calls the ready handlers.
aud_error_t aud_event_socket_process(aud_event_socket_t *sets, const aud_utime_t *limit,
                                     aud_event_loop_stats_t *stats);

// ---- interface change watch ----

struct aud_interface_handle
{
    aud_event_loop_t *loop;
    aud_socket_t socket;
    aud_interface_notify_fn fn;
    void *context;
};

aud_error_t aud_interface_add_notify(aud_event_loop_t *loop, aud_interface_notify_fn fn, void *context,
                                     aud_interface_handle_t **handle);
aud_error_t aud_interface_add_notify_with_env(struct aud_env *env, aud_interface_notify_fn fn, void *context,
                                              aud_interface_handle_t **handle);
aud_error_t aud_interface_handle_remove(aud_interface_handle_t *handle);
void *aud_interface_handle_user(const aud_interface_handle_t *handle);
