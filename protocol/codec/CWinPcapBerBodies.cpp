// The message bodies: search, status replies, traps, function requests and replies,
// firmware and file transfers, and the extended-function reply.

#include "CWinPcapBer.h"

#include <cstring>

namespace {

// Reads a list of 6-octet OCTET STRINGs that fills its SEQUENCE. Entries beyond max
// are not read; an entry that is no OCTET STRING, or that runs past the SEQUENCE, makes
// the list malformed.
bool DecodeMacList(BerReader &list, quint8 (*macs)[WPC_MAC_LEN], int max, int *count)
{
    *count = 0;
    while (!list.AtEnd() && *count < max) {
        if (!list.BerDecodeOctetString(macs[*count], WPC_MAC_LEN))
            return false;
        ++*count;
    }
    return true;
}

// An OCTET STRING text of up to 64 octets in a 65-octet field, terminated.
bool DecodeNameText(BerReader &in, char (&text)[WPC_NAME_TEXT_MAX + 1])
{
    if (!in.BerDecodeOctetString(reinterpret_cast<quint8 *>(text), WPC_NAME_TEXT_MAX))
        return false;
    text[WPC_NAME_TEXT_MAX] = '\0';
    return true;
}

int EncodeEmptyBody(BerWriter &out, quint32 operation)
{
    out.Begin(BerApplicationOctet(operation));
    out.End();
    return out.Ok() ? 0 : -1;
}

// The value element of the init messages, by value type: INTEGER of the 8-octet area,
// OCTET STRING of its first octetLength octets, or NULL. The caller has checked the type.
void EncodeInitValue(BerWriter &out, const quint8 (&value)[8], quint32 valueType, quint32 octetLength)
{
    if (valueType == WPC_VALUE_INTEGER) {
        qint64 integer = 0;
        memcpy(&integer, value, sizeof integer);
        out.BerEncodeInteger(integer);
    } else if (valueType == WPC_VALUE_OCTETS) {
        out.BerEncodeOctetString(value, static_cast<int>(octetLength));
    } else {
        out.BerEncodeNull();
    }
}

bool InitValueWritable(quint32 valueType, quint32 octetLength)
{
    return valueType <= WPC_VALUE_NULL && (valueType != WPC_VALUE_OCTETS || octetLength <= 8);
}

// The value element of the init replies. strict: an element other than INTEGER, OCTET
// STRING or NULL fails the body (bulk); otherwise it is left unread (AP file).
bool DecodeInitValue(BerReader &in, quint8 (&value)[8], qint32 &valueType, qint32 &octetLength, bool strict)
{
    memset(value, 0, sizeof value);
    valueType = 0;
    octetLength = 0;
    quint8 tag = 0;
    if (!in.PeekOctet(&tag))
        return false;
    int copied = 0;
    qint64 integer = 0;
    switch (tag) {
    case BER_OCTET_NULL:
        valueType = WPC_VALUE_NULL;
        return in.BerDecodeNull();
    case BER_OCTET_OCTET_STRING:
        // Only the first four octets are kept: the check value of the file.
        if (!in.BerDecodeOctetString(value, 4, &copied))
            return false;
        valueType = WPC_VALUE_OCTETS;
        octetLength = copied;
        return true;
    case BER_OCTET_INTEGER:
        if (!in.BerDecodeInteger(&integer))
            return false;
        memcpy(value, &integer, sizeof integer);
        valueType = WPC_VALUE_INTEGER;
        return true;
    default:
        return !strict;
    }
}

// A numbered data block: [APPLICATION op] { [INTEGER first,] INTEGER block, OCTET STRING data }.
int EncodeBlockRequest(BerWriter &out, quint32 operation, const qint32 *first, qint32 blockNumber,
                       const quint8 *data, quint32 dataLength, quint32 dataMax)
{
    if (dataLength > dataMax)
        return -1;
    out.Begin(BerApplicationOctet(operation));
    if (first)
        out.BerEncodeInteger(*first);
    out.BerEncodeInteger(blockNumber);
    out.BerEncodeOctetString(data, static_cast<int>(dataLength));
    out.End();
    return out.Ok() ? 0 : -1;
}

} // namespace

