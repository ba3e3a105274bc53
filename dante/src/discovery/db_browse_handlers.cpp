// What each Dante advert carries in its TXT record, how every value is read, and
// the tree update that follows a resolved or lost advert. A TXT value arrives
// with a length and no terminator: it is copied into a bounded, terminated
// buffer before any text function sees it, and never read past its length.

#include "dante/src/discovery/db_browse_private.h"

#include "dante/platform_shared/aud_log.h"
#include "dante/platform_shared/aud_string.h"
#include "dante/src/tools/dt_dnssd_txt.h"
#include "dante/src/tools/dt_text.h"

#include <arpa/inet.h>
#include <cstring>

namespace {

// Serves both as the size of the pairs array and as the limit handed to dt_dnssd_txt_unpack, so
// the two cannot drift apart.
constexpr size_t kMaxMediaPairs = 32;

// One TXT value in three distinguishable states: key absent (present false), key there without a
// value (present true, length 0), and key with text. Handlers that treat a key as required test
// both present and length. The text array has 256 places because a value length is a single byte:
// up to 255 characters and a terminator.
struct TxtValue
{
    bool present = false;
    char text[256] = {};
    size_t length = 0;
};

// The value of key, terminated; present with an empty text for "key" or "key=".
TxtValue ReadValue(uint16_t length, const uint8_t *txt, const char *key)
{
    TxtValue value;
    // A null record and a missing key give the same answer: present false, length 0 and an empty
    // text, so callers need no null test of their own before calling.
    if (!txt || !dnssd_txt_contains_key(length, txt, key))
        return value;
    value.present = true;
    uint8_t size = 0;
    const void *bytes = dnssd_txt_get_value(length, txt, key, &size);
    // A key without a value ends with present true and length 0. The copy needs no bounds test
    // because size is a uint8_t: the largest value, 255 bytes, still leaves text[255] for the
    // terminator.
    if (bytes && size) {
        memcpy(value.text, bytes, size);
        value.length = size;
    }
    value.text[value.length] = '\0';
    return value;
}

// Leading decimal digits as an unsigned number, wrapping as a 32-bit value.
uint32_t Decimal(const char *text)
{
    // Cannot report failure: text without a leading digit yields 0, so "x" and "0" look alike to
    // the caller. "48000" gives 48000, "24 16" stops at the space and gives 24, and "4294967297"
    // wraps to 1.
    uint32_t value = 0;
    for (const char *p = text; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    return value;
}

// Unlike Decimal it demands at least one digit and moves *text past the digits it took, so the
// caller can look at the separator next. On failure neither *text nor *value is written.
bool ReadNumber(const char **text, uint32_t *value)
{
    const char *p = *text;
    if (*p < '0' || *p > '9')
        return false;
    uint32_t v = 0;
    while (*p >= '0' && *p <= '9')
        v = v * 10u + static_cast<uint32_t>(*p++ - '0');
    *value = v;
    *text = p;
    return true;
}

// "%u.%u.%u": at least the first number; the ones missing are 0; each number is
// cut to the width of its field.
bool ReadVersion(const char *text, dante_version_t *version)
{
    uint32_t numbers[3] = {0, 0, 0};
    const char *p = text;
    int read = 0;
    while (read < 3) {
        // A dot is expected only between numbers, not before the first, so ".5" fails at once with
        // nothing read.
        if (read > 0) {
            if (*p != '.')
                break;
            ++p;
        }
        // A dot with no digits behind it ends the reading but is not an error in itself: "4."
        // still counts one number and gives 4.0.0.
        if (!ReadNumber(&p, &numbers[read]))
            break;
        ++read;
    }
    // On failure the caller's version is left as it was; the media device handler relies on this
    // to keep its zero default.
    if (read == 0)
        return false;
    // The casts keep the low bits: 300 in the first place is stored as 44, and 70000 in the third
    // as 4464.
    version->major = static_cast<uint8_t>(numbers[0]);
    version->minor = static_cast<uint8_t>(numbers[1]);
    version->build = static_cast<uint16_t>(numbers[2]);
    return true;
}

// Exactly count hex digits as count / 2 bytes.
bool ReadHexId(const TxtValue &value, size_t count, uint8_t *out, bool *wrongSize)
{
    *wrongSize = !value.present || value.length != count;
    // A missing key or another length ends here, before out is touched. The flag lets callers log
    // this case apart from text of the right length that does not convert.
    if (*wrongSize)
        return false;
    // A conversion that stops early returns fewer bytes and counts as a failure: 16 digits must
    // give 8 bytes, 8 digits must give 4.
    return dt_hex_to_bytes(value.text, out, count / 2) == count / 2;
}

// The pointer is borrowed from the resolve, so it must not be kept beyond the resolve's own life.
const char *InstanceName(const db_resolve_t *resolve)
{
    return resolve->name;
}

// The result is passed on untested; the tree functions called here answer a null tree with
// AUD_ERR_INVALIDPARAMETER.
db_browse_network_t *Tree(const db_browse_t *browse)
{
    return db_browse_get_network(browse);
}

// The handlers return void, so an error is left in pending_error for others to pick up. A later
// failure overwrites an earlier one, and no handler here resets it on success.
void Failed(db_browse_t *browse, aud_error_t result)
{
    browse->pending_error = result;
}

} // namespace

// No key is required here. Whatever is missing or unreadable goes to the tree as zero, empty text
// or null, which replaces the value held from an earlier advert: an advert describes the full
// state, not a difference.
void db_browse_media_device_resolved(db_resolve_t *resolve, const char *target_name, uint16_t, uint16_t txt_length,
                                     const uint8_t *txt)
{
    db_browse_t *browse = resolve->browse;
    aud_log_t *log = db_browse_log(browse);
    const char *name = InstanceName(resolve);
    aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: Resolved media device \"%s\"\n", "db_browse_media_device_resolved", name);
    dante_version_t arcp = {};
    dante_version_t arcpMin = {};
    dante_version_t router = {};
    char routerInfo[64] = "";
    dante_id64_t maker = {};
    dante_id64_t model = {};
    // The flags tell "no id in the advert" apart from an id that was read; without one the tree
    // gets nullptr and clears its stored id.
    bool haveMaker = false;
    bool haveModel = false;

