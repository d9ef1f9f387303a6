// The sound summary (thumbnail, peak, fingerprint) of decoded values, in the writer's chunk size, beside the
// decoding that produces them: the share of an extraction with --html that the summary takes. The rate is
// reported in values.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "audio/sound_summary.h"

namespace {

void BM_SoundSummary(benchmark::State& state) {
  constexpr std::size_t kValues = 65536;  // the values of one chunk of coded bytes
  std::mt19937 random(1);
  std::vector<std::int16_t> values(kValues);
  for (auto& v : values) v = static_cast<std::int16_t>(random());
  for (auto _ : state) {
    tarnwell::TSoundSummarizer summarizer(kValues);
    summarizer.Add(values);
    benchmark::DoNotOptimize(summarizer.Finish());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kValues);
}
BENCHMARK(BM_SoundSummary);

}  // namespace
