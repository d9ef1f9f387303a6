// TMemoryStream: a stream over bytes held in memory. It serves where an archive is read from memory rather
// than from a file (tests, fuzzing) and as a scratch sink.
#pragma once

#include <cstdint>
#include <vector>

#include "streams/stream.h"

namespace tarnwell {

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}

  void SetSize(std::int64_t newSize) override;
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Positions before the start are refused (the position stays); positions past the end are allowed.
  std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override;

  const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

 private:
  std::vector<std::uint8_t> FBytes;
  std::int64_t FPosition = 0;
};

}  // namespace tarnwell
