/*
 * Shows a file chooser by running zenity as a child process and reading the chosen path from its
 * standard output. ShowFileDialog turns the request into command-line arguments, has RunZenity
 * start the program and wait for it, then reads the exit status together with the output to tell a
 * choice, a cancel and a failure apart. The calling thread is blocked until the child ends. No
 * state is kept between calls, so each dialog depends on its request alone.
 */
#include "engine/foundation/file_dialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace vesk {
namespace {

// "*.*" means every file to a player; to the file chooser it would mean only names
// holding a dot, so it is given as "*".
std::string FilterArgument(const std::string& name, const std::string& pattern) {
    // Rewrites the ";" list as the blank-separated list zenity takes: "*.png;*.jpg" named "Images"
    // gives "--file-filter=Images | *.png *.jpg". Empty masks, as after a trailing ";", are
    // dropped, and a pattern with no mask left falls back to "*".
    std::string masks;
    std::size_t start = 0;
    // The bound is inclusive so that the last mask, which no ";" follows, still gets its turn;
    // start then becomes size + 1 and ends the loop.
    while (start <= pattern.size()) {
        std::size_t stop = pattern.find(';', start);
        if (stop == std::string::npos) stop = pattern.size();
        std::string mask = pattern.substr(start, stop - start);
        if (mask == "*.*") mask = "*";
        if (!mask.empty()) masks += (masks.empty() ? "" : " ") + mask;
        start = stop + 1;
    }
    return "--file-filter=" + name + " | " + (masks.empty() ? "*" : masks);
}

std::vector<std::string> Arguments(FileDialogMode mode, const FileDialogRequest& request) {
    std::vector<std::string> args{"--file-selection"};
    if (mode == FileDialogMode::Save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    }
    if (!request.title.empty()) args.push_back("--title=" + request.title);
    if (request.owner != 0) {
        args.push_back("--modal");
        args.push_back("--attach=" + std::to_string(request.owner));
    }
    for (const auto& [name, pattern] : request.filters) args.push_back(FilterArgument(name, pattern));
    if (request.addAllFiles) args.push_back(FilterArgument("All files", "*.*"));

    // With an error code passed, a folder that can't be examined counts as not there instead of
    // throwing.
    std::error_code ec;
    std::string start;
    if (!request.startFolder.empty() && std::filesystem::is_directory(request.startFolder, ec)) {
        start = request.startFolder;
        // The closing slash makes the chooser open inside the folder rather than select it in its
        // parent; it also joins the suggested name, so "/home/maps" and "a.map" give
        // "/home/maps/a.map".
        if (start.back() != '/') start += '/';
    }
    if (mode == FileDialogMode::Save) start += request.fileName;
    if (!start.empty()) args.push_back("--filename=" + start);
    return args;
}

std::string DefaultExtension(const FileDialogRequest& request) {
    const std::string& extension = request.defaultExtension;
    return !extension.empty() && extension.front() == '.' ? extension.substr(1) : extension;
}

// Runs zenity with the arguments, its standard output caught in output. Returns its exit
// status, or -1 with the reason in error when it could not be run to its end.
int RunZenity(const std::vector<std::string>& args, std::string& output, std::string& error) {
    // These pointers reach into the strings of args, which must stay unchanged until the spawn;
    // the list ends with a null pointer as exec requires.
    std::vector<char*> argv;
    static char program[] = "zenity";
    argv.push_back(program);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the child, while the duplicate made below as its
    // descriptor 1 stays open across the exec.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = "can't show the file dialog: " + std::string(std::strerror(errno));
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    // The toolkit's warnings are not the player's business; the exit status tells failure.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "zenity", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // posix_spawnp returns its error number instead of setting errno, so spawned itself is turned
    // into text.
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        error = spawned == ENOENT ? "can't show the file dialog: zenity is not installed"
                                  : "can't show the file dialog: " + std::string(std::strerror(spawned));
        return -1;
    }
    char buffer[4096];
    // Reads to the end of the pipe before waiting, so a child with much to write can't block on a
    // full pipe. The end is seen only because the parent's own write end was closed above.
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(buffer, std::size_t(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "can't show the file dialog: " + std::string(std::strerror(errno));
            return -1;
        }
    }
    // A child killed by a signal has no exit status to return.
    if (!WIFEXITED(status)) {
        error = "the file dialog ended abnormally";
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

FileDialogRequest::FileDialogRequest(unsigned long owner, std::string filterName, std::string filterPattern,
                                     std::string startFolder)
    : owner(owner), startFolder(std::move(startFolder)) {
    filters.emplace_back(filterName.empty() ? "Files" : std::move(filterName),
                         filterPattern.empty() ? "*.*" : std::move(filterPattern));
}

std::string ShowFileDialog(FileDialogMode mode, const FileDialogRequest& request, std::string* error) {
    std::string output, reason;
    const int status = RunZenity(Arguments(mode, request), output, reason);
    // The newline zenity puts after the path goes first, so that an answer holding nothing else
    // counts as empty in the test below.
    if (!output.empty() && output.back() == '\n') output.pop_back();
    // zenity ends with 1 when the player cancels; any other status but 0 is a failure.
    if (reason.empty() && (status > 1 || (status == 0 && output.empty())))
        reason = "the file dialog failed (zenity exit status " + std::to_string(status) + ")";
    if (!reason.empty()) {
        if (error) *error = reason;
        else std::fprintf(stderr, "%s\n", reason.c_str());
        return {};
    }
    if (error) error->clear();
    // Only status 1 gets this far besides 0, so this is the cancel: an empty result with error
    // cleared.
    if (status != 0) return {};

    // For a save with the extension "map", "castle" becomes "castle.map", while "castle.v2"
    // already has an extension and is kept.
    const std::string extension = DefaultExtension(request);
    if (mode == FileDialogMode::Save && !extension.empty() && std::filesystem::path(output).extension().empty())
        output += "." + extension;
    return output;
}

}  // namespace vesk
