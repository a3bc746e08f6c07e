#include "engine/foundation/plain_png.h"

#include "engine/foundation/large_pages.h"
#include "engine/foundation/png_chunks.h"

#include <libdeflate.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vesk {
namespace {

constexpr std::uint8_t kColourRgb = 2, kColourRgba = 6;

struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// The pixels' compressed stream, gathered from the IDAT chunks (which must follow each other),
// and the colour type; false when the chunks are not those of the plain form.
bool GatherStream(std::string_view bytes, std::uint8_t& colour, std::vector<std::uint8_t>& stream) {
    std::size_t at = png::kSignature.size();
    png::Chunk chunk;
    bool header = false, sawData = false, dataEnded = false;
    while (png::NextChunk(bytes, at, chunk)) {
        const auto* body = reinterpret_cast<const std::uint8_t*>(chunk.data.data());
        if (chunk.Is("IHDR")) {
            // Width and height are checked already; then depth, colour, compression, filter
            // method and interlacing.
            if (header || chunk.data.size() != 13 || body[8] != 8 || (body[9] != kColourRgb && body[9] != kColourRgba) ||
                body[10] != 0 || body[11] != 0 || body[12] != 0) {
                return false;
            }
            header = true;
            colour = body[9];
        } else if (!header) {
            return false;
        } else if (chunk.Is("IDAT")) {
            if (dataEnded) return false;
            sawData = true;
            stream.insert(stream.end(), body, body + chunk.data.size());
        } else if (chunk.Is("IEND")) {
            return sawData;
        } else if (chunk.Is("tRNS")) {
            return false;  // a transparent colour: the general decoder applies it
        } else {
            // A palette is only a suggestion in a picture of RGB colours; any other critical
            // chunk is unknown here, and an extra one is not needed for drawing.
            if (chunk.Critical() && !chunk.Is("PLTE")) return false;
            if (sawData) dataEnded = true;
        }
    }
    return false;  // no end chunk, or one cut short
}

// Undoes one row's filter from `in` into `out`, given the row above (all zeros for the first
// row); `step` is the bytes of a pixel.
bool Unfilter(std::uint8_t filter, const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* above,
              std::size_t size, std::size_t step) {
    switch (filter) {
    case 0:
        std::memcpy(out, in, size);
        return true;
    case 1:
        for (std::size_t i = 0; i < size; ++i) out[i] = std::uint8_t(in[i] + (i >= step ? out[i - step] : 0));
        return true;
    case 2:
        for (std::size_t i = 0; i < size; ++i) out[i] = std::uint8_t(in[i] + above[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < size; ++i) {
            const unsigned left = i >= step ? out[i - step] : 0;
            out[i] = std::uint8_t(in[i] + ((left + above[i]) >> 1));
        }
        return true;
    case 4:
        for (std::size_t i = 0; i < size; ++i) {
            const int a = i >= step ? out[i - step] : 0, b = above[i], c = i >= step ? above[i - step] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            out[i] = std::uint8_t(in[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
        }
        return true;
    default:
        return false;
    }
}

#if defined(__x86_64__)
// Four pixels a step with one byte shuffle (SSSE3, which every 64-bit x86 processor of the
// last fifteen years has): sixteen bytes read for the twelve used, so it stops while sixteen
// are there to read. Gives the pixels done.
__attribute__((target("ssse3"))) std::size_t WidenByShuffle(const std::uint8_t* rgb, std::uint8_t* rgba,
                                                            std::size_t pixels) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    std::size_t done = 0;
    for (; done + 6 <= pixels; done += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * done));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 4 * done), _mm_or_si128(_mm_shuffle_epi8(in, order), alpha));
    }
    return done;
}
#endif

// Gives each of the row's `pixels` RGB pixels its full alpha, as RGBA.
void WidenRgbRow(const std::uint8_t* rgb, std::uint8_t* rgba, std::size_t pixels) {
    std::size_t done = 0;
#if defined(__x86_64__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) done = WidenByShuffle(rgb, rgba, pixels);
#endif
    for (rgb += 3 * done, rgba += 4 * done; done < pixels; ++done, rgb += 3, rgba += 4) {
        rgba[0] = rgb[0];
        rgba[1] = rgb[1];
        rgba[2] = rgb[2];
        rgba[3] = 255;
    }
}

}  // namespace

bool DecodePlainPng(std::string_view bytes, std::uint32_t width, std::uint32_t height,
                    std::vector<std::uint8_t>& pixels) {
    std::uint8_t colour = 0;
    std::vector<std::uint8_t> stream;
    if (!GatherStream(bytes, colour, stream)) return false;
    const std::size_t step = colour == kColourRgba ? 4 : 3;
    const std::size_t rowSize = std::size_t(width) * step;
    const std::size_t pictureSize = std::size_t(width) * std::size_t(height) * 4;
    // Each row is stored after a byte naming its filter. The rows are inflated into the end of
    // the picture's own memory, and each is written out as RGBA from the top down: a row's
    // RGBA ends no later than the next stored row begins, so nothing still to be read is
    // written over, and the picture needs no second copy of itself.
    const std::size_t storedSize = std::size_t(height) * (rowSize + 1);
    std::vector<std::uint8_t> out;
    out.reserve(std::max(pictureSize, storedSize));
    AskForLargePages(out.data(), out.capacity());
    out.resize(out.capacity());
    const std::size_t storedAt = out.size() - storedSize;
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) return false;
    // The stream must fill the rows exactly; its own checksum is checked on the way.
    if (libdeflate_zlib_decompress(decompressor.get(), stream.data(), stream.size(), out.data() + storedAt, storedSize,
                                   nullptr) != LIBDEFLATE_SUCCESS) {
        return false;
    }
    // The row above unfiltered, and the row being unfiltered.
    std::vector<std::uint8_t> above(rowSize, 0), row(rowSize);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* stored = out.data() + storedAt + y * (rowSize + 1);
        if (!Unfilter(stored[0], stored + 1, row.data(), above.data(), rowSize, step)) return false;
        std::uint8_t* to = out.data() + y * std::size_t(width) * 4;
        if (step == 4) {
            std::memcpy(to, row.data(), rowSize);
        } else {
            WidenRgbRow(row.data(), to, width);
        }
        row.swap(above);
    }
    out.resize(pictureSize);
    pixels = std::move(out);
    return true;
}

}  // namespace vesk
