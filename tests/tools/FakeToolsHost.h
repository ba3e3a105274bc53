/*
 * A test fills the tables through AddRow, SetDevice, SetPort and SetVlans, and the Tools overrides
 * answer from them under one mutex. Starting a VLAN reading stores nothing about VLANs: it logs
 * the MAC and adds to a shared countdown, which ToolsVlanReadsFinished wears down one look at a
 * time. The memberships themselves come from ToolsPortVlans and are there whether or not a reading
 * has run. The out-parameter queries for a single device or port leave the caller's object as it
 * was when the key is unknown.
 */
#pragma once
// The tools' host answered from tables: tree rows, device records by MAC, port
// lists and VLAN memberships by (MAC, port), comments and pictures; the VLAN readings
// are recorded and report "running" for a scripted number of looks. Thread-safe: the
// whole map's collector reads it from its own thread.

#include "support/OutlivesLeftWorkers.h"
#include "tools/IQvzToolsHost.h"

#include "catalog/CModelDataInfo.h"
#include "catalog/CModelDetailInfo.h"
#include "catalog/CModelLabelInfo.h"
#include "catalog/CModelPortInfo.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

#include <atomic>
#include <functional>

class FakeToolsHost : public IQvzToolsHost
{
public:
    // These defaults are also the answer for an unknown MAC wherever the lookup goes through
    // value(): type MODELTYPE_OTHER, no ports, an empty comment.
    struct Device {
        EModelType type = MODELTYPE_OTHER;
        QString sysName;
        QString modelName;
        QString ipAddress;
        QString maker;
        QString userModel;
        QString iconFile;
        QString comment;
        unsigned portCount = 0;
    };

    // ---- Scripting ----
    void AddRow(const QByteArray &parent, quint32 port, const QByteArray &mac,
                ENetWorkStatus status = NETWORK_STATUS_OK)
    {
        QMutexLocker lock(&m_lock);
        CCompareMatchInfo row;
        row.SetParentMacAddr(parent);
        row.SetPortNum(port);
        row.SetMacAddr(mac);
        row.SetStatusFlg(status);
        m_rows.append(row);
    }
    void SetDevice(const QByteArray &mac, const Device &device)
    {
        QMutexLocker lock(&m_lock);
        m_devices.insert(mac, device);
    }
    // Appends, so ports are listed in call order and a second call for the same port adds a second
    // entry. SetDevice and SetVlans replace what was stored under their key.
    void SetPort(const QByteArray &mac, quint32 port, quint32 status)
    {
        QMutexLocker lock(&m_lock);
        m_ports[mac].append(CModelPortInfo(port, status, false, 0, 0, ETrafficeVolume(0), ETrafficeVolume(0), 0, 0));
    }
    void SetVlans(const QByteArray &mac, quint32 port, const QList<CModelVlanPortInfo> &list)
    {
        QMutexLocker lock(&m_lock);
        m_vlans.insert(qMakePair(mac, port), list);
    }
    // Each reading runs for this many looks of ToolsVlanReadsFinished.
    std::atomic<int> looksPerRead{0};
    QList<QByteArray> Started()
    {
        QMutexLocker lock(&m_lock);
        return m_started;
    }
    // Counts the looks made with stop set, so one stop that is polled three times adds three.
    std::atomic<int> stopLooks{0};
    // While set, the readings run on (until a stop) whatever their looks.
    std::atomic<bool> holdReads{false};
    // Called on the reading's thread after each start with the number started so far.
    std::function<void(int)> onStart;
    std::atomic<int> refreshes{0};
    // Set this and the two members below before another thread starts asking, as assigning them
    // takes no lock.
    QByteArray referenceNode;
    QByteArray networkInterface;
    IQvzNetworkController *facade = nullptr;

