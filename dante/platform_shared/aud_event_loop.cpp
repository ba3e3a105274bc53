/*
 * Runs a select-based event loop one pass at a time. A pass reads the clock once, fires due
 * timers, calls the polls, waits in select until the nearest deadline, calls handlers of ready
 * sockets and finally runs the deferred calls. Timers and polls come first so that the deadlines
 * they set can shorten the wait. Each set has a processing flag: while it is raised, callbacks
 * change only the status of existing records, and a sweep afterwards frees or activates them. The
 * loop owns its records and the heartbeat socket, but not the descriptors that handlers watch.
 */
#include "aud_event_loop.h"

#include "aud_list.h"
#include "aud_socket.h"
#include "aud_time.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/select.h>

namespace {

const aud_utime_t kDefaultWait = {60, 0};

// Relies on aud_poll_event_t being the owner given to aud_list_node_init in
// aud_event_loop_poll_add, so it may be used only on nodes of a poll list.
aud_poll_event_t *pollOf(aud_list_node_t *node)
{
    return static_cast<aud_poll_event_t *>(node->owner);
}

aud_socket_event_t *handlerOf(aud_list_node_t *node)
{
    return static_cast<aud_socket_event_t *>(node->owner);
}

// Either field counts, so a period of 0 s and 500000 us is set. Deadlines are judged by their
// seconds alone, where 0 means none.
bool isSet(const aud_utime_t *time)
{
    return time->tv_sec != 0 || time->tv_usec != 0;
}

// The stamp is the pass time, a monotonic reading: whoever watches the
// heartbeat measures the loop's progress by it, it is not a date.
void heartbeat(aud_event_loop_t *loop, uint32_t event, const char *name, const aud_utime_t *now)
{
    if (!aud_socket_is_valid(loop->heartbeat_socket) || !(loop->heartbeat_events & event))
        return;
    char text[512];
    const int length = snprintf(text, sizeof text, "%ld.%lu: %s", static_cast<long>(now->tv_sec),
                                static_cast<unsigned long>(now->tv_usec), name);
    if (length <= 0)
        return;
    // snprintf reports the length without the terminator, which is sent too: "12.500000: PRE_POLL"
    // has 19 characters and goes out as 20 bytes. A text that was cut fills the whole buffer, its
    // terminator included.
    size_t size = static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) + 1 : sizeof text;
    // The result is ignored, so a heartbeat that cannot be sent does not end the pass.
    aud_socket_send(loop->heartbeat_socket, text, &size);
}

// Must not run while the socket set is in a pass, because the walk may still hold the node. The
// kind's nfds is not lowered; it stays an upper bound, which select accepts. The descriptor itself
// is left open for its owner.
void freeSocketHandler(aud_socket_event_kind_t *kind, aud_socket_event_t *handler)
{
    aud_list_remove(&handler->list);
    FD_CLR(handler->socket, &kind->fds);
    free(handler);
}

// Allocates an array on its first use, so a queue that never gets a call costs no heap memory. On
// failure the array is unchanged and a later add can try again.
aud_error_t ensureStorage(aud_event_postproc_t *queue, aud_event_postproc_array_t *array)
{
    if (array->entries)
        return AUD_SUCCESS;
    // Starts at the size the other array has already grown to: if one reached 32 entries, the
    // second begins with 32 instead of 16.
    const uint32_t capacity = queue->a.capacity > queue->b.capacity ? queue->a.capacity : queue->b.capacity;
    // The zeroed entries matter: aud_event_postproc_add asserts that a slot has no function before
    // it fills it.
    auto *entries = static_cast<aud_event_postproc_entry_t *>(calloc(capacity, sizeof(aud_event_postproc_entry_t)));
    if (!entries)
        return AUD_ERR_NOMEMORY;
    array->entries = entries;
    array->capacity = capacity;
    return AUD_SUCCESS;
}

} // namespace

// ---- polls ----

aud_error_t aud_event_loop_poll_add(aud_event_loop_t *loop, aud_poll_event_fn fn, void *user,
                                    aud_poll_event_t **poll)
{
    if (!loop || !loop->polls || !fn || !poll)
        return AUD_ERR_INVALIDPARAMETER;
    auto *created = static_cast<aud_poll_event_t *>(calloc(1, sizeof(aud_poll_event_t)));
    if (!created)
        return AUD_ERR_NOMEMORY;
    created->parent = loop->polls;
    created->fn = fn;
    created->user = user;
    // A poll added by another poll's callback must not be called by the walk in progress. ADDED
    // keeps it out until the sweep at the end of aud_event_poll_process makes it ACTIVE.
    created->status = loop->polls->processing ? AUD_EVENT_STATUS_ADDED : AUD_EVENT_STATUS_ACTIVE;
    aud_list_node_init(&created->list, created);
    // Inserting at the tail makes polls run in the order in which they were added.
    aud_list_insert_tail(&loop->polls->list, &created->list);
    *poll = created;
    return AUD_SUCCESS;
}

