/*
 * Builds interface records from the kernel's address list (getifaddrs) and from sysfs, and changes
 * IPv4 addresses by running the system's ip tool. A listing picks the Ethernet-type and loopback
 * links, has each one classified, then joins it with its first IPv4 address. The lookups hold no
 * cache: each makes a new listing, copies out what matched and frees the list, so results are
 * snapshots that can go stale at once. Changes take a separate path, where name, address family
 * and mask are checked before a child process is started and its exit status becomes the result.
 */
#include "aud_interface.h"

#include "aud_env.h"
#include "aud_log.h"
#include "aud_string.h"
#include "common/QvzRegularFd.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. The address tool is started with this process's
// own environment through it.
extern char **environ;

// The carrier bit of the kernel's interface flags; <linux/if.h>, which names
// it, cannot be included beside <net/if.h>.
#ifndef IFF_LOWER_UP
#define IFF_LOWER_UP 0x10000
#endif

namespace {

// A sysfs attribute is one short line; the kernel reports each as a 4 KiB file.
constexpr long long kMaxSysfsFileBytes = 64 * 1024;

// Call this straight after the failing call: any system call in between, even a clean-up, may
// replace the error it reads.
aud_error_t lastSystemError()
{
    return aud_error_from_system_error(aud_system_error_get_last());
}

// The kernel's own rule for interface names: 1 to 15 characters, none of them
// '/', ':' or white space, and not "." or "..". A name that passes can be put
// into a sysfs path or handed to the address tool as one argument.
bool isValidInterfaceName(const char *name)
{
    // IFNAMSIZ is 16 and counts the terminator, so a name of 15 characters passes and one of 16 is
    // refused.
    if (!name || !name[0] || strlen(name) >= IFNAMSIZ)
        return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return false;
    for (const char *c = name; *c; ++c) {
        if (*c == '/' || *c == ':' || *c <= ' ' || *c == 0x7f)
            return false;
    }
    return true;
}

// Builds the path of one attribute: "eth0" with "speed" gives /sys/class/net/eth0/speed, and an
// empty item gives the interface's own directory without a trailing slash. The name check comes
// first, since a slash or ".." in the name would lead out of that directory.
bool sysfsPath(char *path, size_t size, const char *name, const char *item)
{
    if (!isValidInterfaceName(name))
        return false;
    const int length = snprintf(path, size, "/sys/class/net/%s%s%s", name, item[0] ? "/" : "", item);
    // snprintf returns the length it wanted, not the length it wrote, so a result of size or more
    // means a cut path, which could name a different file.
    return length > 0 && static_cast<size_t>(length) < size;
}

bool sysfsExists(const char *name, const char *item)
{
    char path[256];
    struct stat info;
    // The && order matters: path is filled only when sysfsPath succeeds, and stat must not see it
    // otherwise. stat follows links, so an entry such as "device" counts only if its target
    // exists.
    return sysfsPath(path, sizeof path, name, item) && stat(path, &info) == 0;
}

// A sysfs attribute opened for reading: only a regular file within a bound, so a path
// that is something else (a FIFO bound over /sys in a container) cannot hold the read.
FILE *sysfsOpen(const char *path)
{
    const int fd = QvzOpenRegularFd(path, kMaxSysfsFileBytes);
    if (fd < 0)
        return nullptr;
    FILE *file = fdopen(fd, "r");
    // After a successful fdopen the descriptor belongs to the FILE and fclose releases both. Only
    // when fdopen fails does it still have to be closed here.
    if (!file)
        close(fd);
    return file;
}

// The first line of a sysfs file, without its line end; false when unreadable
// (an interface that is down answers EINVAL for its speed).
bool sysfsRead(const char *name, const char *item, char *value, size_t size)
{
    char path[256];
    if (!sysfsPath(path, sizeof path, name, item))
        return false;
    FILE *file = sysfsOpen(path);
    if (!file)
        return false;
    // A line longer than size - 1 characters is cut and the rest is dropped. The buffer is
    // meaningful only when the result is true.
    const bool read = fgets(value, static_cast<int>(size), file) != nullptr;
    fclose(file);
    if (read)
        value[strcspn(value, "\r\n")] = '\0';
    return read;
}

// Gives the fallback both for an unreadable attribute and for text without a leading number.
// Callers pass -1, which they can tell from a real index or a usable speed.
long sysfsNumber(const char *name, const char *item, long fallback)
{
    char text[64];
    if (!sysfsRead(name, item, text, sizeof text))
        return fallback;
    char *end = nullptr;
    const long value = strtol(text, &end, 10);
    // strtol leaves end at the start of the text when it found no digits; without this test such
    // text would read as 0.
    return end != text ? value : fallback;
}

// The DEVTYPE of the interface's uevent ("bridge", "bond", "vlan", "wlan").
void sysfsDevtype(const char *name, char *devtype, size_t size)
{
    // Cleared before anything can fail, so the caller may compare the result without a status:
    // empty stands for no file, no DEVTYPE line or an unusable name.
    devtype[0] = '\0';
    char path[256];
    if (!sysfsPath(path, sizeof path, name, "uevent"))
        return;
    FILE *file = sysfsOpen(path);
    if (!file)
        return;
    char line[128];
    while (fgets(line, sizeof line, file)) {
        if (strncmp(line, "DEVTYPE=", 8) == 0) {
            line[strcspn(line, "\r\n")] = '\0';
            aud_strlcpy(devtype, line + 8, size);
            break;
        }
    }
    fclose(file);
}

// The defaults matter: classify can return without writing here, and the listing then stores the
// interface as unclassified, with speed 0 and not active.
struct Classification
{
    uint32_t kind = AUD_INTERFACE_TYPE_UNCLASSIFIED;
    uint32_t speed = 0;
    bool active = false;
};

// Sorts one interface into wired, wireless, loopback or other from the
// kernel's facts. The sysfs facts describe the interface only when sysfs was
// mounted in this network namespace; its index tells.
aud_error_t classify(const char *name, unsigned int index, unsigned short hatype, unsigned int flags,
                     Classification *out)
{
    const bool carrier = (flags & IFF_LOWER_UP) != 0;
    // Decided before sysfs is consulted, so loopback is recognised even where sysfs is absent or
    // belongs to another namespace.
    if (hatype == ARPHRD_LOOPBACK || (flags & IFF_LOOPBACK)) {
        out->kind = AUD_INTERFACE_TYPE_LOOPBACK;
        out->active = true;
        return AUD_SUCCESS;
    }
    // The name alone proves little, because another namespace may have its own "eth0". If sysfs
    // shows ifindex 2 while the kernel's list says 7, the two are different interfaces and no
    // sysfs fact is used.
    const bool sysfsMatches = sysfsExists(name, "") && sysfsNumber(name, "ifindex", -1) == static_cast<long>(index);
    if (!sysfsMatches) {
        // Nothing known of its media: an Ethernet-type interface without
        // known media, active as its carrier says.
        out->kind = AUD_INTERFACE_TYPE_OTHER;
        out->active = carrier;
        return AUD_SUCCESS;
    }
    char devtype[32];
    sysfsDevtype(name, devtype, sizeof devtype);
    // Has to precede the Ethernet test below: a bridge or bond that reports a speed would
    // otherwise be taken for wired Ethernet. Active is set without regard to carrier, so the
    // listing's up field then rests on the interface flags alone.
    if (strcmp(devtype, "bridge") == 0 || strcmp(devtype, "bond") == 0 || strcmp(devtype, "vlan") == 0
        || sysfsExists(name, "bridge") || sysfsExists(name, "bonding")) {
        out->kind = AUD_INTERFACE_TYPE_OTHER;
        out->active = true;
        return AUD_SUCCESS;
    }
    if (strcmp(devtype, "wlan") == 0 || sysfsExists(name, "wireless") || sysfsExists(name, "phy80211")) {
        // Returns before anything is written to out. The listing does not treat this code as a
        // failure: it keeps the interface as an unclassified record whose up is 0.
        if (strncmp(name, "awd", 3) == 0 || strncmp(name, "p2p", 3) == 0)
            return AUD_ERR_NOTSUPPORTED;
        out->kind = AUD_INTERFACE_TYPE_WIRELESS;
        out->active = true;
        return AUD_SUCCESS;
    }
    // Ethernet: a known speed or a physical device behind it makes it wired
    // Ethernet, otherwise it is a virtual interface without known media.
    const long speed = sysfsNumber(name, "speed", -1);
    // The condition groups as (speed > 0 || device exists). A port with its cable out, whose speed
    // cannot be read, gives -1 and is still Ethernet through its device entry, with link speed 0.
    out->kind = speed > 0 || sysfsExists(name, "device") ? AUD_INTERFACE_TYPE_ETHERNET
                                                        : AUD_INTERFACE_TYPE_OTHER;
    // A value outside 1 to 0x7fffffff is stored as 0, meaning not determined. An oversized one
    // still counted as a known speed for the kind above.
    out->speed = speed > 0 && speed <= 0x7fffffffL ? static_cast<uint32_t>(speed) : 0;
    out->active = carrier;
    return AUD_SUCCESS;
}

// Leaves the target untouched when the system address is null or not IPv4, so callers must hand in
// zeroed memory; the listing uses calloc and the address query memset. The address stays in
// network byte order and the port is 0.
void copyIpv4(aud_sockaddr_t *target, const struct sockaddr *system)
{
    if (system && system->sa_family == AF_INET) {
        struct sockaddr_in in;
        memcpy(&in, system, sizeof in);
        aud_sockaddr_init_inet(target, in.sin_addr.s_addr, 0);
    }
}

// The interface index of an address entry's name; an alias label
// ("eth0:1") belongs to the interface before the colon.
unsigned int indexOfEntryName(const char *name)
{
    char base[IFNAMSIZ + 64];
    aud_strlcpy(base, name, sizeof base);
    // Cuts at the first colon, so "eth0:1" becomes "eth0", while a name without a colon ends at
    // its own terminator and is unchanged.
    base[strcspn(base, ":")] = '\0';
    return if_nametoindex(base);
}

// Shared by the single-interface lookups: lists afresh and takes the first record the predicate
// accepts, in the kernel's order. A null out turns the lookup into a test of existence. A failed
// listing returns its own error, which callers can tell from AUD_ERR_NOTFOUND, and out is written
// only on a match.
template <typename Match>
aud_error_t findInterface(aud_interface_t *out, Match match)
{
    aud_interface_t *list = nullptr;
    size_t count = 0;
    const aud_error_t result = aud_interface_list(&list, &count);
    if (result != AUD_SUCCESS) {
        aud_interface_list_free(list);
        return result;
    }
    aud_error_t found = AUD_ERR_NOTFOUND;
    for (size_t i = 0; i < count; ++i) {
        if (match(list[i])) {
            // Copied by value, because the list is freed before returning and a pointer into it
            // would dangle.
            if (out)
                *out = list[i];
            found = AUD_SUCCESS;
            break;
        }
    }
    aud_interface_list_free(list);
    return found;
}

// The prefix length of a contiguous IPv4 mask, -1 for any other mask.
int prefixLength(uint32_t netmask)
{
    // The mask arrives in network byte order; counting from the top bit works only on the host's
    // order.
    const uint32_t mask = ntohl(netmask);
    int bits = 0;
    while (bits < 32 && (mask & (0x80000000u >> bits)))
        ++bits;
    const uint32_t expected = bits == 0 ? 0 : 0xffffffffu << (32 - bits);
    return mask == expected ? bits : -1;
}

// Runs the system's address tool with an argument list (never a shell) and
// waits for it. 0 for a zero exit status.
aud_error_t runAddressTool(const char *const *arguments)
{
    // Fixed absolute paths, tried in order, so PATH has no say in which program runs.
    static const char *const kCandidates[] = {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"};
    const char *program = nullptr;
    for (const char *candidate : kCandidates) {
        if (access(candidate, X_OK) == 0) {
            program = candidate;
            break;
        }
    }
    if (!program)
        return AUD_ERR_NOTFOUND;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool's output and error text are discarded instead of mixing with this program's; only
    // the exit status comes back.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *argv[12];
    size_t argc = 0;
    argv[argc++] = const_cast<char *>(program);
    // One slot stays free for the closing null pointer: 12 slots hold the program, up to 10
    // arguments and the null. Arguments beyond that would be dropped silently, so enlarge the
    // array before passing more; the longest call here passes 5.
    for (const char *const *argument = arguments; *argument && argc < AUD_NUM_ELEMENTS(argv) - 1; ++argument)
        argv[argc++] = const_cast<char *>(*argument);
    argv[argc] = nullptr;
    pid_t child = 0;
    const int failure = posix_spawn(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and need not set errno, so lastSystemError would
    // be the wrong source here.
    if (failure != 0)
        return aud_error_from_system_error(failure);
    int status = 0;
    // A signal can interrupt the wait while the child is still running. Waiting again also
    // collects the child, which would otherwise remain as a zombie.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return lastSystemError();
    }
    // A refused change must not read as done.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? AUD_SUCCESS : AUD_ERR_SYSTEM;
}

} // namespace

aud_error_t aud_interface_list(aud_interface_t **list, size_t *count)
{
    return aud_interface_list_with_env(nullptr, list, count);
}

// Works in two passes over one getifaddrs result: the first picks the links and so sizes the
// array, the second fills the records. On failure the outputs are null and 0; on success the
// caller owns the array and releases it with aud_interface_list_free. The environment may be null,
// which only silences the warning.
aud_error_t aud_interface_list_with_env(aud_env *env, aud_interface_t **list, size_t *count)
{
    if (!list || !count)
        return AUD_ERR_INVALIDPARAMETER;
    *list = nullptr;
    *count = 0;
    struct ifaddrs *addresses = nullptr;
    if (getifaddrs(&addresses) != 0)
        return lastSystemError();

    // These point into the getifaddrs result, which therefore must not be freed until the second
    // pass is over.
    const struct ifaddrs *taken[AUD_INTERFACE_LIST_MAX];
    size_t takenCount = 0;
    for (const struct ifaddrs *entry = addresses; entry && takenCount < AUD_INTERFACE_LIST_MAX;
         entry = entry->ifa_next) {
        // Each interface has one AF_PACKET entry carrying its link data, while its IP addresses
        // are separate entries. Picking only the former lists an interface once, however many
        // addresses it has, and also when it has none.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_name)
            continue;
        struct sockaddr_ll link;
        memcpy(&link, entry->ifa_addr, sizeof link);
        if (link.sll_hatype == ARPHRD_ETHER || link.sll_hatype == ARPHRD_LOOPBACK)
            taken[takenCount++] = entry;
    }
    // No suitable interface is a success with a null list and count 0, so callers must check the
    // count before touching the list.
    if (takenCount == 0) {
        freeifaddrs(addresses);
        return AUD_SUCCESS;
    }
    auto *records = static_cast<aud_interface_t *>(calloc(takenCount, sizeof(aud_interface_t)));
    if (!records) {
        freeifaddrs(addresses);
        return AUD_ERR_NOMEMORY;
    }

    size_t filled = 0;
    for (size_t i = 0; i < takenCount; ++i) {
        const struct ifaddrs *entry = taken[i];
        struct sockaddr_ll link;
        memcpy(&link, entry->ifa_addr, sizeof link);
        unsigned int index = link.sll_ifindex > 0 ? static_cast<unsigned int>(link.sll_ifindex) : 0;
        if (index == 0)
            index = if_nametoindex(entry->ifa_name);
        Classification classification;
        const aud_error_t result = classify(entry->ifa_name, index, link.sll_hatype, entry->ifa_flags,
                                            &classification);
        if (result != AUD_SUCCESS && result != AUD_ERR_NOTSUPPORTED) {
            if (env && env->log) {
                char message[AUD_ERROR_MESSAGE_SIZE];
                aud_log(env->log, AUD_LOGLEVEL_WARNING,
                        "%s: couldn't get media interface properties for '%s': %s (%d)",
                        "aud_interface_list_with_env", entry->ifa_name, aud_error_message(result, message),
                        result);
            }
            continue;
        }
        // The slot is claimed only after classification, so a skipped interface leaves no gap.
        // calloc has zeroed it, which is why an absent address, mask or hardware address needs no
        // further handling.
        aud_interface_t *record = &records[filled++];
        aud_strlcpy(record->name, entry->ifa_name, sizeof record->name);
        record->index = index;
        record->kind = classification.kind;
        record->link_speed = classification.speed;
        record->loopback = (entry->ifa_flags & IFF_LOOPBACK) ? 1 : 0;
        record->multicast = (entry->ifa_flags & IFF_MULTICAST) ? 1 : 0;
        // Three conditions must hold together: an enabled wired port without a cable has IFF_UP
        // but no carrier, so up is 0.
        record->up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING) && classification.active;
        if (link.sll_halen == AUD_ETHERADDR_SIZE)
            memcpy(record->etheraddr, link.sll_addr, AUD_ETHERADDR_SIZE);
        // Takes the first IPv4 entry carrying the interface's own name. An alias label such as
        // "eth0:1" does not match here; aud_interface_list_all_addresses does count it.
        for (const struct ifaddrs *address = addresses; address; address = address->ifa_next) {
            if (address->ifa_addr && address->ifa_addr->sa_family == AF_INET && address->ifa_name
                && strncmp(address->ifa_name, record->name, AUD_INTERFACE_NAME_SIZE - 1) == 0) {
                copyIpv4(&record->address, address->ifa_addr);
                copyIpv4(&record->netmask, address->ifa_netmask);
                break;
            }
        }
    }
    freeifaddrs(addresses);
    *list = records;
    *count = filled;
    return AUD_SUCCESS;
}

