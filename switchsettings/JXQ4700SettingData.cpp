/*
 * Keeps one switch's settings as the window shows and edits them, and turns what the switch
 * reports into those values. A reply first passes a free conversion function, which folds a failed
 * read into the value itself, and then reaches a Store operation, which checks port, slot and list
 * size before it writes. Storing a JXQ4700 access VLAN or trunk mark looks up entries in the lists
 * that ReadVlanSettingFile builds, so that import has to come first. The VLAN lists are shared
 * between threads under one mutex that is not recursive, so an operation that takes it must not be
 * called while it is held.
 */
#include "JXQ4700SettingData.h"

#include "common/QvzLog.h"

#include <QDebug>
#include <QHash>
#include <QMutexLocker>

#include <limits>
#include <vector>

namespace {

// The -1 IDs mark an access VLAN that is not known yet, while kDefaultVlan is a real entry that
// also serves when the working list is empty.
const vlanData_t kResetVlan{-1, -1, QString(), 0};
const vlanData_t kDefaultVlan{1, 1, QStringLiteral("default"), 0};

} // namespace

void RegisterSettingDataTypes()
{
    // Qt can queue an argument to another thread only when its type is registered, so this has to
    // run before the first queued hand-over of these types. The two records are registered without
    // their _t ending, and a signal or slot signature that relies on the name has to use that
    // spelling.
    qRegisterMetaType<nowData_Switch_t>("nowData_Switch");
    qRegisterMetaType<nowData_Port_t>("nowData_Port");
    qRegisterMetaType<ESwitchSettingField>("ESwitchSettingField");
    qRegisterMetaType<EPortSettingField>("EPortSettingField");
}

// ---- Rules by model ----------------------------------------------------------------

int JXQ4700DispModelType(EModelNameType type)
{
    // The result is what ReadVlanSettingFile takes as dispModelType, so a model that falls to the
    // default gets no trunk lists built from the registered VLANs. A new model of the family needs
    // a case both here and in JXQ4700OtherSwitchMaxPort.
    switch (type) {
    case MODELNAME_JXQ4700_8G:
    case MODELNAME_JXQ4700_24G:
    case MODELNAME_JXQ4700_8POE:
        return 0;
    default:
        return 1;
    }
}

int JXQ4700OtherSwitchMaxPort(EModelNameType type)
{
    switch (type) {
    case MODELNAME_JXQ4700_8G:
    case MODELNAME_JXQ4700_8POE:
        return 8;
    case MODELNAME_JXQ4700_24G:
        return 24;
    default:
        return 0;
    }
}

bool JdgVlanID(int value, const int *list, int count)
{
    // A count of zero or less needs no test of its own, since the loop then never runs and the
    // answer is false.
    if (!list)
        return false;
    for (int i = 0; i < count; ++i) {
        if (list[i] == value)
            return true;
    }
    return false;
}

// ---- Conversions -------------------------------------------------------------------

int SettingValueFromSwitch(bool ok, qint64 value)
{
    if (!ok)
        return SETTING_VALUE_READ_FAILED;
    // No setting of these switches is negative; a negative value would read as one of
    // the window's own marks, so it counts as a failed read.
    if (value < 0)
        return SETTING_VALUE_READ_FAILED;
    // The limit is applied while the value is still 64 bits wide; a plain cast could wrap into a
    // negative mark. 3000000000 is stored as 2147483647.
    return int(qMin<qint64>(value, std::numeric_limits<int>::max()));
}

int SettingFlagFromSwitch(bool ok, bool on)
{
    return ok ? (on ? 1 : 0) : SETTING_VALUE_READ_FAILED;
}

int MirroringSrcFromSwitch(bool rxOk, bool rx, bool txOk, bool tx)
{
    // Both directions must be known, because one of them alone would show as a definite choice.
    // With both reads good, rx alone gives 2, tx alone 1 and neither 0.
    if (!rxOk || !txOk)
        return SETTING_VALUE_READ_FAILED;
    if (rx && tx)
        return 3;
    return rx ? 2 : (tx ? 1 : 0);
}

