#include "switchsettings/CJXQ4700SettingEditorLauncher.h"

#include "switchsettings/CJXQ4700Setting.h"
#include "switchsettings/CJXQ4700SettingMirroring.h"
#include "switchsettings/CJXQ4700SettingTagVlan.h"

#include <QEventLoop>

CJXQ4700SettingEditorLauncher::~CJXQ4700SettingEditorLauncher()
{
    // A launcher that goes while an editor runs lets its loop end first.
    CloseOpenEditor();
}

bool CJXQ4700SettingEditorLauncher::RunItemEditor(IQvzSettingEditorWindow &window, int tab, int itemId,
                                                  const nowData_Switch_t &switchData, const nowData_Port_t &portData,
                                                  QVariant &value)
{
    // One editor at a time: the window is modal behind it.
    if (m_editor)
        return false;
    QEventLoop loop;
    auto *editor = new CJXQ4700Setting(tab, itemId, &loop, switchData, portData, window);
    m_editor = editor;
    editor->setWindowModality(Qt::ApplicationModal);
    editor->show();
    // A close that came before the loop runs (it would be lost to exec) ends it at once.
    if (editor->isVisible())
        loop.exec();
    m_editor.clear();
    const bool confirmed = editor->getSettingValue(tab, value);
    delete editor;
    return confirmed;
}

bool CJXQ4700SettingEditorLauncher::RunTagVlanDialog(IQvzSettingEditorWindow &window, int port,
                                                     const nowData_Switch_t &switchData, const nowData_Port_t &portData,
                                                     tagVlanData_t &entry)
{
    return CJXQ4700SettingTagVlan::Run(window, port, switchData, portData, entry);
}

bool CJXQ4700SettingEditorLauncher::RunMirroringDialog(IQvzSettingEditorWindow &window, const stMirroringAll &current,
                                                       stMirroringAll &value)
{
    return CJXQ4700SettingMirroring::Run(window, current, value);
}

void CJXQ4700SettingEditorLauncher::CloseOpenEditor()
{
    if (m_editor)
        m_editor->close();
    CJXQ4700SettingTagVlan::CloseRunning();
    CJXQ4700SettingMirroring::CloseRunning();
}
