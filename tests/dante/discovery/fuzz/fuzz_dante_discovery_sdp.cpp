// Fuzz target for the SAP header check and the SDP reader behind it, and for the
// AES67 stream list that applies what they read.
//
// Built with clang it is a libFuzzer target; built without, the same file gets a
// main that replays the seed corpus, so CTest always runs it.

#include "dante/src/discovery/db_browse.h"
#include "dante/src/discovery/dante_sdp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMaxInput = 2048; // the receive buffer holds 500 bytes; more only slows the search

// The reader prints one line for a bad header; the fuzzer's output stays clean.
void Silence()
{
    if (!freopen("/dev/null", "w", stdout))
        abort();
}

db_browse_sap_t *Sap()
{
    static db_browse_sap_t *sap = [] {
        db_browse_sap_t *made = nullptr;
        if (db_browse_sap_new(nullptr, &made) != AUD_SUCCESS)
            abort();
        return made;
    }();
    return sap;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Silence();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    // The reader terminates lines in place: it gets a copy of exactly the bytes
    // given, so reading past them is a finding.
    std::vector<uint8_t> datagram(data, data + size);
    sdp_parsed_structure_t parsed;
    memset(&parsed, 0, sizeof parsed);
    if (get_sdp_parsed_structure(datagram.empty() ? nullptr : datagram.data(), datagram.size(), &parsed) == AUD_SUCCESS) {
        // Texts are terminated within their fields.
        if (!memchr(parsed.sdp.session_name, 0, sizeof parsed.sdp.session_name)
            || !memchr(parsed.sdp.ptp_domain, 0, sizeof parsed.sdp.ptp_domain)
            || !memchr(parsed.sdp.media_title, 0, sizeof parsed.sdp.media_title))
            abort();
    }
    std::vector<uint8_t> again(data, data + std::min(size, size_t(DB_BROWSE_SAP_BUFFER_SIZE)));
    db_browse_sap_parse(Sap(), again.empty() ? nullptr : again.data(), again.size());
    if (db_browse_get_aes67_node_count(Sap()) > 64)
        db_browse_aes67_delete_all(Sap());
    return 0;
}
