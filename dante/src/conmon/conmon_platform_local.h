#pragma once
// Device and instance ids of Dante processes and the socket set of caller-driven
// clients, which the platform library does not offer yet. They keep the names and
// layout of the shared Dante types, so the platform's own definitions replace this
// file without a change to the modules that include it.

#include "dante/platform_shared/aud_types.h"

#include <cstdint>
#include <sys/select.h>

// The 8-byte id of a Dante device.
typedef struct dante_device_id
{
    uint8_t data[8];
} dante_device_id_t;

// A process on a Dante device: the device id, then the process id in host order.
// Copied and compared as its 10 bytes.
typedef struct dante_instance_id
{
    dante_device_id_t device_id;
    uint16_t process_id;
} dante_instance_id_t;

static_assert(sizeof(dante_instance_id_t) == 10, "instance ids are compared as 10 bytes");

// The sockets a caller-driven client wants watched: highest descriptor + 1 (select's
// first argument, 0 when empty), the read set and the write set. Callers zero it.
typedef struct dante_sockets
{
    int n;
    fd_set read_fds;
    fd_set write_fds;
} dante_sockets_t;
