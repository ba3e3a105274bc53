/*
 * Turns the switches' extended status replies into the registry's own records, and unpacks the
 * 32-bit per-port words those records keep. Small helpers narrow the values and cap counts and
 * lengths for the converters. ExtFunc_GetStatusPortAll ties the pieces together: it reads a
 * setting word already held in the registry, asks the switch for the attributes that word offers,
 * converts the answers and stores them in one call. The AnalysisSPA functions work on a single
 * word and keep no state, while the attribute 1 getters pick unit values out of a detail record.
 */
#include "QvzStatusDecoders.h"

#include "common/QvzConvert.h"
#include "common/QvzSeams.h"
#include "common/QvzLog.h"

#include <cstring>

namespace {

// Keeps the low 32 bits, so bit 31 becomes the sign; callers that read bit fields cast the result
// back to quint32 before shifting.
qint32 Int32(const ExtFuncStdValue &value)
{
    return static_cast<qint32>(ExtFuncValueInteger(value));
}

// The count a reply announces, bounded by what it really carries.
int Bounded(qint64 announced, int present)
{
    // The comparison runs in 64 bits before the cast, so a huge count cannot wrap. With 3 items
    // present, an announced 5 gives 3, 2 gives 2 and -1 gives 0.
    if (announced <= 0)
        return 0;
    return announced < present ? static_cast<int>(announced) : present;
}

QString OctetText(const ExtFuncStdValue &value)
{
    const int length = qMin(static_cast<int>(value.valueLength), static_cast<int>(sizeof value.value));
    const char *data = reinterpret_cast<const char *>(value.value);
    // The octets need not end in a zero: the text stops at the first zero byte or, failing that,
    // at the length worked out above.
    return QString::fromUtf8(data, static_cast<int>(qstrnlen(data, static_cast<uint>(length))));
}

// `out` must have room for `count` bytes. A shorter value is padded with zeros; one that fills all
// of `count` leaves no terminating zero, so readers of the field have to bound their scan.
void CopyOctets(const ExtFuncStdValue &value, char *out, int count)
{
    const int length = qMin(qMin(static_cast<int>(value.valueLength), static_cast<int>(sizeof value.value)), count);
    memset(out, 0, static_cast<size_t>(count));
    memcpy(out, value.value, static_cast<size_t>(length));
}

// The lowest set bit among 0 to 13 decides the text and the rest are ignored: flags 0x6 give
// "Failed(In)", since bit 1 is met before bit 2. Bits 5 to 7 give an empty text, bits 10 to 13
// give "Powered", and "None" means that none of the fourteen bits is set.
QString PsuStatusText(qint64 flags)
{
    for (int bit = 0; bit <= 13; ++bit) {
        if ((flags & (qint64(1) << bit)) == 0)
            continue;
        switch (bit) {
        case 0: return QStringLiteral("Powered");
        case 1: return QStringLiteral("Failed(In)");
        case 2: return QStringLiteral("Failed(Out)");
        case 3: return QStringLiteral("Failed(Temp)");
        case 4: return QStringLiteral("Failed(FAN)");
        case 5:
        case 6:
        case 7: return QString();
        case 8: return QStringLiteral("No AC-cable");
        case 9: return QStringLiteral("Wrong module");
        default: return QStringLiteral("Powered");
        }
    }
    return QStringLiteral("None");
}

// Indexed by speed code minus 1. The zeros for codes 2, 11 and 12 are placeholders:
// AnalysisSPA_StatusPortSpeed does not look those codes up.
constexpr int kSpeedTable[16] = {0, 0, 2, 2, 5, 4, 6, 7, 9, 10, 0, 0, 13, 14, 15, 16};
// Indexed by PoE state minus 2, so the 20 entries cover states 2 to 21.
constexpr int kPoeClassTable[20] = {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 7, 8, 9};
// Attributes 0 to 2. The mask 0x7 and the three null pointers in ExtFunc_GetStatusPortAll match
// this count and have to change with it.
constexpr int kStatusPortAllAttributes = 3;

} // namespace

// Reads the first reply only. The words filled here are the ones the two fetches below test to
// learn what a switch offers. The result is 0 even when nothing was converted, so it does not tell
// the caller whether `out` changed.
int ConvertExtFuncToModelInfo_SettingInfo(const std::list<stSettingInfoRep> *replies, SettingInfo *out)
{
    if (!replies || !out || replies->empty())
        return 0;
    const stSettingInfoRep &first = replies->front();
    for (int i = 0; i < SettingInfo::WordCount; ++i)
        out->Words[i] = static_cast<quint32>(Int32(first.settingValues[i]));
    return 0;
}

