/*
 * Turns a port record into cell texts and row states for the port tab, and turns editor answers
 * into command values. The value -1 means not read yet, or not chosen in a command, and -2 a
 * failed read; PortValueText tests for both before it asks a text table. The basic and
 * frame-counter commands start from a record filled with -1 and set the fields the answer covers.
 * Editor and switch number several settings differently, so display and command code hold opposite
 * mappings that must change together. The caller carries two pieces of state between calls: the
 * JXQ4610 trunk cursor and the speed unit of the last accepted QoS edit.
 */
#include "JXQ4700PortTab.h"

#include "common/QvzLog.h"

#include <QDebug>

#include <functional>
#include <iterator>

namespace {

// Guards the port arrays, so that a bad index yields not-read values instead of an access outside
// them. With 24 ports, 0 and 23 pass while -1 and 24 do not.
bool validIndex(int index)
{
    return index >= 0 && index < SETTING_PORT_COUNT;
}

// A port outside the records reads as not read yet.
int at(const SettingPortInts &field, int index)
{
    return validIndex(index) ? field[size_t(index)] : SETTING_VALUE_READING;
}

// "取得中" for -1, "取得失敗" for -2; nothing for a value.
std::optional<QString> pendingText(const CJXQ4700SettingCommon &texts, int value)
{
    if (value == SETTING_VALUE_READING)
        return texts.getOtherStringTable(OTHER_STRING_READING);
    if (value == SETTING_VALUE_READ_FAILED)
        return texts.getOtherStringTable(OTHER_STRING_READ_FAILED);
    return std::nullopt;
}

// Takes the first entry with this ID. An ID absent from the working list gives "-", so a caller's
// text becomes for example 12(-).
QString vlanNameById(const QList<vlanData_t> &vlanList, int vlanId)
{
    for (const vlanData_t &entry : vlanList) {
        if (entry.vlanId == vlanId)
            return entry.vlanName;
    }
    return QStringLiteral("-");
}

// Transmit counter kinds 18-20 of the editor and the tables are 26-28 on the switch.
constexpr int kTxCounterCodeShift = 8;

// Covers the switch's codes 26 to 28; subtracting the shift gives 18 to 20, the places in the
// transmit text table.
bool isShiftedTxCounterCode(int code)
{
    return code >= 18 + kTxCounterCodeShift && code <= 20 + kTxCounterCodeShift;
}

// Two speeds fit together when they give the same unit: 1 and 10 Mbps (speeds 2 and 4) both give
// 1, but 10 and 50 Mbps (speeds 4 and 5) give 1 and 2. The result -2 equals no real unit.
int speedUnit(int speed)
{
    if (speed == 0 || speed == 1)
        return 0; // 128 kbps, 512 kbps
    if (speed >= 2 && speed <= 4)
        return 1; // 1, 5, 10 Mbps
    if (speed >= 5 && speed <= 7)
        return 2; // 50, 100, 300 Mbps
    if (speed == 8)
        return 3; // 540 Mbps
    return -2;
}

// A shaping or policing option of the grid (0 not used, 1-9 a speed) as a speed:
// -1 not used, -2 beyond the table.
int speedOfOption(int option)
{
    // Covers 0 and the -1 of an unanswered option. PortQosCommand relies on the split between -1
    // and -2: a -2 makes it leave the switch's unit alone.
    if (option <= 0)
        return -1;
    if (option > 9)
        return -2;
    return option - 1;
}

} // namespace

QString PortTabIndent()
{
    return QStringLiteral("    ");
}

