/*
 * Checks the conversions between UTF-8 and UTF-16 with tables of paired strings. Well-formed pairs
 * are run through ToWide and ToNarrow, so each side serves as input once and as expectation once.
 * The malformed tables run one way, because a replacement character cannot be turned back into the
 * bytes it stands for.
 */
#include "engine/foundation/text.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// One pair of texts; which side is the input depends on the test. The name labels a failure, as
// the texts themselves may be unprintable.
struct WideCase {
    const char* name;
    std::string narrow;
    std::u16string wide;
};

// Well-formed text converts both ways without loss, NUL characters included.
TEST(TextTest, WellFormedTextRoundTrips) {
    // The NUL case passes its length of 3, since a string built from a plain literal would end at
    // the first NUL.
    const WideCase cases[] = {
        {"empty", "", u""},
        {"ascii", "abc", u"abc"},
        {"nul inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"last of the BMP", "\xEF\xBF\xBF", u"\uFFFF"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"mixed", "G\xC3\xBC" "\xC3\x9F" "e \xF0\x9F\x8E\xB2!", u"G\u00FC\u00DFe \U0001F3B2!"},
    };
    for (const WideCase& c : cases) {
        EXPECT_EQ(ToWide(c.narrow), c.wide) << c.name;
        EXPECT_EQ(ToNarrow(c.wide), c.narrow) << c.name;
    }
}

// Each maximal ill-formed subsequence becomes one replacement character.
TEST(TextTest, MalformedUtf8BecomesReplacementCharacters) {
    // E2 82 before x is a valid start cut short, so it gives one mark and x survives. In E0 80 AF
    // the 80 may not follow E0, so the three bytes give three marks. Literals such as "a\x80" "b"
    // are split because the hex escape would otherwise take the b as another digit.
    const WideCase cases[] = {
        {"stray continuation", "a\x80" "b", u"a\uFFFDb"},
        {"two stray continuations", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"invalid lead C0", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"invalid lead F5", "\xF5\x80", u"\uFFFD\uFFFD"},
        {"byte FF", "\xFF", u"\uFFFD"},
        {"truncated two-byte at end", "a\xC3", u"a\uFFFD"},
        {"truncated three-byte before ascii", "\xE2\x82" "x", u"\uFFFDx"},
        {"truncated four-byte at end", "\xF0\x9F\x98", u"\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong four-byte", "\xF0\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead followed by lead", "\xC3\xC3\xA9", u"\uFFFD\u00E9"},
    };
    for (const WideCase& c : cases) EXPECT_EQ(ToWide(c.narrow), c.wide) << c.name;
}

TEST(TextTest, UnpairedSurrogatesBecomeReplacementCharacters) {
    const WideCase cases[] = {
        {"lone high at end", "a\xEF\xBF\xBD", std::u16string(u"a") + char16_t(0xD800)},
        {"lone low", "\xEF\xBF\xBD" "b", std::u16string(1, char16_t(0xDC00)) + u"b"},
        {"low before high", "\xEF\xBF\xBD\xEF\xBF\xBD", std::u16string{char16_t(0xDC00), char16_t(0xD800)}},
        {"high then letter", "\xEF\xBF\xBDx", std::u16string{char16_t(0xDBFF), u'x'}},
    };
    for (const WideCase& c : cases) EXPECT_EQ(ToNarrow(c.wide), c.narrow) << c.name;
}

}  // namespace
}  // namespace vesk
