#pragma once
// The in-memory forms of VRMP messages: frame constants, message kinds and
// operation numbers, every message body, and StWPCSwitchPacket, one whole message.
//
// Usage: a sender fills a StWPCSwitchPacket field by field (kind, operation and the
// body member of that operation) and gives it to CWinPcapController, which sets the
// id and MACs and encodes it with CWinPcapBer. A received payload is decoded into a
// fresh StWPCSwitchPacket; read only the body member that its kind and operation
// name (see the table beside UWPCBody). A record holds what its own message carries
// and nothing of any other message. Records are plain values; only an
// extended-function reply carries its values outside the union, in the implicitly
// shared extValues.

#include <QVector>
#include <QtGlobal>

// ---- Frame constants ------------------------------------------------------

constexpr quint16 WPC_ETHERTYPE_VRMP = 0xE812; // every kind but the bulk transfer
constexpr quint16 WPC_ETHERTYPE_BULK = 0xE813; // kind 8, addressed to the switch itself
constexpr int WPC_MAC_LEN = 6;
constexpr int WPC_HEADER_LEN = 14;
constexpr int WPC_PAYLOAD_MAX = 1600; // the encoder's buffer; received payloads are cut to it
constexpr int WPC_PAYLOAD_MIN = 46;   // shorter payloads are zero-padded (a 60-byte frame)
constexpr int WPC_FRAME_MAX = WPC_HEADER_LEN + WPC_PAYLOAD_MAX;

// Group addresses. :12 is the search/release target and the link's "broadcast";
// requests go to :14, which is therefore never accepted on receipt.
constexpr quint8 WPC_GROUP_MAC_12[WPC_MAC_LEN] = {0x03, 0x4B, 0x7C, 0x00, 0xE8, 0x12};
constexpr quint8 WPC_GROUP_MAC_13[WPC_MAC_LEN] = {0x03, 0x4B, 0x7C, 0x00, 0xE8, 0x13};
constexpr quint8 WPC_GROUP_MAC_14[WPC_MAC_LEN] = {0x03, 0x4B, 0x7C, 0x00, 0xE8, 0x14};
constexpr quint8 WPC_GROUP_MAC_15[WPC_MAC_LEN] = {0x03, 0x4B, 0x7C, 0x00, 0xE8, 0x15};

// Message kinds as they travel in the envelope.
enum eWPCMessageKind : quint32 {
    WPC_KIND_BASIC = 0,    // search, firmware (FwUp), function, init, release, port traps
    WPC_KIND_TRAP = 1,     // backup and PoE traps
    WPC_KIND_APFILE = 2,   // access-point (CONFIG) file transfer
    WPC_KIND_EXTENDED = 3, // extended functions
    WPC_KIND_EVENT = 4,    // event notification trap
    WPC_KIND_UPDATE = 5,   // firmware (Update family)
    WPC_KIND_BULK = 8,     // windowed bulk file transfer
};

// Operation numbers of kind 0.
enum eWPCBasicOperation : quint32 {
    WPC_OP_SEARCH_REQUEST = 0,
    WPC_OP_SEARCH_REPLY = 1,
    WPC_OP_FWUP_READY_REQUEST = 2,
    WPC_OP_FWUP_READY_REPLY = 3,
    WPC_OP_FWUP_DATA_REQUEST = 4,
    WPC_OP_FWUP_DATA_REPLY = 5,
    WPC_OP_ABORT_REQUEST = 6,
    WPC_OP_FUNCTION_REQUEST = 8,
    WPC_OP_FUNCTION_REPLY = 9,
    WPC_OP_INIT_REQUEST = 12,
    WPC_OP_INIT_REPLY = 13,
    WPC_OP_RELEASE = 14,
    WPC_OP_LINKUP_TRAP = 20,
    WPC_OP_LINKDOWN_TRAP = 21,
    WPC_OP_FAN_TRAP = 22,
    WPC_OP_LOOP_TRAP = 23,
    WPC_OP_BACKUP_TRAP = 24,  // kind 1
    WPC_OP_POE_TRAP = 25,     // kind 1
    WPC_OP_POECONT_TRAP = 26, // kind 1
};

// Operation numbers of kinds 2, 3, 4, 5 and 8.
enum eWPCOtherOperation : quint32 {
    WPC_OP_APFILE_INIT_REQUEST = 2,
    WPC_OP_APFILE_INIT_REPLY = 3,
    WPC_OP_APFILE_TRANSFER_REQUEST = 4,
    WPC_OP_APFILE_TRANSFER_REPLY = 5,
    WPC_OP_EXTENDED_REQUEST = 0,
    WPC_OP_EXTENDED_REPLY = 1,
    WPC_OP_EVENT_NOTIFY_TRAP = 0,
    WPC_OP_UPDATE_READY_REQUEST = 0,
    WPC_OP_UPDATE_READY_REPLY = 1,
    WPC_OP_UPDATE_DATA_REQUEST = 2,
    WPC_OP_UPDATE_DATA_REPLY = 3,
    WPC_OP_BULK_INIT_REQUEST = 0,
    WPC_OP_BULK_INIT_REPLY = 1,
    WPC_OP_BULK_TRANSFER_REQUEST = 2,
    WPC_OP_BULK_TRANSFER_REPLY = 3,
};