// Unknown values end in one of two ways: four blanks replace the cell's text, while an empty
// optional leaves the old text standing. Keep the two apart when adding a row.
std::optional<QString> PortValueText(int row, const nowData_Port_t &data, int index, int dispModelType,
                                     int maxFrameCounter)
{
    const CJXQ4700SettingCommon texts;
    QString text = PortTabIndent();
    // The table lookup runs after the pending test, so the callbacks never get -1 or -2. These
    // lambdas refer to locals of this call and must not be stored beyond it.
    auto withValue = [&](int value, const std::function<QString(int)> &valueText) -> QString {
        if (const std::optional<QString> pending = pendingText(texts, value))
            return text + *pending;
        return text + valueText(value);
    };
    // A value the table does not know shows as the blanks alone, without asking the
    // table: the lookup would log it on every redraw, ten times a second.
    auto within = [](int low, int high, const std::function<QString(int)> &lookUp) {
        return [low, high, lookUp](int v) { return v >= low && v <= high ? lookUp(v) : QString(); };
    };
    auto onOff = [&](int set) { return [&texts, set](int v) { return texts.getSelectRadiobuttonTable(set, v); }; };

    switch (row) {
    case 1:
        return withValue(at(data.portUse, index), onOff(2));
    case 2:
        return withValue(at(data.autoCrossover, index), onOff(2));
    case 3:
        // The record counts speeds from 1 and the table from 0, so a stored 1 shows entry 0.
        // PortBasicCommand adds the 1 in the other direction.
        return withValue(at(data.speed, index), within(1, 6, [&texts](int v) { return texts.getSpeedTable(v - 1); }));
    case 4:
        return withValue(at(data.speedDownshift, index), onOff(2));
    case 5:
        return withValue(at(data.flowControl, index), onOff(2));
    case 6:
        return withValue(at(data.loopDetectPortUse, index), onOff(2));
    case 7:
        // The JXQ4610 family calls it a filter that is used or not.
        return withValue(at(data.blockingControlPacket, index), onOff(dispModelType == 0 ? 3 : 2));
    case 8:
        return withValue(at(data.blockingDataPacket, index), onOff(3));
    case 10:
        return withValue(at(data.dscpRemarking, index),
                         within(0, 4, [&texts](int v) { return texts.getRemarkingTable(v); }));
    case 11:
        return withValue(at(data.shaping, index), within(0, 9, [&texts](int v) { return texts.getShapingTable(v); }));
    case 12:
        return withValue(at(data.policing, index), within(0, 9, [&texts](int v) { return texts.getShapingTable(v); }));
    case PORT_ROW_TAG_VLAN: {
        const int mode = validIndex(index) ? data.tagVlan[size_t(index)].mode : SETTING_VALUE_READING;
        if (const std::optional<QString> pending = pendingText(texts, mode))
            return text + *pending;
        // The inverse of PortTagVlanModeFromOption: mode 2 shows entry 0, and editor option 0
        // becomes mode 2 again.
        static const int kModeOption[] = {1, 2, 0}; // access, trunk, hybrid in the table's order
        if (mode < 0 || mode > 2)
            return std::nullopt;
        return text + texts.getTagVlanModeTable(kModeOption[mode]);
    }
    case PORT_ROW_POE_CLASS: {
        const int value = at(data.poeClass, index);
        if (const std::optional<QString> pending = pendingText(texts, value))
            return text + *pending;
        // Classes 0, 4 and 5 sit at table entries 0, 1 and 2, the reverse of PortPoeClassCommand.
        // Another class has no entry, so the cell is left alone.
        switch (value) {
        case 0:
            return text + texts.getPoeClassSettingTable(0);
        case 4:
            return text + texts.getPoeClassSettingTable(1);
        case 5:
            return text + texts.getPoeClassSettingTable(2);
        default:
            return std::nullopt;
        }
    }
    case PORT_ROW_POE_SUPPLY:
        return withValue(at(data.poeSupply, index),
                         [&texts](int v) { return texts.getPoESupplyModeString(v == 0 ? 0 : 1); });
    default:
        break;
    }

    if (row >= PORT_ROW_GROUP_FIRST && row <= PORT_ROW_GROUP_LAST) {
        // Groups count from 1 in the text and from 0 in the array: row 52 is group 3, read from
        // element 2.
        const int group = row - PORT_ROW_GROUP_FIRST + 1;
        const int value = validIndex(index) ? data.multipleVlan[size_t(index)][size_t(group - 1)] : SETTING_VALUE_READING;
        if (const std::optional<QString> pending = pendingText(texts, value))
            return text + *pending;
        if (value != 0 && value != 1) {
            qCDebug(lcSettings, "MultipleVLAM_Unknown_Type");
            return std::nullopt;
        }
        return text + QStringLiteral("%1%2 : %3")
                          .arg(texts.getOtherStringTable(OTHER_STRING_GROUP), QString::number(group),
                               texts.getOtherStringTable(value == 1 ? OTHER_STRING_JOINED : OTHER_STRING_NOT_JOINED));
    }
    const bool tx = row >= PORT_ROW_TX_COUNTER_FIRST && row < PORT_ROW_RX_COUNTER_FIRST;
    const bool rx = row >= PORT_ROW_RX_COUNTER_FIRST && row <= PORT_ROW_RX_COUNTER_LAST;
    if (tx || rx) {
        const int slot = row - (tx ? PORT_ROW_TX_COUNTER_FIRST : PORT_ROW_RX_COUNTER_FIRST);
        // Tested before the value is looked at, so a slot the model lacks gives nothing even while
        // unread. With 3 slots, that holds for rows 78 and 79.
        if (slot >= maxFrameCounter)
            return std::nullopt;
        const auto &kinds = tx ? data.txCounterType : data.rxCounterType;
        const int value = validIndex(index) ? kinds[size_t(index)][size_t(slot)] : SETTING_VALUE_READING;
        if (const std::optional<QString> pending = pendingText(texts, value))
            return text + *pending;
        if (tx) {
            // The shift is undone before the range test, which would otherwise turn codes 26 to 28
            // into blanks. Receive kinds are looked up as they are.
            const int kind = isShiftedTxCounterCode(value) ? value - kTxCounterCodeShift : value;
            return text + within(0, 20, [&texts](int v) { return texts.getTxFrameCounterTable(v); })(kind);
        }
        return text + within(0, 25, [&texts](int v) { return texts.getRxFrameCounterTable(v); })(value);
    }
    // Headings and the tag-VLAN rows before a switch is known: the blanks alone.
    return text;
}

