#pragma once
// The launcher the program gives the settings window while it has no editors: every
// edit ends unconfirmed, so nothing is sent.

#include "IQvzSettingEditorLauncher.h"

class CQvzNullSettingEditorLauncher : public IQvzSettingEditorLauncher
{
public:
    bool RunItemEditor(IQvzSettingEditorWindow &, int, int, const nowData_Switch_t &, const nowData_Port_t &,
                       QVariant &) override
    {
        return false;
    }
    bool RunTagVlanDialog(IQvzSettingEditorWindow &, int, const nowData_Switch_t &, const nowData_Port_t &,
                          tagVlanData_t &) override
    {
        return false;
    }
    bool RunMirroringDialog(IQvzSettingEditorWindow &, const stMirroringAll &, stMirroringAll &) override
    {
        return false;
    }
    void CloseOpenEditor() override {}
};
