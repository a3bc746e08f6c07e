/*
 * Supplies the product record other code asks for, from the installed provider or from built-in
 * defaults, and reads environment variables under a current or an older name. The provider is
 * looked up again at each call, so the update variable's name follows whichever record is current.
 */
#include "engine/foundation/product_info.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace vesk {

// Null is a constant initialiser, set before any dynamic one runs, so a provider installed by
// another file's static initialiser isn't overwritten afterwards.
ProductInfoProvider productInfoProvider = nullptr;

const ProductInfo& ProductInfo::Defaults() {
    static const ProductInfo defaults{
        .id = "game",
        .title = "Game",
        .displayTitle = "Game",
        .version = "0.0.0",
        .folderName = u"VESK Game",
        .olderFolderName = nullptr,
        .fileBaseName = u"Game",
        .downloadsId = "game",
        .code = "GAME",
        .serverId = "vesk-game",
        .series = nullptr,
        .assetsIdentifiedByGameFile = 1,
        .gameValues = nullptr,
        .extraMarkerName = nullptr,
        .credentialName = nullptr,
        .latestFileName = nullptr,
        .scriptGlobal = nullptr,
        .pluginTemplate = nullptr,
        .hasGameClock = 1,
        .aiPort = 0,
    };
    return defaults;
}

const ProductInfo& ProductInfo::Current() { return productInfoProvider ? productInfoProvider() : Defaults(); }

std::string UpdateFromVariable() {
    const ProductInfo& info = ProductInfo::Current();
    const char* prefix = info.code ? info.code : "";
    // A null or empty series prefix falls back to the product's code; the defaults give
    // "GAME_UPDATE_FROM".
    if (info.series && info.series->envPrefix && *info.series->envPrefix) prefix = info.series->envPrefix;
    return std::string(prefix) + "_UPDATE_FROM";
}

const char* GetEnv(const char* name, const char* oldName) {
    if (const char* value = std::getenv(name)) return value;
    if (!oldName) return nullptr;
    const char* value = std::getenv(oldName);
    if (!value) return nullptr;
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard<std::mutex> lock(mutex);
    // The insert reports true just once per old name; the lock guards this shared set.
    if (warned.insert(oldName).second) {
        std::fprintf(stderr, "%s is now %s (the old name is read until VESK 1.0)\n", oldName, name);
    }
    return value;
}

}  // namespace vesk
