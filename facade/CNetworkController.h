#pragma once
// The device-access facade: the one way of the rest of the program to the switches
// and to the Dante layer.
//
// Usage: the main window holds exactly one, built with the seams it implements (the
// selected interface, the network manager, the request policy). At start-up it calls
// Initialize() and Start(), selects the capture interface and calls
// NotifyNetworkIFChange() (with Dante on, then Reset(), SetUseIfIndexNum() and
// Start() again, which leaves running protocol threads alone). At shutdown it calls
// End(), polls IsEndComplete() and finally SendRelease() once. The monitoring thread
// sends SendSearchRequest() and drains GetSearchReply(), GetSearchRequestSenderList()
// and GetEventData() on every tick; traps and the Dante layer fill the event queue
// through SetEventData() from their own threads. Switch functions are read, written,
// reset and executed by key through the FunctionRequest operations.
//
// The facade owns the switch-protocol engine (and with it the capture link and the
// request lock) and hands none of them out. Lifecycle and interface operations
// belong to the GUI thread; everything else may be called from any thread. The event
// queue has a lock of its own, never held with another.

#include "CEventDataQueue.h"
#include "dante/layer/CDanteController.h"
#include "protocol/engine/CWinPcapController.h"
#include "protocol/codec/StEventData.h"
#include "protocol/codec/StSearchReply.h"
#include "common/QvzSeams.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class IWinPcapBackend;

// One capture interface as the main window lists it.
struct StAllDevs {
    QString name;        // the capture device name
    QString description; // may be empty
    quint8 mac[WPC_MAC_LEN] = {};
};

// What the facade is built with. Every seam may be left out: without a selected
// interface nothing is opened, without a network manager the search's agent list
// stays empty, without a request policy every function request is answered as not
// offered.
struct StNetworkControllerSeams {
    IWinPcapBackend *backend = nullptr; // the packet-capture library by default
    IQvzSelectedInterface *selectedInterface = nullptr;
    IQvzNetworkManager *networkManager = nullptr;
    IWinPcapRequestPolicy *requestPolicy = nullptr;
    // The address watch's view of the computer's addresses; every address of every
    // interface by default. Tests fix it so that nothing else reopens their capture.
    std::function<QStringList()> addressSource;
};

class CNetworkController
{
public:
    explicit CNetworkController(const StNetworkControllerSeams &seams = StNetworkControllerSeams());
    ~CNetworkController();
    CNetworkController(const CNetworkController &) = delete;
    CNetworkController &operator=(const CNetworkController &) = delete;

    // ---- Lifecycle (each gives 0) ----
    int Initialize();
    int Start();
    int End();
    // True once neither the protocol's threads nor the Dante threads run.
    bool IsEndComplete();
    int Reset();
    int SetUseIfIndexNum(int index);

    // ---- Interface and devices ----
    // While set, device requests are refused and a waiting one gives up.
    int SetSuspendCommandRequest(bool suspend);
    // Closes the capture device and opens the selected interface's: 0 (also when no
    // interface is selected, the device staying closed and nothing being sent), -1 or
    // 2 as the open gives.
    int NotifyNetworkIFChange();
    // Appends the capture interfaces in the library's order: 0; 2 for a missing list;
    // -1 when none can be listed.
    int GetAllDevs(QList<StAllDevs> *list);

    // ---- Messages ----
    // The Release message, sent even after End. 0, or 0x50000001.
    quint32 SendRelease();
    // 0; -1 when ending or no interface is selected; or the send result.
    quint32 SendSearchRequest();
    // 0x50030000 and the next reply to the latest search request; 0x50030001 none;
    // 2 for a missing record.
    quint32 GetSearchReply(StSearchReply *reply);
    // MACs (six raw bytes each) of other managers whose search requests were seen:
    // 0 none, 0x50050001 some, 0x50050000 no interface selected, 0x50050002 the queue
    // could not be locked, 2 for a missing list.
    quint32 GetSearchRequestSenderList(QList<QByteArray> *list);
    // The init exchange with one switch: 0; 2 no MAC; -1 no (usable) reply.
    quint32 InitRequest(const unsigned char *mac);

    // ---- Switch functions by key ----
    // Each sends one function request to the switch with this MAC (index kind and
    // indexes as sent) and judges the reply: 0 (reply type 6 when the model does not
    // offer the function, nothing sent); 2 no MAC, a bad index kind or reply type 8;
    // -1 unknown key, a text over 71 octets, a read whose value kind differs from the
    // key's, a firmware transfer running on the switch or monitoring held idle;
    // 0x50000002 no reply; 0x50000003 an unexpected reply; 0x50000004 reply type 9.
    quint32 FunctionRequestGet(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                               int index2, StWPCFunctionReply &reply, EWPCIdlePass idle = EWPCIdlePass::Hold);
    quint32 FunctionRequestSetInteger(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                      int index1, int index2, qint64 value, StWPCFunctionReply *reply = nullptr);
    quint32 FunctionRequestSetText(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                   int index2, const QByteArray &text, StWPCFunctionReply *reply = nullptr);
    quint32 FunctionRequestReset(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                 int index2, StWPCFunctionReply *reply = nullptr);
    quint32 FunctionRequestExec(const unsigned char *mac, const std::string &key, quint32 indexKind, int index1,
                                int index2, StWPCFunctionReply *reply = nullptr);

    // ---- Events ----
    // Appends a copy (a record without a MAC is dropped, except the Dante safe-mode
    // event); the bounded queue drops its oldest record when full. Always 0.
    int SetEventData(const StEventData &record);
    // 0x50040000 and the oldest record; 0x50040001 when empty; 2 for a missing record.
    quint32 GetEventData(StEventData *record);

private:
    IQvzSelectedInterface *m_selectedInterface;
    IQvzNetworkManager *m_networkManager;
    // Destroyed in reverse order: the engine (whose receive thread feeds the queue)
    // and the Dante controller (whose threads do too) end before the queue goes.
    CEventDataQueue m_eventQueue;
    CDanteController m_danteController;
    CWinPcapController m_winPcapController;
};
