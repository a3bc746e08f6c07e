#pragma once
// The registry that "vesk-dev cmd" runs command lines against. It starts with the tool's
// demonstration commands ("demo.*"); another tool source file adds real engine commands
// to it with one static object, for example:
//
//   static vesk::dev::CmdCommands trigger([](vesk::cmd::Registry& r) { vesk::RegisterTriggerCommands(r, Host()); });
//
// The functions run once, in the order their files' static objects were made, after the
// demonstration commands are in; whatever a handler needs must live as long as the process.
#include <functional>

#include "engine/commands/registry.h"

namespace vesk::dev {

struct CmdCommands {
    explicit CmdCommands(std::function<void(cmd::Registry&)> add);
};

// The registry of demonstration commands, filled on first use (with the additions above).
cmd::Registry& DemoRegistry();

}  // namespace vesk::dev
