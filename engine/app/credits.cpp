#include "engine/app/credits.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>

#include "engine/app/copyright_file.h"
#include "engine/app/noted_widgets.h"
#include "engine/app/ui_helpers.h"
#include "engine/app/ui_style.h"
#include "engine/foundation/files.h"
#include "engine/foundation/user_folders.h"

namespace vesk::app {

const std::vector<Credit>& Credits() {
    static const std::vector<Credit> credits = {
        {"Dear ImGui", "the interface", "MIT", "dear-imgui.txt", "libimgui-dev", "imgui"},
        {"SDL", "the window and input", "zlib", "sdl2.txt", "libsdl2-2.0-0", "SDL2"},
        {"Xlib", "the window on X11", "MIT", "libx11.txt", "libx11-6", "X11"},
        {"Vulkan loader", "the Vulkan graphics", "Apache-2.0", "vulkan-loader.txt", "libvulkan-dev", ""},
        {"volk", "finding Vulkan", "MIT", "volk.txt", "libvulkan-volk-dev", ""},
        {"Lua", "running the scripts and plugins written in Luau", "MIT", "lua.txt", "liblua5.4-0", "lua5.4"},
        {"libsodium", "checking signatures", "ISC", "libsodium.txt", "libsodium23", "sodium"},
        {"zlib", "the data packs", "zlib", "zlib.txt", "zlib1g", "z"},
        // The web's, the keyring's and their libraries are opened when first used, not linked.
        {"libcurl", "updates, friends and the assistant on the web", "curl", "curl.txt", "libcurl4", ""},
        {"OpenSSL", "secure connections on the web", "Apache-2.0", "openssl.txt", "libssl3", ""},
        {"FAudio", "sound and music", "zlib", "faudio.txt", "libfaudio0", "FAudio"},
        {"libvorbis", "decoding the music", "BSD-3-Clause", "libvorbis.txt", "libvorbisfile3", "vorbisfile"},
        {"libogg", "reading the music files", "BSD-3-Clause", "libogg.txt", "libogg0", "ogg"},
        {"FreeType", "checking fonts before they are used", "FreeType License or GPL-2.0-or-later", "freetype.txt",
         "libfreetype6", "freetype"},
        {"stb", "writing pictures", "MIT or public domain", "stb.txt", "libstb0", "stb"},
        {"libspng", "reading pictures", "BSD-2-Clause", "libspng.txt", "libspng0", "spng"},
        {"libdeflate", "reading pictures quickly", "MIT", "libdeflate.txt", "libdeflate0", "deflate"},
        {"libsecret", "keeping the assistant's key", "LGPL-2.1-or-later", "libsecret.txt", "libsecret-1-0", ""},
        {"GLib", "libsecret's foundation", "LGPL-2.1-or-later", "glib.txt", "libglib2.0-0", ""},
        {"DejaVu", "text font", "Bitstream Vera licence", "dejavu.txt", "fonts-dejavu-core", ""},
        {"Lato", "headings font", "SIL Open Font Licence 1.1", "lato.txt", "fonts-lato", ""},
        {"Fork Awesome", "the interface's icons", "SIL Open Font Licence 1.1", "fork-awesome.txt", "fonts-fork-awesome",
         ""},
    };
    return credits;
}

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A line that stands on a line of its own: a list item, a copyright line, or a numbered
// item (one to three digits, a full stop and a space within its first four characters).
bool StartsOwnLine(std::string_view line) {
    if (StartsWith(line, "-") || StartsWith(line, "*") || StartsWith(line, "Copyright") || StartsWith(line, "\xC2\xA9")) {
        return true;
    }
    return !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
           line.substr(0, 4).find(". ") != std::string_view::npos;
}

// Fields whose indented lines are a list (one file pattern or holder each), not prose.
bool ListField(std::string_view field) { return field == "Files" || field == "Copyright" || field == "Files-Excluded"; }

}  // namespace

std::string ReflowLicence(std::string_view text) {
    // Debian's machine-readable copyright files are made of fields ("Files: *") whose values
    // go on over indented lines; a line holding only " ." is a blank line inside a value.
    const bool fields = IsDebianCopyright(text);
    std::string_view field;        // the field being read, in a machine-readable file
    bool firstOfField = false;     // the next indented line is the field's first one
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        bool ownLine = StartsOwnLine(line);
        if (fields && !line.empty()) {
            if (line.front() == ' ' || line.front() == '\t') {
                while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
                if (line == ".") line = {};
                // A list's entries, and a licence's text under its name, start lines of their own.
                ownLine = StartsOwnLine(line) || ListField(field) || (firstOfField && field == "License");
                firstOfField = false;
            } else if (const std::string_view name = CopyrightFieldName(line); !name.empty()) {
                field = name;
                firstOfField = true;
                ownLine = true;
            }
        }
        if (line.empty()) {
            if (!out.empty() && out.back() != '\n') out += "\n\n";
        } else {
            if (!out.empty() && out.back() != '\n') out += ownLine ? "\n" : " ";
            out += line;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    // En and em dashes become plain ones.
    for (const std::string_view dash : {std::string_view("\xE2\x80\x93"), std::string_view("\xE2\x80\x94")}) {
        for (size_t at = out.find(dash); at != std::string::npos; at = out.find(dash, at + 1)) out.replace(at, dash.size(), "-");
    }
    return out;
}

std::string LicenceShown(std::string_view copyrightFile) {
    // The licence itself, not the packaging's fields and the source files it is about.
    return ReflowLicence(LicenceFromCopyright(copyrightFile));
}

void DrawCredits(std::string& selection, float scale) {
    const ImVec4 colour = UiTheme.dark ? ImVec4(239 / 255.0f, 228 / 255.0f, 206 / 255.0f, 1)
                                       : ImVec4(39 / 255.0f, 99 / 255.0f, 105 / 255.0f, 1);
    Heading("Made with open-source software", colour);
    // At most eight rows high, scrolling, so that the licence below stays on a small screen.
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_ScrollY;
    const float rows = float(std::min<size_t>(Credits().size(), 8));
    if (ImGui::BeginTable("##credits", 3, flags, ImVec2(0, rows * ImGui::GetTextLineHeightWithSpacing() + 2 * scale))) {
        for (const Credit& credit : Credits()) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            const bool selected = selection == credit.file;
            if (NotedSelectable(credit.name, selected, ImGuiSelectableFlags_SpanAllColumns)) {
                selection = selected ? std::string() : std::string(credit.file);
            }
            TooltipOnHover("Show its licence");
            ImGui::TableNextColumn();
            // Wrapped in its column, so that a long use is never cut off at the licence's column.
            ImGui::PushTextWrapPos(0);
            ImGui::TextUnformatted(credit.usedFor);
            ImGui::PopTextWrapPos();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(credit.licence);
        }
        ImGui::EndTable();
    }
    if (selection.empty()) {
        ImGui::TextUnformatted("Click one to read its licence.");
        return;
    }
    std::string text;
    const bool read = ReadFile(FindContentRoot() / "licences" / selection, text, FileKind::Licence);
    const std::string reflowed = read ? LicenceShown(text) : "(The licence text is in the game's data, which isn't here.)";
    if (ImGui::BeginChild("##licence", ImVec2(ImGui::GetContentRegionAvail().x, 200 * scale), true)) {
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(reflowed.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::EndChild();
}

}  // namespace vesk::app
