#pragma once
// The DGCP version 2 client's record, for the client itself and for tests that
// look at its clocks. Owners use the operations of dgcp2_client.h.

#include "dgcp2_client.h"

enum
{
    DGCP2_CLIENT_FLAG_SERVER_ADDRESS = 0x1,
    DGCP2_CLIENT_FLAG_KEEPALIVES = 0x2
};

struct dgcp2_client_request
{
    dgcp2_client_t *client;
    uint32_t index;
    dgcp2_client_request_state_t state;
    dgcp2_message_t message;
};

struct dgcp2_client
{
    aud_env_t *env;
    int use_event_loop;
    uint32_t flags;
    int connection_oriented;
    int wait_for_disconnect_response;
    dante_instance_id_t client_id;
    void *context;
    dgcp2_client_state_t state;
    int header_version;
    aud_socket_t socket;
    aud_sockaddr_t server;
    uint16_t next_seqnum;
    aud_utime_t keepalive_send_interval;
    aud_utime_t keepalive_receive_timeout;
    // Readings of the monotonic clock.
    aud_utime_t last_send_time;
    aud_utime_t last_receive_time;
    aud_utime_t next_action_time;
    aud_timer_event_t *send_timer;
    aud_timer_event_t *receive_timer;
    dgcp2_message_t keepalive;
    int sleeping;
    dgcp2_client_event_fn *event_cb;
    uint32_t num_requests_pending;
    uint32_t request_limit;
    dgcp2_client_request_t *requests;
    dgcp2_message_t receive;
};
