// Fuzzes the program's own road for one archive held in memory: the identification rule, then the session that
// the program runs every archive through (header and directory, both bank tables, the plan and the three
// passes), the writer with its worker and its threads that make files ahead of their turn, and the text lines.
// A plain archive is read from memory as it is; a compressed one through the decompressing stream over the
// bytes after its four-byte prefix (the window that the program reads through a TWrapper). The files go to an
// output place in memory that keeps only each file's header and size.
//
// Besides the sanitizers it checks what the tool promises its user: every error is one of the tool's own, every
// file whose line was finished ("Ok" or "Unknown data format") carries a header that tells the file's real size,
// never the zero placeholder, and no file is left of a sample whose line never started.
//
// Sample data that the archive lacks decodes as zeros by design, so a sample may ask for up to 4 GiB of coded
// bytes; the place stops an input once its files have taken kOutputBudget bytes (four chunks of data), which
// keeps every run short.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/compressed_archive.h"
#include "archive/identify.h"
#include "audio/output_place.h"
#include "audio/wav_format.h"
#include "compression/decompression_stream.h"
#include "driver/diagnostics.h"
#include "driver/extract_run.h"
#include "driver/session.h"
#include "driver/text_report.h"
#include "messages/message_table.h"
#include "streams/bytes.h"
#include "streams/errors.h"
#include "streams/memory_stream.h"

namespace {

using namespace tarnwell;

constexpr std::uint64_t kOutputBudget = 512u << 10;

// Thrown by a file when the budget is spent: it ends the input, and is not one of the tool's errors.
struct BudgetSpent {};

struct SinkFile {
  std::array<std::uint8_t, kWavHeaderBytes> header{};
  std::uint64_t size = 0;
};

// An output file that keeps its first 46 bytes and its size, and counts every byte against the budget.
class Sink : public TStream {
 public:
  Sink(std::shared_ptr<SinkFile> file, std::atomic<std::uint64_t>& spent) : file_(std::move(file)), spent_(spent) {}

  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    if ((spent_ += count) > kOutputBudget) throw BudgetSpent{};
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (std::uint64_t at = position_; at < kWavHeaderBytes && at < position_ + count; ++at) {
      file_->header[at] = bytes[at - position_];
    }
    position_ += count;
    file_->size = std::max(file_->size, position_);
    return count;
  }
  std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override {
    const std::int64_t base = origin == soFromBeginning ? 0
                              : origin == soFromCurrent ? static_cast<std::int64_t>(position_)
                                                        : static_cast<std::int64_t>(file_->size);
    if (base + offset >= 0) position_ = static_cast<std::uint64_t>(base + offset);
    return static_cast<std::int64_t>(position_);
  }

 private:
  std::shared_ptr<SinkFile> file_;
  std::atomic<std::uint64_t>& spent_;
  std::uint64_t position_ = 0;
};

// Files by path, made in their turn or ahead of it from any thread, as a folder holds them.
class MemoryPlace : public TOutputPlace {
 public:
  void Clear() {
    std::lock_guard lock(mutex_);
    files_.clear();
    spent_ = 0;
  }
  std::map<std::string, std::shared_ptr<SinkFile>> Files() {
    std::lock_guard lock(mutex_);
    return files_;
  }

  void PrepareFolder(const std::string&) override {}
  std::unique_ptr<TStream> Create(const std::string& path) override {
    std::lock_guard lock(mutex_);
    return std::make_unique<Sink>(files_[path] = std::make_shared<SinkFile>(), spent_);
  }
  bool MakesAhead() const override { return true; }
  std::unique_ptr<TStream> CreateNew(const std::string& path) override {
    std::lock_guard lock(mutex_);
    if (files_.count(path) != 0) throw EFCreateError(path);
    return std::make_unique<Sink>(files_[path] = std::make_shared<SinkFile>(), spent_);
  }
  void Remove(const std::string& path) override {
    std::lock_guard lock(mutex_);
    files_.erase(path);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<SinkFile>> files_;
  std::atomic<std::uint64_t> spent_{0};
};

struct Line {
  std::string path;
  bool finished = false;
};

// The samples' lines of the text report: "Unpacking <path>" and its padding, then "Ok" or "Unknown data format".
std::vector<Line> SampleLines(const std::string& output) {
  std::vector<Line> lines;
  std::istringstream in(output);
  const std::string start = Message(msgUnpacking);
  for (std::string text; std::getline(in, text);) {
    if (text.rfind(start, 0) != 0) continue;
    const std::size_t end = text.find(' ', start.size());
    const std::size_t resultAt = end == std::string::npos ? std::string::npos : text.find_first_not_of(' ', end);
    const std::string result = resultAt == std::string::npos ? "" : text.substr(resultAt);
    lines.push_back({text.substr(start.size(), end - start.size()),
                     result == Message(msgOk) || result == Message(msgUnknownFormat)});
  }
  return lines;
}

}  // namespace

// The message table is unpacked once, as the program does at start-up.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!LoadMessageTable()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, kIdentifyBytes> head{};
  std::copy(data, data + std::min(size, head.size()), head.begin());
  const ArchiveKind kind = IdentifyArchive(head);
  if (kind == ArchiveKind::kNone) return 0;

  ArchiveStreams streams;
  if (kind == ArchiveKind::kPlain) {
    streams.archiveStream = std::make_unique<TMemoryStream>(std::vector<std::uint8_t>(data, data + size));
  } else {
    streams.window =
        std::make_unique<TMemoryStream>(std::vector<std::uint8_t>(data + kCompressedPrefixBytes, data + size));
    auto content = std::make_unique<TDecompressionStream>(*streams.window);
    streams.inflater = content.get();
    streams.archiveStream = std::move(content);
  }

  // The run's pieces live as long as the program's do: the writer's worker and threads are made once.
  static std::string output, errors;
  static TConsole out(&output), err(&errors);
  static TDiagnostics diagnostics(err, false);
  static TTextReport reporter(out, diagnostics);
  static MemoryPlace place;
  static TExtractRun runner(reporter, diagnostics, ExtractOptions{std::nullopt, false, &place});
  output.clear();
  errors.clear();
  place.Clear();

  TSession session(runner, reporter, diagnostics, SessionOptions{});
  try {
    session.ProcessArchive("fuzz.awd", "fuzz.awd", static_cast<std::int64_t>(size), kind, std::move(streams));
  } catch (const Exception& error) {
    session.EndWithError(error);  // a clear error of the tool's own: the run ends here with its line
  } catch (const BudgetSpent&) {
    return 0;
  }

  // The last line of each path tells what its file must be: whole when it was finished.
  const std::vector<Line> lines = SampleLines(output);
  std::map<std::string, bool> last;
  for (const Line& line : lines) last[line.path] = line.finished;
  const auto files = place.Files();
  for (const auto& [path, file] : files) {
    if (last.count(path) == 0) std::abort();  // a file of a sample whose line never started
  }
  for (const auto& [path, finished] : last) {
    if (!finished) continue;
    const auto found = files.find(path);
    if (found == files.end()) std::abort();
    const SinkFile& f = *found->second;
    if (f.size < kWavHeaderBytes) std::abort();
    if (!std::equal(f.header.begin(), f.header.begin() + 4, "RIFF")) std::abort();
    if (LoadLE32(&f.header[4]) != f.size - 8 || LoadLE32(&f.header[42]) != f.size - kWavHeaderBytes) std::abort();
  }
  return 0;
}
