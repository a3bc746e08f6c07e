// The editor's typing and keys: moving, deleting, line operations, find and replace, the
// clipboard and the completion list.
#include <algorithm>
#include <cctype>

#include "engine/app/text_editor.h"
#include "engine/foundation/text.h"

namespace vesk::app {
namespace {

// Turns characters and keys into edits, cursor moves, searches and completion. Type and HandleKey
// are the entry points; edits end in ReplaceRange, ReplaceLines or InsertText and check readOnly
// first. Positions count characters while the strings are UTF-8 bytes, so code that looks into a
// line converts with ByteOf and ColumnOf. Ordinary typing sets completionDue_ through AfterTyping,
// Update opens the list when that time has come, and while the list is open HandleKey offers keys
// to it before the text. Bytes from 0x80 up count as word characters, which keeps letters outside
// ASCII whole.
bool IsWordByte(unsigned char c) { return c == '_' || c >= 0x80 || std::isalnum(c) != 0; }

// Returns 0 for a character that opens nothing. Quotes close themselves, which Type uses to tell
// them from brackets.
char CloserOf(char c) {
    switch (c) {
        case '(': return ')';
        case '[': return ']';
        case '{': return '}';
        case '"':
        case '\'':
        case '`': return c;
        default: return 0;
    }
}

int LeadingSpaces(const std::string& text) {
    int count = 0;
    while (count < static_cast<int>(text.size()) && text[count] == ' ') ++count;
    return count;
}

// An empty line counts as blank too, since 0 leading spaces equal its size of 0.
bool IsBlank(const std::string& text) { return LeadingSpaces(text) == static_cast<int>(text.size()); }

}  // namespace

// Inserts one character. With autoClosePairs it first tries, in this order, to wrap the selection,
// to step over a closer that is already there, and to insert a pair; those cases return early and
// do not reach AfterTyping.
void TextEditor::Type(std::uint32_t codepoint) {
    if (readOnly) return;
    if (codepoint == '\t') {
        HandleKey(Key::Tab, {});
        return;
    }
    if (codepoint == '\n') {
        NewLine();
        return;
    }
    if (codepoint < 32 || codepoint == 127) return;
    std::string text;
    AppendUtf8(text, static_cast<char32_t>(codepoint));
    // The range test comes before the cast because the cast keeps just the low byte: U+0128 would
    // turn into 0x28, an opening parenthesis.
    const char closer = codepoint < 0x80 ? CloserOf(static_cast<char>(codepoint)) : 0;
    const std::string& line = LineText(cursor_.line);
    const std::size_t byte = static_cast<std::size_t>(ByteOf(cursor_.line, cursor_.column));
    // A next of 0 stands for the end of the line.
    const char next = byte < line.size() ? line[byte] : 0;
    if (autoClosePairs) {
        if (closer != 0 && HasSelection()) {
            const Coordinates start = SelectionStart();
            // The selected text is copied before the range is replaced. Typing ( over abc gives
            // (abc), and abc stays selected, so a second bracket can be put around it.
            const std::string inner = SelectedText();
            ReplaceRange(start, SelectionEnd(), text + inner + closer, false);
            SetSelection({start.line, start.column + 1}, PositionAfter({start.line, start.column + 1}, inner));
            return;
        }
        const bool isCloser = codepoint == ')' || codepoint == ']' || codepoint == '}' ||
                              std::uint32_t(static_cast<unsigned char>(closer)) == codepoint;
        // Typing ) right before a ) moves past it, so that closing a pair by hand does not double
        // the closer. Quotes take this path too, as they are their own closers.
        if (isCloser && !HasSelection() && next == static_cast<char>(codepoint)) {
            MoveCursor({cursor_.line, cursor_.column + 1}, false);
            return;
        }
        const bool quote = closer == static_cast<char>(codepoint);
        // A quote typed right before a word gets no partner, since it more likely opens or closes
        // text that is already there. Brackets are paired in any place.
        if (closer != 0 && !(quote && next != 0 && IsWordByte(static_cast<unsigned char>(next)))) {
            ReplaceRange(SelectionStart(), SelectionEnd(), text + closer, false);
            // The cursor stands behind both characters after the insertion, so one step back puts
            // it between them: a pair inserted at column 4 leaves it at 5.
            MoveCursor({cursor_.line, cursor_.column - 1}, false);
            return;
        }
    }
    ReplaceRange(SelectionStart(), SelectionEnd(), text, true);
    AfterTyping(codepoint);
}

// Deletes the selection, else the character before the cursor, else the line feed before the line.
// At the very start of the text nothing is removed.
void TextEditor::Backspace() {
    if (readOnly) return;
    if (HasSelection()) {
        ReplaceRange(SelectionStart(), SelectionEnd(), "", false);
    } else if (cursor_.column > 0) {
        const std::string& line = LineText(cursor_.line);
        const int byte = ByteOf(cursor_.line, cursor_.column);
        const char before = line[byte - 1];
        const char after = static_cast<std::size_t>(byte) < line.size() ? line[byte] : 0;
        // With the cursor between an opener and its closer both go at once: at column 5 the range
        // is 4 to 6. Looking at single bytes is enough, because no byte of a multi-byte character
        // equals an ASCII bracket or quote.
        const bool pair = autoClosePairs && CloserOf(before) != 0 && CloserOf(before) == after;
        ReplaceRange({cursor_.line, cursor_.column - 1}, {cursor_.line, cursor_.column + (pair ? 1 : 0)}, "", false);
    } else if (cursor_.line > 0) {
        ReplaceRange({cursor_.line - 1, LineLength(cursor_.line - 1)}, cursor_, "", false);
    }
    // The open list is asked for again with the shorter word, and closes when no word is left.
    if (completionOpen_) {
        if (WordBeforeCursor().empty()) {
            CloseCompletion();
        } else {
            TriggerCompletion();
        }
    }
}

// At the end of a line the range runs to the start of the next one, which joins the two. At the
// end of the text none of the cases applies.
void TextEditor::Delete() {
    if (readOnly) return;
    if (HasSelection()) {
        ReplaceRange(SelectionStart(), SelectionEnd(), "", false);
    } else if (cursor_.column < LineLength(cursor_.line)) {
        ReplaceRange(cursor_, {cursor_.line, cursor_.column + 1}, "", false);
    } else if (cursor_.line + 1 < LineCount()) {
        ReplaceRange(cursor_, {cursor_.line + 1, 0}, "", false);
    }
}

void TextEditor::NewLine() {
    if (readOnly) return;
    const std::string& line = LineText(cursor_.line);
    // The new line takes over the indentation, but no more than lies before the break. With 8
    // leading spaces and the cursor at column 3, 3 spaces are added, because the other 5 move down
    // with the rest of the line.
    const int indent = std::min(LeadingSpaces(line), SelectionStart().column);
    ReplaceRange(SelectionStart(), SelectionEnd(), "\n" + std::string(static_cast<std::size_t>(indent), ' '), false);
    CloseCompletion();
}

// Returns true when the key was used, which HandleInput takes as the sign to scroll to the cursor.
// An open completion list sees the key first, then come moving and editing, and last the Ctrl
// commands.
bool TextEditor::HandleKey(Key key, Mods mods) {
    // Any key but Backspace ends the word being typed: a list still waiting to open would
    // come too late, and would take the next Return for itself.
    if (!completionOpen_ && key != Key::Backspace) completionDue_ = 0;
    if (completionOpen_) {
        const int count = static_cast<int>(suggestions_.size());
        switch (key) {
            case Key::Up:
            case Key::Down:
            case Key::PageUp:
            case Key::PageDown: {
                const int step = key == Key::Up ? -1 : key == Key::Down ? 1 : key == Key::PageUp ? -kVisibleSuggestions
                                                                                                : kVisibleSuggestions;
                // The selection stops at both ends of the list instead of wrapping round. With no
                // suggestions there is nothing to move, but the key is still used up.
                if (count > 0) selectedSuggestion_ = std::clamp(selectedSuggestion_ + step, 0, count - 1);
                return true;
            }
            case Key::Enter:
            case Key::Tab:
                if (count > 0) {
                    AcceptSuggestion(selectedSuggestion_);
                    return true;
                }
                // An empty list has nothing to accept, so it closes and the key goes on to act as
                // a normal Return or Tab.
                CloseCompletion();
                break;
            case Key::Escape:
                CloseCompletion();
                return true;
            default:
                // Backspace leaves the list open here, because Backspace() itself decides between
                // refreshing and closing it.
                if (key != Key::Backspace) CloseCompletion();
                break;
        }
    }
    const bool select = mods.shift;
    // A page is one row less than fits, so a row of the old view stays as a guide: an area of 600
    // with rows of 20 gives 29. The result is at least 1.
    const int page = std::max(1, static_cast<int>((layout_.areaMax.y - layout_.areaMin.y) / layout_.lineHeight) - 1);
    // A plain Left or Right with a selection drops it and goes to its edge, without moving a
    // further column.
    if (!mods.ctrl && !mods.alt && HasSelection() && !select && (key == Key::Left || key == Key::Right)) {
        SetCursor(key == Key::Left ? SelectionStart() : SelectionEnd());
        return true;
    }
    // Keeps the column the run of vertical moves started from. Going from column 20 over a line of
    // 5 characters, the next longer line is again entered at column 20. The value is written back
    // after the move; -1 means that no column is kept, and sideways moves set it to that.
    auto vertical = [&](int lines) {
        if (preferredColumn_ < 0) preferredColumn_ = cursor_.column;
        const int column = preferredColumn_;
        MoveCursor({cursor_.line + lines, column}, select);
        preferredColumn_ = column;
    };
    switch (key) {
        case Key::Left:
            if (mods.ctrl) {
                Coordinates at = cursor_;
                if (at.column == 0 && at.line > 0) {
                    at = {at.line - 1, LineLength(at.line - 1)};
                } else {
                    const std::string& line = LineText(at.line);
                    int byte = ByteOf(at.line, at.column);
                    while (byte > 0 && line[byte - 1] == ' ') --byte;
                    at = WordStart({at.line, ColumnOf(at.line, byte)});
                    // When WordStart does not move, one column is taken anyway, so that Ctrl+Left
                    // does not get stuck.
                    if (at == cursor_ && at.column > 0) at.column -= 1;
                }
                MoveCursor(at, select);
            } else if (cursor_.column > 0) {
                MoveCursor({cursor_.line, cursor_.column - 1}, select);
            } else if (cursor_.line > 0) {
                MoveCursor({cursor_.line - 1, LineLength(cursor_.line - 1)}, select);
            }
            preferredColumn_ = -1;
            return true;
        case Key::Right:
            if (mods.ctrl) {
                Coordinates at = cursor_;
                if (at.column >= LineLength(at.line) && at.line + 1 < LineCount()) {
                    at = {at.line + 1, 0};
                } else {
                    at = WordEnd(at);
                    const std::string& line = LineText(at.line);
                    // Spaces after the word are skipped as well, so the cursor lands where the
                    // next text begins.
                    std::size_t byte = static_cast<std::size_t>(ByteOf(at.line, at.column));
                    while (byte < line.size() && line[byte] == ' ') ++byte;
                    at = {at.line, ColumnOf(at.line, static_cast<int>(byte))};
                    if (at == cursor_) at.column += 1;
                }
                MoveCursor(at, select);
            } else if (cursor_.column < LineLength(cursor_.line)) {
                MoveCursor({cursor_.line, cursor_.column + 1}, select);
            } else if (cursor_.line + 1 < LineCount()) {
                MoveCursor({cursor_.line + 1, 0}, select);
            }
            preferredColumn_ = -1;
            return true;
        case Key::Up:
            if (cursor_.line == 0) {
                MoveCursor({0, 0}, select);
            } else {
                vertical(-1);
            }
            return true;
        case Key::Down:
            if (cursor_.line + 1 >= LineCount()) {
                MoveCursor({cursor_.line, LineLength(cursor_.line)}, select);
            } else {
                vertical(1);
            }
            return true;
        case Key::PageUp:
            vertical(-page);
            return true;
        case Key::PageDown:
            vertical(page);
            return true;
        case Key::Home: {
            if (mods.ctrl) {
                MoveCursor({0, 0}, select);
            } else {
                // The first press goes to the line's first non-space, the next to its start.
                const int indent = LeadingSpaces(LineText(cursor_.line));
                MoveCursor({cursor_.line, cursor_.column == indent ? 0 : indent}, select);
            }
            preferredColumn_ = -1;
            return true;
        }
        case Key::End:
            MoveCursor(mods.ctrl ? Coordinates{LineCount() - 1, LineLength(LineCount() - 1)}
                                 : Coordinates{cursor_.line, LineLength(cursor_.line)},
                       select);
            preferredColumn_ = -1;
            return true;
        case Key::Backspace:
            // The word is first selected and then deleted as a selection. At a line's start there
            // is nothing to select, so Backspace joins the lines instead.
            if (mods.ctrl && !HasSelection()) MoveCursor(WordStart({cursor_.line, cursor_.column}), true);
            Backspace();
            return true;
        case Key::Delete:
            if (mods.ctrl && !HasSelection()) MoveCursor(WordEnd(cursor_), true);
            Delete();
            return true;
        case Key::Enter:
            // False leaves Return with Ctrl or Alt to the caller.
            if (mods.ctrl || mods.alt) return false;
            NewLine();
            return true;
        case Key::Tab:
            if (mods.ctrl || mods.alt) return false;
            if (mods.shift) {
                Unindent();
            } else if (HasSelection() && SelectionStart().line != SelectionEnd().line) {
                Indent();
            } else {
                // Spaces fill up to the next tab stop: with a size of 4, column 6 gets 2 spaces
                // and column 8 gets 4. The lower limit of 1 prevents a remainder by zero.
                const int size = std::max(1, tabSize);
                ReplaceRange(SelectionStart(), SelectionEnd(),
                             std::string(static_cast<std::size_t>(size - SelectionStart().column % size), ' '), false);
            }
            return true;
        case Key::Escape:
            // Escape closes the find bar if it is open and is otherwise reported as unused. An
            // open completion list has already taken the key further up.
            if (findOpen_) {
                findOpen_ = false;
                return true;
            }
            return false;
        default:
            break;
    }
    if (!mods.ctrl) return false;
    switch (key) {
        case Key::A: SelectAll(); return true;
        case Key::C: Copy(); return true;
        case Key::X: Cut(); return true;
        case Key::V: Paste(); return true;
        case Key::Z:
            if (mods.shift) {
                Redo();
            } else {
                Undo();
            }
            return true;
        case Key::Y: Redo(); return true;
        case Key::D: SelectNextMatch(); return true;
        case Key::F: OpenFind(); return true;
        case Key::Space:
            if (!completion.enabled || !completion.triggerOnCtrlSpace) return false;
            TriggerCompletion();
            return true;
        case Key::Slash: ToggleLineComments(); return true;
        case Key::BracketLeft: Unindent(); return true;
        case Key::BracketRight: Indent(); return true;
        default: return false;
    }
}

// The owner's callback comes first, then ImGui's clipboard, and the editor's own string serves
// when no ImGui context exists. SetClipboardText follows the same order, so that a copied text is
// found again.
std::string TextEditor::ClipboardText() const {
    if (getClipboard) return getClipboard();
    if (ImGui::GetCurrentContext() != nullptr) {
        const char* text = ImGui::GetClipboardText();
        return text != nullptr ? text : "";
    }
    return ownClipboard_;
}

void TextEditor::SetClipboardText(const std::string& text) const {
    if (setClipboard) {
        setClipboard(text);
    } else if (ImGui::GetCurrentContext() != nullptr) {
        ImGui::SetClipboardText(text.c_str());
    } else {
        ownClipboard_ = text;
    }
}

void TextEditor::Copy() const {
    // Without a selection the whole line is copied, with its line feed.
    SetClipboardText(HasSelection() ? SelectedText() : LineText(cursor_.line) + "\n");
}

void TextEditor::Cut() {
    if (readOnly) return;
    if (!HasSelection()) {
        SetClipboardText(LineText(cursor_.line) + "\n");
        const bool last = cursor_.line + 1 >= LineCount();
        ReplaceRange(last && cursor_.line > 0 ? Coordinates{cursor_.line - 1, LineLength(cursor_.line - 1)}
                                              : Coordinates{cursor_.line, 0},
                     last ? Coordinates{cursor_.line, LineLength(cursor_.line)} : Coordinates{cursor_.line + 1, 0}, "",
                     false);
        return;
    }
    Copy();
    ReplaceRange(SelectionStart(), SelectionEnd(), "", false);
}

void TextEditor::Paste() {
    if (readOnly) return;
    const std::string text = ClipboardText();
    if (!text.empty()) InsertText(text);
}

std::pair<int, int> TextEditor::SelectedLines() const {
    const int first = SelectionStart().line;
    int last = SelectionEnd().line;
    // A selection that ends at a line's start leaves that line out.
    if (last > first && SelectionEnd().column == 0) --last;
    return {first, last};
}

// Works in two passes: the first finds the smallest indentation and whether all lines that are not
// blank start with the mark, the second builds the new lines. One uncommented line is enough for
// marks to be added to all of them.
void TextEditor::ToggleLineComments() {
    if (readOnly) return;
    const auto [first, last] = SelectedLines();
    const std::string& mark = language_->lineComment;
    bool allCommented = true;
    // This value is larger than any real indentation, so finding it unchanged after the loop shows
    // that no line had text.
    int indent = 1 << 30;
    for (int line = first; line <= last; ++line) {
        const std::string& text = LineText(line);
        if (IsBlank(text)) continue;
        indent = std::min(indent, LeadingSpaces(text));
        if (text.compare(static_cast<std::size_t>(LeadingSpaces(text)), mark.size(), mark) != 0) allCommented = false;
    }
    if (indent == 1 << 30) return;  // only blank lines
    std::vector<std::string> result;
    for (int line = first; line <= last; ++line) {
        std::string text = LineText(line);
        if (!IsBlank(text)) {
            if (allCommented) {
                const std::size_t at = static_cast<std::size_t>(LeadingSpaces(text));
                text.erase(at, mark.size());
                // One space after the mark goes too, which undoes the space added when commenting.
                if (at < text.size() && text[at] == ' ') text.erase(at, 1);
            } else {
                // Marks are put at the smallest indentation, so they line up: lines indented by 4
                // and 8 both get theirs at column 4, and the inner indentation stays behind the
                // mark.
                text.insert(static_cast<std::size_t>(indent), mark + " ");
            }
        }
        result.push_back(std::move(text));
    }
    ReplaceLines(first, last, result);
}

void TextEditor::Indent() {
    if (readOnly) return;
    const auto [first, last] = SelectedLines();
    std::vector<std::string> result;
    for (int line = first; line <= last; ++line) {
        const std::string& text = LineText(line);
        // Empty lines are left as they are, so that indenting does not fill them with trailing
        // spaces.
        result.push_back(text.empty() ? text : std::string(static_cast<std::size_t>(tabSize), ' ') + text);
    }
    ReplaceLines(first, last, result);
}

void TextEditor::Unindent() {
    if (readOnly) return;
    const auto [first, last] = SelectedLines();
    std::vector<std::string> result;
    bool changed = false;
    for (int line = first; line <= last; ++line) {
        const std::string& text = LineText(line);
        // A line with fewer spaces than tabSize loses those it has: 2 spaces at a size of 4 remove
        // 2. If no line changes, no replacement is made.
        const int remove = std::min(tabSize, LeadingSpaces(text));
        changed = changed || remove > 0;
        result.push_back(text.substr(static_cast<std::size_t>(remove)));
    }
    if (changed) ReplaceLines(first, last, result);
}

// Rebuilds the whole text and replaces it in one edit, or makes no edit when no line ends in a
// space.
void TextEditor::StripTrailingSpaces() {
    if (readOnly) return;
    std::vector<std::string> result;
    bool changed = false;
    for (int line = 0; line < LineCount(); ++line) {
        std::string text = LineText(line);
        const std::size_t end = text.find_last_not_of(' ');
        // A line of nothing but spaces has no last other character and becomes empty.
        const std::size_t keep = end == std::string::npos ? 0 : end + 1;
        changed = changed || keep != text.size();
        text.resize(keep);
        result.push_back(std::move(text));
    }
    if (!changed) return;
    // Replacing the whole text moves the cursor, so its position is kept and set again afterwards.
    // The number of lines stays the same.
    const Coordinates where = cursor_;
    std::string joined;
    for (std::size_t i = 0; i < result.size(); ++i) joined += (i > 0 ? "\n" : "") + result[i];
    ReplaceRange({0, 0}, {LineCount() - 1, LineLength(LineCount() - 1)}, joined, false);
    SetCursor(where);
}

// The first use selects the word at the cursor, and the next ones go on to its following match.
// Just one match is selected at a time.
void TextEditor::SelectNextMatch() {
    if (!HasSelection()) {
        const Coordinates start = WordStart(cursor_);
        const Coordinates end = WordEnd(cursor_);
        if (start != end) SetSelection(start, end);
        return;
    }
    FindNext(SelectedText());
}

// Searches forward from the end of the selection and wraps round at the end of the text. A needle
// with a line feed is refused, because the lines are searched one at a time.
bool TextEditor::FindNext(const std::string& needle) {
    if (needle.empty() || needle.find('\n') != std::string::npos) return false;
    const Coordinates from = SelectionEnd();
    const int count = LineCount();
    for (int step = 0; step <= count; ++step) {
        const int line = (from.line + step) % count;
        const std::string& text = LineText(line);
        const std::size_t start = step == 0 ? static_cast<std::size_t>(ByteOf(line, from.column)) : 0;
        std::size_t found = text.find(needle, start);
        if (step == count) {
            // Back on the starting line after wrapping: only before where the search began.
            found = text.find(needle);
            if (found != std::string::npos && found >= static_cast<std::size_t>(ByteOf(line, from.column))) {
                found = std::string::npos;
            }
        }
        if (found == std::string::npos) continue;
        const int column = ColumnOf(line, static_cast<int>(found));
        // The search gives byte offsets, which ColumnOf turns into the character columns that a
        // selection uses.
        SetSelection({line, column}, {line, ColumnOf(line, static_cast<int>(found + needle.size()))});
        ScrollToLine(line);
        return true;
    }
    return false;
}

int TextEditor::ReplaceAll(const std::string& needle, const std::string& with) {
    if (readOnly || needle.empty()) return 0;
    std::string text = GetText();
    int count = 0;
    // The search goes on behind the inserted text. Replacing a with aa would otherwise find its
    // own result again and not end.
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + with.size())) {
        text.replace(at, needle.size(), with);
        ++count;
    }
    if (count == 0) return 0;
    const Coordinates where = cursor_;
    // The replacement may hold tabs, so they are expanded before the text goes back in as one
    // edit.
    ReplaceRange({0, 0}, {LineCount() - 1, LineLength(LineCount() - 1)}, ExpandTabs(text, 0), false);
    SetCursor(where);
    return count;
}

