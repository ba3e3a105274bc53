/*
 * Writes receive flow records and channel sets into a message and reads them back, and does the
 * same for a separate block of AES67 session data. The message head holds two list heads, one for
 * flows and one for channel sets that belong to no flow; blocks refer to each other, to names and
 * to addresses by packet offset. arcp_rx_templates_init must run before the builders, because they
 * link each new element in front of what the head already holds. A builder that runs out of space
 * puts the message size and the label count back, so a failed call leaves no half-built element
 * linked. Readers resolve offsets against the packet and copy into storage the caller has sized
 * beforehand.
 */
#include "rx_template.h"

#include <cstring>

namespace {

// Templates body head.
constexpr unsigned kHeadLength = 10;
constexpr unsigned kHeadFirstFlow = 12;
constexpr unsigned kHeadFirstChans = 14;
// A message must reach this far before either list head may be read; NextInList checks it on the
// first step of a walk.
constexpr unsigned kHeadEnd = DGCP_HEADER_SIZE + ARCP_RX_TEMPLATES_HEAD_SIZE;

// Flow template fields.
constexpr unsigned kTemplateId = 2;
constexpr unsigned kTemplateNext = 4;
constexpr unsigned kTemplateChans = 6;
constexpr unsigned kTemplateConfig = 8;
constexpr unsigned kTemplateManual = 12;
constexpr unsigned kTemplateName = 16;
constexpr unsigned kTemplateTxFlow = 18;
constexpr unsigned kTemplateTxDevice = 20;
constexpr unsigned kTemplateSlots = 22;
constexpr unsigned kTemplateFormat = 24;
constexpr unsigned kTemplateLatency = 32;
constexpr unsigned kTemplateAux = 36;
constexpr unsigned kTemplateStatusWord = 38;
constexpr unsigned kTemplateStatus = 41;
// A two-byte offset, so a record must span at least 44 bytes for this last field to fit.
constexpr unsigned kTemplateAddresses = 42;

// Channel set fields.
constexpr unsigned kChansFlowId = 0;
constexpr unsigned kChansNext = 2;
constexpr unsigned kChansCount = 4;
constexpr unsigned kChansHeadSize = 8;
// Within an entry: id at 0, status at 3, value at 4 and the offset of the transmit channel name at
// 6.
constexpr unsigned kChansEntrySize = 8;

// AES67 block fields and lengths in words.
constexpr unsigned kAes67Flags = 2;
constexpr unsigned kAes67Origin = 4;
constexpr unsigned kAes67SessionId = 8;
constexpr unsigned kAes67SessionVersion = 16;
constexpr unsigned kAes67MediaClockOffset = 24;
// 8 words are 16 bytes, which ends exactly behind the session id (8 + 8). 14 words are 28 bytes,
// which ends behind the media clock offset (24 + 4).
constexpr unsigned kAes67ShortWords = 8;
constexpr unsigned kAes67LongWords = 14;
// Used as a mask when writing, so flag bits without a field in the block never reach the message.
constexpr uint16_t kAes67AllFlags = 0xF;

// The IPv4 address of a record in network order; 0 for other families.
uint32_t InetAddr(const aud_sockaddr_t *address)
{
    if (address->sa.family != AUD_AF_INET)
        return 0;
    uint32_t inaddr;
    // Copied bytewise because raw + 4 has no guaranteed alignment for a 32-bit load; the bytes
    // stay in network order and must not be swapped again when written out.
    memcpy(&inaddr, address->raw + 4, sizeof inaddr);
    return inaddr;
}

// Reads a name into a 32-byte field: one of 32 characters or more, or one that does not
// resolve, becomes empty.
void ReadName(const uint8_t *packet, uint16_t offset, char *name)
{
    memset(name, 0, DRM_NAME_SIZE);
    size_t length = 0;
    const char *text = dgcp_offset_resolve_str_len(packet, offset, 0, &length);
    // The memset above has already supplied the terminator, so at most 31 characters may be
    // copied.
    if (text && length < DRM_NAME_SIZE)
        memcpy(name, text, length);
}

// A name field of a record may fill its 32 bytes without a terminator.
void TerminatedName(const char *field, char *out)
{
    memcpy(out, field, DRM_NAME_SIZE);
    out[DRM_NAME_SIZE - 1] = '\0';
}

// Stores a record's name and writes its offset to slot. The name passes through a terminated copy,
// so a full 32-byte field is cut to 31 characters, the longest that ReadName accepts. On failure
// slot is left untouched and the caller has to roll back.
bool StoreName(dgcp_packet_buf *buf, arcp_label_table *labels, const char *field, uint8_t *slot)
{
    char name[DRM_NAME_SIZE];
    TerminatedName(field, name);
    uint16_t offset = 0;
    if (!arcp_util_add_label(buf, labels, name, &offset))
        return false;
    dgcp_set_raw16(slot, offset);
    return true;
}

// Puts the allocation back as it was before a builder began.
class Rollback
{
public:
    // Reads the packet at once, so a builder must check buf for null before it creates one. labels
    // may be null.
    Rollback(dgcp_packet_buf *buf, arcp_label_table *labels)
        : m_buf(buf), m_labels(labels), m_size(dgcp_size(buf->packet)), m_count(labels ? labels->count : 0)
    {
    }
    // Dropping the size releases everything allocated since construction. The label count must go
    // back with it, or the table would keep offsets into the released space and later names could
    // be pointed there. Rollbacks nest: a failing channel set first undoes itself, then the
    // enclosing flow undoes the rest.
    aud_error_t Fail() const
    {
        dgcp_set_size(m_buf->packet, m_size);
        if (m_labels)
            m_labels->count = m_count;
        return AUD_ERR_NOMEMORY;
    }

private:
    dgcp_packet_buf *m_buf;
    arcp_label_table *m_labels;
    uint16_t m_size;
    unsigned m_count;
};

// Stores a flow's interfaces as a list of a two-byte head and four-byte entries, with address
// records allocated separately behind it. Two interfaces take 2 + 4 * 2 = 10 bytes, the second
// entry starting at byte 6. The flow's field receives the list offset last, after every entry has
// been stored.
bool WriteAddressList(dgcp_packet_buf *buf, const drm_rxflow_t *flow, uint8_t *flow_template)
{
    unsigned count = flow->interfaces ? flow->num_interfaces : 0;
    if (count > flow->max_interfaces)
        count = flow->max_interfaces;
    // The count travels in a single byte, list[1].
    if (count > 0xFF)
        count = 0xFF;
    if (count == 0) {
        dgcp_set_raw16(flow_template + kTemplateAddresses, 0);
        return true;
    }
    uint8_t *list = nullptr;
    const uint16_t list_offset = dgcp_offset_allocate(buf, 2 + 4 * count, DGCP_OFFSET_ALIGN_16, &list);
    if (!list_offset)
        return false;
    list[1] = static_cast<uint8_t>(count);
    for (unsigned i = 0; i < count; ++i) {
        const drm_rxflow_interface_t *intf = flow->interfaces[i];
        uint8_t *entry = list + 2 + 4 * i;
        entry[0] = intf->status;
        const uint32_t inaddr = InetAddr(&intf->address);
        // Such an interface gets its status but no address record. Its entry still takes up a
        // place, so entry i keeps matching interface i.
        if (intf->address.sa.family != AUD_AF_INET || inaddr == 0)
            continue;
        uint8_t *record = nullptr;
        const uint16_t offset = dgcp_offset_allocate(buf, ARCP_SOCKADDR_LEN_INET, DGCP_OFFSET_ALIGN_32, &record);
        if (!offset)
            return false;
        record[0] = ARCP_SOCKADDR_LEN_INET;
        record[1] = ARCP_SOCKADDR_FAMILY_INET;
        aud_put_u16_be(record + 2, aud_sockaddr_port(&intf->address));
        memcpy(record + 4, &inaddr, 4);
        dgcp_set_raw16(entry + 2, offset);
    }
    dgcp_set_raw16(flow_template + kTemplateAddresses, list_offset);
    return true;
}

// Fills the interface storage the caller attached to the flow; none is allocated here. On an error
// num_interfaces keeps its old value, although some interfaces may already be overwritten.
aud_error_t ReadAddressList(const uint8_t *packet, const uint8_t *flow_template, drm_rxflow_t *flow,
                            const arcp_rx_template_room *room)
{
    const uint16_t list_offset = dgcp_raw16(flow_template + kTemplateAddresses);
    if (!list_offset) {
        flow->num_interfaces = 0;
        return AUD_SUCCESS;
    }
    unsigned available = 0;
    const uint8_t *list =
        dgcp_offset_resolve_sized(packet, list_offset, 0, 0, DGCP_OFFSET_ALIGN_16, 2, &available);
    if (!list)
        return AUD_ERR_INVALIDDATA;
    unsigned count = list[1];
    // The caller's room can lower the count but not raise it past the real storage, which the next
    // clamp enforces. Without a room, the flow's own maximum applies.
    const unsigned room_count = room ? room->interfaces : flow->max_interfaces;
    if (count > room_count)
        count = room_count;
    const unsigned storage = flow->interfaces ? flow->max_interfaces : 0;
    if (count > storage)
        count = storage;
    // Tested after clamping, so just the entries that will be read have to be inside. A list
    // announcing 4 interfaces, read into room for 2, needs 10 bytes here rather than 18.
    if (2 + 4 * count > available)
        return AUD_ERR_INVALIDDATA;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t *entry = list + 2 + 4 * i;
        drm_rxflow_interface_t *intf = flow->interfaces[i];
        // Reset first, so an entry with no address or one of another family yields a null address
        // instead of the previous contents.
        aud_sockaddr_init_null(&intf->address);
        const uint16_t offset = dgcp_raw16(entry + 2);
        if (offset) {
            const arcp_sockaddr *address = arcp_sockaddr_resolve(packet, offset, 0);
            if (!address)
                return AUD_ERR_INVALIDDATA;
            if (address->family == ARCP_SOCKADDR_FAMILY_INET)
                aud_sockaddr_init_inet(&intf->address, arcp_sockaddr_inaddr_raw(address),
                                           aud_get_u16_be(address->port));
        }
        intf->status = entry[0];
    }
    flow->num_interfaces = static_cast<uint16_t>(count);
    return AUD_SUCCESS;
}

