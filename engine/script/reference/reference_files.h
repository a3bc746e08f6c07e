#pragma once
// Writes the four scripting reference files into one folder, in a fixed order: the
// Markdown, the HTML page made from it, "commands.json" and the Luau definition file named
// after the script global. Each is written through a temporary file; the first that can't
// be written stops the rest, and what was written before it stays.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/commands/registry.h"
#include "engine/script/reference/reference_inputs.h"

namespace vesk::script {

inline constexpr const char* kReferenceMarkdownFile = "scripting-reference.md";
inline constexpr const char* kReferenceHtmlFile = "scripting-reference.html";
inline constexpr const char* kCommandListFile = "commands.json";

// The definition file's name: the product's script global (else "vx") and ".d.luau".
std::string DefinitionFileName();

struct ReferenceSources {
    const cmd::Registry* registry = nullptr;
    ReferenceApi api;
    GuideTexts guide;
    std::vector<Example> scripts;
    std::vector<Example> plugins;
    std::string pageTitle;  // the HTML page's title
};

// Creates the folder (and its parents) and writes the four files. True when all four were
// written; the number written is left in written when it is given.
bool WriteReferenceFiles(const std::filesystem::path& folder, const ReferenceSources& sources,
                         int* written = nullptr);

}  // namespace vesk::script
