// The port tab of the settings window: its cells and the actions behind its buttons.

#include "CJXQ4700SettingDisplay.h"

#include <QPushButton>

void CJXQ4700SettingDisplay::combineCell_Port(int &) {}
void CJXQ4700SettingDisplay::createButtonCell_Port(int) {}
void CJXQ4700SettingDisplay::setConnect_Port(int, QPushButton *) {}
void CJXQ4700SettingDisplay::createNowStatusCell_Port(int) {}
void CJXQ4700SettingDisplay::statusCheack_Port(int) {}
QString CJXQ4700SettingDisplay::createTagVLANTableString_JXQ4700(int)
{
    return {};
}
QString CJXQ4700SettingDisplay::createTagVLANTableString_JXQ4610(int)
{
    return {};
}
QString CJXQ4700SettingDisplay::portSettingWordWlap(const QFontMetrics &, int, const QString &text, int,
                                                    const QString &)
{
    return text;
}
void CJXQ4700SettingDisplay::hideUnnecessaryPortRow_Port() {}
bool CJXQ4700SettingDisplay::showSettingWidget_TagVlan(QVariant &)
{
    return false;
}
void CJXQ4700SettingDisplay::GetQosDscpClass(eQos_Dscp_Type *type, eQos_Dscp_class *dscpClass, int)
{
    if (type)
        *type = QOS_DSCP_TYPE_OFF;
    if (dscpClass)
        *dscpClass = QOS_DSCP_CLASS_OFF;
}
eQos_Speed_Unit CJXQ4700SettingDisplay::GetQosShapingSpeedUnit(eShaping_Speed)
{
    return QOS_SPEED_UNIT_3;
}
eQos_Speed_Unit CJXQ4700SettingDisplay::GetQosPolicingSpeedUnit(ePolicing_Speed)
{
    return QOS_SPEED_UNIT_3;
}

void CJXQ4700SettingDisplay::listItemSelected() {}
void CJXQ4700SettingDisplay::onButtonBaseSetting() {}
void CJXQ4700SettingDisplay::onButtonDscpRemarking() {}
void CJXQ4700SettingDisplay::onButtonTagVlanOpenClose() {}
void CJXQ4700SettingDisplay::onButtonTagVlan() {}
void CJXQ4700SettingDisplay::onButtonMultipleVlanOpenClose() {}
void CJXQ4700SettingDisplay::onButtonMultiPleVlanJoined() {}
void CJXQ4700SettingDisplay::onButtonFrameCounter() {}
void CJXQ4700SettingDisplay::onButtonPoEClassSetting() {}
void CJXQ4700SettingDisplay::onButtonPoESupplySetting() {}