int DscpRemarkingFromSwitch(bool typeOk, int type, bool classOk, int dscpClass)
{
    if (!typeOk || !classOk)
        return SETTING_VALUE_READ_FAILED;
    // Type 0 means off whatever the class says, but the class read must still have succeeded to
    // get here.
    if (type == 0)
        return 0;
    // Class 1 gives 5 - 1 = 4 and class 4 gives 1. Another type, or a class outside 1 to 4, has no
    // option and ends as a failed read.
    if (type == 1 && dscpClass >= 1 && dscpClass <= 4)
        return 5 - dscpClass; // class 1 is the highest priority, option 1
    return SETTING_VALUE_READ_FAILED;
}

int QosOptionFromSpeed(bool ok, int speed)
{
    if (!ok)
        return SETTING_VALUE_READ_FAILED;
    // The switch's speed values 3 and 5 have no option of their own and show as off.
    static const int options[] = {1, 2, 3, 0, 5, 0, 7, 8, 9};
    // A speed past the table shows as off, not as a failed read. Inside it the option is the speed
    // plus one, so 4 gives 5 and 8 gives 9, except for the two speeds without an option; options 4
    // and 6 therefore never come out.
    if (speed < 0 || speed >= int(sizeof options / sizeof options[0]))
        return 0;
    return options[speed];
}

int PoeSupplyFromState(bool ok, int state)
{
    if (!ok)
        return SETTING_VALUE_READ_FAILED;
    // The sense is inverted: state 0 gives 1, and every other state, negative ones included, gives
    // 0.
    return state == 0 ? 1 : 0;
}

// ---- The working data ----------------------------------------------------------------

CJXQ4700SettingData::CJXQ4700SettingData()
{
    // The records' arrays start out filled with 0, which would pass for a value read from the
    // switch, so both resets must run before the data is used.
    initNowDataSwitch(&m_switch);
    initNowDataPort(&m_port);
}

void CJXQ4700SettingData::initNowDataSwitch(nowData_Switch_t *data)
{
    // The record need not be the object's own; a caller can have a separate one reset.
    if (!data)
        return;
    data->systemName.clear();
    data->powerSavingMode = SETTING_VALUE_READING;
    data->loopDetectCount = SETTING_VALUE_READING;
    data->loopDetectLinkdown = SETTING_VALUE_READING;
    data->loopRecoveryTimer = SETTING_VALUE_READING;
    data->mirroringUse = SETTING_VALUE_READING;
    data->mirroringDestPort = SETTING_VALUE_READING;
    data->mirroringSrc.fill(SETTING_VALUE_READING);
    data->ledMode = SETTING_VALUE_READING;
    data->eee = SETTING_VALUE_READING;
    data->flowControlSystemUse = SETTING_VALUE_READING;
    data->loopDetectSystemUse = SETTING_VALUE_READING;
    data->qosSystemUse = SETTING_VALUE_READING;
    data->igmpSnoopingSystemUse = SETTING_VALUE_READING;
    data->mirroringAll.mirrorCount = SETTING_VALUE_READING;
    data->mirroringAll.mirrors.clear();
}

void CJXQ4700SettingData::initNowDataPort(nowData_Port_t *data)
{
    if (!data)
        return;
    // A new plain per-port field has to be added to this list, or a reset would leave it with its
    // former value and the window would take that for the current switch's.
    for (SettingPortInts *field : {&data->portUse, &data->autoCrossover, &data->speed, &data->speedDownshift,
                                   &data->flowControl, &data->loopDetectPortUse, &data->blockingControlPacket,
                                   &data->blockingDataPacket, &data->dscpRemarking, &data->shaping, &data->policing,
                                   &data->poeClass, &data->poeSupply})
        field->fill(SETTING_VALUE_READING);
    for (int i = 0; i < SETTING_PORT_COUNT; ++i) {
        data->multipleVlan[size_t(i)].fill(SETTING_VALUE_READING);
        data->txCounterType[size_t(i)].fill(SETTING_VALUE_READING);
        data->rxCounterType[size_t(i)].fill(SETTING_VALUE_READING);
    }
    // The lock is taken only here because the mutex guards the VLAN lists, not the integer fields
    // above. It is taken for a caller's separate record too, so this must not be called with the
    // mutex held.
    QMutexLocker lock(&m_vlanListMutex);
    for (tagVlanData_t &entry : data->tagVlan) {
        entry.mode = SETTING_VALUE_READING;
        entry.accessVlan = kResetVlan;
        entry.trunkVlanList.clear();
    }
}

