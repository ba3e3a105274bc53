#pragma once
// The ConMon manager client's record, for the client itself and for tests that
// reach its DGCP version 2 client. Owners use the operations of cmm_client.h.

#include "cmm_client.h"
#include "dante/src/dgcp2/dgcp2_client.h"

enum
{
    CMM_CLIENT_VALID_INFO = 0x1,
    CMM_CLIENT_VALID_OPTIONS = 0x2,
    CMM_CLIENT_VALID_STATE = 0x4
};

struct cmm_client
{
    aud_env_t *env;
    uint16_t server_port;
    aud_socket_t socket;
    dgcp2_client_t *dgcp2;
    void *context;
    dgcp2_client_request_t *active_request;
    cmm_client_state_t connection_state;
    cmm_client_event_fn *event_cb;
    cmm_process_t process;
    uint32_t valid;
    cmm_info_t info;
    cmm_options_t options;
    cmm_state_t state;
    cmm_config_t temp_config;
};
