/*
 * Fakes and message builders that let a test drive the Dante layer without a network. The sink,
 * the device list and the routing queue lock a mutex in their methods, so the layer's threads can
 * call the overrides while the test adds devices or reads results, which the sink and the queue
 * hand out as copies. Most builders zero a conmon body, let the format's init function fill it and
 * copy out only the used bytes; the interface statistics and versions bodies are laid out by hand
 * at fixed big-endian offsets.
 */
#pragma once
// Stand-ins for what the Dante layer is handed: the Dante switch, the event sink (which
// drops a record without a MAC as the facade's queue does), the browser's device list
// and the routing reader's queue; and Audinate status bodies built with the formats'
// own writers.

#include "common/QvzSeams.h"
#include "dante/layer/IDanteEventSink.h"
#include "dante/layer/IDanteLayerPeers.h"
#include "dante/platform_shared/aud_types.h"
#include "dante/src/conmon/conmon_audinate.h"
#include "dante/src/conmon/conmon_audinate_clocking.h"
#include "dante/src/conmon/conmon_audinate_interface.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class FakeDanteSettings : public IQvzSettings
{
public:
    QString GetSettingIniData(INI_KEYDEF_E) override { return QString(); }
    bool IsEnableDante() override { return on.load(); }
    // Atomic, so a test can turn Dante off while a thread of the layer is asking.
    std::atomic<bool> on{true};
};

class FakeDanteSink : public IDanteEventSink
{
public:
    int SetEventData(const StEventData &record) override
    {
        static const quint8 kZero[6] = {};
        // Six zero bytes count as no MAC. The safe-mode event is kept even then. A dropped record
        // still returns 0, so the caller sees no difference.
        if (memcmp(record.mac, kZero, sizeof kZero) == 0 && record.eventNum != WPC_EVENT_DANTE_SAFE_MODE)
            return 0;
        QMutexLocker lock(&m_lock);
        m_events.append(record);
        return 0;
    }
    QList<StEventData> events() const
    {
        // The list is copied under the lock, so the caller can walk it while further records
        // arrive.
        QMutexLocker lock(&m_lock);
        return m_events;
    }
    // Goes through events(), which takes the lock itself; it must not be called with m_lock held,
    // as a QMutex is not recursive by default.
    int size() const { return events().size(); }
    void clear()
    {
        QMutexLocker lock(&m_lock);
        m_events.clear();
    }

private:
    mutable QMutex m_lock;
    QList<StEventData> m_events;
};

class FakeDeviceList : public IDanteDeviceList
{
public:
    struct Device {
        std::string name;
        // Each entry needs at least six bytes, because GetMacAddr copies that many without looking
        // at the length.
        std::vector<QByteArray> macs; // one per interface
        bool srate = true, encoding = true, pullup = true;
    };
    void add(const dante_device_id_t &id, const Device &device)
    {
        QMutexLocker lock(&m_lock);
        // The raw id bytes are the key, zero bytes included, since the length is given explicitly.
        // Adding the same id again replaces the device.
        m_byId[QByteArray(reinterpret_cast<const char *>(id.data), sizeof id.data)] = device;
    }
    quint32 GetDeviceName(const dante_device_id_t &id, std::string *name) override
    {
        QMutexLocker lock(&m_lock);
        const auto found = m_byId.find(QByteArray(reinterpret_cast<const char *>(id.data), sizeof id.data));
        // An unknown id gives the all-ones error and leaves *name as it was.
        if (found == m_byId.end())
            return 0xFFFFFFFFu;
        *name = found->second.name;
        return 0;
    }
    quint32 GetMacAddr(const std::string &name, quint8 *mac, int index) override
    {
        QMutexLocker lock(&m_lock);
        const Device *device = find(name);
        // The negative check comes before the cast: -1 as size_t would be a huge number. With two
        // MACs, indexes 0 and 1 succeed and 2 gives the error.
        if (!device || index < 0 || size_t(index) >= device->macs.size())
            return 0xFFFFFFFFu;
        memcpy(mac, device->macs[size_t(index)].constData(), 6);
        return 0;
    }
    quint32 SetAlive(const std::string &name, bool up, int index) override
    {
        QMutexLocker lock(&m_lock);
        // Records every call in order, for unknown names too: interface 1 of "amp" is noted as
        // "amp/1" with its up flag.
        alive.append(qMakePair(QString::fromStdString(name) + QLatin1Char('/') + QString::number(index), up));
        return 0;
    }
    bool IsSRateCommandSupported(const std::string &name) override { return supports(name, &Device::srate); }
    bool IsEncodingCommandSupported(const std::string &name) override { return supports(name, &Device::encoding); }
    bool IsPullupsCommandSupported(const std::string &name) override { return supports(name, &Device::pullup); }

