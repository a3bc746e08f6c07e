#include "engine/commands/validate.h"

#include <algorithm>
#include <array>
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

}  // namespace

std::string TooManySettings(const Command& command, std::size_t given, std::string_view firstKey) {
    if (command.params.empty()) {
        std::string reason = command.name + " takes no settings, but was given ";
        if (firstKey.empty()) return reason + std::to_string(given);
        reason += Quoted(std::string(firstKey));
        return given > 1 ? reason + " and " + std::to_string(given - 1) + " more" : reason;
    }
    const std::size_t most = command.params.size();
    return command.name + " takes at most " + std::to_string(most) + (most == 1 ? " setting" : " settings") +
           ", but was given " + std::to_string(given) + ". Its settings are: " + JoinOr(DeclaredNames(command));
}

namespace {

// The declared spelling of a choice given in any case, or null; the last declared match wins.
const std::string* MatchingChoice(const Param& setting, std::string_view text) {
    const std::string* match = nullptr;
    for (const std::string& choice : setting.choices) {
        if (EqualsIgnoringCase(choice, text)) match = &choice;
    }
    return match;
}

// Whether a given text is acceptable for a setting, the reason naming the command when not.
// A choice is checked as given: it matches a declared choice in any case or none.
bool CheckGiven(const Command& command, const Param& setting, const std::string& text, std::string& reason) {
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
    return true;
}

// A checked text in its normal form: a choice as declared, a boolean as true or false, a
// colour as '#' and six upper-case digits (written into hex); numbers and texts as given.
std::string_view Normalised(const Param& setting, const std::string& given, char (&hex)[8]) {
    switch (setting.type) {
        case ParamType::Choice: {
            const std::string* match = MatchingChoice(setting, given);
            return match ? *match : given;
        }
        case ParamType::Bool: {
            bool value = false;
            ParseBool(given, value);
            return value ? "true" : "false";
        }
        case ParamType::Colour: {
            std::uint8_t r = 0, g = 0, b = 0;
            ParseColour(given, r, g, b);
            std::snprintf(hex, sizeof hex, "#%02X%02X%02X", r, g, b);
            return hex;
        }
        default:
            return given;
    }
}

// One entry per declared setting, on the stack for the usual few and on the heap beyond.
template <class T>
class PerSetting {
public:
    explicit PerSetting(std::size_t count) {
        if (count > local_.size()) more_.resize(count);
        data_ = count > local_.size() ? more_.data() : local_.data();
    }
    T& operator[](std::size_t i) { return data_[i]; }
    T* begin() { return data_; }

private:
    std::array<T, 16> local_;
    std::vector<T> more_;
    T* data_ = nullptr;
};

// Fills in every declared setting: the given ones normalised, the others at their default.
// Going through the settings in name order puts each at the end of the list, with nothing to move.
void FillValues(const std::vector<Param>& params, PerSetting<const std::string*>& given, SettingTexts& values) {
    PerSetting<std::size_t> order(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        // Insertion by name; equal names keep their declaration order.
        std::size_t at = i;
        while (at > 0 && KeyBefore(params[i].name, params[order[at - 1]].name)) {
            order[at] = order[at - 1];
            --at;
        }
        order[at] = i;
    }
    values.reserve(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Param& setting = params[order[i]];
        const std::string* text = given[order[i]];
        // A name declared twice takes the later declaration's text when given, the first's default when not.
        char hex[8];
        if (text)
            values.insert_or_assign(setting.name, Normalised(setting, *text, hex));
        else
            values.try_emplace(setting.name, setting.defaultValue);
    }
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
    const std::vector<Param>& params = command.params;
    if (settings.size() > params.size()) {
        reason = TooManySettings(command, settings.size(), settings.begin()->first);
        return false;
    }
    // What the caller gave for each declared setting (none when nothing), and how many of the
    // given settings that accounts for: when not all, some given setting isn't declared.
    PerSetting<const std::string*> given(params.size());
    std::size_t declaredGiven = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        auto it = settings.find(params[i].name);
        given[i] = it == settings.end() ? nullptr : &it->second;
        if (given[i] && std::find(given.begin(), given.begin() + i, given[i]) == given.begin() + i) ++declaredGiven;
    }
    if (declaredGiven < settings.size()) {
        for (const auto& [key, text] : settings) {
            if (!IsDeclared(command, key)) {
                reason = UndeclaredReason(command, key);
                return false;
            }
        }
    }
    // Checked in declaration order, the order in which refusals are found and given names listed.
    args.given.reserve(declaredGiven);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!given[i]) {
            if (params[i].required) {
                reason = command.name + " needs " + Quoted(params[i].name) + ": " + params[i].help;
                return false;
            }
            continue;
        }
        if (!CheckGiven(command, params[i], *given[i], reason)) return false;
        args.given.push_back(params[i].name);
    }
    FillValues(params, given, args.values);
    return true;
}

}  // namespace vesk::cmd
