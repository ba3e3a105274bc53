// Page parsers of the extended functions and the joining of split entries.

#include "WinPcapExtendedParsers.h"

#include "common/QvzLog.h"

#include <cstring>

// Turns the flat, ordered values of an extended reply into nested records and joins entries that
// were split. Most parsers put an ExtValueCursor over the values, read a count and then that many
// items, and return -1 as soon as a value is missing or of the wrong kind. A refused Take leaves
// the position where it was. Parsers that fill a list add to what it already holds, so the same
// list must be passed for every page of one reply; after -1 it may still hold entries completed
// earlier. The parsers for single records replace their contents instead.
bool ExtValueCursor::Take(quint32 kind, ExtFuncStdValue *out)
{
    if (AtEnd() || m_values.at(m_pos).valueKind != kind)
        return false;
    *out = m_values.at(m_pos++);
    return true;
}

// Takes the next value whatever its kind and fails only at the end, so the caller has to test
// valueKind before using the value.
bool ExtValueCursor::Any(ExtFuncStdValue *out)
{
    if (AtEnd())
        return false;
    *out = m_values.at(m_pos++);
    return true;
}

namespace {

constexpr int kReplySuccess = 0;
// Accepted beside success only by the parser of vlan-port-vlan-all; the others answer it with -1.
constexpr int kReplyNotOffered = 6;

// The result stays signed on purpose: the loops compare a signed index with it, so a negative
// count from the switch runs them zero times instead of a huge number of times.
qint64 Count(const ExtFuncStdValue &value)
{
    return ExtFuncValueInteger(value);
}

// A count that includes itself, less itself; none for a count of 1 or below (the
// smallest INTEGER a switch may send cannot be lowered by one).
qint64 ButItself(const ExtFuncStdValue &value)
{
    const qint64 count = Count(value);
    // A count of 5 announces 4 further values. Testing before subtracting is what keeps the
    // smallest 64-bit number from overflowing.
    return count <= 1 ? 0 : count - 1;
}

// count INTEGERs appended to list; none for a count of 0 or below.
bool ReadIntegers(ExtValueCursor &c, qint64 count, QList<ExtFuncStdValue> *list)
{
    // Nothing is reserved for count in advance. If the switch announces a million values and sends
    // three, the fourth read fails and the loop ends. The values read until then stay in list,
    // which is harmless as callers drop the whole entry.
    for (qint64 i = 0; i < count; ++i) {
        ExtFuncStdValue v;
        if (!c.Integer(&v))
            return false;
        list->append(v);
    }
    return true;
}

// Searches from the front and returns the first entry whose chosen field equals key, or null. The
// pointer refers to the element inside the std::list, so it stays valid while others are appended
// and can be changed in place.
template <typename T>
T *FindByKey(std::list<T> *list, qint64 key, ExtFuncStdValue T::*field)
{
    if (!list)
        return nullptr;
    for (T &entry : *list) {
        if (ExtFuncValueInteger(entry.*field) == key)
            return &entry;
    }
    return nullptr;
}

// A count field raised by a number the switch sent: both are only carried, so the sum
// wraps as the wire's 64-bit INTEGER would rather than overflow.
void Raise(ExtFuncStdValue *count, qint64 by)
{
    // Adding as unsigned keeps the arithmetic defined: 9223372036854775807 raised by 1 becomes the
    // most negative number.
    const quint64 sum = static_cast<quint64>(ExtFuncValueInteger(*count)) + static_cast<quint64>(by);
    *count = ExtFuncIntegerValue(static_cast<qint64>(sum));
}

} // namespace

// ---- Joining ------------------------------------------------------------------------

stVlanPortVlanAllRep *isExistSamePortInfoVlanPortVlanAll(std::list<stVlanPortVlanAllRep> *list, qint64 key)
{
    // The port number is the key, so a second entry for a port already in the list is taken as its
    // continuation.
    return FindByKey(list, key, &stVlanPortVlanAllRep::portNumber);
}

// The key for stack entries is firstValue, the first INTEGER of each entry.
stStackInfoRep *isExistSamePortInfoStackInfo(std::list<stStackInfoRep> *list, qint64 key)
{
    return FindByKey(list, key, &stStackInfoRep::firstValue);
}

