// The friends screen: the window with its Friends, Leaderboards and You tabs (the join page
// while the player hasn't joined), and the popups about one player.
#include "game/app/desktop/screens/friends_screen.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "engine/app/noted_widgets.h"
#include "engine/app/ui_helpers.h"
#include "engine/app/visible_items.h"
#include "game/app/desktop/screens/friends_parts.h"
#include "game/app/desktop/screens/pad_cancel.h"
#include "game/app/friends_boards.h"
#include "game/screens/format_thousands.h"
#include "game/screens/screen_layout.h"

namespace qz {

using namespace friends_parts;

// Shows the screen through the navigator after resetting what an earlier visit left behind. The
// form and flags are members, so they outlive a visit and have to be set again on each opening.
void FriendsScreen::Open() {
    // A time far in the past makes the lists count as long overdue against the clock, so it has to
    // be set before RefreshFriends is called.
    s_.friends.lastFriendsRefresh = -1e9;
    s_.friends.RefreshFriends(s_.time.clock);
    form.detailsLoaded = false;
    windowOpen = true;
    // Read once per opening and true only for exactly "1"; a friend gained while the window is up
    // doesn't change it here.
    music = s_.settings.GetText("hadFriend") == "1";
    s_.navigator.Show(ScreenId::kFriends);
}

// Runs once per frame while the screen is up. Whatever closes the window only clears the local
// flag, and the change of screen happens at the end, once the window and its style have been put
// back.
void FriendsScreen::DrawWindow() {
    windowOpen = true;
    const float scale = s_.kit.scale;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    DrawFriendsBackdrop(ImGui::GetBackgroundDrawList(), s_.uiArt.title, viewport->Pos, viewport->Size);
    // At most 980 by 760 scaled units, always leaving 16 on each side. At scale 1 an 800 by 600
    // viewport gives 768 by 568.
    const ImVec2 size(std::min(980 * scale, viewport->Size.x - 32 * scale),
                      std::min(760 * scale, viewport->Size.y - 32 * scale));
    // The half-and-half pivot puts the window's middle, not its corner, on the viewport's middle.
    // Doing this every frame keeps it centred when the viewport changes size.
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(size);
    PushPanelStyle(scale);
    bool open = true;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;
    // A question's popup open as the frame began takes Escape and the pad's B for itself, even
    // when it closes with them before the window reads them.
    const bool popupOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    if (ImGui::Begin("Vesk Friends", &open, flags)) {
        PanelHeader(s_.kit, "Vesk Friends", &open);
        // Set after the header so that it applies to what follows, and put back to 1 before the
        // window ends.
        ImGui::SetWindowFontScale(1.4f);
        if (s_.friends.service.friendsStale) {
            ImGui::PushStyleColor(ImGuiCol_Text, kStale);
            Wrapped(s_.friends.Joined() ? "Vesk Friends can't be reached just now: this is what was there last time."
                                     : "Vesk Friends can't be reached just now.");
            ImGui::PopStyleColor();
        }
        if (!s_.friends.message.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, s_.friends.messageIsError ? kError : kGood);
            Wrapped(s_.friends.message);
            ImGui::PopStyleColor();
        }
        // Height kept free under the body for the row of buttons. A negative child height means
        // "all but this much", so the body takes the rest and scrolls without moving the buttons.
        const float buttons = 56 * scale + 2 * ImGui::GetStyle().ItemSpacing.y;
        if (ImGui::BeginChild("##body", ImVec2(0, -buttons), true)) {
            // The order matters: until there is a client, neither the tabs nor the join page is
            // offered.
            if (!s_.friends.service.HasClient()) {
                ImGui::TextUnformatted("Just a moment...");
            } else if (s_.friends.Joined()) {
                if (ImGui::BeginTabBar("##friendsTabs")) {
                    // Only the selected tab's body runs, so the refreshing done in DrawFriendsTab
                    // stops while another tab is showing.
                    if (FriendsTab("Friends")) {
                        DrawFriendsTab();
                        ImGui::EndTabItem();
                    }
                    if (FriendsTab("Leaderboards")) {
                        DrawBoards();
                        ImGui::EndTabItem();
                    }
                    if (FriendsTab("You")) {
                        DrawDetails();
                        ImGui::EndTabItem();
                    }
                    ImGui::EndTabBar();
                }
            } else {
                DrawJoinScreen();
            }
        }
        ImGui::EndChild();
        // Drawn after the body, so a report chosen in a player's menu opens its question in the
        // same frame.
        DrawReportPopup();
        const ImVec2 button(200 * scale, 56 * scale);
        if (s_.friends.service.HasClient() && s_.friends.Joined()) {
            const double elapsed = s_.time.clock - s_.friends.service.lastManualRefresh;
            // Whole seconds left of the minute between manual refreshes, rounded up: 10.2 seconds
            // after the last one, 49.8 + 0.999 is cut to 50. Zero lets the button work again.
            const int wait = elapsed >= 60 ? 0 : int(60 - elapsed + 0.999);
            // The part after ### alone makes the button's ID, so it stays the same button while
            // the countdown in its label changes.
            const std::string label = wait > 0 ? "Refresh (" + std::to_string(wait) + ")###refresh" : "Refresh###refresh";
            if (UiButton(s_.kit, label.c_str(), button, wait <= 0 && s_.friends.service.pending.load() == 0)) {
                // Stamps the ordinary refresh time too, so that a manual refresh also counts as
                // the latest one there.
                s_.friends.lastFriendsRefresh = s_.time.clock;
                s_.friends.service.RefreshFriendsNow(s_.time.clock);
            }
            // The hover test has to allow a disabled button, since the countdown in the tip
            // matters just when the button can't be pressed.
            if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
                std::string tip = "Ask Vesk Friends for the latest: new friends, anyone asking to be yours, answers "
                                  "to your asks.";
                if (wait > 0) tip += "\nAgain in " + std::to_string(wait) + " seconds.";
                ImGui::SetTooltip("%s", tip.c_str());
            }
            ImGui::SameLine();
        }
        // The join page's Join, beside Back in the same row, whatever the page's scroll.
        if (s_.friends.service.HasClient() && !s_.friends.Joined() && JoinShown(form)) {
            // Stays disabled while a request is pending, so a second press can't send the form
            // again before the first is answered.
            if (UiButton(s_.kit, "Join", button, JoinReady(form) && s_.friends.service.pending.load() == 0)) {
                JoinWithForm();
            }
            ImGui::SameLine();
        }
        if (s_.friends.service.pending.load() > 0) {
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted("Asking Vesk Friends...");
            ImGui::SameLine();
        }
        // Back keeps to the right edge whatever was drawn before it in the row: with a window 980
        // wide, a button of 200 and padding of 8, it starts at 772.
        ImGui::SetCursorPosX(ImGui::GetWindowWidth() - button.x - ImGui::GetStyle().WindowPadding.x);
        if (UiButton(s_.kit, "Back", button)) open = false;
        // Cancelling while a text field has the keyboard must not close the window. The second
        // popup test covers one opened during this frame, which the value taken at the start
        // misses.
        if (CancelPressed() && !ImGui::GetIO().WantTextInput && !popupOpen &&
            !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
            open = false;
        }
        ImGui::SetWindowFontScale(1);
    }
    // ImGui needs End even when Begin returned false, so this stands outside the block.
    ImGui::End();
    PopPanelStyle();
    if (!open) {
        windowOpen = false;
        // Cleared on leaving so that an old message doesn't greet the player at the next opening.
        s_.friends.message.clear();
        s_.navigator.Show(ScreenId::kTitle);
    }
}

