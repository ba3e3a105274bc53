#pragma once
// The shared Dante value types the ConMon modules use (device and instance ids, the
// socket set of caller-driven clients) come from Dante discovery's common types.

#include "dante/src/discovery/dante_common.h"

static_assert(sizeof(dante_instance_id_t) == 10, "instance ids are compared as 10 bytes");
