/*
 * Round-trip and size tests for EncodePacked: each input is encoded, handed to DecodePackedBuffer,
 * and must come back byte for byte with kPackedOk. Seeded generators make random, repeated,
 * word-like and skewed inputs, so every run sees the same bytes. The stats EncodePacked fills in
 * show how many literals, blocks, matches into the zero history and matches into earlier blocks
 * the encoder produced.
 */
#include "packcodec/packed_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "packcodec/packed_decoder.h"

namespace tarnwell {
namespace {

// The generator is seeded with start, and the cast keeps the low 8 bits of each 32-bit draw.
std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned start) {
  std::mt19937 random(start);
  std::vector<std::uint8_t> bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Cycles through text until size bytes are made; text must not be empty, since the index is taken
// modulo its size.
std::vector<std::uint8_t> Repeat(const std::string& text, std::size_t size) {
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < size) bytes.push_back(static_cast<std::uint8_t>(text[bytes.size() % text.size()]));
  return bytes;
}

// Words from a small vocabulary with random punctuation: text-like data with many short and far matches.
std::vector<std::uint8_t> Words(std::size_t size, unsigned start) {
  static const char* const kWords[] = {"sample ", "bank ", "stream ", "archive ", "the ", "of ", "AudioWAD ",
                                       "pass ", "folder ", "entry ", "offset ", "size ", "\r\n", "0x7F00 "};
  std::mt19937 random(start);
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < size) {
    const std::string word = kWords[random() % std::size(kWords)];
    bytes.insert(bytes.end(), word.begin(), word.end());
    // About one word in seven is followed by a random byte, which breaks up what would otherwise
    // be exact repeats.
    if (random() % 7 == 0) bytes.push_back(static_cast<std::uint8_t>(random()));
  }
  // Cuts the last word so exactly size bytes remain; Words(33023, 3) is therefore Words(33024, 3)
  // minus its last byte.
  bytes.resize(size);
  return bytes;
}

// Byte k appears about fib(k) times, in random order: a skew that plain Huffman codes past 16 bits.
std::vector<std::uint8_t> Skewed(unsigned start) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t a = 1;
  std::uint32_t b = 1;
  // Counts run 1, 1, 2, 3, 5, and so on up to fib(26) = 121,393, for 317,810 bytes in all.
  for (int symbol = 0; symbol < 26; ++symbol) {
    // Multiplying by 9 gives 26 distinct byte values from 0 to 225.
    bytes.insert(bytes.end(), a, static_cast<std::uint8_t>(symbol * 9));
    const std::uint32_t next = a + b;
    a = b;
    b = next;
  }
  std::shuffle(bytes.begin(), bytes.end(), std::mt19937(start));
  return bytes;
}

TEST(PackedEncoder, EveryInputDecodesBackToItself) {
  // 512 entries cast to uint8_t hold each value from 0 to 255 twice.
  std::vector<std::uint8_t> allValues(512);
  for (std::size_t i = 0; i < allValues.size(); ++i) allValues[i] = static_cast<std::uint8_t>(i);
  std::vector<std::uint8_t> mixed = Words(20000, 4);
  const std::vector<std::uint8_t> noise = RandomBytes(13025, 5);
  // 20,000 word bytes plus 13,025 random bytes make the 33,025 bytes of "33,025 mixed".
  mixed.insert(mixed.end(), noise.begin(), noise.end());

  const struct {
    const char* name;
    std::vector<std::uint8_t> input;
  } inputs[] = {
      {"empty", {}},
      {"one byte", {0x42}},
      {"255 random", RandomBytes(255, 1)},
      {"256 random", RandomBytes(256, 2)},
      {"257 zeros", std::vector<std::uint8_t>(257, 0)},
      {"33,023 words", Words(33023, 3)},
      {"33,024 words", Words(33024, 3)},
      {"33,025 mixed", mixed},
      {"200,000 random", RandomBytes(200000, 6)},
      {"100,000 zeros", std::vector<std::uint8_t>(100000, 0)},
      {"repeated phrase", Repeat("abcabd", 70000)},
      {"every byte value", allValues},
      {"skewed byte counts", Skewed(7)},
  };
  PackedEncoderOptions smallBlocks;
  // With 700 symbols per block, every larger input is split across many blocks.
  smallBlocks.maxBlockSymbols = 700;
  PackedEncoderOptions greedy;
  // A third setting turns the match search down to maxChain 1 and niceLength 3.
  greedy.maxChain = 1;
  greedy.niceLength = 3;
  for (const auto& [name, input] : inputs) {
    for (const PackedEncoderOptions& options : {PackedEncoderOptions{}, smallBlocks, greedy}) {
      const PackedDecoding decoding = DecodePackedBuffer(EncodePacked(input, options));
      EXPECT_EQ(decoding.result, kPackedOk) << name << " blocks of " << options.maxBlockSymbols;
      EXPECT_TRUE(decoding.output == input) << name << " blocks of " << options.maxBlockSymbols;
    }
  }
}

TEST(PackedEncoder, MatchesReachIntoTheZeroHistoryAndEarlierBlocks) {
  PackedEncoderStats zeroStats;
  const std::vector<std::uint8_t> zeros(1000, 0);
  const std::vector<std::uint8_t> packedZeros = EncodePacked(zeros, {}, &zeroStats);
  // Zero literals means every one of the 1,000 bytes came from a match.
  EXPECT_EQ(zeroStats.literals, 0u);
  EXPECT_GE(zeroStats.matchesIntoZeroHistory, 1u);
  EXPECT_EQ(DecodePackedBuffer(packedZeros).output, zeros);

  // Three copies of 4,000 random bytes in blocks of 1,000 symbols: the copies are matches into earlier blocks.
  std::vector<std::uint8_t> input = RandomBytes(4000, 11);
  input.insert(input.end(), input.begin(), input.end());
  // The input grows from 4,000 to 8,000 and then to 12,000 bytes.
  input.insert(input.end(), input.begin(), input.begin() + 4000);
  PackedEncoderOptions options;
  options.maxBlockSymbols = 1000;
  PackedEncoderStats stats;
  const std::vector<std::uint8_t> packed = EncodePacked(input, options, &stats);
  // 12,000 bytes at 1,000 symbols per block must take at least 5 blocks.
  EXPECT_GE(stats.blocks, 5);
  EXPECT_GT(stats.matchesIntoEarlierBlock, 0u);
  // Under 5,000 bytes means the two later copies cost far less than their 8,000 bytes.
  EXPECT_LT(packed.size(), 4000u + 1000u);
  const PackedDecoding decoding = DecodePackedBuffer(packed);
  EXPECT_EQ(decoding.result, kPackedOk);
  EXPECT_EQ(decoding.output, input);
}

TEST(PackedEncoder, PacksWhatRepeatsAndBarelyGrowsWhatDoesNot) {
  // Word-like text must shrink below a third of its size.
  EXPECT_LT(EncodePacked(Words(100000, 12)).size(), 100000u / 3);
  EXPECT_LT(EncodePacked(std::vector<std::uint8_t>(100000, 'x')).size(), 200u);
  // Incompressible input may grow by less than 1,000 bytes over 100,000.
  EXPECT_LT(EncodePacked(RandomBytes(100000, 13)).size(), 100000u + 1000u);
}

}  // namespace
}  // namespace tarnwell
