/*
 * Checks the record of what a player can see: labelled items and windows, each with its place on
 * the screen. Reports go into a list for the frame being drawn, and the first report of the next
 * frame turns that into the list FindVisibleItem reads. So a test draws at least one frame more
 * than the one it asks about. The record is process-wide and is emptied before each frame test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/tests/ui_context.h"
#include "engine/app/visible_items.h"

namespace vesk::app {
namespace {

TEST(VisibleItemLabels, AreReadAsAPlayerReadsThem) {
    // Text from ## on is an id and is dropped, and blanks at both ends are trimmed. If nothing
    // stands before the ##, the id itself is used, so "##map" reads as "map", while a bare "##"
    // reads as nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"Play", "Play"},          {"Play###id", "Play"},   {"Play##2", "Play"},    {"##map", "map"},
        {"  Save as...\t", "Save as..."}, {"   ", ""},      {"##", ""},             {"About ###about", "About"},
    };
    for (const auto& [label, readable] : cases) EXPECT_EQ(ReadableLabel(label), readable) << label;
}

class VisibleItemsFrames : public ::testing::Test {
protected:
    // Without this, items recorded by an earlier test could still be found here.
    void SetUp() override { VisibleItems() = VisibleItemsState(); }
    testing::UiContext ui_{640, 480};
};

TEST_F(VisibleItemsFrames, RecordsNamedItemsAndTheLastFrameReadsBack) {
    const auto firstFrame = [] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(10, 20));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("Options###options");
        // Each note must follow its button directly, because it describes whatever item ImGui
        // handled last.
        ImGui::Button("Sound##s", ImVec2(100, 30));
        NoteLastItem("Sound##s");
        ImGui::Button("   ", ImVec2(100, 30));
        NoteLastItem("   ");  // spaces alone: not recorded
        // The window is 200 high, so an item placed 500 down is clipped away entirely.
        ImGui::SetCursorPos(ImVec2(10, 500));
        ImGui::Button("Hidden", ImVec2(100, 30));
        NoteLastItem("Hidden");  // wholly outside the window's clip rectangle
        ImGui::End();
        NoteWindows();
        ImGui::Render();
    };
    firstFrame();
    firstFrame();  // lays the window out with its size, then a frame to read back
    ImGui::NewFrame();
    ImGui::Begin("Other");
    ImGui::Button("Next", ImVec2(50, 20));
    NoteLastItem("Next");
    ImGui::End();
    NoteWindows();  // the next frame's first report moves the earlier frame's list back
    const VisibleItem* sound = FindVisibleItem("Sound");
    ASSERT_NE(sound, nullptr);
    // The window's title is read like a label: "Options###options" becomes "Options".
    EXPECT_EQ(sound->window, "Options");
    EXPECT_EQ(sound->rect.GetWidth(), 100);
    EXPECT_EQ(sound->rect.GetHeight(), 30);
    EXPECT_EQ(sound->windowRect.Min.x, 10);
    EXPECT_EQ(sound->windowRect.Min.y, 20);
    EXPECT_EQ(FindVisibleItem("Hidden"), nullptr);
    EXPECT_EQ(FindVisibleItem(""), nullptr);
    // Windows are found by their readable title in the same way as items, thanks to NoteWindows.
    const VisibleItem* window = FindVisibleItem("Options");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->rect.GetWidth(), 300);
    EXPECT_EQ(FindVisibleItem("Next"), nullptr);  // still in the frame being drawn
    ASSERT_FALSE(VisibleItems().current.empty());
    EXPECT_EQ(VisibleItems().current.front().label, "Next");
    ImGui::Render();
}

TEST_F(VisibleItemsFrames, ALabelReportedBeforeItsItemIsRecordedWhenTheItemComes) {
    ImGui::NewFrame();
    ImGui::Begin("Panel");
    // An id depends on the window it is asked for in, so this must come after Begin to equal the
    // button's own.
    const ImGuiID id = ImGui::GetID("Later");
    // The label arrives first, with no rectangle, so nothing can be recorded yet. The item's id,
    // passed to ItemAddedHook below, ties the two reports together.
    ItemInfoHook(ImGui::GetCurrentContext(), id, "Later", 0);
    EXPECT_TRUE(VisibleItems().current.empty());
    ImGui::Button("Later");
    ImGuiContext* g = ImGui::GetCurrentContext();
    ItemAddedHook(g, g->LastItemData.ID, g->LastItemData.Rect, &g->LastItemData);
    ASSERT_EQ(VisibleItems().current.size(), 1u);
    EXPECT_EQ(VisibleItems().current[0].label, "Later");
    EXPECT_EQ(VisibleItems().current[0].id, id);
    ImGui::End();
    ImGui::Render();
}

// A menu reports its own item in the bar (not its popup), closed or open, and so does an
// open menu's submenu in its parent menu; a disabled menu is reported too.
TEST_F(VisibleItemsFrames, MenusAreReportedInTheirBarOpenOrClosed) {
    std::vector<std::string> opened;
    const auto frame = [&opened](ImVec2 mouse, bool down) {
        // The mouse is set before NewFrame, which is where ImGui turns it into hovering and
        // clicks.
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("Tool", nullptr, ImGuiWindowFlags_MenuBar);
        if (ImGui::BeginMenuBar()) {
            if (BeginNotedMenu("File")) {
                opened.push_back("File");
                // EndMenu belongs only to a menu that returned true; calling it for a closed one
                // would upset ImGui's window stack.
                if (BeginNotedMenu("Recent")) ImGui::EndMenu();
                ImGui::EndMenu();
            }
            if (BeginNotedMenu("Edit", false)) ImGui::EndMenu();
            ImGui::EndMenuBar();
        }
        ImGui::End();
        NoteWindows();
        ImGui::Render();
    };
    // Two frames with the mouse off the screen: the second one's first report makes the first
    // readable.
    frame(ImVec2(-1, -1), false);
    frame(ImVec2(-1, -1), false);
    const VisibleItem* file = FindVisibleItem("File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->window, "Tool");
    ASSERT_NE(FindVisibleItem("Edit"), nullptr) << "a disabled menu is on screen too";
    EXPECT_EQ(FindVisibleItem("Recent"), nullptr);
    // Copied, because the frames below record the menu afresh and its entry is looked up again
    // after them.
    const ImRect closed = file->rect;

    const ImVec2 at = closed.GetCenter();
    // Hover, press and release, then one more frame so that a frame with the menu open is the one
    // read back.
    frame(at, false);
    frame(at, true);
    frame(at, false);
    frame(at, false);
    ASSERT_FALSE(opened.empty()) << "the click opened the menu";
    file = FindVisibleItem("File");
    ASSERT_NE(file, nullptr) << "an open menu is still reported";
    EXPECT_EQ(file->window, "Tool");
    // The left and bottom edges must match those of the closed menu, which shows that the entry is
    // still the item in the bar and not the popup under it.
    EXPECT_EQ(file->rect.Min.x, closed.Min.x);
    EXPECT_EQ(file->rect.Max.y, closed.Max.y);
    const VisibleItem* recent = FindVisibleItem("Recent");
    ASSERT_NE(recent, nullptr) << "a submenu in the open menu";
    EXPECT_GT(recent->rect.Min.y, closed.Max.y - 1) << "below the bar, in the menu's window";
}

}  // namespace
}  // namespace vesk::app