stStatusPortAllRep *isExistSamePortInfoStatusPortAll(std::list<stStatusPortAllRep> *list, qint64 key)
{
    return FindByKey(list, key, &stStatusPortAllRep::firstValue);
}

stStatusPortAllV2AttributeId4Rep *isExistSamePortInfoStatusPortAllV2(std::list<stStatusPortAllV2AttributeId4Rep> *list,
                                                                    qint64 key)
{
    return FindByKey(list, key, &stStatusPortAllV2AttributeId4Rep::firstValue);
}

// Only the VLAN IDs and their count grow; mode and native VLAN remain those of the stored entry.
// With 40 IDs stored and 5 in the continuation, both the list and the count reach 45.
void IntegrateSplitPacketVlanPortVlanAll(stVlanPortVlanAllRep *stored, const stVlanPortVlanAllRep &continuation)
{
    stored->vlanIds.append(continuation.vlanIds);
    // The number of IDs really read is added, not the continuation's count field, so a negative
    // count there adds 0.
    Raise(&stored->vlanIdCount, continuation.vlanIds.size());
}

// Units are appended without comparing their IDs; the stack mode stays as first stored.
void IntegrateSplitPacketStackInfo(stStackInfoRep *stored, const stStackInfoRep &continuation)
{
    stored->units.append(continuation.units);
    Raise(&stored->unitCount, continuation.units.size());
}

// Both counts in this entry include themselves, so they are raised by list sizes. A stored
// entryCount of 3 stands for 2 blocks; a continuation with 1 block carries 2. Adding 1 gives 4 for
// 3 blocks, while adding the field would count the count itself twice.
void IntegrateSplitPacketStatusPortAll(stStatusPortAllRep *stored, const stStatusPortAllRep &continuation)
{
    stored->headerValues.append(continuation.headerValues);
    Raise(&stored->headerValueCount, continuation.headerValues.size());
    stored->blocks.append(continuation.blocks);
    Raise(&stored->entryCount, continuation.blocks.size());
}

void IntegrateSplitPacketStatusPortAllV2Id4(stStatusPortAllV2AttributeId4Rep *stored,
                                            const stStatusPortAllV2AttributeId4Rep &continuation)
{
    // A unit that continues the stored entry's last unit adds its ports to it.
    for (const stStatusPortALLV2Id4SEQ1 &unit : continuation.units) {
        // Only the last stored unit can be continued, so pages must be joined in the order they
        // arrived. The empty test comes first because last() needs an element.
        if (!stored->units.isEmpty()
            && ExtFuncValueInteger(stored->units.last().unitNumber) == ExtFuncValueInteger(unit.unitNumber)) {
            stStatusPortALLV2Id4SEQ1 &last = stored->units.last();
            last.ports.append(unit.ports);
            // With 24 ports stored for unit 1 and 24 more for it in the continuation, portCount
            // becomes 48 and unitCount does not change, since no unit was added.
            Raise(&last.portCount, ExtFuncValueInteger(unit.portCount));
        } else {
            stored->units.append(unit);
            // The unit brings its own portCount along, so only the number of units has to be
            // raised.
            Raise(&stored->unitCount, 1);
        }
    }
}

// ---- "vlan-port-vlan-all" -------------------------------------------------------------

int CreateReplyDataVlanPortVlanAll(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                                   std::list<stVlanPortVlanAllRep> *list)
{
    // A reply marked not offered is parsed like a successful one; if it has no values the loop is
    // skipped, the list stays as it was and 0 is returned.
    if (!list || (reply.replyType != kReplySuccess && reply.replyType != kReplyNotOffered))
        return -1;
    ExtValueCursor c(values);
    while (!c.AtEnd()) {
        // A fresh entry for each round keeps a half-read one out of the list: on a failure it is
        // simply dropped.
        stVlanPortVlanAllRep entry;
        // The order of these reads is the order on the wire. The || chain stops at the first
        // failure, and the count has to be read before ReadIntegers can use it.
        if (!c.Integer(&entry.portNumber) || !c.Integer(&entry.vlanMode) || !c.Integer(&entry.thirdHeaderValue)
            || !c.Integer(&entry.nativeVlanId) || !c.Integer(&entry.vlanIdCount)
            || !ReadIntegers(c, Count(entry.vlanIdCount), &entry.vlanIds))
            return -1;
        // The lookup also finds entries added earlier in this call, so a port repeated within one
        // page is joined as well.
        if (stVlanPortVlanAllRep *stored = isExistSamePortInfoVlanPortVlanAll(list, Count(entry.portNumber)))
            IntegrateSplitPacketVlanPortVlanAll(stored, entry);
        else
            list->push_back(entry);
    }
    return 0;
}

