#pragma once
// Conversion between the library's socket address record and the kernel's
// forms, made at each system call: Linux addresses carry no length byte and its
// local path field is larger. Only the platform layer includes this.

#include "aud_sockaddr.h"

#include <sys/socket.h>

// The kernel form of a record and its length; false for an unset record or a
// family the record cannot describe.
bool aud_sockaddr_to_system(const aud_sockaddr_t *address, struct sockaddr_storage *system,
                            socklen_t *length);
// The record of a kernel address of the given length (bounded by the record).
void aud_sockaddr_from_system(aud_sockaddr_t *address, const struct sockaddr *system,
                              socklen_t length);
// The library's family number of a kernel family and back.
int aud_family_to_system(int family);

// Removes a stale local socket path before a bind or after a close: only a
// socket or an empty regular file (the placeholder a unique path leaves) is
// removed, never another kind of file.
void aud_unix_path_remove_stale(const char *path);
