// Fuzz target for the DNS-SD TXT record reader: whole-record and cursor
// unpacking, counting, the dump, and packing back what was read.
//
// In the fuzzing build it is a libFuzzer target; otherwise FuzzCorpusMain.h
// replays the seed corpus.

#include "dante/src/tools/dt_dnssd_txt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMaxInput = 4096;
constexpr size_t kPairs = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    // The dump is a diagnostic print; keep it off the fuzzer's output.
    static FILE *quiet = freopen("/dev/null", "w", stdout);
    (void)quiet;

    static dt_dnssd_txt_nvpair_t pairs[kPairs];
    static dt_dnssd_txt_nvpair_t again[kPairs];
    const int filled = dt_dnssd_txt_unpack(pairs, kPairs, data, size);
    const int counted = dt_dnssd_txt_count_pairs(data, size);
    if (filled >= 0 && counted != filled)
        abort();
    if (filled == DT_DNSSD_TXT_ERR_TRUNCATED && counted != DT_DNSSD_TXT_ERR_TRUNCATED)
        abort();
    dt_dnssd_txt_dump(data, size);

    if (filled >= 0) {
        // What was read packs into the size it claims. A name holding a zero
        // byte reads shorter than its string, so the first packing may differ
        // from the input; from then on packing and reading agree exactly.
        static uint8_t packed[kPairs * 257 + 2];
        static uint8_t repacked[kPairs * 257 + 2];
        const size_t needed = dt_dnssd_txt_nvpair_packlen(pairs, size_t(filled));
        const int length = dt_dnssd_txt_nvpair_pack(pairs, size_t(filled), packed, sizeof packed);
        if (length < 0 || size_t(length) != needed)
            abort();
        const int refilled = dt_dnssd_txt_unpack(again, kPairs, packed, size_t(length));
        if (refilled < 0 || refilled > filled)
            abort();
        const int relength = dt_dnssd_txt_nvpair_pack(again, size_t(refilled), repacked, sizeof repacked);
        if (refilled == filled && (relength != length || memcmp(packed, repacked, size_t(length)) != 0))
            abort();
        for (int i = 0; i < filled; ++i)
            dt_dnssd_txt_nvpair_value_int(&pairs[i]);
    }

    // One string at a time from a copy the cursor may walk.
    static uint8_t copy[kMaxInput];
    memcpy(copy, data, size);
    dt_dnssd_txt_pack_t cursor = {copy, size};
    dt_dnssd_txt_nvpair_t pair;
    while (dt_dnssd_txt_nvpair_unpack_next(&cursor, &pair) > 0) {
        if (cursor.pos < copy || cursor.pos > copy + size)
            abort();
    }
    return 0;
}

