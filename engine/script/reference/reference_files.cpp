/*
 * Turns one set of sources into four texts through a table of file names and generators, run from
 * top to bottom. The Markdown generator leaves its text in a local that the HTML generator reads,
 * so the HTML entry has to stay below it. The loop stops at the first failed write.
 */
#include "engine/script/reference/reference_files.h"

#include <functional>
#include <system_error>

#include "engine/foundation/files.h"
#include "engine/script/reference/command_list.h"
#include "engine/script/reference/markdown_html.h"
#include "engine/script/reference/reference_labels.h"
#include "engine/script/reference/reference_markdown.h"

namespace vesk::script {

std::string DefinitionFileName() { return CurrentReferenceLabels().scriptGlobal + ".d.luau"; }

bool WriteReferenceFiles(const std::filesystem::path& folder, const ReferenceSources& sources, int* written) {
    int count = 0;
    if (written) *written = 0;
    // Without a registry nothing is created, not even the folder.
    if (!sources.registry) return false;
    const cmd::Registry& registry = *sources.registry;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);  // a failure shows in the first write

    std::string markdown;
    // Each text is made only when the file before it was written.
    const std::pair<std::string, std::function<std::string()>> files[] = {
        {kReferenceMarkdownFile,
         [&] {
             markdown = ReferenceMarkdown(registry, sources.api, sources.guide, sources.scripts, sources.plugins);
             return markdown;
         }},
        {kReferenceHtmlFile, [&] { return MarkdownToHtml(markdown, sources.pageTitle); }},
        {kCommandListFile, [&] { return CommandSchema(registry); }},
        {DefinitionFileName(), [&] { return LuauDefinitions(registry, sources.api); }},
    };
    for (const auto& [name, make] : files) {
        if (!WriteFileAtomic(folder / name, make())) return false;
        ++count;
        // Kept up to date inside the loop, so a failure at the third file leaves 2 in written.
        if (written) *written = count;
    }
    return true;
}

}  // namespace vesk::script
