#include "packcodec/packed_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "packcodec/packed_format.h"

namespace tarnwell {
namespace {

using namespace packed;

// Output buffer: a 32,768-byte frame plus room for the longest match that starts just below the flush
// threshold. The first frame's output starts at kFrameSize, above the 256 zero bytes of history.
constexpr int kFrameSize = 0x8000;
constexpr int kFlushThreshold = 0x8100;
constexpr int kOutputSize = 0x8200;

constexpr int kPrimaryBits = 8;
constexpr int kPrimarySize = 1 << kPrimaryBits;

// Primary-table entries: a leaf holds length * 2048 + symbol (never above kLeafLimit); a longer code holds
// kPairBase + the node-array position of the pair that continues it.
constexpr std::uint16_t kLeafLimit = 0x4777;
constexpr std::uint16_t kPairBase = 0xF800;

// Look-ups that may each take one byte past the end of the input before the decoding fails.
constexpr int kLookaheadAllowance = 2;

// The decoding tables of one tree of n symbols: code lengths, primary table and node array. The node array
// holds the whole tree: entry 0 refers to the root's pair, every internal node owns a pair of entries (0-bit,
// 1-bit), and an entry holds either the position of a further pair (positive) or a leaf as its negated symbol.
template <int n>
struct Tree {
  static constexpr int kNodes = 1 + 2 * (n - 1);
  std::array<std::uint8_t, n> lengths{};
  std::array<std::uint16_t, kPrimarySize> primary{};
  std::array<std::int16_t, kNodes> nodes{};
};

// A view of one tree's tables, so that building and decoding need no template.
struct TreeView {
  std::span<std::uint8_t> lengths;
  std::span<std::uint16_t> primary;
  std::span<std::int16_t> nodes;
};

template <int n>
TreeView ViewOf(Tree<n>& tree) {
  return {tree.lengths, tree.primary, tree.nodes};
}

// Places the symbols of a tree depth first, the 0-branch before the 1-branch, which yields the canonical codes.
class TreeBuilder {
 public:
  TreeBuilder(const TreeView& tree, std::span<const std::uint16_t> order, const std::array<int, 17>& counts)
      : tree_(tree), order_(order), remaining_(counts) {}

  bool Build() {
    nextPair_ = 1;
    const int root = Node(0, 0);
    tree_.nodes[0] = static_cast<std::int16_t>(root);
    return ok_;
  }

 private:
  // Builds the node at depth whose first bits (in stream order, first bit in bit 0) are prefix; returns its
  // node-array value.
  int Node(int depth, unsigned prefix) {
    if (depth > 0 && remaining_[depth] > 0) {
      --remaining_[depth];
      const std::uint16_t symbol = order_[next_++];
      if (depth <= kPrimaryBits) {
        const auto entry = static_cast<std::uint16_t>(depth * 2048 + symbol);
        for (unsigned rest = 0; rest < (1u << (kPrimaryBits - depth)); ++rest) {
          tree_.primary[prefix | (rest << depth)] = entry;
        }
      }
      return -symbol;
    }
    // A complete code (checked before) closes every branch by depth 16; the guards keep a mistake in bounds.
    if (depth >= kMaxCodeLength || nextPair_ + 2 > static_cast<int>(tree_.nodes.size())) {
      ok_ = false;
      return 0;
    }
    const int pair = nextPair_;
    nextPair_ += 2;
    if (depth == kPrimaryBits) tree_.primary[prefix] = static_cast<std::uint16_t>(kPairBase + pair);
    const unsigned oneBit = depth < kPrimaryBits ? (1u << depth) : 0;
    tree_.nodes[pair] = static_cast<std::int16_t>(Node(depth + 1, prefix));
    if (!ok_) return 0;
    tree_.nodes[pair + 1] = static_cast<std::int16_t>(Node(depth + 1, prefix | oneBit));
    return pair;
  }

  const TreeView& tree_;
  std::span<const std::uint16_t> order_;
  std::array<int, 17> remaining_;
  std::size_t next_ = 0;
  int nextPair_ = 1;
  bool ok_ = true;
};

// Builds the primary table and node array from the code lengths. Fails unless the lengths form a complete
// prefix code (K = 65536 exactly, which also means at least two used symbols). The format tests only the low
// 16 bits of K; a stricter test costs nothing and turns every over-full tree into a clean failure.
bool BuildTree(const TreeView& tree) {
  std::array<int, 17> counts{};
  for (const std::uint8_t length : tree.lengths) {
    if (length >= 1 && length <= kMaxCodeLength) ++counts[length];
  }
  std::uint32_t k = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    k += static_cast<std::uint32_t>(counts[length]) << (kMaxCodeLength - length);
  }
  if (k != (1u << kMaxCodeLength)) return false;

