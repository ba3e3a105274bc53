#pragma once
// The whole platform layer of the Dante library in one include.

#include "aud_env.h"
#include "aud_error.h"
#include "aud_event_loop.h"
#include "aud_interface.h"
#include "aud_list.h"
#include "aud_log.h"
#include "aud_sockaddr.h"
#include "aud_socket.h"
#include "aud_string.h"
#include "aud_time.h"
#include "aud_types.h"
