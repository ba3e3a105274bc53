/*
 * Holds the fixed list of switch functions and finds a row in it by key or by numeric id. Both
 * lookups go through SwitchFunctionTable(), so whichever call comes first builds the list, and the
 * same function yields the same row object by either route. They return pointers into that static
 * array: callers must not delete them, and they stay valid until static objects are destroyed at
 * program exit. A miss is reported as a null pointer, which has to be tested before the row is
 * read.
 */
#include "SwitchFunctionTable.h"

// The array size is part of the type, so adding or removing a row means changing
// SWITCH_FUNCTION_TABLE_SIZE too. Too many rows fail to compile, but too few compile quietly: the
// remaining elements get an empty key and id 0, and a lookup of either would then find such a
// blank row instead of nothing. The two resend counts are independent: "energy-saving" has 1 and
// 0, so its read may be resent once and its write not at all. Ids follow group * 256 + number, as
// in 0x0305 for group 3, number 5, which is 773.
const std::array<StWPCFunctionInfo, SWITCH_FUNCTION_TABLE_SIZE> &SwitchFunctionTable()
{
    // key, id, value kind, index kind, get resends, set resends.
    // The rows with no resends at all are the extended functions, whose exchange
    // sends every page once and has time-outs of its own.
    static const std::array<StWPCFunctionInfo, SWITCH_FUNCTION_TABLE_SIZE> table = {{
    {"boot-rom-version", 0x0101, 1, 0, 1, 1},
    {"firmware-revision", 0x0102, 1, 0, 1, 1},
    {"serial-number", 0x0103, 1, 0, 1, 1},
    {"model-name", 0x0104, 1, 0, 1, 1},
    {"system-macaddress", 0x0105, 1, 0, 1, 1},
    {"system-name", 0x0106, 1, 0, 1, 1},
    {"energy-saving", 0x0107, 0, 0, 1, 0},
    {"led-brightness", 0x0108, 0, 0, 1, 1},
    {"status-led-mode", 0x0109, 0, 0, 1, 1},
    {"status-fan", 0x010A, 0, 0, 1, 1},
    {"restart", 0x010B, 2, 0, 1, 1},
    {"system-uptime", 0x010C, 0, 0, 1, 1},
    {"power-supply", 0x010D, 0, 0, 1, 1},
    {"status-fan-rpm", 0x010E, 0, 0, 1, 1},
    {"setting-info", 0x0110, 0, 0, 0, 0},
    {"stack-info", 0x0111, 0, 0, 0, 0},
    {"flow-control-system-use", 0x0112, 0, 0, 0, 0},
    {"cold-start", 0x0113, 2, 0, 1, 1},
    {"status-vrmp-info", 0x0117, 0, 0, 0, 0},
    {"port-speed", 0x0201, 0, 1, 1, 1},
    {"port-use", 0x0202, 0, 1, 1, 1},
    {"port-auto-crossover", 0x0203, 0, 1, 1, 1},
    {"port-speed-downshift", 0x0204, 0, 1, 1, 1},
    {"port-flow-control", 0x0205, 0, 1, 1, 0},
    {"status-port-speed", 0x0206, 0, 1, 1, 1},
    {"port-blocking-control-packet", 0x0207, 0, 1, 1, 1},
    {"port-blocking-data-packet", 0x0208, 0, 1, 1, 1},
    {"port-eee", 0x0209, 0, 1, 1, 1},
    {"status-port-eee", 0x020A, 0, 1, 1, 1},
    {"status-port-sfp-rx-power", 0x020B, 0, 0, 1, 1},
    {"status-combo-port", 0x020C, 0, 0, 1, 1},
    {"status-port-all", 0x020D, 0, 0, 0, 0},
    {"macaddress-aging", 0x0301, 0, 0, 1, 1},
    {"macaddress-aging-timer", 0x0302, 0, 0, 1, 1},
    {"status-macaddress-addr", 0x0303, 0, 2, 1, 1},
    {"status-macaddress-port", 0x0304, 1, 1, 1, 1},
    {"clear-macaddress-table", 0x0305, 2, 0, 1, 1},
    {"vlan-id", 0x0401, 0, 4, 1, 1},
    {"vlan-port-mode", 0x0402, 0, 1, 1, 1},
    {"vlan-access", 0x0403, 0, 1, 1, 1},
    {"vlan-trunk", 0x0404, 0, 8, 1, 1},
    {"vlan-multiple-use", 0x0405, 0, 0, 1, 1},
    {"vlan-multiple", 0x0406, 0, 6, 1, 1},
    {"qos-dscp-remark-type", 0x0501, 0, 1, 1, 1},
    {"qos-dscp-remark-class", 0x0502, 0, 1, 1, 1},
    {"qos-speed-unit", 0x0503, 0, 0, 1, 1},
    {"qos-policing-use", 0x0504, 0, 1, 1, 1},
    {"qos-policing-speed", 0x0505, 0, 1, 1, 1},
    {"qos-shaping-use", 0x0506, 0, 1, 1, 1},
    {"qos-shaping-speed", 0x0507, 0, 1, 1, 1},
    {"qos-system-use", 0x050B, 0, 0, 0, 0},
    {"mirroring-use", 0x0601, 0, 0, 1, 1},
    {"mirroring-dest", 0x0602, 0, 0, 1, 1},
    {"mirroring-src-rx", 0x0603, 0, 1, 1, 1},
    {"mirroring-src-tx", 0x0604, 0, 1, 1, 1},
    {"mirroring-all", 0x0605, 0, 0, 0, 0},
    {"counter-frame-rx-type", 0x0701, 0, 7, 1, 1},
    {"counter-frame-tx-type", 0x0702, 0, 7, 1, 1},
    {"status-counter-frame-rx", 0x0703, 0, 7, 1, 1},
    {"status-counter-frame-tx", 0x0704, 0, 7, 1, 1},
    {"status-counter-octet-rx", 0x0705, 0, 1, 1, 1},
    {"status-counter-octet-tx", 0x0706, 0, 1, 1, 1},
    {"clear-counter", 0x0707, 2, 0, 1, 1},
    {"loopdetect-count", 0x0801, 0, 0, 1, 1},
    {"loopdetect-time", 0x0802, 0, 0, 1, 1},
    {"loopdetect-linkdown", 0x0803, 0, 0, 1, 1},
    {"loopdetect-recovery-timer", 0x0804, 0, 0, 1, 1},
    {"loopdetect-port-use", 0x0805, 0, 1, 1, 1},
    {"status-loopdetect-port", 0x0806, 0, 1, 1, 1},
    {"status-loopdetect-recovery-timer", 0x0807, 0, 1, 1, 1},
    {"reset-loopdetect", 0x0808, 2, 0, 1, 1},
    {"loopdetect-use-control-packet", 0x0809, 0, 0, 1, 1},
    {"loopdetect-system-use", 0x080A, 0, 0, 0, 0},
    {"poe-class", 0x0901, 0, 1, 1, 1},
    {"status-poe-supply", 0x0902, 0, 1, 1, 1},
    {"status-poe-detect-class", 0x0903, 0, 1, 1, 1},
    {"status-poe-temperature", 0x0904, 0, 0, 1, 1},
    {"status-poe-state", 0x0905, 0, 1, 1, 1},
    {"restart-poe-supply", 0x0906, 2, 0, 1, 1},
    {"stop-poe-supply", 0x0907, 0, 1, 1, 1},
    {"start-poe-supply", 0x0908, 0, 1, 1, 1},
    {"status-poe-supply-total", 0x0909, 0, 0, 1, 1},
    {"status-poe-supply-detail", 0x090A, 0, 1, 1, 1},
    {"routebackup-backup-port", 0x0A01, 0, 1, 1, 1},
    {"status-routebackup-port", 0x0A02, 0, 1, 1, 1},
    {"airlink-enable", 0x1001, 0, 12, 1, 1},
    {"airlink-mode", 0x1002, 1, 12, 1, 1},
    {"airlink-channel", 0x1003, 1, 12, 1, 1},
    {"airlink-bandwidth", 0x1004, 0, 12, 1, 1},
    {"airlink-station", 0x1005, 0, 12, 1, 1},
    {"airlink-mdm-use", 0x1006, 0, 0, 1, 1},
    {"ap-revup-go", 0x1011, 2, 0, 1, 1},
    {"ap-system-location", 0x1012, 0, 0, 1, 1},
    {"ap-ip-vlan-address", 0x1013, 1, 0, 1, 1},
    {"ap-vlan-register-number", 0x1014, 1, 10, 1, 1},
    {"port-vlan-id-all", 0x1015, 1, 1, 1, 1},
    {"vlan-port-mode-all", 0x1201, 0, 0, 0, 0},
    {"vlan-port-vlan-all", 0x1202, 0, 0, 0, 0},
    {"lag-type", 0x1301, 0, 0, 1, 1},
    {"status-peripheral-all", 0x1502, 0, 0, 0, 0},
    {"igmp-snooping-system-use", 0x1801, 0, 0, 0, 0},
    {"jxq4610-factory-led", 0xFF031B, 0, 0, 1, 1},
    }};
    return table;
}

// Scans from the front and stops at the first match, so a duplicated key would hide the later row.
// The cost grows with the position: "boot-rom-version" matches at the first comparison,
// "jxq4610-factory-led" only at the last of 102.
const StWPCFunctionInfo *WinPcapGetSwitchFunctionInfo(const std::string &key)
{
    for (const StWPCFunctionInfo &row : SwitchFunctionTable()) {
        // The whole string must match, length included: "port-speed" does not stop at
        // "port-speed-downshift", nor the reverse.
        if (row.key == key)
            return &row;
    }
    // Also the result for an empty key, since no row has one.
    return nullptr;
}

// Overload chosen by the argument type, with the same scan over the ids. The full number is
// compared, not just its low 16 bits, so 0xFF031B finds its row while 0x031B finds none. The ids
// have gaps, for instance between 0x010E and 0x0110, so a number inside a known group can still
// miss.
const StWPCFunctionInfo *WinPcapGetSwitchFunctionInfo(unsigned functionId)
{
    for (const StWPCFunctionInfo &row : SwitchFunctionTable()) {
        if (row.funcId == functionId)
            return &row;
    }
    // Id 0 ends here as well, because the rows fill the array completely and leave no zeroed
    // element to match.
    return nullptr;
}
