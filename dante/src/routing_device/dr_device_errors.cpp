// Receive-flow error statistics of a device: the arrays announced by its capabilities
// (flows × interfaces entries each), their queries and answers.

#include "dr_device_private.h"
#include "dr_properties.h"

#include "dante/src/routing/arcp.h"
#include "dante/src/routing/bundle.h"

#include <cstdlib>
#include <cstring>

namespace {

// Indexed by field number, in step with kFieldChangeBits. The order is not plain counting: index 2
// holds ARCP_OP_RX_FLOW_ERROR_FIELD_3 with bit 15, and index 3 holds ARCP_OP_RX_FLOW_ERROR_FIELD_2
// with bit 14. Both tables must be changed together.
const uint16_t kFieldOpcodes[DR_RXFLOW_ERROR_NUM_FIELDS] = {
    ARCP_OP_RX_FLOW_ERROR_FIELD_0, ARCP_OP_RX_FLOW_ERROR_FIELD_1, ARCP_OP_RX_FLOW_ERROR_FIELD_3,
    ARCP_OP_RX_FLOW_ERROR_FIELD_2, ARCP_OP_RX_FLOW_ERROR_FIELD_4};
const unsigned kFieldChangeBits[DR_RXFLOW_ERROR_NUM_FIELDS] = {12, 13, 15, 14, 16};

// Byte offsets from the start of an error answer. The second time word begins at 24 and takes four
// bytes, which gives the head size of 28.
enum
{
    kErrorArrayOffsetField = 10,
    kErrorVersionField = 14,
    kErrorFlowsField = 16,
    kErrorInterfacesField = 18,
    kErrorFirstWord = 20,
    kErrorSecondWord = 24,
    kErrorHeadSize = 28
};

size_t Entries(const dr_device_t *device)
{
    // Widened before multiplying so the product is formed in size_t. 32 flows on 2 interfaces give
    // 64 entries.
    return size_t(device->max_rxflows) * device->num_interfaces;
}

} // namespace

// A device that announces no error statistics, or has no flows or interfaces, succeeds without
// arrays. The getters then report AUD_ERR_NOTSUPPORTED, since they go by the null pointer.
aud_error_t dr_device_create_error_arrays(dr_device_t *device)
{
    const size_t entries = Entries(device);
    if ((!device->rxflow_error_flags_available && !device->rxflow_error_fields_available) || entries == 0)
        return AUD_SUCCESS;
    if (device->rxflow_error_flags_available) {
        device->error_flags.values = static_cast<uint16_t *>(calloc(entries, sizeof(uint16_t)));
        if (!device->error_flags.values)
            return AUD_ERR_NOMEMORY;
    }
    for (unsigned field = 0; field < DR_RXFLOW_ERROR_NUM_FIELDS; ++field) {
        // Each bit of the mask stands for one field index: a mask of 5 allocates fields 0 and 2
        // and leaves the others without an array.
        if (!(device->rxflow_error_fields_available & (1u << field)))
            continue;
        device->error_fields[field].values = static_cast<uint32_t *>(calloc(entries, sizeof(uint32_t)));
        if (!device->error_fields[field].values)
            return AUD_ERR_NOMEMORY;
    }
    return AUD_SUCCESS;
}

// Fields that were never announced hold null, which free accepts. Resetting the pointers makes the
// getters answer AUD_ERR_NOTSUPPORTED afterwards.
void dr_device_free_error_arrays(dr_device_t *device)
{
    free(device->error_flags.values);
    device->error_flags.values = nullptr;
    for (auto &field : device->error_fields) {
        free(field.values);
        field.values = nullptr;
    }
}

uint16_t dr_device_available_rxflow_error_flags(const dr_device_t *device)
{
    return device->rxflow_error_flags_available;
}

uint16_t dr_device_available_rxflow_error_fields(const dr_device_t *device)
{
    return device->rxflow_error_fields_available;
}

uint32_t dr_device_rxflow_error_subsecond_range(const dr_device_t *)
{
    return 0;
}

// Returns the last values received without asking the device. The pointer leads to the device's
// own array, which later answers overwrite in place and dr_device_free_error_arrays releases.
aud_error_t dr_device_get_rxflow_error_flags(const dr_device_t *device, const uint16_t **flags,
                                             dr_rxflow_error_time_t *time)
{
    if (!device->error_flags.values)
        return AUD_ERR_NOTSUPPORTED;
    if (flags)
        *flags = device->error_flags.values;
    if (time)
        *time = {device->error_flags.first, device->error_flags.second};
    return AUD_SUCCESS;
}

aud_error_t dr_device_get_rxflow_error_fields(const dr_device_t *device, unsigned field, const uint32_t **values,
                                              dr_rxflow_error_time_t *time)
{
    // Must come before the field is used as an index into error_fields.
    if (field >= DR_RXFLOW_ERROR_NUM_FIELDS)
        return AUD_ERR_INVALIDPARAMETER;
    if (!device->error_fields[field].values)
        return AUD_ERR_NOTSUPPORTED;
    if (values)
        *values = device->error_fields[field].values;
    if (time)
        *time = {device->error_fields[field].first, device->error_fields[field].second};
    return AUD_SUCCESS;
}

