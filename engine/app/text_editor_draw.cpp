// The editor drawn with Dear ImGui: the gutter with the owner's decorator and the line
// numbers, the coloured lines with selection, squiggles and markers, the cursor, the mini
// map, the completion list and the find bar; and the keyboard and mouse fed to the model.
#include <SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app/held_presses.h"
#include "engine/app/noted_widgets.h"
#include "engine/app/text_editor.h"

#include <imgui_internal.h>

namespace vesk::app {
namespace {

// Draws the text editor in nested Dear ImGui child windows and turns the frame's keys and mouse
// into edits of the model. Render drives the frame: it measures the font, fills layout_, has
// ComputeRows build the table of display rows, feeds input, settles scrolling, then works the rows
// out again and draws. The drawing code and the mouse code meet in layout_: ScreenOf maps a text
// position to pixels and ScreenToCoordinates maps pixels back, both through rowStart, so that
// table must match the lines before anything is drawn. A scroll asked for by the mini map waits in
// a member until Render is inside the text window again.
bool Pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); }
bool PressedCode(int scancode) { return ImGui::IsKeyPressed(scancode); }

// Scales the alpha the colour already has instead of setting it, so a half transparent palette
// entry stays fainter than a solid one: alpha 200 with a factor of 0.5 becomes 100. The factor
// must lie between 0 and 1 to fit the byte.
ImU32 WithAlpha(ImU32 colour, float alpha) {
    const ImU32 a = static_cast<ImU32>(((colour >> IM_COL32_A_SHIFT) & 0xFF) * alpha);
    return (colour & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

}  // namespace

// Builds a running total of display rows, with one entry more than there are lines; the extra last
// entry holds the total. With 80 wrap columns, lines of length 0, 80 and 81 take 1, 1 and 2 rows,
// which gives rowStart 0, 1, 2, 4. Run it again after any edit and after wrapColumns changes.
void TextEditor::ComputeRows() {
    const int count = LineCount();
    layout_.rowStart.resize(static_cast<std::size_t>(count) + 1);
    int row = 0;
    for (int line = 0; line < count; ++line) {
        layout_.rowStart[static_cast<std::size_t>(line)] = row;
        const int length = layout_.wrapColumns > 0 ? LineLength(line) : 0;
        // The division rounds up, and the max gives an empty line a row of its own so that the
        // cursor has somewhere to stand.
        row += layout_.wrapColumns > 0 ? std::max(1, (length + layout_.wrapColumns - 1) / layout_.wrapColumns) : 1;
    }
    layout_.rowStart[static_cast<std::size_t>(count)] = row;
}

int TextEditor::RowOf(Coordinates where) const {
    // A table of the wrong size was built for another number of lines. Until ComputeRows runs
    // again, each line counts as one row, which also avoids reading past the table's end.
    if (layout_.rowStart.size() != static_cast<std::size_t>(LineCount()) + 1) return where.line;
    const int first = layout_.rowStart[static_cast<std::size_t>(where.line)];
    if (layout_.wrapColumns <= 0) return first;
    const int rows = layout_.rowStart[static_cast<std::size_t>(where.line) + 1] - first;
    // The min matters at the end of a line that exactly fills its last row: with 80 wrap columns,
    // column 80 of an 80 character line divides to row 1, but the line has just row 0, so the
    // position stays behind the last character.
    return first + std::min(rows - 1, where.column / layout_.wrapColumns);
}

// Scrolling needs no handling here, because textOrigin comes from ImGui's cursor position, which
// already moves with the scroll. With 80 wrap columns, column 170 of a three-row line that starts
// at row 5 lands in row 7 at column 10.
ImVec2 TextEditor::ScreenOf(Coordinates where) const {
    const int row = RowOf(where);
    const int rowInLine =
        layout_.rowStart.size() == static_cast<std::size_t>(LineCount()) + 1
            ? row - layout_.rowStart[static_cast<std::size_t>(where.line)]
            : 0;
    const int column = where.column - rowInLine * std::max(0, layout_.wrapColumns);
    return {layout_.textOrigin.x + column * layout_.charAdvance, layout_.textOrigin.y + row * layout_.lineHeight};
}

// Calls fn with left, right and top for every display row the span touches. With 80 wrap columns,
// the span 70 to 170 gives 70 to 80, 80 to 160 and 160 to 170.
template <typename Fn>
void TextEditor::ForEachRowSpan(int line, int from, int to, Fn fn) const {
    const int columns = layout_.wrapColumns;
    if (columns <= 0) {
        const ImVec2 start = ScreenOf({line, from});
        fn(start.x, start.x + (to - from) * layout_.charAdvance, start.y);
        return;
    }
    // The second condition lets an empty span through once, so fn still gets a zero-width piece;
    // the break below then ends the loop, since at would not advance.
    for (int at = from; at < to || at == from;) {
        const int rowEnd = (at / columns + 1) * columns;
        const int end = std::min(to, rowEnd);
        const ImVec2 start = ScreenOf({line, at});
        fn(start.x, start.x + (end - at) * layout_.charAdvance, start.y);
        if (end <= at) break;
        at = end;
    }
}

// Returns the gap between characters nearest to the point, as a cursor needs, or the character
// under it when overText is given and the point is on text. At 2.6 columns the gap is 3 and the
// character is 2.
TextEditor::Coordinates TextEditor::ScreenToCoordinates(ImVec2 position, bool* overText) const {
    const float y = (position.y - layout_.textOrigin.y) / layout_.lineHeight;
    const float x = (position.x - layout_.textOrigin.x) / layout_.charAdvance;
    const int row = static_cast<int>(std::floor(y));
    int line = row;
    int rowInLine = 0;
    if (layout_.rowStart.size() == static_cast<std::size_t>(LineCount()) + 1) {
        const auto found = std::upper_bound(layout_.rowStart.begin(), layout_.rowStart.end() - 1, row);
        line = static_cast<int>(found - layout_.rowStart.begin()) - 1;
        if (row < 0) line = -1;
        if (line >= 0) rowInLine = row - layout_.rowStart[static_cast<std::size_t>(line)];
        // Points above the text become line -1 and points below it LineCount(). Both are kept as
        // they are for the overText test, while the returned position goes through Clamp.
        if (row >= layout_.rowStart.back()) line = LineCount();
    }
    const int base = rowInLine * std::max(0, layout_.wrapColumns);
    int nearestColumn = base + static_cast<int>(std::floor(x + 0.5f));
    // A point far to the right of a wrapped row stops at that row's end; without the limit it
    // would count on into the columns of the next row.
    if (layout_.wrapColumns > 0) nearestColumn = std::min(nearestColumn, base + layout_.wrapColumns);
    const Coordinates nearest = Clamp({line, nearestColumn});
    if (overText != nullptr) {
        const int column = base + static_cast<int>(std::floor(x));
        const bool inRow = layout_.wrapColumns <= 0 || std::floor(x) < layout_.wrapColumns;
        *overText = line >= 0 && line < LineCount() && position.x >= layout_.textLeft && x >= 0 && inRow &&
                    column < LineLength(line);
        if (*overText) return {line, column};
    }
    // A point above the first row goes to the very start of the text, whatever its horizontal
    // position.
    if (line < 0) return {0, 0};
    return nearest;
}

// Feeds keys to HandleKey and text to Type. An accepted key or typed text sets
// ensureCursorVisible_, and Render then scrolls to the cursor. When FrameTypedInput has a list,
// that list is the sole source and the polling of ImGui's key state below is skipped, so that no
// key acts twice.
void TextEditor::HandleInput() {
    ImGuiIO& io = ImGui::GetIO();
    const Mods mods{io.KeyCtrl, io.KeyShift, io.KeyAlt};
    struct Named {
        ImGuiKey key;
        Key editorKey;
    };
    static constexpr Named kNamed[] = {
        {ImGuiKey_LeftArrow, Key::Left}, {ImGuiKey_RightArrow, Key::Right}, {ImGuiKey_UpArrow, Key::Up},
        {ImGuiKey_DownArrow, Key::Down}, {ImGuiKey_Home, Key::Home},        {ImGuiKey_End, Key::End},
        {ImGuiKey_PageUp, Key::PageUp},  {ImGuiKey_PageDown, Key::PageDown}, {ImGuiKey_Backspace, Key::Backspace},
        {ImGuiKey_Delete, Key::Delete},  {ImGuiKey_Enter, Key::Enter},      {ImGuiKey_KeyPadEnter, Key::Enter},
        {ImGuiKey_Tab, Key::Tab},        {ImGuiKey_Escape, Key::Escape},    {ImGuiKey_A, Key::A},
        {ImGuiKey_C, Key::C},            {ImGuiKey_V, Key::V},              {ImGuiKey_X, Key::X},
        {ImGuiKey_Y, Key::Y},            {ImGuiKey_Z, Key::Z},              {ImGuiKey_Space, Key::Space},
    };
    struct Coded {
        int scancode;
        Key editorKey;
    };
    // These keys are matched by SDL scancode directly, and both paths below pass them on only with
    // Ctrl held.
    static constexpr Coded kCoded[] = {
        {SDL_SCANCODE_D, Key::D},
        {SDL_SCANCODE_F, Key::F},
        {SDL_SCANCODE_SLASH, Key::Slash},
        {SDL_SCANCODE_LEFTBRACKET, Key::BracketLeft},
        {SDL_SCANCODE_RIGHTBRACKET, Key::BracketRight},
    };
    // Keys and text in the order the player pressed and typed them, where the platform layer
    // reports them: two keys within one frame (Ctrl+A, then Backspace) act in that order.
    if (const std::vector<TypedInput>* typed = FrameTypedInput()) {
        for (const TypedInput& input : *typed) {
            if (input.scancode < 0) {
                // Text that arrives with Ctrl or Alt held belongs to a shortcut, so it is not
                // inserted.
                if (input.ctrl || input.alt) continue;
                const char* end = input.text.data() + input.text.size();
                for (const char* at = input.text.data(); at < end;) {
                    unsigned int c = 0;
                    // The max guarantees progress: a decoder result of 0 would otherwise leave the
                    // loop on the same byte for good.
                    at += std::max(1, ImTextCharFromUtf8(&c, at, end));
                    if (c >= 32 && c != 127) Type(c);
                }
                ensureCursorVisible_ = true;
                continue;
            }
            const Mods keyMods{input.ctrl, input.shift, input.alt};
            for (const Named& named : kNamed) {
                // This rests on the order in which Key is declared: values from A onwards count as
                // command keys and need Ctrl. Without the test, a plain A would reach HandleKey as
                // well as arriving as text.
                const bool letter = named.editorKey >= Key::A;
                if (input.scancode == ImGui::GetKeyIndex(named.key) && (!letter || keyMods.ctrl) &&
                    HandleKey(named.editorKey, keyMods)) {
                    ensureCursorVisible_ = true;
                }
            }
            for (const Coded& coded : kCoded) {
                if (keyMods.ctrl && input.scancode == coded.scancode && HandleKey(coded.editorKey, keyMods)) {
                    ensureCursorVisible_ = true;
                }
            }
        }
        // The same characters may also wait in ImGui's queue, so it is emptied to keep them from
        // being used a second time.
        io.InputQueueCharacters.resize(0);
        return;
    }
    // Without the ordered list, all keys of the frame act first and the text follows, since
    // ImGui's state does not tell which came earlier.
    for (const Named& named : kNamed) {
        const bool letter = named.editorKey >= Key::A;
        if ((!letter || mods.ctrl) && Pressed(named.key) && HandleKey(named.editorKey, mods)) ensureCursorVisible_ = true;
    }
    if (mods.ctrl) {
        for (const Coded& coded : kCoded) {
            if (PressedCode(coded.scancode) && HandleKey(coded.editorKey, mods)) ensureCursorVisible_ = true;
        }
    }
    if (!mods.ctrl && !mods.alt) {
        for (const ImWchar c : io.InputQueueCharacters) {
            if (c >= 32 && c != 127) {
                Type(c);
                ensureCursorVisible_ = true;
            }
        }
    }
    io.InputQueueCharacters.resize(0);
}

void TextEditor::HandleMouse(bool hovered) {
    const ImVec2 mouse = ImGui::GetMousePos();
    // Clicks left of textLeft belong to the gutter and its decorator, so they neither move the
    // cursor nor close the completion list.
    if (hovered && ImGui::IsMouseClicked(0) && mouse.x >= layout_.textLeft) {
        const Coordinates at = ScreenToCoordinates(mouse);
        CloseCompletion();
        if (ImGui::IsMouseDoubleClicked(0)) {
            // A double click does not start a drag. If it did, the block below would move the
            // cursor to the mouse at once and shrink the selected word.
            SetSelection(WordStart(at), WordEnd(at));
        } else {
            MoveCursor(at, ImGui::GetIO().KeyShift);
            preferredColumn_ = -1;
            selectingWithMouse_ = true;
        }
        ImGui::SetWindowFocus();
    }
    // This part does not ask for hovered, so a drag goes on selecting when the mouse leaves the
    // window, until the button is released.
    if (selectingWithMouse_) {
        if (ImGui::IsMouseDown(0)) {
            MoveCursor(ScreenToCoordinates(mouse), true);
        } else {
            selectingWithMouse_ = false;
        }
    }
}

// Draws lines first to last, both included, and needs rowStart and the colours to be up to date,
// since it indexes them without a check. Within a line the fills come before the text, because
// later shapes cover earlier ones. The decorator moves ImGui's layout cursor, which Render puts
// back afterwards.
void TextEditor::DrawLines(ImDrawList* draw, int first, int last) {
    ImFont* font = ImGui::GetFont();
    const float fontSize = ImGui::GetFontSize();
    const float lh = layout_.lineHeight;
    const float adv = layout_.charAdvance;
    const ImVec2 mouse = ImGui::GetMousePos();
    const bool hovered = ImGui::IsWindowHovered();
    const Coordinates selStart = SelectionStart();
    const Coordinates selEnd = SelectionEnd();
    const float gutterLeft = layout_.areaMin.x;
    const float numbersRight = layout_.textLeft - adv;
    // The bands reach 4096 columns past the text origin, so that they still fill the view when it
    // is scrolled sideways.
    const float rightEdge = std::max(layout_.areaMax.x, layout_.textOrigin.x + adv * 4096);
    const int columns = layout_.wrapColumns;
    char number[16];
    for (int line = first; line <= last; ++line) {
        const float y = ScreenOf({line, 0}).y;
        // The start of the next line's rows is this line's bottom, so the fills cover all rows of
        // a wrapped line. For the last line this reads the table's closing total.
        const float bottom = layout_.textOrigin.y + layout_.rowStart[static_cast<std::size_t>(line) + 1] * lh;
        const Line& text = lines_[static_cast<std::size_t>(line)];
        const auto marker = markers_.find(line);
        if (line == cursor_.line && !HasSelection()) {
            draw->AddRectFilled({layout_.textLeft, y}, {rightEdge, bottom},
                                palette_[static_cast<int>(focused_ ? Colour::CurrentLineFill : Colour::CurrentLineEdge)]);
        }
        if (marker != markers_.end() && marker->second.textColour != 0) {
            draw->AddRectFilled({layout_.textLeft, y}, {rightEdge, bottom}, marker->second.textColour);
        }
        if (line >= selStart.line && line <= selEnd.line && HasSelection()) {
            const int from = line == selStart.line ? selStart.column : 0;
            const int to = line == selEnd.line ? selEnd.column : LineLength(line) + 1;
            ForEachRowSpan(line, from, to, [&](float left, float right, float top) {
                draw->AddRectFilled({left, top}, {right, top + lh}, palette_[static_cast<int>(Colour::Selection)]);
            });
        }
        // The text in runs of one colour, broken where a wrapped row ends.
        int column = 0;
        std::size_t runStart = 0;
        int runColumn = 0;
        // The loop runs one step past the last byte so that the final run is drawn by the same
        // code as the others.
        for (std::size_t i = 0; i <= text.text.size(); ++i) {
            const bool end = i == text.text.size();
            // UTF-8 continuation bytes have 10 as their top two bits. Columns advance and runs
            // break at other bytes alone, so a two-byte character takes one column and is not cut
            // in half.
            const bool lead = !end && (static_cast<unsigned char>(text.text[i]) & 0xC0) != 0x80;
            const bool rowBreak = lead && columns > 0 && column > 0 && column % columns == 0;
            if (end || (lead && i > runStart && (rowBreak || text.colours[i] != text.colours[runStart]))) {
                if (i > runStart) {
                    const ImU32 colour = palette_[static_cast<int>(text.colours[runStart])];
                    draw->AddText(font, fontSize, ScreenOf({line, runColumn}), colour, text.text.data() + runStart,
                                  text.text.data() + i);
                }
                runStart = i;
                runColumn = column;
            }
            if (lead) {
                if (showWhitespace && text.text[i] == ' ') {
                    const ImVec2 at = ScreenOf({line, column});
                    draw->AddCircleFilled({at.x + 0.5f * adv, at.y + lh * 0.5f}, 1.5f,
                                          palette_[static_cast<int>(Colour::Whitespace)]);
                }
                // The column is raised after the byte has been handled, so that the run start and
                // the whitespace dot above use the character's own column.
                ++column;
            }
        }
        // Squiggles: a wave under the span, and the message while the mouse is over it.
        for (const Squiggle& squiggle : squiggles_) {
            if (squiggle.line != line) continue;
            // A squiggle with no width is widened to one column so that it can be seen and
            // hovered.
            ForEachRowSpan(line, squiggle.start, std::max(squiggle.end, squiggle.start + 1),
                           [&](float x0, float x1, float top) {
                               const float base = top + lh - 2;
                               ImVec2 points[256];
                               int count = 0;
                               // Points are two pixels apart and alternate above and below the
                               // base. The count test keeps them inside the array, so a wave ends
                               // after 256 points, 510 pixels from its left end.
                               for (float x = x0; x <= x1 && count < 256; x += 2) {
                                   points[count] = {x, base + ((count % 2) != 0 ? -1.5f : 1.5f)};
                                   ++count;
                               }
                               draw->AddPolyline(points, count, squiggle.colour, 0, 1.2f);
                               if (hovered && mouse.x >= x0 && mouse.x < x1 && mouse.y >= top && mouse.y < top + lh &&
                                   !squiggle.message.empty()) {
                                   ImGui::SetTooltip("%s", squiggle.message.c_str());
                               }
                           });
        }
        // The line number and the owner's decorator.
        std::snprintf(number, sizeof number, "%d", line + 1);
        // A marker colour of 0 means that none was set, and the usual number colour applies.
        const ImU32 numberColour = marker != markers_.end() && marker->second.numberColour != 0
                                       ? marker->second.numberColour
                                       : palette_[static_cast<int>(line == cursor_.line ? Colour::CurrentLineNumber
                                                                                        : Colour::LineNumber)];
        const float numberWidth = font->CalcTextSizeA(fontSize, FLT_MAX, -1, number).x;
        // Numbers are right-aligned one column short of the text, so their last digits line up.
        draw->AddText(font, fontSize, {numbersRight - numberWidth, y}, numberColour, number);
        if (marker != markers_.end() && hovered && mouse.y >= y && mouse.y < bottom) {
            const std::string& tip = mouse.x < layout_.textLeft ? marker->second.numberTooltip
                                                                : marker->second.textTooltip;
            // No marker tooltip shows over the decorator's own columns, which leaves that strip to
            // whatever the owner draws there.
            if (!tip.empty() && mouse.x >= gutterLeft + decoratorWidth * adv) ImGui::SetTooltip("%s", tip.c_str());
        }
        if (lineDecorator && decoratorWidth > 0) {
            ImGui::SetCursorScreenPos({gutterLeft, y});
            // The line serves as the ImGui id, so equal widgets drawn by the decorator on
            // different lines do not share their state.
            ImGui::PushID(line);
            lineDecorator({line, decoratorWidth * adv, lh});
            ImGui::PopID();
        }
    }
    // The cursor blinks once a second: at time 12.5 the remainder 0.5 shows it, at 12.7 it is
    // hidden.
    if (focused_ && std::fmod(ImGui::GetTime(), 1.0) < 0.6) {
        const ImVec2 at = ScreenOf(cursor_);
        draw->AddRectFilled(at, {at.x + 1.5f, at.y + lh}, palette_[static_cast<int>(Colour::Cursor)]);
    }
}

// Draws each run of one colour as a small bar and lets the player drag the view. The scroll is
// stored rather than applied, because the current window here is the map, not the text; Render
// applies it on its next pass.
void TextEditor::DrawMiniMap(ImVec2 size) {
    ImGui::BeginChild("##minimap", size, false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const int count = LineCount();
    // Short texts get rows of 3 pixels and long ones shrink to fit: 1000 lines in 600 pixels give
    // 0.6 per line. The step is then 1 / 0.6 rounded up, so every second line is drawn.
    const float row = std::min(3.0f, size.y / std::max(1, count));
    const float column = std::max(0.5f, size.x / 120.0f);
    // At most one row of pixels per line drawn: long scripts skip lines.
    const int step = std::max(1, static_cast<int>(std::ceil(1.0f / std::max(row, 0.001f))));
    for (int line = 0; line < count; line += step) {
        const Line& text = lines_[static_cast<std::size_t>(line)];
        const float y = top.y + line * row;
        std::size_t i = 0;
        while (i < text.text.size()) {
            if (text.text[i] == ' ') {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < text.text.size() && text.text[j] != ' ' && text.colours[j] == text.colours[i]) ++j;
            const float x0 = top.x + static_cast<float>(i) * column;
            if (x0 > top.x + size.x) break;
            draw->AddRectFilled({x0, y}, {std::min(top.x + size.x, top.x + static_cast<float>(j) * column),
                                          y + std::max(1.0f, row * 0.8f)},
                                WithAlpha(palette_[static_cast<int>(text.colours[i])], 0.6f));
            i = j;
        }
    }
    const float firstVisible = layout_.scrollY / layout_.lineHeight;
    const float visibleLines = layout_.visibleHeight / layout_.lineHeight;
    draw->AddRectFilled({top.x, top.y + firstVisible * row}, {top.x + size.x, top.y + (firstVisible + visibleLines) * row},
                        palette_[static_cast<int>(Colour::MiniMapView)]);
    ImGui::InvisibleButton("##map", size);
    // The button stays active while the mouse is held, so a drag that leaves the map still
    // scrolls.
    if (ImGui::IsItemActive()) {
        const float line = (ImGui::GetMousePos().y - top.y) / std::max(row, 0.001f);
        miniMapScroll_ = std::max(0.0f, line * layout_.lineHeight - layout_.visibleHeight * 0.5f);
    }
    ImGui::EndChild();
}

// Shows the list as a window of its own just below the cursor. It does not take the focus when it
// appears, so the arrow keys and Return still reach HandleKey, which moves selectedSuggestion_.
void TextEditor::DrawCompletion() {
    if (!completionOpen_) return;
    const float adv = layout_.charAdvance;
    const ImVec2 cursorAt = ScreenOf(cursor_);
    const ImVec2 at{cursorAt.x, cursorAt.y + layout_.lineHeight};
    ImGui::SetNextWindowPos(at);
    ImGui::SetNextWindowSize({completion.widthChars * adv + ImGui::GetStyle().WindowPadding.x * 2, 0});
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_NoScrollbar;
    if (ImGui::Begin("##completion", nullptr, flags)) {
        // The focused editor window would otherwise be in front and could cover the list.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        if (suggestions_.empty()) {
            ImGui::TextDisabled("%s", completion.noSuggestionsText.c_str());
        } else {
            const int count = static_cast<int>(suggestions_.size());
            // The visible part follows the selection by the least movement. If 8 rows were
            // visible, selecting index 12 would put the top at 12 - 8 + 1 = 5, with the selection
            // in the last row.
            if (selectedSuggestion_ < suggestionTop_) suggestionTop_ = selectedSuggestion_;
            if (selectedSuggestion_ >= suggestionTop_ + kVisibleSuggestions) {
                suggestionTop_ = selectedSuggestion_ - kVisibleSuggestions + 1;
            }
            const int end = std::min(count, suggestionTop_ + kVisibleSuggestions);
            for (int i = suggestionTop_; i < end; ++i) {
                ImGui::PushID(i);
                if (NotedSelectable(suggestions_[static_cast<std::size_t>(i)].c_str(), i == selectedSuggestion_)) {
                    AcceptSuggestion(i);
                    RequestFocus();
                }
                ImGui::PopID();
            }
            if (count > kVisibleSuggestions) ImGui::TextDisabled("%d of %d", selectedSuggestion_ + 1, count);
        }
    }
    // ImGui wants End after every Begin, even when Begin returned false.
    ImGui::End();
}

void TextEditor::DrawFindBar() {
    ImGui::PushItemWidth(ImGui::GetFontSize() * 12);
    if (findFocus_) {
        // This applies to the next widget, so it has to come right before the find field. The flag
        // is cleared so that the focus is not pulled back on every frame.
        ImGui::SetKeyboardFocusHere();
        findFocus_ = false;
    }
    if (NotedInputText("##find", findText_.data(), findText_.size(), ImGuiInputTextFlags_EnterReturnsTrue)) {
        FindNext(findText_.data());
        // Return ends the editing of an ImGui field, so the focus is asked for again; pressing
        // Return repeatedly then steps through the matches.
        findFocus_ = true;
    }
    ImGui::SameLine();
    if (NotedButton("Next")) FindNext(findText_.data());
    ImGui::SameLine();
    NotedInputText("##replace", replaceText_.data(), replaceText_.size());
    ImGui::SameLine();
    if (NotedButton("Replace") && !readOnly) {
        // Text is replaced only when the selection is exactly the needle. The first press may
        // therefore just find a match, and the next one replaces it and moves on.
        if (HasSelection() && SelectedText() == findText_.data()) InsertText(replaceText_.data());
        FindNext(findText_.data());
    }
    ImGui::SameLine();
    if (NotedButton("All")) ReplaceAll(findText_.data(), replaceText_.data());
    ImGui::SameLine();
    if (NotedSmallButton("x")) findOpen_ = false;
    ImGui::PopItemWidth();
}

// Draws one frame and returns whether the outer child was visible. The outer child does not
// scroll, which keeps the find bar and the mini map in place while the inner child scrolls the
// text. The order of steps matters: layout, rows, input, scrolling, rows again, drawing.
bool TextEditor::Render(const char* id, ImVec2 size, bool border) {
    // The keys of this frame are taken before a waiting list opens, so that a list opening
    // now never takes a key pressed before the player could see it.
    now_ = ImGui::GetTime();
    Colourise();
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::ColorConvertU32ToFloat4(palette_[static_cast<int>(Colour::Background)]));
    const bool shown = ImGui::BeginChild(id, size, border, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    if (shown) {
        if (findOpen_) DrawFindBar();
        const ImVec2 available = ImGui::GetContentRegionAvail();
        const float mapWidth = showMiniMap ? std::min(ImGui::GetFontSize() * 6, available.x * 0.2f) : 0;
        ImGui::BeginChild("##text", {available.x - mapWidth, available.y}, false,
                          (wordWrap ? 0 : ImGuiWindowFlags_HorizontalScrollbar) | ImGuiWindowFlags_NoNav);
        if (focusRequested_) {
            ImGui::SetWindowFocus();
            focusRequested_ = false;
        }
        focused_ = ImGui::IsWindowFocused();
        // While the editor has the keyboard, the rest of the program leaves typing alone.
        if (focused_) ImGui::GetCurrentContext()->WantTextInputNextFrame = 1;
        ImFont* font = ImGui::GetFont();
        const float fontSize = ImGui::GetFontSize();
        // The width of one character stands for all of them, so the column arithmetic expects a
        // monospaced font. The lower limit keeps the divisions by charAdvance valid.
        layout_.charAdvance = std::max(1.0f, font->CalcTextSizeA(fontSize, FLT_MAX, -1, "#").x);
        layout_.lineHeight = std::floor(fontSize * 1.25f);
        char digits[16];
        const int numberChars = std::snprintf(digits, sizeof digits, "%d", LineCount()) + 1;
        // With 120 lines and a decorator of 2 columns, numberChars is 3 + 1 and the gutter is 2 +
        // 4 + 1 = 7 columns wide.
        const float gutter = (decoratorWidth + numberChars + 1) * layout_.charAdvance;
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        layout_.areaMin = ImGui::GetWindowPos();
        layout_.areaMax = {layout_.areaMin.x + ImGui::GetWindowWidth(), layout_.areaMin.y + ImGui::GetWindowHeight()};
        layout_.textOrigin = {origin.x + gutter, origin.y};
        layout_.textLeft = origin.x + gutter;
        layout_.scrollY = ImGui::GetScrollY();
        layout_.visibleHeight = ImGui::GetWindowHeight();
        // The left edge is replaced by the scrolled origin, so the gutter that DrawLines places
        // there moves sideways with the text.
        layout_.areaMin.x = origin.x;
        // Wrapped rows fill the width left of the scroll bar.
        const float textWidth = ImGui::GetContentRegionAvail().x - gutter - ImGui::GetStyle().ScrollbarSize;
        // At least 8 columns are kept, because a very narrow window would otherwise give 0 or
        // less, which means no wrapping.
        layout_.wrapColumns = wordWrap ? std::max(8, static_cast<int>(textWidth / layout_.charAdvance)) : 0;
        // The find bar above may have replaced text since the first call, and the input code needs
        // rows that fit the present lines.
        Colourise();
        ComputeRows();

        if (focused_) HandleInput();
        Update(now_);
        HandleMouse(ImGui::IsWindowHovered());
        if (ensureCursorVisible_) {
            ensureCursorVisible_ = false;
            const float top = RowOf(cursor_) * layout_.lineHeight;
            if (top < layout_.scrollY) ImGui::SetScrollY(top);
            // The limit is two rows, so that one row stays free below the cursor. In a view of 500
            // with rows of 20, row 30 has its top at 600 and the scroll becomes 640 - 500 = 140.
            if (top + layout_.lineHeight * 2 > layout_.scrollY + layout_.visibleHeight) {
                ImGui::SetScrollY(top + layout_.lineHeight * 2 - layout_.visibleHeight);
            }
            const float x = ScreenOf(cursor_).x - origin.x;
            const float width = ImGui::GetWindowWidth();
            // Text scrolled to the left of the gutter's width counts as out of view; the new
            // scroll leaves some text visible before the cursor.
            if (x < ImGui::GetScrollX() + gutter) ImGui::SetScrollX(std::max(0.0f, x - gutter * 2));
            if (x > ImGui::GetScrollX() + width - layout_.charAdvance * 4) {
                ImGui::SetScrollX(x - width + layout_.charAdvance * 4);
            }
        }
        if (scrollToLine_ >= 0) {
            const float top = RowOf({scrollToLine_, 0}) * layout_.lineHeight;
            // A line already in full view causes no scroll. Otherwise it is placed 40 percent
            // down: a top of 2000 in a view of 500 scrolls to 1800.
            if (top < layout_.scrollY || top + layout_.lineHeight > layout_.scrollY + layout_.visibleHeight) {
                ImGui::SetScrollY(std::max(0.0f, top - layout_.visibleHeight * 0.4f));
            }
            scrollToLine_ = -1;
        }
        // This comes last, so a drag on the mini map wins over the two scrolls above.
        if (miniMapScroll_ >= 0) {
            ImGui::SetScrollY(miniMapScroll_);
            miniMapScroll_ = -1;
        }
        // Input may have changed the lines since the rows were worked out.
        Colourise();
        ComputeRows();
        layout_.scrollY = ImGui::GetScrollY();
        const ImVec2 top{origin.x, ImGui::GetWindowPos().y};
        // The top and bottom edges of the view are turned into lines, so the drawing cost depends
        // on the view and not on the length of the text.
        const int first = ScreenToCoordinates({top.x + gutter, top.y}).line;
        const int last = ScreenToCoordinates({top.x + gutter, top.y + layout_.visibleHeight}).line;
        const ImVec2 contentStart = ImGui::GetCursorScreenPos();
        DrawLines(ImGui::GetWindowDrawList(), first, last);
        std::size_t longest = 0;
        for (const Line& line : lines_) longest = std::max(longest, line.text.size());
        // The decorator has moved the layout cursor. It goes back to the start so that the Dummy
        // below measures the whole content, from which ImGui works out the scroll range.
        ImGui::SetCursorScreenPos(contentStart);
        // Wrapped text needs no sideways scroll range. Without wrapping, the byte length serves as
        // the width, which is never less than the number of characters.
        if (wordWrap) longest = 0;
        ImGui::Dummy({gutter + (static_cast<float>(longest) + 4) * layout_.charAdvance,
                      (layout_.rowStart.back() + 1) * layout_.lineHeight});
        ImGui::EndChild();
        if (showMiniMap) {
            ImGui::SameLine(0, 0);
            DrawMiniMap({mapWidth, available.y});
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    if (shown) DrawCompletion();
    return shown;
}

}  // namespace vesk::app
