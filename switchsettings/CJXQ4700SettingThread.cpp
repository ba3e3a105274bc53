/*
 * Sends the user's settings to the switch one command at a time, without blocking the window. A
 * request is queued with the switch's MAC address; startNext copies the working data into a
 * StSettingCommandRun, and the worker lets CSettingCommands act on that copy. Accepted values are
 * put into the copy, so finished can merge just the differences back under the VLAN list lock and
 * then report. startRequest must supply the context first. A factory reset goes on after its
 * command: a JXQ4700 gets its name back through timed retries, then finishFactoryReset rebuilds
 * the VLAN lists.
 */
#include "CJXQ4700SettingThread.h"

#include "IQvzSettingCommandContext.h"

#include "common/QvzConvert.h"
#include "common/QvzRequestSender.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "facade/IQvzNetworkController.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace {

// A flag of the working data: any non-zero value is on.
int flag(int value)
{
    return value != 0 ? 1 : 0;
}

// Indexes are the port number minus 1, so port 0 would arrive as -1 and is refused before an array
// is touched.
bool validIndex(int index)
{
    return index >= 0 && index < SETTING_PORT_COUNT;
}

// A speed the switch knows (1 auto to 6 1000 full duplex). Anything else is a speed
// the editor had no option for, kept as the switch has it.
bool knownSpeed(int speed)
{
    return speed >= PORT_SPEED_AUTO && speed <= PORT_SPEED_1000_FULL;
}

// A two-way setting the user chose (0 or 1). Anything else stands for a value the editor
// had no choice for, kept as the switch has it.
bool chosenFlag(int value)
{
    return value == 0 || value == 1;
}

} // namespace

// Qt looks up the argument types of a queued connection by name at run time, so this has to run
// before such a connection carries one of these types. The first two are registered under names
// without the _t.
void RegisterSettingCommandTypes()
{
    RegisterSettingDataTypes();
    qRegisterMetaType<InitReqSetval_t>("InitReqSetval");
    qRegisterMetaType<QosSetval_t>("QosSetval");
    qRegisterMetaType<QList<vlanData_t>>("QList<vlanData_t>");
    qRegisterMetaType<QList<int>>("QList<int>");
}

// One command's run on the worker: the copy of the window's working data it acts on, the
// window's answers as they were when it started, and what it leaves for the window's
// thread. The worker touches nothing else of the window.
struct StSettingCommandRun : public IQvzSettingCommandContext {
    // Says what finished does with the run: show the message, start the name tries, or end the
    // reset at once. factoryReset is the one command that moves it away from Report.
    enum After { Report, WriteNameBack, FinishReset };

    // Taken on the window's thread when the command starts.
    int kind = 0;
    int item = 0;
    QVariant value;
    int portIndex = -1;
    IQvzNetworkController *facade = nullptr;
    CJXQ4700SettingData data;
    // The two snapshots stay as they were at the start while data changes; comparing them with
    // data afterwards tells what the command itself changed.
    nowData_Switch_t switchBefore;
    nowData_Port_t portBefore;
    int dispModelType = 0;
    EModelNameType modelNameType = MODELNAME_TERMINAL;
    // Link states of the moment the command started, index 0 for port 1. The worker cannot ask the
    // window, so a link that changes during the run is not seen.
    std::array<bool, SETTING_PORT_COUNT> linkup{};
    QString nameToWrite; // a name try

    // Left by the run.
    SETTING_MESSAGE_E message = SETTING_MESSAGE_COMPLETE;
    After after = Report;
    QString resetName;
    bool notifyPorts = false;
    bool nameWritten = false;

    IQvzNetworkController *NetworkController() override { return facade; }
    CJXQ4700SettingData *SettingData() override { return &data; }
    int getDispModelType(const QByteArray &) override { return dispModelType; }
    // Takes port numbers from 1; port 0 or one past SETTING_PORT_COUNT counts as link down instead
    // of reading outside the array.
    bool isPortLinkup(unsigned port) override { return port >= 1 && port <= unsigned(SETTING_PORT_COUNT) && linkup[port - 1]; }
    EModelNameType ModelNameTypeOf(const QByteArray &) override { return modelNameType; }
    // The worker just leaves a note; finished passes the request on once the merge is done, so the
    // window updates from merged data.
    void NotifyPortConnectUpdateRequest() override { notifyPorts = true; }
    // Both belong to the end of a factory reset, which runs on the window's thread.
    int ReadLabelSettingVlanList(QList<vlanData_t> *) override { return 0; }
    QList<int> OtherSwitchVlanIds() override { return {}; }
};

namespace {

// ---- Back into the window's working data: what the command changed, and only that ----

bool sameMirroring(const stMirroringAll &a, const stMirroringAll &b)
{
    if (a.mirrorCount != b.mirrorCount || a.mirrors.size() != b.mirrors.size())
        return false;
    // The size check above comes first because this form of std::equal reads the second list for
    // the full length of the first.
    return std::equal(a.mirrors.cbegin(), a.mirrors.cend(), b.mirrors.cbegin(),
                      [](const stMirroringAllEntry &x, const stMirroringAllEntry &y) {
                          return x.snifferPort == y.snifferPort && x.monitoredCount == y.monitoredCount
                              && x.monitoredPorts == y.monitoredPorts;
                      });
}

// A three-way merge of one value: before and after belong to the command, target to the window.
// With before 1 and after 1, a target that was read as 3 meanwhile stays 3; with after 2 it
// becomes 2.
template <typename T>
void takeChanged(const T &before, const T &after, T &target)
{
    if (!(before == after))
        target = after;
}

// Being a plain function, this one wins over the template for mirroring records and compares them
// through sameMirroring. A change in one entry replaces the whole record.
void takeChanged(const stMirroringAll &before, const stMirroringAll &after, stMirroringAll &target)
{
    if (!sameMirroring(before, after))
        target = after;
}

// Merges the three parts on their own, so a command that changed just the mode does not put back
// an older access VLAN or trunk list. The trunk list counts as one value.
void takeChanged(const tagVlanData_t &before, const tagVlanData_t &after, tagVlanData_t &target)
{
    takeChanged(before.mode, after.mode, target.mode);
    takeChanged(before.accessVlan, after.accessVlan, target.accessVlan);
    takeChanged(before.trunkVlanList, after.trunkVlanList, target.trunkVlanList);
}

// Element by element: a port the command did not touch keeps what the window holds.
template <typename T, std::size_t N>
void takeChanged(const std::array<T, N> &before, const std::array<T, N> &after, std::array<T, N> &target)
{
    // An element that is itself a std::array comes back to this template, so nested tables merge
    // value by value. The overloads for single records have to stay above it: a call inside a
    // template does not find an overload in this unnamed namespace that is declared later.
    for (std::size_t i = 0; i < N; ++i)
        takeChanged(before[i], after[i], target[i]);
}

// A field added to either record is merged here too: the sizes below fail to build until it is.
static_assert(sizeof(nowData_Switch_t) == 192, "merge every field of nowData_Switch_t in mergeSwitch");
static_assert(sizeof(nowData_Port_t) == 5472, "merge every field of nowData_Port_t in mergePort");

// Works only where the records are named b, a and t, as in the two functions below; it is
// undefined again after them.
#define TAKE_CHANGED(field) takeChanged(b.field, a.field, t.field)

// b is the snapshot, a the copy after the run and t the window's own record. The caller has to
// hold the VLAN list lock, as finished does.
void mergeSwitch(const nowData_Switch_t &b, const nowData_Switch_t &a, nowData_Switch_t &t)
{
    TAKE_CHANGED(systemName);
    TAKE_CHANGED(powerSavingMode);
    TAKE_CHANGED(loopDetectCount);
    TAKE_CHANGED(loopDetectLinkdown);
    TAKE_CHANGED(loopRecoveryTimer);
    TAKE_CHANGED(mirroringUse);
    TAKE_CHANGED(mirroringDestPort);
    TAKE_CHANGED(mirroringSrc);
    TAKE_CHANGED(vlanList);
    TAKE_CHANGED(ledMode);
    TAKE_CHANGED(eee);
    TAKE_CHANGED(flowControlSystemUse);
    TAKE_CHANGED(loopDetectSystemUse);
    TAKE_CHANGED(qosSystemUse);
    TAKE_CHANGED(igmpSnoopingSystemUse);
    TAKE_CHANGED(mirroringAll);
}

// Fields that are arrays over the ports merge slot by slot, so a command for port 3 carries back
// its own slot and leaves what was read for the other ports meanwhile.
void mergePort(const nowData_Port_t &b, const nowData_Port_t &a, nowData_Port_t &t)
{
    TAKE_CHANGED(portUse);
    TAKE_CHANGED(autoCrossover);
    TAKE_CHANGED(speed);
    TAKE_CHANGED(speedDownshift);
    TAKE_CHANGED(flowControl);
    TAKE_CHANGED(loopDetectPortUse);
    TAKE_CHANGED(blockingControlPacket);
    TAKE_CHANGED(blockingDataPacket);
    TAKE_CHANGED(dscpRemarking);
    TAKE_CHANGED(shaping);
    TAKE_CHANGED(policing);
    TAKE_CHANGED(tagVlan);
    TAKE_CHANGED(multipleVlan);
    TAKE_CHANGED(txCounterType);
    TAKE_CHANGED(rxCounterType);
    TAKE_CHANGED(poeClass);
    TAKE_CHANGED(poeSupply);
}

#undef TAKE_CHANGED

// ---- The commands, on the worker ----------------------------------------------------------

class CSettingCommands
{
public:
    // m_context is the same run seen through its interface: questions to the window are answered
    // from what was stored at the start.
    explicit CSettingCommands(StSettingCommandRun &run) : m_run(run), m_context(&run) {}

