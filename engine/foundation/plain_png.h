#pragma once
// The plain form most PNG pictures take, 8-bit RGB or RGBA in rows (not interlaced) without a
// transparent colour, decoded without the general decoder: the compressed rows are inflated
// whole by libdeflate, which does it in about a quarter of the instructions zlib takes, and
// the rows' filters are undone here.
#include <cstdint>
#include <string_view>
#include <vector>

namespace vesk {

// Decodes a width x height PNG whose header has already been checked (signature, IHDR, sides
// within their limit) and whose critical chunks' checksums are intact, into RGBA rows, top to
// bottom. False, with `pixels` left alone, for a picture of another form or anything
// unexpected in it (a damaged stream, a stray chunk, an unknown filter): the general decoder
// then reads it, and says what is wrong with it.
bool DecodePlainPng(std::string_view bytes, std::uint32_t width, std::uint32_t height,
                    std::vector<std::uint8_t>& pixels);

}  // namespace vesk
