#pragma once
// A stand-in for the main window, for the common helpers and the layers above the
// facade: install it in a test with SetQVZmonitorWindow (its constructor does). The
// protocol and the facade never ask it; their tests hand them the seams directly.

#include "common/QvzHost.h"

#include <QList>
#include <QPair>

#include <cstring>

class FakeHost : public IQvzHost
{
public:
    FakeHost() { SetQVZmonitorWindow(this); }
    ~FakeHost() override
    {
        if (GetQVZmonitorWindow() == this)
            SetQVZmonitorWindow(nullptr);
    }

    IQvzNetworkController *GetCNetworkController() override { return controller; }
    IQvzNetworkManager *GetCNetworkManager() override { return networkManager; }
    IQvzModelRegistry *GetCModelInfo() override { return registry; }

    QString GetDeviceNameSelectNetworkIF() override { return selected.GetDeviceNameSelectNetworkIF(); }
    int GetMACAddressSelectNetworkIF(quint8 *mac) override { return selected.GetMACAddressSelectNetworkIF(mac); }
    int GetMACAddressSelectNetworkIF(QByteArray &mac) override { return selected.GetMACAddressSelectNetworkIF(mac); }

    QString GetSettingIniData(INI_KEYDEF_E key) override
    {
        return key == INI_KEY_FILETRANSFER_BUNDLESIZE ? bundleSize : QString();
    }
    bool IsEnableDante() override { return danteEnabled; }

    int GetDispStatus() override { return dispStatus; }
    bool GetThreadConditionChangeIdle() override { return idle; }
    void SetFwMaxReplyCount(int count) override { fwMaxReplyCounts.append(count); }
    void SetFwReplyCount(int count, const quint8 *mac) override
    {
        fwReplyCounts.append(qMakePair(count, QByteArray(reinterpret_cast<const char *>(mac), 6)));
    }
    void SetConfigMaxReplyCount(int count) override { configMaxReplyCounts.append(count); }
    void SetConfigReplyCount(int count) override { configReplyCounts.append(count); }

    IQvzNetworkController *controller = nullptr;
    IQvzNetworkManager *networkManager = nullptr;
    IQvzModelRegistry *registry = nullptr;
    CSelectedNetworkIF selected;
    QString bundleSize = QStringLiteral("100");
    bool danteEnabled = false;
    int dispStatus = 0;
    bool idle = false;
    QList<int> fwMaxReplyCounts;
    QList<QPair<int, QByteArray>> fwReplyCounts;
    QList<int> configMaxReplyCounts;
    QList<int> configReplyCounts;
};
