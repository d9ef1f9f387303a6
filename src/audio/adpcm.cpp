#include "audio/adpcm.h"

#include <algorithm>

namespace tarnwell {
namespace {

// The step index and everything derived from it depend only on the codes, never on the predictor. So for every
// (step index, code) the signed difference and the next index are fixed, and the decoder's loop is left with one
// table load per byte and the predictor's clamped additions.

constexpr std::int32_t ClampIndex(std::int32_t index) { return std::clamp(index, 0, kMaxStepIndex); }

constexpr std::int32_t SignedDifference(std::int32_t step, unsigned code) {
  const std::int32_t diff = (static_cast<std::int32_t>(code & 7) * step) >> 2;
  return (code & 8) != 0 ? -diff : diff;
}

// One channel's two codes of a one-channel byte, low nibble first. Packed in 64 bits: the first difference in
// bits 0..23, the second in bits 24..47 (both signed), and the next step index times 256 (the offset of its
// row) in bits 48..63.
using PairEntry = std::uint64_t;
constexpr int kPairRow = 256;

constexpr std::uint64_t Field24(std::int32_t value) { return static_cast<std::uint64_t>(value) & 0xFFFFFFu; }

constexpr std::array<PairEntry, (kMaxStepIndex + 1) * kPairRow> MakePairTable() {
  std::array<PairEntry, (kMaxStepIndex + 1) * kPairRow> table{};
  for (std::int32_t index = 0; index <= kMaxStepIndex; ++index) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const unsigned first = byte & 15;
      const unsigned second = byte >> 4;
      const std::int32_t middle = ClampIndex(index + kIndexTable[first]);
      const std::int32_t next = ClampIndex(middle + kIndexTable[second]);
      table[index * kPairRow + byte] = Field24(SignedDifference(kStepTable[index], first)) |
                                       (Field24(SignedDifference(kStepTable[middle], second)) << 24) |
                                       (static_cast<std::uint64_t>(next * kPairRow) << 48);
    }
  }
  return table;
}

// One code through one channel: the signed difference in the low 32 bits, the next step index times 16 (the
// offset of its row) in the high 32 bits.
using CodeEntry = std::uint64_t;
constexpr int kCodeRow = 16;

constexpr std::array<CodeEntry, (kMaxStepIndex + 1) * kCodeRow> MakeCodeTable() {
  std::array<CodeEntry, (kMaxStepIndex + 1) * kCodeRow> table{};
  for (std::int32_t index = 0; index <= kMaxStepIndex; ++index) {
    for (unsigned code = 0; code < 16; ++code) {
      const std::int32_t next = ClampIndex(index + kIndexTable[code]);
      table[index * kCodeRow + code] = (static_cast<std::uint64_t>(SignedDifference(kStepTable[index], code)) &
                                        0xFFFFFFFFu) |
                                       (static_cast<std::uint64_t>(next * kCodeRow) << 32);
    }
  }
  return table;
}

constexpr auto kPairTable = MakePairTable();
constexpr auto kCodeTable = MakeCodeTable();

inline std::int32_t ClampSample(std::int32_t value) { return std::min(std::max(value, -32768), 32767); }

inline std::int32_t Low24(std::uint64_t entry) { return static_cast<std::int32_t>(static_cast<std::int64_t>(entry << 40) >> 40); }
inline std::int32_t Middle24(std::uint64_t entry) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(entry << 16) >> 40);
}

void DecodeOneChannel(AdpcmChannel& channel, const std::uint8_t* in, std::size_t n, std::int16_t* out) {
  std::int32_t predictor = channel.predictor;
  std::uint32_t row = static_cast<std::uint32_t>(channel.stepIndex * kPairRow);
  for (std::size_t i = 0; i < n; ++i) {
    const PairEntry entry = kPairTable[row + in[i]];
    row = static_cast<std::uint32_t>(entry >> 48);
    predictor = ClampSample(predictor + Low24(entry));
    out[2 * i] = static_cast<std::int16_t>(predictor);
    predictor = ClampSample(predictor + Middle24(entry));
    out[2 * i + 1] = static_cast<std::int16_t>(predictor);
  }
  channel.predictor = predictor;
  channel.stepIndex = static_cast<std::int32_t>(row / kPairRow);
  channel.step = kStepTable[channel.stepIndex];
}

void DecodeTwoChannels(AdpcmChannel& first, AdpcmChannel& second, const std::uint8_t* in, std::size_t n,
                       std::int16_t* out) {
  std::int32_t predictor1 = first.predictor;
  std::int32_t predictor2 = second.predictor;
  std::uint32_t row1 = static_cast<std::uint32_t>(first.stepIndex * kCodeRow);
  std::uint32_t row2 = static_cast<std::uint32_t>(second.stepIndex * kCodeRow);
  for (std::size_t i = 0; i < n; ++i) {
    const CodeEntry entry1 = kCodeTable[row1 + (in[i] >> 4)];
    const CodeEntry entry2 = kCodeTable[row2 + (in[i] & 15)];
    row1 = static_cast<std::uint32_t>(entry1 >> 32);
    row2 = static_cast<std::uint32_t>(entry2 >> 32);
    predictor1 = ClampSample(predictor1 + static_cast<std::int32_t>(static_cast<std::uint32_t>(entry1)));
    predictor2 = ClampSample(predictor2 + static_cast<std::int32_t>(static_cast<std::uint32_t>(entry2)));
    out[2 * i] = static_cast<std::int16_t>(predictor1);
    out[2 * i + 1] = static_cast<std::int16_t>(predictor2);
  }
  first.predictor = predictor1;
  first.stepIndex = static_cast<std::int32_t>(row1 / kCodeRow);
  first.step = kStepTable[first.stepIndex];
  second.predictor = predictor2;
  second.stepIndex = static_cast<std::int32_t>(row2 / kCodeRow);
  second.step = kStepTable[second.stepIndex];
}

}  // namespace

void DecodeChunk(AdpcmState& state, std::span<const std::uint8_t> bytes, std::uint8_t channels,
                 std::span<std::int16_t> out) {
  const std::size_t n = std::min(bytes.size(), out.size() / 2);
  if (channels == 2) {
    DecodeTwoChannels(state.channel[0], state.channel[1], bytes.data(), n, out.data());
  } else {
    DecodeOneChannel(state.channel[0], bytes.data(), n, out.data());
  }
}

}  // namespace tarnwell
