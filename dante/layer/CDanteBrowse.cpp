/*
 * Runs a DNS-SD browse on one thread and keeps the device list that other threads read through the
 * lookups. The browse callbacks run inside db_browse_process and only queue changes and raise
 * flags; the loop in Browse then works the queue in ChangeNode and lets CheckDeviceList learn one
 * entry per pass. The device list and the change queue have a mutex each, and neither is held
 * during a control query or a call to the host. A stop is the stop flag plus a raised wake, which
 * ends the wait in select. Start does not clear that flag, so InitData has to run between a stop
 * and the next Start.
 */
#include "CDanteBrowse.h"

#include "common/QvzWindowWait.h"
#include "CDanteClient.h"
#include "DanteCommonEnvironment.h"

#include "common/QvzLog.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "dante/platform_shared/aud_env.h"
#include "dante/src/discovery/db_browse.h"
#include "protocol/codec/StEventData.h"

#include <algorithm>
#include <cstring>
#include <sys/select.h>

namespace {

// All-zero octets stand for "not known yet", both for a MAC address and for a device id; an empty
// range also counts as zero.
bool IsZero(const quint8 *bytes, size_t size)
{
    return std::all_of(bytes, bytes + size, [](quint8 byte) { return byte == 0; });
}

// The context is the CDanteBrowse that Browse stores with db_browse_set_context before it starts
// the browse.
CDanteBrowse *OwnerOf(db_browse_t *browse)
{
    return browse ? static_cast<CDanteBrowse *>(db_browse_get_context(browse)) : nullptr;
}

// The browse callbacks, on the browse thread inside db_browse_process.
void CallbackBrowseNodeChanged(db_browse_t *browse, const db_node_t *node, db_node_change_t change)
{
    // Only device nodes go further: a change of another node type, a device without a name and any
    // change while Dante is off are dropped here.
    CDanteBrowse *self = OwnerOf(browse);
    if (!self || !node || node->type != DB_NODE_TYPE_DEVICE || !node->_.device || !self->Host()->IsEnableDante())
        return;
    const db_browse_device_t *device = node->_.device;
    const char *name = db_browse_device_get_name(device);
    if (!name || !*name)
        return;
    // The cast relies on the library numbering added, modified and removed 0, 1 and 2 as the enum
    // here does; a value above removed becomes OTHER, which ChangeNode ignores.
    const auto status = change > DB_NODE_CHANGE_REMOVED ? DANTE_NODE_CHANGE_OTHER
                                                         : static_cast<eDANTE_NODE_CHANGE_STATUS>(change);
    const quint32 types = db_browse_device_get_browse_types(device);
    // A device in safe mode never becomes an entry.
    if (self->SafeModeChanged(name, (types & DB_TYPE_SAFE_MODE) != 0, status))
        return;
    // The id stays zero unless the device is advertised as a ConMon device. ChangeNode and
    // CheckDeviceList send no query for an entry with a zero id, so such a device is listed
    // without its addresses.
    quint8 deviceId[8] = {};
    if (types & DB_TYPE_CONMON_DEVICE) {
        if (const dante_instance_id_t *instance = db_browse_device_get_instance_id(device))
            memcpy(deviceId, instance->device_id.data, sizeof deviceId);
    }
    // A removal passes whatever its types, because they are already empty by then; other changes
    // count only for media devices. A device seen so far only as a ConMon device is therefore not
    // queued.
    if (status == DANTE_NODE_CHANGE_REMOVED || (types & DB_TYPE_MEDIA_DEVICE))
        self->NotifyNodeChanged(name, status, false, deviceId);
}

void CallbackBrowseNetworkChanged(db_browse_t *browse)
{
    if (CDanteBrowse *self = OwnerOf(browse))
        self->NotifyNetworkChanged();
}

// The descriptors to wait on have changed. Only a flag is raised here; Browse fetches the new set
// once db_browse_process has returned.
void CallbackBrowseSocketsChanged(db_browse_t *browse)
{
    if (CDanteBrowse *self = OwnerOf(browse))
        self->NotifySocketsChanged();
}

} // namespace