// ---- Search ----------------------------------------------------------------------

int CWinPcapBer::BerEncodeSearchRequest(BerWriter &out, const StWPCSearchRequest &body)
{
    const int count = qBound(0, body.agentCount, WPC_SEARCH_AGENT_MAX);
    out.Begin(BerApplicationOctet(WPC_OP_SEARCH_REQUEST));
    out.BerEncodeInteger(body.value);
    out.BerEncodeOctetString(body.managerMac, WPC_MAC_LEN);
    out.Begin(BER_OCTET_SEQUENCE);
    for (int i = 0; i < count; ++i)
        out.BerEncodeOctetString(body.agentMacs[i], WPC_MAC_LEN);
    out.End();
    out.End();
    return out.Ok() ? 0 : -1;
}

int CWinPcapBer::BerDecodeSearchRequest(BerReader &body, StWPCSearchRequest &out)
{
    memset(&out, 0, sizeof out);
    BerReader agents;
    int count = 0;
    if (!body.BerDecodeInteger(&out.value) || !body.BerDecodeOctetString(out.managerMac, WPC_MAC_LEN)
        || !body.ReadElement(BER_OCTET_SEQUENCE, &agents)
        || !DecodeMacList(agents, out.agentMacs, WPC_SEARCH_AGENT_MAX, &count))
        return -1;
    out.agentCount = count;
    return 0;
}

int CWinPcapBer::BerDecodeSearchReply(BerReader &body, StWPCSearchReply &out)
{
    // Only the header fields are cleared here; the port list is cleared past the
    // entries received, which keeps a large reply from being written twice.
    out.firstNumber = 0;
    out.secondNumber = 0;
    out.portCount = 0;
    BerReader ports;
    int count = 0;
    const bool ok = body.BerDecodeInteger(&out.firstNumber) && body.BerDecodeOctetString(out.deviceMac, WPC_MAC_LEN)
        && body.BerDecodeInteger(&out.secondNumber) && DecodeNameText(body, out.modelName)
        && DecodeNameText(body, out.systemName) && body.ReadElement(BER_OCTET_SEQUENCE, &ports)
        && DecodeMacList(ports, out.portMacs, WPC_SEARCH_PORT_MAX, &count);
    if (count < WPC_SEARCH_PORT_MAX)
        memset(out.portMacs[count], 0, static_cast<size_t>(WPC_SEARCH_PORT_MAX - count) * WPC_MAC_LEN);
    out.portCount = static_cast<quint32>(count);
    return ok ? 0 : -1;
}

// ---- Empty bodies and status replies -------------------------------------------------

int CWinPcapBer::BerEncodeFwUpReadyRequest(BerWriter &out)
{
    return EncodeEmptyBody(out, WPC_OP_FWUP_READY_REQUEST);
}

int CWinPcapBer::BerEncodeAbortRequest(BerWriter &out)
{
    return EncodeEmptyBody(out, WPC_OP_ABORT_REQUEST);
}

int CWinPcapBer::BerEncodeInitRequest(BerWriter &out)
{
    return EncodeEmptyBody(out, WPC_OP_INIT_REQUEST);
}

int CWinPcapBer::BerEncodeRelease(BerWriter &out)
{
    return EncodeEmptyBody(out, WPC_OP_RELEASE);
}

int CWinPcapBer::BerDecodeStatusReply(BerReader &body, StWPCStatusReply &out)
{
    out.status = 0;
    return body.BerDecodeInteger(&out.status) ? 0 : -1;
}

int CWinPcapBer::BerDecodeFwUpReadyReply(BerReader &body, StWPCFwUpReadyReply &out)
{
    return BerDecodeStatusReply(body, out);
}

int CWinPcapBer::BerDecodeFwUpDataReply(BerReader &body, StWPCFwUpDataReply &out)
{
    return BerDecodeStatusReply(body, out);
}

int CWinPcapBer::BerDecodeUpdateReadyReply(BerReader &body, StWPCUpdateReadyReply &out)
{
    return BerDecodeStatusReply(body, out);
}

