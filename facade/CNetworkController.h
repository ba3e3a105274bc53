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
#include "IQvzNetworkController.h"
#include "dante/layer/CDanteController.h"
#include "protocol/engine/CWinPcapController.h"
#include "protocol/codec/StEventData.h"
#include "protocol/codec/StSearchReply.h"
#include "common/QvzHost.h"
#include "common/QvzSeams.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <string>
#include <thread>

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

    // ---- File transfers ----
    // The registry marks the switch while its firmware is sent, gives its model and
    // revision, and forwards progress; without it a transfer knows no model (the FwUp
    // family, no bulk) and reports no progress.
    IQvzModelRegistry *modelRegistry = nullptr;
    // The open firmware and CONFIG file dialogs' reply counters.
    IQvzFileDialogReplies *fileDialogReplies = nullptr;
    // "setting.ini": the bulk transfer's window (BundleSize, 100 without it).
    IQvzSettings *settings = nullptr;
};

class CNetworkController : public IQvzExtendedFunctions
{
public:
    explicit CNetworkController(const StNetworkControllerSeams &seams = StNetworkControllerSeams());
    ~CNetworkController() override;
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

    // ---- Extended functions (CNetworkControllerExtended.cpp) ----
    // Each runs one extended-function exchange with the switch of this MAC under the
    // request lock: 0; 2 for a null MAC or a null list, record or value, or reply type
    // 8; -1 unknown function, firmware transfer running, a page that does not parse or
    // a function the model does not offer ("vlan-port-vlan-all" then gives 0 and an
    // empty list); 0x50000001 not encodable or sendable; 0x50000002 unanswered after
    // the restarts; 0x50000003 an unexpected reply; 0x50000004 reply type 9.
    quint32 GetVlanPortVlanAll(const unsigned char *mac, std::list<stVlanPortVlanAllRep> *list);
    quint32 GetSettingInfo(const unsigned char *mac, std::list<stSettingInfoRep> *list) override;
    quint32 GetStackInfo(const unsigned char *mac, std::list<stStackInfoRep> *list) override;
    quint32 GetStatusPortAll(const unsigned char *mac, std::list<stStatusPortAllRep> *list,
                             StatusPortAllReq request) override;
    quint32 GetStatusPortAllV2AttributeID4(const unsigned char *mac, std::list<stStatusPortAllV2AttributeId4Rep> *list,
                                           StatusPortAllV2AttrbuteID4Req request) override;
    quint32 GetStatusPeripheralAll(const unsigned char *mac, StatusPeripheralAllReq request,
                                   std::list<stStatusPeripheralAllRep> *list) override;
    quint32 GetStatusVrmpInfo(const unsigned char *mac, stStatusVrmpInfoRep *record) override;
    // The on/off settings of the whole switch, passed through unchanged.
    quint32 GetFlowControlSystemUse(const unsigned char *mac, int *value);
    // An unanswered write is logged, followed by a 2 s pause (the switch restarts its
    // ports and cannot answer), and reported as 0.
    quint32 SetFlowControlSystemUse(const unsigned char *mac, int value);
    quint32 GetQosSystemUse(const unsigned char *mac, int *value);
    quint32 SetQoSSystemUse(const unsigned char *mac, int value);
    quint32 GetLoopDetectSystemUse(const unsigned char *mac, int *value);
    quint32 SetLoopDetectSystemUse(const unsigned char *mac, int value);
    quint32 GetIGMPSnoopingSystemUse(const unsigned char *mac, int *value);
    quint32 SetIGMPSnoopingSystemUse(const unsigned char *mac, int value);
    // Not offered: always 2, nothing sent.
    quint32 GetVlanPortModeAll(const unsigned char *mac, stVlanPortModeAll *record);
    quint32 SetVlanPortModeAll(const unsigned char *mac, stVlanPortModeAll *record);
    quint32 GetMirroringAll(const unsigned char *mac, stMirroringAll *record);
    quint32 SetMirroringAll(const unsigned char *mac, stMirroringAll *record);
    // The function request "cold-start" (execute): as the switch-function requests.
    quint32 execColdStart(const unsigned char *mac);

