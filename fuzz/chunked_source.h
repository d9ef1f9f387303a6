// A source of bytes in memory that delivers at most limit bytes per read (0: all it is asked for), so that a
// reader over it refills at every alignment. Shared by the fuzz targets of the decompressing stream.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/memory_stream.h"

namespace tarnwell::fuzz {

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
