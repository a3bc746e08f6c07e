// Every labelled widget the game asks the interface library to draw is in the record of what
// is on screen, window by window. The test program is linked with the library's widget calls
// wrapped (see this folder's CMakeLists.txt), so that it sees each button, box, row, menu, tab,
// slider, field, combo and tree node the library was asked for, whoever asked, and compares
// them with the record.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/visible_items.h"
#include "engine/friends/client.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/foundation/user_documents.h"
#include "game/app/desktop/game_registration.h"
#include "game/app/desktop/tests/pad_harness.h"
#include "game/app/desktop/tests/screen_harness.h"

namespace qz {
namespace {

// A labelled widget the library was asked to draw, as it lay on screen.
struct Submitted {
    // The library's frame count when the widget was drawn; FramesRecorded skips entries whose
    // frame is not the one the record describes.
    int frame = 0;
    std::string label;   // as the caller gave it
    std::string window;  // its root window's readable name
    // Together with the window, this is what gets matched against the record; the label only
    // serves the failure message, so two widgets with the same text are still told apart.
    ImGuiID id = 0;
};

// Filled by the wrapped calls during every frame, including those drawn merely to settle a scene.
// It is a plain global because the wrappers are free functions with C linkage and have no test
// object to write to. FramesRecorded empties it before each frame it checks.
std::vector<Submitted> submitted;

// Has to be asked before the library's own call. A widget in a window that skips its items returns
// early and adds no item, so the last item would still be the one before it and would be kept
// under the wrong label. Having no context or no current window counts as skipping, which also
// keeps KeepLastItem from reading through a null pointer.
bool WindowSkipsItems() {
    const ImGuiContext* g = ImGui::GetCurrentContext();
    return g == nullptr || g->CurrentWindow == nullptr || g->CurrentWindow->SkipItems;
}

// Keeps the widget just drawn when a player could see it and read its label: drawn at least a
// pixel wide and high inside its window's clipping, its label readable.
void Keep(const char* label, const ImGuiLastItemData& item, ImGuiWindow* window) {
    // Takes the item and window as arguments instead of reading the current ones, because for an
    // opened menu or combo the current window is already the popup.
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // A copy, so that clipping leaves the library's own item untouched.
    ImRect rect = item.Rect;
    // The full clip clamps both corners into the clipping rectangle, so an item wholly outside
    // shrinks to nothing. For example, an item from x 300 to 380 in a window clipped to 0 to 200
    // becomes 200 to 200, with width 0, and is dropped below.
    rect.ClipWithFull(window->ClipRect);
    if (rect.GetWidth() < 1 || rect.GetHeight() < 1 || vesk::app::ReadableLabel(label).empty()) return;
    // An item in a child window is put down to the window at the top of its tree, since the
    // comparison is made by that window's readable name.
    const ImGuiWindow* root = window->RootWindow != nullptr ? window->RootWindow : window;
    submitted.push_back({g.FrameCount, label, vesk::app::ReadableLabel(root->Name), item.ID});
}

// For calls that leave the current window as they found it, where the library's last item is the
// widget just drawn.
void KeepLastItem(const char* label, bool skipped) {
    if (!skipped) Keep(label, ImGui::GetCurrentContext()->LastItemData, ImGui::GetCurrentContext()->CurrentWindow);
}

}  // namespace
}  // namespace qz

// The wrapped calls: each runs the library's own and keeps what it drew.
#define QZ_WATCH_WIDGET(symbol, params, args)           \
    extern "C" bool __real_##symbol params;             \
    extern "C" bool __wrap_##symbol params {            \
        const bool skipped = qz::WindowSkipsItems();    \
        const bool result = __real_##symbol args;       \
        qz::KeepLastItem(label, skipped);               \
        return result;                                  \
    }

// Each entry names one overload by its mangled symbol, so overloads such as the two RadioButtons
// need an entry each. The wrappers have C linkage, so the compiler cannot check a parameter list
// against its symbol: the two must be changed together. The first parameter must be called label,
// because the macro's body uses that name. The widget is kept whatever the call returns, so a
// button that was not pressed or a node that is closed counts too.
QZ_WATCH_WIDGET(_ZN5ImGui6ButtonEPKcRK6ImVec2, (const char* label, const ImVec2& size), (label, size))
QZ_WATCH_WIDGET(_ZN5ImGui11SmallButtonEPKc, (const char* label), (label))
QZ_WATCH_WIDGET(_ZN5ImGui8CheckboxEPKcPb, (const char* label, bool* value), (label, value))
QZ_WATCH_WIDGET(_ZN5ImGui11RadioButtonEPKcb, (const char* label, bool active), (label, active))
QZ_WATCH_WIDGET(_ZN5ImGui11RadioButtonEPKcPii, (const char* label, int* value, int button), (label, value, button))
QZ_WATCH_WIDGET(_ZN5ImGui10SelectableEPKcbiRK6ImVec2,
                (const char* label, bool selected, ImGuiSelectableFlags flags, const ImVec2& size),
                (label, selected, flags, size))
