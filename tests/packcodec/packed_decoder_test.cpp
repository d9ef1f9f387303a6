#include "packcodec/packed_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "packcodec/packed_encoder.h"

namespace tarnwell {
namespace {

// ---- Hand-assembled streams -----------------------------------------------------------------------------------

// Bits in stream order; each byte is filled from its least significant bit up.
class Bits {
 public:
  // An n-bit field, least significant bit first.
  void Field(std::uint32_t value, int n) {
    for (int i = 0; i < n; ++i) Bit(((value >> i) & 1u) != 0);
  }
  // A code given as its bits in the order they are read, such as "110".
  void Code(const std::string& code) {
    if (code.empty()) throw std::logic_error("the test uses a symbol without a code");
    for (const char c : code) Bit(c == '1');
  }
  std::size_t count() const { return count_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void Bit(bool one) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    if (one) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (1u << (count_ % 8)));
    ++count_;
  }
  std::vector<std::uint8_t> bytes_;
  std::size_t count_ = 0;
};

// The codes of a set of lengths by the format's rule: shortest length first and, within one length, the highest
// symbol first; each code is the previous one plus one, shifted left when the length grows.
std::vector<std::string> CanonicalCodes(const std::vector<int>& lengths) {
  std::vector<std::string> codes(lengths.size());
  unsigned code = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int symbol = static_cast<int>(lengths.size()) - 1; symbol >= 0; --symbol) {
      if (lengths[symbol] != length) continue;
      for (int bit = length - 1; bit >= 0; --bit) codes[symbol] += ((code >> bit) & 1u) ? '1' : '0';
      ++code;
    }
    code <<= 1;
  }
  return codes;
}

std::vector<int> Lengths(int symbols, std::initializer_list<std::pair<int, int>> used) {
  std::vector<int> lengths(static_cast<std::size_t>(symbols), 0);
  for (const auto& [symbol, length] : used) lengths[symbol] = length;
  return lengths;
}

struct PreItem {
  int symbol;
  std::uint32_t field = 0;
};

// A tree description as it is written: Zp, the pre-tree's lengths, Z and the pre-tree items.
struct Description {
  std::vector<int> preLengths;
  std::uint32_t zp = 0;
  std::uint32_t z = 0;
  std::vector<PreItem> items;
};

void PutDescription(Bits& bits, const Description& description) {
  bits.Field(description.zp, 5);
  const int coded = 19 - static_cast<int>(std::min<std::uint32_t>(description.zp, 19));
  for (int i = 0; i < coded; ++i) {
    const int length = description.preLengths[i];
    if (length < 7) {
      bits.Field(static_cast<std::uint32_t>(length), 3);
    } else {
      bits.Field(7, 3);
      for (int extra = 7; extra < length; ++extra) bits.Field(1, 1);
      bits.Field(0, 1);
    }
  }
  bits.Field(description.z, 9);
  const std::vector<std::string> codes = CanonicalCodes(description.preLengths);
  for (const PreItem& item : description.items) {
    bits.Code(codes[item.symbol]);
    if (item.symbol == 1) bits.Field(item.field, 4);
    if (item.symbol == 2) bits.Field(item.field, 9);
  }
}

// A pre-tree in which every pre-tree symbol has a code: 13 of length 4 and 6 of length 5.
std::vector<int> FullPreTree() {
  std::vector<int> lengths(19, 4);
  std::fill(lengths.begin() + 13, lengths.end(), 5);
  return lengths;
}

