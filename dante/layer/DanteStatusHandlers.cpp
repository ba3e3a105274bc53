/*
 * Takes monitoring messages from the ConMon client, resolves the sender to a device name and runs
 * the handler found for the message type in a table. A status handler first checks the body, then
 * copies its fields into a zeroed record and offers that record to the control request waiting on
 * this device. Interface, clocking, sample rate, encoding and pull-up statuses that no request
 * takes become events for the sink, while the other statuses are dropped. Flow and property
 * changes skip both paths and go to the routing reader. A true result means that a request was
 * answered.
 */
#include "DanteStatusHandlers.h"

#include "CDanteAudinateController.h"
#include "CDanteAudinateListener.h"
#include "CDanteController.h"
#include "DanteLayerTypes.h"
#include "IDanteEventSink.h"
#include "IDanteLayerPeers.h"
#include "dante/src/conmon/conmon_audinate.h"
#include "dante/src/conmon/conmon_audinate_clocking.h"
#include "dante/src/conmon/conmon_audinate_interface.h"

#include <cstring>

namespace {

// Bits 0 and 1, so 3: one interface status can answer either a MAC request or a status request.
constexpr quint32 kMaskInterface = (1u << DANTE_REQUEST_INTERFACE_MAC) | (1u << DANTE_REQUEST_INTERFACE_STATUS);

// A true result also proves that info and its owner are not null, which is why the handlers use
// info->owner without a further check. It says nothing of info->controller, which is tested
// separately where it is used.
bool DanteOn(const StDanteAudinateListenerInfo *info)
{
    return info && info->owner && info->owner->IsDanteOn();
}

// Offers the record to the waiting request; true when it answered it.
bool Answer(StDanteAudinateListenerInfo *info, const std::string &name, quint32 kindMask, const StListenerData &record)
{
    // Bit k of the mask stands for request kind k. The mask, not the record, tells the controller
    // which kinds this message can satisfy, since the handlers leave record.kind at its default.
    return info->controller && info->controller->AnswerIfPending(name, kindMask, record);
}

StEventData NewEvent(quint32 number)
{
    StEventData event;
    // Clears the whole event, so that words a handler does not write, such as those of a missing
    // second interface, read as zero.
    memset(&event, 0, sizeof event);
    event.eventNum = number;
    return event;
}

void PutWord(StEventData &event, int index, quint32 value)
{
    // The index counts 4-byte words, so index 3 starts at offset 12. The value is copied in the
    // host's byte order, and memcpy spares the target any alignment need.
    memcpy(event.eventData + index * 4, &value, sizeof value);
}

// A text the body points at, bounded by the body's received bytes.
std::string BodyText(const conmon_message_body_t *body, const char *text, quint16 bodySize)
{
    if (!text)
        return std::string();
    const auto *start = reinterpret_cast<const uint8_t *>(text);
    // The pointer comes from an offset inside the message, so it must land within the received
    // bytes before anything is read through it.
    if (start < body->data || start >= body->data + bodySize)
        return std::string();
    const size_t room = size_t(body->data + bodySize - start);
    // The text may lack a terminator: with a body of 100 bytes and a text starting at offset 90,
    // at most 10 characters are taken.
    return std::string(text, strnlen(text, room));
}

} // namespace