// The next link of a list must point below the element it leaves.
const uint8_t *NextInList(const uint8_t *packet, const uint8_t *previous, unsigned head_field, unsigned next_field,
                          unsigned alignment, unsigned min_size)
{
    uint16_t offset = 0;
    if (!previous) {
        if (dgcp_size(packet) < kHeadEnd)
            return nullptr;
        offset = dgcp_raw16(packet + head_field);
    } else {
        offset = dgcp_raw16(previous + next_field);
        // Builders link new blocks, which lie further back, to older ones, so offsets fall along a
        // list. With flows at 64 and then 160, the head holds 160 and its link 64; a link from 64
        // back to 160 is refused. This makes every walk finite even when the links form a loop.
        // Offsets are kept in network order and need converting for this comparison.
        if (offset && dgcp_ntohs(offset) >= static_cast<unsigned>(previous - packet))
            return nullptr;
    }
    return dgcp_offset_resolve(packet, offset, 0, alignment, min_size);
}

} // namespace

// ---- Templates -----------------------------------------------------------------------

int arcp_rx_templates_init(dgcp_packet_buf *buf)
{
    if (!dgcp_set_msg_size(buf, kHeadEnd))
        return 0;
    memset(buf->packet + DGCP_HEADER_SIZE, 0, ARCP_RX_TEMPLATES_HEAD_SIZE);
    buf->packet[kHeadLength] = ARCP_RX_TEMPLATES_HEAD_SIZE;
    return 1;
}

