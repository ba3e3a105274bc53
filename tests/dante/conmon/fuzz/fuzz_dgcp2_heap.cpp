// Fuzz target for the DGCP version 2 body heap readers and the ConMon manager
// record readers behind them: a datagram as the local ConMon manager (or anything
// else on loopback) may send it.
//
// Every item reader runs at every even offset of the body. Beyond not reading past
// the body, it checks that a reader's success means its item lies inside the used
// body, and that records read from a body, written again, read back the same.

#include "dante/src/conmon_client/cmm.h"
#include "dante/src/dgcp2/dgcp2_heap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

volatile uint64_t g_sink;

void require(bool condition)
{
    if (!condition)
        abort();
}

std::unique_ptr<dgcp2_message_t> emptyMessage()
{
    std::unique_ptr<dgcp2_message_t> message(new dgcp2_message_t);
    memset(message.get(), 0, sizeof *message);
    dgcp2_message_prepare(message.get(), 2);
    dgcp2_message_init_event(message.get(), CMMP_VERSION, CMM_OPCODE_STATE);
    return message;
}

void itemReaders(const dgcp2_message_t *message)
{
    const uint16_t used = dgcp2_message_get_body_size(message);
    for (uint32_t at = 0; at < used; at += 2) {
        const uint16_t offset = uint16_t(at);
        uint8_t raw[16];
        uint16_t length = sizeof raw;
        if (dgcp2_heap_read_sized_raw(message, offset, &length, raw) == AUD_SUCCESS)
            require(offset + 2u + length <= used);
        g_sink = g_sink + (dgcp2_heap_read_fixed_raw(message, offset, 6, raw) == AUD_SUCCESS);
        uint32_t value = 0;
        if (dgcp2_heap_read_uint32(message, offset, &value) == AUD_SUCCESS)
            g_sink = g_sink + value;
        if (const char *text = dgcp2_heap_get_str(message, offset))
            require(offset + strlen(text) < used);
        char text[8];
        size_t size = sizeof text;
        if (dgcp2_heap_read_str(message, offset, text, &size) == AUD_SUCCESS)
            require(strlen(text) < sizeof text && offset + size < used);
        wchar_t wide[8];
        size_t count = 8;
        if (dgcp2_heap_read_wcs32(message, offset, wide, &count) == AUD_SUCCESS)
            require(count < 8 && wide[count] == 0);
        dgcp2_heap_array_view_t view;
        if (dgcp2_heap_get_array16(message, offset, &view) == AUD_SUCCESS)
            require(view.elements + 2u * view.num_words16 <= message->body + used);
        if (dgcp2_heap_get_array32(message, offset, &view) == AUD_SUCCESS)
            require(view.elements + 4u * view.num_elements32 <= message->body + used);
        uint16_t values16[4];
        uint16_t n16 = 4;
        g_sink = g_sink + (dgcp2_heap_read_array16(message, offset, &n16, values16) == AUD_SUCCESS);
        uint32_t values32[4];
        uint16_t n32 = 4;
        g_sink = g_sink + (dgcp2_heap_read_array32(message, offset, &n32, values32) == AUD_SUCCESS);
        aud_sockaddr_t address;
        g_sink = g_sink + (dgcp2_heap_read_sockaddr(message, offset, &address) == AUD_SUCCESS);
    }
}

void recordReaders(const dgcp2_message_t *message)
{
    cmm_info_t info;
    g_sink = g_sink + (cmmp_read_info(message, &info) == AUD_SUCCESS);
    cmm_process_t process;
    g_sink = g_sink + (cmmp_read_process(message, 0, &process) == AUD_SUCCESS);
    cmm_config_t config;
    cmm_system_config_t change = {0, &config, 0};
    g_sink = g_sink + (cmmp_read_system_config(message, 0, &change) == AUD_SUCCESS);

    auto options = std::unique_ptr<cmm_options_t>(new cmm_options_t);
    if (cmmp_read_options(message, options.get()) == AUD_SUCCESS) {
        require(cmm_options_num_interfaces(options.get()) <= CMM_MAX_OPTIONS_INTERFACES);
        auto written = emptyMessage();
        if (cmmp_write_options(written.get(), options.get()) == AUD_SUCCESS) {
            auto again = std::unique_ptr<cmm_options_t>(new cmm_options_t);
            require(cmmp_read_options(written.get(), again.get()) == AUD_SUCCESS);
            require(cmm_options_equals(options.get(), again.get()));
        }
    }
    auto state = std::unique_ptr<cmm_state_t>(new cmm_state_t);
    if (cmmp_read_state(message, state.get()) == AUD_SUCCESS) {
        require(cmm_state_num_processes(state.get()) <= CMM_MAX_PROCESSES);
        // A pending configuration travels only while the status says CHANGING.
        if (state->system_status != CMM_SYSTEM_STATUS_CHANGING)
            memset(&state->pending_config, 0, sizeof state->pending_config);
        auto written = emptyMessage();
        if (cmmp_write_state(written.get(), state.get(), CMMP_VERSION) == AUD_SUCCESS) {
            auto again = std::unique_ptr<cmm_state_t>(new cmm_state_t);
            require(cmmp_read_state(written.get(), again.get()) == AUD_SUCCESS);
            require(cmm_state_equals(state.get(), again.get()));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < DGCP2_HEAD2_SIZE || size > DGCP2_PACKET_SIZE)
        return 0;
    auto message = emptyMessage();
    memcpy(message->packet, data, size);
    // The client accepts only a datagram whose size field is its length.
    dgcp2_head_set_size(dgcp2_message_get_head(message.get()), uint16_t(size));
    itemReaders(message.get());
    recordReaders(message.get());
    return 0;
}