// Units are appended, so `out` should come in with an empty UnitList or the old units stay in
// front of the new ones.
int ConvertExtFuncToModelInfo_StackInfo(const std::list<stStackInfoRep> *replies, StackInfo *out)
{
    if (!replies || !out || replies->empty())
        return 0;
    const stStackInfoRep &first = replies->front();
    out->FirstValue = static_cast<quint32>(Int32(first.firstValue));
    out->StackMode = static_cast<quint32>(Int32(first.stackMode));
    // This keeps the announced number, which can exceed the units really present; UnitList.size()
    // is the count to loop over.
    out->UnitCount = static_cast<quint32>(Int32(first.unitCount));
    const int units = Bounded(ExtFuncValueInteger(first.unitCount), first.units.size());
    for (int i = 0; i < units; ++i) {
        const stStackInfoUnitRep &rep = first.units.at(i);
        StackUnitInfo unit;
        unit.UnitId = Int32(rep.unitId);
        unit.UnitNumberA = Int32(rep.numberA);
        unit.UnitNumberB = Int32(rep.numberB);
        // The byte counts here have to match the sizes of the UnitText arrays, because CopyOctets
        // writes exactly that many bytes.
        CopyOctets(rep.textA, unit.UnitTextA, 64);
        CopyOctets(rep.textB, unit.UnitTextB, 6);
        CopyOctets(rep.textC, unit.UnitTextC, 64);
        unit.UnitNumberC = Int32(rep.numberC);
        unit.UnitNumberD = Int32(rep.numberD);
        unit.UnitNumberE = Int32(rep.numberE);
        out->UnitList.append(unit);
    }
    return 0;
}

// Appends to the lists of `out`, so it expects a fresh record, as ExtFunc_GetStatusPortAll gives
// it.
int ConvertExtFuncToModelInfo_StatusPortAll(const std::list<stStatusPortAllRep> *replies, StatusPortAll *out)
{
    if (!replies || !out || replies->empty())
        return 0;
    const stStatusPortAllRep &first = replies->front();
    out->FirstValue = Int32(first.firstValue);
    out->SecondValue = Int32(first.secondValue);
    out->FourthValue = Int32(first.fourthValue);
    // The header count and the entry count on the wire are one more than the items that follow,
    // and the record keeps that convention. An announced entry count of 5 with 2 blocks present
    // gives min(4, 2) = 2 blocks and EntryCount 3; an announced 0 gives no block and EntryCount 1.
    const int headers = Bounded(ExtFuncValueInteger(first.headerValueCount) - 1, first.headerValues.size());
    out->HeaderValueCount = headers + 1;
    for (int i = 0; i < headers; ++i)
        out->HeaderValueList.append(Int32(first.headerValues.at(i)));
    const int blocks = Bounded(ExtFuncValueInteger(first.entryCount) - 1, first.blocks.size());
    // The record keeps the counts of what it really holds, so its readers can trust them.
    out->EntryCount = blocks + 1;
    for (int b = 0; b < blocks; ++b) {
        const stStatusPortAllUnitBlock &rep = first.blocks.at(b);
        StatusPortAllUnit unit;
        unit.UnitId = Int32(rep.unitId);
        // Unlike the two counts above, the value and word counts inside a block are plain counts,
        // with nothing to take off.
        const int values = Bounded(ExtFuncValueInteger(rep.unitValueCount), rep.unitStatusValues.size());
        for (int i = 0; i < values; ++i)
            unit.UnitValueList.append(Int32(rep.unitStatusValues.at(i)));
        unit.UnitValueCount = values;
        const int words = Bounded(ExtFuncValueInteger(rep.portWordCount), rep.portWords.size());
        for (int i = 0; i < words; ++i)
            unit.PortWordList.append(Int32(rep.portWords.at(i)));
        unit.PortCount = words;
        out->UnitList.append(unit);
    }
    return 0;
}

