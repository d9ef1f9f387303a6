/*
 * Linux side of the file helpers. A full disk is copied with a link to /dev/full, read-only is
 * shown by permission bits, and commands run through popen with their output kept as printed.
 */
#include "support/scratch.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace tarnwell::test {

// Fails if path already exists, since symlink does not replace a file.
bool MakeFullFile(const std::string& path) { return ::symlink("/dev/full", path.c_str()) == 0; }

bool MarkFile(const std::string& path, const FileMarks& marks) {
  if (marks.hidden || marks.system) return false;
  // Hidden and system are refused; otherwise the file is made read-only (0444) or writable by its
  // owner (0644).
  return ::chmod(path.c_str(), marks.readOnly ? 0444 : 0644) == 0;
}

FileMarks MarksOf(const std::string& path) {
  struct stat info {};
  FileMarks marks;
  // A file that cannot be examined is reported as not read-only.
  marks.readOnly = ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
  return marks;
}

ProgramResult RunCommand(const std::string& command) {
  ProgramResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error(std::string("cannot run ").append(command));
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.raw.append(buffer, got);
  const int status = ::pclose(pipe);
  // A command ended by a signal, or a status that cannot be read, gives -1.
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
