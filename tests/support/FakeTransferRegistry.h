/*
 * Answers model queries from two preset fields and ignores the MAC it is asked about. Both
 * interfaces share one atomic flag, so a mark set through the registry side is what the policy
 * side reports next. Histories build up under a mutex and are handed out as copies.
 */
#pragma once
// A registry for the file transfers: both the engine's request policy and the
// facade's model registry, with one model and firmware revision for every MAC,
// recording the firmware mark and the progress it is given.

#include "common/QvzSeams.h"
#include "catalog/CModelDetailInfo.h"
#include "protocol/engine/WinPcapRequestPolicy.h"
#include "protocol/engine/WinPcapSwitchCapability.h"

#include <QList>

#include <atomic>
#include <mutex>

class FakeTransferRegistry : public IQvzModelRegistry, public IWinPcapRequestPolicy
{
public:
    // Read without the lock, like the revision below, so set both before other threads use the
    // object.
    int modelType = 0;
    QString revision;

    int GetModelNameType(const quint8 *) override { return modelType; }
    int GetModelNameType(const QByteArray &) override { return modelType; }
    int GetModelDataInfo(const QByteArray &, CModelDataInfo &) override { return 0; }
    int GetModelDetailInfo(const QByteArray &, CModelDetailInfo &info) override
    {
        // Only the revision is filled in; the rest of the caller's info stays as it was passed.
        info.SetFirmwareRevision(revision);
        return 0;
    }
    // Accepts the details but drops them, so a later read still gives the preset revision.
    int SetModelDetailInfo(const QByteArray &, const CModelDetailInfo &) override { return 0; }
    int SetModelStatusPortAll(const QByteArray &, const StatusPortAll *const[3]) override { return 0; }
    bool GetModelFwUpdateExec(const quint8 *) override { return marked.load(); }
    int SetModelFwUpdateExec(const quint8 *, bool running) override
    {
        // The flag holds just the latest state, while the list keeps each call: true then false
        // leaves the flag false and the list with two entries.
        marked.store(running);
        std::lock_guard<std::mutex> lock(m_lock);
        marks.append(running);
        return 0;
    }
    int FwUpStatusUpdateRequest(int progress, StQvzRetWithSwitchResult result, bool noBatch) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        progressList.append(progress);
        lastResult = result;
        lastNoBatch = noBatch;
        return 0;
    }

    bool IsFwUpdateRunning(const quint8 *) override { return marked.load(); }
    bool IsMonitoringHeldIdle() override { return false; }
    int GetCommandSet(const quint8 *) override { return WinPcapCommandSetOfModel(modelType); }

    QList<int> Progress()
    {
        // The copy is taken under the lock, so a caller can walk it while further progress is
        // appended.
        std::lock_guard<std::mutex> lock(m_lock);
        return progressList;
    }
    QList<bool> Marks()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return marks;
    }
    StQvzRetWithSwitchResult LastResult()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return lastResult;
    }

    std::atomic<bool> marked{false};
    bool lastNoBatch = false;

private:
    std::mutex m_lock;
    QList<int> progressList;
    QList<bool> marks;
    StQvzRetWithSwitchResult lastResult;
};

