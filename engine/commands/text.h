#pragma once
// Small text helpers of the command system. White space is the standard set (blank, tab,
// line feed, vertical tab, form feed, carriage return) and case is ASCII only, so the
// results never depend on the process's locale.
#include <string>
#include <string_view>
#include <vector>

namespace vesk::cmd {

inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether two texts are the same, byte by byte. For the short names of commands' settings a
// loop costs less than the call the standard comparison makes.
inline bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// A lower-cased copy (ASCII letters only).
std::string Lower(std::string_view text);
// Whether two texts are equal once both are lower-cased.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// A copy without leading and trailing white space.
std::string Trim(std::string_view text);

// The texts as a phrase: "" for none, the text for one, "a or b", "a, b or c".
std::string JoinOr(const std::vector<std::string>& texts);

// Reads the whole text as a number with the standard conversion: false when the text is
// empty, has anything left over (trailing white space included), is out of range or is
// not finite.
bool ReadNumber(const std::string& text, double& out);

}  // namespace vesk::cmd
