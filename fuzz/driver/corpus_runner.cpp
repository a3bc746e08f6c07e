// Runs fuzz targets once over the files of their seed corpus, without libFuzzer, so that the
// normal test build (with the sanitizers) catches a crash on any seed in seconds. Each target's
// entry point is compiled under its own name; the build lists them in fuzz_targets.inc.
//
//   fuzz_corpus TARGET PATH...   every file in each PATH (a file or a folder), in name order
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define VESK_FUZZ_TARGET(name) extern "C" int FuzzTarget_##name(const std::uint8_t* data, std::size_t size);
#include "fuzz_targets.inc"
#undef VESK_FUZZ_TARGET

namespace {

struct Target {
    const char* name;
    int (*entry)(const std::uint8_t*, std::size_t);
};

const Target kTargets[] = {
#define VESK_FUZZ_TARGET(name) {#name, FuzzTarget_##name},
#include "fuzz_targets.inc"
#undef VESK_FUZZ_TARGET
};

// The files a path names: itself, or the regular files in the folder, sorted by name.
std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
            if (entry.is_regular_file(error)) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(path, error)) {
        files.push_back(path);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_corpus TARGET PATH...\n");
        return 2;
    }
    const Target* target = nullptr;
    for (const Target& t : kTargets) {
        if (std::strcmp(t.name, argv[1]) == 0) target = &t;
    }
    if (target == nullptr) {
        std::fprintf(stderr, "fuzz_corpus: there's no target %s\n", argv[1]);
        return 2;
    }
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        const std::vector<std::filesystem::path> files = FilesOf(argv[i]);
        if (files.empty()) {
            std::fprintf(stderr, "fuzz_corpus: no seed files in %s\n", argv[i]);
            return 1;
        }
        for (const std::filesystem::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A copy of exactly the file's size, so reading past the end is caught.
            std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
            std::printf("%s\n", file.filename().string().c_str());
            std::fflush(stdout);
            target->entry(data.empty() ? nullptr : data.data(), data.size());
            ++count;
        }
    }
    std::printf("%d passed, 0 failed\n", count);
    return 0;
}