// A decoded message of kind 3 or 5 whose operation has no decoder keeps this
// operation number, so the receive path recognises and ignores it.
constexpr quint32 WPC_OP_NONE = 0xFFFFFFFFu;
// In the message table: every operation of a kind that has no row of its own.
constexpr quint32 WPC_OP_ANY = 0xFFFFFFFEu;

// ---- Bodies ---------------------------------------------------------------

constexpr int WPC_SEARCH_AGENT_MAX = 32;
constexpr int WPC_SEARCH_PORT_MAX = 800;
constexpr int WPC_NAME_TEXT_MAX = 64; // model and system names, without the terminator

struct StWPCSearchRequest {
    qint32 value;         // 30 in every request this system sends
    quint8 managerMac[WPC_MAC_LEN];
    quint8 agentMacs[WPC_SEARCH_AGENT_MAX][WPC_MAC_LEN];
    qint32 agentCount;
};

struct StWPCSearchReply {
    quint32 firstNumber;  // decoded, not used
    quint8 deviceMac[WPC_MAC_LEN]; // decoded, not used: the envelope's sender names the device
    quint32 secondNumber; // decoded, not used
    char modelName[WPC_NAME_TEXT_MAX + 1];
    char systemName[WPC_NAME_TEXT_MAX + 1];
    quint8 portMacs[WPC_SEARCH_PORT_MAX][WPC_MAC_LEN];
    quint32 portCount;
};

// A 72-octet value area: a 64-bit INTEGER at its start or up to 72 octets of text.
union UWPCFunctionValue {
    qint64 integer;
    quint8 octets[72];
};

constexpr quint32 WPC_VALUE_INTEGER = 0;
constexpr quint32 WPC_VALUE_OCTETS = 1;
constexpr quint32 WPC_VALUE_NULL = 2;

struct StWPCFunctionRequest {
    int sequenceIndex;
    int access; // eSwitchAccess
    quint32 functionId;
    UWPCFunctionValue value;
    int index1; // a MAC index spans index1 (4 octets) and the first 2 octets of index2
    int index2;
    quint32 valueKind;
    quint32 valueLength;
    quint32 indexKind;
};

struct StWPCFunctionReply {
    quint32 replyType;
    quint32 moreFlag;
    UWPCFunctionValue value;
    int valueKind;
    quint32 valueLength;
};

// Replies that carry one status word (FwUpReady, FwUpData, UpdateReady, UpdateData, Init).
struct StWPCStatusReply {
    qint32 status;
};
using StWPCFwUpReadyReply = StWPCStatusReply;
using StWPCFwUpDataReply = StWPCStatusReply;
using StWPCUpdateReadyReply = StWPCStatusReply;
using StWPCUpdateDataReply = StWPCStatusReply;
using StWPCInitReply = StWPCStatusReply;

constexpr int WPC_FW_BLOCK_MAX = 512;

struct StWPCFwUpDataRequest {
    qint32 blockNumber;
    quint8 data[WPC_FW_BLOCK_MAX];
    quint32 dataLength;
};
using StWPCUpdateDataRequest = StWPCFwUpDataRequest;

struct StWPCUpdateReadyRequest {
    quint8 header[WPC_FW_BLOCK_MAX];
    quint32 length; // always 512
};

struct StWPCLinkUpTrap {
    qint32 port;
    qint32 speed;
};
struct StWPCLinkDownTrap {
    qint32 port;
};
struct StWPCFanTrap {
    qint32 unused;
};
struct StWPCLoopTrap {
    qint32 port;
};
struct StWPCBackupTrap {
    qint32 port;
    qint32 state;
};
struct StWPCPoeTrap {
    qint32 port;
    qint32 state;
};
struct StWPCPoeContTrap {
    qint32 state;
};

// Notify types of the event notification trap.
constexpr quint16 WPC_NOTIFY_SYSTEM_MONITORING = 0x0101;
constexpr quint16 WPC_NOTIFY_STACK_INFO = 0x0102;
constexpr quint16 WPC_NOTIFY_SFP_RECV_LEVEL = 0x0201;
constexpr quint16 WPC_NOTIFY_TX_LOAD = 0x0501;
constexpr quint16 WPC_NOTIFY_OTHER_MANAGER = 0x0C01;

struct StWPCEventNotifyTrap {
    quint16 notifyType;
    quint32 word1;
    quint32 word2;
    quint32 word3;
    quint32 word4;
    quint8 mac[WPC_MAC_LEN];
};

struct StApFileInitRequest {
    qint32 direction; // 0 write to the switch, 2 read from it
    qint32 fileKind;
    quint8 value[8];
    quint32 valueType;
    quint32 octetLength; // at most 8
};

struct StApFileInitReply {
    qint32 status;
    quint8 value[8];
    qint32 valueType;
    qint32 octetLength;
};

