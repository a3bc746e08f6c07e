#pragma once
// "Did you mean" searches over names and choices.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::cmd {

// The least number of single-byte insertions, deletions and substitutions that turn a
// into b. Bytes compare exactly: case matters, and each byte of a UTF-8 character counts.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The candidate nearest the text within the largest distance, the first of equally near
// ones winning; an empty text when none is that near.
std::string Closest(std::string_view text, const std::vector<std::string>& candidates, std::size_t largestDistance);

}  // namespace vesk::cmd
