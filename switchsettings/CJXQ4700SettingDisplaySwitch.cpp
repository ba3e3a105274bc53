// The switch tab of the settings window: its cells (merged cells, buttons, value
// texts, button states) and the actions behind its buttons.

#include "CJXQ4700SettingDisplay.h"

#include <QPushButton>

void CJXQ4700SettingDisplay::combineCell_Switch(const int &) {}
void CJXQ4700SettingDisplay::createButtonCell_Switch(int) {}
void CJXQ4700SettingDisplay::setConnect_Switch(int, QPushButton *, int) {}
void CJXQ4700SettingDisplay::createNowStatusCell_Switch(int) {}
void CJXQ4700SettingDisplay::statusCheack_Switch(int) {}
QString CJXQ4700SettingDisplay::switchSettingWordWlap(const QFontMetrics &, int, const QString &text, const QString &)
{
    return text;
}

void CJXQ4700SettingDisplay::onButtonReboot() {}
void CJXQ4700SettingDisplay::onButtonInit() {}
void CJXQ4700SettingDisplay::onButtonResetFrameCount() {}
void CJXQ4700SettingDisplay::onButtonChangedLabel() {}
void CJXQ4700SettingDisplay::onButtonChangedComment() {}
void CJXQ4700SettingDisplay::onButtonUpdateFW() {}
void CJXQ4700SettingDisplay::onButtonChangeSwitchName() {}
void CJXQ4700SettingDisplay::onButtonChangePSMode() {}
void CJXQ4700SettingDisplay::onButtonLoopDetect() {}
void CJXQ4700SettingDisplay::onButtonPortMirroringOpenClose() {}
void CJXQ4700SettingDisplay::onButtonPortMirroring() {}
void CJXQ4700SettingDisplay::onButtonVlanOpenClose() {}
void CJXQ4700SettingDisplay::onButtonVlanNew() {}
void CJXQ4700SettingDisplay::onButtonVlanSetting() {}
void CJXQ4700SettingDisplay::onSiwtchButtonChange_LEDMode() {}
void CJXQ4700SettingDisplay::onSiwtchButtonChange_EEE() {}
void CJXQ4700SettingDisplay::onSiwtchButtonChange_FlowControl() {}
void CJXQ4700SettingDisplay::onSiwtchButtonChange_LoopDetect() {}
void CJXQ4700SettingDisplay::onSiwtchButtonChange_QoS() {}
void CJXQ4700SettingDisplay::onSiwtchButtonChange_IGMP() {}
void CJXQ4700SettingDisplay::onSiwtchButtonChange_MirroringAll() {}
void CJXQ4700SettingDisplay::onButtonConfigSave() {}
void CJXQ4700SettingDisplay::onButtonConfigApply() {}
