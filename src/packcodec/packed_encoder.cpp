#include "packcodec/packed_encoder.h"

#include <algorithm>
#include <bit>

#include "packcodec/code_lengths.h"
#include "packcodec/packed_format.h"

namespace tarnwell {
namespace {

using namespace packed;

// A 3-byte match further back than this costs more than its three literals.
constexpr int kFarShortMatch = 4096;

// Pre-tree lengths up to 6 fit their 3-bit field; 7 takes one more bit.
constexpr int kMaxPreCodeLength = 7;

constexpr int kHashBits = 15;
constexpr int kWindowMask = 0x7FFF;

// Bits go into each byte least significant first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  // An n-bit field, least significant bit first.
  void Put(std::uint32_t value, int n) {
    buffer_ |= static_cast<std::uint64_t>(value) << count_;
    count_ += n;
    while (count_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
      count_ -= 8;
    }
  }

  // Fills the last byte with zero bits.
  void Finish() {
    if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_));
    buffer_ = 0;
    count_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
};

// The canonical codes of lengths (shortest first, within one length the highest symbol first), stored
// bit-reversed so that BitWriter::Put sends the leading bit first.
std::vector<std::uint16_t> StreamCodes(const std::vector<std::uint8_t>& lengths) {
  const int n = static_cast<int>(lengths.size());
  std::vector<std::uint16_t> codes(static_cast<std::size_t>(n), 0);
  std::uint32_t code = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    for (int symbol = n - 1; symbol >= 0; --symbol) {
      if (lengths[symbol] != length) continue;
      std::uint32_t reversed = 0;
      for (int bit = 0; bit < length; ++bit) reversed |= ((code >> bit) & 1u) << (length - 1 - bit);
      codes[symbol] = static_cast<std::uint16_t>(reversed);
      ++code;
    }
    code <<= 1;
  }
  return codes;
}

// One coded tree: lengths and stream codes.
struct Code {
  std::vector<std::uint8_t> lengths;
  std::vector<std::uint16_t> codes;

  void Put(BitWriter& bits, int symbol) const { bits.Put(codes[symbol], lengths[symbol]); }
};

Code MakeCode(const std::vector<std::uint32_t>& freq, int limit) {
  Code code;
  code.lengths = LimitedCodeLengths(freq, limit);
  code.codes = StreamCodes(code.lengths);
  return code;
}

// Writes the description of a tree: its pre-tree, then its code lengths as pre-tree symbols with zero runs.
void WriteTreeDescription(BitWriter& bits, const std::vector<std::uint8_t>& lengths) {
  const int n = static_cast<int>(lengths.size());
  int coded = n;
  while (coded > 0 && lengths[coded - 1] == 0) --coded;

  struct Item {
    int symbol;
    std::uint32_t field;
  };
  std::vector<Item> items;
  for (int i = 0; i < coded;) {
    if (lengths[i] != 0) {
      items.push_back({lengths[i] + 2, 0});
      ++i;
      continue;
    }
    int run = 0;
    while (i + run < coded && lengths[i + run] == 0) ++run;
    i += run;
    while (run > 0) {
      if (run >= kLongRunBase) {
        const int take = std::min(run, kMaxLongRun);
        items.push_back({kLongZeroRun, static_cast<std::uint32_t>(take - kLongRunBase)});
        run -= take;
      } else if (run >= kShortRunBase) {
        const int take = std::min(run, kMaxShortRun);
        items.push_back({kShortZeroRun, static_cast<std::uint32_t>(take - kShortRunBase)});
        run -= take;
      } else {
        items.push_back({0, 0});
        --run;
      }
    }
  }

  std::vector<std::uint32_t> freq(kPreSymbols, 0);
  for (const Item& item : items) ++freq[item.symbol];
  const Code pre = MakeCode(freq, kMaxPreCodeLength);
  int preCoded = kPreSymbols;
  while (preCoded > 0 && pre.lengths[preCoded - 1] == 0) --preCoded;
  bits.Put(static_cast<std::uint32_t>(kPreSymbols - preCoded), 5);
  for (int symbol = 0; symbol < preCoded; ++symbol) {
    const int length = pre.lengths[symbol];
    if (length < 7) {
      bits.Put(static_cast<std::uint32_t>(length), 3);
    } else {
      bits.Put(7, 3);
      for (int extra = 7; extra < length; ++extra) bits.Put(1, 1);
      bits.Put(0, 1);
    }
  }
  bits.Put(static_cast<std::uint32_t>(n - coded), 9);
  for (const Item& item : items) {
    pre.Put(bits, item.symbol);
    if (item.symbol == kShortZeroRun) bits.Put(item.field, 4);
    if (item.symbol == kLongZeroRun) bits.Put(item.field, 9);
  }
}

