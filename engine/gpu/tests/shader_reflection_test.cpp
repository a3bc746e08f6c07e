#include "engine/gpu/vulkan/shader_reflection.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/gpu/shaders.h"
#include "engine/gpu/tests/test_shaders.h"

namespace vesk::gpu {
namespace {

using Kinds = std::array<ImageKind, 17>;

Kinds Reflect(ShaderCode code) {
    Kinds kinds{};
    ReflectImageKinds(code.words, code.bytes, kinds.data());
    return kinds;
}

TEST(ReflectImageKinds, ReadsTheImageKindAtEachTextureBinding) {
    struct Case {
        ShaderCode code;
        std::vector<std::pair<int, ImageKind>> declared;  // (binding, kind); every other binding 0
    };
    const Case cases[] = {
        {TestShader("image_kinds.frag"), {{16, 6}, {17, 1}, {20, 5}, {21, 0}, {32, 7}}},
        {TestShader("float_array.frag"), {{18, 3}}},
        {EmbeddedShader("textured.frag"), {{16, 0}}},
        {EmbeddedShader("solid.frag"), {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.code.words);
        Kinds expected{};
        for (auto [binding, kind] : c.declared) expected[binding - 16] = kind;
        EXPECT_EQ(Reflect(c.code), expected);
    }
}

TEST(ReflectImageKinds, LeavesTheTableAloneForCodeThatIsNotSpirv) {
    const ShaderCode real = TestShader("image_kinds.frag");
    std::vector<uint32_t> words(real.words, real.words + real.bytes / 4);
    Kinds untouched;
    untouched.fill(9);

    std::vector<uint32_t> wrongMagic = words;
    wrongMagic[0] = 0x03022307;
    std::vector<uint32_t> cut = words;
    cut.resize(5);
    struct Case {
        const void* code;
        size_t bytes;
    };
    const Case cases[] = {{nullptr, 400}, {wrongMagic.data(), wrongMagic.size() * 4}, {cut.data(), cut.size() * 4}};
    for (const Case& c : cases) {
        Kinds kinds = untouched;
        ReflectImageKinds(c.code, c.bytes, kinds.data());
        EXPECT_EQ(kinds, untouched);
    }
}

TEST(ReflectImageKinds, StopsAtABrokenInstruction) {
    const ShaderCode real = TestShader("image_kinds.frag");
    std::vector<uint32_t> words(real.words, real.words + real.bytes / 4);
    words[5] = 0;  // a word count of 0 ends the walk before any declaration
    Kinds kinds{};
    ReflectImageKinds(words.data(), words.size() * 4, kinds.data());
    EXPECT_EQ(kinds, Kinds{});
    // An instruction that claims to run past the end is not read.
    words = std::vector<uint32_t>(real.words, real.words + real.bytes / 4);
    words[5] = 0xFFFF0000u | (words[5] & 0xFFFFu);
    ReflectImageKinds(words.data(), words.size() * 4, kinds.data());
    EXPECT_EQ(kinds, Kinds{});
}

// How many of a shader's values are decorated to be interpolated without the perspective
// division: the walk goes from instruction to instruction after the five-word header.
int NoPerspectiveValues(ShaderCode code) {
    constexpr uint32_t kDecorate = 71, kNoPerspective = 13;
    int count = 0;
    for (size_t at = 5; at < code.bytes / 4;) {
        const uint32_t head = code.words[at];
        const uint32_t words = head >> 16;
        if (words == 0) break;
        if ((head & 0xFFFFu) == kDecorate && words >= 3 && code.words[at + 2] == kNoPerspective) ++count;
        at += words;
    }
    return count;
}

// The interface is flat: its colour and texture position reach every pixel without the
// perspective division, which costs a software chip a division per pixel for nothing.
TEST(InterfaceShaders, PassTheirValuesWithoutThePerspectiveDivision) {
    for (const char* name : {"ui.vert", "ui.frag"}) {
        SCOPED_TRACE(name);
        const ShaderCode code = EmbeddedShader(name);
        ASSERT_TRUE(code.words);
        EXPECT_EQ(NoPerspectiveValues(code), 2);
    }
}

}  // namespace
}  // namespace vesk::gpu
