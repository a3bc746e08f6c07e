#include "engine/commands/validate.h"

#include <cmath>
#include <cstdio>

#include "engine/commands/suggest.h"
#include "engine/commands/text.h"

namespace vesk::cmd {
namespace {

std::string Quoted(const std::string& name) { return "`" + name + "`"; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool CheckNumber(const Param& setting, const std::string& text, std::string& reason) {
    double number = 0;
    if (!ReadNumber(text, number)) {
        reason = Quoted(setting.name) + " should be a number, not \"" + text + "\"";
        return false;
    }
    const bool whole = setting.type == ParamType::Int;
    if (whole && std::fabs(number - std::round(number)) > 1e-9) {
        reason = Quoted(setting.name) + " should be a whole number, not " + text;
        return false;
    }
    if (number < setting.min || number > setting.max) {
        char range[96];
        std::snprintf(range, sizeof range, whole ? "%.0f to %.0f" : "%g to %g", setting.min, setting.max);
        reason = Quoted(setting.name) + " should be " + range + ", not " + text;
        return false;
    }
    return true;
}

bool CheckChoice(const Param& setting, const std::string& text, std::string& reason) {
    for (const std::string& choice : setting.choices) {
        if (EqualsIgnoringCase(choice, text)) return true;
    }
    reason = Quoted(setting.name) + " can't be \"" + text + "\": it should be " + JoinOr(setting.choices);
    std::string suggestion = Closest(text, setting.choices, kSettingSuggestDistance);
    if (!suggestion.empty()) reason += " (did you mean " + suggestion + "?)";
    return false;
}

std::vector<std::string> DeclaredNames(const Command& command) {
    std::vector<std::string> names;
    names.reserve(command.params.size());
    for (const Param& p : command.params) names.push_back(p.name);
    return names;
}

bool IsDeclared(const Command& command, std::string_view key) {
    for (const Param& p : command.params) {
        if (p.name == key) return true;
    }
    return false;
}

std::string UndeclaredReason(const Command& command, const std::string& key) {
    if (command.params.empty()) return command.name + " takes no settings, but was given " + Quoted(key);
    std::vector<std::string> names = DeclaredNames(command);
    std::string suggestion = Closest(key, names, kSettingSuggestDistance);
    std::string reason = command.name + " has no setting " + Quoted(key);
    reason += suggestion.empty() ? "." : "; did you mean " + Quoted(suggestion) + "?";
    return reason + " Its settings are: " + JoinOr(names);
}

// The declared spelling of a choice given in any case; the last declared match wins.
void MatchChoiceCase(const Param& setting, std::string& text) {
    const std::string* match = nullptr;
    for (const std::string& choice : setting.choices) {
        if (EqualsIgnoringCase(choice, text)) match = &choice;
    }
    if (match) text = *match;
}

}  // namespace

bool ParseBool(std::string_view text, bool& value) {
    static constexpr std::string_view kTrue[] = {"true", "yes", "on", "1"};
    static constexpr std::string_view kFalse[] = {"false", "no", "off", "0"};
    for (std::string_view word : kTrue) {
        if (EqualsIgnoringCase(text, word)) {
            value = true;
            return true;
        }
    }
    for (std::string_view word : kFalse) {
        if (EqualsIgnoringCase(text, word)) {
            value = false;
            return true;
        }
    }
    return false;
}

bool ParseColour(std::string_view text, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
    std::string digits = Trim(text);
    if (!digits.empty() && digits[0] == '#') digits.erase(0, 1);
    if (digits.size() != 6) return false;
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        int high = HexDigit(digits[2 * i]), low = HexDigit(digits[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = high * 16 + low;
    }
    red = std::uint8_t(bytes[0]);
    green = std::uint8_t(bytes[1]);
    blue = std::uint8_t(bytes[2]);
    return true;
}

bool CheckValue(const Param& setting, const std::string& text, std::string& reason) {
    switch (setting.type) {
        case ParamType::Int:
        case ParamType::Number:
            return CheckNumber(setting, text, reason);
        case ParamType::Bool: {
            bool value = false;
            if (ParseBool(text, value)) return true;
            reason = Quoted(setting.name) + " should be true or false, not \"" + text + "\"";
            return false;
        }
        case ParamType::Choice:
            return CheckChoice(setting, text, reason);
        case ParamType::Colour: {
            std::uint8_t r, g, b;
            if (ParseColour(text, r, g, b)) return true;
            reason = Quoted(setting.name) + " should be a colour like #FF8800, not \"" + text + "\"";
            return false;
        }
        default:
            return true;
    }
}

bool Validate(const Command& command, const SettingTexts& settings, Args& args, std::string& reason) {
    args.values.clear();
    args.given.clear();
    for (const auto& [key, text] : settings) {
        if (!IsDeclared(command, key)) {
            reason = UndeclaredReason(command, key);
            return false;
        }
    }
    for (const Param& setting : command.params) {
        auto given = settings.find(setting.name);
        if (given == settings.end()) {
            if (setting.required) {
                reason = command.name + " needs " + Quoted(setting.name) + ": " + setting.help;
                return false;
            }
            args.values.emplace(setting.name, setting.defaultValue);
            continue;
        }
        std::string text = given->second;
        if (setting.type == ParamType::Choice) MatchChoiceCase(setting, text);
        std::string why;
        if (!CheckValue(setting, text, why)) {
            reason = command.name + ": " + why;
            return false;
        }
        const bool isText = setting.type == ParamType::Text || setting.type == ParamType::OtherText;
        if (isText && setting.required && text.empty()) {
            reason = command.name + ": " + Quoted(setting.name) + " can't be empty";
            return false;
        }
        if (setting.type == ParamType::Bool) {
            bool value = false;
            ParseBool(text, value);
            text = value ? "true" : "false";
        } else if (setting.type == ParamType::Colour) {
            std::uint8_t r = 0, g = 0, b = 0;
            ParseColour(text, r, g, b);
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02X%02X%02X", r, g, b);
            text = hex;
        }
        args.values.insert_or_assign(setting.name, std::move(text));
        args.given.push_back(setting.name);
    }
    return true;
}

}  // namespace vesk::cmd
