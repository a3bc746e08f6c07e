#include "engine/app/tests/test_home.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vesk::app::testing {

const std::filesystem::path& TestHome() {
    // Never destroyed, so that the clean-up at exit can still name it.
    static const std::filesystem::path& home = *new std::filesystem::path([] {
        std::filesystem::path folder =
            std::filesystem::path(VESK_BINARY_DIR) / "shell-test-home" / std::to_string(getpid());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "data");
        std::filesystem::create_directories(folder / "state");
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        unsetenv("VESK_RENDERER");
        unsetenv("JX_RENDERER");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(TestHome(), ec);
        });
        return folder;
    }());
    return home;
}

// Made while the program starts, before any test reads a folder.
const bool kHomeReady = !TestHome().empty();

}  // namespace vesk::app::testing
