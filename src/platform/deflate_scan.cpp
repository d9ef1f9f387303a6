#include "platform/deflate_scan.h"

#include <algorithm>
#include <array>

#include "platform/bytes.h"

namespace tarnwell {
namespace {

// Entry kinds.
constexpr std::uint8_t kInvalid = 0;   // no code of the block has these bits
constexpr std::uint8_t kLiteral = 1;
constexpr std::uint8_t kLength = 2;    // value: the length's base, and its extra bits above bit 12
constexpr std::uint8_t kEnd = 3;       // end of block
constexpr std::uint8_t kDistance = 4;  // value: the distance's extra bits
constexpr std::uint8_t kLink = 5;      // the code goes on in a subtable

constexpr int kMaxCodeBits = 15;
constexpr int kLitLenRoot = 10;
constexpr int kDistRoot = 8;
constexpr int kCodeLengthRoot = 7;  // code-length codes have at most 7 bits: no subtables
constexpr int kMaxLitLen = 286;
constexpr int kMaxDist = 30;

using Entry = TDeflateScan::Entry;

constexpr int kExtraShift = 12;

Entry LitLenEntry(int symbol) {
  static constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  if (symbol < 256) return {kLiteral, 0, 0};
  if (symbol == 256) return {kEnd, 0, 0};
  if (symbol < kMaxLitLen) {
    const int at = symbol - 257;
    return {kLength, 0, static_cast<std::uint16_t>(kLengthBase[at] | (kLengthExtra[at] << kExtraShift))};
  }
  return {kInvalid, 0, 0};  // 286 and 287: codes of the fixed table that stand for nothing
}

Entry DistEntry(int symbol) {
  if (symbol < kMaxDist) return {kDistance, 0, static_cast<std::uint16_t>(symbol < 4 ? 0 : symbol / 2 - 1)};
  return {kInvalid, 0, 0};
}

std::uint32_t Reversed(std::uint32_t code, int bits) {
  std::uint32_t result = 0;
  for (int i = 0; i < bits; ++i, code >>= 1) result = (result << 1) | (code & 1);
  return result;
}

enum class CodeKind { kCodeLengths, kLitLen, kDist };

// Builds the table of the code with the given lengths, as zlib's inflate accepts it: false for an
// over-subscribed set, and for an incomplete one unless it is a lit/len or distance set whose longest code has
// one bit (or a distance set with no code at all). Patterns that no code has become kInvalid entries.
// For a lit/len code, literalCode and literalBits (when given) receive each literal's code and length.
template <typename Describe>
bool Build(const std::uint8_t* lengths, int count, CodeKind kind, int rootBits, Describe describe,
           std::vector<Entry>& table, std::uint16_t* literalCode = nullptr, std::uint8_t* literalBits = nullptr) {
  std::array<int, kMaxCodeBits + 1> perLength{};
  for (int s = 0; s < count; ++s) ++perLength[lengths[s]];
  int longest = kMaxCodeBits;
  while (longest > 0 && perLength[longest] == 0) --longest;
  int left = 1;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    left = (left << 1) - perLength[bits];
    if (left < 0) return false;  // over-subscribed
  }
  if (longest == 0) {
    // No code at all, which zlib allows of distances alone: every pattern is one the block does not have.
    table.assign(std::size_t{1} << rootBits, Entry{});
    return kind == CodeKind::kDist;
  }
  if (left > 0 && (kind == CodeKind::kCodeLengths || longest != 1)) return false;  // incomplete

