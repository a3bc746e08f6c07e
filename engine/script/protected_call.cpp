#include "engine/script/protected_call.h"

#include <lua.hpp>

namespace vesk::script {
namespace {

struct Pending {
    ProtectedJob job;
    void* data;
};

int RunPending(lua_State* L) {
    const Pending* pending = static_cast<const Pending*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    return pending->job(L, pending->data);
}

}  // namespace

int CallProtected(lua_State* L, ProtectedJob job, void* data, int arguments) {
    Pending pending{job, data};
    // A light C function and a light userdata are pushed without allocating.
    lua_pushcfunction(L, RunPending);
    lua_pushlightuserdata(L, &pending);
    lua_rotate(L, -(arguments + 2), 2);
    return lua_pcall(L, arguments + 1, LUA_MULTRET, 0);
}

}  // namespace vesk::script
