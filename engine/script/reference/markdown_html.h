#pragma once
// The scripting reference as one self-contained HTML page: a small Markdown reader that
// understands exactly what the reference writes (headings, paragraphs, fenced code, tables,
// block quotes, nested lists, inline code, links, bold, italics and backslash escapes).
// Everything else passes through as text, and every byte taken from the Markdown is
// escaped, so the page never carries markup that the Markdown did not ask for.
#include <string>
#include <string_view>
#include <vector>

namespace vesk::script {

// The whole page: the Markdown's blocks in the main column, a navigation link for every
// level-2 heading, and the fixed style sheet with a light and a dark look.
std::string MarkdownToHtml(std::string_view markdown, std::string_view title);

// Removes spaces, tabs and carriage returns from both ends.
std::string_view TrimBlank(std::string_view text);

// & < > and " as entities; every other byte as it is.
std::string EscapeHtml(std::string_view text);

// A heading's id: ASCII letters (lowered) and digits, '-', '_' and bytes from 0x80 stay,
// a space becomes '-', everything else is dropped.
std::string HeadingId(std::string_view text);

// Inline Markdown of one line to HTML.
std::string MarkdownInline(std::string_view text);

// The cells of a table row, untrimmed; "\|" stays in its cell and a "|" inside backticks
// does not split it.
std::vector<std::string> SplitTableRow(std::string_view line);

// One list item line: its indentation (leading spaces), whether it is numbered, its text.
struct ListItem {
    int indent = 0;
    bool numbered = false;
    std::string text;
};
// False when the line is not a list item ("- ", "* " or digits and ". " after the spaces).
bool ParseListItem(std::string_view line, ListItem& item);

// The page's fixed style sheet; it begins and ends with a line feed.
const char* ReferenceStyleSheet();

}  // namespace vesk::script
