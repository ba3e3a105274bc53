#include "CNetworkController.h"

#include "common/QvzHost.h"
#include "common/QvzResult.h"

#include <QDebug>

#include <chrono>
#include <cstring>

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

} // namespace

CNetworkController::CNetworkController(IWinPcapBackend *backend)
    : m_winPcapController(backend)
{
    m_winPcapController.SetEventSink([this](const StEventData &record) { SetEventData(record); });
}

CNetworkController::~CNetworkController()
{
    m_winPcapController.Terminate();
    m_danteController.Terminate();
    if (m_fwWorker.joinable())
        m_fwWorker.join();
    // The receive thread hands traps to this object's queue, which is destroyed before
    // the protocol controller (and its thread) are: let the thread finish first. It
    // stops within one read, as Terminate breaks the read in progress.
    while (m_winPcapController.GetLink().IsActive())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_winPcapController.SetEventSink({});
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
    m_danteController.Start();
    return 0;
}

int CNetworkController::End()
{
    m_winPcapController.Terminate();
    m_danteController.Terminate();
    return 0;
}

bool CNetworkController::IsEndComplete()
{
    return !m_winPcapController.IsActive() && !m_danteController.IsActive();
}

int CNetworkController::Reset()
{
    m_danteController.Reset();
    return 0;
}

int CNetworkController::SetUseIfIndexNum(int index)
{
    m_danteController.SetUseIfIndexNum(index);
    return 0;
}

int CNetworkController::SetSuspendCommandRequest(bool suspend)
{
    return m_winPcapController.SetSuspendCommandRequest(suspend);
}

int CNetworkController::NotifyNetworkIFChange()
{
    m_winPcapController.CloseDevice();
    IQvzHost *host = GetQVZmonitorWindow();
    const QString name = host ? host->GetDeviceNameSelectNetworkIF() : QString();
    if (name.isEmpty())
        return 0;
    return m_winPcapController.OpenDevice(name);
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
    return m_winPcapController.SearchRequest();
}

quint32 CNetworkController::GetSearchReply(StSearchReply *reply)
{
    if (!reply)
        return QVZ_ERR_PARAM;
    StWPCSwitchPacket packet{};
    const quint32 rc = m_winPcapController.GetSearchReplyData(packet);
    if (rc != QVZ_NTWK_SEARCHREP_EXIST)
        return rc;

    const StWPCSearchReply &body = packet.body.searchReply;
    memset(reply, 0, sizeof *reply);
    memcpy(reply->mac, packet.senderMac, WPC_MAC_LEN);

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

int CNetworkController::SetEventData(const StEventData &record)
{
    return m_eventQueue.SetEventData(record);
}

quint32 CNetworkController::GetEventData(StEventData *record)
{
    return m_eventQueue.GetEventData(record);
}
