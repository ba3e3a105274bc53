#pragma once
// The settings window's reading thread: one pass of sequential facade reads of every
// setting the window shows, for the JXQ4700 or the JXQ4610 family.
//
// The thread never touches the working data: it converts each reply and hands the
// value, or a whole list as a copy, to the GUI thread through queued signals, where
// deliverTo's receivers store it, field by field as the replies arrive. A pause from
// the timing table follows every read; a stop request ends the pass at the next pause,
// that is after at most one more request. The owner ends it with QvzRetireWorker, so
// a thread still in a request is never destroyed.

#include "JXQ4700SettingData.h"

#include "common/QvzWorkerThread.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>

#include <array>
#include <list>

class IQvzNetworkController;
class IQvzSettingCommandContext;

// Whole lists as the switch reported them, handed over as one copy each.
struct StSettingMirroringRead {
    bool ok = false;
    stMirroringAll record;
};
struct StSettingVlanTableRead {
    bool ok = false;
    std::list<stVlanPortVlanAllRep> table;
};
Q_DECLARE_METATYPE(StSettingMirroringRead)
Q_DECLARE_METATYPE(StSettingVlanTableRead)

class CJXQ4700DataUpdateThread : public CQvzWorkerThread
{
    Q_OBJECT

public:
    explicit CJXQ4700DataUpdateThread(QObject *parent = nullptr);
    ~CJXQ4700DataUpdateThread() override;

    // On the GUI thread: takes the switch, its family, its ports and counter slots and
    // the JXQ4700 trunk lists from the window, connects the values to the working data
    // (stored on receiver's thread, the GUI thread; receiver must not outlive the data),
    // starts a new generation of the data and starts the pass. Values of an earlier
    // generation are dropped, so a pass the window no longer waits for cannot write
    // into a new opening. 0; -1 while a pass still runs or without a facade.
    long startRequest(IQvzSettingCommandContext *context, QObject *receiver);
    // Asks the pass to end at its next pause. 0.
    long stopRequest();

signals:
    void SwitchValueRead(int field, int port, int value);
    void PortValueRead(int field, int port, int slot, int value);
    void AccessVlanRead(int port, bool ok, int registNum, int vlanId);
    void TrunkJoinedRead(int port, int position, int registNum, bool ok, int joined, int vlanId);
    void MirroringAllRead(StSettingMirroringRead read);
    void TagVlanTableRead(StSettingVlanTableRead read);
    // The pass ended: abandoned when a stop came first.
    void PassFinished(bool abandoned);

protected:
    void run() override;

private:
    // The pause after a read: false when the pass is to end.
    bool step();
    bool getJXQ4700Setting();
    bool getJXQ4610Setting();
    void deliverTo(CJXQ4700SettingData *data, QObject *receiver, int generation);

    IQvzNetworkController *m_facade = nullptr;
    unsigned char m_mac[6] = {};
    int m_dispModelType = 1;
    int m_maxPort = 0;
    int m_maxFrameCounter = 0;
    std::array<QList<vlanData_t>, SETTING_PORT_COUNT> m_trunkLists;
};
