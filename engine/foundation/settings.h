#pragma once
// The player's settings: one record of typed fields that the engine and the game read
// directly, the per-level records, and a map of text values for the settings a series
// or the game declares. Beside it stands the registry of definitions, one per key of
// "settings.ini", which knows each key's section, type, help, range or choices and how
// to read a value text into the record and write it back out.
//
// No value may put a line break into the file: every definition's parse function
// ignores a value holding a carriage return or a line feed, the file writer never
// writes such a value, and SettingValueProblem gives callers the sentence to refuse it.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands/api_records.h"
#include "engine/foundation/records.h"

namespace vesk {

struct ProductInfo;

struct Settings {
    // One setting's definition.
    struct Def {
        std::string key;      // case-sensitive
        std::string section;  // empty for no section
        std::string type;     // "bool", "int", "number", "text", "list", "choice" or a declared type
        std::string help;     // one sentence for the player
        double min = -1e9;
        double max = 1e9;
        std::vector<std::string> choices;
        bool saved = true;
        std::function<void(Settings&, std::string_view)> parse;         // stores a value text
        std::function<std::vector<std::string>(const Settings&)> format;  // the texts to write; may be empty
        api::Layer layer = api::Layer::Engine;
        std::string defaultText;  // the default of a declared setting
        bool outside = false;     // scripts and AIs may list, read and set it
    };

    // 1. View.
    std::int32_t theme = 0;  // 0 the system's, 1 light, 2 dark
    std::int32_t layoutVersion = 1;
    std::int32_t detail = 2;
    bool scanlines = false;
    bool sky = true;
    std::int32_t music = 0;
    bool shadows = true;
    bool see_through_floors = true;
    bool floors_panel = false;
    bool fahrenheit = false;
    bool dayNight = true;
    std::int32_t msaa = 4;
    bool vsync = true;
    // 2. Graphics and interface.
    std::string hiddenNotices = "series";
    std::string renderer;
    bool mergeDraws = true;
    bool cartoon = true;
    std::int32_t shading = 2;
    std::int32_t vibrance = 0;
    std::int32_t introduced = 0;
    std::string revealed;
    std::string furniture;
    bool bricks = false;
    std::int32_t people = 1;
    std::int32_t looks = 0;
    std::int32_t farModels = 1;
    bool splitLighter = true;
    std::int32_t shadowDetail = 2;
    std::int32_t renderScale = 100;
    bool renderThread = true;
    std::int32_t frameQueue = 1;
    std::int32_t tuned = 0;
    bool showGrid = true;
    bool flyIn = true;
    float arrivalHour = -1;
    std::int32_t wallMode = 1;
    std::int32_t cutStyle = 2;
    bool showStats = false;
    bool statsMore = false;
    float uiScale = 1;
    float panelAlpha = 0.9f;
    // 3. Master, interface, voices, ambience, effects, equipment, announcements, music.
    std::array<float, 8> volumes = {0.8f, 0.8f, 0.9f, 0.8f, 0.9f, 0.8f, 0.9f, 0.7f};
    // 4. Sound, view and controller.
    bool captions = false;
    bool buildInstantly = false;
    std::string colours = "vibrant";
    bool view3d = true;
    std::int32_t padUi = -1;
    std::int32_t simpleUi = -1;
    bool motion = true;
    bool tabRows = true;
    bool padAutoSwitch = true;
    std::string padMap;
    float padDeadZone = 0.22f;
    float padSpeed = 1;
    bool padVibration = true;
    std::int32_t faces = 2;
    bool muted = false;
    std::string lastScene;
    // 5. AI access, the assistant and scripts.
    std::int32_t aiAccess = 0;
    std::int32_t aiPort = 8656;
    std::string aiToken;
    std::int32_t aiSpendCap = 20000;
    bool aiKeepRunning = true;
    std::string assistantModel = "claude-sonnet-5-5";
    std::int32_t assistantAccess = 1;
    std::vector<std::string> disabledPlugin;
    std::vector<std::string> recentScript;
    std::int32_t scriptMemoryMB = 256;
    std::int32_t pluginMemoryMB = 64;
    std::vector<std::string> recent;
    // 6. Updates.
    bool update_check = true;
    std::int32_t update_last_check = 0;
    std::string update_skip;
    std::string update_installed;
    std::string update_notes;
    // 7. The per-level records.
    Records records;
    // 8. The values the series and the game declare, by key; a list's entries are
    // joined with line feeds.
    std::map<std::string, std::string> values;

