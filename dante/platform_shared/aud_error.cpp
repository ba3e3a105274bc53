/*
 * Translates library error codes into names and texts, and system errno values into library codes.
 * Both directions scan a constant table from the top up to a terminator row, so the order of rows
 * matters where a value occurs twice. The calling thread's errno is an unseen input:
 * aud_error_message() reads it for system errors, and the description function puts it back after
 * use. Apart from errno, the only thing that changes is a text buffer kept per thread.
 */
#include "aud_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The strings are literals, so the pointers handed out stay valid for the whole run and must not
// be freed.
struct ErrorRow
{
    aud_error_t code;
    const char *name;
    const char *description;
};

// In code order; lookups stop at the terminator row.
const ErrorRow kErrorTable[] = {
    {AUD_SUCCESS, "SUCCESS", "success"},
    {AUD_ERR_DONE, "DONE", "operation done"},
    {AUD_ERR_SYSTEM, "SYSTEM", "system-specific error"},
    {AUD_ERR_INVALIDPARAMETER, "INVALIDPARAMETER", "invalid parameter"},
    {AUD_ERR_INVALIDDATA, "INVALIDDATA", "invalid data"},
    {AUD_ERR_INVALIDSTATE, "INVALIDSTATE", "invalid state"},
    {AUD_ERR_NOMEMORY, "NOMEMORY", "out of memory"},
    {AUD_ERR_INTERRUPTED, "INTERRUPTED", "interrupted"},
    {AUD_ERR_TRUNCATED, "TRUNCATED", "message truncated"},
    {AUD_ERR_NOTSUPPORTED, "NOTSUPPORTED", "operation not supported"},
    {AUD_ERR_TIMEDOUT, "TIMEDOUT", "operation timed out"},
    {AUD_ERR_NOTFOUND, "NOTFOUND", "object or item not found"},
    {AUD_ERR_DNSSDFAIL, "DNSSDFAIL", "DNS-SD system failed"},
    {AUD_ERR_RANGE, "RANGE", "data out of range"},
    {AUD_ERR_POLICY, "POLICY", "administrative policy violation"},
    {AUD_ERR_VERSION, "VERSION", "unsupported version"},
    {AUD_ERR_ACCES, "ACCES", "access"},
    {AUD_ERR_ADDRINUSE, "ADDRINUSE", "address in use"},
    {AUD_ERR_ADDRNOTAVAIL, "ADDRNOTAVAIL", "address not available"},
    {AUD_ERR_AFNOSUPPORT, "AFNOSUPPORT", "address family not supported"},
    {AUD_ERR_ALREADY, "ALREADY", "operation already in progress"},
    {AUD_ERR_BADF, "BADF", "bad file"},
    {AUD_ERR_CONNABORTED, "CONNABORTED", "connection aborted"},
    {AUD_ERR_CONNREFUSED, "CONNREFUSED", "connection refused"},
    {AUD_ERR_CONNRESET, "CONNRESET", "connection reset"},
    {AUD_ERR_DESTADDRREQ, "DESTADDRREQ", "destination address required"},
    {AUD_ERR_FAULT, "FAULT", "fault"},
    {AUD_ERR_HOSTUNREACH, "HOSTUNREACH", "host unreachable"},
    {AUD_ERR_INPROGRESS, "INPROGRESS", "operation in progress"},
    {AUD_ERR_ISCONN, "ISCONN", "socket already connected"},
    {AUD_ERR_MFILE, "MFILE", "too many open files"},
    {AUD_ERR_MSGSIZE, "MSGSIZE", "message too long"},
    {AUD_ERR_NETDOWN, "NETDOWN", "network down"},
    {AUD_ERR_NETRESET, "NETRESET", "network reset"},
    {AUD_ERR_NETUNREACH, "NETUNREACH", "network unreachable"},
    {AUD_ERR_NOBUFS, "NOBUFS", "no buffers"},
    {AUD_ERR_NODATA, "NODATA", "no data"},
    {AUD_ERR_NODEV, "NODEV", "no such device"},
    {AUD_ERR_NOPROTOOPT, "NOPROTOOPT", "protocol not available"},
    {AUD_ERR_NORECOVERY, "NORECOVERY", "non-recoverable error"},
    {AUD_ERR_NOTCONN, "NOTCONN", "not connected"},
    {AUD_ERR_NOTINITIALISED, "NOTINITIALISED", "not initialised"},
    {AUD_ERR_NOTSOCK, "NOTSOCK", "not a socket"},
    {AUD_ERR_PROTONOSUPPORT, "PROTONOSUPPORT", "unsupported protocol"},
    {AUD_ERR_PROTOTYPE, "PROTOTYPE", "wrong protocol type for socket"},
    {AUD_ERR_SHUTDOWN, "SHUTDOWN", "socket has shut down"},
    {AUD_ERR_SOCKTNOSUPPORT, "SOCKTNOSUPPORT", "socket type not supported"},
    {AUD_ERR_TRYAGAIN, "TRYAGAIN", "try again"},
    {AUD_ERR_NOTRUNNING, "NOTRUNNING", "not running"},
    {AUD_ERR_COUNT, nullptr, nullptr},
};

