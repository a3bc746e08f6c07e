// The friends screen's pages: joining (or getting back in), the player's own details, and the
// leaderboards.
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

// Shared by joining and changing details, so both edit the same two form buffers. The sizes 17 and
// 2 include the closing zero: at most 16 bytes of name and one of initial can be typed. The
// filters turn characters away as they are typed.
void FriendsScreen::DrawNameFields() {
    ImGui::SetNextItemWidth(260 * s_.kit.scale);
    vesk::app::NotedInputTextWithHint("##name", "First name", form.firstName.data(), 17,
                                      ImGuiInputTextFlags_CallbackCharFilter, &NameFilter);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(70 * s_.kit.scale);
    vesk::app::NotedInputTextWithHint("##initial", "B", form.initial.data(), 2, ImGuiInputTextFlags_CallbackCharFilter,
                                      &InitialFilter);
    const char* hint = "the first letter of your surname";
    SameLineIfRoom(ImGui::CalcTextSize(hint).x);
    ImGui::TextUnformatted(hint);
}

// Draws the picker on the form's picture and returns true when one was chosen. The picture size is
// a setting shared by both pages that show the picker.
bool FriendsScreen::DrawPicturePicker() {
    // The size is stored as text and held between 48 and 160: "200" becomes 160, and text that
    // isn't a number reads as 0 and becomes 48. Empty text would end at 48 too, so the next line
    // gives it 84.
    std::int32_t size = std::clamp(std::atoi(s_.settings.GetText("avatarSize").c_str()), 48, 160);
    if (s_.settings.GetText("avatarSize").empty()) size = 84;
    bool sizeChanged = false;
    const bool chosen = DrawAvatarPicker(s_.pictures, s_.operations.friendsPictures(), s_.kit, &form.picture, size, sizeChanged,
                                         s_.friends.checkingPictures, [this] {
                                             if (s_.friends.service.HasClient()) s_.friends.service.CheckPackNow();
                                         });
    // The stored text follows the size at once, and a value that was empty or out of range is
    // replaced by the one in use. Save is called only when the picker reports a change, so
    // correcting the value doesn't save by itself.
    if (std::to_string(size) != s_.settings.GetText("avatarSize")) s_.settings.values["avatarSize"] = std::to_string(size);
    if (sizeChanged) s_.settings.Save();
    return chosen;
}

