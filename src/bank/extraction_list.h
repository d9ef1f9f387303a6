// The ExtractionList of a pass: (dataOffset, record number) pairs, and their ordering.
#pragma once

#include <cstdint>
#include <span>

namespace tarnwell {

struct ExtractionPair {
  std::uint32_t dataOffset = 0;
  std::uint32_t record = 0;  // the record's number, counted from 1
  bool operator==(const ExtractionPair&) const = default;
};

// Orders the pairs by ascending dataOffset, and pairs of equal dataOffset exactly as the format's own ordering
// leaves them: for i over every position, for j over every position, exchange pairs i and j when j's dataOffset
// is greater than i's. That order decides which sample is read from which bytes, so it is kept to the pair;
// it is reached in O(n log n) rather than the n * n steps of those loops.
void SortExtractionList(std::span<ExtractionPair> list);

}  // namespace tarnwell
