// What the fuzz targets of the decompressing stream share: their scripts of operations (3 bytes each: what to
// do and a 16-bit little-endian argument, at most 64 of them), and a source of bytes in memory that delivers at
// most limit bytes per read (0: all it is asked for), so that a reader over it refills at every alignment.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "streams/memory_stream.h"

namespace tarnwell::fuzz {

inline constexpr std::size_t kOperationBytes = 3;
inline constexpr std::size_t kMaxOperations = 64;

// An input split into its script and the source bytes that follow it. The number of operations is byte 1 of
// the input (modulo 65), as far as the input holds them after its headerBytes.
struct Script {
  const std::uint8_t* operations = nullptr;
  std::size_t count = 0;
  std::vector<std::uint8_t> rest;

  static Script Split(const std::uint8_t* data, std::size_t size, std::size_t headerBytes) {
    Script script;
    script.operations = data + headerBytes;
    script.count = std::min<std::size_t>(data[1] % (kMaxOperations + 1), (size - headerBytes) / kOperationBytes);
    script.rest.assign(script.operations + script.count * kOperationBytes, data + size);
    return script;
  }
  // Operation k: what to do (0 to 7) and its argument.
  std::uint8_t What(std::size_t k) const { return operations[k * kOperationBytes] % 8; }
  std::int64_t Argument(std::size_t k) const {
    return operations[k * kOperationBytes + 1] | (operations[k * kOperationBytes + 2] << 8);
  }
};

class ChunkedSource : public TMemoryStream {
 public:
  ChunkedSource(std::vector<std::uint8_t> bytes, std::size_t limit) : TMemoryStream(std::move(bytes)), limit_(limit) {}
  std::size_t Read(void* buffer, std::size_t count) override {
    return TMemoryStream::Read(buffer, limit_ == 0 ? count : std::min(count, limit_));
  }

 private:
  std::size_t limit_;
};

}  // namespace tarnwell::fuzz
