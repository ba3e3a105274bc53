// Capability queries of the facade: whether a switch offers an extended function (its
// model's command set, and for two model groups a minimum firmware revision), and
// whether its model reads the VLANs of a port.

#include "CNetworkController.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelDetailInfo.h"
#include "common/QvzConvert.h"
#include "common/QvzRevision.h"

#include <cstring>

namespace {

// Models whose early firmware lacks the extended functions, with the last revision
// that lacks them.
QString MinimumRevisionExcluded(int modelNameType)
{
    switch (modelNameType) {
    case MODELNAME_JXQ4800_8G:
    case MODELNAME_JXQ4800_16G:
    case MODELNAME_JXQ4800_24G:
        return QStringLiteral("Rev.2.00.6");
    case MODELNAME_JQZ602:
        return QStringLiteral("Rev.12.00.16");
    default:
        return QString();
    }
}

constexpr int kRevisionBufferLength = WPC_NAME_TEXT_MAX + 1;

} // namespace

bool CNetworkController::isEnableExtendedFuncton(QByteArray mac, const char *key, eSwitchAccess access)
{
    // The revision may have to be read from the switch, which takes the request lock.
    Q_ASSERT_X(!m_winPcapController.IsRequestLockHeldByThisThread(), "CNetworkController::isEnableExtendedFuncton",
               "asked while this thread holds the request lock");
    unsigned char raw[WPC_MAC_LEN];
    if (QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0 || !key)
        return false;
    const StWPCFunctionInfo *row = WinPcapGetSwitchFunctionInfo(std::string(key));
    if (!row || !m_winPcapController.IsEnableWinPcapSwitchFunction(raw, row->funcId, access))
        return false;
    const QString minimum = MinimumRevisionExcluded(ModelNameType(raw));
    if (minimum.isEmpty())
        return true;

    QString revision;
    if (m_modelRegistry) {
        CModelDetailInfo detail;
        m_modelRegistry->GetModelDetailInfo(mac, detail);
        revision = detail.GetFirmwareRevision();
    }
    if (revision.isEmpty()) {
        // Not known yet: ask the switch, without keeping the answer.
        char buffer[kRevisionBufferLength];
        if (m_winPcapController.FunctionRequestGetFirmwareRevision(raw, buffer, sizeof buffer, false) != 0)
            return false;
        revision = QString::fromLatin1(buffer, static_cast<int>(strnlen(buffer, sizeof buffer)));
    }
    constexpr int kFirstNewer = 3;
    return QVZCMN_CompareRevision(revision, minimum) == kFirstNewer;
}

bool CNetworkController::IsEnableVlanIdGetCmd(const unsigned char *mac)
{
    return m_winPcapController.IsEnableFunctionRequestGetVlanId(mac);
}
