#include "audio/sound_summary.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tarnwell {
namespace {

// One round of mixing a word into a lane: a multiply and a rotation, enough to spread every bit.
std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) {
  lane ^= word * 0x9E3779B97F4A7C15u;
  lane = (lane << 27) | (lane >> 37);
  return lane * 0xBF58476D1CE4E5B9u + 0x94D049BB133111EBu;
}

// One word taken into a lane as the values stream by: a rotation and a multiply by an odd constant, which for a
// given word maps lanes one to one (so a single word changed always changes the lane); Mix spreads the bits of
// the lanes at the end.
std::uint64_t Step(std::uint64_t lane, std::uint64_t word) {
  lane ^= word;
  lane = (lane << 29) | (lane >> 35);
  return lane * 0x9E3779B97F4A7C15u;
}

// The four values at from as one word, in the machine's order.
std::uint64_t Word(const std::int16_t* from) {
  std::uint64_t word;
  std::memcpy(&word, from, sizeof word);
  return word;
}

std::int8_t Scaled(std::int16_t value) { return static_cast<std::int8_t>(value >> 8); }

std::array<std::int16_t, kThumbnailColumns> Filled(std::int16_t value) {
  std::array<std::int16_t, kThumbnailColumns> columns;
  columns.fill(value);
  return columns;
}

}  // namespace

TSoundSummarizer::TSoundSummarizer(std::uint64_t total)
    : total_(total),
      low_(Filled(std::numeric_limits<std::int16_t>::max())),
      high_(Filled(std::numeric_limits<std::int16_t>::min())),
      lanes_{Mix(0x243F6A8885A308D3u, total), Mix(0x13198A2E03707344u, total), Mix(0xA4093822299F31D0u, total),
             Mix(0x082EFA98EC4E6C89u, total)} {}

// Mixes the whole blocks of values into lanes, and returns how many values that took. The lanes are the
// caller's locals, so that they stay in registers through the loop.
std::size_t TSoundSummarizer::MixBlocks(std::span<const std::int16_t> values, std::array<std::uint64_t, 4>& lanes) {
  std::uint64_t a = lanes[0], b = lanes[1], c = lanes[2], d = lanes[3];
  std::size_t at = 0;
  for (; at + kBlockValues <= values.size(); at += kBlockValues) {
    const std::int16_t* block = values.data() + at;
    a = Step(a, Word(block));
    b = Step(b, Word(block + 4));
    c = Step(c, Word(block + 8));
    d = Step(d, Word(block + 12));
  }
  lanes = {a, b, c, d};
  return at;
}

void TSoundSummarizer::Add(std::span<const std::int16_t> values) {
  // The values of one column at a time: its bounds move once per run of values, and the plain loop over the
  // run is one the compiler makes vector code of.
  for (std::size_t at = 0; at < values.size() && seen_ < total_;) {
    const std::size_t column = static_cast<std::size_t>(seen_ * kThumbnailColumns / total_);
    const std::uint64_t columnEnd = ((column + 1) * total_ + kThumbnailColumns - 1) / kThumbnailColumns;
    const std::size_t run = static_cast<std::size_t>(std::min<std::uint64_t>(columnEnd - seen_, values.size() - at));
    std::int16_t low = low_[column], high = high_[column];
    for (std::size_t i = at; i < at + run; ++i) {
      low = std::min(low, values[i]);
      high = std::max(high, values[i]);
    }
    low_[column] = low;
    high_[column] = high;
    at += run;
    seen_ += run;
  }

  std::size_t at = 0;
  if (pendingCount_ > 0) {
    const std::size_t take = std::min(kBlockValues - pendingCount_, values.size());
    std::copy_n(values.begin(), take, pending_.begin() + static_cast<std::ptrdiff_t>(pendingCount_));
    pendingCount_ += take;
    at = take;
    if (pendingCount_ < kBlockValues) return;
    MixBlocks(pending_, lanes_);
    pendingCount_ = 0;
  }
  at += MixBlocks(values.subspan(at), lanes_);
  pendingCount_ = values.size() - at;
  std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(at), pendingCount_, pending_.begin());
}

SoundSummary TSoundSummarizer::Finish() const {
  SoundSummary summary;
  summary.values = seen_;
  int peak = 0;
  for (std::size_t column = 0; column < kThumbnailColumns; ++column) {
    if (low_[column] > high_[column]) continue;  // no value reached it: silence
    summary.thumbnail[2 * column] = Scaled(low_[column]);
    summary.thumbnail[2 * column + 1] = Scaled(high_[column]);
    peak = std::max({peak, -int{low_[column]}, int{high_[column]}});
  }
  summary.peak = static_cast<std::uint16_t>(peak);
  // The values of the last block not yet whole, and how many there were, close the fingerprint.
  std::array<std::int16_t, kBlockValues> last{};
  std::copy_n(pending_.begin(), pendingCount_, last.begin());
  std::array<std::uint64_t, 4> lanes = lanes_;
  for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
    std::uint64_t word;
    std::memcpy(&word, last.data() + 4 * lane, sizeof word);
    lanes[lane] = Mix(lanes[lane], word ^ pendingCount_);
  }
  summary.fingerprint = Mix(Mix(Mix(lanes[0], lanes[1]), lanes[2]), lanes[3]);
  return summary;
}

}  // namespace tarnwell