// Builds one flow record together with its names, addresses and, when chans is given, its channel
// set. The record pointer is used again after further allocations, so the code depends on the
// packet storage staying in place. The output pointers are written only on success.
aud_error_t arcp_rx_template_alloc_flow_with_chans(dgcp_packet_buf *buf, const drm_rxflow_t *flow,
                                                   const arcp_rx_template_chans *chans, uint8_t **out_template,
                                                   uint8_t **out_chans, arcp_label_table *labels)
{
    if (!buf || !flow)
        return AUD_ERR_INVALIDPARAMETER;
    const Rollback rollback(buf, labels);
    uint8_t *flow_template = nullptr;
    const uint16_t offset =
        dgcp_offset_allocate(buf, ARCP_RX_TEMPLATE_FLOW_SIZE, DGCP_OFFSET_ALIGN_32, &flow_template);
    if (!offset)
        return rollback.Fail();
    // The record's own length, in bytes; the AES67 block states its length in words instead.
    flow_template[0] = ARCP_RX_TEMPLATE_FLOW_SIZE;
    aud_put_u16_be(flow_template + kTemplateId, flow->id);
    aud_put_u32_be(flow_template + kTemplateConfig, flow->config_flags);
    aud_put_u32_be(flow_template + kTemplateManual, flow->manual_flags);
    if (!StoreName(buf, labels, flow->name, flow_template + kTemplateName)
        || !StoreName(buf, labels, flow->tx_flow, flow_template + kTemplateTxFlow)
        || !StoreName(buf, labels, flow->tx_device, flow_template + kTemplateTxDevice))
        return rollback.Fail();
    aud_put_u16_be(flow_template + kTemplateSlots, flow->num_slots);
    arcp_channel_format_set_rate(flow_template + kTemplateFormat, flow->format.samplerate);
    arcp_channel_format_set_encoding(flow_template + kTemplateFormat, flow->format.encoding);
    aud_put_u32_be(flow_template + kTemplateLatency, flow->latency_ns);
    aud_put_u16_be(flow_template + kTemplateAux, flow->aux_value);
    aud_put_u16_be(flow_template + kTemplateStatusWord, flow->status_word);
    flow_template[kTemplateStatus] = flow->status;
    if (!WriteAddressList(buf, flow, flow_template))
        return rollback.Fail();
    // Passing the record ties the set to this flow and keeps it out of the message's list of sets.
    if (chans && arcp_rx_template_alloc_chans(buf, chans, flow_template, out_chans, labels) != AUD_SUCCESS)
        return rollback.Fail();
    // Linking comes last, after everything that can fail, so a rollback never leaves the head
    // pointing at released space. Flows A then B give head B, B linked to A and A to 0, so readers
    // meet the newest flow first.
    dgcp_set_raw16(flow_template + kTemplateNext, dgcp_raw16(buf->packet + kHeadFirstFlow));
    dgcp_set_raw16(buf->packet + kHeadFirstFlow, offset);
    if (out_template)
        *out_template = flow_template;
    return AUD_SUCCESS;
}