// Draws the form as a series of steps. Each return hides what follows until the question above it
// is answered, so the name and picture fields can't be reached before the age and, where needed, a
// parent's agreement. `over13` is negative until answered, then 0 for no and 1 for yes.
void FriendsScreen::DrawJoinScreen() {
    Wrapped("See how your friends are doing, and let them see you: your first name and the first letter of your "
            "surname, the picture you choose, the games you've played and how far you've got. You can leave at any "
            "time, and everything is deleted.");
    Wrapped("It's one player for every Vesk Games game on this computer: join here, and you're in all of them. "
            "Nothing is sent until you press Join.");
    ImGui::Spacing();
    // Getting back in takes the place of the joining form: this branch returns before the age
    // question.
    if (form.backIn) {
        SeparatorHeading("Already in, on another computer?");
        Wrapped("If you put an email address on your player there, a code can be sent to it to get you back in here.");
        ImGui::SetNextItemWidth(360 * s_.kit.scale);
        vesk::app::NotedInputTextWithHint("##remail", "Email address", form.recoverEmail.data(), 128);
        ImGui::SameLine();
        // The button comes first, so it is drawn on every frame. A press with text that doesn't
        // look like an address does nothing.
        if (vesk::app::NotedButton("Send me a code") && IsEmailLike(Text(form.recoverEmail))) {
            s_.friends.service.Recover(TrimSpaces(Text(form.recoverEmail)));
        }
        // The code field appears only after a code has been sent, so the address above is still in
        // the form and goes along with the code.
        if (s_.friends.recoverCodeSent) {
            ImGui::SetNextItemWidth(160 * s_.kit.scale);
            vesk::app::NotedInputTextWithHint("##rcode", "6-digit code", form.recoverCode.data(),
                                              form.recoverCode.size(), ImGuiInputTextFlags_CharsDecimal);
            ImGui::SameLine();
            // A press with a code of any length but six does nothing.
            if (vesk::app::NotedButton("Get back in") && std::strlen(form.recoverCode.data()) == 6) {
                s_.friends.service.RecoverCode(TrimSpaces(Text(form.recoverEmail)), Text(form.recoverCode));
            }
        }
        ImGui::Spacing();
        if (vesk::app::NotedButton("Join as someone new instead")) form.backIn = false;
        return;
    }
    SeparatorHeading("Are you 13 or over?");
    if (vesk::app::NotedRadioButton("Yes", form.over13 == 1)) form.over13 = 1;
    ImGui::SameLine();
    if (vesk::app::NotedRadioButton("No", form.over13 == 0)) form.over13 = 0;
    if (form.over13 < 0) {
        ImGui::Spacing();
        if (vesk::app::NotedSmallButton("Already in, on another computer?")) form.backIn = true;
        return;
    }
    if (form.over13 == 0) {
        ImGui::Spacing();
        ImGui::TextColored(kAsk, "Ask a parent or carer to read this and press Agree.");
        Wrapped("Vesk Friends shows the player's first name and the first letter of their surname, the picture they "
                "choose, the Vesk games they've played and how far they've got, to their friends only: people "
                "they've swapped friend codes with, and both agreed. They never appear on the world's lists. They can "
                "leave at any time, and everything about them is deleted.");
        vesk::app::NotedCheckbox("Agree (a parent or carer)", &form.parentAgrees);
        // Without the tick nothing more is drawn, and clearing it later hides the fields again.
        // What was typed stays in the form.
        if (!form.parentAgrees) return;
    }
    SeparatorHeading("You");
    DrawNameFields();
    const std::string name = TrimSpaces(Text(form.firstName));
    const std::string initial = Text(form.initial);
    // Shows the name as friends will see it, such as "Anna B", once both parts are filled. Names
    // go in as arguments and not as the format, so a percent sign in one does no harm.
    if (!name.empty() && !initial.empty()) ImGui::Text("Your friends will see: %s %s", name.c_str(), initial.c_str());
    Wrapped("Your picture:");
    DrawPicturePicker();
    // Only a player who answered yes is offered the world's lists, as the text for a parent
    // promises.
    if (form.over13 == 1) {
        Wrapped("Who sees you:");
        if (vesk::app::NotedRadioButton("Friends only", !form.wantsPublic)) form.wantsPublic = false;
        ImGui::SameLine();
        if (vesk::app::NotedRadioButton("Everyone (you're on the world's lists too)", form.wantsPublic)) {
            form.wantsPublic = true;
        }
    }
    ImGui::Spacing();
    vesk::app::NotedCheckbox("I've read this, and want to join", &form.readAndAgrees);
    // Join itself stands in the window's button row, beside Back, so that it is never scrolled away.
}

// Sends the form as it stands, without checking that it is complete, so the caller must have done
// that.
void FriendsScreen::JoinWithForm() {
    // The parent's agreement counts only with the answer no. A tick left over from before the
    // answer changed to yes is sent as false.
    s_.friends.Join(TrimSpaces(Text(form.firstName)), Text(form.initial), form.picture,
                 form.over13 == 1, form.over13 == 0 && form.parentAgrees, form.wantsPublic);
    // Makes DrawDetails fill its fields again from the player the service reports, instead of
    // keeping what was typed here.
    form.detailsLoaded = false;
}

