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
