#include "bank/extraction_list.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarnwell {
namespace {

// How the exchange loops move the pairs, and how the same result is reached quickly:
//
// The first outer step (i = first position) exchanges the first pair with every later pair that is strictly
// greater: the first position ends up holding the maximum, each record-breaker's slot receiving the previous
// holder. Call the sequence after that step c[0..n-1].
//
// From then on, before step i the prefix c[0..i-1] is sorted ascending and holds the maximum. Step i takes
// x = c[i] and walks the prefix: x lands where the first key greater than x stood (the end of the run of keys
// equal to x), and within every run of keys strictly greater than x the first pair moves to the run's end (a
// rotation by one). Nothing after i moves. So the run of each key evolves on its own as a queue: a pair of its
// key arriving is appended at its end, a pair of a smaller key arriving moves its front to its end. c[0] is the
// first arrival of the maximum's run, and rotates nothing.
//
// For a run, the number of rotations between two of its arrivals is the number of smaller keys arriving in
// between, counted with a Fenwick tree over key ranks. A queue of size s rotated k times is rotated k mod s
// times, and appending at its end is inserting at a known index of its cyclic storage, so each run is built by
// index insertions, placed backwards with an order-statistics Fenwick tree over its slots.

// A Fenwick tree of counts over positions 0..size-1.
class Fenwick {
 public:
  explicit Fenwick(std::size_t size = 0) : tree_(size + 1, 0) {}

  // size positions, all set to 1.
  void FillOnes(std::size_t size) {
    tree_.resize(size + 1);
    for (std::size_t i = 1; i < tree_.size(); ++i) tree_[i] = static_cast<std::uint32_t>(i & (~i + 1));
  }
  void Add(std::size_t position, std::int32_t delta) {
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) {
      tree_[i] += static_cast<std::uint32_t>(delta);
    }
  }
  // Sum over positions 0..position-1.
  std::uint32_t Before(std::size_t position) const {
    std::uint32_t sum = 0;
    for (std::size_t i = position; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }
  // The position at which the prefix sum first exceeds rank (the rank-th set position, counted from 0).
  std::size_t Find(std::uint32_t rank) const {
    std::size_t at = 0;
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (at + step < tree_.size() && tree_[at + step] <= rank) {
        at += step;
        rank -= tree_[at];
      }
    }
    return at;
  }

 private:
  std::vector<std::uint32_t> tree_;
};

}  // namespace

void SortExtractionList(std::span<ExtractionPair> list) {
  const std::size_t n = list.size();
  if (n < 2) return;

  for (std::size_t j = 1; j < n; ++j) {
    if (list[j].dataOffset > list[0].dataOffset) std::swap(list[0], list[j]);
  }

  // Key ranks from one sort of (key, arrival) pairs; the sorted order also groups each rank's arrivals in
  // arrival order, which is how the runs are built below.
  std::vector<std::uint64_t> order(n);
  for (std::size_t t = 0; t < n; ++t) order[t] = (std::uint64_t{list[t].dataOffset} << 32) | t;
  std::sort(order.begin(), order.end());
  std::vector<std::uint32_t> rank(n);
  std::vector<std::size_t> runStart{0};
  for (std::size_t q = 0; q < n; ++q) {
    if (q > 0 && (order[q] >> 32) != (order[q - 1] >> 32)) runStart.push_back(q);
    rank[static_cast<std::uint32_t>(order[q])] = static_cast<std::uint32_t>(runStart.size() - 1);
  }
  runStart.push_back(n);
  const std::size_t kinds = runStart.size() - 1;

  // smaller[t]: how many earlier arrivals have a smaller key.
  std::vector<std::uint32_t> smaller(n);
  Fenwick arrived(kinds);
  for (std::size_t t = 0; t < n; ++t) {
    smaller[t] = arrived.Before(rank[t]);
    arrived.Add(rank[t], 1);
  }

  std::vector<std::uint32_t> byRun(n);
  for (std::size_t q = 0; q < n; ++q) byRun[q] = static_cast<std::uint32_t>(order[q]);

  std::vector<ExtractionPair> sorted(n);
  std::vector<std::uint32_t> insertAt;
  std::vector<std::uint32_t> slots;
  Fenwick free;
  for (std::size_t r = 0; r < kinds; ++r) {
    const std::size_t begin = runStart[r];
    const std::size_t m = runStart[r + 1] - begin;
    if (m == 1) {
      sorted[begin] = list[byRun[begin]];
      continue;
    }
    const std::uint64_t smallerInAll = begin;  // every pair of a smaller key arrives at some point

    // Follow the run's cyclic storage: front is the storage index of the queue's first pair.
    insertAt.assign(m, 0);
    std::uint64_t front = 0;
    for (std::size_t k = 0; k < m; ++k) {
      if (k > 0) front = (front + smaller[byRun[begin + k]] - smaller[byRun[begin + k - 1]]) % k;
      insertAt[k] = static_cast<std::uint32_t>(front);
      front = k == 0 ? 0 : front + 1;
    }
    front = (front + smallerInAll - smaller[byRun[begin + m - 1]]) % m;

    // Place the insertions backwards: each takes the insertAt-th slot that no later insertion took.
    slots.assign(m, 0);
    free.FillOnes(m);
    for (std::size_t k = m; k-- > 0;) {
      const std::size_t slot = free.Find(insertAt[k]);
      slots[slot] = byRun[begin + k];
      free.Add(slot, -1);
    }
    for (std::size_t q = 0; q < m; ++q) sorted[begin + q] = list[slots[(front + q) % m]];
  }
  std::copy(sorted.begin(), sorted.end(), list.begin());
}

}  // namespace tarnwell
