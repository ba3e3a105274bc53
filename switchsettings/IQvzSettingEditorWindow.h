#pragma once
// What the setting editors (the item editor, the tag-VLAN and mirroring dialogs) need
// of the settings window that opened them. The settings window implements it; editor
// tests give a fake.

#include "switchsettings/JXQ4700SettingData.h"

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
};