    QList<QPair<QString, bool>> alive; // "name/index", up; under m_lock while the listener runs

private:
    // The caller must hold m_lock, also for as long as it uses the returned pointer, as add() may
    // overwrite the device. If two ids share a name, the one whose id bytes sort first is found.
    const Device *find(const std::string &name) const
    {
        for (const auto &entry : m_byId) {
            if (entry.second.name == name)
                return &entry.second;
        }
        return nullptr;
    }
    // One lookup serves the three capability questions; the member pointer picks the flag. An
    // unknown device supports nothing.
    bool supports(const std::string &name, bool Device::*which)
    {
        QMutexLocker lock(&m_lock);
        const Device *device = find(name);
        return device && device->*which;
    }
    QMutex m_lock;
    std::map<QByteArray, Device> m_byId;
};

class FakeRoutingRequests : public IDanteRoutingRequests
{
public:
    quint32 ReceiveListenerEvent(const std::string &name, quint32 kind) override
    {
        QMutexLocker lock(&m_lock);
        // Kept as name and number, so kind 3 for "amp" reads "amp/3". Repeated requests are all
        // kept, in order of arrival.
        m_requests.append(QString::fromStdString(name) + QLatin1Char('/') + QString::number(kind));
        return 0;
    }
    QStringList requests() const
    {
        QMutexLocker lock(&m_lock);
        return m_requests;
    }

private:
    mutable QMutex m_lock;
    QStringList m_requests;
};

// ---- Status bodies ----

inline QByteArray BodyBytes(const conmon_message_body_t &body, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(body.data), int(size));
}

inline QByteArray SrateBody(quint32 current)
{
    conmon_message_body_t body;
    memset(&body, 0, sizeof body);
    const uint32_t rates[] = {44100, 48000, 96000};
    // The current rate is passed for both value arguments and need not be among the three listed
    // rates, so a test can report one outside the list.
    conmon_audinate_init_srate_status(&body, 1, current, current, 3, rates);
    // The size is read from the filled body, so this has to follow the init call.
    return BodyBytes(body, conmon_audinate_srate_status_get_size(&body));
}

inline QByteArray EncBody(quint32 current)
{
    conmon_message_body_t body;
    memset(&body, 0, sizeof body);
    const uint32_t encodings[] = {16, 24, 32};
    conmon_audinate_init_enc_status(&body, 1, current, current, 3, encodings);
    return BodyBytes(body, conmon_audinate_enc_status_get_size(&body));
}

inline QByteArray PullupBody(quint32 current)
{
    conmon_message_body_t body;
    memset(&body, 0, sizeof body);
    const uint32_t pullups[] = {0, 1, 2};
    conmon_audinate_init_srate_pullup_status(&body, 1, current, current, 3, pullups);
    return BodyBytes(body, conmon_audinate_srate_pullup_status_get_size(&body));
}

// Interfaces: MAC last byte (0: no address, an interface never connected), link
// speed, up; the interface-status flags.
struct StIface {
    quint8 macLast;
    quint32 speed;
    bool up;
};
inline QByteArray InterfaceBody(quint16 statusFlags, const QList<StIface> &ifaces)
{
    conmon_networks_t networks;
    memset(&networks, 0, sizeof networks);
    // Every entry of ifaces is written to the fixed networks array, so the list must not be longer
    // than that array.
    networks.num_networks = quint16(ifaces.size());
    for (int i = 0; i < ifaces.size(); ++i) {
        conmon_network_t &n = networks.networks[i];
        n.is_up = ifaces[i].up ? 1 : 0;
        n.link_speed = ifaces[i].speed;
        const quint8 mac[6] = {0x00, 0x1d, 0xc1, 0x00, 0x00, ifaces[i].macLast};
        // A last byte of 5 gives 00:1d:c1:00:00:05; with 0 the copy is skipped and the address
        // stays all zero from the memset.
        if (ifaces[i].macLast != 0)
            memcpy(n.mac_address, mac, 6);
    }
    conmon_message_body_t body;
    memset(&body, 0, sizeof body);
    const size_t size = conmon_audinate_init_interface_status(&body, 1, statusFlags, &networks);
    return BodyBytes(body, size);
}

