#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/app/font_check.h"
#include "engine/app/ui_icons.h"
#include "engine/app/ui_style.h"
#include "engine/foundation/files.h"

namespace vesk::app {

UiFontsState UiFonts;

namespace {

// The folders the desktop keeps its fonts in, searched in this order.
const char* const kFontFolders[] = {"/usr/share/fonts", "/usr/local/share/fonts"};
constexpr const char* kIconFont = "forkawesome-webfont.ttf";
// The menu font height when the desktop gives none, and the line-height ratio of the
// interface's face.
constexpr float kMenuHeight = 12;
constexpr float kLineRatio = 1.33f;

// The sentences of the fonts refused since the atlas was last rebuilt.
std::vector<std::string> Refused;

// Adds the font's bytes once they pass the check; the atlas owns its copy. A font that
// doesn't pass is named in Refused and left out.
ImFont* AddCheckedFont(const std::string& bytes, const std::string& name, ImFontConfig config) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    std::string why;
    if (!CheckFont(bytes, config.GlyphRanges ? config.GlyphRanges : atlas.GetGlyphRangesDefault(), why)) {
        Refused.push_back("The font " + name + " isn't used: " + why);
        return nullptr;
    }
    void* copy = IM_ALLOC(bytes.size());
    std::memcpy(copy, bytes.data(), bytes.size());
    config.FontData = copy;
    config.FontDataSize = static_cast<int>(bytes.size());
    config.FontDataOwnedByAtlas = true;
    return atlas.AddFont(&config);
}

// A font of the desktop's, read through the guard like any file from outside.
ImFont* AddSystemFont(const std::string& fileName, ImFontConfig config) {
    const std::string path = SystemFontPath(fileName);
    if (path.empty()) return nullptr;
    std::string bytes;
    const OutsideRead read = ReadOutsideFile(path, FileKind::Font, bytes);
    if (!read.Ok()) {
        Refused.push_back(read.Sentence());
        return nullptr;
    }
    return AddCheckedFont(bytes, fileName, config);
}

ImFont* AddSystemFont(const char* fileName) {
    ImFontConfig config;
    config.SizePixels = UiFonts.size;
    return AddSystemFont(fileName, config);
}

}  // namespace

float FontSizeFor(float menuHeight, float ratio) {
    return std::clamp(std::round(std::fabs(menuHeight) * ratio), 12.0f, 32.0f);
}

std::string SystemFontPath(const std::string& fileName) {
    if (fileName.empty() || fileName.find('/') != std::string::npos) return {};
    std::error_code ec;
    std::vector<std::filesystem::path> roots;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        roots.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    }
    for (const char* folder : kFontFolders) roots.emplace_back(folder);
    for (const std::filesystem::path& root : roots) {
        for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == fileName && it->is_regular_file(ec)) return it->path().string();
        }
        ec.clear();
    }
    return {};
}

ImFont* LoadDataFont(const std::string& dataRoot, const std::string& fileName) {
    if (dataRoot.empty()) return nullptr;
    std::string bytes;
    const OutsideRead read = ReadContentFile(std::filesystem::path(dataRoot + "/" + fileName), FileKind::Font, bytes);
    if (!read.Ok() || bytes.empty()) {
        if (!read.Sentence().empty()) Refused.push_back(read.Sentence());
        return nullptr;
    }
    ImFontConfig config;
    config.SizePixels = UiFonts.size;
    return AddCheckedFont(bytes, fileName, config);
}

bool MergeIconFont() {
    ImFontConfig config;
    config.MergeMode = true;
    config.SizePixels = UiFonts.size - 2;
    config.GlyphOffset = ImVec2(0, 0.19f * UiFonts.size);
    config.GlyphMinAdvanceX = UiFonts.size;
    config.GlyphRanges = icons::GlyphRanges();
    return AddSystemFont(kIconFont, config) != nullptr;
}

std::vector<std::string> LoadFonts(const std::string& dataRoot) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();
    Refused.clear();
    UiFonts.size = FontSizeFor(kMenuHeight, kLineRatio);
    if (!AddSystemFont("DejaVuSans.ttf")) {
        ImFontConfig config;
        config.SizePixels = UiFonts.size;
        atlas.AddFontDefault(&config);
    }
    UiFonts.hasIcons = MergeIconFont();
    // The game's own heading font when its data has one; the desktop's is drawn into the
    // atlas only when it hasn't, as nothing would use it.
    UiFonts.heading = LoadDataFont(dataRoot, "Nunito-900.ttf");
    if (!UiFonts.heading) UiFonts.heading = AddSystemFont("Lato-Semibold.ttf");
    UiFonts.mono = AddSystemFont("DejaVuSansMono.ttf");
    if (!UiFonts.mono) UiFonts.mono = AddSystemFont("NotoSansMono-Regular.ttf");
    UiFonts.text = nullptr;
    if (ImFont* text = LoadDataFont(dataRoot, "NotoSans-600.ttf")) {
        UiFonts.text = text;
        MergeIconFont();
    }
    return std::exchange(Refused, {});
}

}  // namespace vesk::app
