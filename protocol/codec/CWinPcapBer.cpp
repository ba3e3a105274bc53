#include "CWinPcapBer.h"

#include <cstring>

namespace {

constexpr quint8 kSequenceOctet = 0x30;
constexpr quint8 kApplicationConstructed = 0x60;

// Reads a list of 6-octet OCTET STRINGs that starts at pos and is seqLen octets long.
// Entries beyond max are not read; an entry that is no OCTET STRING or does not fit
// makes the list malformed.
int DecodeMacList(const quint8 *buf, int &pos, int &left, int seqLen, quint8 (*macs)[WPC_MAC_LEN], int max,
                  int &count)
{
    const int end = pos + seqLen;
    count = 0;
    while (pos < end && count < max) {
        int copied = 0;
        int full = 0;
        if (CWinPcapBer::BerDecodeOctetString(buf, pos, left, macs[count], WPC_MAC_LEN, copied, full) != 0)
            return -1;
        ++count;
    }
    return 0;
}

// Copies an OCTET STRING text of up to 64 octets into a 65-octet field and terminates it.
int DecodeNameText(const quint8 *buf, int &pos, int &left, char (&text)[WPC_NAME_TEXT_MAX + 1])
{
    int copied = 0;
    int full = 0;
    if (CWinPcapBer::BerDecodeOctetString(buf, pos, left, reinterpret_cast<quint8 *>(text), WPC_NAME_TEXT_MAX,
                                          copied, full) != 0)
        return -1;
    text[WPC_NAME_TEXT_MAX] = '\0';
    return 0;
}

int SkipLengthOctets(const quint8 *buf, int &pos, int &left)
{
    int length = 0;
    return CWinPcapBer::BerDecodeLengthOctet(buf, pos, left, length);
}

// Dispatches a body by kind and operation. -1 for a pair that has no decoder and is
// not one of the tolerated kind 3/5 operations.
int DecodeBody(StWPCSwitchPacket &packet, quint32 op, const quint8 *buf, int &pos, int &left)
{
    using B = CWinPcapBer;
    UWPCBody &b = packet.body;
    int rc = -1;
    switch (packet.kind) {
    case WPC_KIND_BASIC:
        switch (op) {
        case WPC_OP_SEARCH_REQUEST: rc = B::BerDecodeSearchRequest(buf, pos, left, b.searchRequest); break;
        case WPC_OP_SEARCH_REPLY: rc = B::BerDecodeSearchReply(buf, pos, left, b.searchReply); break;
        case WPC_OP_FWUP_READY_REPLY: rc = B::BerDecodeFwUpReadyReply(buf, pos, left, b.statusReply); break;
        case WPC_OP_FWUP_DATA_REPLY: rc = B::BerDecodeFwUpDataReply(buf, pos, left, b.statusReply); break;
        case WPC_OP_FUNCTION_REPLY: rc = B::BerDecodeFunctionReply(buf, pos, left, b.functionReply); break;
        case WPC_OP_INIT_REPLY: rc = B::BerDecodeInitRequest(buf, pos, left, b.statusReply); break;
        case WPC_OP_LINKUP_TRAP: rc = B::BerDecodeLinkUpTrap(buf, pos, left, b.linkUpTrap); break;
        case WPC_OP_LINKDOWN_TRAP: rc = B::BerDecodeLinkDownTrap(buf, pos, left, b.linkDownTrap); break;
        case WPC_OP_FAN_TRAP: rc = B::BerDecodeFanTrap(buf, pos, left, b.fanTrap); break;
        case WPC_OP_LOOP_TRAP: rc = B::BerDecodeLoopTrap(buf, pos, left, b.loopTrap); break;
        default: break;
        }
        break;
    case WPC_KIND_TRAP:
        switch (op) {
        case WPC_OP_BACKUP_TRAP: rc = B::BerDecodeBackupTrap(buf, pos, left, b.backupTrap); break;
        case WPC_OP_POE_TRAP: rc = B::BerDecodePoeTrap(buf, pos, left, b.poeTrap); break;
        case WPC_OP_POECONT_TRAP: rc = B::BerDecodePoeContTrap(buf, pos, left, b.poeContTrap); break;
        default: break;
        }
        break;
    case WPC_KIND_APFILE:
        if (op == WPC_OP_APFILE_INIT_REPLY)
            rc = B::BerDecodeApFileInit(buf, pos, left, b.apFileInitReply);
        else if (op == WPC_OP_APFILE_TRANSFER_REPLY)
            rc = B::BerDecodeApFileTransfer(buf, pos, left, b.apFileTransferReply);
        break;
    case WPC_KIND_EXTENDED:
        if (op != WPC_OP_EXTENDED_REPLY)
            return 0; // tolerated without a body; the operation stays WPC_OP_NONE
        rc = B::BerDecodeExtendedFunctionReply(buf, pos, left, b.extendedReply, packet.extValues);
        break;
    case WPC_KIND_EVENT:
        if (op == WPC_OP_EVENT_NOTIFY_TRAP)
            rc = B::BerDecodeEventNotifyTrap(buf, pos, left, b.eventNotifyTrap);
        break;
    case WPC_KIND_UPDATE:
        if (op == WPC_OP_UPDATE_READY_REPLY)
            rc = B::BerDecodeUpdateReadyReply(buf, pos, left, b.statusReply);
        else if (op == WPC_OP_UPDATE_DATA_REPLY)
            rc = B::BerDecodeUpdateDataReply(buf, pos, left, b.statusReply);
        else
            return 0; // tolerated without a body, like kind 3
        break;
    case WPC_KIND_BULK:
        if (op == WPC_OP_BULK_INIT_REPLY)
            rc = B::BerDecodeBulkFileInit(buf, pos, left, b.bulkInitReply);
        else if (op == WPC_OP_BULK_TRANSFER_REPLY)
            rc = B::BerDecodeBulkFileTransfer(buf, pos, left, b.bulkTransferReply);
        break;
    default:
        break; // kinds 6, 7 and above 8 do not occur
    }
    if (rc != 0)
        return -1;
    packet.operation = op;
    return 0;
}

int EncodeBody(const StWPCSwitchPacket &packet, quint8 *buf, int &pos, int &left)
{
    using B = CWinPcapBer;
    const UWPCBody &b = packet.body;
    const quint32 op = packet.operation;
    switch (packet.kind) {
    case WPC_KIND_APFILE:
        if (op == WPC_OP_APFILE_TRANSFER_REQUEST)
            return B::BerEncodeApFileTransfer(buf, pos, left, b.apFileTransferRequest);
        if (op == WPC_OP_APFILE_INIT_REQUEST)
            return B::BerEncodeApFileInit(buf, pos, left, b.apFileInitRequest);
        return -1;
    case WPC_KIND_UPDATE:
        if (op == WPC_OP_UPDATE_DATA_REQUEST)
            return B::BerEncodeUpdateDataRequest(buf, pos, left, b.updateDataRequest);
        if (op == WPC_OP_UPDATE_READY_REQUEST)
            return B::BerEncodeUpdateReadyRequest(buf, pos, left, b.updateReadyRequest);
        return -1;
    case WPC_KIND_EXTENDED:
        // The extended-function request body is written by the extended-function
        // exchange, which owns the element types; nothing to encode here yet.
        return -1;
    case WPC_KIND_BULK:
        if (op == WPC_OP_BULK_TRANSFER_REQUEST)
            return B::BerEncodeBulkFileTransfer(buf, pos, left, b.bulkTransferRequest);
        if (op == WPC_OP_BULK_INIT_REQUEST)
            return B::BerEncodeBulkFileInit(buf, pos, left, b.bulkInitRequest);
        return -1;
    default:
        switch (op) {
        case WPC_OP_SEARCH_REQUEST: return B::BerEncodeSearchRequest(buf, pos, left, b.searchRequest);
        case WPC_OP_FWUP_READY_REQUEST: return B::BerEncodeFwUpReadyRequest(buf, pos, left);
        case WPC_OP_FWUP_DATA_REQUEST: return B::BerEncodeFwUpDataRequest(buf, pos, left, b.fwUpDataRequest);
        case WPC_OP_ABORT_REQUEST: return B::BerEncodeAbortRequest(buf, pos, left);
        case WPC_OP_FUNCTION_REQUEST: return B::BerEncodeFunctionRequest(buf, pos, left, b.functionRequest);
        case WPC_OP_INIT_REQUEST: return B::BerEncodeInitRequest(buf, pos, left);
        case WPC_OP_RELEASE: return B::BerEncodeRelease(buf, pos, left);
        default: return -1;
        }
    }
}

} // namespace