// Frees the record at once outside a poll pass, so the pointer is dead on return. Within a pass
// the record stays in the list until the sweep, which lets a callback remove itself or the next
// poll without breaking the walk.
aud_error_t aud_poll_event_remove(aud_poll_event_t *poll)
{
    if (!poll)
        return AUD_ERR_INVALIDPARAMETER;
    if (poll->parent->processing) {
        poll->status = AUD_EVENT_STATUS_REMOVED;
        return AUD_SUCCESS;
    }
    aud_list_remove(&poll->list);
    free(poll);
    return AUD_SUCCESS;
}

// Sets an absolute deadline that limits the next wait; null clears it. A time whose seconds are 0
// after normalising also counts as no deadline.
aud_error_t aud_poll_event_set_timeout(aud_poll_event_t *poll, const aud_utime_t *time)
{
    if (!poll)
        return AUD_ERR_INVALIDPARAMETER;
    if (time) {
        poll->deadline = *time;
        aud_utime_normalise(&poll->deadline);
    } else {
        poll->deadline = aud_utime_t{0, 0};
    }
    return AUD_SUCCESS;
}

// Turns a relative delay into a monotonic deadline: at 100.25 s a delay of 0.5 s gives 100.75 s.
// Null clears the deadline, while a negative delay is refused and leaves the old one in place.
aud_error_t aud_poll_event_set_delay(aud_poll_event_t *poll, const aud_utime_t *delay)
{
    if (!poll)
        return AUD_ERR_INVALIDPARAMETER;
    if (!delay) {
        poll->deadline = aud_utime_t{0, 0};
        return AUD_SUCCESS;
    }
    if (delay->tv_sec < 0)
        return AUD_ERR_INVALIDPARAMETER;
    aud_utime_t normalised = *delay;
    aud_utime_normalise(&normalised);
    aud_utime_get_monotonic(&poll->deadline);
    aud_utime_add(&poll->deadline, &normalised);
    return AUD_SUCCESS;
}

// Stores the period only; aud_event_poll_update_limit derives the deadline from it. A deadline
// already set stays as it is. Unlike a refused delay, a negative period also clears the earlier
// one.
aud_error_t aud_poll_event_set_period(aud_poll_event_t *poll, const aud_utime_t *period)
{
    if (!poll)
        return AUD_ERR_INVALIDPARAMETER;
    if (!period) {
        poll->period = aud_utime_t{0, 0};
        return AUD_SUCCESS;
    }
    if (period->tv_sec < 0) {
        poll->period = aud_utime_t{0, 0};
        return AUD_ERR_INVALIDPARAMETER;
    }
    poll->period = *period;
    aud_utime_normalise(&poll->period);
    return AUD_SUCCESS;
}

// Points into the poll, so the result changes with it and dies with it. Inside the poll's own
// callback it is null until that callback sets a new deadline, since the pass clears the old one
// first.
const aud_utime_t *aud_poll_event_timeout(const aud_poll_event_t *poll)
{
    return poll && poll->deadline.tv_sec != 0 ? &poll->deadline : nullptr;
}

void *aud_poll_event_user(const aud_poll_event_t *poll)
{
    return poll ? poll->user : nullptr;
}

void aud_poll_event_set_user(aud_poll_event_t *poll, void *user)
{
    if (poll)
        poll->user = user;
}

// Only ever lowers limit, to the earliest poll deadline. It also arms periodic polls, which is why
// the set is not const.
void aud_event_poll_update_limit(aud_event_poll_t *set, aud_utime_t *limit)
{
    if (!set || !limit)
        return;
    aud_utime_t now = {0, 0};
    bool haveNow = false;
    for (aud_list_node_t *node = set->list.head; node; node = node->next) {
        aud_poll_event_t *poll = pollOf(node);
        // An explicit deadline wins over the period. Without one, the period counts from this
        // moment, after the callbacks have run: at 100.2 s a period of 0.5 s gives 100.7 s, which
        // replaces a limit of 160.2 s. One clock reading serves all polls in the walk.
        if (poll->deadline.tv_sec == 0 && isSet(&poll->period)) {
            if (!haveNow) {
                aud_utime_get_monotonic(&now);
                haveNow = true;
            }
            poll->deadline = now;
            aud_utime_add(&poll->deadline, &poll->period);
        }
        if (poll->deadline.tv_sec > 0 && aud_utime_compare(&poll->deadline, limit) < 0)
            *limit = poll->deadline;
    }
}

