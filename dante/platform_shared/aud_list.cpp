/*
 * Links caller-owned nodes into doubly linked lists without allocating anything. Each node records
 * the list it is in, so removal needs only the node, and every insertion first removes the node
 * from wherever it is linked. The list's head, tail and count change together with the neighbours'
 * pointers. The validators walk the same links and report the first inconsistency as a number
 * instead of stopping the process.
 */
#include "aud_list.h"

// Only resets the list record; nodes still linked would keep pointing at it.
void aud_list_init(aud_list_t *list)
{
    list->count = 0;
    list->head = nullptr;
    list->tail = nullptr;
}

// Must run before a node's first insertion, because inserting calls aud_list_remove, which reads
// node->list.
void aud_list_node_init(aud_list_node_t *node, void *owner)
{
    node->owner = owner;
    node->list = nullptr;
    node->next = nullptr;
    node->prev = nullptr;
}

// Harmless for a node that is in no list. Otherwise each missing neighbour means the node is an
// end of the list, so head or tail moves instead.
void aud_list_remove(aud_list_node_t *node)
{
    AUD_ASSERT(node);
    aud_list_t *list = node->list;
    if (!list) {
        AUD_ASSERT(! node->next);
        AUD_ASSERT(! node->prev);
        return;
    }
    AUD_ASSERT(list->count > 0);
    if (node->prev) {
        AUD_ASSERT(node->prev->next == node);
        node->prev->next = node->next;
    } else {
        AUD_ASSERT(list->head == node);
        list->head = node->next;
    }
    if (node->next) {
        AUD_ASSERT(node->next->prev == node);
        node->next->prev = node->prev;
    } else {
        AUD_ASSERT(list->tail == node);
        list->tail = node->prev;
    }
    list->count--;
    node->list = nullptr;
    node->next = nullptr;
    node->prev = nullptr;
}

void aud_list_insert_head(aud_list_t *list, aud_list_node_t *node)
{
    AUD_ASSERT(list);
    AUD_ASSERT(node);
    // Detaching first lets a node move here from another list or from elsewhere in this one; head
    // is read only afterwards, since the removal may change it.
    aud_list_remove(node);
    if (list->head) {
        AUD_ASSERT(! list->head->prev);
        list->head->prev = node;
    } else {
        AUD_ASSERT(! list->tail);
        list->tail = node;
    }
    node->next = list->head;
    list->head = node;
    node->list = list;
    list->count++;
}

void aud_list_insert_tail(aud_list_t *list, aud_list_node_t *node)
{
    AUD_ASSERT(list);
    AUD_ASSERT(node);
    aud_list_remove(node);
    if (list->tail) {
        AUD_ASSERT(! list->tail->next);
        list->tail->next = node;
    } else {
        AUD_ASSERT(! list->head);
        list->head = node;
    }
    node->prev = list->tail;
    list->tail = node;
    node->list = list;
    list->count++;
}

void aud_list_insert_before(aud_list_node_t *before, aud_list_node_t *node)
{
    AUD_ASSERT(before);
    AUD_ASSERT(node);
    AUD_ASSERT(before != node);
    AUD_ASSERT(before->list);
    aud_list_t *list = before->list;
    // Ahead of the head, list->head must change too, so the head insertion does the work.
    if (!before->prev) {
        AUD_ASSERT(list->head == before);
        aud_list_insert_head(list, node);
        return;
    }
    aud_list_remove(node);
    AUD_ASSERT(before->prev->next == before);
    node->prev = before->prev;
    node->next = before;
    before->prev->next = node;
    before->prev = node;
    node->list = list;
    list->count++;
}

void aud_list_insert_after(aud_list_node_t *after, aud_list_node_t *node)
{
    AUD_ASSERT(after);
    AUD_ASSERT(node);
    AUD_ASSERT(after != node);
    AUD_ASSERT(after->list);
    aud_list_t *list = after->list;
    if (!after->next) {
        AUD_ASSERT(list->tail == after);
        aud_list_insert_tail(list, node);
        return;
    }
    aud_list_remove(node);
    AUD_ASSERT(after->next->prev == after);
    node->next = after->next;
    node->prev = after;
    after->next->prev = node;
    after->next = node;
    node->list = list;
    list->count++;
}

// Looks only at the node and its direct neighbours, and returns the first mismatch.
int aud_list_node_validate(const aud_list_node_t *node)
{
    if (!node)
        return 1;
    const aud_list_t *list = node->list;
    if (!list)
        return 3;
    if (node->prev) {
        if (node->prev->list != list)
            return 4;
        if (node->prev->next != node)
            return 7;
        if (list->head == node)
            return 5;
    } else if (list->head != node) {
        return 5;
    }
    if (node->next) {
        if (node->next->prev != node)
            return 8;
        if (list->tail == node)
            return 6;
    } else if (list->tail != node) {
        return 6;
    }
    return 0;
}

int aud_list_validate(const aud_list_t *list, const aud_list_node_t **bad_node)
{
    if (bad_node)
        *bad_node = nullptr;
    if (!list)
        return 1;
    if (!list->head != !list->tail)
        return 2;
    uint32_t reached = 0;
    for (const aud_list_node_t *node = list->head; node; node = node->next) {
        // A node of another list reached from here fails as one naming no list
        // of ours; a ring of nodes shows as a count that never ends.
        int code = node->list == list ? aud_list_node_validate(node) : 3;
        if (code != 0) {
            if (bad_node)
                *bad_node = node;
            return code;
        }
        // Bounds the walk: with a count of 2 and three linked nodes, the third visit returns 9.
        // Code 9 leaves bad_node null, as no single node is at fault.
        if (++reached > list->count)
            return 9;
    }
    return reached == list->count ? 0 : 9;
}
