#pragma once
// The settings window's command object: one edited switch or port item at a time is
// written to the switch through the facade, the accepted values go into the window's
// working data, and exactly one result text goes back through MessageUpdate.
//
// The window's thread never waits for a switch: a command runs on a worker of its own
// against a copy of the working data taken when the command starts, with what it asks
// of the window (links, models) answered from that moment. When it ends, the values the
// switch took go back into the window's working data on the window's thread, only those
// the command changed, so a value read in the meantime stays. Commands run one after
// another in the order the window gave them, each starting from what the one before
// left. A setting is sent only when it differs from the working data, and the first
// failing request ends the item. The pause between the tries of writing a switch's name
// back after a factory reset runs on a timer, and a stop cancels it.
//
// A command the user gave is carried out though the window closes meanwhile; when the
// object goes, the one in flight sends nothing more and reports to nobody.

#include "JXQ4700SettingData.h"
#include "switchsettings/CJXQ4700SettingCommon.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <deque>
#include <memory>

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

class CQvzRequestSender;
struct StSettingCommandRun;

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
    // Nothing is waited for: the command in flight sends nothing more, and no result
    // of it is reported.
    ~CJXQ4700SettingThread() override;

    // The window that the commands act for; 0.
    long startRequest(IQvzSettingCommandContext *context);
    // Cancels a factory reset still waiting to write the name back; nothing more is
    // sent or reported for it. Commands the user gave go on. 0.
    long stopRequest();
    // Whether a factory reset is waiting to write the name back (its pause or a try).
    bool isNameRetryPending() const { return m_nameRetry.isActive() || m_nameTryQueued; }
    // Whether no command is running or waiting to run.
    bool isIdle() const { return !m_running && m_queue.empty(); }

signals:
    // The result text of one command.
    void MessageUpdate(QString message);

public slots:
    void execVRMPMessage_Switch(int rowIdx, QVariant val);
    void execVRMPMessage_Port(int rowIdx, QVariant val, bool SelPort, int SelPortIdx);

private:
    // One command the window gave, as it gave it.
    struct StCommand {
        enum Kind { Switch, Port, NameTry } kind = Switch;
        int item = 0;
        QVariant value;
        int portIndex = -1;   // a port item's port, 0-based, fixed when it is given
        QByteArray mac;       // the switch it was given for
        quint64 resetRound = 0; // a name try: the factory reset it belongs to
    };

    void queue(StCommand command);
    // Starts the next command when none runs.
    void startNext();
    // On the window's thread, once the command's run has ended.
    void finished(const std::shared_ptr<StSettingCommandRun> &run);
    void report(SETTING_MESSAGE_E message);
    void retryName();
    void nameTried(bool ok);
    void finishFactoryReset();

    IQvzSettingCommandContext *m_context = nullptr;
    std::deque<StCommand> m_queue;
    bool m_running = false;
    // Made with the first command; its end cancels the one in flight.
    std::unique_ptr<CQvzRequestSender> m_sender;
    // The factory reset waiting to write a JXQ4700 switch's name back.
    QTimer m_nameRetry;
    QByteArray m_resetMac;
    QString m_resetName;
    int m_nameTries = 0;
    bool m_nameTryQueued = false; // a try of the name waits to run or runs
    // Counts the factory resets and their stops: a try of an earlier one is dropped.
    quint64 m_resetRound = 0;
};
