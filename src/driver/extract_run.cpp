#include "driver/extract_run.h"

#include <algorithm>

#include "bank/extraction.h"
#include "driver/human_format.h"
#include "streams/errors.h"
#include "platform/folders.h"
#include "platform/system_error.h"

namespace tarnwell {

TExtractRun::TExtractRun(TReporter& reporter, TDiagnostics& diagnostics, const ExtractOptions& options)
    : TRunner(reporter), diagnostics_(diagnostics), outputDir_(options.outputDir), keepGoing_(options.keepGoing) {
  TOutputPlace& place = options.place != nullptr ? *options.place
                        : options.keepExisting   ? static_cast<TOutputPlace&>(keepingOutput_)
                                                 : FileOutput();
  writer_ = std::make_unique<WavWriter>(place, this);
  writer_->summarize = options.summarize;
}

// The output folder is made before any work, so that a folder that cannot be made stops the run at once.
std::optional<ErrorReport> TExtractRun::Prepare() {
  if (!outputDir_) return std::nullopt;
  const int code = MakeFolders(*outputDir_);
  if (code == 0) return std::nullopt;
  return ErrorReport{"EFCreateError", "Cannot create folder " + *outputDir_, SystemErrorText(code)};
}

void TExtractRun::Work(ArchiveWork& work) {
  current_ = &work.report;
  const std::uint64_t cutBefore = tally_.cutShort;
  try {
    RunPlan(work.plan, work.bank, work.stream, *writer_);
  } catch (...) {
    // The writer's effects are all done or dropped (RunPlan waits for them): nothing tells of this archive now.
    current_ = nullptr;
    throw;
  }
  current_ = nullptr;
  const std::uint64_t damagedBefore = tally_.damaged;
  if (work.inflater != nullptr) CheckStreamEnd(work);
  if (tally_.cutShort > cutBefore && tally_.damaged == damagedBefore) ++cutShortArchives_;
}

// As when the error ends the run: its line, and on standard error the archive's name and the reason. The writer
// is ready for the next archive: its worker has run or dropped every step and handed back the error, and files
// made ahead of their turn are made again once the steps of the failure have gone.
void TExtractRun::Stopped(ArchiveReport& report) {
  const ErrorReport& error = *report.error;
  tally_.failed += report.samples.size() - report.finished;
  ++(error.kind == "EFCreateError" || error.kind == "EWriteError" ? tally_.unwritten : tally_.damaged);
  Fail();
  reporter_.ArchiveFailed(report);
  diagnostics_.Tell(report.name + ": " + (error.reason.empty() ? error.message : error.message + ": " + error.reason));
}

// Damage found here cannot take back the files written: standard output stays as it was, the damage is told on
// standard error, and the run goes on to end with exit code 1.
void TExtractRun::CheckStreamEnd(ArchiveWork& work) {
  try {
    work.inflater->SkipToEnd();
  } catch (const EDecompressionError& error) {
    work.report.error = ErrorReport{error.Kind(), error.Message(), error.Reason()};
    ++tally_.damaged;
    Fail();
    diagnostics_.Tell(work.report.name + ": damaged (" + (error.Reason().empty() ? error.Message() : error.Reason()) +
                      "): its files may hold wrong audio");
    return;
  }
  if (!work.inflater->ReachedStreamEnd()) {
    diagnostics_.Warn(work.report.name +
                      ": the compressed data stops before the end of its zlib stream; its checksum was not checked");
  }
}

void TExtractRun::Finish() {
  reporter_.ExtractionEnded(tally_);
  if (!keepGoing_) return;
  const std::uint64_t notWhole = cutShortArchives_ + tally_.damaged + tally_.unwritten;
  diagnostics_.Tell(Plural(tally_.archives + tally_.notOpened, "archive") + ": " +
                    std::to_string(tally_.archives - std::min(notWhole, tally_.archives)) + " whole, " +
                    std::to_string(cutShortArchives_) + " cut short, " + std::to_string(tally_.damaged) +
                    " damaged, " + std::to_string(tally_.unwritten) + " not written, " +
                    std::to_string(tally_.notOpened) + " not opened");
}

void TExtractRun::SampleStarted(const SampleStart& sample) { reporter_.SampleStarted(sample); }

void TExtractRun::SampleEnded(const SampleEnd& sample) {
  ++tally_.samples;
  tally_.codedDone += sample.codedBytes;
  if (sample.bytesMissing > 0) {
    ++tally_.cutShort;
    tally_.bytesMissing += sample.bytesMissing;
  }
  tally_.bytesWritten += sample.fileBytes;
  ++(sample.kept ? tally_.kept : tally_.written);
  if (current_ != nullptr && sample.key < current_->samples.size()) {
    ++current_->finished;
    SampleEntry& entry = current_->samples[sample.key];
    entry.finished = true;
    entry.decoded = sample.decoded;
    entry.bytesMissing = sample.bytesMissing;
    entry.kept = sample.kept;
    entry.bytesWritten = sample.fileBytes;
  }
  reporter_.SampleWritten(sample, tally_);
}

}  // namespace tarnwell