    // ---- Firmware and file transfers (CNetworkControllerTransfer.cpp) ----
    // Results are {program result, the switch's last status, program-side error}.
    //
    // Starts sending the image to the switch on the facade's worker and returns at
    // once: {0, 0, 0} started; {2, 0, 0} a null MAC or image or a length of 0 or below;
    // {-1, 0, 9} a transfer already runs. The MAC and the image are copied: the caller
    // need not keep them. The end shows in the progress (the length, or -1) and in
    // IsUpdateFirmwareRunning().
    StQvzRetWithSwitchResult UpdateFirmware(const unsigned char *mac, const unsigned char *image, int length);
    // The whole transfer on the calling thread (the worker's body; the batch firmware
    // thread calls it too): the Update family, the bulk transfer or the FwUp family, as
    // the model and its revision allow. A ready step that ends with anything but {0, 0,
    // 0} (a FwUp refusal shows only in the switch status) skips the data phase.
    static StQvzRetWithSwitchResult ExecuteFwUpdate(void *controller, const unsigned char *mac,
                                                    const unsigned char *image, int length);
    // Asks the running transfer to stop and tells the switch (the abort message): the
    // data phase stops before its next block, a bulk write before its next window, both
    // with program-side error 7. Returns at once with the abort's send result (0; 2 null
    // MAC; -1 ended or suspended; 0x50000001 not sent); never waits for the transfer.
    quint32 CancelUpdateFirmware(const unsigned char *mac);
    bool IsUpdateFirmwareRunning() const { return m_fwUpdateRunning.load(); }

    // The windowed bulk write: {0, status, 0}; {2, 0, 0} null MAC or data, or a negative
    // length; -1 stopped; 0x50000001; 0x50000002 an init unanswered or a window
    // unacknowledged five times; 0x50000003 refused, another operation, or a switch that
    // keeps proposing other window and block sizes; {-1, status, 7} cancelled.
    StQvzRetWithSwitchResult SetBulkFile(const unsigned char *mac, const unsigned char *data, int length,
                                         int fileType);
    // Reads a file from the switch by bulk transfer as text: 0; else the code, with the
    // text read so far (0x50000003 past 8 MiB).
    quint32 GetBulkFile(const unsigned char *mac, QString *out);
    quint32 BulkFileInitRequest(const unsigned char *mac, StBulkFileInitRequest request, StBulkFileInitReply *out);
    quint32 BulkFileTransferRequest(const unsigned char *mac, StBulkFileTransferRequest request,
                                    StBulkFileTransferReply *out, int retries, int timeoutMs);

    // The switch's configuration: {0, status, 0} with out the whole file; on a failure
    // the code and what was read so far (0x50000003 past 8 MiB).
    StQvzRetWithSwitchResult GetConfigFile(const unsigned char *mac, QByteArray *out);
    // Writes length bytes as the switch's configuration: {0, status, 0}, or the failure.
    StQvzRetWithSwitchResult SetConfigFile(const unsigned char *mac, const unsigned char *data, int length);
    quint32 ApFileInitRequest(const unsigned char *mac, StApFileInitRequest request, StApFileInitReply *out);
    quint32 ApFileTransferRequest(const unsigned char *mac, StApFileTransferRequest request,
                                  StApFileTransferReply *out);
    // The switch back to its initial settings: 0; 2 null MAC; -1 failed.
    quint32 setInitRequest(const unsigned char *mac);

    // A configuration read stops here: no switch's configuration comes near it.
    static constexpr int kConfigFileMax = 8 * 1024 * 1024;
    // How often a switch may propose other window and block sizes.
    static constexpr int kBulkRenegotiationMax = 5;
    static constexpr int kBulkWindowResendMax = 5;

    // ---- Events ----
    // Appends a copy (a record without a MAC is dropped, except the Dante safe-mode
    // event); the bounded queue drops its oldest record when full. Always 0.
    int SetEventData(const StEventData &record);
    // 0x50040000 and the oldest record; 0x50040001 when empty; 2 for a missing record.
    quint32 GetEventData(StEventData *record);

private:
    class CTransferReport : public IWPCTransferReport
    {
    public:
        explicit CTransferReport(const StNetworkControllerSeams &seams);
        void FwUpStatusUpdate(int progress, const StQvzRetWithSwitchResult &result, bool noBatch) override;
        void SetFwMaxReplyCount(int count) override;
        void SetFwReplyCount(int count, const quint8 *mac) override;
        void SetConfigMaxReplyCount(int count) override;
        void SetConfigReplyCount(int count) override;

    private:
        IQvzModelRegistry *m_registry;
        IQvzFileDialogReplies *m_replies;
    };
    int BulkWindowSetting() const;

    IQvzSelectedInterface *m_selectedInterface;
    IQvzNetworkManager *m_networkManager;
    // Destroyed in reverse order: the engine (whose receive thread feeds the queue)
    // and the Dante controller (whose threads do too) end before the queue goes.
    CEventDataQueue m_eventQueue;
    CDanteController m_danteController;
    CWinPcapController m_winPcapController;
    // File transfers; the worker is joined before the next one starts and in the destructor.
    IQvzModelRegistry *m_modelRegistry;
    IQvzSettings *m_settings;
    CTransferReport m_transferReport;
    std::atomic<bool> m_fwUpdateRunning{false};
    std::thread m_fwUpdateWorker;
};
