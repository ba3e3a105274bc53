#include "QvzTiming.h"

#include <QtGlobal>
#include <atomic>

namespace QvzTiming {
namespace {

constexpr int kBase[] = {
    3000, // RequestTimeout
    1000, // InitRepeatPause
    1000, // AddressWatchInterval
    10,   // WorkerTick
    500,  // MonitorTick
    3000, // SearchInterval
    5000, // CaptureErrorReopen
    1000, // CaptureReopenRetry
    5,    // CaptureStandAside
    5,    // CaptureBatch
    100,  // SearchQueueLockTry
    10,   // SearchSenderLockTry
    1000, // MonitoringSecond
    1001, // PoeSupplyNanRetry
    3000, // ThreadStopWait
    2000, // EnergySavingSettle
    5000, // DanteManagerConnect
    31000, // DanteManagerTotal: the manager's own keepalive receive time-out
    1000, // DanteManagerPollStep
    1000, // DanteRoutingRequest: the routing reader gives a whole read 2 s
    2000, // ExtendedFunctionTimeout
    2000, // FlowControlSetPause
    1000, // FwBusyPause
    1000, // BulkBlockAckTimeout
    2000, // BulkEndAckTimeout
    30000, // SearchSenderExpiry
    500,  // KeepAliveWaitStep
    50,   // PingProcessStep
    3000, // PoeRestartRetry
    3000, // DanteManagerCallerWait
    // The switch settings window
    3000, // SettingNameRetryPause
    1,    // SettingReadStep
    100,  // SettingRefresh
    100,  // DanteBrowsePass
    100,  // DanteRoutingPass
    2000, // DanteRoutingReadLimit
    500,  // DanteRoutingQuietWait
    3000, // DanteFlowReportDelay
    500,  // DanteClientPass
    5000, // DanteClientResponseWait
    // The Dante layer's status side
    100,  // DanteListenerWait
    10,   // DanteRequestStep
    3001, // DanteRequestWait
    800,  // DanteResetWait: Reset returns within a second
    // Batch CONFIG transfers
    1000, // BatchCancelPoll
    // The batch firmware update
    10,   // FwupPassPause
    1000, // FwupConfirmPause
    300000, // FwupConfirmLimit: five minutes for a restart on the new image

    // The main window's end and its single-instance socket
    100,   // WindowEndPoll
    3000,  // WindowEndLimit: the end never holds the window longer than 3 s
    30000, // ActivationReadLimit
    // The agent view
    250,   // AgentFactsRedraw: a round of reads over many switches is drawn a few times a second, not once a read
    // The main window's views
    250,   // ViewRedraw: a burst of facts is drawn a few times a second, not once a fact
    // Saves and the file facts the views show
    1500,  // SaveFlushLimit: within the program's end of 2 s
    2000,  // FileFactsRecheck: a picture changed on disk shows within a few seconds
    // The registry's pollers
    5,     // FoundReadSpacing: two thousand switches back at once are read again at the link's pace, beside the rest

    // Real time whatever the scale
    2000,  // ProgramEndLimit
    1000,  // InstanceProbeWait
    1000,  // InstanceDeliverWait
    5000,  // PingStartLimit: a loaded machine may be slow to start a program
    5000,  // PingHangMargin
    1000,  // PingToolReplyWait
    30000, // DanteResolveLimit
};
// One value for every entry, in the order of the names: an entry added to one list
// and not the other would shift every value after it.
static_assert(sizeof(kBase) / sizeof(kBase[0]) == IdCount, "one base value for every timing entry");

int InitialScale()
{
    bool ok = false;
    const int env = qEnvironmentVariableIntValue("MESHLOOK_TIMING_SCALE", &ok);
    return (ok && env > 0 && env <= 100) ? env : 100;
}

std::atomic<int> g_scale{InitialScale()};

} // namespace

int BaseMs(Id id)
{
    return (id >= 0 && id < IdCount) ? kBase[id] : 0;
}

bool IsScaled(Id id)
{
    return id < ProgramEndLimit || id > DanteResolveLimit;
}

int Ms(Id id)
{
    const int base = BaseMs(id);
    if (base == 0 || !IsScaled(id))
        return base;
    const int scaled = static_cast<int>(static_cast<long long>(base) * g_scale.load() / 100);
    return scaled < 1 ? 1 : scaled;
}

unsigned long StopWaitMs()
{
    return static_cast<unsigned long>(qMax(Ms(ThreadStopWait), 500));
}

void SetScalePercent(int percent)
{
    g_scale.store(qBound(1, percent, 100));
}

int ScalePercent()
{
    return g_scale.load();
}

} // namespace QvzTiming
