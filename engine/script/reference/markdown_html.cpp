/*
 * Converts Markdown to an HTML page in one forward walk over its lines. The converter cuts the
 * text into lines, and its dispatcher hands each block to a handler that appends HTML to the body
 * and returns the index of the next unread line. Plain lines are held back as a paragraph until
 * another block, a blank line or the end flushes them, which keeps the output in source order.
 * Text inside blocks goes through the inline converter, which escapes what it does not turn into
 * tags. The page is put together last, once the body and the navigation links are complete.
 */
#include "engine/script/reference/markdown_html.h"

namespace vesk::script {
namespace {

// A text shorter than the prefix is cut to its own length and so compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Takes an unsigned byte so that bytes from 0x80 stay above the four ranges instead of turning
// negative.
bool IsAsciiPunctuation(unsigned char byte) {
    return (byte >= '!' && byte <= '/') || (byte >= ':' && byte <= '@') || (byte >= '[' && byte <= '`') ||
           (byte >= '{' && byte <= '~');
}

// Allows links within the page and web addresses. The test is case-sensitive, and for any other
// target, such as a relative path, MarkdownInline writes the label without a link.
bool LinkTargetKept(std::string_view target) {
    return StartsWith(target, "#") || StartsWith(target, "https://") || StartsWith(target, "http://");
}

// Walks the lines of the Markdown once, writing the body and the navigation links.
class Converter {
public:
    // The lines are views into the Markdown, so its text must outlive the converter.
    explicit Converter(std::string_view markdown) { SplitLines(markdown); }

    void Run() {
        // Every path through Block returns an index greater than i, which is what ends this loop.
        // A new handler must keep that rule.
        size_t i = 0;
        while (i < lines_.size()) i = Block(i);
        // A paragraph that reaches the end of the text has no later block to flush it.
        FlushParagraph();
    }

    std::string body;
    std::string nav;

private:
    void SplitLines(std::string_view markdown) {
        size_t start = 0;
        // The test includes the end position, so "a\n" gives the lines "a" and "", and an empty
        // text gives one empty line.
        while (start <= markdown.size()) {
            size_t end = markdown.find('\n', start);
            if (end == std::string_view::npos) end = markdown.size();
            std::string_view line = markdown.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines_.push_back(line);
            start = end + 1;
        }
    }

    // Joins the lines before the inline pass, so bold text or a link may begin on one line and end
    // on the next. Does nothing when no paragraph is open, so handlers can call it freely before
    // they write.
    void FlushParagraph() {
        if (paragraph_.empty()) return;
        std::string joined;
        for (size_t i = 0; i < paragraph_.size(); ++i) {
            if (i > 0) joined += ' ';
            joined += TrimBlank(paragraph_[i]);
        }
        body += "<p>" + MarkdownInline(joined) + "</p>\n";
        paragraph_.clear();
    }

    // Handles the block that starts at line i and returns the index of the next line to look at.
    size_t Block(size_t i) {
        std::string_view line = lines_[i];
        std::string_view trimmed = TrimBlank(line);
        if (StartsWith(trimmed, "```")) return CodeBlock(i);
        if (trimmed.empty()) {
            FlushParagraph();
            return i + 1;
        }
        if (Heading(trimmed)) return i + 1;
        if (IsTableStart(i)) return Table(i);
        if (IsQuoteLine(trimmed)) return Quote(i);
        ListItem item;
        // Gets the untrimmed line, because the leading spaces decide how deep the item nests.
        if (ParseListItem(line, item)) {
            FlushParagraph();
            return List(i);
        }
        paragraph_.push_back(line);
        return i + 1;
    }