// ---- Envelope ---------------------------------------------------------------

int CWinPcapBer::BerEncode(quint8 *buffer, int *length, const StWPCSwitchPacket &packet, int capacity)
{
    if (!buffer || !length || capacity < WPC_PAYLOAD_MIN)
        return 2;
    *length = 0;
    int pos = 0;
    int left = capacity;
    if (BerEncodeRawOctet(buffer, pos, left, kSequenceOctet) != 0
        || BerEncodeLengthOctet2(buffer, pos, left, 0) != 0
        || BerEncodeInteger(buffer, pos, left, static_cast<qint64>(packet.kind)) != 0
        || BerEncodeInteger(buffer, pos, left, packet.messageId) != 0
        || BerEncodeOctetString(buffer, pos, left, packet.senderMac, WPC_MAC_LEN) != 0
        || BerEncodeOctetString(buffer, pos, left, packet.targetMac, WPC_MAC_LEN) != 0)
        return -1;
    const int rc = EncodeBody(packet, buffer, pos, left);
    if (rc != 0)
        return rc;
    if (BerFillLengthOctet2(buffer, 1, pos) != 0)
        return -1;
    if (pos < WPC_PAYLOAD_MIN) {
        memset(buffer + pos, 0, static_cast<size_t>(WPC_PAYLOAD_MIN - pos));
        pos = WPC_PAYLOAD_MIN;
    }
    *length = pos;
    return 0;
}

