#pragma once
// A scriptable stand-in for the device-access facade as the registry sees it.
//
// Each device is a Device record keyed by its six-byte MAC: the values its reads
// answer. A read of a MAC without a record fails as a silent switch does
// (0x50000002); a Dante read of a device without a Dante name fails with -1, as
// with Dante off. Fail() makes one operation (optionally for one port or module)
// answer a code instead. Every call is logged as "Operation" or "Operation:port"
// in calls(), in order, so tests can see what was asked. Thread-safe: the
// registry's and the network model's worker threads call it. The search cycle's
// queues (replies, other managers' requests, events) are filled by the test and
// drained by the monitor thread, one entry per call as the real facade does.

#include "facade/IQvzNetworkController.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>

#include <cstring>
#include <functional>

class FakeNetworkController : public IQvzNetworkController
{
public:
    static constexpr quint32 kSilent = 0x50000002;
    static constexpr quint32 kDanteOff = 0xFFFFFFFFu;

    struct Device {
        // Status reads.
        QByteArray systemName = "switch";
        QByteArray serial = "S000001";
        QByteArray revision = "Rev.1.00.00";
        std::string ip = "192.168.0.10";
        int energySaving = 0;
        int fanStatus = 0;
        QMap<int, int> fanRpm; // fan number -> rpm; a fan not listed is rejected (2)
        int temperature = 35;
        int lag = 0;
        // Per port (port number -> value); a port not listed reads 0.
        QMap<int, int> portSpeed;
        QMap<int, int> poeStatus;
        QMap<int, int> backupState; // "status-routebackup-port"
        QMap<int, int> poeSupply;
        QMap<int, double> poeSupplyDetail;
        QMap<int, int> combo;
        QMap<int, int> sfpRxPower;
        QMap<int, quint64> tx;
        QMap<int, quint64> rx;
        // Access-point radios: module -> (enabled, usable).
        QMap<int, QPair<bool, bool>> radios;
        // Extended functions: keys offered, and their replies.
        QSet<QString> offered;
        std::list<stSettingInfoRep> settingInfo;
        std::list<stStackInfoRep> stackInfo;
        stStatusVrmpInfoRep vrmpInfo;
        std::list<stStatusPeripheralAllRep> peripheral;
        QMap<int, std::list<stStatusPortAllRep>> statusPortAll; // by attribute id
        std::list<stStatusPortAllV2AttributeId4Rep> statusPortAllV2;
        // Dante; an empty name means the Dante browser does not list the device.
        std::string danteName;
        std::string manufacturer = "Maker Inc.";
        std::string product = "Product-1";
        StDanteFlowData inputFlows;
        StDanteFlowData outputFlows;
        quint32 sampleRate = 48000;
        quint32 bitDepth = 24;
        quint32 latency = 1000;
        StDantePortStatus portStatus;
        StDanteIfStatus ifStatus;
        bool mute = false;
        bool locked = true;
        QList<QString> portStates;
        quint32 pullUpDown = 0;
        bool danteAlive = false;
        // Learned addresses per port, group addresses included (the read drops them).
        QMap<int, QList<QByteArray>> learned;
        // VLANs: whether the model reads VLAN IDs, per port, and "vlan-port-vlan-all".
        bool vlanIdGet = true;
        QMap<int, std::list<StWPCVlan>> vlans;
        std::list<stVlanPortVlanAllRep> vlanPortVlanAll;
    };

    // ---- The search cycle: what the switches answered and the traps they sent ----
    void QueueSearchReply(const StSearchReply &reply)
    {
        QMutexLocker lock(&m_lock);
        m_replies.append(reply);
    }
    void QueueSenders(const QList<QByteArray> &senders)
    {
        QMutexLocker lock(&m_lock);
        m_senders.append(senders);
    }
    void QueueEvent(const StEventData &event)
    {
        QMutexLocker lock(&m_lock);
        m_events.append(event);
    }
    // The answer of GetSearchRequestSenderList when nothing is queued (0 and an empty list).
    void SetSenderListResult(quint32 code)
    {
        QMutexLocker lock(&m_lock);
        m_senderResult = code;
    }
    // Runs inside every SendSearchRequest (without the fake's lock), as switches answering.
    void SetOnSearch(const std::function<void()> &hook)
    {
        QMutexLocker lock(&m_lock);
        m_onSearch = hook;
    }
    int searchCount() const { return count(QStringLiteral("SendSearchRequest")); }

