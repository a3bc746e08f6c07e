#pragma once
// Runs a piece of host work that may raise (make a thread, push a result, build a traceback)
// inside a protected call of the machine. The machine raises by a long jump, which passes
// over C++ frames without running their destructors: host code builds its C++ objects first,
// runs every step that may raise through this, lets the objects go, and only then raises the
// error again in the running code. Out of memory at the cap then becomes an error of the
// calling script, never an abort of the process or a leak.
#include <utility>

struct lua_State;

namespace vesk::script {

// A job gets the state and returns how many values it leaves on the stack.
using ProtectedJob = int (*)(lua_State* L, void* data);

// Runs the job in a protected call on the state, which must have two free stack slots (a C
// function has them on entry; an idle state has them). The top `arguments` values move into
// the call, where the job finds them from index 1. Returns the machine's status: on success
// the job's values are on top, on failure its error value is.
int CallProtected(lua_State* L, ProtectedJob job, void* data, int arguments = 0);

// The same for a callable, which must hold no C++ object of its own across a step that may
// raise: it is left by a long jump when one does.
template <typename Job>
int CallProtected(lua_State* L, Job& job, int arguments = 0) {
    return CallProtected(
        L, [](lua_State* state, void* data) { return (*static_cast<Job*>(data))(state); }, &job, arguments);
}

}  // namespace vesk::script
