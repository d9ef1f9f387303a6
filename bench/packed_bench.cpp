// Speed of the packed-stream codec on 1 MB of mixed data: text-like runs, binary tables, noise and long
// repeats, in pieces of varying size. The packed size shows as the counter "ratio" (packed / plain).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "packcodec/packed_decoder.h"
#include "packcodec/packed_encoder.h"

namespace {

using namespace tarnwell;

// A fixed seed makes the same megabyte on every run, so ratios and rates compare across runs.
std::vector<std::uint8_t> MixedMegabyte() {
  static const char* const kWords[] = {"sample ", "bank ", "stream ", "archive ", "the ", "of ", "AudioWAD ",
                                       "Unpacking ", "folder\\", ".wav", "\r\n", "offset ", "0x7F00 ", "Ok "};
  std::mt19937 random(2024);
  std::vector<std::uint8_t> data;
  while (data.size() < (1u << 20)) {
    // Each piece aims at 512 to 8703 bytes.
    const std::size_t piece = 512 + random() % 8192;
    switch (random() % 4) {
      case 0: {  // text
        // Whole words are added until the piece is reached, so it may run a few bytes over.
        const std::size_t end = data.size() + piece;
        while (data.size() < end) {
          const std::string word = kWords[random() % std::size(kWords)];
          data.insert(data.end(), word.begin(), word.end());
        }
        break;
      }
      case 1:  // a table of little-endian records with slowly changing fields
        // There are piece / 8 records of 8 bytes each: a counter stepping by 3, then a value below
        // 64, each in four little-endian bytes.
        for (std::size_t i = 0; i < piece / 8; ++i) {
          const std::uint32_t a = static_cast<std::uint32_t>(i * 3);
          const std::uint32_t b = static_cast<std::uint32_t>(random() % 64);
          for (int k = 0; k < 4; ++k) data.push_back(static_cast<std::uint8_t>(a >> (8 * k)));
          for (int k = 0; k < 4; ++k) data.push_back(static_cast<std::uint8_t>(b >> (8 * k)));
        }
        break;
      case 2:  // noise
        for (std::size_t i = 0; i < piece; ++i) data.push_back(static_cast<std::uint8_t>(random()));
        break;
      default:  // a repeat of something seen up to 32 KB before
        // This runs only after 40000 bytes, so the start lies 1000 to 30999 bytes back and never
        // before the data; earlier, the case adds nothing and the loop draws again. A piece longer
        // than the distance copies bytes that this same loop appended.
        if (data.size() > 40000) {
          const std::size_t from = data.size() - 1000 - random() % 30000;
          for (std::size_t i = 0; i < piece; ++i) data.push_back(data[from + i]);
        }
        break;
    }
  }
  // The last piece runs past 1 MiB; this trims the data to exactly 1048576 bytes.
  data.resize(1u << 20);
  return data;
}

const std::vector<std::uint8_t>& Input() {
  static const std::vector<std::uint8_t> input = MixedMegabyte();
  return input;
}

void BM_EncodePacked(benchmark::State& state) {
  const std::vector<std::uint8_t>& input = Input();
  std::size_t packed = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> stream = EncodePacked(input);
    packed = stream.size();
    benchmark::DoNotOptimize(stream.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  // The ratio comes from the last iteration's stream size; for example, 400000 packed bytes give
  // about 0.38.
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(input.size());
}
BENCHMARK(BM_EncodePacked)->Unit(benchmark::kMillisecond);

void BM_DecodePacked(benchmark::State& state) {
  const std::vector<std::uint8_t>& input = Input();
  // The input is encoded once before the loop, so only decoding is timed.
  const std::vector<std::uint8_t> packed = EncodePacked(input);
  for (auto _ : state) {
    std::size_t written = 0;
    const std::uint16_t result = DecodePacked(
        MemoryReader(packed),
        [&](const std::uint8_t* buffer, int size) {
          benchmark::DoNotOptimize(buffer);
          // This sums what the decoder hands out, so the check below can confirm that all 1 MiB
          // came through.
          written += static_cast<std::size_t>(size);
          return 0;
        });
    // A result other than kPackedOk, or a short total, stops the benchmark with an error instead
    // of reporting a rate.
    if (result != kPackedOk || written != input.size()) state.SkipWithError("the stream did not decode");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_DecodePacked)->Unit(benchmark::kMillisecond);

}  // namespace