void aud_interface_list_free(aud_interface_t *list)
{
    free(list);
}

// The count is read as the room in pairs and then overwritten with the total found. With room for
// 2 and three addresses, two pairs are stored and the count becomes 3, so read no more pairs than
// were allocated. With null pairs it only counts. Of iface, just the index is used.
aud_error_t aud_interface_list_all_addresses(const aud_interface_t *iface, size_t *count,
                                             aud_interface_address_t *pairs)
{
    if (!iface || !count)
        return AUD_ERR_INVALIDPARAMETER;
    struct ifaddrs *addresses = nullptr;
    if (getifaddrs(&addresses) != 0)
        return lastSystemError();
    const size_t room = pairs ? *count : 0;
    size_t matched = 0;
    for (const struct ifaddrs *entry = addresses; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name)
            continue;
        if (indexOfEntryName(entry->ifa_name) != iface->index)
            continue;
        if (matched < room) {
            memset(&pairs[matched], 0, sizeof pairs[matched]);
            copyIpv4(&pairs[matched].address, entry->ifa_addr);
            copyIpv4(&pairs[matched].netmask, entry->ifa_netmask);
        }
        ++matched;
    }
    freeifaddrs(addresses);
    *count = matched;
    return AUD_SUCCESS;
}

aud_error_t aud_interface_get(aud_interface_t *out, const aud_interface_identifier_t *identifier)
{
    // Without a flag neither comparison below would run and the first interface listed would
    // match, hence the refusal.
    if (!out || !identifier || identifier->flags == 0)
        return AUD_ERR_INVALIDPARAMETER;
    return findInterface(out, [identifier](const aud_interface_t &record) {
        if ((identifier->flags & AUD_INTERFACE_IDENTIFIER_FLAG_NAME)
            && strncmp(record.name, identifier->name, AUD_INTERFACE_NAME_SIZE) != 0)
            return false;
        if ((identifier->flags & AUD_INTERFACE_IDENTIFIER_FLAG_INDEX) && record.index != identifier->index)
            return false;
        return true;
    });
}

