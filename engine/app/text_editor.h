#pragma once
// The script editor widget: a text of lines with one cursor and selection, undo and redo,
// syntax colours from a language definition, squiggles and line markers, a completion list,
// a gutter the owner draws into (breakpoints), a find-and-replace bar and a mini map.
//
// The text model and its keys work without a window, so tests drive it with keys and read
// back the text, the cursor and the selection; Render draws it with Dear ImGui and feeds it
// the keyboard and mouse. Columns are counted in characters; a tab never stays in the text
// (typed or loaded tabs become spaces up to the next multiple of the tab size).
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

namespace vesk::app {

class TextEditor {
public:
    struct Coordinates {
        int line = 0;
        int column = 0;
        auto operator<=>(const Coordinates&) const = default;
    };

    // The keys the editor acts on. Letters and signs are only used with Ctrl.
    enum class Key {
        Left, Right, Up, Down, Home, End, PageUp, PageDown, Backspace, Delete, Enter, Tab, Escape,
        A, C, D, F, V, X, Y, Z, Space, Slash, BracketLeft, BracketRight,
    };
    struct Mods {
        bool ctrl = false;
        bool shift = false;
        bool alt = false;
    };

    // The colours, in palette order.
    enum class Colour : std::uint8_t {
        Default, Keyword, Number, String, CharLiteral, Punctuation, Preprocessor, Identifier,
        KnownIdentifier, Comment, Background, Cursor, Selection, Whitespace, WhitespaceTab, LineNumber,
        MatchingBracket, MultiLineComment, CurrentLineNumber, ErrorText, FindMatch, MiniMapView,
        CurrentLineFill, CurrentLineEdge, Count
    };
    using Palette = std::array<ImU32, static_cast<std::size_t>(Colour::Count)>;
    // The palette a new editor starts with, made for a dark interface.
    static const Palette& DarkPalette();

    struct LanguageDefinition {
        std::string name;
        std::set<std::string> keywords;
        std::set<std::string> identifiers;  // known names, coloured apart from other names
        std::string lineComment = "--";
        bool longBrackets = true;  // Lua's [[ ]] strings and --[[ ]] comments, with = levels
        std::string quotes = "\"'";  // characters that open and close a one-line string
    };
    // Lua 5.4's keywords and standard names.
    static const LanguageDefinition& Lua();

    enum class SquiggleStyle : std::uint8_t { None = 0, Error = 1, Warning = 2 };
    struct Squiggle {
        int line = 0;
        int start = 0;  // columns; end is past the last character marked
        int end = 0;
        SquiggleStyle style = SquiggleStyle::Error;
        ImU32 colour = 0;
        std::string message;
    };
    // A line's colours: its number and its text's background (0 for none), with tooltips.
    struct LineMarker {
        ImU32 numberColour = 0;
        ImU32 textColour = 0;
        std::string numberTooltip;
        std::string textTooltip;
    };

    // What the completion callback sees and fills.
    struct AutoCompleteState {
        Coordinates cursor;
        std::string word;  // the name part before the cursor that a choice replaces
        std::vector<std::string> suggestions;
        const TextEditor* editor = nullptr;
    };
    struct AutoCompleteConfig {
        bool enabled = false;
        bool triggerOnCtrlSpace = true;
        bool inComments = false;
        bool inStrings = false;
        int delayMs = 200;
        int widthChars = 30;
        std::string noSuggestionsText = "No suggestions";
        std::function<void(AutoCompleteState&)> callback;
    };
    static constexpr int kVisibleSuggestions = 10;

    // One line's gutter area, handed to the line decorator while the line is drawn.
    struct Decorator {
        int line = 0;  // from 0
        float width = 0;
        float height = 0;
    };

    TextEditor();

    // The text.
    void SetText(std::string_view text);
    std::string GetText() const;
    int LineCount() const { return static_cast<int>(lines_.size()); }
    const std::string& LineText(int line) const;
    // Characters in a line.
    int LineLength(int line) const;
    // A column of a line as a byte offset in its UTF-8 text, and back.
    int ByteOf(int line, int column) const;
    int ColumnOf(int line, int byte) const;
    // A change counter that goes up with every edit, for callers that cache.
    std::uint64_t Version() const { return version_; }

