// Bodies of the function, firmware, file-transfer and extended-function messages.

#include "CWinPcapBer.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstring>

namespace {

int SkipLengthOctets(const quint8 *buf, int &pos, int &left)
{
    int length = 0;
    return CWinPcapBer::BerDecodeLengthOctet(buf, pos, left, length);
}

// The bulk read collects the blocks of one window across several reply frames; the
// blocks live here, apart from the per-frame records, and every decoded reply gets
// a copy of what has been collected so far.
struct BulkState {
    QMutex lock;
    quint32 readMode = 0;
    int slotCount = 0;
    quint8 blocks[WPC_BULK_SLOTS][WPC_BULK_BLOCK_MAX] = {};
    quint32 blockNumbers[WPC_BULK_SLOTS] = {};
};

BulkState &Bulk()
{
    static BulkState state;
    return state;
}

int EncodeValueInteger(quint8 *buf, int &pos, int &left, const quint8 *area)
{
    qint64 value = 0;
    memcpy(&value, area, sizeof value);
    return CWinPcapBer::BerEncodeInteger(buf, pos, left, value);
}

// The value element of the init replies. strict: an element other than INTEGER,
// OCTET STRING or NULL fails the body (bulk); otherwise it is left unread (AP file).
int DecodeInitValue(const quint8 *buf, int &pos, int &left, quint8 (&value)[8], qint32 &valueType,
                    qint32 &octetLength, bool strict)
{
    memset(value, 0, sizeof value);
    valueType = 0;
    octetLength = 0;
    if (left < 1)
        return -1;
    int copied = 0;
    int full = 0;
    qint64 integer = 0;
    switch (buf[pos]) {
    case BER_TAG_NULL:
        if (CWinPcapBer::BerDecodeNull(buf, pos, left) != 0)
            return -1;
        valueType = WPC_VALUE_NULL;
        return 0;
    case BER_TAG_OCTET_STRING:
        if (CWinPcapBer::BerDecodeOctetString(buf, pos, left, value, 4, copied, full) != 0)
            return -1;
        valueType = WPC_VALUE_OCTETS;
        octetLength = copied;
        return 0;
    case BER_TAG_INTEGER:
        if (CWinPcapBer::BerDecodeInteger(buf, pos, left, integer) != 0)
            return -1;
        memcpy(value, &integer, sizeof integer);
        valueType = WPC_VALUE_INTEGER;
        return 0;
    default:
        return strict ? -1 : 0;
    }
}

int EncodeBlockRequest(quint8 *buf, int &pos, int &left, quint32 operation, qint32 first, bool hasFirst,
                       qint32 blockNumber, const quint8 *data, quint32 dataLength, quint32 dataMax)
{
    if (dataLength > dataMax)
        return -1;
    const int appPos = pos + 1;
    if (CWinPcapBer::BerEncodeIdentifierOctet(buf, pos, left, BER_CLASS_APPLICATION, BER_CONSTRUCTED, operation) != 0
        || CWinPcapBer::BerEncodeLengthOctet2(buf, pos, left, 0) != 0
        || (hasFirst && CWinPcapBer::BerEncodeInteger(buf, pos, left, first) != 0)
        || CWinPcapBer::BerEncodeInteger(buf, pos, left, blockNumber) != 0
        || CWinPcapBer::BerEncodeOctetString(buf, pos, left, data, static_cast<int>(dataLength)) != 0
        || CWinPcapBer::BerFillLengthOctet2(buf, appPos, pos) != 0)
        return -1;
    return 0;
}

} // namespace

// ---- Function request and reply ------------------------------------------------

