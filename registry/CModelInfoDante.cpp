// Dante devices and wireless access points: their polling, the per-device Dante-name
// threads and the Dante parts of the device record.

#include "CModelInfo.h"

#include "CModelInfoThreads.h"
#include "common/QvzConvert.h"
#include "common/QvzLog.h"

#include <QMutexLocker>

namespace {

// Polled between blocking device requests so that a polling thread can give up early. Either flag
// ends the poll, and a null pointer counts as a flag that is not set, so Cut(nullptr, nullptr) is
// false and the poll runs to its end. A request already under way is not interrupted; the flags
// are only seen once it returns.
bool Cut(const std::atomic<bool> *stop, const std::atomic<bool> *restart)
{
    return (stop && stop->load()) || (restart && restart->load());
}

// The caller passes in __func__ and __LINE__, because expanded in here they would name this helper
// instead of the request that failed.
void LogFailure(const char *operation, int line, const char *request, quint32 code)
{
    qCDebug(lcRegistry, "[ERR][%s][%d] %s Failed. (code:0x%08X)", operation, line, request, code);
}

// The failure mark of a utilisation the device could not report.
constexpr quint32 kUtilisationUnknown = 0xFFFFFFFFu;

// Radio modules of an access point.
constexpr int kModule24GHz = 1;
constexpr int kModule50GHz = 2;
// The number is handed to GetWirelessApEnable as it stands, so it must not be renumbered to follow
// its neighbours. This module is asked for only where the catalogue reports a second 5 GHz radio.
constexpr int kModule50GHz2 = 18;
// Asked for only when the catalogue's 6 GHz flag is set and the second 5 GHz radio has not been
// found usable.
constexpr int kModule60GHz = 3;

} // namespace

// Fetches just the device name and stores it both as the model name and as the Dante name. A
// failed request or a raised flag returns -1 before the first write, so the record is then left as
// it was.
int CModelInfo::GetDanteCommonInfo(const std::atomic<bool> *stop, const std::atomic<bool> *restart,
                                   const QByteArray &mac)
{
    IQvzNetworkController *facade = Facade();
    unsigned char raw[6];
    if (!facade || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    std::string name;
    const quint32 rc = facade->GetDanteDeviceName(raw, &name);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDanteDeviceName", rc);
        return -1;
    }
    if (Cut(stop, restart))
        return -1;
    // The copy has to be taken before the setters below run; read afterwards, the old name would
    // be gone and the change test could not work.
    CModelDataInfo before;
    GetModelDataInfo(mac, before);
    const QString danteName = QString::fromStdString(name);
    SetModelDataModelName(mac, danteName);
    SetDanteDeviceName(mac, danteName);
    if (IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyDetailDevInfoUpdate *****";
        m_host->NotifyDetailDevInfoUpdate();
    }
    // The network event goes out only when the name differs from the one held before. With "Amp-1"
    // stored, an answer of "Amp-2" sends it, while an answer of "Amp-1" sends nothing here.
    if (before.GetModelName() != danteName) {
        if (IQvzRegistryNetworkManager *network = Network())
            network->SendNetworkUpdateEventNotify(1, QStringLiteral("Dante DevName Update."));
        if (m_host) {
            qCDebug(lcRegistry) << "** [Emit] NotifyDetailDevInfoUpdate *****";
            m_host->NotifyDetailDevInfoUpdate();
        }
    }
    return 0;
}

