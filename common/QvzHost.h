#pragma once
// The seams through which lower layers reach the running application.
//
// Worker threads and free functions of the common, catalogue and protocol layers
// need a few services of the main window, the device registry and the network
// manager, which are built later and sit above them. Each such need is a small
// interface owned here; the real classes implement them, tests install fakes.
// Types of higher layers are only named (forward declared), never linked.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include "QvzResult.h"

class CNetworkController;
class CModelDataInfo;
class CModelDetailInfo;

// What the lower layers ask of the device model registry (CModelInfo).
class IQvzModelRegistry
{
public:
    virtual ~IQvzModelRegistry() = default;
    // EModelNameType of the device (0 for an unknown MAC or empty model name).
    virtual int GetModelNameType(const quint8 *mac) = 0;
    virtual int GetModelNameType(const QByteArray &mac) = 0;
    // Copies the stored record into the caller's; an unknown MAC leaves it as it was. Always 0.
    virtual int GetModelDataInfo(const QByteArray &mac, CModelDataInfo &info) = 0;
    virtual int GetModelDetailInfo(const QByteArray &mac, CModelDetailInfo &info) = 0;
    // Replaces the detail record, appending a device record for an unknown MAC. Always 0.
    virtual int SetModelDetailInfo(const QByteArray &mac, const CModelDetailInfo &info) = 0;
    virtual bool GetModelFwUpdateExec(const quint8 *mac) = 0;
    virtual int SetModelFwUpdateExec(const quint8 *mac, bool running) = 0;
    virtual int FwUpStatusUpdateRequest(int progress, StQvzRetWithSwitchResult result, bool noBatch) = 0;
};

// What the search request asks of the network manager (CNetworkManager).
class IQvzNetworkManager
{
public:
    virtual ~IQvzNetworkManager() = default;
    // Count 1 when no switch is known; otherwise the first switch's parent MAC and count 2. Always 0.
    virtual int GetNetworkSearchSwitchInfo(quint8 (*macs)[6], int &count) = 0;
};

// Keys of "setting.ini" values kept by the main window.
enum INI_KEYDEF_E {
    INI_KEY_FILETRANSFER_BUNDLESIZE = 0, // group FileTransfer, key BundleSize, default "100"
};

// What the lower layers ask of the main window (QVZmonitor).
class IQvzHost
{
public:
    virtual ~IQvzHost() = default;

    virtual CNetworkController *GetCNetworkController() = 0;
    virtual IQvzNetworkManager *GetCNetworkManager() = 0;
    virtual IQvzModelRegistry *GetCModelInfo() = 0;

    // Copies of the selected interface, safe from any thread; empty when none is selected.
    virtual QString GetDeviceNameSelectNetworkIF() = 0;
    // 0 and the MAC, or 0x10000001 (nothing written) when no interface is selected.
    virtual int GetMACAddressSelectNetworkIF(quint8 *mac) = 0;
    // The raw six bytes, or an empty array when none is selected. Always 0.
    virtual int GetMACAddressSelectNetworkIF(QByteArray &mac) = 0;

    virtual QString GetSettingIniData(INI_KEYDEF_E key) = 0;
    virtual bool IsEnableDante() = 0;

    // Agent-list services: view shown (0 map, 1 agent list), batch idle hold, dialog counters.
    virtual int GetDispStatus() = 0;
    virtual bool GetThreadConditionChangeIdle() = 0;
    virtual void SetFwMaxReplyCount(int count) = 0;
    virtual void SetFwReplyCount(int count, const quint8 *mac) = 0;
    virtual void SetConfigMaxReplyCount(int count) = 0;
    virtual void SetConfigReplyCount(int count) = 0;
};

// The one host of the process; the main window installs itself before it builds
// any component that calls it, tests install a fake.
IQvzHost *GetQVZmonitorWindow();
void SetQVZmonitorWindow(IQvzHost *host);

// The user's choice of network interface, handed to other threads as copies
// taken under a lock (the GUI thread may change it while workers read it).
class CSelectedNetworkIF
{
public:
    void Set(const QString &deviceName, const QByteArray &mac);
    void Clear();
    QString DeviceName() const;
    QByteArray Mac() const; // six bytes, or empty when none is selected
    bool IsSelected() const;

private:
    mutable QMutex m_lock;
    QString m_deviceName;
    QByteArray m_mac;
};
