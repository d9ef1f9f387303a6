// ISA-L's inflater (on Linux) against zlib's, through the decompressing stream: on intact streams,
// on streams cut short, and on hand-made streams that break each rule of the deflate format that zlib enforces,
// every read must give zlib's bytes, count, error and position, whatever the sizes of the reads.
#include "platform/inflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "archive_builder/compress.h"
#include "platform/decompression_stream.h"
#include "platform/errors.h"
#include "platform/memory_stream.h"
#include "support/pattern.h"

namespace tarnwell {
namespace {

// Writes deflate data: fields least significant bit first, Huffman codes most significant bit first.
class BitWriter {
 public:
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  void Code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  void Byte(std::uint8_t value) {
    Align();
    bytes_.push_back(value);
  }
  void Align() { used_ = 0; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  void Bit(std::uint32_t bit) {
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (bit << used_));
    used_ = (used_ + 1) % 8;
  }
  std::vector<std::uint8_t> bytes_;
  int used_ = 0;
};

// The canonical codes of a set of code lengths (0: no code), also for sets that are not complete.
std::vector<std::uint32_t> Canonical(const std::vector<int>& lengths) {
  std::vector<std::uint32_t> codes(lengths.size());
  std::uint32_t code = 0;
  for (int length = 1; length <= 15; ++length) {
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] == length) codes[s] = code++;
    }
    code <<= 1;
  }
  return codes;
}

// A dynamic block. Its code lengths go out through a code-length code (FullClLengths unless the case gives its
// own) as one symbol each, unless the case gives the symbols itself. items are lit/len symbols; a length symbol
// takes the next item as its distance symbol (no extra bits: lengths 3..10, distances 1..4), unless it is the
// last. tail holds codes (value, bits) written after the items, for codes that the block's tables do not have.
struct Dynamic {
  std::vector<int> litLen;     // lengths of lit/len symbols 0..HLIT + 256
  std::vector<int> dist;       // lengths of distance symbols 0..HDIST
  std::vector<int> clSymbols;  // code-length symbols, each of 16..18 followed by its extra bits
  std::vector<int> clLengths;  // lengths of the code-length code, by symbol 0..18
  std::vector<int> items;
  std::vector<std::pair<std::uint32_t, int>> tail;
  bool last = true;
};

// Code lengths of the code-length code: 16 symbols of 4 bits (15, 17 and 18 have none), which is complete.
std::vector<int> FullClLengths() {
  std::vector<int> lengths(19, 4);
  lengths[15] = lengths[17] = lengths[18] = 0;
  return lengths;
}

void WriteDynamic(BitWriter& out, const Dynamic& block) {
  static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  out.Bits(block.last ? 1 : 0, 1);
  out.Bits(2, 2);
  out.Bits(static_cast<std::uint32_t>(block.litLen.size() - 257), 5);
  out.Bits(static_cast<std::uint32_t>(block.dist.size() - 1), 5);
  const std::vector<int> cl = block.clLengths.empty() ? FullClLengths() : block.clLengths;
  out.Bits(19 - 4, 4);
  for (int i = 0; i < 19; ++i) out.Bits(static_cast<std::uint32_t>(cl[kOrder[i]]), 3);
  const std::vector<std::uint32_t> clCodes = Canonical(cl);
  std::vector<int> symbols = block.clSymbols;
  if (symbols.empty()) {
    symbols.insert(symbols.end(), block.litLen.begin(), block.litLen.end());
    symbols.insert(symbols.end(), block.dist.begin(), block.dist.end());
  }
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const int s = symbols[i];
    out.Code(clCodes[s], cl[s]);
    if (s >= 16) out.Bits(static_cast<std::uint32_t>(symbols[++i]), s == 16 ? 2 : s == 17 ? 3 : 7);
  }
  const std::vector<std::uint32_t> litCodes = Canonical(block.litLen);
  const std::vector<std::uint32_t> distCodes = Canonical(block.dist);
  for (std::size_t i = 0; i < block.items.size(); ++i) {
    const int s = block.items[i];
    out.Code(litCodes[s], block.litLen[s]);
    // A length symbol that ends the items has its distance in the tail.
    if (s > 256 && i + 1 < block.items.size()) {
      const int d = block.items[++i];
      out.Code(distCodes[d], block.dist[d]);
    }
  }
  for (const auto& [code, bits] : block.tail) out.Code(code, bits);
}

