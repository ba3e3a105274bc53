// The main of every fuzz target built without libFuzzer: it replays each file of
// the seed corpus and every prefix of it (a message cut short is where readers go
// wrong), so CTest always runs the corpus. A file past kEveryCutBytes is there for a
// bound of its size, not a message cut short: it is replayed whole and cut at each
// 4 KiB and a byte either side, where bounds lie, not at each of its tens of thousands
// of lengths. meshlook_add_fuzz_target links it in.
// Any output a target silences in LLVMFuzzerInitialize stays silenced here, so the
// summary goes to stderr.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Optional, as with libFuzzer: a target that defines it is set up once before the first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

constexpr size_t kEveryCutBytes = 16 * 1024;

bool Replayed(size_t cut, size_t size)
{
    return size <= kEveryCutBytes || cut == size || (cut + 1) % 4096 <= 2;
}

// Each input in a heap block of exactly its size, as libFuzzer hands it over, so
// the sanitizers catch a read past its end.
void Replay(const std::vector<uint8_t> &bytes, size_t size)
{
    std::vector<uint8_t> exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    exact.shrink_to_fit();
    // libFuzzer never hands over a null pointer, not even for an empty input.
    static const uint8_t kEmpty = 0;
    LLVMFuzzerTestOneInput(exact.empty() ? &kEmpty : exact.data(), size);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(argv[1], error)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    if (error || files.empty()) {
        fprintf(stderr, "no corpus in %s\n", argv[1]);
        return 1;
    }
    std::sort(files.begin(), files.end());
    size_t inputs = 0;
    for (const std::filesystem::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            if (Replayed(cut, bytes.size())) {
                Replay(bytes, cut);
                ++inputs;
            }
        }
    }
    fprintf(stderr, "replayed %zu files, %zu inputs\n", files.size(), inputs);
    return 0;
}