    // ---- Scripting ----
    void SetDevice(const QByteArray &mac, const Device &device)
    {
        QMutexLocker lock(&m_lock);
        m_devices.insert(mac, device);
    }
    // Changes a stored device in place.
    void Edit(const QByteArray &mac, const std::function<void(Device &)> &change)
    {
        QMutexLocker lock(&m_lock);
        change(m_devices[mac]);
    }
    // The operation answers `code` (for every port/module, or only for `index`).
    void Fail(const QString &operation, quint32 code, int index = -1)
    {
        QMutexLocker lock(&m_lock);
        m_failures.insert(Key(operation, index), code);
    }
    void ClearFailures()
    {
        QMutexLocker lock(&m_lock);
        m_failures.clear();
    }
    QStringList calls() const
    {
        QMutexLocker lock(&m_lock);
        return m_calls;
    }
    // The MACs of the calls of one operation, in order.
    QList<QByteArray> macsOf(const QString &call) const
    {
        QMutexLocker lock(&m_lock);
        QList<QByteArray> macs;
        for (int i = 0; i < m_calls.size(); ++i) {
            if (m_calls.at(i) == call)
                macs.append(m_callMacs.at(i));
        }
        return macs;
    }
    int count(const QString &call) const
    {
        QMutexLocker lock(&m_lock);
        return m_calls.count(call);
    }
    void clearCalls()
    {
        QMutexLocker lock(&m_lock);
        m_calls.clear();
        m_callMacs.clear();
    }
    // Runs inside every call, before it answers (without the fake's lock; the hook
    // in force when the call began runs, even when another is set meanwhile).
    void SetOnCall(const std::function<void(const QString &call)> &hook)
    {
        QMutexLocker lock(&m_lock);
        m_onCall = hook;
    }

    // ---- The interface ----
    bool isEnableExtendedFuncton(QByteArray mac, const char *key, eSwitchAccess) override
    {
        Log(QStringLiteral("isEnableExtendedFuncton:") + QString::fromLatin1(key),
            mac.size() == 6 ? reinterpret_cast<const unsigned char *>(mac.constData()) : nullptr);
        QMutexLocker lock(&m_lock);
        auto it = m_devices.constFind(mac);
        return it != m_devices.constEnd() && it->offered.contains(QString::fromLatin1(key));
    }