// Adds a "..." button to the line just drawn, with a menu about that player. The popup's name is
// the same for every row, so the caller must have pushed the player's ID first, or rows would
// share one menu.
void FriendsScreen::DrawWhoPopup(const FriendEntry& entry, bool isFriend) {
    ImGui::SameLine();
    if (vesk::app::NotedSmallButton("...")) ImGui::OpenPopup("##who");
    if (ImGui::BeginPopup("##who")) {
        if (isFriend && vesk::app::NotedMenuItem("Remove as a friend")) s_.friends.service.Act("remove", entry.pid);
        if (vesk::app::NotedMenuItem("Block")) s_.friends.service.Act("block", entry.pid);
        // Sends nothing yet: it notes who is meant and raises a flag for DrawReportPopup, because
        // this menu closes once an item is chosen.
        if (vesk::app::NotedMenuItem("Report...")) {
            form.reportPid = entry.pid;
            form.reportName = entry.display;
            form.openReport = true;
        }
        ImGui::EndPopup();
    }
}

// Turns the flag into an open popup here rather than in the player's menu: ImGui ties a popup to
// the ID stack it was opened under, so opening it inside a row's ID wouldn't match the
// BeginPopupModal below.
void FriendsScreen::DrawReportPopup() {
    if (form.openReport) {
        ImGui::OpenPopup("Report a player");
        form.openReport = false;
    }
    if (!ImGui::BeginPopupModal("Report a player", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::Text("What's wrong with %s?", form.reportName.c_str());
    ImGui::TextUnformatted("Vesk Games looks at every report. They aren't told who sent it.");
    // Each pair holds the text on the button and the word sent to the service for it.
    const std::pair<const char*, const char*> reasons[] = {{"Their name isn't suitable", "name"},
                                                          {"Their picture isn't suitable", "avatar"},
                                                          {"Their score can't be right", "cheating"},
                                                          {"Something else", "other"}};
    const ImVec2 width(260 * s_.kit.scale, 0);
    for (const auto& [label, reason] : reasons) {
        if (vesk::app::NotedButton(label, width)) {
            s_.friends.service.Report(form.reportPid, reason);
            ImGui::CloseCurrentPopup();
        }
    }
    // The button comes first in the condition so that it is drawn even when cancel was pressed.
    if (vesk::app::NotedButton("Cancel", width) || CancelPressed()) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// Draws the picture and name and leaves the line open to additions: callers use SameLine to put
// their buttons after it. The size is in unscaled units, so 44 at scale 1.5 draws at 66.
void FriendsScreen::DrawPlayerLine(const FriendEntry& entry, float size) {
    ImGui::PushID(entry.pid.c_str());
    DrawAvatarButton(s_.pictures, s_.operations.friendsPictures(), s_.kit, entry.avatar, entry.display, size * s_.kit.scale);
    ImGui::PopID();
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(entry.display.c_str());
}

void FriendsScreen::DrawFriendsTab() {
    s_.friends.RefreshFriends(s_.time.clock);
    // Asks for the games at most once an hour. The time is stamped before the request, so the
    // following frames don't repeat it while the answer is on its way.
    if (s_.time.clock - s_.friends.lastGamesRefresh >= 3600) {
        s_.friends.lastGamesRefresh = s_.time.clock;
        s_.friends.service.RefreshGames();
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Your friend code:");
    ImGui::SameLine();
    const std::string code = s_.friends.me.code.empty() ? "..." : s_.friends.me.code;
    ImGui::TextUnformatted(code.c_str());
    ImGui::SameLine();
    if (vesk::app::NotedSmallButton("Copy")) ImGui::SetClipboardText(code.c_str());
    Wrapped("Give it to your friends: when one of them puts it in, you're asked whether you're friends.");
    Wrapped("Not " + s_.friends.me.display + "? Leave Vesk Friends on this computer (in You).");

    SeparatorHeading("Add a friend");
    ImGui::SetNextItemWidth(220 * s_.kit.scale);
    const bool entered = vesk::app::NotedInputTextWithHint("##code", "Their friend code", form.friendCode.data(), 32,
                                                           ImGuiInputTextFlags_CharsUppercase | ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    // Enter in the field and the Ask button do the same thing. The button is tested first so that
    // it is still drawn on the frame Enter is pressed. A blank code is ignored, and the field is
    // emptied after sending.
    if ((vesk::app::NotedButton("Ask") || entered) && !TrimSpaces(Text(form.friendCode)).empty()) {
        s_.friends.service.Ask(TrimSpaces(Text(form.friendCode)));
        form.friendCode.fill(0);
    }

    if (!s_.friends.incoming.empty()) {
        SeparatorHeading("Asking to be your friend");
        for (const FriendEntry& entry : s_.friends.incoming) {
            // Every row has buttons with the same labels, so the player's ID keeps one row's Yes
            // apart from another's.
            ImGui::PushID(entry.pid.c_str());
            DrawPlayerLine(entry, 44);
            ImGui::SameLine();
            if (vesk::app::NotedButton("Yes")) s_.friends.service.Act("accept", entry.pid);
            ImGui::SameLine();
            if (vesk::app::NotedButton("No")) s_.friends.service.Act("decline", entry.pid);
            DrawWhoPopup(entry, false);
            ImGui::PopID();
        }
    }
    SeparatorHeading("Friends");
    if (s_.friends.friends.empty()) Wrapped("None yet: swap friend codes with someone you know.");
    for (const FriendEntry& entry : s_.friends.friends) {
        ImGui::PushID(entry.pid.c_str());
        DrawPlayerLine(entry, 44);
        DrawWhoPopup(entry, true);
        if (entry.games.empty()) {
            ImGui::TextDisabled("Hasn't played anything yet.");
        } else if (ImGui::BeginTable("##games", 5, ImGuiTableFlags_SizingFixedFit)) {
            for (const FriendGame& game : entry.games) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                // The title falls back step by step: the fixed name for this game, then
                // gameTitles, then knownTitles, and at last the raw game ID. An empty title counts
                // as not found, so it never leaves the cell blank while a later step has one.
                std::string title = game.game;
                if (game.game == kFriendsGameId) {
                    title = "Orbalune";
                } else if (auto found = s_.friends.service.gameTitles.find(game.game);
                           found != s_.friends.service.gameTitles.end() && !found->second.empty()) {
                    title = found->second;
                } else if (auto known = s_.friends.service.knownTitles.find(game.game);
                           known != s_.friends.service.knownTitles.end() && !known->second.empty()) {
                    title = known->second;
                }
                ImGui::TextUnformatted(title.c_str());
                ImGui::TableNextColumn();
                ImGui::Text("level %d", game.level);
                // The third of the five columns stays empty, a gap between level and score; the
                // score and date need both steps to land in the fourth and fifth.
                ImGui::TableNextColumn();
                ImGui::TableNextColumn();
                const std::string score = FormatThousands(game.score);
                ImGui::Text(game.game == kFriendsGameId ? "%s points" : "best %s", score.c_str());
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(RelativeDate(game.last, TodayDays()).c_str());
            }
            ImGui::EndTable();
        }
        ImGui::PopID();
    }
    if (!s_.friends.outgoing.empty()) {
        SeparatorHeading("Asked, waiting for them");
        Wrapped("Answered yet? Refresh (bottom left) asks Vesk Friends now.");
        for (const FriendEntry& entry : s_.friends.outgoing) {
            ImGui::PushID(entry.pid.c_str());
            DrawPlayerLine(entry, 33);
            ImGui::SameLine();
            // Withdrawing an ask sends the same "decline" action as answering No to someone
            // else's.
            if (vesk::app::NotedSmallButton("Don't ask")) s_.friends.service.Act("decline", entry.pid);
            ImGui::PopID();
        }
    }
}

}  // namespace qz
