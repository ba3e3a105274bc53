// Fuzz target for the texts of the settings window's port tab: each row's value text
// from a port record, the tag-VLAN rows of both families, the access VLAN row's name
// and whether a row's button may be used.
//
// The input fills a port record, a working VLAN list and the port and family asked
// for (FuzzBytes.h reads its numbers). Built as a libFuzzer target in the fuzzing
// build; otherwise it replays its seed corpus under CTest. Beyond not crashing it
// checks what the rules promise: every value text starts with the row's blanks, a
// port outside the records is never ready, and the JXQ4610 trunk rows' cursor only
// moves forward within the trunk list.

#include "FuzzBytes.h"

#include "switchsettings/JXQ4700PortTab.h"
#include "support/FuzzChecks.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 16 * 1024;
constexpr int kRows = PORT_ROW_POE_SUPPLY + 1;

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void Fill(FuzzBytes &in, SettingPortInts &field)
{
    for (int &value : field)
        value = in.number();
}

QList<vlanData_t> VlanList(FuzzBytes &in, int limit)
{
    QList<vlanData_t> list;
    const int entries = in.count(limit);
    for (int e = 0; e < entries; ++e) {
        vlanData_t vlan;
        vlan.registNum = in.number();
        vlan.vlanId = in.number();
        // A user's name may hold placeholders of its own.
        vlan.vlanName = in.flag() ? QStringLiteral("%2 %1") : QStringLiteral("v%1").arg(e);
        vlan.joinFlag = in.number();
        list.append(vlan);
    }
    return list;
}

nowData_Port_t Record(FuzzBytes &in)
{
    nowData_Port_t data = PortRecordNotRead();
    for (SettingPortInts *field : {&data.portUse, &data.autoCrossover, &data.speed, &data.speedDownshift,
                                   &data.flowControl, &data.loopDetectPortUse, &data.blockingControlPacket,
                                   &data.blockingDataPacket, &data.dscpRemarking, &data.shaping, &data.policing,
                                   &data.poeClass, &data.poeSupply})
        Fill(in, *field);
    // The multiple-VLAN groups and counters of a few ports: the rest stay not read.
    const int ports = in.count(3);
    for (int k = 0; k < ports; ++k) {
        const size_t i = size_t(in.count(SETTING_PORT_COUNT - 1));
        Fill(in, data.multipleVlan[i]);
        for (int &kind : data.txCounterType[i])
            kind = in.number();
        for (int &kind : data.rxCounterType[i])
            kind = in.number();
        data.tagVlan[i].mode = in.number();
        data.tagVlan[i].accessVlan.registNum = in.number();
        data.tagVlan[i].accessVlan.vlanId = in.number();
        data.tagVlan[i].trunkVlanList = VlanList(in, SETTING_LIST_MAX + 2);
    }
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    static const bool quiet = (qInstallMessageHandler(&Quiet), true);
    Q_UNUSED(quiet)
    FuzzBytes in(data, size);
    const nowData_Port_t record = Record(in);
    const QList<vlanData_t> vlanList = VlanList(in, SETTING_LIST_MAX);
    const QString indent = PortTabIndent();
    while (!in.atEnd()) {
        const int index = in.number();
        const int dispModelType = in.count(1);
        const int maxPort = in.number();
        const int maxFrameCounter = in.number();
        const bool unset = in.flag();
        const bool inRecords = index >= 0 && index < SETTING_PORT_COUNT;
        for (int row = 0; row < kRows; ++row) {
            if (row < PORT_ROW_ACCESS_VLAN || row > PORT_ROW_TRUNK_LAST) {
                if (const std::optional<QString> text = PortValueText(row, record, index, dispModelType, maxFrameCounter))
                    Fuzz::Check(text->startsWith(indent));
            }
            const bool ready = PortRowReady(row, record, index, dispModelType, maxPort, maxFrameCounter, unset);
            Fuzz::Check(inRecords || !ready);
        }
        if (!inRecords)
            continue;
        const tagVlanData_t &entry = record.tagVlan[size_t(index)];
        int cursor = 0;
        for (int row = PORT_ROW_ACCESS_VLAN; row <= PORT_ROW_TRUNK_LAST; ++row) {
            PortTagVlanText_JXQ4700(row, entry, vlanList);
            const int before = cursor;
            PortTagVlanText_JXQ4610(row, entry, vlanList, cursor);
            Fuzz::Check(cursor >= before && cursor <= qMax(before, entry.trunkVlanList.size()));
        }
        Fuzz::Check(PortAccessVlanRowName(dispModelType, entry.mode).startsWith(indent));
    }
    return 0;
}