// The access VLAN is matched by registNum, not by VLAN ID, and its name and ID come from the
// working list. Trunk rows take both from the port's own entry. A missing match, a row outside the
// trunk list or a join flag other than 0 or 1 reads as still being read.
QString PortTagVlanText_JXQ4700(int row, const tagVlanData_t &entry, const QList<vlanData_t> &vlanList)
{
    const CJXQ4700SettingCommon texts;
    const QString reading = texts.getOtherStringTable(OTHER_STRING_READING);
    if (row == PORT_ROW_ACCESS_VLAN) {
        for (const vlanData_t &vlan : vlanList) {
            if (vlan.registNum == entry.accessVlan.registNum)
                return QStringLiteral("%1[VID=%2]").arg(vlan.vlanName, QString::number(vlan.vlanId));
        }
        return reading;
    }
    const int k = row - PORT_ROW_TRUNK_FIRST;
    if (k < 0 || k >= entry.trunkVlanList.size())
        return reading;
    const vlanData_t &element = entry.trunkVlanList.at(k);
    if (element.joinFlag != 0 && element.joinFlag != 1)
        return reading;
    // One arg() call: a user's VLAN name may itself hold "%2".
    return QStringLiteral("%1[VID=%2] : %3")
        .arg(element.vlanName, QString::number(element.vlanId), texts.getTagVlanTrunkJoinLeaveTable(element.joinFlag));
}

