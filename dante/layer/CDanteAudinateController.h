#pragma once
// Control requests: asks one Dante device, by its Dante name, for one kind of status
// and hands the answer back to the caller synchronously.
//
// The request goes out on a ConMon client of its own ("QVZ_DanteController") as a
// control message that changes nothing (or a query), so the device answers with its
// current status. That status reaches the status listener, whose handlers recognise
// it as the answer (AnswerIfPending) and queue it here; the waiting caller takes it
// from the queue. No thread of its own: each request runs on its caller's thread, one
// at a time under the request lock, and drives the client itself.
//
// Results: 0; 0xFFFFFFFF no client, stopped, or no answer of the kind; 2 a kind above
// 8 or a null list; 0x50010001 not sent; 0x50010002 no response or no status in
// time; 0x50010003 the ConMon server refused the request.

#include "DanteLayerTypes.h"
#include "dante/src/conmon_client/conmon_client.h"

#include <QList>
#include <QString>

#include <atomic>
#include <list>
#include <mutex>
#include <string>

class CDanteController;

class CDanteAudinateController
{
public:
    explicit CDanteAudinateController(CDanteController &owner);
    ~CDanteAudinateController();
    CDanteAudinateController(const CDanteAudinateController &) = delete;
    CDanteAudinateController &operator=(const CDanteAudinateController &) = delete;

    // ---- Life cycle ----
    // Takes an environment reference, makes the client and sends the connect request.
    quint32 SetupConmon();
    // Under the request lock, so no request still uses the client: deletes it and
    // drops the environment reference.
    quint32 ShutdownConmon();
    quint32 Terminate();
    quint32 Reset();
    // Clears the state for the next start and, with Dante on, sets up a new client.
    quint32 InitData();

    // ---- Requests ----
    quint32 GetMacAddr(const std::string &name, QList<StMacAddrData *> *list);
    quint32 GetListenerInterfaceDataMacAddress(const std::string &name, StListenerInterfaceData &data);
    quint32 GetIfStatus(const std::string &name, quint32 &redundancy, quint32 &primarySpeed, quint32 &primaryStatus,
                        quint32 &secondarySpeed, quint32 &secondaryStatus, quint32 &connectPort,
                        const unsigned char *mac);
    quint32 GetListenerInterfaceDataRedundancy(const std::string &name, StListenerInterfaceData &data);
    quint32 GetSampleRate(const std::string &name, quint32 &rate);
    quint32 GetListenerSRateData(const std::string &name, StListenerSRateData &data);
    quint32 GetBitDepth(const std::string &name, quint32 &depth);
    quint32 GetListenerEncData(const std::string &name, StListenerEncData &data);
    quint32 GetPortStatus(const std::string &name, quint32 &primaryTxUtilization, quint32 &primaryTxErrors,
                          quint32 &primaryRxUtilization, quint32 &primaryRxErrors, quint32 &secondaryTxUtilization,
                          quint32 &secondaryTxErrors, quint32 &secondaryRxUtilization, quint32 &secondaryRxErrors,
                          bool clearErrors);
    quint32 GetListenerIfStatsData(const std::string &name, StListenerIfStatsData &data, bool clearErrors);
    quint32 GetClockStatus(const std::string &name, bool &mute, bool &locked, QList<QString> &portStates);
    quint32 GetListenerClockingData(const std::string &name, StListenerClockingData &data);
    quint32 GetManufacturerName(const std::string &name, std::string &manufacturer, std::string &model);
    quint32 GetListenerManfVersionsData(const std::string &name, StListenerStrData &data);
    quint32 GetPullUpDown(const std::string &name, quint32 &pullup);
    quint32 GetListenerPullupData(const std::string &name, StListenerSRatePullupData &data);
    // The browser's capability bits: 1 sample rate, 2 encoding, 4 pull-up, 8 redundancy.
    quint32 GetVersionsStatus(const std::string &name, quint32 &capabilityBits);
    quint32 GetListenerVersionsStatusData(const std::string &name, StListenerVersionsStatusData &data);

    // One request: sends the body of the kind and waits for the response and the status.
    quint32 SendDanteMessage(eDANTE_AUDINATE_LISTENER_REQUEST kind, const std::string &name, StRequestOption *option);
    // Waits for the ConMon server's response to the request in flight.
    quint32 WaitForResponse(void *client);

    // ---- Hand-off from the status listener ----
    // When the request in progress is for this device and one of the kinds in kindMask
    // (bit n for kind n), queues the record under the pending kind and marks the
    // request answered, all under the pending lock, so an answer can never land in the
    // next request: true then. Otherwise false and nothing changes.
    bool AnswerIfPending(const std::string &name, quint32 kindMask, StListenerData record);
    bool AnswerIfPending(const std::string &name, const StListenerStrData &record);
    quint32 CreateListenerData(const StListenerData &record);
    quint32 CreateListenerStrData(const StListenerStrData &record);
    quint32 CompleteDanteMessage();
    // The pending kind (9 none; 10 with Dante off) and a copy of the pending name.
    quint32 GetRequestType();
    std::string GetRequestDeviceName();

    // The client's response callbacks.
    static void CallbackHandleResponse(conmon_client *client, conmon_client_request_id_t requestHandle,
                                       aud_error_t result);
    static void CallbackHandleNetworksChanged(conmon_client *client);

private:
    quint32 SendDanteMessageLocked(eDANTE_AUDINATE_LISTENER_REQUEST kind, const std::string &name,
                                   StRequestOption *option);
    // Sends one request of the kind and takes its answer, all under the request lock.
    quint32 Ask(eDANTE_AUDINATE_LISTENER_REQUEST kind, const std::string &name, StRequestOption *option,
                StListenerData *answer);
    void BeginPending(eDANTE_AUDINATE_LISTENER_REQUEST kind, const std::string &name);
    void ClearPending();
    bool TakeAnswer(quint32 kind, StListenerData *answer);
    bool TakeStrAnswer(StListenerStrData *answer);
    void ReleaseClient();
    bool IsDanteOn() const;

    CDanteController &m_owner;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_statusReceived{false};
    std::atomic<bool> m_responsePending{false};
    std::atomic<quint32> m_responseResult{0};
    // Held for a whole request; then the pending lock; then a queue's lock.
    std::mutex m_requestLock;
    std::mutex m_pendingLock;
    std::string m_pendingName;             // under m_pendingLock
    quint32 m_pendingKind = DANTE_REQUEST_NONE; // under m_pendingLock
    conmon_client_request_id_t m_connectHandle = nullptr;
    conmon_client_request_id_t m_sendHandle = nullptr;
    std::mutex m_queueLock;
    std::list<StListenerData> m_queue;
    std::mutex m_strQueueLock;
    std::list<StListenerStrData> m_strQueue;
    aud_env_t *m_env = nullptr;
    conmon_client *m_client = nullptr;
    CDanteAudinateController **m_context = nullptr;
};