aud_error_t aud_event_poll_new(aud_event_loop_t *loop)
{
    if (!loop)
        return AUD_ERR_INVALIDPARAMETER;
    auto *set = static_cast<aud_event_poll_t *>(calloc(1, sizeof(aud_event_poll_t)));
    if (!set)
        return AUD_ERR_NOMEMORY;
    aud_list_init(&set->list);
    loop->polls = set;
    return AUD_SUCCESS;
}

// In a poll pass the records are only marked, and the pass frees them in its sweep. Callbacks are
// not told about the removal in either case.
void aud_event_poll_remove_all(aud_event_poll_t *set)
{
    if (!set)
        return;
    if (set->processing) {
        for (aud_list_node_t *node = set->list.head; node; node = node->next)
            pollOf(node)->status = AUD_EVENT_STATUS_REMOVED;
        return;
    }
    while (aud_list_node_t *node = set->list.head) {
        aud_list_remove(node);
        free(pollOf(node));
    }
}

aud_error_t aud_event_poll_delete(aud_event_loop_t *loop)
{
    if (!loop || !loop->polls)
        return AUD_ERR_INVALIDPARAMETER;
    // The running walk still uses the set and its nodes, so freeing them from inside a poll
    // callback would leave it with dead pointers.
    if (loop->polls->processing)
        return AUD_ERR_INVALIDSTATE;
    aud_event_poll_remove_all(loop->polls);
    free(loop->polls);
    loop->polls = nullptr;
    return AUD_SUCCESS;
}

// Calls every active poll on each pass, whether or not its deadline has come; a deadline only
// bounds the wait before the next pass. A first walk makes the calls and a second one frees
// removed records and activates the rest.
aud_error_t aud_event_poll_process(aud_event_poll_t *set, unsigned int *count)
{
    if (!set)
        return AUD_ERR_INVALIDPARAMETER;
    unsigned int called = 0;
    set->processing = AUD_TRUE;
    aud_list_node_t *next = nullptr;
    for (aud_list_node_t *node = set->list.head; node; node = next) {
        next = node->next;
        aud_poll_event_t *poll = pollOf(node);
        if (poll->status != AUD_EVENT_STATUS_ACTIVE)
            continue;
        // Status and deadline are set before the call, so that whatever the callback does
        // prevails. Set afterwards, they would undo its own removal or wipe the deadline it chose
        // for the next wait.
        poll->status = AUD_EVENT_STATUS_FIRED;
        poll->deadline = aud_utime_t{0, 0};
        poll->fn(AUD_SUCCESS, poll);
        ++called;
    }
    // From here on no callback runs, so records can be unlinked. The next node is read first
    // because the current one may be freed.
    set->processing = AUD_FALSE;
    for (aud_list_node_t *node = set->list.head; node; node = next) {
        next = node->next;
        aud_poll_event_t *poll = pollOf(node);
        if (poll->status == AUD_EVENT_STATUS_REMOVED) {
            aud_list_remove(node);
            free(poll);
        } else {
            poll->status = AUD_EVENT_STATUS_ACTIVE;
        }
    }
    if (count)
        *count = called;
    return AUD_SUCCESS;
}

void aud_event_poll_validate(const aud_event_poll_t *set)
{
    AUD_ASSERT(set);
    AUD_ASSERT(aud_list_validate(&set->list, nullptr) == 0);
    for (const aud_list_node_t *node = set->list.head; node; node = node->next) {
        const aud_poll_event_t *event = static_cast<const aud_poll_event_t *>(node->owner);
        AUD_ASSERT(event->parent == set);
        AUD_ASSERT(event->list.list == &set->list);
        // FIRED, ADDED and REMOVED exist only within a pass; the sweep leaves nothing but ACTIVE
        // behind.
        if (!set->processing)
            AUD_ASSERT(event->status == AUD_EVENT_STATUS_ACTIVE);
    }
}

// ---- socket handlers ----

aud_error_t aud_event_socket_new(aud_event_loop_t *loop)
{
    if (!loop)
        return AUD_ERR_INVALIDPARAMETER;
    auto *sets = static_cast<aud_event_socket_t *>(calloc(1, sizeof(aud_event_socket_t)));
    if (!sets)
        return AUD_ERR_NOMEMORY;
    for (aud_socket_event_kind_t &kind : sets->kinds) {
        aud_list_init(&kind.list);
        FD_ZERO(&kind.fds);
        kind.nfds = 0;
    }
    loop->sockets = sets;
    return AUD_SUCCESS;
}