// The lookup takes the first row of a type, so both interface rows lead to the same handler, and
// that handler covers both request kinds through its own mask. The last row must keep its null
// name, because that is what ends the search.
const StDanteMessageTableRow MessageTable[] = {
    {CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS, &ReceiveInterfaceStatus, "INTERFACE_STATUS", "Interface status",
     DANTE_REQUEST_INTERFACE_MAC},
    {CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS, &ReceiveInterfaceStatus, "INTERFACE_STATUS", "Interface status",
     DANTE_REQUEST_INTERFACE_STATUS},
    {CONMON_AUDINATE_MESSAGE_TYPE_CLOCKING_STATUS, &ReceiveClockingStatus, "CLOCKING_STATUS", "", DANTE_REQUEST_CLOCKING},
    {CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS, &ReceiveSrateStatus, "SRATE_STATUS", "", DANTE_REQUEST_SRATE},
    {CONMON_AUDINATE_MESSAGE_TYPE_ENC_STATUS, &ReceiveEncStatus, "ENC_STATUS", "", DANTE_REQUEST_ENCODING},
    {CONMON_AUDINATE_MESSAGE_TYPE_IFSTATS_STATUS, &ReceiveIfStatsStatus, "IFSTATS_STATUS", "", DANTE_REQUEST_IFSTATS},
    {CONMON_AUDINATE_MESSAGE_TYPE_MANF_VERSIONS_STATUS, &ReceiveManfVersionsStatus, "MANF_VERSIONS_STATUS", "",
     DANTE_REQUEST_MANF_VERSIONS},
    {CONMON_AUDINATE_MESSAGE_TYPE_SRATE_PULLUP_STATUS, &ReceiveSRatePullupStatus, "SRATE_PULLUP_STATUS", "",
     DANTE_REQUEST_SRATE_PULLUP},
    {CONMON_AUDINATE_MESSAGE_TYPE_PROPERTY_CHANGE, &ReceivePropertyChange, "PROPERTY_CHANGE", "",
     DANTE_REQUEST_DANTE_OFF},
    {CONMON_AUDINATE_MESSAGE_TYPE_RX_FLOW_CHANGE, &ReceiveRxFlowChange, "RX_FLOW_CHANGE", "", DANTE_REQUEST_DANTE_OFF},
    {CONMON_AUDINATE_MESSAGE_TYPE_TX_FLOW_CHANGE, &ReceiveTxFlowChange, "TX_FLOW_CHANGE", "", DANTE_REQUEST_DANTE_OFF},
    {CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_STATUS, &ReceiveVersionsStatus, "VERSIONS_STATUS", "",
     DANTE_REQUEST_VERSIONS},
    {0, nullptr, nullptr, nullptr, 0},
};

const StDanteMessageTableRow *GetConmonMessage(quint16 type)
{
    for (const StDanteMessageTableRow *row = MessageTable; row->name; ++row) {
        if (row->type == type)
            return row;
    }
    return nullptr;
}

void CallbackMonitoringMessage(conmon_client *client, uint16_t, uint16_t, const conmon_message_head *head,
                               const conmon_message_body_t *body)
{
    // The client's context pointer is the listener's info record, so it must have been registered
    // as exactly that type.
    auto *info = client ? static_cast<StDanteAudinateListenerInfo *>(conmon_client_context(client)) : nullptr;
    if (!DanteOn(info) || !head || !body)
        return;
    // The header holds the total size as two bytes, high byte first: 0x01 0x2C is 300.
    const quint16 total = quint16((head->size[0] << 8) | head->size[1]);
    // The total counts the header too. This runs before the body size is taken from the same
    // header, so a total smaller than the header, or a body larger than the library's maximum,
    // never reaches a handler.
    if (total < CONMON_MESSAGE_HEAD_SIZE || total - CONMON_MESSAGE_HEAD_SIZE > CONMON_MESSAGE_MAX_BODY_SIZE)
        return;
    const quint16 bodySize = conmon_message_head_get_body_size(head);
    dante_instance_id_t instance;
    conmon_message_head_get_instance_id(head, &instance);
    IDanteDeviceList *devices = info->owner->GetDeviceList();
    std::string name;
    // Requests and events are keyed by the device's name, while the message carries only its id,
    // so the list has to translate first.
    if (!devices || devices->GetDeviceName(instance.device_id, &name) != 0)
        return; // a device the browser does not list
    // An answer marks its request answered inside the handler, under the request
    // part's pending lock: marking it here could reach the next request.
    ReceiveResponse(info, body, name, bodySize);
}

bool ReceiveResponse(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body, const std::string &name,
                     quint16 bodySize)
{
    // The message type sits in the Audinate head at the start of the body, so the body must hold
    // at least that head before the type is read.
    if (!DanteOn(info) || !body || bodySize < CONMON_AUDINATE_HEAD_SIZE)
        return false;
    const StDanteMessageTableRow *row = GetConmonMessage(conmon_audinate_message_get_type(body));
    // A type without a row is ignored and counts as not having answered anything.
    return row ? row->handler(info, body, name, bodySize) : false;
}

