#pragma once
// The record of one of the engine's own commands (triggers, settings, scripts) before its
// settings and handler are filled in. None of them drives the window or has an owner.
#include <cstdint>

#include "engine/commands/command.h"

namespace vesk::cmd {

inline Command EngineCommand(const char* name, const char* title, const char* description, bool recordable,
                             bool readOnly, std::uint8_t access) {
    Command command;
    command.name = name;
    command.title = title;
    command.description = description;
    command.recordable = recordable;
    command.readOnly = readOnly;
    command.access = access;
    return command;
}

}  // namespace vesk::cmd
