#pragma once
// The libraries scripts get and the walls between scripts: the standard libraries in the
// shape Luau gives them (nothing that reaches files, processes or the machine's insides),
// read-only library tables once the machine is sealed, and a private global table for
// every script or plugin that reads through to the shared globals.

struct lua_State;

namespace vesk::script {

// Opens the libraries into the main state's global table.
void OpenLibraries(lua_State* L);

// Pushes the weak-keyed table kept in the registry under the address, made on first use.
void PushWeakKeyedTable(lua_State* L, const void* key);

// Pushes a read-only stand-in for the table at the index: reads go to the table, writes fail
// with "attempt to modify a readonly table" once the machine is sealed (before that they
// reach the table). `pairs` walks the table itself.
void PushReadOnly(lua_State* L, int index);
// Pushes a stand-in whose reads go to the given __index function or table instead; the real
// table still takes writes before sealing and backs `pairs`.
void PushReadOnlyWith(lua_State* L, int realIndex, int indexIndex);
// Whether the value at the index is such a stand-in; pushes its real table when it is.
bool PushRealTable(lua_State* L, int index);
// Pushes the table whose entries the table at the index shows: the real table of a stand-in,
// else the table itself.
void PushTableContents(lua_State* L, int index);

// Makes the table at the index a stand-in in place: its metatable is replaced by one whose
// reads go to the value at indexIndex, whose writes always fail and whose `pairs` and
// length walk the real table. The table keeps its identity; it should hold no entries.
// This is how table.freeze freezes a table.
void MakeFrozenStandIn(lua_State* L, int index, int realIndex, int indexIndex);
// Whether the table at the index was frozen by MakeFrozenStandIn.
bool IsFrozenStandIn(lua_State* L, int index);
// Whether writes to the table at the index fail now: a frozen table, or any stand-in once the
// machine is sealed.
bool IsReadOnlyTable(lua_State* L, int index);
// `next` that walks the real table of a stand-in, so iteration sees what reads see.
int StandInNext(lua_State* L);

// Replaces every table among the globals (libraries and what hooks added) with its read-only
// stand-in, gives `_G` as a read-only view of the globals and closes the string metatable.
void SealGlobals(lua_State* L);
// Whether SealGlobals has run on this machine.
bool IsSealed(lua_State* L);

// Pushes a new thread of the main state with its own global table, which reads through to
// the shared globals and takes the owner's own global writes.
void PushSandboxedThread(lua_State* L);
// Pushes the private global table of a thread made by PushSandboxedThread, else nil.
void PushThreadGlobals(lua_State* L, lua_State* thread);
// Makes the private global table of the thread the environment of the function at the index.
void SetFunctionGlobals(lua_State* L, int functionIndex, lua_State* thread);

}  // namespace vesk::script
