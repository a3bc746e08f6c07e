// The About window with the credits and the details for support, and the splash picture's
// fade over the first screen.
#include "game/app/desktop/screens/about_screen.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "engine/app/credits.h"
#include "engine/app/noted_widgets.h"
#include "engine/app/ui_helpers.h"
#include "engine/app/ui_style.h"
#include "engine/foundation/packs.h"
#include "engine/foundation/product_info.h"
#include "engine/foundation/user_folders.h"
#include "engine/script/api_items.h"
#include "game/app/desktop/screens/pad_cancel.h"
#include "game/app/game_data.h"

namespace qz {

// Fills a fresh description on each call and returns it by value, but `backdrop` stays a pointer
// into `art`, so the front's pictures must outlive the result. Without a loaded picture only the
// framing, the backdrop and a fixed footer line are set, and the texture and its size keep their
// defaults.
vesk::app::SplashScreen SplashOf(FrontArt& art) {
    vesk::app::SplashScreen splash;
    splash.framed = art.splashFramed;
    splash.backdrop = &art.splashStill;
    if (!art.splashPicture.Loaded()) {
        splash.footerTop = 0.8843f;
        return splash;
    }
    splash.texture = art.splashPicture.Id();
    splash.width = art.splashPicture.width;
    splash.height = art.splashPicture.height;
    splash.footerTop = art.splashFooterTop;
    splash.opaque = art.splashPicture.opaque;
    return splash;
}

// Runs once a frame while `fadeLeft` is above 0 and takes the frame's time off it. With a picture,
// DrawFadeOut draws the fade and the logo comes along as a callback; without one, the logo fades
// alone on the foreground list.
void AboutScreen::DrawSplashFade() {
    const vesk::app::SplashLogoInfo logoInfo{s_.front.logo.Id(), s_.front.logo.width, s_.front.logo.height};
    const vesk::app::SplashScreen splash = SplashOf(s_.front);
    if (fadeLeft <= 0) return;
    const double before = fadeLeft;
    // The first frame takes no time off, so the fade starts from its full length however long the
    // frame before it lasted.
    const float dt = fadeStarting_ ? 0.0f : float(s_.time.smoothed);
    fadeStarting_ = false;
    // The logo stays solid until the last second, then fades with it: 2.0 seconds left gives 255,
    // 0.5 gives 128. The added 0.5 rounds to the nearest step.
    const int alpha = int(std::clamp(before, 0.0, 1.0) * 255 + 0.5);
    const auto logo = [&](ImDrawList& list) {
        vesk::app::DrawLogo(&list, splash, logoInfo, ImGui::GetMainViewport(), s_.displayScale,
                            IM_COL32(255, 255, 255, alpha));
    };
    if (splash.HasPicture()) {
        // The logo goes over the picture in its layer: at full alpha the two are the loading
        // screen's still part, pasted again.
        float remaining = float(fadeLeft);
        // `fadeLeft` is a double, so the countdown goes through a float copy, and what the call
        // leaves in it is stored back.
        splash.DrawFadeOut(remaining, dt, logo);
        fadeLeft = remaining;
        return;
    }
    if (logoInfo.width <= 0 || logoInfo.height <= 0 || logoInfo.texture == nullptr) return;
    fadeLeft -= dt;
    logo(*ImGui::GetForegroundDrawList());
}

namespace {

// A line of text from outside the program (a pack's name, a folder), wrapped, never read
// as a format.
void WrappedText(const std::string& text) {
    // A wrap position of 0 wraps at the window's right edge, so a long folder path can't widen the
    // window without end.
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
}

// With no pack mounted the data comes from loose files, and neither a pack list nor a data folder
// is shown. The user folder, graphics and scripting lines are shown either way.
void DrawSupportDetails(const vesk::Renderer& renderer) {
    const std::vector<vesk::PackHeader>& packs = vesk::Packs::Instance().Mounted();
    if (packs.empty()) {
        ImGui::TextUnformatted("Data: loose files (a development copy).");
    } else {
        std::string list;
        for (const vesk::PackHeader& pack : packs) {
            // The separator goes before each pack but the first, giving for example "base 3, extra
            // 1".
            if (!list.empty()) list += ", ";
            list += pack.name + " " + std::to_string(pack.version);
        }
        WrappedText("Data packs: " + list + ".");
        WrappedText("Data folder: " + vesk::GameDataFolder().string());
    }
    const std::filesystem::path user = vesk::UserFolder();
    WrappedText("User folder: " + user.string() + (vesk::IsPortable() ? " (portable)" : ""));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, 0));
    if (vesk::app::NotedSmallButton("Open the user folder")) vesk::app::OpenUrl(vesk::app::FileUrl(user));
    ImGui::PopStyleVar();
    WrappedText(std::string("Graphics: ") + renderer.ApiName() + ".");
    WrappedText("Scripting: " + vesk::script::LuauVersion() + ".");
}

}  // namespace

