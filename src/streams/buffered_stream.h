// TBufferedStream: a read-only stream over another stream that it owns, which it reads in large pieces, so that
// the many small reads of a plain archive (one per sample) cost a system call per piece rather than per read.
//
// Reads and seeks give exactly what they would give on the source; a seek within the piece at hand moves only
// the position, any other seek is passed on to the source. A seek before the start is refused and leaves the
// position where it was, as the file stream does.
#pragma once

#include <cstdint>
#include <memory>

#include "streams/stream.h"

namespace tarnwell {

class TBufferedStream : public TStream {
 public:
  static constexpr std::size_t kPieceBytes = 1 << 20;

  // Takes the source as it stands; pieceBytes is the size of its reads.
  explicit TBufferedStream(std::unique_ptr<TStream> source, std::size_t pieceBytes = kPieceBytes);

  std::size_t Read(void* buffer, std::size_t count) override;
  // Nothing writes through it: raises EStreamError "Invalid stream operation".
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override;

 private:
  // Lets the piece go; the source then stands at FStart.
  void Drop(std::int64_t sourcePosition);

  std::unique_ptr<TStream> FSource;
  const std::size_t FPieceBytes;
  std::unique_ptr<std::uint8_t[]> FPiece;
  std::int64_t FStart = 0;  // the source position of the piece's first byte; the source stands at its end
  std::size_t FFill = 0;    // bytes in the piece
  std::size_t FCursor = 0;  // the position within the piece
};

}  // namespace tarnwell