    size_t CodeBlock(size_t i) {
        FlushParagraph();
        std::string_view language = TrimBlank(TrimBlank(lines_[i]).substr(3));
        std::string code;
        size_t j = i + 1;
        // The lines are copied untrimmed and without inline conversion, so indentation and
        // Markdown signs in the code survive. A fence that is never closed takes the rest of the
        // text.
        for (; j < lines_.size(); ++j) {
            if (StartsWith(TrimBlank(lines_[j]), "```")) break;
            code += lines_[j];
            code += '\n';
        }
        body += "<pre><code";
        if (!language.empty()) body += " class=\"language-" + EscapeHtml(language) + "\"";
        body += ">" + EscapeHtml(code) + "</code></pre>\n";
        // Steps over the closing fence, or returns the line count when there was none.
        return j < lines_.size() ? j + 1 : j;
    }

    bool Heading(std::string_view trimmed) {
        size_t level = 0;
        while (level < trimmed.size() && trimmed[level] == '#') ++level;
        // "## Events" has level 2. "#tag" has no space and seven signs are too many, so both stay
        // paragraph text.
        if (level < 1 || level > 6 || level >= trimmed.size() || trimmed[level] != ' ') return false;
        FlushParagraph();
        std::string_view text = TrimBlank(trimmed.substr(level + 1));
        // The id comes from the raw heading text, not from its HTML: "`a.b` Title" becomes
        // "ab-title", with no trace of the code tag.
        std::string id = EscapeHtml(HeadingId(text));
        std::string inner = MarkdownInline(text);
        std::string digit(1, char('0' + level));
        body += "<h" + digit + " id=\"" + id + "\">" + inner + "</h" + digit + ">\n";
        if (level == 2) nav += "<a href=\"#" + id + "\">" + inner + "</a>\n";
        return true;
    }

    // Needs two lines: one that starts with "|" and below it a separator such as "|---|---|".
    // Without the separator the line is ordinary paragraph text.
    bool IsTableStart(size_t i) const {
        if (!StartsWith(TrimBlank(lines_[i]), "|") || i + 1 >= lines_.size()) return false;
        std::string_view separator = TrimBlank(lines_[i + 1]);
        if (separator.size() < 3 || separator[0] != '|') return false;
        return separator.find_first_not_of("|-: ") == std::string_view::npos;
    }

    size_t Table(size_t i) {
        FlushParagraph();
        body += "<table>\n<thead><tr>";
        for (const std::string& cell : SplitTableRow(lines_[i])) body += "<th>" + MarkdownInline(cell) + "</th>";
        body += "</tr></thead>\n<tbody>\n";
        // Skips the header and the separator. The first line that does not start with "|" ends the
        // table and is left for Block.
        size_t j = i + 2;
        for (; j < lines_.size(); ++j) {
            std::string_view row = TrimBlank(lines_[j]);
            if (row.empty() || row[0] != '|') break;
            body += "<tr>";
            for (const std::string& cell : SplitTableRow(row)) body += "<td>" + MarkdownInline(cell) + "</td>";
            body += "</tr>\n";
        }
        body += "</tbody></table>\n";
        return j;
    }

    // A bare ">" is tested on its own because trimming has removed the space that would follow it.
    static bool IsQuoteLine(std::string_view trimmed) { return StartsWith(trimmed, "> ") || trimmed == ">"; }

    size_t Quote(size_t i) {
        FlushParagraph();
        std::string text;
        size_t j = i;
        for (; j < lines_.size(); ++j) {
            std::string_view trimmed = TrimBlank(lines_[j]);
            if (!IsQuoteLine(trimmed)) break;
            if (j > i) text += ' ';
            text += TrimBlank(trimmed.substr(1));
        }
        body += "<blockquote><p>" + MarkdownInline(text) + "</p></blockquote>\n";
        return j;
    }

    // A list whose closing tag is not written yet. The open lists form a stack with the outermost
    // first.
    struct OpenList {
        int indent;
        bool numbered;
    };

    void CloseInnermost() {
        body += open_.back().numbered ? "</ol>\n" : "</ul>\n";
        open_.pop_back();
        // A nested list sits inside an item of the outer list whose end tag Item cut off, so that
        // tag is written here. The body then ends with an item end tag again, as the next item or
        // continuation line expects.
        if (!open_.empty()) body += "</li>\n";
    }

