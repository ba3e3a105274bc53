#pragma once
// The VRMP codec: the BER subset the switches speak, the message envelope and
// every message body.
//
// Usage: CWinPcapBer holds nothing; call its functions directly (or through a
// throw-away instance). CWinPcapController encodes a filled StWPCSwitchPacket with
// BerEncode into a 1600-byte buffer; the receive thread decodes each payload with
// BerDecode into a fresh StWPCSwitchPacket. The primitives are public so that a
// test peer can build replies with the same rules.
//
// Cursor convention: every primitive and body coder takes the buffer, the byte
// position and the count of bytes left, the last two by reference; it checks the
// room before touching a byte, advances both on success, and returns -1 when the
// bytes run out or an element is malformed (body encoders: 2 for a value or index
// kind they do not know). Body decoders start at the body's length octets (the
// envelope has read the application identifier). Received bytes are never read
// any other way.

#include "WinPcapTypes.h"

enum eIdentifierClass : quint8 {
    BER_CLASS_UNIVERSAL = 0,
    BER_CLASS_APPLICATION = 1,
    BER_CLASS_CONTEXT = 2,
    BER_CLASS_PRIVATE = 3,
};

enum eIdentifierPC : quint8 {
    BER_PRIMITIVE = 0,
    BER_CONSTRUCTED = 1,
};

enum eIndentifirTag : quint8 {
    BER_TAG_INTEGER = 2,
    BER_TAG_OCTET_STRING = 4,
    BER_TAG_NULL = 5,
    BER_TAG_SEQUENCE = 16,
};

class CWinPcapBer
{
public:
    CWinPcapBer() = default;
    ~CWinPcapBer() = default;

    // Envelope. BerEncode: 0 and the encoded length (padding to 46 included); -1 when
    // the room runs out or the kind/operation has no encoder; 2 for a missing buffer
    // or length, or a capacity below 46. BerDecode: 0, or -1 for a malformed payload.
    static int BerEncode(quint8 *buffer, int *length, const StWPCSwitchPacket &packet, int capacity);
    static int BerDecode(StWPCSwitchPacket &packet, const quint8 *payload, int length);

    // ---- Primitives (write) ----
    static int BerEncodeIdentifierOctet(quint8 *buf, int &pos, int &left, eIdentifierClass cls,
                                        eIdentifierPC pc, quint32 tagNumber);
    static int BerEncodeRawOctet(quint8 *buf, int &pos, int &left, quint8 octet);
    // Short form below 128, 0x81 nn below 256, else 0x82 hh ll (up to 65535).
    static int BerEncodeLengthOctet(quint8 *buf, int &pos, int &left, int length);
    // Always 0x82 hh ll: constructed elements, whose length is filled in afterwards.
    static int BerEncodeLengthOctet2(quint8 *buf, int &pos, int &left, int length);
    // Writes 0x82 hh ll over a reserved place; lengthPos is where the 0x82 stands.
    static int BerFillLengthOctet2(quint8 *buf, int lengthPos, int endPos);
    static int BerEncodeInteger(quint8 *buf, int &pos, int &left, qint64 value);
    static int BerEncodeInteger(quint8 *buf, int &pos, int &left, qint32 value);
    static int BerEncodeOctetString(quint8 *buf, int &pos, int &left, const quint8 *data, int length);
    static int BerEncodeNull(quint8 *buf, int &pos, int &left);
    // The function id as an OCTET STRING of 2, 3 or 4 big-endian octets.
    static int BerEncodeFunctionId(quint8 *buf, int &pos, int &left, quint32 functionId);

    // ---- Primitives (read) ----
    static int BerDecodeIdentifierOctet(const quint8 *buf, int &pos, int &left, quint8 &octet);
    static int BerCheckIdentifierOctet(const quint8 *buf, int &pos, int &left, eIdentifierClass cls,
                                       eIdentifierPC pc, quint32 tagNumber);
    // Short form or 0x80+n and n big-endian octets; not compared with what is left.
    static int BerDecodeLengthOctet(const quint8 *buf, int &pos, int &left, int &length);
    static int BerDecodeInteger(const quint8 *buf, int &pos, int &left, qint64 &value);
    static int BerDecodeInteger(const quint8 *buf, int &pos, int &left, qint32 &value);
    static int BerDecodeInteger(const quint8 *buf, int &pos, int &left, quint32 &value);
    // Copies at most dstSize octets, zero-pads the rest of dst, moves past the whole string.
    static int BerDecodeOctetString(const quint8 *buf, int &pos, int &left, quint8 *dst, int dstSize,
                                    int &copied, int &full);
    static int BerDecodeNull(const quint8 *buf, int &pos, int &left);
    // A SEQUENCE header whose length must fit in what is left; gives that length.
    static int BerDecodeSequenceHeader(const quint8 *buf, int &pos, int &left, int &length);

