/*
 * Reads or changes the local manager's interface configuration in one blocking conversation on the
 * caller's thread. Both operations create a Session and pass it to start(), which brings up the
 * environment, the client, the connection and the first options and state. The client is driven by
 * processingStep(), which waitUntil() repeats until a condition on the client holds, the deadline
 * passes or the manager refuses. Decisions rest on what the client's getters return, while the
 * event callback just prints. Leaving an operation by any return destroys the Session, which
 * undoes whatever start() had set up.
 */
#include "cmm_interfaces.h"

#include "DanteCommonEnvironment.h"
#include "common/QvzTiming.h"
#include "dante/platform_shared/aud_env.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/select.h>

namespace {

using Clock = std::chrono::steady_clock;

const char kIndent[] = "  ";

// What one operation holds: its environment reference and its client.
struct Session
{
    // Null until the setup has succeeded. The destructor tests both pointers, so a start() that
    // failed halfway gives back just what it obtained.
    aud_env *env = nullptr;
    cmm_client *client = nullptr;
    // Both deadlines count from this moment, not from the start of each wait.
    Clock::time_point start = Clock::now();

    // The client goes first because it was created with the environment; releasing that first
    // could delete the log under a living client.
    ~Session()
    {
        if (client) {
            cmm_client_disconnect(client);
            cmm_client_terminate(client);
            cmm_client_delete(client);
        }
        if (env) {
            // The shared environment's reference count has no lock of its own, and the last
            // release also deletes its log and shuts the platform down, so the release must not
            // overlap another thread's setup.
            LockDanteCommonEnvironment();
            aud_env_release(env);
            UnlockDanteCommonEnvironment();
        }
        // Redirected output is usually buffered in full; this pushes out the progress lines when
        // the operation ends.
        fflush(stdout);
    }

