// Fuzz target for the settings window's stores of what a switch reports: the single
// values of the switch and port records, the access VLAN and trunk membership of a
// port, the JXQ4610's "mirroring-all" record and "vlan-port-vlan-all" table, the
// import of the registered VLAN list, and the conversions of the raw replies.
//
// The input is a program of store operations on one working record (FuzzBytes.h
// reads its numbers). Built as a libFuzzer target in the fuzzing build; otherwise it
// replays its seed corpus under CTest. Beyond not crashing it checks what the stores
// promise: a value outside the records is dropped, a kept value is stored as given,
// the conversions answer only their codes, and the records never hold a mirroring
// record or list longer than the switch can.

#include "FuzzBytes.h"

#include "switchsettings/JXQ4700SettingData.h"
#include "support/FuzzChecks.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>

namespace {

// Longer inputs are turned away at the entry point before a single byte is read, so one run stays
// short.
constexpr size_t kMaxInput = 16 * 1024;
// The generators below draw counts of up to two above this limit where the store has to cope with
// oversized lists, so the cut or the refusal gets exercised as well as the normal sizes.
constexpr int kMaxList = SETTING_LIST_MAX;

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Ports are counted from 1 and port p sits at index p - 1 of the record arrays. Each check that
// indexes a record asks this first, since 0 or a negative number would otherwise turn into a huge
// size_t.
bool InRecords(int port)
{
    return port >= 1 && port <= SETTING_PORT_COUNT;
}

// Touches no record: the conversions are plain functions of a success flag and a raw value, so
// their answers can be judged at once.
void Conversions(FuzzBytes &in)
{
    const bool ok = in.flag();
    const qint64 raw = in.wide();
    const int value = SettingValueFromSwitch(ok, raw);
    Fuzz::Check(value == SETTING_VALUE_READ_FAILED || value >= 0);
    // The implication runs one way. A failed read has to answer the failure code whatever the raw
    // number says, while a successful read may still answer it for a number that cannot be used.
    Fuzz::Check(ok || value == SETTING_VALUE_READ_FAILED);
    // Each number read on a line of its own: arguments have no order of evaluation.
    const bool rxOk = in.flag();
    const bool rx = in.flag();
    const bool txOk = in.flag();
    const bool tx = in.flag();
    const int mirroring = MirroringSrcFromSwitch(rxOk, rx, txOk, tx);
    Fuzz::Check(mirroring == SETTING_VALUE_READ_FAILED || (mirroring >= 0 && mirroring <= 3));
    const bool typeOk = in.flag();
    const int type = in.number();
    const bool classOk = in.flag();
    const int dscpClass = in.number();
    const int dscp = DscpRemarkingFromSwitch(typeOk, type, classOk, dscpClass);
    Fuzz::Check(dscp == SETTING_VALUE_READ_FAILED || (dscp >= 0 && dscp <= 4));
    const bool speedOk = in.flag();
    const int speed = in.number();
    const int qos = QosOptionFromSpeed(speedOk, speed);
    Fuzz::Check(qos == SETTING_VALUE_READ_FAILED || (qos >= 0 && qos <= 9));
    const bool flagOk = in.flag();
    const bool on = in.flag();
    const int flag = SettingFlagFromSwitch(flagOk, on);
    Fuzz::Check(flag == SETTING_VALUE_READ_FAILED || flag == 0 || flag == 1);
    const bool stateOk = in.flag();
    const int state = in.number();
    const int supply = PoeSupplyFromState(stateOk, state);
    Fuzz::Check(supply == SETTING_VALUE_READ_FAILED || supply == 0 || supply == 1);
}

// The field number is cast to the enum without a range check, so the store itself has to turn away
// numbers that name no field.
void SwitchValue(FuzzBytes &in, CJXQ4700SettingData &data)
{
    const int field = in.number();
    const int value = in.number();
    const int port = in.number();
    const bool kept = data.StoreSwitchValue(ESwitchSettingField(field), value, port);
    const bool known = field >= SWITCH_FIELD_POWER_SAVING_MODE && field <= SWITCH_FIELD_IGMP_SNOOPING_SYSTEM_USE;
    // An exact expectation, both ways. The mirroring source is the one field that uses the port:
    // with port 99 it must be dropped, while another known field given port 99 must still be kept.
    Fuzz::Check(kept == (known && (field != SWITCH_FIELD_MIRRORING_SRC || InRecords(port))));
    if (kept && field == SWITCH_FIELD_MIRRORING_SRC)
        Fuzz::Check(data.nowDataSwitch().mirroringSrc[size_t(port - 1)] == value);
}

// A weaker promise than for the switch fields: a port or field out of range must be refused, but a
// refusal for another reason, such as the slot, is accepted too.
void PortValue(FuzzBytes &in, CJXQ4700SettingData &data)
{
    const int field = in.number();
    const int port = in.number();
    const int value = in.number();
    const int slot = in.number();
    const bool kept = data.StorePortValue(EPortSettingField(field), port, value, slot);
    if (!InRecords(port) || field < PORT_FIELD_PORT_USE || field > PORT_FIELD_POE_SUPPLY)
        Fuzz::Check(!kept);
    if (kept && field == PORT_FIELD_SPEED)
        Fuzz::Check(data.nowDataPort().speed[size_t(port - 1)] == value);
    // A kept value proves that the slot was in range. The range test has to stand before the
    // lookup, because the short circuit is what keeps slot - 1 from indexing outside the array.
    if (kept && field == PORT_FIELD_MULTIPLE_VLAN)
        Fuzz::Check(slot >= 1 && slot <= SETTING_PORT_COUNT
              && data.nowDataPort().multipleVlan[size_t(port - 1)][size_t(slot - 1)] == value);
}

// The result depends on the port alone. A failed read (ok false) of a valid port still counts as
// stored, because the port then gets the default entry.
void AccessVlan(FuzzBytes &in, CJXQ4700SettingData &data)
{
    const int port = in.number();
    const bool ok = in.flag();
    const int registNum = in.number();
    const int vlanId = in.number();
    Fuzz::Check(data.StoreAccessVlan(port, ok, registNum, vlanId) == InRecords(port));
    if (!InRecords(port))
        return;
    // The entry read, else the default entry: always one the working list holds.
    const vlanData_t stored = data.nowDataPort().tagVlan[size_t(port - 1)].accessVlan;
    const QList<vlanData_t> list = data.getVlanList();
    // The working list is empty after an import of zero entries. There is nothing to look the
    // entry up in then, so only the default id 1 is expected.
    Fuzz::Check(list.isEmpty() ? stored.vlanId == 1 : list.contains(stored));
}

// Position, registration number and id are drawn independently, so they often contradict each
// other and the store has to decide whether they fit the port's trunk list.
void TrunkJoined(FuzzBytes &in, CJXQ4700SettingData &data)
{
    const int port = in.number();
    const int position = in.number();
    const int registNum = in.number();
    const bool ok = in.flag();
    const int joined = in.number();
    const int vlanId = in.number();
    const bool kept = data.StoreTrunkJoined(port, position, registNum, ok, joined, vlanId);
    if (!InRecords(port)) {
        Fuzz::Check(!kept);
        return;
    }
    const QList<vlanData_t> trunk = data.TrunkVlanListCopy(port);
    // A store that is kept after a successful read proves that the position lies within the list,
    // which makes at() valid here. The mark must come out as 0 or 1 even if the switch reported,
    // say, 57.
    if (kept && ok)
        Fuzz::Check(trunk.at(position).joinFlag == 0 || trunk.at(position).joinFlag == 1);
}

void MirroringAll(FuzzBytes &in, CJXQ4700SettingData &data)
{
    const bool ok = in.flag();
    stMirroringAll record;
    // Drawn apart from the number of mirrors built below, so the record's own count may be
    // negative or disagree with its list.
    record.mirrorCount = in.number();
    const int entries = in.count(kMaxList + 2);
    // An input that has run out reads as zeros, so without the atEnd() test the loop would go on
    // adding mirrors that carry no information.
    for (int e = 0; e < entries && !in.atEnd(); ++e) {
        stMirroringAllEntry entry;
        entry.snifferPort = in.number();
        entry.monitoredCount = in.number();
        const int pairs = in.count(kMaxList + 2);
        for (int k = 0; k < pairs && !in.atEnd(); ++k) {
            const int port = in.number();
            const int direction = in.number();
            entry.monitoredPorts.push_back(qMakePair(port, direction));
        }
        record.mirrors.push_back(entry);
    }
    data.StoreMirroringAll(ok, record);
    const stMirroringAll &stored = data.nowDataSwitch().mirroringAll;
    // The first of two accepted outcomes: the record is marked as failed to read and holds no
    // mirrors. Anything else has to come from a successful read and pass the limits below.
    if (stored.mirrorCount == SETTING_VALUE_READ_FAILED && stored.mirrors.empty())
        return;
    Fuzz::Check(ok && stored.mirrors.size() <= size_t(kMaxList));
    for (const stMirroringAllEntry &entry : stored.mirrors) {
        Fuzz::Check(InRecords(entry.snifferPort) && entry.monitoredPorts.size() <= size_t(kMaxList));
        for (const QPair<int, int> &pair : entry.monitoredPorts)
            Fuzz::Check(InRecords(pair.first));
    }
}

// Port numbers may repeat, lie outside the records or be missing. They are read as wide numbers,
// so values beyond the range of int reach the store too.
void TagVlanTable(FuzzBytes &in, CJXQ4700SettingData &data)
{
    const bool ok = in.flag();
    std::list<stVlanPortVlanAllRep> table;
    const int entries = in.count(SETTING_PORT_COUNT + 2);
    for (int e = 0; e < entries && !in.atEnd(); ++e) {
        stVlanPortVlanAllRep rep;
        rep.portNumber = ExtFuncIntegerValue(in.wide());
        rep.vlanMode = ExtFuncIntegerValue(in.wide());
        rep.thirdHeaderValue = ExtFuncIntegerValue(0);
        rep.nativeVlanId = ExtFuncIntegerValue(in.wide());
        const int ids = in.count(kMaxList + 2);
        // Set from the drawn count before the ids are read, so an input that ends early leaves a
        // count larger than the list.
        rep.vlanIdCount = ExtFuncIntegerValue(ids);
        for (int k = 0; k < ids && !in.atEnd(); ++k)
            rep.vlanIds.append(ExtFuncIntegerValue(in.wide()));
        table.push_back(rep);
    }
    data.StoreTagVlanTable(ok, table);
    // Walks every port and not just those in the table, since each trunk list has to keep its
    // limit and its 0 or 1 marks whether the table named the port, left it out or failed to read.
    for (int port = 1; port <= SETTING_PORT_COUNT; ++port) {
        const QList<vlanData_t> trunk = data.TrunkVlanListCopy(port);
        Fuzz::Check(trunk.size() <= kMaxList);
        for (const vlanData_t &vlan : trunk)
            Fuzz::Check(vlan.joinFlag == 0 || vlan.joinFlag == 1);
    }
}

// Replaces the working VLAN list, so the access and trunk operations that follow in the same input
// run against these entries.
void ImportVlans(FuzzBytes &in, CJXQ4700SettingData &data)
{
    QList<vlanData_t> list;
    const int entries = in.count(kMaxList);
    for (int e = 0; e < entries && !in.atEnd(); ++e) {
        const int registNum = in.number();
        const int vlanId = in.number();
        list.append(vlanData_t{registNum, vlanId, QStringLiteral("v%1").arg(e), in.count(1)});
    }
    data.ReadVlanSettingFile(list, in.count(1));
    // Entries with the same id or registration number are not merged: the list keeps its length.
    Fuzz::Check(data.getVlanList().size() == list.size());
    const int proposal = data.searchMostSmallVlanId();
    // Whatever ids the list holds, the proposed one has to fall among the 33 from 101 to 133.
    Fuzz::Check(proposal >= 101 && proposal <= 133);
}

} // namespace