    dt_dnssd_txt_nvpair_t pairs[kMaxMediaPairs];
    // A null record gives a count of 0, the loop does not run, and the device is still added with
    // its defaults.
    const int count = txt ? dt_dnssd_txt_unpack(pairs, kMaxMediaPairs, txt, txt_length) : 0;
    for (int i = 0; i < count; ++i) {
        size_t valueLength = 0;
        const char *value = dt_dnssd_txt_nvpair_value(&pairs[i], &valueLength);
        // A key that stands alone has a null value here and is skipped, leaving the default for
        // that key.
        if (!value)
            continue;
        // The extra place is for the terminator, which the version and id readers below need to
        // find the end.
        char text[DT_DNSSD_TXT_MAXLEN + 1];
        memcpy(text, value, valueLength);
        text[valueLength] = '\0';
        const char *key = dt_dnssd_txt_nvpair_name(&pairs[i]);
        if (strcmp(key, "arcp_vers") == 0) {
            // The result can be ignored because a failed read leaves the version at zero. If the
            // pairs hold one key twice, the later readable value wins.
            ReadVersion(text, &arcp);
        } else if (strcmp(key, "arcp_min") == 0) {
            ReadVersion(text, &arcpMin);
        } else if (strcmp(key, "router_vers") == 0) {
            ReadVersion(text, &router);
        } else if (strcmp(key, "router_info") == 0) {
            aud_strlcpy(routerInfo, text, sizeof routerInfo);
        } else if (strcmp(key, "mf") == 0) {
            // The id is parsed into a local first, so a failed parse cannot disturb a maker
            // accepted from an earlier pair.
            dante_id64_t id;
            if (dante_id64_from_dnssd_text(&id, text)) {
                maker = id;
                haveMaker = true;
            }
        } else if (strcmp(key, "model") == 0) {
            dante_id64_t id;
            if (dante_id64_from_dnssd_text(&id, text)) {
                model = id;
                haveModel = true;
            }
        }
    }
    // The tree sets network_changed_mark when something really changed and does not reset it
    // otherwise, so the mark can gather the effect of many adverts.
    const aud_error_t result = db_browse_network_add_media_device_on_network(
        Tree(browse), resolve->network, name, target_name, &arcp, &arcpMin, &router, routerInfo,
        haveMaker ? &maker : nullptr, haveModel ? &model : nullptr, &browse->network_changed_mark);
    if (result != AUD_SUCCESS) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Error adding media device \"%s\" to tree\n",
                "db_browse_media_device_resolved", name);
        Failed(browse, result);
    }
}

