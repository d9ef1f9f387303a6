// A small synthesiser for test and example audio: tones, sweeps, noise bursts and two-channel mixes, all made
// from a fixed random state so that the same call gives the same samples on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwell::builder {

// 16-bit PCM, interleaved when it has two channels.
struct Pcm {
  std::uint32_t sampleRate = 22050;
  std::uint8_t channels = 1;
  std::vector<std::int16_t> samples;
};

// A small, portable generator (splitmix64): the same start value gives the same numbers everywhere.
class Random {
 public:
  explicit Random(std::uint64_t state) : state_(state) {}
  std::uint64_t Next();
  // A value in 0..bound-1; 0 when bound is 0.
  std::uint32_t Below(std::uint32_t bound) { return bound == 0 ? 0 : static_cast<std::uint32_t>(Next() % bound); }
  // A value in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  std::uint64_t state_;
};

struct ToneOptions {
  double frequency = 440;     // Hz
  double endFrequency = 0;    // Hz; a sweep when above 0 (exponential, from frequency to endFrequency)
  double amplitude = 0.5;     // of full scale
  double seconds = 1;
  std::uint32_t sampleRate = 22050;
};

// A sine tone or sweep with short fades at both ends.
Pcm Tone(const ToneOptions& options);
// Bursts of noise of random lengths and levels with silence between them, low-passed by a random amount.
Pcm NoiseBursts(double seconds, std::uint32_t sampleRate, std::uint64_t randomState);
// A chord of the given frequencies, each at the same level, with a slow tremolo.
Pcm Chord(const std::vector<double>& frequencies, double seconds, std::uint32_t sampleRate);
// Two mono signals of one rate as one two-channel signal (the shorter one padded with silence).
Pcm Stereo(const Pcm& left, const Pcm& right);
// Audio of a kind chosen by the random state: used to fill large archives.
Pcm RandomSound(Random& random, std::size_t frames, std::uint32_t sampleRate, std::uint8_t channels);

// Signal-to-noise ratio in dB of decoded against original, over the samples both have.
double SignalToNoise(const std::vector<std::int16_t>& original, const std::vector<std::int16_t>& decoded);

}  // namespace tarnwell::builder
