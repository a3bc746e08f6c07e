// Whole-file reading and writing for plugins, and the rules that keep a plugin's files
// inside its folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "engine/script/plugins/plugins.h"

namespace vesk::script {

bool ReadPluginFile(const std::filesystem::path& path, std::string& text, std::string& why) {
    text.clear();
    // Opened without waiting, so a named pipe or a device put where a plugin file belongs
    // can't hold the scan up; what it is decides before a single byte is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    why.clear();
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        // Nothing more to say than for a file that isn't there.
    } else if (!S_ISREG(info.st_mode)) {
        why = "it isn't a plain file";
        ok = false;
    } else if (std::uintmax_t(info.st_size) > kMaxPluginFileBytes) {
        why = "it's bigger than " + std::to_string(kMaxPluginFileBytes >> 20) + " MB, the most a plugin file may hold";
        ok = false;
    }
    // A file that grows while it is read stops at the cap all the same.
    if (ok) text.resize(std::size_t(info.st_size));
    std::size_t used = 0;
    while (ok) {
        if (used == text.size()) {
            if (text.size() > kMaxPluginFileBytes) {
                why = "it's bigger than " + std::to_string(kMaxPluginFileBytes >> 20) +
                      " MB, the most a plugin file may hold";
                ok = false;
                break;
            }
            text.resize(std::max<std::size_t>(text.size() * 2, 4096));
        }
        const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ok = false;
        } else if (got == 0) {
            break;
        } else {
            used += std::size_t(got);
        }
    }
    ::close(fd);
    text.resize(ok ? used : 0);
    return ok;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& text) {
    std::string why;
    return ReadPluginFile(path, text, why);
}

bool WriteWholeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), std::streamsize(text.size()));
    out.flush();
    const bool ok = bool(out);
    out.close();
    // Unlike a plain stream, a failure that shows only when the file closes is reported too.
    return ok && !out.fail();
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
