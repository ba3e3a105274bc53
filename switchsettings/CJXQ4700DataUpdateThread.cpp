/*
 * Reads the current settings of one switch on a worker thread and passes them on value by value.
 * startRequest copies what the pass needs into members, connects the signals and starts the
 * thread; run then takes one of two reading sequences, chosen by model type. Each answer leaves as
 * a signal, and queued connections store it in the thread of the receiver, so the worker never
 * touches the settings data itself. A pause after the reads also notices a stop request, which
 * ends the pass early. A generation number lets answers of an older pass be dropped.
 */
#include "CJXQ4700DataUpdateThread.h"

#include "IQvzSettingCommandContext.h"

#include "common/QvzConvert.h"
#include "common/QvzTiming.h"
#include "facade/IQvzNetworkController.h"

#include <QPointer>

#include <cstring>

CJXQ4700DataUpdateThread::CJXQ4700DataUpdateThread(QObject *parent) : CQvzWorkerThread(parent)
{
    // Queued connections copy their arguments into an event, which requires the meta-type system
    // to know these two structures.
    qRegisterMetaType<StSettingMirroringRead>("StSettingMirroringRead");
    qRegisterMetaType<StSettingVlanTableRead>("StSettingVlanTableRead");
}

CJXQ4700DataUpdateThread::~CJXQ4700DataUpdateThread() = default;

long CJXQ4700DataUpdateThread::startRequest(IQvzSettingCommandContext *context, QObject *receiver)
{
    // A running pass reads the members below without a lock, so they may change only while the
    // thread is idle. Refusal returns -1 before anything is altered, so the pass under way goes on
    // undisturbed.
    if (isRunning() || !context || !receiver || !context->NetworkController() || !context->SettingData())
        return -1;
    CJXQ4700SettingData *data = context->SettingData();
    // Kept as a pointer and used by the thread until the pass ends, so the controller has to
    // outlive it.
    m_facade = context->NetworkController();
    // Cleared first, so that no byte of the former switch's address can remain if the conversion
    // does not fill them all.
    memset(m_mac, 0, sizeof m_mac);
    QVZCMN_ChgMacAddrStrToChar(data->settingMacAddr, m_mac);
    m_dispModelType = context->getDispModelType(data->settingMacAddr);
    // The upper bound keeps p - 1 within m_trunkLists during the pass; a negative count becomes 0,
    // which simply skips the port loops.
    m_maxPort = qBound(0, data->maxPort, SETTING_PORT_COUNT);
    m_maxFrameCounter = qBound(0, data->maxFrameCounter, SETTING_FRAME_COUNTER_SLOTS);
    // Copies the lists of all ports, not just up to m_maxPort, so none is left over from an
    // earlier switch. The thread walks these copies while the data may change.
    for (int p = 1; p <= SETTING_PORT_COUNT; ++p)
        m_trunkLists[size_t(p - 1)] = data->TrunkVlanListCopy(p);
    // Counting up before connecting makes earlier answers still waiting in the event queue stale
    // at once: after 4 becomes 5, whatever was sent for 4 is dropped.
    deliverTo(data, receiver, ++data->readerGeneration);
    // Has to come before start(): a stop request left from the last pass would end the new one at
    // its first pause.
    ClearStopRequest();
    start(QThread::InheritPriority);
    return 0;
}

// Does not wait for the thread. The pass ends at its next pause, after the read in progress has
// returned, and then reports PassFinished(true).
long CJXQ4700DataUpdateThread::stopRequest()
{
    RequestStop();
    return 0;
}