void CJXQ4700SettingData::initNowDataSwitch_Default(nowData_Switch_t *data)
{
    // Only the fields named below change. The LED, EEE and system-use fields, the mirroring-all
    // record and the VLAN list keep what they hold.
    if (!data)
        return;
    data->systemName.clear();
    data->powerSavingMode = 1;
    data->loopDetectCount = 3;
    data->loopDetectLinkdown = 0;
    data->loopRecoveryTimer = 300;
    data->mirroringUse = 0;
    // The destination is port 24 on the 24-port model and port 8 on every other, so settingModel
    // must be set before this call.
    data->mirroringDestPort = settingModel == MODELNAME_JXQ4700_24G ? 24 : 8;
    data->mirroringSrc.fill(1);
}

void CJXQ4700SettingData::initNowDataPort_Default(nowData_Port_t *data)
{
    if (!data)
        return;
    // The two tables differ only in their last slot, 19 for transmit and 20 for receive.
    static const int txDefaults[SETTING_FRAME_COUNTER_SLOTS] = {0, 13, 2, 12, 19};
    static const int rxDefaults[SETTING_FRAME_COUNTER_SLOTS] = {0, 13, 2, 12, 20};
    static const int poeClassDefaults[8] = {2, 1, 2, 1, 2, 1, 2, 1};
    for (size_t i = 0; i < SETTING_PORT_COUNT; ++i) {
        data->portUse[i] = 1;
        data->autoCrossover[i] = 1;
        data->speed[i] = 1;
        data->speedDownshift[i] = 1;
        data->flowControl[i] = 0;
        data->loopDetectPortUse[i] = 2;
        data->blockingControlPacket[i] = 0;
        data->blockingDataPacket[i] = 0;
        data->dscpRemarking[i] = 0;
        data->shaping[i] = 0;
        data->policing[i] = 0;
        data->multipleVlan[i].fill(0);
        for (size_t k = 0; k < SETTING_FRAME_COUNTER_SLOTS; ++k) {
            data->txCounterType[i][k] = txDefaults[k];
            data->rxCounterType[i][k] = rxDefaults[k];
        }
        // The table has eight elements while the loop runs over all 24 ports, so the test on i
        // also keeps the index inside it. On other models, and from the ninth port on, poeClass
        // keeps its value.
        if (settingModel == MODELNAME_JXQ4700_8POE && i < 8)
            data->poeClass[i] = poeClassDefaults[i];
    }
    QMutexLocker lock(&m_vlanListMutex);
    // With the trunk lists emptied, the next ReadVlanSettingFile for the JXQ4700 family builds
    // them anew with no VLAN joined.
    for (tagVlanData_t &entry : data->tagVlan) {
        entry.mode = 0;
        entry.accessVlan = kDefaultVlan;
        entry.trunkVlanList.clear();
    }
}