// Form 1 replies carry status words and create one record per unit; form 2 replies carry the power
// supplies and add them to records that already exist. A form 2 entry therefore has to follow the
// form 1 entry in the list. The output is cleared first, so here an empty reply list empties it.
int ConvertExtFuncToPeripheralInfo(const std::list<stStatusPeripheralAllRep> *replies, QList<stPeripheralInfo> *out)
{
    if (!replies || !out)
        return -1;
    out->clear();
    stPeripheralInfo working;
    for (const stStatusPeripheralAllRep &entry : *replies) {
        const qint64 form = ExtFuncValueInteger(entry.replyForm);
        if (form == 1) {
            for (const stStatusPeripheralAllUnitRep &unit : entry.units) {
                working.FanList.clear();
                working.FanStatus = 0;
                working.UnitId = Int32(unit.unitId);
                for (const ExtFuncStdValue &value : unit.unitValues) {
                    // The top byte of a word is its kind. For kind 1, bits 20 to 23 are the
                    // status, bits 1 to 8 the temperature and bit 0 its sign: 0x01200033 gives
                    // status 2 and -25.
                    const quint32 w = static_cast<quint32>(Int32(value));
                    const quint32 kind = w >> 24;
                    if (kind == 1) {
                        working.TemperatureStatus = static_cast<qint32>((w >> 20) & 0xF);
                        const qint32 magnitude = static_cast<qint32>((w >> 1) & 0xFF);
                        // 255 is "no reading" and is never made negative.
                        working.Temperature = ((w & 0x1) && magnitude != 255) ? -magnitude : magnitude;
                    } else if (kind == 2) {
                        // For kind 2, bits 20 to 23 are the fan number counted from 0 and the low
                        // 16 bits the speed: 0x02130BB8 is fan 2 at 3000 rpm. Its bits 16 to 18
                        // hold 3, which sets FanStatus for the whole unit; a later fan does not
                        // clear it again.
                        stPeripheralFan fan;
                        fan.FanNo = static_cast<qint32>((w >> 20) & 0xF) + 1;
                        fan.Rpm = static_cast<qint32>(w & 0xFFFF);
                        working.FanList.append(fan);
                        if ((w & 0x70000) == 0x30000)
                            working.FanStatus = 1;
                    } else {
                        qCDebug(lcRegistry, "[ERR][%s][%d] UnknownPeripheralID:0x%02X", __func__, __LINE__, kind);
                    }
                }
                out->append(working);
            }
        } else if (form == 2) {
            // Supplies are matched to the records in `out` by position, not by UnitId, so both
            // forms have to list the units in the same order.
            int unitIndex = 0;
            for (const stStatusPeripheralAllUnitRep &unit : entry.units) {
                const QList<ExtFuncStdValue> &values = unit.unitValues;
                int pos = 0;
                // Items are not values: markers 1 and 2 take one value, a supply takes twelve. The
                // loop below therefore checks both the item count and the position.
                const int items = Bounded(ExtFuncValueInteger(unit.itemCount), values.size());
                for (int item = 0; item < items && pos < values.size(); ++item) {
                    const qint64 marker = ExtFuncValueInteger(values.at(pos));
                    if (marker == 1 || marker == 2) {
                        ++pos;
                        continue;
                    }
                    if (marker != 3) {
                        qCDebug(lcRegistry, "[ERR][%s][%d] UnknownPeripheralID:0x%02X", __func__, __LINE__,
                                static_cast<unsigned>(marker));
                        // The length of an unknown item is not known, so only its marker is
                        // skipped and the next value is tried as a marker.
                        ++pos;
                        continue;
                    }
                    if (pos + 12 > values.size()) // a supply slot cut short carries nothing usable
                        break;
                    // A supply is the marker at `pos` followed by eleven values, which is why the
                    // offsets run from 1 to 11 and `pos` then moves by 12.
                    stPeripheralPsu psu;
                    psu.SlotId = Int32(values.at(pos + 1));
                    psu.PsuText1 = OctetText(values.at(pos + 2));
                    psu.PsuText2 = OctetText(values.at(pos + 3));
                    psu.PsuValue1 = Int32(values.at(pos + 4));
                    psu.PsuValue2 = Int32(values.at(pos + 5));
                    psu.PsuValue3 = Int32(values.at(pos + 6));
                    psu.PsuValue4 = Int32(values.at(pos + 7));
                    psu.PsuValue5 = Int32(values.at(pos + 8));
                    psu.PsuFanRpm = Int32(values.at(pos + 9));
                    psu.PsuValue7 = Int32(values.at(pos + 10));
                    psu.PsuStatusText = PsuStatusText(ExtFuncValueInteger(values.at(pos + 11)));
                    pos += 12;
                    // A supply of a unit the status words did not list has nowhere to go.
                    if (unitIndex < out->size())
                        (*out)[unitIndex].PsuList.append(psu);
                }
                ++unitIndex;
            }
        }
    }
    return 0;
}

