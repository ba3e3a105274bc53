#pragma once
// Built without libFuzzer, a fuzz target gets this main: it replays every file of
// the seed corpus, and each of its prefixes (a message cut short is the common
// fault), so CTest always runs the corpus.

#ifndef MESHLOOK_LIBFUZZER
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// Each input in a heap block of exactly its size, as libFuzzer hands it over, so a
// read past its end is caught.
void replay(const std::vector<uint8_t> &bytes, size_t size)
{
    std::vector<uint8_t> exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    exact.shrink_to_fit();
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), size);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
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
    for (const std::filesystem::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t cut = 0; cut <= bytes.size(); ++cut)
            replay(bytes, cut);
    }
    printf("replayed %zu inputs\n", files.size());
    return 0;
}
#endif
