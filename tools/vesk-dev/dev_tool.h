#pragma once
// vesk-dev is a small command-line front to the engine's parts. Each group of
// sub-commands lives in its own source file and registers itself here.
#include <string>

#include "tools/common/sub_commands.h"

namespace vesk::dev {

using vesk::tools::Args;
using vesk::tools::Register;
using vesk::tools::SubCommand;

// Reads a file, or standard input for "-"; false with a message on stderr when it cannot.
bool ReadInput(const std::string& path, std::string& out);

}  // namespace vesk::dev