    // The registry: the engine's keys, then the series' and the game's declared
    // settings. Built on first use, safely from any thread, and never changed after.
    static const std::vector<Def>& Defs();

    // A declared setting's text: its value when set, else the default of its first
    // declaration outside the engine's layer, else an empty text.
    std::string GetText(const std::string& key) const;
    // The same split at line feeds, empty pieces dropped.
    std::vector<std::string> GetList(const std::string& key) const;

    // Sets the product's default AI port, when it has one (before a file is read).
    void ApplyProductDefaults();
    // Reads "settings.ini" of the settings folder; a missing or unreadable file leaves
    // the defaults (with the product's AI port). Gives the sentence that names the file
    // when something is there that can't be read ("settings.ini can't be read: it isn't a
    // plain file") or makes no sense as settings (SettingsTextProblem), else an empty text.
    std::string Load();
    // Parses a file's text as Load does once it has read it, with the one-time
    // adjustments for files that predate the introduction and the newer looks.
    void LoadText(std::string_view text);
    // The whole file's text for these settings.
    std::string SaveText() const;
    // Writes "settings.ini" atomically, readable by the user alone; true when written.
    bool Save() const;
};

// The sentence that refuses a value for a key, or an empty text when the value may be
// stored: a value may hold no carriage return and no line feed.
std::string SettingValueProblem(std::string_view key, std::string_view value);

// Wraps the definition's parse function so that it ignores a value holding a carriage
// return or a line feed. Every definition of the registry is built this way.
void GuardLineBreaks(Settings::Def& def);

// The text without spaces, tabs, carriage returns and line feeds at both ends.
std::string_view Trim(std::string_view text);

// Parses the file's text into the settings; returns the keys that were read.
std::set<std::string> ReadSettingsIni(Settings& settings, std::string_view text,
                                      const std::vector<Settings::Def>& registry);
// Why a file's text is no settings file at all, or an empty text when it may be read: it
// holds a NUL byte, or it has lines and none of them sets a key of the registry. (A file
// of comments alone, or an empty one, may be read.)
std::string SettingsTextProblem(std::string_view text, const std::vector<Settings::Def>& registry);
// The file's text: the header, then every saved value in registry order.
std::string WriteSettingsIni(const Settings& settings, const std::vector<Settings::Def>& registry,
                             std::string_view header);

// The engine's definitions in file order.
std::vector<Settings::Def> MakeRegistry();
// The whole registry for a product: the engine's definitions, then the settings its
// series declares (layer 1), then the game's own values (layer 2).
std::vector<Settings::Def> MakeRegistryFor(const ProductInfo& info);
// Adds one definition per declared setting item, after the key it names or before the
// first definition that has a section.
void AddRegistered(std::vector<Settings::Def>& registry, const std::vector<api::Item>& items, api::Layer layer);

// Builders of definitions for fields of the settings record.
namespace ini {
Settings::Def Bool(std::string key, bool Settings::*field, std::string help);
Settings::Def Int(std::string key, std::int32_t Settings::*field, double min, double max, std::string help);
Settings::Def Str(std::string key, std::string Settings::*field, std::string help);
// most: the most entries kept when reading; the largest value means no limit.
Settings::Def List(std::string key, std::vector<std::string> Settings::*field, std::size_t most, std::string help);
}  // namespace ini
Settings::Def Float(std::string key, float Settings::*field, double min, double max, std::string help);

}  // namespace vesk