// Works from VLAN IDs and takes the names from the working list. The caller starts cursor at 0 for
// a port and passes the same variable from row to row; asking one row twice would move on to the
// next joined VLAN.
QString PortTagVlanText_JXQ4610(int row, const tagVlanData_t &entry, const QList<vlanData_t> &vlanList,
                                int &cursor)
{
    const CJXQ4700SettingCommon texts;
    const QString reading = texts.getOtherStringTable(OTHER_STRING_READING);
    const QString none = QStringLiteral("-");
    if (row == PORT_ROW_ACCESS_VLAN) {
        const int v = entry.accessVlan.vlanId;
        if (v == SETTING_VALUE_READING)
            return reading;
        if (v == 0)
            return none;
        return QStringLiteral("%1(%2)").arg(QString::number(v), vlanNameById(vlanList, v));
    }
    if (entry.mode == 0)
        return none;
    if (entry.mode == SETTING_VALUE_READING)
        return reading;
    const QList<vlanData_t> &trunk = entry.trunkVlanList;
    // An empty list gives "-" for a trunk port, mode 1. A hybrid port, mode 2, falls through to
    // the next test, where an empty list reads as still being read.
    if (trunk.isEmpty() && entry.mode == 1)
        return none;
    if (row - PORT_ROW_TRUNK_FIRST >= trunk.size())
        return reading;
    cursor = qMax(cursor, 0);
    // With join flags 1, 0, 1, row 16 shows the first VLAN and leaves cursor at 1, row 17 skips
    // the second and shows the third, and row 18 finds cursor at 3 and gives "-". The cursor moves
    // before the flag is tested, so a shown VLAN is not shown again.
    while (cursor < trunk.size()) {
        const vlanData_t &element = trunk.at(cursor++);
        if (element.joinFlag == 1)
            return QStringLiteral("%1(%2)").arg(QString::number(element.vlanId), vlanNameById(vlanList, element.vlanId));
    }
    return none;
}

QString PortAccessVlanRowName(int dispModelType, int mode)
{
    const CJXQ4700SettingCommon texts;
    // A hybrid port, mode 2, keeps the access name, as does a port whose mode is not read yet.
    const int kind = dispModelType != 0 && mode == 1 ? 1 : 0;
    return PortTabIndent() + PortTabIndent() + texts.getPortTableRowNameAccessVlan(kind);
}

// One row answers for its whole section: row 1 for the basic settings, row 10 for QoS, row 75 for
// both counter kinds. A single -1 among the values tested is enough to hold the row back.
bool PortRowReady(int row, const nowData_Port_t &data, int index, int dispModelType, int maxPort,
                  int maxFrameCounter, bool unset)
{
    if (!validIndex(index))
        return false;
    const size_t i = size_t(index);
    auto read = [](int value) { return value != SETTING_VALUE_READING; };
    switch (row) {
    case PORT_ROW_BASIC:
        if (dispModelType == 0)
            return read(data.portUse[i]) && read(data.autoCrossover[i]) && read(data.speed[i])
                && read(data.speedDownshift[i]) && read(data.flowControl[i]) && read(data.loopDetectPortUse[i])
                && read(data.blockingControlPacket[i]) && read(data.blockingDataPacket[i]);
        // Downshift, flow control, loop detection and data-packet blocking may stay at -1 on these
        // models without holding the row back.
        return read(data.portUse[i]) && read(data.autoCrossover[i]) && read(data.speed[i])
            && read(data.blockingControlPacket[i]);
    case PORT_ROW_QOS:
        return read(data.dscpRemarking[i]) && read(data.shaping[i]) && read(data.policing[i]);
    case PORT_ROW_TAG_VLAN:
        if (unset)
            return false;
        // The access VLAN's text is found through registNum on this family, so the mode alone is
        // not enough.
        if (dispModelType == 0)
            return read(data.tagVlan[i].mode) && read(data.tagVlan[i].accessVlan.registNum);
        return read(data.tagVlan[i].mode);
    case PORT_ROW_GROUP_FIRST:
        // There are as many groups as ports, so on an 8-port switch groups 9 to 24 may stay
        // unread. The bound keeps a larger count inside the array; a count of 0 leaves nothing to
        // wait for and the row is ready.
        for (int group = 0; group < qBound(0, maxPort, SETTING_PORT_COUNT); ++group) {
            if (!read(data.multipleVlan[i][size_t(group)]))
                return false;
        }
        return true;
    case PORT_ROW_TX_COUNTER_FIRST:
        for (int slot = 0; slot < qBound(0, maxFrameCounter, SETTING_FRAME_COUNTER_SLOTS); ++slot) {
            if (!read(data.txCounterType[i][size_t(slot)]) || !read(data.rxCounterType[i][size_t(slot)]))
                return false;
        }
        return true;
    case PORT_ROW_POE_CLASS:
        return read(data.poeClass[i]);
    case PORT_ROW_POE_SUPPLY:
        return read(data.poeSupply[i]);
    default:
        return false;
    }
}

