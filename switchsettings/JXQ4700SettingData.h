#pragma once
// The settings window's working copy of one switch's settings: the switch-wide
// record, the record of its (up to 24) ports, the working VLAN list with one trunk
// list per port, the VLANs chosen for deletion, the other switches the window can
// serve, and the rules that fill them from what the switch reports.
//
// Every int field holds -1 while it is not read yet and -2 when its read failed;
// flags are 0 or 1. Only the GUI thread writes the records: the reading thread
// converts each reply with the free functions below and hands the value (or a whole
// list) over, queued, to the Store… operations, which drop what the records cannot
// hold (a port outside 1 to 24, a list of more than 33 entries) with a debug line.
// The VLAN lists (the working list and every trunk list) change under the VLAN-list
// mutex, which the reading thread takes to copy them.

#include "catalog/CAddDeviceInfoManager.h"
#include "protocol/codec/WinPcapExtendedRecords.h"
#include "registry/IQvzRegistryHost.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QSet>
#include <QString>

#include <array>
#include <list>

constexpr int SETTING_PORT_COUNT = 24;         // ports of the largest model
constexpr int SETTING_FRAME_COUNTER_SLOTS = 5; // counter slots of the largest model
// The default VLAN and the 32 registered ones: what a trunk list can show.
constexpr int SETTING_LIST_MAX = 33;
constexpr int SETTING_VALUE_READING = -1;
constexpr int SETTING_VALUE_READ_FAILED = -2;

// One port's tag-VLAN entry.
struct tagVlanData_t {
    int mode = SETTING_VALUE_READING;
    vlanData_t accessVlan{-1, -1, QString(), 0}; // the native VLAN of a JXQ4610 trunk port
    QList<vlanData_t> trunkVlanList;
};

using SettingPortInts = std::array<int, SETTING_PORT_COUNT>;

// The switch-wide settings.
struct nowData_Switch_t {
    QString systemName;
    int powerSavingMode = SETTING_VALUE_READING;
    int loopDetectCount = SETTING_VALUE_READING;
    int loopDetectLinkdown = SETTING_VALUE_READING;
    int loopRecoveryTimer = SETTING_VALUE_READING;
    int mirroringUse = SETTING_VALUE_READING;
    int mirroringDestPort = SETTING_VALUE_READING;
    SettingPortInts mirroringSrc{}; // by port - 1: 0 none, 1 transmit, 2 receive, 3 both
    QList<vlanData_t> vlanList;     // the working VLAN list, default entry first
    int ledMode = SETTING_VALUE_READING;
    int eee = SETTING_VALUE_READING;
    int flowControlSystemUse = SETTING_VALUE_READING;
    int loopDetectSystemUse = SETTING_VALUE_READING;
    int qosSystemUse = SETTING_VALUE_READING;
    int igmpSnoopingSystemUse = SETTING_VALUE_READING;
    stMirroringAll mirroringAll; // its count carries -1 and -2
};

// The settings of every port; arrays are indexed by port number - 1.
struct nowData_Port_t {
    SettingPortInts portUse{};
    SettingPortInts autoCrossover{};
    SettingPortInts speed{};
    SettingPortInts speedDownshift{};
    SettingPortInts flowControl{};
    SettingPortInts loopDetectPortUse{};
    SettingPortInts blockingControlPacket{};
    SettingPortInts blockingDataPacket{};
    SettingPortInts dscpRemarking{}; // 0 off, 1-4 "priority 4" down to "priority 1"
    SettingPortInts shaping{};       // option index of the shaping table
    SettingPortInts policing{};      // option index of the shaping table
    std::array<tagVlanData_t, SETTING_PORT_COUNT> tagVlan{};
    std::array<SettingPortInts, SETTING_PORT_COUNT> multipleVlan{}; // by port, by group - 1
    std::array<std::array<int, SETTING_FRAME_COUNTER_SLOTS>, SETTING_PORT_COUNT> txCounterType{};
    std::array<std::array<int, SETTING_FRAME_COUNTER_SLOTS>, SETTING_PORT_COUNT> rxCounterType{};
    SettingPortInts poeClass{};
    SettingPortInts poeSupply{}; // 1 when the port supplies power
};

Q_DECLARE_METATYPE(nowData_Switch_t)
Q_DECLARE_METATYPE(nowData_Port_t)

// Registers the records under their names "nowData_Switch" and "nowData_Port".
void RegisterSettingDataTypes();

