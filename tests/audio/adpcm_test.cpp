/*
 * Tests the ADPCM decoder against a literal reference written here and against golden outputs, and
 * checks its clamps, nibble layout, chunking and output bounds. AdpcmState carries each channel's
 * predictor, step index and step across calls, so a stream can be decoded in pieces. Every test
 * starts from a default-constructed state.
 */
#include "audio/adpcm.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tarnwell {
namespace {

// The decoder written out step by step, one code at a time, as the format describes it.
void ReferenceCode(AdpcmChannel& ch, unsigned c) {
  // The index moves first, but diff still uses the step from before this code; the new step is
  // looked up only at the end, for the next code.
  ch.stepIndex += kIndexTable[c];
  if (ch.stepIndex < 0) {
    ch.stepIndex = 0;
  } else if (ch.stepIndex > 88) {
    ch.stepIndex = 88;
  }
  // The low three bits are the magnitude and bit 3 is the sign. From a fresh state with step 7,
  // code 7 gives (7 * 7) >> 2 = 12, the first golden sample.
  const std::int32_t diff = (static_cast<std::int32_t>(c & 7) * ch.step) >> 2;
  if ((c & 8) != 0) {
    ch.predictor -= diff;
  } else {
    ch.predictor += diff;
  }
  // Clamping to the 16-bit range means the int16 cast on output never wraps.
  if (ch.predictor > 32767) {
    ch.predictor = 32767;
  } else if (ch.predictor < -32768) {
    ch.predictor = -32768;
  }
  ch.step = kStepTable[ch.stepIndex];
}

std::vector<std::int16_t> ReferenceDecode(AdpcmState& state, const std::vector<std::uint8_t>& bytes,
                                          std::uint8_t channels) {
  std::vector<std::int16_t> out;
  for (std::uint8_t b : bytes) {
    // Only exactly two channels use the stereo layout: the high nibble goes to channel 0, then the
    // low nibble to channel 1. Any other count is mono, low nibble first.
    if (channels == 2) {
      ReferenceCode(state.channel[0], b >> 4);
      out.push_back(static_cast<std::int16_t>(state.channel[0].predictor));
      ReferenceCode(state.channel[1], b & 15);
      out.push_back(static_cast<std::int16_t>(state.channel[1].predictor));
    } else {
      ReferenceCode(state.channel[0], b & 15);
      out.push_back(static_cast<std::int16_t>(state.channel[0].predictor));
      ReferenceCode(state.channel[0], b >> 4);
      out.push_back(static_cast<std::int16_t>(state.channel[0].predictor));
    }
  }
  return out;
}

std::vector<std::int16_t> Decode(AdpcmState& state, const std::vector<std::uint8_t>& bytes, std::uint8_t channels) {
  std::vector<std::int16_t> out(2 * bytes.size());
  DecodeChunk(state, bytes, channels, out);
  return out;
}

std::vector<std::int16_t> DecodeFresh(const std::vector<std::uint8_t>& bytes, std::uint8_t channels) {
  AdpcmState state;
  return Decode(state, bytes, channels);
}

void ExpectSameState(const AdpcmState& a, const AdpcmState& b) {
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(a.channel[c].predictor, b.channel[c].predictor) << c;
    EXPECT_EQ(a.channel[c].stepIndex, b.channel[c].stepIndex) << c;
    EXPECT_EQ(a.channel[c].step, b.channel[c].step) << c;
  }
}

// In mono, 0x07 decodes its low nibble 7 to 12, and the high nibble 0 adds nothing. 0x0F gives -12
// because bit 3 flips the sign. With two channels, 0x70 sends 7 to channel 0 first.
TEST(Adpcm, GoldenBytesFromAFreshState) {
  struct {
    std::vector<std::uint8_t> bytes;
    std::uint8_t channels;
    std::vector<std::int16_t> samples;
  } const cases[] = {
      {{0x07}, 1, {12, 12}},
      {{0x70}, 1, {0, 12}},
      {{0x0F}, 1, {-12, -12}},
      {{0x77, 0x77}, 1, {12, 40, 99, 226}},
      {{0x00}, 1, {0, 0}},
      {{0x70}, 2, {12, 0}},
      {{0x07}, 2, {0, 12}},
      // Two channels keep separate states: the second channel's 7 starts again from step 7.
      {{0x77, 0x07}, 2, {12, 12, 12, 40}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeFresh(c.bytes, c.channels), c.samples) << testing::PrintToString(c.bytes) << " ch " << +c.channels;
  }
}

TEST(Adpcm, ClimbsToTheTopAndFallsToTheBottomAndHolds) {
  // Forty codes of 7 raise the step each time until the predictor reaches 32767 at the eleventh
  // sample and stays there.
  const std::vector<std::int16_t> up = DecodeFresh(std::vector<std::uint8_t>(20, 0x77), 1);
  const std::vector<std::int16_t> start(up.begin(), up.begin() + 9);
  EXPECT_EQ(start, (std::vector<std::int16_t>{12, 40, 99, 226, 500, 1089, 2356, 5072, 10894}));
  EXPECT_LT(up[9], 32767);
  EXPECT_GT(up[9], 10894);
  for (std::size_t i = 10; i < up.size(); ++i) EXPECT_EQ(up[i], 32767) << i;

  AdpcmState state;
  std::vector<std::uint8_t> down(20, 0xFF);
  // The final zero byte gives two zero codes: the predictor stays at -32768 and only the step
  // index drops.
  down.push_back(0x00);
  const std::vector<std::int16_t> fall = Decode(state, down, 1);
  EXPECT_EQ(fall[37], -32768);
  EXPECT_EQ(fall[38], -32768);
  EXPECT_EQ(fall[39], -32768);
  EXPECT_EQ(fall[40], -32768) << "a zero byte repeats the last value";
  EXPECT_EQ(fall[41], -32768);
  EXPECT_EQ(state.channel[0].stepIndex, 86) << "88 lowered twice by the zero codes";
}