  std::array<std::uint32_t, kMaxCodeBits + 2> next{};
  perLength[0] = 0;
  for (int bits = 1, code = 0; bits <= kMaxCodeBits; ++bits) {
    code = (code + perLength[bits - 1]) << 1;
    next[bits] = static_cast<std::uint32_t>(code);
  }
  // Subtables first: how many index bits each root entry with longer codes behind it needs.
  const std::uint32_t rootSize = 1u << rootBits;
  std::array<std::uint8_t, 1 << kLitLenRoot> subBits{};
  std::array<std::uint32_t, kMaxLitLen + 2> codes{};
  for (int s = 0; s < count; ++s) {
    const int bits = lengths[s];
    if (bits == 0) continue;
    codes[s] = Reversed(next[bits]++, bits);
    if (bits > rootBits) {
      std::uint8_t& sub = subBits[codes[s] & (rootSize - 1)];
      sub = std::max<std::uint8_t>(sub, static_cast<std::uint8_t>(bits - rootBits));
    }
  }
  std::uint32_t size = rootSize;
  table.assign(rootSize, Entry{});
  for (std::uint32_t i = 0; i < rootSize; ++i) {
    if (subBits[i] == 0) continue;
    table[i] = {kLink, subBits[i], static_cast<std::uint16_t>(size)};
    size += 1u << subBits[i];
  }
  table.resize(size);
  if (literalCode != nullptr) {
    for (int s = 0; s < 256; ++s) {
      literalBits[s] = s < count ? lengths[s] : 0;
      literalCode[s] = static_cast<std::uint16_t>(literalBits[s] != 0 ? codes[s] : 0);
    }
  }
  for (int s = 0; s < count; ++s) {
    const int bits = lengths[s];
    if (bits == 0) continue;
    Entry entry = describe(s);
    entry.bits = static_cast<std::uint8_t>(bits);
    if (bits <= rootBits) {
      for (std::uint32_t i = codes[s]; i < rootSize; i += 1u << bits) table[i] = entry;
    } else {
      const Entry& link = table[codes[s] & (rootSize - 1)];
      for (std::uint32_t i = codes[s] >> rootBits; i < (1u << link.bits); i += 1u << (bits - rootBits)) {
        table[link.value + i] = entry;
      }
    }
  }
  return true;
}

struct FixedTables {
  std::vector<Entry> litLen, dist;
  std::array<std::uint16_t, 256> literalCode{};
  std::array<std::uint8_t, 256> literalBits{};
  FixedTables() {
    std::array<std::uint8_t, 288> litLengths{};
    for (int s = 0; s < 288; ++s) litLengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    Build(litLengths.data(), 288, CodeKind::kLitLen, kLitLenRoot, LitLenEntry, litLen, literalCode.data(),
          literalBits.data());
    std::array<std::uint8_t, 32> distLengths;
    distLengths.fill(5);
    Build(distLengths.data(), 32, CodeKind::kDist, kDistRoot, DistEntry, dist);
  }
};

const FixedTables& Fixed() {
  static const FixedTables tables;
  return tables;
}

}  // namespace

// Bits are taken least significant first from the bytes [next, end), buffered in bits.
struct TDeflateScan::Reader {
  const std::uint8_t* start;
  const std::uint8_t* next;
  const std::uint8_t* end;
  std::uint64_t bits = 0;
  int count = 0;

  Reader(const std::uint8_t* data, std::size_t size, int bitOffset) : start(data), next(data), end(data + size) {
    if (bitOffset != 0) {
      bits = *next++ >> bitOffset;
      count = 8 - bitOffset;
    }
  }
  // Fills the buffer to at least 56 bits; only while 8 bytes are left.
  void Refill() {
    bits |= LoadLE64(next) << count;
    next += (63 - count) >> 3;
    count |= 56;
  }
  bool Need(int wanted) {
    if (count >= wanted) return true;
    if (end - next >= 8) {
      Refill();
      return true;
    }
    while (count < wanted) {
      if (next == end) return false;
      bits |= std::uint64_t{*next++} << count;
      count += 8;
    }
    return true;
  }
  std::uint32_t Peek(int wanted) const { return static_cast<std::uint32_t>(bits & ((1ull << wanted) - 1)); }
  void Drop(int used) {
    bits >>= used;
    count -= used;
  }
  std::uint32_t Take(int wanted) {
    const std::uint32_t value = Peek(wanted);
    Drop(wanted);
    return value;
  }
  std::size_t Position() const { return static_cast<std::size_t>(next - start) * 8 - static_cast<std::size_t>(count); }
  std::size_t BytesLeft() const { return static_cast<std::size_t>(end - next) + static_cast<std::size_t>(count) / 8; }
  // Goes back to the bit at position (counted from start), which lies before where the reader stands.
  void Seek(std::size_t position) {
    next = start + position / 8;
    bits = 0;
    count = 0;
    if (position % 8 != 0) {
      bits = *next++ >> (position % 8);
      count = 8 - static_cast<int>(position % 8);
    }
  }
  // Skips whole bytes; the reader stands on a byte boundary.
  void SkipBytes(std::size_t bytes) {
    const auto buffered = static_cast<std::size_t>(count) / 8;
    if (bytes <= buffered) {
      Drop(static_cast<int>(bytes * 8));
      return;
    }
    next += bytes - buffered;
    bits = 0;
    count = 0;
  }
};

namespace {

inline Entry LookupIn(const Entry* table, int rootBits, std::uint64_t bits) {
  const Entry entry = table[bits & ((1u << rootBits) - 1)];
  if (entry.kind != kLink) return entry;
  return table[entry.value + ((bits >> rootBits) & ((1u << entry.bits) - 1))];
}

Entry Lookup(const std::vector<Entry>& table, int rootBits, std::uint64_t bits) {
  return LookupIn(table.data(), rootBits, bits);
}

}  // namespace

