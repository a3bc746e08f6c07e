// The picture reader: PNG only, each side checked against its limit from the header before
// anything is decoded, and every refusal naming the file.
#include "engine/foundation/picture_file.h"

#include "engine/foundation/plain_png.h"

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

namespace vesk {
namespace {

namespace fs = std::filesystem;

std::string BigEndian(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A PNG's signature and IHDR chunk (8-bit RGBA) with a correct checksum, and nothing else:
// a reader that got past the header would find no pixels to decode.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    const std::string body = "IHDR" + BigEndian(width) + BigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    const auto crc = std::uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + body + BigEndian(crc);
}

// A real PNG of the size, of one grey.
std::string Png(int width, int height) {
    std::string png;
    const std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height), 128);
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
        },
        &png, width, height, 1, pixels.data(), width);
    return png;
}

// A PNG chunk: its length, type, data and CRC-32.
std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return BigEndian(std::uint32_t(data.size())) + body + BigEndian(crc);
}

// A PNG of 8-bit pixels of the colour type (2 RGB, 6 RGBA) from its raw rows (each with its
// filter byte), interlaced or not, with the extra chunks given before the pixels.
std::string HandMadePng(std::uint32_t width, std::uint32_t height, char colourType, char interlace,
                        const std::string& rows, const std::string& extra = {}) {
    const std::string header =
        BigEndian(width) + BigEndian(height) + std::string{'\x08', colourType, '\0', '\0', interlace};
    std::string deflated(compressBound(uLong(rows.size())), '\0');
    uLongf length = uLongf(deflated.size());
    compress(reinterpret_cast<Bytef*>(deflated.data()), &length, reinterpret_cast<const Bytef*>(rows.data()),
             uLong(rows.size()));
    deflated.resize(length);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + extra + Chunk("IDAT", deflated) +
           Chunk("IEND", "");
}

// A PNG of pixels of `channels` bytes (3 RGB, 4 RGBA), rows in order, not interlaced.
std::string PixelsPng(int width, int height, int channels, const std::vector<unsigned char>& pixels) {
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
        },
        &png, width, height, channels, pixels.data(), width * channels);
    return png;
}

// The PNG with one byte of its IDAT chunk's data changed, `fromEnd` bytes before the data's
// end; with `fixCrc` the chunk's CRC is written again to match.
std::string ChangeIdat(std::string png, std::size_t fromEnd, bool fixCrc) {
    const std::size_t type = png.find("IDAT");
    const std::size_t length = std::size_t(std::uint8_t(png[type - 2])) << 8 | std::uint8_t(png[type - 1]);
    const std::size_t end = type + 4 + length;
    png[end - fromEnd] = char(png[end - fromEnd] ^ 0x5A);
    if (fixCrc) {
        const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + type), uInt(4 + length)));
        png.replace(end, 4, BigEndian(crc));
    }
    return png;
}

// A BMP file header and info header for a picture 0 pixels wide.
std::string ZeroWideBmp() {
    std::string bmp = "BM" + std::string(52, '\0');
    bmp[10] = 54;  // where the pixels start
    bmp[14] = 40;  // the info header's size
    bmp[22] = 8;   // 8 rows high; the width (at 18) stays 0
    return bmp;
}

// The row of `step`-byte pixels stored with the filter (0 none, 1 sub, 2 up, 3 average, 4 Paeth)
// against the row above: the filter byte, then each byte less its prediction.
std::string FilteredRow(int filter, const std::vector<unsigned char>& row, const std::vector<unsigned char>& above,
                        std::size_t step) {
    std::string stored(1, char(filter));
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= step ? row[i - step] : 0, b = above[i], c = i >= step ? above[i - step] : 0;
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        const int predicted[] = {0, a, b, (a + b) / 2, paeth};
        stored.push_back(char(row[i] - predicted[filter]));
    }
    return stored;
}

class PictureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / (std::string("vesk_picture_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }

    fs::path dir_;
};

TEST_F(PictureFileTest, RefusesWhatItShouldNotDecode) {
    const std::string good = Png(6, 4);
    const struct {
        const char* file;
        std::string bytes;
        std::uint32_t maxSide;
        const char* error;
    } cases[] = {
        {"huge.png", PngHeader(14000, 14000), kGamePictureSide, "huge.png: 14000x14000 is larger than 4096x4096"},
        {"wide.png", PngHeader(4097, 1), kGamePictureSide, "wide.png: 4097x1 is larger than 4096x4096"},
        {"player.png", Png(600, 2), kPlayerPictureSide, "player.png: 600x2 is larger than 512x512"},
        {"zero-wide.png", PngHeader(0, 5), kGamePictureSide, "zero-wide.png: a side of 0 pixels"},
        {"zero-high.png", PngHeader(5, 0), kPlayerPictureSide, "zero-high.png: a side of 0 pixels"},
        {"zero.bmp", ZeroWideBmp(), kGamePictureSide, "zero.bmp: not a PNG picture (only PNG is read)"},
        {"tiny.png", "BM", kGamePictureSide, "tiny.png: not a PNG picture (only PNG is read)"},
        {"empty.png", "", kGamePictureSide, "empty.png: not a PNG picture (only PNG is read)"},
        {"signature.png", PngHeader(4, 4).substr(0, 8), kGamePictureSide, "signature.png: the PNG header is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        int width = -1, height = -1;
        std::vector<std::uint8_t> pixels;
        std::string error;
        EXPECT_FALSE(LoadImage(Put(c.file, c.bytes), width, height, pixels, error, c.maxSide));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(pixels.empty());
        EXPECT_EQ(width, -1);
    }
    // A damaged picture of an allowed size is refused by the decoder, still naming the file.
    int width = -1, height = -1;
    std::vector<std::uint8_t> pixels;
    std::string error;
    EXPECT_FALSE(LoadImage(Put("cut.png", good.substr(0, good.size() - 20)), width, height, pixels, error));
    EXPECT_EQ(error.rfind("cut.png: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("cut.png: ").size());
}

TEST_F(PictureFileTest, DecodesPicturesUpToTheLimit) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    ASSERT_TRUE(LoadImage(Put("player.png", Png(512, 3)), width, height, pixels, error, kPlayerPictureSide)) << error;
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 3);
    ASSERT_EQ(pixels.size(), 512u * 3u * 4u);
    EXPECT_EQ(pixels[0], 128);
    EXPECT_EQ(pixels[3], 255);
    // The same picture is within the game art's limit too.
    ASSERT_TRUE(LoadImage(dir_ / "player.png", width, height, pixels, error)) << error;
    EXPECT_EQ(width, 512);
}

TEST_F(PictureFileTest, ChunkChecksumsGuardThePixels) {
    // The compressed stream ends with its own checksum (Adler-32) of the decoded bytes; the
    // chunk's CRC-32 covers those bytes and the stream's too, so a damaged chunk is refused by
    // it, and the stream's checksum is not computed a second time: a stream checksum that is
    // wrong in a chunk whose CRC matches decodes.
    const std::string good = Png(6, 4);
    struct Case {
        const char* file;
        std::string bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"good.png", good, true},
        {"stream-checksum.png", ChangeIdat(good, 1, true), true},
        {"damaged-chunk.png", ChangeIdat(good, 1, false), false},
        {"damaged-pixels.png", ChangeIdat(good, 6, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        std::string error;
        EXPECT_EQ(LoadImage(Put(c.file, c.bytes), width, height, pixels, error), c.decodes) << error;
        if (c.decodes) {
            ASSERT_EQ(pixels.size(), 6u * 4u * 4u);
            EXPECT_EQ(pixels[0], 128);
        } else {
            EXPECT_EQ(error, std::string(c.file) + ": a damaged chunk (its checksum is wrong)");
        }
    }
}

// Every pixel comes out where it belongs, in a picture read row by row and in one whose
// rows come in interlaced passes; a picture without alpha has every pixel opaque, but for
// the colour its transparency chunk names.
TEST_F(PictureFileTest, EveryPixelArrivesInItsPlace) {
    const std::vector<unsigned char> rows = {1,  2,  3,  255, 4,  5,  6,  128, 7,  8,  9,  0,
                                             10, 11, 12, 255, 13, 14, 15, 64,  16, 17, 18, 255};
    // Five pixels a row: four widened at a time, the last one alone.
    std::vector<unsigned char> colours, opaque;
    for (unsigned char n = 1; n <= 30; ++n) {
        colours.push_back(n);
        opaque.push_back(n);
        if (n % 3 == 0) opaque.push_back(255);
    }
    // The colour 40, 50, 60 (16 bits a channel) is the see-through one.
    const std::string transparent = Chunk("tRNS", std::string{0, 40, 0, 50, 0, 60});
    struct Case {
        const char* file;
        std::string bytes;
        int width, height;
        std::vector<std::uint8_t> pixels;
    };
    const Case cases[] = {
        {"rows.png", PixelsPng(3, 2, 4, rows), 3, 2, {rows.begin(), rows.end()}},
        {"interlaced.png", HandMadePng(1, 1, 6, 1, std::string("\0\x21\x42\x63\x84", 5)), 1, 1, {0x21, 0x42, 0x63, 0x84}},
        {"colours.png", PixelsPng(5, 2, 3, colours), 5, 2, opaque},
        {"colour-key.png", HandMadePng(2, 1, 2, 0, std::string{0, 10, 20, 30, 40, 50, 60}, transparent), 2, 1,
         {10, 20, 30, 255, 40, 50, 60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        std::string error;
        ASSERT_TRUE(LoadImage(Put(c.file, c.bytes), width, height, pixels, error)) << error;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(pixels, c.pixels);
    }
}

// Rows stored under every filter, alone and mixed, in RGB and RGBA pictures of odd widths, come
// back as the pixels they were made from.
TEST_F(PictureFileTest, EveryRowFilterIsUndone) {
    std::uint32_t random = 99;
    for (const std::size_t step : {std::size_t(3), std::size_t(4)}) {
        for (int filter = 0; filter <= 5; ++filter) {  // 5: each row its own filter
            const std::uint32_t width = 5 + std::uint32_t(filter), height = 4;
            std::vector<unsigned char> above(width * step, 0);
            std::string rows;
            std::vector<std::uint8_t> want;
            for (std::uint32_t y = 0; y < height; ++y) {
                std::vector<unsigned char> row(width * step);
                for (unsigned char& byte : row) byte = (random = random * 1664525u + 1013904223u) >> 24;
                rows += FilteredRow(filter == 5 ? int(y % 5) : filter, row, above, step);
                for (std::size_t x = 0; x < width; ++x) {
                    want.insert(want.end(), row.begin() + std::ptrdiff_t(x * step), row.begin() + std::ptrdiff_t(x * step + 3));
                    want.push_back(step == 4 ? row[x * step + 3] : 255);
                }
                above = row;
            }
            SCOPED_TRACE(std::to_string(step) + " bytes a pixel, filter " + std::to_string(filter));
            const std::string png = HandMadePng(width, height, step == 4 ? 6 : 2, 0, rows);
            std::vector<std::uint8_t> plain;
            ASSERT_TRUE(DecodePlainPng(png, width, height, plain));
            EXPECT_EQ(plain, want);
            int w = 0, h = 0;
            std::vector<std::uint8_t> pixels;
            std::string error;
            ASSERT_TRUE(DecodePicture(png, kGamePictureSide, w, h, pixels, error)) << error;
            EXPECT_EQ(pixels, want);
        }
    }
}

// What isn't 8-bit RGB or RGBA in plain rows is left to the general decoder, which reads it or
// says what is wrong with it.
TEST_F(PictureFileTest, OtherFormsGoToTheGeneralDecoder) {
    const std::string rgbRow = std::string(1, '\0') + "abc";
    struct Case {
        const char* name;
        std::string png;
        std::uint32_t width, height;
        bool decodes;  // by the general decoder
    };
    const Case cases[] = {
        {"grey", Png(3, 2), 3, 2, true},
        {"interlaced", HandMadePng(1, 1, 2, 1, rgbRow), 1, 1, true},
        {"a transparent colour", HandMadePng(1, 1, 2, 0, rgbRow, Chunk("tRNS", std::string(6, '\0'))), 1, 1, true},
        {"an unknown filter", HandMadePng(1, 1, 2, 0, std::string(1, '\5') + "abc"), 1, 1, false},
        {"rows missing", HandMadePng(1, 2, 2, 0, rgbRow), 1, 2, false},
        {"an unknown critical chunk", HandMadePng(1, 1, 2, 0, rgbRow, Chunk("ZZZZ", "x")), 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> pixels;
        EXPECT_FALSE(DecodePlainPng(c.png, c.width, c.height, pixels));
        EXPECT_TRUE(pixels.empty());
        int w = 0, h = 0;
        std::string error;
        EXPECT_EQ(DecodePicture(c.png, kGamePictureSide, w, h, pixels, error), c.decodes) << error;
        if (!c.decodes) {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
}  // namespace vesk
