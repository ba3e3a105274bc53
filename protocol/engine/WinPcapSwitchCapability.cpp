#include "WinPcapSwitchCapability.h"

#include "catalog/CAddDeviceInfoManager.h"

#include <array>
#include <initializer_list>

namespace {

// A set of command sets as a bit mask, bit n standing for set n.
constexpr quint32 Sets(std::initializer_list<int> sets)
{
    quint32 mask = 0;
    for (int s : sets)
        mask |= 1u << s;
    return mask;
}

constexpr quint32 Range(int first, int last)
{
    quint32 mask = 0;
    for (int s = first; s <= last; ++s)
        mask |= 1u << s;
    return mask;
}

constexpr quint32 kAll = Range(0, 19);
constexpr quint32 kNone = 0;

// Functions whose flags agree in every set share one row. The matrix is written
// this way because the switch families differ per function group far more
// regularly than per set; the per-set arrays are derived from it once.
struct CapabilityRow {
    quint32 ids[20]; // ends at the first 0 (no function has id 0)
    quint32 get;
    quint32 set; // also reset
    quint32 exec;
};

// Ids without a key in the function table (0x0115, 0x0116, 0x0508, 0x0509, ...) can
// never be asked for; they are kept so that the sets match what the switches offer.
const CapabilityRow kRows[] = {
    // boot-rom-version, firmware-revision, serial-number, model-name,
    // system-macaddress, status-port-speed, status-macaddress-addr
    {{0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0206, 0x0303}, kAll, kNone, kNone},
    // system-name
    {{0x0106}, kAll, Sets({0, 1, 5, 7, 8}) | Range(11, 19), kNone},
    // energy-saving
    {{0x0107}, Sets({0, 1}) | Range(6, 10), Sets({0, 1, 7, 8}), kNone},
    // led-brightness, port-blocking-control-packet
    {{0x0108, 0x0207}, Sets({0, 1, 7, 8}) | Range(14, 19), Sets({0, 1, 7, 8}) | Range(14, 19), kNone},
    // status-led-mode
    {{0x0109}, Sets({0, 1, 7, 8}) | Range(14, 19), kNone, kNone},
    // status-fan
    {{0x010A}, Sets({0, 1, 15}) | Range(17, 19), kNone, kNone},
    // restart
    {{0x010B}, kNone, kNone, Range(0, 2) | Range(6, 10) | Range(14, 19)},
    // system-uptime
    {{0x010C}, Range(0, 2) | Range(6, 10) | Range(14, 19), kNone, kNone},
    // power-supply, airlink-enable, -mode, -channel, -bandwidth, -station,
    // ap-system-location, ap-vlan-register-number
    {{0x010D, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1012, 0x1014}, Sets({2}), kNone, kNone},
    // status-fan-rpm, status-poe-temperature
    {{0x010E, 0x0904}, Sets({1, 15}) | Range(17, 19), kNone, kNone},
    // setting-info, stack-info, status-vrmp-info, status-port-all
    {{0x0110, 0x0111, 0x0117, 0x020D}, Sets({5}) | Range(11, 13), kNone, kNone},
    // flow-control-system-use, loopdetect-system-use, igmp-snooping-system-use
    {{0x0112, 0x080A, 0x1801}, Sets({7, 8}), Sets({7, 8}), kNone},
    // cold-start, jxq4610-factory-led
    {{0x0113, 0xFF031B}, kNone, kNone, Sets({7, 8})},
    {{0x0115, 0x0116}, kNone, kNone, Range(16, 19)},
    // port-speed, port-use, port-auto-crossover
    {{0x0201, 0x0202, 0x0203}, Sets({0, 1}) | Range(6, 10) | Range(14, 19), Sets({0, 1, 7, 8}) | Range(14, 19),
     kNone},
    // port-speed-downshift
    {{0x0204}, Sets({0, 1, 6, 9, 10, 14, 15}), Sets({0, 1, 14, 15}), kNone},
    // port-flow-control
    {{0x0205}, Sets({0, 1, 6, 9, 10}) | Range(14, 19), Sets({0, 1}) | Range(14, 19), kNone},
    // port-blocking-data-packet
    {{0x0208}, Sets({0, 1}) | Range(14, 19), Sets({0, 1}) | Range(14, 19), kNone},
    // port-eee
    {{0x0209}, Range(3, 5) | Range(11, 19), Range(14, 19), kNone},
    // status-port-eee, port-vlan-id-all
    {{0x020A, 0x1015}, Range(3, 5) | Range(11, 19), kNone, kNone},
    // status-port-sfp-rx-power
    {{0x020B, 0x1203, 0x1304}, Range(16, 19), kNone, kNone},
    // status-combo-port
    {{0x020C}, Sets({5, 16, 19}) | Range(10, 13), kNone, kNone},
    // macaddress-aging, macaddress-aging-timer, loopdetect-port-use
    {{0x0301, 0x0302, 0x0805}, Sets({0, 1}) | Range(6, 10) | Range(14, 19), Sets({0, 1}) | Range(14, 19), kNone},
    // status-macaddress-port, status-counter-frame-rx/-tx, status-counter-octet-rx/-tx,
    // status-loopdetect-port
    {{0x0304, 0x0703, 0x0704, 0x0705, 0x0706, 0x0806}, Sets({0, 1}) | Range(3, 19), kNone, kNone},
    // clear-macaddress-table
    {{0x0305}, kNone, kNone, kAll},
    // vlan-id, vlan-port-mode, vlan-access, vlan-trunk
    {{0x0401, 0x0402, 0x0403, 0x0404}, Range(0, 2), Range(0, 2), kNone},
    // vlan-multiple-use, vlan-multiple, qos-dscp-remark-type, qos-dscp-remark-class,
    // qos-speed-unit, qos-policing-use, qos-policing-speed, qos-shaping-use,
    // qos-shaping-speed, mirroring-use, mirroring-dest, mirroring-src-rx,
    // mirroring-src-tx, loopdetect-count, loopdetect-time, loopdetect-recovery-timer,
    // loopdetect-use-control-packet, routebackup-backup-port
    {{0x0405, 0x0406, 0x0501, 0x0502, 0x0503, 0x0504, 0x0505, 0x0506, 0x0507, 0x0601, 0x0602, 0x0603, 0x0604,
      0x0801, 0x0802, 0x0804, 0x0809, 0x0A01},
     Sets({0, 1}), Sets({0, 1}), kNone},
    // airlink-mdm-use (offered by no model; listed with the access points)
    {{0x1006}, kNone, kNone, kNone},
    {{0x0509, 0x050A, 0x050C, 0x1302, 0x1303}, Range(16, 19), Range(16, 19), kNone},
    // qos-system-use, mirroring-all
    {{0x050B, 0x0605}, Sets({7, 8}) | Range(16, 19), Sets({7, 8}) | Range(16, 19), kNone},
    // counter-frame-rx-type, counter-frame-tx-type
    {{0x0701, 0x0702}, Sets({0, 1}) | Range(3, 19), Sets({0, 1}), kNone},
    // clear-counter
    {{0x0707}, kNone, kNone, Sets({0, 1}) | Range(6, 10) | Range(14, 19)},
    // loopdetect-linkdown
    {{0x0803}, Sets({0, 1, 6, 9, 10}), Sets({0, 1}), kNone},
    // status-loopdetect-recovery-timer, status-routebackup-port
    {{0x0807, 0x0A02}, Sets({0, 1}), kNone, kNone},
    // reset-loopdetect
    {{0x0808}, kNone, kNone, Sets({0, 1, 6, 9, 10})},
    // poe-class
    {{0x0901}, Sets({1}), Sets({1}), kNone},
    // status-poe-supply, status-poe-detect-class, status-poe-state
    {{0x0902, 0x0903, 0x0905}, Sets({1, 8, 9, 11, 15, 18, 19}), kNone, kNone},
    // restart-poe-supply
    {{0x0906}, kNone, kNone, Sets({1})},
    // stop-poe-supply, start-poe-supply
    {{0x0907, 0x0908}, kNone, kNone, Sets({8, 9, 11, 15, 18, 19})},
    // status-poe-supply-total, status-poe-supply-detail
    {{0x0909, 0x090A}, Sets({8, 9, 11, 15, 18, 19}), kNone, kNone},
    // ap-revup-go
    {{0x1011}, kNone, kNone, Sets({2})},
    // ap-ip-vlan-address
    {{0x1013}, Range(2, 5) | Range(11, 19), Range(2, 5) | Range(11, 19), kNone},
    // vlan-port-mode-all
    {{0x1201}, kNone, Sets({7, 8}) | Range(16, 19), kNone},
    // vlan-port-vlan-all
    {{0x1202}, Sets({3, 5, 7, 8}) | Range(11, 19), kNone, kNone},
    // lag-type
    {{0x1301}, Sets({10}), kNone, kNone},
    // status-peripheral-all
    {{0x1502}, Range(11, 13), kNone, kNone},
};

// Where an id offered by no model is listed: airlink-mdm-use belongs to the
// access points' set; the keyless ids without any flag are left out.
constexpr int kFlaglessHomeSet = 2;

using CommandSet = std::array<StWPCSwitchFunctionCapability, WPC_COMMAND_SET_ENTRIES>;
using Matrix = std::array<CommandSet, WPC_COMMAND_SET_COUNT>;

Matrix BuildMatrix()
{
    Matrix matrix{};
    std::array<int, WPC_COMMAND_SET_COUNT> used{};
    for (const CapabilityRow &row : kRows) {
        for (quint32 id : row.ids) {
            if (id == 0)
                break;
            for (int s = 0; s < WPC_COMMAND_SET_COUNT; ++s) {
                const quint32 bit = 1u << s;
                const bool listed = ((row.get | row.set | row.exec) & bit) != 0
                                    || (row.get == 0 && row.set == 0 && row.exec == 0 && s == kFlaglessHomeSet
                                        && WinPcapGetSwitchFunctionInfo(static_cast<unsigned>(id)) != nullptr);
                if (!listed)
                    continue;
                // The rows hold far fewer functions per set than a set has room for;
                // this guards an edit of the rows that would overflow a set.
                Q_ASSERT(used[s] < WPC_COMMAND_SET_ENTRIES);
                if (used[s] >= WPC_COMMAND_SET_ENTRIES)
                    continue;
                StWPCSwitchFunctionCapability &entry = matrix[s][used[s]++];
                entry.functionId = id;
                entry.getAllowed = (row.get & bit) ? 1 : 0;
                entry.setAllowed = (row.set & bit) ? 1 : 0;
                entry.execAllowed = (row.exec & bit) ? 1 : 0;
            }
        }
    }
    return matrix;
}

const Matrix &CapabilityMatrix()
{
    static const Matrix matrix = BuildMatrix();
    return matrix;
}

} // namespace

