// SortExtractionList on 10^3 to 10^6 pairs with many ties (4 distinct offsets), and on 10^6 pairs with some
// ties and with all offsets distinct; and the bank tables parsed from 10^6 records that all share one id.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bank/bank_tables.h"
#include "bank/extraction_list.h"
#include "streams/bytes.h"

namespace {

void BM_SortExtractionList(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto kinds = static_cast<std::uint32_t>(state.range(1));
  std::mt19937 random(1);
  std::vector<tarnwell::ExtractionPair> pairs(count);
  for (std::uint32_t i = 0; i < pairs.size(); ++i) pairs[i] = {static_cast<std::uint32_t>(random() % kinds), i + 1};
  std::vector<tarnwell::ExtractionPair> list;
  for (auto _ : state) {
    state.PauseTiming();
    list = pairs;
    state.ResumeTiming();
    tarnwell::SortExtractionList(list);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pairs.size()));
}
BENCHMARK(BM_SortExtractionList)
    ->ArgNames({"pairs", "offsets"})
    ->Args({1000, 4})
    ->Args({10000, 4})
    ->Args({100000, 4})
    ->Args({1000000, 4})
    ->Args({1000000, 1000})
    ->Args({1000000, 1000000})
    ->Unit(benchmark::kMillisecond);

// 10^6 streamed records, all with id 1 and refId 1, and 10^6 stream entries naming id 1.
void BM_ParseTablesOneId(benchmark::State& state) {
  constexpr std::uint32_t kRecords = 1000000;
  std::vector<std::uint8_t> samples(36 + 45 * std::size_t{kRecords}, 0);
  tarnwell::StoreBE32(&samples[12], kRecords);
  for (std::size_t k = 0; k < kRecords; ++k) {
    std::uint8_t* entry = &samples[36 + 45 * k];
    tarnwell::StoreBE32(entry + 8, 1);
    entry[13 + 15] = 1;                          // streamed
    tarnwell::StoreBE32(entry + 13 + 20, 1);     // refId
  }
  std::vector<std::uint8_t> streams(8 + 12 * std::size_t{kRecords}, 0);
  for (std::size_t k = 0; k < kRecords; ++k) tarnwell::StoreBE32(&streams[8 + 12 * k], 1);
  for (auto _ : state) {
    tarnwell::BankState bank;
    tarnwell::ParseSampleTable(samples, bank);
    tarnwell::ParseStreamTable(streams, bank);
    benchmark::DoNotOptimize(bank.pass2Count);
  }
}
BENCHMARK(BM_ParseTablesOneId)->Unit(benchmark::kMillisecond);

}  // namespace
