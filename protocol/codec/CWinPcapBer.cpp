// The envelope of every VRMP message and the table of message kinds and operations.

#include "CWinPcapBer.h"

#include <cstring>

namespace {

using B = CWinPcapBer;
using DecodeFn = StWPCMessageRow::DecodeFn;
using EncodeFn = StWPCMessageRow::EncodeFn;

// A body coder bound to its member of the body union.
template <auto Member, auto Decoder>
int Decode(BerReader &body, StWPCSwitchPacket &packet)
{
    // Member and coder are template arguments, so each pair yields its own plain function with the
    // DecodeFn signature, which a constexpr table can point to. A decoder whose parameter type
    // does not fit the union member fails to compile.
    return Decoder(body, packet.body.*Member);
}

// The sending side of the same binding. The caller must have filled the union member named in the
// row for the packet's kind and operation; nothing here can tell which member was written last.
template <auto Member, auto Encoder>
int Encode(BerWriter &out, const StWPCSwitchPacket &packet)
{
    return Encoder(out, packet.body.*Member);
}

// For requests without fields. The packet parameter is there only to match EncodeFn, and the union
// is not read.
template <auto Encoder>
int EncodeEmpty(BerWriter &out, const StWPCSwitchPacket &)
{
    return Encoder(out);
}

// The extended reply needs its own function because its decoder fills two places: the fixed part
// in the union and the list in packet.extValues, which lies outside it.
int DecodeExtendedReply(BerReader &body, StWPCSwitchPacket &packet)
{
    return B::BerDecodeExtendedFunctionReply(body, packet.body.extendedReply, packet.extValues);
}

// In a row with its own operation, a null decoder makes FindDecoder fall back to the kind's
// WPC_OP_ANY row; in a WPC_OP_ANY row it makes BerDecode accept the message without reading the
// body.
constexpr DecodeFn kNoDecoder = nullptr;
// A null encoder makes FindEncoder return null, so BerEncode gives -1 before it writes to the
// buffer.
constexpr EncodeFn kNoEncoder = nullptr;

// Every message this system sends or receives. Rows with WPC_OP_ANY accept the other
// operations of their kind without reading a body (kinds 3 and 5); any other pair
// without a decoder is refused on receipt. The routes are the receive thread's.
constexpr StWPCMessageRow kMessages[] = {
    {WPC_KIND_BASIC, WPC_OP_SEARCH_REQUEST,
     Decode<&UWPCBody::searchRequest, &B::BerDecodeSearchRequest>,
     Encode<&UWPCBody::searchRequest, &B::BerEncodeSearchRequest>, WPC_ROUTE_SEARCH_REQUEST, "SearchRequest"},
    {WPC_KIND_BASIC, WPC_OP_SEARCH_REPLY,
     Decode<&UWPCBody::searchReply, &B::BerDecodeSearchReply>, kNoEncoder, WPC_ROUTE_SEARCH_REPLY, "SearchReply"},
    {WPC_KIND_BASIC, WPC_OP_FWUP_READY_REQUEST,
     kNoDecoder, EncodeEmpty<&B::BerEncodeFwUpReadyRequest>, WPC_ROUTE_IGNORE, "FwUpReadyRequest"},
    {WPC_KIND_BASIC, WPC_OP_FWUP_READY_REPLY,
     Decode<&UWPCBody::statusReply, &B::BerDecodeFwUpReadyReply>, kNoEncoder, WPC_ROUTE_WAITER, "FwUpReadyReply"},
    {WPC_KIND_BASIC, WPC_OP_FWUP_DATA_REQUEST,
     kNoDecoder, Encode<&UWPCBody::fwUpDataRequest, &B::BerEncodeFwUpDataRequest>, WPC_ROUTE_IGNORE,
     "FwUpDataRequest"},
    {WPC_KIND_BASIC, WPC_OP_FWUP_DATA_REPLY,
     Decode<&UWPCBody::statusReply, &B::BerDecodeFwUpDataReply>, kNoEncoder, WPC_ROUTE_WAITER, "FwUpDataReply"},
    {WPC_KIND_BASIC, WPC_OP_ABORT_REQUEST,
     kNoDecoder, EncodeEmpty<&B::BerEncodeAbortRequest>, WPC_ROUTE_IGNORE, "AbortRequest"},
    {WPC_KIND_BASIC, WPC_OP_FUNCTION_REQUEST,
     kNoDecoder, Encode<&UWPCBody::functionRequest, &B::BerEncodeFunctionRequest>, WPC_ROUTE_IGNORE,
     "FunctionRequest"},
    {WPC_KIND_BASIC, WPC_OP_FUNCTION_REPLY,
     Decode<&UWPCBody::functionReply, &B::BerDecodeFunctionReply>, kNoEncoder, WPC_ROUTE_WAITER, "FunctionReply"},
    {WPC_KIND_BASIC, WPC_OP_INIT_REQUEST,
     kNoDecoder, EncodeEmpty<&B::BerEncodeInitRequest>, WPC_ROUTE_IGNORE, "InitRequest"},
    {WPC_KIND_BASIC, WPC_OP_INIT_REPLY,
     Decode<&UWPCBody::statusReply, &B::BerDecodeInitRequest>, kNoEncoder, WPC_ROUTE_WAITER, "InitReply"},
    {WPC_KIND_BASIC, WPC_OP_RELEASE,
     kNoDecoder, EncodeEmpty<&B::BerEncodeRelease>, WPC_ROUTE_IGNORE, "Release"},
    {WPC_KIND_BASIC, WPC_OP_LINKUP_TRAP,
     Decode<&UWPCBody::linkUpTrap, &B::BerDecodeLinkUpTrap>, kNoEncoder, WPC_ROUTE_TRAP, "LinkUpTrap"},
    {WPC_KIND_BASIC, WPC_OP_LINKDOWN_TRAP,
     Decode<&UWPCBody::linkDownTrap, &B::BerDecodeLinkDownTrap>, kNoEncoder, WPC_ROUTE_TRAP, "LinkDownTrap"},
    {WPC_KIND_BASIC, WPC_OP_FAN_TRAP,
     Decode<&UWPCBody::fanTrap, &B::BerDecodeFanTrap>, kNoEncoder, WPC_ROUTE_TRAP, "FanTrap"},
    {WPC_KIND_BASIC, WPC_OP_LOOP_TRAP,
     Decode<&UWPCBody::loopTrap, &B::BerDecodeLoopTrap>, kNoEncoder, WPC_ROUTE_TRAP, "LoopTrap"},

    {WPC_KIND_TRAP, WPC_OP_BACKUP_TRAP,
     Decode<&UWPCBody::backupTrap, &B::BerDecodeBackupTrap>, kNoEncoder, WPC_ROUTE_TRAP, "BackupTrap"},
    {WPC_KIND_TRAP, WPC_OP_POE_TRAP,
     Decode<&UWPCBody::poeTrap, &B::BerDecodePoeTrap>, kNoEncoder, WPC_ROUTE_TRAP, "PoeTrap"},
    {WPC_KIND_TRAP, WPC_OP_POECONT_TRAP,
     Decode<&UWPCBody::poeContTrap, &B::BerDecodePoeContTrap>, kNoEncoder, WPC_ROUTE_TRAP, "PoeContTrap"},

    {WPC_KIND_APFILE, WPC_OP_APFILE_INIT_REQUEST,
     kNoDecoder, Encode<&UWPCBody::apFileInitRequest, &B::BerEncodeApFileInit>, WPC_ROUTE_IGNORE,
     "ApFileInitRequest"},
    {WPC_KIND_APFILE, WPC_OP_APFILE_INIT_REPLY,
     Decode<&UWPCBody::apFileInitReply, &B::BerDecodeApFileInit>, kNoEncoder, WPC_ROUTE_WAITER, "ApFileInitReply"},
    {WPC_KIND_APFILE, WPC_OP_APFILE_TRANSFER_REQUEST,
     kNoDecoder, Encode<&UWPCBody::apFileTransferRequest, &B::BerEncodeApFileTransfer>, WPC_ROUTE_IGNORE,
     "ApFileTransferRequest"},
    {WPC_KIND_APFILE, WPC_OP_APFILE_TRANSFER_REPLY,
     Decode<&UWPCBody::apFileTransferReply, &B::BerDecodeApFileTransfer>, kNoEncoder, WPC_ROUTE_WAITER,
     "ApFileTransferReply"},

    // The request's element is written by the function id; replies of other
    // operations are accepted and ignored.
    {WPC_KIND_EXTENDED, WPC_OP_EXTENDED_REQUEST,
     kNoDecoder, Encode<&UWPCBody::extendedRequest, &B::BerEncodeExtendedFunctionRequest>, WPC_ROUTE_IGNORE,
     "ExtendedFunctionRequest"},
    {WPC_KIND_EXTENDED, WPC_OP_EXTENDED_REPLY,
     DecodeExtendedReply, kNoEncoder, WPC_ROUTE_WAITER, "ExtendedFunctionReply"},
    {WPC_KIND_EXTENDED, WPC_OP_ANY, kNoDecoder, kNoEncoder, WPC_ROUTE_IGNORE, "Extended (other)"},

    {WPC_KIND_EVENT, WPC_OP_EVENT_NOTIFY_TRAP,
     Decode<&UWPCBody::eventNotifyTrap, &B::BerDecodeEventNotifyTrap>, kNoEncoder, WPC_ROUTE_TRAP,
     "EventNotifyTrap"},

    {WPC_KIND_UPDATE, WPC_OP_UPDATE_READY_REQUEST,
     kNoDecoder, Encode<&UWPCBody::updateReadyRequest, &B::BerEncodeUpdateReadyRequest>, WPC_ROUTE_IGNORE,
     "UpdateReadyRequest"},
    {WPC_KIND_UPDATE, WPC_OP_UPDATE_READY_REPLY,
     Decode<&UWPCBody::statusReply, &B::BerDecodeUpdateReadyReply>, kNoEncoder, WPC_ROUTE_WAITER,
     "UpdateReadyReply"},
    {WPC_KIND_UPDATE, WPC_OP_UPDATE_DATA_REQUEST,
     kNoDecoder, Encode<&UWPCBody::updateDataRequest, &B::BerEncodeUpdateDataRequest>, WPC_ROUTE_IGNORE,
     "UpdateDataRequest"},
    {WPC_KIND_UPDATE, WPC_OP_UPDATE_DATA_REPLY,
     Decode<&UWPCBody::statusReply, &B::BerDecodeUpdateDataReply>, kNoEncoder, WPC_ROUTE_WAITER,
     "UpdateDataReply"},
    {WPC_KIND_UPDATE, WPC_OP_ANY, kNoDecoder, kNoEncoder, WPC_ROUTE_IGNORE, "Update (other)"},

    {WPC_KIND_BULK, WPC_OP_BULK_INIT_REQUEST,
     kNoDecoder, Encode<&UWPCBody::bulkInitRequest, &B::BerEncodeBulkFileInit>, WPC_ROUTE_IGNORE,
     "BulkFileInitRequest"},
    {WPC_KIND_BULK, WPC_OP_BULK_INIT_REPLY,
     Decode<&UWPCBody::bulkInitReply, &B::BerDecodeBulkFileInit>, kNoEncoder, WPC_ROUTE_WAITER,
     "BulkFileInitReply"},
    {WPC_KIND_BULK, WPC_OP_BULK_TRANSFER_REQUEST,
     kNoDecoder, Encode<&UWPCBody::bulkTransferRequest, &B::BerEncodeBulkFileTransfer>, WPC_ROUTE_IGNORE,
     "BulkFileTransferRequest"},
    // Every frame of a read window goes to the waiting exchange, which collects them.
    {WPC_KIND_BULK, WPC_OP_BULK_TRANSFER_REPLY,
     Decode<&UWPCBody::bulkTransferReply, &B::BerDecodeBulkFileTransfer>, kNoEncoder, WPC_ROUTE_WAITER,
     "BulkFileTransferReply"},
};

// Row numbers are stored as qint8, so the table may hold at most 128 rows (0 to 127) before the
// index type must grow.
constexpr int kMessageCount = int(sizeof kMessages / sizeof kMessages[0]);
// Sizes the index by the highest kind. A row with a higher kind needs a larger bound here,
// otherwise BuildIndex writes outside the array and compilation fails.
constexpr quint32 kKinds = WPC_KIND_BULK + 1; // kinds 6 and 7 have no rows
// Must agree with the 0x1F mask in BerDecode: five bits give the values 0 to 31.
constexpr quint32 kOperations = 32;           // five bits of the application octet

// Row numbers by (kind, operation), built once at compile time: -1 for none.
struct MessageIndex {
    qint8 exact[kKinds][kOperations];
    // At most one fallback row per kind; -1 means that operations of the kind without a decoder
    // are refused.
    qint8 any[kKinds];
};

// If two rows share a kind and operation, the later one silently wins, so each pair should appear
// once in the table.
constexpr MessageIndex BuildIndex()
{
    // The braces zero the arrays, but 0 is a valid row number (the first row), so each cell is
    // then set to -1 before the table is entered.
    MessageIndex index{};
    for (quint32 k = 0; k < kKinds; ++k) {
        index.any[k] = -1;
        for (quint32 o = 0; o < kOperations; ++o)
            index.exact[k][o] = -1;
    }
    for (int i = 0; i < kMessageCount; ++i) {
        const StWPCMessageRow &row = kMessages[i];
        // Tested before indexing, so that WPC_OP_ANY is not used as a column of exact.
        if (row.operation == WPC_OP_ANY)
            index.any[row.kind] = static_cast<qint8>(i);
        else
            index.exact[row.kind][row.operation] = static_cast<qint8>(i);
    }
    return index;
}

constexpr MessageIndex kIndex = BuildIndex();

// The row of exactly this pair, whether or not it can decode or encode; the callers test the
// pointer they need.
const StWPCMessageRow *Exact(quint32 kind, quint32 operation)
{
    // On receipt the kind is a whole INTEGER taken from the payload, so it can be far larger than
    // the array; both values are unsigned, so an upper bound is enough.
    if (kind >= kKinds || operation >= kOperations)
        return nullptr;
    const int i = kIndex.exact[kind][operation];
    return i < 0 ? nullptr : &kMessages[i];
}

} // namespace

