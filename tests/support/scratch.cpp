/*
 * Shared test helpers: a scratch working folder, UTF-8 path conversion, whole-file reading and
 * writing, conversion of printed text to one portable form, and running the driver in this process
 * with captured consoles.
 */
#include "support/scratch.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "driver/driver.h"
#include "platform/console.h"
#include "platform/folders.h"

namespace tarnwell::test {

bool OnWindows() { return kPathSeparator == '\\'; }

ScratchDir::ScratchDir() {
  std::random_device entropy;
  std::mt19937_64 random(entropy());
  std::filesystem::path folder;
  do {
    // The name uses a random number of up to nine digits and is retried while create_directory
    // returns false because the folder already exists.
    folder = std::filesystem::temp_directory_path() / ("tarnwell-test-" + std::to_string(random() % 1000000000));
  } while (!std::filesystem::create_directory(folder));
  const std::u8string utf8 = folder.u8string();
  // Kept as UTF-8 bytes copied from the char8_t string.
  path_.assign(utf8.begin(), utf8.end());
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(folder);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Errors are ignored so the destructor cannot throw. The working directory leaves the folder
  // before the folder is removed.
  std::filesystem::current_path(previous_, ignored);
  // Gives the owner full rights on the folder itself, so a test that left it read-only does not
  // stop its removal.
  std::filesystem::permissions(NativePath(path_), std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(NativePath(path_), ignored);
}

std::filesystem::path NativePath(const std::string& path) {
  // The path's bytes are read as UTF-8, whatever the platform's narrow encoding is.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& text) {
  WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) { return std::filesystem::exists(NativePath(path)); }

void MakeFolder(const std::string& path) { std::filesystem::create_directories(NativePath(path)); }

std::uint64_t FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(NativePath(path), error);
  // A missing file and an empty one both give 0.
  return error ? 0 : static_cast<std::uint64_t>(size);
}

std::string Portable(std::string_view printed) {
  if (kLineEnd == "\n") return std::string(printed);
  std::string text;
  text.reserve(printed.size());
  for (std::size_t i = 0; i < printed.size(); ++i) {
    // A pair CR LF becomes "\n", so "a\r\nb\n" gives "a\nb<LF without CR>". A lone CR is kept.
    if (printed[i] == '\r' && i + 1 < printed.size() && printed[i + 1] == '\n') {
      text += '\n';
      ++i;
    } else if (printed[i] == '\n') {
      text += "<LF without CR>";
    } else {
      text += printed[i] == kPathSeparator ? '/' : printed[i];
    }
  }
  return text;
}

std::string ShellQuote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) {
    if (c == '\'') {
      // Ends the quoted word, adds an escaped quote, then opens a new quoted word: it's becomes
      // 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

ProgramResult RunProgram(const std::vector<std::string>& args) { return RunBinary(TARNWELL_BINARY, args); }

ProgramResult RunInProcess(const std::vector<std::string>& args, bool consoleOfItsOwn) {
  ProgramResult result;
  std::string errors;
  {
    // The consoles are scoped so that they end before their text is converted.
    TConsole console(&result.raw);
    TConsole errorConsole(&errors);
    result.exitCode = RunDriver(args, console, errorConsole, false, consoleOfItsOwn);
  }
  result.output = Portable(result.raw);
  result.errors = Portable(errors);
  return result;
}

}  // namespace tarnwell::test
