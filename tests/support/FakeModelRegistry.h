#pragma once
// A stand-in for the device registry as every layer below it sees it: the request
// engine's policy (IWinPcapRequestPolicy: command set, firmware transfer running, idle
// hold) and the device records (IQvzModelRegistry: model, serial number, firmware
// revision and stack mode per MAC; the firmware mark and the transfer progress it is
// given). One catalogue index per MAC serves both, so the capability matrix and the
// records always agree. Hand it to the facade's seams (requestPolicy, modelRegistry)
// or to the engine (its constructor, SetModelRegistry).
//
// Also here: FakeNetworkManager, the network manager as the search asks it (a network
// with no known switch).

#include "catalog/CModelDataInfo.h"
#include "catalog/CModelDetailInfo.h"
#include "common/QvzSeams.h"
#include "protocol/engine/WinPcapRequestPolicy.h"
#include "protocol/engine/WinPcapSwitchCapability.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <mutex>

class FakeModelRegistry : public IQvzModelRegistry, public IWinPcapRequestPolicy
{
public:
    struct Record {
        QString modelName;
        QString serial;
        QString revision;
        quint32 stackMode = 0; // 2: stacked
    };

    // ---- Set up ----
    // The catalogue index of every MAC without one of its own (0, a terminal, by default).
    void SetDefaultModel(int nameType)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_defaultType = nameType;
    }
    void SetModel(const QByteArray &mac, int nameType)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_types.insert(mac, nameType);
    }
    // The record of one MAC; a MAC without one leaves the caller's record as it was.
    void SetRecord(const QByteArray &mac, const Record &record)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.insert(mac, record);
    }
    // The firmware revision of every MAC without a record of its own.
    void SetDefaultRevision(const QString &revision)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_defaultRevision = revision;
    }
    void SetFwUpdate(const QByteArray &mac, bool running)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (running)
            m_fwUpdate.insert(mac);
        else
            m_fwUpdate.remove(mac);
    }
    void SetIdle(bool idle) { m_idle.store(idle); }

    // ---- What it was told ----
    int GetModelNameType(const QByteArray &mac) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_types.value(mac, m_defaultType);
    }
    // How often a detail record was asked for.
    int DetailReads() const { return m_detailReads.load(); }
    // The firmware marks set and cleared, in order.
    QList<bool> Marks()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_marks;
    }
    // The transfer progress reported, in order, and the last result with its flag.
    QList<int> Progress()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_progress;
    }
    StQvzRetWithSwitchResult LastResult()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lastResult;
    }
    bool LastNoBatch()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lastNoBatch;
    }

    // ---- IWinPcapRequestPolicy ----
    bool IsFwUpdateRunning(const quint8 *mac) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_fwUpdate.contains(Key(mac));
    }
    bool IsMonitoringHeldIdle() override { return m_idle.load(); }
    int GetCommandSet(const quint8 *mac) override { return WinPcapCommandSetOfModel(GetModelNameType(Key(mac))); }

    // ---- IQvzModelRegistry ----
    int GetModelNameType(const quint8 *mac) override { return GetModelNameType(Key(mac)); }
    int GetModelDataInfo(const QByteArray &mac, CModelDataInfo &info) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_records.constFind(mac);
        if (it == m_records.constEnd())
            return 0;
        info.SetMacAddr(mac);
        info.SetModelName(it->modelName);
        CModelDetailInfo detail = info.GetModelDetailInfo();
        Fill(*it, detail);
        info.SetModelDetailInfo(detail);
        StackInfo stack = info.GetStackInfo();
        stack.StackMode = it->stackMode;
        info.SetStackInfo(stack);
        return 0;
    }
    int GetModelDetailInfo(const QByteArray &mac, CModelDetailInfo &info) override
    {
        m_detailReads.fetch_add(1);
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_records.constFind(mac);
        if (it != m_records.constEnd())
            Fill(*it, info);
        else if (!m_defaultRevision.isNull())
            info.SetFirmwareRevision(m_defaultRevision);
        return 0;
    }
    int SetModelDetailInfo(const QByteArray &, const CModelDetailInfo &) override { return 0; }
    int SetModelStatusPortAll(const QByteArray &, const StatusPortAll *const[3]) override { return 0; }
    bool GetModelFwUpdateExec(const quint8 *mac) override { return IsFwUpdateRunning(mac); }
    int SetModelFwUpdateExec(const quint8 *mac, bool running) override
    {
        SetFwUpdate(Key(mac), running);
        std::lock_guard<std::mutex> lock(m_lock);
        m_marks.append(running);
        return 0;
    }
    int FwUpStatusUpdateRequest(int progress, StQvzRetWithSwitchResult result, bool noBatch) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_progress.append(progress);
        m_lastResult = result;
        m_lastNoBatch = noBatch;
        return 0;
    }

private:
    static QByteArray Key(const quint8 *mac) { return QByteArray(reinterpret_cast<const char *>(mac), 6); }
    static void Fill(const Record &record, CModelDetailInfo &detail)
    {
        detail.SetSerialNumber(record.serial);
        detail.SetFirmwareRevision(record.revision);
    }

    std::mutex m_lock;
    QHash<QByteArray, int> m_types;
    int m_defaultType = 0;
    QHash<QByteArray, Record> m_records;
    QString m_defaultRevision;
    QSet<QByteArray> m_fwUpdate;
    std::atomic<bool> m_idle{false};
    std::atomic<int> m_detailReads{0};
    QList<bool> m_marks;
    QList<int> m_progress;
    StQvzRetWithSwitchResult m_lastResult;
    bool m_lastNoBatch = false;
};

class FakeNetworkManager : public IQvzNetworkManager
{
public:
    int GetNetworkSearchSwitchInfo(quint8 (*)[6], int &count) override
    {
        ++asked;
        count = 1;
        return 0;
    }
    int GetDanteClockStatusRequest() override
    {
        ++clockPollRequests;
        return 0;
    }
    std::atomic<int> asked{0};
    std::atomic<int> clockPollRequests{0};
};
