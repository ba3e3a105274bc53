#pragma once
// Frames as a switch reads and writes them. The BER work is done by the
// system's own codec: its BerReader and BerWriter, and CWinPcapBer where the
// system itself has a coder for the message (a search request). This layer only
// arranges the writer's elements into the messages a switch sends, which the
// system itself never encodes.

#include "SimSwitchConfig.h"

#include "protocol/codec/BerReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace SimWire {

constexpr quint16 kEtherType = 0xE812;
constexpr int kMaxPayload = 1600;
constexpr int kMinPayload = 46;

QByteArray Group(quint8 last); // 03:4B:7C:00:E8:<last>

// One request a switch received.
struct Request
{
    QByteArray destination; // frame destination
    quint32 kind = 0;
    qint32 id = 0;
    QByteArray sender;      // envelope sender MAC (the manager)
    QByteArray target;      // envelope target MAC
    quint32 operation = 0;
    // Function request (kind 0, operation 8).
    qint32 sequenceIndex = 0;
    qint32 access = 0;
    quint32 functionId = 0;
    SimValue value;
    QList<qint64> indexes;
    QByteArray indexMac;
    // Search request (kind 0, operation 0).
    qint64 searchValue = 0;
    // Extended-function request (kind 3, operation 0): its two sequences.
    QList<SimValue> extValues;
    QList<qint64> extIndexes;
    // Any other body: its INTEGERs, OCTET STRINGs and NULLs in order.
    QList<SimValue> bodyValues;
    quint16 etherType = 0;
};

// Parses a frame a switch would look at: EtherType 0xE812 to the search group
// (:12) or the request group (:14). Returns false with an empty reason for
// frames that are not meant for switches, with a reason for malformed ones.
bool ParseFrame(const QByteArray &frame, Request *request, QString *why);

// Adds the Ethernet header and pads the payload to the 46-byte minimum.
QByteArray Frame(const QByteArray &destination, const QByteArray &source, quint16 etherType, const QByteArray &payload);

// Message payloads; each is empty when the message does not fit in 1600 bytes.
QByteArray SearchReply(qint32 id, const SimSwitch &sw, const QByteArray &target, const QList<QByteArray> &portMacs);
QByteArray FunctionReply(qint32 id, const QByteArray &source, const QByteArray &target, int operation,
                         quint32 replyType, quint32 moreFlag, const SimValue &value);
QByteArray InitReply(qint32 id, const QByteArray &source, const QByteArray &target, bool withStatus, qint64 status);
// Another manager's search request (what a second copy of the program would send).
QByteArray SearchRequest(qint32 id, const QByteArray &source);

// A trap as the switches send it.
struct Trap
{
    quint32 kind = 0;
    quint32 operation = 0;
    QList<qint64> integers;        // plain traps: the body's INTEGERs
    bool notify = false;           // kind 4, operation 0
    quint16 notifyType = 0;
    QList<qint64> notifyIntegers;  // the SEQUENCE's INTEGERs
    bool managerBlock = false;     // type 0x0C01: an inner SEQUENCE follows
    QList<qint64> managerIntegers; // flag, state, port
    QByteArray peerMac;
};
QByteArray TrapPayload(qint32 id, const QByteArray &source, const QByteArray &target, const Trap &trap);

// ---- Extended functions and file transfers (SimSwitchWireExtended.cpp) ----
constexpr quint16 kBulkEtherType = 0xE813;
// The bodies the base parser does not read: kind 3 into extValues and extIndexes,
// every other one into bodyValues. False with a reason for a malformed body.
bool ParseTransferBody(BerReader &body, Request *request, QString *why);
// An extended-function reply; nested sequences as the values say.
QByteArray ExtendedReply(qint32 id, const QByteArray &source, const QByteArray &target, qint64 replyType,
                         qint64 moreFlag, const QList<SimExtValue> &values);
// Any reply whose body is a row of INTEGERs, OCTET STRINGs and NULLs.
QByteArray BodyReply(quint32 kind, qint32 id, const QByteArray &source, const QByteArray &target, quint32 operation,
                     const QList<SimValue> &values);
SimValue IntValue(qint64 number);
SimValue TextValue(const QByteArray &text);

} // namespace SimWire
