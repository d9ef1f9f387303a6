// The part of TFileStream that is the same on every system; the system calls are in file_stream_<system>.cpp.
#include "platform/file_stream.h"

#include "platform/system_error.h"

namespace tarnwell {

std::int64_t TFileStream::Seek(std::int64_t offset, std::uint16_t origin) {
  // The position is kept here, so asking for it, or for a move to where the file stands, needs no system call.
  // An origin other than the three moves nothing.
  if (origin == soFromCurrent && offset == 0) return FPosition;
  if (origin == soFromBeginning && offset == FPosition) return FPosition;
  if (origin != soFromBeginning && origin != soFromCurrent && origin != soFromEnd) return FPosition;
  // A seek before the file's start is refused by the system; the position then stays where it was.
  const std::int64_t moved = SystemSeek(offset, origin);
  if (moved >= 0) FPosition = moved;
  return FPosition;
}

std::uint32_t ReplacementAttributes(std::uint32_t existing) {
  // Windows' file attribute bits (FILE_ATTRIBUTE_*).
  constexpr std::uint32_t kReadOnly = 0x1, kHidden = 0x2, kSystem = 0x4, kDirectory = 0x10;
  constexpr std::uint32_t kInvalid = 0xFFFFFFFF;
  if (existing == kInvalid || (existing & (kReadOnly | kDirectory)) != 0) return 0;
  return existing & (kHidden | kSystem);
}

std::string TFileStream::FailureReason() const { return FSystemError != 0 ? SystemErrorText(FSystemError) : ""; }

}  // namespace tarnwell