const StWPCSwitchFunctionCapability *WinPcapGetCommandSet(int commandSet)
{
    if (commandSet < 0 || commandSet >= WPC_COMMAND_SET_COUNT)
        return nullptr;
    return CapabilityMatrix()[commandSet].data();
}

bool IsEnableWinPcapCommandSetFunction(int commandSet, unsigned functionId, int access)
{
    const StWPCSwitchFunctionCapability *entries = WinPcapGetCommandSet(commandSet);
    if (!entries)
        return false;
    for (int i = 0; i < WPC_COMMAND_SET_ENTRIES; ++i) {
        const StWPCSwitchFunctionCapability &entry = entries[i];
        if (entry.functionId != functionId)
            continue;
        switch (access) {
        case SWITCH_ACCESS_SET:
        case SWITCH_ACCESS_RESET:
            return entry.setAllowed != 0;
        case SWITCH_ACCESS_GET:
            return entry.getAllowed != 0;
        case SWITCH_ACCESS_EXEC:
            return entry.execAllowed != 0;
        default:
            return false;
        }
    }
    return false;
}

int WinPcapCommandSetOfModel(int modelNameType)
{
    if (modelNameType < 0)
        return WPC_COMMAND_SET_NONE;
    return CAddDeviceInfoManager::getInstance()->getDeviceCommand(static_cast<EModelNameType>(modelNameType));
}
