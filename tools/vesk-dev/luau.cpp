// "vesk-dev luau": the script front end from the command line: the Lua 5.4 text a script
// is lowered to, its problems, which game API it uses, completion at an offset and hover
// help at a line and column, all against the demonstration commands of "vesk-dev cmd".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/script/completion.h"
#include "engine/script/live_api.h"
#include "engine/script/luau/lower.h"
#include "engine/script/script_engine.h"
#include "tools/vesk-dev/cmd.h"
#include "tools/vesk-dev/dev_tool.h"

namespace vesk::dev {
namespace {

// Feeds one script file to the engine's Luau front end and prints what it answers. RunLuau reads
// the whole file first and then passes the text to a single action, whose result becomes the
// return code: 0 or 1 from the action, 2 for wrong arguments. Lowering works on the text alone, so
// it's done before a script engine is started. Checking, the API scan and completion get the
// started engine together with the demonstration registry, while hover asks just the registry.
int Lower(const std::string& text, const std::string& name) {
    const script::luau::LowerResult result = script::luau::LowerLuau(text, name);
    if (!result.ok) {
        std::fprintf(stderr, "%s:%d:%d: %s\n", name.c_str(), result.line, result.column, result.error.c_str());
        return 1;
    }
    std::printf("%s\n", result.lua.c_str());
    return 0;
}

// Prints each finding before deciding the result, so an error early in the list doesn't hide later
// ones. Severity 0 is an error and gives 1; a script with warnings alone still gives 0.
int Check(const std::string& text, const std::string& name, script::ScriptEngine& engine) {
    const auto findings = script::Lint(text, DemoRegistry(), engine);
    for (const script::Diagnostic& d : findings)
        std::printf("%s:%d:%d-%d: %s: %s\n", name.c_str(), d.line, d.column, d.endColumn,
                    d.severity == 0 ? "error" : "warning", d.message.c_str());
    for (const script::Diagnostic& d : findings)
        if (d.severity == 0) return 1;
    return 0;
}

void PrintList(const char* label, const std::vector<std::string>& list) {
    std::printf("%s:", label);
    for (const std::string& name : list) std::printf(" %s", name.c_str());
    std::printf("\n");
}

// A script that doesn't parse is an answer here, not a failure: it prints "parsed: no" and still
// returns 0.
int Uses(const std::string& text, script::ScriptEngine& engine) {
    const script::ApiUse use = script::ScanApiUse(text, DemoRegistry(), engine);
    std::printf("parsed: %s\nrun-time names: %s\n", use.parsed ? "yes" : "no", use.runTimeNames ? "yes" : "no");
    PrintList("game", use.game);
    PrintList("plugin", use.plugin);
    PrintList("unmatched", use.unmatched);
    return 0;
}

int CompleteAt(const std::string& text, std::size_t cursor, script::ScriptEngine& engine) {
    // An offset past the end counts as the end, which keeps the substr below in range.
    if (cursor > text.size()) cursor = text.size();
    // The search starts one byte before the cursor, so a newline right at the cursor isn't taken
    // for the start of its line. In "ab\ncd" a cursor of 5 finds the newline at 2 and completes
    // "cd"; a cursor of 2 finds none and completes "ab".
    const std::size_t newline = text.rfind('\n', cursor == 0 ? 0 : cursor - 1);
    // With the cursor at 0 and a newline as the first byte, the search finds position 0, which
    // isn't before the cursor. Without the second test lineStart would be 1 and the length below
    // would wrap round.
    const std::size_t lineStart = newline == std::string::npos || newline >= cursor ? 0 : newline + 1;
    for (const std::string& word : script::Complete(std::string_view(text).substr(lineStart, cursor - lineStart),
                                                    text, cursor, DemoRegistry(), engine))
        std::printf("%s\n", word.c_str());
    return 0;
}

int HoverAt(const std::string& text, int line, std::size_t column) {
    std::size_t start = 0;
    for (int i = 1; i < line && start != std::string::npos; ++i) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    // The text has fewer lines than were asked for.
    if (start == std::string::npos) return 1;
    const std::size_t end = text.find('\n', start);
    const std::string lineText = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::printf("%s\n", script::HoverHelp(lineText, column, DemoRegistry()).c_str());
    return 0;
}

int RunLuau(const Args& args) {
    if (args.size() < 2) return 2;
    std::string text;
    if (!ReadInput(args[1], text)) return 1;
    const std::string& action = args[0];
    // Goes before the engine is made, so a script can be lowered even when the engine wouldn't
    // start.
    if (action == "lower") return Lower(text, args[1]);
    script::ScriptEngine engine(&DemoRegistry());
    std::string message;
    if (!engine.Start(message)) {
        std::fprintf(stderr, "vesk-dev luau: %s\n", message.c_str());
        return 1;
    }
    if (action == "check") return Check(text, args[1], engine);
    if (action == "uses") return Uses(text, engine);
    if (action == "complete" && args.size() > 2) return CompleteAt(text, std::strtoull(args[2].c_str(), nullptr, 10), engine);
    if (action == "hover" && args.size() > 3)
        return HoverAt(text, std::atoi(args[2].c_str()), std::strtoull(args[3].c_str(), nullptr, 10));
    return 2;
}

const Register kRegister({
    "luau",
    "vesk-dev luau lower FILE            the Lua 5.4 text a Luau-syntax script runs as (same lines)\n"
    "vesk-dev luau check FILE            the script's problems, as the editor shows them\n"
    "vesk-dev luau uses FILE             which game, plugin and unknown commands and events it uses\n"
    "vesk-dev luau complete FILE OFFSET  the completions at a byte offset\n"
    "vesk-dev luau hover FILE LINE COL   the hover help at a line (from 1) and byte column (from 0)",
    &RunLuau,
});

}  // namespace
}  // namespace vesk::dev
