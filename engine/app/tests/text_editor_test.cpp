// The script editor without a window: keys in, text, cursor and selection out.
#include "engine/app/text_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cfloat>

#include "engine/app/tests/ui_context.h"

#include <string>
#include <variant>
#include <vector>

namespace vesk::app {
namespace {

using Key = TextEditor::Key;
using Mods = TextEditor::Mods;
using At = TextEditor::Coordinates;

// The first flag is ctrl and the second shift.
constexpr Mods kCtrl{true, false, false};
constexpr Mods kShift{false, true, false};
constexpr Mods kCtrlShift{true, true, false};

// One step of a test: typed text, or a key with its modifiers.
struct Press {
    Key key;
    Mods mods{};
};
using Step = std::variant<std::string, Press>;

// Text goes in byte by byte, and Type takes a whole code point, so the strings in a step must be
// plain ASCII. A two-byte character would arrive as two characters.
void Drive(TextEditor& editor, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (const auto* typed = std::get_if<std::string>(&step)) {
            for (const char c : *typed) editor.Type(static_cast<unsigned char>(c));
        } else {
            const Press& press = std::get<Press>(step);
            editor.HandleKey(press.key, press.mods);
        }
    }
}

// One start state, the keys to press and the state expected after them. The anchor is the end of
// the selection away from the cursor; with nothing selected it equals the cursor.
struct KeyCase {
    const char* name;
    std::string text;
    At cursor;
    std::vector<Step> steps;
    std::string expected;
    At expectedCursor;
    At expectedAnchor;
};

class TextEditorKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TextEditorKeys, GiveTextCursorAndSelection) {
    const KeyCase& c = GetParam();
    TextEditor editor;
    editor.SetText(c.text);
    editor.SetCursor(c.cursor);
    Drive(editor, c.steps);
    EXPECT_EQ(editor.GetText(), c.expected);
    EXPECT_EQ(editor.Cursor(), c.expectedCursor);
    // The editor gives the selection in text order, so the anchor is whichever end the cursor is
    // not on. After shift+right twice from column 1 the cursor is at 3, the selection's end, so
    // the anchor is the start, 1. After ctrl+shift+left from 11 the cursor is at 6, the start, so
    // the anchor is 11.
    const At anchor = editor.Cursor() == editor.SelectionStart() ? editor.SelectionEnd() : editor.SelectionStart();
    EXPECT_EQ(anchor, c.expectedAnchor);
}

