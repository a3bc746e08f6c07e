// The plugin table a main script gets (plugin.menu, plugin.panel, plugin.on), the command
// ids of menu items and the running of a menu item.
#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

#include "engine/commands/suggest.h"
#include "engine/script/number_text.h"
#include "engine/script/plugins/plugins.h"
#include "engine/script/protected_call.h"
#include "engine/script/script_engine.h"

namespace vesk::script {
namespace {

Plugins& Manager(lua_State* L) { return *static_cast<Plugins*>(lua_touserdata(L, lua_upvalueindex(1))); }

// The text of the value at the index: a text as it is, a number in its script form, anything
// else empty. Reads without raising.
std::string ValueText(lua_State* L, int index) {
    std::string text;
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t size = 0;
        const char* data = lua_tolstring(L, index, &size);
        text.assign(data, size);
    } else if (lua_type(L, index) == LUA_TNUMBER) {
        text = NumberText(lua_tonumber(L, index));
    }
    return text;
}

// Pushes the named fields of the table argument, in order, from stack index 2 on. The fields
// are read before any C++ object is made, since reading one may run script code (an __index)
// that raises.
void PushFields(lua_State* L, std::initializer_list<const char*> keys) {
    lua_settop(L, 1);
    luaL_checkstack(L, int(keys.size()), "too many fields");
    for (const char* key : keys) lua_getfield(L, 1, key);
}

// A registry reference to the function at the index, made with no C++ object alive (the
// memory cap may raise in it); 0 when the value is no function.
int ReferenceFunction(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TFUNCTION) return 0;
    lua_pushvalue(L, index);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Raises the error text with the calling line's position. No C++ object may be alive in the
// caller's frame when this is called, since the error unwinds past it.
int Raise(lua_State* L) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

// Pushes the error text for a call made outside loading; true when that is the case.
bool PushNotLoading(lua_State* L, const char* function) {
    if (Manager(L).Loading() != nullptr) return false;
    lua_pushfstring(L, "%s can only be used while the plugin loads (at the top of main.luau)", function);
    return true;
}

std::string Owner(const Plugin& plugin) { return "plugin:" + plugin.id; }

std::string WithLine(const RunResult& result, const std::string& message) {
    return (result.line > 0 ? "line " + std::to_string(result.line) + ": " : std::string()) + message;
}

// The body of plugin.menu with the fields label, help and run at 2 to 4 and the reference
// to run; an error text or empty. Takes the reference when it succeeds.
std::string AddMenuItem(lua_State* L, Plugins& manager, Plugin& plugin, int function) {
    std::string label = ValueText(L, 2);
    std::string help = ValueText(L, 3);
    if (label.empty()) return "plugin.menu needs a label";
    if (function == 0) return "plugin.menu needs run = function() ... end";
    plugin.references.push_back(function);
    const std::string commandId = MenuCommandId(manager, plugin, label);
    const std::size_t index = plugin.menuItems.size();
    plugin.menuItems.push_back({label, help, commandId, function});

    cmd::Command command;
    command.name = commandId;
    command.title = plugin.name + ": " + label;
    command.description = help.empty() ? "A plugin's menu item (" + plugin.name + ")."
                                       : help + " (Plugin: " + plugin.name + ")";
    command.recordable = true;
    command.access = 3;
    command.owner = Owner(plugin);
    command.handler = [&manager, id = plugin.id, index](const cmd::Args&) {
        Plugin* found = manager.Find(id);
        if (found == nullptr || !found->loaded) return cmd::Result::Error("the plugin isn't loaded");
        return manager.RunMenuItem(*found, index);
    };
    manager.Commands().Add(std::move(command));
    return {};
}

// The body of plugin.panel with the fields title, draw and open at 2 to 4 and the reference
// to draw; takes the reference when it succeeds.
std::string AddPanel(lua_State* L, Plugin& plugin, int draw) {
    std::string title = plugin.name;
    if (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER) title = ValueText(L, 2);
    if (draw == 0) return "plugin.panel needs draw = function(ui) ... end";
    plugin.references.push_back(draw);
    const bool open = !(lua_type(L, 4) == LUA_TBOOLEAN && !lua_toboolean(L, 4));
    plugin.panels.push_back({title, draw, open, {}});
    return {};
}

// The body of plugin.on with the reference to the function; takes it when it succeeds.
std::string AddHandler(lua_State* L, Plugins& manager, Plugin& plugin, int function) {
    const std::string event = ValueText(L, 1);
    const std::vector<std::string> events = manager.Engine().Events();
    if (std::find(events.begin(), events.end(), event) == events.end()) {
        const std::string nearest = cmd::Closest(event, events, 3);
        return "there's no '" + event + "' event" + (nearest.empty() ? "" : "; did you mean '" + nearest + "'?");
    }
    if (manager.Engine().AddHandler(event, function, Owner(plugin)) == 0) return kOutOfMemoryMessage;
    return {};
}

// Runs one of the bodies above with the reference it may take; on an error lets the reference
// go and raises the error, with no C++ object left alive.
template <typename Body>
int RunBody(lua_State* L, Plugins& manager, int reference, Body body) {
    int status = LUA_OK;
    bool failed = false;
    {
        const std::string error = body();
        if (!error.empty()) {
            manager.Engine().ReleaseRef(reference);
            failed = true;
            auto push = [&error](lua_State* state) {
                lua_pushlstring(state, error.data(), error.size());
                return 1;
            };
            status = CallProtected(L, push);
        }
    }
    if (status != LUA_OK) return lua_error(L);
    return failed ? Raise(L) : 0;
}

}  // namespace