    // Cursor and selection. The cursor is one end of the selection; an empty selection has
    // both ends at the cursor.
    Coordinates Cursor() const { return cursor_; }
    void SetCursor(Coordinates where);
    void SetSelection(Coordinates start, Coordinates end);
    bool HasSelection() const { return anchor_ != cursor_; }
    Coordinates SelectionStart() const { return std::min(anchor_, cursor_); }
    Coordinates SelectionEnd() const { return std::max(anchor_, cursor_); }
    std::string SelectedText() const;
    void SelectAll();
    // The word at a place (letters, digits and "_"); an empty text off a word.
    std::string WordAt(Coordinates where) const;
    Coordinates WordStart(Coordinates where) const;
    Coordinates WordEnd(Coordinates where) const;
    // Within the text: the line clamped to the lines, the column to the line's length.
    Coordinates Clamp(Coordinates where) const;

    // Editing, each one undoable step (read-only refuses them all).
    void InsertText(std::string_view text);
    void Type(std::uint32_t codepoint);
    void Backspace();
    void Delete();
    void NewLine();
    bool HandleKey(Key key, Mods mods);
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    void Cut();
    void Copy() const;
    void Paste();
    void ToggleLineComments();
    void Indent();
    void Unindent();
    void StripTrailingSpaces();
    // Ctrl+D: selects the word at the cursor, or the next match of the selection.
    void SelectNextMatch();

    // Find and replace: the next match of the text after the selection (wrapping round),
    // selected; and every match replaced as one step, giving how many.
    bool FindNext(const std::string& needle);
    int ReplaceAll(const std::string& needle, const std::string& with);
    void OpenFind();
    bool FindOpen() const { return findOpen_; }

    // Options.
    bool readOnly = false;
    bool wordWrap = false;
    bool showMiniMap = true;
    bool showWhitespace = false;
    bool showTabs = false;
    bool autoClosePairs = false;
    int tabSize = 4;

    void SetLanguage(const LanguageDefinition& language);
    const LanguageDefinition& Language() const { return *language_; }
    // The colour of a character after colouring.
    Colour ColourAt(Coordinates where);
    void SetPalette(const Palette& palette) { palette_ = palette; }
    const Palette& GetPalette() const { return palette_; }

    // Squiggles and line markers (line from 0).
    void AddSquiggle(Squiggle squiggle) { squiggles_.push_back(std::move(squiggle)); }
    void ClearSquiggles() { squiggles_.clear(); }
    const std::vector<Squiggle>& Squiggles() const { return squiggles_; }
    void AddLineMarker(int line, LineMarker marker) { markers_[line] = std::move(marker); }
    void ClearLineMarkers() { markers_.clear(); }
    const std::map<int, LineMarker>& LineMarkers() const { return markers_; }

    // Completion.
    AutoCompleteConfig completion;
    // Advances the editor's clock; a completion due by then opens.
    void Update(double now);
    void TriggerCompletion();
    bool CompletionOpen() const { return completionOpen_; }
    const std::vector<std::string>& Suggestions() const { return suggestions_; }
    int SelectedSuggestion() const { return selectedSuggestion_; }
    void AcceptSuggestion(int index);
    void CloseCompletion() { completionOpen_ = false; completionDue_ = 0; }

    // The gutter: the decorator's width in characters and what draws it.
    int decoratorWidth = 0;
    std::function<void(const Decorator&)> lineDecorator;

    // View: scroll to a line at the next drawing; ask for the keyboard focus.
    void ScrollToLine(int line);
    void RequestFocus() { focusRequested_ = true; }
    bool Focused() const { return focused_; }
    // The place under a screen position as of the last drawing, and whether it is over text.
    Coordinates ScreenToCoordinates(ImVec2 position, bool* overText = nullptr) const;
    // Draws the editor into a child area; false when not drawn.
    bool Render(const char* id, ImVec2 size, bool border);

