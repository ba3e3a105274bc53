#pragma once
// A switch on the fake capture library for the file transfers: it answers the
// firmware messages (FwUp and Update families), the access-point (CONFIG) file
// messages and the bulk transfer, keeps what it received, and can be scripted to be
// busy, refuse, propose other sizes or stay silent.

#include "support/FakeModelRegistry.h"
#include "support/FakeWinPcap.h"
#include "support/VrmpTestFrames.h"
#include "common/QvzSeams.h"
#include "catalog/CModelDetailInfo.h"
#include "protocol/engine/WinPcapRequestPolicy.h"
#include "protocol/engine/WinPcapSwitchCapability.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

// One request the switch received: kind, operation, id and the INTEGERs and octets of its body.
struct FakeTransferRequest {
    quint32 kind = 0;
    quint32 operation = 0;
    qint32 id = 0;
    QList<qint64> integers;
    QByteArray octets; // the first OCTET STRING
};

class FakeTransferSwitch
{
public:
    FakeTransferSwitch(FakeWinPcapBackend &backend, const QByteArray &ownMac, const QByteArray &mac)
        : m_backend(backend), m_own(ownMac), m_mac(mac)
    {
        m_backend.onSend = [this](const QByteArray &frame) { OnFrame(frame); };
    }

    // ---- Script (set before the transfer starts, or under Lock()) ----
    std::deque<int> readyStatus;  // statuses of the ready replies in turn; 0 after them
    std::deque<int> blockStatus;  // statuses of the data-block replies in turn; 0 after them
    int endMarkerStatus = 0;
    bool silentAfterBlocks = false; // answers no data block at all once set
    std::function<void(int block)> onBlock; // called as each data block arrives (bulk too), on the sender's thread
    QByteArray config;              // what a CONFIG read returns
    int configBlockSize = 512;      // octets of it per read block (a switch could send more, or fewer)
    int apInitStatus = 0;
    std::deque<QList<qint64>> bulkInitReplies; // (status, window, block size) in turn; then accept
    int bulkAckDrops = 0;           // acknowledgements not sent, in turn
    int bulkAckStatus = 0;

    // ---- What arrived ----
    QByteArray image;              // data blocks in order (FwUp, Update, bulk)
    QList<qint64> blockNumbers;    // data-block numbers as they arrived (the end marker too)
    QByteArray readyHeader;        // the Update family's 512 header bytes
    QByteArray configWritten;
    QByteArray configCheck;        // the check value of the CONFIG write's init
    QList<QList<qint64>> bulkInits; // each init's (direction, type, length, window, block size)
    QByteArray bulkCheck;
    int bulkFrames = 0;
    int aborts = 0;