    void runSwitch(int rowIdx, const QVariant &val);
    void runPort(int rowIdx, const QVariant &val, int index);

private:
    bool ready(unsigned char *mac);
    // Just stores the message; it is shown later, when finished runs on the window's thread.
    void report(SETTING_MESSAGE_E message) { m_run.message = message; }
    bool failed(const char *operation, int line, quint32 code);
    SETTING_MESSAGE_E setOnOff(int item, int value, const unsigned char *mac);
    SETTING_MESSAGE_E setLoopDetect(const nowData_Switch_t &edited, const unsigned char *mac);
    SETTING_MESSAGE_E setPortMirroring(const nowData_Switch_t &edited, const unsigned char *mac);
    SETTING_MESSAGE_E deleteVlans(const QList<vlanData_t> &deleted, const unsigned char *mac);
    SETTING_MESSAGE_E setMirroringAll(const unsigned char *mac);
    // The factory reset: false when it ended at once (message set), true when it goes on
    // on the window's thread.
    bool factoryReset(const InitReqSetval_t &value, const unsigned char *mac, SETTING_MESSAGE_E &message);
    // Item 1 for one family: message 2 on a failed write, unchanged otherwise.
    void execPortActionMessage_JXQ4700(nowData_Port_t &value, int index, unsigned port, SETTING_MESSAGE_E &message);
    void execPortActionMessage_JXQ4610(nowData_Port_t &value, int index, unsigned port, SETTING_MESSAGE_E &message);
    // Item 14 for one family: message 2, 4 or 12 on failure.
    void execTagVlanSetMessage_JXQ4700(nowData_Port_t *value, int index, unsigned port, SETTING_MESSAGE_E &message);
    void execTagVlanSetMessage_JXQ4610(nowData_Port_t *value, int index, unsigned port, SETTING_MESSAGE_E &message);
    // The three setters from here on touch message only on failure, so the caller has to start it
    // as SETTING_MESSAGE_COMPLETE.
    void setQos(const QosSetval_t &q, int index, unsigned port, const unsigned char *mac, SETTING_MESSAGE_E &message);
    void setMultipleVlan(const QList<int> &groups, int index, unsigned port, const unsigned char *mac,
                         SETTING_MESSAGE_E &message);
    void setFrameCounters(const nowData_Port_t &value, int index, unsigned port, const unsigned char *mac,
                          SETTING_MESSAGE_E &message);

