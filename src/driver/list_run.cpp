#include "driver/list_run.h"

namespace tarnwell {

void TListRun::Work(ArchiveWork& work) {
  if (work.inflater != nullptr) return;
  const std::vector<std::uint64_t> missing =
      MissingData(work.plan, work.bank, static_cast<std::uint64_t>(work.fileSize));
  for (SampleEntry& entry : work.report.samples) entry.bytesChecked = true;
  std::uint64_t lacking = 0, bytes = 0;
  for (std::size_t key = 0; key < missing.size(); ++key) {
    SampleEntry& entry = work.report.samples[key];
    // Only a decoded sample's file holds its data: another codec's file is its header alone either way.
    if (!entry.Decodable() || missing[key] == 0) continue;
    entry.bytesMissing = missing[key];
    ++lacking;
    bytes += missing[key];
  }
  if (lacking > 0) work.report.cutShort.push_back(LackingData(lacking, bytes));
}

void TListRun::Close(ArchiveReport& report) {
  const Totals listed = SumOf(report);
  totals_.Add(listed);
  // A listing is done with the samples it has shown: what a progress line counts.
  tally_.samples += listed.samples;
  tally_.codedDone += listed.codedBytes;
  reporter_.ArchiveListed(report);
  if (report.error) {
    Fail();
    const ErrorReport& error = *report.error;
    if (!error.reason.empty()) diagnostics_.Tell(report.name + ": " + error.message + ": " + error.reason);
  } else if (!report.cutShort.empty()) {
    Fail();
    diagnostics_.Tell(report.name + ": cut short: " + report.cutShort.front());
  }
}

void TListRun::Finish() {
  totals_.archives = tally_.archives;
  reporter_.ListEnded(totals_);
}

}  // namespace tarnwell
