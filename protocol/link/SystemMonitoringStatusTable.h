#pragma once
// The switches' system-monitoring states: which (trap item, trap state) pair is which
// event number, and whether that state is shown as a caution and as an event.
//
// Usage: a constant table read from any thread without a lock. The trap receiver
// looks a system-monitoring trap up by (item, state); display code looks a state up
// by event number. Rows are in ascending order of event number: a raised row
// 0x20NN0000 and, for most groups, its cleared row 0x20NN0001 right after it.

#include <QtGlobal>

struct StSystemMonitoringStatus {
    quint32 trapItem;
    quint32 trapState;
    quint32 eventNum;
    quint8 caution;
    quint8 event;
};

constexpr int SystemMonitoringStatusTableCount = 81;
extern const StSystemMonitoringStatus SystemMonitoringStatusTable[SystemMonitoringStatusTableCount];