void CJXQ4700SettingData::ReadVlanSettingFile(const QList<vlanData_t> &registered, int dispModelType)
{
    QMutexLocker lock(&m_vlanListMutex);
    m_switch.vlanList = registered;
    // For other models only the working list is replaced here; their trunk lists come from
    // StoreTagVlanTable.
    if (dispModelType != 0)
        return;

    qCDebug(lcSettings, "CJXQ4700SettingDisplay::ReadVlanSettingFile Start");
    // An access VLAN is a copy of a list entry and may name one the new list no longer has. It
    // stays reset until StoreAccessVlan fills it again.
    for (tagVlanData_t &entry : m_port.tagVlan)
        entry.accessVlan = kResetVlan;

    for (tagVlanData_t &entry : m_port.tagVlan) {
        // Each port starts from a copy of the new list, so VLANs that were dropped vanish from its
        // trunk list and new ones appear in it.
        QList<vlanData_t> trunk = m_switch.vlanList;
        if (entry.trunkVlanList.isEmpty()) {
            for (vlanData_t &vlan : trunk)
                vlan.joinFlag = 0;
        } else {
            // A VLAN keeps the port's mark only while both its ID and its number stay;
            // the first old entry of the pair decides.
            QHash<QPair<int, int>, int> marks;
            marks.reserve(entry.trunkVlanList.size());
            for (const vlanData_t &old : qAsConst(entry.trunkVlanList)) {
                const QPair<int, int> key(old.vlanId, old.registNum);
                if (!marks.contains(key))
                    marks.insert(key, old.joinFlag);
            }
            // With an old entry of ID 101, number 1 and flag 1, a new entry 101 with number 1 is
            // joined again. An entry 105 with number 1 finds no mark and keeps the flag it came
            // with in the registered list.
            for (vlanData_t &vlan : trunk) {
                const auto mark = marks.constFind(QPair<int, int>(vlan.vlanId, vlan.registNum));
                if (mark != marks.constEnd())
                    vlan.joinFlag = *mark;
            }
        }
        // The default VLAN is never a trunk choice.
        if (!trunk.isEmpty())
            trunk.removeFirst();
        entry.trunkVlanList = trunk;
    }

    // Sorting comes after the trunk lists are built, because removeFirst finds the default entry
    // by its place and not by its ID. The sorted order is also what the positions given to
    // StoreTrunkJoined refer to.
    vlanListSort(m_switch.vlanList);
    for (tagVlanData_t &entry : m_port.tagVlan)
        vlanListSort(entry.trunkVlanList);
    qCDebug(lcSettings, "CJXQ4700SettingDisplay::ReadVlanSettingFile End");
}

QList<vlanData_t> CJXQ4700SettingData::getVlanList() const
{
    // No lock is taken, so this is for the GUI thread, the only writer of the list. It can also be
    // called between LockVlanSettingFile and UnLockVlanSettingFile.
    return m_switch.vlanList;
}

QList<vlanData_t> CJXQ4700SettingData::getTrunkVlanList() const
{
    if (!validPort(selectedPort))
        return {};
    return m_port.tagVlan[size_t(selectedPort - 1)].trunkVlanList;
}

QList<vlanData_t> CJXQ4700SettingData::TrunkVlanListCopy(int port)
{
    if (!validPort(port))
        return {};
    QMutexLocker lock(&m_vlanListMutex);
    // The returned list is built before the lock is released, so the whole copy is made under the
    // mutex. Later changes to the port's list do not show in it.
    return m_port.tagVlan[size_t(port - 1)].trunkVlanList;
}

int CJXQ4700SettingData::searchMostSmallVlanId() const
{
    // With 101, 102 and 104 in use the result is 103. The list need not be sorted, since each
    // candidate is looked for in all of it.
    for (int id = 101; id <= 132; ++id) {
        bool used = false;
        for (const vlanData_t &vlan : m_switch.vlanList) {
            if (vlan.vlanId == id) {
                used = true;
                break;
            }
        }
        if (!used)
            return id;
    }
    // This lies just past the range, so a caller has to compare against it before using the result
    // as an ID.
    return 133;
}

void CJXQ4700SettingData::setDeleteVlanList(const QList<vlanData_t> &list)
{
    if (&list == &deleteVlanList)
        return;
    deleteVlanList = list;
}