// ---- "status-port-all" ----------------------------------------------------------------

int CreateReplyDataStatusPortAll(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                                 std::list<stStatusPortAllRep> *list)
{
    if (!list || reply.replyType != kReplySuccess)
        return -1;
    ExtValueCursor c(values);
    while (!c.AtEnd()) {
        stStatusPortAllRep entry;
        // headerValueCount includes itself: a count of 3 is followed by 2 header values, and they
        // come before the first block.
        if (!c.Integer(&entry.firstValue) || !c.Integer(&entry.secondValue) || !c.Integer(&entry.entryCount)
            || !c.Integer(&entry.fourthValue) || !c.Integer(&entry.headerValueCount)
            || !ReadIntegers(c, ButItself(entry.headerValueCount), &entry.headerValues))
            return -1;
        // Starting at 1 leaves out the count itself: entryCount 3 reads two blocks, while 1, 0 or
        // a negative number reads none.
        for (qint64 b = 1; b < Count(entry.entryCount); ++b) {
            stStatusPortAllUnitBlock block;
            // Both counts come before both lists. With counts 2 and 3, the next two INTEGERs are
            // status values and the three after them are port words.
            if (!c.Integer(&block.unitId) || !c.Integer(&block.unitValueCount) || !c.Integer(&block.portWordCount)
                || !ReadIntegers(c, Count(block.unitValueCount), &block.unitStatusValues)
                || !ReadIntegers(c, Count(block.portWordCount), &block.portWords))
                return -1;
            entry.blocks.append(block);
        }
        // Done only after all blocks were read, so a broken continuation leaves the stored entry
        // untouched.
        if (stStatusPortAllRep *stored = isExistSamePortInfoStatusPortAll(list, Count(entry.firstValue)))
            IntegrateSplitPacketStatusPortAll(stored, entry);
        else
            list->push_back(entry);
    }
    return 0;
}

// Reads one counter, whose kind decides its layout. The cursor is shared by reference with the
// callers, so the next counter begins where this one stopped.
int CreateReplyDataStatusPortAllV2Id4Seq3(stStatusPortALLV2Id4SEQ3 *counter, ExtValueCursor &c)
{
    if (!c.Integer(&counter->counterKind))
        return -1;
    const qint64 kind = Count(counter->counterKind);
    // These kinds carry a single INTEGER and no item count.
    if (kind == 3 || kind == 4)
        return c.Integer(&counter->counterValue) ? 0 : -1;
    if (kind == 1 || kind == 2) {
        if (!c.Integer(&counter->itemCount))
            return -1;
        // Each item is a pair, so an itemCount of 2 takes four INTEGERs from the cursor.
        for (qint64 i = 0; i < Count(counter->itemCount); ++i) {
            QPair<ExtFuncStdValue, ExtFuncStdValue> item;
            if (!c.Integer(&item.first) || !c.Integer(&item.second))
                return -1;
            counter->items.append(item);
        }
    }
    // Reached after the pairs, and also for a kind outside 1 to 4, which takes nothing beyond the
    // kind itself.
    return 0;
}

// Reads one port with its counters. On -1 the port is only partly filled and must not be used; the
// callers return at once.
int CreateReplyDataStatusPortAllV2Id4Seq2(stStatusPortALLV2Id4SEQ2 *port, ExtValueCursor &c)
{
    if (!c.Integer(&port->portNumber) || !c.Integer(&port->counterCount))
        return -1;
    for (qint64 i = 0; i < Count(port->counterCount); ++i) {
        stStatusPortALLV2Id4SEQ3 counter;
        // The parser below sets either counterValue or itemCount, depending on the kind, yet the
        // whole struct is copied into the list. Zeroing both keeps the unused one from carrying
        // stray memory. This works only while the two fields remain plain data.
        memset(&counter.counterValue, 0, sizeof counter.counterValue);
        memset(&counter.itemCount, 0, sizeof counter.itemCount);
        if (CreateReplyDataStatusPortAllV2Id4Seq3(&counter, c) != 0)
            return -1;
        port->counters.append(counter);
    }
    return 0;
}

