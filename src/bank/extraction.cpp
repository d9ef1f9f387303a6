#include "bank/extraction.h"

#include "archive/directory.h"

namespace tarnwell {

void RunPass(const PassPlan& pass, const BankState& bank, TStream& archive, WavWriter& writer) {
  writer.place.PrepareFolder(pass.folder);
  PositionArchiveStream(archive, pass.start);

  // The files of a sample are finished by the writer's worker while the next samples are decoded; the pass ends
  // when they all are, and any error comes out in the order the writes would have met it.
  try {
    for (const PlannedSample& planned : pass.samples) {
      const SampleRecord& r = bank.records[planned.record - 1];
      const WavSample sample{r.id, r.sampleRate, r.codec, r.bitsPerSample, r.channels, r.dataSize};
      if (planned.chosen) {
        QueueSampleWav(sample, planned.path, planned.key, archive, writer);
      } else {
        SkipSampleWav(sample, archive, writer);
      }
    }
  } catch (...) {
    writer.output.WaitAndRethrow(std::current_exception());
  }
  writer.output.Wait();
}

void RunPlan(const ExtractionPlan& plan, const BankState& bank, TStream& archive, WavWriter& writer) {
  for (const PassPlan& pass : plan.passes) RunPass(pass, bank, archive, writer);
}

}  // namespace tarnwell
