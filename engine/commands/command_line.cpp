#include "engine/commands/command_line.h"

#include "engine/commands/text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vesk::cmd {
namespace {

std::string Code(std::string_view key) { return "`" + std::string(key) + "`"; }

// What a byte ends while a line is read: white space (as IsSpace has it) ends everything, '#'
// a command's name, '=' a setting's name. One look in a table per byte, for the scanning loops.
constexpr std::uint8_t kSpace = 1, kHash = 2, kEquals = 4;
constexpr std::array<std::uint8_t, 256> kEnds = [] {
    std::array<std::uint8_t, 256> ends{};
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) ends[static_cast<unsigned char>(c)] = kSpace;
    ends['#'] = kHash;
    ends['='] = kEquals;
    return ends;
}();

// The first place from i on holding a byte that ends what is read (a mask of the above), or n.
std::size_t SkipTo(std::string_view line, std::size_t i, std::uint8_t ends) {
    while (i < line.size() && !(kEnds[static_cast<unsigned char>(line[i])] & ends)) ++i;
    return i;
}

// The same for a name, noting whether it has capitals: names are mostly written in lower case
// already, and only the others need a lowered copy.
std::size_t SkipName(std::string_view line, std::size_t i, std::uint8_t ends, bool& upper) {
    upper = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (kEnds[static_cast<unsigned char>(c)] & ends) break;
        upper |= c >= 'A' && c <= 'Z';
    }
    return i;
}

// Reads a quoted value starting after its opening quote; false when it never ends.
bool ReadQuoted(std::string_view line, std::size_t& i, std::string& value) {
    while (i < line.size()) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            value += line[i + 1];
            i += 2;
        } else if (c == '"') {
            ++i;
            return true;
        } else {
            value += c;
            ++i;
        }
    }
    return false;
}

}  // namespace

bool ParseLine(std::string_view line, std::string& name, SettingTexts& settings, std::string& error) {
    name.clear();
    settings.clear();
    SettingsGatherer gathered(settings);
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && IsSpace(line[i])) ++i;
    if (i == n || line[i] == '#') return true;

    const std::size_t nameStart = i;
    bool upper = false;
    i = SkipName(line, i, kSpace | kHash, upper);
    name.assign(line.substr(nameStart, i - nameStart));
    if (upper) {
        for (char& c : name) c = LowerAscii(c);
    }

    // A quoted value and a key with capitals are read into these, made once for the line.
    std::string quoted, lowered;
    for (;;) {
        while (i < n && (kEnds[static_cast<unsigned char>(line[i])] & kSpace)) ++i;
        if (i == n || line[i] == '#') return true;

        std::size_t keyStart = i;
        i = SkipName(line, i, kSpace | kEquals, upper);
        std::string_view key = line.substr(keyStart, i - keyStart);
        if (i == n || line[i] != '=') {
            error = Code(key) + " needs a value: write " + std::string(key) + "=...";
            return false;
        }
        ++i;  // the '='

        std::string_view value;
        if (i < n && line[i] == '"') {
            ++i;
            quoted.clear();
            if (!ReadQuoted(line, i, quoted)) {
                error = "the quoted value for " + Code(key) + " never ends: add a closing \"";
                return false;
            }
            value = quoted;
        } else {
            std::size_t valueStart = i;
            i = SkipTo(line, i, kSpace);
            value = line.substr(valueStart, i - valueStart);
        }

        std::string_view storedKey = key;
        if (upper) {
            lowered = Lower(key);
            storedKey = lowered;
        }
        if (!gathered.Add(storedKey, value)) {
            error = Code(key) + " is given twice";
            return false;
        }
    }
}

bool NeedsQuotes(std::string_view value) {
    if (value.empty()) return true;
    for (char c : value) {
        if (IsSpace(c) || c == '"' || c == '#' || c == '=' || c == '\\') return true;
    }
    return false;
}

void AppendSetting(std::string& line, std::string_view key, std::string_view value) {
    line += ' ';
    line += key;
    line += '=';
    if (!NeedsQuotes(value)) {
        line += value;
        return;
    }
    line += '"';
    // A line feed gets a backslash too: it reads back the same, and a macro file, which
    // holds one command line per line, then knows that the value goes on.
    for (char c : value) {
        if (c == '"' || c == '\\' || c == '\n') line += '\\';
        line += c;
    }
    line += '"';
}

std::size_t CommandLineEnd(std::string_view text, std::size_t start) {
    const std::size_t n = text.size();
    const auto restOfLine = [&](std::size_t from) { return std::min(text.find('\n', from), n); };
    const auto blank = [&](std::size_t at) { return at < n && text[at] != '\n' && IsSpace(text[at]); };
    const auto stops = [&](std::size_t at) { return at == n || text[at] == '\n' || text[at] == '#'; };
    std::size_t i = start;
    while (blank(i)) ++i;
    if (stops(i)) return restOfLine(i);
    while (i < n && !IsSpace(text[i]) && text[i] != '#') ++i;  // the name
    for (;;) {
        while (blank(i)) ++i;
        if (stops(i)) return restOfLine(i);
        while (i < n && text[i] != '=' && !IsSpace(text[i])) ++i;  // the key
        if (i == n || text[i] != '=') return restOfLine(i);
        ++i;
        if (i < n && text[i] == '"') {
            // Only an escaped line feed belongs to the value; a bare one ends the line, whose
            // value then never ends.
            for (++i; i < n && text[i] != '"'; ++i) {
                if (text[i] == '\n') return i;
                if (text[i] == '\\' && i + 1 < n) ++i;
            }
            if (i == n) return n;
            ++i;
        } else {
            while (i < n && !IsSpace(text[i])) ++i;
        }
    }
}

std::string FormatLine(std::string_view name, const SettingTexts& settings, const Command* command) {
    std::string line(name);
    if (!command) {
        for (const auto& [key, value] : settings) AppendSetting(line, key, value);
        return line;
    }
    for (const Param& p : command->params) {
        auto it = settings.find(p.name);
        if (it == settings.end()) continue;
        if (!p.required && it->second == p.defaultValue) continue;
        AppendSetting(line, it->first, it->second);
    }
    for (const auto& [key, value] : settings) {
        bool declared = false;
        for (const Param& p : command->params) declared = declared || p.name == key;
        if (!declared) AppendSetting(line, key, value);
    }
    return line;
}

}  // namespace vesk::cmd
