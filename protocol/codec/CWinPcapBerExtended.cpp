// The extended-function request body (kind 3, operation 0) and its element encoders.

#include "CWinPcapBer.h"

#include <cstring>

namespace {

// Turns an extended-function request into BER: four header fields, then a sequence of values and a
// sequence of indexes. BerEncodeExtendedFunctionRequest is the entry: it picks an element encoder
// by function id, lets it write into a scratch writer, and copies the result into the caller's
// writer only once that succeeded. The element encoders check their whole array before they write,
// so a refused element produces no output. Results are shared throughout: 0 for success, 2 for an
// argument that cannot be encoded, -1 when the writer reports a failure. Access 0 is a write, and
// other access values are handled as reads.
bool ValueKindWritable(quint32 valueKind, quint32 valueLength)
{
    // Only octets are checked for length: an INTEGER takes a fixed eight bytes from the value area
    // and NULL takes none, so valueLength has no effect on them.
    return valueKind == WPC_VALUE_INTEGER || valueKind == WPC_VALUE_NULL
        || (valueKind == WPC_VALUE_OCTETS && valueLength <= sizeof(ExtFuncStdValue::value));
}

// A standard value by its kind; the caller has checked the kind.
void EncodeStandardValue(BerWriter &out, const quint8 (&value)[264], quint32 valueKind, quint32 valueLength)
{
    if (valueKind == WPC_VALUE_INTEGER) {
        qint64 integer = 0;
        // Copied rather than cast, because a byte array need not be aligned for a 64-bit number.
        // The bytes are taken in host order.
        memcpy(&integer, value, sizeof integer);
        out.BerEncodeInteger(integer);
    } else if (valueKind == WPC_VALUE_OCTETS) {
        out.BerEncodeOctetString(value, static_cast<int>(valueLength));
    } else {
        // Any other kind ends here as NULL, so a kind that skipped ValueKindWritable would be sent
        // as NULL without an error.
        out.BerEncodeNull();
    }
}

// For fields where 0 means "not given". Zero itself can therefore not be sent as an INTEGER
// through this function.
void EncodeIntegerOrNull(BerWriter &out, int value)
{
    if (value == 0)
        out.BerEncodeNull();
    else
        out.BerEncodeInteger(static_cast<qint64>(value));
}

// Which index kinds an encoder of the common shape takes.
enum class IndexSet { FunctionTable, StatusPortAll, StatusPeripheralAll, None };

// Has to run before EncodeIndexValues, which reports no error and whose default branch would write
// two integers for a kind it does not know.
bool IndexKindAccepted(IndexSet set, quint32 kind)
{
    switch (set) {
    case IndexSet::FunctionTable:
        // Kinds 0 to 12 are the function key table; 13 and above belong to the status functions
        // and are refused here.
        return kind <= 12;
    case IndexSet::StatusPortAll:
        return kind == 0 || kind == WPC_EXT_INDEX_STATUS_PORT_ALL || kind == WPC_EXT_INDEX_STATUS_PORT_ALL_V2;
    case IndexSet::StatusPeripheralAll:
        return kind == 0 || kind == WPC_EXT_INDEX_STATUS_PERIPHERAL_ALL;
    case IndexSet::None:
        return kind == 0;
    }
    // Reached only if set holds none of the enumerators; refusing is then the answer.
    return false;
}

void EncodeIndexValues(BerWriter &out, const stVlanPortVlanAllReq &e)
{
    switch (e.indexKind) {
    case 0:
        // Kind 0 adds nothing, so a lone element of this kind leaves the index sequence empty.
        break;
    case 1: case 3: case 4: case 9: case 11: case 12:
        out.BerEncodeInteger(static_cast<qint64>(e.index1));
        break;
    case 2: {
        // A MAC: the four octets of index1, then the first two of index2, as they lie in memory.
        quint8 mac[WPC_MAC_LEN];
        // The result follows host byte order. On a little-endian host index1 = 0x44332211 and
        // index2 = 0x6655 give 11 22 33 44 55 66; the upper two octets of index2 are not sent.
        memcpy(mac, &e.index1, 4);
        memcpy(mac + 4, &e.index2, 2);
        out.BerEncodeOctetString(mac, WPC_MAC_LEN);
        break;
    }
    case WPC_EXT_INDEX_STATUS_PORT_ALL_V2:
        out.BerEncodeInteger(static_cast<qint64>(e.index1));
        out.BerEncodeInteger(static_cast<qint64>(e.index2));
        EncodeIntegerOrNull(out, e.index3);
        EncodeIntegerOrNull(out, e.index4);
        // The last part of this kind is a nested sequence: index5, index6, then the list. An empty
        // list still leaves the two integers in it.
        out.Begin(BER_OCTET_SEQUENCE);
        out.BerEncodeInteger(static_cast<qint64>(e.index5));
        out.BerEncodeInteger(static_cast<qint64>(e.index6));
        for (int kind : e.indexList)
            out.BerEncodeInteger(static_cast<qint64>(kind));
        out.End();
        break;
    default: // 5, 6, 7, 8, 10 and 13
        out.BerEncodeInteger(static_cast<qint64>(e.index1));
        out.BerEncodeInteger(static_cast<qint64>(e.index2));
        break;
    }
}

// Serves the element types that are aliases of stVlanPortVlanAllReq; set is the only difference
// between them.
int EncodeCommonShape(BerWriter &out, const stVlanPortVlanAllReq *elements, int count, IndexSet set)
{
    // A count of 0 is valid even with a null pointer and gives two empty sequences.
    if (count < 0 || (count > 0 && !elements))
        return 2;
    // Checked in a pass of its own, since a bad second element found while writing would leave the
    // first one in out.
    for (int i = 0; i < count; ++i) {
        if (!ValueKindWritable(elements[i].valueKind, elements[i].valueLength)
            || !IndexKindAccepted(set, elements[i].indexKind))
            return 2;
    }
    out.Begin(BER_OCTET_SEQUENCE);
    // Values and indexes are not interleaved: two elements give value 1, value 2 in this sequence,
    // then index 1, index 2 in the next.
    for (int i = 0; i < count; ++i)
        EncodeStandardValue(out, elements[i].value, elements[i].valueKind, elements[i].valueLength);
    out.End();
    out.Begin(BER_OCTET_SEQUENCE);
    if (set != IndexSet::None) {
        for (int i = 0; i < count; ++i)
            EncodeIndexValues(out, elements[i]);
    }
    out.End();
    // Results of the single writes are not looked at; the writer's state is asked once, here.
    return out.Ok() ? 0 : -1;
}

void EncodeEmptySequences(BerWriter &out)
{
    out.Begin(BER_OCTET_SEQUENCE);
    out.End();
    out.Begin(BER_OCTET_SEQUENCE);
    out.End();
}

} // namespace