// The table ends at the row whose code is AUD_ERR_COUNT. The system value cannot mark the end,
// because 0 is a real entry, the one for success.
struct SystemErrorPair
{
    aud_error_t code;
    int system_error;
};

// First match wins: EINVAL stands for 4 as well but always yields 3, and
// ETIMEDOUT comes before EAGAIN (which is also EWOULDBLOCK here).
const SystemErrorPair kSystemErrorPairs[] = {
    {AUD_SUCCESS, 0},
    {AUD_ERR_INVALIDPARAMETER, EINVAL},
    {AUD_ERR_INVALIDDATA, EINVAL},
    {AUD_ERR_NOMEMORY, ENOMEM},
    {AUD_ERR_INTERRUPTED, EINTR},
    {AUD_ERR_NOTSUPPORTED, ENOTSUP},
    {AUD_ERR_TIMEDOUT, ETIMEDOUT},
    {AUD_ERR_TIMEDOUT, EAGAIN},
    {AUD_ERR_TIMEDOUT, EWOULDBLOCK},
    {AUD_ERR_NOTFOUND, ENOENT},
    {AUD_ERR_RANGE, ERANGE},
    {AUD_ERR_ACCES, EPERM},
    {AUD_ERR_ACCES, EACCES},
    {AUD_ERR_ADDRINUSE, EADDRINUSE},
    {AUD_ERR_ADDRNOTAVAIL, EADDRNOTAVAIL},
    {AUD_ERR_AFNOSUPPORT, EAFNOSUPPORT},
    {AUD_ERR_ALREADY, EALREADY},
    {AUD_ERR_BADF, EBADF},
    {AUD_ERR_CONNABORTED, ECONNABORTED},
    {AUD_ERR_CONNREFUSED, ECONNREFUSED},
    {AUD_ERR_CONNRESET, ECONNRESET},
    {AUD_ERR_DESTADDRREQ, EDESTADDRREQ},
    {AUD_ERR_FAULT, EFAULT},
    {AUD_ERR_HOSTUNREACH, EHOSTUNREACH},
    {AUD_ERR_INPROGRESS, EINPROGRESS},
    {AUD_ERR_ISCONN, EISCONN},
    {AUD_ERR_MFILE, EMFILE},
    {AUD_ERR_MSGSIZE, EMSGSIZE},
    {AUD_ERR_NETDOWN, ENETDOWN},
    {AUD_ERR_NETRESET, ENETRESET},
    {AUD_ERR_NETUNREACH, ENETUNREACH},
    {AUD_ERR_NOBUFS, ENOBUFS},
    {AUD_ERR_NODATA, ENODATA},
    {AUD_ERR_NODEV, ENODEV},
    {AUD_ERR_NOPROTOOPT, ENOPROTOOPT},
    {AUD_ERR_NOTCONN, ENOTCONN},
    {AUD_ERR_NOTSOCK, ENOTSOCK},
    {AUD_ERR_PROTONOSUPPORT, EPROTONOSUPPORT},
    {AUD_ERR_PROTOTYPE, EPROTOTYPE},
    {AUD_ERR_SHUTDOWN, ESHUTDOWN},
    {AUD_ERR_SOCKTNOSUPPORT, ESOCKTNOSUPPORT},
    {AUD_ERR_COUNT, 0},
};