void AboutScreen::Draw() {
    if (!s_.navigator.IsOpen(Panel::kAbout)) return;
    const float s = s_.displayScale;
    const vesk::ProductInfo& product = vesk::ProductInfo::Current();
    // A height of 0 leaves the height to the contents. The size is set only as the window appears.
    ImGui::SetNextWindowSize(ImVec2(560 * s, 0), ImGuiCond_Appearing);
    // Never taller than the screen: at 1280 by 720 the window scrolls down to the licence.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, ImGui::GetMainViewport()->WorkSize.y * 0.95f));
    // ImGui takes the window's identity from "###about" alone, so the title before it can change
    // without making a new window.
    const std::string title = std::string("About ") + product.displayTitle + "###about";
    if (ImGui::Begin(title.c_str(), s_.navigator.FlagForWindow(Panel::kAbout), ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
        // Showing a licence makes the window taller: it moves up so that its foot and the
        // Close button stay on the screen.
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        // The lowest top edge that still shows the whole window. With a work area of 720 from 0
        // and a window 600 tall it is 120, so a window at 200 moves up to 120. The max below keeps
        // the title bar from going above the work area.
        const float lowest = viewport->WorkPos.y + viewport->WorkSize.y - ImGui::GetWindowHeight();
        if (ImGui::GetWindowPos().y > lowest) {
            ImGui::SetWindowPos(ImVec2(ImGui::GetWindowPos().x, std::max(viewport->WorkPos.y, lowest)));
        }
        if (s_.front.aboutBanner.Loaded()) {
            const float width = 480 * s;
            // The height follows the picture's own proportions: 960 by 240 is drawn 480 by 120
            // before scaling. The lower bound of 1 keeps a zero width from dividing.
            ImGui::Image(s_.front.aboutBanner.Id(), ImVec2(width, float(s_.front.aboutBanner.height) * width / float(std::max(s_.front.aboutBanner.width, 1))));
        } else {
            ImFont* heading = vesk::app::UiFonts.heading != nullptr ? vesk::app::UiFonts.heading : ImGui::GetFont();
            ImGui::PushFont(heading);
            // The font scale belongs to the whole window, so it must go back to 1 or the rest of
            // the text would be drawn at double size.
            ImGui::SetWindowFontScale(2);
            ImGui::TextUnformatted(product.displayTitle);
            ImGui::SetWindowFontScale(1);
            ImGui::PopFont();
        }
        ImGui::Text("Version %s", product.version);
        ImGui::TextUnformatted("Music and sounds made for this game by its own generator.");
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, 0));
        if (vesk::app::NotedSmallButton(kMakerSite)) vesk::app::OpenUrl(kMakerSite);
        ImGui::PopStyleVar();
        ImGui::Spacing();
        if (ImGui::BeginTabBar("##abouttabs")) {
            if (vesk::app::BeginNotedTabItem("Made with...")) {
                vesk::app::DrawCredits(creditsSelection, s);
                ImGui::EndTabItem();
            }
            if (vesk::app::BeginNotedTabItem("Details for support")) {
                DrawSupportDetails(s_.renderer);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
        ImGui::Spacing();
        // The button comes first in the test, so it is drawn on every frame. Closing only tells
        // the navigator: this frame's window is still finished, and the next call returns at the
        // top.
        if (vesk::app::NotedButton("Close", ImVec2(120 * s, 0)) || PadCancelPressed()) s_.navigator.Close(Panel::kAbout);
    }
    // ImGui needs End after Begin even when Begin returned false for a collapsed or clipped
    // window, so it stands outside the block.
    ImGui::End();
}

}  // namespace qz