// One record lives for the whole input, so an operation meets the state left by those before it,
// such as a trunk update after an import has changed the list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    // The static makes the handler go in once per process, at the first input. The comma
    // expression exists only to give the variable a value.
    static const bool quiet = (qInstallMessageHandler(&Quiet), true);
    Q_UNUSED(quiet)
    FuzzBytes in(data, size);
    CJXQ4700SettingData record;
    // A small starting list, so access and trunk operations have entries to match even when no
    // import has come yet.
    record.ReadVlanSettingFile({vlanData_t{1, 1, QStringLiteral("default"), 0}, vlanData_t{2, 10, QStringLiteral("audio"), 0},
                                vlanData_t{3, 20, QStringLiteral("control"), 0}},
                               0);
    while (!in.atEnd()) {
        // The remainder picks the operation: byte 13 gives 5, a mirroring record, and byte 15
        // gives 7, an import. Each round uses up at least this byte, so the loop ends with the
        // input.
        switch (in.byte() % 8) {
        case 0: Conversions(in); break;
        case 1: SwitchValue(in, record); break;
        case 2: PortValue(in, record); break;
        case 3: AccessVlan(in, record); break;
        case 4: TrunkJoined(in, record); break;
        case 5: MirroringAll(in, record); break;
        case 6: TagVlanTable(in, record); break;
        default: ImportVlans(in, record); break;
        }
    }
    return 0;
}
