// A sample's sound in brief, gathered while it is decoded, for whoever looks for one sound among thousands: its
// peak level, a waveform thumbnail, and a fingerprint of its PCM by which two samples of the same audio are
// told.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnwell {

// The thumbnail's width: columns of the sample's values, each drawn from its lowest to its highest value.
inline constexpr std::size_t kThumbnailColumns = 32;

struct SoundSummary {
  std::uint64_t values = 0;  // 16-bit values summed up (both channels of a stereo sample)
  std::uint16_t peak = 0;    // the largest magnitude among them: 0 (silence) to 32768
  // Per column, its lowest and its highest value divided by 256 (rounded towards minus infinity): -128..127.
  std::array<std::int8_t, 2 * kThumbnailColumns> thumbnail{};
  // A 64-bit fingerprint of the values and their count: equal for equal audio, and different for different
  // audio but by a chance of about one in 2^64.
  std::uint64_t fingerprint = 0;

  bool operator==(const SoundSummary&) const = default;
};

// Sums up one sample's values as they come, in order, in pieces of any size.
class TSoundSummarizer {
 public:
  // total: how many values the sample has, so that each value's column is known as it comes.
  explicit TSoundSummarizer(std::uint64_t total);

  void Add(std::span<const std::int16_t> values);
  // The summary of the values added; values never added count as silence in their columns.
  SoundSummary Finish() const;

 private:
  // The fingerprint takes blocks of 16 values into four lanes of 64 bits each, so that the lanes' mixing runs
  // side by side; the values of a block not yet whole wait in pending_.
  static constexpr std::size_t kBlockValues = 16;
  static std::size_t MixBlocks(std::span<const std::int16_t> values, std::array<std::uint64_t, 4>& lanes);

  std::uint64_t total_;
  std::uint64_t seen_ = 0;
  // Per column the lowest and highest value so far; a column that no value has reached yet has low above high.
  std::array<std::int16_t, kThumbnailColumns> low_;
  std::array<std::int16_t, kThumbnailColumns> high_;
  std::array<std::uint64_t, 4> lanes_;
  std::array<std::int16_t, kBlockValues> pending_{};
  std::size_t pendingCount_ = 0;
};

}  // namespace tarnwell