int CWinPcapBer::BerDecode(StWPCSwitchPacket &packet, const quint8 *payload, int length)
{
    // Everything the envelope carries is reset here and every body decoder zeroes its
    // own record, so nothing of an earlier message survives in the fields read.
    packet.kind = 0;
    packet.messageId = 0;
    memset(packet.senderMac, 0, sizeof packet.senderMac);
    memset(packet.targetMac, 0, sizeof packet.targetMac);
    packet.operation = WPC_OP_NONE;
    packet.extValues.clear();

    int pos = 0;
    int left = payload ? length : 0;
    int seqLength = 0;
    int copied = 0;
    int full = 0;
    quint8 appOctet = 0;
    if (left <= 0
        || BerCheckIdentifierOctet(payload, pos, left, BER_CLASS_UNIVERSAL, BER_CONSTRUCTED, BER_TAG_SEQUENCE) != 0
        || BerDecodeLengthOctet(payload, pos, left, seqLength) != 0
        || BerDecodeInteger(payload, pos, left, packet.kind) != 0
        || BerDecodeInteger(payload, pos, left, packet.messageId) != 0
        || BerDecodeOctetString(payload, pos, left, packet.senderMac, WPC_MAC_LEN, copied, full) != 0
        || BerDecodeOctetString(payload, pos, left, packet.targetMac, WPC_MAC_LEN, copied, full) != 0
        || BerDecodeIdentifierOctet(payload, pos, left, appOctet) != 0
        || (appOctet & 0xE0) != kApplicationConstructed
        || DecodeBody(packet, appOctet & 0x1Fu, payload, pos, left) != 0)
        return -1;
    return 0;
}