QZ_WATCH_WIDGET(_ZN5ImGui10SelectableEPKcPbiRK6ImVec2,
                (const char* label, bool* selected, ImGuiSelectableFlags flags, const ImVec2& size),
                (label, selected, flags, size))
QZ_WATCH_WIDGET(_ZN5ImGui8MenuItemEPKcS1_bb, (const char* label, const char* shortcut, bool selected, bool enabled),
                (label, shortcut, selected, enabled))
QZ_WATCH_WIDGET(_ZN5ImGui8MenuItemEPKcS1_Pbb,
                (const char* label, const char* shortcut, bool* selected, bool enabled),
                (label, shortcut, selected, enabled))
QZ_WATCH_WIDGET(_ZN5ImGui12BeginTabItemEPKcPbi, (const char* label, bool* open, ImGuiTabItemFlags flags),
                (label, open, flags))

QZ_WATCH_WIDGET(_ZN5ImGui11SliderFloatEPKcPfffS1_i,
                (const char* label, float* value, float low, float high, const char* format, ImGuiSliderFlags flags),
                (label, value, low, high, format, flags))
QZ_WATCH_WIDGET(_ZN5ImGui9SliderIntEPKcPiiiS1_i,
                (const char* label, int* value, int low, int high, const char* format, ImGuiSliderFlags flags),
                (label, value, low, high, format, flags))
QZ_WATCH_WIDGET(_ZN5ImGui9DragFloatEPKcPffffS1_i,
                (const char* label, float* value, float speed, float low, float high, const char* format,
                 ImGuiSliderFlags flags),
                (label, value, speed, low, high, format, flags))
QZ_WATCH_WIDGET(_ZN5ImGui7DragIntEPKcPifiiS1_i,
                (const char* label, int* value, float speed, int low, int high, const char* format,
                 ImGuiSliderFlags flags),
                (label, value, speed, low, high, format, flags))
QZ_WATCH_WIDGET(_ZN5ImGui8InputIntEPKcPiiii,
                (const char* label, int* value, int step, int stepFast, ImGuiInputTextFlags flags),
                (label, value, step, stepFast, flags))
QZ_WATCH_WIDGET(_ZN5ImGui10InputFloatEPKcPfffS1_i,
                (const char* label, float* value, float step, float stepFast, const char* format,
                 ImGuiInputTextFlags flags),
                (label, value, step, stepFast, format, flags))
QZ_WATCH_WIDGET(_ZN5ImGui9InputTextEPKcPcmiPFiP26ImGuiInputTextCallbackDataEPv,
                (const char* label, char* buffer, size_t size, ImGuiInputTextFlags flags,
                 ImGuiInputTextCallback callback, void* user),
                (label, buffer, size, flags, callback, user))
QZ_WATCH_WIDGET(_ZN5ImGui17InputTextWithHintEPKcS1_PcmiPFiP26ImGuiInputTextCallbackDataEPv,
                (const char* label, const char* hint, char* buffer, size_t size, ImGuiInputTextFlags flags,
                 ImGuiInputTextCallback callback, void* user),
                (label, hint, buffer, size, flags, callback, user))
QZ_WATCH_WIDGET(_ZN5ImGui18InputTextMultilineEPKcPcmRK6ImVec2iPFiP26ImGuiInputTextCallbackDataEPv,
                (const char* label, char* buffer, size_t size, const ImVec2& boxSize, ImGuiInputTextFlags flags,
                 ImGuiInputTextCallback callback, void* user),
                (label, buffer, size, boxSize, flags, callback, user))
QZ_WATCH_WIDGET(_ZN5ImGui5ComboEPKcPiPKS1_ii,
                (const char* label, int* current, const char* const items[], int count, int shown),
                (label, current, items, count, shown))
QZ_WATCH_WIDGET(_ZN5ImGui5ComboEPKcPiS1_i, (const char* label, int* current, const char* items, int shown),
                (label, current, items, shown))
QZ_WATCH_WIDGET(_ZN5ImGui5ComboEPKcPiPFbPviPS1_ES3_ii,
                (const char* label, int* current, bool (*getter)(void*, int, const char**), void* data, int count,
                 int shown),
                (label, current, getter, data, count, shown))
