#pragma once
// Every protocol time-out and interval of the system, in one table.
//
// Code asks QvzTiming::Ms(id) instead of writing a number. Tests scale the whole
// table down (SetScalePercent, or MESHLOOK_TIMING_SCALE=<percent> in the
// environment) so that long protocol waits run in milliseconds, never slept out.

namespace QvzTiming {

enum Id {
    RequestTimeout,         // one attempt of a waiting request (function, firmware, file init, init)
    InitRepeatPause,        // pause between repeats of the init exchange
    AddressWatchInterval,   // the address-watch thread's look at the computer's addresses
    WorkerTick,             // short sleep of worker loops between stop-flag checks
    MonitorTick,            // network monitor thread tick
    SearchInterval,         // default interval between search requests
    CaptureErrorReopen,     // capture errors lasting this long make the receive thread reopen the device
    CaptureReopenRetry,     // back-off between the receive thread's reopen attempts while the interface is missing
    CaptureStandAside,      // the receive thread's longest sleep while requests read the capture themselves
    CaptureBatch,           // the receive thread's pause after a read while no request waits: frames gather in the ring
    SearchQueueLockTry,     // one try of the receive thread for the search-request queue lock
    SearchSenderLockTry,    // one of the eleven tries of the consumer for that lock
    MonitoringSecond,       // one second of a monitoring interval the user sets in seconds
    PoeSupplyNanRetry,      // how long a port's stored supplied power that reads NaN is re-read
    ThreadStopWait,         // bound on waiting for a worker thread asked to stop
    EnergySavingSettle,     // a switch applying energy saving drops its link this long
    DanteManagerConnect,    // an interface operation's wait for the ConMon manager's connection
    DanteManagerTotal,      // an interface operation's whole wait on the ConMon manager
    DanteManagerPollStep,   // one wait of an interface operation on the manager's socket
    DanteRoutingRequest,    // a Dante device's routing control answer to one request of ours
    // Extended functions and file transfers
    ExtendedFunctionTimeout,   // one page of an extended-function exchange
    FlowControlSetPause,       // the pause after an unanswered flow-control write (the switch restarts its ports)
    FwBusyPause,               // a firmware block or ready step answered "busy": wait, then send it again
    BulkBlockAckTimeout,       // the acknowledgement of a window's last block
    BulkEndAckTimeout,         // the acknowledgement of the end-of-file block
    SearchSenderExpiry,     // another manager counts as gone this long after its last search request
    KeepAliveWaitStep,      // a keep-alive ping thread's sleep between two looks at its stop flag
    PingProcessStep,        // one wait of a running ping process before the stop flag is looked at again
    PoeRestartRetry,        // pause before a failed PoE supply restart is asked again
    DanteManagerCallerWait, // a worker's wait for an interface operation on the ConMon manager; the operation goes on behind it
    // The switch settings window
    SettingNameRetryPause,  // pause before writing a switch's name again after a factory reset
    SettingReadStep,        // the settings reading thread's pause after each read
    SettingRefresh,         // the settings window's redraw of its current tab
    // Dante device browser, routing reader and subscription client
    DanteBrowsePass,        // the browse thread's wait on its DNS-SD sockets, and so its answer to a stop
    DanteRoutingPass,       // the routing thread's pause between two looks at its queue
    DanteRoutingReadLimit,  // how long one routing read drives a device that keeps answering
    DanteRoutingQuietWait,  // a routing read ends when the device has said nothing for this long
    DanteFlowReportDelay,   // a reported flow change is read this long after the report
    DanteClientPass,        // the subscription client's longest wait on its ConMon sockets
    DanteClientResponseWait, // the subscription client's wait for the ConMon server's answer to one request
    // The Dante layer's status side
    DanteListenerWait,      // the status listener's wait on its ConMon socket, and its pause before a new connect
    DanteRequestStep,       // one wait of a control request before its stop flag and socket are looked at again
    DanteRequestWait,       // a control request's wait for the ConMon server's response, then again for the device's status
    DanteResetWait,         // bound on the Dante layer's wait for its threads in Reset (on the facade's Dante worker)
    // Batch CONFIG transfers
    BatchCancelPoll,        // the cancel question's look at whether the CONFIG worker has stopped
    // The batch firmware update
    FwupPassPause,          // the firmware worker's pause between passes, and its step while held
    FwupConfirmPause,       // its pause between two rounds of revision reads
    FwupConfirmLimit,       // how long the updated agents have to report their new revision

    // The main window's end and its single-instance socket
    WindowEndPoll,          // the window's end: its pause between two looks at whether every component has ended
    WindowEndLimit,         // the window's end: how long it waits for the components before it goes on without them
    ActivationReadLimit,    // a connection on the window's socket that has not sent its whole message by then is dropped
    // The agent view
    AgentFactsRedraw,       // the tables in view are drawn again this long after the registry learned a fact they show
    // The main window's views
    ViewRedraw,             // a view told of new facts is drawn again at most once this long, however many facts came
    // Saves and the file facts the views show
    SaveFlushLimit,         // the program's end: how long it waits for the saves still due before it goes on
    FileFactsRecheck,       // a file fact the views show (a picture, a folder's list) is learned again at most this often
    // The registry's pollers
    FoundReadSpacing,       // a read of a switch found again begins this long after the one before began, at the soonest

    // Waits that keep real time when the table is scaled (see IsScaled): each bounds
    // another program or the machine, which a test cannot make faster.
    ProgramEndLimit,        // the program ends this long after its window's close, whatever its workers do
    InstanceProbeWait,      // a second start's wait for the running instance's socket to answer
    InstanceDeliverWait,    // a second start's wait for its message to reach the running instance
    PingStartLimit,         // starting the system's ping: a start slower than this counts as failed
    PingHangMargin,         // a ping still running this long past its own wait is taken as hung
    PingToolReplyWait,      // the ping tool's wait for each reply, handed to the system's ping ("-W")
    DanteResolveLimit,      // the Dante browser gives one device's resolve this long

    IdCount
};

// The value in milliseconds after scaling; never below 1 for a non-zero entry.
int Ms(Id id);
// The bound on waiting for a thread asked to stop: ThreadStopWait, never below half
// a second even when the table is scaled down, so a loaded machine's scheduling is
// not taken for a thread that does not end.
unsigned long StopWaitMs();
// False for the entries that keep real time whatever the scale.
bool IsScaled(Id id);
// The unscaled value.
int BaseMs(Id id);
// 100 is real time; 1 makes every entry a hundredth. Thread-safe.
void SetScalePercent(int percent);
int ScalePercent();

} // namespace QvzTiming
