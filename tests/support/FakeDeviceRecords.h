#pragma once
// A stand-in for the device registry's records as the engine and the facade read them
// (IQvzModelRegistry): a model name, serial number and firmware revision per MAC, and
// the catalogue index that the request policy (FakeModelRegistry) gives the same MAC,
// so the capability matrix and the records always agree. Hand it to the facade's
// seams (modelRegistry) or to CWinPcapController::SetModelRegistry.

#include "support/FakeModelRegistry.h"
#include "catalog/CModelDataInfo.h"
#include "catalog/CModelDetailInfo.h"
#include "common/QvzSeams.h"

#include <QByteArray>
#include <QHash>

#include <atomic>
#include <mutex>

class FakeDeviceRecords : public IQvzModelRegistry
{
public:
    explicit FakeDeviceRecords(FakeModelRegistry &models) : m_models(models) {}

    struct Record {
        QString modelName;
        QString serial;
        QString revision;
    };
    void SetRecord(const QByteArray &mac, const Record &record)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.insert(mac, record);
    }
    // How often a detail record was asked for.
    int DetailReads() const { return m_detailReads.load(); }

    int GetModelNameType(const quint8 *mac) override { return m_models.GetModelNameType(Key(mac)); }
    int GetModelNameType(const QByteArray &mac) override { return m_models.GetModelNameType(mac); }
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
        return 0;
    }
    int GetModelDetailInfo(const QByteArray &mac, CModelDetailInfo &info) override
    {
        m_detailReads.fetch_add(1);
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = m_records.constFind(mac);
        if (it != m_records.constEnd())
            Fill(*it, info);
        return 0;
    }
    int SetModelDetailInfo(const QByteArray &, const CModelDetailInfo &) override { return 0; }
    bool GetModelFwUpdateExec(const quint8 *mac) override { return m_models.IsFwUpdateRunning(mac); }
    int SetModelFwUpdateExec(const quint8 *mac, bool running) override
    {
        m_models.SetFwUpdate(Key(mac), running);
        return 0;
    }
    int FwUpStatusUpdateRequest(int, StQvzRetWithSwitchResult, bool) override { return 0; }
    int SetModelStatusPortAll(const QByteArray &, const StatusPortAll *const[3]) override { return 0; }

private:
    static QByteArray Key(const quint8 *mac) { return QByteArray(reinterpret_cast<const char *>(mac), 6); }
    static void Fill(const Record &record, CModelDetailInfo &detail)
    {
        detail.SetSerialNumber(record.serial);
        detail.SetFirmwareRevision(record.revision);
    }

    FakeModelRegistry &m_models;
    std::mutex m_lock;
    QHash<QByteArray, Record> m_records;
    std::atomic<int> m_detailReads{0};
};