int CWinPcapBer::BerDecodeUpdateDataReply(BerReader &body, StWPCUpdateDataReply &out)
{
    return BerDecodeStatusReply(body, out);
}

int CWinPcapBer::BerDecodeInitRequest(BerReader &body, StWPCInitReply &out)
{
    // Switches may or may not put a status word in the Init reply; when the body
    // starts with an INTEGER it is the status (2 asks for the init to be sent again).
    out.status = 0;
    quint8 tag = 0;
    if (body.PeekOctet(&tag) && tag == BER_OCTET_INTEGER && !body.BerDecodeInteger(&out.status))
        return -1;
    return 0;
}

// ---- Traps -------------------------------------------------------------------------
// The port and PoE traps carry their INTEGERs right inside the body, with no SEQUENCE.

int CWinPcapBer::BerDecodeLinkUpTrap(BerReader &body, StWPCLinkUpTrap &out)
{
    out = StWPCLinkUpTrap{};
    return body.BerDecodeInteger(&out.port) && body.BerDecodeInteger(&out.speed) ? 0 : -1;
}

int CWinPcapBer::BerDecodeLinkDownTrap(BerReader &body, StWPCLinkDownTrap &out)
{
    out = StWPCLinkDownTrap{};
    return body.BerDecodeInteger(&out.port) ? 0 : -1;
}

int CWinPcapBer::BerDecodeFanTrap(BerReader &, StWPCFanTrap &out)
{
    out = StWPCFanTrap{};
    return 0;
}

int CWinPcapBer::BerDecodeLoopTrap(BerReader &body, StWPCLoopTrap &out)
{
    out = StWPCLoopTrap{};
    return body.BerDecodeInteger(&out.port) ? 0 : -1;
}

int CWinPcapBer::BerDecodeBackupTrap(BerReader &body, StWPCBackupTrap &out)
{
    out = StWPCBackupTrap{};
    return body.BerDecodeInteger(&out.port) && body.BerDecodeInteger(&out.state) ? 0 : -1;
}

int CWinPcapBer::BerDecodePoeTrap(BerReader &body, StWPCPoeTrap &out)
{
    out = StWPCPoeTrap{};
    return body.BerDecodeInteger(&out.port) && body.BerDecodeInteger(&out.state) ? 0 : -1;
}

int CWinPcapBer::BerDecodePoeContTrap(BerReader &body, StWPCPoeContTrap &out)
{
    out = StWPCPoeContTrap{};
    return body.BerDecodeInteger(&out.state) ? 0 : -1;
}

int CWinPcapBer::BerDecodeEventNotifyTrap(BerReader &body, StWPCEventNotifyTrap &out)
{
    out = StWPCEventNotifyTrap{};
    quint8 type[2] = {0, 0};
    BerReader content;
    if (!body.BerDecodeOctetString(type, 2) || !body.ReadElement(BER_OCTET_SEQUENCE, &content))
        return -1;
    out.notifyType = static_cast<quint16>(type[0] << 8 | type[1]);
    BerReader manager;
    switch (out.notifyType) {
    case WPC_NOTIFY_SYSTEM_MONITORING:
    case WPC_NOTIFY_TX_LOAD:
        return content.BerDecodeInteger(&out.word1) && content.BerDecodeInteger(&out.word2)
                && content.BerDecodeInteger(&out.word3) ? 0 : -1;
    case WPC_NOTIFY_STACK_INFO:
    case WPC_NOTIFY_SFP_RECV_LEVEL:
        return content.BerDecodeInteger(&out.word1) && content.BerDecodeInteger(&out.word2) ? 0 : -1;
    case WPC_NOTIFY_OTHER_MANAGER:
        return content.BerDecodeInteger(&out.word1) && content.ReadElement(BER_OCTET_SEQUENCE, &manager)
                && manager.BerDecodeInteger(&out.word2) && manager.BerDecodeInteger(&out.word3)
                && manager.BerDecodeInteger(&out.word4) && manager.BerDecodeOctetString(out.mac, WPC_MAC_LEN)
            ? 0 : -1;
    default:
        return -1; // an unknown notify type makes the message invalid
    }
}