void TDeflateScan::Reset() {
  FState = State::kScanning;
  FMode = Mode::kHeader;
  FLast = false;
  FStoredLeft = 0;
  FBitOffset = 0;
  FVerified = 0;
}

TDeflateScan::Step TDeflateScan::ScanHeader(Reader& r) {
  if (!r.Need(3)) return Step::kShort;
  const bool last = r.Take(1) == 1;
  switch (r.Take(2)) {
    case 0: {
      r.Drop(r.count % 8);
      if (!r.Need(32)) return Step::kShort;
      const std::uint32_t length = r.Take(16);
      if (r.Take(16) != (~length & 0xFFFF)) return Step::kRefused;
      FStoredLeft = length;
      FLast = last;
      FMode = Mode::kStored;
      return Step::kDone;
    }
    case 1:
      FLitLen = Fixed().litLen;
      FDist = Fixed().dist;
      FLiteralCode = Fixed().literalCode;
      FLiteralBits = Fixed().literalBits;
      FLast = last;
      FMode = Mode::kCoded;
      return Step::kDone;
    case 2: break;
    default: return Step::kRefused;
  }
  if (!r.Need(14)) return Step::kShort;
  const int litLens = static_cast<int>(r.Take(5)) + 257;
  const int dists = static_cast<int>(r.Take(5)) + 1;
  const int codeLengthCodes = static_cast<int>(r.Take(4)) + 4;
  if (litLens > kMaxLitLen || dists > kMaxDist) return Step::kRefused;
  static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::array<std::uint8_t, 19> codeLengths{};
  for (int i = 0; i < codeLengthCodes; ++i) {
    if (!r.Need(3)) return Step::kShort;
    codeLengths[kOrder[i]] = static_cast<std::uint8_t>(r.Take(3));
  }
  std::vector<Entry> codeTable;
  const auto plain = [](int symbol) { return Entry{kLiteral, 0, static_cast<std::uint16_t>(symbol)}; };
  if (!Build(codeLengths.data(), 19, CodeKind::kCodeLengths, kCodeLengthRoot, plain, codeTable)) {
    return Step::kRefused;
  }
  std::array<std::uint8_t, kMaxLitLen + kMaxDist> lengths{};
  for (int have = 0; have < litLens + dists;) {
    if (!r.Need(kCodeLengthRoot)) return Step::kShort;
    const Entry entry = codeTable[r.Peek(kCodeLengthRoot)];
    r.Drop(entry.bits);
    const int symbol = entry.value;
    if (symbol < 16) {
      lengths[have++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    const int extra = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
    if (!r.Need(extra)) return Step::kShort;
    const int repeat = static_cast<int>(r.Take(extra)) + (symbol == 18 ? 11 : 3);
    if (symbol == 16 && have == 0) return Step::kRefused;
    if (have + repeat > litLens + dists) return Step::kRefused;
    const std::uint8_t value = symbol == 16 ? lengths[have - 1] : 0;
    std::fill_n(lengths.begin() + have, repeat, value);
    have += repeat;
  }
  if (lengths[256] == 0) return Step::kRefused;
  if (!Build(lengths.data(), litLens, CodeKind::kLitLen, kLitLenRoot, LitLenEntry, FLitLen, FLiteralCode.data(),
             FLiteralBits.data()) ||
      !Build(lengths.data() + litLens, dists, CodeKind::kDist, kDistRoot, DistEntry, FDist)) {
    return Step::kRefused;
  }
  FLast = last;
  FMode = Mode::kCoded;
  return Step::kDone;
}

// Passes the symbols of a block's data up to its end; on kShort and kRefused the reader stands at the start of
// the symbol that was cut, that lacks its content, or that was refused.
TDeflateScan::Step TDeflateScan::ScanCoded(Reader& r, const Content& content) {
  std::uint64_t at = FVerified;
  // While 8 bytes are left, every symbol has all its bits after a refill: the reader's fields are kept in
  // locals, the hot loop of the scan.
  {
    const Entry* const litLen = FLitLen.data();
    const Entry* const dist = FDist.data();
    const std::uint16_t* const literalCode = FLiteralCode.data();
    const std::uint8_t* const literalBits = FLiteralBits.data();
    const std::uint8_t* next = r.next;
    std::uint64_t bits = r.bits;
    int count = r.count;
    const auto leave = [&](int back, Step step) {
      r.next = next;
      r.bits = bits;
      r.count = count;
      if (back != 0) r.Seek(r.Position() - static_cast<std::size_t>(back));
      FVerified = at;
      return step;
    };
    while (r.end - next >= 8) {
      bits |= LoadLE64(next) << count;
      next += (63 - count) >> 3;
      count |= 56;
      // A refill leaves at least 56 bits: room for three literals of 15 bits at most. A literal is the byte
      // that the content holds: only its code is compared.
      int literals = 0;
      for (; literals < 3 && at - content.start < content.size; ++literals) {
        const std::uint8_t byte = content.bytes[at - content.start];
        const int length = literalBits[byte];
        if (length == 0 || (bits & ((1u << length) - 1)) != literalCode[byte]) break;
        bits >>= length;
        count -= length;
        ++at;
      }
      if (literals > 0) continue;
      const Entry code = LookupIn(litLen, kLitLenRoot, bits);
      if (code.kind == kLiteral) return leave(0, at - content.start < content.size ? Step::kRefused : Step::kShort);
      if (code.kind == kEnd) {
        bits >>= code.bits;
        count -= code.bits;
        FMode = Mode::kHeader;
        return leave(0, Step::kDone);
      }
      if (code.kind != kLength) return leave(0, Step::kRefused);
      const int extra = code.value >> kExtraShift;
      bits >>= code.bits;
      const std::uint32_t length =
          (code.value & ((1u << kExtraShift) - 1)) + static_cast<std::uint32_t>(bits & ((1u << extra) - 1));
      bits >>= extra;
      count -= code.bits + extra;
      const Entry distance = LookupIn(dist, kDistRoot, bits);
      if (distance.kind != kDistance) return leave(code.bits + extra, Step::kRefused);
      bits >>= distance.bits + distance.value;
      count -= distance.bits + distance.value;
      at += length;
    }
    leave(0, Step::kDone);
  }
  // The last bytes: each symbol is taken whole or not at all.
  for (;;) {
    const Reader symbolStart = r;
    if (at - content.start < content.size) {
      const std::uint8_t byte = content.bytes[at - content.start];
      const int length = FLiteralBits[byte];
      if (length != 0 && r.Need(length) && r.Peek(length) == FLiteralCode[byte]) {
        r.Drop(length);
        FVerified = ++at;
        continue;
      }
    }
    if (!r.Need(kMaxCodeBits)) {
      r = symbolStart;
      return Step::kShort;
    }
    const Entry code = Lookup(FLitLen, kLitLenRoot, r.bits);
    if (code.kind == kLiteral) {
      r = symbolStart;
      return at - content.start < content.size ? Step::kRefused : Step::kShort;
    }
    if (code.kind == kEnd) {
      r.Drop(code.bits);
      FMode = Mode::kHeader;
      return Step::kDone;
    }
    if (code.kind != kLength) {
      r = symbolStart;
      return Step::kRefused;
    }
    const int extra = code.value >> kExtraShift;
    if (!r.Need(code.bits + extra + kMaxCodeBits)) {
      r = symbolStart;
      return Step::kShort;
    }
    r.Drop(code.bits);
    const std::uint32_t length = (code.value & ((1u << kExtraShift) - 1)) + r.Take(extra);
    const Entry distance = Lookup(FDist, kDistRoot, r.bits);
    if (distance.kind != kDistance) {
      r = symbolStart;
      return Step::kRefused;
    }
    if (!r.Need(distance.bits + distance.value)) {
      r = symbolStart;
      return Step::kShort;
    }
    r.Drop(distance.bits + distance.value);
    at += length;
    FVerified = at;
  }
}

std::size_t TDeflateScan::Scan(const std::uint8_t* data, std::size_t size, const std::uint8_t* content,
                                std::uint64_t contentStart, std::size_t contentSize) {
  if (FState == State::kEnded) return size;
  if (FState == State::kRefused || size == 0) return 0;
  const Content known{content, contentStart, contentSize};
  Reader r(data, size, FBitOffset);
  for (;;) {
    Step step = Step::kDone;
    if (FMode == Mode::kHeader) {
      // A header is taken whole or not at all.
      const Reader headerStart = r;
      step = ScanHeader(r);
      if (step != Step::kDone) r = headerStart;
    } else if (FMode == Mode::kStored) {
      const std::size_t taken = std::min<std::size_t>(r.BytesLeft(), FStoredLeft);
      r.SkipBytes(taken);
      FStoredLeft -= static_cast<std::uint32_t>(taken);
      FVerified += taken;
      if (FStoredLeft > 0) break;
      FMode = Mode::kHeader;
    } else {
      step = ScanCoded(r, known);
    }
    if (step == Step::kRefused) FState = State::kRefused;
    if (step != Step::kDone) break;
    if (FMode == Mode::kHeader && FLast) {
      FState = State::kEnded;
      return size;
    }
  }
  const std::size_t position = r.Position();
  FBitOffset = static_cast<int>(position % 8);
  return position / 8;
}

}  // namespace tarnwell
