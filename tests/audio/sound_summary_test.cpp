/*
 * Feeds 16-bit values to TSoundSummarizer in pieces, after giving it the total count, and compares
 * what Finish returns. It checks that the summary is the same however the values are split and
 * that the fingerprint changes with any changed or added value. It also checks how peak and
 * thumbnail come out.
 */
#include "audio/sound_summary.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tarnwell {
namespace {

// The summarizer is sized with the total count before any Add; an empty vector makes no Add at
// all.
SoundSummary Summed(const std::vector<std::int16_t>& values, std::size_t piece) {
  TSoundSummarizer summarizer(values.size());
  for (std::size_t at = 0; at < values.size(); at += piece) {
    summarizer.Add(std::span(values).subspan(at, std::min(piece, values.size() - at)));
  }
  return summarizer.Finish();
}

std::vector<std::int16_t> Noise(std::size_t count, unsigned state) {
  std::mt19937 random(state);
  std::vector<std::int16_t> values(count);
  for (auto& v : values) v = static_cast<std::int16_t>(random());
  return values;
}

// However the decoder hands the values over, the summary is the same.
TEST(SoundSummary, TheSameWhateverThePieces) {
  for (const std::size_t count : {0u, 1u, 15u, 16u, 17u, 31u, 1000u, 65536u, 65539u}) {
    const std::vector<std::int16_t> values = Noise(count, static_cast<unsigned>(count));
    // A piece one longer than the whole gives a single Add, the baseline for the other splits; the
    // counts sit around multiples of 16 and 65536.
    const SoundSummary whole = Summed(values, values.size() + 1);
    for (const std::size_t piece : {1u, 3u, 16u, 4096u}) EXPECT_EQ(Summed(values, piece), whole) << count << "/" << piece;
  }
}

// Equal audio gives an equal fingerprint; one value more or one value changed gives another.
TEST(SoundSummary, FingerprintTellsAudioApart) {
  const std::vector<std::int16_t> values = Noise(5000, 1);
  std::vector<std::int16_t> changed = values;
  changed[4321] ^= 1;
  std::vector<std::int16_t> longer = values;
  longer.push_back(0);
  std::vector<std::int16_t> silence(5000), moreSilence(5001);
  EXPECT_EQ(Summed(values, 100).fingerprint, Summed(values, 7).fingerprint);
  EXPECT_NE(Summed(values, 100).fingerprint, Summed(changed, 100).fingerprint);
  EXPECT_NE(Summed(values, 100).fingerprint, Summed(longer, 100).fingerprint);
  // Silences of 5000 and 5001 values differ, so the fingerprint depends on the count even when
  // every value is zero.
  EXPECT_NE(Summed(silence, 100).fingerprint, Summed(moreSilence, 100).fingerprint);
}

TEST(SoundSummary, PeakAndThumbnail) {
  // 64 values: two per column, rising by 1000 from -32000; then one value of -32768 alone in a sample.
  std::vector<std::int16_t> ramp(64);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(-32000 + 1000 * static_cast<int>(i));
  const SoundSummary summary = Summed(ramp, 5);
  EXPECT_EQ(summary.values, 64u);
  // The peak is the largest magnitude: the first value, -32000, outweighs the last, 31000.
  EXPECT_EQ(summary.peak, 32000);
  for (std::size_t column = 0; column < kThumbnailColumns; ++column) {
    // On this rising ramp, each column's two entries are its two values shifted right by 8; column
    // 0 starts with -32000 >> 8 = -125.
    EXPECT_EQ(summary.thumbnail[2 * column], ramp[2 * column] >> 8) << column;
    EXPECT_EQ(summary.thumbnail[2 * column + 1], ramp[2 * column + 1] >> 8) << column;
  }
  // A lone -32768 gives a peak of 32768, one more than an int16 can hold.
  EXPECT_EQ(Summed({-32768}, 1).peak, 32768);
  const SoundSummary silent = Summed(std::vector<std::int16_t>(1000), 64);
  EXPECT_EQ(silent.peak, 0);
  EXPECT_EQ(silent.thumbnail, (std::array<std::int8_t, 2 * kThumbnailColumns>{}));
}

}  // namespace
}  // namespace tarnwell