// A lost advert brings no TXT record, just the name and the network. The result is dropped, so a
// name the tree does not hold has no effect.
void db_browse_media_device_lost(db_browse_t *browse, unsigned int network, const char *name)
{
    db_browse_network_remove_media_device_on_network(Tree(browse), network, name, &browse->network_changed_mark);
}

namespace {

// Splits "channel@device" at its first '@', each part cut to 31 characters.
bool SplitChannelName(const char *instance, dante_name_t channel, dante_name_t device)
{
    // With two signs the first one splits: "a@b@c" gives channel "a" and device "b@c". Without one
    // the outputs stay unwritten and must not be used after a false return.
    const char *at = strchr(instance, '@');
    if (!at)
        return false;
    size_t length = static_cast<size_t>(at - instance);
    // Resolved and lost adverts go through the same cut, so a long channel name stored in its
    // short form is looked up in that same form when it goes away.
    if (length > DANTE_NAME_LENGTH - 1)
        length = DANTE_NAME_LENGTH - 1;
    memcpy(channel, instance, length);
    // memcpy stops in the middle of instance, where there is no terminator to copy, so one is
    // added by hand.
    channel[length] = '\0';
    aud_strlcpy(device, at + 1, DANTE_NAME_LENGTH);
    return true;
}

} // namespace

// The name and the keys "id", "rate" and "enc" are checked before the tree is touched. A missing
// one is logged and the advert dropped without setting pending_error; too many encodings and tree
// failures do set it.
void db_browse_media_channel_resolved(db_resolve_t *resolve, const char *, uint16_t, uint16_t txt_length,
                                      const uint8_t *txt)
{
    db_browse_t *browse = resolve->browse;
    aud_log_t *log = db_browse_log(browse);
    const char *fn = "db_browse_media_channel_resolved";
    const char *name = InstanceName(resolve);
    aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: starting(channel=\"%s\")\n", fn, name);
    dante_name_t channelName;
    dante_name_t deviceName;
    if (!SplitChannelName(name, channelName, deviceName)) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Browse error:... no '@' in name \"%s\"\n", fn, name);
        return;
    }
    const TxtValue id = ReadValue(txt_length, txt, "id");
    if (!id.present || id.length == 0) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Resolve error: txt record 'id' field missing or empty for channel \"%s\"\n",
                fn, name);
        return;
    }
    // The id is cut to 16 bits, so "65537" becomes channel 1, and text without a leading digit
    // becomes channel 0.
    const uint16_t channelId = static_cast<uint16_t>(Decimal(id.text));
    // The mere presence of "default" decides: with it the advert names the channel itself, without
    // it the name is a label on that channel. Its value is not looked at.
    const bool isChannel = txt && dnssd_txt_contains_key(txt_length, txt, "default");
    const TxtValue rate = ReadValue(txt_length, txt, "rate");
    if (!rate.present || rate.length == 0) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'rate' field missing or empty for channel \"%s\"\n",
                fn, name);
        return;
    }
    dante_formats_t formats;
    // The clearing must come before the fields are set, and both before the first
    // dante_formats_add_encoding, which works on this struct.
    memset(&formats, 0, sizeof formats);
    formats._reserved = DANTE_FORMATS_MAX_NON_PCM_ENCODINGS;
    formats.samplerate = Decimal(rate.text);
    const TxtValue enc = ReadValue(txt_length, txt, "enc");
    if (!enc.present || enc.length == 0) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'enc' field missing or empty for channel \"%s\"\n",
                fn, name);
        return;
    }
    // One entry more than there are spaces: "24 16 32" has two spaces and counts 3. A doubled
    // space counts as an extra entry, which the loop below reads as 0.
    size_t encodings = 1;
    for (size_t i = 0; i < enc.length; ++i) {
        if (enc.text[i] == ' ')
            ++encodings;
    }
    // The limit is tested on the count, before anything is added, so a too long list is refused
    // whole and not cut short.
    if (encodings > DANTE_FORMATS_MAX_NON_PCM_ENCODINGS) {
        aud_log(log, AUD_LOGLEVEL_ERROR,
                "%s: Resolve error: out of memory while allocating encodings for channel \"%s\"\n", fn, name);
        Failed(browse, AUD_ERR_NOMEMORY);
        return;
    }
    const char *p = enc.text;
    for (size_t i = 0; i < encodings; ++i) {
        // Decimal stops at the space by itself, so the list is walked in place with no need to cut
        // it into pieces.
        dante_formats_add_encoding(&formats, static_cast<dante_encoding_t>(Decimal(p)));
        const char *space = strchr(p, ' ');
        // The count covers the whole value length, whereas strchr stops at a terminator. This exit
        // ends the walk if a zero byte inside the value hides the remaining spaces.
        if (!space)
            break;
        p = space + 1;
    }
    aud_error_t result;
    if (isChannel)
        result = db_browse_network_add_media_channel_on_network(Tree(browse), resolve->network, deviceName,
                                                                channelName, channelId, &formats,
                                                                &browse->network_changed_mark);
    else
        result = db_browse_network_add_media_label_on_network(Tree(browse), resolve->network, deviceName,
                                                              channelName, channelId, &formats,
                                                              &browse->network_changed_mark);
    // The tree stores its own struct copy when it creates a channel, so clearing the local does
    // not reach the tree.
    memset(&formats, 0, sizeof formats);
    if (result != AUD_SUCCESS) {
        char message[AUD_ERROR_MESSAGE_SIZE];
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Resolve error: failed to add network channel \"%s\": %s\n", fn, name,
                aud_error_message(result, message));
        Failed(browse, result);
    }
    aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: finished\n", fn);
}