CDanteBrowse::CDanteBrowse(IDantePartsHost *host) : m_host(host) {}

CDanteBrowse::~CDanteBrowse()
{
    // The flag is set before the wake is raised, so a thread that the wake brings out of select
    // already finds it.
    m_stop = true;
    m_wake.Raise();
    QvzWindowWait::Note("Dante Browse thread");
    m_thread.wait(); // the thread uses this object: it has ended before it goes
}

quint32 CDanteBrowse::Start()
{
    // An active browse makes a second Start a success without effect. Run clears m_active when it
    // returns, so a thread that ended after a failure can be started again.
    if (!m_host->IsEnableDante() || m_active)
        return QVZ_SUCCESS;
    QvzWindowWait::Note("Dante Browse thread");
    m_thread.wait(); // a thread that ended by itself
    // Active from here, so a second Start before the thread runs starts no other.
    m_active = true;
    m_thread.Restart();
    return QVZ_SUCCESS;
}

// Asks the thread to end and returns at once; Reset does the same and waits for the end. Neither
// clears the stop flag.
quint32 CDanteBrowse::Terminate()
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    m_stop = true;
    m_wake.Raise();
    return QVZ_SUCCESS;
}

quint32 CDanteBrowse::Reset()
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    m_stop = true;
    m_wake.Raise();
    QvzWindowWait::Note("Dante Browse thread");
    m_thread.wait();
    return QVZ_SUCCESS;
}

quint32 CDanteBrowse::InitData()
{
    m_stop = false;
    m_active = false;
    m_nodeChanged = false;
    m_networkChanged = false;
    m_socketsChanged = false;
    m_wake.Clear();
    {
        // The queue's mutex is released at the end of this block, before the device list's is
        // taken: the two are not held together, so no lock order has to be kept.
        std::lock_guard<std::mutex> lock(m_nodeChangesMutex);
        m_nodeChanges.clear();
    }
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    m_learnIndex = 0;
    m_devices.clear();
    m_safeModeNames.clear();
    return QVZ_SUCCESS;
}

quint32 CDanteBrowse::SetUseIfIndexNum(int index)
{
    m_useIfIndexNum = index;
    return QVZ_SUCCESS;
}

bool CDanteBrowse::IsActive()
{
    return m_host->IsEnableDante() && m_active;
}

quint32 CDanteBrowse::GetDeviceName(const unsigned char *mac, std::string *name)
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    if (!mac || !name)
        return QVZ_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    for (const StDanteDevice &device : m_devices) {
        if (memcmp(device.mac, mac, sizeof device.mac) == 0) {
            *name = device.name;
            return QVZ_SUCCESS;
        }
    }
    return QVZ_ERR_GENERAL;
}

// The pointer must lead to at least 8 readable octets, since the size cannot be checked here.
quint32 CDanteBrowse::GetDeviceName(const void *deviceId, std::string *name)
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    if (!deviceId || !name)
        return QVZ_ERR_PARAM;
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    for (const StDanteDevice &device : m_devices) {
        if (memcmp(device.deviceId, deviceId, sizeof device.deviceId) == 0) {
            *name = device.name;
            return QVZ_SUCCESS;
        }
    }
    return QVZ_ERR_GENERAL;
}

quint32 CDanteBrowse::GetDeviceName(const dante_device_id_t &id, std::string *name)
{
    static_assert(sizeof id.data == sizeof StDanteDevice::deviceId, "a device id is compared as its octets");
    // The cast to const void * selects the device-id overload; a plain octet pointer would select
    // the MAC address one, which compares 6 octets.
    return GetDeviceName(static_cast<const void *>(id.data), name);
}

quint32 CDanteBrowse::GetMacAddr(const std::string &name, quint8 *mac, int index)
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    if (!mac)
        return QVZ_ERR_PARAM;
    if (index < 0)
        return QVZ_ERR_GENERAL;
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    // k counts only entries of this name. With the list A, B, A and index 1, the first A makes k
    // 1, B is skipped and the second A matches. An entry not learned yet also gives success, with
    // six zero octets.
    int k = 0;
    for (const StDanteDevice &device : m_devices) {
        if (device.name != name)
            continue;
        if (k++ == index) {
            memcpy(mac, device.mac, sizeof device.mac);
            return QVZ_SUCCESS;
        }
    }
    return QVZ_ERR_GENERAL;
}

