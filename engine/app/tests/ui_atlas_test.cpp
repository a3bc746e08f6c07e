/*
 * Feeds small JSON manifests to the atlas loader and checks which sprites it keeps, what it puts
 * in for missing or odd values and when it reports failure. A helper wraps the sprite entries in a
 * manifest with one page, so a case spells out only what differs. Further tests cover repeated
 * ids, a failed load over a good one and the conversion that holds huge numbers to the 32-bit
 * range.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/app/ui_atlas.h"
#include "engine/foundation/whole_number.h"

namespace vesk::app {
namespace {

constexpr int32_t kMost = std::numeric_limits<int32_t>::max();

// A manifest with one page and the given sprites.
std::string Manifest(const std::string& sprites, const std::string& page = R"({"file": "p.png", "width": 64})") {
    return R"({"pages": [)" + page + R"(], "sprites": [)" + sprites + "]}";
}

// A missing scale becomes 2 and a negative one 1. Three insets instead of four turn nine-slicing
// off but keep the sprite. A width that isn't above zero drops the sprite, and sprites of page 1
// are passed over. Without a page file the load fails although the sprite was kept.
TEST(UiAtlas, ReadsSpritesAndFallsBackAsTheManifestSays) {
    struct Case {
        const char* what;
        std::string manifest;
        bool ok;
        const char* error;  // expected when not ok
        size_t kept;
        const char* id;  // looked up when set
        int32_t width;
        float scale;
        bool nineSlice;
        int32_t hotspotX;
    };
    const Case cases[] = {
        {"a whole sprite", Manifest(R"({"id": "a", "uvRect": [0, 0, 0.5, 1], "rectPixels": [0, 0, 32, 16],
             "scale": 3, "nineSlice": [1, 2, 3, 4], "hotspot2x": [5, 6]})"),
         true, "", 1, "a", 32, 3, true, 5},
        {"only page 1", Manifest(R"({"page": 1, "id": "a", "rectPixels": [0, 0, 8, 8]})"), false,
         "ui atlas: no sprites", 0, nullptr, 0, 0, false, 0},
        {"no width", Manifest(R"({"id": "a", "rectPixels": [0, 0, 0, 16]}, {"id": "b", "rectPixels": [0, 0, 4, 4]})"),
         true, "", 1, "a", -1, 0, false, 0},
        {"no scale", Manifest(R"({"id": "a", "rectPixels": [0, 0, 4, 4]})"), true, "", 1, "a", 4, 2, false, 0},
        {"negative scale", Manifest(R"({"id": "a", "rectPixels": [0, 0, 4, 4], "scale": -1})"), true, "", 1, "a", 4, 1,
         false, 0},
        {"three insets", Manifest(R"({"id": "a", "rectPixels": [0, 0, 4, 4], "nineSlice": [1, 2, 3]})"), true, "", 1,
         "a", 4, 2, false, 0},
        {"a page text as its number", Manifest(R"({"page": "1", "id": "a", "rectPixels": [0, 0, 4, 4]})"), true, "", 1,
         "a", 4, 2, false, 0},
        {"no page file", Manifest(R"({"id": "a", "rectPixels": [0, 0, 4, 4]})", "{}"), false, "ui atlas: no sprites",
         1, "a", 4, 2, false, 0},
        // A modded manifest's huge numbers are held to the whole-number range.
        {"huge width", Manifest(R"({"id": "a", "rectPixels": [0, 0, 1e300, 4], "hotspot2x": [1e300, -1e300]})"), true,
         "", 1, "a", kMost, 2, false, kMost},
        {"huge negative width", Manifest(R"({"id": "a", "rectPixels": [0, 0, -1e300, 4]})"), false,
         "ui atlas: no sprites", 0, nullptr, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        UiAtlas atlas;
        std::string error;
        EXPECT_EQ(atlas.Load(c.manifest, error), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(error, c.error) << c.what;
        }
        EXPECT_EQ(atlas.sprites.size(), c.kept) << c.what;
        if (c.id == nullptr) continue;
        const UiSprite* sprite = atlas.Find(c.id);
        // A width of -1 in the table means that the sprite must not be found.
        if (c.width < 0) {
            EXPECT_EQ(sprite, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(sprite, nullptr) << c.what;
        EXPECT_EQ(sprite->width, c.width) << c.what;
        EXPECT_EQ(sprite->scale, c.scale) << c.what;
        EXPECT_EQ(sprite->nineSlice, c.nineSlice) << c.what;
        EXPECT_EQ(sprite->hotspotX, c.hotspotX) << c.what;
    }
}

// Both entries stay in the list, while the lookup leads to the later one, 8 wide. A page height
// missing from the manifest reads as 0.
TEST(UiAtlas, ALaterSpriteOfTheSameIdIsTheOneFoundAndBothStay) {
    UiAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load(Manifest(R"({"id": "a", "rectPixels": [0, 0, 4, 4]}, {"id": "a", "uvRect": [0.5, 0, 1, 1],
        "rectPixels": [0, 0, 8, 8]})"), error));
    ASSERT_EQ(atlas.sprites.size(), 2u);
    EXPECT_EQ(atlas.Find("a")->width, 8);
    EXPECT_EQ(atlas.Find("a")->uv0.x, 0.5f);
    EXPECT_EQ(atlas.pageFile, "p.png");
    EXPECT_EQ(atlas.pageWidth, 64);
    EXPECT_EQ(atlas.pageHeight, 0);
}

TEST(UiAtlas, DamagedJsonLeavesTheAtlasAsItWas) {
    UiAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load(Manifest(R"({"id": "a", "rectPixels": [0, 0, 4, 4]})"), error));
    // The broken text must be refused before anything is cleared, or the sprite loaded above would
    // be gone.
    EXPECT_FALSE(atlas.Load(R"({"pages": [)", error));
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(error.rfind("ui atlas: ", 0), 0u) << error;
    EXPECT_NE(atlas.Find("a"), nullptr);
}

// Fractions are cut towards zero, so -1.9 gives -1. Converting a double outside the int32_t range,
// or a NaN, is undefined in C++, so such values are caught first: too large gives the nearest
// limit, NaN gives 0.
TEST(UiAtlas, WholeNumbersAreTruncatedAndHeldToTheirRange) {
    const std::pair<double, int32_t> cases[] = {
        {1.9, 1}, {-1.9, -1}, {1e300, kMost}, {-1e300, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {2147483647.5, kMost}};
    for (const auto& [value, whole] : cases) EXPECT_EQ(vesk::WholeNumber(value), whole) << value;
}

}  // namespace
}  // namespace vesk::app
