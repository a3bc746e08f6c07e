#include "engine/gpu/adapter_name.h"

#include <gtest/gtest.h>

namespace vesk::gpu {
namespace {

struct NameCase {
    const char* what;
    std::u16string description;
    std::string name;
};

TEST(AdapterName, IsCutBetweenCharactersToFitItsBuffer) {
    const std::u16string a126(126, u'a');
    const std::u16string a127(127, u'a');
    const NameCase cases[] = {
        {"plain", u"llvmpipe (LLVM 15.0.6, 256 bits)", "llvmpipe (LLVM 15.0.6, 256 bits)"},
        {"stops at the terminator", std::u16string(u"Radeon\0junk", 11), "Radeon"},
        {"127 bytes fit", a127, std::string(127, 'a')},
        {"the 128th byte is cut", a127 + u"b", std::string(127, 'a')},
        // 126 bytes, then a two-byte character that would end at byte 128: it goes whole.
        {"two-byte character at the edge", a126 + u"\u00e9", std::string(126, 'a')},
        {"two-byte character that fits", std::u16string(125, u'a') + u"\u00e9", std::string(125, 'a') + "\xc3\xa9"},
        // Three-byte characters: 42 of them are 126 bytes; the 43rd would need 129.
        {"three-byte characters", std::u16string(43, u'\u20ac'),
         [] { std::string s; for (int i = 0; i < 42; ++i) s += "\xe2\x82\xac"; return s; }()},
        // A surrogate pair is one four-byte character.
        {"four-byte character at the edge", a126 + u"\U0001F600", std::string(126, 'a')},
        {"empty", u"", ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(AdapterNameFromUtf16(c.description), c.name) << c.what;
        EXPECT_LT(AdapterNameFromUtf16(c.description).size(), kAdapterNameBytes) << c.what;
    }
}

}  // namespace
}  // namespace vesk::gpu