bool CDanteBrowse::IsAlive(const unsigned char *mac)
{
    if (!m_host->IsEnableDante() || !mac)
        return false;
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    for (const StDanteDevice &device : m_devices) {
        if (memcmp(device.mac, mac, sizeof device.mac) == 0)
            return device.alive;
    }
    return false;
}

quint32 CDanteBrowse::SetAlive(const std::string &name, bool alive, int index)
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    if (index < 0)
        return QVZ_ERR_GENERAL;
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    // Counts as GetMacAddr does, so the same index means the same interface in both.
    int k = 0;
    for (StDanteDevice &device : m_devices) {
        if (device.name != name)
            continue;
        if (k++ == index) {
            device.alive = alive;
            return QVZ_SUCCESS;
        }
    }
    return QVZ_ERR_GENERAL;
}

namespace {

// The first entry of the name decides. A capability of 5 (1 + 4) answers yes for sample rate and
// pull-up and no for encoding and redundancy. An unknown device and one whose bits are still 0
// both count as not supporting the command.
bool HasCapability(std::mutex &mutex, const std::list<StDanteDevice> &devices, const std::string &name, quint32 bit)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const StDanteDevice &device : devices) {
        if (device.name == name)
            return (device.capability & bit) != 0;
    }
    return false;
}

} // namespace

bool CDanteBrowse::IsSRateCommandSupported(const std::string &name)
{
    return m_host->IsEnableDante() && HasCapability(m_devicesMutex, m_devices, name, 1);
}

bool CDanteBrowse::IsEncodingCommandSupported(const std::string &name)
{
    return m_host->IsEnableDante() && HasCapability(m_devicesMutex, m_devices, name, 2);
}

bool CDanteBrowse::IsPullupsCommandSupported(const std::string &name)
{
    return m_host->IsEnableDante() && HasCapability(m_devicesMutex, m_devices, name, 4);
}

bool CDanteBrowse::IsRedundancyCommandSupported(const std::string &name)
{
    return m_host->IsEnableDante() && HasCapability(m_devicesMutex, m_devices, name, 8);
}

quint32 CDanteBrowse::NotifyNodeChanged(const char *name, eDANTE_NODE_CHANGE_STATUS status, bool changed,
                                        const unsigned char *deviceId)
{
    if (!m_host->IsEnableDante() || !name)
        return QVZ_SUCCESS;
    StDanteNodeChange change;
    change.name = name;
    change.status = status;
    change.changed = changed;
    if (deviceId)
        memcpy(change.deviceId, deviceId, sizeof change.deviceId);
    {
        std::lock_guard<std::mutex> lock(m_nodeChangesMutex);
        m_nodeChanges.push_back(change);
    }
    // Raised after the change is in the queue, while Browse clears it before ChangeNode takes the
    // queue. A change that arrives in between raises it again and is not left behind.
    m_nodeChanged = true;
    return QVZ_SUCCESS;
}

// Works on m_safeModeNames without a mutex, so it belongs on the browse thread.
bool CDanteBrowse::SafeModeChanged(const char *name, bool safeMode, eDANTE_NODE_CHANGE_STATUS status)
{
    const bool known = m_safeModeNames.count(name) != 0;
    if (status == DANTE_NODE_CHANGE_REMOVED) {
        // A device in safe mode withdrawn has not started again: no event, and it never
        // had an entry to remove.
        m_safeModeNames.erase(name);
        return known || safeMode;
    }
    // A device that has left safe mode is forgotten here and its change goes on to the queue. If
    // that change is told as modified, ChangeNode still enters the device, because it appends a
    // name it does not know.
    if (!safeMode) {
        if (known)
            m_safeModeNames.erase(name);
        return false;
    }
    m_safeModeNames.insert(name);
    StEventData event;
    memset(&event, 0, sizeof event);
    event.eventNum = WPC_EVENT_DANTE_SAFE_MODE;
    // The event carries the number 1 in the first four octets of its data, in the machine's byte
    // order; the rest stays zero.
    const quint32 one = 1;
    memcpy(event.eventData, &one, sizeof one);
    // The field ends with a zero byte (the record is zeroed): a name too long for it
    // loses its end.
    memcpy(event.deviceName, name, strnlen(name, sizeof event.deviceName - 1));
    m_host->SetEventData(event);
    return true;
}

