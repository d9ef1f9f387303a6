/*
 * Implements the base stream helpers over the virtual Read, Write and Seek: size by seeking, exact
 * reads and writes that raise errors, and bounded piecewise reads.
 */
#include "streams/stream.h"

#include <algorithm>

#include "streams/errors.h"

namespace tarnwell {

void TStream::SetSize(std::int64_t) {}

std::int64_t TStream::Size() {
  const std::int64_t position = Seek(0, soFromCurrent);
  const std::int64_t size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count != 0 && Write(buffer, count) != count) RaiseWriteError(*this);
}

void RaiseWriteError(const TStream& stream) {
  EWriteError error;
  error.SetReason(stream.FailureReason());
  throw error;
}

}  // namespace tarnwell

namespace tarnwell {

std::vector<std::uint8_t> ReadUpTo(TStream& stream, std::uint64_t count) {
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < count) {
    // A count of 3,000,000 is read as pieces of 1,048,576, 1,048,576 and 902,848 bytes, and the
    // vector grows one piece at a time.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count - bytes.size(), kReadPiece));
    const std::size_t start = bytes.size();
    bytes.resize(start + want);
    const std::size_t got = stream.Read(bytes.data() + start, want);
    bytes.resize(start + got);
    // A short piece means the stream ended; the vector has already been trimmed to what arrived.
    if (got < want) break;
  }
  return bytes;
}

}  // namespace tarnwell