// The name alone does not say whether a channel or a label went away, so a single tree call looks
// for both.
void db_browse_media_channel_lost(db_browse_t *browse, unsigned int network, const char *name)
{
    dante_name_t channelName;
    dante_name_t deviceName;
    if (!SplitChannelName(name, channelName, deviceName)) {
        aud_log(db_browse_log(browse), AUD_LOGLEVEL_ERROR, "%s: Browse error:... no '@' in name \"%s\"\n",
                "db_browse_media_channel_lost", name);
        return;
    }
    db_browse_network_remove_media_channel_or_label_on_network(Tree(browse), network, deviceName, channelName,
                                                               &browse->network_changed_mark);
}

// "id" and "process" are required. "vid" and "vba" may be missing but must be well formed when
// present. "mf" and "model" may be missing or unreadable. A refused advert leaves the tree and
// pending_error untouched.
void db_browse_conmon_device_resolved(db_resolve_t *resolve, const char *target_name, uint16_t, uint16_t txt_length,
                                      const uint8_t *txt)
{
    db_browse_t *browse = resolve->browse;
    aud_log_t *log = db_browse_log(browse);
    const char *fn = "db_browse_conmon_device_resolved";
    const char *name = InstanceName(resolve);
    dante_instance_id_t instance = {};
    bool wrongSize = false;
    // The temporary TxtValue lives until the end of this full expression, long enough for
    // ReadHexId to read it by reference. Sixteen digits fill eight bytes of the device id.
    if (!ReadHexId(ReadValue(txt_length, txt, "id"), 16, instance.device_id.data, &wrongSize)) {
        aud_log(log, AUD_LOGLEVEL_ERROR,
                wrongSize ? "%s: Resolve Error: txt record 'id' field missing or empty for conmon device \"%s\"\n"
                          : "%s: Resolve Error: txt record 'id' field has insufficient data for conmon device \"%s\"\n",
                fn, name);
        return;
    }
    const TxtValue process = ReadValue(txt_length, txt, "process");
    if (!process.present || process.length == 0) {
        aud_log(log, AUD_LOGLEVEL_ERROR,
                "%s: Resolve Error: txt record 'process' field missing or empty for conmon device \"%s\"\n", fn, name);
        return;
    }
    instance.process_id = static_cast<uint16_t>(Decimal(process.text));
    dante_id64_t vendor = {};
    const TxtValue vid = ReadValue(txt_length, txt, "vid");
    // An absent "vid" leaves the vendor zero, which the tree's getter reports as null. A present
    // but empty one has the wrong length and drops the advert.
    if (vid.present && !ReadHexId(vid, 16, vendor.data, &wrongSize)) {
        aud_log(log, AUD_LOGLEVEL_ERROR,
                wrongSize ? "%s: Resolve Error: txt record 'vid' field missing or empty for conmon device \"%s\"\n"
                          : "%s: Resolve Error: txt record 'vid' field has insufficient data for conmon device \"%s\"\n",
                fn, name);
        return;
    }
    uint8_t broadcast[4] = {};
    const TxtValue vba = ReadValue(txt_length, txt, "vba");
    if (vba.present) {
        const char *p = vba.text;
        // Left without initial values because it is read only after the loop has filled the four
        // places.
        uint32_t parts[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            if (i > 0) {
                ok = *p == '.';
                // The step is taken even when the dot is missing and may go past the terminator.
                // That place is not read: ok is then false, and the && below skips ReadNumber.
                ++p;
            }
            ok = ok && ReadNumber(&p, &parts[i]);
        }
        // Fewer than four numbers, an empty value or another separator drops the advert. Text
        // after the fourth number is not examined.
        if (!ok) {
            aud_log(log, AUD_LOGLEVEL_ERROR,
                    "%s: Resolve Error: txt record 'vsb' field has invalid data for conmon device \"%s\"\n", fn, name);
            return;
        }
        // Each number is cut to one byte, so 300 is stored as 44.
        for (int i = 0; i < 4; ++i)
            broadcast[i] = static_cast<uint8_t>(parts[i]);
    }
    // An empty value would mean "read up to eighteen characters" to the prefix
    // reader; a value is never read past its own length.
    dante_id64_t maker = {};
    dante_id64_t model = {};
    const TxtValue mf = ReadValue(txt_length, txt, "mf");
    const TxtValue md = ReadValue(txt_length, txt, "model");
    // Length 0 covers both a missing and an empty value. When the reader refuses the text, the
    // tree gets null and clears the stored id, but the advert is kept.
    const bool haveMaker = mf.length > 0 && dante_id64_from_dnssd_text_prefix(&maker, mf.text, mf.length, 0);
    const bool haveModel = md.length > 0 && dante_id64_from_dnssd_text_prefix(&model, md.text, md.length, 0);
    aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: Adding conmon device \"%s\" (target_name='%s')\n", fn, name, target_name);
    const aud_error_t result = db_browse_network_add_conmon_device_on_network(
        Tree(browse), resolve->network, name, target_name, &instance, &vendor, broadcast, haveMaker ? &maker : nullptr,
        haveModel ? &model : nullptr, &browse->network_changed_mark);
    if (result != AUD_SUCCESS) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Error adding conmon device \"%s\" to tree\n", fn, name);
        Failed(browse, result);
    }
}