// A fixed block of the given items (as in Dynamic: a length symbol 257..264 takes the next item as its distance
// symbol 0..3, which need no extra bits).
void WriteFixed(BitWriter& out, const std::vector<int>& items, bool last = true) {
  out.Bits(last ? 1 : 0, 1);
  out.Bits(1, 2);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int s = items[i];
    if (s < 144) out.Code(0x30 + static_cast<std::uint32_t>(s), 8);
    else if (s < 256) out.Code(0x190 + static_cast<std::uint32_t>(s - 144), 9);
    else if (s < 280) out.Code(static_cast<std::uint32_t>(s - 256), 7);
    else out.Code(0xC0 + static_cast<std::uint32_t>(s - 280), 8);
    if (s > 256) out.Code(static_cast<std::uint32_t>(items[++i]), 5);
  }
}

void WriteStored(BitWriter& out, const std::vector<std::uint8_t>& bytes, bool last, std::uint16_t nlenXor = 0) {
  out.Bits(last ? 1 : 0, 1);
  out.Bits(0, 2);
  out.Align();
  const auto length = static_cast<std::uint16_t>(bytes.size());
  const auto nlength = static_cast<std::uint16_t>(~length ^ nlenXor);
  out.Byte(static_cast<std::uint8_t>(length));
  out.Byte(static_cast<std::uint8_t>(length >> 8));
  out.Byte(static_cast<std::uint8_t>(nlength));
  out.Byte(static_cast<std::uint8_t>(nlength >> 8));
  for (std::uint8_t b : bytes) out.Byte(b);
}

// A zlib stream: header, the deflate data, and the Adler-32 of content (plus adlerXor).
std::vector<std::uint8_t> Zlib(std::vector<std::uint8_t> deflate, const std::string& content,
                               std::uint32_t adlerXor = 0, std::vector<std::uint8_t> header = {0x78, 0x9C}) {
  std::vector<std::uint8_t> stream = std::move(header);
  stream.insert(stream.end(), deflate.begin(), deflate.end());
  const std::uint32_t adler =
      static_cast<std::uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(content.data()),
                                         static_cast<uInt>(content.size()))) ^ adlerXor;
  for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<std::uint8_t>(adler >> shift));
  return stream;
}

// A small complete dynamic block for "ababa": literals a and b, a length-3 match at distance 2, end of block.
Dynamic Ababa() {
  Dynamic block;
  block.litLen.assign(258, 0);
  block.litLen['a'] = block.litLen['b'] = block.litLen[256] = block.litLen[257] = 2;
  block.dist = {1, 1};
  block.items = {'a', 'b', 257, 1, 256};
  return block;
}

std::vector<std::uint8_t> DynamicStream(const Dynamic& block, const std::string& content = "ababa") {
  BitWriter out;
  WriteDynamic(out, block);
  return Zlib(out.Take(), content);
}

std::vector<std::uint8_t> FixedStream(const std::vector<int>& items, const std::string& content) {
  BitWriter out;
  WriteFixed(out, items);
  return Zlib(out.Take(), content);
}

// What a sequence of operations gave: each result or error, the bytes read and the position after each.
std::string Outcomes(const std::vector<std::uint8_t>& bytes, InflaterMaker inflater,
                     const std::vector<std::function<std::int64_t(TStream&, std::vector<std::uint8_t>&)>>& steps) {
  TMemoryStream source(bytes);
  TDecompressionStream stream(source, inflater);
  std::string outcome;
  for (const auto& step : steps) {
    std::vector<std::uint8_t> got;
    try {
      outcome += std::to_string(step(stream, got));
    } catch (const Exception& error) {
      outcome += error.Kind() + ": " + error.Message();
      got.clear();
    }
    outcome += " [" + std::string(got.begin(), got.end()) + "] @" + std::to_string(stream.Position()) + "; ";
  }
  return outcome;
}

auto ReadOf(std::size_t count) {
  return [count](TStream& stream, std::vector<std::uint8_t>& got) -> std::int64_t {
    got.resize(count);
    got.resize(stream.Read(got.data(), count));
    return static_cast<std::int64_t>(got.size());
  };
}
auto Rewind() {
  return [](TStream& stream, std::vector<std::uint8_t>&) { return stream.Seek(0, soFromBeginning); };
}

// Read patterns: all at once; in pieces of 1, 2 and 3 bytes; exactly up to each length and on.
std::vector<std::vector<std::function<std::int64_t(TStream&, std::vector<std::uint8_t>&)>>> Patterns() {
  std::vector<std::vector<std::function<std::int64_t(TStream&, std::vector<std::uint8_t>&)>>> patterns;
  patterns.push_back({ReadOf(1 << 20), Rewind(), ReadOf(1 << 20)});
  for (std::size_t piece : {1, 2, 3}) patterns.push_back(std::vector(12, std::function(ReadOf(piece))));
  for (std::size_t first = 1; first <= 8; ++first) patterns.push_back({ReadOf(first), ReadOf(1), ReadOf(100)});
  return patterns;
}