void TextEditor::OpenFind() {
    findOpen_ = true;
    findFocus_ = true;
    // A selection within one line becomes the search text; one over several lines would hold a
    // line feed, which FindNext refuses. It is cut to the buffer's size less one, which leaves
    // room for the closing zero.
    if (HasSelection() && SelectionStart().line == SelectionEnd().line) {
        const std::string selected = SelectedText().substr(0, findText_.size() - 1);
        std::copy(selected.begin(), selected.end(), findText_.begin());
        findText_[selected.size()] = 0;
    }
}

// Completion.

std::string TextEditor::WordBeforeCursor() const {
    const std::string& line = LineText(cursor_.line);
    const int end = ByteOf(cursor_.line, cursor_.column);
    int start = end;
    while (start > 0 && IsWordByte(static_cast<unsigned char>(line[start - 1]))) --start;
    // Going back byte by byte does not split a character, since all bytes of a multi-byte one
    // count as word bytes. The result is empty when the cursor does not follow a word.
    return line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// Judges by the colour of the character before the cursor, so the answer depends on the colouring
// of the line.
bool TextEditor::IsCompletionContext() {
    if (cursor_.column == 0) return true;
    const Colour colour = ColourAt({cursor_.line, cursor_.column - 1});
    if (colour == Colour::Comment || colour == Colour::MultiLineComment) return completion.inComments;
    if (colour == Colour::String || colour == Colour::CharLiteral) return completion.inStrings;
    return true;
}

void TextEditor::AfterTyping(std::uint32_t codepoint) {
    if (!completion.enabled) return;
    // The full stop and the colon count here although they are no word bytes, so a list can open
    // right after them. Larger code points are accepted first, before the cast could cut them down
    // to a byte.
    const bool wordish = codepoint >= 0x80 || codepoint == '.' || codepoint == ':' ||
                         IsWordByte(static_cast<unsigned char>(codepoint));
    if (!wordish || !IsCompletionContext()) {
        CloseCompletion();
        return;
    }
    if (completionOpen_) {
        TriggerCompletion();
    } else {
        // Each further character moves the time on, so the list waits for a pause: typed at 5.0
        // with a delay of 200 ms, it is due at 5.2.
        completionDue_ = now_ + completion.delayMs / 1000.0;
    }
}

// A completionDue_ of 0 means that nothing is waiting. It is cleared before the list opens, so one
// pause opens it once.
void TextEditor::Update(double now) {
    now_ = now;
    if (completionDue_ > 0 && now_ >= completionDue_) {
        completionDue_ = 0;
        TriggerCompletion();
    }
}

// Asks the owner's callback for suggestions to the word before the cursor and shows them from the
// top. The list opens even when there are none, and DrawCompletion then shows its text for that
// case.
void TextEditor::TriggerCompletion() {
    if (!completion.enabled) return;
    completionDue_ = 0;
    AutoCompleteState state;
    state.cursor = cursor_;
    state.word = WordBeforeCursor();
    state.editor = this;
    if (completion.callback) completion.callback(state);
    suggestions_ = std::move(state.suggestions);
    completionOpen_ = true;
    selectedSuggestion_ = 0;
    suggestionTop_ = 0;
}

void TextEditor::AcceptSuggestion(int index) {
    if (index < 0 || index >= static_cast<int>(suggestions_.size())) return;
    const std::string word = WordBeforeCursor();
    // The suggestion is copied before the edit, so the text being inserted does not depend on the
    // list staying as it is.
    const std::string chosen = suggestions_[static_cast<std::size_t>(index)];
    // Counts characters rather than bytes, because the range below is in columns. For a word of 3
    // characters with the cursor at column 7, the range is 4 to 7, and the suggestion takes its
    // place.
    const int length = static_cast<int>(std::count_if(word.begin(), word.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    ReplaceRange({cursor_.line, cursor_.column - length}, cursor_, chosen, false);
    CloseCompletion();
}

}  // namespace vesk::app
