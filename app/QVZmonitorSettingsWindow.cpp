// The main window's answers to the switch settings window (switchsettings/), one line
// each; the records it shares with the agent dialogs are answered there.

#include "QVZmonitor.h"

#include "agents/ConfigApplyDialog.h"
#include "agents/ConfigSaveDialog.h"
#include "catalog/CModelDataInfo.h"
#include "catalog/CModelDetailInfo.h"
#include "catalog/CModelLabelInfo.h"

IQvzNetworkController *QVZmonitor::SettingsFacade() { return AgentFacade(); }
QString QVZmonitor::DeviceModelName(const QByteArray &mac)
{
    // Without a registry the record stays as constructed, and the name is read from that. The
    // other record getters here follow the same pattern, so callers get a value in either case.
    CModelDataInfo data;
    if (m_pModelInfo)
        m_pModelInfo->GetModelDataInfo(mac, data);
    return data.GetModelName();
}
bool QVZmonitor::SnapShotUse(const QByteArray &mac)
{
    CModelLabelInfo label;
    if (m_pModelInfo)
        m_pModelInfo->GetModelLabelInfo(mac, label);
    return label.GetSnapShotUse();
}
int QVZmonitor::EnergySaving(const QByteArray &mac)
{
    CModelDetailInfo detail;
    if (m_pModelInfo)
        m_pModelInfo->GetModelDetailInfo(mac, detail);
    return detail.GetEnergySaving();
}
QString QVZmonitor::SerialNumber(const QByteArray &mac)
{
    CModelDetailInfo detail;
    if (m_pModelInfo)
        m_pModelInfo->GetModelDetailInfo(mac, detail);
    return detail.GetSerialNumber();
}
QList<CModelPortInfo> QVZmonitor::ModelPortInfo(const QByteArray &mac)
{
    // An empty list is the answer when there is no registry.
    QList<CModelPortInfo> ports;
    if (m_pModelInfo)
        m_pModelInfo->GetModelPortInfo(mac, ports);
    return ports;
}
CModelVlanInfo QVZmonitor::PortVlanInfo(const QByteArray &mac, unsigned port)
{
    CModelVlanInfo vlans;
    if (m_pModelInfo)
        m_pModelInfo->GetModelVlanInfo(mac, port, vlans);
    return vlans;
}
// Does nothing until the registry exists.
void QVZmonitor::NotifyPortConnectUpdateRequest() { if (m_pModelInfo) m_pModelInfo->NotifyPortConnectUpdateRequest(); }
// Comes from the window settings and not from the registry, so it needs no m_pModelInfo.
QList<vlanData_t> QVZmonitor::RegisteredVlanList() { return m_windowSettings->VlanList(); }
void QVZmonitor::RefillOtherSwitches() { jxq4700SeriesListUpdate(); }
// The leading :: is needed: inside the class the plain name finds this two-argument member, which
// hides the free function of the same name. The facade is dereferenced here, so AgentFacade() must
// not return null when the dialog is opened.
void QVZmonitor::ConfigSaveClicked(QWidget *parent, const QByteArray &mac) { ::ConfigSaveClicked(parent, mac, *this, *AgentFacade()); }
// Qualified with :: for the same reason as the save call, and under the same condition on
// AgentFacade().
void QVZmonitor::ConfigApplyClicked(QWidget *parent, const QByteArray &mac) { ::ConfigApplyClicked(parent, mac, *this, *AgentFacade()); }
// The registration dialog the window's menu opens, over the main window.
void QVZmonitor::OpenVlanRegistration() { ShowVlanIdSetting(); }
