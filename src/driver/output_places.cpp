#include "driver/output_places.h"

#include <algorithm>
#include <array>

#include "audio/wav_format.h"
#include "platform/file_stream.h"
#include "platform/folders.h"
#include "streams/errors.h"
#include "streams/null_stream.h"

namespace tarnwell {

std::unique_ptr<TStream> TTestOutput::Create(const std::string&) { return std::make_unique<TNullStream>(); }

std::unique_ptr<TStream> TTestOutput::CreateNew(const std::string&) { return std::make_unique<TNullStream>(); }

bool TKeepingOutput::Keeps(const std::string& path, std::span<const std::uint8_t> header, std::uint64_t fileSize) {
  return KeepsExistingOutput(path, header, fileSize);
}

bool KeepsExistingOutput(const std::string& path, std::span<const std::uint8_t> header, std::uint64_t fileSize) {
  if (!PathExists(path)) return false;
  std::array<std::uint8_t, kWavHeaderBytes> start{};
  std::size_t got = 0;
  std::int64_t size = 0;
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    got = file.Read(start.data(), start.size());
    size = file.Size();
  } catch (const EFOpenError&) {
    return true;  // what cannot be looked at is not ours to replace
  }
  const auto read = std::span(start).first(got);
  const bool placeholder = std::all_of(read.begin(), read.end(), [](std::uint8_t b) { return b == 0; });
  const bool ourHeader = got <= header.size() && std::equal(read.begin(), read.end(), header.begin()) &&
                         static_cast<std::uint64_t>(size) != fileSize;
  return !placeholder && !ourHeader;
}

}  // namespace tarnwell
