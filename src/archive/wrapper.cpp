/*
 * Presents a file window as a stream: Seek maps window offsets to file offsets and Read stops at
 * the window's end.
 */
#include "archive/wrapper.h"

#include <algorithm>

#include "streams/errors.h"

namespace tarnwell {

TWrapper::TWrapper(const std::string& fileName)
    : FStream(std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyNone)) {}

void TWrapper::SetWindow(std::int64_t base, std::int64_t length) {
  FBase = base;
  FLength = length;
  FPosition = 0;
}

std::size_t TWrapper::Read(void* buffer, std::size_t count) {
  // A position past the window, which Seek can reach, also delivers nothing.
  if (FPosition >= FLength) return 0;
  const auto left = static_cast<std::uint64_t>(FLength - FPosition);
  // Clipping count to what remains means a read never crosses the window's end.
  const std::size_t delivered = FStream->Read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(count, left)));
  FPosition += static_cast<std::int64_t>(delivered);
  return delivered;
}

std::size_t TWrapper::Write(const void*, std::size_t) {
  throw EStreamError("EStreamError", kInvalidStreamOperation);
}

std::int64_t TWrapper::Seek(std::int64_t offset, std::uint16_t origin) {
  std::int64_t target;
  switch (origin) {
    case soFromBeginning: target = FBase + offset; break;
    case soFromCurrent: target = FBase + FPosition + offset; break;
    case soFromEnd: target = FBase + FLength + offset; break;
    default: return FPosition;
  }
  // Taking the file's reported position rather than target keeps FPosition equal to the file
  // position less FBase.
  FPosition = FStream->Seek(target, soFromBeginning) - FBase;
  return FPosition;
}

}  // namespace tarnwell
