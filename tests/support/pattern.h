// Test content that compresses to about half its size: bytes drawn from 16 letters by a fixed random state, so
// that no two regions look alike and a misplaced read shows.
#pragma once

#include <cstdint>
#include <vector>

namespace tarnwell::test {

std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t start = 1);

}  // namespace tarnwell::test
