// awdbuild: makes AudioWAD archives, and the audio to put in them, with the archive builder.
//
//   awdbuild empty OUT
//       an archive with the five entries that tarnwell looks for, all of them empty
//   awdbuild build OUT [--compress L] [--name BASE] [--pass N] [--id N] [--ex N | --no-ex] [--codec N] WAV...
//       an archive of 16-bit PCM WAV files (one or two channels) coded as IMA ADPCM, in plan order. The options
//       before a file apply to it and to the files after it: --pass 1|2|3 the region that holds the data
//       (.srd, .std, .scd; default 1), --id the file's id (default 1; later files count up from it), --ex N an
//       "EX" tag with N bytes on its entry, --codec the codec stored (default 2). --name sets the entries'
//       base name (default bank).
//       --compress L writes the compressed form instead: a four-byte prefix and a zlib stream of the archive at
//       level L (9 gives the header 0x78 0xDA, 6 gives 0x78 0x9C; other levels give headers that tarnwell does
//       not take for an archive). It applies to synth as well.
//   awdbuild synth OUT [--compress L] [--coded-mb M] [--samples N] [--state S] [--rate R] [--coded-out FILE]
//       a large archive for benchmarks: about M MB (default 50) of coded synthetic audio in N samples (default
//       3000), one and two channels, over all three passes, made from the fixed random state S (default 1).
//       --coded-out also writes the coded data of all samples, one after another, to FILE (for other decoders)
//   awdbuild wav OUT KIND [--seconds S] [--rate R] [--freq F] [--to F] [--state S]
//       synthesised 16-bit PCM audio: KIND is tone, sweep (from --freq to --to), noise, chord or stereo
//   awdbuild snr ORIGINAL DECODED
//       the signal-to-noise ratio of DECODED against ORIGINAL in dB (both 16-bit PCM WAV files)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive_builder/compress.h"
#include "archive_builder/container.h"
#include "archive_builder/sample_archive.h"
#include "archive_builder/synth.h"
#include "archive_builder/wav_file.h"

namespace {

using namespace tarnwell::builder;

constexpr const char* kUsage =
    "usage: awdbuild empty OUT\n"
    "       awdbuild build OUT [--compress L] [--name BASE] [--pass N] [--id N] [--ex N | --no-ex] [--codec N] "
    "WAV...\n"
    "       awdbuild synth OUT [--compress L] [--coded-mb M] [--samples N] [--state S] [--rate R] "
    "[--coded-out FILE]\n"
    "       awdbuild wav OUT KIND [--seconds S] [--rate R] [--freq F] [--to F] [--state S]\n"
    "       awdbuild snr ORIGINAL DECODED\n";

// A mistake on the command line: the message goes out with the usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Writes the archive plain, or in its compressed form at level when one is given.
void WriteArchive(const std::string& path, const std::vector<std::uint8_t>& plain, std::optional<int> level) {
  if (!level) {
    WriteAll(path, plain);
    return;
  }
  CompressOptions options;
  options.level = *level;
  WriteAll(path, CompressArchive(plain, options));
}

Pcm ReadWav(const std::string& path) {
  std::string error;
  std::optional<Pcm> pcm = ParsePcmWav(ReadAll(path), error);
  if (!pcm) throw std::runtime_error(path + ": " + error);
  return *pcm;
}

std::uint64_t Number(const std::string& text, std::uint64_t max) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || text[0] == '-' || value > max) throw UsageError("bad number: " + text);
  return value;
}

double Real(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value > 0)) throw UsageError("bad value: " + text);
  return value;
}

// The options of a command: "--key value" pairs, and the other words in order.
struct Words {
  std::vector<std::pair<std::string, std::string>> options;  // in order; a positional has the key ""
  std::vector<std::string> positionals;
};

Words SplitWords(const std::vector<std::string>& args, const std::vector<std::string>& flags) {
  Words words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      words.options.emplace_back("", arg);
      words.positionals.push_back(arg);
    } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
      words.options.emplace_back(arg, "");
    } else if (i + 1 < args.size()) {
      words.options.emplace_back(arg, args[++i]);
    } else {
      throw UsageError("missing value after " + arg);
    }
  }
  return words;
}

int Build(const std::vector<std::string>& args) {
  const Words words = SplitWords(args, {"--no-ex"});
  if (words.positionals.size() < 2) throw UsageError("build needs OUT and at least one WAV file");
  ArchivePlan plan;
  int pass = 1;
  std::uint32_t id = 1;
  int ex = -1;  // the tag's length, or no tag
  std::uint8_t codec = 2;
  std::optional<int> level;
  bool first = true;
  for (const auto& [key, value] : words.options) {
    if (key == "--compress") {
      level = static_cast<int>(Number(value, 9));
    } else if (key == "--name") {
      plan.baseName = value;
    } else if (key == "--pass") {
      pass = static_cast<int>(Number(value, 3));
      if (pass == 0) throw UsageError("--pass is 1, 2 or 3");
    } else if (key == "--id") {
      id = static_cast<std::uint32_t>(Number(value, 0xFFFFFFFF));
    } else if (key == "--ex") {
      ex = static_cast<int>(Number(value, 255));
    } else if (key == "--no-ex") {
      ex = -1;
    } else if (key == "--codec") {
      codec = static_cast<std::uint8_t>(Number(value, 255));
    } else if (!key.empty()) {
      throw UsageError("unknown option " + key);
    } else if (first) {
      first = false;  // OUT
    } else {
      PlannedSample sample = AdpcmSample(id++, pass, ReadWav(value));
      sample.entry.codec = codec;
      if (ex >= 0) {
        sample.entry.tagged = true;
        sample.entry.extension.assign(static_cast<std::size_t>(ex), 0);
      }
      plan.samples.push_back(std::move(sample));
    }
  }
  WriteArchive(words.positionals[0], BuildArchive(plan), level);
  return 0;
}