// Accepts a reference with just one side set; with both or neither it returns
// AUD_ERR_INVALIDPARAMETER without listing anything.
aud_error_t aud_interface_get_by_idref(aud_interface_t *out, const aud_interface_idref_t *reference)
{
    if (!out || !reference)
        return AUD_ERR_INVALIDPARAMETER;
    if (reference->index != 0 && !reference->name)
        return aud_interface_get_by_index(out, reference->index);
    if (reference->name && reference->index == 0)
        return aud_interface_get_by_name(out, reference->name);
    return AUD_ERR_INVALIDPARAMETER;
}

aud_error_t aud_interface_get_by_index(aud_interface_t *out, uint32_t index)
{
    return findInterface(out, [index](const aud_interface_t &record) { return record.index == index; });
}

aud_error_t aud_interface_get_by_name(aud_interface_t *out, const char *name)
{
    if (!name)
        return AUD_ERR_INVALIDPARAMETER;
    return findInterface(out, [name](const aud_interface_t &record) { return strcmp(record.name, name) == 0; });
}

// Interfaces can share a hardware address, as a VLAN commonly does with its parent; the one listed
// first is returned.
aud_error_t aud_interface_get_by_etheraddr(aud_interface_t *out, const uint8_t *etheraddr)
{
    if (!etheraddr)
        return AUD_ERR_INVALIDPARAMETER;
    return findInterface(out, [etheraddr](const aud_interface_t &record) {
        return memcmp(record.etheraddr, etheraddr, AUD_ETHERADDR_SIZE) == 0;
    });
}