// Tab stops are four columns apart: from column 2 a tab adds two spaces, from column 1 three. Undo
// takes a space together with the word after it, so "ab cd" goes back to "ab". Commenting puts "--
// " at column 0, ahead of the indent, and moves a cursor at column 3 to 6. Down remembers column 5
// across the one-letter line. The first ctrl+d selects the "foo" under the cursor, the second the
// one at columns 8 to 11.
const std::vector<KeyCase> kKeyCases = {
    {"typing", "", {0, 0}, {std::string("local x = 1")}, "local x = 1", {0, 11}, {0, 11}},
    {"enter keeps the indent", "    if a then", {0, 13}, {Press{Key::Enter}, std::string("b()")},
     "    if a then\n    b()", {1, 7}, {1, 7}},
    {"tab goes to the next stop", "ab", {0, 2}, {Press{Key::Tab}, std::string("c")}, "ab  c", {0, 5}, {0, 5}},
    {"a typed tab is spaces too", "x", {0, 1}, {std::string("\ty")}, "x   y", {0, 5}, {0, 5}},
    {"backspace joins lines", "ab\ncd", {1, 0}, {Press{Key::Backspace}}, "abcd", {0, 2}, {0, 2}},
    {"delete at a line's end joins", "ab\ncd", {0, 2}, {Press{Key::Delete}}, "abcd", {0, 2}, {0, 2}},
    {"shift+right selects", "hello", {0, 1}, {Press{Key::Right, kShift}, Press{Key::Right, kShift}}, "hello",
     {0, 3}, {0, 1}},
    {"typing replaces the selection", "hello", {0, 0}, {Press{Key::End, kShift}, std::string("bye")}, "bye", {0, 3},
     {0, 3}},
    {"ctrl+right moves by words", "local value = 5", {0, 0}, {Press{Key::Right, kCtrl}, Press{Key::Right, kCtrl}},
     "local value = 5", {0, 12}, {0, 12}},
    {"ctrl+shift+left selects a word", "local value", {0, 11}, {Press{Key::Left, kCtrlShift}}, "local value",
     {0, 6}, {0, 11}},
    {"home goes to the indent, then the start", "    x", {0, 5}, {Press{Key::Home}}, "    x", {0, 4}, {0, 4}},
    {"home twice goes to the start", "    x", {0, 5}, {Press{Key::Home}, Press{Key::Home}}, "    x", {0, 0}, {0, 0}},
    {"down keeps the column it had", "abcdef\nx\nabcdef", {0, 5}, {Press{Key::Down}, Press{Key::Down}},
     "abcdef\nx\nabcdef", {2, 5}, {2, 5}},
    {"ctrl+a selects everything", "a\nbc", {0, 0}, {Press{Key::A, kCtrl}}, "a\nbc", {1, 2}, {0, 0}},
    {"undo takes back a typed word", "", {0, 0}, {std::string("abc"), Press{Key::Z, kCtrl}}, "", {0, 0}, {0, 0}},
    {"undo stops at a space", "", {0, 0}, {std::string("ab cd"), Press{Key::Z, kCtrl}}, "ab", {0, 2}, {0, 2}},
    {"redo puts it back", "", {0, 0}, {std::string("abc"), Press{Key::Z, kCtrl}, Press{Key::Y, kCtrl}}, "abc",
     {0, 3}, {0, 3}},
    {"comment lines", "a\n  b\n", {0, 0}, {Press{Key::Down, kShift}, Press{Key::End, kShift}, Press{Key::Slash, kCtrl}},
     "-- a\n--   b\n", {1, 6}, {0, 0}},
    {"a selection ending at a line's start leaves that line", "a\nb", {0, 0},
     {Press{Key::Down, kShift}, Press{Key::Slash, kCtrl}}, "-- a\nb", {1, 0}, {0, 0}},
    {"uncomment lines", "-- a\n-- b", {0, 0}, {Press{Key::End, kCtrlShift}, Press{Key::Slash, kCtrl}}, "a\nb",
     {1, 1}, {0, 0}},
    {"indent and unindent", "a\nb", {0, 0},
     {Press{Key::End, kCtrlShift}, Press{Key::BracketRight, kCtrl}, Press{Key::BracketRight, kCtrl},
      Press{Key::BracketLeft, kCtrl}},
     "    a\n    b", {1, 5}, {0, 0}},
    {"shift+tab unindents the line", "      x", {0, 7}, {Press{Key::Tab, kShift}}, "  x", {0, 3}, {0, 3}},
    {"ctrl+d selects the word, then the next match", "foo bar foo", {0, 1},
     {Press{Key::D, kCtrl}, Press{Key::D, kCtrl}}, "foo bar foo", {0, 11}, {0, 8}},
    {"ctrl+backspace removes the word", "local value", {0, 11}, {Press{Key::Backspace, kCtrl}}, "local ", {0, 6},
     {0, 6}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextEditorKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique. "shift+right selects" becomes
                             // shift_right_selects, so two case names must not differ in
                             // punctuation alone.
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can hold, hence the cast.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
                             }
                             return name;
                         });

// With pairs on, an opener also puts its closer after the cursor: "f(" gives "f()" with the cursor
// still at column 2. A quote is its own closer and works the same way.
TEST(TextEditor, ClosesPairsOnlyWhenAsked) {
    struct Case {
        bool close;
        std::string typed;
        std::string expected;
        int column;
    };
    const Case cases[] = {
        {false, "f(", "f(", 2},
        {true, "f(", "f()", 2},
        {true, "f(x)", "f(x)", 4},  // typing the closer steps over it
        {true, "\"a", "\"a\"", 2},
    };
    for (const Case& c : cases) {
        TextEditor editor;
        editor.autoClosePairs = c.close;
        for (const char ch : c.typed) editor.Type(static_cast<unsigned char>(ch));
        EXPECT_EQ(editor.GetText(), c.expected) << c.typed;
        EXPECT_EQ(editor.Cursor().column, c.column) << c.typed;
    }
}

// The brackets go around the selected text instead of replacing it, and the selection stays on the
// word between them.
TEST(TextEditor, WrapsASelectionInAPair) {
    TextEditor editor;
    editor.autoClosePairs = true;
    editor.SetText("value");
    editor.SelectAll();
    editor.Type('(');
    EXPECT_EQ(editor.GetText(), "(value)");
    EXPECT_EQ(editor.SelectedText(), "value");
}

// The text is loaded before the flag is set. Typing, a key and a direct insert are each tried, and
// none may leave an undo step behind.
TEST(TextEditor, ReadOnlyRefusesEdits) {
    TextEditor editor;
    editor.SetText("keep");
    editor.readOnly = true;
    editor.Type('x');
    editor.HandleKey(Key::Backspace, {});
    editor.InsertText("more");
    EXPECT_EQ(editor.GetText(), "keep");
    EXPECT_FALSE(editor.CanUndo());
}