    StSettingCommandRun &m_run;
    IQvzSettingCommandContext *m_context;
    const char *m_slot = ""; // the slot a failure line names
};

// Fills mac, which needs room for six bytes, from the MAC text of the working data. Without a
// network controller it returns false and leaves six zero bytes, and the caller must send nothing.
bool CSettingCommands::ready(unsigned char *mac)
{
    memset(mac, 0, 6);
    if (!m_context->NetworkController())
        return false;
    QVZCMN_ChgMacAddrStrToChar(m_context->SettingData()->settingMacAddr, mac);
    return true;
}

// True means failure. The facade call is written as the argument, so in failed(a) || failed(b) the
// second request is not sent once the first has failed; several commands rely on that. Code 0 is
// success and is not logged.
bool CSettingCommands::failed(const char *operation, int line, quint32 code)
{
    if (code == 0)
        return false;
    qCDebug(lcSettings, "[ERR][%s][%d] %s Failed. (code:0x%08X)", m_slot, line, operation, code);
    return true;
}

// ---- Switch items ------------------------------------------------------------------------

void CSettingCommands::runSwitch(int rowIdx, const QVariant &val)
{
    // Runs one switch item and leaves one message. Values arrive as a QVariant whose type depends
    // on the item: a string for the name, an int for the two-way settings, a whole
    // nowData_Switch_t for loop detection and port mirroring. Asking the variant for a type it
    // cannot give yields a default value, so the sender has to match.
    m_slot = "execVRMPMessage_Switch";
    unsigned char mac[6];
    if (!ready(mac)) {
        report(SETTING_MESSAGE_FAILED);
        return;
    }
    IQvzNetworkController *facade = m_context->NetworkController();
    // This is the run's copy. Assigning to it after an accepted write is what makes the value
    // reach the window, because the merge looks at differences only.
    nowData_Switch_t &now = m_context->SettingData()->nowDataSwitch();
    SETTING_MESSAGE_E message = SETTING_MESSAGE_COMPLETE;

    switch (rowIdx) {
    case CJXQ4700SettingThread::SWITCH_ITEM_NAME:
        if (failed("ChangeSwitchName", __LINE__, facade->ChangeSwitchName(val.toString(), mac)))
            message = SETTING_MESSAGE_FAILED;
        break;
    case CJXQ4700SettingThread::SWITCH_ITEM_POWER_SAVING: {
        const int mode = val.toInt();
        // No mode chosen: nothing to set and nothing to restart for.
        if (!chosenFlag(mode))
            break;
        if (mode != now.powerSavingMode) {
            // Brightness goes before the mode. If either is refused the restart is skipped and the
            // old mode stays recorded, so choosing the mode again sends both once more.
            if (failed("SetLedBrightness", __LINE__, facade->SetLedBrightness(mode, mac))
                || failed("SetPSMode", __LINE__, facade->SetPSMode(mode, mac))) {
                message = SETTING_MESSAGE_FAILED;
                break;
            }
            now.powerSavingMode = mode;
        }
        // The mode takes effect only after a restart, so the switch restarts either way.
        message = failed("ReqRestart", __LINE__, facade->ReqRestart(mac)) ? SETTING_MESSAGE_FAILED
                                                                         : SETTING_MESSAGE_REBOOT_DONE;
        break;
    }
    case CJXQ4700SettingThread::SWITCH_ITEM_LOOP_DETECT:
        message = setLoopDetect(val.value<nowData_Switch_t>(), mac);
        break;
    case CJXQ4700SettingThread::SWITCH_ITEM_PORT_MIRRORING:
        message = setPortMirroring(val.value<nowData_Switch_t>(), mac);
        break;
    case CJXQ4700SettingThread::SWITCH_ITEM_VLAN_DELETE:
        message = deleteVlans(val.value<QList<vlanData_t>>(), mac);
        break;
    // Six on/off items share one method; setOnOff treats an item it does not list as IGMP
    // snooping, so a new case here needs one there too.
    case CJXQ4700SettingThread::SWITCH_ITEM_LED_MODE:
    case CJXQ4700SettingThread::SWITCH_ITEM_EEE:
    case CJXQ4700SettingThread::SWITCH_ITEM_FLOW_CONTROL:
    case CJXQ4700SettingThread::SWITCH_ITEM_LOOP_DETECT_USE:
    case CJXQ4700SettingThread::SWITCH_ITEM_QOS:
    case CJXQ4700SettingThread::SWITCH_ITEM_IGMP_SNOOPING:
        message = setOnOff(rowIdx, val.toInt(), mac);
        break;
    case CJXQ4700SettingThread::SWITCH_ITEM_MIRRORING_ALL:
        message = setMirroringAll(mac);
        break;
    case CJXQ4700SettingThread::SWITCH_ITEM_COUNTER_RESET:
        if (failed("ClearCounter", __LINE__, facade->ClearCounter(mac)))
            message = SETTING_MESSAGE_FAILED;
        break;
    case CJXQ4700SettingThread::SWITCH_ITEM_RESTART:
        message = failed("ReqRestart", __LINE__, facade->ReqRestart(mac)) ? SETTING_MESSAGE_FAILED
                                                                         : SETTING_MESSAGE_REBOOT_DONE;
        break;
    case CJXQ4700SettingThread::SWITCH_ITEM_FACTORY_RESET:
        // True means that after was set and finished goes on with the reset, so no message is
        // stored here. False carries the failure to the report below.
        if (factoryReset(val.value<InitReqSetval_t>(), mac, message))
            return; // reported once the reset has ended on the window's thread
        break;
    default:
        break; // an item without a command: nothing to send
    }
    report(message);
}

// The first switch statement picks the stored field and the log name, the second sends; between
// them an unchanged value, or one other than 0 and 1, ends as complete without a request. Both
// statements must know the same items, or a value would be sent for one setting and recorded for
// another.
SETTING_MESSAGE_E CSettingCommands::setOnOff(int item, int value, const unsigned char *mac)
{
    IQvzNetworkController *facade = m_context->NetworkController();
    nowData_Switch_t &now = m_context->SettingData()->nowDataSwitch();
    int *field = nullptr;
    const char *name = "";
    quint32 code = 0;
    switch (item) {
    case CJXQ4700SettingThread::SWITCH_ITEM_LED_MODE:
        field = &now.ledMode;
        name = "SetLedBrightness";
        break;
    case CJXQ4700SettingThread::SWITCH_ITEM_EEE:
        field = &now.eee;
        name = "Set EEE";
        break;
    case CJXQ4700SettingThread::SWITCH_ITEM_FLOW_CONTROL:
        field = &now.flowControlSystemUse;
        name = "Set FlowControl";
        break;
    case CJXQ4700SettingThread::SWITCH_ITEM_LOOP_DETECT_USE:
        field = &now.loopDetectSystemUse;
        name = "Set LoopDetect";
        break;
    case CJXQ4700SettingThread::SWITCH_ITEM_QOS:
        field = &now.qosSystemUse;
        name = "Set QoS";
        break;
    default:
        field = &now.igmpSnoopingSystemUse;
        name = "Set IGMP Snooping";
        break;
    }
    if (value == *field || !chosenFlag(value))
        return SETTING_MESSAGE_COMPLETE;
    switch (item) {
    case CJXQ4700SettingThread::SWITCH_ITEM_LED_MODE: code = facade->SetLedBrightness(value, mac); break;
    case CJXQ4700SettingThread::SWITCH_ITEM_EEE: {
        // SetEnergySaving takes a pointer, so it gets a local copy and value is still what the
        // user chose when it is stored below.
        int sent = value;
        code = facade->SetEnergySaving(mac, &sent);
        break;
    }
    case CJXQ4700SettingThread::SWITCH_ITEM_FLOW_CONTROL: code = facade->SetFlowControlSystemUse(mac, value); break;
    case CJXQ4700SettingThread::SWITCH_ITEM_LOOP_DETECT_USE: code = facade->SetLoopDetectSystemUse(mac, value); break;
    case CJXQ4700SettingThread::SWITCH_ITEM_QOS: code = facade->SetQoSSystemUse(mac, value); break;
    default: code = facade->SetIGMPSnoopingSystemUse(mac, value); break;
    }
    if (failed(name, __LINE__, code))
        return SETTING_MESSAGE_FAILED;
    *field = value;
    return SETTING_MESSAGE_COMPLETE;
}

// Sends up to three settings and records each as soon as it is accepted. A refusal ends the method
// there: the earlier values stay recorded and a second try sends just what is left.
SETTING_MESSAGE_E CSettingCommands::setLoopDetect(const nowData_Switch_t &edited, const unsigned char *mac)
{
    IQvzNetworkController *facade = m_context->NetworkController();
    nowData_Switch_t &now = m_context->SettingData()->nowDataSwitch();
    // A count, action or time the editor hands back as not chosen (-1) is kept.
    if (edited.loopDetectCount >= 0 && edited.loopDetectCount != now.loopDetectCount) {
        if (failed("SetLoopdetectCount", __LINE__, facade->SetLoopdetectCount(edited.loopDetectCount, mac)))
            return SETTING_MESSAGE_FAILED;
        now.loopDetectCount = edited.loopDetectCount;
    }
    // Actions other than 0 and 2 are not sent. With action 0 and a new recovery time, the action
    // goes out and the time is left, because the last step asks for action 2.
    const bool action = edited.loopDetectLinkdown == 0 || edited.loopDetectLinkdown == 2;
    if (action && edited.loopDetectLinkdown != now.loopDetectLinkdown) {
        if (failed("SetLoopdetectLinkdown", __LINE__, facade->SetLoopdetectLinkdown(edited.loopDetectLinkdown, mac)))
            return SETTING_MESSAGE_FAILED;
        now.loopDetectLinkdown = edited.loopDetectLinkdown;
    }
    // The recovery time matters only to the action that releases the port again.
    if (edited.loopDetectLinkdown == 2 && edited.loopRecoveryTimer >= 0
        && edited.loopRecoveryTimer != now.loopRecoveryTimer) {
        if (failed("SetLoopdetectRecovery_timer", __LINE__,
                   facade->SetLoopdetectRecovery_timer(edited.loopRecoveryTimer, mac)))
            return SETTING_MESSAGE_FAILED;
        now.loopRecoveryTimer = edited.loopRecoveryTimer;
    }
    return SETTING_MESSAGE_COMPLETE;
}

SETTING_MESSAGE_E CSettingCommands::setPortMirroring(const nowData_Switch_t &edited, const unsigned char *mac)
{
    IQvzNetworkController *facade = m_context->NetworkController();
    CJXQ4700SettingData *data = m_context->SettingData();
    nowData_Switch_t &now = data->nowDataSwitch();
    // Keeps the loop inside the arrays whatever maxPort holds: a negative count gives 0 ports, one
    // above SETTING_PORT_COUNT is cut to it.
    const int ports = qBound(0, data->maxPort, SETTING_PORT_COUNT);
    // A use or sniffer port the editor had no choice for (one that failed to read) is
    // left as it is.
    if (chosenFlag(edited.mirroringUse) && edited.mirroringUse != now.mirroringUse) {
        if (failed("SetMirroringUse", __LINE__, facade->SetMirroringUse(edited.mirroringUse != 0, mac)))
            return SETTING_MESSAGE_FAILED;
        now.mirroringUse = edited.mirroringUse;
    }
    // The sniffer port is a port number from 1, unlike the index in the loop below, so 0 counts as
    // not chosen.
    const bool destChosen = edited.mirroringDestPort >= 1 && edited.mirroringDestPort <= ports;
    if (destChosen && edited.mirroringDestPort != now.mirroringDestPort) {
        if (failed("SetMirroringDest", __LINE__, facade->SetMirroringDest(edited.mirroringDestPort, mac)))
            return SETTING_MESSAGE_FAILED;
        now.mirroringDestPort = edited.mirroringDestPort;
    }
    for (int i = 0; i < ports; ++i) {
        // The codes are 0 for neither direction, 1 for transmit, 2 for receive and 3 for both.
        // Changing a port from 1 to 3 sends receive on and then transmit on; the code is stored
        // once both were accepted.
        const int d = edited.mirroringSrc[size_t(i)];
        // A direction the editor could not show (one that failed to read) is left as it is.
        if (d == now.mirroringSrc[size_t(i)] || d < 0 || d > 3)
            continue;
        // The facade takes the port index (port number - 1) for these two.
        if (failed("SetMirroringSrcRx", __LINE__, facade->SetMirroringSrcRx(i, d == 2 || d == 3, mac))
            || failed("SetMirroringSrcTx", __LINE__, facade->SetMirroringSrcTx(i, d == 1 || d == 3, mac)))
            return SETTING_MESSAGE_FAILED;
        now.mirroringSrc[size_t(i)] = d;
    }
    return SETTING_MESSAGE_COMPLETE;
}

// Goes through the ports and takes the deleted VLANs off according to the mode: access (0), trunk
// (1) or hybrid (2). A port in trouble does not end the loop, and the last such port decides the
// message. If port 2 is a linked-up trunk and port 5 is refused, the user sees the failure of port
// 5.
SETTING_MESSAGE_E CSettingCommands::deleteVlans(const QList<vlanData_t> &deleted, const unsigned char *mac)
{
    IQvzNetworkController *facade = m_context->NetworkController();
    CJXQ4700SettingData *data = m_context->SettingData();
    nowData_Port_t &port = data->nowDataPort();
    // What an access port shows after losing its VLAN: the first VLAN of the working list, or a
    // built-in default entry when that list is empty.
    const vlanData_t fallback = data->getVlanList().isEmpty() ? vlanData_t{1, 1, QStringLiteral("default"), 0}
                                                              : data->getVlanList().first();
    SETTING_MESSAGE_E result = SETTING_MESSAGE_COMPLETE;

    // The port's access VLAN goes back to the default VLAN. False when the switch refused.
    auto resetAccess = [&](int p) {
        port.tagVlan[size_t(p - 1)].accessVlan = fallback;
        return !failed("SetTagVLANAccess", __LINE__, facade->SetTagVLANAccess(p, 1, mac));
    };
    // Takes the VLAN off the port's trunk. False when the switch refused.
    auto leaveTrunk = [&](int p, const vlanData_t &vlan) {
        // The trunk call names the VLAN by registNum alone, so the id is set for that number
        // first; flag 0 then takes the port out. A refused id skips the trunk call.
        return !failed("SetTagVLANId", __LINE__, facade->SetTagVLANId(vlan.vlanId, vlan.registNum, mac))
            && !failed("SetTagVLANTrunk", __LINE__, facade->SetTagVLANTrunk(p, 0, vlan.registNum, mac));
    };

    const int ports = qBound(0, data->maxPort, SETTING_PORT_COUNT);
    for (int p = 1; p <= ports; ++p) {
        // A reference, not a copy: once resetAccess has run, entry.accessVlan is the fallback, and
        // the deleted VLANs still to come are compared with that.
        const tagVlanData_t &entry = port.tagVlan[size_t(p - 1)];
        switch (entry.mode) {
        case 0:
            for (const vlanData_t &vlan : deleted) {
                if (vlan.vlanId == entry.accessVlan.vlanId) {
                    if (!resetAccess(p))
                        result = SETTING_MESSAGE_FAILED;
                    break;
                }
            }
            break;
        case 1:
            // A linked-up trunk port gets no request at all. This break leaves the switch
            // statement, and the loop goes on with the next port.
            if (m_context->isPortLinkup(unsigned(p))) {
                result = SETTING_MESSAGE_NEIGHBOUR_NOT_TRUNK;
                break;
            }
            for (const vlanData_t &vlan : deleted) {
                if (!leaveTrunk(p, vlan)) {
                    result = SETTING_MESSAGE_FAILED;
                    break;
                }
            }
            break;
        case 2:
            for (const vlanData_t &vlan : deleted) {
                // A hybrid port can carry the VLAN both ways, so it loses the access setting first
                // and the trunk membership after. A refusal ends the work on this port.
                if (vlan.vlanId == entry.accessVlan.vlanId && !resetAccess(p)) {
                    result = SETTING_MESSAGE_FAILED;
                    break;
                }
                if (!leaveTrunk(p, vlan)) {
                    result = SETTING_MESSAGE_FAILED;
                    break;
                }
            }
            break;
        default:
            result = SETTING_MESSAGE_ABNORMAL;
            break;
        }
    }
    // Asked for even after a failure, because other ports may have changed.
    m_context->NotifyPortConnectUpdateRequest();
    return result;
}

SETTING_MESSAGE_E CSettingCommands::setMirroringAll(const unsigned char *mac)
{
    IQvzNetworkController *facade = m_context->NetworkController();
    CJXQ4700SettingData *data = m_context->SettingData();
    const CJXQ4700SettingCommon common(nullptr);
    // The edited record comes from mirroringAllEdit, copied when the command started, not from the
    // command's value. A true result here is taken as no difference, and nothing is sent.
    if (common.compairMirroringSetData(&data->mirroringAllEdit, &data->nowDataSwitch().mirroringAll))
        return SETTING_MESSAGE_COMPLETE;
    stMirroringAll edited = data->mirroringAllEdit;
    if (failed("SetMirroringAll", __LINE__, facade->SetMirroringAll(mac, &edited)))
        return SETTING_MESSAGE_FAILED;
    // The switch's own view of the record, not the copy sent, becomes the working one.
    stMirroringAll read;
    const quint32 code = facade->GetMirroringAll(mac, &read);
    // StoreMirroringAll is told whether the read worked before the code is judged. A failed read
    // is reported as a failure even though the write was accepted.
    data->StoreMirroringAll(code == 0, read);
    return failed("GetMirroringAll", __LINE__, code) ? SETTING_MESSAGE_FAILED : SETTING_MESSAGE_COMPLETE;
}

bool CSettingCommands::factoryReset(const InitReqSetval_t &value, const unsigned char *mac,
                                         SETTING_MESSAGE_E &message)
{
    IQvzNetworkController *facade = m_context->NetworkController();
    CJXQ4700SettingData *data = m_context->SettingData();
    const bool jxq4700 = m_context->getDispModelType(data->settingMacAddr) == 0;
    quint32 code = 0;
    if (jxq4700) {
        code = facade->setInitRequest(mac);
    } else {
        code = facade->execColdStart(mac);
        // The JXQ4610-16G restarts before it answers a cold start.
        if (m_context->ModelNameTypeOf(data->settingMacAddr) == MODELNAME_JXQ4610_16G)
            code = 0;
    }
    if (failed(jxq4700 ? "setInitRequest" : "execColdStart", __LINE__, code)) {
        message = SETTING_MESSAGE_FAILED;
        return false;
    }
    // The defaults go into the copy and reach the window through the merge, so fields that equal
    // the snapshot are not replaced. This comes after the request was accepted; a refused reset
    // leaves the copy untouched.
    data->initNowDataSwitch_Default(&data->nowDataSwitch());
    data->initNowDataPort_Default(&data->nowDataPort());
    // A JXQ4700 switch takes its name back first; the reset ends on the window's thread.
    m_run.after = jxq4700 ? StSettingCommandRun::WriteNameBack : StSettingCommandRun::FinishReset;
    m_run.resetName = value.switchName;
    return true;
}

// ---- Port items ------------------------------------------------------------------------------

void CSettingCommands::runPort(int rowIdx, const QVariant &val, int index)
{
    // Runs one item for one port. The index is checked once here for all items, before the arrays
    // are used; the port number sent to the switch is index + 1. An item without a case reports
    // complete.
    m_slot = "execVRMPMessage_Port";
    unsigned char mac[6];
    if (!ready(mac)) {
        report(SETTING_MESSAGE_FAILED);
        return;
    }
    CJXQ4700SettingData *data = m_context->SettingData();
    SETTING_MESSAGE_E message = SETTING_MESSAGE_COMPLETE;
    const unsigned port = unsigned(index + 1);
    if (!validIndex(index)) {
        qCDebug(lcSettings, "settings: port item %d for port index %d refused", rowIdx, index);
        report(SETTING_MESSAGE_FAILED);
        return;
    }
    const bool jxq4700 = m_context->getDispModelType(data->settingMacAddr) == 0;

    switch (rowIdx) {
    case CJXQ4700SettingThread::PORT_ITEM_BASIC: {
        // The value holds a record for all ports, but just the slot at index is read; edits in
        // other slots are not sent.
        nowData_Port_t value = val.value<nowData_Port_t>();
        if (jxq4700)
            execPortActionMessage_JXQ4700(value, index, port, message);
        else
            execPortActionMessage_JXQ4610(value, index, port, message);
        break;
    }
    case CJXQ4700SettingThread::PORT_ITEM_QOS:
        setQos(val.value<QosSetval_t>(), index, port, mac, message);
        break;
    case CJXQ4700SettingThread::PORT_ITEM_TAG_VLAN: {
        nowData_Port_t value = val.value<nowData_Port_t>();
        if (jxq4700)
            execTagVlanSetMessage_JXQ4700(&value, index, port, message);
        else
            execTagVlanSetMessage_JXQ4610(&value, index, port, message);
        // Requested whatever the outcome, since a tag VLAN command can fail after part of it was
        // accepted.
        m_context->NotifyPortConnectUpdateRequest();
        break;
    }
    case CJXQ4700SettingThread::PORT_ITEM_MULTIPLE_VLAN:
        setMultipleVlan(val.value<QList<int>>(), index, port, mac, message);
        break;
    case CJXQ4700SettingThread::PORT_ITEM_FRAME_COUNTER:
        setFrameCounters(val.value<nowData_Port_t>(), index, port, mac, message);
        break;
    case CJXQ4700SettingThread::PORT_ITEM_POE_CLASS: {
        const int v = val.toInt();
        int &now = data->nowDataPort().poeClass[size_t(index)];
        // Only a class of the list (none, class 3, class 4) is sent; no option chosen keeps it.
        if (v != now && (v == 0 || v == 4 || v == 5)) {
            if (failed("SetPoeClassSetting", __LINE__,
                       m_context->NetworkController()->SetPoeClassSetting(int(port), v, mac)))
                message = SETTING_MESSAGE_FAILED;
            else
                now = v;
        }
        break;
    }
    case CJXQ4700SettingThread::PORT_ITEM_POE_SUPPLY: {
        const int v = val.toInt();
        int &now = data->nowDataPort().poeSupply[size_t(index)];
        // No option chosen (a supply that failed to read, left as it was) sends nothing.
        if (v == now || v == SETTING_VALUE_READING)
            break;
        // Unlike the PoE class, where an unknown value is passed over, another value here is a
        // failure.
        if (v != 0 && v != 1) {
            message = SETTING_MESSAGE_FAILED;
            break;
        }
        // Request 2 starts the supply, 1 stops it.
        if (failed("SetPoeSupply", __LINE__, m_context->NetworkController()->SetPoeSupply(mac, int(port), v == 0 ? 2 : 1)))
            message = SETTING_MESSAGE_FAILED;
        else
            now = v;
        break;
    }
    default:
        break;
    }
    report(message);
}

// A table drives the eight settings: each step names its field, its text for the failure line and
// the call that sends it. Steps run in table order and each accepted value is recorded at once, so
// after a refusal a second try with the same values starts at the refused setting.
void CSettingCommands::execPortActionMessage_JXQ4700(nowData_Port_t &value, int index, unsigned port,
                                                          SETTING_MESSAGE_E &message)
{
    unsigned char mac[6];
    if (!ready(mac) || !validIndex(index)) {
        message = SETTING_MESSAGE_FAILED;
        return;
    }
    IQvzNetworkController *f = m_context->NetworkController();
    nowData_Port_t &now = m_context->SettingData()->nowDataPort();
    const size_t i = size_t(index);
    const int p = int(port);
    struct Step {
        SettingPortInts nowData_Port_t::*field;
        const char *name;
        std::function<quint32(int)> send;
    };
    // The lambdas capture mac, f and p by reference, which holds because the table is used up
    // within this call.
    const Step steps[] = {
        {&nowData_Port_t::portUse, "SetPortAction", [&](int v) { return f->SetPortAction(v != 0, p, mac); }},
        {&nowData_Port_t::autoCrossover, "SetClossStraightAutoCorrect",
         [&](int v) { return f->SetClossStraightAutoCorrect(v != 0, p, mac); }},
        {&nowData_Port_t::speed, "SetSpeed", [&](int v) { return f->SetSpeed(EPortSpeed(v), p, mac); }},
        {&nowData_Port_t::speedDownshift, "SetLinkSpeedDownShift",
         [&](int v) { return f->SetLinkSpeedDownShift(v != 0, p, mac); }},
        {&nowData_Port_t::flowControl, "SetFlowControl", [&](int v) { return f->SetFlowControl(v != 0, p, mac); }},
        {&nowData_Port_t::loopDetectPortUse, "SetLoopDetect_Port",
         [&](int v) { return f->SetLoopDetect_Port(v != 0, p, mac); }},
        {&nowData_Port_t::blockingControlPacket, "SetShutoutSwitchControlPacket",
         [&](int v) { return f->SetShutoutSwitchControlPacket(v != 0, p, mac); }},
        {&nowData_Port_t::blockingDataPacket, "SetShutoutDataPacket",
         [&](int v) { return f->SetShutoutDataPacket(v != 0, p, mac); }},
    };
    for (const Step &step : steps) {
        const bool speed = step.field == &nowData_Port_t::speed;
        // A flag the editor had no choice for (-1) is kept as the switch has it.
        if (!speed && (value.*step.field)[i] < 0)
            continue;
        // Flags are reduced to 0 or 1 before the comparison: an edited 5 against a stored 1 is no
        // change. Speed is compared as it is, and one outside the known range is skipped, not
        // reported.
        const int v = speed ? (value.*step.field)[i] : flag((value.*step.field)[i]);
        if (v == (now.*step.field)[i] || (speed && !knownSpeed(v)))
            continue;
        if (failed(step.name, __LINE__, step.send(v))) {
            message = SETTING_MESSAGE_FAILED;
            return;
        }
        (now.*step.field)[i] = v;
    }
}

// Same loop as for the JXQ4700, with its own shorter table. Fields missing from the table, such as
// flowControl, stay as stored even when the edited record differs.
void CSettingCommands::execPortActionMessage_JXQ4610(nowData_Port_t &value, int index, unsigned port,
                                                          SETTING_MESSAGE_E &message)
{
    unsigned char mac[6];
    if (!ready(mac) || !validIndex(index)) {
        message = SETTING_MESSAGE_FAILED;
        return;
    }
    IQvzNetworkController *f = m_context->NetworkController();
    nowData_Port_t &now = m_context->SettingData()->nowDataPort();
    const size_t i = size_t(index);
    const int p = int(port);
    struct Step {
        SettingPortInts nowData_Port_t::*field;
        const char *name;
        std::function<quint32(int)> send;
    };
    // The JXQ4610 family has only these four of the basic settings.
    const Step steps[] = {
        {&nowData_Port_t::portUse, "SetPortAction", [&](int v) { return f->SetPortAction(v != 0, p, mac); }},
        {&nowData_Port_t::autoCrossover, "SetClossStraightAutoCorrect",
         [&](int v) { return f->SetClossStraightAutoCorrect(v != 0, p, mac); }},
        {&nowData_Port_t::speed, "SetSpeed", [&](int v) { return f->SetSpeed(EPortSpeed(v), p, mac); }},
        {&nowData_Port_t::blockingControlPacket, "SetShutoutSwitchControlPacket",
         [&](int v) { return f->SetShutoutSwitchControlPacket(v != 0, p, mac); }},
    };
    for (const Step &step : steps) {
        const bool speed = step.field == &nowData_Port_t::speed;
        // A flag the editor had no choice for (-1) is kept as the switch has it.
        if (!speed && (value.*step.field)[i] < 0)
            continue;
        const int v = speed ? (value.*step.field)[i] : flag((value.*step.field)[i]);
        if (v == (now.*step.field)[i] || (speed && !knownSpeed(v)))
            continue;
        if (failed(step.name, __LINE__, step.send(v))) {
            message = SETTING_MESSAGE_FAILED;
            return;
        }
        (now.*step.field)[i] = v;
    }
}

// Writes mode, access VLAN and trunk memberships in that order and records each as it is accepted,
// so a refusal halfway leaves the copy with what the switch took. Unlike the JXQ4610 version it
// does not compare first: the mode and the known memberships are sent even when unchanged.
void CSettingCommands::execTagVlanSetMessage_JXQ4700(nowData_Port_t *value, int index, unsigned port,
                                                          SETTING_MESSAGE_E &message)
{
    unsigned char mac[6];
    if (!value || !ready(mac) || !validIndex(index)) {
        message = SETTING_MESSAGE_FAILED;
        return;
    }
    IQvzNetworkController *f = m_context->NetworkController();
    CJXQ4700SettingData *data = m_context->SettingData();
    tagVlanData_t &now = data->nowDataPort().tagVlan[size_t(index)];
    const tagVlanData_t e = value->tagVlan[size_t(index)];
    const int p = int(port);

    if (e.mode < 0 || e.mode > 2) {
        message = SETTING_MESSAGE_ABNORMAL;
        return;
    }
    // Checked before the first request, so a refused trunk mode leaves the port unchanged. Access
    // and hybrid mode do not ask for the link.
    if (e.mode == 1 && m_context->isPortLinkup(port)) {
        message = SETTING_MESSAGE_NEIGHBOUR_NOT_TRUNK;
        return;
    }
    if (failed("SetTagVLANMode", __LINE__, f->SetTagVLANMode(p, e.mode, mac))) {
        message = SETTING_MESSAGE_FAILED;
        return;
    }
    now.mode = e.mode;
    // An access VLAN the editor had no option for (one that failed to read) is kept.
    if ((e.mode == 0 || e.mode == 2) && e.accessVlan.registNum >= 0) {
        // The id is set for registNum first, because the access call names the VLAN by that number
        // alone.
        if (failed("SetTagVLANId", __LINE__, f->SetTagVLANId(e.accessVlan.vlanId, e.accessVlan.registNum, mac))
            || failed("SetTagVLANAccess", __LINE__, f->SetTagVLANAccess(p, e.accessVlan.registNum, mac))) {
            message = SETTING_MESSAGE_FAILED;
            return;
        }
        now.accessVlan = e.accessVlan;
    }
    // An access port has no trunk part to send; its stored memberships stay as they are.
    if (e.mode == 0)
        return;
    for (int k = 0; k < e.trunkVlanList.size(); ++k) {
        const vlanData_t &element = e.trunkVlanList.at(k);
        // A membership the editor had no choice for (one that failed to read) is kept;
        // the working list keeps its place.
        if (element.joinFlag < 0) {
            // Appending the unread entry keeps positions lined up: with 2 stored entries and an
            // unread one at k = 2, the entry at k = 3 still lands at position 3. An entry already
            // there is not overwritten.
            QMutexLocker lock(&data->vlanListMutex());
            if (k >= now.trunkVlanList.size())
                now.trunkVlanList.append(element);
            continue;
        }
        // A hybrid port's access VLAN is already registered by the access step.
        const bool isAccess = e.mode == 2
            && (element.registNum == e.accessVlan.registNum || element.vlanId == e.accessVlan.vlanId);
        // Just the id is skipped for the access VLAN; its trunk membership is still sent.
        if (!isAccess && failed("SetTagVLANId", __LINE__, f->SetTagVLANId(element.vlanId, element.registNum, mac))) {
            message = SETTING_MESSAGE_FAILED;
            return;
        }
        if (failed("SetTagVLANTrunk", __LINE__, f->SetTagVLANTrunk(p, element.joinFlag, element.registNum, mac))) {
            message = SETTING_MESSAGE_FAILED;
            return;
        }
        // Taken after the requests of this element and released at the end of the turn, so the
        // lock is not held while the switch is being asked.
        QMutexLocker lock(&data->vlanListMutex());
        if (k < now.trunkVlanList.size())
            now.trunkVlanList[k] = element;
        else
            now.trunkVlanList.append(element);
    }
}

// Sends the port's whole tag VLAN setting as one record, so there is one answer for all of it and
// the copy changes only on success. The port number comes from index, not from port.
void CSettingCommands::execTagVlanSetMessage_JXQ4610(nowData_Port_t *value, int index, unsigned port,
                                                          SETTING_MESSAGE_E &message)
{
    Q_UNUSED(port)
    unsigned char mac[6];
    CJXQ4700SettingData *data = m_context ? m_context->SettingData() : nullptr;
    if (!value || !ready(mac) || !validIndex(index) || index >= data->maxPort) {
        message = SETTING_MESSAGE_FAILED;
        return;
    }
    const tagVlanData_t e = value->tagVlan[size_t(index)];
    if (e.mode != 0 && e.mode != 1) {
        message = SETTING_MESSAGE_FAILED;
        return;
    }
    {
        // The entry as the port has it already: nothing to write.
        QMutexLocker lock(&data->vlanListMutex());
        const tagVlanData_t &now = data->nowDataPort().tagVlan[size_t(index)];
        // The same marks, in whatever order.
        const auto sameMarks = [](const QList<vlanData_t> &a, const QList<vlanData_t> &b) {
            // With equal sizes, each mark of a needs a partner in b with the same id and flag: 10
            // joined, 20 not joined equals 20 not joined, 10 joined.
            return a.size() == b.size() && std::all_of(a.cbegin(), a.cend(), [&b](const vlanData_t &x) {
                       return std::any_of(b.cbegin(), b.cend(), [&x](const vlanData_t &y) {
                           return x.vlanId == y.vlanId && x.joinFlag == y.joinFlag;
                       });
                   });
        };
        // Access mode ignores the marks, so a difference in them alone sends nothing there.
        if (now.mode == e.mode && now.accessVlan.vlanId == e.accessVlan.vlanId
            && (e.mode == 0 || sameMarks(now.trunkVlanList, e.trunkVlanList)))
            return;
    }
    stVlanPortModeAllEntry entry;
    entry.portNumber = index + 1;
    entry.vlanMode = e.mode;
    entry.nativeVlanId = e.accessVlan.vlanId;
    if (e.mode == 1) {
        // A mark never read (or that failed to read) is no join or leave to send.
        for (const vlanData_t &vlan : e.trunkVlanList) {
            if (vlan.joinFlag == 0 || vlan.joinFlag == 1)
                entry.vlanPairs.append(qMakePair(vlan.vlanId, vlan.joinFlag));
        }
        // Set after the loop, as marks that are neither 0 nor 1 were left out: 5 marks with 2
        // unread give 3 pairs.
        entry.vlanPairCount = entry.vlanPairs.size();
    }
    stVlanPortModeAll record;
    record.ports.append(entry);
    if (failed("SetVlanPortModeAll", __LINE__, m_context->NetworkController()->SetVlanPortModeAll(mac, &record))) {
        message = SETTING_MESSAGE_FAILED;
        return;
    }
    // Locked again just for the assignment; the first lock ended with its block, before the
    // request.
    QMutexLocker lock(&data->vlanListMutex());
    tagVlanData_t &now = data->nowDataPort().tagVlan[size_t(index)];
    now.mode = e.mode;
    now.accessVlan = e.accessVlan;
    now.trunkVlanList = e.trunkVlanList;
}

// Handles remarking first and, on one model, shaping and policing. A refusal ends the method, with
// the parts accepted so far recorded.
void CSettingCommands::setQos(const QosSetval_t &q, int index, unsigned port, const unsigned char *mac,
                                   SETTING_MESSAGE_E &message)
{
    IQvzNetworkController *f = m_context->NetworkController();
    CJXQ4700SettingData *data = m_context->SettingData();
    nowData_Port_t &now = data->nowDataPort();
    const size_t i = size_t(index);
    const int p = int(port);

    // An option the editor had none for (-1) is kept as the switch has it.
    if (q.dscpIndex >= 0 && now.dscpRemarking[i] != q.dscpIndex) {
        // Type, class and unit form one choice, and dscpIndex is recorded when the last of them is
        // accepted. The unit call takes no port, so it is not a setting of this port alone; -1
        // leaves it out.
        if (failed("SetDscpRemarkingType", __LINE__, f->SetDscpRemarkingType(eQos_Dscp_Type(q.dscpType), p, mac))
            || failed("SetDscpRemarkingClass", __LINE__,
                      f->SetDscpRemarkingClass(eQos_Dscp_class(q.dscpClass), p, mac))
            || (q.speedUnit != -1
                && failed("SetQosSpeedUnit", __LINE__, f->SetQosSpeedUnit(eQos_Speed_Unit(q.speedUnit), mac)))) {
            message = SETTING_MESSAGE_FAILED;
            return;
        }
        now.dscpRemarking[i] = q.dscpIndex;
    }
    // Only the JXQ4700-24G shapes and polices its ports.
    if (data->settingModel != MODELNAME_JXQ4700_24G)
        return;
    // Shaping and policing alike: off, an unrepresentable speed (nothing sent), or a speed.
    auto apply = [&](int &stored, int wanted, int speed, const char *useName, const char *speedName,
                     const std::function<quint32(bool)> &use, const std::function<quint32(int)> &setSpeed) {
        // True stands for go on, also when nothing had to be sent. After this line wanted is 0 or
        // more, so the test below means exactly 0, off.
        if (stored == wanted || wanted < 0)
            return true;
        if (wanted <= 0) {
            if (failed(useName, __LINE__, use(false)) || failed(speedName, __LINE__, setSpeed(2)))
                return false;
        } else if (speed != -2) {
            // With stored 0, wanted 3 and speed 5, use goes out as on, then speed 5, and 3 is
            // recorded.
            if (failed(useName, __LINE__, use(true)) || failed(speedName, __LINE__, setSpeed(speed)))
                return false;
        }
        stored = wanted;
        return true;
    };
    // The || makes policing wait for shaping: if shaping is refused, policing is not tried.
    if (!apply(
            now.shaping[i], q.shapingIndex, q.shapingSpeed, "SetQosShapingUse", "SetQosShapingSpeed",
            [&](bool on) { return f->SetQosShapingUse(on, p, mac); },
            [&](int s) { return f->SetQosShapingSpeed(eShaping_Speed(s), p, mac); })
        || !apply(
            now.policing[i], q.policingIndex, q.policingSpeed, "SetQosPolicingUse", "SetQosPolicingSpeed",
            [&](bool on) { return f->SetQosPolicingUse(on, p, mac); },
            [&](int s) { return f->SetQosPolicingSpeed(ePolicing_Speed(s), p, mac); }))
        message = SETTING_MESSAGE_FAILED;
}

void CSettingCommands::setMultipleVlan(const QList<int> &groups, int index, unsigned port,
                                            const unsigned char *mac, SETTING_MESSAGE_E &message)
{
    IQvzNetworkController *f = m_context->NetworkController();
    // Position g of the list is group g + 1. With groups 0, 1, -1 against stored 0, 0, 1, the
    // switch-wide use is sent as on, then group 2 as joined; group 3 keeps its 1.
    SettingPortInts &now = m_context->SettingData()->nowDataPort().multipleVlan[size_t(index)];
    // The switch-wide use follows the edited port's groups.
    if (failed("SetMultipleVLANUse", __LINE__, f->SetMultipleVLANUse(groups.contains(1), mac))) {
        message = SETTING_MESSAGE_FAILED;
        return;
    }
    // A shorter list leaves the remaining groups untouched; a longer one is cut to the array.
    const int count = qMin(groups.size(), SETTING_PORT_COUNT);
    for (int g = 0; g < count; ++g) {
        // A membership left unknown (-1) is kept.
        if (groups.at(g) == now[size_t(g)] || groups.at(g) < 0)
            continue;
        if (failed("SetMultipleVLAN", __LINE__, f->SetMultipleVLAN(int(port), groups.at(g), g + 1, mac))) {
            message = SETTING_MESSAGE_FAILED;
            return;
        }
        now[size_t(g)] = groups.at(g);
    }
}

void CSettingCommands::setFrameCounters(const nowData_Port_t &value, int index, unsigned port,
                                             const unsigned char *mac, SETTING_MESSAGE_E &message)
{
    IQvzNetworkController *f = m_context->NetworkController();
    CJXQ4700SettingData *data = m_context->SettingData();
    nowData_Port_t &now = data->nowDataPort();
    const size_t i = size_t(index);
    const int slotCount = qBound(0, data->maxFrameCounter, SETTING_FRAME_COUNTER_SLOTS);
    // Slots are sent as k + 1, transmit before receive. A refusal ends the method; the slots
    // accepted before it stay recorded and are not sent again.
    for (int k = 0; k < slotCount; ++k) {
        // A kind the editor had no option for (-1) is kept.
        const int tx = value.txCounterType[i][size_t(k)];
        if (tx >= 0 && tx != now.txCounterType[i][size_t(k)]) {
            if (failed("SetTxFrameCounter", __LINE__, f->SetTxFrameCounter(int(port), k + 1, tx, mac))) {
                message = SETTING_MESSAGE_FAILED;
                return;
            }
            now.txCounterType[i][size_t(k)] = tx;
        }
        const int rx = value.rxCounterType[i][size_t(k)];
        if (rx >= 0 && rx != now.rxCounterType[i][size_t(k)]) {
            if (failed("SetRxFrameCounter", __LINE__, f->SetRxFrameCounter(int(port), k + 1, rx, mac))) {
                message = SETTING_MESSAGE_FAILED;
                return;
            }
            now.rxCounterType[i][size_t(k)] = rx;
        }
    }
}

} // namespace

