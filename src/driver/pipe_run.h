// -p: one sample of one archive, chosen by -I, written to standard output as a WAV file (an extraction into the
// place of driver/output_places.h that sends the file there). A pattern that matches more than one file, or ids
// that choose more than one sample of the archive or none, are refused with exit code 2 before anything is
// written; the rest is an extraction's: an error ends the run, and a compressed archive is read to the end of its
// zlib stream so that its checksum is checked.
#pragma once

#include "driver/extract_run.h"

namespace tarnwell {

class TPipeRun : public TExtractRun {
 public:
  // place: where the sample goes (standard output).
  TPipeRun(TReporter& reporter, TDiagnostics& diagnostics, TOutputPlace& place);

  std::optional<std::string> RefusesFiles(std::uint64_t files) const override;
  void Work(ArchiveWork& work) override;

 private:
  TDiagnostics& diagnostics_;
};

}  // namespace tarnwell