// ---- The message table ------------------------------------------------------------

const StWPCMessageRow *CWinPcapBer::MessageTable(int *count)
{
    if (count)
        *count = kMessageCount;
    // The table is static and constant: the pointer stays valid for the whole run and the caller
    // must not free it.
    return kMessages;
}

// For example, a received UpdateReadyRequest has a row but no decoder, so the "Update (other)" row
// is returned. A received AbortRequest is refused, because WPC_KIND_BASIC has no WPC_OP_ANY row.
const StWPCMessageRow *CWinPcapBer::FindDecoder(quint32 kind, quint32 operation)
{
    const StWPCMessageRow *row = Exact(kind, operation);
    if (row && row->decode)
        return row;
    // Exact also returns null for a kind out of range, so the kind is tested again before it
    // indexes any.
    if (kind >= kKinds || kIndex.any[kind] < 0)
        return nullptr;
    return &kMessages[kIndex.any[kind]];
}

const StWPCMessageRow *CWinPcapBer::FindEncoder(quint32 kind, quint32 operation)
{
    const StWPCMessageRow *row = Exact(kind, operation);
    return row && row->encode ? row : nullptr;
}

// Meant for the kind and operation that BerDecode left in the packet. The WPC_OP_ANY rows are not
// consulted, as their messages are ignored anyway.
eWPCRoute CWinPcapBer::GetRoute(quint32 kind, quint32 operation)
{
    const StWPCMessageRow *row = Exact(kind, operation);
    return row && row->decode ? row->route : WPC_ROUTE_IGNORE;
}