void CJXQ4700DataUpdateThread::deliverTo(CJXQ4700SettingData *data, QObject *receiver, int generation)
{
    // Without this, a second pass with the same receiver would store each answer through two
    // connections. It cuts all connections from this object to the receiver, PassFinished
    // included, so the receiver has to make its own ones after startRequest.
    disconnect(this, nullptr, receiver, nullptr);
    // A value reaches the data only while no later pass has been started; the thread
    // object itself may be gone by the time it arrives.
    auto current = [data, generation]() { return generation == data->readerGeneration; };
    // With the receiver as context, the lambda runs in the receiver's thread and no longer runs
    // once the receiver is destroyed. Mind the order: the signal carries port before value,
    // StoreSwitchValue takes value before port.
    connect(this, &CJXQ4700DataUpdateThread::SwitchValueRead, receiver,
            [data, current](int field, int port, int value) {
                if (current())
                    data->StoreSwitchValue(ESwitchSettingField(field), value, port);
            },
            Qt::QueuedConnection);
    // Here too the order changes: the signal has slot before value, StorePortValue takes the slot
    // last. All are plain integers, so the compiler would not notice a mix-up.
    connect(this, &CJXQ4700DataUpdateThread::PortValueRead, receiver,
            [data, current](int field, int port, int slot, int value) {
                if (current())
                    data->StorePortValue(EPortSettingField(field), port, value, slot);
            },
            Qt::QueuedConnection);
    connect(this, &CJXQ4700DataUpdateThread::AccessVlanRead, receiver,
            [data, current](int port, bool ok, int registNum, int vlanId) {
                if (current())
                    data->StoreAccessVlan(port, ok, registNum, vlanId);
            },
            Qt::QueuedConnection);
    // Position and registration number travel together, so the storing side can tell whether the
    // entry at that position is still the one that was asked about.
    connect(this, &CJXQ4700DataUpdateThread::TrunkJoinedRead, receiver,
            [data, current](int port, int position, int registNum, bool ok, int joined, int vlanId) {
                if (current())
                    data->StoreTrunkJoined(port, position, registNum, ok, joined, vlanId);
            },
            Qt::QueuedConnection);
    connect(this, &CJXQ4700DataUpdateThread::MirroringAllRead, receiver,
            [data, current](const StSettingMirroringRead &read) {
                if (current())
                    data->StoreMirroringAll(read.ok, read.record);
            },
            Qt::QueuedConnection);
    connect(this, &CJXQ4700DataUpdateThread::TagVlanTableRead, receiver,
            [data, current](const StSettingVlanTableRead &read) {
                if (current())
                    data->StoreTagVlanTable(read.ok, read.table);
            },
            Qt::QueuedConnection);
}

// Returns false when the pass is to stop. The reading functions turn that round: they return true
// for "abandoned".
bool CJXQ4700DataUpdateThread::step()
{
    return SleepFor(QvzTiming::Ms(QvzTiming::SettingReadStep), StopOnly);
}

void CJXQ4700DataUpdateThread::run()
{
    // The settings window the user opened shows what this pass reads: its requests go
    // before the monitor's polls to the same switch.
    const CQvzUserRequest user;
    // Only model type 0 takes the first sequence; every other value takes the second. The result
    // says whether the pass was cut short, not whether reads failed, and the signal is sent in
    // both cases.
    const bool abandoned = m_dispModelType == 0 ? getJXQ4700Setting() : getJXQ4610Setting();
    emit PassFinished(abandoned);
}

