#pragma once
// Validation of the settings a caller gave against a command's declared settings. A
// refusal is a sentence for the player naming the setting and, where it can, what was meant.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/commands/command.h"

namespace vesk::cmd {

// How near a name or choice must be to be suggested.
inline constexpr std::size_t kCommandSuggestDistance = 4;
inline constexpr std::size_t kSettingSuggestDistance = 3;

// The complete Args for a run (every declared setting, defaults filled in, values
// normalised), or false and the refusal. args is emptied first either way.
bool Validate(const Command& command, const SettingTexts& settings, Args& args, std::string& reason);

// The refusal of a call that gives a command more settings than it declares, which can't be
// right whatever their names: it is refused on the count alone, before the settings are read
// into a list or looked at one by one. firstKey is the first setting's name where the caller
// knows it cheaply, or empty.
std::string TooManySettings(const Command& command, std::size_t given, std::string_view firstKey);

// Whether one text is acceptable for one setting; the reason names the setting only.
bool CheckValue(const Param& setting, const std::string& text, std::string& reason);

// true, yes, on, 1 / false, no, off, 0 in any case, nothing else; value is written only on success.
bool ParseBool(std::string_view text, bool& value);

// Six hexadecimal digits with or without one leading '#', blanks around allowed.
bool ParseColour(std::string_view text, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue);

}  // namespace vesk::cmd
