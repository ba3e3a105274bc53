#pragma once
// The settings window's launcher of its editors: each run builds the editor from the
// window's copies, runs it application-modal in a nested loop and deletes it once that
// loop has returned, never inside one of the editor's own slots.

#include "switchsettings/CJXQ4700Setting.h"
#include "switchsettings/IQvzSettingEditorLauncher.h"

#include <QPointer>

class QEventLoop;

class CJXQ4700SettingEditorLauncher : public IQvzSettingEditorLauncher
{
public:
    CJXQ4700SettingEditorLauncher() = default;
    ~CJXQ4700SettingEditorLauncher() override;

    bool RunItemEditor(IQvzSettingEditorWindow &window, int tab, int itemId, const nowData_Switch_t &switchData,
                       const nowData_Port_t &portData, QVariant &value) override;
    bool RunTagVlanDialog(IQvzSettingEditorWindow &window, int port, const nowData_Switch_t &switchData,
                          const nowData_Port_t &portData, tagVlanData_t &entry) override;
    bool RunMirroringDialog(IQvzSettingEditorWindow &window, const stMirroringAll &current,
                            stMirroringAll &value) override;
    void CloseOpenEditor() override;

    // The item editor running now; null when none.
    CJXQ4700Setting *OpenItemEditor() const { return m_editor; }

private:
    QPointer<CJXQ4700Setting> m_editor;
};