// A failed read does not end the pass: it is passed on as failed and the next setting is read.
// True is returned only when a pause reports a stop.
bool CJXQ4700DataUpdateThread::getJXQ4700Setting()
{
    IQvzNetworkController *f = m_facade;
    const unsigned char *mac = m_mac;
    // Shared by all reads below and captured by reference. After a failed read they may still hold
    // the previous answer, so the success flag has to go along with the value each time.
    int value = 0;
    bool on = false;
    // The read's answer is taken from `value` once the read has returned: an argument
    // would be evaluated in no fixed order with the read itself.
    auto switchValue = [&](ESwitchSettingField field, quint32 code) {
        emit SwitchValueRead(field, 0, SettingValueFromSwitch(code == 0, value));
        return step();
    };

    // The read is an argument of the lambda call, so it has finished and filled `value` before the
    // lambda's body looks at it. All following calls of this form rely on that.
    if (!switchValue(SWITCH_FIELD_LOOP_DETECT_COUNT, f->GetLoopdetectCount(&value, mac)))
        return true;
    if (!switchValue(SWITCH_FIELD_LOOP_DETECT_LINKDOWN, f->GetLoopdetectLinkdown(&value, mac)))
        return true;
    if (!switchValue(SWITCH_FIELD_LOOP_RECOVERY_TIMER, f->GetLoopdetectRecovery_timer(&value, mac)))
        return true;
    quint32 code = f->GetMirroringUse(&on, mac);
    emit SwitchValueRead(SWITCH_FIELD_MIRRORING_USE, 0, SettingFlagFromSwitch(code == 0, on));
    if (!step())
        return true;
    if (!switchValue(SWITCH_FIELD_MIRRORING_DEST_PORT, f->GetMirroringDest(&value, mac)))
        return true;

    // Mirror sources are asked by an index from 0 but reported by port number from 1: index 0 is
    // sent as port 1. The index is passed by address, so a copy keeps the loop counter out of the
    // call's reach.
    for (int i = 0; i < m_maxPort; ++i) {
        int index = i;
        bool rx = false;
        bool tx = false;
        const bool rxOk = f->GetMirroringSrcRx(&index, &rx, mac) == 0;
        // The transmit side is asked only when the receive side answered.
        const bool txOk = rxOk && f->GetMirroringSrcTx(&index, &tx, mac) == 0;
        emit SwitchValueRead(SWITCH_FIELD_MIRRORING_SRC, i + 1, MirroringSrcFromSwitch(rxOk, rx, txOk, tx));
        if (!step())
            return true;
    }

    for (int p = 1; p <= m_maxPort; ++p) {
        auto flagOf = [&](EPortSettingField field, quint32 c) {
            emit PortValueRead(field, p, 0, SettingFlagFromSwitch(c == 0, on));
            return step();
        };
        if (!flagOf(PORT_FIELD_PORT_USE, f->GetPortAction(&on, p, mac)))
            return true;
        if (!flagOf(PORT_FIELD_AUTO_CROSSOVER, f->GetClossStraightAutoCorrect(&on, p, mac)))
            return true;
        EPortSpeed speed = PORT_SPEED_AUTO;
        code = f->GetSpeed(&speed, p, mac);
        emit PortValueRead(PORT_FIELD_SPEED, p, 0, SettingValueFromSwitch(code == 0, speed));
        if (!step())
            return true;
        if (!flagOf(PORT_FIELD_SPEED_DOWNSHIFT, f->GetLinkSpeedDownShift(&on, p, mac)))
            return true;
        if (!flagOf(PORT_FIELD_FLOW_CONTROL, f->GetFlowControl(&on, p, mac)))
            return true;
        if (!flagOf(PORT_FIELD_LOOP_DETECT_PORT_USE, f->GetLoopDetect_Port(&on, p, mac)))
            return true;
        if (!flagOf(PORT_FIELD_BLOCKING_CONTROL_PACKET, f->GetShutoutSwitchControlPacket(&on, p, mac)))
            return true;
        if (!flagOf(PORT_FIELD_BLOCKING_DATA_PACKET, f->GetShutoutDataPacket(&on, p, mac)))
            return true;

        // QoS: one pause after all of it.
        eQos_Dscp_class dscpClass = QOS_DSCP_CLASS_OFF;
        eQos_Dscp_Type dscpType = QOS_DSCP_TYPE_OFF;
        // Both reads are made even if the first fails, since the two answers with their two flags
        // are combined into a single setting.
        const bool classOk = f->GetDscpRemarkingClass(&dscpClass, p, mac) == 0;
        const bool typeOk = f->GetDscpRemarkingType(&dscpType, p, mac) == 0;
        emit PortValueRead(PORT_FIELD_DSCP_REMARKING, p, 0, DscpRemarkingFromSwitch(typeOk, dscpType, classOk, dscpClass));
        eQos_Speed_Unit unit = QOS_SPEED_UNIT_3;
        // The speeds below are read in terms of this unit. Without it neither can be asked, so
        // both are reported as failed and the port's remaining settings are still read.
        if (f->GetQosSpeedUnit(&unit, mac) != 0) {
            emit PortValueRead(PORT_FIELD_SHAPING, p, 0, SETTING_VALUE_READ_FAILED);
            emit PortValueRead(PORT_FIELD_POLICING, p, 0, SETTING_VALUE_READ_FAILED);
        } else {
            eShaping_Speed shaping = SHAPING_SPEED_NOT_USED;
            // The speed is asked only when the use flag could be read; if either read fails,
            // shapingOk is false and the result is marked accordingly. Policing follows the same
            // pattern.
            const bool shapingOk = f->GetQosShapingUse(&on, p, mac) == 0
                && f->GetQosShapingSpeed(&shaping, unit, p, mac) == 0;
            emit PortValueRead(PORT_FIELD_SHAPING, p, 0, QosOptionFromSpeed(shapingOk, shaping));
            ePolicing_Speed policing = POLICING_SPEED_NOT_USED;
            const bool policingOk = f->GetQosPolicingUse(&on, p, mac) == 0
                && f->GetQosPolicingSpeed(&policing, unit, p, mac) == 0;
            emit PortValueRead(PORT_FIELD_POLICING, p, 0, QosOptionFromSpeed(policingOk, policing));
        }
        if (!step())
            return true;

        code = f->GetTagVLANMode(p, &value, mac);
        emit PortValueRead(PORT_FIELD_TAG_VLAN_MODE, p, 0, SettingValueFromSwitch(code == 0, value));
        if (!step())
            return true;

        // The access VLAN: its registration number, then that number's VLAN ID.
        int registNum = 0;
        int vlanId = 0;
        // The second read needs the number delivered by the first, so it is skipped when that
        // fails. One flag covers both.
        const bool accessOk = f->GetTagVLANAccess(p, &registNum, mac) == 0
            && f->GetTagVLANId(&vlanId, registNum, mac) == 0;
        emit AccessVlanRead(p, accessOk, registNum, vlanId);

        // Trunk membership of every VLAN of the port's trunk list as it was when the
        // pass started; the GUI thread drops an answer for an entry that changed since.
        const QList<vlanData_t> &trunk = m_trunkLists[size_t(p - 1)];
        for (int j = 0; j < trunk.size(); ++j) {
            const int number = trunk.at(j).registNum;
            int joined = 0;
            int id = 0;
            const bool ok = f->GetTagVLANTrunk(p, &joined, number, mac) == 0 && f->GetTagVLANId(&id, number, mac) == 0;
            emit TrunkJoinedRead(p, j, number, ok, joined, id);
            if (!step())
                return true;
        }
        // Comes in addition to the pause after each trunk entry: three entries give four pauses.
        // With an empty list it is the only one after the access VLAN reads.
        if (!step())
            return true;

        // Every port is asked about every group up to m_maxPort, so the work grows with the square
        // of the port count: 24 ports make 576 reads, each with its own pause.
        for (int g = 1; g <= m_maxPort; ++g) {
            code = f->GetMultipleVLAN(p, &value, g, mac);
            emit PortValueRead(PORT_FIELD_MULTIPLE_VLAN, p, g, SettingValueFromSwitch(code == 0, value));
            if (!step())
                return true;
        }

        // Counter slots start at 1, and the transmit and receive types of a slot share one pause.
        // A count of 0 skips the loop.
        for (int k = 1; k <= m_maxFrameCounter; ++k) {
            code = f->GetTxFrameCounter(p, k, &value, mac);
            emit PortValueRead(PORT_FIELD_TX_COUNTER_TYPE, p, k, SettingValueFromSwitch(code == 0, value));
            code = f->GetRxFrameCounter(p, k, &value, mac);
            emit PortValueRead(PORT_FIELD_RX_COUNTER_TYPE, p, k, SettingValueFromSwitch(code == 0, value));
            if (!step())
                return true;
        }

        code = f->GetPoeClassSetting(p, &value, mac);
        emit PortValueRead(PORT_FIELD_POE_CLASS, p, 0, SettingValueFromSwitch(code == 0, value));
        // Two pauses close a port's round; a stop noticed in the first one skips the second.
        if (!step() || !step())
            return true;
    }
    return false;
}

