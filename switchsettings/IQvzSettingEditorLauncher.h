#pragma once
// How the settings window runs its editors. The window's button handlers ask the
// launcher for one edit and apply or send the value only when the user confirmed it.
// Each Run… builds the editor, runs it modally (a nested loop) and deletes it after
// its loop has returned.

#include "switchsettings/JXQ4700SettingData.h"

#include <QVariant>

class IQvzSettingEditorWindow;

class IQvzSettingEditorLauncher
{
public:
    virtual ~IQvzSettingEditorLauncher() = default;

    // The item editor of one switch-tab (tab 0) or port-tab (tab 1) item, started from
    // copies of the working data. True and the edited value when confirmed.
    virtual bool RunItemEditor(IQvzSettingEditorWindow &window, int tab, int itemId,
                               const nowData_Switch_t &switchData, const nowData_Port_t &portData,
                               QVariant &value) = 0;
    // The JXQ4610 tag-VLAN dialog of the port selected in the port tab (port 1 to 24).
    // True and the port's new entry when confirmed.
    virtual bool RunTagVlanDialog(IQvzSettingEditorWindow &window, int port,
                                  const nowData_Switch_t &switchData, const nowData_Port_t &portData,
                                  tagVlanData_t &entry) = 0;
    // The JXQ4610 mirroring dialog, started from the switch's current record. True and
    // the new record when confirmed.
    virtual bool RunMirroringDialog(IQvzSettingEditorWindow &window, const stMirroringAll &current,
                                    stMirroringAll &value) = 0;
    // The settings window closes: ends the loop of an open editor (nothing is sent).
    virtual void CloseOpenEditor() = 0;
};
