#pragma once
// Opening a file another program keeps (a system file such as /etc/os-release) from
// code that holds no Qt type: only a regular file, only up to a bound.
//
// Anything that is not a regular file (a FIFO, a device, a socket) can block an open()
// or a read() for ever: the open never waits, and the descriptor is checked once open,
// so the check and the read speak of the same file. The reader still stops at the
// bound, since a file may grow while it is read.

// A descriptor open for reading (close-on-exec, blocking reads) of `path` when it is a
// regular file (a link is followed) of at most `maxBytes` bytes; -1 otherwise, with
// errno ENOENT when nothing is at the path, EFBIG when the file is larger than the
// bound, EINVAL when it is no regular file, or the open's own error.
int QvzOpenRegularFd(const char *path, long long maxBytes);
