// Test (-t): every chosen sample read and decoded into a place that keeps nothing, each archive then read to
// its end and judged whole, cut short or damaged; the run goes on after a damaged archive and ends with the
// tally. The exit code is 1 when any archive is not whole.
#pragma once

#include <memory>

#include "audio/wav_writer.h"
#include "driver/output_places.h"
#include "driver/runner.h"

namespace tarnwell {

class TTestRun : public TRunner, public TSampleListener {
 public:
  explicit TTestRun(TReporter& reporter);

  bool PlansSamples() const override { return true; }
  void Work(ArchiveWork& work) override;
  void Close(ArchiveReport& report) override;
  void Finish() override;

  void SampleStarted(const SampleStart&) override {}
  void SampleEnded(const SampleEnd& sample) override;

 private:
  // Reads the rest of the archive and notes in its report what makes it cut short.
  void CheckWhole(ArchiveWork& work);

  TTestOutput nowhere_;
  std::unique_ptr<WavWriter> writer_;
  ArchiveReport* current_ = nullptr;  // the report of the archive at work, while it is
};

}  // namespace tarnwell
