#pragma once
// The device-access facade: the one way of the rest of the program to the switches
// and to the Dante layer.
//
// Usage: the main window holds exactly one, by value. At start-up it calls
// Initialize() and Start(), selects the capture interface and calls
// NotifyNetworkIFChange() (with Dante on, then Reset(), SetUseIfIndexNum() and
// Start() again, which leaves running protocol threads alone). At shutdown it calls
// End(), polls IsEndComplete() and finally SendRelease() once. The monitoring thread
// sends SendSearchRequest() and drains GetSearchReply(), GetSearchRequestSenderList()
// and GetEventData() on every tick; traps and the Dante layer fill the event queue
// through SetEventData() from their own threads.
//
// Lifecycle and interface operations belong to the GUI thread; everything else may be
// called from any thread. The event queue has a lock of its own, never held with another.

#include "dante/layer/CDanteController.h"
#include "CEventDataQueue.h"
#include "protocol/engine/CWinPcapController.h"
#include "protocol/codec/StEventData.h"
#include "protocol/codec/StSearchReply.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <thread>

class IWinPcapBackend;

// One capture interface as the main window lists it.
struct StAllDevs {
    QString name;        // the capture device name
    QString description; // may be empty
    quint8 mac[WPC_MAC_LEN] = {};
};

class CNetworkController
{
public:
    // backend: the packet-capture library by default; tests give a fake one.
    explicit CNetworkController(IWinPcapBackend *backend = nullptr);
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

    CWinPcapController *GetCWinPcapController() { return &m_winPcapController; }
    CDanteController *GetCDanteController() { return &m_danteController; }

    // ---- Interface and devices ----
    int SetSuspendCommandRequest(bool suspend);
    // Closes the capture device and opens the selected interface's: 0 (also when no
    // interface is selected, the device staying closed), -1 or 2 as the open gives.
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

    // ---- Events ----
    // Appends a copy (a record without a MAC is dropped, except the Dante safe-mode
    // event); the bounded queue drops its oldest record when full. Always 0.
    int SetEventData(const StEventData &record);
    // 0x50040000 and the oldest record; 0x50040001 when empty; 2 for a missing record.
    quint32 GetEventData(StEventData *record);

private:
    CWinPcapController m_winPcapController;
    CDanteController m_danteController;
    bool m_busy = false;     // a single-switch firmware transfer runs on m_fwWorker
    std::thread m_fwWorker;  // empty until a firmware transfer has been started
    CEventDataQueue m_eventQueue;
};