// Describes lengths with the pre-tree pre: trailing zeros as Z, other zero runs with the run symbols that pre
// has codes for.
Description Describe(const std::vector<int>& lengths, const std::vector<int>& pre = FullPreTree()) {
  Description description;
  description.preLengths = pre;
  int coded = static_cast<int>(lengths.size());
  while (coded > 0 && lengths[coded - 1] == 0) --coded;
  description.z = static_cast<std::uint32_t>(lengths.size()) - static_cast<std::uint32_t>(coded);
  int preCoded = 19;
  while (preCoded > 0 && pre[preCoded - 1] == 0) --preCoded;
  description.zp = static_cast<std::uint32_t>(19 - preCoded);
  for (int i = 0; i < coded;) {
    if (lengths[i] != 0) {
      description.items.push_back({lengths[i] + 2});
      ++i;
      continue;
    }
    int run = 0;
    while (i + run < coded && lengths[i + run] == 0) ++run;
    i += run;
    while (run > 0) {
      int take = 1;
      int symbol = 0;
      if (pre[2] > 0 && run >= 20) {
        take = std::min(run, 531);
        symbol = 2;
      } else if (pre[1] > 0 && run >= 3) {
        take = std::min(run, 18);
        if (pre[0] == 0 && run - take > 0 && run - take < 3) take = run - 3;
        symbol = 1;
      }
      description.items.push_back({symbol, static_cast<std::uint32_t>(take - (symbol == 2 ? 20 : 3))});
      run -= take;
    }
  }
  return description;
}

// A stream written item by item, together with the output that it should decode to.
class HandStream {
 public:
  explicit HandStream(int leadingBit = 0) { bits.Field(static_cast<std::uint32_t>(leadingBit), 1); }

  void Block(const std::vector<int>& mainLengths, const std::vector<int>& lengthLengths,
             const std::vector<int>& pre = FullPreTree()) {
    PutDescription(bits, Describe(mainLengths, pre));
    PutDescription(bits, Describe(lengthLengths, pre));
    main_ = CanonicalCodes(mainLengths);
    length_ = CanonicalCodes(lengthLengths);
  }
  void Literal(int byte) {
    bits.Code(main_[byte]);
    expected.push_back(static_cast<std::uint8_t>(byte));
  }
  // A match given by its distance class and extra field: D = class for classes 0 and 1, else
  // 2^(class - 1) + field; it copies length bytes from D + 1 back.
  void Match(int distanceClass, std::uint32_t field, int length) {
    bits.Code(main_[256 + distanceClass]);
    std::uint32_t d = static_cast<std::uint32_t>(distanceClass);
    if (distanceClass >= 2) {
      bits.Field(field, distanceClass - 1);
      d = (1u << (distanceClass - 1)) + field;
    }
    bits.Code(length_[length - 3]);
    for (int i = 0; i < length; ++i) {
      const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(expected.size()) - static_cast<std::ptrdiff_t>(d) - 1;
      expected.push_back(from < 0 ? 0 : expected[static_cast<std::size_t>(from)]);
    }
  }
  // A match given by its back offset.
  void Copy(int backOffset, int length) {
    const auto d = static_cast<std::uint32_t>(backOffset - 1);
    const int distanceClass = d < 2 ? static_cast<int>(d) : std::bit_width(d);
    Match(distanceClass, distanceClass < 2 ? 0 : d - (1u << (distanceClass - 1)), length);
  }
  void EndBlock(bool last) {
    bits.Code(main_[271]);
    bits.Field(0x3FFF, 14);
    bits.Field(last ? 1 : 0, 1);
  }
  const std::string& MainCode(int symbol) const { return main_[symbol]; }

  Bits bits;
  std::vector<std::uint8_t> expected;

 private:
  std::vector<std::string> main_;
  std::vector<std::string> length_;
};

// Every main symbol coded: literals 0 to 239 in 8 bits, 240 to 271 in 9 bits (a walk of the node array).
std::vector<int> FullMainTree() {
  std::vector<int> lengths(272, 8);
  std::fill(lengths.begin() + 240, lengths.end(), 9);
  return lengths;
}

// Every length coded: lengths 3 and 4 in 7 bits, the others in 8.
std::vector<int> FullLengthTree() {
  std::vector<int> lengths(254, 8);
  lengths[0] = lengths[1] = 7;
  return lengths;
}

// Decodes packed; the writer stops the decoding after a few megabytes, so that a decoder that runs away fails
// the test instead of hanging it.
PackedDecoding Decode(const std::vector<std::uint8_t>& packed) { return DecodePackedBuffer(packed, 8u << 20); }