void CJXQ4700SettingData::vlanListSort(QList<vlanData_t> &list)
{
    // Equal IDs can change their order: 5a, 5b, 3 becomes 3, 5b, 5a, because the 3 is swapped with
    // 5a and the tie between the other two then goes to the earlier place. A stable library sort
    // would give 3, 5a, 5b instead.
    const int n = list.size();
    if (n < 2)
        return;
    // The selection sort's swaps decide where entries of equal IDs end up, so they are
    // kept; only the search for the first smallest remaining entry is made fast: a tree
    // over the positions, each node holding the position of its range's first smallest
    // ID (-1 for a range of placed entries only). Each place costs log n, not n.
    int leaves = 1;
    // The leaves are rounded up to a power of two so that the children of a node are always 2 *
    // node and 2 * node + 1. For three entries there are four leaves at 4 to 7, the last stays -1,
    // and the root is 1.
    while (leaves < n)
        leaves *= 2;
    std::vector<int> tree(size_t(2 * leaves), -1);
    const auto first = [&list](int a, int b) {
        // A range with nothing left yields to the other one; when both are empty the result is -1.
        if (a < 0 || b < 0)
            return a < 0 ? b : a;
        return list.at(b).vlanId < list.at(a).vlanId ? b : a; // a lies before b
    };
    // Recomputes the ancestors of one leaf up to the root; the leaf itself must be set before the
    // call.
    const auto refresh = [&tree, &first](int node) {
        for (node /= 2; node >= 1; node /= 2)
            tree[size_t(node)] = first(tree[size_t(2 * node)], tree[size_t(2 * node + 1)]);
    };
    for (int i = 0; i < n; ++i)
        tree[size_t(leaves + i)] = i;
    // Nodes are filled from the bottom up, as each needs its two children finished.
    for (int node = leaves - 1; node >= 1; --node)
        tree[size_t(node)] = first(tree[size_t(2 * node)], tree[size_t(2 * node + 1)]);
    // The last place needs no round, because only one entry is left for it.
    for (int i = 0; i < n - 1; ++i) {
        const int smallest = tree[1];
        if (smallest != i) {
            list.swapItemsAt(i, smallest);
            // The leaf still names the same position, but the ID there has changed, so the choices
            // made above it are out of date.
            refresh(leaves + smallest); // holds what stood at i now
        }
        // Place i is settled and must drop out of the search, or the root would give it again in
        // the next round.
        tree[size_t(leaves + i)] = -1;
        refresh(leaves + i);
    }
}

int CJXQ4700SettingData::LockVlanSettingFile()
{
    // Blocks until the mutex is free, and the result is 0 in every case. Until
    // UnLockVlanSettingFile is called, the same thread must not call ReadVlanSettingFile,
    // TrunkVlanListCopy, a port reset or a Store operation for VLANs, since each locks the mutex
    // itself and would wait forever.
    m_vlanListMutex.lock();
    return 0;
}

int CJXQ4700SettingData::UnLockVlanSettingFile()
{
    // Must run on the thread that called LockVlanSettingFile, once for each such call.
    m_vlanListMutex.unlock();
    return 0;
}

void CJXQ4700SettingData::setOtherJXQ4700MacAddr(const QByteArray &mac, EModelNameType type)
{
    // The edited switch is kept out only at this moment, so settingMacAddr must be set before the
    // others are added; a later change does not remove an address already listed.
    if (mac == settingMacAddr)
        return;
    if (!CAddDeviceInfoManager::getInstance()->isJXQ4700ConfigButtonVisible(type))
        return;
    if (m_otherJXQ4700MacSet.contains(mac))
        return;
    // The set answers the duplicate test and the list keeps the order of adding, so both must
    // change together.
    m_otherJXQ4700MacSet.insert(mac);
    m_otherJXQ4700MacList.append(mac);
}

QList<QByteArray> CJXQ4700SettingData::getOtherJXQ4700MacAddr() const
{
    return m_otherJXQ4700MacList;
}

