#pragma once
// Writing in the player's folders, as outside_file.h is reading from them. Whatever stands
// under a name the game writes may be a named pipe that would hold open() up for ever, a link
// to another of the player's files that a write would replace, a folder, or a file a killed
// run left behind. Nothing already there is ever opened for writing: a temporary file is made
// new under a name of this process's own, and a log is only written when it is a plain file.
#include <cstdio>
#include <filesystem>
#include <string>

namespace vesk {

// Makes a new, empty file at the path with O_EXCL and O_NOFOLLOW. An entry already there is
// never opened: unless it is a folder it is removed first (a link goes, not its target). The
// descriptor, or -1 with errno set (EEXIST for a folder in the way).
int CreateNewFile(const std::filesystem::path& path, unsigned permissions);

// The same as a stream to write, for a file written a block at a time; null with errno set.
std::FILE* OpenNewFile(const std::filesystem::path& path);

// Makes a new, empty file beside `target` to be renamed over it: "<target>.<pid>-<n>.tmp",
// made by CreateNewFile, so an entry left under that name by a killed run with the same
// process id is removed first (a folder is passed over for the next name). A stale entry
// under "<target>.tmp", the name earlier versions wrote through, is removed as well; a
// folder there is left alone, as it is in no one's way.
// The descriptor (the caller closes it and renames or removes `temp`), or -1 with errno set.
int CreateTempFile(const std::filesystem::path& target, unsigned permissions, std::filesystem::path& temp);

// How a log starts: emptied by the first line a process writes, or appended to.
enum class LogStart { Empty, Append };

// Opens a log in the player's folder. A link is never followed and a pipe never waited on;
// only a plain file is written, and nothing at all while this copy saves nothing (another
// copy has the folder and writes its own logs there). Null with the reason in `why`.
std::FILE* OpenLogFile(const std::filesystem::path& path, LogStart start, std::string& why);

// A write past the process's file size limit ("ulimit -f") fails with EFBIG, which the save
// reports name, instead of the system ending the program. Every writer here calls it.
void IgnoreFileSizeSignal();

}  // namespace vesk