// Runs eleven requests in turn, gathers the answers in locals and writes the record only at the
// end, so a poll cut short leaves no half-updated record. A failed request does not end the poll:
// its fallback is used, and the method returns 0 even if none of the requests succeeded. -1 means
// no controller, an unusable MAC address or a raised flag.
int CModelInfo::GetDanteDetailInfo(const std::atomic<bool> *stop, const std::atomic<bool> *restart,
                                   const QByteArray &mac)
{
    IQvzNetworkController *facade = Facade();
    unsigned char raw[6];
    if (!facade || !QVZCMN_IsEnableMacAddress(mac) || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;

    // A request that fails keeps the value the record holds: a device that has left
    // the Dante browse list for a moment keeps its name and figures.
    CDanteInfo stored;
    // One copy taken up front supplies the fallbacks for all the requests below.
    GetDanteInfo(mac, stored);

    std::string name;
    const quint32 nameRc = facade->GetDanteDeviceName(raw, &name);
    if (nameRc != 0)
        LogFailure(__func__, __LINE__, "GetDanteDeviceName", nameRc);
    if (Cut(stop, restart))
        return -1;
    // The fallback name is needed because SetDanteInfo further down takes a name whether or not
    // this request succeeded.
    const QString danteName = nameRc == 0 ? QString::fromStdString(name) : stored.GetDeviceName();

    std::string manufacturer;
    std::string product;
    quint32 rc = facade->GetDanteManufacturerName(raw, &manufacturer, &product);
    if (rc != 0)
        LogFailure(__func__, __LINE__, "GetDanteManufacturerName", rc);
    if (Cut(stop, restart))
        return -1;
    const QString productType = rc == 0 ? QString::fromStdString(product) : stored.GetProductType();

    StDanteFlowData input;
    rc = facade->GetDanteInputFlow(raw, &input);
    // All four figures are replaced together, so the stored flow data never mixes a fresh maximum
    // with old usage counts.
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDanteInputFlow", rc);
        input.maxFlows = stored.GetInputFlowMax();
        input.flowsInUse = stored.GetInputFlow();
        input.multicastFlows = stored.GetInputFlowMulticast();
        input.unicastFlows = stored.GetInputFlowUnicast();
    }
    if (Cut(stop, restart))
        return -1;
    StDanteFlowData output;
    rc = facade->GetDanteOutputFlow(raw, &output);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDanteOutputFlow", rc);
        output.maxFlows = stored.GetOutputFlowMax();
        output.flowsInUse = stored.GetOutputFlow();
        output.multicastFlows = stored.GetOutputFlowMulticast();
        output.unicastFlows = stored.GetOutputFlowUnicast();
    }
    if (Cut(stop, restart))
        return -1;
    quint32 rate = 0;
    rc = facade->GetDanteSampleRate(raw, &rate);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDanteSampleRate", rc);
        rate = stored.GetFrequency();
    }
    if (Cut(stop, restart))
        return -1;
    quint32 depth = 0;
    rc = facade->GetDanteBitDepth(raw, &depth);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDanteBitDepth", rc);
        depth = stored.GetBitDepth();
    }
    if (Cut(stop, restart))
        return -1;
    quint32 latency = 0;
    rc = facade->GetDanteLatency(raw, &latency);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDanteLatency", rc);
        latency = stored.GetLatency();
    }
    if (Cut(stop, restart))
        return -1;
    StDantePortStatus statistics;
    rc = facade->GetDantePortStatus(raw, &statistics, GetDanteTrafficClearFlg());
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDantePortStatus", rc);
        // Errors keep their stored values; the utilisation shows that it is unknown.
        statistics = StDantePortStatus();
        // The record holds one Tx and one Rx error count, not one per port, so the same stored
        // count is put in both the primary and the secondary field. Whichever port is used later,
        // the count survives.
        statistics.primaryTxErrors = statistics.secondaryTxErrors = stored.GetTxError();
        statistics.primaryRxErrors = statistics.secondaryRxErrors = stored.GetRxError();
        statistics.secondaryTxUtilization = stored.GetTxUtilization();
        statistics.secondaryRxUtilization = stored.GetRxUtilization();
        statistics.primaryTxUtilization = kUtilisationUnknown;
        statistics.primaryRxUtilization = kUtilisationUnknown;
    }
    if (Cut(stop, restart))
        return -1;
    // Reset only after the port status request has returned and the flags have been checked. A
    // poll cut just before this line leaves the flag set, so the next poll passes it on again.
    SetDanteTrafficClearFlg(false);
    StDanteIfStatus ifStatus;
    rc = facade->GetDanteIfStatus(raw, &ifStatus);
    // Speed, link state, redundancy and connect port fall back as one set, since the connect port
    // decides which port's figures the shorter poll, GetDanteDetailInfo2nd, stores.
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDanteMode", rc);
        ifStatus.redundancy = stored.GetRedundancyMode();
        ifStatus.primaryLinkSpeed = stored.GetPrimaryLinkSpeed();
        ifStatus.primaryLinkStatus = stored.GetPrimaryLinkStatus();
        ifStatus.secondaryLinkSpeed = stored.GetSecondaryLinkSpeed();
        ifStatus.secondaryLinkStatus = stored.GetSecondaryLinkStatus();
        ifStatus.connectPort = stored.GetConnectPort();
    }
    if (Cut(stop, restart))
        return -1;
    bool mute = false;
    bool locked = false;
    QList<QString> portStates;
    rc = facade->GetDanteClockStatus(raw, &mute, &locked, &portStates);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDanteMuteStatus", rc);
        mute = stored.GetMuteStatus();
        locked = stored.GetLockStatus();
        portStates = stored.GetPortState();
    }
    if (Cut(stop, restart))
        return -1;
    quint32 pull = 0;
    rc = facade->GetDantePullUpDown(raw, &pull);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDantePullUpDown", rc);
        pull = stored.GetPullUpDownStatus();
    }
    if (Cut(stop, restart))
        return -1;

    // Model name and Dante name are touched only by a fresh answer. When the request failed,
    // danteName is merely the old stored name, and writing it as the model name could replace a
    // name that came from elsewhere.
    if (nameRc == 0) {
        SetModelDataModelName(mac, danteName);
        SetDanteDeviceName(mac, danteName);
    }
    SetDanteInfo(mac, danteName, &input, &output, rate, depth, latency, &statistics, mute, locked, portStates, pull,
                 &ifStatus, productType);
    if (IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyDANTEInfoUpdate *****";
        m_host->NotifyDANTEInfoUpdate();
    }
    if (m_host) {
        qCDebug(lcRegistry) << "** [Emit] NotifyDanteClockStatus *****";
        m_host->NotifyDanteClockStatus();
    }
    return 0;
}