// Zero cannot mark an unset field, because it is a real setting in several of them, such as PoE
// class 0 for no supply.
nowData_Port_t PortRecordNotRead()
{
    nowData_Port_t data;
    for (SettingPortInts *field : {&data.portUse, &data.autoCrossover, &data.speed, &data.speedDownshift,
                                   &data.flowControl, &data.loopDetectPortUse, &data.blockingControlPacket,
                                   &data.blockingDataPacket, &data.dscpRemarking, &data.shaping, &data.policing,
                                   &data.poeClass, &data.poeSupply})
        field->fill(SETTING_VALUE_READING);
    for (size_t i = 0; i < size_t(SETTING_PORT_COUNT); ++i) {
        data.multipleVlan[i].fill(SETTING_VALUE_READING);
        data.txCounterType[i].fill(SETTING_VALUE_READING);
        data.rxCounterType[i].fill(SETTING_VALUE_READING);
        data.tagVlan[i] = tagVlanData_t();
    }
    return data;
}

nowData_Port_t PortBasicCommand(const QList<int> &answer, int index)
{
    nowData_Port_t value = PortRecordNotRead();
    if (!validIndex(index))
        return value;
    const size_t i = size_t(index);
    // Answers are matched to fields by position, so this order must stay the editor's order.
    // Values past the eighth are dropped.
    SettingPortInts *fields[] = {&value.portUse,         &value.autoCrossover,  &value.speed,
                                 &value.speedDownshift,  &value.flowControl,    &value.loopDetectPortUse,
                                 &value.blockingControlPacket, &value.blockingDataPacket};
    // This stores the raw speed option too, so the speed correction must come after the loop:
    // option 0 is first stored as 0 and then becomes 1.
    for (int k = 0; k < answer.size() && k < int(std::size(fields)); ++k)
        (*fields[k])[i] = answer.at(k);
    // The editor offers the speeds from "auto" on; the switch counts them from 1. No
    // option chosen leaves the speed out of the command.
    if (answer.size() > 2)
        value.speed[i] = answer.at(2) >= 0 ? answer.at(2) + 1 : SETTING_VALUE_READING;
    return value;
}

nowData_Port_t PortFrameCounterCommand(const QList<int> &answer, int index, int maxFrameCounter)
{
    nowData_Port_t value = PortRecordNotRead();
    if (!validIndex(index))
        return value;
    // Receive kinds follow directly after the transmit ones: with 3 slots, answers 0 to 2 are
    // transmit and 3 to 5 receive. A transmit answer of 18 is stored as 26.
    const int slotCount = qBound(0, maxFrameCounter, SETTING_FRAME_COUNTER_SLOTS);
    for (int slot = 0; slot < slotCount; ++slot) {
        if (slot < answer.size()) {
            const int kind = answer.at(slot);
            value.txCounterType[size_t(index)][size_t(slot)] = kind >= 18 && kind <= 20 ? kind + kTxCounterCodeShift : kind;
        }
        if (slotCount + slot < answer.size())
            value.rxCounterType[size_t(index)][size_t(slot)] = answer.at(slotCount + slot);
    }
    return value;
}

int PortPoeClassCommand(int option)
{
    switch (option) {
    case 1:
        return 4;
    case 2:
        return 5;
    default:
        return option; // 0 stays "no supply", no option (-1) stays none
    }
}

int PortPoeSupplyCommand(int option)
{
    if (option < 0)
        return SETTING_VALUE_READING;
    return option == 0 ? 0 : 1;
}

// An unknown option cannot fall back to 0, since 0 is the access mode; the caller has to handle
// the empty result.
std::optional<int> PortTagVlanModeFromOption(int option)
{
    switch (option) {
    case 0:
        return 2; // hybrid
    case 1:
        return 0; // access
    case 2:
        return 1; // trunk
    default:
        return std::nullopt;
    }
}

int PortQosSpeedUnit(int speed)
{
    return speedUnit(speed);
}