void ExpectSameAsZlib(const std::vector<std::uint8_t>& stream, const std::string& what) {
  for (const auto& pattern : Patterns()) {
    EXPECT_EQ(Outcomes(stream, MakeIsalInflater, pattern), Outcomes(stream, MakeZlibInflater, pattern)) << what;
  }
}

bool ZlibRefuses(const std::vector<std::uint8_t>& stream) {
  return Outcomes(stream, MakeZlibInflater, {ReadOf(1 << 20)}).find("EDecompressionError") != std::string::npos;
}

TEST(Inflater, BreachesOfTheDeflateRulesGiveZlibsOutcome) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stream;
    bool refused;  // zlib raises its error somewhere
  };
  std::vector<Case> cases;
  cases.push_back({"intact dynamic block", DynamicStream(Ababa()), false});
  {
    Dynamic b = Ababa();
    b.litLen[257] = 0;  // three codes of two bits: incomplete
    b.items = {'a', 'b', 256};
    cases.push_back({"incomplete literal/length code", DynamicStream(b, "ab"), true});
  }
  {
    Dynamic b = Ababa();
    b.litLen['a'] = b.litLen['b'] = 1;  // over-subscribed
    cases.push_back({"over-subscribed literal/length code", DynamicStream(b), true});
  }
  {
    Dynamic b;
    b.litLen.assign(257, 0);
    b.litLen[256] = 1;  // one code of one bit: incomplete, which zlib allows
    b.dist = {0};
    b.items = {256};
    cases.push_back({"a lone end-of-block code", DynamicStream(b, ""), false});
  }
  {
    Dynamic b = Ababa();
    b.litLen.resize(259);
    b.litLen[256] = 0;
    b.litLen[258] = 2;
    b.items = {'a', 'b'};
    cases.push_back({"no end-of-block code", DynamicStream(b, "ab"), true});
  }
  {
    Dynamic b = Ababa();
    b.dist = {1};  // one distance code of one bit: allowed
    b.items = {'a', 'b', 257, 0, 256};
    cases.push_back({"a lone distance code", DynamicStream(b, "abbbb"), false});
  }
  {
    Dynamic b = Ababa();
    b.dist = {1};
    b.items = {'a', 'b', 257};
    b.tail = {{1, 1}};  // the one-bit code that is not there
    cases.push_back({"the missing half of a lone distance code", DynamicStream(b), true});
  }
  {
    Dynamic b = Ababa();
    b.dist = {0};  // no distance codes at all: allowed until a match needs one
    b.items = {'a', 'b', 256};
    cases.push_back({"no distance codes, no matches", DynamicStream(b, "ab"), false});
  }
  {
    Dynamic b = Ababa();
    b.dist = {0};
    b.items = {'a', 'b', 257};
    b.tail = {{0, 1}};
    cases.push_back({"no distance codes and a match", DynamicStream(b), true});
  }
  {
    // A block with distance codes, then one without any whose match uses a code of the block before.
    Dynamic first = Ababa();
    first.last = false;
    Dynamic second = Ababa();
    second.dist = {0};
    second.items = {'a', 257};
    second.tail = {{0, 1}};
    BitWriter out;
    WriteDynamic(out, first);
    WriteDynamic(out, second);
    cases.push_back({"no distance codes, then a match", Zlib(out.Take(), "ababaa"), true});
  }
  {
    Dynamic b = Ababa();
    b.dist = {2, 2, 2};  // incomplete with codes longer than one bit
    cases.push_back({"incomplete distance code", DynamicStream(b), true});
  }
  {
    Dynamic b = Ababa();
    b.litLen.resize(287, 0);  // HLIT 30: more length codes than there are
    cases.push_back({"287 literal/length codes", DynamicStream(b), true});
  }
  {
    Dynamic b = Ababa();
    b.dist.resize(31, 0);  // HDIST 30
    cases.push_back({"31 distance codes", DynamicStream(b), true});
  }
  {
    Dynamic b = Ababa();
    b.clSymbols = {16, 0};  // repeats the previous length, and there is none
    cases.push_back({"a repeat with nothing before it", DynamicStream(b), true});
  }
  {
    Dynamic b = Ababa();
    std::vector<int> symbols(b.litLen.begin(), b.litLen.end());
    symbols.insert(symbols.end(), b.dist.begin(), b.dist.end() - 1);
    symbols.push_back(1);
    symbols.push_back(16);  // repeats the last length 3 more times: past the end of the lengths
    symbols.push_back(0);
    b.clSymbols = symbols;
    cases.push_back({"a repeat past the last length", DynamicStream(b), true});
  }
  {
    Dynamic b = Ababa();
    b.clLengths = FullClLengths();
    b.clLengths[14] = 0;  // 15 codes of 4 bits: incomplete
    cases.push_back({"incomplete code-length code", DynamicStream(b), true});
  }
  {
    Dynamic b = Ababa();
    b.clLengths = FullClLengths();
    b.clLengths[15] = 4;  // 17 codes of 4 bits: over-subscribed
    cases.push_back({"over-subscribed code-length code", DynamicStream(b), true});
  }
  cases.push_back({"intact fixed block", FixedStream({'a', 'b', 257, 1, 256}, "ababa"), false});
  cases.push_back({"a distance before the start", FixedStream({'a', 257, 1, 256}, "aaaa"), true});
  cases.push_back({"a distance at the very start", FixedStream({257, 0, 256}, ""), true});
  cases.push_back({"fixed length code 286", FixedStream({'a', 286, 0, 256}, "a"), true});
  cases.push_back({"fixed distance code 30", FixedStream({'a', 'b', 257, 30, 256}, "ab"), true});
  {
    BitWriter out;
    WriteStored(out, {'x', 'y'}, true, 1);
    cases.push_back({"stored block lengths that disagree", Zlib(out.Take(), "xy"), true});
  }
  {
    BitWriter out;
    out.Bits(1, 1);
    out.Bits(3, 2);
    cases.push_back({"block type 3", Zlib(out.Take(), ""), true});
  }
  {
    BitWriter out;
    WriteStored(out, {}, false);
    WriteStored(out, {}, false);
    WriteFixed(out, {256}, false);
    WriteStored(out, {'q'}, true);
    cases.push_back({"empty blocks before the content", Zlib(out.Take(), "q"), false});
  }
  {
    BitWriter out;
    WriteFixed(out, {'a', 'b', 256}, false);
    out.Bits(1, 1);
    out.Bits(3, 2);
    cases.push_back({"a bad block right after the content", Zlib(out.Take(), "ab"), true});
  }
  {
    std::vector<std::uint8_t> stream = builder::CompressZlib(test::PatternBytes(3000), 9);
    stream.back() ^= 1;
    cases.push_back({"wrong Adler-32 after real content", stream, true});
  }
  const std::vector<std::uint8_t> deflate = [] {
    BitWriter out;
    WriteFixed(out, {'a', 'b', 257, 1, 256});
    return out.Take();
  }();
  cases.push_back({"wrong Adler-32", Zlib(deflate, "ababa", 1), true});
  cases.push_back({"window of 256 bytes (CINFO 0)", Zlib(deflate, "ababa", 0, {0x08, 0x1D}), false});
  cases.push_back({"window of 64 KB (CINFO 8)", Zlib(deflate, "ababa", 0, {0x88, 0x1C}), true});
  cases.push_back({"header check", Zlib(deflate, "ababa", 0, {0x78, 0x9D}), true});
  cases.push_back({"compression method 7", Zlib(deflate, "ababa", 0, {0x77, 0x85}), true});
  cases.push_back({"preset dictionary", Zlib(deflate, "ababa", 0, {0x78, 0xBB}), true});

  for (const Case& c : cases) {
    EXPECT_EQ(ZlibRefuses(c.stream), c.refused) << c.what;
    ExpectSameAsZlib(c.stream, c.what);
    // The same stream cut short at every byte.
    for (std::size_t length = 0; length < c.stream.size(); ++length) {
      ExpectSameAsZlib({c.stream.begin(), c.stream.begin() + static_cast<std::ptrdiff_t>(length)},
                       std::string(c.what) + ", cut to " + std::to_string(length));
    }
  }
}

