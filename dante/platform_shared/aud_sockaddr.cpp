/*
 * Builds, converts, compares and prints socket addresses held in the library's own compact record,
 * which has one byte of length and one of family before the data. IPv4 addresses and ports stay in
 * network order inside the record; port arguments and aud_sockaddr_port use host order. The init
 * functions clear the record before filling it, except aud_sockaddr_init_null, which sets the
 * family alone. Conversion to and from the system structures happens in one pair of functions,
 * which the resolver and init code here also rely on. Unix paths are stored absolute, and an empty
 * one is replaced by a unique name.
 */
#include "aud_sockaddr.h"

#include "aud_sockaddr_system.h"
#include "aud_string.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One byte of the path field is kept for the terminator.
const size_t kMaxUnixPath = AUD_SOCKADDR_UNIX_PATH_SIZE - 1;
const size_t kHostNameSize = 256;

// Clearing the whole record matters because aud_sockaddr_equal compares raw bytes, where leftovers
// would make equal addresses differ.
void clearRecord(aud_sockaddr_t *address)
{
    memset(address, 0, sizeof *address);
}

// Call it straight after the failing system call, before anything else can change the last error.
aud_error_t lastSystemError()
{
    return aud_error_from_system_error(aud_system_error_get_last());
}

// Reads the host name into a 256-byte buffer; false with errno on failure.
bool readHostName(char *name)
{
    if (gethostname(name, kHostNameSize) != 0)
        return false;
    // gethostname may leave a name that was cut to fit without a terminator.
    name[kHostNameSize - 1] = '\0';
    return true;
}

} // namespace

// Families without a case pass through unchanged.
int aud_family_to_system(int family)
{
    switch (family) {
    case AUD_AF_UNSPEC:
        return AF_UNSPEC;
    case AUD_AF_UNIX:
        return AF_UNIX;
    case AUD_AF_INET:
        return AF_INET;
    default:
        return family;
    }
}

// False means the record holds nothing that can be passed to a socket call; length is then left
// unset. Port and address are copied without swapping, as both sides use network order.
bool aud_sockaddr_to_system(const aud_sockaddr_t *address, struct sockaddr_storage *system,
                            socklen_t *length)
{
    memset(system, 0, sizeof *system);
    switch (address->sa.family) {
    case AUD_AF_UNSPEC:
        return false;
    case AUD_AF_INET: {
        auto *in = reinterpret_cast<struct sockaddr_in *>(system);
        in->sin_family = AF_INET;
        in->sin_port = address->in.port;
        in->sin_addr.s_addr = address->in.addr;
        *length = sizeof *in;
        return true;
    }
    case AUD_AF_UNIX: {
        auto *un = reinterpret_cast<struct sockaddr_un *>(system);
        un->sun_family = AF_UNIX;
        // The length covers the path and its terminator, which the zeroed storage already
        // supplies: "/tmp/a" gives 2 + 6 + 1 = 9 on Linux.
        const size_t pathLength = strnlen(address->un.path, kMaxUnixPath);
        memcpy(un->sun_path, address->un.path, pathLength);
        *length = static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) + pathLength + 1);
        return true;
    }
    default: {
        // Other families travel through the record unchanged after the two
        // header bytes.
        size_t recordLength = address->sa.len;
        if (recordLength < 2)
            return false;
        if (recordLength > sizeof address->raw)
            recordLength = sizeof address->raw;
        // The system family takes up both header bytes on Linux, so it is written on its own and
        // only the bytes after it are copied.
        system->ss_family = address->sa.family;
        memcpy(reinterpret_cast<uint8_t *>(system) + 2, address->raw + 2, recordLength - 2);
        *length = static_cast<socklen_t>(recordLength);
        return true;
    }
    }
}

