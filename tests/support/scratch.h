// Helpers for tests that work with real files: a scratch folder that becomes the working directory, file
// reading and writing, and running the built program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::test {

// True in the Windows build: paths print with '\' and lines end with CR LF there.
bool OnWindows();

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
  std::filesystem::path previous_;
};

// Paths are UTF-8 in the tests as in the tool.
std::filesystem::path NativePath(const std::string& path);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
void WriteFile(const std::string& path, const std::string& text);
std::vector<std::uint8_t> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeFolder(const std::string& path);
// The size of a regular file, or 0 when there is none.
std::uint64_t FileSize(const std::string& path);
// Makes path a file whose every write fails as on a full disk. Returns false where the system has no such
// device (Windows).
bool MakeFullFile(const std::string& path);
// The attributes of a file that matter when it is replaced: Windows' hidden, system and read-only attributes;
// Linux has read-only only, as a file without write permission.
struct FileMarks {
  bool hidden = false;
  bool system = false;
  bool readOnly = false;
  bool operator==(const FileMarks&) const = default;
};
// Gives the file at path these marks. False when the system has no such mark (hidden or system on Linux).
bool MarkFile(const std::string& path, const FileMarks& marks);
FileMarks MarksOf(const std::string& path);

// The device that takes every write and keeps nothing: "/dev/null", or "NUL" on Windows.
std::string NullDevice();

// What the program printed, in the form the tests write their expectations in: on Windows every CR LF becomes
// "\n" and every '\' becomes '/'; a line feed without its carriage return becomes the visible text
// "<LF without CR>", so that it fails any comparison. On Linux the text is left as printed.
std::string Portable(std::string_view printed);

struct ProgramResult {
  int exitCode = -1;
  std::string output;  // standard output, in its Portable form
  std::string raw;     // standard output as printed
  std::string errors;  // standard error in its Portable form, where a run in process captures it
};

// Runs the built tarnwell program in the working directory with args, standard output captured.
ProgramResult RunProgram(const std::vector<std::string>& args);
// Runs another built program the same way.
ProgramResult RunBinary(const std::string& binary, const std::vector<std::string>& args);

// Runs a shell command line in the working directory, standard output captured.
ProgramResult RunCommand(const std::string& command);

// Quotes text as one word for the shell.
std::string ShellQuote(const std::string& text);

// Runs the driver in-process with captured consoles for standard output and standard error; consoleOfItsOwn as
// when the program was started from Explorer.
ProgramResult RunInProcess(const std::vector<std::string>& args, bool consoleOfItsOwn = false);

}  // namespace tarnwell::test
