// The main window's tool windows: the whole-map button and what the tools read of
// the core, each answered by the component that owns it.

#include "QVZmonitor.h"

#include "catalog/QvzStackPortText.h"
#include "network/CSnapshot.h"
#include "tools/CWholeMap.h"

#include <QJsonArray>
#include <QJsonObject>

void QVZmonitor::on_WholeMapButton()
{
    // The map is application-modal: only a harness's click reaches the button while
    // one is open, and it replaces that one.
    if (m_wholeMap)
        m_wholeMap->close();
    // The old map has to be closed before this assignment, because afterwards m_wholeMap no longer
    // leads to it. The print size is read from the monitoring settings at each click, so a new map
    // opens with the current setting.
    m_wholeMap = QvzOpenWholeMap(*this, m_windowSettings->Monitoring().WholeMapPrintSize);
}

// Gives one JSON object for each row of the open map, in the map's own order. The array is empty
// when no map is open, which a caller can't tell from a map without rows. The address is written
// as lower-case hex without separators: the bytes 00 1A 2B become "001a2b".
QJsonArray QVZmonitor::ToolsHookMapRows() const
{
    QJsonArray rows;
    if (!m_wholeMap)
        return rows;
    for (const stLayerInfo &row : m_wholeMap->LayerInfoList())
        rows.append(QJsonObject{{"depth", row.Depth},
                                {"mac", QString::fromLatin1(row.MacAddr.toHex())},
                                {"parentPort", row.ParentPortNum},
                                {"vlan", row.VlanText}});
    return rows;
}

// ---- What the tools read ----

void QVZmonitor::ToolsRefreshSelectedDevice()
{
    if (m_pModelInfo)
        m_pModelInfo->NotifyPortConnectUpdateRequest();
}

// Fills a local list from the network manager and returns it by value. It is empty while there is
// no manager.
QList<CCompareMatchInfo> QVZmonitor::ToolsTreeRows()
{
    QList<CCompareMatchInfo> rows;
    if (m_pNetworkManager)
        m_pNetworkManager->GetCompareMatchInfoList(rows);
    return rows;
}

QList<CCompareMatchInfo> QVZmonitor::ToolsRowsReportedBy(const QByteArray &mac)
{
    QList<CCompareMatchInfo> rows;
    if (m_pNetworkManager)
        m_pNetworkManager->GetConnectInfo(mac, rows);
    return rows;
}

// Starts the read and returns nothing about it; progress is asked for through
// ToolsVlanReadsFinished(). Without a network manager no read is started.
void QVZmonitor::ToolsStartVlanRead(const QByteArray &mac, unsigned portCount)
{
    if (m_pNetworkManager)
        m_pNetworkManager->StartVlanInfoUpdateThreadForce(mac, portCount);
}

bool QVZmonitor::ToolsVlanReadsFinished(bool stop)
{
    // With no manager the answer is true, so a caller that waits for the reads doesn't wait for
    // ones that were never started. The stop flag is handed to the manager and has no effect
    // without one.
    return !m_pNetworkManager || m_pNetworkManager->IsFinishVlanInfoUpdateThread(stop);
}

EModelType QVZmonitor::ToolsModelType(const QByteArray &mac)
{
    // MODELTYPE_OTHER stands in for the type while there is no registry, just as the port count
    // below falls back to 0.
    return m_pModelInfo ? m_pModelInfo->GetModelType(mac) : MODELTYPE_OTHER;
}

unsigned QVZmonitor::ToolsPortCount(const QByteArray &mac)
{
    return m_pModelInfo ? m_pModelInfo->GetModelDataInfoPortCnt(mac) : 0;
}

// Without a registry, out is left untouched and keeps what the caller put in it, so pass a freshly
// constructed record. The same holds for the other methods here that fill an out parameter.
void QVZmonitor::ToolsModelData(const QByteArray &mac, CModelDataInfo &out)
{
    if (m_pModelInfo)
        m_pModelInfo->GetModelDataInfo(mac, out);
}

void QVZmonitor::ToolsModelDetail(const QByteArray &mac, CModelDetailInfo &out)
{
    if (m_pModelInfo)
        m_pModelInfo->GetModelDetailInfo(mac, out);
}

void QVZmonitor::ToolsModelLabel(const QByteArray &mac, CModelLabelInfo &out)
{
    if (m_pModelInfo)
        m_pModelInfo->GetModelLabelInfo(mac, out);
}

void QVZmonitor::ToolsPortList(const QByteArray &mac, QList<CModelPortInfo> &out)
{
    if (m_pModelInfo)
        m_pModelInfo->GetModelPortInfo(mac, out);
}

void QVZmonitor::ToolsPortVlans(const QByteArray &mac, unsigned port, CModelVlanInfo &out)
{
    if (m_pModelInfo)
        m_pModelInfo->GetModelVlanInfo(mac, port, out);
}

QString QVZmonitor::ToolsPortText(const QByteArray &mac, quint32 port)
{
    return QVZCMN_PortNumToStr(m_pModelInfo, mac, port);
}

// The comment comes from the snapshot and not from the registry, so it depends on m_pSnapshot
// alone. Without a snapshot, the text of a newly constructed record is returned.
QString QVZmonitor::ToolsComment(const QByteArray &mac)
{
    CModelCommentInfo comment;
    if (m_pSnapshot)
        m_pSnapshot->GetModelCommentInfo(mac, comment);
    return comment.GetModelComment();
}