    quint32 GetSystemName(const unsigned char *mac, char *buffer, int length) override
    {
        return Text(QStringLiteral("GetSystemName"), mac, buffer, length, &Device::systemName);
    }
    quint32 GetSerialNumber(const unsigned char *mac, char *buffer, int length) override
    {
        return Text(QStringLiteral("GetSerialNumber"), mac, buffer, length, &Device::serial);
    }
    quint32 GetFirmwareRevision(const unsigned char *mac, char *buffer, int length, bool) override
    {
        return Text(QStringLiteral("GetFirmwareRevision"), mac, buffer, length, &Device::revision);
    }
    quint32 GetIPAddress(const unsigned char *mac, std::string *text) override
    {
        return Read(QStringLiteral("GetIPAddress"), mac, -1, [&](const Device &d) { *text = d.ip; });
    }
    quint32 GetEnergySaving(const unsigned char *mac, int *value) override
    {
        return Read(QStringLiteral("GetEnergySaving"), mac, -1, [&](const Device &d) { *value = d.energySaving; });
    }
    quint32 GetFanStatus(const unsigned char *mac, int *out) override
    {
        return Read(QStringLiteral("GetFanStatus"), mac, -1, [&](const Device &d) { *out = d.fanStatus; });
    }
    quint32 GetFanRpm(const unsigned char *mac, int fan, int *out) override
    {
        bool known = true;
        const quint32 rc = Read(QStringLiteral("GetFanRpm"), mac, fan, [&](const Device &d) {
            known = d.fanRpm.contains(fan);
            *out = d.fanRpm.value(fan);
        });
        return (rc == 0 && !known) ? 2 : rc;
    }
    quint32 GetTemperature(const unsigned char *mac, int *out) override
    {
        return Read(QStringLiteral("GetTemperature"), mac, -1, [&](const Device &d) { *out = d.temperature; });
    }
    quint32 GetLingAggregationType(const unsigned char *mac, int *out) override
    {
        return Read(QStringLiteral("GetLingAggregationType"), mac, -1, [&](const Device &d) { *out = d.lag; });
    }
    quint32 GetPortSpeed(const unsigned char *mac, int port, int *out) override
    {
        return Read(QStringLiteral("GetPortSpeed"), mac, port, [&](const Device &d) { *out = d.portSpeed.value(port); });
    }
    quint32 GetPoeStatus(const unsigned char *mac, int port, int *out) override
    {
        return Read(QStringLiteral("GetPoeStatus"), mac, port, [&](const Device &d) { *out = d.poeStatus.value(port); });
    }
    quint32 GetBackupPortStatus(const unsigned char *mac, int port, int *out) override
    {
        return Read(QStringLiteral("GetBackupPortStatus"), mac, port,
                    [&](const Device &d) { *out = d.backupState.value(port); });
    }
    quint32 GetPoeSupplyStatus(const unsigned char *mac, int port, int *out) override
    {
        return Read(QStringLiteral("GetPoeSupplyStatus"), mac, port,
                    [&](const Device &d) { *out = d.poeSupply.value(port); });
    }
    quint32 GetPoeSupplyDetailStatus(const unsigned char *mac, int port, double *out) override
    {
        return Read(QStringLiteral("GetPoeSupplyDetailStatus"), mac, port,
                    [&](const Device &d) { *out = d.poeSupplyDetail.value(port); });
    }
    quint32 GetStatusComboPort(const unsigned char *mac, int port, int *out) override
    {
        return Read(QStringLiteral("GetStatusComboPort"), mac, port, [&](const Device &d) { *out = d.combo.value(port); });
    }
    quint32 GetStatusPortSfpRxPower(const unsigned char *mac, int port, int *out) override
    {
        return Read(QStringLiteral("GetStatusPortSfpRxPower"), mac, port,
                    [&](const Device &d) { *out = d.sfpRxPower.value(port); });
    }
    quint32 GetPortTxTraffic(const unsigned char *mac, int port, quint64 *out) override
    {
        return Read(QStringLiteral("GetPortTxTraffic"), mac, port, [&](const Device &d) { *out = d.tx.value(port); });
    }
    quint32 GetPortRxTraffic(const unsigned char *mac, int port, quint64 *out) override
    {
        return Read(QStringLiteral("GetPortRxTraffic"), mac, port, [&](const Device &d) { *out = d.rx.value(port); });
    }
    int GetPortTraffic(std::list<stStatusPortAllV2AttributeId4Rep> *list, unsigned port,
                       unsigned long long *transmitted, unsigned long long *received, int stackMode) override
    {
        Log(QStringLiteral("GetPortTraffic:%1").arg(port));
        unsigned group = 5;
        unsigned within = 0;
        if (port <= 200) {
            group = 1;
            within = port;
        } else if (port <= 800) {
            group = (port - 1) / 200 + 1;
            within = port - (group - 1) * 200;
        }
        const qint64 unitWanted = stackMode == 2 ? group + 1 : group;
        bool foundTx = false;
        bool foundRx = false;
        for (const auto &record : *list) {
            for (const auto &unit : record.units) {
                if (ExtFuncValueInteger(unit.unitNumber) != unitWanted)
                    continue;
                for (const auto &p : unit.ports) {
                    if (ExtFuncValueInteger(p.portNumber) != within)
                        continue;
                    for (const auto &counter : p.counters) {
                        const qint64 kind = ExtFuncValueInteger(counter.counterKind);
                        if (kind == 4) {
                            *transmitted = static_cast<unsigned long long>(ExtFuncValueInteger(counter.counterValue));
                            foundTx = true;
                        } else if (kind == 3) {
                            *received = static_cast<unsigned long long>(ExtFuncValueInteger(counter.counterValue));
                            foundRx = true;
                        }
                    }
                }
            }
        }
        return (foundTx && foundRx) ? 0 : -1;
    }
    quint32 GetWirelessApEnable(const unsigned char *mac, int module, bool *inUse, bool *enabled) override
    {
        if (!inUse)
            return 2;
        if (enabled)
            *enabled = false;
        return Read(QStringLiteral("GetWirelessApEnable"), mac, module, [&](const Device &d) {
            const QPair<bool, bool> radio = d.radios.value(module);
            if (enabled)
                *enabled = radio.first;
            *inUse = radio.first && radio.second;
        });
    }
    quint32 SetPoeSupply(const unsigned char *mac, int port, int request) override
    {
        return Read(QStringLiteral("SetPoeSupply"), mac, port, [&](const Device &) { Q_UNUSED(request); });
    }
    quint32 GetSettingInfo(const unsigned char *mac, std::list<stSettingInfoRep> *list) override
    {
        return Read(QStringLiteral("GetSettingInfo"), mac, -1, [&](const Device &d) { *list = d.settingInfo; });
    }
    quint32 GetStackInfo(const unsigned char *mac, std::list<stStackInfoRep> *list) override
    {
        return Read(QStringLiteral("GetStackInfo"), mac, -1, [&](const Device &d) { *list = d.stackInfo; });
    }
    quint32 GetStatusVrmpInfo(const unsigned char *mac, stStatusVrmpInfoRep *record) override
    {
        return Read(QStringLiteral("GetStatusVrmpInfo"), mac, -1, [&](const Device &d) { *record = d.vrmpInfo; });
    }
    quint32 GetStatusPeripheralAll(const unsigned char *mac, StatusPeripheralAllReq,
                                   std::list<stStatusPeripheralAllRep> *list) override
    {
        return Read(QStringLiteral("GetStatusPeripheralAll"), mac, -1, [&](const Device &d) { *list = d.peripheral; });
    }
    quint32 GetStatusPortAll(const unsigned char *mac, std::list<stStatusPortAllRep> *list,
                             StatusPortAllReq request) override
    {
        return Read(QStringLiteral("GetStatusPortAll"), mac, request.attributeId,
                    [&](const Device &d) { *list = d.statusPortAll.value(request.attributeId); });
    }
    quint32 GetStatusPortAllV2AttributeID4(const unsigned char *mac, std::list<stStatusPortAllV2AttributeId4Rep> *list,
                                           StatusPortAllV2AttrbuteID4Req) override
    {
        return Read(QStringLiteral("GetStatusPortAllV2AttributeID4"), mac, -1,
                    [&](const Device &d) { *list = d.statusPortAllV2; });
    }

