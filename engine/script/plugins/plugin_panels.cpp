// The ui table a panel's draw function gets, and the drawing of one panel.
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/script/number_text.h"
#include "engine/script/plugins/plugins.h"
#include "engine/script/script_engine.h"

namespace vesk::script {
namespace {

constexpr char kNotDrawing[] = "ui widgets can only be used while a panel draws";
// The most options a choice shows: a table's length is any border, which for a table with
// gaps may lie far past its entries, and no one chooses among more than this.
constexpr lua_Integer kMaxChoiceOptions = 1000;

// The widget set of the panel drawing now; raises when none draws. Nothing C++ is alive here.
PluginUi& Ui(lua_State* L) {
    PluginUi* ui = static_cast<Plugins*>(lua_touserdata(L, lua_upvalueindex(1)))->Drawing();
    if (ui == nullptr) {
        luaL_where(L, 1);
        lua_pushstring(L, kNotDrawing);
        lua_concat(L, 2);
        lua_error(L);
    }
    return *ui;
}

// Turns a number argument into its script text in place, so the checks below see a text.
void NumberToText(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) return;
    {
        const std::string text = NumberText(lua_tonumber(L, index));
        lua_pushlstring(L, text.data(), text.size());
    }
    lua_replace(L, index);
}

// A text or number argument as a text; a wrong type raises the standard argument error.
std::string CheckText(lua_State* L, int index) {
    NumberToText(L, index);
    std::size_t size = 0;
    const char* data = luaL_checklstring(L, index, &size);
    return std::string(data, size);
}

// Like CheckText, but absent or nil gives an empty text.
std::string OptionalText(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return {};
    return CheckText(L, index);
}

// What luaL_tolstring gives, with numbers in their script form.
std::string AnyText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) return NumberText(lua_tonumber(L, index));
    std::size_t size = 0;
    const char* data = luaL_tolstring(L, index, &size);
    std::string text(data, size);
    lua_pop(L, 1);
    return text;
}

void PushText(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// Checked arguments are read before any text is made, since a failed check unwinds the frame.
int TextWidget(lua_State* L) {
    PluginUi& ui = Ui(L);
    const int count = lua_gettop(L);
    std::string line;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) line += ' ';
        line += AnyText(L, i);
    }
    ui.Text(line);
    return 0;
}

int HeadingWidget(lua_State* L) {
    PluginUi& ui = Ui(L);
    NumberToText(L, 1);
    luaL_checkstring(L, 1);
    ui.Heading(CheckText(L, 1));
    return 0;
}

int ButtonWidget(lua_State* L) {
    PluginUi& ui = Ui(L);
    NumberToText(L, 1);
    luaL_checkstring(L, 1);
    lua_pushboolean(L, ui.Button(CheckText(L, 1)));
    return 1;
}

int CheckboxWidget(lua_State* L) {
    PluginUi& ui = Ui(L);
    NumberToText(L, 1);
    luaL_checkstring(L, 1);
    bool value = lua_toboolean(L, 2) != 0;
    ui.Checkbox(CheckText(L, 1), value);
    lua_pushboolean(L, value);
    return 1;
}

int SliderWith(lua_State* L, double maximum, bool wholeNumbers) {
    PluginUi& ui = Ui(L);
    NumberToText(L, 1);
    luaL_checkstring(L, 1);
    double value = luaL_checknumber(L, 2);
    const double low = luaL_optnumber(L, 3, 0.0);
    const double high = luaL_optnumber(L, 4, maximum);
    ui.Slider(CheckText(L, 1), value, low, high, wholeNumbers);
    lua_pushnumber(L, value);
    return 1;
}

int SliderWidget(lua_State* L) { return SliderWith(L, 1.0, false); }
int SliderIntWidget(lua_State* L) { return SliderWith(L, 10.0, true); }

int InputWidget(lua_State* L) {
    PluginUi& ui = Ui(L);
    NumberToText(L, 1);
    luaL_checkstring(L, 1);
    if (!lua_isnoneornil(L, 2)) {
        NumberToText(L, 2);
        luaL_checkstring(L, 2);
    }
    std::string text = OptionalText(L, 2);
    ui.Input(CheckText(L, 1), text);
    PushText(L, text);
    return 1;
}

