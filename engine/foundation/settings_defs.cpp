// The builders of settings definitions, the declared settings and the registry.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/foundation/product_info.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_numbers.h"

namespace vesk {
namespace {

using Def = Settings::Def;
using Lines = std::vector<std::string>;

bool HasLineBreak(std::string_view value) { return value.find_first_of("\r\n") != std::string_view::npos; }

// A whole number read from the text and held to the definition's range (itself held
// to 32 bits, so a range of "any" means the whole 32-bit range).
std::int32_t ReadClampedInt(std::string_view text, double min, double max) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // Rounds the bounds inward, so 0.5 to 3.7 admits 1 to 3. Holding them to 32 bits comes before
    // the cast, which would be undefined for a double outside that range.
    const auto low = static_cast<std::int32_t>(std::clamp(std::ceil(min), lowest, highest));
    const auto high = static_cast<std::int32_t>(std::clamp(std::floor(max), lowest, highest));
    const std::int32_t value = ReadLeadingInt32(text);
    return value < low ? low : value > high ? high : value;
}

// The range, layer and other fields keep the defaults of Def. A parse function set on the result
// later is unguarded until GuardLineBreaks wraps it.
Def MakeDef(std::string key, std::string type, std::string help) {
    Def def;
    def.key = std::move(key);
    def.type = std::move(type);
    def.help = std::move(help);
    return def;
}

// Joins list entries the way a declared list is kept: separated by line feeds.
void AppendEntry(std::string& stored, std::string_view entry) {
    // The separator depends on the stored text not being empty, so callers skip empty entries.
    if (!stored.empty()) stored += '\n';
    stored += entry;
}

}  // namespace

void GuardLineBreaks(Def& def) {
    if (!def.parse) return;
    // The original function is moved into the new one's capture before the assignment, so the
    // wrapper owns it and doesn't call itself. A refused value leaves the setting as it was.
    def.parse = [parse = std::move(def.parse)](Settings& settings, std::string_view value) {
        if (!HasLineBreak(value)) parse(settings, value);
    };
}

std::string SettingValueProblem(std::string_view key, std::string_view value) {
    if (!HasLineBreak(value)) return std::string();
    return std::string(key) + " can't hold a line break";
}

namespace ini {

Def Bool(std::string key, bool Settings::*field, std::string help) {
    Def def = MakeDef(std::move(key), "bool", std::move(help));
    def.parse = [field](Settings& s, std::string_view value) { s.*field = ReadLeadingInt32(value) != 0; };
    def.format = [field](const Settings& s) { return Lines{s.*field ? "1" : "0"}; };
    return def;
}

Def Int(std::string key, std::int32_t Settings::*field, double min, double max, std::string help) {
    Def def = MakeDef(std::move(key), "int", std::move(help));
    def.min = min;
    def.max = max;
    // The bounds are captured here as well as kept in the definition, so changing def.min or
    // def.max afterwards doesn't change what parsing allows.
    def.parse = [field, min, max](Settings& s, std::string_view value) { s.*field = ReadClampedInt(value, min, max); };
    def.format = [field](const Settings& s) { return Lines{std::to_string(s.*field)}; };
    return def;
}

Def Str(std::string key, std::string Settings::*field, std::string help) {
    Def def = MakeDef(std::move(key), "text", std::move(help));
    def.parse = [field](Settings& s, std::string_view value) { (s.*field).assign(value); };
    def.format = [field](const Settings& s) { return Lines{s.*field}; };
    return def;
}

Def List(std::string key, std::vector<std::string> Settings::*field, std::size_t most, std::string help) {
    Def def = MakeDef(std::move(key), "list", std::move(help));
    // Each call adds one entry, so a list is read from repeated rows and grows on top of what the
    // field already holds. Once it has `most` entries, later ones are dropped, not the oldest.
    def.parse = [field, most](Settings& s, std::string_view value) {
        if (!value.empty() && (s.*field).size() < most) (s.*field).emplace_back(value);
    };
    def.format = [field](const Settings& s) { return s.*field; };
    return def;
}

}  // namespace ini

Def Float(std::string key, float Settings::*field, double min, double max, std::string help) {
    Def def = MakeDef(std::move(key), "number", std::move(help));
    def.min = min;
    def.max = max;
    def.parse = [field, min, max](Settings& s, std::string_view value) {
        // Clamps as a double before narrowing to float; std::clamp needs min to be no greater than
        // max.
        s.*field = static_cast<float>(std::clamp(ReadLeadingNumber(value), min, max));
    };
    def.format = [field](const Settings& s) { return Lines{FormatNumber(s.*field)}; };
    return def;
}