void CJXQ4700SettingData::clearOtherJXQ4700MacAddr()
{
    // If only the list were emptied, the set would reject every earlier address on the next
    // refill.
    m_otherJXQ4700MacList.clear();
    m_otherJXQ4700MacSet.clear();
}

// ---- Values read from the switch -----------------------------------------------------

bool CJXQ4700SettingData::StoreSwitchValue(ESwitchSettingField field, int value, int port)
{
    // The value is stored as it comes, the failure mark included, so converting it is the caller's
    // task. There is no default label, which lets a compiler warn about a field without a case; a
    // number outside the enum ends at the debug line below.
    switch (field) {
    case SWITCH_FIELD_POWER_SAVING_MODE:
        m_switch.powerSavingMode = value;
        return true;
    case SWITCH_FIELD_LOOP_DETECT_COUNT:
        m_switch.loopDetectCount = value;
        return true;
    case SWITCH_FIELD_LOOP_DETECT_LINKDOWN:
        m_switch.loopDetectLinkdown = value;
        return true;
    case SWITCH_FIELD_LOOP_RECOVERY_TIMER:
        m_switch.loopRecoveryTimer = value;
        return true;
    case SWITCH_FIELD_MIRRORING_USE:
        m_switch.mirroringUse = value;
        return true;
    case SWITCH_FIELD_MIRRORING_DEST_PORT:
        m_switch.mirroringDestPort = value;
        return true;
    case SWITCH_FIELD_MIRRORING_SRC:
        if (!validPort(port)) {
            qCDebug(lcSettings, "settings: mirroring source of port %d dropped", port);
            return false;
        }
        m_switch.mirroringSrc[size_t(port - 1)] = value;
        return true;
    case SWITCH_FIELD_LED_MODE:
        m_switch.ledMode = value;
        return true;
    case SWITCH_FIELD_EEE:
        m_switch.eee = value;
        return true;
    case SWITCH_FIELD_FLOW_CONTROL_SYSTEM_USE:
        m_switch.flowControlSystemUse = value;
        return true;
    case SWITCH_FIELD_LOOP_DETECT_SYSTEM_USE:
        m_switch.loopDetectSystemUse = value;
        return true;
    case SWITCH_FIELD_QOS_SYSTEM_USE:
        m_switch.qosSystemUse = value;
        return true;
    case SWITCH_FIELD_IGMP_SNOOPING_SYSTEM_USE:
        m_switch.igmpSnoopingSystemUse = value;
        return true;
    }
    qCDebug(lcSettings, "settings: switch field %d dropped", int(field));
    return false;
}