// A shorter poll that refreshes name, latency and port statistics only. Unlike GetDanteDetailInfo
// it has no stored fallback for name or latency: if either request fails it returns -1 with
// nothing written. A failed port status request is tolerated and shown as unknown utilisation.
int CModelInfo::GetDanteDetailInfo2nd(const std::atomic<bool> *stop, const std::atomic<bool> *restart,
                                      const QByteArray &mac)
{
    IQvzNetworkController *facade = Facade();
    unsigned char raw[6];
    if (!facade || !QVZCMN_IsEnableMacAddress(mac) || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    std::string name;
    quint32 rc = facade->GetDanteDeviceName(raw, &name);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDanteDeviceName", rc);
        return -1;
    }
    if (Cut(stop, restart))
        return -1;
    quint32 latency = 0;
    rc = facade->GetDanteLatency(raw, &latency);
    if (rc != 0) {
        LogFailure(__func__, __LINE__, "GetDanteLatency", rc);
        return -1;
    }
    if (Cut(stop, restart))
        return -1;
    StDantePortStatus statistics;
    const quint32 statsRc = facade->GetDantePortStatus(raw, &statistics, GetDanteTrafficClearFlg());
    if (statsRc != 0)
        LogFailure(__func__, __LINE__, "GetDantePortStatus", statsRc);
    if (Cut(stop, restart))
        return -1;
    SetDanteTrafficClearFlg(false);

    const QString danteName = QString::fromStdString(name);
    SetModelDataModelName(mac, danteName);
    SetDanteDeviceName(mac, danteName);
    // The record is read back after the names are set and then changed field by field, so values
    // this poll does not ask for, such as flows, sample rate and clock state, are kept when the
    // whole structure is stored again.
    CDanteInfo info;
    GetDanteInfo(mac, info);
    info.SetLatency(latency);
    // On failure only the utilisations are marked; the error counts stay as stored. On success the
    // connect port picks the source: with DANTE_CONNECT_PORT_PRIMARY the primary figures are
    // stored, with any other value the secondary ones.
    if (statsRc != 0) {
        info.SetTxUtilization(kUtilisationUnknown);
        info.SetRxUtilization(kUtilisationUnknown);
    } else if (info.GetConnectPort() != DANTE_CONNECT_PORT_PRIMARY) {
        info.SetTxUtilization(statistics.secondaryTxUtilization);
        info.SetTxError(statistics.secondaryTxErrors);
        info.SetRxUtilization(statistics.secondaryRxUtilization);
        info.SetRxError(statistics.secondaryRxErrors);
    } else {
        info.SetTxUtilization(statistics.primaryTxUtilization);
        info.SetTxError(statistics.primaryTxErrors);
        info.SetRxUtilization(statistics.primaryRxUtilization);
        info.SetRxError(statistics.primaryRxErrors);
    }
    SetDanteInfo(mac, info);
    if (IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyDANTEInfoUpdate *****";
        m_host->NotifyDANTEInfoUpdate();
    }
    return 0;
}