aud_error_t aud_interface_get_loopback(aud_interface_t *out)
{
    if (!out)
        return AUD_ERR_INVALIDPARAMETER;
    return findInterface(out, [](const aud_interface_t &record) { return record.loopback != 0; });
}

aud_bool_t aud_etheraddr_is_zero(const uint8_t *etheraddr)
{
    for (int i = 0; i < AUD_ETHERADDR_SIZE; ++i) {
        if (etheraddr[i] != 0)
            return AUD_FALSE;
    }
    return AUD_TRUE;
}

// One listing serves the whole array, so the entries are resolved against the same snapshot. With
// no interfaces at all it returns AUD_ERR_NOTFOUND and leaves the entries as they were; otherwise
// it succeeds, and each entry's flags tell whether it was found.
aud_error_t aud_interface_get_identifiers(aud_env *, aud_interface_identifier_t *identifiers, size_t count)
{
    if (!identifiers || count == 0)
        return AUD_ERR_INVALIDPARAMETER;
    aud_interface_t *list = nullptr;
    size_t listed = 0;
    const aud_error_t result = aud_interface_list(&list, &listed);
    if (result != AUD_SUCCESS) {
        aud_interface_list_free(list);
        return result;
    }
    if (listed == 0) {
        aud_interface_list_free(list);
        return AUD_ERR_NOTFOUND;
    }
    for (size_t i = 0; i < count; ++i) {
        aud_interface_identifier_t *identifier = &identifiers[i];
        const aud_interface_t *found = nullptr;
        // The index wins when both flags are set. An entry with index 2 and name "eth1" becomes
        // "eth0" if that is what index 2 is called now.
        if (identifier->flags & AUD_INTERFACE_IDENTIFIER_FLAG_INDEX) {
            for (size_t j = 0; j < listed && !found; ++j) {
                if (list[j].index == identifier->index)
                    found = &list[j];
            }
        } else if (identifier->flags & AUD_INTERFACE_IDENTIFIER_FLAG_NAME) {
            for (size_t j = 0; j < listed && !found; ++j) {
                if (strncmp(list[j].name, identifier->name, AUD_INTERFACE_NAME_SIZE) == 0)
                    found = &list[j];
            }
        }
        if (found) {
            aud_strlcpy(identifier->name, found->name, sizeof identifier->name);
            identifier->index = found->index;
            identifier->flags = AUD_INTERFACE_IDENTIFIER_FLAG_NAME | AUD_INTERFACE_IDENTIFIER_FLAG_INDEX;
        } else {
            // Only the flags are cleared; the old name and index stay in place, so check the flags
            // before using either.
            identifier->flags = 0;
        }
    }
    aud_interface_list_free(list);
    return AUD_SUCCESS;
}

