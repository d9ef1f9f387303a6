/*
 * Encodes synthetic sound with EncodeAdpcm and checks that the decoder reproduces the encoder's
 * own reconstruction exactly, within a signal-to-noise floor per case. It then round-trips a
 * 16-bit PCM WAV through MakePcmWav and ParsePcmWav.
 */
#include "archive_builder/adpcm_encoder.h"

#include <gtest/gtest.h>

#include "archive_builder/synth.h"
#include "archive_builder/wav_file.h"
#include "audio/adpcm.h"

namespace tarnwell::builder {
namespace {

// Each coded byte holds two samples, so the output is sized at twice the byte count and decoded
// from a fresh state.
std::vector<std::int16_t> DecodeAll(const std::vector<std::uint8_t>& coded, std::uint8_t channels) {
  AdpcmState state;
  std::vector<std::int16_t> out(2 * coded.size());
  DecodeChunk(state, coded, channels, out);
  return out;
}

// The encoder's reconstruction is what tarnwell's decoder makes of its output, bit for bit, and it stays
// close to the input.
TEST(AdpcmEncoder, DecoderGivesBackTheReconstruction) {
  Random random(5);
  struct {
    const char* what;
    Pcm pcm;
    double minimumSnr;
  } const cases[] = {
      {"tone", Tone({440, 0, 0.5, 0.5, 22050}), 30},
      {"sweep", Tone({100, 4000, 0.9, 0.5, 22050}), 20},
      {"noise", NoiseBursts(0.5, 22050, 3), 10},
      {"stereo", Stereo(Tone({300, 0, 0.5, 0.5, 22050}), Tone({200, 3000, 0.5, 0.5, 22050})), 25},
      {"full-scale square", [] {
         Pcm p;
         // Switches between the two extremes every 50 samples; a floor of 5 is all this case is
         // held to.
         for (int i = 0; i < 4000; ++i) p.samples.push_back(static_cast<std::int16_t>((i / 50) % 2 ? 32767 : -32768));
         return p;
       }(), 5},
      {"odd count", RandomSound(random, 1001, 22050, 1), 10},
  };
  for (const auto& c : cases) {
    const EncodedAudio encoded = EncodeAdpcm(c.pcm.samples, c.pcm.channels);
    // An odd sample count is rounded up to even before halving: 1001 samples take 501 bytes.
    const std::size_t padded = c.pcm.samples.size() + c.pcm.samples.size() % 2;
    ASSERT_EQ(encoded.coded.size(), padded / 2) << c.what;
    EXPECT_EQ(DecodeAll(encoded.coded, c.pcm.channels), encoded.decoded) << c.what;
    EXPECT_GT(SignalToNoise(c.pcm.samples, encoded.decoded), c.minimumSnr) << c.what;
  }
  EXPECT_TRUE(EncodeAdpcm({}, 1).coded.empty());
}

TEST(WavFile, ReadsWhatItWritesAndRefusesOtherFormats) {
  const Pcm stereo = Stereo(Tone({300, 0, 0.5, 0.01, 8000}), Tone({500, 0, 0.5, 0.01, 8000}));
  std::string error;
  const std::optional<Pcm> back = ParsePcmWav(MakePcmWav(stereo), error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(back->sampleRate, 8000u);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->samples, stereo.samples);

  std::vector<std::uint8_t> eightBit = MakePcmWav(stereo);
  // Offset 34 of a canonical WAV header is bits per sample, so this marks the file as 8-bit.
  eightBit[34] = 8;
  EXPECT_FALSE(ParsePcmWav(eightBit, error).has_value());
  // Ten zero bytes are too short to be a WAV file.
  EXPECT_FALSE(ParsePcmWav(std::vector<std::uint8_t>(10, 0), error).has_value());
}

}  // namespace
}  // namespace tarnwell::builder
