// Building the two bank tables byte for byte. Every field that the reader interprets can be chosen, and so can
// the count, the "EX" tag with its length, and the filler of the bytes that are not interpreted.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tarnwell::builder {

struct SampleEntrySpec {
  std::uint32_t id = 0;
  std::uint32_t sampleRate = 22050;
  std::uint8_t codec = 2;
  std::uint8_t bitsPerSample = 16;
  std::uint8_t channels = 1;
  std::uint8_t streamed = 0;
  std::uint32_t refId = 0;
  std::uint32_t dataOffset = 0;
  std::uint32_t dataSize = 0;
  // A tagged entry carries "EX", the length of extension and its bytes (at most 255 are stored).
  bool tagged = false;
  std::vector<std::uint8_t> extension;
};

struct StreamEntrySpec {
  std::uint32_t id = 0;
  std::uint32_t dataOffset = 0;
  std::uint32_t dataSize = 0;  // bits 0..30 of the size word
  bool pass3 = false;          // bit 31 of the size word: the data lies in the region of pass 3
};

struct SampleTableOptions {
  std::optional<std::uint32_t> count;  // stored instead of the number of entries when set
  std::uint8_t filler = 0x5A;          // the value of every byte that the reader does not interpret
};

std::vector<std::uint8_t> BuildSampleTable(const std::vector<SampleEntrySpec>& entries,
                                           const SampleTableOptions& options = {});
std::vector<std::uint8_t> BuildStreamTable(const std::vector<StreamEntrySpec>& entries, std::uint8_t filler = 0x5A);

}  // namespace tarnwell::builder
