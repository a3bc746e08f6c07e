/*
 * Builds the editor's Luau definition by taking a copy of the Lua one and adjusting its keywords,
 * known identifiers and quote characters, then hands every caller a reference to that one object.
 */
#include "engine/script/tools/luau_language.h"

#include "engine/script/api_items.h"

namespace vesk::app {

const TextEditor::LanguageDefinition& LuauLanguage() {
    // The lambda runs once, on the first call, so a script global name that changed later would
    // not reach the definition.
    static const TextEditor::LanguageDefinition luau = [] {
        TextEditor::LanguageDefinition d = TextEditor::Lua();
        d.name = "Luau";
        // Luau does not reserve this word, so it should not be coloured as a keyword.
        d.keywords.erase("goto");
        d.keywords.insert({"continue", "type", "export", "typeof"});
        d.identifiers.insert(script::ScriptGlobalName());
        d.identifiers.insert({"plugin", "print", "buffer", "bit32", "utf8", "vector", "integer", "tostring",
                              "tonumber", "ipairs", "pairs", "select", "string", "table", "math", "os", "coroutine",
                              "debug", "error", "assert", "pcall", "xpcall", "type", "typeof", "rawget", "rawset",
                              "rawequal", "rawlen", "setmetatable", "getmetatable", "next", "unpack", "newproxy",
                              "gcinfo"});
        // Interpolated strings open and close with a backtick.
        d.quotes += '`';
        return d;
    }();
    return luau;
}

}  // namespace vesk::app
