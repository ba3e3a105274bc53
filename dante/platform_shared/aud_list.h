#pragma once
// The intrusive doubly linked list the event loop and the Dante modules keep
// their records in. A broken invariant stops the process (AUD_ASSERT).

#include "aud_types.h"

void aud_list_init(aud_list_t *list);
void aud_list_node_init(aud_list_node_t *node, void *owner);

void aud_list_insert_head(aud_list_t *list, aud_list_node_t *node);
void aud_list_insert_tail(aud_list_t *list, aud_list_node_t *node);
void aud_list_insert_before(aud_list_node_t *before, aud_list_node_t *node);
void aud_list_insert_after(aud_list_node_t *after, aud_list_node_t *node);
void aud_list_remove(aud_list_node_t *node);

// Consistency checks; plain numbers, not aud_error_t codes:
// 0 consistent, 1 no list or node, 2 exactly one of head and tail empty,
// 3 node names no list, 4 prev names another list, 5 prev versus head,
// 6 next versus tail, 7 prev's next is not the node, 8 next's prev is not the
// node, 9 count differs from the nodes reachable from head.
int aud_list_validate(const aud_list_t *list, const aud_list_node_t **bad_node);
int aud_list_node_validate(const aud_list_node_t *node);