    // An absolute time, so waits with the same id share one budget. With a total of 31 s and 4 s
    // spent connecting, 27 s remain for everything after.
    Clock::time_point deadline(QvzTiming::Id id) const { return start + std::chrono::milliseconds(QvzTiming::Ms(id)); }
};

// How a wait on the manager ended.
enum class Waited
{
    Done,
    TimedOut,
    NoManager, // the manager's port refused our datagram: nothing listens there
};

// One processing step: wait up to the poll step (never past the deadline) for the
// socket to be readable, then let the client process. False when the socket cannot
// be watched; *refused when the client's socket reported that nothing listens on the
// manager's port (the refusal of a datagram it sent).
bool processingStep(cmm_client *client, Clock::time_point deadline, bool *refused)
{
    const aud_socket_t socket = cmm_client_get_socket(client);
    // FD_SET on a descriptor of FD_SETSIZE or more would write outside the fd_set.
    if (socket < 0 || socket >= FD_SETSIZE)
        return false;
    auto wait = std::chrono::milliseconds(QvzTiming::Ms(QvzTiming::DanteManagerPollStep));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The wait is cut to the time left: with a step of 100 ms and 30 ms to go it is 30 ms. Less
    // than a whole millisecond rounds down to 0, which makes select() a mere poll.
    if (left < wait)
        wait = left.count() > 0 ? left : std::chrono::milliseconds(0);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval timeout;
    // select() wants seconds and microseconds apart: 1250 ms becomes 1 s and 250000 us.
    timeout.tv_sec = static_cast<time_t>(wait.count() / 1000);
    timeout.tv_usec = static_cast<suseconds_t>((wait.count() % 1000) * 1000);
    // A failed wait (a signal, most likely) skips this step's processing.
    if (select(socket + 1, &readable, nullptr, nullptr, &timeout) < 0)
        return true;
    *refused = cmm_client_process(client, nullptr) == AUD_ERR_CONNREFUSED;
    // Also reached when select() ran out of time with nothing to read; the client has had its
    // processing call then too.
    return true;
}

// Processing steps until done() holds, the deadline passes or the manager's port
// refuses us. A refusal is an answer: waiting on would only sit out the deadline.
template <typename Done>
Waited waitUntil(cmm_client *client, Clock::time_point deadline, Done done)
{
    // The condition is tested before the clock, so one that already holds costs no wait, and one
    // fulfilled by the last step counts even if the deadline passed meanwhile.
    while (!done()) {
        bool refused = false;
        // A socket that cannot be watched ends the wait at once, but is reported as a timeout like
        // a passed deadline.
        if (Clock::now() >= deadline || !processingStep(client, deadline, &refused))
            return Waited::TimedOut;
        if (refused)
            return Waited::NoManager;
    }
    return Waited::Done;
}

// Turns the end of a wait into the error code the operations return: 0, 23 for a refusal, 10 for a
// timeout.
aud_error_t resultOf(Waited waited)
{
    switch (waited) {
    case Waited::Done:
        return AUD_SUCCESS;
    case Waited::NoManager:
        return AUD_ERR_CONNREFUSED;
    case Waited::TimedOut:
        break;
    }
    return AUD_ERR_TIMEDOUT;
}

// The common start: environment, client "test", connection, options and state.
aud_error_t start(Session &session)
{
    LockDanteCommonEnvironment();
    aud_error_t result = aud_env_setup(&session.env);
    UnlockDanteCommonEnvironment();
    if (result != AUD_SUCCESS) {
        // Keeps ~Session from releasing a reference that was never obtained.
        session.env = nullptr;
        return result;
    }
    // Stored in the session at once, so the returns below can leave the cleanup to the destructor.
    session.client = cmm_client_new(session.env);
    if (!session.client)
        return AUD_ERR_NOMEMORY;
    cmm_client *client = session.client;
    if ((result = cmm_client_init(client, "test")) != AUD_SUCCESS)
        return result;
    cmm_client_set_context(client, &session);
    // Set before connecting, so that the connection's own state changes are printed as well.
    cmm_client_set_event_cb(client, cmm_client_test_event);
    if ((result = cmm_client_connect(client)) != AUD_SUCCESS)
        return result;
    // This wait has the shorter connect deadline; the one for the data below runs against the
    // total.
    const Waited connected = waitUntil(client, session.deadline(QvzTiming::DanteManagerConnect), [client] {
        return cmm_client_get_connection_state(client) == CMM_CLIENT_STATE_CONNECTED;
    });
    if (connected != Waited::Done)
        return resultOf(connected);
    // Both must have arrived, since the operations use the options and the state without testing
    // them for null.
    return resultOf(waitUntil(client, session.deadline(QvzTiming::DanteManagerTotal), [client] {
        return cmm_client_get_system_options(client) && cmm_client_get_system_state(client);
    }));
}

// Looks up an offered interface by name and appends it; 4 for an unknown name.
aud_error_t addNamedInterface(cmm_config_t *config, const cmm_options_t *options, const wchar_t *name)
{
    const cmm_interface_t *offered = cmm_options_interface_with_name(options, name);
    if (!offered) {
        // The C library reads %S as a wide string, the same as %ls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
        printf("Unknown interface \"%S\"!\n", name);
#pragma GCC diagnostic pop
        return AUD_ERR_INVALIDDATA;
    }
    // The name only finds the offered entry; the configuration is filled by MAC address.
    return cmm_config_add_interface(config, options, cmm_interface_get_mac_address(offered));
}

// Prints from a local copy whose last element is forced to zero, so %ls stops inside the array
// even when the name fills its field.
void printInterface(const cmm_interface_t *iface)
{
    const uint8_t *mac = iface->mac_address;
    wchar_t name[CMM_INTERFACE_NAME_LENGTH];
    memcpy(name, iface->name, sizeof name);
    name[CMM_INTERFACE_NAME_LENGTH - 1] = 0;
    printf("%s  %ls(%02x:%02x:%02x:%02x:%02x:%02x)\n", kIndent, name, mac[0], mac[1], mac[2], mac[3], mac[4],
           mac[5]);
}

void printConfig(const cmm_config_t *config)
{
    for (uint16_t i = 0; i < cmm_config_num_interfaces(config); ++i) {
        if (const cmm_interface_t *iface = cmm_config_interface_at_index(config, i))
            printInterface(iface);
    }
}

// strnlen() is limited to one less than the buffer, which leaves room for the terminator: an
// unterminated or overlong name is cut, not overrun.
void printProcess(const cmm_process_t *process)
{
    char name[CMM_PROCESS_NAME_LENGTH];
    const size_t length = strnlen(process->name, sizeof name - 1);
    memcpy(name, process->name, length);
    name[length] = 0;
    printf("%s  %s: %d %s\n", kIndent, name, int(process->id), process->locking_configuration ? " (locked)" : "");
}

const char *connectionStateName(cmm_client_state_t state)
{
    switch (state) {
    case CMM_CLIENT_STATE_INITIALISED:
        return "INITIALISED";
    case CMM_CLIENT_STATE_CONNECTING:
        return "CONNECTING";
    case CMM_CLIENT_STATE_CONNECTED:
        return "CONNECTED";
    default:
        return "?";
    }
}

} // namespace

