#pragma once
// The switch reads and settings of a simulated switch: the values its status reads
// return (per port, fan or stack unit), defaults restored by a reset, its VLAN tables
// in the four ways switch families report them, the MAC addresses learned per port
// (read page by page), its management address (plain, as a setting, set by text) and
// its firmware revision. The keys of a switch's JSON are listed in README.md.

#include "SimSwitchConfig.h"
#include "SimSwitchWire.h"

namespace SimConfig {

// The keys "firmwareRevision", "perIndex", "defaults", "vlans", "learnedMacs" and "ip".
bool ParseSettingKeys(const QJsonObject &o, SimSwitch *sw, QString *error);

} // namespace SimConfig

namespace SimSettings {

// A get that no stored value answers: true and the value (and the more flag of a paged
// answer) when the tables hold one.
bool Read(const SimWire::Request &request, const SimSwitch &sw, SimValue *value, quint32 *more);
// A set the tables take themselves (address, VLAN tables): true when taken, so the
// value is not stored as it came.
bool Write(const SimWire::Request &request, SimSwitch &sw);
// An execute: "clear-counter" sets every counter to 0.
void Execute(const SimWire::Request &request, SimSwitch &sw);

} // namespace SimSettings
