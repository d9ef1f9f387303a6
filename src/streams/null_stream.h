// TNullStream: a stream that takes every write and keeps nothing; reads deliver nothing.
#pragma once

#include "streams/stream.h"

namespace tarnwell {

class TNullStream : public TStream {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void*, std::size_t count) override { return count; }
  std::int64_t Seek(std::int64_t, std::uint16_t) override { return 0; }
};

}  // namespace tarnwell