void db_browse_conmon_device_lost(db_browse_t *browse, unsigned int network, const char *name)
{
    aud_log(db_browse_log(browse), AUD_LOGLEVEL_DEBUG, "%s: Removing conmon device \"%s\" from network %u\n",
            "db_browse_conmon_device_lost", name, network);
    db_browse_network_remove_conmon_device_on_network(Tree(browse), network, name, &browse->network_changed_mark);
}

namespace {

// Safe mode and upgrade mode differ only in the version key, the tree operation
// and the texts; both record the advert even when "id" or "process" is bad.
void ModeDeviceResolved(db_resolve_t *resolve, const char *target_name, uint16_t txt_length, const uint8_t *txt,
                        bool safe)
{
    db_browse_t *browse = resolve->browse;
    aud_log_t *log = db_browse_log(browse);
    // The name of the public entry point goes into the log, because this shared helper would
    // otherwise hide which mode was resolved.
    const char *fn = safe ? "db_browse_safe_mode_device_resolved" : "db_browse_upgrade_mode_device_resolved";
    const char *name = InstanceName(resolve);
    const TxtValue versionValue = ReadValue(txt_length, txt, safe ? "safe" : "upgr");
    // A missing version key is not an error: the device is recorded with version 0.
    const uint16_t version = versionValue.present ? static_cast<uint16_t>(Decimal(versionValue.text)) : 0;
    dante_instance_id_t instance = {};
    bool wrongSize = false;
    // With a missing or wrongly sized id the device id stays zero and the work goes on; the tree's
    // safe mode getter then answers null in place of the id.
    if (!ReadHexId(ReadValue(txt_length, txt, "id"), 16, instance.device_id.data, &wrongSize)) {
        if (wrongSize)
            aud_log(log, AUD_LOGLEVEL_ERROR,
                    safe ? "%s: Resolve Error: txt record 'id' field missing or empty for safe mode conmon device \"%s\"\n"
                         : "%s: Resolve Error: txt record 'id' field missing or empty for upgrade mode conmon device \"%s\"\n",
                    fn, name);
        else
            aud_log(log, AUD_LOGLEVEL_ERROR,
                    "%s: Resolve Error: txt record 'id' field has insufficient data for conmon device \"%s\"\n", fn,
                    name);
    }
    const TxtValue process = ReadValue(txt_length, txt, "process");
    if (process.present && process.length > 0)
        instance.process_id = static_cast<uint16_t>(Decimal(process.text));
    else
        aud_log(log, AUD_LOGLEVEL_ERROR,
                "%s: Resolve Error: txt record 'process' field missing or empty for conmon device \"%s\"\n", fn, name);
    // In both mode calls the change mark comes before the version, unlike the other add calls,
    // where the mark is last.
    const aud_error_t result =
        safe ? db_browse_network_add_safe_mode_device_on_network(Tree(browse), resolve->network, name, target_name,
                                                                  &instance, &browse->network_changed_mark, version)
             : db_browse_network_add_upgrade_mode_device_on_network(Tree(browse), resolve->network, name, target_name,
                                                                    &instance, &browse->network_changed_mark, version);
    if (result != AUD_SUCCESS) {
        aud_log(log, AUD_LOGLEVEL_ERROR,
                safe ? "%s: Error adding safe mode device \"%s\" on network %u to tree\n"
                     : "%s: Error adding upgrade mode device \"%s\" on network %u to tree\n",
                fn, name, resolve->network);
        Failed(browse, result);
    }
}

} // namespace

