#include "CNetworkController.h"

#include "common/QvzResult.h"
#include "common/QvzWindowWait.h"

#include <cstring>
#include <memory>

namespace {

// Copies at most 64 octets of text into a 65-octet name field, terminated.
void CopyName(char (&field)[WPC_NAME_TEXT_MAX + 1], const QByteArray &text)
{
    const int n = qMin(text.size(), WPC_NAME_TEXT_MAX);
    memcpy(field, text.constData(), static_cast<size_t>(n));
    field[n] = '\0';
}

QByteArray TextOf(const char (&field)[WPC_NAME_TEXT_MAX + 1])
{
    return QByteArray(field, static_cast<int>(strnlen(field, sizeof field)));
}

StDanteControllerSeams DanteSeams(const StNetworkControllerSeams &seams, IDanteEventSink *events)
{
    StDanteControllerSeams dante;
    dante.settings = seams.settings;
    dante.events = events;
    dante.networkManager = seams.networkManager;
    return dante;
}

} // namespace

CNetworkController::CNetworkController(const StNetworkControllerSeams &seams)
    : m_selectedInterface(seams.selectedInterface),
      m_networkManager(seams.networkManager),
      m_danteController(DanteSeams(seams, this)),
      m_winPcapController(seams.backend, seams.requestPolicy),
      m_modelRegistry(seams.modelRegistry),
      m_settings(seams.settings),
      m_transferReport(seams)
{
    if (seams.addressSource)
        m_winPcapController.SetAddressSource(seams.addressSource);
    if (IQvzNetworkManager *manager = seams.networkManager)
        m_winPcapController.SetReopenNotice([manager] { manager->NotifyCaptureReopened(); });
    m_winPcapController.SetModelRegistry(seams.modelRegistry);
    CEventDataQueue *queue = &m_eventQueue;
    m_winPcapController.SetEventSink([queue](const StEventData &record) { queue->SetEventData(record); });
}

CNetworkController::~CNetworkController()
{
    // Both controllers stop their threads; each joins its own when it is destroyed,
    // before the event queue they write to (see the member order). A firmware transfer
    // sees the engine ending and stops at its next step.
    End();
    EndFwUpdateWorker();
    // The interface worker uses the link: it has ended before the link goes. A close or
    // an open under way ends at once (the link is terminated).
    m_interfaceWorker.StopRequest();
    QvzWindowWait::Note("interface worker end");
    m_interfaceWorker.wait();
    // The Dante worker uses this object: it has ended before anything goes. Its step
    // ends within its own bound (End made a manager's wait end at once); what it had
    // still to do is left to the Dante controller's own end.
    m_danteWorker.StopRequest();
    QvzWindowWait::Note("Dante worker end");
    m_danteWorker.wait();
    ReapDanteManagerJobs(true);
}

int CNetworkController::Initialize()
{
    m_winPcapController.Initialize();
    m_danteController.Initialize();
    return 0;
}

int CNetworkController::Start()
{
    m_winPcapController.Start();
    m_danteEnding.store(false);
    QueueDanteStep(false, [this] { m_danteController.Start(); });
    return 0;
}

int CNetworkController::End()
{
    {
        std::lock_guard<std::mutex> lock(m_interfaceLock);
        m_interfaceChange = nullptr;
    }
    m_winPcapController.Terminate();
    // What still waits to reset or start the layer is dropped; a step under way ends
    // within its bound, then the layer ends.
    m_danteEnding.store(true);
    {
        std::lock_guard<std::mutex> lock(m_danteStepsLock);
        m_danteSteps.clear();
    }
    QueueDanteStep(false, [this] { m_danteController.Terminate(); });
    return 0;
}

bool CNetworkController::IsEndComplete()
{
    return !m_winPcapController.IsActive() && DanteStepsIdle() && InterfaceChangesIdle()
        && !m_danteController.IsActive();
}

int CNetworkController::Reset()
{
    QueueDanteStep(false, [this] { m_danteController.Reset(); });
    return 0;
}

