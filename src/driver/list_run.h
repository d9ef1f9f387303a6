// Listing (-l): each archive's plan, the samples extraction would write and where, without decoding or writing
// anything; then the totals of the run. What the listing can see is checked: an archive it cannot read (its
// header, directory or tables damaged or cut) and, in a plain archive, samples whose data runs past the end of
// the file. Such an archive is reported and the run goes on; the exit code is 1 when any was. A compressed
// archive's sample data and checksum are known only by inflating it all, which a test does.
#pragma once

#include "driver/diagnostics.h"
#include "driver/runner.h"

namespace tarnwell {

class TListRun : public TRunner {
 public:
  TListRun(TReporter& reporter, TDiagnostics& diagnostics) : TRunner(reporter), diagnostics_(diagnostics) {}

  bool PlansSamples() const override { return true; }
  void Work(ArchiveWork& work) override;
  void Close(ArchiveReport& report) override;
  void Finish() override;

 private:
  TDiagnostics& diagnostics_;
  Totals totals_;
};

}  // namespace tarnwell