// Reads one unit and, through the level below, its ports with their counters. A failure at any
// depth comes back as -1 and ends the whole parse.
int CreateReplyDataStatusPortAllV2Id4Seq1(stStatusPortALLV2Id4SEQ1 *unit, ExtValueCursor &c)
{
    if (!c.Integer(&unit->unitNumber) || !c.Integer(&unit->portCount))
        return -1;
    for (qint64 i = 0; i < Count(unit->portCount); ++i) {
        stStatusPortALLV2Id4SEQ2 port;
        if (CreateReplyDataStatusPortAllV2Id4Seq2(&port, c) != 0)
            return -1;
        unit->ports.append(port);
    }
    return 0;
}

int CreateReplyDataStatusPortAllV2AttributeId4(const StWPCExtendedFunctionReply &reply,
                                               const QVector<ExtFuncStdValue> &values,
                                               std::list<stStatusPortAllV2AttributeId4Rep> *list)
{
    if (!list || reply.replyType != kReplySuccess)
        return -1;
    ExtValueCursor c(values);
    while (!c.AtEnd()) {
        stStatusPortAllV2AttributeId4Rep entry;
        if (!c.Integer(&entry.firstValue) || !c.Integer(&entry.secondValue) || !c.Integer(&entry.unitCount))
            return -1;
        // These counts do not include themselves, unlike those of status-port-all: unitCount 2
        // means two units, hence the start at 0.
        for (qint64 u = 0; u < Count(entry.unitCount); ++u) {
            stStatusPortALLV2Id4SEQ1 unit;
            if (CreateReplyDataStatusPortAllV2Id4Seq1(&unit, c) != 0)
                return -1;
            entry.units.append(unit);
        }
        // A repeated firstValue joins the units to the stored entry, where a unit cut in the
        // middle of its ports is put together again.
        if (stStatusPortAllV2AttributeId4Rep *stored = isExistSamePortInfoStatusPortAllV2(list, Count(entry.firstValue)))
            IntegrateSplitPacketStatusPortAllV2Id4(stored, entry);
        else
            list->push_back(entry);
    }
    return 0;
}

// ---- "setting-info" --------------------------------------------------------------------

int CreateReplyDataSettingInfo(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                               std::list<stSettingInfoRep> *list)
{
    constexpr int kWords = 13;
    if (!list || reply.replyType != kReplySuccess)
        return -1;
    // The values have fixed places here, so they are read by index and no cursor is needed.
    const int count = values.size();
    // An empty reply succeeds without adding an entry, so the caller must allow for a list that
    // did not grow. One to three values are an error.
    if (count == 0)
        return 0;
    if (count < 4)
        return -1;
    // Only the first 13 values are checked and kept, so the kinds of later ones do not matter.
    const int taken = qMin(count, kWords);
    for (int i = 0; i < taken; ++i) {
        if (values.at(i).valueKind != WPC_VALUE_INTEGER)
            return -1;
    }
    stSettingInfoRep entry;
    // A short reply is padded: with 4 values, positions 4 to 12 become INTEGER 0, and readers can
    // use all 13 places without asking how many were sent.
    for (int i = 0; i < kWords; ++i)
        entry.settingValues[i] = i < taken ? values.at(i) : ExtFuncIntegerValue(0);
    // The bit is cleared only when the value was really sent; the padding is 0 already. The mask
    // touches nothing else: 0x31 becomes 0x21. The qint64 makes the inverted mask 64 bits wide.
    if (count >= kWords) {
        // The version-2 traffic form is never asked for: counters are read port by port.
        entry.settingValues[12] = ExtFuncIntegerValue(ExtFuncValueInteger(entry.settingValues[12]) & ~qint64(0x10));
    }
    // Every accepted reply adds a new entry; there is no key and no joining.
    list->push_back(entry);
    if (count > kWords)
        qCDebug(lcEngine, "Different format for setting-info");
    return 0;
}

// ---- "stack-info" ------------------------------------------------------------------------