// The joined player's page. It edits copies in the form, and nothing is sent until one of the
// buttons is pressed, so what is typed may differ from what the top of the page shows.
void FriendsScreen::DrawDetails() {
    const FriendEntry& me = s_.friends.me;
    // Fills the form once, as soon as the player's id is known. Filling it on every frame would
    // wipe out what the player is typing, and filling it before the id is there would load empty
    // details for good.
    if (!form.detailsLoaded && !me.pid.empty()) {
        form.detailsLoaded = true;
        Fill(form.firstName, me.name, 39);
        Fill(form.initial, me.initial, 7);
        form.picture = me.avatar;
        form.wantsPublic = me.visibility == "public";
    }
    ImGui::PushID("me");
    DrawAvatarButton(s_.pictures, s_.operations.friendsPictures(), s_.kit, me.avatar, me.display, 64 * s_.kit.scale);
    ImGui::PopID();
    ImGui::SameLine();
    ImGui::BeginGroup();
    HeadingLine(me.display);
    ImGui::Text("Friend code: %s", me.code.c_str());
    // A child is described as seen by friends only, whatever the visibility field says.
    ImGui::TextUnformatted(!me.child && me.visibility == "public" ? "Seen by everyone." : "Seen by your friends only.");
    ImGui::EndGroup();

    SeparatorHeading("Change your details");
    DrawNameFields();
    DrawPicturePicker();
    // The choice is left out for a child, as on the joining form.
    if (!me.child) {
        if (vesk::app::NotedRadioButton("Friends only", !form.wantsPublic)) form.wantsPublic = false;
        ImGui::SameLine();
        if (vesk::app::NotedRadioButton("Everyone", form.wantsPublic)) form.wantsPublic = true;
    }
    const std::string name = TrimSpaces(Text(form.firstName));
    const std::string initial = Text(form.initial);
    // Saving is greyed out while the trimmed name or the initial is empty, so a name made only of
    // spaces can't be sent.
    ImGui::BeginDisabled(name.empty() || initial.empty());
    if (vesk::app::NotedButton("Save", ImVec2(140 * s_.kit.scale, 0))) {
        s_.friends.ChangeProfile(name, initial, form.picture, form.wantsPublic);
    }
    ImGui::EndDisabled();

    SeparatorHeading("Another computer");
    Wrapped("Playing on two computers? Make a code on the one to keep, and put it in on the other: they become one "
            "player, with the same friends and the best of both.");
    if (vesk::app::NotedButton("Make a code")) s_.friends.service.MakeLinkCode();
    // The code is shown whenever one is held, not just on the frame of the press, so it stays
    // readable while the player types it in elsewhere.
    if (!s_.friends.linkCode.empty()) {
        ImGui::SameLine();
        HeadingLine(s_.friends.linkCode);
        ImGui::SameLine();
        ImGui::TextUnformatted("(lasts 10 minutes)");
    }
    ImGui::SetNextItemWidth(160 * s_.kit.scale);
    vesk::app::NotedInputTextWithHint("##link", "Code from the other", form.otherLinkCode.data(), 16,
                                      ImGuiInputTextFlags_CharsUppercase);
    ImGui::SameLine();
    if (vesk::app::NotedButton("Join this one into it") && !TrimSpaces(Text(form.otherLinkCode)).empty()) {
        s_.friends.service.Link(TrimSpaces(Text(form.otherLinkCode)));
        // Empties the field once the code is passed on, so a second press finds nothing to send.
        form.otherLinkCode.fill(0);
    }

    SeparatorHeading("An email address, to get back in on a new computer");
    Wrapped(me.email ? "You have one on: nobody else ever sees it." : "None on yet. Nobody else ever sees it.");
    ImGui::SetNextItemWidth(320 * s_.kit.scale);
    vesk::app::NotedInputTextWithHint("##email", "Email address", form.newEmail.data(), 128);
    ImGui::SameLine();
    if (vesk::app::NotedButton("Send a link to confirm it") && IsEmailLike(Text(form.newEmail))) {
        s_.friends.service.SetEmail(TrimSpaces(Text(form.newEmail)));
    }
    // Taking the address off is offered only while the player has one on.
    if (me.email) {
        ImGui::SameLine();
        if (vesk::app::NotedButton("Take it off")) s_.friends.service.SetEmail("");
    }

    SeparatorHeading("Leaving");
    Wrapped("Vesk Friends is one player for every Vesk Games game on this computer (and this user). Not you? Leave "
            "here, and join as yourself.");
    if (vesk::app::NotedButton("Leave Vesk Friends...")) form.openLeave = true;
    // The request is a flag that is cleared as soon as the popup is opened. If it stayed set, the
    // popup would come back on the frame after Stay. Opening it here, outside any other ID scope,
    // also gives it the same ID as the BeginPopupModal below.
    if (form.openLeave) {
        ImGui::OpenPopup("Leave Vesk Friends?");
        form.openLeave = false;
    }
    if (ImGui::BeginPopupModal("Leave Vesk Friends?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted("You and everything about you are deleted, at once:");
        ImGui::TextUnformatted("your name, your picture, your friends, your best scores.");
        ImGui::TextUnformatted("Every Vesk Games game on this computer is out of it too.");
        if (vesk::app::NotedButton("Leave", ImVec2(140 * s_.kit.scale, 0))) {
            s_.friends.service.Leave();
            // Puts every field back to its starting value, so the name, address and answers of the
            // player who left aren't there for whoever joins next. It also clears `detailsLoaded`,
            // so a new player's details will be loaded.
            form = FriendsForm();
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        // The cancel key or button closes the question in the same way as Stay, and nothing is
        // deleted.
        if (vesk::app::NotedButton("Stay", ImVec2(140 * s_.kit.scale, 0)) || CancelPressed()) {
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
}

// Draws one leaderboard in the order the rows come in, without sorting. `id` must differ between
// the tables on the page, because ImGui keeps each table's state under it.
void FriendsScreen::DrawBoardTable(const char* id, const std::vector<FriendEntry>& rows, bool isWorld) {
    const float scale = s_.kit.scale;
    const float h = 38 * scale;
    // EndTable may only be called when BeginTable returned true, so a table scrolled out of view
    // leaves here.
    if (!ImGui::BeginTable(id, 6, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH |
                                      ImGuiTableFlags_SizingStretchProp)) {
        return;
    }
    ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 40 * scale);
    // Wide enough for a square picture as high as the row, with a little room beside it.
    ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 4 * scale + h);
    ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Score", ImGuiTableColumnFlags_WidthFixed, 110 * scale);
    ImGui::TableSetupColumn("Level", ImGuiTableColumnFlags_WidthFixed, 70 * scale);
    ImGui::TableSetupColumn("Where", ImGuiTableColumnFlags_WidthFixed, 230 * scale);
    ImGui::TableHeadersRow();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FriendEntry& row = rows[i];
        // Gives each row its own ID scope. Without it the "..." buttons and their popups would
        // share one ID, and a press would act on the wrong row.
        ImGui::PushID(int(i + 1));
        ImGui::TableNextRow(0, h);
        // The second background layer lies over the alternating row colours, so the player's own
        // row stands out on either of them.
        if (row.me) ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, IM_COL32(112, 88, 32, 112));
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        // A world row shows the rank it came with, which needn't match its place in the list. With
        // no rank of at least 1, and on the friends' board, the place counts: the first row, index
        // 0, shows 1.
        ImGui::Text("%d", isWorld && row.rank >= 1 ? row.rank : int(i + 1));
        ImGui::TableNextColumn();
        DrawAvatarButton(s_.pictures, s_.operations.friendsPictures(), s_.kit, row.avatar, row.display, h);
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted((row.display + (row.me ? " (you)" : "")).c_str());
        // The menu is left out on the player's own row, and for someone who hasn't joined.
        if (!row.me && s_.friends.Joined()) {
            ImGui::SameLine();
            if (vesk::app::NotedSmallButton("...")) ImGui::OpenPopup("##who");
            if (ImGui::BeginPopup("##who")) {
                if (vesk::app::NotedMenuItem("Report...")) {
                    // Copies the id and name into the form, so the report doesn't depend on this
                    // row still being in the list later. Nothing is sent here: the flag only asks
                    // for the report to be opened.
                    form.reportPid = row.pid;
                    form.reportName = row.display;
                    form.openReport = true;
                }
                ImGui::EndPopup();
            }
        }
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        // A negative score is shown as 0.
        ImGui::TextUnformatted(FormatThousands(std::max<std::int64_t>(row.score, 0)).c_str());
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::Text("%d", row.level);
        // The "Where" column stays empty: the service tells nothing of where a player is.
        ImGui::TableNextColumn();
        ImGui::PopID();
    }
    ImGui::EndTable();
}

