/*
 * Windows side of the file helpers. Marks map to file attributes, there is no full-disk device,
 * commands run through _popen, and built programs run through RunBinaryLimited with no limits set.
 */
#include "support/scratch.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>

#include "platform/wide_text_win32.h"
#include "support/limited_run.h"

namespace tarnwell::test {

bool MakeFullFile(const std::string& /*path*/) { return false; }

bool MarkFile(const std::string& path, const FileMarks& marks) {
  const DWORD attributes = (marks.hidden ? FILE_ATTRIBUTE_HIDDEN : 0) | (marks.system ? FILE_ATTRIBUTE_SYSTEM : 0) |
                           (marks.readOnly ? FILE_ATTRIBUTE_READONLY : 0);
  // With no mark set, FILE_ATTRIBUTE_NORMAL clears every attribute.
  return ::SetFileAttributesW(Wide(path).c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes) != 0;
}

FileMarks MarksOf(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  // A missing file gives all marks false.
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  return {(attributes & FILE_ATTRIBUTE_HIDDEN) != 0, (attributes & FILE_ATTRIBUTE_SYSTEM) != 0,
          (attributes & FILE_ATTRIBUTE_READONLY) != 0};
}

ProgramResult RunCommand(const std::string& command) {
  ProgramResult result;
  // Binary mode keeps CR LF as printed, so Portable sees real line ends; text mode would already
  // have turned them into lone LFs.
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
  // Only exitCode is copied, so a crash recorded in run.signal leaves the result's default exit
  // code.
  const LimitedRun run = RunBinaryLimited(binary, args);
  ProgramResult result;
  result.exitCode = run.exitCode;
  result.raw = run.output;
  result.output = Portable(run.output);
  return result;
}

std::string NullDevice() { return "NUL"; }

}  // namespace tarnwell::test