// Stores a channel set of 8 + 8 * count bytes, 32 for three channels. With a flow record its
// offset goes into that record; with null the set is put in front of the message's own list of
// sets. Channels beyond ARCP_RX_TEMPLATE_MAX_CHANS are dropped without an error.
aud_error_t arcp_rx_template_alloc_chans(dgcp_packet_buf *buf, const arcp_rx_template_chans *chans,
                                         uint8_t *flow_template, uint8_t **out_block, arcp_label_table *labels)
{
    if (!buf || !chans)
        return AUD_ERR_INVALIDPARAMETER;
    const Rollback rollback(buf, labels);
    const unsigned count = chans->count < ARCP_RX_TEMPLATE_MAX_CHANS ? unsigned(chans->count) : unsigned(ARCP_RX_TEMPLATE_MAX_CHANS);
    uint8_t *block = nullptr;
    const uint16_t offset =
        dgcp_offset_allocate(buf, kChansHeadSize + kChansEntrySize * count, DGCP_OFFSET_ALIGN_16, &block);
    if (!offset)
        return rollback.Fail();
    aud_put_u16_be(block + kChansFlowId, chans->flow_id);
    aud_put_u16_be(block + kChansCount, static_cast<uint16_t>(count));
    for (unsigned i = 0; i < count; ++i) {
        const arcp_rx_template_chan &chan = chans->chans[i];
        uint8_t *entry = block + kChansHeadSize + kChansEntrySize * i;
        aud_put_u16_be(entry, chan.id);
        entry[3] = chan.status;
        aud_put_u16_be(entry + 4, chan.value);
        if (!StoreName(buf, labels, chan.tx_channel, entry + 6))
            return rollback.Fail();
    }
    if (flow_template) {
        dgcp_set_raw16(flow_template + kTemplateChans, offset);
    } else {
        dgcp_set_raw16(block + kChansNext, dgcp_raw16(buf->packet + kHeadFirstChans));
        dgcp_set_raw16(buf->packet + kHeadFirstChans, offset);
    }
    if (out_block)
        *out_block = block;
    return AUD_SUCCESS;
}