quint32 CDanteBrowse::NotifyNetworkChanged()
{
    if (m_host->IsEnableDante())
        m_networkChanged = true;
    return QVZ_SUCCESS;
}

quint32 CDanteBrowse::NotifySocketsChanged()
{
    if (m_host->IsEnableDante())
        m_socketsChanged = true;
    return QVZ_SUCCESS;
}

quint32 CDanteBrowse::QueryDevice(const std::string &name, std::vector<DanteMacAddress> *macs, quint32 *capability)
{
    const quint32 result = m_host->GetMacAddr(name, macs);
    if (result != QVZ_SUCCESS)
        return result;
    // A failed capability query leaves the bits unknown.
    quint32 bits = 0;
    // Only the address query decides the result. Both outputs are the caller's to use only after a
    // success.
    if (m_host->GetVersionsStatus(name, &bits) != QVZ_SUCCESS)
        bits = 0;
    *capability = bits;
    return QVZ_SUCCESS;
}

std::vector<StDanteDevice> CDanteBrowse::AssignAddresses(const StDanteDevice &model,
                                                         const std::vector<DanteMacAddress> &macs,
                                                         quint32 capability)
{
    std::vector<StDanteDevice> assigned;
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    // List iterators stay valid while entries are appended, so those gathered here can still be
    // erased at the end.
    std::vector<std::list<StDanteDevice>::iterator> entries;
    for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
        if (it->name == model.name)
            entries.push_back(it);
    }
    // With one entry and two addresses, entry 0 takes address 0 and a new entry is appended for
    // address 1. With two entries and one address, entry 1 is erased below. With no addresses,
    // every entry of the name would go, so CheckDeviceList does not call this with an empty
    // answer.
    for (size_t k = 0; k < macs.size(); ++k) {
        if (k < entries.size()) {
            StDanteDevice &entry = *entries[k];
            memcpy(entry.mac, macs[k].data(), sizeof entry.mac);
            entry.capability = capability;
            // Copies are returned, so the caller can work on them after the mutex is released.
            assigned.push_back(entry);
        } else {
            StDanteDevice entry;
            entry.name = model.name;
            memcpy(entry.mac, macs[k].data(), sizeof entry.mac);
            entry.changed = model.changed;
            entry.alive = true;
            entry.capability = capability;
            memcpy(entry.deviceId, model.deviceId, sizeof entry.deviceId);
            m_devices.push_back(entry);
            assigned.push_back(entry);
        }
    }
    // One entry per interface: a relearned device that now reports fewer addresses
    // loses the entries of the interfaces it no longer has.
    for (size_t k = macs.size(); k < entries.size(); ++k)
        m_devices.erase(entries[k]);
    return assigned;
}

void CDanteBrowse::Detect(const std::vector<StDanteDevice> &devices)
{
    // Runs once per address: a device with two interfaces leads to two subscribe requests and two
    // clock polls.
    for (const StDanteDevice &device : devices)
        DetectDevice(device);
}

void CDanteBrowse::Poll(IDantePartsHost *host)
{
    host->RequestDanteClockStatus();
}

quint32 CDanteBrowse::DetectDevice(const StDanteDevice &device)
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    // There may be no client; the clock poll is asked for all the same.
    if (CDanteClient *client = m_host->GetDanteClient())
        client->RequestClientRequest(device.name, DANTE_CLIENT_REQUEST_SUBSCRIBE);
    Poll(m_host);
    return QVZ_SUCCESS;
}

// A modified device needs only the clock poll here. Its subscribe request follows when the learn
// step has its address again and calls DetectDevice.
quint32 CDanteBrowse::ModifyDevice(const StDanteDevice &)
{
    if (m_host->IsEnableDante())
        Poll(m_host);
    return QVZ_SUCCESS;
}