// D = back offset - 1: class 0 or 1 for D of 0 or 1, else the number of significant bits of D.
int DistanceClass(std::uint32_t d) { return d < 2 ? static_cast<int>(d) : std::bit_width(d); }

// A literal (backOffset 0) or a match.
struct Item {
  std::uint16_t value;  // the literal byte or the match length
  std::uint16_t backOffset;
};

void WriteBlock(BitWriter& bits, const std::vector<Item>& items, bool last) {
  std::vector<std::uint32_t> mainFreq(kMainSymbols, 0);
  std::vector<std::uint32_t> lengthFreq(kLengthSymbols, 0);
  for (const Item& item : items) {
    if (item.backOffset == 0) {
      ++mainFreq[item.value];
    } else {
      ++mainFreq[kFirstDistanceClass + DistanceClass(item.backOffset - 1u)];
      ++lengthFreq[item.value - kMinMatch];
    }
  }
  ++mainFreq[kEndOfBlockSymbol];
  const Code mainCode = MakeCode(mainFreq, kMaxCodeLength);
  const Code lengthCode = MakeCode(lengthFreq, kMaxCodeLength);
  WriteTreeDescription(bits, mainCode.lengths);
  WriteTreeDescription(bits, lengthCode.lengths);

  for (const Item& item : items) {
    if (item.backOffset == 0) {
      mainCode.Put(bits, item.value);
      continue;
    }
    const std::uint32_t d = item.backOffset - 1u;
    const int distanceClass = DistanceClass(d);
    mainCode.Put(bits, kFirstDistanceClass + distanceClass);
    if (distanceClass >= 2) bits.Put(d - (1u << (distanceClass - 1)), distanceClass - 1);
    lengthCode.Put(bits, item.value - kMinMatch);
  }
  mainCode.Put(bits, kEndOfBlockSymbol);
  bits.Put(kEndOfBlockField, 14);
  bits.Put(last ? 1 : 0, 1);
}

// Finds matches over the input preceded by the 256 zero bytes of history.
class MatchFinder {
 public:
  MatchFinder(std::span<const std::uint8_t> input, const PackedEncoderOptions& options)
      : options_(options), head_(std::size_t{1} << kHashBits, -1), prev_(kWindowMask + 1, -1) {
    data_.reserve(kZeroHistory + input.size());
    data_.assign(kZeroHistory, 0);
    data_.insert(data_.end(), input.begin(), input.end());
    for (int pos = 0; pos < kZeroHistory; ++pos) Insert(pos);
  }

  int size() const { return static_cast<int>(data_.size()); }
  std::uint8_t at(int pos) const { return data_[pos]; }

  void Insert(int pos) {
    if (pos + kMinMatch > size()) return;
    const std::uint32_t hash = Hash(pos);
    prev_[pos & kWindowMask] = head_[hash];
    head_[hash] = pos;
  }

  // The longest match for pos among the chain of earlier positions with the same hash (length 0 if none).
  int Find(int pos, int& backOffset) const {
    const int limit = std::min(kMaxMatch, size() - pos);
    if (limit < kMinMatch) return 0;
    const std::uint8_t* here = data_.data() + pos;
    int best = kMinMatch - 1;
    int candidate = head_[Hash(pos)];
    for (int chain = options_.maxChain; candidate >= 0 && chain > 0; --chain) {
      const int distance = pos - candidate;
      if (distance > kMaxBackOffset) break;
      const std::uint8_t* there = data_.data() + candidate;
      if (there[best] == here[best]) {
        int length = 0;
        while (length < limit && there[length] == here[length]) ++length;
        if (length > best) {
          best = length;
          backOffset = distance;
          if (length >= limit || length >= options_.niceLength) break;
        }
      }
      const int next = prev_[candidate & kWindowMask];
      if (next >= candidate) break;  // the slot was reused by a newer position
      candidate = next;
    }
    if (best < kMinMatch || (best == kMinMatch && backOffset > kFarShortMatch)) return 0;
    return best;
  }

