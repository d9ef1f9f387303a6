/*
 * Feeds an inflater from its source, repositioning before each read, and picks at build time which
 * inflate engine the program uses.
 */
#include "platform/inflater.h"

namespace tarnwell {

TInflateInput::TInflateInput(TStream& source) : FSource(source), FSourcePosition(source.Position()) {}

std::size_t TInflateInput::Refill() {
  if (!FBuffer) FBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(kInputBufferBytes);
  return ReadInto(FBuffer.get(), kInputBufferBytes);
}

std::size_t TInflateInput::ReadInto(std::uint8_t* buffer, std::size_t count) {
  // Something else may have moved the shared source since the last read.
  if (FSource.Position() != FSourcePosition) FSource.SetPosition(FSourcePosition);
  const std::size_t got = FSource.Read(buffer, count);
  // An empty read leaves the recorded position as it was.
  if (got != 0) FSourcePosition = FSource.Position();
  return got;
}

void TInflateInput::RewindTo(std::int64_t sourcePosition) {
  FSource.SetPosition(sourcePosition);
  FSourcePosition = sourcePosition;
}

std::unique_ptr<TInflater> MakeInflater(TStream& source) {
#if TARNWELL_INFLATE_WITH_ISAL
  return MakeIsalInflater(source);
#else
  return MakeZlibInflater(source);
#endif
}

}  // namespace tarnwell
