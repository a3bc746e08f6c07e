#pragma once
// The game's scripting reference files: the examples that ship with the game's data, the
// game's guide texts and the four files written into one folder, with the notice or the
// message that tells the player how it went. The application shows the text (and opens the
// page when asked); this part does the rest. Main thread only.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/commands/registry.h"
#include "engine/script/reference/reference_inputs.h"

namespace qz {

// The variable naming a folder to write the reference into at start-up.
inline constexpr const char* kScriptReferenceVariable = "QZ_SCRIPT_REFERENCE";

// The example scripts (the files of "examples/scripts") and example plugins (the folders of
// "examples/plugins" with their "main.luau") under the content root, on disk and in the
// packs, sorted by name; one that can't be read is left out.
struct ReferenceExamples {
    std::vector<vesk::script::Example> scripts;
    std::vector<vesk::script::Example> plugins;
};
ReferenceExamples ReadReferenceExamples(const std::filesystem::path& contentRoot);

struct ReferenceOutcome {
    bool written = false;         // all four files were written
    std::filesystem::path page;   // the HTML page's full path
    // "Wrote " and the page's path, for a notice; or "Couldn't write the scripting reference
    // to " and the folder's path, for the message popup.
    std::string text;
};

// Writes the Markdown, the HTML page, "commands.json" and "qz.d.luau" into the folder (made
// when missing), stopping at the first that can't be written.
ReferenceOutcome WriteScriptingReferenceFiles(const std::filesystem::path& folder, const vesk::cmd::Registry& registry,
                                              vesk::script::ReferenceApi api,
                                              const std::filesystem::path& contentRoot);

// The folder QZ_SCRIPT_REFERENCE names (read as UTF-8), or an empty path when it is not set
// or empty.
std::filesystem::path StartupReferenceFolder();

}  // namespace qz