    quint32 GetDanteDeviceName(const unsigned char *mac, std::string *name) override
    {
        return Dante(QStringLiteral("GetDanteDeviceName"), mac, [&](const Device &d) { *name = d.danteName; });
    }
    quint32 GetDanteManufacturerName(const unsigned char *mac, std::string *manufacturer,
                                     std::string *product) override
    {
        return Dante(QStringLiteral("GetDanteManufacturerName"), mac, [&](const Device &d) {
            *manufacturer = d.manufacturer;
            *product = d.product;
        });
    }
    quint32 GetDanteInputFlow(const unsigned char *mac, StDanteFlowData *flows) override
    {
        return Dante(QStringLiteral("GetDanteInputFlow"), mac, [&](const Device &d) { *flows = d.inputFlows; });
    }
    quint32 GetDanteOutputFlow(const unsigned char *mac, StDanteFlowData *flows) override
    {
        return Dante(QStringLiteral("GetDanteOutputFlow"), mac, [&](const Device &d) { *flows = d.outputFlows; });
    }
    quint32 GetDanteSampleRate(const unsigned char *mac, quint32 *rate) override
    {
        return Dante(QStringLiteral("GetDanteSampleRate"), mac, [&](const Device &d) { *rate = d.sampleRate; });
    }
    quint32 GetDanteBitDepth(const unsigned char *mac, quint32 *depth) override
    {
        return Dante(QStringLiteral("GetDanteBitDepth"), mac, [&](const Device &d) { *depth = d.bitDepth; });
    }
    quint32 GetDanteLatency(const unsigned char *mac, quint32 *latency) override
    {
        return Dante(QStringLiteral("GetDanteLatency"), mac, [&](const Device &d) { *latency = d.latency; });
    }
    quint32 GetDantePortStatus(const unsigned char *mac, StDantePortStatus *status, bool clearErrors) override
    {
        {
            QMutexLocker lock(&m_lock);
            m_lastClearErrors = clearErrors;
        }
        return Dante(QStringLiteral("GetDantePortStatus"), mac, [&](const Device &d) { *status = d.portStatus; });
    }
    quint32 GetDanteIfStatus(const unsigned char *mac, StDanteIfStatus *status) override
    {
        return Dante(QStringLiteral("GetDanteIfStatus"), mac, [&](const Device &d) { *status = d.ifStatus; });
    }
    quint32 GetDanteClockStatus(const unsigned char *mac, bool *mute, bool *locked, QList<QString> *portStates) override
    {
        return Dante(QStringLiteral("GetDanteClockStatus"), mac, [&](const Device &d) {
            *mute = d.mute;
            *locked = d.locked;
            *portStates = d.portStates;
        });
    }
    quint32 GetDantePullUpDown(const unsigned char *mac, quint32 *pull) override
    {
        return Dante(QStringLiteral("GetDantePullUpDown"), mac, [&](const Device &d) { *pull = d.pullUpDown; });
    }

