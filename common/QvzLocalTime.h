#pragma once
// The local date and time now, as QDateTime::currentDateTime() gives it.
//
// Each reading of the local time asks the C library for the zone, and glibc looks at
// the zone file again at every such call. A large network's records and events are
// stamped thousands at a time, mostly within the same millisecond: the value is
// made once a millisecond on each thread and copied for the rest, so every stamp
// is the one QDateTime::currentDateTime() would have given at that millisecond.

#include <QDateTime>

QDateTime QvzCurrentDateTime();

// Has the C library read the local zone once, for the rest of the run. With TZ unset,
// glibc looks at /etc/localtime again (a stat) at every conversion to local time on any
// thread, the window's among them, and a file call there may block; named in TZ, the
// zone file is read at the first conversion and kept. The zone is the one the system
// has now (TZ=":/etc/localtime" is what an unset TZ stands for); a TZ the user set is
// left as it is. Call once, first thing in main, before any thread starts.
void QvzPinLocalTimeZone();
