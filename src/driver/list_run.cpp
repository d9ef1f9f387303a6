#include "driver/list_run.h"

namespace tarnwell {

void TListRun::Close(ArchiveReport& report) {
  totals_.Add(SumOf(report));
  reporter_.ArchiveListed(report);
  if (report.error) {
    Fail();
    const ErrorReport& error = *report.error;
    if (!error.reason.empty()) diagnostics_.Tell(report.name + ": " + error.message + ": " + error.reason);
  }
}

void TListRun::Finish() {
  totals_.archives = tally_.archives;
  reporter_.ListEnded(totals_);
}

}  // namespace tarnwell