bool ReceiveInterfaceStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                            const std::string &name, quint16 bodySize)
{
    if (!DanteOn(info) || !body ||
        conmon_audinate_interface_status_validate(body, bodySize) != AUD_SUCCESS)
        return false;
    StListenerData record;
    StListenerInterfaceData &data = record.interfaceData;
    const quint16 statusFlags = conmon_audinate_interface_status_get_flags(body, bodySize);
    // Only bit 0 is kept, so flags of 0x3 give a redundancy of 1.
    data.redundancy = quint8(statusFlags & 0x1);
    data.interfaceCount = conmon_audinate_interface_status_num_interfaces(body);
    IDanteDeviceList *devices = info->owner->GetDeviceList();
    // At most two interfaces are stored, index 0 as primary and index 1 as secondary, even when
    // the device reports more; interfaceCount still keeps the reported number.
    for (quint16 i = 0; i < 2 && i < data.interfaceCount; ++i) {
        const conmon_audinate_interface *port = conmon_audinate_interface_status_interface_at_index(body, i, bodySize);
        // A port that cannot be read keeps its zero fields, and an event then shows it as down,
        // since flags of 0 decode to 2.
        if (!port)
            continue;
        const quint16 flags = conmon_audinate_interface_get_flags(port);
        const quint32 speed = conmon_audinate_interface_get_link_speed(port);
        const uint8_t *mac = conmon_audinate_interface_get_mac_address(port);
        if (i == 0) {
            if (mac)
                memcpy(data.primaryMac, mac, sizeof data.primaryMac);
            data.primaryFlags = flags;
            data.primaryLinkSpeed = speed;
        } else {
            if (mac)
                memcpy(data.secondaryMac, mac, sizeof data.secondaryMac);
            data.secondaryFlags = flags;
            data.secondaryLinkSpeed = speed;
        }
        // The device list learns the link state here, before the answer is tried, so it stays
        // current whether or not a request takes the message.
        if (devices)
            devices->SetAlive(name, GetDantePortStatus(flags) == 1, i);
    }
    // A message that answers a request raises no event, so the requester alone gets the new
    // values.
    if (Answer(info, name, kMaskInterface, record))
        return true;
    StEventData event = NewEvent(DANTE_EVENT_MODE_CHANGED);
    PutWord(event, 0, data.redundancy);
    PutWord(event, 1, data.primaryLinkSpeed);
    PutWord(event, 2, GetDantePortStatus(data.primaryFlags));
    // Words 3 and 4 stay zero for a device with one interface. A link status of 0 therefore means
    // that there is no second interface, as a real one gives 1 or 2.
    if (data.interfaceCount > 1) {
        PutWord(event, 3, data.secondaryLinkSpeed);
        PutWord(event, 4, GetDantePortStatus(data.secondaryFlags));
    }
    CreateDanteEvent(info->owner, name, event);
    return false;
}

bool ReceiveClockingStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                           const std::string &name, quint16 bodySize)
{
    if (!DanteOn(info) || !body || conmon_audinate_clocking_status_validate(body, bodySize) != AUD_SUCCESS)
        return false;
    StListenerData record;
    StListenerClockingData &data = record.clockingData;
    data.muteFlags = conmon_audinate_clocking_status_get_mute_flags(body, bodySize);
    data.clockState = conmon_audinate_clocking_status_get_clock_state(body);
    data.servoState = conmon_audinate_clocking_status_get_servo_state(body);
    // For a shorter body the port states keep their zero, which is the disabled state and displays
    // as "-".
    if (bodySize >= kDanteClockingPortTableMinSize) {
        // Six slots: the ports past the sixth are not shown and are left unread.
        const quint16 total = conmon_audinate_clocking_status_total_num_ports(body, bodySize);
        for (quint16 i = 0; i < total && i < kDanteClockPortSlots; ++i) {
            const conmon_audinate_port_status_ext2 *port =
                conmon_audinate_port_status_ext2_get_port_at_index(body, i, bodySize);
            if (!port)
                continue;
            const quint16 state = conmon_audinate_clocking_status_get_port_state(body, port);
            // The library's number is turned into its text and then into the program's own state,
            // so the two numberings need not agree. State 0 is skipped and leaves the slot
            // disabled.
            if (state != 0)
                data.portStates[i] = DanteClockPortStateStr2Enum(conmon_audinate_port_state_string(state));
        }
    }
    if (Answer(info, name, 1u << DANTE_REQUEST_CLOCKING, record))
        return true;
    StEventData event = NewEvent(DANTE_EVENT_CLOCK_CHANGED);
    // Mute and lock fill elements 0 and 1 of the first word, and the port states start at the next
    // word. Port i therefore begins at element 4 + 4 * i: port 0 at 4 and port 5 at 24.
    event.eventData[0] = GetDanteMuteStatus(data.muteFlags) ? 1 : 0;
    event.eventData[1] = GetDanteLockStatus(data.clockState, data.servoState) ? 1 : 0;
    for (int i = 0; i < kDanteClockPortSlots; ++i)
        PutWord(event, 1 + i, data.portStates[i]);
    CreateDanteEvent(info->owner, name, event);
    return false;
}

