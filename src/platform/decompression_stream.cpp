#include "platform/decompression_stream.h"

#include <algorithm>
#include <limits>

#include "platform/errors.h"

namespace tarnwell {

TDecompressionStream::TDecompressionStream(TStream& source)
    : FSource(source),
      FInput(std::make_unique<std::uint8_t[]>(kInputBufferBytes)),
      FScratch(std::make_unique<std::uint8_t[]>(kScratchBytes)) {
  FSourcePosition = FSource.Position();
  if (inflateInit(&FZStream) != Z_OK) throw EDecompressionError(kDecompressionFailed);
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&FZStream); }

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
  if (inflateReset(&FZStream) != Z_OK) throw EDecompressionError(kDecompressionFailed);
  FZStream.next_in = nullptr;
  FZStream.avail_in = 0;
  FSource.SetPosition(0);
  FSourcePosition = 0;
  FInflatePosition = 0;
  FRewindPending = false;
  FStreamEnded = false;
  FFailed = false;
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

void TDecompressionStream::SkipTo(std::int64_t target) {
  if (FRewindPending) ResolveRewind(target);
  while (FInflatePosition < target) {
    const auto piece = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(target - FInflatePosition), kScratchBytes));
    if (Inflate(FScratch.get(), piece) != piece) throw EReadError();
  }
}

std::size_t TDecompressionStream::Inflate(std::uint8_t* buffer, std::size_t count) {
  std::size_t produced = 0;
  while (produced < count && !FStreamEnded) {
    if (FZStream.avail_in == 0) {
      // Something else may have moved the source since it was last read from: go back to where it stood.
      if (FSource.Position() != FSourcePosition) FSource.SetPosition(FSourcePosition);
      const std::size_t got = FSource.Read(FInput.get(), kInputBufferBytes);
      // With the source used up, inflate still runs: it may hold content from input it has already taken.
      if (got != 0) {
        FSourcePosition = FSource.Position();
        FZStream.next_in = FInput.get();
        FZStream.avail_in = static_cast<uInt>(got);
      }
    }
    const auto want = static_cast<uInt>(std::min<std::size_t>(count - produced, std::numeric_limits<uInt>::max()));
    FZStream.next_out = buffer + produced;
    FZStream.avail_out = want;
    const int result = inflate(&FZStream, Z_NO_FLUSH);
    const std::size_t made = want - FZStream.avail_out;
    produced += made;
    FInflatePosition += static_cast<std::int64_t>(made);
    FInflatedBytes += made;
    if (result == Z_STREAM_END) {
      FStreamEnded = true;
    } else if (result == Z_BUF_ERROR) {
      break;  // no input left and nothing more held: the data there is has given all it can
    } else if (result < 0 || result == Z_NEED_DICT) {
      // A stream that asks for a preset dictionary cannot be read without one: it counts as damaged, too.
      FFailed = true;
      throw EDecompressionError(kDecompressionFailed);
    }
  }
  return produced;
}

}  // namespace tarnwell