  // Canonical order: shortest length first, within one length the highest symbol number first.
  std::array<std::uint16_t, kMainSymbols> order{};
  std::array<int, 17> start{};
  for (int length = 2; length <= kMaxCodeLength; ++length) start[length] = start[length - 1] + counts[length - 1];
  for (int symbol = static_cast<int>(tree.lengths.size()) - 1; symbol >= 0; --symbol) {
    const int length = tree.lengths[symbol];
    if (length >= 1 && length <= kMaxCodeLength) order[start[length]++] = static_cast<std::uint16_t>(symbol);
  }
  TreeBuilder builder(tree, std::span<const std::uint16_t>(order.data(), tree.lengths.size()), counts);
  return builder.Build();
}

// All the state of one decoding.
class Decoder {
 public:
  Decoder(const ReadCallback& reader, const WriteCallback& writer) : reader_(reader), writer_(writer) {}

  std::uint16_t Run() {
    std::memset(output_.data() + kFrameSize - kZeroHistory, 0, kZeroHistory);
    writePos_ = kFrameSize;
    firstFrame_ = true;
    const Status status = DecodeBlocks();
    if (status == Status::kStopped) return kPackedOk;
    std::uint16_t result = status == Status::kEnded ? kPackedOk : kPackedFailed;
    const int start = firstFrame_ ? kFrameSize : 0;
    if (writePos_ > start && writer_(output_.data() + start, writePos_ - start) == 1) result = kPackedOk;
    return result;
  }

 private:
  enum class Status { kEnded, kFailed, kStopped };

  Status DecodeBlocks() {
    std::uint32_t ignored = 0;
    if (!ReadBits(1, ignored)) return Status::kFailed;
    for (;;) {
      if (!ReadTree(ViewOf(main_)) || !ReadTree(ViewOf(length_))) return Status::kFailed;
      const Status status = DecodeSymbols();
      if (status != Status::kEnded) return status;
      std::uint32_t last = 0;
      if (!ReadBits(1, last)) return Status::kFailed;
      if (last == 1) return Status::kEnded;
    }
  }

  // Decodes main-tree symbols up to and including the end-of-block marker.
  Status DecodeSymbols() {
    const TreeView mainTree = ViewOf(main_);
    const TreeView lengthTree = ViewOf(length_);
    for (;;) {
      if (writePos_ >= kFlushThreshold && !Flush()) return Status::kStopped;
      const int symbol = DecodeSymbol(mainTree);
      if (symbol < 0) return Status::kFailed;
      if (symbol < kFirstDistanceClass) {
        output_[writePos_++] = static_cast<std::uint8_t>(symbol);
        ++decoded_;
        continue;
      }
      const int distanceClass = symbol - kFirstDistanceClass;
      std::uint32_t d = static_cast<std::uint32_t>(distanceClass);
      if (distanceClass >= 2) {
        std::uint32_t field = 0;
        if (!ReadBits(distanceClass - 1, field)) return Status::kFailed;
        if (distanceClass == kEndOfBlockClass && field == kEndOfBlockField) return Status::kEnded;
        d = (1u << (distanceClass - 1)) + field;
      }
      const int t = DecodeSymbol(lengthTree);
      if (t < 0) return Status::kFailed;
      if (!CopyMatch(static_cast<int>(d) + 1, t + kMinMatch)) return Status::kFailed;
    }
  }

  // Copies length bytes from backOffset bytes back. A reference further back than the output so far plus the
  // 256 zero bytes would read bytes that were never written: the decoding fails instead.
  bool CopyMatch(int backOffset, int length) {
    if (static_cast<std::uint64_t>(backOffset) > decoded_ + kZeroHistory) return false;
    int source = writePos_ - backOffset;
    if (source < 0) source += kFrameSize;
    std::uint8_t* out = output_.data();
    if (backOffset >= length || source > writePos_) {
      // No byte is read after it was written in this match: a plain forward copy does.
      std::memmove(out + writePos_, out + source, static_cast<std::size_t>(length));
    } else {
      for (int i = 0; i < length; ++i) out[writePos_ + i] = out[source + i];
    }
    writePos_ += length;
    decoded_ += static_cast<std::uint64_t>(length);
    return true;
  }

