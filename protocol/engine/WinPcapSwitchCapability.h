#pragma once
// Which switch functions a device's model offers, and with which access.
//
// Every function request and extended-function request asks
// CWinPcapController::IsEnableWinPcapSwitchFunction before it leaves the program,
// which takes the device's command set from its request policy; a refusal is
// answered inside the program (reply type 6) and nothing is sent. The answer
// rests on a constant matrix of command sets: the catalogue gives each model the
// number of its set, and the set says per function id whether it may be read,
// written (set and reset) or executed. The matrix never changes and is read from
// any thread without a lock.

#include <QtGlobal>

#include "common/SwitchFunctionTable.h"

constexpr int WPC_COMMAND_SET_COUNT = 20;     // sets 0 to 19
constexpr int WPC_COMMAND_SET_ENTRIES = 120;  // entries per set; unused ones are all zero
constexpr int WPC_COMMAND_SET_NONE = 21;      // the catalogue's "no switch function at all"

// One entry of a command set. An entry whose three flags are 0 offers nothing,
// exactly like a missing one.
struct StWPCSwitchFunctionCapability {
    quint32 functionId;
    quint8 getAllowed;  // access 2
    quint8 setAllowed;  // access 0 and 1
    quint8 execAllowed; // access 3
};

// The 120 entries of one command set, or nullptr for a number outside 0 to 19.
const StWPCSwitchFunctionCapability *WinPcapGetCommandSet(int commandSet);

// Whether command set commandSet allows this function with this access kind.
// Set 21, any other number outside 0 to 19 and any access kind but 0 to 3: false.
bool IsEnableWinPcapCommandSetFunction(int commandSet, unsigned functionId, int access);

// The command set of a catalogue index (EModelNameType) as the catalogue gives it:
// 0 to 19, or 21 for the terminal, Dante, unknown and out-of-range indexes. What a
// request policy answers for a device of that model.
int WinPcapCommandSetOfModel(int modelNameType);