// ---- Function request and reply ------------------------------------------------------

void CWinPcapBer::BerEncodeFunctionId(BerWriter &out, quint32 functionId)
{
    const int count = functionId <= 0xFFFF ? 2 : (functionId <= 0xFFFFFF ? 3 : 4);
    quint8 octets[4];
    for (int i = 0; i < count; ++i)
        octets[i] = static_cast<quint8>(functionId >> (8 * (count - 1 - i)));
    out.BerEncodeOctetString(octets, count);
}

int CWinPcapBer::BerEncodeFunctionRequest(BerWriter &out, const StWPCFunctionRequest &body)
{
    if (body.valueKind > WPC_VALUE_NULL || body.indexKind > 12
        || (body.valueKind == WPC_VALUE_OCTETS && body.valueLength > sizeof body.value.octets))
        return 2;
    out.Begin(BerApplicationOctet(WPC_OP_FUNCTION_REQUEST));
    out.BerEncodeInteger(static_cast<qint32>(body.sequenceIndex));
    out.BerEncodeInteger(static_cast<qint32>(body.access));
    BerEncodeFunctionId(out, body.functionId);
    if (body.valueKind == WPC_VALUE_INTEGER)
        out.BerEncodeInteger(body.value.integer);
    else if (body.valueKind == WPC_VALUE_OCTETS)
        out.BerEncodeOctetString(body.value.octets, static_cast<int>(body.valueLength));
    else
        out.BerEncodeNull();
    out.Begin(BER_OCTET_SEQUENCE);
    switch (body.indexKind) {
    case 0:
        break;
    case 1: case 3: case 4: case 9: case 11: case 12:
        out.BerEncodeInteger(static_cast<qint32>(body.index1));
        break;
    case 2: {
        // A MAC index: the four octets of index1, then the first two of index2.
        quint8 mac[WPC_MAC_LEN];
        memcpy(mac, &body.index1, 4);
        memcpy(mac + 4, &body.index2, 2);
        out.BerEncodeOctetString(mac, WPC_MAC_LEN);
        break;
    }
    default: // 5, 6, 7, 8, 10
        out.BerEncodeInteger(static_cast<qint32>(body.index1));
        out.BerEncodeInteger(static_cast<qint32>(body.index2));
        break;
    }
    out.End();
    out.End();
    return out.Ok() ? 0 : -1;
}

int CWinPcapBer::BerDecodeFunctionReply(BerReader &body, StWPCFunctionReply &out)
{
    memset(&out, 0, sizeof out);
    quint8 tag = 0;
    if (!body.BerDecodeInteger(&out.replyType) || !body.BerDecodeInteger(&out.moreFlag) || !body.PeekOctet(&tag))
        return -1;
    int full = 0;
    switch (tag) {
    case BER_OCTET_NULL:
        out.valueKind = WPC_VALUE_NULL;
        return body.BerDecodeNull() ? 0 : -1;
    case BER_OCTET_OCTET_STRING:
        // Up to 64 octets are kept and terminated; a longer text keeps 65 octets unterminated.
        if (!body.BerDecodeOctetString(out.value.octets, WPC_NAME_TEXT_MAX + 1, nullptr, &full))
            return -1;
        out.valueLength = static_cast<quint32>(full <= WPC_NAME_TEXT_MAX ? full : WPC_NAME_TEXT_MAX + 1);
        out.valueKind = WPC_VALUE_OCTETS;
        return 0;
    case BER_OCTET_INTEGER:
        out.valueKind = WPC_VALUE_INTEGER;
        return body.BerDecodeInteger(&out.value.integer) ? 0 : -1;
    default:
        return -1;
    }
}

// ---- Firmware transfer ---------------------------------------------------------------

int CWinPcapBer::BerEncodeFwUpDataRequest(BerWriter &out, const StWPCFwUpDataRequest &body)
{
    return EncodeBlockRequest(out, WPC_OP_FWUP_DATA_REQUEST, nullptr, body.blockNumber, body.data, body.dataLength,
                              WPC_FW_BLOCK_MAX);
}