int CWinPcapBer::BerEncodeFunctionRequest(quint8 *buf, int &pos, int &left, const StWPCFunctionRequest &body)
{
    // Kinds are checked before anything is written, so a refused body leaves the buffer alone.
    if (body.valueKind > WPC_VALUE_NULL || body.indexKind > 12
        || (body.valueKind == WPC_VALUE_OCTETS && body.valueLength > sizeof body.value.octets))
        return 2;
    const int appPos = pos + 1;
    if (BerEncodeIdentifierOctet(buf, pos, left, BER_CLASS_APPLICATION, BER_CONSTRUCTED, WPC_OP_FUNCTION_REQUEST) != 0
        || BerEncodeLengthOctet2(buf, pos, left, 0) != 0
        || BerEncodeInteger(buf, pos, left, static_cast<qint32>(body.sequenceIndex)) != 0
        || BerEncodeInteger(buf, pos, left, static_cast<qint32>(body.access)) != 0
        || BerEncodeFunctionId(buf, pos, left, body.functionId) != 0)
        return -1;
    int rc = 0;
    if (body.valueKind == WPC_VALUE_INTEGER)
        rc = BerEncodeInteger(buf, pos, left, body.value.integer);
    else if (body.valueKind == WPC_VALUE_OCTETS)
        rc = BerEncodeOctetString(buf, pos, left, body.value.octets, static_cast<int>(body.valueLength));
    else
        rc = BerEncodeNull(buf, pos, left);
    const int seqPos = pos + 1;
    if (rc != 0 || BerEncodeRawOctet(buf, pos, left, 0x30) != 0 || BerEncodeLengthOctet2(buf, pos, left, 0) != 0)
        return -1;
    switch (body.indexKind) {
    case 0:
        break;
    case 1: case 3: case 4: case 9: case 11: case 12:
        rc = BerEncodeInteger(buf, pos, left, static_cast<qint32>(body.index1));
        break;
    case 2: {
        // A MAC index: the four octets of index1, then the first two of index2.
        quint8 mac[WPC_MAC_LEN];
        memcpy(mac, &body.index1, 4);
        memcpy(mac + 4, &body.index2, 2);
        rc = BerEncodeOctetString(buf, pos, left, mac, WPC_MAC_LEN);
        break;
    }
    default: // 5, 6, 7, 8, 10
        rc = (BerEncodeInteger(buf, pos, left, static_cast<qint32>(body.index1)) != 0
              || BerEncodeInteger(buf, pos, left, static_cast<qint32>(body.index2)) != 0) ? -1 : 0;
        break;
    }
    if (rc != 0 || BerFillLengthOctet2(buf, seqPos, pos) != 0 || BerFillLengthOctet2(buf, appPos, pos) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeFunctionReply(const quint8 *buf, int &pos, int &left, StWPCFunctionReply &body)
{
    memset(&body, 0, sizeof body);
    int copied = 0;
    int full = 0;
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.replyType) != 0
        || BerDecodeInteger(buf, pos, left, body.moreFlag) != 0 || left < 1 || buf[pos] > 0x1F)
        return -1;
    int rc = -1;
    switch (buf[pos]) {
    case BER_TAG_NULL:
        rc = BerDecodeNull(buf, pos, left);
        body.valueKind = WPC_VALUE_NULL;
        break;
    case BER_TAG_OCTET_STRING:
        // Up to 64 octets are kept and terminated; a longer text keeps 65 octets unterminated.
        rc = BerDecodeOctetString(buf, pos, left, body.value.octets, WPC_NAME_TEXT_MAX + 1, copied, full);
        body.valueLength = static_cast<quint32>(full <= WPC_NAME_TEXT_MAX ? full : WPC_NAME_TEXT_MAX + 1);
        body.valueKind = WPC_VALUE_OCTETS;
        break;
    case BER_TAG_INTEGER:
        rc = BerDecodeInteger(buf, pos, left, body.value.integer);
        body.valueKind = WPC_VALUE_INTEGER;
        break;
    default:
        break;
    }
    return rc == 0 ? 0 : -1;
}

// ---- Firmware transfer ---------------------------------------------------------

int CWinPcapBer::BerEncodeFwUpDataRequest(quint8 *buf, int &pos, int &left, const StWPCFwUpDataRequest &body)
{
    return EncodeBlockRequest(buf, pos, left, WPC_OP_FWUP_DATA_REQUEST, 0, false, body.blockNumber, body.data,
                              body.dataLength, WPC_FW_BLOCK_MAX);
}

int CWinPcapBer::BerEncodeUpdateDataRequest(quint8 *buf, int &pos, int &left, const StWPCUpdateDataRequest &body)
{
    return EncodeBlockRequest(buf, pos, left, WPC_OP_UPDATE_DATA_REQUEST, 0, false, body.blockNumber, body.data,
                              body.dataLength, WPC_FW_BLOCK_MAX);
}

int CWinPcapBer::BerEncodeUpdateReadyRequest(quint8 *buf, int &pos, int &left, const StWPCUpdateReadyRequest &body)
{
    if (body.length > WPC_FW_BLOCK_MAX)
        return -1;
    const int appPos = pos + 1;
    if (BerEncodeIdentifierOctet(buf, pos, left, BER_CLASS_APPLICATION, BER_CONSTRUCTED, WPC_OP_UPDATE_READY_REQUEST) != 0
        || BerEncodeLengthOctet2(buf, pos, left, 0) != 0
        || BerEncodeOctetString(buf, pos, left, body.header, static_cast<int>(body.length)) != 0
        || BerFillLengthOctet2(buf, appPos, pos) != 0)
        return -1;
    return 0;
}

// ---- Access-point file transfer ------------------------------------------------

