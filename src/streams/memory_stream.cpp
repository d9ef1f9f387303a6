/*
 * Keeps bytes in a growable vector with one position shared by reads, writes and seeks; Seek may
 * leave the position beyond the end.
 */
#include "streams/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace tarnwell {

void TMemoryStream::SetSize(std::int64_t newSize) {
  // Negative sizes become zero; a position past the new end is pulled back to it.
  FBytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(newSize, 0)));
  FPosition = std::min<std::int64_t>(FPosition, static_cast<std::int64_t>(FBytes.size()));
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  const auto size = static_cast<std::int64_t>(FBytes.size());
  // A position at or past the end, left there by Seek, delivers nothing.
  if (FPosition >= size) return 0;
  const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - FPosition));
  std::memcpy(buffer, FBytes.data() + FPosition, n);
  FPosition += static_cast<std::int64_t>(n);
  return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  const auto end = static_cast<std::size_t>(FPosition) + count;
  // Resize zero-fills any gap: writing 3 bytes at position 10 of a 4-byte stream makes it 13
  // bytes.
  if (end > FBytes.size()) FBytes.resize(end);
  std::memcpy(FBytes.data() + FPosition, buffer, count);
  FPosition = static_cast<std::int64_t>(end);
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, std::uint16_t origin) {
  std::int64_t target;
  switch (origin) {
    case soFromBeginning: target = offset; break;
    case soFromCurrent: target = FPosition + offset; break;
    case soFromEnd: target = static_cast<std::int64_t>(FBytes.size()) + offset; break;
    default: return FPosition;
  }
  if (target >= 0) FPosition = target;
  return FPosition;
}

}  // namespace tarnwell