int CWinPcapBer::BerEncodeUpdateDataRequest(BerWriter &out, const StWPCUpdateDataRequest &body)
{
    return EncodeBlockRequest(out, WPC_OP_UPDATE_DATA_REQUEST, nullptr, body.blockNumber, body.data, body.dataLength,
                              WPC_FW_BLOCK_MAX);
}

int CWinPcapBer::BerEncodeUpdateReadyRequest(BerWriter &out, const StWPCUpdateReadyRequest &body)
{
    if (body.length > WPC_FW_BLOCK_MAX)
        return -1;
    out.Begin(BerApplicationOctet(WPC_OP_UPDATE_READY_REQUEST));
    out.BerEncodeOctetString(body.header, static_cast<int>(body.length));
    out.End();
    return out.Ok() ? 0 : -1;
}

// ---- Access-point file transfer ------------------------------------------------------

int CWinPcapBer::BerEncodeApFileInit(BerWriter &out, const StApFileInitRequest &body)
{
    if (!InitValueWritable(body.valueType, body.octetLength))
        return 2;
    out.Begin(BerApplicationOctet(WPC_OP_APFILE_INIT_REQUEST));
    out.BerEncodeInteger(body.direction);
    out.BerEncodeInteger(body.fileKind);
    EncodeInitValue(out, body.value, body.valueType, body.octetLength);
    out.End();
    return out.Ok() ? 0 : -1;
}

int CWinPcapBer::BerEncodeApFileTransfer(BerWriter &out, const StApFileTransferRequest &body)
{
    return EncodeBlockRequest(out, WPC_OP_APFILE_TRANSFER_REQUEST, &body.statusEcho, body.blockNumber, body.data,
                              body.dataLength, WPC_FW_BLOCK_MAX);
}

int CWinPcapBer::BerDecodeApFileInit(BerReader &body, StApFileInitReply &out)
{
    memset(&out, 0, sizeof out);
    return body.BerDecodeInteger(&out.status)
            && DecodeInitValue(body, out.value, out.valueType, out.octetLength, false) ? 0 : -1;
}

int CWinPcapBer::BerDecodeApFileTransfer(BerReader &body, StApFileTransferReply &out)
{
    memset(&out, 0, sizeof out);
    int copied = 0;
    if (!body.BerDecodeInteger(&out.status) || !body.BerDecodeInteger(&out.second)
        || !body.BerDecodeOctetString(out.data, WPC_FW_BLOCK_MAX, &copied))
        return -1;
    // The length kept, not the length announced: readers copy dataLength octets out of data.
    out.dataLength = static_cast<quint32>(copied);
    return 0;
}

// ---- Bulk file transfer --------------------------------------------------------------

int CWinPcapBer::BerEncodeBulkFileInit(BerWriter &out, const StBulkFileInitRequest &body)
{
    if (!InitValueWritable(body.valueType, body.octetLength))
        return 2;
    out.Begin(BerApplicationOctet(WPC_OP_BULK_INIT_REQUEST));
    out.BerEncodeInteger(body.direction);
    out.BerEncodeInteger(body.fileType);
    out.BerEncodeInteger(body.totalLength);
    EncodeInitValue(out, body.value, body.valueType, body.octetLength);
    out.BerEncodeInteger(body.window);
    out.BerEncodeInteger(body.blockSize);
    out.End();
    return out.Ok() ? 0 : -1;
}

int CWinPcapBer::BerEncodeBulkFileTransfer(BerWriter &out, const StBulkFileTransferRequest &body)
{
    return EncodeBlockRequest(out, WPC_OP_BULK_TRANSFER_REQUEST, &body.firstField, body.blockNumber, body.data,
                              body.dataLength, WPC_BULK_BLOCK_MAX);
}

