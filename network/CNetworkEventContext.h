/*
 * Declares the adapter through which event code reaches the network model without depending on
 * CNetworkManager itself: callers hold an IQvzEventContext, and the overrides forward to the
 * manager, its registry or its host. The manager creates the adapter in its own constructor and
 * keeps it, while the adapter holds a plain pointer back.
 */
#pragma once
// The event store's view of the network tree, the registry and the main window,
// implemented over the network model (IQvzEventContext). Every call takes only the
// lock of what it reads and returns copies.

#include "events/IQvzEventContext.h"

// A forward declaration is enough because the header stores just a pointer; the full type is
// needed in the .cpp.
class CNetworkManager;

class CNetworkEventContext : public IQvzEventContext
{
public:
    // Stores the pointer and nothing more. The manager passes its own this while still under
    // construction, so its members must not be touched from here.
    explicit CNetworkEventContext(CNetworkManager *owner) : m_owner(owner) {}

    QList<StEventTreeRow> GetTreeRows() override;
    int GetModelType(const QByteArray &mac) override;
    int GetModelNameType(const QByteArray &mac) override;
    QString GetIpAddr(const QByteArray &mac) override;
    QString GetModelName(const QByteArray &mac) override;
    QString GetMessageLabel(const QByteArray &mac) override;
    QString GetModelLabel(const QByteArray &mac) override;
    QString GetTreeLabel(const QByteArray &mac) override;
    bool GetSnapShotEnable(const QByteArray &mac) override;
    // The status is valid only when the result is true; watts in the next method follows the same
    // rule.
    bool GetPortLinkStatus(const QByteArray &mac, quint32 port, quint32 &status) override;
    bool GetGuardBandValue(const QByteArray &mac, double &watts) override;
    QString PortNumToStr(const QByteArray &mac, quint32 port) override;
    bool IsCompTargetDevice() override;

    bool IsTreeDevice(const QByteArray &mac) override;
    bool IsAgent(const QByteArray &mac) override;
    QByteArray GetMACAddressCurrentSelectTree() override;
    IQvzNetworkController *GetNetworkController() override;
    IQvzModelRegistry *GetModelRegistry() override;
    // The three duplicate-map calls return -1 when no registry is set, otherwise the registry's
    // own result.
    int GetVrmpDuplicateDataMap(const QByteArray &mac, QMap<QByteArray, qint64> *map) override;
    int SetVrmpDuplicateDataMap(const QByteArray &mac, const QMap<QByteArray, qint64> &map) override;
    int ClearVrmpDuplicateDataMap(const QByteArray &mac) override;
    void GetDanteInfo(const QByteArray &mac, CDanteInfo *info) override;
    void UpdateDanteInfo(const QByteArray &mac, const std::function<void(CDanteInfo &)> &change) override;
    void SetModelPortInfoSfpRecvPortStatus(const QByteArray &mac, quint32 port, quint32 status) override;
    void SetModelPortInfoSfpSendPortStatus(const QByteArray &mac, quint32 port, quint32 status) override;
    void UpdateModelDataInfoLoopStatus(quint32 number, const QByteArray &mac, quint32 port, bool loop) override;
    void UpdateModelDataInfoPortStatus(quint32 number, const QByteArray &mac, quint32 port, quint32 status) override;
    void ForceUpdateModelDetailInfo() override;
    void NotifyTermConnectInfoForceUpdateRequest(const QByteArray &mac, quint32 delayMs) override;
    quint32 UpdatePortEventInfo() override;
    void NotifyDanteClockStatus() override;

private:
    // Not owned and used without a null check, so it must be valid and outlive this object.
    CNetworkManager *m_owner;
};