// Clears the record first, so input that is null, too short or of no family leaves it all zero
// instead of holding an old address.
void aud_sockaddr_from_system(aud_sockaddr_t *address, const struct sockaddr *system,
                              socklen_t length)
{
    clearRecord(address);
    if (!system || length < static_cast<socklen_t>(sizeof(sa_family_t)))
        return;
    const size_t available = static_cast<size_t>(length);
    switch (system->sa_family) {
    case AF_UNSPEC:
        return;
    case AF_INET: {
        if (available < sizeof(struct sockaddr_in))
            return;
        struct sockaddr_in in;
        // Copied out instead of read through a cast, so the source needs no particular alignment.
        memcpy(&in, system, sizeof in);
        address->in.len = AUD_SOCKADDR_INET_LEN;
        address->in.family = AUD_AF_INET;
        address->in.port = in.sin_port;
        address->in.addr = in.sin_addr.s_addr;
        return;
    }
    case AF_UNIX: {
        const size_t offset = offsetof(struct sockaddr_un, sun_path);
        // The path is not sure to be terminated within the given length, so the search for its end
        // stops at the bytes really supplied.
        size_t room = available > offset ? available - offset : 0;
        if (room > sizeof(sockaddr_un::sun_path))
            room = sizeof(sockaddr_un::sun_path);
        const char *path = reinterpret_cast<const struct sockaddr_un *>(system)->sun_path;
        // An unnamed socket has no path; an abstract one starts with a zero
        // byte and is not a file, so it reads as empty too.
        size_t pathLength = room > 0 ? strnlen(path, room) : 0;
        if (pathLength > kMaxUnixPath)
            pathLength = kMaxUnixPath;
        address->un.family = AUD_AF_UNIX;
        memcpy(address->un.path, path, pathLength);
        // The two header bytes, the path and its terminator: a 12-character path gives 15.
        // aud_sockaddr_set_unix_path uses the same rule.
        address->un.len = static_cast<uint8_t>(pathLength + 3);
        return;
    }
    default: {
        size_t recordLength = available < sizeof address->raw ? available : sizeof address->raw;
        // The record keeps the family in one byte, so a larger value cannot be represented.
        if (system->sa_family > 0xff)
            return;
        address->sa.family = static_cast<uint8_t>(system->sa_family);
        address->sa.len = static_cast<uint8_t>(recordLength);
        // The length check on entry guarantees at least two bytes, so the subtraction cannot wrap.
        memcpy(address->raw + 2, reinterpret_cast<const uint8_t *>(system) + 2, recordLength - 2);
        return;
    }
    }
}

// Clears the way for a bind, which fails if the path exists. Only sockets and empty regular files
// go, the latter because aud_get_unique_unix_path leaves such a file behind; a file with content
// stays. lstat looks at a symbolic link itself, so links are left alone.
void aud_unix_path_remove_stale(const char *path)
{
    if (!path || !path[0])
        return;
    struct stat info;
    if (lstat(path, &info) != 0)
        return;
    if (S_ISSOCK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_size == 0))
        unlink(path);
}

// Changes the family only; the other bytes keep their old values.
void aud_sockaddr_init_null(aud_sockaddr_t *address)
{
    if (address)
        address->sa.family = AUD_AF_UNSPEC;
}

// Address 0 is the IPv4 wildcard, so the result suits a bind on every interface.
aud_error_t aud_sockaddr_init_unspec(aud_sockaddr_t *address, int family, uint16_t port)
{
    if (!address || family == AUD_AF_UNSPEC)
        return AUD_ERR_INVALIDPARAMETER;
    if (family != AUD_AF_INET)
        return AUD_ERR_NOTSUPPORTED;
    return aud_sockaddr_init_inet(address, 0, port);
}

aud_error_t aud_sockaddr_init(aud_sockaddr_t *address, int family, const char *text, uint16_t port)
{
    if (!address || family == AUD_AF_UNSPEC)
        return AUD_ERR_INVALIDPARAMETER;
    if (family != AUD_AF_INET)
        return AUD_ERR_NOTSUPPORTED;
    // Cleared before parsing, so a bad text leaves an empty record and not the previous address.
    clearRecord(address);
    uint32_t ipv4 = 0;
    if (!text || aud_inet_aton(text, &ipv4) != AUD_SUCCESS)
        return AUD_ERR_INVALIDPARAMETER;
    return aud_sockaddr_init_inet(address, ipv4, port);
}

// The two numbers differ in byte order: ipv4 is expected in network order and stored as it is,
// port in host order and swapped here. Passing an already swapped port would swap it back.
aud_error_t aud_sockaddr_init_inet(aud_sockaddr_t *address, uint32_t ipv4, uint16_t port)
{
    if (!address)
        return AUD_ERR_INVALIDPARAMETER;
    clearRecord(address);
    address->in.len = AUD_SOCKADDR_INET_LEN;
    address->in.family = AUD_AF_INET;
    address->in.port = htons(port);
    address->in.addr = ipv4;
    return AUD_SUCCESS;
}

aud_error_t aud_sockaddr_init_inaddr(aud_sockaddr_t *address, const uint32_t *ipv4, uint16_t port)
{
    if (!ipv4)
        return AUD_ERR_INVALIDPARAMETER;
    return aud_sockaddr_init_inet(address, *ipv4, port);
}

