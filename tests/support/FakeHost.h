#pragma once
// A stand-in for the main window's seams that the facade and the common helpers are
// handed: the selected interface, the "setting.ini" values and the Dante switch, and
// the file dialogs' reply counters, each recorded. Nothing installs it globally: a
// test passes it where the program passes the window.

#include "common/QvzSeams.h"

#include <QList>
#include <QPair>

#include <cstring>

class FakeHost : public IQvzSelectedInterface, public IQvzSettings, public IQvzFileDialogReplies
{
public:
    QString GetDeviceNameSelectNetworkIF() override { return selected.GetDeviceNameSelectNetworkIF(); }
    int GetMACAddressSelectNetworkIF(quint8 *mac) override { return selected.GetMACAddressSelectNetworkIF(mac); }
    int GetMACAddressSelectNetworkIF(QByteArray &mac) override { return selected.GetMACAddressSelectNetworkIF(mac); }

    QString GetSettingIniData(INI_KEYDEF_E key) override
    {
        return key == INI_KEY_FILETRANSFER_BUNDLESIZE ? bundleSize : QString();
    }
    bool IsEnableDante() override { return danteEnabled; }

    void SetFwMaxReplyCount(int count) override { fwMaxReplyCounts.append(count); }
    void SetFwReplyCount(int count, const quint8 *mac) override
    {
        fwReplyCounts.append(qMakePair(count, QByteArray(reinterpret_cast<const char *>(mac), 6)));
    }
    void SetConfigMaxReplyCount(int count) override { configMaxReplyCounts.append(count); }
    void SetConfigReplyCount(int count) override { configReplyCounts.append(count); }

    CSelectedNetworkIF selected;
    QString bundleSize = QStringLiteral("100");
    bool danteEnabled = false;
    QList<int> fwMaxReplyCounts;
    QList<QPair<int, QByteArray>> fwReplyCounts;
    QList<int> configMaxReplyCounts;
    QList<int> configReplyCounts;
};
