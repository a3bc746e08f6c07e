#pragma once
// The friends screen: the window with its Friends, Leaderboards and You tabs over the title's
// picture, the join page while the player hasn't joined Vesk Friends, and the popups about
// one player. The player service itself is the application's; this screen shows it and asks
// it for things.
#include <vector>

#include "game/app/desktop/screens/services.h"
#include "game/app/friends_form.h"

namespace qz {

class FriendsScreen {
public:
    explicit FriendsScreen(Services& services) : s_(services) {}

    // Shows the screen with its lists asked for afresh.
    void Open();
    void DrawWindow();
    void DrawFriendsTab();
    void DrawJoinScreen();
    void JoinWithForm();  // the join page's Join pressed: joins with what the form holds
    void DrawDetails();
    void DrawBoards();
    void DrawBoardTable(const char* id, const std::vector<FriendEntry>& rows, bool isWorld);
    void DrawWhoPopup(const FriendEntry& entry, bool isFriend);
    void DrawReportPopup();

    FriendsForm form;
    bool windowOpen = false;
    bool music = false;  // the player had a friend when the screen opened

private:
    void DrawPlayerLine(const FriendEntry& entry, float size);
    void DrawNameFields();
    bool DrawPicturePicker();

    Services& s_;
};

}  // namespace qz
