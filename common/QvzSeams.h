#pragma once
// Small seams through which a lower layer is handed what it needs of a higher one.
//
// Each interface serves one consumer and holds only what that consumer asks; the
// higher layer (the main window, the registry, the network manager) implements it
// and passes it down when it builds the consumer, and tests pass fakes. Nothing
// here reaches a global: the protocol and the device-access facade see only the
// seams they are given. No global hands out the main window: whoever builds a
// component hands it the seams it needs.
//
// Types of higher layers are only named (forward declared), never linked.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include "QvzResult.h"

class CModelDataInfo;
class CModelDetailInfo;
struct StatusPortAll;

// The user's choice of capture interface, as the facade reads it when the
// interface changes and the common helpers read it for the own MAC.
class IQvzSelectedInterface
{
public:
    virtual ~IQvzSelectedInterface() = default;
    // A copy of the selected interface's capture device name; empty when none is selected.
    virtual QString GetDeviceNameSelectNetworkIF() = 0;
    // 0 and the MAC, or 0x10000001 (nothing written) when no interface is selected.
    virtual int GetMACAddressSelectNetworkIF(quint8 *mac) = 0;
    // The raw six bytes, or an empty array when none is selected. Always 0.
    virtual int GetMACAddressSelectNetworkIF(QByteArray &mac) = 0;
};

// What the search request asks of the network manager (CNetworkManager).
class IQvzNetworkManager
{
public:
    virtual ~IQvzNetworkManager() = default;
    // Count 1 when no switch is known; otherwise the first switch's parent MAC and count 2. Always 0.
    virtual int GetNetworkSearchSwitchInfo(quint8 (*macs)[6], int &count) = 0;
    // The Dante browser saw a device come, change or go: poll the clock status of the
    // tree's Dante devices at the next interval. 0.
    virtual int GetDanteClockStatusRequest() = 0;
    // The capture device was closed and opened again (the computer's addresses changed):
    // a search sent meanwhile went unanswered and is sent again. Any thread.
    virtual void NotifyCaptureReopened() {}
};

// What the layers below the registry ask of the device model registry (CModelInfo).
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

    // ---- Status-port-all attributes ----
    // Under the device-list lock, replaces only the "status-port-all" attributes given
    // (attributes[a] for attribute a; null keeps it) in the detail record of the MAC, so
    // a field another thread stored meanwhile stays; for a MAC without a record, appends
    // one. Always 0.
    virtual int SetModelStatusPortAll(const QByteArray &mac, const StatusPortAll *const attributes[3]) = 0;
};

// The user's choice of network interface, handed to other threads as copies taken
// under a lock (the GUI thread may change it while workers read it). It is the
// selected-interface seam itself, so the main window and tests can pass it down.
class CSelectedNetworkIF : public IQvzSelectedInterface
{
public:
    void Set(const QString &deviceName, const QByteArray &mac);
    void Clear();
    QString DeviceName() const;
    QByteArray Mac() const; // six bytes, or empty when none is selected
    // Name and MAC as one pair: both from the same Set.
    void Get(QString *deviceName, QByteArray *mac) const;
    bool IsSelected() const;

    QString GetDeviceNameSelectNetworkIF() override { return DeviceName(); }
    int GetMACAddressSelectNetworkIF(quint8 *mac) override;
    int GetMACAddressSelectNetworkIF(QByteArray &mac) override;

private:
    mutable QMutex m_lock;
    QString m_deviceName;
    QByteArray m_mac;
};

// Keys of "setting.ini" values kept by the main window.
enum INI_KEYDEF_E {
    INI_KEY_FILETRANSFER_BUNDLESIZE = 0, // group FileTransfer, key BundleSize, default "100"
};

// "setting.ini" values and the Dante switch, as the main window keeps them.
class IQvzSettings
{
public:
    virtual ~IQvzSettings() = default;
    virtual QString GetSettingIniData(INI_KEYDEF_E key) = 0;
    virtual bool IsEnableDante() = 0;
};

// The reply counters of the open firmware and CONFIG file dialogs.
class IQvzFileDialogReplies
{
public:
    virtual ~IQvzFileDialogReplies() = default;
    virtual void SetFwMaxReplyCount(int count) = 0;
    virtual void SetFwReplyCount(int count, const quint8 *mac) = 0;
    virtual void SetConfigMaxReplyCount(int count) = 0;
    virtual void SetConfigReplyCount(int count) = 0;
};