// A number cut toward zero and kept within 32 bits, so a huge index can't overflow.
std::int32_t WholeIndex(double value) {
    if (std::isnan(value)) return 0;
    const double cut = std::trunc(value);
    if (cut <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (cut >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(cut);
}

int ChoiceWidget(lua_State* L) {
    PluginUi& ui = Ui(L);
    NumberToText(L, 1);
    luaL_checkstring(L, 1);
    const double given = luaL_checknumber(L, 2);
    luaL_checktype(L, 3, LUA_TTABLE);
    const lua_Integer length = std::min(lua_Integer(lua_rawlen(L, 3)), kMaxChoiceOptions);
    std::vector<std::string> options;
    for (lua_Integer i = 1; i <= length; ++i) {
        lua_rawgeti(L, 3, i);
        const int type = lua_type(L, -1);
        options.push_back(type == LUA_TSTRING || type == LUA_TNUMBER ? AnyText(L, -1) : "?");
        lua_pop(L, 1);
    }
    std::int32_t index = WholeIndex(given);
    index = index == std::numeric_limits<std::int32_t>::min() ? index : index - 1;
    ui.Choice(CheckText(L, 1), index, options);
    lua_pushnumber(L, double(index) + 1.0);
    return 1;
}

int SeparatorWidget(lua_State* L) {
    Ui(L).Separator();
    return 0;
}

int SameLineWidget(lua_State* L) {
    Ui(L).SameLine();
    return 0;
}

int ProgressWidget(lua_State* L) {
    PluginUi& ui = Ui(L);
    const double fraction = luaL_checknumber(L, 1);
    if (!lua_isnoneornil(L, 2)) {
        NumberToText(L, 2);
        luaL_checkstring(L, 2);
    }
    ui.Progress(fraction, OptionalText(L, 2));
    return 0;
}

}  // namespace

int PushUiTable(Plugins& manager, lua_State* L) {
    static const std::pair<const char*, lua_CFunction> kWidgets[] = {
        {"text", &TextWidget},         {"heading", &HeadingWidget}, {"button", &ButtonWidget},
        {"checkbox", &CheckboxWidget}, {"slider", &SliderWidget},   {"slider_int", &SliderIntWidget},
        {"input", &InputWidget},       {"choice", &ChoiceWidget},   {"separator", &SeparatorWidget},
        {"same_line", &SameLineWidget}, {"progress", &ProgressWidget},
    };
    lua_newtable(L);
    for (const auto& [name, function] : kWidgets) {
        lua_pushlightuserdata(L, &manager);
        lua_pushcclosure(L, function, 1);
        lua_setfield(L, -2, name);
    }
    if (manager.uiTableHook) manager.uiTableHook(L);
    return 1;
}

void Plugins::DrawPanel(Plugin& plugin, PluginPanel& panel, PluginUi& ui) {
    if (!panel.error.empty()) return;
    // The draw function may reload plugins; the panel is found again by its place afterwards.
    const std::string id = plugin.id;
    const std::string name = plugin.name;
    const std::string title = panel.title;
    const std::size_t number = std::size_t(&panel - plugin.panels.data());
    drawing_ = &ui;
    if (beforeCall) beforeCall("Plugin: " + title);
    const RunResult result = engine_.Call(
        panel.draw, "plugin:" + id, kPluginPanelSeconds, [this](lua_State* L) { return PushUiTable(*this, L); },
        nullptr, false);
    if (afterCall) afterCall();
    drawing_ = nullptr;
    if (result.ok) return;
    const std::string error = (result.line > 0 ? "line " + std::to_string(result.line) + ": " : std::string()) +
                              (result.timedOut ? "took too long and was stopped" : result.message);
    Plugin* found = Find(id);
    if (found != nullptr && number < found->panels.size() && found->panels[number].title == title) {
        found->panels[number].error = error;
    }
    if (report) report(name + " (" + title + "): " + error, true);
}

}  // namespace vesk::script
