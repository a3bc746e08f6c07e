// The reference writers' forms that take the running script engine.
#include "engine/script/reference/command_list.h"
#include "engine/script/reference/program_reference_api.h"
#include "engine/script/reference/reference_markdown.h"
#include "engine/script/script_engine.h"

namespace vesk::script {

// The tables go in by value, so the result keeps its own set of them.
ReferenceApi ProgramReferenceApi(const cmd::Registry& registry, const ScriptEngine& engine) {
    return ProgramReferenceApi(registry, engine.GlobalTables());
}

// The API value is a temporary that lives until the whole call has ended, so the writer may use
// its callbacks freely while it runs.
std::string ReferenceMarkdown(const cmd::Registry& registry, const ScriptEngine& engine, const GuideTexts& guide,
                              const std::vector<Example>& scripts, const std::vector<Example>& plugins) {
    return ReferenceMarkdown(registry, ProgramReferenceApi(registry, engine), guide, scripts, plugins);
}

// The second argument selects the form that takes a ReferenceApi, so this forwards and does not
// call itself.
std::string LuauDefinitions(const cmd::Registry& registry, const ScriptEngine& engine) {
    return LuauDefinitions(registry, ProgramReferenceApi(registry, engine));
}

}  // namespace vesk::script
