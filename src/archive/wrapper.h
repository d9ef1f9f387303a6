// TWrapper: a read-only stream over a window (base, length) of one file, whose position 0 is the window's first
// byte. A compressed archive is read through one whose window starts after the four-byte prefix, so that the
// decompressing stream sees the zlib stream alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_stream.h"
#include "streams/stream.h"

namespace tarnwell {

class TWrapper : public TStream {
 public:
  // Opens fileName for reading only while others may read and write it; raises EFOpenError when it cannot.
  // The window starts as (0, 0) and the position at 0.
  explicit TWrapper(const std::string& fileName);

  // Sets the window and puts the position at 0. The file is not moved: the next Seek (reading Position is one)
  // puts it at base.
  void SetWindow(std::int64_t base, std::int64_t length);

  // Reads from wherever the file stands, at most up to the window's end: nothing when the position is at or
  // past it.
  std::size_t Read(void* buffer, std::size_t count) override;
  // Nothing writes to the window: raises EStreamError "Invalid stream operation".
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Moves the file to base + offset (soFromBeginning), base + position + offset (soFromCurrent) or
  // base + length + offset (soFromEnd) and returns the resulting file position less base; the position may
  // lie outside the window. Any other origin moves nothing and returns the position. Afterwards the file always
  // stands at base + position.
  std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override;

  // Where the file stands, counted from the file's start; asking does not move it.
  std::int64_t FilePosition() { return FStream->Seek(0, soFromCurrent); }

 private:
  std::unique_ptr<TFileStream> FStream;
  std::int64_t FBase = 0;
  std::int64_t FLength = 0;
  std::int64_t FPosition = 0;
};

}  // namespace tarnwell