    // ---- Body encoders (each writes its own application element) ----
    static int BerEncodeSearchRequest(quint8 *buf, int &pos, int &left, const StWPCSearchRequest &body);
    static int BerEncodeEmptyBody(quint8 *buf, int &pos, int &left, quint32 operation);
    static int BerEncodeFwUpReadyRequest(quint8 *buf, int &pos, int &left);
    static int BerEncodeFwUpDataRequest(quint8 *buf, int &pos, int &left, const StWPCFwUpDataRequest &body);
    static int BerEncodeAbortRequest(quint8 *buf, int &pos, int &left);
    static int BerEncodeFunctionRequest(quint8 *buf, int &pos, int &left, const StWPCFunctionRequest &body);
    static int BerEncodeInitRequest(quint8 *buf, int &pos, int &left);
    static int BerEncodeRelease(quint8 *buf, int &pos, int &left);
    static int BerEncodeUpdateReadyRequest(quint8 *buf, int &pos, int &left, const StWPCUpdateReadyRequest &body);
    static int BerEncodeUpdateDataRequest(quint8 *buf, int &pos, int &left, const StWPCUpdateDataRequest &body);
    static int BerEncodeApFileInit(quint8 *buf, int &pos, int &left, const StApFileInitRequest &body);
    static int BerEncodeApFileTransfer(quint8 *buf, int &pos, int &left, const StApFileTransferRequest &body);
    static int BerEncodeBulkFileInit(quint8 *buf, int &pos, int &left, const StBulkFileInitRequest &body);
    static int BerEncodeBulkFileTransfer(quint8 *buf, int &pos, int &left, const StBulkFileTransferRequest &body);
    // The value element of the init messages: INTEGER, OCTET STRING (at most 8) or NULL; 2 for another type.
    static int BerEncodeInitValue(quint8 *buf, int &pos, int &left, const quint8 (&value)[8], quint32 valueType,
                                  quint32 octetLength);

    // ---- Body decoders ----
    static int BerDecodeSearchRequest(const quint8 *buf, int &pos, int &left, StWPCSearchRequest &body);
    static int BerDecodeSearchReply(const quint8 *buf, int &pos, int &left, StWPCSearchReply &body);
    static int BerDecodeFunctionReply(const quint8 *buf, int &pos, int &left, StWPCFunctionReply &body);
    static int BerDecodeStatusReply(const quint8 *buf, int &pos, int &left, StWPCStatusReply &body);
    static int BerDecodeFwUpReadyReply(const quint8 *buf, int &pos, int &left, StWPCFwUpReadyReply &body);
    static int BerDecodeFwUpDataReply(const quint8 *buf, int &pos, int &left, StWPCFwUpDataReply &body);
    static int BerDecodeUpdateReadyReply(const quint8 *buf, int &pos, int &left, StWPCUpdateReadyReply &body);
    static int BerDecodeUpdateDataReply(const quint8 *buf, int &pos, int &left, StWPCUpdateDataReply &body);
    // The Init reply: its status word when the switch sends one, else 0.
    static int BerDecodeInitRequest(const quint8 *buf, int &pos, int &left, StWPCInitReply &body);
    static int BerDecodeLinkUpTrap(const quint8 *buf, int &pos, int &left, StWPCLinkUpTrap &body);
    static int BerDecodeLinkDownTrap(const quint8 *buf, int &pos, int &left, StWPCLinkDownTrap &body);
    static int BerDecodeFanTrap(const quint8 *buf, int &pos, int &left, StWPCFanTrap &body);
    static int BerDecodeLoopTrap(const quint8 *buf, int &pos, int &left, StWPCLoopTrap &body);
    static int BerDecodeBackupTrap(const quint8 *buf, int &pos, int &left, StWPCBackupTrap &body);
    static int BerDecodePoeTrap(const quint8 *buf, int &pos, int &left, StWPCPoeTrap &body);
    static int BerDecodePoeContTrap(const quint8 *buf, int &pos, int &left, StWPCPoeContTrap &body);
    static int BerDecodeEventNotifyTrap(const quint8 *buf, int &pos, int &left, StWPCEventNotifyTrap &body);
    static int BerDecodeApFileInit(const quint8 *buf, int &pos, int &left, StApFileInitReply &body);
    static int BerDecodeApFileTransfer(const quint8 *buf, int &pos, int &left, StApFileTransferReply &body);
    static int BerDecodeBulkFileInit(const quint8 *buf, int &pos, int &left, StBulkFileInitReply &body);
    static int BerDecodeBulkFileTransfer(const quint8 *buf, int &pos, int &left, StBulkFileTransferReply &body);
    static int BerDecodeExtendedFunctionReply(const quint8 *buf, int &pos, int &left,
                                              StWPCExtendedFunctionReply &body, QVector<ExtFuncStdValue> &values);

    // ---- Process-wide bulk transfer state ----
    // The init encoder records the direction as read mode; the transfer encoder empties
    // the collected slots; while the read mode is 2 the reply decoder collects blocks.
    static quint32 GetBulkReadMode();
    static void ResetBulkState();
};
