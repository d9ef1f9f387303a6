#include "support/scratch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace tarnwell::test {

bool MakeFullFile(const std::string& path) { return ::symlink("/dev/full", path.c_str()) == 0; }

ProgramResult RunCommand(const std::string& command) {
  ProgramResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error(std::string("cannot run ").append(command));
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.raw.append(buffer, got);
  const int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.output = result.raw;
  return result;
}

ProgramResult RunBinary(const std::string& binary, const std::vector<std::string>& args) {
  std::string command = ShellQuote(binary);
  for (const std::string& arg : args) command.append(" ").append(ShellQuote(arg));
  return RunCommand(command);
}

std::string NullDevice() { return "/dev/null"; }

}  // namespace tarnwell::test