// Loading expands tabs to the next multiple of four: three spaces after "a", four at the start of
// a line. A carriage return with its line feed counts as one line end.
TEST(TextEditor, LoadedTabsAndLineEndsAreCleaned) {
    TextEditor editor;
    editor.SetText("a\tb\r\n\tc");
    EXPECT_EQ(editor.GetText(), "a   b\n    c");
    EXPECT_EQ(editor.LineCount(), 2);
}

// The editor reaches the clipboard only through these two functions, so a plain string can stand
// in for it.
TEST(TextEditor, CutCopyAndPasteGoThroughTheClipboard) {
    TextEditor editor;
    std::string clipboard;
    editor.getClipboard = [&] { return clipboard; };
    editor.setClipboard = [&](const std::string& text) { clipboard = text; };
    editor.SetText("one two");
    editor.SetSelection({0, 4}, {0, 7});
    editor.HandleKey(Key::X, kCtrl);
    EXPECT_EQ(clipboard, "two");
    EXPECT_EQ(editor.GetText(), "one ");
    // The cut left the cursor at column 4. Home brings it to 0, so the paste lands in front of
    // "one ".
    editor.HandleKey(Key::Home, {});
    editor.HandleKey(Key::V, kCtrl);
    EXPECT_EQ(editor.GetText(), "twoone ");
    // Copy without a selection takes the whole line.
    editor.HandleKey(Key::C, kCtrl);
    // A whole copied line gets a line end even though it is the last line and has none in the
    // text.
    EXPECT_EQ(clipboard, "twoone \n");
}

// Columns count characters, not bytes: "é = 1" is six bytes but five columns. Column 1 is just
// after the é, and backspace has to remove both of its bytes, or broken UTF-8 would remain.
TEST(TextEditor, MultiByteCharactersCountAsOneColumn) {
    TextEditor editor;
    editor.SetText("é = 1");
    editor.SetCursor({0, 1});
    editor.HandleKey(Key::Backspace, {});
    EXPECT_EQ(editor.GetText(), " = 1");
    editor.Type(0x00FC);  // ü
    EXPECT_EQ(editor.GetText(), "\xC3\xBC = 1");
    EXPECT_EQ(editor.Cursor().column, 1);
    EXPECT_EQ(editor.LineLength(0), 5);
}

// Each search goes on from the match before it, so repeated calls visit (0,0), (1,4) and (2,0) and
// then wrap round.
TEST(TextEditor, FindsAndReplaces) {
    TextEditor editor;
    editor.SetText("a = 1\nb = a\na");
    EXPECT_TRUE(editor.FindNext("a"));
    EXPECT_EQ(editor.SelectionStart(), (At{0, 0}));
    EXPECT_EQ(editor.SelectionEnd(), (At{0, 1}));
    EXPECT_TRUE(editor.FindNext("a"));
    EXPECT_EQ(editor.SelectionStart(), (At{1, 4}));
    EXPECT_TRUE(editor.FindNext("a"));
    EXPECT_EQ(editor.SelectionStart(), (At{2, 0}));
    EXPECT_TRUE(editor.FindNext("a"));  // round to the start
    EXPECT_EQ(editor.SelectionStart(), (At{0, 0}));
    EXPECT_FALSE(editor.FindNext("zz"));
    // The replacement contains the searched text. The count of 3 shows that inserted text isn't
    // searched again, which would never end.
    EXPECT_EQ(editor.ReplaceAll("a", "aa"), 3);
    EXPECT_EQ(editor.GetText(), "aa = 1\nb = aa\naa");
    editor.Undo();  // one step
    EXPECT_EQ(editor.GetText(), "a = 1\nb = a\na");
}

// A line of nothing but spaces becomes empty but stays a line, so the text keeps its last line
// end.
TEST(TextEditor, StripsTrailingSpacesAsOneStep) {
    TextEditor editor;
    editor.SetText("a  \nb\n   ");
    editor.StripTrailingSpaces();
    EXPECT_EQ(editor.GetText(), "a\nb\n");
    editor.Undo();
    EXPECT_EQ(editor.GetText(), "a  \nb\n   ");
    editor.Redo();
    editor.StripTrailingSpaces();  // nothing left to strip: no new step
    // This takes back the strip that Redo restored. Had the second strip added an empty step, the
    // undo would have used that up and left the stripped text.
    editor.Undo();
    EXPECT_EQ(editor.GetText(), "a  \nb\n   ");
}