  // Passes the full frame on (except the first, which holds nothing yet) and moves the bytes above it down.
  // Returns false when the writer asked to stop.
  bool Flush() {
    if (!firstFrame_ && writer_(output_.data(), kFrameSize) == 1) return false;
    firstFrame_ = false;
    std::memmove(output_.data(), output_.data() + kFrameSize, static_cast<std::size_t>(writePos_ - kFrameSize));
    writePos_ -= kFrameSize;
    return true;
  }

  // Reads a tree description of tree.lengths.size() symbols through its own pre-tree and builds the tables.
  bool ReadTree(const TreeView& tree) {
    const TreeView pre = ViewOf(pre_);
    std::uint32_t zp = 0;
    if (!ReadBits(5, zp)) return false;
    const int coded = kPreSymbols - static_cast<int>(std::min<std::uint32_t>(zp, kPreSymbols));
    std::fill(pre.lengths.begin(), pre.lengths.end(), std::uint8_t{0});
    for (int i = 0; i < coded; ++i) {
      std::uint32_t length = 0;
      if (!ReadBits(3, length)) return false;
      if (length == 7) {
        // Lengths from 7 up go on in 1-bits; one above 16 is no code length at all.
        std::uint32_t bit = 1;
        while (bit == 1) {
          if (!ReadBits(1, bit)) return false;
          length += bit;
          if (length > kMaxCodeLength) return false;
        }
      }
      pre.lengths[i] = static_cast<std::uint8_t>(length);
    }
    if (!BuildTree(pre)) return false;

    const int symbols = static_cast<int>(tree.lengths.size());
    std::uint32_t z = 0;
    if (!ReadBits(9, z)) return false;
    const int count = symbols - static_cast<int>(std::min<std::uint32_t>(z, static_cast<std::uint32_t>(symbols)));
    std::fill(tree.lengths.begin(), tree.lengths.end(), std::uint8_t{0});
    int i = 0;
    while (i < count) {
      const int item = DecodeSymbol(pre);
      if (item < 0) return false;
      if (item >= 3) {
        tree.lengths[i++] = static_cast<std::uint8_t>(item - 2);
        continue;
      }
      std::uint32_t run = 1;
      if (item == kShortZeroRun || item == kLongZeroRun) {
        if (!ReadBits(item == kShortZeroRun ? 4 : 9, run)) return false;
        run += item == kShortZeroRun ? kShortRunBase : kLongRunBase;
      }
      // A run past the coded symbols belongs to no valid stream.
      if (run > static_cast<std::uint32_t>(count - i)) return false;
      i += static_cast<int>(run);  // the lengths are zero already
    }
    return BuildTree(tree);
  }

  // Decodes one symbol: one primary-table look-up on the next 8 bits, then for a longer code a walk of the
  // node array one bit at a time. Returns -1 on failure.
  int DecodeSymbol(const TreeView& tree) {
    if (bitCount_ < kPrimaryBits && !TakeLookaheadByte()) return -1;
    const std::uint16_t entry = tree.primary[bitBuffer_ & 0xFF];
    if (entry <= kLeafLimit) {
      if (!Consume(entry >> 11)) return -1;
      return entry & 0x7FF;
    }
    if (!Consume(kPrimaryBits)) return -1;
    // Pairs are handed out in build order, so every step goes to a higher position and the walk ends.
    int position = entry - kPairBase;
    for (;;) {
      if (bitCount_ == 0 && !TakeWalkByte()) return -1;
      const int bit = static_cast<int>(bitBuffer_ & 1u);
      if (!Consume(1)) return -1;
      const int next = tree.nodes[position + bit];
      if (next <= 0) return -next;
      position = next;
    }
  }

  // --- Bit reader -------------------------------------------------------------------------------------------
  // The bit buffer holds up to 16 unread bits, the next one in bit 0. Once the input is exhausted, the bytes
  // added to it have the value 0 and are counted in padBits_: they always stand above the real bits, and
  // Consume refuses to take any of them. This is the one place that notices the end of the input.