// Drops the port, which mode adverts do not use, and selects the "safe" key and the safe mode tree
// call.
void db_browse_safe_mode_device_resolved(db_resolve_t *resolve, const char *target_name, uint16_t,
                                         uint16_t txt_length, const uint8_t *txt)
{
    ModeDeviceResolved(resolve, target_name, txt_length, txt, true);
}

void db_browse_safe_mode_device_lost(db_browse_t *browse, unsigned int network, const char *name)
{
    aud_log(db_browse_log(browse), AUD_LOGLEVEL_DEBUG, "%s: Removing safe mode device \"%s\" from network %u\n",
            "db_browse_safe_mode_device_lost", name, network);
    db_browse_network_remove_safe_mode_device_on_network(Tree(browse), network, name, &browse->network_changed_mark);
}

// The same path with the flag false, which selects the "upgr" key and the upgrade mode tree call.
void db_browse_upgrade_mode_device_resolved(db_resolve_t *resolve, const char *target_name, uint16_t,
                                            uint16_t txt_length, const uint8_t *txt)
{
    ModeDeviceResolved(resolve, target_name, txt_length, txt, false);
}

void db_browse_upgrade_mode_device_lost(db_browse_t *browse, unsigned int network, const char *name)
{
    aud_log(db_browse_log(browse), AUD_LOGLEVEL_DEBUG, "%s: Removing upgrade mode device \"%s\" from network %u\n",
            "db_browse_upgrade_mode_device_lost", name, network);
    db_browse_network_remove_upgrade_mode_device_on_network(Tree(browse), network, name,
                                                            &browse->network_changed_mark);
}