// ---- Primitives (write) -------------------------------------------------------

int CWinPcapBer::BerEncodeRawOctet(quint8 *buf, int &pos, int &left, quint8 octet)
{
    if (!buf || left < 1)
        return -1;
    buf[pos++] = octet;
    --left;
    return 0;
}

int CWinPcapBer::BerEncodeIdentifierOctet(quint8 *buf, int &pos, int &left, eIdentifierClass cls,
                                          eIdentifierPC pc, quint32 tagNumber)
{
    if (tagNumber > 30)
        return -1; // only low tag numbers are spoken
    const quint8 octet = static_cast<quint8>((cls & 0x03) << 6 | (pc & 0x01) << 5 | tagNumber);
    return BerEncodeRawOctet(buf, pos, left, octet);
}

int CWinPcapBer::BerEncodeLengthOctet(quint8 *buf, int &pos, int &left, int length)
{
    if (!buf || length < 0 || length > 0xFFFF)
        return -1;
    if (length < 0x80) {
        return BerEncodeRawOctet(buf, pos, left, static_cast<quint8>(length));
    }
    if (length < 0x100) {
        if (left < 2)
            return -1;
        buf[pos] = 0x81;
        buf[pos + 1] = static_cast<quint8>(length);
        pos += 2;
        left -= 2;
        return 0;
    }
    return BerEncodeLengthOctet2(buf, pos, left, length);
}

int CWinPcapBer::BerEncodeLengthOctet2(quint8 *buf, int &pos, int &left, int length)
{
    if (!buf || length < 0 || length > 0xFFFF || left < 3)
        return -1;
    buf[pos] = 0x82;
    buf[pos + 1] = static_cast<quint8>(length >> 8);
    buf[pos + 2] = static_cast<quint8>(length);
    pos += 3;
    left -= 3;
    return 0;
}

int CWinPcapBer::BerFillLengthOctet2(quint8 *buf, int lengthPos, int endPos)
{
    const int length = endPos - lengthPos - 3;
    if (!buf || lengthPos < 0 || length < 0 || length > 0xFFFF)
        return -1;
    buf[lengthPos] = 0x82;
    buf[lengthPos + 1] = static_cast<quint8>(length >> 8);
    buf[lengthPos + 2] = static_cast<quint8>(length);
    return 0;
}

int CWinPcapBer::BerEncodeInteger(quint8 *buf, int &pos, int &left, qint64 value)
{
    // Big-endian form with leading zero octets dropped (one stays) and a zero octet
    // put in front when the top bit is set: so every negative value takes nine octets.
    quint8 octets[9];
    octets[0] = 0;
    const quint64 v = static_cast<quint64>(value);
    for (int i = 0; i < 8; ++i)
        octets[1 + i] = static_cast<quint8>(v >> (56 - 8 * i));
    int start = 1;
    while (start < 8 && octets[start] == 0)
        ++start;
    if (octets[start] & 0x80)
        --start;
    const int count = 9 - start;
    if (!buf || left < 2 + count)
        return -1;
    buf[pos] = BER_TAG_INTEGER;
    buf[pos + 1] = static_cast<quint8>(count);
    memcpy(buf + pos + 2, octets + start, static_cast<size_t>(count));
    pos += 2 + count;
    left -= 2 + count;
    return 0;
}

int CWinPcapBer::BerEncodeInteger(quint8 *buf, int &pos, int &left, qint32 value)
{
    return BerEncodeInteger(buf, pos, left, static_cast<qint64>(value));
}

int CWinPcapBer::BerEncodeOctetString(quint8 *buf, int &pos, int &left, const quint8 *data, int length)
{
    if (length < 0 || length > 0xFFFF || (length > 0 && !data))
        return -1;
    int p = pos;
    int l = left;
    if (BerEncodeRawOctet(buf, p, l, BER_TAG_OCTET_STRING) != 0 || BerEncodeLengthOctet(buf, p, l, length) != 0
        || l < length)
        return -1;
    if (length > 0)
        memcpy(buf + p, data, static_cast<size_t>(length));
    pos = p + length;
    left = l - length;
    return 0;
}

