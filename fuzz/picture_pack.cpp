// The friends picture pack: any bytes unpack into the pack folder or fail with a
// message, and nothing is ever written outside that folder. A manifest read from what
// was unpacked names only pictures with a number above 0 and a safe path, in order.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/friends/picture_pack.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Root() {
    static const fs::path root = fs::temp_directory_path() / ("vesk-fuzz-pictures-" + std::to_string(::getpid()));
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path friends = Root() / "friends";
    const fs::path pack = friends / "pack";
    std::error_code ignored;
    fs::remove_all(Root(), ignored);
    fs::create_directories(pack);

    std::string error;
    if (!vesk::friends::UnpackZip(bytes, Root() / "scratch.zip", pack, error)) {
        if (error != "not a zip" && error != "damaged") std::abort();
    } else if (!error.empty()) {
        std::abort();
    }
    // The scratch copy is gone and the pack folder is the only thing beside it.
    for (const fs::directory_entry& entry : fs::directory_iterator(Root())) {
        if (entry.path().filename() != "friends") std::abort();
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(friends)) {
        if (entry.path().filename() != "pack") std::abort();
    }

    std::vector<vesk::friends::PackPicture> pictures;
    std::int64_t packId = 0;
    if (vesk::friends::ParsePackManifest(friends, pictures, packId)) {
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            if (pictures[i].id <= 0 || !vesk::friends::IsSafePackPath(pictures[i].file)) std::abort();
            if (i > 0 && pictures[i - 1].id > pictures[i].id) std::abort();
        }
    }
    fs::remove_all(Root(), ignored);
    return 0;
}
