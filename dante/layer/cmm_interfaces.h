#pragma once
// Keeping the local Dante software on the interface the user monitors: two one-shot
// operations that talk to the local ConMon manager (UDP 127.0.0.1 port 8850), each
// with an environment reference and a manager client of its own, on the caller's
// thread. Progress and failures are printed to standard output.
//
// Every wait on the manager is bounded (QvzTiming DanteManagerConnect, about 5 s,
// for the connection; DanteManagerTotal, 31 s, in all), so a manager that stays
// silent never holds its caller longer. A computer without a manager refuses the
// first datagram at once, and the operation ends then.

#include "dante/platform_shared/aud_error.h"
#include "dante/src/conmon_client/cmm_client.h"

#include <cwchar>

// Copies the MACs of slots 0 and 1 of the manager's current configuration into the
// two 6-byte buffers, as far as those slots exist; the rest stays as given. Always 0.
int cmm_get_interfaces(unsigned char *primary_mac, unsigned char *secondary_mac);

// Asks the manager for the named interfaces (null: none). 0; 4 for an unknown name
// or a secondary interface on a non-redundant system (nothing is sent); 23
// (CONNREFUSED) when no manager runs; 10 when the manager does not answer in time;
// or the error of the environment, the client or the configuration request.
aud_error_t cmm_set_interfaces(const wchar_t *primary, const wchar_t *secondary);

// The event callback of both operations; it only prints.
void cmm_client_test_event(cmm_client *client, const cmm_client_event_info_t *info);
