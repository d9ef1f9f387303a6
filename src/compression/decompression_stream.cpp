#include "compression/decompression_stream.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "streams/errors.h"

namespace tarnwell {

struct TDecompressionStream::ZState {
  z_stream z{};
};

TDecompressionStream::TDecompressionStream(TStream& source)
    : FSource(source),
      FSourcePosition(source.Position()),
      FZ(std::make_unique<ZState>()),
      FScratch(std::make_unique<std::uint8_t[]>(kScratchBytes)) {
  if (inflateInit(&FZ->z) != Z_OK) throw EDecompressionError(kDecompressionFailed);
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&FZ->z); }

std::size_t TDecompressionStream::Read(void* buffer, std::size_t count) {
  if (count == 0) return 0;
  if (FRewindPending) ResolveRewind(0);
  return Inflate(static_cast<std::uint8_t*>(buffer), count);
}

std::size_t TDecompressionStream::Write(const void*, std::size_t) {
  throw EDecompressionError(kInvalidStreamOperation);
}

std::int64_t TDecompressionStream::Seek(std::int64_t offset, std::uint16_t origin) {
  const std::int64_t position = FRewindPending ? 0 : FInflatePosition;
  if (origin == soFromBeginning && offset == 0) {
    FRewindPending = true;
    return 0;
  }
  std::int64_t target;
  if (origin == soFromBeginning && offset > position) {
    target = offset;
  } else if (origin == soFromCurrent && offset >= 0) {
    // A skip too far for 64 bits runs off the end of any content all the same.
    target = offset > std::numeric_limits<std::int64_t>::max() - position ? std::numeric_limits<std::int64_t>::max()
                                                                          : position + offset;
  } else {
    throw EDecompressionError(kInvalidStreamOperation);
  }
  if (target == position) return position;
  SkipTo(target);
  return FInflatePosition;
}

void TDecompressionStream::Restart() {
  if (inflateReset(&FZ->z) != Z_OK) throw EDecompressionError(kDecompressionFailed);
  FZ->z.next_in = nullptr;
  FZ->z.avail_in = 0;
  // The zlib stream starts at the source's position 0 (for a compressed archive's window, the byte after the
  // prefix).
  FSource.SetPosition(0);
  FSourcePosition = 0;
  FInflatePosition = 0;
  FRewindPending = false;
  FFailed = false;
  FEnded = false;
}

void TDecompressionStream::ResolveRewind(std::int64_t target) {
  // Going on from where inflate stands produces the same bytes as a restart would, unless inflate already
  // passed the target or stopped at damaged data.
  if (FFailed || target < FInflatePosition) {
    Restart();
  } else {
    FRewindPending = false;
  }
}

std::int64_t TDecompressionStream::SkipToEnd() {
  if (FRewindPending) ResolveRewind(FInflatePosition);
  while (Inflate(FScratch.get(), kScratchBytes) == kScratchBytes) {
  }
  return FInflatePosition;
}

void TDecompressionStream::SkipTo(std::int64_t target) {
  if (FRewindPending) ResolveRewind(target);
  while (FInflatePosition < target) {
    const auto piece = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(target - FInflatePosition), kScratchBytes));
    if (Inflate(FScratch.get(), piece) != piece) throw EReadError();
  }
}

std::size_t TDecompressionStream::Refill() {
  if (!FInput) FInput = std::make_unique_for_overwrite<std::uint8_t[]>(kInputBufferBytes);
  if (FSource.Position() != FSourcePosition) FSource.SetPosition(FSourcePosition);
  const std::size_t got = FSource.Read(FInput.get(), kInputBufferBytes);
  if (got != 0) FSourcePosition = FSource.Position();
  return got;
}

std::size_t TDecompressionStream::Inflate(std::uint8_t* buffer, std::size_t count) {
  z_stream& z = FZ->z;
  std::size_t produced = 0;
  while (produced < count && !FEnded) {
    if (z.avail_in == 0) {
      // With the source used up, inflate still runs: it may hold content from input it has already taken.
      if (const std::size_t got = Refill(); got != 0) {
        z.next_in = FInput.get();
        z.avail_in = static_cast<uInt>(got);
      }
    }
    const auto want = static_cast<uInt>(std::min<std::size_t>(count - produced, std::numeric_limits<uInt>::max()));
    z.next_out = buffer + produced;
    z.avail_out = want;
    const int result = inflate(&z, Z_NO_FLUSH);
    const std::size_t made = want - z.avail_out;
    produced += made;
    FInflatePosition += static_cast<std::int64_t>(made);
    FInflatedBytes += made;
    if (result == Z_STREAM_END) {
      FEnded = true;
    } else if (result == Z_BUF_ERROR) {
      break;  // no input left and nothing more held: the data there is has given all it can
    } else if (result < 0 || result == Z_NEED_DICT) {
      // A stream that asks for a preset dictionary cannot be read without one: it counts as damaged, too. zlib's
      // own words say what is wrong ("incorrect data check", "invalid distance too far back").
      FFailed = true;
      EDecompressionError error(kDecompressionFailed);
      error.SetReason(result == Z_NEED_DICT ? "a preset dictionary is needed" : z.msg != nullptr ? z.msg : "");
      throw error;
    }
  }
  return produced;
}

}  // namespace tarnwell
