// The title screen and the demo it plays while left alone.
#include "game/app/desktop/screens/title_screen.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "engine/app/main_window.h"
#include "engine/foundation/product_info.h"
#include "game/screens/screen_layout.h"

namespace qz {
namespace {

// How long the player must leave the title alone before a demo starts.
constexpr double kDemoIdleSeconds = 25;
// Activity this soon after a demo starts doesn't end it.
constexpr double kDemoGraceSeconds = 0.3;
}  // namespace

// A game still at tick 0 doesn't count, nor does a decided one. The title offers Continue by this
// test, and UpdateDemo holds the demo back by it, since a demo takes over the session's world.
bool GameInProgress(const Session& session) {
    const World& world = session.world;
    return world.running && world.outcome == 0 && world.tick > 0;
}

void TitleScreen::Draw() {
    if (BeginFullScreen("##title", false)) {
        const Rect work = MainWorkArea();
        ImDrawList* list = ImGui::GetWindowDrawList();
        // An opaque ground under everything, which is what shows when the title picture isn't
        // loaded.
        list->AddRectFilled(ImVec2(work.x, work.y), ImVec2(work.Right(), work.Bottom()), IM_COL32(16, 22, 36, 255));
        const Stage stage = TitleStage(work);
        const float m = stage.m;
        const TitleDesign design{s_.uiArt.logo, s_.uiArt.buttons};
        if (s_.uiArt.title.Loaded()) {
            const Rect cover = CoverRect(work);
            list->AddImage(s_.uiArt.title.Id(), ImVec2(cover.x, cover.y), ImVec2(cover.Right(), cover.Bottom()));
        }

        // The game's logo in its box; without the picture, its title shrunk to fit the box.
        const Rect box = OnStage(stage, design.logo);
        if (s_.front.logo.Loaded()) {
            const Rect fit = FitInside(box, float(s_.front.logo.width), float(s_.front.logo.height));
            list->AddImage(s_.front.logo.Id(), ImVec2(fit.x, fit.y), ImVec2(fit.Right(), fit.Bottom()));
        } else {
            ImFont* font = HeadingFont(s_.kit);
            const char* title = vesk::ProductInfo::Current().title;
            float size = std::max(120 * m, 2 * ImGui::GetFontSize());
            ImVec2 text = font->CalcTextSizeA(size, 1e30f, 0, title);
            // A title too wide is scaled to 95% of the box: at size 120, a text 500 wide in a box
            // 400 wide may take 380, so the size becomes 91.2. It is measured again because the
            // centring below needs the new width and height.
            if (text.x > 0.95f * box.width && text.x > 0) {
                size *= 0.95f * box.width / text.x;
                text = font->CalcTextSizeA(size, 1e30f, 0, title);
            }
            ShadowedText(list, font, size,
                         ImVec2(std::round(box.x + (box.width - text.x) / 2), std::round(box.y + (box.height - text.y) / 2)),
                         IM_COL32(244, 230, 196, 255), title);
        }

        const bool inProgress = GameInProgress(s_.session);
        // Must match the buttons drawn below, Continue being the sixth, because the column is laid
        // out for this count.
        const int count = inProgress ? 6 : 5;
        const ButtonColumn column = TitleButtons(stage, design, count);
        float y = column.y;
        bool first = true;
        const bool appearing = ImGui::IsWindowAppearing();
        // Each call takes the next place in the column through the shared y, so the buttons appear
        // in the order they are called.
        auto button = [&](const char* label) {
            ImGui::SetCursorScreenPos(ImVec2(column.x, y));
            y += column.height + column.gap;
            const bool pressed = UiButton(s_.kit, label, ImVec2(column.width, column.height), true, 1.15f);
            // A pad starts on the first button.
            if (first && appearing) ImGui::SetItemDefaultFocus();
            first = false;
            return pressed;
        };
        // With no game in progress the button isn't called at all, so it takes no place and the
        // next one is first.
        if (inProgress && button("Continue")) {
            s_.navigator.Show(ScreenId::kPlay);
            // The pause menu leaves the game at speed 0 on the way to the title, so it has to be
            // set going again.
            s_.session.speed = 1;
        }
        if (button(inProgress ? "Map" : "Play")) s_.operations.openLevelMap(s_.operations.nextLevelToPlay());
        // ImGui takes the id from the part after ###, so the button stays the same one when
        // joining changes its label.
        if (button(s_.friends.Joined() ? "Friends###friends" : "Join Friends###friends")) s_.operations.openFriends();
        // The press is acted on only after the icon is drawn: the icon is placed by the last
        // item's rectangle and hover, so no other button may come between.
        const bool achievements = button("Achievements");
        if (s_.uiArt.icon_achievements.Loaded()) {
            const Rect icon = AchievementsIcon(
                {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, column.width, column.height}, s_.kit.lastButtonHover);
            list->AddImage(s_.uiArt.icon_achievements.Id(), ImVec2(icon.x, icon.y), ImVec2(icon.Right(), icon.Bottom()));
        }
        if (achievements) s_.navigator.Show(ScreenId::kAchievements);
        // Also puts away About and drops a waiting "Start afresh" question, whether Options opens
        // or closes.
        if (button("Options")) {
            s_.navigator.ToggleOptions();
            s_.navigator.Close(Panel::kAbout);
            s_.startAfreshRequested = false;
        }
        if (button("Quit")) vesk::app::RequestQuit();

        const char* version = vesk::ProductInfo::Current().version;
        const std::string shown = std::string(" ") + version;
        const float versionSize = std::max(18 * m, ImGui::GetFontSize());
        const ImVec2 vs = ImGui::GetFont()->CalcTextSizeA(versionSize, 1e30f, 0, shown.c_str());
        ShadowedText(list, ImGui::GetFont(), versionSize,
                     ImVec2(stage.rect.Right() - vs.x - 16 * m, stage.rect.Bottom() - vs.y - 12 * m),
                     IM_COL32(200, 192, 176, 176), shown.c_str());
    }
    ImGui::End();
}

// Called repeatedly, it either waits for the moment to start a demo or watches for the end of the
// one running; demoRunning says which.
void TitleScreen::UpdateDemo() {
    if (!demoRunning) {
        if (!s_.navigator.On(ScreenId::kTitle) || demos.empty() || GameInProgress(s_.session)) return;
        if (s_.time.clock - s_.lastActivity < kDemoIdleSeconds) return;
        if (s_.navigator.AnythingOpen()) return;
        // The demos take turns: with three of them the order is 0, 1, 2, 0. The count moves on
        // before the demo is tried, so one that fails to load is passed over at the next call
        // instead of being tried again and again.
        const std::size_t index = static_cast<std::size_t>(nextDemo % demos.size());
        ++nextDemo;
        std::string why;
        if (!s_.session.Watch(demos[index], why)) return;
        s_.scoreBlock.nextGameReason = "it's the title's demo";
        demoRunning = true;
        demoStart = s_.time.clock;
        s_.navigator.Show(ScreenId::kPlay);
        s_.session.speed = 1;
        return;
    }
    // A game started over the demo (by a script, an AI or a key) is kept and shown.
    if (!s_.session.watching) {
        demoRunning = false;
        // The idle time starts afresh, so the activity that came before doesn't count towards the
        // next demo. The world is left alone, as it now belongs to the new game.
        s_.lastActivity = s_.time.clock;
        return;
    }
    const World& world = s_.session.world;
    // With a start at 100, activity at 100.2 is ignored and activity at 100.4 ends the demo. It
    // also ends when its game is decided, when the replay runs out or when another screen is
    // shown.
    const bool over = s_.lastActivity > demoStart + kDemoGraceSeconds || world.outcome != 0 ||
                      world.tick >= s_.session.replayEnd || !s_.navigator.On(ScreenId::kPlay);
    if (!over) return;
    demoRunning = false;
    // Left in place, an unfinished demo would pass for a game in progress: the title would offer
    // to continue it and no further demo would start. Its snapshots and leftover time go with it,
    // so nothing of it carries over into the next game.
    s_.session.world = World();
    s_.session.watching = false;
    s_.session.snapshots.clear();
    s_.session.accumulator = 0;
    ++s_.session.starts;
    s_.navigator.Show(ScreenId::kTitle);
    // A demo that ended by itself is followed by the full wait; without this the next would start
    // at once, as the player is still away.
    s_.lastActivity = s_.time.clock;
}

}  // namespace qz
