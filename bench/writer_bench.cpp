// The writer's own cost per sample, without the system's: many small samples (about 100 coded bytes, as the
// sound effects of a game) written through QueueSampleWav into a place whose files take every byte and keep
// none. What is measured is the scheduling (hand-overs between the threads, the making ahead, the bookkeeping
// of each sample) and the decoding; the rate is reported in samples.
//
//   BM_WriteSmallSamples/0   everything within the calls (no worker, no pool)
//   BM_WriteSmallSamples/1   the worker and one thread that makes files ahead (as on two cores)
//   BM_WriteSmallSamples/3   the worker and three such threads
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/wav_writer.h"
#include "streams/memory_stream.h"
#include "streams/null_stream.h"

namespace {

using namespace tarnwell;

class TNowhere : public TOutputPlace {
 public:
  void PrepareFolder(const std::string&) override {}
  std::unique_ptr<TStream> Create(const std::string&) override { return std::make_unique<TNullStream>(); }
  bool MakesAhead() const override { return true; }
  std::unique_ptr<TStream> CreateNew(const std::string&) override { return std::make_unique<TNullStream>(); }
  void Remove(const std::string&) override {}
};

void BM_WriteSmallSamples(benchmark::State& state) {
  constexpr std::uint32_t kSamples = 20000;
  const auto threads = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint32_t> sizes(kSamples);
  std::vector<std::string> paths(kSamples);
  std::size_t total = 0;
  for (std::uint32_t i = 0; i < kSamples; ++i) {
    sizes[i] = 60 + (i * 37) % 80;
    char name[40];
    std::snprintf(name, sizeof name, "bench_samples_srd/%08X.wav", i);
    paths[i] = name;
    total += sizes[i];
  }
  std::vector<std::uint8_t> coded(total);
  for (std::size_t i = 0; i < total; ++i) coded[i] = static_cast<std::uint8_t>(i * 131 + (i >> 7));
  TNowhere place;
  for (auto _ : state) {
    TMemoryStream archive(coded);
    WavWriter writer(place, nullptr, threads > 0, threads);
    for (std::uint32_t i = 0; i < kSamples; ++i) {
      QueueSampleWav({i, 22050, kCodecImaAdpcm, 16, static_cast<std::uint8_t>(1 + i % 2), sizes[i]}, paths[i], i,
                     archive, writer);
    }
    writer.output.Wait();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSamples);
}
BENCHMARK(BM_WriteSmallSamples)->Arg(0)->Arg(1)->Arg(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
