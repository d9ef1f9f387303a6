/*
 * Buffers reads of an owned source in pieces of FPieceBytes. Read serves bytes from the piece and
 * refills it once it is used up. Seek moves only the cursor when the target lies inside the piece;
 * otherwise it seeks the source and drops the piece. The logical position is FStart + FCursor,
 * while the source stands at FStart + FFill.
 */
#include "streams/buffered_stream.h"

#include <algorithm>
#include <cstring>

#include "streams/errors.h"

namespace tarnwell {

TBufferedStream::TBufferedStream(std::unique_ptr<TStream> source, std::size_t pieceBytes)
    : FSource(std::move(source)),
      FPieceBytes(std::max<std::size_t>(pieceBytes, 1)),
      FPiece(std::make_unique_for_overwrite<std::uint8_t[]>(FPieceBytes)) {
  FStart = FSource->Position();
}

void TBufferedStream::Drop(std::int64_t sourcePosition) {
  FStart = sourcePosition;
  FFill = 0;
  FCursor = 0;
}

std::size_t TBufferedStream::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    if (FCursor < FFill) {
      const std::size_t n = std::min(FFill - FCursor, count - done);
      std::memcpy(out + done, FPiece.get() + FCursor, n);
      FCursor += n;
      done += n;
      continue;
    }
    // The piece is used up, so the next one starts where the source now stands.
    Drop(FStart + static_cast<std::int64_t>(FFill));
    if (count - done >= FPieceBytes) {
      // A read as large as a piece goes straight to the caller's buffer.
      const std::size_t got = FSource->Read(out + done, count - done);
      FStart += static_cast<std::int64_t>(got);
      done += got;
      break;
    }
    FFill = FSource->Read(FPiece.get(), FPieceBytes);
    // Zero bytes means the source has ended, and the call returns what it has.
    if (FFill == 0) break;
  }
  return done;
}

std::size_t TBufferedStream::Write(const void*, std::size_t) {
  throw EStreamError("EStreamError", kInvalidStreamOperation);
}

std::int64_t TBufferedStream::Seek(std::int64_t offset, std::uint16_t origin) {
  const std::int64_t position = FStart + static_cast<std::int64_t>(FCursor);
  std::int64_t target;
  switch (origin) {
    case soFromBeginning: target = offset; break;
    case soFromCurrent: target = position + offset; break;
    case soFromEnd: {
      const std::int64_t end = FSource->Seek(0, soFromEnd);
      Drop(end);
      target = end + offset;
      break;
    }
    default: return position;
  }
  if (target < 0) target = position;
  // A piece at 1000 that holds 500 bytes takes targets 1000 to 1500 by moving FCursor alone.
  if (target >= FStart && target <= FStart + static_cast<std::int64_t>(FFill)) {
    FCursor = static_cast<std::size_t>(target - FStart);
    return target;
  }
  Drop(FSource->Seek(target, soFromBeginning));
  return FStart;
}

}  // namespace tarnwell
