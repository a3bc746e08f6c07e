// The reference's fixed sections: the engine's own paragraphs around the game's guide texts.
#include "engine/foundation/product_info.h"
#include "engine/script/reference/reference_sections.h"

namespace vesk::script {
namespace {

// The port an AI client reaches when the player has not changed it.
constexpr int kEngineAiPort = 8656;

// The executable's base name, every character above 127 written as '?'.
std::string ExecutableName() {
    const char16_t* base = ProductInfo::Current().fileBaseName;
    std::string name;
    // A null base name gives an empty string. The loop goes by UTF-16 unit, so a character stored
    // as a surrogate pair becomes two question marks.
    for (const char16_t* c = base; c && *c; ++c) name += *c > 127 ? '?' : char(*c);
    return name;
}

}  // namespace

void ConsoleSection(std::string& out, const std::string& consoleGuide) {
    out += "## The console: checks, help and the debugger\n\n"
           "The console checks your script as you type, a quarter of a second after you stop: problems are "
           "underlined in red (errors) or amber (warnings), and the toolbar shows how many there are.\n\n";
    // The guide text goes in unchanged and the next text opens without a line break, so a guide
    // that is not empty has to end with its own blank line to stay a separate paragraph.
    out += consoleGuide;
    out += "Rest the mouse on a command, a helper or a setting to see its help. The debugger runs in the console:\n\n"
           "| Key | What it does |\n|---|---|\n"
           "| Click left of the code | Set or clear a breakpoint |\n"
           "| F5 | Run, or continue |\n"
           "| F11 | Run and stop at the first line, or step into |\n"
           "| F10 | Step over |\n"
           "| Shift+F11 | Step out |\n"
           "| F6 | Pause at the next line |\n"
           "| Shift+F5 | Stop |\n\n"
           "While a script is paused, the console shows its stack, its locals and the globals.\n\n";
}

// The samples are fixed text written with "vx", so a change to the calling forms has to be made
// here by hand.
void CallingSection(std::string& out) {
    out += "## Calling commands\n\n"
           "There are four ways to call a command from a script:\n\n"
           "- `vx.group.name{setting = value}`: the group and the name, with a table of settings.\n"
           "- `vx.run(\"group.name\", {setting = value})`: by name, for a name held in a variable.\n"
           "- `vx.try(\"group.name\", {setting = value})`: like `vx.run`, but it gives back `ok` and the result "
           "instead of stopping the script when the command fails.\n"
           "- `vx.commands()`: the ids of every command, or `vx.commands(\"group\")` for one group's.\n\n"
           "Setting values are numbers, booleans or strings. Every setting is checked before anything runs, and a "
           "misspelt name or value gets a \"did you mean...\" suggestion.\n\n";
}

// Takes only the title from the labels and only places 8 and 9 from the guide texts; the
// connection details come from the product identity.
void FixedSections(std::string& out, const ReferenceLabels& labels, const GuideTexts& guide) {
    const ProductInfo& info = ProductInfo::Current();
    // A port of 0 or below counts as not set: with aiPort 0 the sample command below shows 8656.
    const int port = info.aiPort > 0 ? info.aiPort : kEngineAiPort;
    // A std::string can't be made from a null pointer, so an unset id becomes empty text.
    const std::string serverId = info.serverId ? info.serverId : "";

    out += "## Macros and the command palette\n\n"
           "Ctrl+Shift+P opens the command palette: type part of a command's name or title, fill in its settings "
           "and run it. Recording a macro writes every command you run, one command line each, to a `.macro` "
           "file; playing it back runs them again in order.\n\n";

    out += "## AI access (MCP)\n\n"
           "AI access lets AI clients on this computer (Claude Code, Claude Desktop and others that speak MCP) "
           "use the game through the same commands. It listens only on the loopback address, every request needs "
           "the token shown in the AI access window, and an AI may use the commands of the level you chose and of "
           "the levels below it.\n\n"
           "| Level | The AI may |\n|---|---|\n"
           "| Watch | ask questions (info.*) and look (view.picture) |\n";
    // Follows the Watch row with no blank line between, so a guide text made of table rows
    // continues the same table. The line break that opens the next text then closes the table,
    // provided the last row ended with its own.
    out += guide[8];
    out += "\nEvery change an AI makes is an undo step labelled \"AI: ...\", joined with its close neighbours, and "
           "\"While you were away\" reports what changed.\n\n";
    // The token stays a placeholder for the reader to fill in, so the written reference holds no
    // real one. This item ends with a single line break to keep the next one in the same list.
    out += "- Claude Code: `claude mcp add --transport http " + serverId + " http://127.0.0.1:" + std::to_string(port) +
           "/mcp --header \"Authorization: Bearer YOUR-TOKEN\"`\n";
    out += "- Claude Desktop: the AI access window adds the game to `claude_desktop_config.json`; Claude Desktop "
           "then runs `" + ExecutableName() + " --mcp`.\n\n";

    // The paragraph is left open with a trailing space, so that the guide's sentence or the fixed
    // one can follow on the same line.
    out += "## The in-game assistant\n\nHelp > Assistant (Ctrl+Shift+A) is a chat with Claude inside the game. ";
    // The space is added only with a text, so an empty place leaves no double space.
    if (!guide[9].empty()) out += guide[9] + " ";
    out += "It uses the same commands, at the level chosen in the assistant's settings and within its spending "
           "limit, and each request is one undo step. It uses your own API key, which is kept in the system's "
           "credential store and sent only to the provider; the Test button checks it.\n\n";

    // The file name here is plain text and matches the file on disk only through the caller's
    // rewriting of "vx": with the global "abc", DefinitionFileName gives "abc.d.luau".
    out += "## Outside editors\n\n"
           "Beside this reference the game writes `vx.d.luau`: add it as a definition file in an editor with a "
           "Luau language server, and the editor checks and completes your scripts against every command, setting "
           "and helper of " + labels.title + ". A plugin can declare its `plugin` table the same way, in a "
           "`plugin.d.luau` of its own.\n\n";

    // The removed names and the time limits are typed in, not read from the engine, so a limit
    // changed there has to be changed here as well.
    out += "## The sandbox and limits\n\n"
           "- No files, network or loading of code: `io`, `require` and `loadstring` are removed, and `os` keeps "
           "only `clock`, `date`, `difftime` and `time`.\n"
           "- Globals and libraries are read-only, and every run gets its own globals.\n"
           "- Time limits: 30 s per run, 0.25 s per handler call or task step, 0.5 s per plugin panel frame and "
           "5 s for a plugin to load.\n"
           "- A script can't start another script while it runs.\n\n";
}

}  // namespace vesk::script
