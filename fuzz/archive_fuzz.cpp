// Fuzzes the whole road of one archive held in memory: the identification rule, then the header and the
// directory, both bank tables and the three passes. A plain archive is read from memory as it is; a compressed
// one through the decompressing stream over the bytes after its four-byte prefix (the window that the program
// reads through a TWrapper). The output files go to sinks that keep only their header; the passes still make
// their three folders, in the working directory, which is why the fuzz script runs the target in a scratch one.
//
// Besides the sanitizers it checks what the tool promises its user: every error is one of the tool's own, and
// every file whose line was finished ("Ok" or "Unknown data format") carries a header that tells the file's real
// size, never the zero placeholder.
//
// Sample data that the archive lacks decodes as zeros by design, so a sample may ask for up to 4 GiB of coded
// bytes; the sinks stop an input once they have taken kOutputBudget bytes (four chunks of data), which keeps
// every run short.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "archive/compressed_archive.h"
#include "archive/identify.h"
#include "audio/output_place.h"
#include "audio/wav_writer.h"
#include "driver/driver.h"
#include "messages/message_table.h"
#include "streams/bytes.h"
#include "compression/decompression_stream.h"
#include "streams/errors.h"
#include "streams/memory_stream.h"

namespace {

using namespace tarnwell;

constexpr std::uint64_t kOutputBudget = 512u << 10;

// Thrown by a sink when the budget is spent: it ends the input, and is not one of the tool's errors.
struct BudgetSpent {};

struct SinkFile {
  std::array<std::uint8_t, kWavHeaderBytes> header{};
  std::uint64_t size = 0;
};

// An output file that keeps its first 46 bytes and its size, and counts every byte against the budget.
class Sink : public TStream {
 public:
  Sink(SinkFile& file, std::uint64_t& spent) : file_(file), spent_(spent) {}

  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    spent_ += count;
    if (spent_ > kOutputBudget) throw BudgetSpent{};
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (std::uint64_t at = position_; at < kWavHeaderBytes && at < position_ + count; ++at) {
      file_.header[at] = bytes[at - position_];
    }
    position_ += count;
    if (position_ > file_.size) file_.size = position_;
    return count;
  }
  std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override {
    const std::int64_t base = origin == soFromBeginning ? 0
                              : origin == soFromCurrent ? static_cast<std::int64_t>(position_)
                                                        : static_cast<std::int64_t>(file_.size);
    if (base + offset >= 0) position_ = static_cast<std::uint64_t>(base + offset);
    return static_cast<std::int64_t>(position_);
  }

 private:
  SinkFile& file_;
  std::uint64_t& spent_;
  std::uint64_t position_ = 0;
};

// Every file goes to a sink, in its turn: the files are checked in the order they were made.
class SinkPlace : public TOutputPlace {
 public:
  void Use(std::deque<SinkFile>& files, std::uint64_t& spent) {
    files_ = &files;
    spent_ = &spent;
  }
  void PrepareFolder(const std::string&) override {}
  std::unique_ptr<TStream> Create(const std::string&) override {
    return std::make_unique<Sink>(files_->emplace_back(), *spent_);
  }
  bool MakesAhead() const override { return false; }
  std::unique_ptr<TStream> CreateNew(const std::string&) override { return nullptr; }
  void Remove(const std::string&) override {}

 private:
  std::deque<SinkFile>* files_ = nullptr;
  std::uint64_t* spent_ = nullptr;
};

// The lines of the samples, as the program prints them: "Ok" or "Unknown data format" ends each finished one.
class LinePrinter : public TSampleListener {
 public:
  void Use(std::string& text) { text_ = &text; }
  void SampleStarted(const SampleStart& sample) override { *text_ += "Unpacking " + sample.path + " "; }
  void SampleEnded(const SampleEnd& sample) override { *text_ += sample.decoded ? "Ok\n" : "Unknown data format\n"; }

 private:
  std::string* text_ = nullptr;
};

std::size_t CountOf(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
  return count;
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

  std::unique_ptr<TMemoryStream> file;
  std::unique_ptr<TDecompressionStream> content;
  if (kind == ArchiveKind::kPlain) {
    file = std::make_unique<TMemoryStream>(std::vector<std::uint8_t>(data, data + size));
  } else {
    file = std::make_unique<TMemoryStream>(std::vector<std::uint8_t>(data + kCompressedPrefixBytes, data + size));
    content = std::make_unique<TDecompressionStream>(*file);
  }
  TStream& archive = content ? static_cast<TStream&>(*content) : *file;

  std::deque<SinkFile> files;
  std::uint64_t spent = 0;
  std::string output;
  // The writer and its threads live for the whole run, as in the program.
  static SinkPlace place;
  static LinePrinter lines;
  static WavWriter writer(place, &lines);
  place.Use(files, spent);
  lines.Use(output);
  try {
    ExtractArchive(archive, "fuzz.awd", writer);
  } catch (const Exception&) {
    // A clear error of the tool's own: the run would end here with its line.
  } catch (const BudgetSpent&) {
    return 0;
  }

  // Every line that was finished belongs to a file whose header tells its size.
  const std::size_t finished = CountOf(output, "Ok\n") + CountOf(output, "Unknown data format\n");
  if (finished > files.size() || files.size() > finished + 1) std::abort();
  for (std::size_t i = 0; i < finished; ++i) {
    const SinkFile& f = files[i];
    if (f.size < kWavHeaderBytes) std::abort();
    if (!std::equal(f.header.begin(), f.header.begin() + 4, "RIFF")) std::abort();
    if (LoadLE32(&f.header[4]) != f.size - 8 || LoadLE32(&f.header[42]) != f.size - kWavHeaderBytes) std::abort();
  }
  return 0;
}