int CNetworkController::SetUseIfIndexNum(int index)
{
    QueueDanteStep(false, [this, index] { m_danteController.SetUseIfIndexNum(index); });
    return 0;
}

int CNetworkController::SetSuspendCommandRequest(bool suspend)
{
    return m_winPcapController.SetSuspendCommandRequest(suspend);
}

int CNetworkController::NotifyNetworkIFChange()
{
    m_winPcapController.CloseDevice();
    if (!m_selectedInterface)
        return 0;
    const QString name = m_selectedInterface->GetDeviceNameSelectNetworkIF();
    if (name.isEmpty())
        return 0;
    QByteArray mac;
    m_selectedInterface->GetMACAddressSelectNetworkIF(mac);
    return m_winPcapController.OpenDevice(name, mac);
}

void CNetworkController::RequestNetworkIFChange(std::function<void(int)> opened)
{
    QString name;
    QByteArray mac;
    if (m_selectedInterface) {
        name = m_selectedInterface->GetDeviceNameSelectNetworkIF();
        m_selectedInterface->GetMACAddressSelectNetworkIF(mac);
    }
    {
        std::lock_guard<std::mutex> lock(m_interfaceLock);
        // Closing and opening the packet socket takes the kernel a tenth of a second
        // and more: the window hands it over. Only the newest interface counts.
        m_interfaceChange = [this, name, mac, opened] {
            m_winPcapController.CloseDevice();
            const int result = name.isEmpty() ? 0 : m_winPcapController.OpenDevice(name, mac);
            if (opened)
                opened(result);
        };
    }
    // Started once, at the first change; it sleeps between changes until the next one.
    if (!m_interfaceWorker.HasStarted())
        m_interfaceWorker.Restart();
    m_interfaceWorker.Wake();
}

void CNetworkController::RunInterfaceChanges(CQvzCallWorker &worker)
{
    while (!worker.IsStopRequested()) {
        std::function<void()> change;
        {
            std::lock_guard<std::mutex> lock(m_interfaceLock);
            change = std::move(m_interfaceChange);
            m_interfaceChange = nullptr;
            m_interfaceChangeRunning = static_cast<bool>(change);
        }
        if (!change) {
            worker.SleepUntilWoken();
            continue;
        }
        change();
        std::lock_guard<std::mutex> lock(m_interfaceLock);
        m_interfaceChangeRunning = false;
    }
}

bool CNetworkController::InterfaceChangesIdle()
{
    std::lock_guard<std::mutex> lock(m_interfaceLock);
    return !m_interfaceChange && !m_interfaceChangeRunning;
}

int CNetworkController::GetAllDevs(QList<StAllDevs> *list)
{
    if (!list)
        return QVZ_ERR_PARAM;
    QList<StWPCIfData> devices;
    if (m_winPcapController.GetDeviceList(&devices) != 0)
        return -1;
    for (const StWPCIfData &device : qAsConst(devices)) {
        StAllDevs entry;
        entry.name = device.name;
        entry.description = device.description;
        memcpy(entry.mac, device.mac, WPC_MAC_LEN);
        list->append(entry);
    }
    return 0;
}

quint32 CNetworkController::SendRelease()
{
    return m_winPcapController.Release();
}

quint32 CNetworkController::SendSearchRequest()
{
    StWPCSearchRequest body{};
    body.value = CWinPcapController::kSearchRequestValue;
    if (m_networkManager) {
        // The network model names the switches it knows (one entry, or none); the list
        // is sent only when it reaches the 32 agents a request holds, which that never
        // does, so the request goes out with an empty agent list.
        quint8 macs[WPC_SEARCH_AGENT_MAX][WPC_MAC_LEN] = {};
        int count = 0;
        m_networkManager->GetNetworkSearchSwitchInfo(macs, count);
        if (count >= WPC_SEARCH_AGENT_MAX) {
            memcpy(body.agentMacs, macs, sizeof body.agentMacs);
            body.agentCount = WPC_SEARCH_AGENT_MAX;
        }
    }
    return m_winPcapController.SearchRequest(body);
}

