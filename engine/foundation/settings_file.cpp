// Reading and writing "settings.ini".
#include <cstdio>

#include "engine/foundation/product_info.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/user_documents.h"

namespace vesk {
namespace {

constexpr const char* kFileName = "settings.ini";

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

namespace {

// Calls `use` with the key and value of each "key=value" line; blank lines, comments and
// section lines are passed over. Returns how many lines were neither.
template <typename Use>
std::size_t ForEachSettingLine(std::string_view text, Use use) {
    std::size_t lines = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        // A section line only groups the file: keys are known by their names wherever they stand.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') continue;
        ++lines;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        use(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    return lines;
}

const Settings::Def* FindDef(std::string_view key, const std::vector<Settings::Def>& registry) {
    for (const Settings::Def& def : registry) {
        if (def.key == key && def.parse) return &def;
    }
    return nullptr;
}

}  // namespace

std::set<std::string> ReadSettingsIni(Settings& settings, std::string_view text,
                                      const std::vector<Settings::Def>& registry) {
    std::set<std::string> read;
    ForEachSettingLine(text, [&](std::string_view key, std::string_view value) {
        if (const Settings::Def* def = FindDef(key, registry)) {
            def->parse(settings, value);
            read.emplace(key);
        }
    });
    return read;
}

std::string SettingsTextProblem(std::string_view text, const std::vector<Settings::Def>& registry) {
    if (text.find('\0') != std::string_view::npos) return "it holds NUL bytes, which no settings file does";
    bool known = false;
    const std::size_t lines = ForEachSettingLine(text, [&](std::string_view key, std::string_view) {
        known = known || FindDef(key, registry) != nullptr;
    });
    return lines == 0 || known ? std::string() : "none of its lines is a setting the game knows";
}

std::string WriteSettingsIni(const Settings& settings, const std::vector<Settings::Def>& registry,
                             std::string_view header) {
    std::string text(header);
    std::string section;
    for (const Settings::Def& def : registry) {
        if (!def.saved || !def.format) continue;
        if (def.section != section) {
            section = def.section;
            text += "\n[" + section + "]\n";
        }
        for (const std::string& value : def.format(settings)) {
            // A line break inside a value would add lines of its own to the file (such as
            // a key it must not set); such a value is left out rather than written.
            if (!SettingValueProblem(def.key, value).empty()) {
                std::fprintf(stderr, "settings: %s is not saved: its value holds a line break\n", def.key.c_str());
                continue;
            }
            text += def.key;
            text += '=';
            text += value;
            text += '\n';
        }
    }
    return text;
}

void Settings::ApplyProductDefaults() {
    const std::int32_t port = ProductInfo::Current().aiPort;
    if (port != 0) aiPort = port;
}

std::string Settings::Load() {
    ApplyProductDefaults();
    std::string text;
    const OutsideRead read = ReadUserDocument(UserDataKind::Settings, kFileName, FileKind::Settings, text);
    if (!read.Ok()) return read.Sentence();
    // A file that is there and says nothing the game understands is no settings file: it
    // is named, and set aside by the caller, rather than replaced by the defaults at the
    // next save without a word.
    const std::string problem = SettingsTextProblem(text, Defs());
    if (!problem.empty()) return std::string(kFileName) + " can't be read: " + problem;
    LoadText(text);
    return {};
}

void Settings::LoadText(std::string_view text) {
    const std::set<std::string> read = ReadSettingsIni(*this, text, Defs());
    // A player whose file predates the first-start introduction is not shown it.
    if (!read.count("introduced")) introduced = 2;
    // Settings saved before the newer looks get them once.
    if (looks < 1) {
        cartoon = true;
        shading = 2;
        looks = 1;
    }
}

std::string Settings::SaveText() const {
    const char* title = ProductInfo::Current().title;
    const std::string header = std::string("# ") + (title ? title : ProductInfo::Defaults().title) + " settings\n";
    return WriteSettingsIni(*this, Defs(), header);
}

bool Settings::Save() const {
    // The file holds the AI access token: it is readable by the user alone.
    return WriteUserFile(UserDataKind::Settings, kFileName, SaveText(), 0600);
}

}  // namespace vesk
