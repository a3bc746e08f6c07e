#pragma once
// Points the Vulkan log of this test process at a fresh folder and reads it back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/gpu/vulkan/vulkan_log.h"

namespace vesk::gpu::testing {

// Call before anything logs: every test runs in its own process, and the log is opened
// by the process's first line.
inline void UsePrivateLogFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gpu-tests-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
}

inline std::vector<std::string> LogLines() {
    std::ifstream in(VulkanLogPath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines without their time stamps.
inline std::vector<std::string> LogMessages() {
    std::vector<std::string> messages;
    for (const std::string& line : LogLines()) messages.push_back(line.size() > 10 ? line.substr(10) : line);
    return messages;
}

inline int CountMessagesStartingWith(const std::string& prefix) {
    int n = 0;
    for (const std::string& m : LogMessages()) n += m.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace vesk::gpu::testing
