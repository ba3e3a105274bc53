/*
 * Answers by number which events the intake takes only from switches or wireless access points,
 * and how system-monitoring numbers are shown. The switch numbers are generated from ranges during
 * compilation, checked by assertions and copied into the exported array, which IsSwitchEventNumber
 * scans. The system-monitoring questions instead go through one shared row lookup in
 * SystemMonitoringStatusTable. Nothing here changes at run time, so the functions need no lock or
 * call order.
 */
#include "ENetworkEventNum.h"

#include "protocol/link/SystemMonitoringStatusTable.h"

namespace {

// Returns the address of the first matching row, so the loop variable must stay a reference; null
// means the number is not in the table.
const StSystemMonitoringStatus *FindSystemMonitoringRow(quint32 number)
{
    for (const StSystemMonitoringStatus &row : SystemMonitoringStatusTable) {
        if (row.eventNum == number)
            return &row;
    }
    return nullptr;
}

// The table is built at compile time from its ranges, so a typo cannot drop a row.
struct SwitchEventNumberTableBuilder {
    quint32 numbers[SwitchEventNumberTableCount] = {};
    constexpr SwitchEventNumberTableBuilder()
    {
        int n = 0;
        for (quint32 v = 1; v <= 22; ++v)
            numbers[n++] = v;
        for (quint32 v = 47; v <= 53; ++v)
            numbers[n++] = v;
        for (quint32 v = 56; v <= 59; ++v)
            numbers[n++] = v;
        for (quint32 v = 62; v <= 66; ++v)
            numbers[n++] = v;
        // The four ranges give 22 + 7 + 4 + 5 = 38 numbers; these three make 41, so the next index
        // is 41.
        numbers[n++] = ENetworkEventNum::StackLinkDownNotice;
        numbers[n++] = ENetworkEventNum::StackLinkUpNotice;
        numbers[n++] = ENetworkEventNum::SearchRequestRcvNotice;
        // 81 system-monitoring values: 0x20NN0000 for NN 00..2A, and 0x20NN0001 for
        // NN 02..2A except 0B, 11 and 14, in ascending order.
        for (quint32 nn = 0; nn <= 0x2A; ++nn) {
            // NN 0A adds 0x200A0000 and 0x200A0001, while 0B adds only 0x200B0000. That makes 43
            // raised and 38 cleared values.
            numbers[n++] = 0x20000000u | (nn << 16);
            if (nn >= 2 && nn != 0x0B && nn != 0x11 && nn != 0x14)
                numbers[n++] = 0x20000000u | (nn << 16) | 1u;
        }
    }
};

constexpr SwitchEventNumberTableBuilder kBuilt;
// A range one number short would leave zero in the last slot, and one too long would write past
// the array, which constant evaluation rejects.
static_assert(kBuilt.numbers[SwitchEventNumberTableCount - 1] == 0x202A0001u, "table ends with 0x202A0001");
static_assert(kBuilt.numbers[41] == 0x20000000u, "system monitoring starts after the 41 plain numbers");

} // namespace

// The assertions check kBuilt, not this copy: a ROW left off the end would compile and leave a
// zero. A new number needs the count, the ROW list and the index 41 kept in step.
const quint32 SwitchEventNumberTable[SwitchEventNumberTableCount] = {
#define ROW(i) kBuilt.numbers[i]
    ROW(0), ROW(1), ROW(2), ROW(3), ROW(4), ROW(5), ROW(6), ROW(7), ROW(8), ROW(9),
    ROW(10), ROW(11), ROW(12), ROW(13), ROW(14), ROW(15), ROW(16), ROW(17), ROW(18), ROW(19),
    ROW(20), ROW(21), ROW(22), ROW(23), ROW(24), ROW(25), ROW(26), ROW(27), ROW(28), ROW(29),
    ROW(30), ROW(31), ROW(32), ROW(33), ROW(34), ROW(35), ROW(36), ROW(37), ROW(38), ROW(39),
    ROW(40), ROW(41), ROW(42), ROW(43), ROW(44), ROW(45), ROW(46), ROW(47), ROW(48), ROW(49),
    ROW(50), ROW(51), ROW(52), ROW(53), ROW(54), ROW(55), ROW(56), ROW(57), ROW(58), ROW(59),
    ROW(60), ROW(61), ROW(62), ROW(63), ROW(64), ROW(65), ROW(66), ROW(67), ROW(68), ROW(69),
    ROW(70), ROW(71), ROW(72), ROW(73), ROW(74), ROW(75), ROW(76), ROW(77), ROW(78), ROW(79),
    ROW(80), ROW(81), ROW(82), ROW(83), ROW(84), ROW(85), ROW(86), ROW(87), ROW(88), ROW(89),
    ROW(90), ROW(91), ROW(92), ROW(93), ROW(94), ROW(95), ROW(96), ROW(97), ROW(98), ROW(99),
    ROW(100), ROW(101), ROW(102), ROW(103), ROW(104), ROW(105), ROW(106), ROW(107), ROW(108), ROW(109),
    ROW(110), ROW(111), ROW(112), ROW(113), ROW(114), ROW(115), ROW(116), ROW(117), ROW(118), ROW(119),
    ROW(120), ROW(121),
#undef ROW
};

bool IsSwitchEventNumber(quint32 number)
{
    for (quint32 v : SwitchEventNumberTable) {
        if (v == number)
            return true;
    }
    return false;
}

bool IsSystemMonitoringEventNumber(quint32 number)
{
    return number >= ENetworkEventNum::SystemMonitoring && FindSystemMonitoringRow(number) != nullptr;
}

int GetSystemMonitoringStatusCautionInfoDisp(quint32 number)
{
    const StSystemMonitoringStatus *row = FindSystemMonitoringRow(number);
    // 0 is a real answer here, so an unknown number needs the separate -1.
    return row ? int(row->caution) : -1;
}

int GetSystemMonitoringStatusEventInfoDisp(quint32 number)
{
    const StSystemMonitoringStatus *row = FindSystemMonitoringRow(number);
    // An unknown number and a row without the event flag both give -1.
    return row && row->event ? 1 : -1;
}