aud_error_t aud_interface_add_address(const char *name, const aud_interface_address_t *pair)
{
    if (!name || !pair)
        return AUD_ERR_INVALIDPARAMETER;
    // The families are checked before the IPv4 members are read, as those hold an IPv4 address
    // only for that family.
    if (!isValidInterfaceName(name) || pair->address.sa.family != AUD_AF_INET
        || pair->netmask.sa.family != AUD_AF_INET)
        return AUD_ERR_INVALIDPARAMETER;
    // The tool is given a prefix length, not a mask, so a mask with gaps cannot be expressed and
    // is refused before any process starts.
    const int prefix = prefixLength(pair->netmask.in.addr);
    if (prefix < 0)
        return AUD_ERR_INVALIDPARAMETER;
    char host[AUD_INET_ADDRSTRLEN];
    aud_inet_ntoa(pair->address.in.addr, host, sizeof host);
    char address[32];
    // The longest text, 15 characters of address with "/32", is 18 characters and fits the 32
    // bytes.
    snprintf(address, sizeof address, "%s/%d", host, prefix);
    const char *const arguments[] = {"address", "add", address, "dev", name, nullptr};
    return runAddressTool(arguments);
}

// Needs no mask: the tool receives the bare address and the interface name. If the tool refuses,
// its non-zero exit status comes back as AUD_ERR_SYSTEM.
aud_error_t aud_interface_remove_address(const char *name, const aud_sockaddr_t *address)
{
    if (!name || !address)
        return AUD_ERR_INVALIDPARAMETER;
    if (!isValidInterfaceName(name) || address->sa.family != AUD_AF_INET)
        return AUD_ERR_INVALIDPARAMETER;
    char host[AUD_INET_ADDRSTRLEN];
    aud_inet_ntoa(address->in.addr, host, sizeof host);
    const char *const arguments[] = {"address", "del", host, "dev", name, nullptr};
    return runAddressTool(arguments);
}

aud_error_t aud_osx_interface_display_name_from_bsd_name(char *buffer, const char *name)
{
    const size_t kLimit = AUD_INTERFACE_NAME_SIZE - 1; // 62 characters and the terminator
    if (!buffer)
        return AUD_SUCCESS;
    buffer[0] = '\0';
    if (!name)
        return AUD_SUCCESS;
    char alias[256];
    // An unusable name, a missing alias file and an empty alias all lead to the plain system name
    // below.
    if (sysfsRead(name, "ifalias", alias, sizeof alias) && alias[0]) {
        char display[AUD_INTERFACE_NAME_SIZE + 1];
        const int length = snprintf(display, sizeof display, "%s (%s)", alias, name);
        // An alias "Studio" on "eth0" gives "Studio (eth0)", 13 characters. A combined text over
        // 62 characters is not cut, which would lose the system name at its end; the system name
        // alone is used instead.
        if (length > 0 && static_cast<size_t>(length) < kLimit) {
            aud_strlcpy(buffer, display, kLimit);
            return AUD_SUCCESS;
        }
    }
    aud_strlcpy(buffer, name, kLimit);
    return AUD_SUCCESS;
}
