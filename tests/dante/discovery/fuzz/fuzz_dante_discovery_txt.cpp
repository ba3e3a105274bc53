// Fuzz target for TXT records: the key lookup and every Dante advert type's
// handler, which read the record into the browse tree.
//
// Built with clang it is a libFuzzer target; built without, the same file gets a
// main that replays the seed corpus, so CTest always runs it.

#include "dante/src/discovery/db_browse_private.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMaxInput = 4096;

db_browse_t *Browse()
{
    static db_browse_t *browse = [] {
        db_browse_t *made = nullptr;
        if (db_browse_new(nullptr, 0x3f, &made) != AUD_SUCCESS)
            abort();
        return made;
    }();
    return browse;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    // Exactly the bytes given, on the heap: a read past the record is a finding.
    std::vector<uint8_t> record(data, data + size);
    const uint8_t *txt = record.empty() ? nullptr : record.data();
    const uint16_t length = static_cast<uint16_t>(std::min<size_t>(record.size(), UINT16_MAX));
    for (const char *key : {"id", "process", "enc", "rate", "mf", "vba"}) {
        uint8_t valueLength = 0;
        const auto *value = static_cast<const uint8_t *>(dnssd_txt_get_value(length, txt, key, &valueLength));
        if (value && (value < txt || value + valueLength > txt + length))
            abort();
        dnssd_txt_contains_key(length, txt, key);
    }

    db_browse_t *browse = Browse();
    db_resolve_t resolve;
    memset(&resolve, 0, sizeof resolve);
    resolve.browse = browse;
    resolve.socket = AUD_SOCKET_INVALID;
    for (unsigned int row = 0; row < DB_TYPE_INDEX_AES67; ++row) {
        strcpy(resolve.name, row == DB_TYPE_INDEX_MEDIA_CHANNEL ? "01@Studio-A" : "Studio-A");
        resolve.type = row;
        resolve.network = row % 3;
        DB_INDEX_INFOS[row].resolved(&resolve, "studio-a", 0x5c11, length, txt);
    }
    browse->pending_error = AUD_SUCCESS;
    db_browse_network_clear(db_browse_get_network(browse));
    return 0;
}