    // Closes deeper lists first, then opens a new one if the indentation differs from the
    // innermost list's. Items a, b and c at indents 0, 2 and 0 put b in a list of its own inside
    // a, and c closes that list and joins a's.
    void Item(const ListItem& item) {
        while (!open_.empty() && item.indent < open_.back().indent) CloseInnermost();
        if (open_.empty() || item.indent != open_.back().indent) {
            // A deeper list nests inside the previous item: reopen that item first.
            static constexpr std::string_view kItemEnd = "</li>\n";
            if (!open_.empty() && body.ends_with(kItemEnd)) body.resize(body.size() - kItemEnd.size());
            body += item.numbered ? "<ol>\n" : "<ul>\n";
            open_.push_back({item.indent, item.numbered});
        }
        body += "<li>" + MarkdownInline(item.text) + "</li>\n";
    }

    // Writes the list that starts at line i; returns the line that ended it (not consumed).
    size_t List(size_t i) {
        size_t j = i;
        for (; j < lines_.size(); ++j) {
            std::string_view line = lines_[j];
            ListItem item;
            if (ParseListItem(line, item)) {
                Item(item);
                continue;
            }
            std::string_view trimmed = TrimBlank(line);
            size_t firstByte = line.find_first_not_of(' ');
            // A blank line, or a line indented no deeper than the innermost list's markers, ends
            // the list. The stack is never empty here, because List is called on a line that is an
            // item and Item opens a list for it.
            if (trimmed.empty() || firstByte <= size_t(open_.back().indent)) break;
            // A deeper line continues the last item, inside its closing tag.
            static constexpr std::string_view kItemEnd = "</li>\n";
            // While a list is open the body ends with the item end tag, so the text goes in just
            // before it: "- a" and then "  b" give one item "a b". Each line is converted alone,
            // so bold text cannot span two of them.
            body.insert(body.size() - kItemEnd.size(), " " + MarkdownInline(trimmed));
        }
        while (!open_.empty()) CloseInnermost();
        return j;
    }

    std::vector<std::string_view> lines_;
    std::vector<std::string_view> paragraph_;
    std::vector<OpenList> open_;
};

}  // namespace

// Returns a view into the given text, or an empty view when it is all blank.
std::string_view TrimBlank(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r";
    size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

// Double quotes are replaced too, so the result also fits inside a double-quoted attribute, as the
// link and id writers need.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string HeadingId(std::string_view text) {
    std::string id;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') {
            id += char(byte - 'A' + 'a');
        } else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                   byte >= 0x80) {
            id += c;
        } else if (byte == ' ') {
            id += '-';
        }
    }
    return id;
}