aud_error_t aud_sockaddr_init_loopback(aud_sockaddr_t *address, int family, uint16_t port)
{
    if (!address)
        return AUD_ERR_INVALIDPARAMETER;
    if (family != AUD_AF_INET)
        return AUD_ERR_NOTSUPPORTED;
    return aud_sockaddr_init_inet(address, htonl(INADDR_LOOPBACK), port);
}

// A bare sockaddr carries no length, so it is taken from the family. The caller's memory must
// really be that large, for instance a whole sockaddr_un for AF_UNIX.
aud_error_t aud_sockaddr_init_struct_sockaddr(aud_sockaddr_t *address, const struct sockaddr *system)
{
    if (!address || !system)
        return AUD_ERR_INVALIDPARAMETER;
    socklen_t length;
    switch (system->sa_family) {
    case AF_INET:
        length = sizeof(struct sockaddr_in);
        break;
    case AF_INET6:
        length = sizeof(struct sockaddr_in6);
        break;
    case AF_UNIX:
        length = sizeof(struct sockaddr_un);
        break;
    default:
        length = sizeof(struct sockaddr);
        break;
    }
    aud_sockaddr_from_system(address, system, length);
    return AUD_SUCCESS;
}

aud_error_t aud_sockaddr_init_unix(aud_sockaddr_t *address, const char *path)
{
    if (!address)
        return AUD_ERR_INVALIDPARAMETER;
    clearRecord(address);
    // The family comes first because aud_sockaddr_set_unix_path refuses a record that is not
    // already a Unix address.
    address->un.family = AUD_AF_UNIX;
    return aud_sockaddr_set_unix_path(address, path);
}

// Takes three kinds of path: none or empty gets a unique name in /tmp, an absolute one is copied,
// and a relative one is joined to the current directory. A path that does not fit is refused, not
// shortened.
aud_error_t aud_sockaddr_set_unix_path(aud_sockaddr_t *address, const char *path)
{
    if (!address || address->sa.family != AUD_AF_UNIX)
        return AUD_ERR_INVALIDPARAMETER;
    char *field = address->un.path;
    if (!path || !path[0]) {
        const aud_error_t result = aud_get_unique_unix_path(field, AUD_SOCKADDR_UNIX_PATH_SIZE);
        if (result != AUD_SUCCESS)
            return result;
    } else if (path[0] == '/') {
        if (strlen(path) > kMaxUnixPath) {
            // A cut path would name another file: leave none.
            memset(field, 0, AUD_SOCKADDR_UNIX_PATH_SIZE);
            return AUD_ERR_TRUNCATED;
        }
        aud_strlcpy(field, path, AUD_SOCKADDR_UNIX_PATH_SIZE);
    } else {
        // Made absolute so that a later change of directory does not alter which file the address
        // names: "ctl" in "/home/dev" becomes "/home/dev/ctl".
        char directory[PATH_MAX];
        if (!getcwd(directory, sizeof directory))
            return lastSystemError();
        char full[PATH_MAX + AUD_SOCKADDR_SIZE];
        full[0] = '\0';
        const size_t needed = aud_strl_concat(full, sizeof full, directory, "/", path, nullptr);
        if (needed > kMaxUnixPath) {
            memset(field, 0, AUD_SOCKADDR_UNIX_PATH_SIZE);
            return AUD_ERR_TRUNCATED;
        }
        aud_strlcpy(field, full, AUD_SOCKADDR_UNIX_PATH_SIZE);
    }
    address->un.len = static_cast<uint8_t>(strlen(field) + 3);
    return AUD_SUCCESS;
}

// Creating the file reserves the name, and it stays on disk as an empty placeholder. It has to be
// removed before a socket can be bound there, which aud_unix_path_remove_stale does.
aud_error_t aud_get_unique_unix_path(char *buffer, size_t size)
{
    if (!buffer || size < AUD_UNIQUE_UNIX_PATH_SIZE)
        return AUD_ERR_NOBUFS;
    // A writable array, because mkstemp replaces the X characters in place.
    char name[] = "/tmp/sXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return AUD_ERR_NODATA;
    close(fd);
    aud_strlcpy(buffer, name, size);
    return AUD_SUCCESS;
}

aud_error_t aud_sockaddr_set_port(aud_sockaddr_t *address, uint16_t port)
{
    if (!address)
        return AUD_ERR_INVALIDPARAMETER;
    if (address->sa.family != AUD_AF_INET)
        return AUD_ERR_AFNOSUPPORT;
    address->in.port = htons(port);
    return AUD_SUCCESS;
}

