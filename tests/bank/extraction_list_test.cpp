#include "bank/extraction_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tarnwell {
namespace {

// The ordering as the format states it: every position against every position.
void LiteralSort(std::vector<ExtractionPair>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (std::size_t j = 0; j < list.size(); ++j) {
      if (list[j].dataOffset > list[i].dataOffset) std::swap(list[i], list[j]);
    }
  }
}

std::vector<ExtractionPair> Sorted(std::vector<ExtractionPair> list) {
  SortExtractionList(list);
  return list;
}

TEST(ExtractionList, KnownOrders) {
  using List = std::vector<ExtractionPair>;
  struct {
    List in, out;
  } const cases[] = {
      {{{1, 1}, {5, 2}, {5, 3}, {0, 4}}, {{0, 4}, {1, 1}, {5, 3}, {5, 2}}},
      {{{30, 1}, {10, 2}, {20, 3}}, {{10, 2}, {20, 3}, {30, 1}}},
      {{}, {}},
      {{{7, 1}}, {{7, 1}}},
      {{{7, 1}, {7, 2}, {7, 3}}, {{7, 1}, {7, 2}, {7, 3}}},
      {{{0xFFFFFFFF, 1}, {0x80000000, 2}, {1, 3}}, {{1, 3}, {0x80000000, 2}, {0xFFFFFFFF, 1}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sorted(c.in), c.out);
    List literal = c.in;
    LiteralSort(literal);
    EXPECT_EQ(literal, c.out) << "the table itself is checked against the literal loops";
  }
}

// The same permutation as the literal loops, on random lists with many ties (pair records are all distinct,
// so any difference in the order of equal keys shows).
TEST(ExtractionList, MatchesTheLiteralLoopsOnRandomLists) {
  std::mt19937 random(77);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t n = round < 2900 ? random() % 40 : 500 + random() % 1500;
    const std::uint32_t kinds = 1 + static_cast<std::uint32_t>(random() % (round % 3 == 0 ? 3 : 12));
    std::vector<ExtractionPair> list(n);
    for (std::size_t i = 0; i < n; ++i) {
      list[i] = {static_cast<std::uint32_t>(random() % kinds) * 0x3FFFFFFFu, static_cast<std::uint32_t>(i + 1)};
    }
    std::vector<ExtractionPair> want = list;
    LiteralSort(want);
    ASSERT_EQ(Sorted(list), want) << "round " << round << " n " << n;
  }
}

}  // namespace
}  // namespace tarnwell