// "value_2" covers columns 6 to 12, and the digit and underscore belong to it. Column 13 holds the
// bracket, where the word ending just before it is given. Places outside the text are held to its
// end.
TEST(TextEditor, WordsAtPlaces) {
    TextEditor editor;
    editor.SetText("print(value_2)");
    EXPECT_EQ(editor.WordAt({0, 8}), "value_2");
    EXPECT_EQ(editor.WordAt({0, 13}), "value_2");  // just after the word
    EXPECT_EQ(editor.WordAt({0, 0}), "print");
    EXPECT_EQ(editor.WordAt({9, 99}), "");  // past the end: the last line's end, after ")"
}

using C = TextEditor::Colour;

// Places are line and column. Both quotes count as part of the string, at columns 10 and 12.
// "print" is coloured as a known name, while "s" and "foo" are plain identifiers.
TEST(TextEditor, ColoursLuaTokens) {
    TextEditor editor;
    editor.SetText("local s = \"x\" -- note\nprint(12, foo)");
    struct Case {
        At at;
        C colour;
    };
    const Case cases[] = {
        {{0, 0}, C::Keyword},         {{0, 6}, C::Identifier}, {{0, 8}, C::Punctuation},
        {{0, 10}, C::String},         {{0, 12}, C::String},    {{0, 14}, C::Comment},
        {{1, 0}, C::KnownIdentifier}, {{1, 6}, C::Number},     {{1, 10}, C::Identifier},
    };
    for (const Case& c : cases) EXPECT_EQ(editor.ColourAt(c.at), c.colour) << c.at.line << ":" << c.at.column;
}

TEST(TextEditor, LongCommentsAndStringsRunOverLinesAndFollowEdits) {
    TextEditor editor;
    editor.SetText("x = 1\n--[==[ a\nb ]] still\n]==] y\nz");
    EXPECT_EQ(editor.ColourAt({0, 0}), C::Identifier);
    EXPECT_EQ(editor.ColourAt({2, 0}), C::MultiLineComment);
    EXPECT_EQ(editor.ColourAt({2, 5}), C::MultiLineComment);
    EXPECT_EQ(editor.ColourAt({3, 5}), C::Identifier);
    EXPECT_EQ(editor.ColourAt({4, 0}), C::Identifier);
    // A long string opened on the first line runs to the first "]]".
    editor.SetCursor({0, 4});
    editor.InsertText("[[");
    EXPECT_EQ(editor.ColourAt({1, 0}), C::String);
    EXPECT_EQ(editor.ColourAt({2, 3}), C::String);
    EXPECT_EQ(editor.ColourAt({2, 5}), C::Identifier);
    editor.Undo();
    EXPECT_EQ(editor.ColourAt({1, 0}), C::MultiLineComment);
    EXPECT_EQ(editor.ColourAt({2, 5}), C::MultiLineComment);
}

// Times are in seconds, the delay in milliseconds. The letters are typed at 10.0, so at 10.1 only
// 100 of the 150 ms have passed and at 10.16 the list may open. The callback is asked once, with
// the whole word "pr", not once for each letter.
TEST(TextEditor, CompletionOpensAfterTheDelayAndReplacesTheWord) {
    TextEditor editor;
    std::vector<std::string> asked;
    editor.completion.enabled = true;
    editor.completion.delayMs = 150;
    editor.completion.callback = [&](TextEditor::AutoCompleteState& state) {
        asked.push_back(state.word);
        if (state.word == "pr") state.suggestions = {"print", "pairs"};
    };
    editor.SetText("x = ");
    editor.SetCursor({0, 4});
    editor.Update(10.0);
    editor.Type('p');
    editor.Type('r');
    editor.Update(10.1);
    EXPECT_FALSE(editor.CompletionOpen());
    editor.Update(10.16);
    ASSERT_TRUE(editor.CompletionOpen());
    EXPECT_EQ(asked, (std::vector<std::string>{"pr"}));
    // With the list open, Down moves the choice from 0 to 1 instead of moving the cursor. Enter
    // then puts "pairs" in place of the typed "pr" and starts no new line.
    editor.HandleKey(Key::Down, {});
    EXPECT_EQ(editor.SelectedSuggestion(), 1);
    editor.HandleKey(Key::Enter, {});
    EXPECT_EQ(editor.GetText(), "x = pairs");
    EXPECT_FALSE(editor.CompletionOpen());
}

