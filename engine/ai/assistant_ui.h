#pragma once
// The few widgets the assistant window is drawn with. ImGuiAssistantUi draws them with the
// interface library; a test can record them and press buttons instead.
#include <cstddef>
#include <string>

struct ImFont;

namespace vesk::app {

class AssistantUi {
public:
    // The colours the window uses for its texts.
    enum class Tone { Normal, Disabled, Error, You, Claude };

    virtual ~AssistantUi() = default;
    // A window with a menu bar and a close box bound to *open, first shown at the size.
    // EndWindow is called either way.
    virtual bool BeginWindow(const char* title, float width, float height, bool* open) = 0;
    virtual void EndWindow() = 0;
    virtual bool BeginMenuBar() = 0;
    virtual bool MenuItem(const char* label, bool checked, bool enabled) = 0;
    virtual void EndMenuBar() = 0;
    // A scrolling region with a border, leaving room for `rows` input rows below it.
    virtual void BeginChat(const char* id, float rows) = 0;
    virtual void EndChat(bool scrollToEnd) = 0;
    virtual void PushId(int id) = 0;
    virtual void PopId() = 0;
    // Wrapped text in a tone.
    virtual void Text(const std::string& text, Tone tone) = 0;
    // A bullet the player can click; true when clicked.
    virtual bool Bullet(const std::string& text) = 0;
    virtual void Spacing() = 0;
    // A tool call's line in the monospace font, with the detail as its tooltip when not empty.
    virtual void ToolLine(const std::string& text, Tone tone, const std::string& tooltip) = 0;
    // The multi-line question box "##say"; true when Ctrl+Enter was pressed in it.
    virtual bool QuestionBox(const char* id, char* buffer, std::size_t size, float widthLess, bool focus) = 0;
    virtual void BeginColumn(float width) = 0;
    virtual void EndColumn() = 0;
    // A button, small when asked, on the line of the one before when sameLine; true when
    // pressed while enabled.
    virtual bool Button(const char* label, bool enabled, bool small, bool sameLine) = 0;
    // A password field with a hint, `width` wide.
    virtual void KeyField(const char* id, char* buffer, std::size_t size, float width, const std::string& hint) = 0;
    virtual void Heading(const char* text) = 0;
    virtual bool Radio(const char* label, bool selected) = 0;
    // Wrapped disabled text on the same line, starting `x` from the window's left.
    virtual void TextAt(float x, const std::string& text) = 0;
};

// The interface library's widgets, for the frame being built.
AssistantUi& ImGuiAssistantUi();
// The font the interface library draws tool lines in: the game's monospace font when it
// has one; null keeps the current font.
void SetAssistantMonoFont(ImFont* font);
// That font (the AI access window writes its set-up lines in it too); null when none was set.
ImFont* AssistantMonoFont();

}  // namespace vesk::app
