#pragma once
// Result codes of the Dante library and the translation of system error numbers.

#include <cstdint>

typedef int32_t aud_error_t;

enum
{
    AUD_SUCCESS = 0,
    AUD_ERR_DONE = 1,
    AUD_ERR_SYSTEM = 2,
    AUD_ERR_INVALIDPARAMETER = 3,
    AUD_ERR_INVALIDDATA = 4,
    AUD_ERR_INVALIDSTATE = 5,
    AUD_ERR_NOMEMORY = 6,
    AUD_ERR_INTERRUPTED = 7,
    AUD_ERR_TRUNCATED = 8,
    AUD_ERR_NOTSUPPORTED = 9,
    AUD_ERR_TIMEDOUT = 10,
    AUD_ERR_NOTFOUND = 11,
    AUD_ERR_DNSSDFAIL = 12,
    AUD_ERR_RANGE = 13,
    AUD_ERR_POLICY = 14,
    AUD_ERR_VERSION = 15,
    AUD_ERR_ACCES = 16,
    AUD_ERR_ADDRINUSE = 17,
    AUD_ERR_ADDRNOTAVAIL = 18,
    AUD_ERR_AFNOSUPPORT = 19,
    AUD_ERR_ALREADY = 20,
    AUD_ERR_BADF = 21,
    AUD_ERR_CONNABORTED = 22,
    AUD_ERR_CONNREFUSED = 23,
    AUD_ERR_CONNRESET = 24,
    AUD_ERR_DESTADDRREQ = 25,
    AUD_ERR_FAULT = 26,
    AUD_ERR_HOSTUNREACH = 27,
    AUD_ERR_INPROGRESS = 28,
    AUD_ERR_ISCONN = 29,
    AUD_ERR_MFILE = 30,
    AUD_ERR_MSGSIZE = 31,
    AUD_ERR_NETDOWN = 32,
    AUD_ERR_NETRESET = 33,
    AUD_ERR_NETUNREACH = 34,
    AUD_ERR_NOBUFS = 35,
    AUD_ERR_NODATA = 36,
    AUD_ERR_NODEV = 37,
    AUD_ERR_NOPROTOOPT = 38,
    AUD_ERR_NORECOVERY = 39,
    AUD_ERR_NOTCONN = 40,
    AUD_ERR_NOTINITIALISED = 41,
    AUD_ERR_NOTSOCK = 42,
    AUD_ERR_PROTONOSUPPORT = 43,
    AUD_ERR_PROTOTYPE = 44,
    AUD_ERR_SHUTDOWN = 45,
    AUD_ERR_SOCKTNOSUPPORT = 46,
    AUD_ERR_TRYAGAIN = 47,
    AUD_ERR_NOTRUNNING = 48,
    // First value past the table; codes from here on are not the platform's.
    AUD_ERR_COUNT = 49
};

// Room an aud_error_message buffer must have, terminator included.
#define AUD_ERROR_MESSAGE_SIZE 513

// The NAME text of a code ("NOTFOUND"), or null for a code outside the table.
const char *aud_error_get_name(aud_error_t code);
// The description of a code ("object or item not found"), or null outside the table.
const char *aud_error_get_description(aud_error_t code);
// Writes a one-line text of the code into buffer (at least 513 bytes) and returns buffer.
char *aud_error_message(aud_error_t code, char *buffer);

// The code a system error number translates into; AUD_ERR_SYSTEM for one not listed.
aud_error_t aud_error_from_system_error(int system_error);
// The calling thread's last system error number.
int aud_system_error_get_last(void);
// The system's description of a system error number.
const char *aud_system_error_get_description(int system_error);
