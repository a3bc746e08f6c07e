// Arbitrary bytes as a Luau-syntax script: parsing, lowering, the checks, completion and
// hover help must never crash or hang, however deep or broken the text; and whatever the
// front end accepts must load in Lua 5.4.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "engine/commands/registry.h"
#include "engine/script/completion.h"
#include "engine/script/luau/lower.h"
#include "engine/script/luau/parser.h"
#include "engine/script/problems.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vesk::script::luau::Parse(text);
    const vesk::script::luau::LowerResult lowered = vesk::script::luau::LowerLuau(text, "fuzz");
    if (lowered.ok) {
        lua_State* L = luaL_newstate();
        const int status = luaL_loadbufferx(L, lowered.lua.data(), lowered.lua.size(), "=fuzz", "t");
        lua_close(L);
        if (status != LUA_OK) __builtin_trap();
    }
    static vesk::cmd::Registry registry;
    static const std::vector<vesk::api::Item> items;
    const vesk::script::ApiView view{registry, items, {}, "vx", {}, {}};
    vesk::script::Lint(text, view);
    const std::size_t cursor = size / 2;
    const std::string_view before = text.substr(0, cursor);
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    vesk::script::Complete(before.substr(lineStart), text, cursor, view);
    vesk::script::HoverHelp(text, cursor, view);
    return 0;
}
