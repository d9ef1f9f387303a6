// Fuzzes the encoder and decoder together: every input, encoded (in blocks of a size that the first byte
// chooses), decodes back to itself.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "packcodec/packed_decoder.h"
#include "packcodec/packed_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnwell;
  if (size == 0) return 0;
  PackedEncoderOptions options;
  options.maxBlockSymbols = data[0] == 0 ? options.maxBlockSymbols : 16 * data[0];
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  const PackedDecoding decoding = DecodePackedBuffer(EncodePacked(input, options));
  if (decoding.result != kPackedOk || decoding.output.size() != input.size() ||
      !std::equal(input.begin(), input.end(), decoding.output.begin())) {
    std::abort();
  }
  return 0;
}