// Refreshes mute, lock and port states alone, outside the longer polls. It takes no stop flags, so
// once begun it runs to its end. On failure the record keeps its old clock state and no
// notification is sent, whatever notify says.
int CModelInfo::GetClockStatus(const QByteArray &mac, bool notify)
{
    IQvzNetworkController *facade = Facade();
    unsigned char raw[6];
    if (!facade || !QVZCMN_IsEnableMacAddress(mac) || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    bool mute = false;
    bool locked = false;
    QList<QString> portStates;
    const quint32 rc = facade->GetDanteClockStatus(raw, &mute, &locked, &portStates);
    if (rc != 0) {
        LogFailure("GetClockStatus", __LINE__, "GetDanteMuteStatus", rc);
        return -1;
    }
    SetDanteClockStatus(mac, mute, locked, portStates);
    if (notify && m_host) {
        qCDebug(lcRegistry) << "** [Emit] NotifyDanteClockStatus *****";
        m_host->NotifyDanteClockStatus();
    }
    return 0;
}

// An unknown MAC address is ignored and no record is created for it, unlike in
// SetDanteProductType.
void CModelInfo::SetDanteClockStatus(const QByteArray &mac, bool mute, bool lock, const QList<QString> &portStates)
{
    // The iterator points into the shared record list, so the lock must be held from the search
    // until the last use of it; a change to the list in between could leave the iterator dangling.
    QMutexLocker locker(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (!FindModelDataInfo(mac, &it))
        return;
    // This is a copy. The three setters change nothing in the record until SetDanteInfo puts the
    // copy back.
    CDanteInfo info = it->GetDanteInfo();
    info.SetMuteStatus(mute);
    info.SetLockStatus(lock);
    info.SetPortState(portStates);
    it->SetDanteInfo(info);
}

// Walks the ports from 1 up and stores each as it goes, so a failure part way leaves a partial
// update. With three ports and a failing speed request on port 2, port 1 is already stored, port 3
// is never asked and the result is -1. With a port count of 0 nothing is stored, yet the selected
// device is still notified and 0 returned.
int CModelInfo::GetWlapDetailInfo(const std::atomic<bool> *stop, const std::atomic<bool> *restart,
                                  const QByteArray &mac)
{
    const EModelNameType type = static_cast<EModelNameType>(GetModelNameType(mac));
    IQvzNetworkController *facade = Facade();
    unsigned char raw[6];
    if (!facade || !QVZCMN_IsEnableMacAddress(mac) || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    const unsigned portCount = GetModelDataInfoPortCnt(mac);
    const CAddDeviceInfoManager *catalog = CAddDeviceInfoManager::getInstance();
    const bool second5GHz = catalog->getAirlinkEnable5GHz_2(type);
    const bool has6GHz = catalog->getAirlinkEnable6GHz(type);

    // Declared outside the loop, so radio states found for one port carry over until a later port
    // with a non-zero status sets them again.
    CWirelessInfo radios;
    for (unsigned port = 1; port <= portCount; ++port) {
        int status = 0;
        quint32 rc = facade->GetPortSpeed(raw, static_cast<int>(port), &status);
        if (rc != 0) {
            LogFailure(__func__, __LINE__, "GetPortSpeed", rc);
            return -1;
        }
        if (Cut(stop, restart))
            return -1;
        // The radios are queried only when the port reports a non-zero status. The 2.4 GHz and
        // first 5 GHz queries are required, and a failure of either ends the whole poll.
        if (status != 0) {
            bool usable = false;
            bool enabled = false;
            rc = facade->GetWirelessApEnable(raw, kModule24GHz, &usable, &enabled);
            if (rc != 0) {
                LogFailure(__func__, __LINE__, "GetWirelessApEnable", rc);
                return -1;
            }
            if (Cut(stop, restart))
                return -1;
            radios.SetZone24GHzEnable(usable);
            usable = false;
            enabled = false;
            rc = facade->GetWirelessApEnable(raw, kModule50GHz, &usable, &enabled);
            if (rc != 0) {
                LogFailure(__func__, __LINE__, "GetWirelessApEnable", rc);
                return -1;
            }
            if (Cut(stop, restart))
                return -1;
            radios.SetZone50GHzEnable(usable);
            if (second5GHz) {
                usable = false;
                enabled = false;
                rc = facade->GetWirelessApEnable(raw, kModule50GHz2, &usable, &enabled);
                // A failure here is not fatal, unlike for the two radios above. The second radio
                // is then taken as not usable, which also lets the 6 GHz query below go ahead.
                if (rc != 0) {
                    LogFailure(__func__, __LINE__, "GetWirelessApEnable", rc);
                    usable = false;
                }
                if (Cut(stop, restart))
                    return -1;
                radios.SetZone50GHzEnable_2(usable);
            }
            // Cleared first because the query below may be skipped; otherwise a binding found for
            // an earlier port would remain.
            radios.SetZone60GHzBinding(false);
            // The second 5 GHz radio takes precedence. On a model with both, a usable second 5 GHz
            // radio means module 3 is not queried and the binding stays false.
            if (has6GHz && !radios.GetZone50GHzEnable_2()) {
                usable = false;
                enabled = false;
                rc = facade->GetWirelessApEnable(raw, kModule60GHz, &usable, &enabled);
                if (rc != 0)
                    LogFailure(__func__, __LINE__, "GetWirelessApEnable", rc);
                radios.SetZone60GHzEnable(usable);
                radios.SetZone60GHzBinding(enabled);
                if (Cut(stop, restart))
                    return -1;
            }
            SetWlessApInfo(mac, radios);
        }
        // Also runs for a port with status 0, so that state is recorded too, although its radio
        // queries were skipped.
        SetModelPortInfo(mac, port, status, 0, 0, 0, 1, 0.0, 0, SET_PORT_INFO_WLAP);
    }
    if (IsSelected(mac)) {
        qCDebug(lcRegistry) << "** [Emit] NotifyWirelessAPInfoUpdate *****";
        m_host->NotifyWirelessAPInfoUpdate();
    }
    return 0;
}

// Tells whether a known device hangs off an access point by radio. A MAC address without a record,
// a missing network manager or no matching row all give false.
bool CModelInfo::IsWirelessConnectTerm(const QByteArray &mac)
{
    {
        // The inner scope drops the list lock before the network manager is called, so the record
        // list is not blocked during that call.
        QMutexLocker lock(&m_dataListMutex);
        if (!FindModelDataInfo(mac, nullptr))
            return false;
    }
    IQvzRegistryNetworkManager *network = Network();
    if (!network)
        return false;
    QList<CCompareMatchInfo> rows;
    network->GetCompareMatchInfoList(rows);
    for (const CCompareMatchInfo &row : qAsConst(rows)) {
        if (row.GetMacAddr() != mac)
            continue;
        // The first row with this MAC address settles the answer; later rows for it are not looked
        // at. Both conditions must hold: port number 0xFFFFFFFF and a parent whose model type is
        // an access point. A row with port number 3 under an access point therefore gives false.
        return row.GetPortNum() == 0xFFFFFFFFu && GetModelType(row.GetParentMacAddr()) == MODELTYPE_ACCESS_POINT;
    }
    return false;
}

// An unknown MAC address gets a new record holding only the address and the product type, so the
// type is not lost if it arrives before the rest of the device data. Search and append share one
// lock, which keeps two callers from both adding a record.
int CModelInfo::SetDanteProductType(const QByteArray &mac, const QString &productType)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (FindModelDataInfo(mac, &it)) {
        CDanteInfo info = it->GetDanteInfo();
        info.SetProductType(productType);
        it->SetDanteInfo(info);
    } else {
        CModelDataInfo record;
        record.SetMacAddr(mac);
        CDanteInfo info;
        info.SetProductType(productType);
        record.SetDanteInfo(info);
        ModelDataInfoList.append(record);
    }
    return 0;
}

// Returns 0 for a Dante device and -1 otherwise, so the result must be compared with 0 and not
// used as a bool. The test is whether the device answers a name request. A missing controller or a
// MAC address that cannot be converted also gives -1.
int CModelInfo::IsDanteDevice(const QByteArray &mac)
{
    IQvzNetworkController *facade = Facade();
    unsigned char raw[6];
    if (!facade || QVZCMN_ChgMacAddrStrToChar(mac, raw) != 0)
        return -1;
    std::string name;
    return facade->GetDanteDeviceName(raw, &name) == 0 ? 0 : -1;
}

// Asks each terminal connected to the switch in turn, on the calling thread, and starts a name
// thread for those that answer. The result is 0 even when no terminal was found.
int CModelInfo::TryGetDanteDevName(const QByteArray &switchMac)
{
    IQvzRegistryNetworkManager *network = Network();
    if (!network)
        return 0;
    QList<CTermConnectInfo> terminals;
    network->GetTermConnectInfo(switchMac, terminals);
    for (const CTermConnectInfo &terminal : qAsConst(terminals)) {
        if (IsDanteDevice(terminal.GetMacAddr()) == 0)
            StartDanteDevNameUpdateThread(terminal.GetMacAddr());
    }
    return 0;
}

// Keeps at most one listed name thread per MAC address. The mutex spans search, start and append,
// so two callers with the same address cannot both find it missing and start a thread each. A
// repeated call returns 0 without starting anything.
int CModelInfo::StartDanteDevNameUpdateThread(const QByteArray &mac)
{
    QMutexLocker lock(&m_danteNameListMutex);
    if (SearchDanteDevNameUpdateThreadList(mac, &DanteDevNameUpdateThreadList, nullptr))
        return 0;
    auto *thread = new CDanteDevNameUpdateThread(this, mac);
    thread->StartRequest();
    DanteDevNameUpdateThreadList.append(thread);
    return 0;
}

// Follows the same one-per-address rule as the name threads, with a list and mutex of its own, so
// a device can have one thread of each kind at once.
int CModelInfo::StartDanteMakerUpdateThread(const QByteArray &mac)
{
    QMutexLocker lock(&m_danteMakerListMutex);
    if (SearchDanteMakerUpdateThreadList(mac, &DanteMakerUpdateThreadList, nullptr))
        return 0;
    auto *thread = new CDanteMakerUpdateThread(this, mac);
    thread->StartRequest();
    DanteMakerUpdateThreadList.append(thread);
    return 0;
}

// Takes no lock itself: the caller must hold the mutex of the list passed in, and keep it for as
// long as it uses the iterator. The iterator may be null when only presence matters; on a miss it
// is set to end() and must not be dereferenced.
bool CModelInfo::SearchDanteDevNameUpdateThreadList(const QByteArray &mac, QList<CDanteDevNameUpdateThread *> *list,
                                                    QList<CDanteDevNameUpdateThread *>::iterator *it)
{
    auto i = list->begin();
    for (; i != list->end(); ++i) {
        if ((*i)->GetMacAddr() == mac)
            break;
    }
    if (it)
        *it = i;
    return i != list->end();
}

// The rules of the name-thread search apply here too, with the maker list's mutex held by the
// caller.
bool CModelInfo::SearchDanteMakerUpdateThreadList(const QByteArray &mac, QList<CDanteMakerUpdateThread *> *list,
                                                  QList<CDanteMakerUpdateThread *>::iterator *it)
{
    auto i = list->begin();
    for (; i != list->end(); ++i) {
        if ((*i)->GetMacAddr() == mac)
            break;
    }
    if (it)
        *it = i;
    return i != list->end();
}

int CModelInfo::TerminateDanteDevNameUpdateThread()
{
    IsFinishDanteDevNameUpdateThread();
    return 0;
}

int CModelInfo::TerminateDanteMakerUpdateThread()
{
    IsFinishDanteMakerUpdateThread();
    return 0;
}

// Counts list entries at the moment the lock is held; another thread may change the list as soon
// as this returns.
int CModelInfo::DanteDevNameUpdateThreadCount()
{
    QMutexLocker lock(&m_danteNameListMutex);
    return DanteDevNameUpdateThreadList.size();
}

int CModelInfo::ClearDanteInfo(const QByteArray &mac)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (FindModelDataInfo(mac, &it))
        it->ClearDanteInfo();
    return 0;
}

// Besides dropping the Dante mark this empties the model name, because the Dante polls store the
// Dante name there and it would otherwise outlive the mark. An unknown MAC address changes nothing
// and still returns 0.
int CModelInfo::ClearModelTypeDante(const QByteArray &mac)
{
    QMutexLocker lock(&m_dataListMutex);
    QList<CModelDataInfo>::iterator it;
    if (FindModelDataInfo(mac, &it)) {
        it->SetModelTypeDante(false);
        it->SetModelName(QStringLiteral(""));
    }
    return 0;
}
