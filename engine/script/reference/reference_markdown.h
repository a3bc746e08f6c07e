#pragma once
// The whole scripting reference of a game as one Markdown text, generated from what the
// running program has: the registered commands with their settings and access levels, the
// script API's helpers, events and plugin functions, the script machine's libraries and the
// game's example scripts and plugins, between the engine's fixed paragraphs and the game's
// guide texts. Plugin commands are never listed.
#include <string>
#include <vector>

#include "engine/commands/registry.h"
#include "engine/script/reference/reference_inputs.h"

namespace vesk::script {

// The reference, with every standalone "vx" of its texts read as the game's global.
std::string ReferenceMarkdown(const cmd::Registry& registry, const ReferenceApi& api, const GuideTexts& guide,
                              const std::vector<Example>& scripts, const std::vector<Example>& plugins);

}  // namespace vesk::script