bool ReceiveSrateStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body, const std::string &name,
                        quint16 bodySize)
{
    // The validation must come first, because the getters below take no size and cannot check the
    // body's length themselves.
    if (!DanteOn(info) || !body || conmon_audinate_srate_status_validate(body, bodySize) != AUD_SUCCESS)
        return false;
    StListenerData record;
    record.srateData.mode = conmon_audinate_srate_get_mode(body);
    record.srateData.current = conmon_audinate_srate_get_current(body);
    record.srateData.next = conmon_audinate_srate_get_new(body);
    if (Answer(info, name, 1u << DANTE_REQUEST_SRATE, record))
        return true;
    StEventData event = NewEvent(DANTE_EVENT_SAMPLERATE_CHANGED);
    // The event carries only the current rate; the mode and the pending rate reach a waiting
    // request alone.
    PutWord(event, 0, record.srateData.current);
    CreateDanteEvent(info->owner, name, event);
    return false;
}

bool ReceiveEncStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body, const std::string &name,
                      quint16 bodySize)
{
    if (!DanteOn(info) || !body || conmon_audinate_enc_status_validate(body, bodySize) != AUD_SUCCESS)
        return false;
    StListenerData record;
    record.encData.mode = conmon_audinate_enc_get_mode(body);
    record.encData.current = conmon_audinate_enc_get_current(body);
    record.encData.next = conmon_audinate_enc_get_new(body);
    if (Answer(info, name, 1u << DANTE_REQUEST_ENCODING, record))
        return true;
    // As with the sample rate, only the current encoding goes into the event.
    StEventData event = NewEvent(DANTE_EVENT_BITDEPTH_CHANGED);
    PutWord(event, 0, record.encData.current);
    CreateDanteEvent(info->owner, name, event);
    return false;
}

bool ReceiveIfStatsStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                          const std::string &name, quint16 bodySize)
{
    if (!DanteOn(info) || !body || conmon_audinate_ifstats_status_validate(body, bodySize) != AUD_SUCCESS)
        return false;
    StListenerData record;
    StListenerIfStatsData &data = record.ifStatsData;
    const quint16 interfaces = conmon_audinate_ifstats_status_num_interfaces(body);
    for (quint16 i = 0; i < 2 && i < interfaces; ++i) {
        // An interface without ports has no counters to read, so its fields stay zero.
        if (conmon_audinate_ifstats_status_num_interface_ports(body, i, bodySize) == 0)
            continue;
        // Only port 0 of an interface is read, so the counters of its further ports are not added
        // in.
        const conmon_audinate_ifstats *port = conmon_audinate_ifstats_status_interface_port_at_index(body, i, 0, bodySize);
        if (!port)
            continue;
        // The references choose the primary or the secondary fields once, so the reads below serve
        // both interfaces.
        quint32 &speed = i == 0 ? data.primaryLinkSpeed : data.secondaryLinkSpeed;
        quint32 &txUtil = i == 0 ? data.primaryTxUtilization : data.secondaryTxUtilization;
        quint32 &txErrors = i == 0 ? data.primaryTxErrors : data.secondaryTxErrors;
        quint32 &rxUtil = i == 0 ? data.primaryRxUtilization : data.secondaryRxUtilization;
        quint32 &rxErrors = i == 0 ? data.primaryRxErrors : data.secondaryRxErrors;
        speed = conmon_audinate_ifstats_get_link_speed(port);
        txUtil = conmon_audinate_ifstats_get_tx_util(port);
        txErrors = conmon_audinate_ifstats_get_tx_errors(port);
        rxUtil = conmon_audinate_ifstats_get_rx_util(port);
        rxErrors = conmon_audinate_ifstats_get_rx_errors(port);
    }
    // Statistics raise no event: without a waiting request the record is simply dropped.
    return Answer(info, name, 1u << DANTE_REQUEST_IFSTATS, record);
}

