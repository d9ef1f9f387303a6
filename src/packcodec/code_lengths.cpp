#include "packcodec/code_lengths.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <queue>
#include <utility>

namespace tarnwell {

std::vector<std::uint8_t> LimitedCodeLengths(std::span<const std::uint32_t> symbolCounts, int limit) {
  std::vector<std::uint32_t> freq(symbolCounts.begin(), symbolCounts.end());
  const int n = static_cast<int>(freq.size());
  for (int symbol = 0; symbol < n && std::count_if(freq.begin(), freq.end(), [](auto f) { return f > 0; }) < 2;
       ++symbol) {
    if (freq[symbol] == 0) freq[symbol] = 1;
  }

  // Plain Huffman: merge the two lightest nodes until one is left; ties go to the lower node number.
  using Node = std::pair<std::uint64_t, int>;
  std::priority_queue<Node, std::vector<Node>, std::greater<>> heap;
  std::vector<int> parent(static_cast<std::size_t>(2 * n), -1);
  for (int symbol = 0; symbol < n; ++symbol) {
    if (freq[symbol] > 0) heap.emplace(freq[symbol], symbol);
  }
  int nextNode = n;
  while (heap.size() > 1) {
    const Node a = heap.top();
    heap.pop();
    const Node b = heap.top();
    heap.pop();
    parent[a.second] = nextNode;
    parent[b.second] = nextNode;
    heap.emplace(a.first + b.first, nextNode++);
  }
  std::vector<int> counts(static_cast<std::size_t>(n + 1), 0);
  int maxDepth = 0;
  for (int symbol = 0; symbol < n; ++symbol) {
    if (freq[symbol] == 0) continue;
    int depth = 0;
    for (int node = symbol; parent[node] >= 0; node = parent[node]) ++depth;
    ++counts[depth];
    maxDepth = std::max(maxDepth, depth);
  }

  // Too-long codes: take a pair of leaves from the deepest level, put one of them on their parent and the
  // other beside a leaf moved one level down from higher up. The code stays complete.
  for (int depth = maxDepth; depth > limit; --depth) {
    while (counts[depth] > 0) {
      int upper = depth - 2;
      while (counts[upper] == 0) --upper;
      counts[depth] -= 2;
      counts[depth - 1] += 1;
      counts[upper + 1] += 2;
      counts[upper] -= 1;
    }
  }

  // The most frequent symbols get the shortest codes.
  std::vector<int> bySymbol(static_cast<std::size_t>(n));
  std::iota(bySymbol.begin(), bySymbol.end(), 0);
  std::stable_sort(bySymbol.begin(), bySymbol.end(), [&](int a, int b) { return freq[a] > freq[b]; });
  std::vector<std::uint8_t> lengths(static_cast<std::size_t>(n), 0);
  std::size_t next = 0;
  for (int depth = 1; depth <= limit; ++depth) {
    for (int i = 0; i < counts[depth]; ++i) lengths[bySymbol[next++]] = static_cast<std::uint8_t>(depth);
  }
  return lengths;
}

}  // namespace tarnwell