int CWinPcapBer::BerEncodeNull(quint8 *buf, int &pos, int &left)
{
    if (!buf || left < 2)
        return -1;
    buf[pos] = BER_TAG_NULL;
    buf[pos + 1] = 0x00;
    pos += 2;
    left -= 2;
    return 0;
}

int CWinPcapBer::BerEncodeFunctionId(quint8 *buf, int &pos, int &left, quint32 functionId)
{
    const int count = functionId <= 0xFFFF ? 2 : (functionId <= 0xFFFFFF ? 3 : 4);
    quint8 octets[4];
    for (int i = 0; i < count; ++i)
        octets[i] = static_cast<quint8>(functionId >> (8 * (count - 1 - i)));
    return BerEncodeOctetString(buf, pos, left, octets, count);
}

// ---- Primitives (read) --------------------------------------------------------

int CWinPcapBer::BerDecodeIdentifierOctet(const quint8 *buf, int &pos, int &left, quint8 &octet)
{
    if (!buf || left < 1)
        return -1;
    octet = buf[pos++];
    --left;
    return 0;
}

int CWinPcapBer::BerCheckIdentifierOctet(const quint8 *buf, int &pos, int &left, eIdentifierClass cls,
                                         eIdentifierPC pc, quint32 tagNumber)
{
    quint8 octet = 0;
    if (BerDecodeIdentifierOctet(buf, pos, left, octet) != 0
        || octet != static_cast<quint8>((cls & 0x03) << 6 | (pc & 0x01) << 5 | (tagNumber & 0x1F)))
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeLengthOctet(const quint8 *buf, int &pos, int &left, int &length)
{
    if (!buf || left < 1)
        return -1;
    const quint8 first = buf[pos];
    if ((first & 0x80) == 0) {
        length = first;
        ++pos;
        --left;
        return 0;
    }
    const int count = first & 0x7F;
    if (left < 1 + count)
        return -1;
    // A wire length can name up to 127 octets; anything beyond what an int holds
    // saturates, and such a length never fits what is left.
    quint64 value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | buf[pos + 1 + i];
        if (value > 0x7FFFFFFF)
            value = 0x80000000ull; // stays above every real length from here on
    }
    length = value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value);
    pos += 1 + count;
    left -= 1 + count;
    return 0;
}

int CWinPcapBer::BerDecodeInteger(const quint8 *buf, int &pos, int &left, qint64 &value)
{
    int length = 0;
    if (BerCheckIdentifierOctet(buf, pos, left, BER_CLASS_UNIVERSAL, BER_PRIMITIVE, BER_TAG_INTEGER) != 0
        || BerDecodeLengthOctet(buf, pos, left, length) != 0 || length > left)
        return -1;
    // Nine or more octets keep the last eight; fewer than eight are sign-extended.
    // An INTEGER without content octets reads as 0.
    const int skip = length > 8 ? length - 8 : 0;
    quint64 v = 0;
    if (length > skip && length - skip < 8 && (buf[pos + skip] & 0x80))
        v = ~quint64(0);
    for (int i = skip; i < length; ++i)
        v = (v << 8) | buf[pos + i];
    value = static_cast<qint64>(v);
    pos += length;
    left -= length;
    return 0;
}

int CWinPcapBer::BerDecodeInteger(const quint8 *buf, int &pos, int &left, qint32 &value)
{
    qint64 wide = 0;
    if (BerDecodeInteger(buf, pos, left, wide) != 0)
        return -1;
    value = static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(wide)));
    return 0;
}