int Synth(const std::vector<std::string>& args) {
  const Words words = SplitWords(args, {});
  if (words.positionals.size() != 1) throw UsageError("synth needs OUT");
  double codedMb = 50;
  std::uint64_t count = 3000;
  std::uint64_t state = 1;
  std::uint32_t rate = 22050;
  std::optional<int> level;
  std::string codedOut;
  for (const auto& [key, value] : words.options) {
    if (key == "--compress") level = static_cast<int>(Number(value, 9));
    else if (key == "--coded-out") codedOut = value;
    else if (key == "--coded-mb") codedMb = Real(value);
    else if (key == "--samples") count = Number(value, 1000000);
    else if (key == "--state") state = Number(value, ~0ull);
    else if (key == "--rate") rate = static_cast<std::uint32_t>(Number(value, 192000));
    else if (!key.empty()) throw UsageError("unknown option " + key);
  }
  if (count == 0 || rate == 0) throw UsageError("synth needs at least one sample and a rate");
  Random random(state);
  const double average = codedMb * 1e6 / static_cast<double>(count);
  ArchivePlan plan;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto coded = static_cast<std::size_t>(average * (0.25 + 1.5 * random.Unit())) + 1;
    const std::uint8_t channels = random.Below(4) == 0 ? 2 : 1;
    const std::size_t frames = channels == 2 ? coded : 2 * coded;
    const int pass = random.Below(2) == 0 ? 1 : 2 + static_cast<int>(random.Below(2));
    plan.samples.push_back(
        AdpcmSample(static_cast<std::uint32_t>(i + 1), pass, RandomSound(random, frames, rate, channels)));
  }
  WriteArchive(words.positionals[0], BuildArchive(plan), level);
  if (!codedOut.empty()) {
    std::vector<std::uint8_t> coded;
    for (const PlannedSample& sample : plan.samples) coded.insert(coded.end(), sample.data.begin(), sample.data.end());
    WriteAll(codedOut, coded);
  }
  return 0;
}

int Wav(const std::vector<std::string>& args) {
  const Words words = SplitWords(args, {});
  if (words.positionals.size() != 2) throw UsageError("wav needs OUT and KIND");
  ToneOptions tone;
  std::uint64_t state = 1;
  for (const auto& [key, value] : words.options) {
    if (key == "--seconds") tone.seconds = Real(value);
    else if (key == "--rate") tone.sampleRate = static_cast<std::uint32_t>(Number(value, 192000));
    else if (key == "--freq") tone.frequency = Real(value);
    else if (key == "--to") tone.endFrequency = Real(value);
    else if (key == "--state") state = Number(value, ~0ull);
    else if (!key.empty()) throw UsageError("unknown option " + key);
  }
  if (tone.sampleRate == 0) throw UsageError("the rate must not be 0");
  const std::string& kind = words.positionals[1];
  Pcm pcm;
  if (kind == "tone") {
    tone.endFrequency = 0;
    pcm = Tone(tone);
  } else if (kind == "sweep") {
    if (tone.endFrequency == 0) tone.endFrequency = tone.frequency * 8;
    pcm = Tone(tone);
  } else if (kind == "noise") {
    pcm = NoiseBursts(tone.seconds, tone.sampleRate, state);
  } else if (kind == "chord") {
    const double f = tone.frequency;
    pcm = Chord({f, f * 5 / 4, f * 3 / 2, f * 2}, tone.seconds, tone.sampleRate);
  } else if (kind == "stereo") {
    ToneOptions right = tone;
    right.endFrequency = tone.frequency * 4;
    pcm = Stereo(Tone(tone), Tone(right));
  } else {
    throw UsageError("unknown kind " + kind);
  }
  WriteAll(words.positionals[0], MakePcmWav(pcm));
  return 0;
}

int Snr(const std::vector<std::string>& args) {
  if (args.size() != 2) throw UsageError("snr needs ORIGINAL and DECODED");
  const Pcm original = ReadWav(args[0]);
  const Pcm decoded = ReadWav(args[1]);
  if (original.channels != decoded.channels || original.sampleRate != decoded.sampleRate) {
    throw std::runtime_error("the two files differ in rate or channels");
  }
  std::printf("%.2f\n", SignalToNoise(original.samples, decoded.samples));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  if (all.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string command = all[0];
  const std::vector<std::string> args(all.begin() + 1, all.end());
  try {
    if (command == "empty" && args.size() == 1) {
      WriteAll(args[0], BuildContainer({{"bank.aob"}, {"bank.sti"}, {"bank.srd"}, {"bank.std"}, {"bank.scd"}}));
      return 0;
    }
    if (command == "build") return Build(args);
    if (command == "synth") return Synth(args);
    if (command == "wav") return Wav(args);
    if (command == "snr") return Snr(args);
    throw UsageError("unknown command " + command);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "awdbuild: %s\n%s", error.what(), kUsage);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "awdbuild: %s\n", error.what());
    return 1;
  }
}
