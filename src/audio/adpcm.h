// The 4-bit IMA ADPCM variant of the sample data: a plain run of codes with no block headers, no stored start
// value and no stored start index. Two choices of its own set it apart from the standard:
//   - the difference for a code c is ((c & 7) * step) >> 2, with no half-step term;
//   - a two-channel sample holds one frame per byte (first channel in the high nibble); any other channel count
//     holds two successive samples per byte, low nibble first.
// Every coded byte yields exactly two 16-bit samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnwell {

// The IMA step-size table: 89 entries from 7 to 32767.
inline constexpr std::array<std::int32_t, 89> kStepTable = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// The IMA index adjustment, indexed by the whole 4-bit code (the sign bit reads the same eight values).
inline constexpr std::array<std::int32_t, 16> kIndexTable = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                             -1, -1, -1, -1, 2, 4, 6, 8};

inline constexpr std::int32_t kMaxStepIndex = 88;

// The state of one channel. Between codes predictor lies in -32768..32767, stepIndex in 0..88 and step equals
// kStepTable[stepIndex].
struct AdpcmChannel {
  std::int32_t predictor = 0;
  std::int32_t stepIndex = 0;
  std::int32_t step = kStepTable[0];
};

// The decoder state of one sample; a default-made state is the fresh state every sample starts from. The second
// channel is used only by two-channel samples.
struct AdpcmState {
  std::array<AdpcmChannel, 2> channel{};
};

// Decodes bytes into exactly 2 * bytes.size() samples at the start of out and carries state on, so that a
// sample's data may be decoded in chunks of any size. Only channels == 2 selects the two-channel layout. out
// must have room for the samples: bytes beyond its room are not decoded.
void DecodeChunk(AdpcmState& state, std::span<const std::uint8_t> bytes, std::uint8_t channels,
                 std::span<std::int16_t> out);

// The same decoding without processor-specific instructions. DecodeChunk uses it where it has no faster path;
// tests hold both to the same results.
void DecodeChunkPortable(AdpcmState& state, std::span<const std::uint8_t> bytes, std::uint8_t channels,
                         std::span<std::int16_t> out);

// Decodes like DecodeChunk into the 2 * bytes.size() samples at out and stores each one little-endian, as a WAV
// file holds it, whatever the host's byte order.
void DecodeToLittleEndian(AdpcmState& state, std::span<const std::uint8_t> bytes, std::uint8_t channels,
                          std::int16_t* out);

}  // namespace tarnwell