// ---- The window's side -----------------------------------------------------------------------

CJXQ4700SettingThread::CJXQ4700SettingThread(QObject *parent) : QObject(parent)
{
    // Single shot, because nameTried starts a fresh pause after each failed try; a repeating timer
    // would go on after success.
    m_nameRetry.setSingleShot(true);
    connect(&m_nameRetry, &QTimer::timeout, this, &CJXQ4700SettingThread::retryName);
}

CJXQ4700SettingThread::~CJXQ4700SettingThread() = default;

// The context is not owned and must outlive its use here. Until it is set, a command ends with the
// failed message.
long CJXQ4700SettingThread::startRequest(IQvzSettingCommandContext *context)
{
    m_context = context;
    return 0;
}

// Ends the tries to write the name back after a reset. Other queued commands stay, and the one
// running is not interrupted. Raising m_resetRound makes the answer of a try still on the worker
// count as stale.
long CJXQ4700SettingThread::stopRequest()
{
    m_nameRetry.stop();
    m_nameTries = 0;
    m_nameTryQueued = false;
    ++m_resetRound;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->kind == StCommand::NameTry)
            it = m_queue.erase(it);
        else
            ++it;
    }
    return 0;
}

void CJXQ4700SettingThread::report(SETTING_MESSAGE_E message)
{
    const CJXQ4700SettingCommon common(nullptr);
    emit MessageUpdate(common.getMessageTable(message));
}

