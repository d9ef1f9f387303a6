// The WAV file of one sample: its name and its 46-byte header.
//
// The header's format chunk is 18 bytes long (with an extra-size field of 0). Its channel count, rates and bit
// depth are copied from the sample's record as they stand, while the data is always 16-bit PCM, two samples per
// coded byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwell {

inline constexpr std::uint8_t kCodecImaAdpcm = 2;
inline constexpr std::size_t kWavHeaderBytes = 46;

// What the writer needs of a sample's record.
struct WavSample {
  std::uint32_t id = 0;
  std::uint32_t sampleRate = 0;
  std::uint8_t codec = 0;
  std::uint8_t bitsPerSample = 0;
  std::uint8_t channels = 0;
  std::uint32_t dataSize = 0;  // coded bytes
};

// outputFolder followed by the id as eight upper-case hexadecimal digits and ".wav". A sample that has a name
// gets it after its id and a space, made safe (SafeNamePart): "0000A01F door creak.wav"; the id keeps the
// files in order and their names apart.
std::string SampleWavPath(const std::string& outputFolder, std::uint32_t id, std::string_view name = {});

// name made safe as part of a file name on Linux and on Windows alike: the characters either system forbids in
// a name (< > : " / \ | ? *) and control characters become '_', as do trailing dots and spaces; a name that
// Windows reserves (CON, NUL, COM1, ...) gets a '_' in front; and a long name is cut at 100 bytes, at the start
// of a character.
std::string SafeNamePart(std::string_view name);

// The header for a file of fileSize bytes (the sizes in it are capped at what 32 bits hold).
std::array<std::uint8_t, kWavHeaderBytes> MakeWavHeader(const WavSample& sample, std::uint64_t fileSize);

}  // namespace tarnwell