void FriendsScreen::DrawBoards() {
    // Called on every frame the page is shown, with the application clock, before the lists are
    // read below.
    RefreshBoards(s_.friends, s_.time.clock);
    SeparatorHeading("You and your friends");
    if (s_.friends.gameBoard.empty()) {
        Wrapped("Nobody yet: play a game, and ask your friends to.");
    } else {
        DrawBoardTable("##friendsBoard", s_.friends.gameBoard, false);
    }
    SeparatorHeading("The world's best");
    if (vesk::app::NotedRadioButton("By score", !form.boardByLevel)) form.boardByLevel = false;
    ImGui::SameLine();
    if (vesk::app::NotedRadioButton("By level", form.boardByLevel)) form.boardByLevel = true;
    ImGui::SameLine();
    ImGui::TextUnformatted("(only players who chose to be seen by everyone)");
    // The two orders are separate lists, so switching only picks the other one and sorts nothing.
    // The reference avoids copying the list each frame.
    const std::vector<FriendEntry>& rows = form.boardByLevel ? s_.friends.topByLevel : s_.friends.topByScore;
    if (rows.empty()) {
        ImGui::TextUnformatted("Nobody yet.");
    } else {
        // Passing true makes the table show the ranks that came with the rows, where the friends'
        // board numbers its own.
        DrawBoardTable("##worldBoard", rows, true);
    }
}

}  // namespace qz