quint32 CDanteBrowse::ChangeNode()
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    // The queue is taken whole: the changes are worked without its mutex, and the
    // slow control queries and the requests to other parts run without the
    // device-list mutex.
    std::list<StDanteNodeChange> changes;
    {
        std::lock_guard<std::mutex> lock(m_nodeChangesMutex);
        changes.swap(m_nodeChanges);
    }
    for (const StDanteNodeChange &change : changes) {
        // Each change starts from a fresh entry: MAC address zero, capability unknown, alive true.
        StDanteDevice entry;
        entry.name = change.name;
        entry.changed = change.changed;
        memcpy(entry.deviceId, change.deviceId, sizeof entry.deviceId);

        switch (change.status) {
        case DANTE_NODE_CHANGE_ADDED: {
            {
                // A name already listed ends the case. This is what keeps the entries single when
                // a browse that starts again tells of the same devices once more.
                std::lock_guard<std::mutex> lock(m_devicesMutex);
                if (std::any_of(m_devices.begin(), m_devices.end(),
                                [&](const StDanteDevice &device) { return device.name == change.name; }))
                    break;
            }
            // The device is asked at once only if the listener runs and its id is known.
            // Otherwise, or when the query fails, the entry is listed with a zero MAC address,
            // which marks it for CheckDeviceList.
            if (m_host->IsListenerActive() && !IsZero(entry.deviceId, sizeof entry.deviceId)) {
                std::vector<DanteMacAddress> macs;
                quint32 capability = 0;
                if (QueryDevice(entry.name, &macs, &capability) == QVZ_SUCCESS) {
                    // An answer without addresses enters nothing.
                    Detect(AssignAddresses(entry, macs, capability));
                    break;
                }
            }
            // Learned later by the learn step.
            std::lock_guard<std::mutex> lock(m_devicesMutex);
            m_devices.push_back(entry);
            break;
        }
        case DANTE_NODE_CHANGE_MODIFIED: {
            bool found = false;
            {
                std::lock_guard<std::mutex> lock(m_devicesMutex);
                // Only the first entry of the name is replaced. Its MAC address and capability
                // fall back to zero, so the learn step asks the device again, and AssignAddresses
                // then brings the other entries of the name into line.
                auto it = std::find_if(m_devices.begin(), m_devices.end(),
                                       [&](const StDanteDevice &device) { return device.name == change.name; });
                if (it != m_devices.end()) {
                    *it = entry;
                    found = true;
                } else {
                    m_devices.push_back(entry);
                }
            }
            if (found)
                ModifyDevice(entry);
            break;
        }
        case DANTE_NODE_CHANGE_REMOVED: {
            // A device has one entry per interface and all of them go together; the clock poll is
            // asked for once per entry removed, after the mutex is released.
            size_t removed = 0;
            {
                std::lock_guard<std::mutex> lock(m_devicesMutex);
                const size_t before = m_devices.size();
                m_devices.remove_if([&](const StDanteDevice &device) { return device.name == change.name; });
                removed = before - m_devices.size();
            }
            for (size_t i = 0; i < removed; ++i)
                Poll(m_host);
            break;
        }
        case DANTE_NODE_CHANGE_OTHER:
            break;
        }
    }
    return QVZ_SUCCESS;
}

