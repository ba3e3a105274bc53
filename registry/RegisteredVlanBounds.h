#pragma once
// What a registered VLAN (vlanData_t) read from a file may hold; a row outside these
// is a bad row, and no writer writes one.
//
// Registration number 1 is the "default" VLAN's; the others are given out from 2, by
// the registration dialog up to 255 and by the settings window up to 256. The VLAN
// IDs are those a switch takes.

constexpr int kVlanRegistNumFirst = 1;
constexpr int kVlanRegistNumLast = 256;
constexpr int kVlanIdFirst = 1;
constexpr int kVlanIdLast = 4094;
// The registered list holds the "default" VLAN and at most 32 more: what the settings
// window lets the user add and a trunk list can show. A file's rows past that are
// never read.
constexpr int kMaxRegisteredVlans = 33;