int CWinPcapBer::BerEncodeVlanPortVlanAll(BerWriter &out, const stVlanPortVlanAllReq *elements, int count)
{
    return EncodeCommonShape(out, elements, count, IndexSet::FunctionTable);
}

int CWinPcapBer::BerEncodeSettingInfo(BerWriter &out, const stSettingInfoReq *elements, int count)
{
    return EncodeCommonShape(out, elements, count, IndexSet::None);
}

int CWinPcapBer::BerEncodeStackInfo(BerWriter &out, const stStackInfoReq *elements, int count)
{
    return EncodeCommonShape(out, elements, count, IndexSet::None);
}

int CWinPcapBer::BerEncodeStatusPortAll(BerWriter &out, const stStatusPortAllReq *elements, int count)
{
    return EncodeCommonShape(out, elements, count, IndexSet::StatusPortAll);
}

// Has its own loops because this element is a separate type, without index3 to index6.
int CWinPcapBer::BerEncodeStatusPeripheralAll(BerWriter &out, const stStatusPeripheralAllReq *elements, int count)
{
    if (count < 0 || (count > 0 && !elements))
        return 2;
    for (int i = 0; i < count; ++i) {
        if (!ValueKindWritable(elements[i].valueKind, elements[i].valueLength)
            || !IndexKindAccepted(IndexSet::StatusPeripheralAll, elements[i].indexKind))
            return 2;
    }
    out.Begin(BER_OCTET_SEQUENCE);
    for (int i = 0; i < count; ++i)
        EncodeStandardValue(out, elements[i].value, elements[i].valueKind, elements[i].valueLength);
    out.End();
    out.Begin(BER_OCTET_SEQUENCE);
    for (int i = 0; i < count; ++i) {
        // An element of kind 0 has already sent its value above and adds nothing here.
        if (elements[i].indexKind != WPC_EXT_INDEX_STATUS_PERIPHERAL_ALL)
            continue;
        // Written flat, without a nested sequence or a derived count: index1 = 1, index2 = 2 and
        // the list {3, 4} give 1, 2, 3, 4.
        out.BerEncodeInteger(static_cast<qint64>(elements[i].index1));
        out.BerEncodeInteger(static_cast<qint64>(elements[i].index2));
        for (int selector : elements[i].indexList)
            out.BerEncodeInteger(static_cast<qint64>(selector));
    }
    out.End();
    return out.Ok() ? 0 : -1;
}

