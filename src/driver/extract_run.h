// Extraction, what the program does without options: every chosen sample of every archive written as a WAV
// file into its pass's folder. An error ends the run; with -k it ends only its archive, the run goes on with
// the next, and the end of the run tallies the archives on standard error: whole, cut short (samples that
// lacked data, decoded as zeros, which is no error), damaged, not written, not opened.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "audio/output_place.h"
#include "audio/wav_writer.h"
#include "driver/diagnostics.h"
#include "driver/output_places.h"
#include "driver/runner.h"

namespace tarnwell {

struct ExtractOptions {
  std::optional<std::string> outputDir;  // made, with its parents, before the first archive
  bool keepExisting = false;             // -n: keep the files that exist
  TOutputPlace* place = nullptr;         // where the files go instead of the files themselves (fuzzing, tests)
  bool summarize = false;                // each sample's sound summed up for the reporter (the audition page)
  bool keepGoing = false;                // -k: an error ends only its archive
};

class TExtractRun : public TRunner, public TSampleListener {
 public:
  TExtractRun(TReporter& reporter, TDiagnostics& diagnostics, const ExtractOptions& options);

  std::optional<ErrorReport> Prepare() override;
  void Work(ArchiveWork& work) override;
  bool ErrorEndsRun() const override { return !keepGoing_; }
  void Stopped(ArchiveReport& report) override;
  void Finish() override;

  void SampleStarted(const SampleStart& sample) override;
  void SampleEnded(const SampleEnd& sample) override;

 private:
  // After the passes of a compressed archive: the rest of its zlib stream inflated, so that its checksum is
  // checked even when no sample reached it.
  void CheckStreamEnd(ArchiveWork& work);

  TDiagnostics& diagnostics_;
  const std::optional<std::string> outputDir_;
  const bool keepGoing_;
  TKeepingOutput keepingOutput_;
  std::unique_ptr<WavWriter> writer_;
  ArchiveReport* current_ = nullptr;  // the report of the archive at work, while it is
  std::uint64_t cutShortArchives_ = 0;  // archives finished with samples whose data was cut short
};

}  // namespace tarnwell