// Points into the record, so it lives only as long as the record does.
const char *aud_sockaddr_unix_path(const aud_sockaddr_t *address)
{
    return address && address->sa.family == AUD_AF_UNIX ? address->un.path : nullptr;
}

// Zero can mean a port of 0, a null address or a family without ports; check the family where that
// matters.
uint16_t aud_sockaddr_port(const aud_sockaddr_t *address)
{
    return address && address->sa.family == AUD_AF_INET ? ntohs(address->in.port) : 0;
}

uint16_t aud_sockaddr_port_netorder(const aud_sockaddr_t *address)
{
    return address && address->sa.family == AUD_AF_INET ? address->in.port : 0;
}

aud_bool_t aud_inaddr_is_multicast(uint32_t ipv4)
{
    return (ntohl(ipv4) & 0xf0000000u) == 0xe0000000u;
}

aud_bool_t aud_sockaddr_is_multicast(const aud_sockaddr_t *address)
{
    return address && address->sa.family == AUD_AF_INET && aud_inaddr_is_multicast(address->in.addr);
}

// An unspecified family counts as zero, but a null pointer and a Unix address do not.
aud_bool_t aud_sockaddr_is_zero_addr(const aud_sockaddr_t *address)
{
    if (!address)
        return AUD_FALSE;
    if (address->sa.family == AUD_AF_INET)
        return address->in.addr == 0;
    return address->sa.family == AUD_AF_UNSPEC;
}

aud_bool_t aud_sockaddr_is_loopback(const aud_sockaddr_t *address)
{
    return address && address->sa.family == AUD_AF_INET
        && address->in.addr == htonl(INADDR_LOOPBACK);
}

aud_bool_t aud_sockaddr_is_local(const aud_sockaddr_t *address)
{
    return address && (address->sa.family == AUD_AF_UNIX || aud_sockaddr_is_loopback(address));
}

// An unspecified address equals nothing, not even another unspecified one. IPv4 records must agree
// in port as well, unlike in aud_sockaddr_addr_equal.
aud_bool_t aud_sockaddr_equal(const aud_sockaddr_t *first, const aud_sockaddr_t *second)
{
    if (!first || !second || first->sa.family == AUD_AF_UNSPEC || second->sa.family == AUD_AF_UNSPEC)
        return AUD_FALSE;
    if (first->sa.family == AUD_AF_UNIX) {
        // Stops at the terminator, so bytes after the end of either path do not matter.
        return second->sa.family == AUD_AF_UNIX
            && strncmp(first->un.path, second->un.path, AUD_SOCKADDR_UNIX_PATH_SIZE) == 0;
    }
    size_t length = first->sa.len;
    if (length > sizeof first->raw)
        length = sizeof first->raw;
    return memcmp(first->raw, second->raw, length) == 0;
}

aud_bool_t aud_sockaddr_addr_equal(const aud_sockaddr_t *first, const aud_sockaddr_t *second)
{
    return first && second && first->sa.family == AUD_AF_INET && second->sa.family == AUD_AF_INET
        && first->in.addr == second->in.addr;
}

// Gives the address in network order and leaves ipv4 alone on failure. inet_aton also takes short
// forms, so "10.1" is read as 10.0.0.1.
aud_error_t aud_inet_aton(const char *text, uint32_t *ipv4)
{
    struct in_addr parsed;
    if (!text || !ipv4 || inet_aton(text, &parsed) == 0)
        return AUD_ERR_INVALIDPARAMETER;
    *ipv4 = parsed.s_addr;
    return AUD_SUCCESS;
}

char *aud_inet_ntoa(uint32_t ipv4, char *buffer, size_t size)
{
    // The buffer must have room for the longest address, even if this one is shorter.
    if (!buffer || size < AUD_INET_ADDRSTRLEN)
        return nullptr;
    // Network order puts the first printed number at the lowest address, so walking the bytes in
    // memory works on any machine.
    uint8_t bytes[4];
    memcpy(bytes, &ipv4, sizeof bytes);
    char *out = buffer;
    for (uint8_t byte : bytes) {
        if (byte >= 100)
            *out++ = static_cast<char>('0' + byte / 100);
        // The remainder keeps only the tens digit: 205 writes 2, then 20 % 10 = 0, then 5. A byte
        // of 7 skips both tests and writes one digit.
        if (byte >= 10)
            *out++ = static_cast<char>('0' + byte / 10 % 10);
        *out++ = static_cast<char>('0' + byte % 10);
        *out++ = '.';
    }
    // Each number is followed by a dot, so the last dot becomes the terminator.
    out[-1] = '\0';
    return buffer;
}

