/*
 * Keeps an event loop's timers in a list sorted by monotonic expiry and fires the due ones.
 * Between passes, adding, re-arming, stopping and removing change the list at once. While
 * aud_event_timer_process runs, set->processing points to the delayed list, and the same calls
 * made from callbacks mark a timer's status or queue it there; the end of the pass acts on the
 * marks. Static timers from aud_event_loop_timer_alloc survive firing and stopping until they are
 * removed, while the others are freed after their last firing.
 */
#include "aud_event_loop.h"

#include "aud_list.h"
#include "aud_string.h"
#include "aud_time.h"

#include <cstdlib>
#include <cstring>

namespace {

aud_timer_event_t *timerOf(aud_list_node_t *node)
{
    return static_cast<aud_timer_event_t *>(node->owner);
}

bool isPositive(const aud_utime_t *duration)
{
    return duration->tv_sec > 0 || (duration->tv_sec == 0 && duration->tv_usec > 0);
}

bool isStatic(const aud_timer_event_t *timer)
{
    return AUD_FLAG_ISSET(timer->flags, AUD_TIMER_EVENT_FLAG_STATIC_ALLOC);
}

// Expiry of a one-shot timer: the time given (or now), plus the delay.
void singleExpiry(aud_utime_t *expiry, const aud_utime_t *time, const aud_utime_t *delay)
{
    // Normalising keeps aud_utime_compare valid: time {10, 900000} with delay {0, 300000} expires
    // at {11, 200000}.
    if (time) {
        *expiry = *time;
        aud_utime_normalise(expiry);
    } else {
        aud_utime_get_monotonic(expiry);
    }
    if (delay) {
        aud_utime_t normalised = *delay;
        aud_utime_normalise(&normalised);
        aud_utime_add(expiry, &normalised);
    }
}

// Walks from the tail past every later timer, so equal expiry times keep the
// order in which they were armed.
void insertSorted(aud_event_timer_t *set, aud_timer_event_t *timer)
{
    // Among expiries 1, 3 and 5 a new 3 stops at the old 3 and goes in after it; a timer earlier
    // than all becomes the head.
    for (aud_list_node_t *node = set->list.tail; node; node = node->prev) {
        if (aud_utime_compare(&timerOf(node)->time, &timer->time) <= 0) {
            aud_list_insert_after(node, &timer->list);
            return;
        }
    }
    aud_list_insert_head(&set->list, &timer->list);
}

// During a pass the new timer waits in the delayed list, out of reach of the running walk, so it
// cannot fire in the same pass even when already due.
void arm(aud_timer_event_t *timer)
{
    aud_event_timer_t *set = timer->parent;
    if (set->processing) {
        timer->status = AUD_EVENT_STATUS_ADDED;
        aud_list_insert_tail(set->processing, &timer->list);
    } else {
        timer->status = AUD_EVENT_STATUS_ACTIVE;
        insertSorted(set, timer);
    }
}

void rearm(aud_timer_event_t *timer)
{
    aud_event_timer_t *set = timer->parent;
    if (!timer->list.list) {
        // Only a stopped static timer lives outside every list.
        AUD_ASSERT(AUD_FLAG_ISSET(timer->flags, AUD_TIMER_EVENT_FLAG_STATIC_ALLOC));
    }
    // During a pass a linked timer stays where it is, as the walk may hold its node; the UPDATED
    // mark has the end of the pass sort it in under its new time.
    if (set->processing) {
        if (!timer->list.list)
            aud_list_insert_tail(set->processing, &timer->list);
        timer->status = AUD_EVENT_STATUS_UPDATED;
    } else {
        // A stopped timer is in no list here, so this relies on aud_list_remove accepting an
        // unlinked node.
        aud_list_remove(&timer->list);
        insertSorted(set, timer);
        timer->status = AUD_EVENT_STATUS_ACTIVE;
    }
}

aud_error_t newTimer(aud_event_loop_t *loop, aud_timer_event_fn fn, void *user, uint32_t flags,
                     aud_timer_event_t **out)
{
    // Zeroed memory leaves the period 0, which marks a one-shot timer, and the tag empty.
    auto *timer = static_cast<aud_timer_event_t *>(calloc(1, sizeof(aud_timer_event_t)));
    if (!timer)
        return AUD_ERR_NOMEMORY;
    timer->parent = loop->timers;
    timer->fn = fn;
    timer->user = user;
    timer->flags = flags;
    timer->status = AUD_EVENT_STATUS_STOPPED;
    aud_list_node_init(&timer->list, timer);
    *out = timer;
    return AUD_SUCCESS;
}

} // namespace