// Declared settings have no field in the record: their texts live in Settings::values under the
// item's name. Only an item's first parameter is used, for the type, default, range and choices.
void AddRegistered(std::vector<Def>& registry, const std::vector<api::Item>& items, api::Layer layer) {
    for (const api::Item& item : items) {
        const api::Arg entry = item.parameters.empty() ? api::Arg() : item.parameters.front();
        Def def = MakeDef(item.name, entry.type, item.description);
        def.defaultText = entry.defaultText;
        def.min = entry.minimum;
        def.max = entry.maximum;
        def.choices = entry.choices;
        def.layer = layer;

        // Copies for the functions below to capture, since they stay in the registry after the
        // items are gone; MakeRegistryFor passes a temporary vector.
        const std::string key = item.name;
        const std::string type = entry.type;
        const double min = entry.minimum;
        const double max = entry.maximum;
        def.parse = [key, type, min, max](Settings& s, std::string_view value) {
            // This creates the entry even when an empty list value then adds nothing. The key
            // counts as set from then on, so GetText no longer gives the default.
            std::string& stored = s.values[key];
            if (type == "bool") {
                stored = ReadLeadingInt32(value) != 0 ? "1" : "0";
            } else if (type == "int") {
                stored = std::to_string(ReadClampedInt(value, min, max));
            } else if (type == "list") {
                if (!value.empty()) AppendEntry(stored, value);
            } else {
                stored.assign(value);
            }
        };
        def.format = [key, type, fallback = entry.defaultText](const Settings& s) {
            // For an unset list, GetList ends up in Defs, so this mustn't be called while the
            // registry is still being built.
            if (type == "list") return s.GetList(key);
            const auto it = s.values.find(key);
            return Lines{it != s.values.end() ? it->second : fallback};
        };
        // Has to follow the assignment of parse, which it wraps. Without it, a list entry holding
        // a line feed would come back from GetList as two.
        GuardLineBreaks(def);

        auto at = registry.end();
        bool placed = false;
        if (!item.after.empty()) {
            // Searches from the back, and base() of the match points just past it, so the new
            // definition goes right behind the last one with that key. Two items naming the same
            // key A end up reversed: X then Y gives A, Y, X.
            const auto last = std::find_if(registry.rbegin(), registry.rend(),
                                           [&](const Def& d) { return d.key == item.after; });
            placed = last != registry.rend();
            if (placed) at = last.base();
        }
        if (!placed) {
            // With no key to follow, the item goes before the first sectioned definition, or at
            // the end if there is none. Added definitions have no section, so items placed this
            // way keep their declared order.
            at = std::find_if(registry.begin(), registry.end(), [](const Def& d) { return !d.section.empty(); });
        }
        registry.insert(at, std::move(def));
    }
}

std::vector<Def> MakeRegistryFor(const ProductInfo& info) {
    std::vector<Def> defs = MakeRegistry();
    // The series comes first so that a game's value can name a series setting as the key it
    // follows.
    if (info.series && info.series->settingItems) AddRegistered(defs, info.series->settingItems(), api::Layer::Series);
    if (info.gameValues) AddRegistered(defs, info.gameValues(), api::Layer::Game);
    return defs;
}

const std::vector<Def>& Settings::Defs() {
    // The first call fixes the product for good, so the provider must be installed before it.
    static const std::vector<Def> registry = MakeRegistryFor(ProductInfo::Current());
    return registry;
}

std::string Settings::GetText(const std::string& key) const {
    const auto it = values.find(key);
    // An empty stored text still counts as set and hides the default.
    if (it != values.end()) return it->second;
    for (const Def& def : Defs()) {
        if (def.key == key && def.layer != api::Layer::Engine) return def.defaultText;
    }
    return std::string();
}

std::vector<std::string> Settings::GetList(const std::string& key) const {
    const std::string text = GetText(key);
    std::vector<std::string> entries;
    size_t start = 0;
    // Empty pieces are skipped: "a\n\nb" gives "a" and "b", and an empty text gives no entries.
    // After the last piece, start is one past the size, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) entries.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

}  // namespace vesk