    std::mutex &Lock() { return m_lock; }

private:
    static bool ParseBody(BerReader &body, FakeTransferRequest *r)
    {
        while (!body.AtEnd()) {
            quint8 tag = 0;
            body.PeekOctet(&tag);
            if (tag == BER_OCTET_INTEGER) {
                qint64 v = 0;
                if (!body.BerDecodeInteger(&v))
                    return false;
                r->integers.append(v);
            } else if (tag == BER_OCTET_OCTET_STRING) {
                quint8 buffer[2048];
                int copied = 0;
                if (!body.BerDecodeOctetString(buffer, sizeof buffer, &copied))
                    return false;
                if (r->octets.isEmpty())
                    r->octets = QByteArray(reinterpret_cast<const char *>(buffer), copied);
            } else if (tag == BER_OCTET_NULL) {
                if (!body.BerDecodeNull())
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }

    void Reply(quint32 kind, qint32 id, int operation, const QByteArray &content)
    {
        using namespace VrmpTest;
        const bool bulk = kind == WPC_KIND_BULK;
        const QByteArray dst = bulk ? m_own : QByteArray::fromHex("034b7c00e813");
        m_backend.Receive(Frame(dst, m_mac, bulk ? WPC_ETHERTYPE_BULK : WPC_ETHERTYPE_VRMP,
                                Payload(int(kind), id, m_mac, m_own, App(operation, content))));
    }

    static int Next(std::deque<int> &queue)
    {
        if (queue.empty())
            return 0;
        const int v = queue.front();
        queue.pop_front();
        return v;
    }

    void OnFrame(const QByteArray &frame)
    {
        using namespace VrmpTest;
        const QByteArray payload = frame.mid(14);
        BerReader in(reinterpret_cast<const quint8 *>(payload.constData()), payload.size());
        BerReader envelope, body;
        FakeTransferRequest r;
        quint8 macs[6];
        quint8 app = 0;
        if (!in.ReadElement(BER_OCTET_SEQUENCE, &envelope) || !envelope.BerDecodeInteger(&r.kind)
            || !envelope.BerDecodeInteger(&r.id) || !envelope.BerDecodeOctetString(macs, 6)
            || !envelope.BerDecodeOctetString(macs, 6) || !envelope.ReadAnyElement(&app, &body))
            return;
        if (QByteArray(reinterpret_cast<const char *>(macs), 6) != m_mac)
            return;
        r.operation = app & 0x1F;
        if (!ParseBody(body, &r))
            return;
        int op = -1;
        QByteArray content;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // An attempt sent again with the same id (the first reply was late on a
            // loaded machine) changes nothing: the first reply still completes it.
            if (m_seenIds.contains(r.id))
                return;
            m_seenIds.insert(r.id);
            if (r.kind == WPC_KIND_BASIC && r.operation == WPC_OP_ABORT_REQUEST) {
                ++aborts;
                return;
            }
            const bool fwUp = r.kind == WPC_KIND_BASIC;
            const bool update = r.kind == WPC_KIND_UPDATE;
            if ((fwUp && r.operation == WPC_OP_FWUP_READY_REQUEST) || (update && r.operation == 0)) {
                if (update)
                    readyHeader = r.octets;
                op = fwUp ? int(WPC_OP_FWUP_READY_REPLY) : int(WPC_OP_UPDATE_READY_REPLY);
                content = Int(Next(readyStatus));
            } else if ((fwUp && r.operation == WPC_OP_FWUP_DATA_REQUEST) || (update && r.operation == 2)) {
                if (silentAfterBlocks)
                    return;
                const qint64 number = r.integers.value(0);
                blockNumbers.append(number);
                int status = 0;
                if (r.octets.isEmpty()) {
                    status = endMarkerStatus;
                } else {
                    status = Next(blockStatus);
                    if (status == 0)
                        image.append(r.octets);
                }
                if (onBlock)
                    onBlock(int(number));
                op = fwUp ? int(WPC_OP_FWUP_DATA_REPLY) : int(WPC_OP_UPDATE_DATA_REPLY);
                content = Int(status);
            } else if (r.kind == WPC_KIND_APFILE && r.operation == WPC_OP_APFILE_INIT_REQUEST) {
                if (r.integers.value(0) == 0) {
                    configWritten.clear();
                    configCheck = r.octets;
                }
                op = WPC_OP_APFILE_INIT_REPLY;
                content = Int(apInitStatus) + QByteArray::fromHex("0500");
            } else if (r.kind == WPC_KIND_APFILE && r.operation == WPC_OP_APFILE_TRANSFER_REQUEST) {
                const qint64 block = r.integers.value(1);
                op = WPC_OP_APFILE_TRANSFER_REPLY;
                configWritten.append(r.octets); // empty for a read
                // A read: the block's part of the stored file (empty past its end).
                const QByteArray part = config.mid(int((block - 1) * configBlockSize), configBlockSize);
                content = Int(0) + Int(0) + Oct(part);
            } else if (r.kind == WPC_KIND_BULK && r.operation == WPC_OP_BULK_INIT_REQUEST) {
                bulkInits.append({r.integers.value(0), r.integers.value(1), r.integers.value(2),
                                  r.integers.value(3), r.integers.value(4)});
                bulkCheck = r.octets;
                image.clear();
                blockNumbers.clear();
                QList<qint64> answer{0, r.integers.value(3), r.integers.value(4)};
                if (!bulkInitReplies.empty()) {
                    answer = bulkInitReplies.front();
                    bulkInitReplies.pop_front();
                }
                op = WPC_OP_BULK_INIT_REPLY;
                content = Int(answer.value(0)) + Int(0) + QByteArray::fromHex("0500") + Int(answer.value(1))
                          + Int(answer.value(2));
            } else if (r.kind == WPC_KIND_BULK && r.operation == WPC_OP_BULK_TRANSFER_REQUEST) {
                ++bulkFrames;
                const qint64 number = r.integers.value(1);
                blockNumbers.append(number);
                // Blocks sent again after a lost acknowledgement replace the first copies.
                if (number != 0)
                    m_bulkBlocks[number] = r.octets;
                if (onBlock)
                    onBlock(int(number));
                if (number == 0) {
                    image.clear();
                    for (auto it = m_bulkBlocks.cbegin(); it != m_bulkBlocks.cend(); ++it)
                        image.append(it.value());
                }
                // The wire does not say which frames want an acknowledgement: every one
                // is answered and the engine takes the one it waits for. Tests that drop
                // acknowledgements use a window of one block.
                if (bulkAckDrops > 0) {
                    --bulkAckDrops;
                    return;
                }
                op = WPC_OP_BULK_TRANSFER_REPLY;
                content = Int(bulkAckStatus) + Int(number) + Oct(QByteArray());
            }
        }
        if (op >= 0)
            Reply(r.kind, r.id, op, content);
    }

    FakeWinPcapBackend &m_backend;
    QByteArray m_own;
    QByteArray m_mac;
    std::mutex m_lock;
    QMap<qint64, QByteArray> m_bulkBlocks;
    QSet<qint32> m_seenIds;
};
