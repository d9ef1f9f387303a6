// DecodeChunk, and its portable form, on random coded data in the writer's chunk size; the rate is reported in
// decoded samples.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "audio/adpcm.h"

namespace {

// Decode is a template argument, so one body times both decoders through a direct call; both must
// share this signature.
template <void (*Decode)(tarnwell::AdpcmState&, std::span<const std::uint8_t>, std::uint8_t, std::span<std::int16_t>)>
void BM_Decode(benchmark::State& state) {
  const auto channels = static_cast<std::uint8_t>(state.range(0));
  constexpr std::size_t kBytes = 32768;
  std::mt19937 random(1);
  std::vector<std::uint8_t> coded(kBytes);
  for (auto& b : coded) b = static_cast<std::uint8_t>(random());
  // The output holds two samples per coded byte, which is also the count reported: 32768 bytes
  // give 65536 samples per iteration.
  std::vector<std::int16_t> pcm(2 * kBytes);
  // One state is carried across all iterations rather than reset for each.
  tarnwell::AdpcmState adpcm;
  for (auto _ : state) {
    Decode(adpcm, coded, channels, pcm);
    // Together with ClobberMemory, this keeps the decoded samples from being discarded as unused.
    benchmark::DoNotOptimize(pcm.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * kBytes);
  state.SetLabel(channels == 2 ? "two channels, samples/s" : "one channel, samples/s");
}
void BM_DecodeChunk(benchmark::State& state) { BM_Decode<tarnwell::DecodeChunk>(state); }
void BM_DecodeChunkPortable(benchmark::State& state) { BM_Decode<tarnwell::DecodeChunkPortable>(state); }
BENCHMARK(BM_DecodeChunk)->Arg(1)->Arg(2);
BENCHMARK(BM_DecodeChunkPortable)->Arg(1)->Arg(2);

}  // namespace
