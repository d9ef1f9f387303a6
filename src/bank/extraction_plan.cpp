/*
 * Builds the extraction plan from the bank state and pass regions, and measures a plan.
 * PlanExtraction gives each chosen sample a key in plan order across passes. ChosenCodedBytes and
 * MissingData look up records by number in the same bank the plan was made from.
 */
#include "bank/extraction_plan.h"

#include <algorithm>

#include "audio/wav_format.h"

namespace tarnwell {

ExtractionPlan PlanExtraction(const BankState& bank, const PassRegions& regions, const std::string& archiveName,
                              const std::string& outputRoot, const IdSelection& selection,
                              const SampleNamer& namer) {
  ExtractionPlan plan;
  for (int pass = 1; pass <= 3; ++pass) {
    if (!PassRuns(pass, bank, regions)) continue;
    const std::vector<ExtractionPair> order = PassOrder(pass, bank, regions);
    std::size_t end = order.size();
    if (!selection.Everything()) {
      while (end > 0 && !selection.Selects(bank.records[order[end - 1].record - 1].id)) --end;
      if (end == 0) continue;
    }
    PassPlan passPlan;
    passPlan.pass = pass;
    passPlan.folder = PassOutputFolder(pass, archiveName, outputRoot);
    passPlan.start = PassStart(pass, regions);
    passPlan.samples.reserve(end);
    for (std::size_t i = 0; i < end; ++i) {
      PlannedSample sample;
      sample.record = order[i].record;
      const std::uint32_t id = bank.records[sample.record - 1].id;
      sample.chosen = selection.Selects(id);
      if (sample.chosen) {
        // Keys run on across passes, so the vector in MissingData, sized plan.chosen, has exactly
        // one slot per chosen sample.
        sample.key = plan.chosen++;
        if (namer) sample.name = namer(id).value_or("");
        sample.path = SampleWavPath(passPlan.folder, id, sample.name);
      }
      passPlan.samples.push_back(std::move(sample));
    }
    plan.passes.push_back(std::move(passPlan));
  }
  return plan;
}

std::uint64_t ChosenCodedBytes(const ExtractionPlan& plan, const BankState& bank) {
  std::uint64_t bytes = 0;
  for (const PassPlan& pass : plan.passes) {
    for (const PlannedSample& planned : pass.samples) {
      if (planned.chosen) bytes += bank.records[planned.record - 1].dataSize;
    }
  }
  return bytes;
}

std::vector<std::uint64_t> MissingData(const ExtractionPlan& plan, const BankState& bank, std::uint64_t contentEnd) {
  std::vector<std::uint64_t> missing(plan.chosen);
  for (const PassPlan& pass : plan.passes) {
    std::uint64_t at = pass.start;
    for (const PlannedSample& planned : pass.samples) {
      const std::uint64_t size = bank.records[planned.record - 1].dataSize;
      if (planned.chosen) {
        // Example: with at 100, contentEnd 150 and size 80, present is 50 and missing is 30. When
        // at is already at or past contentEnd, nothing is present.
        const std::uint64_t present = contentEnd > at ? std::min(size, contentEnd - at) : 0;
        missing[planned.key] = size - present;
      }
      // Every sample moves the position, chosen or not, because the pass reads them back to back.
      at += size;
    }
  }
  return missing;
}

}  // namespace tarnwell
