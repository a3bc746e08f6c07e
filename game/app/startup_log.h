#pragma once
// "startup.log" in the user folder: how long each stage of start-up took. The first line a
// process writes empties the file and puts the title and version above it; later lines are
// appended. Callable from the loading task and the main thread at once.
#include <filesystem>
#include <mutex>
#include <string>

namespace qz {

class StartupLog {
public:
    StartupLog(std::filesystem::path path, std::string header) : path_(std::move(path)), header_(std::move(header)) {}

    // Writes "<what>: <seconds with two decimals> s". A file that can't be opened (one that
    // isn't a plain file, or any while this copy saves nothing) loses the line; later lines
    // still append.
    void Write(const std::string& what, double seconds);

private:
    std::mutex mutex_;
    std::filesystem::path path_;
    std::string header_;
    bool started_ = false;
};

// The process's log, in the user folder: "<title> <version>" above the lines. With
// QZ_TIMES set each line also goes to standard error as "startup: <what> <seconds> s".
void LogStartupTime(const std::string& what, double seconds);

// Seconds since this process started (the kernel's start time, to a hundredth of a second).
double SecondsSinceProcessStart();

// The processor time every thread of this process has used so far: a start-up's cost that a
// busy machine moves far less than the seconds it takes.
double CpuSecondsSinceProcessStart();

// With QZ_TIMES set, writes "startup: <what> <seconds since the process started> s (cpu
// <processor seconds> s)" to standard error: when the first frame and the title were shown.
// Not part of the log file. Callable from any thread.
void LogStartupMoment(const std::string& what);

// The title has been shown: logs the moment, and with QZ_EXIT_AT_TITLE set ends the process
// at once (exit status 0, nothing saved or shut down), so that start-up alone can be measured
// (bench/startup.sh, and the instruction count in bench/instructions.sh).
void TitleShown();

}  // namespace qz
