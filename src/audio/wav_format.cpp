/*
 * Names a sample's WAV file and builds its 46-byte header. SampleWavPath appends the hexadecimal
 * id and, when the name is not empty, that name cleaned by SafeNamePart. MakeWavHeader fills the
 * RIFF, format and data chunk fields from the sample record and the final file size.
 */
#include "audio/wav_format.h"

#include <algorithm>
#include <cstring>

#include "messages/message_table.h"
#include "streams/bytes.h"

namespace tarnwell {
namespace {

// Sixteen bytes of PCM format fields plus the two-byte extra-size field, which is stored as 0 at
// offset 36.
constexpr std::uint32_t kFormatChunkBytes = 18;
constexpr std::uint16_t kFormatPcm = 1;
// The most bytes of a sample's name that its file name takes.
constexpr std::size_t kMostNameBytes = 100;

void StoreTag(std::uint8_t* p, const char (&tag)[5]) { std::memcpy(p, tag, 4); }

// Sizes past 4 GiB cannot be stored in the header's 32-bit fields, so they saturate at 0xFFFFFFFF.
std::uint32_t Capped32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

}  // namespace

std::string SampleWavPath(const std::string& outputFolder, std::uint32_t id, std::string_view name) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string path = outputFolder;
  // Eight hex digits, highest nibble first: id 0xA01F gives "0000A01F".
  for (int shift = 28; shift >= 0; shift -= 4) path += kDigits[(id >> shift) & 15];
  if (!name.empty()) {
    path += ' ';
    path += SafeNamePart(name);
  }
  return path + Message(msgExtWav);
}

std::string SafeNamePart(std::string_view name) {
  std::string safe(name.substr(0, kMostNameBytes));
  // A cut inside a character takes the whole character away.
  if (name.size() > kMostNameBytes) {
    // Steps back over trailing UTF-8 continuation bytes (10xxxxxx); a lead byte (11xxxxxx) before
    // them is dropped with them.
    std::size_t end = safe.size();
    while (end > 0 && (static_cast<unsigned char>(safe[end - 1]) & 0xC0) == 0x80) --end;
    if (end > 0 && static_cast<unsigned char>(safe[end - 1]) >= 0xC0) safe.resize(end - 1);
  }
  for (char& c : safe) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  for (std::size_t end = safe.size(); end > 0 && (safe[end - 1] == '.' || safe[end - 1] == ' '); --end) {
    safe[end - 1] = '_';
  }
  // Windows reserves these names, also with an extension after them.
  std::string stem = safe.substr(0, safe.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  // Only the stem is upper-cased, and only for the comparison; safe keeps its case, so "com3.txt"
  // becomes "_com3.txt".
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  static constexpr std::string_view kReserved[] = {"CON", "PRN", "AUX", "NUL"};
  const bool numbered = stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
                        stem[3] >= '1' && stem[3] <= '9';
  if (numbered || std::find(std::begin(kReserved), std::end(kReserved), stem) != std::end(kReserved)) {
    safe.insert(safe.begin(), '_');
  }
  return safe.empty() ? "_" : safe;
}

std::array<std::uint8_t, kWavHeaderBytes> MakeWavHeader(const WavSample& sample, std::uint64_t fileSize) {
  const std::uint32_t bytesPerSample = sample.bitsPerSample / 8u;
  std::array<std::uint8_t, kWavHeaderBytes> h{};
  StoreTag(&h[0], "RIFF");
  // The RIFF chunk size leaves out the 8-byte tag and size: a 46-byte header-only file stores 38.
  StoreLE32(&h[4], Capped32(fileSize - 8));
  StoreTag(&h[8], "WAVE");
  StoreTag(&h[12], "fmt ");
  StoreLE32(&h[16], kFormatChunkBytes);
  StoreLE16(&h[20], kFormatPcm);
  StoreLE16(&h[22], sample.channels);
  StoreLE32(&h[24], sample.sampleRate);
  // The byte rate comes from the record's bit depth: 22050 Hz, 2 channels and 16 bits give 88200.
  StoreLE32(&h[28], sample.sampleRate * sample.channels * bytesPerSample);
  StoreLE16(&h[32], static_cast<std::uint16_t>(sample.channels * bytesPerSample));
  StoreLE16(&h[34], sample.bitsPerSample);
  StoreLE16(&h[36], 0);
  StoreTag(&h[38], "data");
  StoreLE32(&h[42], Capped32(fileSize - kWavHeaderBytes));
  return h;
}

}  // namespace tarnwell