const uint8_t *arcp_rx_template_next_flow(const uint8_t *packet, const uint8_t *previous)
{
    return NextInList(packet, previous, kHeadFirstFlow, kTemplateNext, DGCP_OFFSET_ALIGN_32,
                      ARCP_RX_TEMPLATE_FLOW_SIZE);
}

// Copies a record into flow, whose interface storage must be set up beforehand. Fields are read
// without a size check, so flow_template should come from arcp_rx_template_next_flow, which asks
// for the full record size. An error in the addresses or channels comes after the plain fields
// have been overwritten. With chans, its count must hold the room available on entry.
aud_error_t arcp_rx_template_read_flow(const uint8_t *packet, const uint8_t *flow_template, drm_rxflow_t *flow,
                                       const arcp_rx_template_room *room, arcp_rx_template_chans *chans)
{
    if (!packet || !flow_template || !flow)
        return AUD_ERR_INVALIDPARAMETER;
    flow->id = aud_get_u16_be(flow_template + kTemplateId);
    // The wire field has 32 bits, of which the low 16 are kept.
    flow->config_flags = static_cast<uint16_t>(aud_get_u32_be(flow_template + kTemplateConfig));
    flow->manual_flags = aud_get_u32_be(flow_template + kTemplateManual);
    ReadName(packet, dgcp_raw16(flow_template + kTemplateName), flow->name);
    ReadName(packet, dgcp_raw16(flow_template + kTemplateTxFlow), flow->tx_flow);
    ReadName(packet, dgcp_raw16(flow_template + kTemplateTxDevice), flow->tx_device);
    flow->num_slots = aud_get_u16_be(flow_template + kTemplateSlots);
    flow->format.samplerate = arcp_channel_format_rate(flow_template + kTemplateFormat);
    flow->format.encoding = arcp_channel_format_encoding(flow_template + kTemplateFormat);
    flow->latency_ns = aud_get_u32_be(flow_template + kTemplateLatency);
    flow->aux_value = aud_get_u16_be(flow_template + kTemplateAux);
    flow->status_word = aud_get_u16_be(flow_template + kTemplateStatusWord);
    flow->status = flow_template[kTemplateStatus];
    const aud_error_t result = ReadAddressList(packet, flow_template, flow, room);
    if (result != AUD_SUCCESS)
        return result;
    if (!chans)
        return AUD_SUCCESS;
    const uint16_t chans_offset = dgcp_raw16(flow_template + kTemplateChans);
    if (!chans_offset) {
        chans->count = 0;
        chans->flow_id = 0;
        return AUD_SUCCESS;
    }
    const uint8_t *block = dgcp_offset_resolve(packet, chans_offset, 0, DGCP_OFFSET_ALIGN_16, kChansHeadSize);
    if (!block)
        return AUD_ERR_INVALIDDATA;
    return arcp_rx_template_read_chans(packet, block, chans);
}