// A clocking status: clock and servo state, mute flags, and port states of its port
// table (a state of 0 stays 0); without port states, no port table at all.
inline QByteArray ClockingBody(quint16 clockState, quint16 servoState, quint16 muteFlags,
                               const QList<quint16> &portStates)
{
    conmon_message_body_t body;
    memset(&body, 0, sizeof body);
    conmon_audinate_port_status *ports = nullptr;
    conmon_audinate_clocking_status_ext *block = nullptr;
    size_t size = conmon_audinate_init_clocking_status(&body, 0, &ports, &block);
    // Written after the init call, which fills the body and hands back the block that holds the
    // mute flags.
    aud_put_u16_be(body.data + 8, clockState);
    aud_put_u16_be(body.data + 10, servoState);
    aud_put_u16_be(block->mute_flags, muteFlags);
    if (portStates.isEmpty())
        return BodyBytes(body, size + 4); // an empty port-table descriptor: 84 bytes in all
    conmon_audinate_port_status_ext2_header *header = nullptr;
    conmon_audinate_port_status_ext2 *records = nullptr;
    // The port table is appended at the size reached so far, and the call returns the new total.
    size = conmon_audinate_init_clocking_status_ext2(&body, quint16(portStates.size()), size, &header, &records);
    for (int i = 0; i < portStates.size(); ++i) {
        // Port ids count from 1: the first state in the list belongs to port 1.
        aud_put_u16_be(records[i].port_id, quint16(i + 1));
        aud_put_u16_be(records[i].port_state, portStates[i]);
    }
    return BodyBytes(body, size);
}

// Interface statistics in the first layout (one record per interface, no port
// lists): per interface transmit and receive utilisation, transmit and receive errors.
struct StIfStats {
    quint32 txUtil, rxUtil, txErrors, rxErrors;
};
inline QByteArray IfStatsBody(const QList<StIfStats> &interfaces)
{
    // A 12-byte start and 24 bytes per interface: two interfaces make 60 bytes, with the second
    // record at offset 36. Bytes not set below stay zero.
    QByteArray bytes(12 + 24 * interfaces.size(), '\0');
    auto *data = reinterpret_cast<uint8_t *>(bytes.data());
    aud_put_u16_be(data, 0x0200);
    aud_put_u16_be(data + 2, CONMON_AUDINATE_MESSAGE_TYPE_IFSTATS_STATUS);
    aud_put_u16_be(data + 8, quint16(interfaces.size()));
    for (int i = 0; i < interfaces.size(); ++i) {
        uint8_t *record = data + 12 + 24 * i;
        aud_put_u32_be(record, interfaces[i].txUtil);
        aud_put_u32_be(record + 4, interfaces[i].rxUtil);
        aud_put_u32_be(record + 8, interfaces[i].txErrors);
        aud_put_u32_be(record + 12, interfaces[i].rxErrors);
        aud_put_u32_be(record + 20, 1000);
    }
    return bytes;
}

inline QByteArray VersionsBody(quint32 capabilityFlags)
{
    // Only the first two fields and the flags at offset 28 are set; a reader finds zero everywhere
    // else.
    QByteArray bytes(40, '\0');
    auto *data = reinterpret_cast<uint8_t *>(bytes.data());
    aud_put_u16_be(data, 0x0200);
    aud_put_u16_be(data + 2, CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_STATUS);
    aud_put_u32_be(data + 28, capabilityFlags);
    return bytes;
}

inline QByteArray ManfBody(const char *manufacturer, const char *model)
{
    conmon_message_body_t body;
    memset(&body, 0, sizeof body);
    conmon_audinate_manf_versions_status_init(&body);
    conmon_audinate_manf_versions_status_set_manufacturer_name(&body, manufacturer);
    conmon_audinate_manf_versions_status_set_model_name(&body, model);
    // Asked for last, once both names are in the body.
    return BodyBytes(body, conmon_audinate_manf_versions_status_get_size(&body));
}

// A head-only body of a type (the change notices).
inline QByteArray NoticeBody(quint16 type)
{
    conmon_message_body_t body;
    memset(&body, 0, sizeof body);
    conmon_audinate_init_query_message(&body, type, 0);
    // Only the head is copied out, so the notice carries no payload.
    return BodyBytes(body, CONMON_AUDINATE_HEAD_SIZE);
}

inline std::vector<uint8_t> ToVector(const QByteArray &bytes)
{
    // Converting char to uint8_t keeps the bits: a char of -1 becomes 255.
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
