// The access-point (CONFIG) file messages of CWinPcapController: the init and one block.

#include "CWinPcapController.h"

#include "common/QvzResult.h"
#include "common/QvzTiming.h"

// Sends the two request messages of an access-point file transfer, the init and one block, and
// turns the switch's answer into a result code. Both methods hold the request lock for one
// exchange. SendPacket leaves the reply in the packet that carried the request, so kind and
// operation are checked before the reply body is read.
quint32 CWinPcapController::ApFileInitRequest(const quint8 *mac, StApFileInitRequest request, StApFileInitReply *out)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    RequestLockHold hold(*this, mac);
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_APFILE_INIT_REQUEST;
    packet.body.apFileInitRequest = request;
    const quint32 rc = SendPacket(packet, mac,
                                  StWPCExchange::WaitReply(WPC_KIND_APFILE, kApFileRetries,
                                                           QvzTiming::Ms(QvzTiming::RequestTimeout)));
    if (rc != 0)
        return rc;
    // A reply with another operation is refused here, since its body would be read as the wrong
    // structure; out stays untouched.
    if (packet.kind != WPC_KIND_APFILE || packet.operation != WPC_OP_APFILE_INIT_REPLY)
        return QVZ_ERR_NTWK_RECV;
    const StApFileInitReply &reply = packet.body.apFileInitReply;
    if (out)
        *out = reply;
    return reply.status == 0 ? 0u : quint32(QVZ_ERR_NTWK_RECV);
}

quint32 CWinPcapController::ApFileTransferRequest(const quint8 *mac, StApFileTransferRequest request,
                                                  StApFileTransferReply *out)
{
    if (!mac)
        return QVZ_ERR_PARAM;
    RequestLockHold hold(*this, mac);
    StWPCSwitchPacket packet{};
    packet.operation = WPC_OP_APFILE_TRANSFER_REQUEST;
    packet.body.apFileTransferRequest = request;
    const quint32 rc = SendPacket(packet, mac,
                                  StWPCExchange::WaitReply(WPC_KIND_APFILE, kApFileRetries,
                                                           QvzTiming::Ms(QvzTiming::RequestTimeout)));
    if (rc != 0)
        return rc;
    if (packet.kind != WPC_KIND_APFILE || packet.operation != WPC_OP_APFILE_TRANSFER_REPLY)
        return QVZ_ERR_NTWK_RECV;
    const StApFileTransferReply &reply = packet.body.apFileTransferReply;
    // Filled before the status is judged, so a refused block returns QVZ_ERR_NTWK_RECV with the
    // switch's status in out.
    if (out)
        *out = reply;
    return reply.status == 0 ? 0u : quint32(QVZ_ERR_NTWK_RECV);
}
