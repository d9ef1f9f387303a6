// Length-limited Huffman code lengths, for the packed-stream encoder.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwell {

// Code lengths for symbols with the counts freq, none longer than limit, forming a complete prefix code (the
// sum of 2^-length over the used symbols is 1). Symbols without a count get length 0, except that when fewer
// than two symbols have a count the lowest unused ones are used too, since a complete code needs two. Expects
// 2^limit to be at least the number of symbols.
std::vector<std::uint8_t> LimitedCodeLengths(std::span<const std::uint32_t> freq, int limit);

}  // namespace tarnwell