// Enter drops the list that was still waiting for its delay. The callback does offer words, so at
// 10.5, well after the 150 ms, only that drop keeps the list closed.
TEST(TextEditor, ReturnBeforeTheListOpensStartsANewLineAndNoListFollows) {
    TextEditor editor;
    editor.completion.enabled = true;
    editor.completion.delayMs = 150;
    editor.completion.callback = [](TextEditor::AutoCompleteState& state) { state.suggestions = {"end", "else"}; };
    editor.Update(10.0);
    for (const char c : std::string("end")) editor.Type(static_cast<unsigned char>(c));
    editor.HandleKey(Key::Enter, {});
    editor.Update(10.5);
    EXPECT_FALSE(editor.CompletionOpen());
    EXPECT_EQ(editor.GetText(), "end\n");
}

// Comments keep the list shut even when strings are allowed. The callback offers nothing, yet the
// list counts as open, so the cases test the place alone.
TEST(TextEditor, CompletionKeepsOutOfCommentsAndStringsUnlessAllowed) {
    struct Case {
        std::string text;
        bool inStrings;
        bool opens;
    };
    const Case cases[] = {
        {"-- a", true, false},
        {"run(\"ga", false, false},
        {"run(\"ga", true, true},
        {"x.y", false, true},
    };
    for (const Case& c : cases) {
        TextEditor editor;
        editor.completion.enabled = true;
        editor.completion.inStrings = c.inStrings;
        editor.completion.callback = [](TextEditor::AutoCompleteState&) {};
        // All but the last character are loaded and the last one is typed, because typing is what
        // asks for the list. Column 99 below is held to the line's end.
        editor.SetText(c.text.substr(0, c.text.size() - 1));
        editor.SetCursor({0, 99});
        editor.Type(static_cast<unsigned char>(c.text.back()));
        editor.Update(100);
        EXPECT_EQ(editor.CompletionOpen(), c.opens) << c.text;
    }
}

// Ctrl+space opens the list at once, with no Update call to let a delay pass, and it may be empty.
// HandleKey returns true when it used the key.
TEST(TextEditor, CtrlSpaceOpensAnEmptyListAndEscapeClosesIt) {
    TextEditor editor;
    editor.completion.enabled = true;
    editor.completion.callback = [](TextEditor::AutoCompleteState&) {};
    EXPECT_TRUE(editor.HandleKey(Key::Space, kCtrl));
    EXPECT_TRUE(editor.CompletionOpen());
    EXPECT_TRUE(editor.Suggestions().empty());
    editor.HandleKey(Key::Escape, {});
    EXPECT_FALSE(editor.CompletionOpen());
}

}  // namespace
}  // namespace vesk::app

namespace vesk::app {
namespace {

// Draws the editor alone in a window at the screen's corner, without padding.
void DrawAlone(TextEditor& editor) {
    // ImGui needs a time step above zero for each frame after the first, and no platform layer
    // sets one here.
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 300});
    // Without a title bar or padding the editor starts at the screen's corner, so the test can
    // work out positions from there.
    ImGui::Begin("editor", nullptr, ImGuiWindowFlags_NoDecoration);
    editor.Render("##code", {400, 300}, false);
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::Render();
}

TEST(TextEditorDrawing, WrappedRowsMapBackToTheirLine) {
    testing::UiContext ui;
    TextEditor editor;
    editor.showMiniMap = false;
    editor.SetText(std::string(200, 'a') + "\nb");
    DrawAlone(editor);
    // The font and its size can only be asked for inside a frame. This one is opened just to
    // measure and closed without drawing.
    ImGui::NewFrame();
    const float advance = ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, -1, "#").x;
    const float lineHeight = std::floor(ImGui::GetFontSize() * 1.25f);
    const float textLeft = 4 * advance;  // two digits and a space, then one more
    // The point lies halfway down the second row and a little past two characters into the text,
    // clear of the edges where rounding could decide.
    const ImVec2 secondRow{textLeft + 2.2f * advance, lineHeight * 1.5f};
    ImGui::EndFrame();
    bool over = false;
    TextEditor::Coordinates at = editor.ScreenToCoordinates(secondRow, &over);
    EXPECT_EQ(at, (TextEditor::Coordinates{1, 1}));  // "b" is one character: past it
    EXPECT_FALSE(over);
    editor.wordWrap = true;
    DrawAlone(editor);
    DrawAlone(editor);
    at = editor.ScreenToCoordinates(secondRow, &over);
    EXPECT_TRUE(over);
    EXPECT_EQ(at.line, 0);
    EXPECT_GT(at.column, 20);
}

}  // namespace
}  // namespace vesk::app