int CWinPcapBer::BerEncodeInitValue(quint8 *buf, int &pos, int &left, const quint8 (&value)[8], quint32 valueType,
                                    quint32 octetLength)
{
    switch (valueType) {
    case WPC_VALUE_INTEGER:
        return EncodeValueInteger(buf, pos, left, value);
    case WPC_VALUE_OCTETS:
        if (octetLength > sizeof value)
            return 2;
        return BerEncodeOctetString(buf, pos, left, value, static_cast<int>(octetLength));
    case WPC_VALUE_NULL:
        return BerEncodeNull(buf, pos, left);
    default:
        return 2;
    }
}

int CWinPcapBer::BerEncodeApFileInit(quint8 *buf, int &pos, int &left, const StApFileInitRequest &body)
{
    if (body.valueType > WPC_VALUE_NULL || (body.valueType == WPC_VALUE_OCTETS && body.octetLength > 8))
        return 2;
    const int appPos = pos + 1;
    if (BerEncodeIdentifierOctet(buf, pos, left, BER_CLASS_APPLICATION, BER_CONSTRUCTED, WPC_OP_APFILE_INIT_REQUEST) != 0
        || BerEncodeLengthOctet2(buf, pos, left, 0) != 0 || BerEncodeInteger(buf, pos, left, body.direction) != 0
        || BerEncodeInteger(buf, pos, left, body.fileKind) != 0
        || BerEncodeInitValue(buf, pos, left, body.value, body.valueType, body.octetLength) != 0
        || BerFillLengthOctet2(buf, appPos, pos) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerEncodeApFileTransfer(quint8 *buf, int &pos, int &left, const StApFileTransferRequest &body)
{
    return EncodeBlockRequest(buf, pos, left, WPC_OP_APFILE_TRANSFER_REQUEST, body.statusEcho, true, body.blockNumber,
                              body.data, body.dataLength, WPC_FW_BLOCK_MAX);
}

int CWinPcapBer::BerDecodeApFileInit(const quint8 *buf, int &pos, int &left, StApFileInitReply &body)
{
    memset(&body, 0, sizeof body);
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.status) != 0
        || DecodeInitValue(buf, pos, left, body.value, body.valueType, body.octetLength, false) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeApFileTransfer(const quint8 *buf, int &pos, int &left, StApFileTransferReply &body)
{
    memset(&body, 0, sizeof body);
    int copied = 0;
    int full = 0;
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.status) != 0
        || BerDecodeInteger(buf, pos, left, body.second) != 0
        || BerDecodeOctetString(buf, pos, left, body.data, WPC_FW_BLOCK_MAX, copied, full) != 0)
        return -1;
    // The length kept, not the length announced: readers copy dataLength octets out of data.
    body.dataLength = static_cast<quint32>(copied);
    return 0;
}

// ---- Bulk file transfer ------------------------------------------------------

int CWinPcapBer::BerEncodeBulkFileInit(quint8 *buf, int &pos, int &left, const StBulkFileInitRequest &body)
{
    if (body.valueType > WPC_VALUE_NULL || (body.valueType == WPC_VALUE_OCTETS && body.octetLength > 8))
        return 2;
    const int appPos = pos + 1;
    if (BerEncodeIdentifierOctet(buf, pos, left, BER_CLASS_APPLICATION, BER_CONSTRUCTED, WPC_OP_BULK_INIT_REQUEST) != 0
        || BerEncodeLengthOctet2(buf, pos, left, 0) != 0 || BerEncodeInteger(buf, pos, left, body.direction) != 0
        || BerEncodeInteger(buf, pos, left, body.fileType) != 0
        || BerEncodeInteger(buf, pos, left, body.totalLength) != 0
        || BerEncodeInitValue(buf, pos, left, body.value, body.valueType, body.octetLength) != 0
        || BerEncodeInteger(buf, pos, left, body.window) != 0 || BerEncodeInteger(buf, pos, left, body.blockSize) != 0
        || BerFillLengthOctet2(buf, appPos, pos) != 0)
        return -1;
    BulkState &state = Bulk();
    QMutexLocker lock(&state.lock);
    state.readMode = static_cast<quint32>(body.direction);
    return 0;
}

int CWinPcapBer::BerEncodeBulkFileTransfer(quint8 *buf, int &pos, int &left, const StBulkFileTransferRequest &body)
{
    if (EncodeBlockRequest(buf, pos, left, WPC_OP_BULK_TRANSFER_REQUEST, body.firstField, true, body.blockNumber,
                           body.data, body.dataLength, WPC_BULK_BLOCK_MAX) != 0)
        return -1;
    BulkState &state = Bulk();
    QMutexLocker lock(&state.lock);
    state.slotCount = 0;
    memset(state.blockNumbers, 0, sizeof state.blockNumbers);
    return 0;
}

