// Listing (-l): each archive's plan, the samples extraction would write and where, without decoding or writing
// anything; then the totals of the run. A damaged archive is reported and the run goes on; the exit code is 1
// when any archive was.
#pragma once

#include "driver/diagnostics.h"
#include "driver/runner.h"

namespace tarnwell {

class TListRun : public TRunner {
 public:
  TListRun(TReporter& reporter, TDiagnostics& diagnostics) : TRunner(reporter), diagnostics_(diagnostics) {}

  bool PlansSamples() const override { return true; }
  void Work(ArchiveWork&) override {}
  void Close(ArchiveReport& report) override;
  void Finish() override;

 private:
  TDiagnostics& diagnostics_;
  Totals totals_;
};

}  // namespace tarnwell