aud_error_t dr_device_update_rxflow_error_flags(dr_device_t *device, dr_device_response_fn *callback,
                                                dr_request_id_t *request, aud_bool_t flag)
{
    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;
    // Only sends the query; the values arrive later through HandleErrorAnswer, and the getter
    // shows the old ones until then.
    return dr_device_send_request(device, callback, request, ARCP_OP_RX_FLOW_ERROR_FLAGS,
                                  [&](dgcp_packet_buf *buf) { return arcp_rx_bundles_error_query_init(buf, flag); });
}

aud_error_t dr_device_update_rxflow_error_fields(dr_device_t *device, dr_device_response_fn *callback,
                                                 dr_request_id_t *request, unsigned field, aud_bool_t flag)
{
    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;
    // The field also selects the opcode from kFieldOpcodes, so an index beyond the table is
    // refused before anything is sent.
    if (field >= DR_RXFLOW_ERROR_NUM_FIELDS)
        return AUD_ERR_INVALIDPARAMETER;
    return dr_device_send_request(device, callback, request, kFieldOpcodes[field],
                                  [&](dgcp_packet_buf *buf) { return arcp_rx_bundles_error_query_init(buf, flag); });
}

namespace {

// The flags answer and the counter answers share their layout; the opcode names the
// record.
void HandleErrorAnswer(dr_device_t *device, const dr_device_response_t *response)
{
    const uint8_t *m = response->message;
    // These defaults fit different cases: four bytes is the width of a counter, while change bit
    // 11 belongs to the flags. Each branch below replaces the one that does not suit it.
    unsigned width = 4;
    unsigned change_bit = 11;
    void *target = nullptr;
    uint32_t *first = nullptr;
    uint32_t *second = nullptr;
    if (response->opcode == ARCP_OP_RX_FLOW_ERROR_FLAGS) {
        width = 2;
        target = device->error_flags.values;
        first = &device->error_flags.first;
        second = &device->error_flags.second;
    } else {
        // Turns the opcode back into a field index. An opcode that is not in the table leaves
        // target null.
        for (unsigned field = 0; field < DR_RXFLOW_ERROR_NUM_FIELDS; ++field) {
            if (kFieldOpcodes[field] != response->opcode)
                continue;
            target = device->error_fields[field].values;
            first = &device->error_fields[field].first;
            second = &device->error_fields[field].second;
            change_bit = kFieldChangeBits[field];
        }
    }
    // Without an array there is nowhere to store the values, so the answer is dropped unread and
    // the request still succeeds.
    if (!target) {
        dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
        return;
    }
    // The flow and interface counts in the answer must equal the device's, because the copy loop
    // runs over the device's own entry count. For 64 entries the array must span 128 bytes of
    // flags or 256 bytes of counters.
    const size_t entries = Entries(device);
    // The value array is resolved with its whole size (flows × interfaces × width)
    // before anything is copied out of it.
    const uint8_t *values =
        dgcp_size(m) >= kErrorHeadSize && aud_get_u16_be(m + kErrorVersionField) == 1 &&
                aud_get_u16_be(m + kErrorFlowsField) == device->max_rxflows &&
                aud_get_u16_be(m + kErrorInterfacesField) == device->num_interfaces
            ? dgcp_offset_resolve(m, dgcp_raw16(m + kErrorArrayOffsetField), kErrorHeadSize, DGCP_OFFSET_ALIGN_8,
                                  unsigned(entries * width))
            : nullptr;
    // Nothing has been stored at this point, so a rejected answer leaves the previous values and
    // times intact.
    if (!values) {
        dr_devices_complete_request(device->devices, response->request, AUD_ERR_INVALIDDATA);
        return;
    }
    bool changed = false;
    for (size_t i = 0; i < entries; ++i) {
        // The element type has to match the allocation in dr_device_create_error_arrays: 16 bits
        // for flags, 32 bits for counters.
        if (width == 2) {
            const uint16_t value = aud_get_u16_be(values + 2 * i);
            uint16_t *held = static_cast<uint16_t *>(target) + i;
            changed = changed || *held != value;
            *held = value;
        } else {
            const uint32_t value = aud_get_u32_be(values + 4 * i);
            uint32_t *held = static_cast<uint32_t *>(target) + i;
            changed = changed || *held != value;
            *held = value;
        }
    }
    *first = aud_get_u32_be(m + kErrorFirstWord);
    *second = aud_get_u32_be(m + kErrorSecondWord);
    // Only differing values raise the event. An answer with the same values but newer time words
    // updates the times silently.
    if (changed)
        dr_device_fire_changes(device, 1u << change_bit);
    dr_devices_complete_request(device->devices, response->request, AUD_SUCCESS);
}

} // namespace

void dr_device_handle_rxflow_error_flags(dr_device_t *device, const dr_device_response_t *response)
{
    HandleErrorAnswer(device, response);
}

void dr_device_handle_rxflow_error_fields(dr_device_t *device, const dr_device_response_t *response)
{
    HandleErrorAnswer(device, response);
}
