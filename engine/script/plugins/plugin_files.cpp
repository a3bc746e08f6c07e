// Whole-file reading and writing for plugins, and the rules that keep a plugin's files
// inside its folder.
#include <system_error>

#include "engine/foundation/files.h"
#include "engine/foundation/outside_file.h"
#include "engine/script/plugins/plugins.h"

namespace vesk::script {

bool ReadPluginFile(const std::filesystem::path& path, std::string& text, std::string& why) {
    // The guard every outside file goes through: a named pipe or a device put where a
    // plugin file belongs can't hold the scan up, and what it is decides before a byte is read.
    const OutsideRead read = ReadOutsideFile(path, FileKind::Plugin, text);
    why = read.status == ReadStatus::Refused ? read.why : std::string();
    return read.Ok();
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& text) {
    std::string why;
    return ReadPluginFile(path, text, why);
}

bool WriteWholeFile(const std::filesystem::path& path, const std::string& text) {
    return WriteFileAtomic(path, text);
}

bool IsPlainRelativeName(std::string_view name) {
    if (name.empty()) return false;
    if (name.find("..") != std::string_view::npos || name.find(':') != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    return name.front() != '/' && name.front() != '\\';
}

bool StaysInside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    if (error) return false;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (error) return false;
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t) {
        if (t == target.end() || *r != *t) return false;
    }
    return t != target.end();
}

}  // namespace vesk::script