// Real content over many input pieces, read in the sizes the program uses and in odd ones, intact and with one
// byte damaged at points spread over the stream.
TEST(Inflater, LargeStreamsIntactAndDamagedGiveZlibsOutcome) {
  const std::vector<std::uint8_t> content = test::PatternBytes(600000);
  const std::vector<std::uint8_t> intact = builder::CompressZlib(content, 6);
  ASSERT_GT(intact.size(), 2 * TInflateInput::kInputBufferBytes);
  const std::vector<std::function<std::int64_t(TStream&, std::vector<std::uint8_t>&)>> chunks(24, ReadOf(32768));
  const std::vector<std::function<std::int64_t(TStream&, std::vector<std::uint8_t>&)>> odd = {
      ReadOf(1), ReadOf(70001), ReadOf(65536), ReadOf(3), ReadOf(300000), ReadOf(1 << 20)};
  for (std::size_t at = 0; at <= intact.size(); at += intact.size() / 37 + 1) {
    std::vector<std::uint8_t> stream = intact;
    if (at < stream.size()) stream[at] ^= 0x55;
    for (const auto& pattern : {chunks, odd}) {
      EXPECT_EQ(Outcomes(stream, MakeIsalInflater, pattern), Outcomes(stream, MakeZlibInflater, pattern))
          << "damaged at " << at;
    }
  }
}

}  // namespace
}  // namespace tarnwell
