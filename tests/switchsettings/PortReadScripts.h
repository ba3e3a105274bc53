#pragma once
// What the settings window's reading pass finds on a fake switch, shared by the tests
// that drive the window over the fake facade.

#include "support/FakeNetworkController.h"
#include "switchsettings/CJXQ4700SettingDisplay.h"

// Every port in use, crossover on, automatic speed.
inline void everyPortRead(FakeNetworkController::Device &d)
{
    for (int p = 1; p <= SETTING_PORT_COUNT; ++p) {
        d.values.insert(QStringLiteral("GetPortAction:%1").arg(p), true);
        d.values.insert(QStringLiteral("GetClossStraightAutoCorrect:%1").arg(p), true);
        d.values.insert(QStringLiteral("GetSpeed:%1").arg(p), 1);
    }
}

// Port 2 of a JXQ4610 is a trunk port of native VLAN 20 with VLANs 10 and 30.
inline void port2Trunk(FakeNetworkController::Device &d)
{
    stVlanPortVlanAllRep port1;
    port1.portNumber = ExtFuncIntegerValue(1);
    port1.vlanMode = ExtFuncIntegerValue(0);
    port1.nativeVlanId = ExtFuncIntegerValue(1);
    port1.vlanIdCount = ExtFuncIntegerValue(1);
    port1.vlanIds = {ExtFuncIntegerValue(1)};
    stVlanPortVlanAllRep port2;
    port2.portNumber = ExtFuncIntegerValue(2);
    port2.vlanMode = ExtFuncIntegerValue(1);
    port2.nativeVlanId = ExtFuncIntegerValue(20);
    port2.vlanIdCount = ExtFuncIntegerValue(3);
    port2.vlanIds = {ExtFuncIntegerValue(10), ExtFuncIntegerValue(20), ExtFuncIntegerValue(30)};
    d.vlanPortVlanAll = {port1, port2};
}
