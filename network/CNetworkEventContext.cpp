#include "CNetworkEventContext.h"

#include "CNetworkManager.h"
#include "QvzPortText.h"

#include "catalog/CModelDataInfo.h"
#include "registry/CModelInfo.h"

QList<StEventTreeRow> CNetworkEventContext::GetTreeRows()
{
    QList<CCompareMatchInfo> tree;
    m_owner->GetCompareMatchInfoList(tree);
    QList<StEventTreeRow> rows;
    rows.reserve(tree.size());
    for (const CCompareMatchInfo &row : qAsConst(tree))
        rows.append({row.GetParentMacAddr(), row.GetPortNum(), row.GetMacAddr()});
    return rows;
}

int CNetworkEventContext::GetModelType(const QByteArray &mac)
{
    CModelInfo *registry = m_owner->Registry();
    return registry ? static_cast<int>(registry->GetModelType(mac)) : static_cast<int>(MODELTYPE_OTHER);
}

int CNetworkEventContext::GetModelNameType(const QByteArray &mac)
{
    CModelInfo *registry = m_owner->Registry();
    return registry ? registry->GetModelNameType(mac) : 0;
}

QString CNetworkEventContext::GetIpAddr(const QByteArray &mac)
{
    CModelInfo *registry = m_owner->Registry();
    if (!registry)
        return QString();
    CModelDetailInfo detail;
    registry->GetModelDetailInfo(mac, detail);
    return detail.GetIpAddr();
}

QString CNetworkEventContext::GetModelName(const QByteArray &mac)
{
    CModelInfo *registry = m_owner->Registry();
    if (!registry)
        return QString();
    CModelDataInfo record;
    registry->GetModelDataInfo(mac, record);
    return record.GetModelName();
}

QString CNetworkEventContext::GetMessageLabel(const QByteArray &mac)
{
    CModelInfo *registry = m_owner->Registry();
    return registry ? registry->GetMessageLabel(mac) : QString();
}

QString CNetworkEventContext::GetModelLabel(const QByteArray &mac)
{
    CModelInfo *registry = m_owner->Registry();
    return registry ? registry->GetModelLabel(mac) : QString();
}

QString CNetworkEventContext::GetTreeLabel(const QByteArray &mac)
{
    CModelInfo *registry = m_owner->Registry();
    return registry ? registry->GetTreeLabel(mac) : QString();
}

bool CNetworkEventContext::GetSnapShotEnable(const QByteArray &mac)
{
    CModelInfo *registry = m_owner->Registry();
    return registry ? registry->GetSnapShotEnable(mac) : true;
}

bool CNetworkEventContext::GetPortLinkStatus(const QByteArray &mac, quint32 port, quint32 &status)
{
    CModelInfo *registry = m_owner->Registry();
    if (!registry)
        return false;
    QList<CModelPortInfo> ports;
    registry->GetModelPortInfo(mac, ports);
    for (const CModelPortInfo &record : qAsConst(ports)) {
        if (record.GetPortNum() == port) {
            status = record.GetPortStatus();
            return true;
        }
    }
    return false;
}

bool CNetworkEventContext::GetGuardBandValue(const QByteArray &, double &)
{
    // The guard band is read by the PoE handlers of the event intake, which decode
    // it themselves; the network model offers none.
    return false;
}

QString CNetworkEventContext::PortNumToStr(const QByteArray &mac, quint32 port)
{
    return QVZCMN_PortNumToStr(m_owner->Registry(), mac, port);
}

bool CNetworkEventContext::IsCompTargetDevice()
{
    return m_owner->Host() ? m_owner->Host()->IsCompTargetDevice() : false;
}