    // ---- The host ----
    void ToolsTreeViewInfo(QByteArray &reference, QByteArray &interfaceMac) override
    {
        QMutexLocker lock(&m_lock);
        reference = referenceNode;
        interfaceMac = networkInterface;
    }
    // Takes no lock itself: ToolsModelType does, and QMutex is not recursive, so locking here as
    // well would deadlock.
    QString ToolsDeviceIconPath(const QByteArray &mac) override
    {
        return ToolsModelType(mac) == MODELTYPE_DANTE ? QStringLiteral(":/QVZmonitor/Resources/others.png")
                                                      : QStringLiteral(":/QVZmonitor/Resources/icon_undefined.png");
    }
    bool ToolsDanteEnabled() override { return false; }
    void ToolsRefreshSelectedDevice() override { ++refreshes; }
    IQvzNetworkController *ToolsNetworkController() override { return facade; }
    QList<CCompareMatchInfo> ToolsTreeRows() override
    {
        QMutexLocker lock(&m_lock);
        return m_rows;
    }
    // Unlike ToolsTreeRows, which keeps the order of the AddRow calls, this sorts by port number.
    // Rows sharing a port may come out in any order, since std::sort is not stable.
    QList<CCompareMatchInfo> ToolsRowsReportedBy(const QByteArray &mac) override
    {
        QMutexLocker lock(&m_lock);
        QList<CCompareMatchInfo> out;
        for (const CCompareMatchInfo &row : qAsConst(m_rows))
            if (row.GetParentMacAddr() == mac)
                out.append(row);
        std::sort(out.begin(), out.end(), [](const CCompareMatchInfo &a, const CCompareMatchInfo &b) {
            return a.GetPortNum() < b.GetPortNum();
        });
        return out;
    }
    void ToolsStartVlanRead(const QByteArray &mac, unsigned) override
    {
        int count = 0;
        {
            // The lock ends with this block, before onStart runs, so the callback may call
            // Started() or the setters without deadlocking. The count is taken inside so that it
            // belongs to this start even if another follows at once.
            QMutexLocker lock(&m_lock);
            m_started.append(mac);
            // Overlapping readings add up: two starts at 3 looks each give 6 unfinished looks for
            // the pair.
            m_pendingLooks += looksPerRead.load();
            count = m_started.size();
        }
        if (onStart)
            onStart(count);
    }
    // With 2 looks pending the answers are false, false, true. A stop cuts 5 pending looks to 1,
    // so that look still says false and the next true; with none pending, a stop gets true at
    // once.
    bool ToolsVlanReadsFinished(bool stop) override
    {
        QMutexLocker lock(&m_lock);
        if (stop) {
            ++stopLooks;
            // A stopped reading ends at its next look.
            m_pendingLooks = qMin(m_pendingLooks, 1);
        } else if (holdReads.load()) {
            // Returns before the countdown, so held looks use nothing up. While the hold lasts,
            // only looks that pass stop can reach true.
            return false;
        }
        if (m_pendingLooks > 0) {
            --m_pendingLooks;
            return false;
        }
        return true;
    }
    EModelType ToolsModelType(const QByteArray &mac) override
    {
        QMutexLocker lock(&m_lock);
        return m_devices.value(mac).type;
    }
    unsigned ToolsPortCount(const QByteArray &mac) override
    {
        QMutexLocker lock(&m_lock);
        return m_devices.value(mac).portCount;
    }
    void ToolsModelData(const QByteArray &mac, CModelDataInfo &out) override
    {
        QMutexLocker lock(&m_lock);
        if (!m_devices.contains(mac))
            return;
        out.SetSysName(m_devices.value(mac).sysName);
        out.SetModelName(m_devices.value(mac).modelName);
    }
    void ToolsModelDetail(const QByteArray &mac, CModelDetailInfo &out) override
    {
        QMutexLocker lock(&m_lock);
        if (m_devices.contains(mac))
            out.SetIpAddr(m_devices.value(mac).ipAddress);
    }
    void ToolsModelLabel(const QByteArray &mac, CModelLabelInfo &out) override
    {
        QMutexLocker lock(&m_lock);
        // This check also keeps the operator[] below from inserting an empty device for an unknown
        // MAC.
        if (!m_devices.contains(mac))
            return;
        const Device &device = m_devices[mac];
        out.SetModelMaker(device.maker);
        // The label carries userModel, while ToolsModelData reports modelName, so a test can make
        // the two differ.
        out.SetModelName(device.userModel);
        out.SetModelIconFile(device.iconFile);
    }
    void ToolsPortList(const QByteArray &mac, QList<CModelPortInfo> &out) override
    {
        QMutexLocker lock(&m_lock);
        if (m_ports.contains(mac))
            out = m_ports.value(mac);
    }
    void ToolsPortVlans(const QByteArray &mac, unsigned port, CModelVlanInfo &out) override
    {
        QMutexLocker lock(&m_lock);
        // The cast gives the key the exact pair type of m_vlans.
        const auto key = qMakePair(mac, static_cast<quint32>(port));
        if (m_vlans.contains(key))
            out = CModelVlanInfo(port, m_vlans.value(key));
    }
    // Stack numbering for every device: unit k from 200 x (k - 1).
    QString ToolsPortText(const QByteArray &, quint32 port) override
    {
        // Port 200 stays "200", and 205 becomes "2.5": 205 / 200 + 1 is 2, remainder 5.
        return port > 200 ? QStringLiteral("%1.%2").arg(port / 200 + 1).arg(port % 200) : QString::number(port);
    }
    QString ToolsComment(const QByteArray &mac) override
    {
        QMutexLocker lock(&m_lock);
        return m_devices.value(mac).comment;
    }

private:
    QMutex m_lock;
    QList<CCompareMatchInfo> m_rows;
    QHash<QByteArray, Device> m_devices;
    QHash<QByteArray, QList<CModelPortInfo>> m_ports;
    QMap<QPair<QByteArray, quint32>, QList<CModelVlanPortInfo>> m_vlans;
    QList<QByteArray> m_started;
    // Looks still to be answered with "running", summed over all started readings and guarded by
    // m_lock.
    int m_pendingLooks = 0;

    // Last: waits for the workers left to finish that reach this host before any
    // other member goes.
    CQvzOutlivesLeftWorkers m_outlivesLeftWorkers;
};
