// An encoder for tarnwell's IMA ADPCM variant. It follows the decoder's own reconstruction code by code, so
// decoding its output gives back exactly the samples it reports.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwell::builder {

struct EncodedAudio {
  std::vector<std::uint8_t> coded;
  // What the decoder makes of coded: two samples per byte, interleaved for two channels. One sample longer
  // than the input when an odd count had to be padded to fill the last byte.
  std::vector<std::int16_t> decoded;
};

// Encodes interleaved 16-bit samples of one or two channels. Two channels hold one frame per byte (first
// channel in the high nibble); one channel holds two samples per byte, low nibble first. An odd count is padded
// with a repeat of its last sample.
EncodedAudio EncodeAdpcm(std::span<const std::int16_t> samples, std::uint8_t channels);

}  // namespace tarnwell::builder