std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned start) {
  std::mt19937 random(start);
  std::vector<std::uint8_t> bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// ---- Tests ----------------------------------------------------------------------------------------------------

TEST(PackedDecoder, CanonicalCodesFollowTheFormatsExample) {
  const std::vector<int> pre = Lengths(19, {{1, 2}, {3, 3}, {4, 3}, {6, 1}});
  const std::vector<std::string> codes = CanonicalCodes(pre);
  EXPECT_EQ(codes[6], "0");
  EXPECT_EQ(codes[1], "10");
  EXPECT_EQ(codes[4], "110");
  EXPECT_EQ(codes[3], "111");

  // Both trees are described through that pre-tree (zero runs, lengths 1, 2 and 4); the main tree's codes are
  // 65 = "0", 271 = "10", 66 = "11". Any other code order decodes something else or fails.
  HandStream stream;
  stream.Block(Lengths(272, {{65, 1}, {66, 2}, {271, 2}}),
               Lengths(254, {{0, 1}, {1, 2}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}), pre);
  EXPECT_EQ(stream.MainCode(65), "0");
  EXPECT_EQ(stream.MainCode(271), "10");
  for (const int byte : {'A', 'B', 'A', 'A', 'B'}) stream.Literal(byte);
  stream.EndBlock(true);
  const PackedDecoding decoding = Decode(stream.bits.bytes());
  EXPECT_EQ(decoding.result, kPackedOk);
  EXPECT_EQ(std::string(decoding.output.begin(), decoding.output.end()), "ABAAB");
}

TEST(PackedDecoder, PreTreeLengthsOfSevenAndMoreUseTheOneBitExtension) {
  // Pre-tree lengths 1 to 9: 7 is written as 7 then a 0-bit, 8 as 7, 1, 0 and 9 as 7, 1, 1, 0.
  const std::vector<int> pre =
      Lengths(19, {{10, 1}, {11, 2}, {9, 3}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 8}, {5, 9}, {6, 9}});
  HandStream stream;
  stream.Block(FullMainTree(), FullLengthTree(), pre);
  for (const int byte : {112, 114, 101, 250, 0}) stream.Literal(byte);
  stream.Copy(5, 7);
  stream.EndBlock(true);
  const PackedDecoding decoding = Decode(stream.bits.bytes());
  EXPECT_EQ(decoding.result, kPackedOk);
  EXPECT_EQ(decoding.output, stream.expected);
}

TEST(PackedDecoder, DistanceClassesAndTheEndOfBlockMarker) {
  HandStream stream;
  stream.Block(FullMainTree(), FullLengthTree());
  for (int byte = 0; byte < 256; ++byte) stream.Literal(byte);
  stream.Match(0, 0, 256);  // back offset 1: the last byte 256 times
  stream.Match(1, 0, 3);    // back offset 2
  stream.Match(2, 1, 4);    // back offset 4
  for (int i = 0; i < 61; ++i) stream.Copy(256, 256);
  ASSERT_LT(stream.expected.size(), 16385u);
  stream.Match(15, 0, 10);       // back offset 16,385, from before the start: zeros first
  stream.Match(14, 0x1FFF, 20);  // all 13 extra bits set: an ordinary match, back offset 16,384
  for (int i = 0; i < 70; ++i) stream.Copy(255, 256);
  stream.Match(15, 0x3FFE, 256);  // the furthest back offset, 32,767
  stream.EndBlock(true);          // class 15 with all 14 bits set

  const PackedDecoding decoding = Decode(stream.bits.bytes());
  EXPECT_EQ(decoding.result, kPackedOk);
  ASSERT_EQ(decoding.output.size(), stream.expected.size());
  EXPECT_EQ(decoding.output, stream.expected);
  // The model agrees with the format where it matters: the class-15 match began with a zero from the history.
  EXPECT_EQ(stream.expected[256 + 256 + 3 + 4 + 61 * 256], 0);
}