// One event can carry several flags, so each is tested on its own instead of in an else chain. The
// details are read back from the client, as the event itself supplies just the flags and the
// result.
void cmm_client_test_event(cmm_client *client, const cmm_client_event_info_t *info)
{
    if (!client || !info)
        return;
    printf("  Got an event, flags=0x%08x\n", unsigned(info->flags));
    if (info->flags & CMM_CLIENT_EVENT_FLAG_CONNECTION_STATE_CHANGED) {
        const cmm_client_state_t state = cmm_client_get_connection_state(client);
        printf("  Client connection state is now %s\n", connectionStateName(state));
        if (state == CMM_CLIENT_STATE_CONNECTED) {
            puts("  Info is:");
            if (const cmm_info_t *manager = cmm_client_get_system_info(client)) {
                cmm_version_t version;
                cmm_info_get_version(manager, &version);
                printf("%sVersion: %u.%u.%u\n", kIndent, unsigned(version.major), unsigned(version.minor),
                       unsigned(version.build));
                printf("%sMax Dante Networks: %u\n", kIndent, unsigned(cmm_info_max_dante_networks(manager)));
            }
        }
    }
    if (info->flags & CMM_CLIENT_EVENT_FLAG_OPTIONS_CHANGED) {
        puts("  Options have changed, now:");
        printf("%sInterfaces:\n", kIndent);
        const cmm_options_t *options = cmm_client_get_system_options(client);
        for (uint16_t i = 0; i < cmm_options_num_interfaces(options); ++i) {
            const cmm_interface_t *iface = cmm_options_interface_at_index(options, i);
            // An offered entry that is not configured still gets a line, so the printed order
            // matches the indexes.
            if (cmm_interface_is_configured(iface))
                printInterface(iface);
            else
                printf("%s  NONE\n", kIndent);
        }
    }
    if (info->flags & CMM_CLIENT_EVENT_FLAG_STATE_CHANGED) {
        puts("  State has changed, now:");
        if (const cmm_state_t *state = cmm_client_get_system_state(client)) {
            const uint16_t status = cmm_state_get_system_status(state);
            char name[CMM_DANTE_DEVICE_NAME_LENGTH];
            // Bounded like the process name, as the field may lack a terminator.
            const size_t length = strnlen(state->dante_device_name, sizeof name - 1);
            memcpy(name, state->dante_device_name, length);
            name[length] = 0;
            printf("%sSystem status: %s (%04x)\n", kIndent, cmm_system_status_to_string(status), unsigned(status));
            printf("%sDante device name: %s\n", kIndent, name);
            printf("%sCurrent config:\n", kIndent);
            printConfig(cmm_state_get_current_config(state));
            printf("%sPending config:\n", kIndent);
            printConfig(cmm_state_get_pending_config(state));
            printf("%sProcesses:\n", kIndent);
            for (uint16_t i = 0; i < cmm_state_num_processes(state); ++i)
                printProcess(cmm_state_process_at_index(state, i));
        }
    }
    if (info->flags & CMM_CLIENT_EVENT_FLAG_PROCESS_CHANGED) {
        puts("  Process has changed, now:");
        printProcess(cmm_client_get_process(client));
    }
    if (info->flags & CMM_CLIENT_EVENT_FLAG_REQUEST_COMPLETED) {
        // The result is looked at only under this flag, where it tells how the request ended.
        if (info->result != AUD_SUCCESS) {
            char text[AUD_ERROR_MESSAGE_SIZE];
            printf("  Request failed: %s\n", aud_error_message(info->result, text));
        } else {
            puts("  Request completed");
        }
    }
}