// Visits the sets that were stored without a flow. A set tied to a flow is reached through that
// flow's record, in arcp_rx_template_read_flow.
const uint8_t *arcp_rx_template_next_chans(const uint8_t *packet, const uint8_t *previous)
{
    // The whole head of a set, not only its first word, must be inside.
    return NextInList(packet, previous, kHeadFirstChans, kChansNext, DGCP_OFFSET_ALIGN_16, kChansHeadSize);
}

// chans->count is the room on entry and the number read on return. It must be set again before the
// structure is reused: after a set of 2 channels, the next call would read at most 2.
aud_error_t arcp_rx_template_read_chans(const uint8_t *packet, const uint8_t *block, arcp_rx_template_chans *chans)
{
    if (!packet || !block || !chans)
        return AUD_ERR_INVALIDPARAMETER;
    const unsigned size = dgcp_size(packet);
    // Must precede the subtraction below, which would wrap to a huge size for a block beyond the
    // end.
    if (block < packet + DGCP_HEADER_SIZE || block > packet + size)
        return AUD_ERR_INVALIDDATA;
    const unsigned available = size - static_cast<unsigned>(block - packet);
    if (available < kChansHeadSize)
        return AUD_ERR_INVALIDDATA;
    const unsigned count = aud_get_u16_be(block + kChansCount);
    // The full announced count has to fit, even if the caller has room for fewer. With 40 bytes
    // available, up to (40 - 8) / 8 = 4 channels pass.
    if (kChansHeadSize + kChansEntrySize * count > available)
        return AUD_ERR_INVALIDDATA;
    unsigned room = chans->count < ARCP_RX_TEMPLATE_MAX_CHANS ? unsigned(chans->count) : unsigned(ARCP_RX_TEMPLATE_MAX_CHANS);
    const unsigned read = count < room ? count : room;
    for (unsigned i = 0; i < read; ++i) {
        const uint8_t *entry = block + kChansHeadSize + kChansEntrySize * i;
        arcp_rx_template_chan &chan = chans->chans[i];
        chan.id = aud_get_u16_be(entry);
        chan.status = entry[3];
        chan.value = aud_get_u16_be(entry + 4);
        ReadName(packet, dgcp_raw16(entry + 6), chan.tx_channel);
    }
    chans->count = static_cast<uint16_t>(read);
    chans->flow_id = aud_get_u16_be(block + kChansFlowId);
    return AUD_SUCCESS;
}

// ---- AES67 flow information ----------------------------------------------------------

void arcp_util_aes67_flow_info_init(arcp_aes67_flow_info *information)
{
    memset(information, 0, sizeof *information);
}

