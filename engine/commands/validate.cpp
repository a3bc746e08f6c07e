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
    // A whole number as most are written needs no rounding to be known as one.
    const bool exact = std::fabs(number) < 1e15 && double(std::int64_t(number)) == number;
    if (whole && !exact && std::fabs(number - std::round(number)) > 1e-9) {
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

// Whether a given text is acceptable for a setting, the reason naming the command when not, and
// its normal form: a choice as declared, a boolean as true or false, a colour as '#' and six
// upper-case digits (written into hex); numbers and texts as given. A choice is checked as
// given: it matches a declared choice in any case or none. Each text is read once.
bool CheckGiven(const Command& command, const Param& setting, const std::string& text, std::string_view& normal,
                std::array<char, 8>& hex, std::string& reason) {
    bool known = true;
    normal = text;
    switch (setting.type) {
        case ParamType::Choice: {
            const std::string* match = MatchingChoice(setting, text);
            known = match != nullptr;
            if (known) normal = *match;
            break;
        }
        case ParamType::Bool: {
            bool value = false;
            known = ParseBool(text, value);
            normal = value ? "true" : "false";
            break;
        }
        case ParamType::Colour: {
            std::uint8_t r = 0, g = 0, b = 0;
            known = ParseColour(text, r, g, b);
            std::snprintf(hex.data(), hex.size(), "#%02X%02X%02X", r, g, b);
            normal = hex.data();
            break;
        }
        case ParamType::Int:
        case ParamType::Number:
            known = false;  // checked below
            break;
        default: {
            const bool isText = setting.type == ParamType::Text || setting.type == ParamType::OtherText;
            if (isText && setting.required && text.empty()) {
                reason = command.name + ": " + Quoted(setting.name) + " can't be empty";
                return false;
            }
            return true;
        }
    }
    if (known) return true;
    // Numbers, and the refusals of the other kinds, with their sentences.
    std::string why;
    if (!CheckValue(setting, text, why)) {
        reason = command.name + ": " + why;
        return false;
    }
    return true;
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

// A given setting's text in its normal form, as a view; kept as two plain fields so that the
// per-setting array of them is made without writing every entry.
struct NormalText {
    const char* data;
    std::size_t size;
    std::string_view View() const { return {data, size}; }
};

// Fills in every declared setting: the given ones in their normal form, the others at their
// default. They go in in declaration order; the list puts them in order by name only if it is
// ever walked. The list a run's scratch held before mostly has the same command's settings in
// the same places already, and then only their texts are written.
void FillValues(const std::vector<Param>& params, PerSetting<const std::string*>& given, PerSetting<NormalText>& normal,
                SettingTexts& values) {
    bool inPlace = values.size() == params.size();
    for (std::size_t i = 0; i < params.size() && inPlace; ++i) {
        std::string* text = values.TextAt(i, params[i].name);
        if (!text) {
            inPlace = false;
        } else {
            const std::string_view wanted = given[i] ? normal[i].View() : std::string_view(params[i].defaultValue);
            if (!SameText(*text, wanted)) text->assign(wanted);
        }
    }
    if (inPlace) return;
    values.clear();
    values.reserve(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Param& setting = params[i];
        // A name declared twice takes the later declaration's text when given, the first's default when not.
        if (given[i])
            values.insert_or_assign(setting.name, normal[i].View());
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

namespace {

// Validate without emptying what it fills on a refusal.
bool CheckAndFill(const Command& command, const SettingTexts& settings, Args& args, std::string& reason) {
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
        // Walking the settings puts them in order, which moves the texts given[] points to; the
        // walk ends in a refusal, so those are not read again.
        for (const auto& [key, text] : settings) {
            if (!IsDeclared(command, key)) {
                reason = UndeclaredReason(command, key);
                return false;
            }
        }
    }
    // Checked in declaration order, the order in which refusals are found and given names listed.
    // The names given are written over those of the scratch's last run where they are the same.
    PerSetting<NormalText> normal(params.size());  // only where given
    PerSetting<std::array<char, 8>> hex(params.size());
    std::size_t named = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!given[i]) {
            if (params[i].required) {
                reason = command.name + " needs " + Quoted(params[i].name) + ": " + params[i].help;
                return false;
            }
            continue;
        }
        std::string_view form;
        if (!CheckGiven(command, params[i], *given[i], form, hex[i], reason)) return false;
        normal[i] = {form.data(), form.size()};
        if (named == args.given.size())
            args.given.push_back(params[i].name);
        else if (!SameText(args.given[named], params[i].name))
            args.given[named] = params[i].name;
        ++named;
    }
    args.given.resize(named);
    FillValues(params, given, normal, args.values);
    return true;
}

}  // namespace

bool Validate(const Command& command, const SettingTexts& settings, Args& args, std::string& reason) {
    if (CheckAndFill(command, settings, args, reason)) return true;
    args.values.clear();
    args.given.clear();
    return false;
}

}  // namespace vesk::cmd
