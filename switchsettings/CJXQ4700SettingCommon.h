#pragma once
// The fixed texts of the switch settings window and of its editors: messages, short
// building blocks, item names, column headers, button texts, option texts and the text
// form of a mirroring setting, with the comparison and copy of a mirroring setting.
//
// Every text is a Japanese source text translated (context "CJXQ4700SettingCommon")
// each time it is asked for, so the translation loaded at start applies. Each getter
// owns one table, built on its first call and kept to the end of the process. A key
// the table lacks gives the empty text and the debug line "[<getter>]No Regist String :
// <key>"; nothing else happens. The object carries no state: callers make a parentless
// one around a few lookups.

#include "protocol/codec/WinPcapExtendedRecords.h"

#include <QObject>
#include <QString>

class QWidget;

// Ids of getMessageTable.
enum SETTING_MESSAGE_E : int {
    SETTING_MESSAGE_CHANGING = 0,
    SETTING_MESSAGE_COMPLETE = 1,
    SETTING_MESSAGE_FAILED = 2,
    SETTING_MESSAGE_VLAN_LIMIT = 3,
    SETTING_MESSAGE_NEIGHBOUR_NOT_TRUNK = 4,
    SETTING_MESSAGE_REBOOT_CONFIRM = 5,
    SETTING_MESSAGE_REBOOT_DONE = 6,
    SETTING_MESSAGE_VLAN_IN_USE = 7,
    SETTING_MESSAGE_INIT_CONFIRM = 8,
    SETTING_MESSAGE_INIT_DONE_VLAN_KEPT = 9, // a list of VLAN IDs follows
    SETTING_MESSAGE_INIT_DONE = 10,
    SETTING_MESSAGE_COUNTER_RESET_CONFIRM = 11,
    SETTING_MESSAGE_ABNORMAL = 12,
    SETTING_MESSAGE_QOS_FAILED = 13,
    SETTING_MESSAGE_CHANGE_AS_FOLLOWS = 14,
    SETTING_MESSAGE_NAMED_CHANGE_AS_FOLLOWS = 15, // follows a name
    SETTING_MESSAGE_EXECUTE_CONFIRM = 16,
    SETTING_MESSAGE_LABEL_RECOVERY_TIME = 17,
    SETTING_MESSAGE_LABEL_MOVE_THRESHOLD = 18,
    SETTING_MESSAGE_LABEL_LOOP_ACTION = 19,
    SETTING_MESSAGE_LABEL_PORT_MIRRORING = 20,
    SETTING_MESSAGE_VLAN_ID_ADD = 21,
    SETTING_MESSAGE_VLAN_ID_CHANGE = 22,
    SETTING_MESSAGE_VLAN_ID_DELETE = 23,
    SETTING_MESSAGE_VLAN_ID_RANGE = 24,
    SETTING_MESSAGE_ID_REGISTERED = 25,
    SETTING_MESSAGE_NOT_SELECTED = 26,
    SETTING_MESSAGE_MOVE_THRESHOLD_RANGE = 27,
    SETTING_MESSAGE_RECOVERY_TIME_RANGE = 28,
    SETTING_MESSAGE_VLAN_KEPT = 29, // a list of VLAN IDs follows
    SETTING_MESSAGE_VLAN_READING = 30,
};

// Ids of getOtherStringTable.
enum OTHER_STRING_TABLE_E : int {
    OTHER_STRING_ON = 0,
    OTHER_STRING_OFF = 1,
    OTHER_STRING_VLAN_ID_LABEL = 2,
    OTHER_STRING_NAME_LABEL = 3,
    OTHER_STRING_DEFAULT_VLAN_ID = 4,
    OTHER_STRING_DEFAULT_VLAN_NAME = 5,
    OTHER_STRING_MOVE_THRESHOLD_UNIT = 6,
    OTHER_STRING_RECOVERY_TIME_UNIT = 7,
    OTHER_STRING_VLAN_ID = 8,
    OTHER_STRING_NAME = 9,
    OTHER_STRING_JOINED = 10,
    OTHER_STRING_NOT_JOINED = 11,
    OTHER_STRING_SEPARATOR = 12,
    OTHER_STRING_READING = 13,     // a value not read yet
    OTHER_STRING_READ_FAILED = 14, // a value whose read failed
    OTHER_STRING_LINE_FEED = 15,
    OTHER_STRING_COLON = 16,
    OTHER_STRING_BLANK = 17,
    OTHER_STRING_PORT = 18,
    OTHER_STRING_TIMES = 19,
    OTHER_STRING_SECONDS = 20,
    OTHER_STRING_VLAN_ID_CREATE = 21,
    OTHER_STRING_CANCEL = 22,
    OTHER_STRING_DETAILS = 23,
    OTHER_STRING_GROUP = 24,
    OTHER_STRING_NONE = 25,
};

class CJXQ4700SettingCommon : public QObject
{
    Q_OBJECT

public:
    // The parent is not used: the object is always parentless.
    explicit CJXQ4700SettingCommon(QWidget *parent = nullptr);

    QString getMessageTable(SETTING_MESSAGE_E id) const;
    QString getOtherStringTable(OTHER_STRING_TABLE_E id) const;

    // Item names of the grids' rows (switch 0-80, port 0-86). With indent, the name is
    // preceded by four blanks once (indentOnce) or once per indentation level of the
    // row in the grid's layout table.
    QString getItemNameTableSwitch(int id, bool indent, bool indentOnce) const;
    QString getItemNameTablePort(int id, bool indent, bool indentOnce) const;
    QString getItemNameTablePort_JXQ4610(int id, bool indent, bool indentOnce) const;
    QString getHeaderNameTable(int column) const; // the settings window's grids
    QString getHeaderName(int column) const;      // the editors' tables
    QString getButtonNameTableSwitch(int id) const;
    QString getButtonNameTablePort(int id) const;
    // The explanation line of a port editor for items 1, 14 and 86.
    QString getPortSettingExplanString(int id, int port) const;
    QString getPortTableRowNameAccessVlan(int kind) const; // 0 access, 1 native

    // Option texts by the value the working data holds.
    QString getTagVlanTrunkJoinLeaveTable(int value) const;
    QString getPoeClassSettingTable(int value) const;
    QString getRxFrameCounterTable(int value) const;
    QString getTxFrameCounterTable(int value) const;
    QString getTagVlanModeTable(int value) const;
    QString getShapingTable(int value) const;
    QString getRemarkingTable(int value) const;
    QString getSpeedTable(int value) const;
    QString getPortMirroringTable(int value) const;
    // Set 0-3, index 0-2; an index outside 0-2 of a known set gives the empty text.
    QString getSelectRadiobuttonTable(int set, int index) const;
    QString getLedBrihtnessModeString(int value) const;
    QString getSystemUseSettingString(int value) const;
    QString getPoESupplyModeString(int value) const; // 0 enabled, 1 disabled

    // Mirroring: direction texts (0-2) and labels (100-102).
    QString getMirroringString(int key) const;
    // The multi-line text of a whole record; a null record gives the empty text.
    QString getMirroringAllSettingString(const stMirroringAll *setting) const;
    // Equal counts, and equal entries and pairs in the same order. The walk follows
    // the lists, so lists of different lengths are unequal whatever the counts say.
    // False when either record is missing.
    bool compairMirroringSetData(const stMirroringAll *first, const stMirroringAll *second) const;
    // Makes destination an equal, independent copy; nothing for a missing record or
    // when both are the same record.
    void copyMirroringSetData(const stMirroringAll *source, stMirroringAll *destination) const;
};