void CJXQ4700SettingThread::execVRMPMessage_Switch(int rowIdx, QVariant val)
{
    StCommand command;
    command.kind = StCommand::Switch;
    command.item = rowIdx;
    command.value = std::move(val);
    queue(std::move(command));
}

void CJXQ4700SettingThread::execVRMPMessage_Port(int rowIdx, QVariant val, bool SelPort, int SelPortIdx)
{
    StCommand command;
    command.kind = StCommand::Port;
    command.item = rowIdx;
    command.value = std::move(val);
    // The port the user edited, though another is selected before the command starts.
    CJXQ4700SettingData *data = m_context ? m_context->SettingData() : nullptr;
    // With port 5 selected and SelPort false this gives index 4; without data it is -1.
    command.portIndex = SelPort ? SelPortIdx : data ? data->selectedPort - 1 : -1;
    queue(std::move(command));
}

// Stamps the command with the switch being edited now, so startNext can tell later whether the
// window has moved on. Commands start in the order given, apart from name tries, which retryName
// puts in front itself.
void CJXQ4700SettingThread::queue(StCommand command)
{
    CJXQ4700SettingData *data = m_context ? m_context->SettingData() : nullptr;
    if (data && command.mac.isEmpty())
        command.mac = data->settingMacAddr;
    m_queue.push_back(std::move(command));
    startNext();
}

