#include "driver/extract_run.h"

#include "bank/extraction.h"
#include "platform/folders.h"
#include "platform/system_error.h"

namespace tarnwell {

TExtractRun::TExtractRun(TReporter& reporter, const ExtractOptions& options)
    : TRunner(reporter), outputDir_(options.outputDir) {
  TOutputPlace& place = options.place != nullptr ? *options.place
                        : options.keepExisting   ? static_cast<TOutputPlace&>(keepingOutput_)
                                                 : FileOutput();
  writer_ = std::make_unique<WavWriter>(place, this);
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
  RunPlan(work.plan, work.bank, work.stream, *writer_);
  current_ = nullptr;
}

void TExtractRun::Finish() { reporter_.ExtractionEnded(tally_); }

void TExtractRun::SampleStarted(const SampleStart& sample) { reporter_.SampleStarted(sample); }

void TExtractRun::SampleEnded(const SampleEnd& sample) {
  ++tally_.samples;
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