int CWinPcapBer::BerDecodeBulkFileInit(const quint8 *buf, int &pos, int &left, StBulkFileInitReply &body)
{
    memset(&body, 0, sizeof body);
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.status) != 0
        || BerDecodeInteger(buf, pos, left, body.second) != 0
        || DecodeInitValue(buf, pos, left, body.value, body.valueType, body.octetLength, true) != 0
        || BerDecodeInteger(buf, pos, left, body.window) != 0 || BerDecodeInteger(buf, pos, left, body.blockSize) != 0)
        return -1;
    return 0;
}

int CWinPcapBer::BerDecodeBulkFileTransfer(const quint8 *buf, int &pos, int &left, StBulkFileTransferReply &body)
{
    memset(&body, 0, sizeof body);
    int copied = 0;
    int full = 0;
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.status) != 0
        || BerDecodeInteger(buf, pos, left, body.blockNumber) != 0
        || BerDecodeOctetString(buf, pos, left, body.data, WPC_BULK_BLOCK_MAX, copied, full) != 0)
        return -1;
    BulkState &state = Bulk();
    QMutexLocker lock(&state.lock);
    body.readMode = state.readMode;
    if (state.readMode == 2) {
        // Ten slots per request; a switch that sends more blocks in one window than
        // that has the surplus dropped here rather than written past the slots.
        if (state.slotCount < WPC_BULK_SLOTS) {
            memcpy(state.blocks[state.slotCount], body.data, WPC_BULK_BLOCK_MAX);
            state.blockNumbers[state.slotCount] = body.blockNumber;
            ++state.slotCount;
        }
        memcpy(body.collected, state.blocks, static_cast<size_t>(state.slotCount) * WPC_BULK_BLOCK_MAX);
        memcpy(body.collectedBlockNumbers, state.blockNumbers, sizeof body.collectedBlockNumbers);
    }
    return 0;
}

quint32 CWinPcapBer::GetBulkReadMode()
{
    BulkState &state = Bulk();
    QMutexLocker lock(&state.lock);
    return state.readMode;
}

void CWinPcapBer::ResetBulkState()
{
    BulkState &state = Bulk();
    QMutexLocker lock(&state.lock);
    state.readMode = 0;
    state.slotCount = 0;
    memset(state.blockNumbers, 0, sizeof state.blockNumbers);
}

// ---- Extended-function reply -----------------------------------------------------

int CWinPcapBer::BerDecodeExtendedFunctionReply(const quint8 *buf, int &pos, int &left,
                                                StWPCExtendedFunctionReply &body, QVector<ExtFuncStdValue> &values)
{
    body = StWPCExtendedFunctionReply{};
    values.clear();
    int seqLength = 0;
    if (SkipLengthOctets(buf, pos, left) != 0 || BerDecodeInteger(buf, pos, left, body.replyType) != 0
        || BerDecodeInteger(buf, pos, left, body.moreFlag) != 0
        || BerDecodeSequenceHeader(buf, pos, left, seqLength) != 0)
        return -1;
    // Values run to the end of the received octets, nested sequences flattened; a
    // universal tag that carries no value (a BOOLEAN, the zero padding) ends the list.
    QVector<ExtFuncStdValue> read;
    int rc = 0;
    bool more = true;
    while (more && rc == 0 && left > 0) {
        const quint8 tag = buf[pos];
        ExtFuncStdValue v;
        memset(&v, 0, sizeof v);
        int copied = 0;
        int full = 0;
        int length = 0;
        qint64 integer = 0;
        if (tag == 0x30) {
            rc = (BerDecodeIdentifierOctet(buf, pos, left, v.value[0]) != 0
                  || BerDecodeLengthOctet(buf, pos, left, length) != 0) ? -1 : 0;
            continue;
        }
        switch (tag) {
        case BER_TAG_NULL:
            rc = BerDecodeNull(buf, pos, left);
            v.valueKind = WPC_VALUE_NULL;
            break;
        case BER_TAG_OCTET_STRING:
            rc = BerDecodeOctetString(buf, pos, left, v.value, 257, copied, full);
            v.valueKind = WPC_VALUE_OCTETS;
            v.valueLength = static_cast<quint32>(copied);
            break;
        case BER_TAG_INTEGER:
            rc = BerDecodeInteger(buf, pos, left, integer);
            memcpy(v.value, &integer, sizeof integer);
            v.valueKind = WPC_VALUE_INTEGER;
            break;
        default:
            if (tag > 0x3F || (tag & 0x1F) == BER_TAG_INTEGER || (tag & 0x1F) == BER_TAG_NULL
                || (tag & 0x1F) == BER_TAG_OCTET_STRING)
                rc = -1;
            more = false;
            continue;
        }
        if (rc == 0)
            read.append(v);
    }
    if (rc != 0)
        return -1;
    values = read;
    body.valueCount = static_cast<quint32>(values.size());
    return 0;
}
