#pragma once
// The Dante layer's device browser: the program's list of Dante devices. One thread
// browses the Dante service types over DNS-SD, turns the browse's device changes into
// entries, learns each device's interface MAC addresses and command capabilities
// through ConMon control requests, has the subscription client subscribe to each
// device it detects, asks for a clock-status poll whenever a device comes, changes or
// goes, and reports devices advertised in safe mode as an event. A DNS-SD daemon that
// is not there, or goes, is waited for: the browse starts again once one serves. The
// other parts look devices up here: by MAC address, by device id and by name.

#include "DanteWake.h"
#include "IDanteLayerPeers.h"
#include "IDantePartsHost.h"

#include "common/QvzWorkerCall.h"

#include <QtGlobal>

#include <atomic>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct aud_env;

enum eDANTE_NODE_CHANGE_STATUS : quint32 {
    DANTE_NODE_CHANGE_ADDED = 0,
    DANTE_NODE_CHANGE_MODIFIED = 1,
    DANTE_NODE_CHANGE_REMOVED = 2,
    DANTE_NODE_CHANGE_OTHER = 3,
};

// One device entry: a device with several interfaces has one entry per MAC address,
// the k-th entry of a name standing for its interface k (0 primary, 1 secondary).
struct StDanteDevice {
    std::string name;
    quint8 mac[6] = {};     // all zero until learned
    bool changed = false;
    bool alive = true;
    quint32 capability = 0; // 1 sample rate, 2 encoding, 4 pull-up, 8 redundancy; 0 unknown
    quint8 deviceId[8] = {}; // all zero when unknown
};

struct StDanteNodeChange {
    std::string name;
    eDANTE_NODE_CHANGE_STATUS status = DANTE_NODE_CHANGE_OTHER;
    bool changed = false;
    quint8 deviceId[8] = {};
};

class CDanteBrowse : public IDanteDeviceList
{
public:
    // The browse types: media devices, channels, ConMon devices, devices in safe mode.
    static constexpr quint32 kBrowseTypes = 0x0F;
    static constexpr unsigned kMaxSockets = 18;

    explicit CDanteBrowse(IDantePartsHost *host);
    ~CDanteBrowse() override;

    CDanteBrowse(const CDanteBrowse &) = delete;
    CDanteBrowse &operator=(const CDanteBrowse &) = delete;

    quint32 Start();
    quint32 Terminate();
    quint32 Reset();
    // Clears the flags, the learn index and both lists; only while no thread runs.
    quint32 InitData();
    // The system interface on which Dante devices are expected, for the next Start.
    quint32 SetUseIfIndexNum(int index);
    bool IsActive();
    // One pass of the pause before a browse starts again after the daemon's loss, in
    // milliseconds; 0, the default, takes the timing table's browse pass. Tests make
    // the pause long enough that only a stop can end it.
    void SetRestartPassMs(int ms) { m_restartPassMs = ms; }

    // 0 and the name of the first entry with that MAC address or device id; -1 when
    // none; 2 for a null argument. With Dante off: 0, the output untouched.
    quint32 GetDeviceName(const unsigned char *mac, std::string *name);
    quint32 GetDeviceName(const void *deviceId, std::string *name);
    quint32 GetDeviceName(const dante_device_id_t &id, std::string *name) override;
    // The MAC address of the index-th entry of the name: 0; -1 when there are not
    // that many entries (or a negative index); 2 for a null output.
    quint32 GetMacAddr(const std::string &name, quint8 *mac, int index) override;
    bool IsAlive(const unsigned char *mac);
    quint32 SetAlive(const std::string &name, bool alive, int index) override;
    bool IsSRateCommandSupported(const std::string &name) override;
    bool IsEncodingCommandSupported(const std::string &name) override;
    bool IsPullupsCommandSupported(const std::string &name) override;
    bool IsRedundancyCommandSupported(const std::string &name);

    // Queues a device change of the browse.
    quint32 NotifyNodeChanged(const char *name, eDANTE_NODE_CHANGE_STATUS status, bool changed,
                              const unsigned char *deviceId);
    quint32 NotifyNetworkChanged();
    quint32 NotifySocketsChanged();
    // The two steps of a pass: the queued changes, then one entry's learning.
    quint32 ChangeNode();
    quint32 CheckDeviceList();
    quint32 DetectDevice(const StDanteDevice &device);
    quint32 ModifyDevice(const StDanteDevice &device);

    // The thread body: 0 after a stop, -1 after a failure.
    static int Execute(void *self);

    // A copy of the device list, in list order.
    std::vector<StDanteDevice> Devices();

    // What the browse callbacks reach.
    IDantePartsHost *Host() const { return m_host; }
    // Tells a change of a device in safe mode as its event: true when the change is
    // the safe-mode device's own, so that it is not queued. Its removal (whose browse
    // types are already empty when it is told) is swallowed without an event: the
    // device did not start again.
    bool SafeModeChanged(const char *name, bool safeMode, eDANTE_NODE_CHANGE_STATUS status);

private:
    enum class EBrowsed { Stopped, Failed, DaemonLost };
    // The pause between a browse that lost its daemon and the next: this many passes.
    static constexpr int kRestartPasses = 10;

    int Run();
    // One browse from its start until a stop, a failure or the daemon's loss.
    EBrowsed Browse(aud_env *env);
    // The pause before the browse starts again; true when a stop ended it.
    bool PauseBeforeRestart();
    // Learns the device's addresses and capabilities: 0 and both, or the MAC query's
    // failure. Runs without the device-list mutex.
    quint32 QueryDevice(const std::string &name, std::vector<DanteMacAddress> *macs, quint32 *capability);
    // Gives the entries of the name one per address: the k-th entry takes address k,
    // further addresses become new entries, entries beyond the addresses go. Under
    // the device-list mutex; the entries that took an address are returned.
    std::vector<StDanteDevice> AssignAddresses(const StDanteDevice &model, const std::vector<DanteMacAddress> &macs,
                                               quint32 capability);
    void Detect(const std::vector<StDanteDevice> &devices);
    static void Poll(IDantePartsHost *host);

    IDantePartsHost *const m_host;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_nodeChanged{false};
    std::atomic<bool> m_networkChanged{false};
    std::atomic<bool> m_socketsChanged{false};
    CDanteWake m_wake;
    quint32 m_learnIndex = 0;
    std::list<StDanteDevice> m_devices;
    std::list<StDanteNodeChange> m_nodeChanges;
    std::atomic<int> m_useIfIndexNum{0};
    std::atomic<int> m_restartPassMs{0};
    // The devices last seen in safe mode; the browse thread's own.
    std::set<std::string> m_safeModeNames;
    std::mutex m_devicesMutex;
    std::mutex m_nodeChangesMutex;
    // The browse thread: it uses every member above, so it is the last one made, and
    // the owner has waited for it before any goes. Its stop is the browse's own.
    CQvzCallWorker m_thread{[this](CQvzCallWorker &) { Execute(this); },
                            [this] {
                                m_stop = true;
                                m_wake.Raise();
                            }};
};