void CJXQ4700SettingThread::startNext()
{
    // m_running lets one command out at a time; the loop goes round again just to get past dropped
    // ones. The completion lambda calls startNext for the next command.
    while (!m_running && !m_queue.empty()) {
        StCommand command = std::move(m_queue.front());
        m_queue.pop_front();
        CJXQ4700SettingData *data = m_context ? m_context->SettingData() : nullptr;
        if (!data || !m_context->NetworkController()) {
            if (command.kind == StCommand::NameTry) {
                m_nameTries = 0; // the reset's wait for its name is dropped
                m_nameTryQueued = false;
            } else
                report(SETTING_MESSAGE_FAILED);
            continue;
        }
        // Given for a switch the window no longer edits: nothing is sent for it.
        if (command.mac != data->settingMacAddr) {
            qCDebug(lcSettings, "settings: item %d for a switch no longer edited dropped", command.item);
            if (command.kind == StCommand::NameTry) {
                m_nameTries = 0;
                m_nameTryQueued = false;
            }
            continue;
        }
        // Shared by both lambdas below, so it lives until the completion is done with it.
        auto run = std::make_shared<StSettingCommandRun>();
        run->kind = command.kind;
        run->item = command.item;
        run->value = command.value;
        run->portIndex = command.portIndex;
        run->nameToWrite = command.kind == StCommand::NameTry ? m_resetName : QString();
        run->facade = m_context->NetworkController();
        run->switchBefore = data->nowDataSwitch();
        run->portBefore = data->nowDataPort();
        // The worker sees the fields copied in this block and no others. A command that reads
        // another field of SettingData needs it added here, or it finds the default.
        run->data.nowDataSwitch() = run->switchBefore;
        run->data.nowDataPort() = run->portBefore;
        run->data.settingMacAddr = data->settingMacAddr;
        run->data.settingModel = data->settingModel;
        run->data.maxPort = data->maxPort;
        run->data.selectedPort = data->selectedPort;
        run->data.maxFrameCounter = data->maxFrameCounter;
        run->data.deleteVlanList = data->deleteVlanList;
        run->data.mirroringAllEdit = data->mirroringAllEdit;
        // Asked here because the context belongs to the window's thread; the run then answers the
        // same questions from these values.
        run->dispModelType = m_context->getDispModelType(data->settingMacAddr);
        run->modelNameType = m_context->ModelNameTypeOf(data->settingMacAddr);
        for (int p = 1; p <= SETTING_PORT_COUNT; ++p)
            run->linkup[size_t(p - 1)] = m_context->isPortLinkup(unsigned(p));

        // Remembered now, since m_resetRound may move on before the completion runs.
        const quint64 round = command.resetRound;
        if (!m_sender)
            m_sender = std::make_unique<CQvzRequestSender>();
        m_running = true;
        m_sender->Send(
            [run]() -> quint32 {
                const CQvzUserRequest user; // the user waits for the result: before the monitor's polls
                CSettingCommands commands(*run);
                if (run->kind == StCommand::NameTry) {
                    unsigned char mac[6];
                    QVZCMN_ChgMacAddrStrToChar(run->data.settingMacAddr, mac);
                    // A name try goes straight to the facade. Its outcome is kept in nameWritten
                    // and no message is set, because one failed try is not yet a failure of the
                    // reset.
                    const quint32 code = run->facade->ChangeSwitchName(run->nameToWrite, mac);
                    if (code != 0)
                        qCDebug(lcSettings, "[ERR][execVRMPMessage_Switch] ChangeSwitchName Failed. (code:0x%08X)",
                                code);
                    run->nameWritten = code == 0;
                } else if (run->kind == StCommand::Port) {
                    commands.runPort(run->item, run->value, run->portIndex);
                } else {
                    commands.runSwitch(run->item, run->value);
                }
                // The code returned is not used: the completion ignores its argument and reads the
                // outcome from run.
                return 0;
            },
            [this, run, round](quint32) {
                // Cleared first, because finished can start a name try through retryName; the
                // startNext at the end then finds it running and does nothing.
                m_running = false;
                if (run->kind == StCommand::NameTry) {
                    // A try of a reset that was stopped meanwhile reports nothing.
                    if (round == m_resetRound) {
                        m_nameTryQueued = false;
                        nameTried(run->nameWritten);
                    }
                } else {
                    finished(run);
                }
                startNext();
            });
    }
}