    bool IsDanteAlive(const unsigned char *mac) override
    {
        bool alive = false;
        Read(QStringLiteral("IsDanteAlive"), mac, -1, [&](const Device &d) { alive = d.danteAlive; });
        return alive;
    }

    quint32 SendSearchRequest() override
    {
        Log(QStringLiteral("SendSearchRequest"));
        std::function<void()> hook;
        {
            QMutexLocker lock(&m_lock);
            hook = m_onSearch;
        }
        if (hook)
            hook();
        return 0;
    }
    quint32 GetSearchReply(StSearchReply *reply) override
    {
        Log(QStringLiteral("GetSearchReply"));
        if (!reply)
            return 2;
        QMutexLocker lock(&m_lock);
        if (m_replies.isEmpty())
            return 0x50030001;
        *reply = m_replies.takeFirst();
        return 0x50030000;
    }
    quint32 GetSearchRequestSenderList(QList<QByteArray> *list) override
    {
        Log(QStringLiteral("GetSearchRequestSenderList"));
        if (!list)
            return 2;
        QMutexLocker lock(&m_lock);
        list->clear();
        if (m_senders.isEmpty())
            return m_senderResult;
        *list = m_senders.takeFirst();
        return list->isEmpty() ? 0 : 0x50050001;
    }
    quint32 GetEventData(StEventData *record) override
    {
        if (!record)
            return 2;
        QMutexLocker lock(&m_lock);
        if (m_events.isEmpty())
            return 0x50040001;
        *record = m_events.takeFirst();
        return 0x50040000;
    }

