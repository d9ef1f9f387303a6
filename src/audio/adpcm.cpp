#include "audio/adpcm.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TARNWELL_ADPCM_SSE2 1
#endif

namespace tarnwell {
namespace {

// The step index and everything derived from it depend only on the codes, never on the predictor. So for every
// (step index, byte) the signed differences and the next index are fixed: the decoder's loop is left with one
// table row per byte and the predictor's clamped additions.

constexpr std::int32_t ClampIndex(std::int32_t index) { return std::clamp(index, 0, kMaxStepIndex); }

constexpr std::int32_t SignedDifference(std::int32_t step, unsigned code) {
  const std::int32_t diff = (static_cast<std::int32_t>(code & 7) * step) >> 2;
  return (code & 8) != 0 ? -diff : diff;
}

// One-channel bytes: two codes through the first channel, low nibble first. A row holds the 256 bytes of one
// step index. Each difference is stored as two 16-bit halves of the same sign (a difference reaches 57342,
// beyond 16 bits), so that two saturating 16-bit additions equal one addition clamped to -32768..32767: if the
// first half already saturates, the second, of the same sign, keeps it there. kPairDiffs holds the halves of
// the first code's difference in bits 0..31 and the second code's in bits 32..63; kPairNext the offset of the
// next row.
constexpr int kRow = 256;
constexpr int kRows = kMaxStepIndex + 1;

constexpr std::uint64_t Halves(std::int32_t diff) {
  const std::int32_t first = diff / 2;
  return static_cast<std::uint16_t>(first) | (std::uint64_t{static_cast<std::uint16_t>(diff - first)} << 16);
}

struct PairTables {
  std::array<std::uint64_t, kRows * kRow> diffs{};
  std::array<std::uint16_t, kRows * kRow> next{};
};

constexpr PairTables MakePairTables() {
  PairTables t;
  for (std::int32_t index = 0; index < kRows; ++index) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const unsigned first = byte & 15;
      const unsigned second = byte >> 4;
      const std::int32_t middle = ClampIndex(index + kIndexTable[first]);
      const std::int32_t next = ClampIndex(middle + kIndexTable[second]);
      t.diffs[index * kRow + byte] = Halves(SignedDifference(kStepTable[index], first)) |
                                     (Halves(SignedDifference(kStepTable[middle], second)) << 32);
      t.next[index * kRow + byte] = static_cast<std::uint16_t>(next * kRow);
    }
  }
  return t;
}

// Two-channel bytes: one code through one channel. The signed difference in the low 32 bits, the offset of the
// next row (next index times 16) in the high 32 bits.
constexpr int kCodeRow = 16;

constexpr std::array<std::uint64_t, kRows * kCodeRow> MakeCodeTable() {
  std::array<std::uint64_t, kRows * kCodeRow> table{};
  for (std::int32_t index = 0; index < kRows; ++index) {
    for (unsigned code = 0; code < 16; ++code) {
      const std::int32_t next = ClampIndex(index + kIndexTable[code]);
      table[index * kCodeRow + code] =
          (static_cast<std::uint64_t>(SignedDifference(kStepTable[index], code)) & 0xFFFFFFFFu) |
          (static_cast<std::uint64_t>(next * kCodeRow) << 32);
    }
  }
  return table;
}

constexpr PairTables kPair = MakePairTables();
constexpr auto kCodeTable = MakeCodeTable();

inline std::int32_t ClampSample(std::int32_t value) { return std::min(std::max(value, -32768), 32767); }

inline std::int32_t Half(std::uint64_t diffs, int which) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(diffs >> (16 * which)));
}

void FinishChannel(AdpcmChannel& channel, std::int32_t predictor, std::int32_t stepIndex) {
  channel.predictor = predictor;
  channel.stepIndex = stepIndex;
  channel.step = kStepTable[stepIndex];
}

void DecodeOneChannelPortable(AdpcmChannel& channel, const std::uint8_t* in, std::size_t n, std::int16_t* out) {
  std::int32_t predictor = channel.predictor;
  std::uint32_t row = static_cast<std::uint32_t>(channel.stepIndex * kRow);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t diffs = kPair.diffs[row + in[i]];
    row = kPair.next[row + in[i]];
    predictor = ClampSample(predictor + Half(diffs, 0) + Half(diffs, 1));
    out[2 * i] = static_cast<std::int16_t>(predictor);
    predictor = ClampSample(predictor + Half(diffs, 2) + Half(diffs, 3));
    out[2 * i + 1] = static_cast<std::int16_t>(predictor);
  }
  FinishChannel(channel, predictor, static_cast<std::int32_t>(row / kRow));
}