// Either pointer may be null and is then skipped. Switching off writes 0 to both, so no earlier
// class remains.
void PortQosDscpClass(int *type, int *dscpClass, int option)
{
    const bool on = option >= 1 && option <= 4;
    if (type)
        *type = on ? 1 : 0;
    if (dscpClass)
        *dscpClass = on ? 5 - option : 0;
}

// Settles the port's own unit, compares it with the other ports, then decides whether the command
// carries a unit at all. A refusal returns before lastSpeedUnit is written, so the caller's value
// survives it. Models other than the JXQ4700-24G get the DSCP part, with speeds and unit left at
// -1.
std::optional<QosSetval_t> PortQosCommand(const QList<int> &answer, bool jxq4700_24g, int index, int maxPort,
                                          const nowData_Port_t &otherPorts, int &lastSpeedUnit)
{
    QosSetval_t q;
    // A missing answer counts as 0, not used, which is different from the -1 of an option not
    // chosen.
    q.dscpIndex = answer.value(0, 0);
    PortQosDscpClass(&q.dscpType, &q.dscpClass, q.dscpIndex);
    q.speedUnit = -1;
    q.shapingSpeed = -1;
    q.policingSpeed = -1;
    const int ports = qBound(0, maxPort, SETTING_PORT_COUNT);
    auto otherPortIndexes = [&]() {
        QList<int> others;
        for (int i = 0; i < ports; ++i) {
            if (i != index)
                others.append(i);
        }
        return others;
    };

    if (jxq4700_24g) {
        q.shapingIndex = answer.value(1, 0);
        q.policingIndex = answer.value(2, 0);
        const int s = speedOfOption(q.shapingIndex);
        const int p = speedOfOption(q.policingIndex);
        q.shapingSpeed = s;
        q.policingSpeed = p;
        const bool usesNeither = s < 0 && p < 0;
        int unit = 3;
        if (s >= 0 && p >= 0) {
            // Shaping option 3 is speed 2, unit 1, and policing option 6 is speed 5, unit 2, so
            // that pair is refused. Options 3 and 5 both give unit 1 and go on to the check
            // against the other ports.
            if (speedUnit(s) != speedUnit(p))
                return std::nullopt;
            unit = speedUnit(s);
        } else if (s >= 0) {
            unit = speedUnit(s);
        } else if (p >= 0) {
            unit = speedUnit(p);
        }
        // The switch has one speed unit for all ports: another port's speed decides it,
        // unless this port no longer needs one.
        auto clashes = [&](int option) {
            // Options below 1 or above 9 have no speed to compare, so a port that is unused or not
            // read yet does not clash.
            if (option < 1 || option > 9 || speedUnit(option - 1) == unit)
                return false;
            if (!usesNeither)
                return true;
            // The lambda holds unit by reference, so the change applies to the ports still to be
            // compared and to the value stored at the end. With a last unit of 1 and another port
            // at 5 Mbps, dropping this port's speeds moves unit from 3 to 1.
            unit = lastSpeedUnit;
            return false;
        };
        for (int i : otherPortIndexes()) {
            const int shaping = otherPorts.shaping[size_t(i)];
            if (clashes(shaping))
                return std::nullopt;
            // The policing test is skipped for a port whose shaping lies beyond the table; such a
            // port later keeps the unit out of the command anyway.
            if (shaping > 9)
                continue;
            if (clashes(otherPorts.policing[size_t(i)]))
                return std::nullopt;
        }
        // Stored before the keepUnit test, so the caller remembers the settled unit even when the
        // command ends up with -1.
        lastSpeedUnit = unit;
        q.speedUnit = unit;
    }

    // A speed the unit cannot express, or one the port keeps because no option was
    // chosen for it, leaves the unit as the switch has it.
    bool keepUnit = q.shapingSpeed == -2 || q.policingSpeed == -2
        || (jxq4700_24g && (q.shapingIndex < 0 || q.policingIndex < 0));
    for (int i : otherPortIndexes()) {
        if (otherPorts.shaping[size_t(i)] > 9 || otherPorts.policing[size_t(i)] > 9)
            keepUnit = true;
    }
    // For models other than the JXQ4700-24G this changes nothing, as their unit is still -1.
    if (keepUnit)
        q.speedUnit = -1;
    return q;
}