// The speed code is the top 7 bits; the unsigned cast keeps the shift from dragging in the sign.
// 0x0C000000 holds code 6, which the table turns into 4. A code without a table entry falls back
// on the port type in the low byte: 8 for types 6 and 11, otherwise 11.
int AnalysisSPA_StatusPortSpeed(int word)
{
    const quint32 w = static_cast<quint32>(word);
    const quint32 s = w >> 25;
    if (s == 1 || (s >= 3 && s <= 10) || (s >= 13 && s <= 16))
        return kSpeedTable[s - 1];
    const quint32 type = w & 0xFF;
    return (type == 6 || type == 11) ? 8 : 11;
}

// Reads bits 16 to 23. Note the sense of the result: 0x00120000 holds 18 and gives 0, up, while an
// all-zero word gives 1, down.
int AnalysisSPA_LinkDownUp(int word)
{
    const quint32 b = (static_cast<quint32>(word) >> 16) & 0xFF;
    return (b == 17 || b == 18 || b == 19) ? 0 : 1;
}

// The type is the low byte, the same one the speed fallback and the combo test read; 12 and above
// become 0.
int AnalysisSPA_PortTypeInfo(int word)
{
    const int t = static_cast<int>(static_cast<quint32>(word) & 0xFF);
    return t < 12 ? t : 0;
}

int AnalysisSPA_StatusComboPort(int word)
{
    const quint32 t = static_cast<quint32>(word) & 0xFF;
    return t == 5 ? 1 : (t == 4 ? 2 : 0);
}

// Only the low 4 bits count; 3 to 15 become 0.
int AnalysisSPA_PoeFuncJdg(int word)
{
    const int f = static_cast<int>(static_cast<quint32>(word) & 0xF);
    return f < 3 ? f : 0;
}

// Since 15 also stands for every code above 21, a caller cannot tell a reported 15 from an unknown
// state.
int AnalysisSPA_StatusPoeState(int word)
{
    const int b = static_cast<int>((static_cast<quint32>(word) >> 16) & 0xFF);
    return (b < 15 || (b >= 16 && b <= 21)) ? b : 15;
}

// The range check has to come before the lookup, as it keeps the index within 0 to 19. State 18
// reads entry 16 and gives class 6.
int PoEFuncStatus2PoEDetectClass(int state)
{
    return (state >= 2 && state <= 21) ? kPoeClassTable[state - 2] : 0;
}

// Uses the same bits 16 to 23 as AnalysisSPA_StatusPoeState, so state and class come from one
// attribute 1 word.
int AnalysisSPA_StatusPoeDetectClass(int word)
{
    return PoEFuncStatus2PoEDetectClass(static_cast<int>((static_cast<quint32>(word) >> 16) & 0xFF));
}

// The low 16 bits are signed tenths of a watt: 0x009A is 154 and gives 15.4, 0xFFFF gives -0.1.
double AnalysisSPA_StatusPoeSupplyDetail(int word)
{
    return static_cast<qint16>(static_cast<quint32>(word) & 0xFFFF) / 10.0;
}

namespace {

// The unit block of attribute 1 the detail pane shows, or null when the attribute
// holds no unit block.
const StatusPortAllUnit *DisplayedUnitOfAttribute1(const StatusPortAll &attribute, qint32 choiceStackId)
{
    // EntryCount is one more than the number of blocks, so anything below 2 means there is none.
    if (attribute.EntryCount < 2 || attribute.UnitList.isEmpty())
        return nullptr;
    for (const StatusPortAllUnit &unit : attribute.UnitList) {
        if (unit.UnitId == choiceStackId + 2)
            return &unit;
    }
    return &attribute.UnitList.first();
}

// Unit value `index` (0-based) when the block says it has it and holds it.
bool UnitValue(const StatusPortAllUnit &unit, int index, qint32 &value)
{
    // `value` is written only on success, so a caller's variable keeps its content when the unit
    // lacks the value.
    if (unit.UnitValueCount <= index || unit.UnitValueList.size() <= index)
        return false;
    value = unit.UnitValueList.at(index);
    return true;
}

} // namespace

bool GetPoEOverallStatus_FromAttribute1(const CModelDetailInfo *detail, qint32 &status)
{
    if (!detail)
        return false;
    // This local has to outlive `unit`, which points into its UnitList.
    const StatusPortAll attribute = detail->GetStatusPortAll_At1();
    const StatusPortAllUnit *unit = DisplayedUnitOfAttribute1(attribute, detail->GetChoiceStackID());
    return unit && UnitValue(*unit, 1, status);
}

