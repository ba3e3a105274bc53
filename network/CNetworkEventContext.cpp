/*
 * Turns questions about switches, ports and the tree into calls on the owning CNetworkManager,
 * fetching its registry or host anew for the call and passing updates back the same way. Registry
 * and host can both be absent, so the code that needs one checks it first and otherwise gives a
 * fallback value or does nothing. Tree, link and terminal data come from the manager's own lists,
 * read as copies or under the list's mutex. No state is kept here besides the owner pointer, so an
 * answer reflects the moment of the call and two calls in a row can disagree.
 */
#include "CNetworkEventContext.h"

#include "CNetworkManager.h"
#include "QvzPortText.h"

#include "catalog/CModelDataInfo.h"
#include "registry/CModelInfo.h"
#include "registry/QvzStatusDecoders.h"

#include <QMutexLocker>

// The match list is copied under the manager's lock and the rows are built from that copy
// afterwards. A slow caller therefore holds up no writer, but the rows may already be behind the
// live tree.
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
    // The pointer is read once into a local, so the null check and the call use the same registry
    // even if SetCollaborators replaces it in between.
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
    // The return code is not looked at. If the registry leaves detail untouched, the caller gets
    // the address of a default-constructed record.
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
    // The fallback is true here, unlike the other yes/no questions: with no registry a switch
    // counts as snapshot-enabled.
    return registry ? registry->GetSnapShotEnable(mac) : true;
}

// Scans a copy of the switch's port records and takes the first one with the wanted number. The
// status argument is written only when true is returned, so a caller must not read it after false.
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

bool CNetworkEventContext::GetGuardBandValue(const QByteArray &mac, double &watts)
{
    // A switch that offers its status attributes announces its own guard band; the
    // caller falls back to the model's when it does not.
    CModelInfo *registry = m_owner->Registry();
    if (!registry)
        return false;
    CModelDataInfo record;
    // Two things count as "no record": a nonzero return code and a record whose MAC is still
    // empty. In both cases watts stays unwritten.
    if (registry->GetModelDataInfo(mac, record) != 0 || record.GetMacAddr().isEmpty())
        return false;
    const CModelDetailInfo detail = record.GetModelDetailInfo();
    // The setting word is passed on as a signed number, so the bit pattern 0xFFFFFFFF arrives as
    // -1.
    return GetGuardBandValue_FromAttribute1(&detail, qint32(record.GetSettingInfo().Words[3]), watts);
}

QString CNetworkEventContext::PortNumToStr(const QByteArray &mac, quint32 port)
{
    return QVZCMN_PortNumToStr(m_owner->Registry(), mac, port);
}

bool CNetworkEventContext::IsCompTargetDevice()
{
    return m_owner->Host() ? m_owner->Host()->IsCompTargetDevice() : false;
}

bool CNetworkEventContext::IsTreeDevice(const QByteArray &mac)
{
    // The lock covers both the search and the scan, because the reference and the iterator point
    // into the live list and not into a copy.
    QMutexLocker lock(&m_owner->m_matchMutex);
    CNetworkManager::MatchList &tree = m_owner->CompareMatchInfoList;
    CNetworkManager::MatchList::iterator it;
    if (CNetworkManager::SearchCompareMatchInfoList(mac, &tree, &it))
        return true;
    // A device may occur just as the parent of other rows, so a failed search is not yet a no.
    for (const CCompareMatchInfo &row : qAsConst(tree)) {
        if (row.GetParentMacAddr() == mac)
            return true;
    }
    return false;
}

bool CNetworkEventContext::IsAgent(const QByteArray &mac)
{
    return m_owner->IsAgent(mac);
}

QByteArray CNetworkEventContext::GetMACAddressCurrentSelectTree()
{
    return m_owner->SelectedMac();
}

IQvzNetworkController *CNetworkEventContext::GetNetworkController()
{
    return m_owner->Facade();
}