// Scans from left to right. A mark without its closing partner falls through to the end of the
// loop and is written as plain text. Labels, bold and italics call this again on the text between
// their marks, which is shorter each time, so the recursion ends.
std::string MarkdownInline(std::string_view s) {
    std::string out;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const char c = s[i];
        if (c == '`') {
            size_t close = s.find('`', i + 1);
            if (close != std::string_view::npos) {
                // The content is only escaped, never converted, so asterisks and brackets inside
                // code stay as they are.
                out += "<code>" + EscapeHtml(s.substr(i + 1, close - i - 1)) + "</code>";
                i = close + 1;
                continue;
            }
        } else if (c == '[') {
            size_t close = s.find(']', i + 1);
            if (close != std::string_view::npos && close + 1 < n && s[close + 1] == '(') {
                size_t paren = s.find(')', close + 2);
                if (paren != std::string_view::npos) {
                    std::string label = MarkdownInline(s.substr(i + 1, close - i - 1));
                    std::string_view target = s.substr(close + 2, paren - close - 2);
                    if (LinkTargetKept(target)) {
                        out += "<a href=\"" + EscapeHtml(target) + "\">" + label + "</a>";
                    } else {
                        out += label;
                    }
                    i = paren + 1;
                    continue;
                }
            }
        } else if (c == '*' && i + 1 < n && s[i + 1] == '*') {
            // Double asterisks are tried before single ones, or bold text would be read as
            // italics.
            size_t close = s.find("**", i + 2);
            if (close != std::string_view::npos) {
                out += "<strong>" + MarkdownInline(s.substr(i + 2, close - i - 2)) + "</strong>";
                i = close + 2;
                continue;
            }
        }
        // A space after the asterisk keeps it as text, so "2 * 3" does not start italics.
        if (c == '*' && i + 1 < n && s[i + 1] != ' ') {
            size_t close = s.find('*', i + 2);
            if (close != std::string_view::npos) {
                out += "<em>" + MarkdownInline(s.substr(i + 1, close - i - 1)) + "</em>";
                i = close + 1;
                continue;
            }
        }
        // The backslash goes away only before punctuation: "\*" gives a plain asterisk, while "\d"
        // keeps both characters.
        if (c == '\\' && i + 1 < n && IsAsciiPunctuation(static_cast<unsigned char>(s[i + 1]))) {
            out += EscapeHtml(s.substr(i + 1, 1));
            i += 2;
            continue;
        }
        out += EscapeHtml(s.substr(i, 1));
        ++i;
    }
    return out;
}

std::vector<std::string> SplitTableRow(std::string_view line) {
    std::string_view row = TrimBlank(line);
    if (StartsWith(row, "|")) row.remove_prefix(1);
    // An escaped bar at the end belongs to the last cell, so it is not taken for the row's border.
    if (!row.empty() && row.back() == '|' && !(row.size() >= 2 && row[row.size() - 2] == '\\')) row.remove_suffix(1);
    // Starts with one cell, so an empty row still gives one. "| a | b |" gives " a " and " b ".
    std::vector<std::string> cells(1);
    bool inCode = false;
    for (size_t i = 0; i < row.size(); ++i) {
        char c = row[i];
        if (c == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            // The backslash stays in the cell, and outside code MarkdownInline later removes it.
            cells.back() += "\\|";
            ++i;
        } else if (c == '|' && !inCode) {
            cells.emplace_back();
        } else {
            if (c == '`') inCode = !inCode;
            cells.back() += c;
        }
    }
    return cells;
}

// Fills the item only when it returns true; otherwise the caller's item is untouched.
bool ParseListItem(std::string_view line, ListItem& item) {
    size_t indent = line.find_first_not_of(' ');
    if (indent == std::string_view::npos) return false;
    std::string_view rest = line.substr(indent);
    if (StartsWith(rest, "- ") || StartsWith(rest, "* ")) {
        item = {int(indent), false, std::string(rest.substr(2))};
        return true;
    }
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    // "12. x" has two digits followed by ". ", so the text is "x". "12.x" is not an item.
    if (digits == 0 || rest.substr(digits, 2) != ". ") return false;
    item = {int(indent), true, std::string(rest.substr(digits + 2))};
    return true;
}

std::string MarkdownToHtml(std::string_view markdown, std::string_view title) {
    Converter converter(markdown);
    converter.Run();
    std::string escapedTitle = EscapeHtml(title);
    std::string page;
    // The extra bytes are for the style sheet and the frame. This only saves reallocations, and a
    // longer page still grows.
    page.reserve(converter.body.size() + converter.nav.size() + 8192);
    page += "<!doctype html>\n<html lang=\"en-GB\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<title>" + escapedTitle + "</title>\n";
    page += std::string("<style>") + ReferenceStyleSheet() + "</style>\n";
    page += "</head>\n<body>\n<div class=\"wrap\">\n<nav>\n";
    page += "<div class=\"brand\">" + escapedTitle + "</div>\n";
    page += converter.nav + "</nav>\n<main>\n";
    page += converter.body + "</main>\n</div>\n</body>\n</html>\n";
    return page;
}

}  // namespace vesk::script