QZ_WATCH_WIDGET(_ZN5ImGui8TreeNodeEPKc, (const char* label), (label))
QZ_WATCH_WIDGET(_ZN5ImGui10TreeNodeExEPKci, (const char* label, ImGuiTreeNodeFlags flags), (label, flags))
QZ_WATCH_WIDGET(_ZN5ImGui16CollapsingHeaderEPKci, (const char* label, ImGuiTreeNodeFlags flags), (label, flags))
QZ_WATCH_WIDGET(_ZN5ImGui16CollapsingHeaderEPKcPbi, (const char* label, bool* open, ImGuiTreeNodeFlags flags),
                (label, open, flags))

namespace qz {
namespace {

// A menu or combo that opens has begun its own window by the time the call returns: its item
// is the one its parent window drew last, kept on the window stack.
bool KeepOpening(const char* label, bool skipped, bool open) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    // Read after the library's call, so an opened popup is already on top of the stack.
    const int depth = g.CurrentWindowStack.Size;
    // A closed menu or combo pushed no window, so its item is still the last one.
    if (!open) {
        KeepLastItem(label, skipped);
    } else if (!skipped && depth >= 2) {
        // The top entry holds the last item as it was when the popup began, which is the menu's or
        // combo's own, and the entry below it is the window that item lies in. With a bar at index
        // 1 and its opened menu at index 2, the depth is 3: the item comes from entry 2 and the
        // window from entry 1. The check for a depth of two keeps the second index from going
        // below zero.
        Keep(label, g.CurrentWindowStack[depth - 1].ParentLastItemDataBackup, g.CurrentWindowStack[depth - 2].Window);
    }
    // Passed back unchanged, because the caller decides by it whether to fill and end the popup.
    return open;
}

}  // namespace
}  // namespace qz

extern "C" bool __real__ZN5ImGui9BeginMenuEPKcb(const char* label, bool enabled);
extern "C" bool __wrap__ZN5ImGui9BeginMenuEPKcb(const char* label, bool enabled) {
    // Stored in a local first: opening changes the current window, and the order in which a call's
    // arguments are evaluated is not fixed, so asking inside the call below could look at the
    // popup instead of the parent.
    const bool skipped = qz::WindowSkipsItems();
    return qz::KeepOpening(label, skipped, __real__ZN5ImGui9BeginMenuEPKcb(label, enabled));
}

extern "C" bool __real__ZN5ImGui10BeginComboEPKcS1_i(const char* label, const char* preview, ImGuiComboFlags flags);
extern "C" bool __wrap__ZN5ImGui10BeginComboEPKcS1_i(const char* label, const char* preview, ImGuiComboFlags flags) {
    // Asked before the library's call for the same reason as in the menu wrapper.
    const bool skipped = qz::WindowSkipsItems();
    return qz::KeepOpening(label, skipped, __real__ZN5ImGui10BeginComboEPKcS1_i(label, preview, flags));
}

namespace qz {
namespace {

using testing::ScreenHarness;

// A screen or window of the game, brought up on a fresh application, and labels it shows.
struct Scene {
    // Added to every failure message, since all scenes run inside one test.
    const char* name;
    // Called once the title has had frames drawn, so it may click the title's buttons straight
    // away.
    std::function<void(App&, ScreenHarness&)> open;
    // Looked up after the frames are compared. They show that the scene really opened: without
    // them, a scene stuck on the title would still pass the comparison.
    std::vector<const char*> labels;
};

class EveryItemRecorded : public ::testing::Test {
protected:
    EveryItemRecorded() {
        vesk::testing::PrivateHome();
        RegisterDesktopGame();
        std::error_code ignored;
        // The error code form does not throw, and a file that is not there is no error. This runs
        // once, ahead of the whole test, not between scenes.
        std::filesystem::remove(vesk::UserDataPath(vesk::UserDataKind::Settings, "settings.ini"), ignored);
    }

