#pragma once
// The navigator: which full screen is shown and which of the windows over it are open. It is
// the one place that changes either. A screen asks it to show another screen, and it runs the
// left screen's leave and the target's enter in the same call, so whatever belonged to the
// screen left is closed before anything else is drawn; a screen asks it whether anything
// covers the play view, and it gives the one answer every part of the game uses.
#include <array>
#include <cstdint>
#include <functional>

namespace qz {

// The full screens, by the byte the game's state names them with.
enum class ScreenId : std::uint8_t { kTitle = 0, kPlay = 1, kFriends = 2, kAchievements = 3, kLevelMap = 4 };
inline constexpr std::size_t kScreenCount = 5;

// The windows over a screen whose open flags the navigator keeps.
enum class Panel : std::uint8_t { kPause, kOptions, kJoypad, kAbout };
inline constexpr std::size_t kPanelCount = 4;

class Navigator {
public:
    // What a screen does as it is shown and as it is left; either may be empty.
    struct Hooks {
        std::function<void()> enter;
        std::function<void()> leave;
    };
    // The windows over the screens that others keep: the level result (the play screen's own),
    // the Updates window (the engine's), any modal popup and what leaving any screen closes
    // beside the panels. Each may be empty.
    struct Others {
        std::function<bool()> resultShown;
        std::function<bool()> updatesOpen;
        std::function<void()> closeUpdates;
        std::function<bool()> modalOpen;
        std::function<void()> leaveAny;
    };

    std::uint8_t Screen() const { return screen_; }
    bool On(ScreenId id) const { return screen_ == std::uint8_t(id); }
    // The screen byte and the panels' flags, for the names the rest of the game reads them by.
    const std::uint8_t& ScreenByte() const { return screen_; }
    const bool& Flag(Panel panel) const { return panels_[std::size_t(panel)]; }
    bool IsOpen(Panel panel) const { return Flag(panel); }

    // Shows a screen: nothing when it is shown already; else the left screen's leave, the
    // panels that belonged to it closed, and then the target's enter.
    void Show(ScreenId target);
    void Open(Panel panel) { panels_[std::size_t(panel)] = true; }
    void Close(Panel panel) { panels_[std::size_t(panel)] = false; }
    void Toggle(Panel panel) { panels_[std::size_t(panel)] = !panels_[std::size_t(panel)]; }
    // Every panel and the Updates window closed, the screen kept.
    void CloseAll();
    // The flag itself, for a window whose close button the interface library writes.
    bool* FlagForWindow(Panel panel) { return &panels_[std::size_t(panel)]; }

    // The Options buttons: with Options, the Joypad settings or the Updates window open, all
    // close; else Options opens.
    void ToggleOptions();
    // The pause menu's Options button: Options opens, or stays open when it is already (the
    // button never closes a window it may be under).
    void ShowOptions() { Open(Panel::kOptions); }
    // Whether a window over the screen is open: a panel, the level result, the Updates window
    // or a modal popup.
    bool AnythingOpen() const;
    // Whether the play view must not take input: another screen, or anything over it.
    bool PlayIsCovered() const { return !On(ScreenId::kPlay) || AnythingOpen(); }

    std::array<Hooks, kScreenCount> hooks;
    Others others;

private:
    std::uint8_t screen_ = 0;
    std::array<bool, kPanelCount> panels_{};
};

}  // namespace qz
