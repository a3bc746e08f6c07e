#include "engine/foundation/picture_file.h"

#include <spng.h>
#include <zlib.h>

#include <memory>

#include "engine/foundation/files.h"
#include "engine/foundation/large_pages.h"
#include "engine/foundation/plain_png.h"
#include "engine/foundation/png_chunks.h"

namespace vesk {
namespace {

// A PNG begins with its signature and then the IHDR chunk: its length (4 bytes), its type
// (4 bytes), and the width and height (4 bytes each, most significant first).
constexpr std::size_t kWidthAt = 16;
constexpr std::size_t kHeaderEnd = 24;
// Text, colour profiles and other extra chunks are never needed for drawing; a damaged or
// hostile file may not make the decoder hold more than this for them.
constexpr std::size_t kMostChunkBytes = std::size_t(1) << 20;
constexpr std::size_t kMostChunkCache = std::size_t(4) << 20;

// Whether every whole critical chunk (the header, the palette, the pixels and the end) after
// the signature carries the CRC-32 of its type and data. A chunk cut short by the file's end
// is left to the decoder, which refuses it, and a damaged extra chunk (a lower-case first
// letter: text, colour profiles) to the decoder, which leaves it out.
bool CriticalChunksIntact(std::string_view bytes) {
    std::size_t at = png::kSignature.size();
    png::Chunk chunk;
    while (png::NextChunk(bytes, at, chunk)) {
        const auto* typeAndData = reinterpret_cast<const Bytef*>(chunk.typeAndData.data());
        if (chunk.Critical() && std::uint32_t(crc32_z(0, typeAndData, chunk.typeAndData.size())) != chunk.crc) return false;
    }
    return true;
}

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

}  // namespace

bool CheckPictureHeader(std::string_view bytes, std::uint32_t maxSide, std::uint32_t& width, std::uint32_t& height,
                        std::string& error) {
    if (bytes.substr(0, png::kSignature.size()) != png::kSignature) {
        error = "not a PNG picture (only PNG is read)";
        return false;
    }
    if (bytes.size() < kHeaderEnd || bytes.substr(12, 4) != "IHDR") {
        error = "the PNG header is missing";
        return false;
    }
    width = png::BigEndian32(bytes, kWidthAt);
    height = png::BigEndian32(bytes, kWidthAt + 4);
    if (width == 0 || height == 0) {
        error = "a side of 0 pixels";
        return false;
    }
    if (width > maxSide || height > maxSide) {
        error = std::to_string(width) + "x" + std::to_string(height) + " is larger than " + std::to_string(maxSide) +
                "x" + std::to_string(maxSide);
        return false;
    }
    return true;
}

bool DecodePicture(std::string_view bytes, std::uint32_t maxSide, int& width, int& height,
                   std::vector<std::uint8_t>& pixels, std::string& error) {
    std::uint32_t w = 0, h = 0;
    if (!CheckPictureHeader(bytes, maxSide, w, h, error)) return false;
    // Every chunk's CRC-32, checked here, guards each byte of the compressed pixels; the
    // compressed stream's own Adler-32 over the decoded bytes would check them a second time
    // at a quarter of the whole decoding's cost, so the decoder is told to skip it.
    if (!CriticalChunksIntact(bytes)) {
        error = "a damaged chunk (its checksum is wrong)";
        return false;
    }
    if (DecodePlainPng(bytes, w, h, pixels)) {
        width = int(w);
        height = int(h);
        return true;
    }
    const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
    if (!context) {
        error = "out of memory";
        return false;
    }
    spng_ctx* png = context.get();
    // The decoder checks the same limits again as it reads the header itself.
    int code = spng_set_image_limits(png, maxSide, maxSide);
    if (code == 0) code = spng_set_chunk_limits(png, kMostChunkBytes, kMostChunkCache);
    if (code == 0) code = spng_set_png_buffer(png, bytes.data(), bytes.size());
    std::size_t size = 0;
    if (code == 0) code = spng_decoded_image_size(png, SPNG_FMT_RGBA8, &size);
    std::vector<std::uint8_t> decoded;
    if (code == 0 && size != std::size_t(w) * std::size_t(h) * 4) code = SPNG_EINTERNAL;
    if (code == 0) {
        // What the plain reader left: pictures of other forms, and damaged ones, whose fault
        // the decoder names.
        decoded.reserve(size);
        AskForLargePages(decoded.data(), decoded.capacity());
        decoded.resize(size);
        code = spng_decode_image(png, decoded.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    if (code != 0) {
        error = spng_strerror(code);
        return false;
    }
    width = int(w);
    height = int(h);
    pixels = std::move(decoded);
    return true;
}

std::string MissingPictureText(const std::filesystem::path& path) { return "cannot read " + path.filename().string(); }

bool LoadImage(const std::filesystem::path& path, int& width, int& height, std::vector<std::uint8_t>& pixels,
               std::string& error, std::uint32_t maxSide) {
    const std::string name = path.filename().string();
    std::string bytes;
    const OutsideRead read = ReadContentFile(path, FileKind::Picture, bytes);
    if (!read.Ok()) {
        error = read.Sentence().empty() ? MissingPictureText(path) : read.Sentence();
        return false;
    }
    std::string reason;
    if (!DecodePicture(bytes, maxSide, width, height, pixels, reason)) {
        error = name + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace vesk
