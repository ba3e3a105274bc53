/*
 * Answers the event code's queries from maps that a test fills beforehand, and records what is
 * written back so the test can check it. The tree rows are guarded by treeMutex, device settings
 * and recorded calls by dataMutex, and the registry records by a mutex of their own. Queries hand
 * out copies, so a lock is released before the caller uses the result. The mutexes are not
 * recursive: a thread that holds one must not call a method that takes the same one. The public
 * members are not locked by themselves, so a test that reads them while another thread is running
 * has to take the matching mutex.
 */
#pragma once
// A stand-in for the network tree, the registry and the main window as the event
// store reads them. Thread-safe: the history writer reads it from its own thread.

#include "events/IQvzEventContext.h"

#include "catalog/CDanteInfo.h"
#include "catalog/CModelDataInfo.h"
#include "common/QvzSeams.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QStringList>

// The defaults are also what an unregistered MAC gets, so a test sets just the fields it depends
// on. An unknown device therefore counts as an agent with snapshots enabled.
struct FakeDevice {
    int modelType = 4;
    int modelNameType = 0;
    QString ip;
    QString modelName;
    QString messageLabel;
    QString modelLabel;
    QString treeLabel;
    bool snapshotEnable = true;
    bool agent = true; // answers the search
    bool stacked = false;
    bool hasGuardBand = false;
    double guardBand = 0.0;
    // Port number to link status. A port missing here makes GetPortLinkStatus() return false.
    QHash<quint32, quint32> linkStatus;
};

class FakeEventContext : public IQvzEventContext
{
public:
    QList<StEventTreeRow> GetTreeRows() override
    {
        // Blocks while a worker holds the tree, and deadlocks if the calling thread is that
        // worker. The same goes for IsTreeDevice().
        QMutexLocker lock(&treeMutex);
        ++treeReads;
        return tree;
    }
    int GetModelType(const QByteArray &mac) override { return device(mac).modelType; }
    int GetModelNameType(const QByteArray &mac) override { return device(mac).modelNameType; }
    QString GetIpAddr(const QByteArray &mac) override { return device(mac).ip; }
    QString GetModelName(const QByteArray &mac) override { return device(mac).modelName; }
    QString GetMessageLabel(const QByteArray &mac) override { return device(mac).messageLabel; }
    QString GetModelLabel(const QByteArray &mac) override { return device(mac).modelLabel; }
    QString GetTreeLabel(const QByteArray &mac) override { return device(mac).treeLabel; }
    bool GetSnapShotEnable(const QByteArray &mac) override { return device(mac).snapshotEnable; }
    bool GetPortLinkStatus(const QByteArray &mac, quint32 port, quint32 &status) override
    {
        // One copy serves both the check and the read, so a SetDevice() in between can't split
        // them. When the port is unknown, status stays as the caller had it.
        const FakeDevice d = device(mac);
        if (!d.linkStatus.contains(port))
            return false;
        status = d.linkStatus.value(port);
        return true;
    }
    bool GetGuardBandValue(const QByteArray &mac, double &watts) override
    {
        const FakeDevice d = device(mac);
        // Without a guard band, watts keeps the caller's value and the result is false.
        if (d.hasGuardBand)
            watts = d.guardBand;
        return d.hasGuardBand;
    }
    QString PortNumToStr(const QByteArray &mac, quint32 port) override
    {
        if (!device(mac).stacked)
            return QString::number(port);
        // A stacked port number holds the unit in steps of 200: 5 gives "1.5" and 205 gives "2.5".
        return QStringLiteral("%1.%2").arg(port / 200 + 1).arg(port % 200);
    }
    bool IsCompTargetDevice() override { return compTargetDevice; }