int CWinPcapBer::BerEncodeStatusVrmpInfoReq(BerWriter &out, const stStatusVrmpInfoReq *elements, int count)
{
    if (count < 0 || (count > 0 && !elements))
        return 2;
    for (int i = 0; i < count; ++i) {
        // This element has no index fields at all, so only kind 0 can be honoured and the second
        // sequence stays empty.
        if (!ValueKindWritable(elements[i].valueKind, elements[i].valueLength) || elements[i].indexKind != 0)
            return 2;
    }
    out.Begin(BER_OCTET_SEQUENCE);
    for (int i = 0; i < count; ++i)
        EncodeStandardValue(out, elements[i].value, elements[i].valueKind, elements[i].valueLength);
    out.End();
    out.Begin(BER_OCTET_SEQUENCE);
    out.End();
    return out.Ok() ? 0 : -1;
}

// The element carries no value kind, so only its index kind is checked. A value of 1 goes out as
// NULL, 1.
int CWinPcapBer::BarEncodeSingleElementExtendedFunction(BerWriter &out,
                                                        const stSingleElementExtendedFunctionReq *elements, int count)
{
    if (count < 0 || (count > 0 && !elements))
        return 2;
    for (int i = 0; i < count; ++i) {
        if (elements[i].indexKind != 0)
            return 2;
    }
    // The current value goes out for a read too.
    out.Begin(BER_OCTET_SEQUENCE);
    for (int i = 0; i < count; ++i) {
        out.BerEncodeNull();
        out.BerEncodeInteger(static_cast<qint64>(elements[i].value));
    }
    out.End();
    out.Begin(BER_OCTET_SEQUENCE);
    out.End();
    return out.Ok() ? 0 : -1;
}

int CWinPcapBer::BarEncodeMirroringAll(BerWriter &out, int access, const stMirroringAllReq *elements, int count)
{
    if (count < 0 || (count > 0 && !elements))
        return 2;
    for (int i = 0; i < count; ++i) {
        // The record is dereferenced only for a write; a read may leave it null.
        if (access == 0 && !elements[i].record)
            return 2;
    }
    out.Begin(BER_OCTET_SEQUENCE);
    for (int i = 0; i < count; ++i) {
        out.BerEncodeNull();
        if (access != 0)
            continue; // a read asks with NULL alone
        const stMirroringAll &record = *elements[i].record;
        // With no nesting, the counts are what marks where each part ends, so they must match the
        // lists. One mirror to port 5 with monitored ports (1, 0) and (2, 1) gives NULL, 1, 5, 2,
        // 1, 0, 2, 1.
        out.BerEncodeInteger(static_cast<qint64>(record.mirrorCount));
        for (const stMirroringAllEntry &entry : record.mirrors) {
            out.BerEncodeInteger(static_cast<qint64>(entry.snifferPort));
            out.BerEncodeInteger(static_cast<qint64>(entry.monitoredCount));
            for (const QPair<int, int> &port : entry.monitoredPorts) {
                out.BerEncodeInteger(static_cast<qint64>(port.first));
                out.BerEncodeInteger(static_cast<qint64>(port.second));
            }
        }
    }
    out.End();
    out.Begin(BER_OCTET_SEQUENCE);
    out.End();
    return out.Ok() ? 0 : -1;
}

int CWinPcapBer::BarEncodeVlanPortModeAll(BerWriter &out, int access, const stVlanPortModeAllReq *elements, int count)
{
    if (count < 0 || (count > 0 && !elements))
        return 2;
    for (int i = 0; i < count; ++i) {
        if (access == 0 && !elements[i].record)
            return 2;
    }
    out.Begin(BER_OCTET_SEQUENCE);
    for (int i = 0; i < count; ++i) {
        if (access != 0) {
            out.BerEncodeNull();
            continue;
        }
        // Unlike mirroring, a write has no leading NULL and no count of ports. Port 3 in mode 1
        // with native VLAN -1 and the one pair (10, 1) gives 3, 1, NULL, 1, 10, 1.
        for (const stVlanPortModeAllEntry &entry : elements[i].record->ports) {
            out.BerEncodeInteger(static_cast<qint64>(entry.portNumber));
            out.BerEncodeInteger(static_cast<qint64>(entry.vlanMode));
            // NULL keeps the field's place, so the values after it do not shift.
            if (entry.nativeVlanId == -1)
                out.BerEncodeNull();
            else
                out.BerEncodeInteger(static_cast<qint64>(entry.nativeVlanId));
            out.BerEncodeInteger(static_cast<qint64>(entry.vlanPairCount));
            for (const QPair<int, int> &pair : entry.vlanPairs) {
                out.BerEncodeInteger(static_cast<qint64>(pair.first));
                out.BerEncodeInteger(static_cast<qint64>(pair.second));
            }
        }
    }
    out.End();
    out.Begin(BER_OCTET_SEQUENCE);
    out.End();
    return out.Ok() ? 0 : -1;
}

