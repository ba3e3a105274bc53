/*
 * Decides whether a received ConMon body is long enough and well formed for its message type, so
 * that one call can precede the fixed-field readers. The head is checked first because the type
 * that selects the check is read from it. Types with a validator of their own are handed to it,
 * fixed-size controls are only compared with a minimum length, and other types pass on the head
 * check alone.
 */
#include "conmon_audinate.h"
#include "conmon_audinate_clocking.h"
#include "conmon_audinate_interface.h"

namespace {

// Sets a minimum, not an exact size. An interface-statistics control of 19 bytes fails against its
// 20, while 20 bytes or more pass.
aud_error_t require(const conmon_message_body_t *body, size_t body_length, size_t size)
{
    const aud_error_t result = conmon_audinate_head_validate(body, body_length);
    if (result != AUD_SUCCESS)
        return result;
    return body_length < size ? AUD_ERR_INVALIDDATA : AUD_SUCCESS;
}

} // namespace

aud_error_t conmon_audinate_body_validate(const conmon_message_body_t *body, size_t body_length)
{
    const aud_error_t result = conmon_audinate_head_validate(body, body_length);
    if (result != AUD_SUCCESS)
        return result;
    // Reading the type relies on the head check above, so this order must stay.
    switch (conmon_audinate_message_get_type(body)) {
    case CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS:
        return conmon_audinate_interface_status_validate(body, body_length);
    case CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_CONTROL:
        return conmon_audinate_interface_control_validate(body, body_length);
    case CONMON_AUDINATE_MESSAGE_TYPE_CLOCKING_STATUS:
        return conmon_audinate_clocking_status_validate(body, body_length);
    case CONMON_AUDINATE_MESSAGE_TYPE_CLOCKING_CONTROL:
        return require(body, body_length, CONMON_AUDINATE_CLOCKING_CONTROL_SIZE);
    case CONMON_AUDINATE_MESSAGE_TYPE_IFSTATS_STATUS:
        return conmon_audinate_ifstats_status_validate(body, body_length);
    case CONMON_AUDINATE_MESSAGE_TYPE_IFSTATS_CONTROL:
        return require(body, body_length, CONMON_AUDINATE_IFSTATS_CONTROL_SIZE);
    case CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_STATUS:
        return conmon_audinate_versions_status_validate(body, body_length);
    case CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS:
        return conmon_audinate_srate_status_validate(body, body_length);
    case CONMON_AUDINATE_MESSAGE_TYPE_ENC_STATUS:
        return conmon_audinate_enc_status_validate(body, body_length);
    case CONMON_AUDINATE_MESSAGE_TYPE_SRATE_CONTROL:
    case CONMON_AUDINATE_MESSAGE_TYPE_ENC_CONTROL:
        // Sample-rate and encoding controls are both held to the same minimum, so a change of that
        // constant moves the limit for both.
        return require(body, body_length, CONMON_AUDINATE_SRATE_CONTROL_SIZE);
    case CONMON_AUDINATE_MESSAGE_TYPE_SRATE_PULLUP_STATUS:
        return conmon_audinate_srate_pullup_status_validate(body, body_length);
    case CONMON_AUDINATE_MESSAGE_TYPE_SRATE_PULLUP_CONTROL:
        return require(body, body_length, CONMON_AUDINATE_SRATE_PULLUP_CONTROL_SIZE);
    case CONMON_AUDINATE_MESSAGE_TYPE_MANF_VERSIONS_STATUS:
        return conmon_audinate_manf_versions_status_validate(body, body_length);
    case CONMON_AUDINATE_MESSAGE_TYPE_LOCK_STATUS:
        return conmon_audinate_lock_status_validate(body, body_length);
    default:
        // Queries, change notices and types of no known layout: nothing past the head is read.
        return AUD_SUCCESS;
    }
}
