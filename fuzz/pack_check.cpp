// The player service's picture pack check, from the details request to the swap into
// place, with the service's replies made of the input:
//   byte 0     bit 0: a pack is in place first; bit 1: the details are made to name the
//              download's true size and digest and an https address (a fuzzer can't find
//              a digest, so without this the unpacking would never be reached); bit 2: the
//              check is forced; bit 3: the download is answered 404
//   byte 1     the details reply's status (200, 304, 404 or 500)
//   then       the details reply's headers, a NUL, its body, a NUL, the download's bytes
// Whatever comes, the check answers 0 or 1, a 1 only with a pack's manifest in place, and
// nothing is written outside the client's folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "engine/foundation/sha256.h"
#include "engine/friends/client.h"

namespace {

namespace fs = std::filesystem;
using vesk::friends::Reply;

// A private folder that holds only the client's folder.
const fs::path& Outer() {
    static const fs::path made = [] {
        std::string pattern = (fs::temp_directory_path() / "vesk-fuzz-pack-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    static const int removed = std::atexit([] {
        std::error_code ignored;
        fs::remove_all(made, ignored);
    });
    (void)removed;
    return made;
}

// The details with the download's true size and digest and an https address.
std::string Matching(const std::string& details, const std::string& download) {
    vesk::json::Value value;
    if (!vesk::json::Parse(details, value).ok || !value.IsObject()) return details;
    value.Set("size", double(download.size()));
    value.Set("sha256", vesk::ToHex(vesk::Sha256(download)));
    value.Set("url", "https://cdn.test/pack.zip");
    return vesk::json::ToText(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const std::int32_t kStatuses[] = {200, 304, 404, 500};
    const std::uint8_t flags = data[0];
    const std::int32_t status = kStatuses[data[1] % 4];
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t first = rest.find('\0');
    const std::size_t second = first == std::string::npos ? std::string::npos : rest.find('\0', first + 1);
    const std::string headers = rest.substr(0, first);
    std::string details = first == std::string::npos ? "" : rest.substr(first + 1, second - first - 1);
    const std::string download = second == std::string::npos ? "" : rest.substr(second + 1);
    if (flags & 2) details = Matching(details, download);

    const fs::path folder = Outer() / "friends";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder / "pack");
    if (flags & 1) std::ofstream(folder / "pack" / "manifest.json") << "{\"id\": 1, \"avatars\": []}";

    // Each reply as the transport reads it: ok, its status, its body and its headers.
    const std::vector<Reply> replies = {Reply{true, status, details, headers}, Reply{true, flags & 8 ? 404 : 200, download, ""}};
    std::size_t asked = 0;
    auto transport = [&](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::uint64_t cap) {
        if (asked >= replies.size()) {
            Reply none;
            none.error = "no more replies";
            return none;
        }
        Reply reply = replies[asked++];
        // The transport reads no further than the request's cap.
        if (reply.body.size() > cap) {
            reply.passedCap = cap;
            reply.body.clear();
        }
        return reply;
    };
    vesk::friends::Client client(folder, "rudarera", transport, {});
    client.mainBase = "https://main.test";
    client.clock = [] { return std::int64_t(1767268800); };
    std::string error;
    const std::int32_t inPlace = client.CheckPack(error, 1767268800, (flags & 4) != 0);

    if (inPlace != 0 && inPlace != 1) std::abort();
    if (inPlace == 1 && !fs::is_regular_file(folder / "pack" / "manifest.json", ignored)) std::abort();
    for (const fs::directory_entry& entry : fs::directory_iterator(Outer())) {
        if (entry.path() != folder) std::abort();
    }
    return 0;
}