 private:
  std::uint32_t Hash(int pos) const {
    const std::uint32_t key = data_[pos] | (data_[pos + 1] << 8) | (data_[pos + 2] << 16);
    return (key * 2654435761u) >> (32 - kHashBits);
  }

  const PackedEncoderOptions& options_;
  std::vector<std::uint8_t> data_;
  std::vector<int> head_;
  std::vector<int> prev_;
};

class Encoder {
 public:
  Encoder(std::span<const std::uint8_t> input, const PackedEncoderOptions& options, PackedEncoderStats& stats)
      : options_(options), stats_(stats), finder_(input, options), bits_(out_) {}

  std::vector<std::uint8_t> Run() {
    bits_.Put(0, 1);  // the leading bit, which the decoder ignores
    int pos = kZeroHistory;
    int length = 0;
    int backOffset = 0;
    bool found = false;  // length and backOffset already hold the match at pos
    while (pos < finder_.size()) {
      if (!found) length = finder_.Find(pos, backOffset);
      found = false;
      if (length == 0) {
        Literal(pos);
        finder_.Insert(pos++);
        continue;
      }
      finder_.Insert(pos);
      if (length < options_.niceLength) {
        // One step of lazy evaluation: a longer match at the next position wins over this one.
        int nextOffset = 0;
        const int nextLength = finder_.Find(pos + 1, nextOffset);
        if (nextLength > length) {
          Literal(pos++);
          length = nextLength;
          backOffset = nextOffset;
          found = true;
          continue;
        }
      }
      Match(pos, length, backOffset);
      for (int i = 1; i < length; ++i) finder_.Insert(pos + i);
      pos += length;
    }
    EndBlock(true);
    bits_.Finish();
    return std::move(out_);
  }

 private:
  void Literal(int pos) {
    items_.push_back({finder_.at(pos), 0});
    ++stats_.literals;
    blockEnd_ = pos + 1;
    if (static_cast<int>(items_.size()) >= options_.maxBlockSymbols) EndBlock(false);
  }

  void Match(int pos, int length, int backOffset) {
    items_.push_back({static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(backOffset)});
    ++stats_.matches;
    if (pos - backOffset < kZeroHistory) ++stats_.matchesIntoZeroHistory;
    if (pos - backOffset < blockStart_) ++stats_.matchesIntoEarlierBlock;
    blockEnd_ = pos + length;
    if (static_cast<int>(items_.size()) >= options_.maxBlockSymbols) EndBlock(false);
  }

  void EndBlock(bool last) {
    WriteBlock(bits_, items_, last);
    items_.clear();
    ++stats_.blocks;
    blockStart_ = blockEnd_;
  }

  const PackedEncoderOptions& options_;
  PackedEncoderStats& stats_;
  MatchFinder finder_;
  std::vector<std::uint8_t> out_;
  BitWriter bits_;
  std::vector<Item> items_;
  int blockStart_ = kZeroHistory;
  int blockEnd_ = kZeroHistory;
};

}  // namespace

std::vector<std::uint8_t> EncodePacked(std::span<const std::uint8_t> input, const PackedEncoderOptions& options,
                                       PackedEncoderStats* stats) {
  PackedEncoderOptions checked = options;
  checked.maxBlockSymbols = std::max(checked.maxBlockSymbols, 1);
  checked.maxChain = std::max(checked.maxChain, 1);
  checked.niceLength = std::clamp(checked.niceLength, kMinMatch, kMaxMatch);
  PackedEncoderStats local;
  Encoder encoder(input, checked, stats != nullptr ? *stats : local);
  return encoder.Run();
}

}  // namespace tarnwell
