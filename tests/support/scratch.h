// Helpers for tests that work with real files: a scratch folder that becomes the working directory, file
// reading and writing, and running the built program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwell::test {

// A fresh folder under the system's temporary folder that is the working directory while the object lives;
// afterwards the previous working directory is restored and the folder removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
void WriteFile(const std::string& path, const std::string& text);
std::vector<std::uint8_t> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeFolder(const std::string& path);

struct ProgramResult {
  int exitCode = -1;
  std::string output;  // standard output
  std::string errors;  // standard error, where a run in process captures it
};

// Runs the built tarnwell program in the working directory with args, standard output captured.
ProgramResult RunProgram(const std::vector<std::string>& args);
// Runs another built program the same way.
ProgramResult RunBinary(const std::string& binary, const std::vector<std::string>& args);

// Runs a shell command line in the working directory, standard output captured.
ProgramResult RunCommand(const std::string& command);

// Quotes text as one word for the shell.
std::string ShellQuote(const std::string& text);

// Runs the driver in-process with captured consoles for standard output and standard error.
ProgramResult RunInProcess(const std::vector<std::string>& args);

}  // namespace tarnwell::test