    // The clipboard; an empty pair uses the interface's clipboard, or a text of its own
    // when there is no interface.
    std::function<std::string()> getClipboard;
    std::function<void(const std::string&)> setClipboard;

private:
    struct Line {
        std::string text;
        std::vector<Colour> colours{};  // one per byte
        int startState = -1;          // the colouring state at the line's start
        bool dirty = true;
    };
    struct Edit {
        Coordinates start;
        std::string removed;
        std::string added;
        Coordinates cursorBefore, anchorBefore, cursorAfter, anchorAfter;
        bool typing = false;  // one typed character, merged with the typing before it
    };
    struct Layout {
        ImVec2 textOrigin{0, 0};  // screen position of line 0, column 0
        float charAdvance = 8;
        float lineHeight = 16;
        float textLeft = 0;  // screen x where text begins (after the gutter)
        ImVec2 areaMin{0, 0}, areaMax{0, 0};
        float scrollY = 0;
        float visibleHeight = 0;
        int wrapColumns = 0;         // characters per row while words wrap; 0 without wrapping
        std::vector<int> rowStart;   // each line's first row, and the row count at the end
    };

    Coordinates PositionAfter(Coordinates start, std::string_view text) const;
    std::string TextBetween(Coordinates start, Coordinates end) const;
    // The raw edits; they keep colours and versions right but record no undo.
    void RawRemove(Coordinates start, Coordinates end);
    Coordinates RawInsert(Coordinates at, std::string_view text);
    void Apply(Edit edit);
    void ReplaceRange(Coordinates start, Coordinates end, std::string_view text, bool typing);
    void ReplaceLines(int first, int last, const std::vector<std::string>& replacement);
    void Touched(int firstLine);
    // The first and last line of the selection.
    std::pair<int, int> SelectedLines() const;
    void MoveCursor(Coordinates where, bool select);
    std::string ExpandTabs(std::string_view text, int startColumn) const;
    void Colourise();
    bool InStringOrComment(Coordinates where);
    bool IsCompletionContext();
    std::string WordBeforeCursor() const;
    void AfterTyping(std::uint32_t codepoint);
    std::string ClipboardText() const;
    void SetClipboardText(const std::string& text) const;
    // Where the rows of each line start, for the wrapping of the last drawing.
    void ComputeRows();
    int RowOf(Coordinates where) const;
    // The screen position of a place (its row's top) as of the last drawing.
    ImVec2 ScreenOf(Coordinates where) const;
    // Calls fn with the screen span (left, right, top) of each row piece of a line's columns.
    template <typename Fn>
    void ForEachRowSpan(int line, int from, int to, Fn fn) const;
    void HandleInput();
    void HandleMouse(bool hovered);
    void DrawLines(ImDrawList* draw, int first, int last);
    void DrawMiniMap(ImVec2 size);
    void DrawCompletion();
    void DrawFindBar();

    std::vector<Line> lines_;
    Coordinates cursor_, anchor_;
    int preferredColumn_ = -1;
    std::vector<Edit> undo_;
    std::size_t undoPosition_ = 0;
    std::uint64_t version_ = 0;
    const LanguageDefinition* language_ = nullptr;
    Palette palette_{};
    int colourFrom_ = 0;  // lines from here on may need colouring
    std::vector<Squiggle> squiggles_;
    std::map<int, LineMarker> markers_;
    double now_ = 0;
    double completionDue_ = 0;
    bool completionOpen_ = false;
    std::vector<std::string> suggestions_;
    int selectedSuggestion_ = 0;
    int suggestionTop_ = 0;
    bool findOpen_ = false;
    bool findFocus_ = false;
    std::array<char, 256> findText_{};
    std::array<char, 256> replaceText_{};
    int scrollToLine_ = -1;
    float miniMapScroll_ = -1;
    bool focusRequested_ = false;
    bool focused_ = false;
    bool selectingWithMouse_ = false;
    bool ensureCursorVisible_ = false;
    Layout layout_;
    mutable std::string ownClipboard_;
};

}  // namespace vesk::app
