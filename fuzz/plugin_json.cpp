// A plugin's "plugin.json" and the data files it names: any text either reads or gives a
// reason, and every data file read is one of the plugin's own (a plain name inside its
// folder, holding that file's bytes), never a file outside it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/foundation/json.h"
#include "engine/script/plugins/plugins.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

const fs::path& Root() {
    static const fs::path root = fs::temp_directory_path() / ("vesk-fuzz-plugin-" + std::to_string(::getpid()));
    return root;
}

// A plugin folder with two data files, beside a file of another plugin's; removed when the
// run ends.
const fs::path& PluginFolder() {
    static const fs::path folder = [] {
        const fs::path& root = Root();
        std::error_code ignored;
        fs::remove_all(root, ignored);
        std::atexit([] {
            std::error_code ignoredToo;
            fs::remove_all(Root(), ignoredToo);
        });
        fs::create_directories(root / "mine" / "levels");
        WriteText(root / "mine" / "levels" / "extra.json", "{\"levels\": []}");
        WriteText(root / "mine" / "words.txt", "moon\nsun\n");
        WriteText(root / "other.json", "secret");
        return root / "mine";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    vesk::json::Value info;
    if (!vesk::json::Parse(text, info).ok) return 0;
    const fs::path& folder = PluginFolder();
    static const std::vector<std::string> kinds = {"levels", "words"};
    for (const std::vector<std::string>& allowed : {std::vector<std::string>(), kinds}) {
        std::vector<vesk::script::PluginDataFile> files;
        std::string reason;
        if (!vesk::script::Plugins::ReadDataFiles(folder, info, files, reason, allowed)) {
            if (reason.empty()) std::abort();
            continue;
        }
        for (const vesk::script::PluginDataFile& file : files) {
            if (!vesk::script::IsPlainRelativeName(file.file)) std::abort();
            const fs::path inside = fs::weakly_canonical(folder / file.file);
            const std::string prefix = fs::weakly_canonical(folder).string() + "/";
            if (inside.string().rfind(prefix, 0) != 0) std::abort();
            if (file.text == "secret") std::abort();
        }
    }
    return 0;
}
