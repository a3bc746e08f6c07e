#pragma once
// Conversion between the engine's UTF-8 text and UTF-16 text.
//
// Neither conversion fails: a malformed sequence comes out as the replacement
// character U+FFFD, and NUL characters inside the text convert like any other.
#include <string>
#include <string_view>

namespace vesk {

// UTF-8 to UTF-16. Each maximal ill-formed subsequence (a stray continuation byte, a
// truncated sequence, an overlong form, an encoded surrogate, a value above U+10FFFF)
// becomes one U+FFFD.
std::u16string ToWide(std::string_view text);

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD (EF BF BD).
std::string ToNarrow(std::u16string_view text);

// Appends the UTF-8 form of one code point (at most U+10FFFF) to out.
void AppendUtf8(std::string& out, char32_t codePoint);
// Writes the UTF-8 form of one code point (at most U+10FFFF, four bytes at most) at out and
// returns the end of what it wrote.
char* WriteUtf8(char* out, char32_t codePoint);

}  // namespace vesk
