// What a run asks of the WAV writer besides the files themselves: whether it writes at all, whether it keeps
// files that exist, whether it prints each sample's line, and who hears of every sample it finishes.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwell {

enum class OutputMode {
  kWrite,      // write every file, replacing one that exists
  kTest,       // read and decode every sample, create and write nothing
  kNoClobber,  // write, but keep what exists under a file's name (see KeepsExistingOutput)
};

// What the writer tells of a sample it has finished.
struct SampleReport {
  const std::string& path;
  std::uint32_t id = 0;
  bool decoded = true;             // false for a codec other than IMA ADPCM: "Unknown data format"
  std::uint32_t codedBytes = 0;    // the sample's dataSize
  std::uint64_t bytesMissing = 0;  // coded bytes that the archive did not deliver, decoded as zeros
  bool kept = false;               // what existed under path was kept (kNoClobber)
  std::uint64_t bytesWritten = 0;  // the size of the file written; 0 when none was written
};

// Hears every sample that the writer finishes, in the order of the samples, on the thread that carries out the
// writer's effects. A sample whose effects fail is not heard of. While the writer works, the observer is used by
// nobody else.
class SampleObserver {
 public:
  virtual ~SampleObserver() = default;
  virtual void SampleFinished(const SampleReport& report) = 0;
};

struct WriterOptions {
  OutputMode mode = OutputMode::kWrite;
  bool printLines = true;  // "Unpacking <path> ... Ok" for every sample
  SampleObserver* observer = nullptr;
};

// The line's result for a sample whose existing file was kept.
inline constexpr const char* kKeptResult = "Kept (file exists)";

// True when a run that keeps existing files leaves path alone: something exists there, and it is not a file
// that an interrupted run of ours left unfinished. Such a file still starts with the zero placeholder where its
// header goes (the real header is written last), or is shorter than a header and all zero.
bool KeepsExistingOutput(const std::string& path);

}  // namespace tarnwell