// Looks at one entry per call, so a pass of the browse loop makes at most one learning query
// however many devices wait.
quint32 CDanteBrowse::CheckDeviceList()
{
    if (!m_host->IsEnableDante())
        return QVZ_SUCCESS;
    const bool listening = m_host->IsListenerActive();
    StDanteDevice taken;
    bool have = false;
    {
        std::lock_guard<std::mutex> lock(m_devicesMutex);
        const size_t n = m_devices.size();
        // The list may have shrunk since the last call. With index 4 and 2 entries nothing is
        // taken, and the index goes back to 0.
        if (m_learnIndex < n) {
            const StDanteDevice &entry = *std::next(m_devices.begin(), m_learnIndex);
            // A non-zero MAC address means the entry is learned. The entry is copied, because the
            // query below runs without the mutex.
            if (IsZero(entry.mac, sizeof entry.mac) && listening && !IsZero(entry.deviceId, sizeof entry.deviceId)) {
                taken = entry;
                have = true;
            }
        }
        // With 3 entries the index goes 0, 1, 2, 0. It moves on even if the query fails, so a
        // device that does not answer cannot hold up the others.
        m_learnIndex = (n != 0 && m_learnIndex + 1 < n) ? m_learnIndex + 1 : 0;
    }
    if (!have)
        return QVZ_SUCCESS;
    std::vector<DanteMacAddress> macs;
    quint32 capability = 0;
    // A failed query leaves the entry as it is; it is asked again when its turn comes round.
    if (QueryDevice(taken.name, &macs, &capability) != QVZ_SUCCESS || macs.empty())
        return QVZ_SUCCESS;
    {
        // The device went while it was asked: nothing to learn.
        std::lock_guard<std::mutex> lock(m_devicesMutex);
        if (std::none_of(m_devices.begin(), m_devices.end(),
                         [&](const StDanteDevice &device) { return device.name == taken.name; }))
            return QVZ_SUCCESS;
    }
    Detect(AssignAddresses(taken, macs, capability));
    return QVZ_SUCCESS;
}

std::vector<StDanteDevice> CDanteBrowse::Devices()
{
    std::lock_guard<std::mutex> lock(m_devicesMutex);
    return std::vector<StDanteDevice>(m_devices.begin(), m_devices.end());
}

int CDanteBrowse::Execute(void *self)
{
    return static_cast<CDanteBrowse *>(self)->Run();
}

int CDanteBrowse::Run()
{
    if (!m_host->IsEnableDante()) {
        m_active = false;
        return 0;
    }
    m_active = true;

    aud_env *env = nullptr;
    // The common lock covers only the set-up and release of the environment and the making of the
    // browse. Held over the whole browse, it would stay locked for as long as the thread runs.
    LockDanteCommonEnvironment();
    const aud_error_t setup = aud_env_setup(&env);
    UnlockDanteCommonEnvironment();
    // Stands when the environment cannot be set up or Browse gives Failed; a stop turns it into 0.
    int result = -1;
    if (setup == AUD_SUCCESS) {
        // A DNS-SD daemon that is not there, or that goes while the browse runs, is
        // waited for: the browse starts afresh after a pause. The device list keeps
        // its entries meanwhile; a device still advertised is the same entry again.
        bool absenceTold = false;
        for (;;) {
            const EBrowsed browsed = Browse(env);
            if (browsed == EBrowsed::Failed)
                break;
            // The flag is tested as well, because a stop may come just as the daemon is lost; that
            // still counts as a stop and gives 0.
            if (browsed == EBrowsed::Stopped || m_stop) {
                result = 0;
                break;
            }
            // Told once per run of the thread, so a daemon that stays away does not fill the log
            // with every new try.
            if (!absenceTold) {
                qCWarning(lcDante) << "No DNS-SD daemon serves the Dante device browse; it starts again once one does";
                absenceTold = true;
            }
            if (PauseBeforeRestart()) {
                result = 0;
                break;
            }
        }
    }
    // Tested on its own, because the set-up may have failed without giving an environment.
    if (env) {
        LockDanteCommonEnvironment();
        aud_env_release(env);
        UnlockDanteCommonEnvironment();
    }
    m_active = false;
    return result;
}

bool CDanteBrowse::PauseBeforeRestart()
{
    // With a pass of 250 ms the whole pause is 2.5 s, and each wait is 0 s and 250000
    // microseconds; 1500 ms would give 1 s and 500000.
    const int pass = m_restartPassMs > 0 ? m_restartPassMs.load() : QvzTiming::Ms(QvzTiming::DanteBrowsePass);
    for (int i = 0; i < kRestartPasses && !m_stop; ++i) {
        // The set and the time are built anew for each pass, because select may change both. If
        // the wake adds no descriptor, n stays 0 and select is a plain sleep.
        fd_set readable;
        FD_ZERO(&readable);
        int n = 0;
        m_wake.AddTo(&readable, &n);
        timeval wait = {pass / 1000, (pass % 1000) * 1000};
        select(n, n ? &readable : nullptr, nullptr, nullptr, &wait);
    }
    return m_stop;
}

