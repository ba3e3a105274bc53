#pragma once
// The VRMP codec: the message envelope, every message body, and the one table that
// says, per message kind and operation, how a body is decoded and encoded and where a
// received message goes.
//
// Usage: CWinPcapBer holds nothing and keeps nothing between calls; call its
// functions directly. CWinPcapController encodes a filled StWPCSwitchPacket with
// BerEncode into a 1600-byte buffer; the receive thread decodes each payload with
// BerDecode into a fresh StWPCSwitchPacket and routes it by GetRoute. Adding a message
// is one row of the table (CWinPcapBer.cpp) and its body coder.
//
// Body coders work on the body's own bytes: a decoder gets a reader over the content
// of the message's application element (the envelope has read the identifier and the
// length), so it cannot read past it; an encoder writes its application element
// itself. Decoders return 0 or -1; encoders 0, -1 when the room runs out, or 2 for a
// value or index kind they do not know (checked before anything is written).

#include "BerReader.h"
#include "BerWriter.h"
#include "WinPcapMessage.h"
#include "WinPcapExtendedRecords.h"

// Where the receive thread hands a decoded message.
enum eWPCRoute : quint8 {
    WPC_ROUTE_IGNORE = 0,      // not for this system (also: messages it only sends)
    WPC_ROUTE_SEARCH_REQUEST,  // another manager's search request: the search-request queue
    WPC_ROUTE_SEARCH_REPLY,    // the search-reply queue
    WPC_ROUTE_WAITER,          // the request waiting for it in the wait table
    WPC_ROUTE_TRAP,            // the trap handler
};

// One row of the message table. decode is null for a message this system only sends
// (or, in a WPC_OP_ANY row, for operations that are accepted without reading their
// body); encode is null for a message it only receives.
struct StWPCMessageRow {
    using DecodeFn = int (*)(BerReader &body, StWPCSwitchPacket &packet);
    using EncodeFn = int (*)(BerWriter &out, const StWPCSwitchPacket &packet);

    quint32 kind;
    quint32 operation; // or WPC_OP_ANY
    DecodeFn decode;
    EncodeFn encode;
    eWPCRoute route;
    const char *name;
};

class CWinPcapBer
{
public:
    // Envelope. BerEncode: 0 and the encoded length (padding to 46 included); -1 when
    // the room runs out or the kind/operation has no encoder; 2 for a missing buffer or
    // length, a capacity below 46, or a body the encoder refuses. BerDecode: 0, or -1
    // for a malformed payload or a message this system does not receive.
    static int BerEncode(quint8 *buffer, int *length, const StWPCSwitchPacket &packet, int capacity);
    static int BerDecode(StWPCSwitchPacket &packet, const quint8 *payload, int length);

    // ---- The message table ----
    static const StWPCMessageRow *MessageTable(int *count);
    // The row that decodes a received (kind, operation): its own row when it has a
    // decoder, else its kind's WPC_OP_ANY row; null when such a message is refused.
    static const StWPCMessageRow *FindDecoder(quint32 kind, quint32 operation);
    // The row that encodes (kind, operation), or null.
    static const StWPCMessageRow *FindEncoder(quint32 kind, quint32 operation);
    // Where a decoded message goes; WPC_ROUTE_IGNORE for one whose operation is unset.
    static eWPCRoute GetRoute(quint32 kind, quint32 operation);

    // ---- Search ----
    static int BerEncodeSearchRequest(BerWriter &out, const StWPCSearchRequest &body);
    static int BerDecodeSearchRequest(BerReader &body, StWPCSearchRequest &out);
    static int BerDecodeSearchReply(BerReader &body, StWPCSearchReply &out);

    // ---- Requests with an empty body ----
    static int BerEncodeFwUpReadyRequest(BerWriter &out);
    static int BerEncodeAbortRequest(BerWriter &out);
    static int BerEncodeInitRequest(BerWriter &out);
    static int BerEncodeRelease(BerWriter &out);

    // ---- Replies that carry one status word ----
    static int BerDecodeStatusReply(BerReader &body, StWPCStatusReply &out);
    static int BerDecodeFwUpReadyReply(BerReader &body, StWPCFwUpReadyReply &out);
    static int BerDecodeFwUpDataReply(BerReader &body, StWPCFwUpDataReply &out);
    static int BerDecodeUpdateReadyReply(BerReader &body, StWPCUpdateReadyReply &out);
    static int BerDecodeUpdateDataReply(BerReader &body, StWPCUpdateDataReply &out);
    // The Init reply: its status word when the switch sends one, else 0.
    static int BerDecodeInitRequest(BerReader &body, StWPCInitReply &out);

