/*
 * Answers the device-access facade from records held in memory, so code above it can be driven
 * without a switch or a network. Nearly every device operation is one line that names itself and
 * hands a small lambda to a private helper; the helper logs the call, checks for a scripted code,
 * finds the record and runs the lambda on it. Values written go to a separate store for tests to
 * inspect, so with few exceptions a write does not change what the matching read answers. The
 * search cycle works from queues instead: a test fills them, the consumer is woken, and it takes
 * entries until the answer says empty. One mutex guards records, log and queues, and a second one
 * guards the consumer's wake callback alone.
 */
#pragma once
// A scriptable stand-in for the device-access facade, answering every operation of
// its interface.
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

#include "support/OutlivesLeftWorkers.h"
#include "facade/IQvzNetworkController.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>

// The main mutex is not recursive. The lambdas that fill in an answer and the change passed to
// Edit() run while it is held, so they must work on the record they are given and must not call a
// public method of this class, which would lock again and hang. The hooks set with SetOnCall,
// SetOnSearch and SetOnEmptyEventLook run with it released and may call back freely.
class FakeNetworkController : public IQvzNetworkController
{
public:
    // Comes after the checks for a null MAC and for a scripted code, so Fail() decides the answer
    // even for a MAC that has no record.
    static constexpr quint32 kSilent = 0x50000002;
    // All bits set, which is -1 once the result is read as a signed int. Dante reads test for the
    // name before they look at scripted codes, so Fail() cannot replace this answer for a device
    // without a Dante name.
    static constexpr quint32 kDanteOff = 0xFFFFFFFFu;