int CreateReplyDataStackInfo(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                             std::list<stStackInfoRep> *list)
{
    if (!list || reply.replyType != kReplySuccess)
        return -1;
    ExtValueCursor c(values);
    while (!c.AtEnd()) {
        stStackInfoRep entry;
        if (!c.Integer(&entry.firstValue) || !c.Integer(&entry.stackMode) || !c.Integer(&entry.unitCount))
            return -1;
        for (qint64 u = 0; u < Count(entry.unitCount); ++u) {
            // A unit is always nine values: three INTEGERs, three texts, three INTEGERs. A text
            // where a number belongs makes the whole page fail, which shows early that the reading
            // has lost its place.
            stStackInfoUnitRep unit;
            if (!c.Integer(&unit.unitId) || !c.Integer(&unit.numberA) || !c.Integer(&unit.numberB)
                || !c.Octets(&unit.textA) || !c.Octets(&unit.textB) || !c.Octets(&unit.textC)
                || !c.Integer(&unit.numberC) || !c.Integer(&unit.numberD) || !c.Integer(&unit.numberE))
                return -1;
            entry.units.append(unit);
        }
        // Comes after all units of the entry were read, so a failure inside a unit does not leave
        // a partial join.
        if (stStackInfoRep *stored = isExistSamePortInfoStackInfo(list, Count(entry.firstValue)))
            IntegrateSplitPacketStackInfo(stored, entry);
        else
            list->push_back(entry);
    }
    return 0;
}

// ---- "status-peripheral-all" ---------------------------------------------------------------

int CreateReplyDataStatusPeripheralAll(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                                       std::list<stStatusPeripheralAllRep> *list)
{
    if (!list || reply.replyType != kReplySuccess)
        return -1;
    ExtValueCursor c(values);
    while (!c.AtEnd()) {
        stStatusPeripheralAllRep entry;
        if (!c.Integer(&entry.replyForm) || !c.Integer(&entry.unitCount))
            return -1;
        // The form decides how long an item is, so with an unknown form the end of the unit could
        // not be found and parsing has to stop.
        const qint64 form = Count(entry.replyForm);
        if (form != 1 && form != 2)
            return -1;
        for (qint64 u = 0; u < Count(entry.unitCount); ++u) {
            stStatusPeripheralAllUnitRep unit;
            if (!c.Integer(&unit.unitId) || !c.Integer(&unit.itemCount))
                return -1;
            // itemCount counts items, not stored values. In form 2, two items with markers 1 and 3
            // put 1 + 12 = 13 values into unitValues, so a reader must walk that list by its
            // markers.
            for (qint64 item = 0; item < Count(unit.itemCount); ++item) {
                ExtFuncStdValue marker;
                if (!c.Integer(&marker))
                    return -1;
                unit.unitValues.append(marker);
                // In form 1 an item is just this one value, and it is not compared with the
                // markers of form 2.
                if (form == 1)
                    continue;
                const qint64 m = Count(marker);
                // Markers 1 and 2 have nothing behind them; 3 is followed by the eleven values
                // below. Another marker has no known length, so it ends the parse.
                if (m == 1 || m == 2)
                    continue;
                if (m != 3)
                    return -1;
                // A power supply: number, two texts, eight INTEGERs.
                static const quint32 kSupply[11] = {WPC_VALUE_INTEGER, WPC_VALUE_OCTETS, WPC_VALUE_OCTETS,
                                                    WPC_VALUE_INTEGER, WPC_VALUE_INTEGER, WPC_VALUE_INTEGER,
                                                    WPC_VALUE_INTEGER, WPC_VALUE_INTEGER, WPC_VALUE_INTEGER,
                                                    WPC_VALUE_INTEGER, WPC_VALUE_INTEGER};
                for (quint32 kind : kSupply) {
                    ExtFuncStdValue v;
                    // Taking each value by its expected kind notices a shifted or shortened supply
                    // at the first mismatch.
                    if (!c.Take(kind, &v))
                        return -1;
                    unit.unitValues.append(v);
                }
            }
            entry.units.append(unit);
        }
        // Entries are not joined here, so two with equal contents stay separate in the list.
        list->push_back(entry);
    }
    return 0;
}

// ---- "status-vrmp-info" ----------------------------------------------------------------------