// ---- Rules by model ----------------------------------------------------------------

// 0 for the JXQ4700 models, 1 for every other model.
int JXQ4700DispModelType(EModelNameType type);
// Ports of another switch the window can serve: 8, 24 or 8 for the JXQ4700 models, else 0.
int JXQ4700OtherSwitchMaxPort(EModelNameType type);
// Whether value is one of the first count elements of list; false for a missing list.
bool JdgVlanID(int value, const int *list, int count);

// ---- What the switch reports, as the working data holds it (-2 for a failed read) ----

int SettingValueFromSwitch(bool ok, qint64 value); // clamped to the int range
int SettingFlagFromSwitch(bool ok, bool on);
// "mirroring-src-rx" and "-tx" of a port (the transmit read is made only after the
// receive read succeeded).
int MirroringSrcFromSwitch(bool rxOk, bool rx, bool txOk, bool tx);
// "qos-dscp-remark-type" and "-class": type 0 off; type 1 with class 1-4 gives 4-1.
int DscpRemarkingFromSwitch(bool typeOk, int type, bool classOk, int dscpClass);
// A shaping or policing speed value 0-8 as the option index of the shaping table.
int QosOptionFromSpeed(bool ok, int speed);
// "status-poe-state": 1 (supplying) for state 0.
int PoeSupplyFromState(bool ok, int state);

// ---- Fields the reading thread hands over one by one ---------------------------------

enum ESwitchSettingField : int {
    SWITCH_FIELD_POWER_SAVING_MODE,
    SWITCH_FIELD_LOOP_DETECT_COUNT,
    SWITCH_FIELD_LOOP_DETECT_LINKDOWN,
    SWITCH_FIELD_LOOP_RECOVERY_TIMER,
    SWITCH_FIELD_MIRRORING_USE,
    SWITCH_FIELD_MIRRORING_DEST_PORT,
    SWITCH_FIELD_MIRRORING_SRC, // by port
    SWITCH_FIELD_LED_MODE,
    SWITCH_FIELD_EEE,
    SWITCH_FIELD_FLOW_CONTROL_SYSTEM_USE,
    SWITCH_FIELD_LOOP_DETECT_SYSTEM_USE,
    SWITCH_FIELD_QOS_SYSTEM_USE,
    SWITCH_FIELD_IGMP_SNOOPING_SYSTEM_USE,
};

enum EPortSettingField : int {
    PORT_FIELD_PORT_USE,
    PORT_FIELD_AUTO_CROSSOVER,
    PORT_FIELD_SPEED,
    PORT_FIELD_SPEED_DOWNSHIFT,
    PORT_FIELD_FLOW_CONTROL,
    PORT_FIELD_LOOP_DETECT_PORT_USE,
    PORT_FIELD_BLOCKING_CONTROL_PACKET,
    PORT_FIELD_BLOCKING_DATA_PACKET,
    PORT_FIELD_DSCP_REMARKING,
    PORT_FIELD_SHAPING,
    PORT_FIELD_POLICING,
    PORT_FIELD_TAG_VLAN_MODE,
    PORT_FIELD_MULTIPLE_VLAN,   // slot: the group, 1 to 24
    PORT_FIELD_TX_COUNTER_TYPE, // slot: the counter slot, 1 to 5
    PORT_FIELD_RX_COUNTER_TYPE, // slot: the counter slot, 1 to 5
    PORT_FIELD_POE_CLASS,
    PORT_FIELD_POE_SUPPLY,
};

Q_DECLARE_METATYPE(ESwitchSettingField)
Q_DECLARE_METATYPE(EPortSettingField)

// ---- The working data ----------------------------------------------------------------

class CJXQ4700SettingData
{
public:
    CJXQ4700SettingData();
    CJXQ4700SettingData(const CJXQ4700SettingData &) = delete;
    CJXQ4700SettingData &operator=(const CJXQ4700SettingData &) = delete;

    nowData_Switch_t &nowDataSwitch() { return m_switch; }
    nowData_Port_t &nowDataPort() { return m_port; }
    const nowData_Switch_t &nowDataSwitch() const { return m_switch; }
    const nowData_Port_t &nowDataPort() const { return m_port; }

