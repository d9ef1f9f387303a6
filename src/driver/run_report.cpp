/*
 * Derives a sample's frames, duration and WAV size from its table fields, lays the chosen samples
 * of a plan out in writing order, and turns an archive's outcome into verdicts, warnings and
 * totals.
 */
#include "driver/run_report.h"

#include "audio/wav_format.h"
#include "driver/human_format.h"

namespace tarnwell {

// Only IMA ADPCM is decoded; for other codecs the frames are 0, there are no seconds and the WAV
// size is the header alone.
bool SampleEntry::Decodable() const { return codec == kCodecImaAdpcm; }

std::uint64_t SampleEntry::Frames() const {
  if (!Decodable()) return 0;
  // Mono: 1000 coded bytes give 2000 frames; stereo: the same bytes give 1000 frames of two
  // samples each.
  return channels == 2 ? std::uint64_t{codedBytes} : std::uint64_t{2} * codedBytes;
}

std::optional<double> SampleEntry::Seconds() const {
  if (!Decodable() || sampleRate == 0) return std::nullopt;
  return static_cast<double>(Frames()) / sampleRate;
}

std::uint64_t SampleEntry::WavBytes() const {
  // Each coded byte yields two 16-bit samples, which is four bytes of output.
  return kWavHeaderBytes + (Decodable() ? std::uint64_t{4} * codedBytes : 0);
}

std::vector<SampleEntry> PlanSamples(const ExtractionPlan& plan, const BankState& bank) {
  // Sized to the chosen count and filled by key, so entries come out in key order whatever the
  // pass order; planned.record counts from 1.
  std::vector<SampleEntry> entries(plan.chosen);
  for (const PassPlan& pass : plan.passes) {
    for (const PlannedSample& planned : pass.samples) {
      if (!planned.chosen) continue;
      const SampleRecord& r = bank.records[planned.record - 1];
      SampleEntry& entry = entries[planned.key];
      entry.id = r.id;
      entry.pass = pass.pass;
      entry.name = planned.name;
      entry.path = planned.path;
      entry.codec = r.codec;
      entry.sampleRate = r.sampleRate;
      entry.channels = r.channels;
      entry.codedBytes = r.dataSize;
    }
  }
  return entries;
}

ArchiveReport::Verdict ArchiveReport::TestVerdict() const {
  // An error outranks data that was cut short.
  if (error) return Verdict::kDamaged;
  return cutShort.empty() ? Verdict::kWhole : Verdict::kCutShort;
}

std::string CutShortWarning(const std::string& path, std::uint64_t bytesMissing, std::uint32_t codedBytes) {
  return path + ": data cut short, " + std::to_string(bytesMissing) + " of " + std::to_string(codedBytes) +
         " bytes missing (decoded as zeros)";
}

std::string LackingData(std::uint64_t samples, std::uint64_t bytes) {
  return Plural(samples, "sample") + (samples == 1 ? " lacks " : " lack ") + std::to_string(bytes) + " bytes of data";
}

std::string VerdictLine(const ArchiveReport& archive) {
  std::string text = archive.name + ": ";
  switch (archive.TestVerdict()) {
    case ArchiveReport::Verdict::kWhole:
      return text + "whole";
    case ArchiveReport::Verdict::kDamaged:
      text += "damaged: " + archive.error->kind + ": " + archive.error->message;
      return archive.error->reason.empty() ? text : text + ": " + archive.error->reason;
    case ArchiveReport::Verdict::kCutShort:
      break;
  }
  // Reached only for kCutShort; the reasons are joined with "; ".
  text += "cut short: ";
  for (std::size_t i = 0; i < archive.cutShort.size(); ++i) text += (i > 0 ? "; " : "") + archive.cutShort[i];
  return text;
}

void Totals::Add(const SampleEntry& sample) {
  ++samples;
  frames += sample.Frames();
  // Undecodable samples add no seconds but still add their coded bytes and header size.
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
  // Counts the archive itself as one, so adding SumOf results gives the number of archives.
  totals.archives = 1;
  for (const SampleEntry& sample : archive.samples) totals.Add(sample);
  return totals;
}

}  // namespace tarnwell
