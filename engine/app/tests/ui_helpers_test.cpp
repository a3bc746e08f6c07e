/*
 * Checks the interface's icon rules and drawing, its file and web addresses, and the padding of
 * labels. The icon tests share process-wide state: a rule table that InstallRules fills once, and
 * the active atlas, which their fixture sets for a test and clears after it. The opener tests
 * change PATH so that a shell script stands in for the desktop's opener, then put PATH back.
 * Whatever draws or measures text needs a live ImGui context, so those tests make their own.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "engine/app/menu_icons.h"
#include "engine/app/tests/test_home.h"
#include "engine/app/tests/ui_context.h"
#include "engine/app/ui_helpers.h"
#include "engine/foundation/tests/wait_until.h"

namespace vesk::app {
namespace {

constexpr uint32_t kGreen = IM_COL32(76, 160, 78, 255);
constexpr uint32_t kAmber = IM_COL32(224, 168, 30, 255);
constexpr uint32_t kTeal = IM_COL32(46, 154, 150, 255);
constexpr uint32_t kBlue = IM_COL32(60, 126, 212, 255);
constexpr uint32_t kSky = IM_COL32(58, 168, 216, 255);

// The game's rows first, then the general ones, as a game installs them at start.
void InstallRules() {
    // Order matters because the first match wins: "New game" must meet its own row before the
    // general rule that gives "New level" the new icon in teal.
    static const IconRule kGameRows[] = {
        {"New game", "ui/icons/menu/play", kGreen},
        {"Start again", "ui/icons/menu/restart", kAmber},
    };
    // The table outlives a test, so a later test in the same process finds it filled. Without this
    // check the two game rows would be offered again, behind the general ones.
    if (IconRules().empty()) AddIconRules(kGameRows, 2);
    AddGeneralIconRules();
    AddGeneralIconRules();  // only once per process
}

TEST(MenuIcons, TheFirstMatchingRuleWinsAndHiddenIdsAreIgnored) {
    InstallRules();
    struct Case {
        const char* label;
        const char* icon;
        uint32_t colour;
    };
    // "Save" alone is blue, while "Save as..." and "Save the replay" are sky, so a whole label and
    // a mere beginning can take different colours. Case counts: "save" finds nothing and gets an
    // empty icon with the default grey.
    const Case cases[] = {
        {"Save as...##console", "ui/icons/menu/save", kSky},
        {"Save", "ui/icons/menu/save", kBlue},
        {"Save the replay", "ui/icons/menu/save", kSky},
        {"New game", "ui/icons/menu/play", kGreen},
        {"New level", "ui/icons/menu/new", kTeal},
        {"New", "ui/icons/menu/new", kTeal},
        {"Help", "ui/icons/menu/help", kBlue},
        {"Graphics", "ui/icons/menu/screen", kSky},
        {"Nothing like it", "", kIconGrey},
        {"##only hidden", "", kIconGrey},
        {"save", "", kIconGrey},
    };
    for (const Case& c : cases) {
        const IconMatch match = FindIcon(c.label);
        EXPECT_EQ(match.icon, c.icon) << c.label;
        EXPECT_EQ(match.colour, c.colour) << c.label;
    }
    // Two game rows and 75 general ones. InstallRules asks for the general rows twice, so a repeat
    // that took effect would make 152. A new general rule needs this count raised.
    EXPECT_EQ(IconRules().size(), 2u + 75u);
}

// An atlas of named sprites, each at its own place on the page.
class FakeAtlas final : public UiIconAtlas {
public:
    // The pointer leads into the map, whose entries stay put when others are added, so it holds
    // until that entry is erased or the atlas goes.
    const UiSprite* Find(const std::string& id) const override {
        const auto it = sprites.find(id);
        return it == sprites.end() ? nullptr : &it->second;
    }
    std::map<std::string, UiSprite> sprites;
};

class IconDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        InstallRules();
        ui_ = std::make_unique<testing::UiContext>(400, 300);
        // "save" exists only as a plain sprite and "new" only under its _tinted name, so asking
        // for "ui/icons/menu/new" succeeds only if the drawing code tries that suffix itself.
        atlas_.sprites["ui/icons/menu/save"] = {ImVec2(0, 0), ImVec2(0.5f, 0.5f)};
        atlas_.sprites["ui/icons/menu/new_tinted"] = {ImVec2(0.5f, 0), ImVec2(1, 0.5f)};
        ActiveUiAtlas = &atlas_;
        // Nothing here reaches a graphics device, so any value will do that can be told from the
        // font's texture in the draw commands.
        UiAtlasTexture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(7));
    }
    void TearDown() override {
        // Cleared because atlas_ dies with the fixture while the global pointer lives on.
        ActiveUiAtlas = nullptr;
        ui_.reset();
    }
    // The colour of the last vertex drawn (the icon's quad).
    static uint32_t LastColour(const ImDrawList& list) { return list.VtxBuffer.back().col; }

    FakeAtlas atlas_;
    std::unique_ptr<testing::UiContext> ui_;
};

TEST_F(IconDrawing, TintedSpritesTakeTheColourAndPlainOnesKeepTheirOwn) {
    // A list made by hand has no draw command until it is reset, and shapes need one to add their
    // indices to. The clip rectangle and texture are set by hand too, as no window does it here.
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    list.PushTextureID(nullptr);
    EXPECT_TRUE(DrawUiIcon(&list, "ui/icons/menu/new", ImVec2(0, 0), ImVec2(20, 20), kTeal));
    EXPECT_EQ(LastColour(list), kTeal);
    EXPECT_TRUE(DrawUiIcon(&list, "ui/icons/menu/save", ImVec2(0, 0), ImVec2(20, 20), kBlue));
    EXPECT_EQ(LastColour(list), IM_COL32_WHITE);
    ImGui::GetStyle().Alpha = 0.5f;
    EXPECT_TRUE(DrawUiIcon(&list, "ui/icons/menu/save", ImVec2(0, 0), ImVec2(20, 20), kBlue));
    // Half of 255 is 127.5, and 128 is expected: the style's alpha fades even a plain sprite, and
    // the result is rounded, not cut off.
    EXPECT_EQ(LastColour(list) >> IM_COL32_A_SHIFT, 128u);
    EXPECT_FALSE(DrawUiIcon(&list, "ui/icons/menu/missing", ImVec2(0, 0), ImVec2(20, 20), kBlue));
}

TEST_F(IconDrawing, TheTabHookFindsIconsButNeverForPaddedLabels) {
    const char* save = "Save as...";
    EXPECT_TRUE(IconTextHook(save, nullptr, nullptr, ImVec2(0, 0), 16));
    // The second argument ends the text, so only the first four letters are matched.
    EXPECT_TRUE(IconTextHook(save, save + 4, nullptr, ImVec2(0, 0), 16));  // "Save"
    EXPECT_FALSE(IconTextHook("   Save", nullptr, nullptr, ImVec2(0, 0), 16));
    EXPECT_FALSE(IconTextHook("Board", nullptr, nullptr, ImVec2(0, 0), 16));
}

TEST_F(IconDrawing, AMenuItemsIconTakesTheRulesColourOrGreyWhenDisabled) {
    struct Case {
        const char* label;
        bool enabled;
        uint32_t icon;  // 0: no icon drawn
    };
    const Case cases[] = {{"New level", true, kTeal},
                          {"New level##2", false, IM_COL32(150, 150, 150, 255)},
                          {"Board", true, 0}};
    for (const Case& c : cases) {
        ImGui::NewFrame();
        ImGui::Begin("Menu");
        ImDrawList* list = ImGui::GetWindowDrawList();
        const int before = list->VtxBuffer.Size;
        MenuItemWithIcon(c.label, nullptr, false, c.enabled);
        bool drewAtlas = false;
        // Text uses the font's texture, so a command with the atlas texture and some indices means
        // an icon. The index count matters because a change of texture can leave an empty command
        // behind.
        for (const ImDrawCmd& cmd : list->CmdBuffer) drewAtlas |= cmd.TextureId == UiAtlasTexture && cmd.ElemCount > 0;
        EXPECT_EQ(drewAtlas, c.icon != 0) << c.label;
        // Works only while the icon is the last thing the menu item draws, since LastColour looks
        // at the final vertex alone.
        if (c.icon) { EXPECT_EQ(LastColour(*list), c.icon) << c.label; }
        EXPECT_GT(list->VtxBuffer.Size, before);
        ImGui::End();
        ImGui::EndFrame();
    }
}

TEST(FileUrl, EscapesEveryByteOutsideTheSafeSet) {
    struct Case {
        const char* path;
        const char* url;
    };
    // Escaping goes byte by byte: é is two bytes in UTF-8 and becomes %C3%A9. A percent sign is
    // itself escaped, to %25, so a path that already looks escaped is still taken literally.
    const Case cases[] = {
        {"/home/me/My levels/étoile.html", "file:///home/me/My%20levels/%C3%A9toile.html"},
        {"/tmp/a_b-c.d~e:f", "file:///tmp/a_b-c.d~e:f"},
        {"/tmp/100%#?&", "file:///tmp/100%25%23%3F%26"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileUrl(c.path), c.url) << c.path;
    // A relative path is made absolute, and the folder depends on where the test runs, so only the
    // start and the end are compared.
    const std::string relative = FileUrl("page.html");
    EXPECT_EQ(relative.rfind("file:///", 0), 0u);
    EXPECT_NE(relative.find("/page.html"), std::string::npos);
}

TEST(OpenUrl, OnlyWebAndFileAddressesReachTheBrowser) {
    struct Case {
        const char* url;
        bool opened;
    };
    // An empty command means refusal. The scheme is matched in either case, and an address with a
    // line break is refused even under https.
    const Case cases[] = {
        {"https://example.org/a?b=c", true}, {"HTTP://example.org", true}, {"file:///tmp/x.html", true},
        {"javascript:alert(1)", false},      {"--help", false},            {"/etc/passwd", false},
        {"smb://server/share", false},       {"https://a\nb", false},      {"", false},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> command = UrlOpenCommand(c.url);
        EXPECT_EQ(!command.empty(), c.opened) << c.url;
        if (c.opened) { EXPECT_EQ(command, (std::vector<std::string>{"xdg-open", c.url})); }
    }
}

// The opener is found on the path; this one writes its process id and the address it got.
class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test has a folder of its own, emptied first, so an "opened" file left by an earlier
        // run can't end the wait too soon.
        folder_ = testing::TestHome() / "opener" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        const char* path = std::getenv("PATH");
        path_ = path != nullptr ? path : "";
    }
    void TearDown() override { setenv("PATH", path_.c_str(), 1); }
    void InstallOpener() {
        // The script writes to opened.part and then renames it, so a reader finds either no
        // "opened" file or a complete one. Its first line is the shell's process id, the rest the
        // address.
        const std::filesystem::path script = folder_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s' \"$$\" \"$1\" > \"" << (folder_ / "opened.part").string()
                              << "\"\nmv \"" << (folder_ / "opened.part").string() << "\" \"" << (folder_ / "opened").string()
                              << "\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    std::filesystem::path folder_;
    std::string path_;
};

TEST_F(FakeOpener, TheOpenerGetsTheAddressAndIsNoZombieOfTheGame) {
    InstallOpener();
    // The test's folder comes first, so its xdg-open is found before an installed one; the system
    // folders stay because the script needs mv.
    setenv("PATH", (folder_.string() + ":/usr/bin:/bin").c_str(), 1);
    // The space, quotes and $(x) would be altered if a shell ever parsed the address; it must
    // arrive unchanged as one argument.
    const std::string url = "https://example.org/a b'c\"$(x)";
    ASSERT_TRUE(OpenUrl(url));
    std::string text;
    vesk::testing::WaitUntil(
        [&] {
            std::ifstream in(folder_ / "opened");
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return !text.empty();
        },
        std::chrono::milliseconds(10));
    const size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos) << text;
    EXPECT_EQ(text.substr(newline + 1), url);
    const pid_t opener = static_cast<pid_t>(std::stol(text.substr(0, newline)));
    // Cleared so that ECHILD can only come from the waitpid below. A result of 0 would mean a
    // child still running, and the process id itself a child waiting to be reaped.
    errno = 0;
    EXPECT_EQ(waitpid(opener, nullptr, WNOHANG), -1);  // not the game's child: nothing to reap
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(FakeOpener, WithoutAnOpenerNothingOpens) {
    setenv("PATH", folder_.c_str(), 1);
    EXPECT_FALSE(OpenUrl("https://example.org"));
    EXPECT_FALSE(OpenUrl("javascript:alert(1)"));
}

TEST(PadForIcon, LeavesRoomForTheIconAndTheInnerSpacing) {
    testing::UiContext ui;
    // Text can be measured only once a frame has set the current font.
    ImGui::NewFrame();
    const float space = std::ceil(ImGui::CalcTextSize(" ").x);
    const float inner = ImGui::GetStyle().ItemInnerSpacing.x;
    // The padding is the fewest spaces that cover the icon and the inner spacing. With a space 7
    // wide and a spacing of 4, a width of 15.6 needs 19.6: three spaces give 21, two only 14.
    for (float width : {0.0f, 10.0f, 15.6f}) {
        const std::string padded = PadForIcon("Open", width);
        const size_t spaces = padded.size() - 4;
        EXPECT_EQ(padded.substr(spaces), "Open");
        EXPECT_GE(spaces * space, width + inner) << width;
        EXPECT_LT((spaces - 1) * space, width + inner) << width;
    }
    ImGui::EndFrame();
}

}  // namespace
}  // namespace vesk::app