// Brings a run back on the window's thread: merge, then notification, then the message or the next
// stage of a reset. The order lets listeners find the new values already in place.
void CJXQ4700SettingThread::finished(const std::shared_ptr<StSettingCommandRun> &run)
{
    CJXQ4700SettingData *data = m_context ? m_context->SettingData() : nullptr;
    // The window went on to another switch while the command ran: its values are not this
    // switch's, and its result is nobody's.
    if (!data || data->settingMacAddr != run->data.settingMacAddr) {
        qCDebug(lcSettings, "settings: result of item %d for a switch no longer edited dropped", run->item);
        return;
    }
    {
        // The reading thread copies trunk lists under this lock.
        QMutexLocker lock(&data->vlanListMutex());
        // Snapshot, changed copy and window record go in that order; swapping the first two would
        // write old values back.
        mergeSwitch(run->switchBefore, run->data.nowDataSwitch(), data->nowDataSwitch());
        mergePort(run->portBefore, run->data.nowDataPort(), data->nowDataPort());
    }
    if (run->notifyPorts)
        m_context->NotifyPortConnectUpdateRequest();
    switch (run->after) {
    case StSettingCommandRun::WriteNameBack:
        // A new round makes an answer from an earlier reset's try stale. The first try is made at
        // once, without a pause.
        ++m_resetRound;
        m_resetMac = run->data.settingMacAddr;
        m_resetName = run->resetName;
        m_nameTries = 0;
        retryName();
        break;
    case StSettingCommandRun::FinishReset:
        finishFactoryReset();
        break;
    case StSettingCommandRun::Report:
        report(run->message);
        break;
    }
}

