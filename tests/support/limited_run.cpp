/*
 * Runs the built program through RunBinaryLimited and puts its captured output into Portable form.
 */
#include "support/limited_run.h"

#include "support/scratch.h"

namespace tarnwell::test {

LimitedRun RunProgramLimited(const std::vector<std::string>& args, const RunLimits& limits) {
  LimitedRun run = RunBinaryLimited(TARNWELL_BINARY, args, limits);
  run.output = Portable(run.output);
  return run;
}

}  // namespace tarnwell::test
