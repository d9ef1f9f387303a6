// The plan of an archive's extraction: which passes run, where each reads, which samples it writes under which
// path and which it reads past, in the order it meets them. The one place that decides it: extraction follows
// the plan, and a listing shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bank/id_selection.h"
#include "bank/passes.h"
#include "bank/sample_record.h"

namespace tarnwell {

struct PlannedSample {
  std::uint32_t record = 0;  // the record's number, counted from 1
  bool chosen = true;        // false: its data is read past and nothing is written
  // For a chosen sample: its place among the archive's chosen samples (0, 1, ...), by which what the writer
  // tells of it is matched to it, its name when it was given one, and the file it is written to.
  std::size_t key = 0;
  std::string name;
  std::string path;
};

struct PassPlan {
  int pass = 1;
  std::string folder;      // the pass's output folder, ending in a separator
  std::uint64_t start = 0;  // where the pass's data starts in the archive stream
  // In the order the pass reads them, up to its last chosen sample.
  std::vector<PlannedSample> samples;
};

struct ExtractionPlan {
  std::vector<PassPlan> passes;  // those that run, in the order 1, 2, 3
  std::size_t chosen = 0;        // how many samples are chosen in all
};

// The name a sample's id is given, if any (see SampleWavPath).
using SampleNamer = std::function<std::optional<std::string>(std::uint32_t id)>;

// The plan for an archive named archiveName whose output folders go in outputRoot (empty for the working
// folder, else ending in a separator). A pass runs when its counter and region allow (PassRuns); with a
// selection that leaves out every one of its samples it does not run at all, and otherwise it reads only as far
// as its last chosen sample. A chosen sample that namer names has its name in its file's name.
ExtractionPlan PlanExtraction(const BankState& bank, const PassRegions& regions, const std::string& archiveName,
                              const std::string& outputRoot, const IdSelection& selection,
                              const SampleNamer& namer = {});

// The coded bytes of the chosen samples of plan.
std::uint64_t ChosenCodedBytes(const ExtractionPlan& plan, const BankState& bank);

// For each chosen sample of plan, by its key: how many of its coded bytes lie at or past contentEnd, the end of
// the archive's content, and would decode as zeros. A pass reads its samples back to back from its start, the
// samples it reads past included.
std::vector<std::uint64_t> MissingData(const ExtractionPlan& plan, const BankState& bank, std::uint64_t contentEnd);

}  // namespace tarnwell