TEST(PackedDecoder, BlocksFollowOneAnotherAndShareTheirHistory) {
  for (const int leadingBit : {0, 1}) {
    HandStream stream(leadingBit);
    stream.Block(FullMainTree(), FullLengthTree());
    for (const char c : std::string("history")) stream.Literal(c);
    stream.EndBlock(false);
    // The next block has trees of its own and copies from the first.
    stream.Block(Lengths(272, {{'!', 2}, {256 + 3, 2}, {256 + 1, 2}, {271, 2}}), Lengths(254, {{0, 1}, {4, 1}}));
    stream.Copy(7, 7);
    stream.Literal('!');
    stream.Copy(2, 3);
    stream.EndBlock(true);
    const PackedDecoding decoding = Decode(stream.bits.bytes());
    EXPECT_EQ(decoding.result, kPackedOk) << leadingBit;
    EXPECT_EQ(std::string(decoding.output.begin(), decoding.output.end()), "historyhistory!y!y") << leadingBit;
  }
}

// Rows of streams that must fail, and two close relatives that must not. On a failure the output decoded
// before it is still delivered.
TEST(PackedDecoder, InvalidTreesAndStreams) {
  const auto twoSymbolBlock = [](HandStream& stream) {
    stream.Block(Lengths(272, {{'A', 1}, {271, 1}}), Lengths(254, {{0, 1}, {1, 1}}));
  };
  struct Case {
    const char* name;
    std::function<void(HandStream&)> write;
    std::uint16_t result;
  };
  const std::vector<Case> cases = {
      {"two symbols of length 1",
       [&](HandStream& s) {
         twoSymbolBlock(s);
         s.Literal('A');
         s.EndBlock(true);
       },
       kPackedOk},
      {"Zp of 19: a pre-tree without codes",
       [](HandStream& s) { PutDescription(s.bits, {std::vector<int>(19, 0), 19, 0, {}}); }, kPackedFailed},
      {"Zp of 31 counts as 19",
       [](HandStream& s) { PutDescription(s.bits, {std::vector<int>(19, 0), 31, 0, {}}); }, kPackedFailed},
      {"Z of 272: a main tree without codes",
       [](HandStream& s) { PutDescription(s.bits, {FullPreTree(), 0, 272, {}}); }, kPackedFailed},
      {"Z of 511 counts as 272",
       [](HandStream& s) { PutDescription(s.bits, {FullPreTree(), 0, 511, {}}); }, kPackedFailed},
      {"a main tree with one used symbol",
       [](HandStream& s) { s.Block(Lengths(272, {{271, 1}}), Lengths(254, {{0, 1}, {1, 1}})); }, kPackedFailed},
      {"a length tree with one used symbol",
       [](HandStream& s) { s.Block(Lengths(272, {{'A', 1}, {271, 1}}), Lengths(254, {{0, 1}})); }, kPackedFailed},
      {"an incomplete tree",
       [](HandStream& s) {
         s.Block(Lengths(272, {{'A', 1}, {'B', 2}, {271, 3}}), Lengths(254, {{0, 1}, {1, 1}}));
       },
       kPackedFailed},
      {"an over-full tree (K = 131072)",
       [](HandStream& s) {
         s.Block(Lengths(272, {{'A', 1}, {'B', 1}, {'C', 1}, {271, 1}}), Lengths(254, {{0, 1}, {1, 1}}));
       },
       kPackedFailed},
      {"a pre-tree length above 16",
       [](HandStream& s) { PutDescription(s.bits, Describe(FullMainTree(), Lengths(19, {{10, 1}, {11, 1}, {12, 17}}))); },
       kPackedFailed},
      {"a zero run past the coded symbols",
       [](HandStream& s) {
         PutDescription(s.bits, Describe(FullMainTree()));
         PutDescription(s.bits, {FullPreTree(), 0, 0, {{3}, {3}, {2, 511}}});
       },
       kPackedFailed},
      {"a match that reaches all 256 zero bytes",
       [](HandStream& s) {
         s.Block(FullMainTree(), FullLengthTree());
         s.Literal(7);
         s.Copy(257, 3);
         s.EndBlock(true);
       },
       kPackedOk},
      {"a match that reaches before the zero bytes",
       [](HandStream& s) {
         s.Block(FullMainTree(), FullLengthTree());
         s.Literal(7);
         s.Literal(8);
         s.Match(9, 3, 3);  // back offset 260
         s.expected.resize(2);
       },
       kPackedFailed},
      {"input that ends inside a code longer than 8 bits",
       [](HandStream& s) {
         s.Block(FullMainTree(), FullLengthTree());
         s.Literal('x');
         while (s.bits.count() % 8 != 0) s.Literal(250);  // 9-bit codes move the code start to a byte boundary
         const std::string code = s.MainCode(255);
         s.bits.Code(code.substr(0, 8));
       },
       kPackedFailed},
      {"input that ends before the last-block bit",
       [&](HandStream& s) {
         twoSymbolBlock(s);
         s.Literal('A');
         while ((s.bits.count() + 15) % 8 != 0) s.Literal('A');  // the marker then ends a byte
         s.bits.Code(s.MainCode(271));
         s.bits.Field(0x3FFF, 14);
       },
       kPackedFailed},
  };
  for (const Case& c : cases) {
    HandStream stream;
    c.write(stream);
    const PackedDecoding decoding = Decode(stream.bits.bytes());
    EXPECT_EQ(decoding.result, c.result) << c.name;
    EXPECT_EQ(decoding.output, stream.expected) << c.name;
  }
}

