// Running one pass of an archive's bank state as extraction would: planned with every sample (or selection)
// under the working folder, then run if the plan has it.
#pragma once

#include <string>

#include "bank/extraction.h"
#include "bank/extraction_plan.h"

namespace tarnwell::test {

inline void RunPass(int pass, const BankState& bank, const PassRegions& regions, const std::string& archiveName,
                    TStream& archive, WavWriter& writer, const IdSelection& selection = IdSelection()) {
  const ExtractionPlan plan = PlanExtraction(bank, regions, archiveName, "", selection);
  for (const PassPlan& planned : plan.passes) {
    if (planned.pass == pass) tarnwell::RunPass(planned, bank, archive, writer);
  }
}

}  // namespace tarnwell::test
