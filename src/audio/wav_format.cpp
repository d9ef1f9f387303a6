#include "audio/wav_format.h"

#include <algorithm>
#include <cstring>

#include "messages/message_table.h"
#include "streams/bytes.h"

namespace tarnwell {
namespace {

constexpr std::uint32_t kFormatChunkBytes = 18;
constexpr std::uint16_t kFormatPcm = 1;

void StoreTag(std::uint8_t* p, const char (&tag)[5]) { std::memcpy(p, tag, 4); }

std::uint32_t Capped32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

}  // namespace

std::string SampleWavPath(const std::string& outputFolder, std::uint32_t id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string path = outputFolder;
  for (int shift = 28; shift >= 0; shift -= 4) path += kDigits[(id >> shift) & 15];
  return path + Message(msgExtWav);
}

std::array<std::uint8_t, kWavHeaderBytes> MakeWavHeader(const WavSample& sample, std::uint64_t fileSize) {
  const std::uint32_t bytesPerSample = sample.bitsPerSample / 8u;
  std::array<std::uint8_t, kWavHeaderBytes> h{};
  StoreTag(&h[0], "RIFF");
  StoreLE32(&h[4], Capped32(fileSize - 8));
  StoreTag(&h[8], "WAVE");
  StoreTag(&h[12], "fmt ");
  StoreLE32(&h[16], kFormatChunkBytes);
  StoreLE16(&h[20], kFormatPcm);
  StoreLE16(&h[22], sample.channels);
  StoreLE32(&h[24], sample.sampleRate);
  StoreLE32(&h[28], sample.sampleRate * sample.channels * bytesPerSample);
  StoreLE16(&h[32], static_cast<std::uint16_t>(sample.channels * bytesPerSample));
  StoreLE16(&h[34], sample.bitsPerSample);
  StoreLE16(&h[36], 0);
  StoreTag(&h[38], "data");
  StoreLE32(&h[42], Capped32(fileSize - kWavHeaderBytes));
  return h;
}

}  // namespace tarnwell