// Past the end of the input the decoder may look at bits but never take one. Here zero bits decode as a far
// match of 256 bytes again and again, and a fixed-width read of 14 bits supplies 16 fresh ones each time: a
// decoder that took undefined bits would run on for ever at some cut positions.
TEST(PackedDecoder, CutStreamsEndWhereverTheyAreCut) {
  for (int extra = 0; extra < 16; ++extra) {
    HandStream stream;
    stream.Block(Lengths(272, {{0, 1}, {271, 1}}), Lengths(254, {{252, 1}, {253, 1}}));  // 271 = "0", 253 = "0"
    for (int i = 0; i < 16384 + extra; ++i) stream.Literal(0);
    std::vector<std::uint8_t> bytes = stream.bits.bytes();
    if (stream.bits.count() % 8 != 0) {
      // The zero bits that fill the last byte would be read as a marker's start: set them to literal bits.
      bytes.back() = static_cast<std::uint8_t>(bytes.back() | (0xFF << (stream.bits.count() % 8)));
      stream.expected.resize(stream.expected.size() + 8 - stream.bits.count() % 8, 0);
    }
    const PackedDecoding decoding = Decode(bytes);
    EXPECT_EQ(decoding.result, kPackedFailed) << extra;
    EXPECT_EQ(decoding.output, stream.expected) << extra;
  }
}

// The k-th piece of 32,768 bytes reaches the writer once 32,768 * k + 256 bytes are decoded; the rest comes in
// one call at the end.
std::vector<int> ExpectedPieces(int size) {
  std::vector<int> pieces;
  const int full = size >= 256 ? (size - 256) / kPackedPieceSize : 0;
  pieces.assign(static_cast<std::size_t>(full), kPackedPieceSize);
  if (size > full * kPackedPieceSize) pieces.push_back(size - full * kPackedPieceSize);
  return pieces;
}

TEST(PackedDecoder, OutputReachesTheWriterInPiecesOf32768) {
  for (const int size : {0, 1, 255, 256, 257, 33023, 33024, 33025, 65791, 65792, 100000}) {
    const std::vector<std::uint8_t> input = RandomBytes(static_cast<std::size_t>(size), 7u + size);
    const PackedDecoding decoding = Decode(EncodePacked(input));
    EXPECT_EQ(decoding.result, kPackedOk) << size;
    EXPECT_EQ(decoding.output, input) << size;
    EXPECT_EQ(decoding.pieces, ExpectedPieces(size)) << size;
  }
  EXPECT_EQ(ExpectedPieces(33024), (std::vector<int>{32768, 256}));
  EXPECT_EQ(ExpectedPieces(33023), (std::vector<int>{33023}));
}