struct StApFileTransferRequest {
    qint32 statusEcho;
    qint32 blockNumber;
    quint8 data[WPC_FW_BLOCK_MAX];
    quint32 dataLength;
};

struct StApFileTransferReply {
    quint32 status;
    quint32 second;
    quint8 data[WPC_FW_BLOCK_MAX];
    quint32 dataLength; // octets kept in data (at most 512)
};

constexpr int WPC_BULK_BLOCK_MAX = 1452;

struct StBulkFileInitRequest {
    qint32 direction; // 0 write to the switch, 2 read from it
    qint32 fileType;
    qint32 totalLength;
    quint8 value[8];
    qint32 window;
    qint32 blockSize;
    quint32 valueType;
    quint32 octetLength;
};

struct StBulkFileInitReply {
    qint32 status;
    qint32 second;
    quint8 value[8];
    qint32 window;
    qint32 blockSize;
    qint32 valueType;
    qint32 octetLength;
};

struct StBulkFileTransferRequest {
    qint32 firstField;
    qint32 blockNumber;
    quint8 data[WPC_BULK_BLOCK_MAX];
    quint32 dataLength;
    bool ackWanted; // not sent: whether the sender waits for a reply
};

struct StBulkFileTransferReply {
    quint32 status;
    quint32 blockNumber;
    quint8 data[WPC_BULK_BLOCK_MAX];
    quint32 dataLength; // octets kept in data (at most 1452)
};

// The extended-function reply's head; its values travel in StWPCSwitchPacket::extValues.
struct StWPCExtendedFunctionReply {
    int replyType;
    quint32 moreFlag;
    quint32 valueCount;
};

// The extended-function request's body. The codec writes the element by the function
// id: elements points at elementCount (0 or 1) elements of that function's type
// (WinPcapExtendedRecords.h), owned by the exchange for as long as it sends.
struct StWPCExtendedFunctionRequest {
    int leadValue;     // always 0
    int sequenceIndex; // the page asked for, from 0
    int access;        // eSwitchAccess: 2 read, 0 write
    quint32 functionId;
    const void *elements;
    int elementCount;
};

// One value of an extended-function reply.
struct ExtFuncStdValue {
    quint8 value[264]; // INTEGER: a signed 64-bit number at the start; OCTET STRING: its octets
    quint32 valueKind;
    quint32 valueLength;
};

// Body of one message; the member in use is named by kind and operation:
//   kind 0: 0 searchRequest, 1 searchReply, 3/5/13 statusReply, 4 fwUpDataRequest,
//           8 functionRequest, 9 functionReply, 20 linkUpTrap, 21 linkDownTrap,
//           22 fanTrap, 23 loopTrap (2, 6, 12, 14 have empty bodies)
//   kind 1: 24 backupTrap, 25 poeTrap, 26 poeContTrap
//   kind 2: 2 apFileInitRequest, 3 apFileInitReply, 4 apFileTransferRequest, 5 apFileTransferReply
//   kind 3: 0 extendedRequest, 1 extendedReply
//   kind 4: 0 eventNotifyTrap
//   kind 5: 0 updateReadyRequest, 1/3 statusReply, 2 updateDataRequest
//   kind 8: 0 bulkInitRequest, 1 bulkInitReply, 2 bulkTransferRequest, 3 bulkTransferReply
union UWPCBody {
    StWPCSearchRequest searchRequest;
    StWPCSearchReply searchReply;
    StWPCFunctionRequest functionRequest;
    StWPCFunctionReply functionReply;
    StWPCStatusReply statusReply;
    StWPCFwUpDataRequest fwUpDataRequest;
    StWPCUpdateReadyRequest updateReadyRequest;
    StWPCUpdateDataRequest updateDataRequest;
    StWPCLinkUpTrap linkUpTrap;
    StWPCLinkDownTrap linkDownTrap;
    StWPCFanTrap fanTrap;
    StWPCLoopTrap loopTrap;
    StWPCBackupTrap backupTrap;
    StWPCPoeTrap poeTrap;
    StWPCPoeContTrap poeContTrap;
    StWPCEventNotifyTrap eventNotifyTrap;
    StApFileInitRequest apFileInitRequest;
    StApFileInitReply apFileInitReply;
    StApFileTransferRequest apFileTransferRequest;
    StApFileTransferReply apFileTransferReply;
    StBulkFileInitRequest bulkInitRequest;
    StBulkFileInitReply bulkInitReply;
    StBulkFileTransferRequest bulkTransferRequest;
    StBulkFileTransferReply bulkTransferReply;
    StWPCExtendedFunctionReply extendedReply;
    StWPCExtendedFunctionRequest extendedRequest;
};

// One VRMP message. Value-initialise it (StWPCSwitchPacket p{}) before filling.
struct StWPCSwitchPacket {
    quint32 kind;
    qint32 messageId;
    quint8 senderMac[WPC_MAC_LEN];
    quint8 targetMac[WPC_MAC_LEN];
    UWPCBody body;
    quint32 operation;
    QVector<ExtFuncStdValue> extValues; // extended-function reply values, empty otherwise
};