quint32 CNetworkController::GetSearchReply(StSearchReply *reply)
{
    if (!reply)
        return QVZ_ERR_PARAM;
    // Converted straight from the queued message; nothing is copied whole.
    const std::unique_ptr<StWPCSwitchPacket> packet = m_winPcapController.TakeSearchReply();
    if (!packet)
        return QVZ_NTWK_SEARCHREP_NONE;

    const StWPCSearchReply &body = packet->body.searchReply;
    memset(reply, 0, sizeof *reply);
    memcpy(reply->mac, packet->senderMac, WPC_MAC_LEN);

    // A stack reports its members' models separated by blanks, "None" for a missing
    // member; the device's model is that of the first member present. Empty parts
    // (two blanks in a row, a trailing blank) are kept as members.
    const QList<QByteArray> parts = TextOf(body.modelName).split(' ');
    if (parts.size() == 1) {
        CopyName(reply->modelName, parts.first());
    } else {
        reply->stacked = 1;
        for (int i = 0; i < parts.size() && i < 4; ++i) {
            CopyName(reply->stackModelName[i], parts.at(i));
            if (parts.at(i) != "None" && reply->modelName[0] == '\0')
                CopyName(reply->modelName, parts.at(i));
        }
    }
    CopyName(reply->systemName, TextOf(body.systemName));
    memcpy(reply->portMacs, body.portMacs, sizeof reply->portMacs);
    reply->portCount = body.portCount;
    return QVZ_NTWK_SEARCHREP_EXIST;
}

quint32 CNetworkController::GetSearchRequestSenderList(QList<QByteArray> *list)
{
    if (!list)
        return QVZ_ERR_PARAM;
    return m_winPcapController.GetSearchRequestRcvData(list);
}

quint32 CNetworkController::InitRequest(const unsigned char *mac)
{
    return m_winPcapController.InitRequest(mac);
}

quint32 CNetworkController::FunctionRequestGet(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                               int index1, int index2, StWPCFunctionReply &reply, EWPCIdlePass idle)
{
    return m_winPcapController.FunctionRequestGet(mac, key, indexKind, index1, index2, reply, idle);
}

quint32 CNetworkController::FunctionRequestSetInteger(const unsigned char *mac, const std::string &key,
                                                      quint32 indexKind, int index1, int index2, qint64 value,
                                                      StWPCFunctionReply *reply)
{
    return m_winPcapController.FunctionRequestSetInteger(mac, key, indexKind, index1, index2, value, reply);
}

quint32 CNetworkController::FunctionRequestSetText(const unsigned char *mac, const std::string &key,
                                                   quint32 indexKind, int index1, int index2, const QByteArray &text,
                                                   StWPCFunctionReply *reply)
{
    return m_winPcapController.FunctionRequestSetText(mac, key, indexKind, index1, index2, text, reply);
}

quint32 CNetworkController::FunctionRequestReset(const unsigned char *mac, const std::string &key,
                                                 quint32 indexKind, int index1, int index2,
                                                 StWPCFunctionReply *reply)
{
    return m_winPcapController.FunctionRequestReset(mac, key, indexKind, index1, index2, reply);
}

quint32 CNetworkController::FunctionRequestExec(const unsigned char *mac, const std::string &key, quint32 indexKind,
                                                int index1, int index2, StWPCFunctionReply *reply)
{
    return m_winPcapController.FunctionRequestExec(mac, key, indexKind, index1, index2, reply);
}

int CNetworkController::SetEventData(const StEventData &record)
{
    return m_eventQueue.SetEventData(record);
}

quint32 CNetworkController::GetEventData(StEventData *record)
{
    return m_eventQueue.GetEventData(record);
}

bool CNetworkController::SetQueueWake(std::function<void()> wake)
{
    m_eventQueue.SetWake(wake);
    m_winPcapController.SetSearchQueueWake(std::move(wake));
    return true;
}
