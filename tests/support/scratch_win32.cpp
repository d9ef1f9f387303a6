#include "support/scratch.h"

#include <cstdio>
#include <stdexcept>

#include "support/limited_run.h"

namespace tarnwell::test {

bool MakeFullFile(const std::string& /*path*/) { return false; }

ProgramResult RunCommand(const std::string& command) {
  ProgramResult result;
  FILE* pipe = ::_popen(command.c_str(), "rb");
  if (pipe == nullptr) throw std::runtime_error(std::string("cannot run ").append(command));
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.raw.append(buffer, got);
  result.exitCode = ::_pclose(pipe);
  result.output = Portable(result.raw);
  return result;
}

ProgramResult RunBinary(const std::string& binary, const std::vector<std::string>& args) {
  const LimitedRun run = RunBinaryLimited(binary, args);
  ProgramResult result;
  result.exitCode = run.exitCode;
  result.raw = run.output;
  result.output = Portable(run.output);
  return result;
}

std::string NullDevice() { return "NUL"; }

}  // namespace tarnwell::test
