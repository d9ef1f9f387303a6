// One sample out as a RIFF/WAVE file of 16-bit PCM, with its progress line on the console.
//
// The file starts with a 46-byte header whose format chunk is 18 bytes long (with an extra-size field of 0).
// The header's channel count, rates and bit depth are copied from the sample's record as they stand, while the
// data is always 16-bit PCM, two samples per coded byte.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/stream.h"

namespace tarnwell {

inline constexpr std::size_t kChunkBytes = 32768;  // coded bytes read and decoded at a time
inline constexpr std::size_t kWavHeaderBytes = 46;
inline constexpr std::uint8_t kCodecImaAdpcm = 2;
// The column that the progress line pads the path to before its result.
inline constexpr std::size_t kProgressColumn = 50;

// What the writer needs of a sample's record.
struct WavSample {
  std::uint32_t id = 0;
  std::uint32_t sampleRate = 0;
  std::uint8_t codec = 0;
  std::uint8_t bitsPerSample = 0;
  std::uint8_t channels = 0;
  std::uint32_t dataSize = 0;  // coded bytes
};

// The writer's two buffers: one chunk of coded bytes and its decoded samples. Made once for the run and
// reused by every call.
struct WavBuffers {
  WavBuffers() : chunk(kChunkBytes), pcm(2 * kChunkBytes) {}
  std::vector<std::uint8_t> chunk;
  std::vector<std::int16_t> pcm;
};

// Creates the output file of a sample under path, replacing one that exists, or raises EFCreateError. The
// program's writer makes a TFileStream (CreateOutputFile); tests and fuzzing may hand it a stream of their own.
using OutputCreator = std::function<std::unique_ptr<TStream>(const std::string& path)>;
std::unique_ptr<TStream> CreateOutputFile(const std::string& path);

// outputFolder followed by the id as eight upper-case hexadecimal digits and ".wav".
std::string SampleWavPath(const std::string& outputFolder, std::uint32_t id);

// The header for a file of fileSize bytes (the sizes in it are capped at what 32 bits hold).
std::array<std::uint8_t, kWavHeaderBytes> MakeWavHeader(const WavSample& sample, std::uint64_t fileSize);

// Writes sample's file in outputFolder from the coded data that archive delivers from where it stands, and
// leaves archive right after that data. Prints "Unpacking <path>" padded to 50 columns (or followed by one
// space) while it works, then "Ok", or "Unknown data format" for a codec other than IMA ADPCM: such a sample
// gets a header-only file, and its data is read past without being decoded. Data that the archive cannot
// deliver decodes as zero bytes. Raises EFCreateError when the file cannot be created and EWriteError when a
// write comes back short; the line then stays without its result.
void WriteSampleWav(const WavSample& sample, const std::string& outputFolder, TStream& archive, WavBuffers& buffers,
                    TConsole& console, const OutputCreator& createOutput = CreateOutputFile);

}  // namespace tarnwell
