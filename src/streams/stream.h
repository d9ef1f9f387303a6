// TStream: the stream interface that archives are read through and output files are written through.
// Positions and sizes are 64-bit; a read or write reports how many bytes it moved and never fails by itself
// for coming up short (ReadBuffer and WriteBuffer do).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnwell {

// Seek origins. Seek takes the origin as a 16-bit value; streams decide what any other value does.
inline constexpr std::uint16_t soFromBeginning = 0;
inline constexpr std::uint16_t soFromCurrent = 1;
inline constexpr std::uint16_t soFromEnd = 2;

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Changes the stream's size where the stream supports it; the base does nothing.
  virtual void SetSize(std::int64_t newSize);
  // Reads up to count bytes into buffer and returns how many were delivered (0 at the end).
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // Writes up to count bytes and returns how many were accepted.
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  // Moves the position by offset from the origin and returns the new position.
  virtual std::int64_t Seek(std::int64_t offset, std::uint16_t origin) = 0;
  // The system's words for why the last read or write came up short ("No space left on device"), or nothing
  // when there are none to give.
  virtual std::string FailureReason() const { return {}; }

  // Position is Seek(0, soFromCurrent); setting it is Seek(position, soFromBeginning).
  std::int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, soFromBeginning); }
  // The size, found by seeking to the end; the position is restored.
  std::int64_t Size();

  // Reads exactly count bytes or raises EReadError.
  void ReadBuffer(void* buffer, std::size_t count);
  // Writes exactly count bytes or raises EWriteError.
  void WriteBuffer(const void* buffer, std::size_t count);
};

// Raises the EWriteError of a write on stream that came up short, with the system's reason when it gave one.
[[noreturn]] void RaiseWriteError(const TStream& stream);

}  // namespace tarnwell

#include <vector>

namespace tarnwell {

// Reads up to count bytes from where the stream stands, in pieces of at most kReadPiece bytes, and returns what
// was delivered: fewer bytes when the stream ends first. Memory grows with what is read, never with count alone.
inline constexpr std::size_t kReadPiece = 1 << 20;
std::vector<std::uint8_t> ReadUpTo(TStream& stream, std::uint64_t count);

}  // namespace tarnwell