void Plugins::BuildPluginTable(lua_State* L, Plugin& plugin) {
    // The globals table is on top; the plugin table goes into it.
    lua_newtable(L);
    const std::pair<const char*, lua_CFunction> functions[] = {{"menu", &MenuFn}, {"panel", &PanelFn}, {"on", &OnFn}};
    for (const auto& [name, function] : functions) {
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, function, 1);
        lua_setfield(L, -2, name);
    }
    if (pluginTableHook) pluginTableHook(L, plugin);
    lua_setfield(L, -2, "plugin");
}

int Plugins::MenuFn(lua_State* L) {
    if (PushNotLoading(L, "plugin.menu")) return Raise(L);
    luaL_checktype(L, 1, LUA_TTABLE);
    Plugins& manager = Manager(L);
    PushFields(L, {"label", "help", "run"});
    const int run = ReferenceFunction(L, 4);
    return RunBody(L, manager, run, [&] { return AddMenuItem(L, manager, *manager.Loading(), run); });
}

int Plugins::PanelFn(lua_State* L) {
    if (PushNotLoading(L, "plugin.panel")) return Raise(L);
    luaL_checktype(L, 1, LUA_TTABLE);
    Plugins& manager = Manager(L);
    PushFields(L, {"title", "draw", "open"});
    const int draw = ReferenceFunction(L, 3);
    return RunBody(L, manager, draw, [&] { return AddPanel(L, *manager.Loading(), draw); });
}

int Plugins::OnFn(lua_State* L) {
    if (PushNotLoading(L, "plugin.on")) return Raise(L);
    if (lua_type(L, 1) != LUA_TNUMBER) luaL_checktype(L, 1, LUA_TSTRING);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    Plugins& manager = Manager(L);
    const int function = ReferenceFunction(L, 2);
    return RunBody(L, manager, function, [&] { return AddHandler(L, manager, *manager.Loading(), function); });
}

std::string Slug(std::string_view text) {
    std::string slug;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && std::isalnum(byte)) {
            slug += char(std::tolower(byte));
        } else if (!slug.empty() && slug.back() != '_') {
            slug += '_';
        }
    }
    while (!slug.empty() && slug.back() == '_') slug.pop_back();
    return slug.empty() ? "item" : slug;
}

std::string MenuCommandId(const Plugins& manager, const Plugin& plugin, const std::string& label) {
    const std::string base = "plugin." + Slug(plugin.id) + "_" + Slug(label);
    if (manager.Commands().Find(base) == nullptr) return base;
    for (int n = 2;; ++n) {
        std::string id = base + "_" + std::to_string(n);
        if (manager.Commands().Find(id) == nullptr) return id;
    }
}

cmd::Result Plugins::RunMenuItem(Plugin& plugin, std::size_t index) {
    if (index >= plugin.menuItems.size()) return cmd::Result::Error("the plugin has no such menu item");
    const std::string label = plugin.menuItems[index].label;
    const int function = plugin.menuItems[index].function;
    const std::string name = plugin.name;
    if (beforeCall) beforeCall("Plugin: " + label);
    const RunResult result = engine_.Call(function, Owner(plugin), kPluginMenuSeconds, {}, nullptr, true);
    if (afterCall) afterCall();
    if (result.ok) return cmd::Result::Ok("");
    const std::string message = WithLine(result, result.message);
    if (report) report(name + ": " + message, true);
    return cmd::Result::Error(label + ": " + message);
}

}  // namespace vesk::script
