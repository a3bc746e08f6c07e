#pragma once
// Turns Luau-syntax script text into Lua 5.4 text that runs the same way and keeps
// every statement on the line the author wrote it on, so runtime errors and the
// debugger's line numbers match the script as written.

#include <string>
#include <string_view>

namespace vesk::script::luau {

struct LowerResult {
  bool ok = false;
  std::string lua;    // Lua 5.4 source, loadable as text ("t"), when ok.
  std::string error;  // Luau-style syntax message when not ok, e.g. "Expected 'end' ...".
  int line = 0;       // 1-based position of the first error.
  int column = 0;
};

// Lowers one chunk. chunkName is used only to prefix nothing; it is kept so the
// caller can pass the same name it gives to the Lua loader.
LowerResult LowerLuau(std::string_view source, std::string_view chunkName);

}  // namespace vesk::script::luau
