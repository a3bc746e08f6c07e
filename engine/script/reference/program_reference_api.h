#pragma once
// The reference writers' inputs as this program has them: the process-wide script-API list,
// the Luau version text, the rewriting for the script global, the running machine's global
// tables and the scan of an example's API use against the live registry; and the writers'
// forms that take the script engine itself.
#include <string>
#include <vector>

#include "engine/commands/registry.h"
#include "engine/script/api_view.h"
#include "engine/script/reference/reference_inputs.h"

namespace vesk::script {

class ScriptEngine;

// The registry must outlive the result: the example scan reads it.
ReferenceApi ProgramReferenceApi(const cmd::Registry& registry, GlobalTableMap globalTables);
ReferenceApi ProgramReferenceApi(const cmd::Registry& registry, const ScriptEngine& engine);

// What an example's scan means for the reference: engine-only when it parsed, decides
// nothing at run time and names nothing of the game's, of a plugin's or of no command.
ExampleUse ExampleUseOf(const std::string& text, const cmd::Registry& registry);

std::string ReferenceMarkdown(const cmd::Registry& registry, const ScriptEngine& engine, const GuideTexts& guide,
                              const std::vector<Example>& scripts, const std::vector<Example>& plugins);
std::string LuauDefinitions(const cmd::Registry& registry, const ScriptEngine& engine);

}  // namespace vesk::script