int CWinPcapBer::BerEncodeExtendedFunctionRequest(BerWriter &out, const StWPCExtendedFunctionRequest &body)
{
    // One element at most, although the element encoders accept longer arrays.
    if (body.elementCount < 0 || body.elementCount > 1 || (body.elementCount > 0 && !body.elements))
        return 2;
    // The element is checked and written into a scratch writer first, so a refusal
    // leaves nothing of the body behind.
    quint8 scratch[WPC_PAYLOAD_MAX];
    // The scratch size also bounds the element: one that does not fit WPC_PAYLOAD_MAX fails before
    // out is touched.
    BerWriter element(scratch, sizeof scratch);
    int rc = 0;
    const int n = body.elementCount;
    const void *e = body.elements;
    if (n == 0) {
        // Without an element both sequences are still sent, and the function id is not looked up.
        EncodeEmptySequences(element);
    } else {
        // The casts below trust functionId to name the real type behind the untyped pointer; a
        // mismatch cannot be detected here.
        switch (body.functionId) {
        case WPC_EXT_VLAN_PORT_VLAN_ALL:
            rc = BerEncodeVlanPortVlanAll(element, static_cast<const stVlanPortVlanAllReq *>(e), n);
            break;
        case WPC_EXT_SETTING_INFO:
            rc = BerEncodeSettingInfo(element, static_cast<const stSettingInfoReq *>(e), n);
            break;
        case WPC_EXT_STACK_INFO:
            rc = BerEncodeStackInfo(element, static_cast<const stStackInfoReq *>(e), n);
            break;
        case WPC_EXT_STATUS_PORT_ALL:
            rc = BerEncodeStatusPortAll(element, static_cast<const stStatusPortAllReq *>(e), n);
            break;
        case WPC_EXT_STATUS_PERIPHERAL_ALL:
            rc = BerEncodeStatusPeripheralAll(element, static_cast<const stStatusPeripheralAllReq *>(e), n);
            break;
        case WPC_EXT_STATUS_VRMP_INFO:
            rc = BerEncodeStatusVrmpInfoReq(element, static_cast<const stStatusVrmpInfoReq *>(e), n);
            break;
        // These four differ only in the function id written further down.
        case WPC_EXT_FLOW_CONTROL_SYSTEM_USE:
        case WPC_EXT_QOS_SYSTEM_USE:
        case WPC_EXT_LOOPDETECT_SYSTEM_USE:
        case WPC_EXT_IGMP_SNOOPING_SYSTEM_USE:
            rc = BarEncodeSingleElementExtendedFunction(
                element, static_cast<const stSingleElementExtendedFunctionReq *>(e), n);
            break;
        case WPC_EXT_MIRRORING_ALL:
            rc = BarEncodeMirroringAll(element, body.access, static_cast<const stMirroringAllReq *>(e), n);
            break;
        case WPC_EXT_VLAN_PORT_MODE_ALL:
            rc = BarEncodeVlanPortModeAll(element, body.access, static_cast<const stVlanPortModeAllReq *>(e), n);
            break;
        default:
            return 2; // no element type is known for this function
        }
    }
    if (rc != 0)
        return rc;
    // Needed for the empty-sequence path, which leaves rc at 0 whatever the writer's state.
    if (!element.Ok())
        return -1;
    // The first write to out. A -1 after this point, unlike the returns above, can leave part of
    // the body there.
    out.Begin(BerApplicationOctet(WPC_OP_EXTENDED_REQUEST));
    out.BerEncodeInteger(static_cast<qint64>(body.leadValue));
    out.BerEncodeInteger(static_cast<qint64>(body.sequenceIndex));
    out.BerEncodeInteger(static_cast<qint64>(body.access));
    BerEncodeFunctionId(out, body.functionId);
    // The scratch bytes are finished BER, so they are appended unchanged and both sequences become
    // siblings of the header fields.
    out.WriteRaw(element.Data(), element.Size());
    out.End();
    return out.Ok() ? 0 : -1;
}
