#pragma once
// Points this test process's user folders at a private temporary home, once, before the
// first folder is asked for, so that no test touches the real home.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vesk::testing {

inline std::filesystem::path& PrivateHomeSlot() {
    static std::filesystem::path home;
    return home;
}

// The home is removed again when the process ends.
inline const std::filesystem::path& PrivateHome() {
    static const std::filesystem::path home = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-home-XXXXXX").string();
        const std::filesystem::path made = ::mkdtemp(pattern.data());
        ::setenv("HOME", made.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (made / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (made / "state").c_str(), 1);
        PrivateHomeSlot() = made;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(PrivateHomeSlot(), ignored);
        });
        return made;
    }();
    return home;
}

// A fresh empty folder for one test.
inline std::filesystem::path FreshFolder(const std::string& name) {
    const std::filesystem::path folder = PrivateHome() / "scratch" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace vesk::testing
