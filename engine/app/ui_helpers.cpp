/*
 * Draws the toolbar, heading, tooltip and menu widgets on top of Dear ImGui, and turns paths and
 * addresses into a started browser. The button and the menu item report themselves through
 * NoteLastItem straight after they are drawn, since that call reads the library's last item.
 * Opening an address runs in two steps: UrlOpenCommand refuses or builds the command, and OpenUrl
 * hands it to a shell and reads the shell's exit status. The widgets need a current ImGui window.
 */
#include "engine/app/ui_helpers.h"

#include <cmath>
#include <imgui_internal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "engine/app/item_text.h"
#include "engine/app/menu_icons.h"
#include "engine/app/ui_style.h"
#include "engine/app/visible_items.h"

// POSIX leaves this declaration to the program. The shell inherits the table, and with it the PATH
// it searches for the opener.
extern char** environ;

namespace vesk::app {
namespace {

// The colour of an icon on a disabled item.
constexpr uint32_t kDisabledIcon = IM_COL32(150, 150, 150, 255);

// A percent sign, "#" and "?" are not kept, so one in a file name is escaped and the browser can't
// read it as an escape, a fragment or a query.
bool KeepsInUrl(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '/' || c == ':' || c == '_' || c == '~';
}

std::string LowerScheme(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return scheme;
}

}  // namespace

void TooltipOnHover(const char* text) {
    // The "%s" keeps a percent sign in the text from being read as a format.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", ItemText(text).c_str());
}

bool IconButton(const char* id, const char* iconLabel, const char* textLabel, const char* tooltip, bool enabled) {
    ImGui::PushID(id);
    ImGui::BeginDisabled(!enabled);
    bool pressed;
    if (UiFonts.hasIcons) {
        const float side = ImGui::GetFrameHeight();
        pressed = ImGui::Button(iconLabel, ImVec2(side, side));
    } else {
        pressed = ImGui::Button(textLabel);
    }
    // Noted under the text label even when the icon is drawn, so a lookup finds the button with or
    // without the icon font.
    NoteLastItem(textLabel);
    if (tooltip) TooltipOnHover(tooltip);
    ImGui::EndDisabled();
    ImGui::PopID();
    return pressed;
}

void ToolbarSeparator() {
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::SameLine(0, 1.5f * style.ItemSpacing.x);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetFrameHeight();
    // The half pixel centres the one-pixel line on a pixel column. Drawing into the list takes no
    // room in the layout, so the Dummy below reserves it.
    ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x + 0.5f, at.y + 3), ImVec2(at.x + 0.5f, at.y + height - 3),
                                        ImGui::GetColorU32(ImGuiCol_Separator), 1.0f);
    ImGui::Dummy(ImVec2(1, height));
    ImGui::SameLine(0, 1.5f * style.ItemSpacing.x);
}

void Heading(const char* text, ImVec4 colour) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The window may already be scaled: 1.5 becomes 1.8 for the heading and goes back to 1.5, not
    // to 1.
    const float scale = window->FontWindowScale;
    if (UiFonts.heading) {
        ImGui::PushFont(UiFonts.heading);
        ImGui::SetWindowFontScale(scale * 1.2f);
    }
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    if (UiFonts.heading) {
        ImGui::SetWindowFontScale(scale);
        ImGui::PopFont();
    }
}

// With a space of 5 pixels, a width of 19.2 and an inner spacing of 6, 25.2 / 5 rounds up to 6
// spaces. The lower bound of 1 keeps the division from meeting zero.
std::string PadForIcon(const std::string& label, float width) {
    const float space = std::max(1.0f, std::ceil(ImGui::CalcTextSize(" ").x));
    const int n = static_cast<int>(std::ceil((width + ImGui::GetStyle().ItemInnerSpacing.x) / space));
    return std::string(static_cast<size_t>(std::max(n, 0)), ' ') + label;
}

bool MenuItemWithIcon(const char* label, const char* shortcut, bool selected, bool enabled) {
    const IconMatch match = FindIcon(label);
    // Read before the item is drawn, because MenuItem moves the cursor.
    const float x = ImGui::GetCursorScreenPos().x;
    const float size = ImGui::GetFontSize() * 1.2f;
    const bool chosen = ImGui::MenuItem(PadForIcon(label, size).c_str(), shortcut, selected, enabled);
    NoteLastItem(label);
    if (!match.icon.empty()) {
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        // Centres the icon on the row: from y 100 to 124 with size 19.2, top is 102.4.
        const float top = (min.y + max.y - size) * 0.5f;
        DrawUiIcon(ImGui::GetWindowDrawList(), match.icon, ImVec2(x, top), ImVec2(x + size, top + size),
                   enabled ? match.colour : kDisabledIcon);
    }
    return chosen;
}

std::string FileUrl(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string bytes = (ec ? path : absolute).string();
    // An absolute path here starts with its own "/", the third of "file:///".
    std::string url = bytes.empty() || (bytes[0] != '/' && bytes[0] != '\\') ? "file:///" : "file://";
    static const char kHex[] = "0123456789ABCDEF";
    // Unsigned, so that a byte such as 0xC3 gives the digit indexes 12 and 3; a negative char
    // would index outside kHex.
    for (unsigned char c : bytes) {
        if (c == '\\') {
            url += '/';
        } else if (KeepsInUrl(c)) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::vector<std::string> UrlOpenCommand(const std::string& url) {
    const std::string scheme = LowerScheme(url);
    // An address that passes begins with one of these words, so the opener can't take it for an
    // option.
    if (scheme != "http" && scheme != "https" && scheme != "file") return {};
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7F) return {};
    }
    return {"xdg-open", url};
}

bool OpenUrl(const std::string& url) {
    const std::vector<std::string> command = UrlOpenCommand(url);
    if (command.empty()) return false;
    // The opener runs in the background of a short shell that is waited for here, so that
    // it belongs to the system once the shell ends and is reaped there: no finished opener
    // is left behind as the game's zombie. The address is an argument, never shell text.
    std::vector<std::string> shell = {"/bin/sh", "-c",
                                      "command -v \"$0\" >/dev/null 2>&1 || exit 127; \"$0\" \"$@\" >/dev/null 2>&1 &"};
    // After the script, the shell takes the first argument as $0, here the opener, and the rest as
    // $@, here the address.
    shell.insert(shell.end(), command.begin(), command.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `shell`, which must stay unchanged until the spawn
    // is done.
    for (const std::string& a : shell) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal can interrupt the wait; only then is it tried again.
        if (errno != EINTR) return false;
    }
    // Zero means the opener was found and put in the background; how it fared itself isn't known.
    // A missing opener gives 127, so false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vesk::app
