// Texts drawn as interface items stay within what the interface library can draw: short ones
// are cut with a marker, long wrapped ones are drawn in pieces that each stay small.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/app/item_text.h"
#include "engine/app/noted_widgets.h"
#include "engine/app/tests/ui_context.h"
#include "engine/app/visible_items.h"

namespace vesk::app {
namespace {

TEST(ItemText, ShortTextsAreKeptAndLongOnesCutWithAMarker) {
    struct Case {
        std::string text;
        std::size_t most;
        std::string expected;
    };
    const std::string e = "\xC3\xA9";  // é, two bytes
    const Case cases[] = {
        {"", kShortTextBytes, ""},
        {"A notice.", kShortTextBytes, "A notice."},
        {std::string(kShortTextBytes, 'a'), kShortTextBytes, std::string(kShortTextBytes, 'a')},
        {std::string(kShortTextBytes + 1, 'a'), kShortTextBytes,
         std::string(kShortTextBytes - 48, 'a') + "... (cut: 49 more bytes)"},
        // Never inside a character: the cut backs off to the character's first byte.
        {std::string(51, 'a') + e + std::string(50, 'b'), 100, std::string(51, 'a') + "... (cut: 52 more bytes)"},
    };
    for (const Case& c : cases) {
        const std::string cut = ItemText(c.text, c.most);
        EXPECT_EQ(cut, c.expected) << c.text.size();
        EXPECT_LE(cut.size(), c.most);
    }
}

TEST(ItemText, LongTextComesInPiecesEndingAtALineBreakOrSpace) {
    struct Case {
        std::string text;
        std::vector<std::size_t> sizes;  // of the pieces
    };
    const std::string words = std::string(1000, 'a') + " " + std::string(1000, 'b');
    const std::string lines = std::string(600, 'a') + "\n" + std::string(600, 'b');
    const std::string e = "\xC3\xA9";
    const Case cases[] = {
        {"", {0}},
        {"one piece", {9}},
        {std::string(kTextPieceBytes, 'a'), {kTextPieceBytes}},
        {std::string(2500, 'a'), {kTextPieceBytes, kTextPieceBytes, 452}},
        {words, {1000, 1000}},  // the space goes
        {lines, {600, 600}},
        // A space in the first half of a piece is too early: it is cut at its bound instead.
        {std::string(10, 'a') + " " + std::string(1500, 'b'), {kTextPieceBytes, 1511 - kTextPieceBytes}},
        // Never inside a character.
        {std::string(kTextPieceBytes - 1, 'a') + e, {kTextPieceBytes - 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> sizes;
        for (std::string_view piece : TextPieces(c.text)) sizes.push_back(piece.size());
        EXPECT_EQ(sizes, c.sizes) << c.text.size();
    }
}

// 100,000 characters wrapped in a window: whole, they would be 400,000 corners in its list,
// past the 65,536 its 16-bit indices reach; in pieces, only those in sight are drawn.
TEST(ItemText, WrappedTextOfAnyLengthStaysWithinAWindowsList) {
    testing::UiContext context(640, 480);
    for (int frame = 0; frame < 3; ++frame) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 400));
        ImGui::Begin("Log");
        WrappedText(std::string(100000, 'a'));
        ImGui::End();
        ImGui::Render();
    }
    const ImGuiWindow* window = ImGui::FindWindowByName("Log");
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->DrawList->VtxBuffer.Size, 4 * 100) << "the text in sight is drawn";
    EXPECT_LT(window->DrawList->VtxBuffer.Size, 1 << 16);
    EXPECT_GT(window->ContentSize.y, 400.0f) << "the rest lies below, to scroll to";
}

// The record of what is on screen keeps a label as it may be drawn: cut.
TEST(ItemText, TheRecordOfItemsKeepsALongLabelCut) {
    testing::UiContext context(640, 480);
    const std::string label(5000, 'x');
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        ImGui::Begin("Buttons");
        NotedButton(label.c_str());
        ImGui::End();
        ImGui::Render();
    }
    EXPECT_NE(FindVisibleItem(ItemText(label)), nullptr);
}

}  // namespace
}  // namespace vesk::app
