// vesk-dev pack: looks into content packs with the engine's own archive reader.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/pack_archive.h"
#include "tools/vesk-dev/dev_tool.h"

namespace vesk::dev {
namespace {

// Lists a content pack's entries or copies one of them to standard output. List and Cat both begin
// with OpenPack, which opens the archive and fills an index keyed by entry name; the entry found
// there is then what ReadEntry needs to get the contents. Messages go to standard error, so Cat's
// output holds entry bytes alone. Methods other than deflated are shown as stored.
const char* MethodName(std::uint16_t method) { return method == kZipDeflated ? "deflated" : "stored"; }

// Opens the pack and reads its directory; false with a message on stderr.
bool OpenPack(const std::string& file, ZipFile& zip, PackIndex& index) {
    if (!zip.Open(file)) {
        std::fprintf(stderr, "vesk-dev: can't open %s\n", file.c_str());
        return false;
    }
    std::uint64_t count = 0;
    std::string error;
    if (!zip.ReadDirectory(0, index, count, error)) {
        std::fprintf(stderr, "vesk-dev: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

int List(const std::string& file) {
    ZipFile zip;
    PackIndex index;
    if (!OpenPack(file, zip, index)) return 1;
    // Pointers into the index, so that sorting copies no entries. They hold as long as the index
    // isn't changed.
    std::vector<const PackIndex::value_type*> entries;
    for (const auto& entry : index) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (const auto* entry : entries) {
        std::printf("%10u  %-8s  %s\n", unsigned(entry->second.size), MethodName(entry->second.method),
                    entry->first.c_str());
    }
    return 0;
}

int Cat(const std::string& file, const std::string& name) {
    ZipFile zip;
    PackIndex index;
    if (!OpenPack(file, zip, index)) return 1;
    // The typed name is brought to the pack form first, because find needs an exact match with the
    // index's key.
    const auto found = index.find(NormalisePackName(name));
    if (found == index.end()) {
        std::fprintf(stderr, "vesk-dev: %s holds no entry %s\n", file.c_str(), name.c_str());
        return 1;
    }
    std::string contents;
    // The whole entry is read into memory before anything is written, so a damaged one leaves
    // standard output empty.
    if (!zip.ReadEntry(found->second, contents)) {
        std::fprintf(stderr, "vesk-dev: %s: the entry %s is damaged\n", file.c_str(), name.c_str());
        return 1;
    }
    // fwrite may only fill the buffer; the flush makes a full disk or a closed pipe show up here,
    // while the return code can still tell of it.
    if (std::fwrite(contents.data(), 1, contents.size(), stdout) != contents.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "vesk-dev: can't write to standard output\n");
        return 1;
    }
    return 0;
}

int Run(const Args& args) {
    if (args.size() == 2 && args[0] == "list") return List(args[1]);
    if (args.size() == 3 && args[0] == "cat") return Cat(args[1], args[2]);
    std::fprintf(stderr, "usage: vesk-dev pack list FILE.dat | vesk-dev pack cat FILE.dat NAME\n");
    return 2;
}

const Register kPack({"pack",
                      "vesk-dev pack list FILE.dat        list a pack's entries (size, method, name)\n"
                      "vesk-dev pack cat FILE.dat NAME    write one entry's contents to standard output",
                      Run});

}  // namespace
}  // namespace vesk::dev