    quint32 GetMacAddrConnectPort(const unsigned char *mac, int port, std::list<StMacAddr> *list,
                                  int speedCode) override
    {
        return Read(QStringLiteral("GetMacAddrConnectPort"), mac, port, [&](const Device &d) {
            const int speed = speedCode == -1 ? d.portSpeed.value(port) : speedCode;
            const bool linkUp = (speed >= 2 && speed <= 7) || speed == 9 || speed == 10 || (speed >= 13 && speed <= 16);
            if (!linkUp)
                return;
            for (const QByteArray &learned : d.learned.value(port)) {
                if (learned.size() != 6 || (static_cast<quint8>(learned.at(0)) & 0x01))
                    continue; // group addresses are not devices
                StMacAddr entry;
                memcpy(entry.addr, learned.constData(), 6);
                list->push_back(entry);
            }
        });
    }
    bool IsEnableVlanIdGetCmd(const unsigned char *mac) override
    {
        bool enabled = false;
        Read(QStringLiteral("IsEnableVlanIdGetCmd"), mac, -1, [&](const Device &d) { enabled = d.vlanIdGet; });
        return enabled;
    }
    quint32 GetVlanId(const unsigned char *mac, int port, std::list<StWPCVlan> *list) override
    {
        return Read(QStringLiteral("GetVlanId"), mac, port, [&](const Device &d) { *list = d.vlans.value(port); });
    }
    quint32 GetVlanPortVlanAll(const unsigned char *mac, std::list<stVlanPortVlanAllRep> *list) override
    {
        return Read(QStringLiteral("GetVlanPortVlanAll"), mac, -1, [&](const Device &d) { *list = d.vlanPortVlanAll; });
    }

    bool lastClearErrors() const
    {
        QMutexLocker lock(&m_lock);
        return m_lastClearErrors;
    }

private:
    static QString Key(const QString &operation, int index)
    {
        return index < 0 ? operation : operation + QLatin1Char(':') + QString::number(index);
    }
    void Log(const QString &call, const unsigned char *mac = nullptr)
    {
        std::function<void(const QString &)> hook;
        {
            QMutexLocker lock(&m_lock);
            m_calls.append(call);
            m_callMacs.append(mac ? QByteArray(reinterpret_cast<const char *>(mac), 6) : QByteArray());
            hook = m_onCall;
        }
        if (hook)
            hook(call);
    }
    quint32 Failure(const QString &operation, int index) const
    {
        if (m_failures.contains(Key(operation, index)))
            return m_failures.value(Key(operation, index));
        return m_failures.value(operation, 0);
    }
    quint32 Read(const QString &operation, const unsigned char *mac, int index,
                 const std::function<void(const Device &)> &fill)
    {
        Log(Key(operation, index), mac);
        if (!mac)
            return 2;
        QMutexLocker lock(&m_lock);
        const quint32 failure = Failure(operation, index);
        if (failure != 0)
            return failure;
        auto it = m_devices.constFind(QByteArray(reinterpret_cast<const char *>(mac), 6));
        if (it == m_devices.constEnd())
            return kSilent;
        fill(*it);
        return 0;
    }
    quint32 Dante(const QString &operation, const unsigned char *mac, const std::function<void(const Device &)> &fill)
    {
        Log(operation, mac);
        if (!mac)
            return 2;
        QMutexLocker lock(&m_lock);
        auto it = m_devices.constFind(QByteArray(reinterpret_cast<const char *>(mac), 6));
        if (it == m_devices.constEnd() || it->danteName.empty())
            return kDanteOff;
        const quint32 failure = Failure(operation, -1);
        if (failure != 0)
            return failure;
        fill(*it);
        return 0;
    }
    quint32 Text(const QString &operation, const unsigned char *mac, char *buffer, int length,
                 QByteArray Device::*field)
    {
        if (length <= 64)
            return 2;
        return Read(operation, mac, -1, [&](const Device &d) {
            memset(buffer, 0, static_cast<size_t>(length));
            const QByteArray &text = d.*field;
            memcpy(buffer, text.constData(), static_cast<size_t>(qMin(text.size(), length)));
        });
    }

    mutable QMutex m_lock;
    QHash<QByteArray, Device> m_devices;
    QHash<QString, quint32> m_failures;
    QStringList m_calls;
    QList<QByteArray> m_callMacs;
    std::function<void(const QString &)> m_onCall;
    bool m_lastClearErrors = false;
    QList<StSearchReply> m_replies;
    QList<QList<QByteArray>> m_senders;
    QList<StEventData> m_events;
    quint32 m_senderResult = 0;
    std::function<void()> m_onSearch;
};