// Drops all handlers without calling them and without closing their descriptors. It is refused
// during a socket pass, whose walk still needs the records.
aud_error_t aud_event_socket_delete(aud_event_loop_t *loop)
{
    if (!loop || !loop->sockets)
        return AUD_ERR_INVALIDPARAMETER;
    if (loop->sockets->processing)
        return AUD_ERR_INVALIDSTATE;
    for (aud_socket_event_kind_t &kind : loop->sockets->kinds) {
        while (aud_list_node_t *node = kind.list.head)
            freeSocketHandler(&kind, handlerOf(node));
    }
    free(loop->sockets);
    loop->sockets = nullptr;
    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_socket_update(aud_event_loop_t *loop, aud_socket_t socket, int kind,
                                         aud_socket_event_fn fn, void *user, int mode)
{
    // A descriptor beyond the select set cannot be watched: FD_SET would write
    // past the set.
    if (!loop || !loop->sockets || kind < 0 || kind >= AUD_NUM_SOCKET_EVENT_TYPES || socket < 0
        || socket >= FD_SETSIZE)
        return AUD_ERR_INVALIDPARAMETER;
    aud_event_socket_t *sets = loop->sockets;
    aud_socket_event_kind_t *handlers = &sets->kinds[kind];
    aud_socket_event_t *found = nullptr;
    // A bit is set exactly while a record for the descriptor is listed, marked ones included, so a
    // clear bit saves the search. Each kind holds at most one record per descriptor.
    if (FD_ISSET(socket, &handlers->fds)) {
        for (aud_list_node_t *node = handlers->list.head; node; node = node->next) {
            if (handlerOf(node)->socket == socket) {
                found = handlerOf(node);
                break;
            }
        }
    }
    // A record marked as removed counts as absent for the mode check. Adding again revives it
    // instead of creating a second record for the descriptor, and ADDED keeps it from being called
    // on readiness that was measured for the old handler.
    if (found && found->status == AUD_EVENT_STATUS_REMOVED) {
        if (mode == MUST_EXIST)
            return AUD_ERR_NOTFOUND;
        if (fn) {
            found->fn = fn;
            found->user = user;
            found->status = AUD_EVENT_STATUS_ADDED;
        }
        return AUD_SUCCESS;
    }
    if (found) {
        if (mode == MUST_NOT_EXIST)
            return AUD_ERR_ALREADY;
        // Replacing keeps the record's status and place. If this happens in a pass before the
        // record's turn, the new function gets the call.
        if (fn) {
            found->fn = fn;
            found->user = user;
        } else if (sets->processing) {
            found->status = AUD_EVENT_STATUS_REMOVED;
        } else {
            freeSocketHandler(handlers, found);
        }
        return AUD_SUCCESS;
    }
    if (mode == MUST_EXIST)
        return AUD_ERR_NOTFOUND;
    // Removing a handler that does not exist succeeds unless the mode demanded one.
    if (!fn)
        return AUD_SUCCESS;
    auto *handler = static_cast<aud_socket_event_t *>(calloc(1, sizeof(aud_socket_event_t)));
    if (!handler)
        return AUD_ERR_NOMEMORY;
    handler->sets = sets;
    handler->socket = socket;
    handler->kind = kind;
    handler->fn = fn;
    handler->user = user;
    handler->status = sets->processing ? AUD_EVENT_STATUS_ADDED : AUD_EVENT_STATUS_ACTIVE;
    aud_list_node_init(&handler->list, handler);
    aud_list_insert_tail(&handlers->list, &handler->list);
    FD_SET(socket, &handlers->fds);
    // select wants the highest descriptor plus one: watching 5 gives 6, and adding 3 later leaves
    // it at 6.
    if (socket + 1 > handlers->nfds)
        handlers->nfds = socket + 1;
    return AUD_SUCCESS;
}

aud_error_t aud_event_socket_process(aud_event_socket_t *sets, const aud_utime_t *limit,
                                     aud_event_loop_stats_t *stats)
{
    if (!sets)
        return AUD_ERR_INVALIDPARAMETER;
    const bool times = stats && (stats->flags & AUD_EVENT_LOOP_STATS_FLAG_TIMES);
    fd_set ready[AUD_NUM_SOCKET_EVENT_TYPES];
    int nfds = 0;
    for (int kind = 0; kind < AUD_NUM_SOCKET_EVENT_TYPES; ++kind) {
        // select overwrites the sets it is given, so it gets copies and the registered sets stay
        // whole.
        ready[kind] = sets->kinds[kind].fds;
        if (sets->kinds[kind].nfds > nfds)
            nfds = sets->kinds[kind].nfds;
    }
    aud_utime_t wait = {0, 0};
    // Converts the absolute limit into a remaining time. With limit 105 s and the clock at 102 s
    // the wait is 3 s; with no limit, or one already past, it stays 0 and select merely checks.
    if (limit) {
        aud_utime_t now = {0, 0};
        aud_utime_get_monotonic(&now);
        if (aud_utime_compare(limit, &now) > 0) {
            wait = *limit;
            aud_utime_sub(&wait, &now);
        }
    }
    // With nothing ever registered there is no readiness to test, so the pass just sleeps out the
    // wait. The caller then goes on to the deferred calls.
    if (nfds == 0)
        return aud_usleep(&wait);

    struct timeval timeout;
    timeout.tv_sec = static_cast<time_t>(wait.tv_sec);
    timeout.tv_usec = wait.tv_usec;
    // The array order must match select's read, write and exception arguments, which is what the
    // values 0, 1 and 2 of the AUD_SOCKET_EVENT constants provide.
    const int selected = select(nfds, &ready[0], &ready[1], &ready[2], &timeout);
    if (times)
        aud_utime_get_monotonic(&stats->after_wait);
    if (selected < 0)
        return aud_error_from_system_error(aud_system_error_get_last());
    if (selected > 0) {
        sets->processing = AUD_TRUE;
        for (int kind = 0; kind < AUD_NUM_SOCKET_EVENT_TYPES; ++kind) {
            aud_list_node_t *next = nullptr;
            for (aud_list_node_t *node = sets->kinds[kind].list.head; node; node = next) {
                next = node->next;
                aud_socket_event_t *handler = handlerOf(node);
                // The status check skips handlers that an earlier callback removed or added in
                // this pass. The ready bit alone is not enough: it may date from a descriptor that
                // was closed and whose number was then reused.
                if (handler->status != AUD_EVENT_STATUS_ACTIVE || !FD_ISSET(handler->socket, &ready[kind]))
                    continue;
                handler->fn(AUD_SUCCESS, handler->socket, kind, handler->user);
                if (stats) {
                    stats->total++;
                    stats->sockets[kind]++;
                }
            }
        }
        sets->processing = AUD_FALSE;
        // A second select with zero time-out shows how much work the handlers left. Its result
        // counts set bits, so a descriptor ready for both reading and writing counts twice.
        if (stats && (stats->flags & AUD_EVENT_LOOP_STATS_FLAG_RECHECK)) {
            fd_set again[AUD_NUM_SOCKET_EVENT_TYPES];
            for (int kind = 0; kind < AUD_NUM_SOCKET_EVENT_TYPES; ++kind)
                again[kind] = sets->kinds[kind].fds;
            struct timeval none = {0, 0};
            const int still = select(nfds, &again[0], &again[1], &again[2], &none);
            if (still > 0)
                stats->still_ready = static_cast<uint32_t>(still);
        }
    }
    // Completes what callbacks could only mark: removed records are freed and their bits cleared,
    // added ones take part from the next pass on.
    for (aud_socket_event_kind_t &kind : sets->kinds) {
        aud_list_node_t *next = nullptr;
        for (aud_list_node_t *node = kind.list.head; node; node = next) {
            next = node->next;
            aud_socket_event_t *handler = handlerOf(node);
            if (handler->status == AUD_EVENT_STATUS_REMOVED)
                freeSocketHandler(&kind, handler);
            else
                handler->status = AUD_EVENT_STATUS_ACTIVE;
        }
    }
    return AUD_SUCCESS;
}

// ---- deferred calls ----

aud_error_t aud_event_postproc_init(aud_event_postproc_t *queue)
{
    if (!queue)
        return AUD_ERR_INVALIDPARAMETER;
    memset(queue, 0, sizeof *queue);
    queue->a.capacity = AUD_EVENT_POSTPROC_INITIAL_CAPACITY;
    queue->b.capacity = AUD_EVENT_POSTPROC_INITIAL_CAPACITY;
    // These pointers lead into the queue itself, so an initialised queue must stay at its address;
    // a copy would keep using the original's arrays.
    queue->main = &queue->a;
    queue->other = &queue->b;
    return AUD_SUCCESS;
}

// Discards pending entries without calling them. Since main becomes null, a later add reports
// AUD_ERR_NOTINITIALISED.
void aud_event_postproc_uninit(aud_event_postproc_t *queue)
{
    if (!queue)
        return;
    free(queue->a.entries);
    free(queue->b.entries);
    memset(queue, 0, sizeof *queue);
}

// Appends to the main array. The id is the entry's position counted from 1, plus the high bit for
// array b: the third entry is 3 in a and 0x80000003 in b. Zero is therefore never an id. Ids are
// used again once an array has been run.
aud_error_t aud_event_postproc_add(aud_event_postproc_t *queue, uint32_t *id, aud_event_postproc_fn fn, void *user)
{
    if (!queue || !fn)
        return AUD_ERR_INVALIDPARAMETER;
    aud_event_postproc_array_t *array = queue->main;
    if (!array || array->capacity == 0)
        return AUD_ERR_NOTINITIALISED;
    aud_error_t result = ensureStorage(queue, array);
    if (result != AUD_SUCCESS)
        return result;
    if (array->len == array->capacity) {
        // Keeps both the doubled count and its size in bytes within 32 bits. If this check or the
        // realloc fails, the old array and its entries remain intact.
        if (array->capacity > UINT32_MAX / 2 / sizeof(aud_event_postproc_entry_t))
            return AUD_ERR_NOMEMORY;
        const uint32_t capacity = array->capacity * 2;
        auto *entries = static_cast<aud_event_postproc_entry_t *>(
            realloc(array->entries, capacity * sizeof(aud_event_postproc_entry_t)));
        if (!entries)
            return AUD_ERR_NOMEMORY;
        // realloc does not clear what it adds. Growing from 16 to 32 leaves entries 16 to 31 to be
        // zeroed, so that the empty-slot assertion below holds.
        memset(entries + array->capacity, 0, (capacity - array->capacity) * sizeof(aud_event_postproc_entry_t));
        array->entries = entries;
        array->capacity = capacity;
    }
    aud_event_postproc_entry_t *event = &array->entries[array->len];
    AUD_ASSERT(! event->fn);
    event->fn = fn;
    event->user = user;
    array->len++;
    if (id)
        *id = array->len | (array == &queue->b ? AUD_EVENT_POSTPROC_ID_B : 0u);
    return AUD_SUCCESS;
}

aud_error_t aud_event_postproc_remove(aud_event_postproc_t *queue, uint32_t id, aud_event_postproc_fn fn,
                                      void *user)
{
    if (!queue || id == 0 || !fn)
        return AUD_ERR_INVALIDPARAMETER;
    if (!queue->main || queue->main->capacity == 0)
        return AUD_ERR_NOTINITIALISED;
    aud_event_postproc_array_t *array = (id & AUD_EVENT_POSTPROC_ID_B) ? &queue->b : &queue->a;
    const uint32_t number = id & ~AUD_EVENT_POSTPROC_ID_B;
    if (number == 0 || number > array->len || !array->entries)
        return AUD_ERR_NOTFOUND;
    aud_event_postproc_entry_t *event = &array->entries[number - 1];
    // Because positions are reused, an old id may now name another call. Function and user must
    // both match before the entry is cancelled.
    if (event->fn != fn || event->user != user)
        return AUD_ERR_NOTFOUND;
    // Leaves a hole instead of closing the gap: len and the later entries do not move, so their
    // ids stay good, and processing skips the empty slot.
    event->fn = nullptr;
    event->user = nullptr;
    return AUD_SUCCESS;
}

// Runs the main array in the order of adding, after swapping the two arrays. cause is handed to
// every call, and count receives the number really made, cancelled entries not included.
aud_error_t aud_event_postproc_process_with_cause(aud_event_postproc_t *queue, int cause, aud_event_loop_t *loop,
                                                  unsigned int *count)
{
    if (!queue)
        return AUD_ERR_INVALIDPARAMETER;
    if (!queue->main)
        return AUD_ERR_NOTINITIALISED;
    unsigned int called = 0;
    if (queue->main->len > 0) {
        // Calls added by these calls land in the other array and wait for the
        // next pass.
        aud_event_postproc_array_t *run = queue->main;
        queue->main = queue->other;
        queue->other = run;
        AUD_ASSERT(queue->main->len == 0);
        const uint32_t bit = run == &queue->b ? AUD_EVENT_POSTPROC_ID_B : 0u;
        for (uint32_t i = 0; i < run->len; ++i) {
            aud_event_postproc_entry_t *event = &run->entries[i];
            if (!event->fn)
                continue;
            aud_event_postproc_fn fn = event->fn;
            void *user = event->user;
            // Clearing before the call means that a callback which cancels its own id gets
            // AUD_ERR_NOTFOUND. It also leaves every slot empty for the next use of this array.
            event->fn = nullptr;
            event->user = nullptr;
            fn(cause, loop, (i + 1) | bit, user);
            ++called;
        }
        // Reset only after the last call, because aud_event_postproc_remove checks against len
        // when a callback cancels an entry that has not run yet.
        run->len = 0;
    }
    if (count)
        *count = called;
    return AUD_SUCCESS;
}

aud_error_t aud_event_postproc_process(aud_event_postproc_t *queue, aud_event_loop_t *loop, unsigned int *count)
{
    return aud_event_postproc_process_with_cause(queue, 0, loop, count);
}

aud_error_t aud_event_loop_postproc_add(aud_event_loop_t *loop, uint32_t *id, aud_event_postproc_fn fn, void *user)
{
    if (!loop)
        return AUD_ERR_INVALIDPARAMETER;
    return aud_event_postproc_add(&loop->postproc, id, fn, user);
}

aud_error_t aud_event_loop_postproc_remove(aud_event_loop_t *loop, uint32_t id, aud_event_postproc_fn fn, void *user)
{
    if (!loop)
        return AUD_ERR_INVALIDPARAMETER;
    return aud_event_postproc_remove(&loop->postproc, id, fn, user);
}

// ---- the loop ----

aud_error_t aud_event_loop_new(aud_event_loop_t **out)
{
    if (!out)
        return AUD_ERR_INVALIDPARAMETER;
    auto *loop = static_cast<aud_event_loop_t *>(calloc(1, sizeof(aud_event_loop_t)));
    if (!loop)
        return AUD_ERR_NOMEMORY;
    // calloc leaves 0 here, which is a valid descriptor, so the heartbeat has to be switched off
    // explicitly.
    loop->heartbeat_socket = AUD_SOCKET_INVALID;
    aud_error_t result = aud_event_timer_new(loop);
    if (result == AUD_SUCCESS)
        result = aud_event_poll_new(loop);
    if (result == AUD_SUCCESS)
        result = aud_event_socket_new(loop);
    if (result == AUD_SUCCESS)
        result = aud_event_postproc_init(&loop->postproc);
    // The zeroed loop shows how far construction got: a null pointer is a part that was not built.
    // The caller's pointer is written only on success.
    if (result != AUD_SUCCESS) {
        if (loop->timers)
            aud_event_timer_delete(loop);
        if (loop->polls)
            aud_event_poll_delete(loop);
        if (loop->sockets)
            aud_event_socket_delete(loop);
        free(loop);
        return result;
    }
    *out = loop;
    return AUD_SUCCESS;
}

// Closes the heartbeat socket, which the loop owns, and frees everything registered. Timer, poll
// and handler records still held by callers are dead afterwards.
aud_error_t aud_event_loop_delete(aud_event_loop_t *loop)
{
    if (!loop)
        return AUD_ERR_INVALIDPARAMETER;
    if (loop->processing)
        return AUD_ERR_INVALIDSTATE;
    aud_socket_close(&loop->heartbeat_socket);
    if (loop->timers)
        aud_event_timer_delete(loop);
    if (loop->polls)
        aud_event_poll_delete(loop);
    if (loop->sockets)
        aud_event_socket_delete(loop);
    // The sets are already gone and their pointers null, so a call run here cannot register a new
    // poll or socket handler; it gets AUD_ERR_INVALIDPARAMETER. Anything it defers lands in the
    // other array and is dropped by uninit. The loop must still exist, since each call receives
    // it.
    aud_event_postproc_process_with_cause(&loop->postproc, 1, loop, nullptr);
    aud_event_postproc_uninit(&loop->postproc);
    free(loop);
    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_process(aud_event_loop_t *loop, const aud_utime_t *timeout,
                                   aud_event_loop_stats_t *stats)
{
    if (!loop)
        return AUD_ERR_INVALIDPARAMETER;
    // Sent before the checks and the clock reading, so it carries no time and also goes out for a
    // call that is then refused.
    if (aud_socket_is_valid(loop->heartbeat_socket) && (loop->heartbeat_events & AUD_EVENT_LOOP_HEARTBEAT_AT_START)) {
        static const char kAtStart[] = "AT_START";
        size_t size = sizeof kAtStart;
        aud_socket_send(loop->heartbeat_socket, kAtStart, &size);
    }
    // A pass cannot be nested: a callback that calls this function gets AUD_ERR_INVALIDSTATE.
    if (loop->processing)
        return AUD_ERR_INVALIDSTATE;
    aud_utime_t wait = kDefaultWait;
    if (timeout) {
        wait = *timeout;
        aud_utime_normalise(&wait);
        if (wait.tv_sec < 0)
            return AUD_ERR_INVALIDPARAMETER;
    }
    if (stats) {
        // The flags are the caller's input within an otherwise output structure, so they are saved
        // across the clearing. Without the ENABLED bit the TIMES and RECHECK requests are dropped,
        // but the counts are still filled.
        const uint32_t flags = stats->flags;
        memset(stats, 0, sizeof *stats);
        stats->flags = (flags & AUD_EVENT_LOOP_STATS_FLAG_ENABLED) ? flags : 2u;
    }
    const bool times = stats && (stats->flags & AUD_EVENT_LOOP_STATS_FLAG_TIMES);

    aud_utime_t now = {0, 0};
    aud_utime_get_monotonic(&now);
    loop->processing = AUD_TRUE;
    aud_error_t result = AUD_SUCCESS;
    unsigned int count = 0;

    heartbeat(loop, AUD_EVENT_LOOP_HEARTBEAT_PRE_TIMER, "PRE_TIMER", &now);
    result = aud_event_timer_process(loop->timers, &now, &count);
    if (stats) {
        stats->timers = count;
        stats->total += count;
        stats->pass_time = now;
    }
    // A step that fails skips the rest of the pass, including AT_END. Deferred calls then stay
    // queued for a later pass, and processing is lowered all the same.
    if (result == AUD_SUCCESS) {
        heartbeat(loop, AUD_EVENT_LOOP_HEARTBEAT_PRE_POLL, "PRE_POLL", &now);
        count = 0;
        result = aud_event_poll_process(loop->polls, &count);
        if (stats) {
            stats->polls = count;
            stats->total += count;
        }
    }
    if (result == AUD_SUCCESS) {
        // The limit counts from the start of the pass, so time spent in timer and poll callbacks
        // comes off the wait: with a time-out of 5 s and callbacks that took 2 s, select gets 3 s.
        aud_utime_t limit = now;
        aud_utime_add(&limit, &wait);
        aud_event_timer_update_limit(loop->timers, &limit);
        aud_event_poll_update_limit(loop->polls, &limit);
        // A limit of zero lies in the past, so the sockets are only checked and calls already
        // deferred are not held up by the wait.
        if (loop->postproc.main && loop->postproc.main->len > 0)
            limit = aud_utime_t{0, 0};
        heartbeat(loop, AUD_EVENT_LOOP_HEARTBEAT_PRE_SOCKET, "PRE_SOCKET", &now);
        if (stats)
            stats->limit = limit;
        if (times)
            aud_utime_get_monotonic(&stats->before_wait);
        result = aud_event_socket_process(loop->sockets, &limit, stats);
        if (times)
            aud_utime_get_monotonic(&stats->after_handlers);
    }
    if (result == AUD_SUCCESS) {
        heartbeat(loop, AUD_EVENT_LOOP_HEARTBEAT_PRE_POSTPROC, "PRE_POSTPROC", &now);
        count = 0;
        result = aud_event_postproc_process_with_cause(&loop->postproc, 0, loop, &count);
        if (stats) {
            stats->postprocs = count;
            stats->total += count;
        }
    }
    if (result == AUD_SUCCESS)
        heartbeat(loop, AUD_EVENT_LOOP_HEARTBEAT_AT_END, "AT_END", &now);
    loop->processing = AUD_FALSE;
    return result;
}

// Serves the sockets that are ready now, without waiting and without running timers, polls or
// deferred calls. It raises the same flag as a full pass, so neither can run inside the other. The
// statistics are cleared with their flags, so no times are taken and no recheck is made.
aud_error_t aud_event_loop_process_sockets(aud_event_loop_t *loop, aud_event_loop_stats_t *stats)
{
    if (!loop)
        return AUD_ERR_INVALIDPARAMETER;
    if (loop->processing)
        return AUD_ERR_INVALIDSTATE;
    if (stats)
        memset(stats, 0, sizeof *stats);
    loop->processing = AUD_TRUE;
    const aud_error_t result = aud_event_socket_process(loop->sockets, nullptr, stats);
    loop->processing = AUD_FALSE;
    return result;
}

aud_error_t aud_event_loop_set_heartbeat_socket(aud_event_loop_t *loop, aud_socket_t socket)
{
    if (!loop)
        return AUD_ERR_INVALIDPARAMETER;
    // The loop takes ownership and closes the socket it held before. Passing the current one again
    // must do nothing, or it would be closed while still in use.
    if (socket != loop->heartbeat_socket) {
        aud_socket_close(&loop->heartbeat_socket);
        loop->heartbeat_socket = socket;
    }
    return AUD_SUCCESS;
}

void aud_event_loop_set_heartbeat_events(aud_event_loop_t *loop, uint32_t mask)
{
    if (loop)
        loop->heartbeat_events = mask;
}

uint32_t aud_event_loop_heartbeat_events(const aud_event_loop_t *loop)
{
    return loop ? loop->heartbeat_events : 0;
}

void aud_event_loop_validate(const aud_event_loop_t *loop)
{
    AUD_ASSERT(loop);
    aud_event_timer_validate(loop->timers);
    aud_event_poll_validate(loop->polls);
}

const char *aud_socket_event_type_to_string(int kind)
{
    switch (kind) {
    case AUD_SOCKET_EVENT_READ:
        return "READ";
    case AUD_SOCKET_EVENT_WRITE:
        return "WRITE";
    case AUD_SOCKET_EVENT_EXCEPTION:
        return "EXCEPTION";
    default:
        return "???";
    }
}

const char *aud_event_loop_update_to_string(int mode)
{
    switch (mode) {
    case DONT_CARE:
        return "DONT_CARE";
    case MUST_EXIST:
        return "MUST_EXIST";
    case MUST_NOT_EXIST:
        return "MUST_NOT_EXIST";
    default:
        return "???";
    }
}