  // Reads an n-bit field (1 to 16), least significant bit first, refilling the bit buffer 16 bits at a time.
  bool ReadBits(int n, std::uint32_t& value) {
    const std::uint32_t mask = (1u << n) - 1;
    if (bitCount_ >= n) {
      value = bitBuffer_ & mask;
      return Consume(n);
    }
    // Two more bytes as one little-endian word; when one byte is left it is carried ahead of the refilled data.
    int wordPad = 0;
    const std::uint32_t low = NextInputByte(wordPad);
    const std::uint32_t high = NextInputByte(wordPad);
    const std::uint32_t all = bitBuffer_ | ((low | (high << 8)) << bitCount_);
    padBits_ += wordPad;
    bitBuffer_ = all;
    bitCount_ += 16;
    value = all & mask;
    return Consume(n);
  }

  // Takes n bits off the bit buffer; fails if any of them lies past the end of the input.
  bool Consume(int n) {
    if (n > bitCount_ - padBits_) return false;
    bitBuffer_ >>= n;
    bitCount_ -= n;
    return true;
  }

  // A symbol look-up wants 8 bits: adds one byte above the valid bits. Past the end of the input it goes on
  // with a zero byte while the lookahead allowance lasts.
  bool TakeLookaheadByte() {
    int pad = 0;
    const std::uint32_t byte = NextInputByte(pad);
    if (pad > 0 && --lookaheadAllowance_ == 0) return false;
    padBits_ += pad;
    bitBuffer_ |= byte << bitCount_;
    bitCount_ += 8;
    return true;
  }

  // The bit-by-bit walk of a long code takes a further byte only from real input.
  bool TakeWalkByte() {
    int pad = 0;
    const std::uint32_t byte = NextInputByte(pad);
    if (pad > 0) return false;
    bitBuffer_ |= byte;
    bitCount_ = 8;
    return true;
  }

  // The next byte of input, refilling the input buffer when it is empty; past the end a zero byte, with 8
  // added to pad.
  std::uint32_t NextInputByte(int& pad) {
    if (inputPos_ == inputEnd_ && !Refill()) {
      pad += 8;
      return 0;
    }
    return input_[inputPos_++];
  }

  bool Refill() {
    if (endOfInput_) return false;
    const int got = reader_(input_.data(), kPackedReadSize);
    inputPos_ = 0;
    inputEnd_ = std::clamp(got, 0, kPackedReadSize);
    if (got <= 0) endOfInput_ = true;
    return inputEnd_ > 0;
  }

  const ReadCallback& reader_;
  const WriteCallback& writer_;

  std::array<std::uint8_t, kOutputSize> output_;
  int writePos_ = 0;
  bool firstFrame_ = true;
  std::uint64_t decoded_ = 0;

  std::array<std::uint8_t, kPackedReadSize> input_;
  int inputPos_ = 0;
  int inputEnd_ = 0;
  bool endOfInput_ = false;
  std::uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
  int padBits_ = 0;
  int lookaheadAllowance_ = kLookaheadAllowance;

  Tree<kPreSymbols> pre_;
  Tree<kMainSymbols> main_;
  Tree<kLengthSymbols> length_;
};

}  // namespace

std::uint16_t DecodePacked(const ReadCallback& reader, const WriteCallback& writer) {
  Decoder decoder(reader, writer);
  return decoder.Run();
}

ReadCallback MemoryReader(std::span<const std::uint8_t> bytes, int chunk) {
  const auto most = static_cast<std::size_t>(std::clamp(chunk, 1, kPackedReadSize));
  return [bytes, most, served = std::size_t{0}](std::uint8_t* buffer, int size) mutable {
    const std::size_t n = std::min({most, static_cast<std::size_t>(std::max(size, 0)), bytes.size() - served});
    if (n > 0) std::memcpy(buffer, bytes.data() + served, n);
    served += n;
    return static_cast<int>(n);
  };
}

PackedDecoding DecodePackedBuffer(std::span<const std::uint8_t> packed, std::size_t stopAfter) {
  PackedDecoding decoding;
  decoding.result = DecodePacked(
      MemoryReader(packed),
      [&](const std::uint8_t* buffer, int size) {
        decoding.output.insert(decoding.output.end(), buffer, buffer + size);
        decoding.pieces.push_back(size);
        return decoding.output.size() > stopAfter ? 1 : 0;
      });
  return decoding;
}

}  // namespace tarnwell
