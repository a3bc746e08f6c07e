#pragma once
// The script global: the one table through which scripts reach the game (run, try, on,
// off, spawn, wait, stop, live, commands, and every command as G.group.name{...}), and
// the engine's print. Each function finds the engine through the state it is called on.
struct lua_State;

namespace vesk::script {

// Pushes a new script global for the engine's machine. It reads through to its functions
// and then to the registry's groups; before the machine is sealed, preludes may add fields.
void PushScriptGlobal(lua_State* L);

// The engine's print: its arguments as text joined by tabs, handed to the print hook.
int Print(lua_State* L);

}  // namespace vesk::script
