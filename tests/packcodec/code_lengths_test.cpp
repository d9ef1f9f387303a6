/*
 * Checks LimitedCodeLengths case by case: every length stays within the limit, the used lengths
 * form a complete prefix code, a more frequent symbol never gets a longer code, and the number of
 * coded symbols matches. Fibonacci counts force the limit to reshape a deep tree, and inputs with
 * one or no used symbol must still come out with two codes.
 */
#include "packcodec/code_lengths.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnwell {
namespace {

TEST(LimitedCodeLengths, FormCompleteCodesWithinTheLimit) {
  std::vector<std::uint32_t> fibonacci(30);
  fibonacci[0] = fibonacci[1] = 1;
  for (std::size_t i = 2; i < fibonacci.size(); ++i) fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
  std::vector<std::uint32_t> flat(272, 5);
  // Only symbol 40 has a count.
  std::vector<std::uint32_t> one(254, 0);
  one[40] = 9;

  const struct {
    const char* name;
    std::vector<std::uint32_t> freq;
    int limit;
    int used;  // symbols with a code
  } cases[] = {
      {"fibonacci counts, which plain Huffman codes in up to 29 bits", fibonacci, 16, 30},
      {"fibonacci counts for a pre-tree limit", std::vector<std::uint32_t>(fibonacci.begin(), fibonacci.begin() + 19),
       7, 19},
      {"equal counts", flat, 16, 272},
      {"one used symbol gets a partner", one, 16, 2},
      {"no used symbol", std::vector<std::uint32_t>(19, 0), 7, 2},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> lengths = LimitedCodeLengths(c.freq, c.limit);
    ASSERT_EQ(lengths.size(), c.freq.size()) << c.name;
    std::uint64_t kraft = 0;
    int used = 0;
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      EXPECT_LE(lengths[s], c.limit) << c.name;
      if (lengths[s] == 0) continue;
      ++used;
      // A code of length L takes 2^(32 - L) of a 2^32 total; two codes of length 1 take 2^31 each
      // and fill it exactly.
      kraft += std::uint64_t{1} << (32 - lengths[s]);
      // A more frequent symbol never has a longer code.
      for (std::size_t t = 0; t < lengths.size(); ++t) {
        if (lengths[t] != 0 && c.freq[t] > c.freq[s]) {
          EXPECT_LE(lengths[t], lengths[s]) << c.name << " " << t;
        }
      }
    }
    // Exactly 2^32 means no code space is wasted or claimed twice.
    EXPECT_EQ(kraft, std::uint64_t{1} << 32) << c.name;
    EXPECT_EQ(used, c.used) << c.name;
  }
  // The lone used symbol gets a 1-bit code, its partner the other bit.
  EXPECT_EQ(LimitedCodeLengths(one, 16)[40], 1);
}

}  // namespace
}  // namespace tarnwell
