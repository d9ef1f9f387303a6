/*
 * Reads and writes 16-bit PCM WAV files. ParsePcmWav walks the RIFF chunks after the 12-byte
 * header, needs a format chunk before the data chunk, and returns the samples. MakePcmWav writes a
 * fixed 44-byte header followed by the samples in little-endian order.
 */
#include "archive_builder/wav_file.h"

#include <array>
#include <cstring>

#include "streams/bytes.h"

namespace tarnwell::builder {
namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagExtensible = 0xFFFE;

bool TagAt(const ByteView& view, std::size_t at, const char* tag) {
  return view.Has(at, 4) && std::memcmp(view.data() + at, tag, 4) == 0;
}

}  // namespace

std::optional<Pcm> ParsePcmWav(const std::vector<std::uint8_t>& bytes, std::string& error) {
  const ByteView view(bytes);
  if (!TagAt(view, 0, "RIFF") || !TagAt(view, 8, "WAVE")) {
    error = "not a RIFF/WAVE file";
    return std::nullopt;
  }
  Pcm pcm;
  bool haveFormat = false;
  // Each chunk is an 8-byte header (a tag, then a little-endian size) followed by its body; chunks
  // other than "fmt " and "data" are skipped.
  for (std::size_t at = 12; view.Has(at, 8);) {
    const std::uint32_t size = view.LE32(at + 4);
    const std::size_t body = at + 8;
    if (TagAt(view, at, "fmt ") && view.Has(body, 16)) {
      const std::uint16_t tag = LoadLE16(view.data() + body);
      const std::uint16_t channels = LoadLE16(view.data() + body + 2);
      const std::uint16_t bits = LoadLE16(view.data() + body + 14);
      // In the extensible form, the two bytes at body offset 24 must hold the PCM tag.
      const bool pcmTag = tag == kTagPcm || (tag == kTagExtensible && view.Has(body, 26) &&
                                             LoadLE16(view.data() + body + 24) == kTagPcm);
      if (!pcmTag || bits != 16 || (channels != 1 && channels != 2)) {
        error = "only 16-bit PCM with one or two channels is supported";
        return std::nullopt;
      }
      pcm.channels = static_cast<std::uint8_t>(channels);
      pcm.sampleRate = view.LE32(body + 4);
      haveFormat = true;
    } else if (TagAt(view, at, "data")) {
      // A data chunk that comes before any format chunk ends the walk with the "no format chunk"
      // error.
      if (!haveFormat) break;
      // A size larger than the bytes left is cut to what the file holds, and an odd last byte is
      // dropped by the halving.
      const std::size_t length = std::min<std::size_t>(size, bytes.size() - body) / 2;
      pcm.samples.resize(length);
      for (std::size_t i = 0; i < length; ++i) {
        pcm.samples[i] = static_cast<std::int16_t>(LoadLE16(view.data() + body + 2 * i));
      }
      // Drops a partial frame, so 7 stereo samples become 6.
      pcm.samples.resize(length - length % pcm.channels);
      return pcm;
    }
    // An odd-sized body is followed by one pad byte, so a 5-byte body moves the walk 8+5+1=14
    // bytes.
    at = body + size + (size & 1);
  }
  error = haveFormat ? "no data chunk" : "no format chunk before the data";
  return std::nullopt;
}

std::vector<std::uint8_t> MakePcmWav(const Pcm& pcm) {
  const auto dataBytes = static_cast<std::uint32_t>(2 * pcm.samples.size());
  std::array<std::uint8_t, 44> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size counts everything after its first 8 bytes: the 36 remaining header bytes plus
  // the data.
  StoreLE32(&h[4], 36 + dataBytes);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  StoreLE32(&h[16], 16);
  StoreLE16(&h[20], kTagPcm);
  StoreLE16(&h[22], pcm.channels);
  StoreLE32(&h[24], pcm.sampleRate);
  StoreLE32(&h[28], pcm.sampleRate * pcm.channels * 2);
  StoreLE16(&h[32], static_cast<std::uint16_t>(pcm.channels * 2));
  StoreLE16(&h[34], 16);
  std::memcpy(&h[36], "data", 4);
  StoreLE32(&h[40], dataBytes);
  std::vector<std::uint8_t> out(h.begin(), h.end());
  out.reserve(h.size() + dataBytes);
  for (const std::int16_t sample : pcm.samples) {
    out.push_back(static_cast<std::uint8_t>(sample));
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
  }
  return out;
}

}  // namespace tarnwell::builder