// The timer starts stopped and in no list; one of the update calls arms it.
aud_error_t aud_event_loop_timer_alloc(aud_event_loop_t *loop, aud_timer_event_fn fn, void *user,
                                       aud_timer_event_t **timer)
{
    if (!loop || !loop->timers || !fn || !timer)
        return AUD_ERR_INVALIDPARAMETER;
    return newTimer(loop, fn, user, AUD_TIMER_EVENT_FLAG_STATIC_ALLOC, timer);
}

// The pass frees this timer after its callback, so the pointer is dead from then on unless the
// callback re-armed it.
aud_error_t aud_event_loop_timer_add_single(aud_event_loop_t *loop, aud_timer_event_fn fn, const aud_utime_t *time,
                                            const aud_utime_t *delay, void *user, aud_timer_event_t **timer)
{
    if (!loop || !loop->timers || !fn || !timer || (!time && !delay))
        return AUD_ERR_INVALIDPARAMETER;
    aud_timer_event_t *created = nullptr;
    const aud_error_t result = newTimer(loop, fn, user, 0, &created);
    if (result != AUD_SUCCESS)
        return result;
    singleExpiry(&created->time, time, delay);
    arm(created);
    *timer = created;
    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_timer_add_recurring(aud_event_loop_t *loop, aud_timer_event_fn fn,
                                               const aud_utime_t *first, const aud_utime_t *period, void *user,
                                               aud_timer_event_t **timer)
{
    if (!loop || !loop->timers || !fn || !period || !timer)
        return AUD_ERR_INVALIDPARAMETER;
    aud_utime_t normalised = *period;
    aud_utime_normalise(&normalised);
    // A period of 0 would make the timer one-shot, since a non-zero period is what marks it as
    // recurring. The test precedes the allocation, so a refusal has nothing to free.
    if (!isPositive(&normalised))
        return AUD_ERR_INVALIDPARAMETER;
    aud_timer_event_t *created = nullptr;
    const aud_error_t result = newTimer(loop, fn, user, 0, &created);
    if (result != AUD_SUCCESS)
        return result;
    created->period = normalised;
    if (first) {
        created->time = *first;
        aud_utime_normalise(&created->time);
    } else {
        aud_utime_get_monotonic(&created->time);
        aud_utime_add(&created->time, &normalised);
    }
    arm(created);
    *timer = created;
    return AUD_SUCCESS;
}

aud_error_t aud_timer_event_update_single(aud_timer_event_t *timer, const aud_utime_t *time,
                                          const aud_utime_t *delay)
{
    if (!timer || (!time && !delay))
        return AUD_ERR_INVALIDPARAMETER;
    singleExpiry(&timer->time, time, delay);
    // Clearing the period turns a recurring timer into a one-shot one.
    timer->period.tv_sec = 0;
    timer->period.tv_usec = 0;
    rearm(timer);
    return AUD_SUCCESS;
}

aud_error_t aud_timer_event_update_recurring(aud_timer_event_t *timer, const aud_utime_t *first,
                                             const aud_utime_t *period)
{
    if (!timer || !period)
        return AUD_ERR_INVALIDPARAMETER;
    aud_utime_t normalised = *period;
    aud_utime_normalise(&normalised);
    if (!isPositive(&normalised))
        return AUD_ERR_INVALIDPARAMETER;
    timer->period = normalised;
    if (first) {
        timer->time = *first;
        aud_utime_normalise(&timer->time);
    } else {
        aud_utime_get_monotonic(&timer->time);
        aud_utime_add(&timer->time, &normalised);
    }
    rearm(timer);
    return AUD_SUCCESS;
}

aud_error_t aud_timer_event_stop(aud_timer_event_t *timer)
{
    if (!timer || !isStatic(timer))
        return AUD_ERR_INVALIDPARAMETER;
    if (timer->status != AUD_EVENT_STATUS_STOPPED) {
        timer->status = AUD_EVENT_STATUS_STOPPED;
        // During a pass the node stays linked, and the sweep at its end unlinks it.
        if (!timer->parent->processing)
            aud_list_remove(&timer->list);
    }
    return AUD_SUCCESS;
}

aud_error_t aud_timer_event_remove(aud_timer_event_t *timer)
{
    if (!timer)
        return AUD_ERR_INVALIDPARAMETER;
    // During a pass a linked timer is only marked, so a callback may remove its own timer or the
    // next one in the walk. A stopped static timer in no list would not be met by the sweep and is
    // freed at once.
    if (timer->list.list && timer->parent->processing) {
        timer->status = AUD_EVENT_STATUS_REMOVED;
        return AUD_SUCCESS;
    }
    aud_list_remove(&timer->list);
    free(timer);
    return AUD_SUCCESS;
}

aud_bool_t aud_timer_event_is_active(const aud_timer_event_t *timer)
{
    if (!timer || !isStatic(timer))
        return AUD_FALSE;
    // ADDED is missing because static timers never go through arm; FIRED counts because a
    // recurring timer runs again after its callback.
    return timer->status == AUD_EVENT_STATUS_ACTIVE || timer->status == AUD_EVENT_STATUS_FIRED
        || timer->status == AUD_EVENT_STATUS_UPDATED;
}

aud_bool_t aud_timer_event_is_recurring(const aud_timer_event_t *timer)
{
    return timer && (timer->period.tv_sec != 0 || timer->period.tv_usec != 0);
}

aud_bool_t aud_timer_event_is_static(const aud_timer_event_t *timer)
{
    return timer && isStatic(timer);
}

void *aud_timer_event_user(const aud_timer_event_t *timer)
{
    return timer ? timer->user : nullptr;
}

void aud_timer_event_set_user(aud_timer_event_t *timer, void *user)
{
    if (timer)
        timer->user = user;
}

// The pointer leads into the timer, so its value changes on re-arming. A static one-shot timer
// already reads as stopped in its own callback and gives null.
const aud_utime_t *aud_timer_event_time(const aud_timer_event_t *timer)
{
    if (!timer || timer->status == AUD_EVENT_STATUS_STOPPED)
        return nullptr;
    return &timer->time;
}

aud_error_t aud_timer_event_set_tag(aud_timer_event_t *timer, const char *func, const char *text)
{
    if (!timer)
        return AUD_ERR_INVALIDPARAMETER;
    // func is kept as a pointer and must stay valid, while text is copied and cut to the field.
    timer->tag_func = func;
    aud_strlcpy(timer->tag, text ? text : "", sizeof timer->tag);
    return AUD_SUCCESS;
}

const char *aud_timer_event_tag(const aud_timer_event_t *timer)
{
    return timer && timer->tag[0] ? timer->tag : nullptr;
}

const char *aud_timer_event_tag_func(const aud_timer_event_t *timer)
{
    return timer ? timer->tag_func : nullptr;
}

// Can only lower the limit, which the caller sets beforehand: with 20 s and a head due at 12 s it
// becomes 12 s.
void aud_event_timer_update_limit(const aud_event_timer_t *set, aud_utime_t *limit)
{
    if (!set || !limit || !set->list.head)
        return;
    const aud_timer_event_t *earliest = static_cast<const aud_timer_event_t *>(set->list.head->owner);
    if (aud_utime_compare(&earliest->time, limit) < 0)
        *limit = earliest->time;
}

// Fires the active timers due at now in expiry order, then settles what the callbacks changed. A
// callback must not start another pass on the set, which would reset the delayed list.
aud_error_t aud_event_timer_process(aud_event_timer_t *set, const aud_utime_t *now, unsigned int *count)
{
    if (!set || !now)
        return AUD_ERR_INVALIDPARAMETER;
    unsigned int fired = 0;
    aud_list_init(&set->delayed);
    set->processing = &set->delayed;

    // Callbacks never unlink from the sorted list during the pass (they only
    // mark), so the remembered next node stays valid.
    aud_list_node_t *next = nullptr;
    for (aud_list_node_t *node = set->list.head; node; node = next) {
        next = node->next;
        aud_timer_event_t *timer = timerOf(node);
        // Tested before the time: a timer re-armed in this pass sits in its old place with a new
        // time, and a break on it would miss due timers behind it.
        if (timer->status != AUD_EVENT_STATUS_ACTIVE)
            continue;
        if (aud_utime_compare(&timer->time, now) > 0)
            break;
        if (aud_timer_event_is_recurring(timer)) {
            // Set before the call so that a stop, removal or re-arming inside the callback
            // replaces it and can be told apart afterwards.
            timer->status = AUD_EVENT_STATUS_FIRED;
            timer->fn(AUD_SUCCESS, timer);
            // From the pass time, not the old expiry; a callback that re-armed
            // the timer keeps its own time.
            if (timer->status == AUD_EVENT_STATUS_FIRED) {
                // Expiry 10 s, period 1 s and a pass at 13.2 s give one call and 14.2 s as the
                // next expiry; missed periods are not made up.
                timer->time = *now;
                aud_utime_add(&timer->time, &timer->period);
            }
        } else if (isStatic(timer)) {
            timer->status = AUD_EVENT_STATUS_STOPPED;
            timer->fn(AUD_SUCCESS, timer);
        } else {
            // Marked rather than freed, since the callback still uses the timer; removing it there
            // changes nothing, and re-arming saves it.
            timer->status = AUD_EVENT_STATUS_REMOVED;
            timer->fn(AUD_SUCCESS, timer);
        }
        ++fired;
    }

    for (aud_list_node_t *node = set->list.head; node; node = next) {
        next = node->next;
        aud_timer_event_t *timer = timerOf(node);
        switch (timer->status) {
        case AUD_EVENT_STATUS_ACTIVE:
            break;
        case AUD_EVENT_STATUS_STOPPED:
            aud_list_remove(node);
            break;
        case AUD_EVENT_STATUS_REMOVED:
            aud_list_remove(node);
            free(timer);
            break;
        default:
            // FIRED and UPDATED timers have new times and must be sorted in again. The node is
            // still in the sorted list, so this relies on aud_list_insert_tail moving it.
            aud_list_insert_tail(&set->delayed, node);
            break;
        }
    }
    while (aud_list_node_t *node = set->delayed.head) {
        aud_timer_event_t *timer = timerOf(node);
        AUD_ASSERT(timer->status != AUD_EVENT_STATUS_ACTIVE);
        aud_list_remove(node);
        // A static timer that was in no list before the pass, then re-armed and stopped during it,
        // is unlinked here but stays allocated.
        if (timer->status == AUD_EVENT_STATUS_STOPPED)
            continue;
        if (timer->status == AUD_EVENT_STATUS_REMOVED) {
            free(timer);
            continue;
        }
        timer->status = AUD_EVENT_STATUS_ACTIVE;
        insertSorted(set, timer);
    }
    set->processing = nullptr;
    if (count)
        *count = fired;
    return AUD_SUCCESS;
}

void aud_event_timer_validate(const aud_event_timer_t *set)
{
    AUD_ASSERT(set);
    AUD_ASSERT(aud_list_validate(&set->list, nullptr) == 0);
    const aud_timer_event_t *previous = nullptr;
    for (const aud_list_node_t *node = set->list.head; node; node = node->next) {
        const aud_timer_event_t *event = static_cast<const aud_timer_event_t *>(node->owner);
        AUD_ASSERT(event->parent == set);
        AUD_ASSERT(event->list.list == &set->list);
        // Order and ACTIVE status hold only between passes; during one, callbacks leave other
        // marks and new times in place.
        if (!set->processing) {
            AUD_ASSERT(event->status == AUD_EVENT_STATUS_ACTIVE);
            if (previous)
                AUD_ASSERT(aud_utime_compare(&previous->time, &event->time) <= 0);
        }
        previous = event;
    }
    if (set->processing) {
        for (const aud_list_node_t *node = set->processing->head; node; node = node->next) {
            const aud_timer_event_t *event = static_cast<const aud_timer_event_t *>(node->owner);
            AUD_ASSERT(event->parent == set);
            AUD_ASSERT(event->status != AUD_EVENT_STATUS_ACTIVE);
        }
    }
}

aud_error_t aud_event_timer_new(aud_event_loop_t *loop)
{
    if (!loop)
        return AUD_ERR_INVALIDPARAMETER;
    auto *set = static_cast<aud_event_timer_t *>(calloc(1, sizeof(aud_event_timer_t)));
    if (!set)
        return AUD_ERR_NOMEMORY;
    aud_list_init(&set->list);
    aud_list_init(&set->delayed);
    loop->timers = set;
    return AUD_SUCCESS;
}

// During a pass both lists are only marked, and the pass frees the timers at its end. Linked
// static timers are freed as well, but one stopped earlier is in no list and remains for its owner
// to remove.
void aud_event_timer_remove_all(aud_event_timer_t *set)
{
    if (!set)
        return;
    if (set->processing) {
        for (aud_list_node_t *node = set->list.head; node; node = node->next)
            timerOf(node)->status = AUD_EVENT_STATUS_REMOVED;
        for (aud_list_node_t *node = set->processing->head; node; node = node->next)
            timerOf(node)->status = AUD_EVENT_STATUS_REMOVED;
        return;
    }
    while (aud_list_node_t *node = set->list.head) {
        aud_list_remove(node);
        free(timerOf(node));
    }
}

aud_error_t aud_event_timer_delete(aud_event_loop_t *loop)
{
    if (!loop || !loop->timers)
        return AUD_ERR_INVALIDPARAMETER;
    // The running pass still uses the set after its callbacks, so deleting it from one is refused.
    if (loop->timers->processing)
        return AUD_ERR_INVALIDSTATE;
    aud_event_timer_remove_all(loop->timers);
    free(loop->timers);
    loop->timers = nullptr;
    return AUD_SUCCESS;
}
