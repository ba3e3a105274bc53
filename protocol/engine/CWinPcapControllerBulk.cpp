// The bulk-transfer messages of CWinPcapController: the init, one block of a write,
// and one request of a read with the collector that gathers its window of frames.

#include "CWinPcapController.h"

#include "common/QvzResult.h"
#include "common/QvzTiming.h"

#include <QtGlobal>

#include <cstring>

namespace {

constexpr quint32 kBulkStatusAccepted = 0;
constexpr quint32 kBulkStatusProposal = 2;

// A read request is answered by a window of frames with the request's id, one block
// each; the exchange ends with the window's last frame or with the frame of block 0
// (the end of the file). The collector belongs to the one exchange it serves, so no
// count survives from one read to the next.
class CBulkReadCollector : public IWPCReplyCollector
{
public:
    explicit CBulkReadCollector(int window) : m_window(window)
    {
        m_data.reserve(window * WPC_BULK_BLOCK_MAX);
        m_blockNumbers.reserve(window);
    }

    bool Collect(const StWPCSwitchPacket &reply) override
    {
        // Another operation with the request's id ends the exchange; the request
        // reports it.
        m_last = reply.kind == WPC_KIND_BULK && reply.operation == WPC_OP_BULK_TRANSFER_REPLY;
        if (!m_last)
            return true;
        const StBulkFileTransferReply &block = reply.body.bulkTransferReply;
        m_status = block.status;
        m_lastBlockNumber = block.blockNumber;
        m_blockNumbers.append(block.blockNumber);
        m_data.append(reinterpret_cast<const char *>(block.data), WPC_BULK_BLOCK_MAX);
        return m_blockNumbers.size() >= m_window || block.blockNumber == 0;
    }

    void Restart() override
    {
        m_blockNumbers.clear();
        m_data.clear();
        m_status = 0;
        m_lastBlockNumber = 0;
        m_last = false;
    }

    bool EndedWithTransferReply() const { return m_last; }

    void Take(StWPCBulkReadWindow *out)
    {
        out->status = m_status;
        out->lastBlockNumber = m_lastBlockNumber;
        out->blockNumbers.swap(m_blockNumbers);
        out->data.swap(m_data);
    }

private:
    int m_window;
    QVector<quint32> m_blockNumbers;
    QByteArray m_data;
    quint32 m_status = 0;
    quint32 m_lastBlockNumber = 0;
    bool m_last = false;
};

} // namespace

quint32 CWinPcapController::BulkFileInitRequest(const quint8 *mac, StBulkFileInitRequest request,
                                                StBulkFileInitReply *out)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    RequestLockHold hold(*this, mac);
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_BULK_INIT_REQUEST;
    packet.body.bulkInitRequest = request;
    const quint32 rc = SendPacket(packet, mac,
                                  StWPCExchange::WaitReply(WPC_KIND_BULK, kBulkInitRetries,
                                                           QvzTiming::Ms(QvzTiming::RequestTimeout)));
    if (rc != 0)
        return rc;
    if (packet.kind != WPC_KIND_BULK || packet.operation != WPC_OP_BULK_INIT_REPLY)
        return QVZ_ERR_NTWK_RECV;
    const StBulkFileInitReply &reply = packet.body.bulkInitReply;
    if (out)
        *out = reply;
    const quint32 status = static_cast<quint32>(reply.status);
    return (status == kBulkStatusAccepted || status == kBulkStatusProposal) ? 0u : quint32(QVZ_ERR_NTWK_RECV);
}

quint32 CWinPcapController::BulkFileTransferRequest(const quint8 *mac, StBulkFileTransferRequest request,
                                                    StBulkFileTransferReply *out, int retries, int timeoutMs)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    RequestLockHold hold(*this, mac);
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_BULK_TRANSFER_REQUEST;
    packet.body.bulkTransferRequest = request;
    StWPCExchange exchange = StWPCExchange::NoReply(WPC_KIND_BULK);
    if (request.ackWanted)
        exchange = StWPCExchange::WaitReply(WPC_KIND_BULK, retries, timeoutMs);
    const quint32 rc = SendPacket(packet, mac, exchange);
    if (rc != 0 || !request.ackWanted)
        return rc;
    if (packet.kind != WPC_KIND_BULK || packet.operation != WPC_OP_BULK_TRANSFER_REPLY)
        return QVZ_ERR_NTWK_RECV;
    const StBulkFileTransferReply &reply = packet.body.bulkTransferReply;
    if (out)
        *out = reply;
    return reply.status == kBulkStatusAccepted ? 0u : quint32(QVZ_ERR_NTWK_RECV);
}

quint32 CWinPcapController::BulkFileReadRequest(const quint8 *mac, StBulkFileTransferRequest request, int window,
                                                StWPCBulkReadWindow *out, int retries, int timeoutMs)
{
    if (!mac || !out)
        return QVZ_ERR_PARAM;
    RequestLockHold hold(*this, mac);
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_BULK_TRANSFER_REQUEST;
    packet.body.bulkTransferRequest = request;
    CBulkReadCollector collector(qBound(1, window, kBulkReadWindowMax));
    StWPCExchange exchange = StWPCExchange::WaitReply(WPC_KIND_BULK, retries, timeoutMs);
    exchange.collector = &collector;
    const quint32 rc = SendPacket(packet, mac, exchange);
    if (rc != 0)
        return rc;
    if (!collector.EndedWithTransferReply())
        return QVZ_ERR_NTWK_RECV;
    collector.Take(out);
    return out->status == kBulkStatusAccepted ? 0u : quint32(QVZ_ERR_NTWK_RECV);
}