int CWinPcapBer::BerDecodeBulkFileInit(BerReader &body, StBulkFileInitReply &out)
{
    memset(&out, 0, sizeof out);
    return body.BerDecodeInteger(&out.status) && body.BerDecodeInteger(&out.second)
            && DecodeInitValue(body, out.value, out.valueType, out.octetLength, true)
            && body.BerDecodeInteger(&out.window) && body.BerDecodeInteger(&out.blockSize)
        ? 0 : -1;
}

int CWinPcapBer::BerDecodeBulkFileTransfer(BerReader &body, StBulkFileTransferReply &out)
{
    memset(&out, 0, sizeof out);
    int copied = 0;
    if (!body.BerDecodeInteger(&out.status) || !body.BerDecodeInteger(&out.blockNumber)
        || !body.BerDecodeOctetString(out.data, WPC_BULK_BLOCK_MAX, &copied))
        return -1;
    out.dataLength = static_cast<quint32>(copied);
    return 0;
}

// ---- Extended-function reply -----------------------------------------------------------

namespace {

constexpr int kExtTextMax = 257; // octets kept of an OCTET STRING value

enum class ValueList { Malformed, Ended, Stopped };

// One value that is not a SEQUENCE: appended, or Stopped by a universal tag that
// carries no value (a BOOLEAN, say), which ends the whole list without error.
ValueList DecodeOneValue(BerReader &list, quint8 tag, QVector<ExtFuncStdValue> &values)
{
    ExtFuncStdValue v;
    memset(&v, 0, sizeof v);
    qint64 integer = 0;
    int copied = 0;
    switch (tag) {
    case BER_OCTET_NULL:
        if (!list.BerDecodeNull())
            return ValueList::Malformed;
        v.valueKind = WPC_VALUE_NULL;
        break;
    case BER_OCTET_OCTET_STRING:
        if (!list.BerDecodeOctetString(v.value, kExtTextMax, &copied))
            return ValueList::Malformed;
        v.valueKind = WPC_VALUE_OCTETS;
        v.valueLength = static_cast<quint32>(copied);
        break;
    case BER_OCTET_INTEGER:
        if (!list.BerDecodeInteger(&integer))
            return ValueList::Malformed;
        memcpy(v.value, &integer, sizeof integer);
        v.valueKind = WPC_VALUE_INTEGER;
        break;
    default: {
        const quint8 number = tag & 0x1F;
        if (tag > 0x3F || number == BER_TAG_INTEGER || number == BER_TAG_NULL || number == BER_TAG_OCTET_STRING)
            return ValueList::Malformed;
        return ValueList::Stopped;
    }
    }
    values.append(v);
    return ValueList::Ended;
}

// Appends the values of one SEQUENCE, nested sequences flattened in document order,
// each bounded by its own length. The nesting is bounded by the payload (two octets
// per level at least), and each level holds only a reader.
ValueList DecodeValues(BerReader &list, QVector<ExtFuncStdValue> &values)
{
    while (!list.AtEnd()) {
        quint8 tag = 0;
        list.PeekOctet(&tag);
        ValueList result = ValueList::Ended;
        if (tag == BER_OCTET_SEQUENCE) {
            BerReader nested;
            result = list.ReadElement(BER_OCTET_SEQUENCE, &nested) ? DecodeValues(nested, values)
                                                                   : ValueList::Malformed;
        } else {
            result = DecodeOneValue(list, tag, values);
        }
        if (result != ValueList::Ended)
            return result;
    }
    return ValueList::Ended;
}

} // namespace

int CWinPcapBer::BerDecodeExtendedFunctionReply(BerReader &body, StWPCExtendedFunctionReply &out,
                                                QVector<ExtFuncStdValue> &values)
{
    out = StWPCExtendedFunctionReply{};
    values.clear();
    BerReader list;
    if (!body.BerDecodeInteger(&out.replyType) || !body.BerDecodeInteger(&out.moreFlag)
        || !body.ReadElement(BER_OCTET_SEQUENCE, &list))
        return -1;
    QVector<ExtFuncStdValue> read;
    if (DecodeValues(list, read) == ValueList::Malformed)
        return -1; // no partial list is handed out
    values = read;
    out.valueCount = static_cast<quint32>(values.size());
    return 0;
}
