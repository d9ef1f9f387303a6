#include "driver/pipe_run.h"

namespace tarnwell {

TPipeRun::TPipeRun(TReporter& reporter, TDiagnostics& diagnostics, TOutputPlace& place)
    : TExtractRun(reporter, diagnostics, ExtractOptions{.place = &place}), diagnostics_(diagnostics) {}

std::optional<std::string> TPipeRun::RefusesFiles(std::uint64_t files) const {
  if (files <= 1) return std::nullopt;
  return "--stdout writes one sample of one archive, but the pattern matches " + std::to_string(files) + " files";
}

void TPipeRun::Work(ArchiveWork& work) {
  // None chosen is the shortfall that the session tells of every selection that chooses nothing.
  if (work.plan.chosen != 1) {
    if (work.plan.chosen > 1) {
      diagnostics_.Tell("--stdout writes one sample, but the ids chosen match " + std::to_string(work.plan.chosen) +
                        " samples of " + work.report.name);
    }
    Fail(2);
    return;
  }
  TExtractRun::Work(work);
}

}  // namespace tarnwell