    bool IsTreeDevice(const QByteArray &mac) override
    {
        QMutexLocker lock(&treeMutex);
        for (const StEventTreeRow &row : qAsConst(tree)) {
            // A device that appears just as the parent of some row counts as part of the tree too.
            if (row.mac == mac || row.parentMac == mac)
                return true;
        }
        return false;
    }
    bool IsAgent(const QByteArray &mac) override { return device(mac).agent; }
    QByteArray GetMACAddressCurrentSelectTree() override
    {
        QMutexLocker lock(&dataMutex);
        return selected;
    }
    IQvzNetworkController *GetNetworkController() override { return facade; }
    IQvzModelRegistry *GetModelRegistry() override { return &records; }
    int GetVrmpDuplicateDataMap(const QByteArray &mac, QMap<QByteArray, qint64> *map) override
    {
        QMutexLocker lock(&dataMutex);
        // A MAC without a registry record fails and leaves the map untouched. A known one without
        // a stored map succeeds with an empty map.
        if (!records.Knows(mac))
            return -1;
        *map = duplicateMaps.value(mac);
        return 0;
    }
    int SetVrmpDuplicateDataMap(const QByteArray &mac, const QMap<QByteArray, qint64> &map) override
    {
        QMutexLocker lock(&dataMutex);
        if (!records.Knows(mac))
            return -1;
        duplicateMaps.insert(mac, map);
        return 0;
    }
    int ClearVrmpDuplicateDataMap(const QByteArray &mac) override
    {
        // Unlike the getter and setter, clearing needs no registry record and reports success for
        // an unknown MAC.
        QMutexLocker lock(&dataMutex);
        duplicateMaps.remove(mac);
        return 0;
    }
    void GetDanteInfo(const QByteArray &mac, CDanteInfo *info) override
    {
        QMutexLocker lock(&dataMutex);
        *info = dante.value(mac);
    }
    void UpdateDanteInfo(const QByteArray &mac, const std::function<void(CDanteInfo &)> &change) override
    {
        QMutexLocker lock(&dataMutex);
        CDanteInfo info = dante.value(mac);
        // The change runs with dataMutex held, so reading and storing are one step for other
        // threads. The callback must not call back into methods that take dataMutex, or it would
        // deadlock.
        change(info);
        dante.insert(mac, info);
    }
    void SetModelPortInfoSfpRecvPortStatus(const QByteArray &mac, quint32 port, quint32 status) override
    {
        QMutexLocker lock(&dataMutex);
        sfpRecv.insert(qMakePair(mac, port), status);
    }
    void SetModelPortInfoSfpSendPortStatus(const QByteArray &mac, quint32 port, quint32 status) override
    {
        QMutexLocker lock(&dataMutex);
        sfpSend.insert(qMakePair(mac, port), status);
    }
    void UpdateModelDataInfoLoopStatus(quint32 number, const QByteArray &mac, quint32 port, bool loop) override
    {
        QMutexLocker lock(&dataMutex);
        // Loop states are kept for number 2 alone, while the counter below covers calls with other
        // numbers as well.
        if (number == 2)
            loopState.insert(qMakePair(mac, port), loop);
        ++loopWrites;
    }
    void UpdateModelDataInfoPortStatus(quint32 number, const QByteArray &mac, quint32 port, quint32 status) override
    {
        QMutexLocker lock(&dataMutex);
        // One text for each call: number, last MAC byte in hex, port, status. Number 1, a MAC
        // ending in 05, port 3 and status 0 give "1 05 3 0".
        portStatusWrites.append(QStringLiteral("%1 %2 %3").arg(number).arg(mac.toHex().right(2).constData()).arg(port)
                                + QStringLiteral(" %1").arg(status));
    }
    void ForceUpdateModelDetailInfo() override
    {
        QMutexLocker lock(&dataMutex);
        ++detailFetches;
    }
    void NotifyTermConnectInfoForceUpdateRequest(const QByteArray &mac, quint32 delayMs) override
    {
        QMutexLocker lock(&dataMutex);
        // The delay is recorded, not waited for.
        terminalRereads.append(qMakePair(mac, delayMs));
    }
    quint32 UpdatePortEventInfo() override
    {
        QMutexLocker lock(&dataMutex);
        ++portLinkTests;
        // The test chooses the result beforehand through portLinkResult.
        return portLinkResult;
    }
    void NotifyDanteClockStatus() override
    {
        QMutexLocker lock(&dataMutex);
        ++clockNotices;
    }