#if TARNWELL_ADPCM_SSE2
// The predictor lives in the low 16-bit lane of a vector register, where a saturating addition clamps in one
// instruction; the four halves of a byte's row entry are added one after another.
void DecodeOneChannelSse2(AdpcmChannel& channel, const std::uint8_t* in, std::size_t n, std::int16_t* out) {
  __m128i predictor = _mm_cvtsi32_si128(channel.predictor & 0xFFFF);
  std::uint32_t row = static_cast<std::uint32_t>(channel.stepIndex * kRow);
  for (std::size_t i = 0; i < n; ++i) {
    const __m128i diffs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPair.diffs[row + in[i]]));
    row = kPair.next[row + in[i]];
    predictor = _mm_adds_epi16(predictor, diffs);
    predictor = _mm_adds_epi16(predictor, _mm_srli_epi64(diffs, 16));
    out[2 * i] = static_cast<std::int16_t>(_mm_extract_epi16(predictor, 0));
    predictor = _mm_adds_epi16(predictor, _mm_srli_epi64(diffs, 32));
    predictor = _mm_adds_epi16(predictor, _mm_srli_epi64(diffs, 48));
    out[2 * i + 1] = static_cast<std::int16_t>(_mm_extract_epi16(predictor, 0));
  }
  FinishChannel(channel, static_cast<std::int16_t>(_mm_extract_epi16(predictor, 0)),
                static_cast<std::int32_t>(row / kRow));
}
#endif

// The two channels are independent chains; each byte takes one row entry of each.
void DecodeTwoChannels(AdpcmChannel& first, AdpcmChannel& second, const std::uint8_t* in, std::size_t n,
                       std::int16_t* out) {
  std::int32_t predictor1 = first.predictor;
  std::int32_t predictor2 = second.predictor;
  std::uint32_t row1 = static_cast<std::uint32_t>(first.stepIndex * kCodeRow);
  std::uint32_t row2 = static_cast<std::uint32_t>(second.stepIndex * kCodeRow);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t entry1 = kCodeTable[row1 + (in[i] >> 4)];
    const std::uint64_t entry2 = kCodeTable[row2 + (in[i] & 15)];
    row1 = static_cast<std::uint32_t>(entry1 >> 32);
    row2 = static_cast<std::uint32_t>(entry2 >> 32);
    predictor1 = ClampSample(predictor1 + static_cast<std::int32_t>(static_cast<std::uint32_t>(entry1)));
    predictor2 = ClampSample(predictor2 + static_cast<std::int32_t>(static_cast<std::uint32_t>(entry2)));
    out[2 * i] = static_cast<std::int16_t>(predictor1);
    out[2 * i + 1] = static_cast<std::int16_t>(predictor2);
  }
  FinishChannel(first, predictor1, static_cast<std::int32_t>(row1 / kCodeRow));
  FinishChannel(second, predictor2, static_cast<std::int32_t>(row2 / kCodeRow));
}

std::size_t DecodableBytes(std::span<const std::uint8_t> bytes, std::span<std::int16_t> out) {
  return std::min(bytes.size(), out.size() / 2);
}

}  // namespace

void DecodeChunk(AdpcmState& state, std::span<const std::uint8_t> bytes, std::uint8_t channels,
                 std::span<std::int16_t> out) {
#if TARNWELL_ADPCM_SSE2
  const std::size_t n = DecodableBytes(bytes, out);
  if (channels == 2) {
    DecodeTwoChannels(state.channel[0], state.channel[1], bytes.data(), n, out.data());
  } else {
    DecodeOneChannelSse2(state.channel[0], bytes.data(), n, out.data());
  }
#else
  DecodeChunkPortable(state, bytes, channels, out);
#endif
}

void DecodeChunkPortable(AdpcmState& state, std::span<const std::uint8_t> bytes, std::uint8_t channels,
                         std::span<std::int16_t> out) {
  const std::size_t n = DecodableBytes(bytes, out);
  if (channels == 2) {
    DecodeTwoChannels(state.channel[0], state.channel[1], bytes.data(), n, out.data());
  } else {
    DecodeOneChannelPortable(state.channel[0], bytes.data(), n, out.data());
  }
}

void DecodeToLittleEndian(AdpcmState& state, std::span<const std::uint8_t> bytes, std::uint8_t channels,
                          std::int16_t* out) {
  const std::size_t count = 2 * bytes.size();
  DecodeChunk(state, bytes, channels, std::span(out, count));
  if constexpr (std::endian::native != std::endian::little) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto value = static_cast<std::uint16_t>(out[i]);
      out[i] = static_cast<std::int16_t>((value >> 8) | (value << 8));
    }
  }
}

}  // namespace tarnwell