    // The defaults describe a switch that answers plausibly, so a test fills in only what it is
    // about. Records are stored by value: changing a Device after SetDevice() has no effect on the
    // fake, and a later change goes through Edit().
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
        // This and the other extended records below are answered whether or not their key is in
        // `offered`. Only isEnableExtendedFuncton looks at that set, so a test whose code asks
        // first and reads afterwards has to fill both.
        std::list<stSettingInfoRep> settingInfo;
        std::list<stStackInfoRep> stackInfo;
        stStatusVrmpInfoRep vrmpInfo;
        std::list<stStatusPeripheralAllRep> peripheral;
        // The attribute id of the request picks the list and also serves as the index in the log
        // and for Fail(). An id that is not listed answers 0 with an empty list.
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
        // Independent of danteName: IsDanteAlive does not go through the Dante name check, so a
        // device can be alive here while its Dante reads still answer kDanteOff.
        bool danteAlive = false;
        // Learned addresses per port, group addresses included (the read drops them).
        QMap<int, QList<QByteArray>> learned;
        // VLANs: whether the model reads VLAN IDs, per port, and "vlan-port-vlan-all".
        bool vlanIdGet = true;
        // Serves two reads with different keys: GetVlanId looks up a port number,
        // GetVlanIdFromVlanRegsiterNumber a register number. An entry under 3 therefore answers
        // for port 3 and for register 3 alike.
        QMap<int, std::list<StWPCVlan>> vlans;
        std::list<stVlanPortVlanAllRep> vlanPortVlanAll;
        // The reads of the settings, the function requests and the transfers: the
        // value each read answers by its call text ("GetPSMode", "GetSpeed:3",
        // "GetTxFrameCounter:1,2"); an enumeration as its number.
        QHash<QString, QVariant> values;
        // A key without an entry is not an error: FunctionRequestGet answers 0 and leaves the
        // caller's reply as it was.
        QHash<QString, StWPCFunctionReply> functionReplies; // by key
        QByteArray configFile;
        QString bulkFile;
        // Switch settings window: "mirroring-all" as the switch holds it (a write
        // replaces it, a read answers it) and every "vlan-port-mode-all" written.
        stMirroringAll mirroringAll;
        // Grows by one entry per successful SetVlanPortModeAll, so a test sees repeated writes and
        // their order, where written() keeps just the last value of a call.
        QList<stVlanPortModeAll> vlanPortModesWritten;
    };

    // ---- The search cycle: what the switches answered and the traps they sent ----
    void QueueSearchReply(const StSearchReply &reply)
    {
        {
            // The inner block releases the lock before the consumer is woken. A wake that looked
            // into the fake at once would otherwise block on a lock its own thread holds. The
            // entry also has to be in the queue before the wake, or the consumer could look, find
            // nothing and go back to sleep.
            QMutexLocker lock(&m_lock);
            m_replies.append(reply);
        }
        WakeConsumer();
    }
    void QueueSenders(const QList<QByteArray> &senders)
    {
        {
            // The whole list is one queue entry and is handed out by one
            // GetSearchRequestSenderList call. Queueing {a, b} and then {c} takes two calls to
            // drain.
            QMutexLocker lock(&m_lock);
            m_senders.append(senders);
        }
        WakeConsumer();
    }
    void QueueEvent(const StEventData &event)
    {
        {
            QMutexLocker lock(&m_lock);
            m_events.append(event);
        }
        WakeConsumer();
    }
    // The answer of GetSearchRequestSenderList when nothing is queued (0 and an empty list).
    void SetSenderListResult(quint32 code)
    {
        // Stays in force until it is set again, and applies only while no sender list is queued; a
        // queued list brings its own code.
        QMutexLocker lock(&m_lock);
        m_senderResult = code;
    }
    // Runs inside every SendSearchRequest (without the fake's lock), as switches answering.
    void SetOnSearch(const std::function<void()> &hook)
    {
        QMutexLocker lock(&m_lock);
        m_onSearch = hook;
    }
    // Counted from the call log, so clearCalls() starts it again at zero.
    int searchCount() const { return count(QStringLiteral("SendSearchRequest")); }
    // Runs (without the fake's lock) each time GetEventData finds the queue empty: the
    // consumer's last look before it sleeps.
    void SetOnEmptyEventLook(const std::function<void()> &hook)
    {
        QMutexLocker lock(&m_lock);
        m_onEmptyEventLook = hook;
    }
    // Whether a consumer has asked to be woken (SetQueueWake).
    bool HasQueueWake()
    {
        // Reads the callback under the wake's own lock. A consumer that passed an empty function
        // to SetQueueWake counts as not asking.
        std::lock_guard<std::mutex> lock(m_queueWakeLock);
        return bool(m_queueWake);
    }
    // ---- Every search answered alike, for long runs at rest ----
    // Each search makes these replies (empty: none) ready at once, after any queued
    // with QueueSearchReply; they are handed out from this one list and taken
    // without a log entry, so a long run measures its consumer, not a queue refilled
    // and a log grown by every reply.
    void AnswerEverySearch(const QVector<StSearchReply> &replies)
    {
        // The position starts at the end of the list, so nothing is handed out until a search sets
        // it back to 0. With three replies it starts at 3 and GetSearchReply finds none; after
        // SendSearchRequest it goes 0, 1, 2 and the list is used up again. A search sent before
        // the list is drained starts over from the first reply and does not add a second round.
        QMutexLocker lock(&m_lock);
        m_answer = replies;
        m_answerNext = m_answer.size();
    }

    // ---- Scripting ----
    void SetDevice(const QByteArray &mac, const Device &device)
    {
        // Replaces the whole record of a MAC already known, including anything an earlier write or
        // Edit() put there.
        QMutexLocker lock(&m_lock);
        m_devices.insert(mac, device);
    }
    // Changes a stored device in place.
    void Edit(const QByteArray &mac, const std::function<void(Device &)> &change)
    {
        // The lookup creates a record with the default values when the MAC has none, so editing an
        // unknown MAC turns a silent switch into one that answers. The change runs under the lock,
        // which makes it one step for the worker threads that read the record.
        QMutexLocker lock(&m_lock);
        change(m_devices[mac]);
    }
    // The operation answers `code` (for every port/module, or only for `index`).
    void Fail(const QString &operation, quint32 code, int index = -1)
    {
        // An entry for one index wins over the entry for the whole operation, and code 0 means no
        // failure. Fail("GetPortSpeed", 2) together with Fail("GetPortSpeed", 0, 3) therefore
        // rejects each port except 3, which reads normally. For a call with two indexes, give the
        // full text as the operation, such as "GetTxFrameCounter:1,2".
        QMutexLocker lock(&m_lock);
        m_failures.insert(Key(operation, index), code);
    }
    void ClearFailures()
    {
        // Leaves the results set with ScriptTransferResult in place; those have their own
        // ClearTransferResults().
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
        // Compares the full call text, so "GetPortSpeed" does not find the entries logged as
        // "GetPortSpeed:3". A matching call made without a MAC contributes an empty array, which
        // keeps the result as long as the number of matching calls.
        QMutexLocker lock(&m_lock);
        QList<QByteArray> macs;
        for (int i = 0; i < m_calls.size(); ++i) {
            if (m_calls.at(i) == call)
                macs.append(m_callMacs.at(i));
        }
        return macs;
    }
    // The same, of the calls made on one thread: what one caller asked while the
    // components' own threads ask too.
    QList<QByteArray> macsOf(const QString &call, Qt::HANDLE thread) const
    {
        // The thread is the one that made the call, as returned by QThread::currentThreadId() in
        // that thread when the entry was logged.
        QMutexLocker lock(&m_lock);
        QList<QByteArray> macs;
        for (int i = 0; i < m_calls.size(); ++i) {
            if (m_calls.at(i) == call && m_callThreads.at(i) == thread)
                macs.append(m_callMacs.at(i));
        }
        return macs;
    }
    // The calls of one operation made as the user's (inside a CQvzUserRequest).
    int userCount(const QString &call) const
    {
        QMutexLocker lock(&m_lock);
        int n = 0;
        // The comparison and the flag are combined before the conditional, so an entry adds 1 only
        // when its text matches and it was made inside a user request.
        for (int i = 0; i < m_calls.size(); ++i)
            n += m_calls.at(i) == call && m_callUser.at(i) ? 1 : 0;
        return n;
    }
    int count(const QString &call) const
    {
        QMutexLocker lock(&m_lock);
        return m_calls.count(call);
    }
    void clearCalls()
    {
        // The four lists are parallel: index i in each describes the same call. They are cleared
        // under one lock so that a worker logging meanwhile cannot leave them shifted against each
        // other. Values in written() stay.
        QMutexLocker lock(&m_lock);
        m_calls.clear();
        m_callMacs.clear();
        m_callThreads.clear();
        m_callUser.clear();
    }
    // Runs inside every call, before it answers (without the fake's lock; the hook
    // in force when the call began runs, even when another is set meanwhile).
    void SetOnCall(const std::function<void(const QString &call)> &hook)
    {
        // The hook runs after the call is logged and before the record is read, so it can hold a
        // worker in the middle of a call or change the device, and that same call answers with the
        // change. A hook that itself makes a logged call is entered again for it and must guard
        // against endless recursion.
        QMutexLocker lock(&m_lock);
        m_onCall = hook;
    }

    // ---- The interface ----
    bool isEnableExtendedFuncton(QByteArray mac, const char *key, eSwitchAccess) override
    {
        // The log copies six bytes from the pointer it is given, so a MAC of another length is
        // logged as none to keep that copy within the array.
        Log(QStringLiteral("isEnableExtendedFuncton:") + QString::fromLatin1(key),
            mac.size() == 6 ? reinterpret_cast<const unsigned char *>(mac.constData()) : nullptr);
        QMutexLocker lock(&m_lock);
        auto it = m_devices.constFind(mac);
        // False for an unknown MAC as well as for a key that is not offered. The access argument
        // is not looked at, and Fail() does not apply here; a test controls the answer through
        // `offered`.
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
        // The output is written only when the read succeeds. On a null MAC, a scripted code or a
        // silent switch the caller's variable keeps its old value, and the same holds for the
        // other reads built on this helper unless they set a default first.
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
        // Starts as true because the lambda does not run when the read itself fails; the code of
        // that failure then passes through unchanged. With fanRpm {1: 3000}, fan 1 gives 0 and
        // 3000, while fan 2 finds no entry, sets the output to 0 and turns the result into 2.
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
        // Works on the list the caller already fetched, not on a device record. There is no MAC
        // here and Fail() has no effect; what the list holds decides the result.
        Log(QStringLiteral("GetPortTraffic:%1").arg(port));
        unsigned group = 5;
        unsigned within = 0;
        // Splits a running port number into a unit and a port within it, 200 ports to a unit. Port
        // 200 is unit 1 port 200, port 201 gives (201 - 1) / 200 + 1 = unit 2 and 201 - 200 = port
        // 1, and port 800 is unit 4 port 200.
        if (port <= 200) {
            group = 1;
            within = port;
        } else if (port <= 800) {
            // The subtraction of 1 keeps the last port of a unit in that unit: 400 gives 399 / 200
            // + 1 = 2, where 400 / 200 + 1 would already give 3. Ports above 800 keep the starting
            // values, unit 5 and port 0.
            group = (port - 1) / 200 + 1;
            within = port - (group - 1) * 200;
        }
        // In stack mode 2 the unit numbers in the list are one higher: port 1 is looked for in
        // unit 2 and port 201 in unit 3, instead of units 1 and 2.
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
                        // Kind 4 is the transmitted count and kind 3 the received one; other kinds
                        // are passed over. The loops run to the end of the list, so if a counter
                        // appears twice for the port, the later one stands.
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
        // Success needs both counters. When just one is in the list its output has already been
        // written although the result is -1, so callers must go by the result and not by the
        // values.
        return (foundTx && foundRx) ? 0 : -1;
    }
    quint32 GetWirelessApEnable(const unsigned char *mac, int module, bool *inUse, bool *enabled) override
    {
        // This output is required and its check comes before the log, so such a call leaves no
        // entry. The other output may be null.
        if (!inUse)
            return 2;
        // Set before the read so that a failed read leaves the radio reported as not enabled. The
        // first output has no such default and keeps the caller's value on failure.
        if (enabled)
            *enabled = false;
        return Read(QStringLiteral("GetWirelessApEnable"), mac, module, [&](const Device &d) {
            // The pair holds enabled and usable, and a radio is in use only when both are true:
            // (true, false) reports enabled but not in use. A module that is not listed reads as
            // (false, false), still with result 0.
            const QPair<bool, bool> radio = d.radios.value(module);
            if (enabled)
                *enabled = radio.first;
            *inUse = radio.first && radio.second;
        });
    }
    quint32 SetPoeSupply(const unsigned char *mac, int port, int request) override
    {
        // The request is kept in written() under "SetPoeSupply:<port>". The device's poeSupply map
        // is not touched, so a test that wants the status to follow the request changes it with
        // Edit().
        return Set(At(QStringLiteral("SetPoeSupply"), port), mac, request);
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
            // Remembered before the read, so lastClearErrors() shows what was asked for even when
            // the read fails. The lock needs its own block because the helper called next takes
            // the same one.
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
        // A bool has no room for an error code, so a null MAC, a scripted failure and an unknown
        // device all come out as false.
        bool alive = false;
        Read(QStringLiteral("IsDanteAlive"), mac, -1, [&](const Device &d) { alive = d.danteAlive; });
        return alive;
    }

    quint32 SendSearchRequest() override
    {
        Log(QStringLiteral("SendSearchRequest"));
        std::function<void()> hook;
        bool answered = false;
        {
            // Takes what the search needs in one locked step, then lets go: the hook may queue
            // replies, which locks again. Resetting the position here is what makes the
            // AnswerEverySearch list available anew for each search.
            QMutexLocker lock(&m_lock);
            hook = m_onSearch;
            m_answerNext = 0;
            answered = !m_answer.isEmpty();
        }
        if (hook)
            hook();
        // The hook's own Queue calls wake the consumer themselves, but the standing answers are
        // not queued by anyone, so the wake for them has to come from here. It comes after the
        // position was reset, so the woken consumer finds the replies ready.
        if (answered)
            WakeConsumer();
        return 0;
    }
    quint32 GetSearchReply(StSearchReply *reply) override
    {
        // Standing answers are handed out ahead of the log call, which is what keeps them out of
        // the log. They wait until the queue is empty, so replies queued by the test go first. The
        // block gives the lock back before the logged path below, since logging takes it too.
        if (reply) {
            QMutexLocker lock(&m_lock);
            if (m_replies.isEmpty() && m_answerNext < m_answer.size()) {
                *reply = m_answer.at(m_answerNext++);
                return 0x50030000;
            }
        }
        Log(QStringLiteral("GetSearchReply"));
        if (!reply)
            return 2;
        QMutexLocker lock(&m_lock);
        // The result tells the two cases apart: 0x50030000 with a reply filled in, 0x50030001 when
        // there is none. A consumer drains the queue by calling until it sees the second, and that
        // last empty look is logged too.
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
        // Clears the caller's list first, so an answer with nothing queued cannot leave senders
        // from an earlier call in it.
        list->clear();
        if (m_senders.isEmpty())
            return m_senderResult;
        *list = m_senders.takeFirst();
        // 0x50050001 says that the list has senders. An empty list that was queued on purpose is
        // consumed and answers 0.
        return list->isEmpty() ? 0 : 0x50050001;
    }
    quint32 GetEventData(StEventData *record) override
    {
        if (!record)
            return 2;
        // The hook is copied under the lock and run after it is released. The answer is still
        // "empty" even if the hook queues an event: that event wakes the consumer and is delivered
        // by its next look. This lets a test place an event exactly between the last look and the
        // sleep. These looks are not logged.
        std::function<void()> hook;
        {
            QMutexLocker lock(&m_lock);
            if (!m_events.isEmpty()) {
                *record = m_events.takeFirst();
                return 0x50040000;
            }
            hook = m_onEmptyEventLook;
        }
        if (hook)
            hook();
        return 0x50040001;
    }
    bool SetQueueWake(std::function<void()> wake) override
    {
        // Waits for a wake that is being delivered, because WakeConsumer holds this lock during
        // the callback. Once a call that passes an empty function returns, the old callback is no
        // longer running and its owner can go. The callback itself must not come back here, as the
        // lock is not recursive.
        std::lock_guard<std::mutex> lock(m_queueWakeLock);
        m_queueWake = std::move(wake);
        return true;
    }

    quint32 GetMacAddrConnectPort(const unsigned char *mac, int port, std::list<StMacAddr> *list,
                                  int speedCode) override
    {
        return Read(QStringLiteral("GetMacAddrConnectPort"), mac, port, [&](const Device &d) {
            // Speed code -1 means the caller does not know the speed, and the device's own
            // portSpeed is used; any other value is taken as given.
            const int speed = speedCode == -1 ? d.portSpeed.value(port) : speedCode;
            // Codes 2 to 7, 9, 10 and 13 to 16 count as a link. A port missing from portSpeed
            // reads 0 and so reports no addresses, with result 0: a test that fills `learned` has
            // to give the port a speed as well, unless the caller passes one.
            const bool linkUp = (speed >= 2 && speed <= 7) || speed == 9 || speed == 10 || (speed >= 13 && speed <= 16);
            if (!linkUp)
                return;
            for (const QByteArray &learned : d.learned.value(port)) {
                // The lowest bit of the first byte marks a group address in Ethernet: 01:00:5e:...
                // and the broadcast ff:ff:... have it and are dropped, 00:1b:... does not. The
                // length check comes first because six bytes are copied below. Entries are
                // appended, so what the caller's list already held stays.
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

    // ---- The rest of the facade: lifecycle, function requests, settings, transfers ----
    // Each call is logged as above ("Operation", "Operation:port", or
    // "Operation:first,second" for two indexes; a function request as
    // "FunctionRequestGet:<key>"). A device operation of a MAC without a record answers
    // kSilent; Fail() scripts a code. A read answers the device's `values` entry under
    // its call text (see Device::values; missing: 0, false or empty); a write that
    // succeeds keeps its value under its call text in written().

    // ---- Transfers answered with the switch's own result (the per-agent dialogs) ----
    // Every following call of the transfer `call` ("GetConfigFile", "SetConfigFile")
    // is logged and answers `code` with the switch's `switchResult`, doing nothing.
    void ScriptTransferResult(const QString &call, quint32 code, _eSwitchResult switchResult)
    {
        // Goes further than Fail(), which can only set the program result of a transfer: here the
        // switch's own result is chosen too. It stays in force for each following call until
        // ClearTransferResults().
        QMutexLocker lock(&m_lock);
        StQvzRetWithSwitchResult result;
        result.eQvzRet = static_cast<EQvzRet>(code);
        result.eSwitchResult = switchResult;
        m_transferResults.insert(call, result);
    }
    void ClearTransferResults()
    {
        QMutexLocker lock(&m_lock);
        m_transferResults.clear();
    }
    std::optional<StQvzRetWithSwitchResult> ScriptedTransfer(const QString &call, const unsigned char *mac)
    {
        {
            // Looks before logging: without a scripted result nothing is logged here, and the
            // caller goes on to the normal path, which writes the one log entry. The lock is
            // dropped in between because logging takes it and runs the hook.
            QMutexLocker lock(&m_lock);
            if (!m_transferResults.contains(call))
                return std::nullopt;
        }
        Log(call, mac);
        // Read again after the hook has run, so a result that the hook replaced is the one
        // answered.
        QMutexLocker lock(&m_lock);
        return m_transferResults.value(call);
    }
    // ---- end of the transfers' switch results ----

    // The capture interfaces GetAllDevs lists.
    void SetCaptureDevices(const QList<StAllDevs> &devices)
    {
        QMutexLocker lock(&m_lock);
        m_captureDevices = devices;
    }
    // What GetDanteManagerInterfaces answers (six raw bytes each).
    void ScriptDanteManagerInterfaces(const QByteArray &primary, const QByteArray &secondary)
    {
        QMutexLocker lock(&m_lock);
        m_danteManagerPrimary = primary;
        m_danteManagerSecondary = secondary;
    }
    void SetFirmwareRunning(bool running)
    {
        // The only thing that changes this state: UpdateFirmware and ExecuteFwUpdate finish at
        // once and do not set it, so a test that needs a running update says so here.
        QMutexLocker lock(&m_lock);
        m_firmwareRunning = running;
    }
    // The value the last successful write of this call text wrote (invalid when none).
    QVariant written(const QString &call) const
    {
        // Keyed by call text alone, not by device. When "SetPSMode" goes to two switches the
        // second value replaces the first; use macsOf() to see which switches were written.
        QMutexLocker lock(&m_lock);
        return m_written.value(call);
    }

    int Initialize() override { return static_cast<int>(Plain(QStringLiteral("Initialize"))); }
    int Start() override { return static_cast<int>(Plain(QStringLiteral("Start"))); }
    int End() override { return static_cast<int>(Plain(QStringLiteral("End"))); }
    // True unless a code is scripted, so Fail("IsEndComplete", 1) keeps a caller waiting for the
    // end until ClearFailures().
    bool IsEndComplete() override { return Plain(QStringLiteral("IsEndComplete")) == 0; }
    int Reset() override { return static_cast<int>(Plain(QStringLiteral("Reset"))); }
    int SetUseIfIndexNum(int index) override { return static_cast<int>(Plain(At(QStringLiteral("SetUseIfIndexNum"), index))); }
    int SetSuspendCommandRequest(bool suspend) override
    {
        return static_cast<int>(Plain(At(QStringLiteral("SetSuspendCommandRequest"), suspend ? 1 : 0)));
    }
    int NotifyNetworkIFChange() override { return static_cast<int>(Plain(QStringLiteral("NotifyNetworkIFChange"))); }
    int GetAllDevs(QList<StAllDevs> *list) override
    {
        // Logged before the pointer check, so even a call with a null list shows in the log. On
        // success the interfaces are added behind whatever the list already holds.
        const quint32 rc = Plain(QStringLiteral("GetAllDevs"));
        if (!list)
            return 2;
        if (rc != 0)
            return static_cast<int>(rc);
        QMutexLocker lock(&m_lock);
        list->append(m_captureDevices);
        return 0;
    }
    quint32 SendRelease() override { return Plain(QStringLiteral("SendRelease")); }
    quint32 InitRequest(const unsigned char *mac) override { return Set(QStringLiteral("InitRequest"), mac, QVariant()); }
    int SetEventData(const StEventData &record) override
    {
        // Puts the record into the same queue a test fills, so an event handed in here comes out
        // of GetEventData and wakes the consumer. It always answers 0, whatever Fail() was told.
        Log(QStringLiteral("SetEventData"), record.mac);
        QueueEvent(record);
        return 0;
    }

    quint32 FunctionRequestGet(const unsigned char *mac, const std::string &key, quint32, int, int,
                               StWPCFunctionReply &reply, EWPCIdlePass = EWPCIdlePass::Hold) override
    {
        // The key is part of the call text, so Fail("FunctionRequestGet:<key>", code) hits one
        // function and Fail("FunctionRequestGet", code) hits them all. The numeric arguments are
        // ignored: one key has one reply per device.
        const QString call = QStringLiteral("FunctionRequestGet:") + QString::fromStdString(key);
        return Scripted(call, mac, [&](Device &d) {
            if (d.functionReplies.contains(QString::fromStdString(key)))
                reply = d.functionReplies.value(QString::fromStdString(key));
        });
    }
    quint32 FunctionRequestSetInteger(const unsigned char *mac, const std::string &key, quint32, int, int,
                                      qint64 value, StWPCFunctionReply * = nullptr) override
    {
        // Only the value is kept. The optional reply is left untouched in this and the other
        // function requests that change something.
        return Set(QStringLiteral("FunctionRequestSetInteger:") + QString::fromStdString(key), mac, value);
    }
    quint32 FunctionRequestSetText(const unsigned char *mac, const std::string &key, quint32, int, int,
                                   const QByteArray &text, StWPCFunctionReply * = nullptr) override
    {
        return Set(QStringLiteral("FunctionRequestSetText:") + QString::fromStdString(key), mac, text);
    }
    quint32 FunctionRequestReset(const unsigned char *mac, const std::string &key, quint32, int, int,
                                 StWPCFunctionReply * = nullptr) override
    {
        // An operation without a value stores an invalid QVariant, which written() also returns
        // when nothing was written. To see that a reset, an exec or a restart took place, use
        // count() with the call text.
        return Set(QStringLiteral("FunctionRequestReset:") + QString::fromStdString(key), mac, QVariant());
    }
    quint32 FunctionRequestExec(const unsigned char *mac, const std::string &key, quint32, int, int,
                                StWPCFunctionReply * = nullptr) override
    {
        return Set(QStringLiteral("FunctionRequestExec:") + QString::fromStdString(key), mac, QVariant());
    }

    quint32 GetFlowControlSystemUse(const unsigned char *mac, int *value) override
    {
        return Get(QStringLiteral("GetFlowControlSystemUse"), mac, value);
    }
    quint32 SetFlowControlSystemUse(const unsigned char *mac, int value) override
    {
        // Kept under "SetFlowControlSystemUse", while the read looks in `values` under
        // "GetFlowControlSystemUse". The two do not meet, so a read after a write still answers
        // what the test put in the record; this is the pattern of the plain settings below.
        return Set(QStringLiteral("SetFlowControlSystemUse"), mac, value);
    }
    quint32 GetQosSystemUse(const unsigned char *mac, int *value) override { return Get(QStringLiteral("GetQosSystemUse"), mac, value); }
    quint32 SetQoSSystemUse(const unsigned char *mac, int value) override { return Set(QStringLiteral("SetQoSSystemUse"), mac, value); }
    quint32 GetLoopDetectSystemUse(const unsigned char *mac, int *value) override
    {
        return Get(QStringLiteral("GetLoopDetectSystemUse"), mac, value);
    }
    quint32 SetLoopDetectSystemUse(const unsigned char *mac, int value) override
    {
        return Set(QStringLiteral("SetLoopDetectSystemUse"), mac, value);
    }
    quint32 GetIGMPSnoopingSystemUse(const unsigned char *mac, int *value) override
    {
        return Get(QStringLiteral("GetIGMPSnoopingSystemUse"), mac, value);
    }
    quint32 SetIGMPSnoopingSystemUse(const unsigned char *mac, int value) override
    {
        return Set(QStringLiteral("SetIGMPSnoopingSystemUse"), mac, value);
    }
    // Not offered by the facade either: 2, nothing asked.
    quint32 GetVlanPortModeAll(const unsigned char *, stVlanPortModeAll *) override { return Plain(QStringLiteral("GetVlanPortModeAll"), 2); }
    // Switch settings window: the whole-switch records of the device (2 for a missing record).
    quint32 SetVlanPortModeAll(const unsigned char *mac, stVlanPortModeAll *record) override
    {
        if (!record)
            return 2;
        return Scripted(QStringLiteral("SetVlanPortModeAll"), mac, [&](Device &d) { d.vlanPortModesWritten.append(*record); });
    }
    quint32 GetMirroringAll(const unsigned char *mac, stMirroringAll *record) override
    {
        if (!record)
            return 2;
        return Scripted(QStringLiteral("GetMirroringAll"), mac, [&](Device &d) { *record = d.mirroringAll; });
    }
    quint32 SetMirroringAll(const unsigned char *mac, stMirroringAll *record) override
    {
        if (!record)
            return 2;
        // Unlike the plain settings this write changes the device, so a following GetMirroringAll
        // reads it back. Nothing is added to written(); a test looks at the record through the
        // read.
        return Scripted(QStringLiteral("SetMirroringAll"), mac, [&](Device &d) { d.mirroringAll = *record; });
    }
    quint32 execColdStart(const unsigned char *mac) override { return Set(QStringLiteral("execColdStart"), mac, QVariant()); }

    // Transfers: the image or file written is kept in written(); a read answers the
    // device's configFile or bulkFile. A scripted code comes back as the program result.
    StQvzRetWithSwitchResult UpdateFirmware(const unsigned char *mac, const unsigned char *image, int length) override
    {
        // The image is copied in full and the call returns at once, with no progress or waiting in
        // between. A scripted code from Fail() ends up in eQvzRet.
        return Transfer(Set(QStringLiteral("UpdateFirmware"), mac, Bytes(image, length)));
    }
    StQvzRetWithSwitchResult ExecuteFwUpdate(const unsigned char *mac, const unsigned char *image, int length) override
    {
        return Transfer(Set(QStringLiteral("ExecuteFwUpdate"), mac, Bytes(image, length)));
    }
    quint32 CancelUpdateFirmware(const unsigned char *mac) override
    {
        return Set(QStringLiteral("CancelUpdateFirmware"), mac, QVariant());
    }
    bool IsUpdateFirmwareRunning() const override
    {
        QMutexLocker lock(&m_lock);
        return m_firmwareRunning;
    }
    StQvzRetWithSwitchResult SetBulkFile(const unsigned char *mac, const unsigned char *data, int length,
                                         int fileType) override
    {
        return Transfer(Set(At(QStringLiteral("SetBulkFile"), fileType), mac, Bytes(data, length)));
    }
    quint32 GetBulkFile(const unsigned char *mac, QString *out) override
    {
        if (!out)
            return 2;
        return Scripted(QStringLiteral("GetBulkFile"), mac, [&](Device &d) { *out = d.bulkFile; });
    }
    quint32 BulkFileInitRequest(const unsigned char *mac, StBulkFileInitRequest, StBulkFileInitReply *) override
    {
        return Set(QStringLiteral("BulkFileInitRequest"), mac, QVariant());
    }
    quint32 BulkFileTransferRequest(const unsigned char *mac, StBulkFileTransferRequest, StBulkFileTransferReply *,
                                    int, int) override
    {
        return Set(QStringLiteral("BulkFileTransferRequest"), mac, QVariant());
    }
    StQvzRetWithSwitchResult GetConfigFile(const unsigned char *mac, QByteArray *out) override
    {
        if (!out)
            return Transfer(2);
        // A scripted transfer result goes ahead of the device lookup, so it answers even for a MAC
        // without a record, and leaves the output array as it was.
        if (const auto scripted = ScriptedTransfer(QStringLiteral("GetConfigFile"), mac))
            return *scripted;
        return Transfer(Scripted(QStringLiteral("GetConfigFile"), mac, [&](Device &d) { *out = d.configFile; }));
    }
    StQvzRetWithSwitchResult SetConfigFile(const unsigned char *mac, const unsigned char *data, int length) override
    {
        // With a scripted result nothing reaches written(), which is how a test tells a refused
        // file from an accepted one. An accepted file is kept there only; GetConfigFile goes on
        // answering the record's configFile.
        if (const auto scripted = ScriptedTransfer(QStringLiteral("SetConfigFile"), mac))
            return *scripted;
        return Transfer(Set(QStringLiteral("SetConfigFile"), mac, Bytes(data, length)));
    }
    quint32 ApFileInitRequest(const unsigned char *mac, StApFileInitRequest, StApFileInitReply *) override
    {
        return Set(QStringLiteral("ApFileInitRequest"), mac, QVariant());
    }
    quint32 ApFileTransferRequest(const unsigned char *mac, StApFileTransferRequest, StApFileTransferReply *) override
    {
        return Set(QStringLiteral("ApFileTransferRequest"), mac, QVariant());
    }
    quint32 setInitRequest(const unsigned char *mac) override { return Set(QStringLiteral("setInitRequest"), mac, QVariant()); }

    quint32 GetMacAddr(const unsigned char *mac, char *buffer, int length) override
    {
        // A buffer of 64 bytes or fewer is turned down with 2 before anything is logged.
        if (length <= 64)
            return 2;
        return Scripted(QStringLiteral("GetMacAddr"), mac, [&](Device &d) {
            const QByteArray text = d.values.value(QStringLiteral("GetMacAddr")).toByteArray();
            // Zeroing the buffer and copying at most length - 1 bytes leaves a closing zero. With
            // a length of 65 a text of 70 bytes is cut to 64, and byte 65 stays 0.
            memset(buffer, 0, static_cast<size_t>(length));
            memcpy(buffer, text.constData(), static_cast<size_t>(qMin(text.size(), length - 1)));
        });
    }
    quint32 SetEnergySaving(const unsigned char *mac, int *value) override
    {
        // The value comes by pointer but is only read. Null answers 2 and leaves no log entry.
        return value ? Set(QStringLiteral("SetEnergySaving"), mac, *value) : 2;
    }
    quint32 GetLoopStatus(const unsigned char *mac, int port, int *out) override { return Get(At(QStringLiteral("GetLoopStatus"), port), mac, out); }
    quint32 GetPoeConnectDeviceClass(const unsigned char *mac, int port, int *out) override
    {
        return Get(At(QStringLiteral("GetPoeConnectDeviceClass"), port), mac, out);
    }
    quint32 SetJXQ4610FactoryLED(eFactTest_LedPattern pattern, const unsigned char *mac) override
    {
        return Set(QStringLiteral("SetJXQ4610FactoryLED"), mac, static_cast<int>(pattern));
    }

    quint32 ReqRestart(const unsigned char *mac) override { return Set(QStringLiteral("ReqRestart"), mac, QVariant()); }
    quint32 ClearCounter(const unsigned char *mac) override { return Set(QStringLiteral("ClearCounter"), mac, QVariant()); }
    quint32 ChangeSwitchName(QString name, const unsigned char *mac) override { return Set(QStringLiteral("ChangeSwitchName"), mac, name); }
    quint32 SetPSMode(int mode, const unsigned char *mac) override { return Set(QStringLiteral("SetPSMode"), mac, mode); }
    quint32 GetPSMode(int *out, const unsigned char *mac) override { return Get(QStringLiteral("GetPSMode"), mac, out); }
    quint32 SetLedBrightness(int level, const unsigned char *mac) override { return Set(QStringLiteral("SetLedBrightness"), mac, level); }
    quint32 GetLedBrightness(int *out, const unsigned char *mac) override { return Get(QStringLiteral("GetLedBrightness"), mac, out); }
    quint32 SetLoopdetectCount(int count, const unsigned char *mac) override { return Set(QStringLiteral("SetLoopdetectCount"), mac, count); }
    quint32 GetLoopdetectCount(int *out, const unsigned char *mac) override { return Get(QStringLiteral("GetLoopdetectCount"), mac, out); }
    quint32 SetLoopdetectRecovery_timer(int seconds, const unsigned char *mac) override
    {
        return Set(QStringLiteral("SetLoopdetectRecovery_timer"), mac, seconds);
    }
    quint32 GetLoopdetectRecovery_timer(int *out, const unsigned char *mac) override
    {
        return Get(QStringLiteral("GetLoopdetectRecovery_timer"), mac, out);
    }
    quint32 SetLoopdetectLinkdown(int value, const unsigned char *mac) override { return Set(QStringLiteral("SetLoopdetectLinkdown"), mac, value); }
    quint32 GetLoopdetectLinkdown(int *out, const unsigned char *mac) override { return Get(QStringLiteral("GetLoopdetectLinkdown"), mac, out); }
    quint32 SetMirroringUse(bool on, const unsigned char *mac) override { return Set(QStringLiteral("SetMirroringUse"), mac, on); }
    quint32 GetMirroringUse(bool *out, const unsigned char *mac) override { return Get(QStringLiteral("GetMirroringUse"), mac, out); }
    quint32 SetMirroringDest(int port, const unsigned char *mac) override { return Set(QStringLiteral("SetMirroringDest"), mac, port); }
    quint32 GetMirroringDest(int *out, const unsigned char *mac) override { return Get(QStringLiteral("GetMirroringDest"), mac, out); }
    quint32 SetMirroringSrcRx(int portIndex, bool on, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetMirroringSrcRx"), portIndex), mac, on);
    }
    quint32 GetMirroringSrcRx(int *portIndex, bool *out, const unsigned char *mac) override
    {
        // The port index is an input although it is passed by pointer: it goes into the call text,
        // as in "GetMirroringSrcRx:4", and is not changed.
        return portIndex ? Get(At(QStringLiteral("GetMirroringSrcRx"), *portIndex), mac, out) : 2;
    }
    quint32 SetMirroringSrcTx(int portIndex, bool on, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetMirroringSrcTx"), portIndex), mac, on);
    }
    quint32 GetMirroringSrcTx(int *portIndex, bool *out, const unsigned char *mac) override
    {
        return portIndex ? Get(At(QStringLiteral("GetMirroringSrcTx"), *portIndex), mac, out) : 2;
    }
    quint32 SetPoeClassSetting(int port, int value, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetPoeClassSetting"), port), mac, value);
    }
    quint32 GetPoeClassSetting(int port, int *out, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetPoeClassSetting"), port), mac, out);
    }
    quint32 SetTxFrameCounter(int first, int second, int value, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetTxFrameCounter"), first, second), mac, value);
    }
    quint32 GetTxFrameCounter(int first, int second, int *out, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetTxFrameCounter"), first, second), mac, out);
    }
    quint32 SetRxFrameCounter(int first, int second, int value, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetRxFrameCounter"), first, second), mac, value);
    }
    quint32 GetRxFrameCounter(int first, int second, int *out, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetRxFrameCounter"), first, second), mac, out);
    }
    quint32 SetMultipleVLANUse(bool on, const unsigned char *mac) override { return Set(QStringLiteral("SetMultipleVLANUse"), mac, on); }
    quint32 GetMultipleVLANUse(bool *out, const unsigned char *mac) override { return Get(QStringLiteral("GetMultipleVLANUse"), mac, out); }
    quint32 SetMultipleVLAN(int first, int value, int second, const unsigned char *mac) override
    {
        // The value sits between the two indexes in the argument list, but the call text holds the
        // indexes only, as "SetMultipleVLAN:<first>,<second>". Take care not to swap them when
        // adding a similar operation.
        return Set(At(QStringLiteral("SetMultipleVLAN"), first, second), mac, value);
    }
    quint32 GetMultipleVLAN(int first, int *out, int second, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetMultipleVLAN"), first, second), mac, out);
    }
    quint32 SetTagVLANId(int vlanId, int registerNumber, const unsigned char *mac) override
    {
        // Here the register is the index and the VLAN ID the value. In SetTagVLANAccess the
        // register is the value and the port the index.
        return Set(At(QStringLiteral("SetTagVLANId"), registerNumber), mac, vlanId);
    }
    quint32 GetTagVLANId(int *vlanId, int registerNumber, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetTagVLANId"), registerNumber), mac, vlanId);
    }
    quint32 SetTagVLANMode(int port, int mode, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetTagVLANMode"), port), mac, mode);
    }
    quint32 GetTagVLANMode(int port, int *out, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetTagVLANMode"), port), mac, out);
    }
    quint32 SetTagVLANAccess(int port, int registerNumber, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetTagVLANAccess"), port), mac, registerNumber);
    }
    quint32 GetTagVLANAccess(int port, int *out, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetTagVLANAccess"), port), mac, out);
    }
    quint32 SetTagVLANTrunk(int port, int value, int registerNumber, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetTagVLANTrunk"), port, registerNumber), mac, value);
    }
    quint32 GetTagVLANTrunk(int port, int *out, int registerNumber, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetTagVLANTrunk"), port, registerNumber), mac, out);
    }
    quint32 SetPortAction(bool enabled, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetPortAction"), port), mac, enabled);
    }
    quint32 GetPortAction(bool *out, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetPortAction"), port), mac, out);
    }
    quint32 SetClossStraightAutoCorrect(bool on, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetClossStraightAutoCorrect"), port), mac, on);
    }
    quint32 GetClossStraightAutoCorrect(bool *out, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetClossStraightAutoCorrect"), port), mac, out);
    }
    quint32 SetSpeed(EPortSpeed speed, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetSpeed"), port), mac, static_cast<int>(speed));
    }
    quint32 GetSpeed(EPortSpeed *out, int port, const unsigned char *mac) override
    {
        // An enumeration is stored in `values` as its number and cast back on the read; a missing
        // entry gives the enumerator with the value 0.
        return Get(At(QStringLiteral("GetSpeed"), port), mac, out);
    }
    quint32 SetLinkSpeedDownShift(bool on, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetLinkSpeedDownShift"), port), mac, on);
    }
    quint32 GetLinkSpeedDownShift(bool *out, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetLinkSpeedDownShift"), port), mac, out);
    }
    quint32 SetFlowControl(bool on, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetFlowControl"), port), mac, on);
    }
    quint32 GetFlowControl(bool *out, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetFlowControl"), port), mac, out);
    }
    quint32 SetLoopDetect_Port(bool on, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetLoopDetect_Port"), port), mac, on);
    }
    quint32 GetLoopDetect_Port(bool *out, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetLoopDetect_Port"), port), mac, out);
    }
    quint32 SetShutoutSwitchControlPacket(bool on, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetShutoutSwitchControlPacket"), port), mac, on);
    }
    quint32 GetShutoutSwitchControlPacket(bool *out, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetShutoutSwitchControlPacket"), port), mac, out);
    }
    quint32 SetShutoutDataPacket(bool on, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetShutoutDataPacket"), port), mac, on);
    }
    quint32 GetShutoutDataPacket(bool *out, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetShutoutDataPacket"), port), mac, out);
    }
    quint32 SetDscpRemarkingType(eQos_Dscp_Type type, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetDscpRemarkingType"), port), mac, static_cast<int>(type));
    }
    quint32 GetDscpRemarkingType(eQos_Dscp_Type *out, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetDscpRemarkingType"), port), mac, out);
    }
    quint32 SetDscpRemarkingClass(eQos_Dscp_class dscpClass, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetDscpRemarkingClass"), port), mac, static_cast<int>(dscpClass));
    }
    quint32 GetDscpRemarkingClass(eQos_Dscp_class *out, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetDscpRemarkingClass"), port), mac, out);
    }
    quint32 SetQosSpeedUnit(eQos_Speed_Unit unit, const unsigned char *mac) override
    {
        return Set(QStringLiteral("SetQosSpeedUnit"), mac, static_cast<int>(unit));
    }
    quint32 GetQosSpeedUnit(eQos_Speed_Unit *out, const unsigned char *mac) override
    {
        return Get(QStringLiteral("GetQosSpeedUnit"), mac, out);
    }
    quint32 SetQosShapingUse(bool on, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetQosShapingUse"), port), mac, on);
    }
    quint32 GetQosShapingUse(bool *out, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetQosShapingUse"), port), mac, out);
    }
    quint32 SetQosShapingSpeed(eShaping_Speed speed, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetQosShapingSpeed"), port), mac, static_cast<int>(speed));
    }
    quint32 GetQosShapingSpeed(eShaping_Speed *out, eQos_Speed_Unit, int port, const unsigned char *mac) override
    {
        // The speed unit is ignored and is not part of the call text, so a port has one answer
        // whichever unit the caller asks in.
        return Get(At(QStringLiteral("GetQosShapingSpeed"), port), mac, out);
    }
    quint32 SetQosPolicingUse(bool on, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetQosPolicingUse"), port), mac, on);
    }
    quint32 GetQosPolicingUse(bool *out, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetQosPolicingUse"), port), mac, out);
    }
    quint32 SetQosPolicingSpeed(ePolicing_Speed speed, int port, const unsigned char *mac) override
    {
        return Set(At(QStringLiteral("SetQosPolicingSpeed"), port), mac, static_cast<int>(speed));
    }
    quint32 GetQosPolicingSpeed(ePolicing_Speed *out, eQos_Speed_Unit, int port, const unsigned char *mac) override
    {
        return Get(At(QStringLiteral("GetQosPolicingSpeed"), port), mac, out);
    }

    // The VLAN of each register from the device's `vlans` entry under the register
    // number (its first entry; none: {-1, -1}); register 0 is skipped.
    quint32 GetVlanIdFromVlanRegsiterNumber(const unsigned char *mac, std::list<StVlanRegNo> &registers,
                                            std::list<StWPCVlan> *list) override
    {
        if (!list)
            return 2;
        // Appends one result for each register other than 0, in the order given, so the output can
        // be shorter than the input. Registers 0, 5, 7 with a VLAN stored under 5 alone append
        // that VLAN and then {-1, -1}; a caller that pairs results with registers must skip the
        // zeros too.
        return Scripted(QStringLiteral("GetVlanIdFromVlanRegsiterNumber"), mac, [&](Device &d) {
            for (const StVlanRegNo &reg : registers) {
                if (reg.registerNumber == 0)
                    continue;
                const std::list<StWPCVlan> found = d.vlans.value(reg.registerNumber);
                list->push_back(found.empty() ? StWPCVlan{-1, -1} : found.front());
            }
        });
    }
    // The device's `ip`, its mask and VLAN from values "GetIPAddressSetting:mask" and
    // "GetIPAddressSetting:vlan"; DHCP from "GetIPAddressSetting:dhcp".
    quint32 GetIPAddressSetting(const unsigned char *mac, std::string *address, std::string *mask, bool *dhcp,
                                int *vlanNumber) override
    {
        if (!address || !mask || !dhcp || !vlanNumber)
            return 2;
        return Scripted(QStringLiteral("GetIPAddressSetting"), mac, [&](Device &d) {
            *address = d.ip;
            *mask = d.values.value(QStringLiteral("GetIPAddressSetting:mask")).toByteArray().toStdString();
            *dhcp = d.values.value(QStringLiteral("GetIPAddressSetting:dhcp")).toBool();
            *vlanNumber = d.values.value(QStringLiteral("GetIPAddressSetting:vlan")).toInt();
        });
    }
    // Written as "address/mask/vlan/dhcp"; the device's `ip` follows.
    quint32 SetIPAddress(const unsigned char *mac, std::string address, std::string mask, int vlanNumber,
                         bool dhcp) override
    {
        const QString value = QStringLiteral("%1/%2/%3/%4")
                                  .arg(QString::fromStdString(address), QString::fromStdString(mask))
                                  .arg(vlanNumber)
                                  .arg(dhcp ? 1 : 0);
        // The store is written directly because the lambda already runs under the lock. The new
        // address is seen by GetIPAddress and GetIPAddressSetting; mask, VLAN and DHCP go on
        // coming from `values`. When the call fails neither the record nor written() changes.
        return Scripted(QStringLiteral("SetIPAddress"), mac, [&](Device &d) {
            d.ip = address;
            m_written.insert(QStringLiteral("SetIPAddress"), value);
        });
    }

    quint32 GetDanteManagerInterfaces(QByteArray *primary, QByteArray *secondary) override
    {
        // The call is logged and its code fetched before the pointers are checked, and the lock is
        // taken again for the copy. Null pointers answer 2 even when another code is scripted.
        const quint32 rc = Plain(QStringLiteral("GetDanteManagerInterfaces"));
        if (!primary || !secondary)
            return 2;
        if (rc != 0)
            return rc;
        QMutexLocker lock(&m_lock);
        *primary = m_danteManagerPrimary;
        *secondary = m_danteManagerSecondary;
        return 0;
    }
    quint32 SetDanteManagerInterfaces(const QString &primary) override
    {
        // Kept in written() when it succeeds. What GetDanteManagerInterfaces answers does not
        // follow and is set by ScriptDanteManagerInterfaces alone.
        const quint32 rc = Plain(QStringLiteral("SetDanteManagerInterfaces"));
        if (rc == 0) {
            QMutexLocker lock(&m_lock);
            m_written.insert(QStringLiteral("SetDanteManagerInterfaces"), primary);
        }
        return rc;
    }

    bool lastClearErrors() const
    {
        QMutexLocker lock(&m_lock);
        return m_lastClearErrors;
    }

private:
    static QString Key(const QString &operation, int index)
    {
        // Builds the text that both the log and the failure table use, so the two always match. A
        // negative index means no index: ("GetFanRpm", -1) stays "GetFanRpm", while index 0 is a
        // real one and gives "GetFanRpm:0".
        return index < 0 ? operation : operation + QLatin1Char(':') + QString::number(index);
    }
    static QString At(const QString &operation, int index) { return Key(operation, index); }
    static QString At(const QString &operation, int first, int second)
    {
        return operation + QLatin1Char(':') + QString::number(first) + QLatin1Char(',') + QString::number(second);
    }
    static QVariant Bytes(const unsigned char *data, int length)
    {
        // Makes a copy, so the caller may free its buffer after the call. A null pointer or a
        // length of 0 or less gives an empty array, which is still a valid QVariant: written()
        // shows that the write took place, with no bytes.
        return (data && length > 0) ? QByteArray(reinterpret_cast<const char *>(data), length) : QByteArray();
    }
    static StQvzRetWithSwitchResult Transfer(quint32 code)
    {
        StQvzRetWithSwitchResult result;
        result.eQvzRet = static_cast<EQvzRet>(code);
        return result;
    }
    // A scripted failure of a call: by its whole text, else by its operation.
    quint32 FailureOf(const QString &call) const
    {
        // The caller holds the lock. "GetTxFrameCounter:1,2" is looked up as a whole first, then
        // as "GetTxFrameCounter", the part before the first colon. Nothing in between is tried, so
        // an entry made with the single index 1 does not match a call with two indexes.
        if (m_failures.contains(call))
            return m_failures.value(call);
        return m_failures.value(call.section(QLatin1Char(':'), 0, 0), 0);
    }
    // An operation without a device: logged, 0 or the scripted code (`answer` when none).
    quint32 Plain(const QString &call, quint32 answer = 0)
    {
        // Needs no record and no MAC. `answer` is for operations whose normal result is not 0,
        // such as the 2 of GetVlanPortModeAll; a scripted code still replaces it.
        Log(call);
        QMutexLocker lock(&m_lock);
        const quint32 failure = FailureOf(call);
        return failure != 0 ? failure : answer;
    }
    // A device operation: logged; 2 without a MAC; the scripted code; kSilent for a
    // MAC without a record; else `act` on the record (under the fake's lock) and 0.
    quint32 Scripted(const QString &call, const unsigned char *mac, const std::function<void(Device &)> &act)
    {
        // Logging comes first so that calls which fail are seen too, and it has to come before the
        // lock below because it takes the same one. `act` runs with the lock held, which also
        // covers its writes to m_written, and it runs only on success, so a failed call changes
        // nothing.
        Log(call, mac);
        if (!mac)
            return 2;
        QMutexLocker lock(&m_lock);
        const quint32 failure = FailureOf(call);
        if (failure != 0)
            return failure;
        auto it = m_devices.find(QByteArray(reinterpret_cast<const char *>(mac), 6));
        if (it == m_devices.end())
            return kSilent;
        act(*it);
        return 0;
    }
    template <typename T>
    quint32 Get(const QString &call, const unsigned char *mac, T *out)
    {
        // A null output is refused before the log, so it leaves no entry.
        if (!out)
            return 2;
        return Scripted(call, mac, [&](Device &d) {
            // The full call text is the key, index included: an entry "GetSpeed:3" answers port 3
            // only, and there is no fallback to "GetSpeed". A missing entry is an invalid
            // QVariant, which converts to false or 0. The bool case is separate so that the value
            // is converted as a truth value and not cast from a number.
            const QVariant value = d.values.value(call);
            if constexpr (std::is_same_v<T, bool>)
                *out = value.toBool();
            else
                *out = static_cast<T>(value.toLongLong());
        });
    }
    quint32 Set(const QString &call, const unsigned char *mac, const QVariant &value)
    {
        // The value is stored only after the call has passed the MAC, failure and record checks,
        // so written() shows writes the switch accepted and not mere attempts.
        return Scripted(call, mac, [&](Device &) { m_written.insert(call, value); });
    }

    void Log(const QString &call, const unsigned char *mac = nullptr)
    {
        std::function<void(const QString &)> hook;
        {
            // Adds to all four lists under one lock, which keeps their indexes in step when
            // several threads call at once. The hook is copied out and run after the lock is
            // released; it then finds its own call already in calls() and may change records or
            // failures before the answer is made.
            QMutexLocker lock(&m_lock);
            m_calls.append(call);
            m_callMacs.append(mac ? QByteArray(reinterpret_cast<const char *>(mac), 6) : QByteArray());
            m_callThreads.append(QThread::currentThreadId());
            m_callUser.append(CQvzUserRequest::IsOpen());
            hook = m_onCall;
        }
        if (hook)
            hook(call);
    }
    quint32 Failure(const QString &operation, int index) const
    {
        // The counterpart of FailureOf for calls that carry their index as a number: the entry for
        // this index first, then the one for the whole operation, else 0. The caller holds the
        // lock.
        if (m_failures.contains(Key(operation, index)))
            return m_failures.value(Key(operation, index));
        return m_failures.value(operation, 0);
    }
    quint32 Read(const QString &operation, const unsigned char *mac, int index,
                 const std::function<void(const Device &)> &fill)
    {
        // The order sets which answer wins: a null MAC gives 2, then a scripted code, then kSilent
        // for an unknown device, and only then is the output filled. The log entry is made in each
        // case. The record is passed as const, so a read cannot change the device.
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
        // Tested ahead of scripted codes, unlike in the other helpers. Fail("GetDanteLatency", 2)
        // therefore shows only on devices that have a Dante name; the others go on answering
        // kDanteOff.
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
        // Serves the name, serial and revision reads; the pointer to member selects the field.
        // Buffers of 64 bytes or fewer are refused with 2 and no log entry, so a test must not
        // expect to count such calls.
        if (length <= 64)
            return 2;
        return Read(operation, mac, -1, [&](const Device &d) {
            // Clears the whole buffer so that nothing from an earlier read is left behind a
            // shorter text: "switch" in 65 bytes is 6 characters followed by 59 zeros.
            memset(buffer, 0, static_cast<size_t>(length));
            const QByteArray &text = d.*field;
            memcpy(buffer, text.constData(), static_cast<size_t>(qMin(text.size(), length)));
        });
    }

    // Mutable because const readers such as calls() and count() lock it as well.
    mutable QMutex m_lock;
    QHash<QByteArray, Device> m_devices;
    QHash<QString, quint32> m_failures;
    // Together with the next three lists this forms one table, a row per call. Whatever adds or
    // removes entries has to treat all four alike.
    QStringList m_calls;
    QList<QByteArray> m_callMacs;
    QList<Qt::HANDLE> m_callThreads;
    QList<bool> m_callUser; // made inside a CQvzUserRequest
    std::function<void(const QString &)> m_onCall;
    bool m_lastClearErrors = false;
    QList<StSearchReply> m_replies;
    QList<QList<QByteArray>> m_senders;
    QList<StEventData> m_events;
    quint32 m_senderResult = 0;
    std::function<void()> m_onSearch;
    std::function<void()> m_onEmptyEventLook;
    // The consumer's wake, called after anything is queued (as the facade does).
    std::mutex m_queueWakeLock;
    // Guarded by m_queueWakeLock and not by m_lock, so that the callback can run while the records
    // and queues stay open to it.
    std::function<void()> m_queueWake;
    void WakeConsumer()
    {
        // Call this with m_lock released. The callback runs while the wake's lock is held, which
        // lets SetQueueWake wait for it to finish; in return the callback must not queue anything,
        // search or replace itself, as each of these can take this lock again on the same thread.
        // Looking at the queues from it is possible.
        std::lock_guard<std::mutex> lock(m_queueWakeLock);
        if (m_queueWake)
            m_queueWake();
    }
    // AnswerEverySearch: the replies and the next one to hand out.
    QVector<StSearchReply> m_answer;
    // Ranges from 0 to the size of the list; at the size nothing is left to hand out until the
    // next search.
    int m_answerNext = 0;
    QList<StAllDevs> m_captureDevices;
    // Six bytes long from the start, so GetDanteManagerInterfaces answers addresses of full length
    // even when a test has scripted none.
    QByteArray m_danteManagerPrimary = QByteArray(6, '\0');
    QByteArray m_danteManagerSecondary = QByteArray(6, '\0');
    bool m_firmwareRunning = false;
    // One table for all devices, with the call text as the key; each successful write of the same
    // text replaces the entry.
    QHash<QString, QVariant> m_written;
    QHash<QString, StQvzRetWithSwitchResult> m_transferResults;

    // Last: waits for the workers left to finish that reach this host before any
    // other member goes.
    CQvzOutlivesLeftWorkers m_outlivesLeftWorkers;
};