bool CJXQ4700SettingData::StorePortValue(EPortSettingField field, int port, int value, int slot)
{
    if (!validPort(port)) {
        qCDebug(lcSettings, "settings: port field %d of port %d dropped", int(field), port);
        return false;
    }
    const size_t i = size_t(port - 1);
    // A plain field only picks its array here and is written once after the switch. The nested
    // fields write and return inside their case, so reaching the end with no array chosen means a
    // bad slot or an unknown field.
    SettingPortInts *plain = nullptr;
    switch (field) {
    case PORT_FIELD_PORT_USE: plain = &m_port.portUse; break;
    case PORT_FIELD_AUTO_CROSSOVER: plain = &m_port.autoCrossover; break;
    case PORT_FIELD_SPEED: plain = &m_port.speed; break;
    case PORT_FIELD_SPEED_DOWNSHIFT: plain = &m_port.speedDownshift; break;
    case PORT_FIELD_FLOW_CONTROL: plain = &m_port.flowControl; break;
    case PORT_FIELD_LOOP_DETECT_PORT_USE: plain = &m_port.loopDetectPortUse; break;
    case PORT_FIELD_BLOCKING_CONTROL_PACKET: plain = &m_port.blockingControlPacket; break;
    case PORT_FIELD_BLOCKING_DATA_PACKET: plain = &m_port.blockingDataPacket; break;
    case PORT_FIELD_DSCP_REMARKING: plain = &m_port.dscpRemarking; break;
    case PORT_FIELD_SHAPING: plain = &m_port.shaping; break;
    case PORT_FIELD_POLICING: plain = &m_port.policing; break;
    case PORT_FIELD_POE_CLASS: plain = &m_port.poeClass; break;
    case PORT_FIELD_POE_SUPPLY: plain = &m_port.poeSupply; break;
    case PORT_FIELD_TAG_VLAN_MODE:
        m_port.tagVlan[i].mode = value;
        return true;
    case PORT_FIELD_MULTIPLE_VLAN:
        // The group is counted from 1, so 0 and 25 are both refused; leaving the switch here leads
        // to the drop below.
        if (slot < 1 || slot > SETTING_PORT_COUNT)
            break;
        m_port.multipleVlan[i][size_t(slot - 1)] = value;
        return true;
    case PORT_FIELD_TX_COUNTER_TYPE:
    case PORT_FIELD_RX_COUNTER_TYPE:
        // Slot 5 is the last and goes to index 4.
        if (slot < 1 || slot > SETTING_FRAME_COUNTER_SLOTS)
            break;
        (field == PORT_FIELD_TX_COUNTER_TYPE ? m_port.txCounterType : m_port.rxCounterType)[i][size_t(slot - 1)] =
            value;
        return true;
    }
    if (!plain) {
        qCDebug(lcSettings, "settings: port field %d of port %d, slot %d dropped", int(field), port, slot);
        return false;
    }
    (*plain)[i] = value;
    return true;
}

bool CJXQ4700SettingData::StoreAccessVlan(int port, bool ok, int registNum, int vlanId)
{
    if (!validPort(port)) {
        qCDebug(lcSettings, "settings: access VLAN of port %d dropped", port);
        return false;
    }
    QMutexLocker lock(&m_vlanListMutex);
    // Reading through a const reference keeps the shared list from detaching, so the pointer taken
    // below stays valid while the lock is held.
    const QList<vlanData_t> &list = m_switch.vlanList;
    const vlanData_t *found = nullptr;
    if (ok) {
        for (const vlanData_t &vlan : list) {
            if (vlan.registNum == registNum && vlan.vlanId == vlanId)
                found = &vlan;
        }
    }
    // A failed read ends here as well, so the port then shows the first working entry and not a
    // failure mark.
    if (!found && !list.isEmpty())
        found = &list.first();
    // The entry is copied, so later edits of the working list do not reach it.
    m_port.tagVlan[size_t(port - 1)].accessVlan = found ? *found : kDefaultVlan;
    return true;
}

bool CJXQ4700SettingData::StoreTrunkJoined(int port, int position, int registNum, bool ok, int joined, int vlanId)
{
    if (!validPort(port)) {
        qCDebug(lcSettings, "settings: trunk membership of port %d dropped", port);
        return false;
    }
    QMutexLocker lock(&m_vlanListMutex);
    QList<vlanData_t> &trunk = m_port.tagVlan[size_t(port - 1)].trunkVlanList;
    // The list may have been imported again since the thread copied it.
    if (position < 0 || position >= trunk.size() || trunk.at(position).registNum != registNum)
        return false;
    // Counts as handled, not dropped: the entry is the right one and its former flag simply stays.
    if (!ok)
        return true;
    vlanData_t &entry = trunk[position];
    // The registration number matched, but the switch may hold another VLAN under it. If it
    // reports 105 where the entry has 101, the flag becomes 0 even when joined is set.
    entry.joinFlag = (entry.vlanId == vlanId && joined != 0) ? 1 : 0;
    return true;
}