// The null name ends the scan before its code is compared, so AUD_ERR_COUNT itself is not found,
// like any code without a row. Callers have to handle the null result.
const ErrorRow *findRow(aud_error_t code)
{
    for (const ErrorRow *row = kErrorTable; row->name; ++row) {
        if (row->code == code)
            return row;
    }
    return nullptr;
}

} // namespace

// Null for an unknown code, so test the result before printing it with %s.
const char *aud_error_get_name(aud_error_t code)
{
    const ErrorRow *row = findRow(code);
    return row ? row->name : nullptr;
}

// Null for an unknown code as well; aud_error_message() is the variant that has a text for every
// code.
const char *aud_error_get_description(aud_error_t code)
{
    const ErrorRow *row = findRow(code);
    return row ? row->description : nullptr;
}

// Needs a buffer of at least AUD_ERROR_MESSAGE_SIZE bytes and returns that same buffer, so the
// call can stand directly among printf() arguments. For AUD_ERR_SYSTEM call it soon after the
// failure, on the same thread, before another call changes errno.
char *aud_error_message(aud_error_t code, char *buffer)
{
    // Read before anything else can overwrite it.
    const int last = aud_system_error_get_last();
    // A null buffer gives null back, and nothing is formatted.
    if (!buffer)
        return buffer;
    if (code == AUD_SUCCESS) {
        snprintf(buffer, AUD_ERROR_MESSAGE_SIZE, "success");
    } else if (code == AUD_ERR_SYSTEM) {
        // A code carries no system error number: the calling thread's last one
        // is the best account of what the system refused.
        snprintf(buffer, AUD_ERROR_MESSAGE_SIZE, "System error: %s: (0x%04x)",
                 aud_system_error_get_description(last), static_cast<unsigned>(last));
    } else if (const ErrorRow *row = findRow(code)) {
        // Code 10, for instance, becomes "operation timed out: (0x000a=TIMEDOUT)". snprintf() cuts
        // whatever would not fit.
        snprintf(buffer, AUD_ERROR_MESSAGE_SIZE, "%s: (0x%04x=%s)", row->description,
                 static_cast<unsigned>(code), row->name);
    } else {
        // A code without a row still shows its number: 0x1234 gives "unknown error: (0x1234)".
        snprintf(buffer, AUD_ERROR_MESSAGE_SIZE, "unknown error: (0x%04x)",
                 static_cast<unsigned>(code));
    }
    return buffer;
}

// Several system errors share one code, so the way back is not unique: EPERM and EACCES both give
// AUD_ERR_ACCES. EAGAIN gives AUD_ERR_TIMEDOUT and not AUD_ERR_TRYAGAIN. A value without a row,
// such as EPIPE, ends as AUD_ERR_SYSTEM.
aud_error_t aud_error_from_system_error(int system_error)
{
    // The scan relies on AUD_ERR_COUNT being greater than every real code; a row with a higher
    // code would end it early.
    for (const SystemErrorPair *pair = kSystemErrorPairs; pair->code < AUD_ERR_COUNT; ++pair) {
        if (pair->system_error == system_error)
            return pair->code;
    }
    return AUD_ERR_SYSTEM;
}

int aud_system_error_get_last(void)
{
    // errno belongs to the calling thread, and later library calls may change it even when they
    // succeed, so read it right after the failure.
    return errno;
}

// The text may be overwritten by the same thread's next call, so copy it if it has to last. Other
// threads do not affect it.
const char *aud_system_error_get_description(int system_error)
{
    // strerror is not thread-safe; each thread keeps its own text.
    static thread_local char text[128];
    // strerror_r() may set errno itself; restoring it lets the caller still read the error being
    // described.
    const int saved = errno;
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    // The GNU variant returns the text, which may be a constant string of its own with the buffer
    // left unused. That is why its result is returned and not the buffer.
    const char *result = strerror_r(system_error, text, sizeof text);
    errno = saved;
    return result;
#else
    // The POSIX variant returns a status and writes into the buffer. On failure, such as for an
    // unknown number, a text with the number is written instead.
    if (strerror_r(system_error, text, sizeof text) != 0)
        snprintf(text, sizeof text, "Unknown error %d", system_error);
    errno = saved;
    return text;
#endif
}
