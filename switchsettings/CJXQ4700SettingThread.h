#pragma once
// The settings window's command object: one edited switch or port item at a time is
// written to the switch through the facade, the accepted values go into the window's
// working data, and exactly one result text goes back through MessageUpdate.
//
// Its slots run on the GUI thread (the window's queued signals reach them there) and
// each request blocks until the switch answers or the facade gives up. A setting is
// sent only when it differs from the working data, stored as soon as the switch took
// it, and the first failing request ends the item. The one wait that is not a request,
// the pause between the tries of writing a switch's name back after a factory reset,
// runs on a timer, so the window stays responsive and a stop cancels it.

#include "JXQ4700SettingData.h"
#include "switchsettings/CJXQ4700SettingCommon.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

class IQvzNetworkController;
class IQvzSettingCommandContext;

// The value of the factory-reset command: only the name is used, written back to a
// JXQ4700 switch once it has reset.
struct InitReqSetval_t {
    QString switchName;
    nowData_Port_t portData;
    QList<vlanData_t> vlanList;
};

// The value of the QoS port command.
struct QosSetval_t {
    int dscpType = 0;       // 1 remarking on, 0 off
    int dscpClass = 0;      // 4 to 1; 0 when off
    int speedUnit = -1;     // 0-3, -1: the unit is not written
    int shapingSpeed = -1;  // 0-8, -1 not used, -2 not representable
    int policingSpeed = -1; // as shapingSpeed
    int shapingIndex = 0;   // as the working data codes shaping
    int policingIndex = 0;  // as the working data codes policing
    int dscpIndex = 0;      // as the working data codes DSCP remarking
};

Q_DECLARE_METATYPE(InitReqSetval_t)
Q_DECLARE_METATYPE(QosSetval_t)
Q_DECLARE_METATYPE(vlanData_t)

// Registers the command values ("InitReqSetval", "QosSetval") and the lists they use.
void RegisterSettingCommandTypes();

class CJXQ4700SettingThread : public QObject
{
    Q_OBJECT

public:
    // Switch items the command object carries out.
    enum : int {
        SWITCH_ITEM_NAME = 0,
        SWITCH_ITEM_POWER_SAVING = 4,
        SWITCH_ITEM_LOOP_DETECT = 6,
        SWITCH_ITEM_PORT_MIRRORING = 9,
        SWITCH_ITEM_VLAN_DELETE = 34,
        SWITCH_ITEM_LED_MODE = 68,
        SWITCH_ITEM_EEE = 69,
        SWITCH_ITEM_FLOW_CONTROL = 70,
        SWITCH_ITEM_LOOP_DETECT_USE = 71,
        SWITCH_ITEM_MIRRORING_ALL = 72,
        SWITCH_ITEM_QOS = 73,
        SWITCH_ITEM_IGMP_SNOOPING = 74,
        SWITCH_ITEM_COUNTER_RESET = 75,
        SWITCH_ITEM_RESTART = 79,
        SWITCH_ITEM_FACTORY_RESET = 80,
    };
    // Port items.
    enum : int {
        PORT_ITEM_BASIC = 1,
        PORT_ITEM_QOS = 10,
        PORT_ITEM_TAG_VLAN = 14,
        PORT_ITEM_MULTIPLE_VLAN = 50,
        PORT_ITEM_FRAME_COUNTER = 75,
        PORT_ITEM_POE_CLASS = 85,
        PORT_ITEM_POE_SUPPLY = 86,
    };
    // How often a factory-reset JXQ4700 switch is asked to take its name again.
    static constexpr int NameRetryCount = 11;

    explicit CJXQ4700SettingThread(QObject *parent = nullptr);
    ~CJXQ4700SettingThread() override;

    // The window that the commands act for; 0.
    long startRequest(IQvzSettingCommandContext *context);
    // Cancels a factory reset still waiting to write the name back; nothing more is
    // sent or reported for it. 0.
    long stopRequest();
    // Whether a factory reset is waiting to write the name back.
    bool isNameRetryPending() const { return m_nameRetry.isActive(); }

    // Item 1 for one family: message 2 on a failed write, unchanged otherwise.
    void execPortActionMessage_JXQ4700(nowData_Port_t &value, int index, unsigned port, SETTING_MESSAGE_E &message);
    void execPortActionMessage_JXQ4610(nowData_Port_t &value, int index, unsigned port, SETTING_MESSAGE_E &message);
    // Item 14 for one family: message 2, 4 or 12 on failure.
    void execTagVlanSetMessage_JXQ4700(nowData_Port_t *value, int index, unsigned port, SETTING_MESSAGE_E &message);
    void execTagVlanSetMessage_JXQ4610(nowData_Port_t *value, int index, unsigned port, SETTING_MESSAGE_E &message);

signals:
    // The result text of one command.
    void MessageUpdate(QString message);

public slots:
    void execVRMPMessage_Switch(int rowIdx, QVariant val);
    void execVRMPMessage_Port(int rowIdx, QVariant val, bool SelPort, int SelPortIdx);

private:
    bool ready(unsigned char *mac);
    void report(SETTING_MESSAGE_E message);
    bool failed(const char *operation, int line, quint32 code);
    SETTING_MESSAGE_E setOnOff(int item, int value, const unsigned char *mac);
    SETTING_MESSAGE_E setLoopDetect(const nowData_Switch_t &edited, const unsigned char *mac);
    SETTING_MESSAGE_E setPortMirroring(const nowData_Switch_t &edited, const unsigned char *mac);
    SETTING_MESSAGE_E deleteVlans(const QList<vlanData_t> &deleted, const unsigned char *mac);
    SETTING_MESSAGE_E setMirroringAll(const unsigned char *mac);
    // The factory reset: false when it ended at once (message set), true when it waits
    // to write the name back.
    bool factoryReset(const InitReqSetval_t &value, const unsigned char *mac, SETTING_MESSAGE_E &message);
    void retryName();
    void finishFactoryReset();
    void setQos(const QosSetval_t &q, int index, unsigned port, const unsigned char *mac, SETTING_MESSAGE_E &message);
    void setMultipleVlan(const QList<int> &groups, int index, unsigned port, const unsigned char *mac,
                         SETTING_MESSAGE_E &message);
    void setFrameCounters(const nowData_Port_t &value, int index, unsigned port, const unsigned char *mac,
                          SETTING_MESSAGE_E &message);

    IQvzSettingCommandContext *m_context = nullptr;
    const char *m_slot = ""; // the slot a failure line names
    // The factory reset waiting to write a JXQ4700 switch's name back.
    QTimer m_nameRetry;
    QByteArray m_resetMac;
    QString m_resetName;
    int m_nameTries = 0;
};