    // The switch being edited and what its model gives.
    QByteArray settingMacAddr = QByteArrayLiteral("0");
    EModelNameType settingModel = MODELNAME_TERMINAL;
    int maxPort = 0;
    int selectedPort = 1; // 1-based
    int maxFrameCounter = SETTING_FRAME_COUNTER_SLOTS;
    QList<vlanData_t> deleteVlanList;
    stMirroringAll mirroringAllEdit;
    // Counts the reading passes started; a value of an earlier pass is not stored.
    int readerGeneration = 0;

    // Resets: every int -1, names and lists empty; the switch reset keeps vlanList.
    // Nothing for a missing record. The trunk lists change under the VLAN-list mutex.
    void initNowDataSwitch(nowData_Switch_t *data);
    void initNowDataPort(nowData_Port_t *data);
    // The factory defaults, some by settingModel.
    void initNowDataSwitch_Default(nowData_Switch_t *data);
    void initNowDataPort_Default(nowData_Port_t *data);

    // Takes the registered VLAN list (default entry first) as the working list; for
    // the JXQ4700 family (dispModelType 0) also resets the access VLANs and rebuilds
    // each port's trunk list from it, keeping the joined marks of VLANs whose ID and
    // registration number did not change.
    void ReadVlanSettingFile(const QList<vlanData_t> &registered, int dispModelType);

    QList<vlanData_t> getVlanList() const;
    // The trunk list of selectedPort; empty for a port outside 1 to 24.
    QList<vlanData_t> getTrunkVlanList() const;
    // A copy of one port's trunk list taken under the VLAN-list mutex, for the reading thread.
    QList<vlanData_t> TrunkVlanListCopy(int port);
    // The smallest of 101 to 132 no working VLAN uses; 133 when all are used.
    int searchMostSmallVlanId() const;
    void setDeleteVlanList(const QList<vlanData_t> &list);
    // By VLAN ID, ascending, in the order of a selection sort that swaps the first
    // smallest remaining entry into each place (equal IDs included), in n log n.
    // Lists of fewer than two entries stay.
    static void vlanListSort(QList<vlanData_t> &list);
    int LockVlanSettingFile();
    int UnLockVlanSettingFile();
    // The VLAN-list mutex itself, for a writer that changes a list in place.
    QMutex &vlanListMutex() { return m_vlanListMutex; }

    // Adds a switch of the network tree the window can serve: not the edited one, not
    // twice, and only a model with the settings-window button.
    void setOtherJXQ4700MacAddr(const QByteArray &mac, EModelNameType type);
    QList<QByteArray> getOtherJXQ4700MacAddr() const;
    void clearOtherJXQ4700MacAddr();

    // ---- Values read from the switch (GUI thread). False when dropped. ----
    // port: the port of SWITCH_FIELD_MIRRORING_SRC, else unused.
    bool StoreSwitchValue(ESwitchSettingField field, int value, int port = 0);
    bool StorePortValue(EPortSettingField field, int port, int value, int slot = 0);
    // JXQ4700 access VLAN: the working entry with that registration number and VLAN ID
    // (the last such), else the default entry.
    bool StoreAccessVlan(int port, bool ok, int registNum, int vlanId);
    // JXQ4700 trunk membership of the entry at position of the port's trunk list, read
    // for registration number registNum: the joined flag when the switch's VLAN ID of
    // that number equals the entry's, else 0; a failed read leaves the flag. Dropped
    // when the entry there no longer has that registration number.
    bool StoreTrunkJoined(int port, int position, int registNum, bool ok, int joined, int vlanId);
    // JXQ4610 "mirroring-all": -2 and no entries on failure, and for a record that
    // names a port outside 1 to 24 or holds more than 33 entries or pairs.
    void StoreMirroringAll(bool ok, const stMirroringAll &record);
    // JXQ4610 "vlan-port-vlan-all": every port's mode, access VLAN ID and trunk list.
    void StoreTagVlanTable(bool ok, const std::list<stVlanPortVlanAllRep> &table);

private:
    static bool validPort(int port) { return port >= 1 && port <= SETTING_PORT_COUNT; }
    void markTagVlanFailed(tagVlanData_t &entry);

    nowData_Switch_t m_switch;
    nowData_Port_t m_port;
    QList<QByteArray> m_otherJXQ4700MacList;
    // The same MACs, asked on every add: a thousand switches are refilled on each redraw.
    QSet<QByteArray> m_otherJXQ4700MacSet;
    // Guards m_switch.vlanList and every trunk list; never held while it is taken again.
    mutable QMutex m_vlanListMutex;
};