TEST(Adpcm, StepIndexStaysWithinItsRange) {
  struct {
    std::uint8_t byte;
    std::int32_t stepIndex;
  } const cases[] = {{0x00, 0}, {0x33, 0}, {0x98, 0}, {0xBB, 0}, {0x44, 88}, {0x77, 88}, {0xCF, 88}, {0x5D, 88}};
  for (const auto& c : cases) {
    AdpcmState state;
    Decode(state, std::vector<std::uint8_t>(100, c.byte), 1);
    EXPECT_EQ(state.channel[0].stepIndex, c.stepIndex) << std::hex << +c.byte;
    EXPECT_EQ(state.channel[0].step, kStepTable[c.stepIndex]);
  }
}

TEST(Adpcm, OnlyTwoChannelsChangesTheLayout) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes(500);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  const std::vector<std::int16_t> mono = DecodeFresh(bytes, 1);
  // Channel counts of 0, 3 and 255 decode exactly as mono.
  EXPECT_EQ(DecodeFresh(bytes, 0), mono);
  EXPECT_EQ(DecodeFresh(bytes, 3), mono);
  EXPECT_EQ(DecodeFresh(bytes, 255), mono);
  EXPECT_NE(DecodeFresh(bytes, 2), mono);
}

// Both table-driven decoders against the literal one, on random data of every byte value, both layouts, split
// into random chunk sizes with the state carried across.
TEST(Adpcm, MatchesTheLiteralDecoderOnRandomData) {
  using Decoder = void (*)(AdpcmState&, std::span<const std::uint8_t>, std::uint8_t, std::span<std::int16_t>);
  std::mt19937 random(12345);
  for (const Decoder decoder : {&DecodeChunk, &DecodeChunkPortable}) {
    for (const std::uint8_t channels : {std::uint8_t{1}, std::uint8_t{2}}) {
      for (int round = 0; round < 20; ++round) {
        std::vector<std::uint8_t> bytes(1 + random() % 5000);
        // Some rounds are biased toward large codes so that the clamps are hit often.
        const bool loud = round % 2 == 1;
        // OR-ing 0x66 sets bits 1 and 2 of each nibble, so every code has magnitude 6 or 7, which
        // pushes the step index up and the predictor into its clamps.
        for (auto& b : bytes) b = static_cast<std::uint8_t>(loud ? (random() | 0x66) : random());
        AdpcmState reference;
        const std::vector<std::int16_t> expected = ReferenceDecode(reference, bytes, channels);
        AdpcmState state;
        std::vector<std::int16_t> got;
        for (std::size_t at = 0; at < bytes.size();) {
          // A chunk can be zero bytes when random() % 700 is 0, and such calls must leave the
          // state untouched for the results to match.
          const std::size_t n = std::min<std::size_t>(bytes.size() - at, random() % 700);
          std::vector<std::int16_t> out(2 * n);
          decoder(state, std::span(bytes).subspan(at, n), channels, out);
          got.insert(got.end(), out.begin(), out.end());
          at += n;
        }
        ASSERT_EQ(got, expected) << "channels " << +channels << " round " << round;
        // The carried state must also match the reference's, not only the samples.
        ExpectSameState(state, reference);
      }
    }
  }
}

TEST(Adpcm, ChunkBoundariesResetNothing) {
  std::mt19937 random(99);
  std::vector<std::uint8_t> bytes(20000);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  for (const std::uint8_t channels : {std::uint8_t{1}, std::uint8_t{2}}) {
    AdpcmState whole;
    const std::vector<std::int16_t> once = Decode(whole, bytes, channels);
    AdpcmState split;
    std::vector<std::int16_t> twice = Decode(split, {bytes.begin(), bytes.begin() + 12000}, channels);
    const std::vector<std::int16_t> rest = Decode(split, {bytes.begin() + 12000, bytes.end()}, channels);
    twice.insert(twice.end(), rest.begin(), rest.end());
    ASSERT_EQ(twice.size(), 40000u);
    EXPECT_EQ(twice, once) << +channels;
    ExpectSameState(split, whole);
  }
}

TEST(Adpcm, NeverWritesPastTheOutput) {
  AdpcmState state;
  std::vector<std::int16_t> out(5, 99);
  // Three bytes would give six samples, but the span holds four, so the fifth slot keeps its 99.
  DecodeChunk(state, std::vector<std::uint8_t>{0x77, 0x77, 0x77}, 1, std::span<std::int16_t>(out).first(4));
  EXPECT_EQ(out, (std::vector<std::int16_t>{12, 40, 99, 226, 99}));
}

}  // namespace
}  // namespace tarnwell