    // Draws frames and checks each: every widget drawn where it can be seen is in the record
    // under its id, in its window.
    void FramesRecorded(ScreenHarness& h, int frames, const char* scene) {
        for (int i = 0; i < frames; ++i) {
            // Drops what earlier frames left, so the comparison covers the coming frame alone.
            submitted.clear();
            h.Frame();
            // The library raises its count when a frame begins, so after the frame this is still
            // the number of the one just drawn.
            const int frame = ImGui::GetCurrentContext()->FrameCount;
            const vesk::app::VisibleItemsState& record = vesk::app::VisibleItems();
            // A record of another frame would make the comparison meaningless, so this gives up.
            // The assertion leaves only this helper; the test goes on to the scene's labels.
            ASSERT_EQ(record.frame, frame) << scene;
            for (const Submitted& widget : submitted) {
                if (widget.frame != frame) continue;
                bool found = false;
                // Both the id and the window must agree, so an item recorded under the wrong
                // window counts as missing. The check runs one way: recorded items that no wrapper
                // saw are not failures.
                for (const vesk::app::VisibleItem& item : record.current)
                    found = found || (item.id == widget.id && item.window == widget.window);
                EXPECT_TRUE(found) << scene << ": \"" << widget.label << "\" in " << widget.window << " is drawn but not recorded";
            }
        }
    }
};

void Playing(App& app, ScreenHarness& h) {
    app.StartLevel(1);
    h.Settle();
    // No frame is drawn after this, so a caller that wants to click something on the screen must
    // settle first, as MenuOpen does.
    app.navigator.Show(ScreenId(1));
}

void AdvancedMenu(App& app) { app.settings.values["advancedMenu"] = "1"; }

// Clicks the item of that label in the last complete frame.
void ClickLabel(ScreenHarness& h, const char* label) {
    // Searches the record, not the live interface, so the caller must have let the wanted item be
    // drawn beforehand.
    const vesk::app::VisibleItem* item = vesk::app::FindVisibleItem(label);
    // On a missing label this returns without clicking, but only from this helper: the scene
    // carries on, and its later checks may fail as a consequence.
    ASSERT_NE(item, nullptr) << label;
    h.Click(item->rect.GetCenter());
}

// A level in play under the menu bar, a menu of the bar opened with a click.
std::function<void(App&, ScreenHarness&)> MenuOpen(const char* menu) {
    // Captures the pointer, not the text, so the argument has to outlive the returned function;
    // the string literals passed here do.
    return [menu](App& app, ScreenHarness& h) {
        AdvancedMenu(app);
        Playing(app, h);
        h.Settle();
        ClickLabel(h, menu);
    };
}

// The same with a submenu of the bar's View menu opened.
std::function<void(App&, ScreenHarness&)> SubmenuOpen(const char* submenu) {
    return [submenu](App& app, ScreenHarness& h) {
        MenuOpen("View")(app, h);
        // The View menu's items must be drawn and recorded before the submenu's label can be
        // found.
        h.Settle(2);
        ClickLabel(h, submenu);
    };
}

// The friends service started with nobody answering (the player joined or not), and the
// title's button to it pressed.
void FriendsOpen(App& app, ScreenHarness& h, bool joined = false) {
    const std::filesystem::path folder = vesk::testing::PrivateHome() / "friends";
    // The identity goes into the same folder that StartWith is given below, and must be there
    // before it; this is all that separates the joined case from the other.
    if (joined) {
        vesk::friends::Player player;
        player.token = "token";
        player.pid = "p1";
        player.display = "Robin T.";
        EXPECT_TRUE(vesk::friends::Client::SaveIdentity(folder, player));
    }
    // Stands in for the network: every request gets a default reply at once, whatever its
    // arguments.
    app.friends.StartWith(folder, [](const std::string&, const std::string&, const std::string&, const std::string&,
                                     std::uint64_t) { return vesk::friends::Reply{}; });
    h.Settle(2);
    // The label follows what the client itself reports, not the joined argument.
    ClickLabel(h, app.friends.Joined() ? "Friends" : "Join Friends");
    h.Settle(4);  // the tabs take their places
}

// Needed because a scene's function takes two arguments, and a default argument is not part of a
// function's type, so FriendsOpen cannot be used there to mean a joined player.
void Joined(App& app, ScreenHarness& h) { FriendsOpen(app, h, true); }

TEST_F(EveryItemRecorded, InEveryWindowOfTheGame) {
    const Scene scenes[] = {
        {"title", [](App&, ScreenHarness&) {}, {"Play", "Options", "Achievements"}},
        {"options", [](App& app, ScreenHarness&) { app.navigator.Open(Panel::kOptions); },
         {"Advanced menu", "Sound off", "Joypad settings...", "Start afresh...", "Check for updates", "Done"}},
        {"start afresh", [](App& app, ScreenHarness&) {
             app.navigator.Open(Panel::kOptions);
             app.startAfreshRequested = true;
         },
         {"Start afresh", "Keep them"}},
        {"about", [](App& app, ScreenHarness&) { app.navigator.Open(Panel::kAbout); }, {"Made with...", "Details for support", "Close"}},
        {"joypad", [](App& app, ScreenHarness&) {
             app.navigator.Open(Panel::kOptions);
             app.navigator.Open(Panel::kJoypad);
         },
         {"Vibration", "Back to the usual buttons", "Done"}},
        {"pause menu", [](App& app, ScreenHarness& h) {
             Playing(app, h);
             app.navigator.Open(Panel::kPause);
         },
         {"Options"}},
        {"achievements", [](App&, ScreenHarness& h) { ClickLabel(h, "Achievements"); }, {"Back"}},
        {"level map", [](App&, ScreenHarness& h) { ClickLabel(h, "Play"); }, {"Back", "Next level"}},
        {"level panel", [](App&, ScreenHarness& h) {
             ClickLabel(h, "Play");
             // The level map must be drawn before its button can be found in the record.
             h.Settle(2);
             ClickLabel(h, "Next level");
         },
         {"Play", "Back"}},
        {"controls", [](App& app, ScreenHarness& h) {
             Playing(app, h);
             app.controlsRequested = true;
         },
         {"Close"}},
        {"game menu", MenuOpen("Game"),
         {"Pause", "AI access..."}},
        {"view menu", MenuOpen("View"),
         {"Sound", "Performance", "Appearance"}},
        {"scripts menu", MenuOpen("Scripts"),
         {"Plugins", "Examples"}},
        {"help menu", MenuOpen("Help"),
         {"Assistant"}},
        {"console", [](App& app, ScreenHarness&) {
             AdvancedMenu(app);
             app.scriptTools.consoleOpen = true;
         },
         {"Output", "File", "Debug"}},
        {"palette", [](App& app, ScreenHarness& h) {
             AdvancedMenu(app);
             app.scriptTools.paletteOpen = true;
             h.Settle(2);
             // Writes the filter straight into the palette's buffer, bounded by its size, in place
             // of typing it.
             std::snprintf(app.scriptTools.paletteFilter, sizeof(app.scriptTools.paletteFilter), "%s", "game.start");
             h.Settle(2);
             ClickLabel(h, "Play a level");
         },
         {"Run", "Close"}},
        {"plugins", [](App& app, ScreenHarness&) {
             AdvancedMenu(app);
             app.scriptTools.pluginsWindowOpen = true;
         },
         {"Reload all", "Add the examples", "New plugin"}},
        {"ai access", [](App& app, ScreenHarness&) {
             AdvancedMenu(app);
             app.scriptTools.aiWindowOpen = true;
         },
         {"Keep the game running while minimised"}},
        {"assistant", [](App& app, ScreenHarness&) { app.scripting.OpenAssistant(); }, {}},
        {"appearance menu", SubmenuOpen("Appearance"), {"UI scale", "Interface motion"}},
        {"sound menu", SubmenuOpen("Sound"), {"Mute", "Reset volumes"}},
        {"join page", [](App& app, ScreenHarness& h) {
             FriendsOpen(app, h);
             ClickLabel(h, "Yes");
         },
         {"name", "initial"}},
        {"getting back in", [](App& app, ScreenHarness& h) {
             FriendsOpen(app, h);
             app.friendsScreen.form.backIn = true;
             app.friends.recoverCodeSent = true;
         },
         {"remail", "rcode"}},
        {"friends tab", Joined, {"code", "Ask"}},
        {"you tab", [](App& app, ScreenHarness& h) {
             Joined(app, h);
             h.Settle(2);
             ClickLabel(h, "You");
         },
         {"link", "email"}},
        {"palette's value list", [](App& app, ScreenHarness& h) {
             AdvancedMenu(app);
             app.scriptTools.paletteOpen = true;
             h.Settle(2);
             app.scriptTools.ChoosePaletteCommand("game.speed", false);  // a command with a list of values
             h.Settle(3);
             // Clicks the value field so that the frames compared are drawn after it was asked to
             // open, the case KeepOpening handles for a combo.
             ClickLabel(h, "value");
         },
         {"value"}},
    };
    for (const Scene& scene : scenes) {
        // The record is shared by the whole program, so it is emptied to keep a label left by the
        // scene before from satisfying this one.
        vesk::app::VisibleItems() = vesk::app::VisibleItemsState();
        App app;
        testing::PrepareApp(app);
        // Declared after the application it refers to, so it is destroyed first.
        ScreenHarness h(app);
        // Gives the title frames to be drawn and recorded, which scenes starting with ClickLabel
        // depend on.
        h.Settle(2);
        scene.open(app, h);
        // Several frames, not one, so that widgets which appear or move just after the scene opens
        // are compared as well. They also bring the record up to date for the labels checked next.
        FramesRecorded(h, 4, scene.name);
        for (const char* label : scene.labels)
            EXPECT_NE(vesk::app::FindVisibleItem(label), nullptr) << scene.name << ": " << label;
    }
}

}  // namespace
}  // namespace qz
