#pragma once
// The settings window as its command object and reading thread see it, over the fake
// facade: one switch (kSettingMac) with eight ports, the registered VLAN list
// imported, and what the window would answer about links, models and other switches.

#include "support/FakeNetworkController.h"
#include "switchsettings/IQvzSettingCommandContext.h"
#include "switchsettings/JXQ4700SettingData.h"

#include <QSet>

const QByteArray kSettingMac("\x00\x11\x22\x33\x44\x55", 6);

inline vlanData_t vlan(int registNum, int vlanId, const QString &name, int joined = 0)
{
    return vlanData_t{registNum, vlanId, name, joined};
}

// Default first, then by registration number, as the main window hands it over.
inline QList<vlanData_t> registered()
{
    return {vlan(1, 1, QStringLiteral("default")), vlan(2, 30, QStringLiteral("video")),
            vlan(3, 10, QStringLiteral("audio")), vlan(4, 20, QStringLiteral("control"))};
}

class Fixture : public IQvzSettingCommandContext
{
public:
    FakeNetworkController facade;
    CJXQ4700SettingData data;
    int dispType = 0;
    QSet<unsigned> linkedPorts;
    EModelNameType model = MODELNAME_JXQ4700_8G;
    int notified = 0;
    QList<QList<vlanData_t>> saved;
    QList<int> otherIds;
    bool withoutFacade = false;

    Fixture()
    {
        facade.SetDevice(kSettingMac, FakeNetworkController::Device());
        data.settingMacAddr = kSettingMac;
        data.settingModel = model;
        data.maxPort = 8;
        data.maxFrameCounter = 3;
        data.ReadVlanSettingFile(registered(), 0);
    }
    IQvzNetworkController *NetworkController() override { return withoutFacade ? nullptr : &facade; }
    CJXQ4700SettingData *SettingData() override { return &data; }
    int getDispModelType(const QByteArray &) override { return dispType; }
    bool isPortLinkup(unsigned port) override { return linkedPorts.contains(port); }
    EModelNameType ModelNameTypeOf(const QByteArray &) override { return model; }
    void NotifyPortConnectUpdateRequest() override { ++notified; }
    int ReadLabelSettingVlanList(QList<vlanData_t> *list) override
    {
        saved.append(*list);
        return 0;
    }
    QList<int> OtherSwitchVlanIds() override { return otherIds; }

    // Makes the JXQ4610 family's records.
    void makeJXQ4610(EModelNameType type)
    {
        dispType = 1;
        model = type;
        data.settingModel = type;
        data.maxFrameCounter = 0;
    }
    nowData_Port_t &port() { return data.nowDataPort(); }
    nowData_Switch_t &sw() { return data.nowDataSwitch(); }
};
