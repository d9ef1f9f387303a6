#include "driver/run_report.h"

#include "audio/wav_writer.h"

namespace tarnwell {

bool SampleEntry::Decodable() const { return codec == kCodecImaAdpcm; }

std::uint64_t SampleEntry::Frames() const {
  if (!Decodable()) return 0;
  return channels == 2 ? std::uint64_t{codedBytes} : std::uint64_t{2} * codedBytes;
}

std::optional<double> SampleEntry::Seconds() const {
  if (!Decodable() || sampleRate == 0) return std::nullopt;
  return static_cast<double>(Frames()) / sampleRate;
}

std::uint64_t SampleEntry::WavBytes() const {
  return kWavHeaderBytes + (Decodable() ? std::uint64_t{4} * codedBytes : 0);
}

std::vector<SampleEntry> PlanSamples(const BankState& bank, const PassRegions& regions,
                                     const std::string& archiveName, const std::string& outputRoot,
                                     const IdSelection& selection) {
  std::vector<SampleEntry> plan;
  for (int pass = 1; pass <= 3; ++pass) {
    const std::vector<ExtractionPair> order = PassOrder(pass, bank, regions);
    if (order.empty()) continue;
    const std::string folder = PassOutputFolder(pass, archiveName, outputRoot);
    for (const ExtractionPair& pair : order) {
      const SampleRecord& r = bank.records[pair.record - 1];
      if (!selection.Selects(r.id)) continue;
      SampleEntry entry;
      entry.id = r.id;
      entry.pass = pass;
      entry.path = SampleWavPath(folder, r.id);
      entry.codec = r.codec;
      entry.sampleRate = r.sampleRate;
      entry.channels = r.channels;
      entry.codedBytes = r.dataSize;
      plan.push_back(std::move(entry));
    }
  }
  return plan;
}

ArchiveReport::Verdict ArchiveReport::TestVerdict() const {
  if (error) return Verdict::kDamaged;
  return cutShort.empty() ? Verdict::kWhole : Verdict::kCutShort;
}

void Totals::Add(const SampleEntry& sample) {
  ++samples;
  frames += sample.Frames();
  seconds += sample.Seconds().value_or(0);
  codedBytes += sample.codedBytes;
  wavBytes += sample.WavBytes();
}

void Totals::Add(const Totals& other) {
  archives += other.archives;
  samples += other.samples;
  frames += other.frames;
  seconds += other.seconds;
  codedBytes += other.codedBytes;
  wavBytes += other.wavBytes;
}

Totals SumOf(const ArchiveReport& archive) {
  Totals totals;
  totals.archives = 1;
  for (const SampleEntry& sample : archive.samples) totals.Add(sample);
  return totals;
}

}  // namespace tarnwell