IQvzModelRegistry *CNetworkEventContext::GetModelRegistry()
{
    return m_owner->Registry();
}

int CNetworkEventContext::GetVrmpDuplicateDataMap(const QByteArray &mac, QMap<QByteArray, qint64> *map)
{
    CModelInfo *registry = m_owner->Registry();
    // Here -1 means that there is no registry, and the map is left as the caller passed it.
    return registry ? registry->GetVrmpDuplicateDataMap(mac, map) : -1;
}

int CNetworkEventContext::SetVrmpDuplicateDataMap(const QByteArray &mac, const QMap<QByteArray, qint64> &map)
{
    CModelInfo *registry = m_owner->Registry();
    return registry ? registry->SetVrmpDuplicateDataMap(mac, map) : -1;
}

int CNetworkEventContext::ClearVrmpDuplicateDataMap(const QByteArray &mac)
{
    CModelInfo *registry = m_owner->Registry();
    return registry ? registry->ClearVrmpDuplicateDataMap(mac) : -1;
}

void CNetworkEventContext::GetDanteInfo(const QByteArray &mac, CDanteInfo *info)
{
    if (CModelInfo *registry = m_owner->Registry())
        registry->GetDanteInfo(mac, *info);
}

// The change function is handed to the registry to run; with no registry it is dropped without
// being called.
void CNetworkEventContext::UpdateDanteInfo(const QByteArray &mac, const std::function<void(CDanteInfo &)> &change)
{
    if (CModelInfo *registry = m_owner->Registry())
        registry->UpdateDanteInfo(mac, change);
}

void CNetworkEventContext::SetModelPortInfoSfpRecvPortStatus(const QByteArray &mac, quint32 port, quint32 status)
{
    if (CModelInfo *registry = m_owner->Registry())
        registry->SetModelPortInfoSfpRecvPortStatus(mac, port, status);
}

void CNetworkEventContext::SetModelPortInfoSfpSendPortStatus(const QByteArray &mac, quint32 port, quint32 status)
{
    if (CModelInfo *registry = m_owner->Registry())
        registry->SetModelPortInfoSfpSendPortStatus(mac, port, status);
}

void CNetworkEventContext::UpdateModelDataInfoLoopStatus(quint32 number, const QByteArray &mac, quint32 port,
                                                         bool loop)
{
    if (CModelInfo *registry = m_owner->Registry())
        registry->UpdateModelDataInfoLoopStatus(number, mac, port, loop);
}

void CNetworkEventContext::UpdateModelDataInfoPortStatus(quint32 number, const QByteArray &mac, quint32 port,
                                                         quint32 status)
{
    if (CModelInfo *registry = m_owner->Registry())
        registry->UpdateModelDataInfoPortStatus(number, mac, port, status);
}

void CNetworkEventContext::ForceUpdateModelDetailInfo()
{
    if (CModelInfo *registry = m_owner->Registry())
        registry->ForceUpdateModelDetailInfo();
}

void CNetworkEventContext::NotifyTermConnectInfoForceUpdateRequest(const QByteArray &mac, quint32 delayMs)
{
    m_owner->NotifyTermConnectInfoForceUpdateRequest(mac, delayMs);
}

quint32 CNetworkEventContext::UpdatePortEventInfo()
{
    CNetworkManager::LinkList links;
    CNetworkManager::TermList terminals;
    // The two copies are taken under separate locks, one after the other, so they can stem from
    // slightly different moments. Being copies, they have no place index in the manager, which
    // recognises its own lists by address.
    m_owner->GetConnectInfoList(links);
    m_owner->GetTermConnectInfoList(terminals);
    return m_owner->UpdatePortEventInfo(links, terminals);
}

void CNetworkEventContext::NotifyDanteClockStatus()
{
    if (IQvzNetworkHost *host = m_owner->Host())
        host->NotifyDanteClockStatus();
}