bool ReceiveManfVersionsStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                               const std::string &name, quint16 bodySize)
{
    if (!DanteOn(info) || !body || conmon_audinate_manf_versions_status_validate(body, bodySize) != AUD_SUCCESS)
        return false;
    StListenerStrData record;
    // The names are copied into strings because the getters return pointers into the body, and the
    // record has to stand apart from that buffer.
    record.manufacturerName =
        BodyText(body, conmon_audinate_manf_versions_status_get_manufacturer_name(body), bodySize);
    record.modelName = BodyText(body, conmon_audinate_manf_versions_status_get_model_name(body), bodySize);
    // The manufacturer's answer has its own record type and goes through the overload without a
    // kind mask. It raises no event either.
    return info->controller && info->controller->AnswerIfPending(name, record);
}

bool ReceiveSRatePullupStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                              const std::string &name, quint16 bodySize)
{
    if (!DanteOn(info) || !body || conmon_audinate_srate_pullup_status_validate(body, bodySize) != AUD_SUCCESS)
        return false;
    StListenerData record;
    record.pullupData.current = conmon_audinate_srate_pullup_get_current(body);
    record.pullupData.next = conmon_audinate_srate_pullup_get_new(body);
    if (Answer(info, name, 1u << DANTE_REQUEST_SRATE_PULLUP, record))
        return true;
    StEventData event = NewEvent(DANTE_EVENT_PULLSTATUS_CHANGED);
    // Only the current pull-up is sent; the pending one is left to requests.
    PutWord(event, 0, record.pullupData.current);
    CreateDanteEvent(info->owner, name, event);
    return false;
}

bool ReceiveVersionsStatus(StDanteAudinateListenerInfo *info, const conmon_message_body_t *body,
                           const std::string &name, quint16 bodySize)
{
    if (!DanteOn(info) || !body || conmon_audinate_versions_status_validate(body, bodySize) != AUD_SUCCESS)
        return false;
    StListenerData record;
    record.versionsData.capabilityFlags = conmon_audinate_versions_status_get_capability_flags(body);
    // The capability flags matter only to a request that asked for them, so no event follows.
    return Answer(info, name, 1u << DANTE_REQUEST_VERSIONS, record);
}

namespace {

// Passes on that something changed, not what: the body is never read, so these messages need no
// validation beyond the dispatcher's. The kind is 0 for receive flows, 1 for transmit flows and 2
// for a property change. The result is always false, since such a message answers no control
// request.
bool NotifyRouting(StDanteAudinateListenerInfo *info, const std::string &name, quint32 kind)
{
    if (!DanteOn(info))
        return false;
    // Without a routing reader the change is dropped.
    if (IDanteRoutingRequests *routing = info->owner->GetRoutingRequests())
        routing->ReceiveListenerEvent(name, kind);
    return false;
}

} // namespace

bool ReceivePropertyChange(StDanteAudinateListenerInfo *info, const conmon_message_body_t *, const std::string &name,
                           quint16)
{
    return NotifyRouting(info, name, 2);
}

bool ReceiveRxFlowChange(StDanteAudinateListenerInfo *info, const conmon_message_body_t *, const std::string &name,
                         quint16)
{
    return NotifyRouting(info, name, 0);
}

bool ReceiveTxFlowChange(StDanteAudinateListenerInfo *info, const conmon_message_body_t *, const std::string &name,
                         quint16)
{
    return NotifyRouting(info, name, 1);
}

// Takes the event by value, so filling in the MAC and its index below leaves the caller's copy
// alone. The result is 0 whether or not anything was queued.
quint32 CreateDanteEvent(CDanteController *owner, const std::string &name, StEventData event)
{
    if (!owner || !owner->IsDanteOn())
        return 0;
    IDanteEventSink *sink = owner->GetEventSink();
    if (!sink)
        return 0;
    IDanteDeviceList *devices = owner->GetDeviceList();
    // A safe-mode event goes out once with index 0 and a zero MAC; other events are offered for
    // index 0 and then for index 1.
    const int interfaces = event.eventNum == DANTE_EVENT_SAFE_CHANGED ? 1 : 2;
    for (int index = 0; index < interfaces; ++index) {
        // Cleared on each pass, so that a failed lookup for the second interface cannot send the
        // event again under the first one's MAC.
        memset(event.mac, 0, sizeof event.mac);
        if (devices && event.eventNum != DANTE_EVENT_SAFE_CHANGED)
            devices->GetMacAddr(name, event.mac, index);
        event.macIndex = quint32(index);
        sink->SetEventData(event); // a copy without a MAC is dropped there
    }
    return 0;
}