int CWinPcapBer::BerDecodeInteger(const quint8 *buf, int &pos, int &left, quint32 &value)
{
    qint64 wide = 0;
    if (BerDecodeInteger(buf, pos, left, wide) != 0)
        return -1;
    value = static_cast<quint32>(static_cast<quint64>(wide));
    return 0;
}

int CWinPcapBer::BerDecodeOctetString(const quint8 *buf, int &pos, int &left, quint8 *dst, int dstSize,
                                      int &copied, int &full)
{
    int length = 0;
    if (dstSize < 0 || (dstSize > 0 && !dst)
        || BerCheckIdentifierOctet(buf, pos, left, BER_CLASS_UNIVERSAL, BER_PRIMITIVE, BER_TAG_OCTET_STRING) != 0
        || BerDecodeLengthOctet(buf, pos, left, length) != 0 || length > left)
        return -1;
    copied = length < dstSize ? length : dstSize;
    if (copied > 0)
        memcpy(dst, buf + pos, static_cast<size_t>(copied));
    if (dstSize > copied)
        memset(dst + copied, 0, static_cast<size_t>(dstSize - copied));
    full = length;
    pos += length;
    left -= length;
    return 0;
}

int CWinPcapBer::BerDecodeNull(const quint8 *buf, int &pos, int &left)
{
    int length = -1;
    if (BerCheckIdentifierOctet(buf, pos, left, BER_CLASS_UNIVERSAL, BER_PRIMITIVE, BER_TAG_NULL) != 0
        || BerDecodeLengthOctet(buf, pos, left, length) != 0 || length != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeSequenceHeader(const quint8 *buf, int &pos, int &left, int &length)
{
    if (BerCheckIdentifierOctet(buf, pos, left, BER_CLASS_UNIVERSAL, BER_CONSTRUCTED, BER_TAG_SEQUENCE) != 0
        || BerDecodeLengthOctet(buf, pos, left, length) != 0 || length > left)
        return -1;
    return 0;
}

// ---- Search ------------------------------------------------------------------

int CWinPcapBer::BerEncodeSearchRequest(quint8 *buf, int &pos, int &left, const StWPCSearchRequest &body)
{
    const int count = qBound(0, body.agentCount, WPC_SEARCH_AGENT_MAX);
    const int appPos = pos + 1;
    if (BerEncodeIdentifierOctet(buf, pos, left, BER_CLASS_APPLICATION, BER_CONSTRUCTED, WPC_OP_SEARCH_REQUEST) != 0
        || BerEncodeLengthOctet2(buf, pos, left, 0) != 0 || BerEncodeInteger(buf, pos, left, body.value) != 0
        || BerEncodeOctetString(buf, pos, left, body.managerMac, WPC_MAC_LEN) != 0)
        return -1;
    const int seqPos = pos + 1;
    if (BerEncodeRawOctet(buf, pos, left, kSequenceOctet) != 0 || BerEncodeLengthOctet2(buf, pos, left, 0) != 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (BerEncodeOctetString(buf, pos, left, body.agentMacs[i], WPC_MAC_LEN) != 0)
            return -1;
    }
    if (BerFillLengthOctet2(buf, seqPos, pos) != 0 || BerFillLengthOctet2(buf, appPos, pos) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeSearchRequest(const quint8 *buf, int &pos, int &left, StWPCSearchRequest &body)
{
    memset(&body, 0, sizeof body);
    int seqLength = 0;
    int copied = 0;
    int full = 0;
    int count = 0;
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.value) != 0
        || BerDecodeOctetString(buf, pos, left, body.managerMac, WPC_MAC_LEN, copied, full) != 0
        || BerDecodeSequenceHeader(buf, pos, left, seqLength) != 0
        || DecodeMacList(buf, pos, left, seqLength, body.agentMacs, WPC_SEARCH_AGENT_MAX, count) != 0)
        return -1;
    body.agentCount = count;
    return 0;
}

int CWinPcapBer::BerDecodeSearchReply(const quint8 *buf, int &pos, int &left, StWPCSearchReply &body)
{
    // Only the header fields are cleared here; the port list is cleared past the
    // entries received, which keeps a large reply from being written twice.
    body.firstNumber = 0;
    body.secondNumber = 0;
    body.portCount = 0;
    int seqLength = 0;
    int copied = 0;
    int full = 0;
    int count = 0;
    const int rc = (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.firstNumber) != 0
                    || BerDecodeOctetString(buf, pos, left, body.deviceMac, WPC_MAC_LEN, copied, full) != 0
                    || BerDecodeInteger(buf, pos, left, body.secondNumber) != 0
                    || DecodeNameText(buf, pos, left, body.modelName) != 0
                    || DecodeNameText(buf, pos, left, body.systemName) != 0
                    || BerDecodeSequenceHeader(buf, pos, left, seqLength) != 0
                    || DecodeMacList(buf, pos, left, seqLength, body.portMacs, WPC_SEARCH_PORT_MAX, count) != 0)
        ? -1
        : 0;
    if (count < WPC_SEARCH_PORT_MAX)
        memset(body.portMacs[count], 0, static_cast<size_t>(WPC_SEARCH_PORT_MAX - count) * WPC_MAC_LEN);
    body.portCount = static_cast<quint32>(count);
    return rc;
}

// ---- Empty bodies and status replies ------------------------------------------

int CWinPcapBer::BerEncodeEmptyBody(quint8 *buf, int &pos, int &left, quint32 operation)
{
    if (BerEncodeIdentifierOctet(buf, pos, left, BER_CLASS_APPLICATION, BER_CONSTRUCTED, operation) != 0
        || BerEncodeLengthOctet2(buf, pos, left, 0) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerEncodeFwUpReadyRequest(quint8 *buf, int &pos, int &left)
{
    return BerEncodeEmptyBody(buf, pos, left, WPC_OP_FWUP_READY_REQUEST);
}

int CWinPcapBer::BerEncodeAbortRequest(quint8 *buf, int &pos, int &left)
{
    return BerEncodeEmptyBody(buf, pos, left, WPC_OP_ABORT_REQUEST);
}

int CWinPcapBer::BerEncodeInitRequest(quint8 *buf, int &pos, int &left)
{
    return BerEncodeEmptyBody(buf, pos, left, WPC_OP_INIT_REQUEST);
}

int CWinPcapBer::BerEncodeRelease(quint8 *buf, int &pos, int &left)
{
    return BerEncodeEmptyBody(buf, pos, left, WPC_OP_RELEASE);
}

int CWinPcapBer::BerDecodeStatusReply(const quint8 *buf, int &pos, int &left, StWPCStatusReply &body)
{
    body.status = 0;
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.status) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeFwUpReadyReply(const quint8 *buf, int &pos, int &left, StWPCFwUpReadyReply &body)
{
    return BerDecodeStatusReply(buf, pos, left, body);
}

int CWinPcapBer::BerDecodeFwUpDataReply(const quint8 *buf, int &pos, int &left, StWPCFwUpDataReply &body)
{
    return BerDecodeStatusReply(buf, pos, left, body);
}

int CWinPcapBer::BerDecodeUpdateReadyReply(const quint8 *buf, int &pos, int &left, StWPCUpdateReadyReply &body)
{
    return BerDecodeStatusReply(buf, pos, left, body);
}

int CWinPcapBer::BerDecodeUpdateDataReply(const quint8 *buf, int &pos, int &left, StWPCUpdateDataReply &body)
{
    return BerDecodeStatusReply(buf, pos, left, body);
}

int CWinPcapBer::BerDecodeInitRequest(const quint8 *buf, int &pos, int &left, StWPCInitReply &body)
{
    // Switches may or may not put a status word in the Init reply; when the body
    // holds an INTEGER it is the status (2 asks for the init to be sent again).
    body.status = 0;
    int length = 0;
    if (BerDecodeLengthOctet(buf, pos, left, length) != 0
        || (length > 0 && left > 0 && buf[pos] == BER_TAG_INTEGER && BerDecodeInteger(buf, pos, left, body.status) != 0))
        return -1;
    return 0;
}

// ---- Traps -------------------------------------------------------------------

int CWinPcapBer::BerDecodeLinkUpTrap(const quint8 *buf, int &pos, int &left, StWPCLinkUpTrap &body)
{
    body = StWPCLinkUpTrap{};
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.port) != 0
        || BerDecodeInteger(buf, pos, left, body.speed) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeLinkDownTrap(const quint8 *buf, int &pos, int &left, StWPCLinkDownTrap &body)
{
    body = StWPCLinkDownTrap{};
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.port) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeFanTrap(const quint8 *buf, int &pos, int &left, StWPCFanTrap &body)
{
    body = StWPCFanTrap{};
    if (SkipLengthOctets(buf, pos, left) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeLoopTrap(const quint8 *buf, int &pos, int &left, StWPCLoopTrap &body)
{
    body = StWPCLoopTrap{};
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.port) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeBackupTrap(const quint8 *buf, int &pos, int &left, StWPCBackupTrap &body)
{
    body = StWPCBackupTrap{};
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.port) != 0
        || BerDecodeInteger(buf, pos, left, body.state) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodePoeTrap(const quint8 *buf, int &pos, int &left, StWPCPoeTrap &body)
{
    body = StWPCPoeTrap{};
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.port) != 0
        || BerDecodeInteger(buf, pos, left, body.state) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodePoeContTrap(const quint8 *buf, int &pos, int &left, StWPCPoeContTrap &body)
{
    body = StWPCPoeContTrap{};
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.state) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeEventNotifyTrap(const quint8 *buf, int &pos, int &left, StWPCEventNotifyTrap &body)
{
    body = StWPCEventNotifyTrap{};
    quint8 type[2] = {0, 0};
    int copied = 0;
    int full = 0;
    int seqLength = 0;
    int innerLength = 0;
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeOctetString(buf, pos, left, type, 2, copied, full) != 0
        || BerDecodeSequenceHeader(buf, pos, left, seqLength) != 0)
        return -1;
    body.notifyType = static_cast<quint16>(type[0] << 8 | type[1]);
    int rc = -1;
    switch (body.notifyType) {
    case WPC_NOTIFY_SYSTEM_MONITORING:
    case WPC_NOTIFY_TX_LOAD:
        rc = (BerDecodeInteger(buf, pos, left, body.word1) != 0 || BerDecodeInteger(buf, pos, left, body.word2) != 0
              || BerDecodeInteger(buf, pos, left, body.word3) != 0) ? -1 : 0;
        break;
    case WPC_NOTIFY_STACK_INFO:
    case WPC_NOTIFY_SFP_RECV_LEVEL:
        rc = (BerDecodeInteger(buf, pos, left, body.word1) != 0 || BerDecodeInteger(buf, pos, left, body.word2) != 0)
            ? -1 : 0;
        break;
    case WPC_NOTIFY_OTHER_MANAGER:
        // The inner SEQUENCE's length is not relied on; its elements are read as they come.
        rc = (BerDecodeInteger(buf, pos, left, body.word1) != 0
              || BerCheckIdentifierOctet(buf, pos, left, BER_CLASS_UNIVERSAL, BER_CONSTRUCTED, BER_TAG_SEQUENCE) != 0
              || BerDecodeLengthOctet(buf, pos, left, innerLength) != 0
              || BerDecodeInteger(buf, pos, left, body.word2) != 0 || BerDecodeInteger(buf, pos, left, body.word3) != 0
              || BerDecodeInteger(buf, pos, left, body.word4) != 0
              || BerDecodeOctetString(buf, pos, left, body.mac, WPC_MAC_LEN, copied, full) != 0) ? -1 : 0;
        break;
    default:
        break; // an unknown notify type makes the message invalid
    }
    return rc;
}
