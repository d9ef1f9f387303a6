/*
 * Makes synthetic 16-bit PCM audio for the builder: steady tones and exponential sweeps, smoothed
 * noise bursts, chords with tremolo, and stereo pairs. Every sound is scaled to full scale and
 * clipped there, and the tones, chords and noise bursts are faded in and out. Random is a seeded
 * 64-bit generator, so the same state always gives the same sound. RandomSound draws from it to
 * pick one of three kinds per channel, and SignalToNoise measures how far a decoded sound strays
 * from its original.
 */
#include "archive_builder/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwell::builder {
namespace {

constexpr double kFullScale = 32767.0;
constexpr double kFadeSeconds = 0.01;

std::int16_t ToSample(double value) {
  // Clamping to [-1, 1] comes before scaling, so 1.2 gives 32767 and -1 gives -32767; -32768 never
  // appears.
  return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * kFullScale));
}

// A gain that rises over the first and falls over the last few milliseconds, so that no sound starts with a
// click.
double Fade(std::size_t i, std::size_t count, std::uint32_t rate) {
  // This is the fade length in samples, at least 1. At 22050 Hz it is 220.5, so the gain reaches 1
  // after about 221 samples.
  const double fade = std::max(1.0, kFadeSeconds * rate);
  const double fromStart = static_cast<double>(i) / fade;
  // For a one-sample sound both distances are 0, so that sound is silent.
  const double fromEnd = static_cast<double>(count - 1 - i) / fade;
  return std::min({1.0, fromStart, fromEnd});
}

std::size_t Frames(double seconds, std::uint32_t rate) {
  // Negative seconds give no frames. The product is truncated, so 0.5 s at 22050 Hz gives 11025.
  return static_cast<std::size_t>(std::max(0.0, seconds) * rate);
}

}  // namespace

std::uint64_t Random::Next() {
  // state_ moves by a fixed step on each call, so the sequence depends only on the starting state.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

Pcm Tone(const ToneOptions& o) {
  Pcm pcm{o.sampleRate, 1, {}};
  const std::size_t count = Frames(o.seconds, o.sampleRate);
  pcm.samples.resize(count);
  const double end = o.endFrequency > 0 ? o.endFrequency : o.frequency;
  // Growth is per sample, so the frequency rises exponentially from o.frequency towards end. For
  // 440 Hz to 3520 Hz over 22050 samples it doubles every 7350 samples. Without endFrequency,
  // growth is 0 and the tone stays steady.
  const double growth = std::log(end / o.frequency) / std::max<double>(1, static_cast<double>(count));
  double phase = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double frequency = o.frequency * std::exp(growth * static_cast<double>(i));
    pcm.samples[i] = ToSample(o.amplitude * Fade(i, count, o.sampleRate) * std::sin(phase));
    // The phase sums per-sample steps, so a changing frequency glides without jumps in the
    // waveform.
    phase += 2 * std::numbers::pi * frequency / o.sampleRate;
  }
  return pcm;
}

Pcm NoiseBursts(double seconds, std::uint32_t sampleRate, std::uint64_t randomState) {
  Random random(randomState);
  Pcm pcm{sampleRate, 1, {}};
  const std::size_t count = Frames(seconds, sampleRate);
  pcm.samples.reserve(count);
  while (pcm.samples.size() < count) {
    const std::size_t burst =
        std::min<std::size_t>(count - pcm.samples.size(), 1 + sampleRate / 20 + random.Below(sampleRate / 4));
    const double level = 0.1 + 0.5 * random.Unit();
    const double smoothing = 0.05 + 0.9 * random.Unit();
    double value = 0;
    for (std::size_t i = 0; i < burst; ++i) {
      // Moves value towards a fresh random target by the fraction smoothing, a one-pole low-pass:
      // a smaller smoothing gives duller noise.
      value += smoothing * ((2 * random.Unit() - 1) - value);
      // The fade uses the burst's own length, so every burst starts and ends softly.
      pcm.samples.push_back(ToSample(level * Fade(i, burst, sampleRate) * value * 2));
    }
    // The silent gap is cut the same way, and the loop ends once count samples are made.
    const std::size_t gap = std::min<std::size_t>(count - pcm.samples.size(), random.Below(sampleRate / 8));
    pcm.samples.insert(pcm.samples.end(), gap, 0);
  }
  return pcm;
}

Pcm Chord(const std::vector<double>& frequencies, double seconds, std::uint32_t sampleRate) {
  Pcm pcm{sampleRate, 1, {}};
  const std::size_t count = Frames(seconds, sampleRate);
  pcm.samples.resize(count);
  // Dividing 0.6 by the number of tones keeps their in-phase sum at 0.6. The max with 1 avoids a
  // division by zero for an empty list, which gives silence.
  const double level = 0.6 / static_cast<double>(std::max<std::size_t>(1, frequencies.size()));
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    double value = 0;
    for (double f : frequencies) value += std::sin(2 * std::numbers::pi * f * t);
    // The gain swings between 0.6 and 1.0 three times a second.
    const double tremolo = 0.8 + 0.2 * std::sin(2 * std::numbers::pi * 3 * t);
    pcm.samples[i] = ToSample(level * tremolo * Fade(i, count, sampleRate) * value);
  }
  return pcm;
}

Pcm Stereo(const Pcm& left, const Pcm& right) {
  Pcm pcm{left.sampleRate, 2, {}};
  // The shorter channel is padded with zeros, and the rate is taken from left alone.
  const std::size_t frames = std::max(left.samples.size(), right.samples.size());
  pcm.samples.resize(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    pcm.samples[2 * i] = i < left.samples.size() ? left.samples[i] : std::int16_t{0};
    pcm.samples[2 * i + 1] = i < right.samples.size() ? right.samples[i] : std::int16_t{0};
  }
  return pcm;
}

Pcm RandomSound(Random& random, std::size_t frames, std::uint32_t sampleRate, std::uint8_t channels) {
  // Tone and NoiseBursts truncate seconds * rate, so a sound can come out a frame shorter than
  // frames.
  const double seconds = static_cast<double>(frames) / sampleRate;
  const auto one = [&]() -> Pcm {
    switch (random.Below(3)) {
      case 0: return Tone({100.0 + random.Below(2000), 0, 0.2 + 0.6 * random.Unit(), seconds, sampleRate});
      case 1: return Tone({50.0 + random.Below(500), 500.0 + random.Below(8000), 0.5, seconds, sampleRate});
      default: return NoiseBursts(seconds, sampleRate, random.Next());
    }
  };
  Pcm pcm = one();
  // The second call draws again, so the right channel may be a different kind of sound than the
  // left.
  if (channels == 2) pcm = Stereo(pcm, one());
  return pcm;
}

double SignalToNoise(const std::vector<std::int16_t>& original, const std::vector<std::int16_t>& decoded) {
  // Only the common length is compared, so the extra padded sample of a decoded sound is ignored.
  const std::size_t count = std::min(original.size(), decoded.size());
  double signal = 0;
  double noise = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double s = original[i];
    const double e = s - decoded[i];
    signal += s * s;
    noise += e * e;
  }
  // Identical signals have no noise and give infinity rather than dividing by zero.
  if (noise == 0) return INFINITY;
  return 10 * std::log10(signal / noise);
}

}  // namespace tarnwell::builder
