#pragma once
// The switch functions this program can read, write or execute over VRMP.
//
// A request names its function by key; the row gives the id that travels on the
// wire, the form of its value and index, and how often a request may be resent
// after a time-out. The table is built once and never changes, so it is read from
// any thread without a lock.

#include <QtGlobal>

#include <array>
#include <string>

// Access kind of a switch-function request.
enum eSwitchAccess : int {
    SWITCH_ACCESS_SET = 0,   // write the given value (INTEGER or OCTET STRING)
    SWITCH_ACCESS_RESET = 1, // back to the switch's default; no value sent
    SWITCH_ACCESS_GET = 2,   // read the value; no value sent
    SWITCH_ACCESS_EXEC = 3,  // trigger an action (restart, clear counters, PoE start/stop)
};

// Form of a function's value.
enum : quint32 {
    SWITCH_VALUE_INTEGER = 0,
    SWITCH_VALUE_OCTET_STRING = 1,
    SWITCH_VALUE_NULL = 2, // an action without a value
};

struct StWPCFunctionInfo {
    std::string key;        // lower-case letters, digits and hyphens; unique
    quint32 funcId;         // group * 256 + number within the group; unique
    quint32 valueKind;      // SWITCH_VALUE_*
    quint32 indexKind;      // index form as the request records number it
    quint32 getRetryCount;  // resends of a read after a time-out
    quint32 setRetryCount;  // resends of a write after a time-out
};

constexpr int SWITCH_FUNCTION_TABLE_SIZE = 102;

// The whole table in its fixed order. Built on first use so that it is complete
// even for callers running during static initialisation.
const std::array<StWPCFunctionInfo, SWITCH_FUNCTION_TABLE_SIZE> &SwitchFunctionTable();

// The row whose key equals the text byte for byte (case counts), or nullptr.
const StWPCFunctionInfo *WinPcapGetSwitchFunctionInfo(const std::string &key);
// The row with this function id, or nullptr.
const StWPCFunctionInfo *WinPcapGetSwitchFunctionInfo(unsigned functionId);
