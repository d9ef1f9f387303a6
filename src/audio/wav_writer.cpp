#include "audio/wav_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "audio/adpcm.h"
#include "messages/message_table.h"
#include "platform/bytes.h"
#include "platform/file_stream.h"

namespace tarnwell {
namespace {

constexpr std::uint32_t kFormatChunkBytes = 18;
constexpr std::uint16_t kFormatPcm = 1;

void StoreTag(std::uint8_t* p, const char (&tag)[5]) { std::memcpy(p, tag, 4); }

std::uint32_t Capped32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

// The samples go out little-endian whatever the host's order.
void ToLittleEndian(std::int16_t* samples, std::size_t count) {
  if constexpr (std::endian::native != std::endian::little) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto value = static_cast<std::uint16_t>(samples[i]);
      samples[i] = static_cast<std::int16_t>((value >> 8) | (value << 8));
    }
  }
}

// Decodes dataSize coded bytes from archive into file, one chunk at a time with the state carried on.
void DecodeData(const WavSample& sample, TStream& archive, TStream& file, WavBuffers& buffers) {
  AdpcmState state;
  for (std::uint32_t remaining = sample.dataSize; remaining > 0;) {
    const std::size_t n = std::min<std::size_t>(remaining, kChunkBytes);
    const std::size_t got = archive.Read(buffers.chunk.data(), n);
    std::fill(buffers.chunk.begin() + static_cast<std::ptrdiff_t>(got),
              buffers.chunk.begin() + static_cast<std::ptrdiff_t>(n), std::uint8_t{0});
    remaining -= static_cast<std::uint32_t>(n);
    DecodeChunk(state, std::span(buffers.chunk.data(), n), sample.channels, buffers.pcm);
    ToLittleEndian(buffers.pcm.data(), 2 * n);
    file.WriteBuffer(buffers.pcm.data(), 4 * n);
  }
}

// Reads past dataSize bytes of data that is not decoded, forward only (a compressed archive cannot seek back),
// so that the next sample of the pass is read from its own data.
void SkipData(const WavSample& sample, TStream& archive, WavBuffers& buffers) {
  for (std::uint32_t remaining = sample.dataSize; remaining > 0;) {
    const std::size_t n = std::min<std::size_t>(remaining, kChunkBytes);
    if (archive.Read(buffers.chunk.data(), n) < n) return;
    remaining -= static_cast<std::uint32_t>(n);
  }
}

}  // namespace

std::unique_ptr<TStream> CreateOutputFile(const std::string& path) {
  return std::make_unique<TFileStream>(path, fmCreate);
}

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

void WriteSampleWav(const WavSample& sample, const std::string& outputFolder, TStream& archive, WavBuffers& buffers,
                    TConsole& console, const OutputCreator& createOutput) {
  const std::string path = SampleWavPath(outputFolder, sample.id);
  const std::size_t pad = path.size() < kProgressColumn ? kProgressColumn - path.size() : 1;
  console.Print(Message(msgUnpacking), path, std::string(pad, ' '));

  const std::unique_ptr<TStream> output = createOutput(path);
  TStream& file = *output;
  const std::array<std::uint8_t, kWavHeaderBytes> placeholder{};
  file.WriteBuffer(placeholder.data(), placeholder.size());
  const bool decoded = sample.codec == kCodecImaAdpcm;
  if (decoded) {
    DecodeData(sample, archive, file, buffers);
  } else {
    SkipData(sample, archive, buffers);
  }
  // The header goes in before the result is printed, so that a write that fails is never reported as "Ok".
  const std::uint64_t size = static_cast<std::uint64_t>(file.Seek(0, soFromEnd));
  const std::array<std::uint8_t, kWavHeaderBytes> header = MakeWavHeader(sample, size);
  file.Seek(0, soFromBeginning);
  file.WriteBuffer(header.data(), header.size());
  console.PrintLn(Message(decoded ? msgOk : msgUnknownFormat));
}

}  // namespace tarnwell