// ---- Envelope ---------------------------------------------------------------------

int CWinPcapBer::BerEncode(quint8 *buffer, int *length, const StWPCSwitchPacket &packet, int capacity)
{
    // The capacity test is what lets the padding below write up to WPC_PAYLOAD_MIN octets without
    // a further check. This return leaves *length as it was; later failures leave it 0.
    if (!buffer || !length || capacity < WPC_PAYLOAD_MIN)
        return 2;
    *length = 0;
    const StWPCMessageRow *row = FindEncoder(packet.kind, packet.operation);
    if (!row)
        return -1;
    BerWriter out(buffer, capacity);
    // This SEQUENCE stays open around the header and the body. The fields must be written in the
    // order BerDecode reads them: kind, message id, sender, target, application element.
    out.Begin(BER_OCTET_SEQUENCE);
    out.BerEncodeInteger(static_cast<qint64>(packet.kind));
    out.BerEncodeInteger(packet.messageId);
    out.BerEncodeOctetString(packet.senderMac, WPC_MAC_LEN);
    out.BerEncodeOctetString(packet.targetMac, WPC_MAC_LEN);
    // On failure the envelope is left open and the buffer may hold part of a message; *length is
    // still 0, so the content must not be sent.
    const int rc = row->encode(out, packet);
    if (rc != 0)
        return rc;
    out.End();
    // The body encoder checked the writer before the envelope was closed, so the state is checked
    // once more after the last End.
    if (!out.Ok())
        return -1;
    int size = out.Size();
    // A message of 30 octets gets 16 zero octets and a length of 46. Clearing them keeps old
    // buffer content out of the frame, and the receiver stops at the SEQUENCE's own length.
    if (size < WPC_PAYLOAD_MIN) {
        memset(buffer + size, 0, static_cast<size_t>(WPC_PAYLOAD_MIN - size));
        size = WPC_PAYLOAD_MIN;
    }
    *length = size;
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
    // The operation is set only once the body has been decoded, so a failed or body-less message
    // does not carry the operation it arrived with.
    packet.operation = WPC_OP_NONE;
    // The list lies outside the union and only the extended reply's decoder touches it, so it is
    // emptied here for the other messages.
    packet.extValues.clear();

    // The envelope's length bounds the message (the padding after it is not read), and
    // the application element's length bounds the body.
    BerReader in(payload, length);
    BerReader envelope;
    BerReader body;
    quint8 application = 0;
    if (!in.ReadElement(BER_OCTET_SEQUENCE, &envelope) || !envelope.BerDecodeInteger(&packet.kind)
        || !envelope.BerDecodeInteger(&packet.messageId)
        || !envelope.BerDecodeOctetString(packet.senderMac, WPC_MAC_LEN)
        || !envelope.BerDecodeOctetString(packet.targetMac, WPC_MAC_LEN)
        || !envelope.ReadAnyElement(&application, &body) || (application & 0xE0) != BerApplicationOctet(0))
        return -1;
    // The top three bits, class and constructed flag, were checked above; the low five are the
    // operation. An octet of 0x65 gives 0x65 & 0x1F = 5.
    const quint32 operation = application & 0x1Fu;
    const StWPCMessageRow *row = FindDecoder(packet.kind, operation);
    if (!row)
        return -1;
    // Only a WPC_OP_ANY row can arrive here without a decoder, since FindDecoder returns a pair's
    // own row only when it has one.
    if (!row->decode)
        return 0; // accepted without a body; the operation stays WPC_OP_NONE
    // The decoder sees only the content of the application element. When it fails, the header
    // fields and part of the body may already be filled, so the packet must not be used after -1.
    if (row->decode(body, packet) != 0)
        return -1;
    packet.operation = operation;
    return 0;
}