    // ---- Function request and reply ----
    static int BerEncodeFunctionRequest(BerWriter &out, const StWPCFunctionRequest &body);
    static int BerDecodeFunctionReply(BerReader &body, StWPCFunctionReply &out);

    // ---- Firmware transfer ----
    static int BerEncodeFwUpDataRequest(BerWriter &out, const StWPCFwUpDataRequest &body);
    static int BerEncodeUpdateReadyRequest(BerWriter &out, const StWPCUpdateReadyRequest &body);
    static int BerEncodeUpdateDataRequest(BerWriter &out, const StWPCUpdateDataRequest &body);

    // ---- Access-point and bulk file transfer ----
    static int BerEncodeApFileInit(BerWriter &out, const StApFileInitRequest &body);
    static int BerEncodeApFileTransfer(BerWriter &out, const StApFileTransferRequest &body);
    static int BerDecodeApFileInit(BerReader &body, StApFileInitReply &out);
    static int BerDecodeApFileTransfer(BerReader &body, StApFileTransferReply &out);
    static int BerEncodeBulkFileInit(BerWriter &out, const StBulkFileInitRequest &body);
    static int BerEncodeBulkFileTransfer(BerWriter &out, const StBulkFileTransferRequest &body);
    static int BerDecodeBulkFileInit(BerReader &body, StBulkFileInitReply &out);
    static int BerDecodeBulkFileTransfer(BerReader &body, StBulkFileTransferReply &out);

    // ---- Traps ----
    static int BerDecodeLinkUpTrap(BerReader &body, StWPCLinkUpTrap &out);
    static int BerDecodeLinkDownTrap(BerReader &body, StWPCLinkDownTrap &out);
    static int BerDecodeFanTrap(BerReader &body, StWPCFanTrap &out);
    static int BerDecodeLoopTrap(BerReader &body, StWPCLoopTrap &out);
    static int BerDecodeBackupTrap(BerReader &body, StWPCBackupTrap &out);
    static int BerDecodePoeTrap(BerReader &body, StWPCPoeTrap &out);
    static int BerDecodePoeContTrap(BerReader &body, StWPCPoeContTrap &out);
    static int BerDecodeEventNotifyTrap(BerReader &body, StWPCEventNotifyTrap &out);

    // ---- Extended-function reply ----
    static int BerDecodeExtendedFunctionReply(BerReader &body, StWPCExtendedFunctionReply &out,
                                              QVector<ExtFuncStdValue> &values);

    // The function id as an OCTET STRING of 2, 3 or 4 big-endian octets.
    static void BerEncodeFunctionId(BerWriter &out, quint32 functionId);

    // ---- Extended-function request (CWinPcapBerExtended.cpp) ----
    // The body with the two sequences of its element, chosen by the function id: 0, -1
    // when the room runs out, 2 for a function, value kind or index kind the element's
    // encoder does not accept (nothing written then).
    static int BerEncodeExtendedFunctionRequest(BerWriter &out, const StWPCExtendedFunctionRequest &body);
    // The element encoders: each writes the standard-value and the index-value sequence
    // of count (0 or 1) elements; 0, -1 for a full buffer, 2 for a kind it refuses.
    static int BerEncodeVlanPortVlanAll(BerWriter &out, const stVlanPortVlanAllReq *elements, int count);
    static int BerEncodeSettingInfo(BerWriter &out, const stSettingInfoReq *elements, int count);
    static int BerEncodeStackInfo(BerWriter &out, const stStackInfoReq *elements, int count);
    static int BerEncodeStatusPortAll(BerWriter &out, const stStatusPortAllReq *elements, int count);
    static int BerEncodeStatusPeripheralAll(BerWriter &out, const stStatusPeripheralAllReq *elements, int count);
    static int BerEncodeStatusVrmpInfoReq(BerWriter &out, const stStatusVrmpInfoReq *elements, int count);
    static int BarEncodeSingleElementExtendedFunction(BerWriter &out, const stSingleElementExtendedFunctionReq *elements,
                                                      int count);
    static int BarEncodeMirroringAll(BerWriter &out, int access, const stMirroringAllReq *elements, int count);
    static int BarEncodeVlanPortModeAll(BerWriter &out, int access, const stVlanPortModeAllReq *elements, int count);
};
