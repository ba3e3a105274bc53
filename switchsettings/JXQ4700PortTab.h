#pragma once
// The rules of the settings window's port tab that need no widget: the value text of
// each port row, when a row's button may be used, and how an editor's answer becomes
// the value of a port command. The window's port-tab members are thin wrappers over
// these, so the rules are tested as tables.
//
// "The port" is always the entry `index` (port number - 1) of the port record's
// arrays; an index outside 0 to 23 reads as a port whose values are not read yet.

#include "switchsettings/CJXQ4700SettingThread.h"
#include "switchsettings/JXQ4700SettingData.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Port rows with a meaning of their own.
enum : int {
    PORT_ROW_BASIC_HEADING = 0,
    PORT_ROW_BASIC = 1,
    PORT_ROW_QOS_HEADING = 9,
    PORT_ROW_QOS = 10,
    PORT_ROW_TAG_VLAN_SECTION = 13,
    PORT_ROW_TAG_VLAN = 14,
    PORT_ROW_ACCESS_VLAN = 15,
    PORT_ROW_TRUNK_FIRST = 16,
    PORT_ROW_TRUNK_LAST = 48,
    PORT_ROW_MULTIPLE_VLAN_SECTION = 49,
    PORT_ROW_GROUP_FIRST = 50,
    PORT_ROW_GROUP_LAST = 73,
    PORT_ROW_FRAME_COUNTER_HEADING = 74,
    PORT_ROW_TX_COUNTER_FIRST = 75,
    PORT_ROW_RX_COUNTER_FIRST = 80,
    PORT_ROW_RX_COUNTER_LAST = 84,
    PORT_ROW_POE_CLASS = 85,
    PORT_ROW_POE_SUPPLY = 86,
};

// The four blanks every value text starts with.
QString PortTabIndent();

// The value text of a row other than the tag-VLAN rows 15-48, four blanks first;
// nothing when the row's rule leaves the cell as it is (a value the row cannot show).
// dispModelType: 0 the JXQ4700 family, 1 the rest.
std::optional<QString> PortValueText(int row, const nowData_Port_t &data, int index, int dispModelType,
                                     int maxFrameCounter);

// JXQ4700 tag-VLAN rows: row 15 names the port's access VLAN as the working list
// knows it, rows 16-48 one entry of the port's trunk list with its membership.
QString PortTagVlanText_JXQ4700(int row, const tagVlanData_t &entry, const QList<vlanData_t> &vlanList);
// JXQ4610 tag-VLAN rows: row 15 the access (or native) VLAN; rows 16-48, asked in row
// order, the joined VLANs of the trunk list one per row, then "-". cursor is the
// position in the trunk list the next row looks from; it moves past what a row used.
QString PortTagVlanText_JXQ4610(int row, const tagVlanData_t &entry, const QList<vlanData_t> &vlanList,
                                int &cursor);
// The name cell of row 15: eight blanks and "アクセスVLAN ID", or for a JXQ4610 trunk
// port "ネイティブVLAN ID".
QString PortAccessVlanRowName(int dispModelType, int mode);

// Whether every value the row's command needs has been read for the port (-2 counts
// as read). Rows without a command button are never ready. unset: no switch was
// opened yet.
bool PortRowReady(int row, const nowData_Port_t &data, int index, int dispModelType, int maxPort,
                  int maxFrameCounter, bool unset);

// ---- Editor answers as port commands ----------------------------------------------

// A port record of -1 everywhere, with empty tag-VLAN entries.
nowData_Port_t PortRecordNotRead();

// Item 1: the editor's eight values (use, crossover, speed option 0-5, downshift, flow
// control, loop detection, control-packet and data-packet blocking) at index of a
// record that is otherwise not read. Missing values stay -1, and so does the speed
// when no speed option was chosen.
nowData_Port_t PortBasicCommand(const QList<int> &answer, int index);
// Item 75: the first maxFrameCounter values are the transmit kinds (the editor's 18-20
// stand for the switch's 26-28), the next maxFrameCounter the receive kinds.
nowData_Port_t PortFrameCounterCommand(const QList<int> &answer, int index, int maxFrameCounter);
// Item 85: editor option 0, 1, 2 as the PoE class 0, 4, 5; other options unchanged.
int PortPoeClassCommand(int option);
// Item 86: option 0 (enabled) as 0, no option chosen (-1) as -1, anything else as 1.
int PortPoeSupplyCommand(int option);
// JXQ4700 tag-VLAN mode: editor option 0 hybrid, 1 access, 2 trunk as the switch's
// 2, 0, 1; nothing for another option.
std::optional<int> PortTagVlanModeFromOption(int option);

// The QoS speed unit of a shaping or policing speed 0-8 (one table for both); -2 for
// any other speed.
int PortQosSpeedUnit(int speed);
// DSCP remarking option 1-4 as type 1 and class 4-1; any other option type 0, class 0.
void PortQosDscpClass(int *type, int *dscpClass, int option);

// Item 10. answer: the DSCP option, and for the JXQ4700-24G the shaping and the
// policing option; -1 where no option was chosen, which the command leaves out. otherPorts: the working record, whose ports other than index (below
// maxPort) decide the speed unit the switch can keep. lastSpeedUnit is the unit the
// last accepted QoS edit settled on and takes the new one. Nothing when the shaping
// and policing speeds cannot share one unit with each other or with another port.
std::optional<QosSetval_t> PortQosCommand(const QList<int> &answer, bool jxq4700_24g, int index, int maxPort,
                                          const nowData_Port_t &otherPorts, int &lastSpeedUnit);
