/*
 * A read-only stream over the inflated content of source, whose inflater does the decoding while
 * the stream tracks position and total bytes inflated. Seek to 0 only marks a rewind for the next
 * Read or skip to resolve; forward seeks inflate into scratch; other moves and every Write throw.
 */
#include "platform/decompression_stream.h"

#include <algorithm>
#include <limits>

#include "platform/errors.h"

namespace tarnwell {

TDecompressionStream::TDecompressionStream(TStream& source, InflaterMaker makeInflater)
    : FInflater(makeInflater(source)), FScratch(std::make_unique<std::uint8_t[]>(kScratchBytes)) {}

TDecompressionStream::~TDecompressionStream() = default;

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
  // While a rewind waits, position is 0: with inflate at 100, Seek(50) resolves it by restarting
  // and inflating 50 bytes, while Seek(100) goes on without a restart.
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
  FInflater->RestartAt(0);
  FInflatePosition = 0;
  FRewindPending = false;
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
    // Fewer bytes than asked means the content ended before the target, as it does for a clamped
    // skip.
    if (Inflate(FScratch.get(), piece) != piece) throw EReadError();
  }
}

std::size_t TDecompressionStream::Inflate(std::uint8_t* buffer, std::size_t count) {
  std::size_t produced = 0;
  try {
    produced = FInflater->Inflate(buffer, count);
  } catch (const EDecompressionError&) {
    // Marks the inflater as stopped, so the next rewind restarts it; bytes produced before the
    // error still count.
    FFailed = true;
    Account();
    throw;
  }
  Account();
  return produced;
}

void TDecompressionStream::Account() {
  const std::int64_t position = FInflater->Position();
  // Restart sets the position to 0 but leaves the total, so 100 bytes, a restart and 40 more give
  // 140.
  FInflatedBytes += static_cast<std::uint64_t>(position - FInflatePosition);
  FInflatePosition = position;
}

}  // namespace tarnwell
