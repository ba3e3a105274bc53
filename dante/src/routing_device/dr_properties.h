#pragma once
// A routing device's properties and its manual unicast receive port range, refreshed
// as its PROPERTIES component. Latencies are kept in nanoseconds; the _us getters
// drop the remainder. Getters answer 0 (null for the name) unless the device is ACTIVE.

#include "dr_device.h"

#include <cstdint>

aud_error_t dr_device_update_properties(dr_device_t *device, dr_device_response_fn *callback,
                                        dr_request_id_t *request);

uint32_t dr_device_get_tx_latency_us(const dr_device_t *device);
uint32_t dr_device_get_tx_latency_min_us(const dr_device_t *device);
uint16_t dr_device_get_tx_fpp(const dr_device_t *device);
uint16_t dr_device_get_tx_fpp_suggested(const dr_device_t *device);
uint32_t dr_device_get_rx_latency_us(const dr_device_t *device);
uint32_t dr_device_get_rx_latency_max_us(const dr_device_t *device);
uint32_t dr_device_get_rx_latency_max_ns(const dr_device_t *device);
uint32_t dr_device_get_rx_latency_min_us(const dr_device_t *device);
uint32_t dr_device_get_rx_latency_min_ns(const dr_device_t *device);
uint32_t dr_device_get_rx_latency_network_us(const dr_device_t *device);
uint16_t dr_device_get_rx_fpp(const dr_device_t *device);
uint16_t dr_device_get_rx_fpp_min(const dr_device_t *device);
uint16_t dr_device_get_rx_flow_default_slots(const dr_device_t *device);
const char *dr_device_get_clock_subdomain_name(const dr_device_t *device);
uint32_t dr_device_get_dbcp_advert_scope(const dr_device_t *device);
uint32_t dr_device_get_tx_advert_scope(const dr_device_t *device);
// Without a state test.
uint32_t dr_device_get_network_loopback(const dr_device_t *device);
aud_bool_t dr_device_has_network_loopback(const dr_device_t *device);
aud_bool_t dr_device_can_set_advert_scope(const dr_device_t *device);
// 9 when the device lacks the property, 3 unless ACTIVE.
aud_error_t dr_device_get_aes67_mcast_prefix(const dr_device_t *device, uint32_t *prefix);
aud_bool_t dr_device_can_set_unicast_performance(const dr_device_t *device);
// 5 unless ACTIVE, 15 below request version 0x2600.
aud_error_t dr_device_get_manual_unicast_receive_port_range(const dr_device_t *device, uint16_t *low,
                                                            uint16_t *high);
aud_bool_t dr_device_is_valid_manual_unicast_port(const dr_device_t *device, uint16_t port);

// ---- Property sets ----------------------------------------------------------------------
// Each sends one property set message; the answer stores what the device took and,
// for the operations that ask it (the apply flag, or always for the performance
// sets), tells the device to apply a changed latency. Latencies in microseconds.
// 15 below request version 0x2601 (the single receive sets only with the apply flag);
// else the reserve or send error.
aud_error_t dr_device_set_tx_performance_us(dr_device_t *device, dr_device_response_fn *callback,
                                            dr_request_id_t *request, uint32_t latency_us, uint16_t fpp);
aud_error_t dr_device_set_rx_latency(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                     uint32_t latency_us, aud_bool_t apply);
aud_error_t dr_device_set_rx_latency_network_us(dr_device_t *device, dr_device_response_fn *callback,
                                                dr_request_id_t *request, uint32_t latency_us, aud_bool_t apply);
aud_error_t dr_device_set_rx_fpp(dr_device_t *device, dr_device_response_fn *callback, dr_request_id_t *request,
                                 uint16_t fpp, aud_bool_t apply);
aud_error_t dr_device_set_rx_performance_us(dr_device_t *device, dr_device_response_fn *callback,
                                            dr_request_id_t *request, uint32_t latency_us, uint16_t fpp);
aud_error_t dr_device_set_unicast_performance_us(dr_device_t *device, dr_device_response_fn *callback,
                                                 dr_request_id_t *request, uint32_t latency_us, uint16_t fpp);
aud_error_t dr_device_set_rx_flow_default_slots(dr_device_t *device, dr_device_response_fn *callback,
                                                dr_request_id_t *request, uint16_t slots);
// Scopes are 0 to 3; a null scope is not changed. 3 when no given scope is below 4,
// 9 when the device cannot set its advert scopes.
aud_error_t dr_device_set_advert_scope(dr_device_t *device, dr_device_response_fn *callback,
                                       dr_request_id_t *request, const uint32_t *dbcp_scope, const uint32_t *tx_scope);
aud_error_t dr_device_set_network_loopback(dr_device_t *device, dr_device_response_fn *callback,
                                           dr_request_id_t *request, aud_bool_t on);
// prefix in host order, inside 239.0.0.0/8. 9 when the device cannot set it, 4 for
// a prefix outside; the prefix is kept even when the send fails.
aud_error_t dr_device_set_aes67_mcast_prefix(dr_device_t *device, dr_device_response_fn *callback,
                                             dr_request_id_t *request, uint32_t prefix);

// ---- Receive-flow error statistics ---------------------------------------------------
// One entry per (interface, flow id) pair at interface × maximum receive flows + id − 1.
enum
{
    DR_RXFLOW_ERROR_FIELD_EARLY = 0,
    DR_RXFLOW_ERROR_FIELD_LATE = 1,
    DR_RXFLOW_ERROR_FIELD_OUT_OF_ORDER = 2,
    DR_RXFLOW_ERROR_FIELD_DROPPED = 3,
    DR_RXFLOW_ERROR_FIELD_MAX_LATENCY = 4,
    DR_RXFLOW_ERROR_NUM_FIELDS = 5
};

typedef struct dr_rxflow_error_time
{
    uint32_t first;
    uint32_t second;
} dr_rxflow_error_time_t;

uint16_t dr_device_available_rxflow_error_flags(const dr_device_t *device);
uint16_t dr_device_available_rxflow_error_fields(const dr_device_t *device);
uint32_t dr_device_rxflow_error_subsecond_range(const dr_device_t *device);
// 9 without a flags array; null outs are skipped.
aud_error_t dr_device_get_rxflow_error_flags(const dr_device_t *device, const uint16_t **flags,
                                             dr_rxflow_error_time_t *time);
// 3 for a field above 4, 9 without that field's array.
aud_error_t dr_device_get_rxflow_error_fields(const dr_device_t *device, unsigned field, const uint32_t **values,
                                              dr_rxflow_error_time_t *time);
// 5 unless ACTIVE; 3 for a field above 4; else the request results.
aud_error_t dr_device_update_rxflow_error_flags(dr_device_t *device, dr_device_response_fn *callback,
                                                dr_request_id_t *request, aud_bool_t flag);
aud_error_t dr_device_update_rxflow_error_fields(dr_device_t *device, dr_device_response_fn *callback,
                                                 dr_request_id_t *request, unsigned field, aud_bool_t flag);
