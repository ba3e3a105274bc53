// The extended-function reads of the facade's interface, answered before the
// extended-function exchange is built in: each refuses without sending, so a caller
// keeps the values it had. They give way to the exchange's own operations.

#include "CNetworkController.h"

#include "common/QvzLog.h"
#include "common/QvzResult.h"

namespace {

quint32 NotBuilt(const char *operation)
{
    qCDebug(lcFacade, "[ERR][%s] extended functions are not available", operation);
    return QVZ_ERR_GENERAL;
}

} // namespace

quint32 CNetworkController::GetSettingInfo(const unsigned char *, std::list<stSettingInfoRep> *)
{
    return NotBuilt(__func__);
}

quint32 CNetworkController::GetStackInfo(const unsigned char *, std::list<stStackInfoRep> *)
{
    return NotBuilt(__func__);
}

quint32 CNetworkController::GetStatusVrmpInfo(const unsigned char *, stStatusVrmpInfoRep *)
{
    return NotBuilt(__func__);
}

quint32 CNetworkController::GetStatusPeripheralAll(const unsigned char *, StatusPeripheralAllReq,
                                                   std::list<stStatusPeripheralAllRep> *)
{
    return NotBuilt(__func__);
}

quint32 CNetworkController::GetStatusPortAll(const unsigned char *, std::list<stStatusPortAllRep> *, StatusPortAllReq)
{
    return NotBuilt(__func__);
}

quint32 CNetworkController::GetStatusPortAllV2AttributeID4(const unsigned char *,
                                                           std::list<stStatusPortAllV2AttributeId4Rep> *,
                                                           StatusPortAllV2AttrbuteID4Req)
{
    return NotBuilt(__func__);
}