int cmm_get_interfaces(unsigned char *primary_mac, unsigned char *secondary_mac)
{
    Session session;
    // A failed start also returns 0 and leaves both buffers untouched. A caller that wants to
    // notice this has to fill them with a known value beforehand.
    if (start(session) != AUD_SUCCESS)
        return 0;
    const cmm_config_t *current = cmm_state_get_current_config(cmm_client_get_system_state(session.client));
    const cmm_interface_t *primary = cmm_config_interface_at_index(current, 0);
    const cmm_interface_t *secondary = cmm_config_interface_at_index(current, 1);
    // Either buffer may be null when the caller does not want that slot.
    if (primary && primary_mac)
        memcpy(primary_mac, cmm_interface_get_mac_address(primary), CMM_MAC_ADDRESS_SIZE);
    if (secondary && secondary_mac)
        memcpy(secondary_mac, cmm_interface_get_mac_address(secondary), CMM_MAC_ADDRESS_SIZE);
    return 0;
}

aud_error_t cmm_set_interfaces(const wchar_t *primary, const wchar_t *secondary)
{
    Session session;
    aud_error_t result = start(session);
    if (result != AUD_SUCCESS)
        return result;
    cmm_client *client = session.client;
    const cmm_options_t *options = cmm_client_get_system_options(client);
    cmm_config_t *config = cmm_client_get_temp_config(client);
    // The temporary configuration is borrowed from the client, so it is emptied before use and not
    // freed here.
    cmm_config_reset(config);

    // The order of the add calls decides the slots: primary first, secondary second. Without a
    // primary name a null interface takes slot 0, so a secondary cannot move up into it.
    result = primary ? addNamedInterface(config, options, primary) : cmm_config_add_null_interface(config);
    if (result != AUD_SUCCESS)
        return result;
    const uint16_t networks = cmm_info_max_dante_networks(cmm_client_get_system_info(client));
    if (secondary) {
        if (networks < 2) {
            puts("Eror: cannot configure secondary interface a non-redundant system!");
            return AUD_ERR_INVALIDDATA;
        }
        if ((result = addNamedInterface(config, options, secondary)) != AUD_SUCCESS)
            return result;
    } else if (networks >= 2) {
        // A redundant system gets both slots filled. With two networks, a primary name and no
        // secondary, the configuration holds the named interface and then a null one; with one
        // network it ends after the primary.
        if ((result = cmm_config_add_null_interface(config)) != AUD_SUCCESS)
            return result;
    }

    cmm_system_config_t change;
    // The flag marks the configuration as the part to change; lock is set as well so that it holds
    // no stray value.
    change.flags = CMM_SYSTEM_CONFIG_FLAG_CONFIG;
    change.config = config;
    change.lock = 0;
    if ((result = cmm_client_set_system_config(client, &change)) != AUD_SUCCESS) {
        char text[AUD_ERROR_MESSAGE_SIZE];
        printf("Error sending config: %s\n", aud_error_message(result, text));
        return result;
    }
    // The state held now is the one from before the request's answer.
    if (!cmm_state_get_pending_config(cmm_client_get_system_state(client))) {
        puts("Action complete, no pending changes");
        return AUD_SUCCESS;
    }
    puts("Action complete, waiting for pending configuration to be applied..");
    // Runs against the same total as start(), so a slow connection shortens it. The request has
    // already been sent here: an error from this wait does not mean that the change was withdrawn.
    const Waited applied = waitUntil(client, session.deadline(QvzTiming::DanteManagerTotal), [client] {
        return !cmm_state_get_pending_config(cmm_client_get_system_state(client));
    });
    if (applied != Waited::Done)
        return resultOf(applied);
    puts("Action complete, configuration has been applied!");
    return AUD_SUCCESS;
}
