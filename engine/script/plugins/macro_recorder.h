#pragma once
// The macro recorder's switch: the first call starts the registry's recording, the next one
// stops it and saves what was recorded as a ".macro" file that macro.run plays back. The
// desktop's scripting tools call it from the Scripts menu; what it shows and asks goes
// through the host's callables, so it runs without a window too.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/commands/registry.h"
#include "engine/foundation/file_dialog.h"

namespace vesk::app {

struct MacroRecorderHost {
    // The game's state in a few words ("level 3, score 120"); empty when it gives none.
    std::function<std::string()> gameState;
    // A notice that disappears by itself.
    std::function<void(const std::string&)> showNotice;
    // The save dialog: the chosen path, or empty when cancelled. Empty uses the system's.
    std::function<std::string(const FileDialogRequest&)> saveDialog;
    // Writes the whole file; empty writes it atomically.
    std::function<bool(const std::filesystem::path&, const std::string&)> writeFile;
    // Where the dialog starts; empty uses ScriptsFolder.
    std::function<std::filesystem::path()> scriptsFolder;
    unsigned long window = 0;  // the window that owns the dialog
};

inline constexpr char kRecordingNotice[] =
    "Recording: everything you do through menus, buttons, the palette and the building tools is written down";
inline constexpr char kNothingRecorded[] = "Nothing was recorded";

// The text of a macro file: the header with the game's state, then one line each.
std::string MacroFileText(const std::string& gameState, const std::vector<std::string>& lines);

// Starts recording when the registry isn't recording; otherwise stops and offers to save.
void ToggleMacroRecording(cmd::Registry& registry, const MacroRecorderHost& host);

}  // namespace vesk::app