    // The registry's device records the handlers read (setting words, status-port-all).
    class Records : public IQvzModelRegistry
    {
    public:
        void Set(const QByteArray &mac, const CModelDataInfo &record)
        {
            QMutexLocker lock(&m_mutex);
            m_records.insert(mac, record);
        }
        bool Knows(const QByteArray &mac)
        {
            QMutexLocker lock(&m_mutex);
            return m_records.contains(mac);
        }
        int GetModelNameType(const quint8 *) override { return 0; }
        int GetModelNameType(const QByteArray &) override { return 0; }
        int GetModelDataInfo(const QByteArray &mac, CModelDataInfo &info) override
        {
            QMutexLocker lock(&m_mutex);
            // An unknown MAC still returns 0 and leaves info as the caller passed it, so the
            // result does not tell whether a record was found. GetModelDetailInfo() behaves the
            // same way.
            if (m_records.contains(mac))
                info = m_records.value(mac);
            return 0;
        }
        int GetModelDetailInfo(const QByteArray &mac, CModelDetailInfo &info) override
        {
            QMutexLocker lock(&m_mutex);
            if (m_records.contains(mac))
                info = m_records.value(mac).GetModelDetailInfo();
            return 0;
        }
        int SetModelDetailInfo(const QByteArray &mac, const CModelDetailInfo &info) override
        {
            QMutexLocker lock(&m_mutex);
            // Indexing creates a default record for an unknown MAC, so Knows() is true for it from
            // then on.
            m_records[mac].SetModelDetailInfo(info);
            return 0;
        }
        bool GetModelFwUpdateExec(const quint8 *) override { return false; }
        int SetModelFwUpdateExec(const quint8 *, bool) override { return 0; }
        int FwUpStatusUpdateRequest(int, StQvzRetWithSwitchResult, bool) override { return 0; }
        int SetModelStatusPortAll(const QByteArray &mac, const StatusPortAll *const attributes[3]) override
        {
            QMutexLocker lock(&m_mutex);
            CModelDetailInfo detail = m_records[mac].GetModelDetailInfo();
            // Just the first of the three attribute sets is stored, and a null one leaves the
            // detail as it was. The record is created in either case.
            if (attributes[0])
                detail.SetStatusPortAll(*attributes[0]);
            m_records[mac].SetModelDetailInfo(detail);
            return 0;
        }

    private:
        // May be taken while dataMutex is held, as the duplicate map methods do. The records never
        // call back into the context, so the reverse order does not occur.
        QMutex m_mutex;
        QHash<QByteArray, CModelDataInfo> m_records;
    };

    Records records;
    // Not owned, and null until a test sets it.
    IQvzNetworkController *facade = nullptr;
    QByteArray selected;
    QHash<QByteArray, QMap<QByteArray, qint64>> duplicateMaps;
    QHash<QByteArray, CDanteInfo> dante;
    QHash<QPair<QByteArray, quint32>, quint32> sfpRecv;
    QHash<QPair<QByteArray, quint32>, quint32> sfpSend;
    QHash<QPair<QByteArray, quint32>, bool> loopState;
    int loopWrites = 0;
    QStringList portStatusWrites;
    int detailFetches = 0;
    QList<QPair<QByteArray, quint32>> terminalRereads;
    int portLinkTests = 0;
    quint32 portLinkResult = 0;
    int clockNotices = 0;

    void SetDevice(const QByteArray &mac, const FakeDevice &d)
    {
        QMutexLocker lock(&dataMutex);
        // Replaces the whole entry; fields left at their defaults are not merged with the earlier
        // ones.
        devices.insert(mac, d);
    }
    void SetTree(const QList<StEventTreeRow> &rows)
    {
        QMutexLocker lock(&treeMutex);
        tree = rows;
    }

    // The network model's tree mutex: a tree-locking worker holds it while it
    // registers cautions and events, as the topology update does.
    QMutex treeMutex;
    // Separate from treeMutex, so device settings can still be read while a worker holds the tree.
    QMutex dataMutex;
    int treeReads = 0;
    bool compTargetDevice = false;

private:
    // Takes dataMutex itself, so it must not be called with that mutex held. An unknown MAC gives
    // a default FakeDevice.
    FakeDevice device(const QByteArray &mac)
    {
        QMutexLocker lock(&dataMutex);
        return devices.value(mac);
    }

    QHash<QByteArray, FakeDevice> devices;
    QList<StEventTreeRow> tree;
};

// Mac(5) gives 02:00:00:00:00:05. The first byte 0x02 marks a locally administered address, and
// the explicit length keeps the zero bytes.
inline QByteArray Mac(quint8 last, quint8 first = 0x02)
{
    const char bytes[6] = {char(first), 0, 0, 0, 0, char(last)};
    return QByteArray(bytes, 6);
}
