#pragma once
// What the setting editors (the item editor, the tag-VLAN and mirroring dialogs) need
// of the settings window that opened them. The settings window implements it; editor
// tests give a fake.

#include "switchsettings/JXQ4700SettingData.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

class IQvzSettingEditorWindow
{
public:
    virtual ~IQvzSettingEditorWindow() = default;

    // The number of ports of the switch being edited.
    virtual int getSettingSwitchMaxPort() = 0;
    // A copy of the working VLAN list, default entry first.
    virtual QList<vlanData_t> getVlanList() = 0;
    // A copy of the trunk list of the tag-VLAN entry of the port selected in the port tab.
    virtual QList<vlanData_t> getTrunkVlanList() = 0;
    // The settings window's title; the editors show it as their own.
    virtual QString SettingWindowTitle() = 0;
    // The settings window itself, parent of the editors' message boxes.
    virtual QWidget *SettingWindowWidget() = 0;
    // "VLANの登録" of an editor: opens the VLAN registration dialog on the main window
    // (shown, not run) and then closes the settings window; the editor closes itself.
    virtual void OpenVlanRegistrationAndClose() = 0;

    // Item editor
    // The switch being edited, the port selected in the port tab (1-based), its counter
    // slots and its catalogue model.
    virtual QByteArray getSettingMacAddr() const = 0;
    virtual int getSettingPort() const = 0;
    virtual int getSettingSwitchMaxFrameCounter() const = 0;
    virtual EModelNameType getSettingModel() const = 0;
    // 0 the JXQ4700 family, 1 every other model.
    virtual int getDispModelType(const QByteArray &mac) = 0;
    // Whether the registry shows a link on this port of the edited switch.
    virtual bool isPortLinkup(unsigned port) = 0;
    // The smallest of 101 to 132 no working VLAN uses; 133 when all are used.
    virtual int searchMostSmallVlanId() const = 0;
    // The VLANs the VLAN-list editor marked for deletion (replaced at each confirmation).
    virtual void setDeleteVlanList(const QList<vlanData_t> &list) = 0;
    // The other JXQ4700 switches the window serves, and the request to refill that list
    // (its result shows from the next call on).
    virtual QList<QByteArray> getOtherJXQ4700MacAddr() const = 0;
    virtual void updateOtherJXQ4700MacAddr() = 0;
    // Ports of another switch by its catalogue model: 8, 24 or 8 for the JXQ4700 models, else 0.
    virtual int getPortMax_OtherSw(const QByteArray &mac) = 0;
    // The VLANs the registry holds for the ports (1 to *maxPort) of another switch,
    // appended to list by VLAN ID (each once); the port record may take their tag-VLAN
    // entries. True when it found any.
    virtual bool getTagVlanInf(const QByteArray &mac, int *maxPort, nowData_Port_t *port,
                               QList<vlanData_t> &list) = 0;
    // Facts of the edited switch held by the registry and the snapshot store: the system
    // name of its device record, its model name and serial number, the user's label, the
    // snapshot's comment and the energy-saving value of its detail record (1 economy).
    virtual QString SettingSwitchSysName() = 0;
    virtual QString SettingSwitchModelName() = 0;
    virtual QString SettingSwitchSerialNumber() = 0;
    virtual QString SettingSwitchLabel() = 0;
    virtual QString SettingSwitchComment() = 0;
    virtual int SettingSwitchEnergySaving() = 0;
};