// Leaves an empty string for a null address, another family, or an IPv4 address whose buffer is
// too small, so the result can be printed whenever the buffer is usable.
char *aud_sockaddr_host_str(const aud_sockaddr_t *address, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = '\0';
    if (!address)
        return buffer;
    if (address->sa.family == AUD_AF_UNIX) {
        char path[AUD_SOCKADDR_UNIX_PATH_SIZE];
        memcpy(path, address->un.path, sizeof path);
        // The copy is terminated here because the path field itself may be full to its last byte.
        path[sizeof path - 1] = '\0';
        aud_strlcpy(buffer, path, size);
    } else if (address->sa.family == AUD_AF_INET) {
        aud_inet_ntoa(address->in.addr, buffer, size);
    }
    return buffer;
}

char *aud_sockaddr_to_string(const aud_sockaddr_t *address, char *buffer, size_t size)
{
    aud_sockaddr_host_str(address, buffer, size);
    if (!buffer || size == 0 || !address || address->sa.family != AUD_AF_INET || !buffer[0])
        return buffer;
    const size_t used = strlen(buffer);
    snprintf(buffer + used, size - used, ":%u (len=%u)", static_cast<unsigned>(aud_sockaddr_port(address)),
             static_cast<unsigned>(address->sa.len));
    return buffer;
}

// Reports success even when the name cannot be read, and then hands back an empty string;
// aud_inet_get_host_name_2 returns the error instead.
aud_error_t aud_inet_get_host_name(char *buffer, size_t size)
{
    char name[kHostNameSize];
    if (!readHostName(name))
        name[0] = '\0';
    if (buffer)
        aud_strlcpy(buffer, name, size);
    return AUD_SUCCESS;
}

// On entry size is the buffer's capacity, on return the room the full name needs: "node" gives 5.
// A result above the capacity tells the caller that the copy was cut, and a null buffer just asks
// for the size.
aud_error_t aud_inet_get_host_name_2(char *buffer, size_t *size)
{
    char name[kHostNameSize];
    if (!readHostName(name))
        return lastSystemError();
    if (size) {
        if (buffer && *size != 0)
            aud_strlcpy(buffer, name, *size);
        *size = strlen(name) + 1;
    }
    return AUD_SUCCESS;
}

// Resolves a host and service to one address for UDP. The record is written only when an answer is
// chosen, so a failed lookup leaves it as it was.
aud_error_t aud_sockaddr_init_dns_datagram(aud_sockaddr_t *address, int family, const char *host,
                                           const char *service)
{
    if (!address)
        return AUD_ERR_INVALIDPARAMETER;
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = aud_family_to_system(family);
    // Asking for datagram sockets alone keeps getaddrinfo from repeating each address for every
    // socket type.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    struct addrinfo *answers = nullptr;
    const int failure = getaddrinfo(host, service, &hints, &answers);
    // On failure there is no answer list to free, so these cases return directly.
    switch (failure) {
    case 0:
        break;
    case EAI_ADDRFAMILY:
    case EAI_NODATA:
        return AUD_ERR_NODATA;
    case EAI_AGAIN:
        return AUD_ERR_TRYAGAIN;
    case EAI_BADFLAGS:
        return AUD_ERR_INVALIDPARAMETER;
    case EAI_FAIL:
        return AUD_ERR_FAULT;
    case EAI_FAMILY:
    case EAI_SOCKTYPE:
        return AUD_ERR_NOTSUPPORTED;
    case EAI_MEMORY:
        return AUD_ERR_NOMEMORY;
    case EAI_NONAME:
    case EAI_SERVICE:
        return AUD_ERR_NOTFOUND;
    // EAI_SYSTEM arrives here, and its real cause is in errno.
    default:
        return lastSystemError();
    }
    const struct addrinfo *chosen = answers;
    // With no family requested the first IPv4 answer wins, even if others come before it. A host
    // with IPv6 addresses alone ends as not supported.
    if (family == AUD_AF_UNSPEC) {
        // The preferred families list IPv4 alone.
        chosen = nullptr;
        for (const struct addrinfo *answer = answers; answer; answer = answer->ai_next) {
            if (answer->ai_family == AF_INET) {
                chosen = answer;
                break;
            }
        }
    }
    aud_error_t result = AUD_ERR_NOTSUPPORTED;
    if (chosen) {
        // Must come before freeaddrinfo, because chosen points into the list being freed.
        aud_sockaddr_from_system(address, chosen->ai_addr, chosen->ai_addrlen);
        result = AUD_SUCCESS;
    }
    freeaddrinfo(answers);
    return result;
}