// Makes a browse of its own and deletes it on every way out; the environment stays the caller's.
// Failed ends the thread, DaemonLost makes Run try again after the pause.
CDanteBrowse::EBrowsed CDanteBrowse::Browse(aud_env *env)
{
    db_browse_config_t config;
    db_browse_config_init_defaults(&config);
    // Network 1 takes the interface of the first advert that arrives on another one.
    config.num_networks = 2;
    // Read at every new browse, so a changed index also takes effect when the browse starts again
    // after the loss of its daemon.
    config.interface_indexes[0] = static_cast<uint32_t>(m_useIfIndexNum.load());
    config.interface_indexes[1] = 0;

    db_browse_t *browse = nullptr;
    dante_sockets_t sockets;
    memset(&sockets, 0, sizeof sockets);

    LockDanteCommonEnvironment();
    aud_error_t step = db_browse_new(env, kBrowseTypes, &browse);
    UnlockDanteCommonEnvironment();
    if (step == AUD_SUCCESS)
        step = db_browse_set_max_sockets(browse, kMaxSockets);
    if (step != AUD_SUCCESS) {
        // The browse may already exist when the socket limit is what failed.
        if (browse)
            db_browse_delete(browse);
        return EBrowsed::Failed;
    }
    // Callbacks and context are set before the start, so that the first change told already finds
    // its owner.
    db_browse_set_node_changed_callback(browse, &CallbackBrowseNodeChanged);
    db_browse_set_network_changed_callback(browse, &CallbackBrowseNetworkChanged);
    db_browse_set_sockets_changed_callback(browse, &CallbackBrowseSocketsChanged);
    db_browse_set_context(browse, this);
    // A browse that cannot start or goes on failing lacks its daemon.
    EBrowsed browsed = EBrowsed::DaemonLost;
    step = db_browse_start_config(browse, &config);
    if (step == AUD_SUCCESS)
        step = db_browse_get_sockets(browse, &sockets);
    if (step == AUD_SUCCESS) {
        browsed = EBrowsed::Stopped;
        while (!m_stop) {
            // select overwrites the set it is given, so each pass works on a copy and keeps the
            // original for the next. The wake's descriptor joins only the copy, and n grows with
            // it where needed.
            dante_sockets_t ready = sockets;
            int n = ready.n;
            m_wake.AddTo(&ready.read_fds, &n);
            const int pass = QvzTiming::Ms(QvzTiming::DanteBrowsePass);
            timeval wait = {pass / 1000, (pass % 1000) * 1000};
            const int selected = select(n, &ready.read_fds, nullptr, nullptr, &wait);
            // When the wake alone is ready, the browse has nothing to read. If select gives 2, the
            // wake and one browse socket, the browse is processed as usual.
            const bool onlyWake = selected == 1 && m_wake.IsIn(&ready.read_fds);
            // A failed wait is taken like a time-out.
            if (selected > 0 && !onlyWake) {
                // Changes queued before a failure stay in the queue with their flag raised, and
                // the next browse works them.
                if (db_browse_process(browse, &ready, nullptr) != AUD_SUCCESS) {
                    browsed = EBrowsed::DaemonLost;
                    break;
                }
                if (m_nodeChanged.exchange(false))
                    ChangeNode();
                m_networkChanged = false;
                if (m_socketsChanged.exchange(false)) {
                    // The set is emptied first, so that no descriptor the browse has given up
                    // stays in it.
                    memset(&sockets, 0, sizeof sockets);
                    if (db_browse_get_sockets(browse, &sockets) != AUD_SUCCESS) {
                        browsed = EBrowsed::DaemonLost;
                        break;
                    }
                }
            }
            // Runs on every pass, also after a time-out, so learning goes on while the network is
            // quiet.
            CheckDeviceList();
        }
    }
    db_browse_delete(browse);
    return browsed;
}
