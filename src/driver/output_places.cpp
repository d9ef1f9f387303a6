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

std::unique_ptr<TStream> TKeepingOutput::Create(const std::string& path) {
  if (KeepsExistingOutput(path)) return nullptr;
  return TFileOutput::Create(path);
}

bool KeepsExistingOutput(const std::string& path) {
  if (!PathExists(path)) return false;
  std::array<std::uint8_t, kWavHeaderBytes> start{};
  std::size_t got = 0;
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    got = file.Read(start.data(), start.size());
  } catch (const EFOpenError&) {
    return true;  // what cannot be looked at is not ours to replace
  }
  return std::any_of(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(got),
                     [](std::uint8_t b) { return b != 0; });
}

}  // namespace tarnwell
