#pragma once
// Command lines: the text form of one run, a name followed by key=value settings, such as
//   game.start level=3 seed=42 title="A long game"
// Names and keys are lower-cased when read; '#' where a name or key would start begins a
// comment. Reading is total: every byte string gives a name and settings or an error text.
#include <string>
#include <string_view>

#include "engine/commands/command.h"

namespace vesk::cmd {

// Reads one line. name is empty for an empty or comment-only line. name and settings are
// emptied first; on false, error says what is wrong and nothing should run.
bool ParseLine(std::string_view line, std::string& name, SettingTexts& settings, std::string& error);

// Writes a line that ParseLine reads back to the same name and settings. With a command,
// its declared settings come first in declaration order (optional ones equal to their
// default left out), then the undeclared ones by key; without one, all by key.
std::string FormatLine(std::string_view name, const SettingTexts& settings, const Command* command);

// Appends " key=value", quoting the value when NeedsQuotes says so. In a quoted value a
// backslash goes before every double quote, backslash and line feed.
void AppendSetting(std::string& line, std::string_view key, std::string_view value);

// Where the command line that starts at start in a macro's text ends: at the first line
// feed, except one escaped by a backslash inside a quoted value, which is part of the value.
std::size_t CommandLineEnd(std::string_view text, std::size_t start);

// Whether a value must be quoted to read back: empty, or holding white space, '"', '#',
// '=' or a backslash.
bool NeedsQuotes(std::string_view value);

}  // namespace vesk::cmd
