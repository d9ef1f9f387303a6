// The decompressing stream over ADPCM-coded synthetic audio (about 8 MB of content, zlib level 9): reads in the
// writer's chunk size, and skips of the same size. The rate is reported in content bytes.
#include <benchmark/benchmark.h>

#include "archive_builder/adpcm_encoder.h"
#include "archive_builder/compress.h"
#include "archive_builder/synth.h"
#include "audio/wav_writer.h"
#include "compression/decompression_stream.h"
#include "streams/memory_stream.h"

namespace {

using namespace tarnwell;

struct Compressed {
  std::size_t contentBytes = 0;
  std::vector<std::uint8_t> stream;
};

// The stream is built once, on the first call, and shared by both arguments, so the synthesis and
// level-9 compression stay out of every timing.
const Compressed& AdpcmStream() {
  static const Compressed compressed = [] {
    builder::Random random(7);
    std::vector<std::uint8_t> content;
    // The loop stops only after passing 8 MiB, so the content ends somewhat beyond that, by part
    // of the last sound.
    while (content.size() < (8u << 20)) {
      const std::uint8_t channels = random.Below(4) == 0 ? 2 : 1;
      const builder::Pcm pcm = builder::RandomSound(random, 20000 + random.Below(60000), 22050, channels);
      const builder::EncodedAudio coded = builder::EncodeAdpcm(pcm.samples, channels);
      content.insert(content.end(), coded.coded.begin(), coded.coded.end());
    }
    // contentBytes keeps the size before compression; the loop checks against it, and the rate is
    // reported in it.
    return Compressed{content.size(), builder::CompressZlib(content, 9)};
  }();
  return compressed;
}

// range(0): 0 reads every chunk, 1 skips every chunk.
void BM_DecompressionStream(benchmark::State& state) {
  const Compressed& compressed = AdpcmStream();
  const bool skip = state.range(0) == 1;
  std::vector<std::uint8_t> chunk(kChunkBytes);
  for (auto _ : state) {
    // Fresh streams are made each iteration, so every pass starts at the content's first byte.
    TMemoryStream source(compressed.stream);
    TDecompressionStream stream(source);
    std::size_t total = 0;
    for (;;) {
      if (skip) {
        // The last step is only what remains, so the final skip lands exactly at the end; once
        // nothing remains the step is 0 and the pass ends.
        const std::size_t step = std::min(kChunkBytes, compressed.contentBytes - total);
        if (step == 0) break;
        // total takes the position Seek returns, so a skip that stops short shows as a mismatch
        // below.
        total = static_cast<std::size_t>(stream.Seek(static_cast<std::int64_t>(step), soFromCurrent));
      } else {
        const std::size_t read = stream.Read(chunk.data(), chunk.size());
        if (read == 0) break;
        total += read;
        benchmark::DoNotOptimize(chunk.data());
      }
    }
    if (total != compressed.contentBytes) state.SkipWithError("the content did not come out whole");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * compressed.contentBytes));
  state.SetLabel(skip ? "skips, content bytes/s" : "reads, content bytes/s");
}
BENCHMARK(BM_DecompressionStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