TEST(PackedDecoder, WriterThatReturnsOneStopsTheDecoding) {
  const std::vector<std::uint8_t> packed = EncodePacked(RandomBytes(100000, 1));
  std::vector<int> pieces;
  const std::uint16_t result = DecodePacked(
      MemoryReader(packed),
      [&](const std::uint8_t*, int size) {
        pieces.push_back(size);
        return 1;
      });
  EXPECT_EQ(result, kPackedOk);
  EXPECT_EQ(pieces, std::vector<int>{32768});

  // A writer that returns 1 for the output delivered after a failure turns the result into 0.
  HandStream cut;
  cut.Block(FullMainTree(), FullLengthTree());
  cut.Literal('z');
  const std::vector<std::uint8_t> bytes = cut.bits.bytes();
  const std::uint16_t stopped = DecodePacked(
      MemoryReader(bytes),
      [](const std::uint8_t* buffer, int size) { return size == 1 && buffer[0] == 'z' ? 1 : 0; });
  EXPECT_EQ(stopped, kPackedOk);
  EXPECT_EQ(Decode(bytes).result, kPackedFailed);
}

TEST(PackedDecoder, HowTheReaderDeliversDoesNotMatter) {
  PackedEncoderOptions options;
  options.maxBlockSymbols = 1000;
  const std::vector<std::uint8_t> input = RandomBytes(20000, 3);
  std::vector<std::uint8_t> text(input.begin(), input.begin() + 5000);
  text.insert(text.end(), input.begin(), input.end());
  const std::vector<std::uint8_t> packed = EncodePacked(text, options);
  for (const int chunk : {1, 2, 3, 255, 8191, 8192}) {
    for (const int endValue : {0, -1}) {
      const ReadCallback serve = MemoryReader(packed, chunk);
      bool ended = false;
      int callsAfterEnd = 0;
      std::vector<std::uint8_t> output;
      const std::uint16_t result = DecodePacked(
          [&](std::uint8_t* buffer, int size) {
            EXPECT_EQ(size, kPackedReadSize);
            if (ended) ++callsAfterEnd;
            const int n = serve(buffer, size);
            ended = n == 0;
            return n == 0 ? endValue : n;
          },
          [&](const std::uint8_t* buffer, int size) {
            output.insert(output.end(), buffer, buffer + size);
            return 0;
          });
      EXPECT_EQ(result, kPackedOk) << chunk;
      EXPECT_EQ(output, text) << chunk;
      EXPECT_EQ(callsAfterEnd, 0) << chunk;
    }
  }
}

// Every cut of a valid stream fails and still delivers what it decoded: a prefix of the whole output.
TEST(PackedDecoder, EveryCutOfAStreamFails) {
  PackedEncoderOptions options;
  options.maxBlockSymbols = 300;
  std::vector<std::uint8_t> input = RandomBytes(600, 5);
  input.insert(input.end(), input.begin(), input.begin() + 400);
  const std::vector<std::uint8_t> packed = EncodePacked(input, options);
  for (std::size_t length = 0; length < packed.size(); ++length) {
    const PackedDecoding decoding = Decode(std::vector<std::uint8_t>(packed.begin(), packed.begin() + length));
    ASSERT_EQ(decoding.result, kPackedFailed) << length;
    ASSERT_LE(decoding.output.size(), input.size()) << length;
    ASSERT_TRUE(std::equal(decoding.output.begin(), decoding.output.end(), input.begin())) << length;
  }
  EXPECT_EQ(Decode(packed).output, input);
}

TEST(PackedDecoder, LeadingBitIsIgnored) {
  std::vector<std::uint8_t> packed = EncodePacked(RandomBytes(3000, 9));
  ASSERT_EQ(packed[0] & 1, 0);
  packed[0] |= 1;
  const PackedDecoding decoding = Decode(packed);
  EXPECT_EQ(decoding.result, kPackedOk);
  EXPECT_EQ(decoding.output, RandomBytes(3000, 9));
}

}  // namespace
}  // namespace tarnwell