// Writes the block for the flags that are set and keeps its offset in offset_field. With no
// information or no known flag the field is cleared and null returned. Null also reports a failed
// allocation, but then the field keeps its earlier value.
uint8_t *arcp_aes67_flow_info_write(dgcp_packet_buf *buf, uint8_t *offset_field, const arcp_aes67_flow_info *information)
{
    if (!offset_field)
        return nullptr;
    const uint16_t flags = information ? static_cast<uint16_t>(information->flags & kAes67AllFlags) : 0;
    if (!buf || !flags) {
        dgcp_set_raw16(offset_field, 0);
        return nullptr;
    }
    // Any flag besides origin address and session id needs the long form, as those fields lie past
    // byte 16.
    const unsigned words = (flags & ~(ARCP_AES67_HAS_ORIGIN_ADDR | ARCP_AES67_HAS_SESSION_ID)) ? kAes67LongWords
                                                                                                 : kAes67ShortWords;
    uint8_t *block = nullptr;
    const unsigned existing = dgcp_ntohs(dgcp_raw16(offset_field));
    // A block from an earlier call is rewritten in place when its length byte, in words, is large
    // enough. A short block of 8 words cannot take a session version, so a long one is allocated
    // and the field moved to it.
    if (existing >= DGCP_HEADER_SIZE && existing + 2u <= dgcp_size(buf->packet)
        && buf->packet[existing] >= words)
        block = buf->packet + existing;
    if (!block) {
        const uint16_t offset = dgcp_offset_allocate(buf, 2 * words, DGCP_OFFSET_ALIGN_32, &block);
        if (!offset)
            return nullptr;
        block[0] = static_cast<uint8_t>(words);
        dgcp_set_raw16(offset_field, offset);
    }
    // Replaces the earlier flags. Fields whose flag is now clear are not wiped in a reused block,
    // so readers must go by the flags.
    aud_put_u16_be(block + kAes67Flags, flags);
    if (flags & ARCP_AES67_HAS_ORIGIN_ADDR)
        memcpy(block + kAes67Origin, &information->origin_addr, 4);
    if (flags & ARCP_AES67_HAS_SESSION_ID)
        aud_put_u64_be(block + kAes67SessionId, information->sdp_session_id);
    if (flags & ARCP_AES67_HAS_SESSION_VERSION)
        aud_put_u64_be(block + kAes67SessionVersion, information->sdp_session_version);
    if (flags & ARCP_AES67_HAS_MEDIA_CLOCK_OFFSET)
        aud_put_u32_be(block + kAes67MediaClockOffset, information->media_clock_offset);
    return block;
}

// Returns 1 when a usable block exists, even if none of its fields could be taken. A null
// information turns the call into a mere test for presence.
int arcp_aes67_flow_info_read(const uint8_t *packet, uint16_t offset, arcp_aes67_flow_info *information)
{
    if (!packet || !offset)
        return 0;
    const uint8_t *block = dgcp_extensible_data_resolve(packet, offset, 0);
    // A single word holds no more than the length, leaving no flags to read.
    if (!block || block[0] <= 1)
        return 0;
    if (!information)
        return 1;
    memset(information, 0, sizeof *information);
    const unsigned bytes = 2u * block[0];
    const uint16_t flags = aud_get_u16_be(block + kAes67Flags);
    // A field counts only if it is flagged and lies wholly inside the stated length. In a block of
    // 8 words the session id ends at byte 16 and is taken, while the session version would end at
    // 24 and is skipped even when flagged. The flags handed back therefore name the fields
    // actually filled in.
    if ((flags & ARCP_AES67_HAS_ORIGIN_ADDR) && kAes67Origin + 4 <= bytes) {
        memcpy(&information->origin_addr, block + kAes67Origin, 4);
        information->flags |= ARCP_AES67_HAS_ORIGIN_ADDR;
    }
    if ((flags & ARCP_AES67_HAS_SESSION_ID) && kAes67SessionId + 8 <= bytes) {
        information->sdp_session_id = aud_get_u64_be(block + kAes67SessionId);
        information->flags |= ARCP_AES67_HAS_SESSION_ID;
    }
    if ((flags & ARCP_AES67_HAS_SESSION_VERSION) && kAes67SessionVersion + 8 <= bytes) {
        information->sdp_session_version = aud_get_u64_be(block + kAes67SessionVersion);
        information->flags |= ARCP_AES67_HAS_SESSION_VERSION;
    }
    if ((flags & ARCP_AES67_HAS_MEDIA_CLOCK_OFFSET) && kAes67MediaClockOffset + 4 <= bytes) {
        information->media_clock_offset = aud_get_u32_be(block + kAes67MediaClockOffset);
        information->flags |= ARCP_AES67_HAS_MEDIA_CLOCK_OFFSET;
    }
    return 1;
}