// Follows the same contract as getJXQ4700Setting, true meaning abandoned, but reads more settings
// for the switch as a whole and fewer per port.
bool CJXQ4700DataUpdateThread::getJXQ4610Setting()
{
    IQvzNetworkController *f = m_facade;
    const unsigned char *mac = m_mac;
    int value = 0;
    bool on = false;
    // The read's answer is taken from `value` once the read has returned: an argument
    // would be evaluated in no fixed order with the read itself.
    auto switchValue = [&](ESwitchSettingField field, quint32 code) {
        emit SwitchValueRead(field, 0, SettingValueFromSwitch(code == 0, value));
        return step();
    };

    if (!switchValue(SWITCH_FIELD_LED_MODE, f->GetLedBrightness(&value, mac)))
        return true;
    // From here on several calls take the address first and the value pointer second, the reverse
    // of the LED read above.
    if (!switchValue(SWITCH_FIELD_EEE, f->GetEnergySaving(mac, &value)))
        return true;
    if (!switchValue(SWITCH_FIELD_FLOW_CONTROL_SYSTEM_USE, f->GetFlowControlSystemUse(mac, &value)))
        return true;
    if (!switchValue(SWITCH_FIELD_LOOP_DETECT_SYSTEM_USE, f->GetLoopDetectSystemUse(mac, &value)))
        return true;
    // The whole mirroring setup comes in one read, so there is no loop over source ports here. The
    // signal takes record and success flag together.
    StSettingMirroringRead mirroring;
    mirroring.ok = f->GetMirroringAll(mac, &mirroring.record) == 0;
    emit MirroringAllRead(mirroring);
    if (!step())
        return true;
    if (!switchValue(SWITCH_FIELD_QOS_SYSTEM_USE, f->GetQosSystemUse(mac, &value)))
        return true;
    if (!switchValue(SWITCH_FIELD_IGMP_SNOOPING_SYSTEM_USE, f->GetIGMPSnoopingSystemUse(mac, &value)))
        return true;

    for (int p = 1; p <= m_maxPort; ++p) {
        auto flagOf = [&](EPortSettingField field, quint32 c) {
            emit PortValueRead(field, p, 0, SettingFlagFromSwitch(c == 0, on));
            return step();
        };
        if (!flagOf(PORT_FIELD_PORT_USE, f->GetPortAction(&on, p, mac)))
            return true;
        if (!flagOf(PORT_FIELD_AUTO_CROSSOVER, f->GetClossStraightAutoCorrect(&on, p, mac)))
            return true;
        EPortSpeed speed = PORT_SPEED_AUTO;
        const quint32 code = f->GetSpeed(&speed, p, mac);
        emit PortValueRead(PORT_FIELD_SPEED, p, 0, SettingValueFromSwitch(code == 0, speed));
        if (!step())
            return true;
        if (!flagOf(PORT_FIELD_BLOCKING_CONTROL_PACKET, f->GetShutoutSwitchControlPacket(&on, p, mac)))
            return true;

        // The whole tag-VLAN table, in the rounds of ports 1 and 2.
        if (p <= 2) {
            // A fresh table each time, so the second read starts without remains of the first. A
            // switch with a single port gets just one read.
            StSettingVlanTableRead table;
            table.ok = f->GetVlanPortVlanAll(mac, &table.table) == 0;
            emit TagVlanTableRead(table);
            if (!step())
                return true;
        }

        int state = 0;
        // The state is translated together with the success flag, so the initial 0 is not mistaken
        // for an answer when the read fails.
        const bool ok = f->GetPoeStatus(mac, p, &state) == 0;
        emit PortValueRead(PORT_FIELD_POE_SUPPLY, p, 0, PoeSupplyFromState(ok, state));
        if (!step() || !step())
            return true;
    }
    return false;
}