bool GetGuardBandValue_FromAttribute1(const CModelDetailInfo *detail, qint32 word3, double &watts)
{
    // This is the same bit that makes ExtFunc_GetStatusPortAll request attribute 1.
    if (!detail || (static_cast<quint32>(word3) & 0x2u) == 0)
        return false;
    const StatusPortAll attribute = detail->GetStatusPortAll_At1();
    const StatusPortAllUnit *unit = DisplayedUnitOfAttribute1(attribute, detail->GetChoiceStackID());
    qint32 tenths = 0;
    if (!unit || !UnitValue(*unit, 2, tenths))
        return false;
    watts = tenths / 10.0;
    return true;
}

// Setting word 3 has to be in the registry before this is called, because it decides what is
// requested.
int ExtFunc_GetStatusPortAll(IQvzModelRegistry *registry, IQvzNetworkController *facade, const QByteArray &mac)
{
    if (!registry || !facade)
        return -1;
    CModelDataInfo record;
    registry->GetModelDataInfo(mac, record);
    const quint32 word3 = record.GetSettingInfo().Words[3];
    unsigned char raw[6];
    if (!QVZCMN_IsEnableMacAddress(mac) || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    if ((word3 & 0x7u) == 0 || !facade->isEnableExtendedFuncton(mac, "status-port-all", SWITCH_ACCESS_GET))
        return -1;
    // Only the attributes read are stored, in one step under the registry's lock: a
    // copy of the whole detail record taken before the reads would put back the old
    // values of whatever another thread stored while they ran.
    StatusPortAll read[kStatusPortAllAttributes];
    // A null pointer marks an attribute that was not offered or got no entry. The others point
    // into `read`, which must live until the store call.
    const StatusPortAll *store[kStatusPortAllAttributes] = {nullptr, nullptr, nullptr};
    for (int attribute = 0; attribute < kStatusPortAllAttributes; ++attribute) {
        // Bit n of the word stands for attribute n: a word of 5 requests attributes 0 and 2.
        if ((word3 & (1u << attribute)) == 0)
            continue;
        std::list<stStatusPortAllRep> replies;
        StatusPortAllReq request;
        request.formVersion = 1;
        request.attributeId = attribute;
        const quint32 rc = facade->GetStatusPortAll(raw, &replies, request);
        if (rc != 0) {
            qCDebug(lcRegistry, "[ERR][%s][%d] GetStatusPortAll Failed. (code:0x%08X)", "ExtFunc_GetStatusPortAll",
                    __LINE__, rc);
            // Leaving here also drops the attributes already read, since the store comes after the
            // loop.
            return -1;
        }
        // A switch that answered with no entry leaves the stored attribute as it was.
        if (replies.empty())
            continue;
        ConvertExtFuncToModelInfo_StatusPortAll(&replies, &read[attribute]);
        store[attribute] = &read[attribute];
    }
    registry->SetModelStatusPortAll(mac, store);
    return 0;
}

// The replies go to the caller unconverted; nothing is written to the registry. The count and the
// list of counter kinds are passed on as given, so the caller has to keep them in step.
int ExtFunc_GetStatusPortAllV2_AttributeID4(IQvzModelRegistry *registry, IQvzNetworkController *facade,
                                            const QByteArray &mac, int selector3, int selector4, int selector5,
                                            int counterKindCount, const QList<int> *counterKinds,
                                            std::list<stStatusPortAllV2AttributeId4Rep> *replies)
{
    if (!registry || !facade || !replies)
        return -1;
    CModelDataInfo record;
    registry->GetModelDataInfo(mac, record);
    const quint32 word12 = record.GetSettingInfo().Words[12];
    unsigned char raw[6];
    if (!QVZCMN_IsEnableMacAddress(mac) || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    if ((word12 & 0x10u) == 0 || !facade->isEnableExtendedFuncton(mac, "status-port-all", SWITCH_ACCESS_GET))
        return -1;
    // Cleared only once the checks have passed: a refusal before this point leaves the caller's
    // list as it was.
    replies->clear();
    StatusPortAllV2AttrbuteID4Req request;
    request.formVersion = 2;
    request.attributeId = 4;
    request.selector3 = selector3;
    request.selector4 = selector4;
    request.selector5 = selector5;
    request.counterKindCount = counterKindCount;
    if (counterKinds)
        request.counterKinds = *counterKinds;
    const quint32 rc = facade->GetStatusPortAllV2AttributeID4(raw, replies, request);
    if (rc != 0) {
        qCDebug(lcRegistry, "[ERR][%s][%d] GetStatusPortAllV2Id4 Failed. (code:0x%08X)",
                "ExtFunc_GetStatusPortAllV2_AttributeID4", __LINE__, rc);
        return -1;
    }
    return 0;
}