void CJXQ4700SettingData::StoreMirroringAll(bool ok, const stMirroringAll &record)
{
    // The whole record is checked before anything is written, so one bad entry rejects all of it
    // and no part is stored.
    bool usable = ok && record.mirrorCount >= 0 && record.mirrors.size() <= size_t(SETTING_LIST_MAX);
    for (const stMirroringAllEntry &entry : record.mirrors) {
        // This exit is needed because the next line assigns usable afresh and would otherwise
        // forget an earlier bad entry.
        if (!usable)
            break;
        usable = validPort(entry.snifferPort) && entry.monitoredPorts.size() <= size_t(SETTING_LIST_MAX);
        for (const QPair<int, int> &pair : entry.monitoredPorts)
            usable = usable && validPort(pair.first);
    }
    // A failed read is not logged here, only a record that was read and then refused.
    if (ok && !usable)
        qCDebug(lcSettings, "settings: mirroring setting dropped: a port outside 1-24 or more than 33 entries");
    if (!usable) {
        m_switch.mirroringAll.mirrorCount = SETTING_VALUE_READ_FAILED;
        m_switch.mirroringAll.mirrors.clear();
        return;
    }
    m_switch.mirroringAll = record;
}

void CJXQ4700SettingData::markTagVlanFailed(tagVlanData_t &entry)
{
    // Takes no lock itself, so the caller must hold the VLAN-list mutex, as StoreTagVlanTable
    // does.
    entry.mode = SETTING_VALUE_READ_FAILED;
    entry.accessVlan.vlanId = 0;
    entry.trunkVlanList.clear();
}

void CJXQ4700SettingData::StoreTagVlanTable(bool ok, const std::list<stVlanPortVlanAllRep> &table)
{
    QMutexLocker lock(&m_vlanListMutex);
    if (!ok) {
        // One failed read covers the whole table, so all 24 ports are marked.
        for (tagVlanData_t &entry : m_port.tagVlan)
            markTagVlanFailed(entry);
        return;
    }
    for (const stVlanPortVlanAllRep &reply : table) {
        const qint64 port = ExtFuncValueInteger(reply.portNumber);
        // The port is tested as a 64-bit value before it becomes an index. Ports handled before a
        // bad one keep their new values, and later replies are not looked at.
        if (port < 1 || port > SETTING_PORT_COUNT) {
            qCDebug(lcSettings, "settings: VLAN table entry of port %lld ends the table", port);
            return;
        }
        tagVlanData_t &entry = m_port.tagVlan[size_t(port - 1)];
        const qint64 mode = ExtFuncValueInteger(reply.vlanMode);
        // Unlike a bad port number, an oversized list or an unknown mode fails this port alone,
        // and the loop goes on with the next.
        if (reply.vlanIds.size() > SETTING_LIST_MAX) {
            qCDebug(lcSettings, "settings: VLAN list of port %lld dropped: %d VLANs", port, int(reply.vlanIds.size()));
            markTagVlanFailed(entry);
            continue;
        }
        if (mode != 0 && mode != 1) {
            markTagVlanFailed(entry);
            continue;
        }
        entry.mode = int(mode);
        const int native = SettingValueFromSwitch(true, ExtFuncValueInteger(reply.nativeVlanId));
        entry.accessVlan.vlanId = native;
        // Emptied first because the entries are appended below; a second table would otherwise add
        // to the first.
        entry.trunkVlanList.clear();
        for (const ExtFuncStdValue &value : reply.vlanIds) {
            vlanData_t vlan;
            vlan.vlanId = SettingValueFromSwitch(true, ExtFuncValueInteger(value));
            vlan.vlanName = QStringLiteral("-");
            vlan.registNum = 0;
            // A trunk port's native VLAN is carried untagged, so it is no trunk member.
            vlan.joinFlag = (mode == 1 && vlan.vlanId == native) ? 0 : 1;
            // The first working entry with the same ID supplies the name and number. A VLAN the
            // window does not know keeps the name "-" and the number 0.
            for (const vlanData_t &known : qAsConst(m_switch.vlanList)) {
                if (known.vlanId == vlan.vlanId) {
                    vlan.vlanName = known.vlanName;
                    vlan.registNum = known.registNum;
                    break;
                }
            }
            entry.trunkVlanList.append(vlan);
        }
        vlanListSort(m_switch.vlanList);
    }
}
