#pragma once
// The identity record that a game hands to the engine, and the engine's reader of
// environment variables.
//
// Everything that names the game (its id, title, version, folders, files, environment
// prefix, script global, AI port) comes from one vesk::ProductInfo. The game installs
// vesk::productInfoProvider from a static initialiser; engine code asks
// vesk::ProductInfo::Current each time it needs a field and never keeps a copy.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vesk {

namespace api {
struct Item;
}

// A series of games sharing folders, packs and commands. Later fields (shared packs,
// extra standard commands, script-API and settings items) belong to those features.
struct SeriesInfo {
    const char* name;                  // used instead of the game's title where the series is named
    const char16_t* sharedFolderName;  // the series' folder name under the application-data folders
    const char* downloadBase;          // address used instead of the game's own download folder
    const char* envPrefix;             // prefix of the series' environment variables
    // Further engine-standard command names with their one-line summaries, or null.
    std::vector<std::pair<std::string, std::string>> (*extraStandardCommands)() = nullptr;
    // The settings the series declares for its games (setting items), or null.
    std::vector<api::Item> (*settingItems)() = nullptr;
    // The series' own script-API items (functions, events, types), or null.
    std::vector<api::Item> (*scriptItems)() = nullptr;
};

// Texts are NUL-terminated and owned by the provider; a null pointer means "not given".
struct ProductInfo {
    const char* id;                      // names the game's data, core pack and update file
    const char* title;                   // window and message-box titles, settings file header
    const char* displayTitle;            // the game's name where the interface shows it as text
    const char* version;                 // "major.minor.patch"
    const char16_t* folderName;          // the game's folders under the application-data folders
    const char16_t* olderFolderName;     // the roaming folder's earlier name; also a portable marker
    const char16_t* fileBaseName;        // base name of the portable-mode marker beside the executable
    const char* downloadsId;             // the game's folder on its download site
    const char* code;                    // upper-case short code: update variable prefix and tag
    const char* serverId;                // the name of the game's AI server
    const SeriesInfo* series;            // null when the game belongs to no series
    std::uint8_t assetsIdentifiedByGameFile;  // how a plain "assets" folder is recognised
    std::vector<api::Item> (*gameValues)();   // the values the game declares, or null
    const char16_t* extraMarkerName;     // a further portable-mode marker name
    const char16_t* credentialName;      // base name of the assistant's stored credential
    const char* latestFileName;          // update information file (else "<id>_latest.txt")
    const char* scriptGlobal;            // script global table; null or empty gives "vx"
    const char* pluginTemplate;          // a new plugin's "main.luau" with %NAME% and %G%
    std::uint8_t hasGameClock;           // turns the script engine's clock events on
    std::int32_t aiPort;                 // default AI server port; 0 keeps the settings' default

    // The provider's record when one is installed, else the engine's defaults.
    static const ProductInfo& Current();
    // The engine's default record ("game", "Game", "VESK Game", ...).
    static const ProductInfo& Defaults();
};

using ProductInfoProvider = const ProductInfo& (*)();
// Null until the game's static initialiser sets it; set once and never changed.
extern ProductInfoProvider productInfoProvider;

// The name of the variable naming a local update source: "<prefix>_UPDATE_FROM", the
// prefix being the series' environment prefix when not empty, else the product's code.
std::string UpdateFromVariable();

// The variable's value, or the value under its old name (warning once per old name on
// standard error), or null when neither is set. An empty value counts as set.
const char* GetEnv(const char* name, const char* oldName = nullptr);

}  // namespace vesk