int CreateReplyDataVrmpInfo(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                            stStatusVrmpInfoRep *record)
{
    if (!record || reply.replyType != kReplySuccess)
        return -1;
    // Success with an unchanged record: a caller wanting to recognise an empty reply has to
    // initialise the record first.
    if (values.isEmpty())
        return 0;
    ExtValueCursor c(values);
    // Everything is read into a local and copied at the end, so after -1 the caller's record still
    // has its former contents. Values behind the last manager are not examined.
    stStatusVrmpInfoRep read;
    if (!c.Integer(&read.firstValue) || !c.Integer(&read.managerCount))
        return -1;
    for (qint64 i = 0; i < Count(read.managerCount); ++i) {
        stStatusVrmpInfoManagerRep manager;
        if (!c.Integer(&manager.entryValue) || !c.Integer(&manager.timeValue1) || !c.Integer(&manager.timeValue2)
            || !c.Octets(&manager.managerMac))
            return -1;
        read.managers.append(manager);
    }
    *record = read;
    return 0;
}

// ---- "vlan-port-mode-all" and "mirroring-all" ------------------------------------------------

int CreateReplyDataVlanPortModeAll(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                                   stVlanPortModeAll *record)
{
    if (!record || reply.replyType != kReplySuccess)
        return -1;
    // Each call starts over, so ports from an earlier call are lost. On a later failure the ports
    // completed in this call remain.
    record->ports.clear();
    ExtValueCursor c(values);
    while (!c.AtEnd()) {
        // The native VLAN may be sent as NULL, so it is taken with Any and its kind is tested
        // straight after; the other three have to be INTEGERs.
        ExtFuncStdValue port, mode, native, count;
        if (!c.Integer(&port) || !c.Integer(&mode) || !c.Any(&native)
            || (native.valueKind != WPC_VALUE_INTEGER && native.valueKind != WPC_VALUE_NULL) || !c.Integer(&count))
            return -1;
        stVlanPortModeAllEntry entry;
        entry.portNumber = static_cast<int>(Count(port));
        entry.vlanMode = static_cast<int>(Count(mode));
        // NULL becomes -1, which keeps a port without a native VLAN apart from one that reports 0.
        entry.nativeVlanId = native.valueKind == WPC_VALUE_NULL ? -1 : static_cast<int>(Count(native));
        entry.vlanPairCount = static_cast<int>(Count(count));
        // The loop uses the full 64-bit count, not the int stored in vlanPairCount, so narrowing
        // cannot change how many pairs are read.
        for (qint64 i = 0; i < Count(count); ++i) {
            ExtFuncStdValue id, flag;
            if (!c.Integer(&id) || !c.Integer(&flag))
                return -1;
            entry.vlanPairs.append(qMakePair(static_cast<int>(Count(id)), static_cast<int>(Count(flag))));
        }
        record->ports.append(entry);
    }
    return 0;
}

int CreateReplyDataMirroringAll(const StWPCExtendedFunctionReply &reply, const QVector<ExtFuncStdValue> &values,
                                stMirroringAll *record)
{
    if (!record || reply.replyType != kReplySuccess)
        return -1;
    record->mirrors.clear();
    ExtValueCursor c(values);
    while (!c.AtEnd()) {
        // One group: a value not examined, the count, then the entries.
        ExtFuncStdValue skipped, count;
        if (!c.Any(&skipped) || !c.Integer(&count))
            return -1;
        // The group is collected in a local list and reaches the record only when complete, so a
        // broken group adds no partial mirrors.
        std::list<stMirroringAllEntry> mirrors;
        for (qint64 i = 0; i < Count(count); ++i) {
            ExtFuncStdValue sniffer, monitored;
            if (!c.Integer(&sniffer) || !c.Integer(&monitored))
                return -1;
            stMirroringAllEntry entry;
            entry.snifferPort = static_cast<int>(Count(sniffer));
            entry.monitoredCount = static_cast<int>(Count(monitored));
            // A monitored count of 2 is followed by four INTEGERs: port, direction, port,
            // direction. A count of 0 leaves an entry with a sniffer port and no monitored ports.
            for (qint64 k = 0; k < Count(monitored); ++k) {
                ExtFuncStdValue port, direction;
                if (!c.Integer(&port) || !c.Integer(&direction))
                    return -1;
                entry.monitoredPorts.push_back(
                    qMakePair(static_cast<int>(Count(port)), static_cast<int>(Count(direction))));
            }
            mirrors.push_back(entry);
        }
        // Count and list are replaced together for each complete group, so after several groups
        // the record holds the last one.
        record->mirrorCount = static_cast<int>(Count(count));
        record->mirrors = mirrors;
    }
    return 0;
}