// Puts out one name try, called by finished for the first and by the timer for the others. The
// limit is tested before a try: with a limit of 3, three tries go out, each failure is followed by
// a pause, and the fourth call reports the failure.
void CJXQ4700SettingThread::retryName()
{
    CJXQ4700SettingData *data = m_context ? m_context->SettingData() : nullptr;
    // A retry for a switch the window no longer edits is dropped.
    if (!data || !m_context->NetworkController() || data->settingMacAddr != m_resetMac) {
        m_nameTries = 0;
        return;
    }
    if (m_nameTries >= NameRetryCount) {
        m_nameTries = 0;
        report(SETTING_MESSAGE_FAILED);
        return;
    }
    ++m_nameTries;
    StCommand command;
    command.kind = StCommand::NameTry;
    command.item = CJXQ4700SettingThread::SWITCH_ITEM_FACTORY_RESET;
    // Set here because the command bypasses queue; without it startNext would drop the try as
    // meant for another switch.
    command.mac = m_resetMac;
    command.resetRound = m_resetRound;
    m_nameTryQueued = true;
    // Before anything given after the reset: the switch takes its name first.
    m_queue.push_front(std::move(command));
    startNext();
}

// Success ends the reset; a failure starts the timer, whose timeout calls retryName for the next
// try or for the final message.
void CJXQ4700SettingThread::nameTried(bool ok)
{
    if (ok) {
        m_nameTries = 0;
        finishFactoryReset();
        return;
    }
    // The switch may still be starting up: wait, then ask again (the last failure too
    // is followed by the pause before the failure is reported).
    m_nameRetry.start(QvzTiming::Ms(QvzTiming::SettingNameRetryPause));
}

// Last stage of a reset, after the defaults were merged in. It rebuilds the VLAN list and the
// trunk choices, then tells the user. The context must be set; it is not checked here.
void CJXQ4700SettingThread::finishFactoryReset()
{
    CJXQ4700SettingData *data = m_context->SettingData();
    // Asked before the lock is taken, so the context's code does not run while it is held.
    const QList<int> usedElsewhere = m_context->OtherSwitchVlanIds();
    QList<vlanData_t> list = {vlanData_t{1, 1, QStringLiteral("default"), 0}};
    QList<int> kept;
    {
        QMutexLocker lock(&data->vlanListMutex());
        // Registered VLANs that other switches still carry stay registered.
        const QList<vlanData_t> before = data->nowDataSwitch().vlanList;
        for (const vlanData_t &vlan : before) {
            // With 1, 10 and 20 in the list and 20 used by another switch, list becomes 1 and 20
            // and kept holds 20. registNum 1 is left out because the default entry is already in
            // list; the last test stops a repeated id.
            if (vlan.registNum != 1 && usedElsewhere.contains(vlan.vlanId) && !kept.contains(vlan.vlanId)) {
                list.append(vlanData_t{vlan.registNum, vlan.vlanId, vlan.vlanName, 0});
                kept.append(vlan.vlanId);
            }
        }
        CJXQ4700SettingData::vlanListSort(list);
        data->nowDataSwitch().vlanList = list;
        const int ports = qBound(0, data->maxPort, SETTING_PORT_COUNT);
        for (int i = 0; i < ports; ++i) {
            QList<vlanData_t> &trunk = data->nowDataPort().tagVlan[size_t(i)].trunkVlanList;
            // vlan is taken by value because its flag is set to 0 before it is appended.
            // removeFirst below takes off the default entry as long as the trunk list started
            // empty and the sort kept that entry first.
            for (vlanData_t vlan : qAsConst(list)) {
                vlan.joinFlag = 0;
                trunk.append(vlan);
            }
            // The default VLAN is never a trunk choice.
            if (!trunk.isEmpty())
                trunk.removeFirst();
        }
    }
    // Called after the lock is released, on the local list, not the one in the working data.
    m_context->ReadLabelSettingVlanList(&list);
    m_context->NotifyPortConnectUpdateRequest();
    if (kept.isEmpty()) {
        report(SETTING_MESSAGE_INIT_DONE);
        return;
    }
    // Ids are shown in ascending order: kept 30 and 10 read 10, separator, 30. The text is emitted
    // directly because report can only send a fixed table message.
    std::sort(kept.begin(), kept.end());
    const CJXQ4700SettingCommon common(nullptr);
    QString text = common.getMessageTable(SETTING_MESSAGE_INIT_DONE_VLAN_KEPT);
    for (int i = 0; i < kept.size(); ++i) {
        if (i > 0)
            text += common.getOtherStringTable(OTHER_STRING_SEPARATOR);
        text += QString::number(kept.at(i));
    }
    emit MessageUpdate(text);
}