// The strictest handler: "id", "process", "vers_min" and "vers_curr" must be present and readable.
// The checks come before the tree call, so a bad advert leaves an existing device as it was.
void db_browse_via_device_resolved(db_resolve_t *resolve, const char *target_name, uint16_t port,
                                   uint16_t txt_length, const uint8_t *txt)
{
    db_browse_t *browse = resolve->browse;
    aud_log_t *log = db_browse_log(browse);
    const char *fn = "db_browse_via_device_resolved";
    const char *name = InstanceName(resolve);
    // The port arrives in network byte order and is turned once here; the tree and its getter hold
    // it in host order. The other handlers leave the port unused.
    const uint16_t targetPort = ntohs(port);
    // Eight hex digits give the first four bytes of the device id; the rest stay zero.
    dante_instance_id_t instance = {};
    bool wrongSize = false;
    // The length must match exactly, so the 16-digit id that conmon devices carry would be refused
    // here.
    if (!ReadHexId(ReadValue(txt_length, txt, "id"), 8, instance.device_id.data, &wrongSize)) {
        aud_log(log, AUD_LOGLEVEL_ERROR,
                wrongSize ? "%s: Resolve Error: txt record 'id' field missing or empty for via device \"%s\"\n"
                          : "%s: Resolve Error: txt record 'id' field has insufficient data for via device \"%s\"\n",
                fn, name);
        return;
    }
    const TxtValue process = ReadValue(txt_length, txt, "process");
    if (!process.present || process.length == 0) {
        aud_log(log, AUD_LOGLEVEL_ERROR,
                "%s: Resolve Error: txt record 'process' field missing or empty for via device \"%s\"\n", fn, name);
        return;
    }
    instance.process_id = static_cast<uint16_t>(Decimal(process.text));
    dante_version_t minVersion = {};
    dante_version_t currVersion = {};
    const TxtValue versMin = ReadValue(txt_length, txt, "vers_min");
    if (!versMin.present || versMin.length == 0) {
        aud_log(log, AUD_LOGLEVEL_ERROR,
                "%s: Resolve Error: txt record 'vers_min' field missing or empty for via device \"%s\"\n", fn, name);
        return;
    }
    // Shared by both versions, one after the other. A value longer than 63 characters is cut
    // before it is parsed.
    char text[64];
    aud_strlcpy(text, versMin.text, sizeof text);
    // Unlike the media device handler, an unreadable version ends the work here. One number is
    // enough, so "4" passes as 4.0.0.
    if (!ReadVersion(text, &minVersion)) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'vers_min' has invalid data for via device \"%s\"\n",
                fn, name);
        return;
    }
    const TxtValue versCurr = ReadValue(txt_length, txt, "vers_curr");
    if (!versCurr.present || versCurr.length == 0) {
        aud_log(log, AUD_LOGLEVEL_ERROR,
                "%s: Resolve Error: txt record 'vcp_curr' field missing or empty for via device \"%s\"\n", fn, name);
        return;
    }
    aud_strlcpy(text, versCurr.text, sizeof text);
    if (!ReadVersion(text, &currVersion)) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Resolve Error: txt record 'vcp_curr' has invalid data for via device \"%s\"\n",
                fn, name);
        return;
    }
    aud_log(log, AUD_LOGLEVEL_DEBUG, "%s: Adding via device \"%s\" (target_name='%s' target_port=%d)\n", fn, name,
            target_name, targetPort);
    const aud_error_t result =
        db_browse_network_add_via_device_on_network(Tree(browse), resolve->network, name, target_name, targetPort,
                                                    &instance, &minVersion, &currVersion, &browse->network_changed_mark);
    if (result != AUD_SUCCESS) {
        aud_log(log, AUD_LOGLEVEL_ERROR, "%s: Error adding via device \"%s\" to tree\n", fn, name);
        Failed(browse, result);
    }
}

void db_browse_via_device_lost(db_browse_t *browse, unsigned int network, const char *name)
{
    aud_log(db_browse_log(browse), AUD_LOGLEVEL_DEBUG, "%s: Removing via device \"%s\" from network %u\n",
            "db_browse_via_device_lost", name, network);
    db_browse_network_remove_via_device_on_network(Tree(browse), network, name, &browse->network_changed_mark);
}
