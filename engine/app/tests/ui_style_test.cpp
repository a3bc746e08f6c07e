/*
 * Checks how the interface picks its font size, light or dark theme, accent and greys, and which
 * fonts and icon glyphs it loads. The sizing and theme choices are plain functions tested without
 * ImGui. ApplyTheme and LoadFonts write to the process-wide UiTheme and UiFonts and to the current
 * context, so those tests create a context first and destroy it at the end. The font pointers in
 * UiFonts are good only as long as that context's atlas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/app/tests/test_home.h"
#include "engine/app/ui_icons.h"
#include "engine/app/ui_style.h"

namespace vesk::app {
namespace {

TEST(UiFonts, TheSizeFollowsTheMenuFontWithinTwelveToThirtyTwo) {
    struct Case {
        float menu, ratio, size;
    };
    // The size is the menu font's times the ratio, rounded, then held to the limits: 12 gives
    // 15.96 and so 16, 100 gives 133 and stops at 32. A negative size counts by its magnitude, so
    // -15 gives 19.95 and so 20.
    const Case cases[] = {{9, 1.33f, 12}, {12, 1.33f, 16}, {-15, 1.33f, 20}, {100, 1.33f, 32}, {1, 1.33f, 12}};
    for (const Case& c : cases) EXPECT_EQ(FontSizeFor(c.menu, c.ratio), c.size) << c.menu;
}

TEST(UiTheme, DarkComesFromTheSettingOrTheDesktopsGtkTheme) {
    struct Case {
        int theme;
        const char* gtk;
        bool dark;
    };
    // Setting 2 is dark and 1 is light whatever the desktop says; 0 follows the GTK theme's name.
    // Only the ending ":dark", in lower case and with its colon, counts, and no name at all means
    // light.
    const Case cases[] = {{2, nullptr, true},          {1, "Adwaita:dark", false}, {0, "Adwaita:dark", true},
                          {0, "Adwaita", false},       {0, nullptr, false},        {0, "dark", false},
                          {0, ":dark", true},          {0, "Adwaita:Dark", false}};
    for (const Case& c : cases) EXPECT_EQ(ThemeIsDark(c.theme, c.gtk), c.dark) << c.theme << " " << (c.gtk ? c.gtk : "-");
}

TEST(UiTheme, TheAccentIsLightenedWhenDarkAndDimmedWhenLight) {
    // White shows the upper limit, as a channel at 1 can't be lightened further, and the alpha of
    // 0.5 shows that the dark accent is made opaque.
    const ImVec4 white(1, 1, 1, 0.5f);
    const ImVec4 dark = AccentFor(white, true);
    const ImVec4 light = AccentFor(white, false);
    EXPECT_FLOAT_EQ(dark.x, 1);
    EXPECT_FLOAT_EQ(dark.w, 1);
    EXPECT_FLOAT_EQ(light.y, 0.9f);
    EXPECT_FLOAT_EQ(AccentFor(ImVec4(0, 0.4f, 0.8f, 1), true).y, 0.55f);
}

TEST(UiTheme, TheWindowGreysSitAroundTheFramesClearColour) {
    ImGui::CreateContext();
    const ImVec4 accent(0.1f, 0.2f, 0.3f, 1);
    struct Case {
        bool dark;
        ImGuiCol_ colour;
        float grey;
        float alpha;
    };
    // The child background has the window's grey but no alpha, so a child area shows the window
    // behind it.
    const Case cases[] = {{true, ImGuiCol_WindowBg, 39, 1},   {false, ImGuiCol_WindowBg, 249, 1},
                          {true, ImGuiCol_MenuBarBg, 32, 1},  {false, ImGuiCol_TitleBg, 243, 1},
                          {true, ImGuiCol_ChildBg, 39, 0},    {false, ImGuiCol_Text, 26, 1}};
    for (const Case& c : cases) {
        const ImGuiStyle style = ThemeStyle(c.dark, accent);
        EXPECT_FLOAT_EQ(style.Colors[c.colour].x, c.grey / 255.0f) << c.colour;
        EXPECT_FLOAT_EQ(style.Colors[c.colour].w, c.alpha) << c.colour;
    }
    EXPECT_FLOAT_EQ(ThemeStyle(true, accent).Colors[ImGuiCol_Header].w, 0.28f);
    EXPECT_FLOAT_EQ(ThemeStyle(false, accent).Colors[ImGuiCol_CheckMark].z, 0.3f);
    ApplyTheme(2, nullptr, 2);
    EXPECT_TRUE(UiTheme.dark);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowRounding, 16);
    ApplyTheme(1, nullptr, 1);
    EXPECT_FALSE(UiTheme.dark);
    ImGui::DestroyContext();
}

TEST(UiFonts, TheGamesDataFontsReplaceTheSystemHeadingAndAddTheTextFont) {
    ImGui::CreateContext();
    LoadFonts("");
    EXPECT_EQ(UiFonts.size, 16);
    EXPECT_EQ(UiFonts.text, nullptr);
    ImFont* systemHeading = UiFonts.heading;
    // On a machine without this font the block below is skipped, and only the system fonts are
    // tested.
    const std::string dejavu = SystemFontPath("DejaVuSans.ttf");
    if (!dejavu.empty()) {
        EXPECT_EQ(ImGui::GetIO().Fonts->ConfigData[0].SizePixels, 16);
        const std::filesystem::path root = testing::TestHome() / "font-data";
        std::filesystem::create_directories(root);
        // The same font file is copied under both names, since LoadFonts goes by the name and the
        // glyphs don't matter here. Overwriting lets the test run again over an old folder.
        std::filesystem::copy_file(dejavu, root / "Nunito-900.ttf", std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(dejavu, root / "NotoSans-600.ttf", std::filesystem::copy_options::overwrite_existing);
        LoadFonts(root.string());
        EXPECT_NE(UiFonts.heading, nullptr);
        EXPECT_NE(UiFonts.heading, systemHeading);
        EXPECT_NE(UiFonts.text, nullptr);
        EXPECT_TRUE(ImGui::GetIO().Fonts->Build());
    }
    EXPECT_EQ(LoadDataFont((testing::TestHome() / "no-such-folder").string(), "Nunito-900.ttf"), nullptr);
    EXPECT_EQ(SystemFontPath("../etc/passwd"), "");
    ImGui::DestroyContext();
}

TEST(UiFonts, OnlyTheIconsTheInterfaceDrawsGoIntoTheAtlas) {
    // The ranges are pairs, ascending, ending with 0, and together hold exactly the icons.
    std::vector<char32_t> inRanges;
    const ImWchar* range = icons::GlyphRanges();
    for (; range[0] != 0; range += 2) {
        ASSERT_LE(range[0], range[1]);
        // Touching ranges must be merged: after one that ends at 0xE005, the next may start at
        // 0xE007 at the earliest.
        if (!inRanges.empty()) {
            EXPECT_GT(range[0], inRanges.back() + 1);
        }
        // The counter is wider than a 16-bit ImWchar, so a range that ended at 0xFFFF would still
        // let the loop finish.
        for (char32_t code = range[0]; code <= range[1]; ++code) inRanges.push_back(code);
    }
    // Comparing whole sorted lists also catches an icon listed twice in kAll, since the ranges can
    // hold it only once.
    std::vector<char32_t> expected(icons::kAll.begin(), icons::kAll.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(inRanges, expected);

    ImGui::CreateContext();
    LoadFonts("");
    if (UiFonts.hasIcons) {
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        ASSERT_TRUE(atlas.Build());
        // The icons are looked up in the first font because they are merged into it. The lookup
        // without fallback matters: the usual one returns a substitute glyph for a missing icon.
        ImFont* main = atlas.Fonts[0];
        for (const char32_t code : icons::kAll) {
            EXPECT_NE(main->FindGlyphNoFallback(static_cast<ImWchar>(code)), nullptr) << std::hex << static_cast<unsigned>(code);
        }
        // An icon of the font's that the interface never draws stays out.
        EXPECT_EQ(main->FindGlyphNoFallback(0xF000), nullptr);
    }
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace vesk::app
