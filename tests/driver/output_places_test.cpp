// What a run asks of the passes and the writer besides writing every file: a selection of samples, a test
// (decode into a place that keeps nothing) and keeping files that exist, with a listener that hears every
// sample in order. Each holds whether the writer works within its calls or behind them, with the decoding on
// either thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include "driver/output_places.h"
#include "streams/memory_stream.h"
#include "support/line_printer.h"
#include "support/pattern.h"
#include "support/run_pass.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

// Pass-1 samples in the order written: one of another codec, an empty one, one of two chunks, and a last one
// whose data the archive lacks 40 bytes of.
constexpr std::uint32_t kSizes[] = {40, 20, 0, 50000, 100};
constexpr std::uint32_t kMissing = 40;

BankState Bank() {
  BankState bank;
  for (std::uint32_t i = 0; i < std::size(kSizes); ++i) {
    SampleRecord r;
    r.id = i + 1;
    r.sampleRate = 8000;
    r.codec = r.id == 2 ? 5 : 2;
    r.bitsPerSample = 16;
    r.channels = 1;
    r.dataOffset = i;
    r.dataSize = kSizes[i];
    bank.records.push_back(r);
  }
  bank.recordCount = bank.pass1Count = static_cast<std::uint32_t>(bank.records.size());
  return bank;
}

std::vector<std::uint8_t> Content() {
  std::size_t size = kPass1Lead;
  for (std::uint32_t s : kSizes) size += s;
  return test::PatternBytes(size - kMissing, 7);
}

struct Heard {
  std::string path;
  std::uint32_t id;
  bool decoded;
  std::uint64_t missing;
  bool kept;
  std::uint64_t written;
  bool operator==(const Heard&) const = default;
};

// What the run does with its output: writes every file, tests (keeps nothing), or keeps what exists.
enum class Mode { kWrite, kTest, kNoClobber };

// Hears every sample; a run that writes files prints their lines too.
class Recorder : public TSampleListener {
 public:
  Recorder(std::string& console, bool printLines) : lines_(console), printLines_(printLines) {}
  void SampleStarted(const SampleStart& sample) override {
    if (printLines_) lines_.SampleStarted(sample);
  }
  void SampleEnded(const SampleEnd& r) override {
    if (printLines_) lines_.SampleEnded(r);
    heard.push_back({r.path, r.id, r.decoded, r.bytesMissing, r.kept, r.fileBytes});
  }
  std::vector<Heard> heard;

 private:
  test::TLinePrinter lines_;
  bool printLines_;
};

struct Placement {
  bool writeBehind;
  WavWriter::DecodeOn decodeOn;
};
constexpr Placement kPlacements[] = {{false, WavWriter::DecodeOn::kBalanced},
                                     {true, WavWriter::DecodeOn::kBalanced},
                                     {true, WavWriter::DecodeOn::kReader},
                                     {true, WavWriter::DecodeOn::kWriter}};

struct Result {
  std::string console;
  std::vector<Heard> heard;
};

Result RunPassWith(const Placement& placement, Mode mode, const IdSelection& selection) {
  Result result;
  Recorder recorder(result.console, mode != Mode::kTest);
  TTestOutput testOutput;
  TKeepingOutput keepingOutput;
  TOutputPlace& place = mode == Mode::kTest        ? static_cast<TOutputPlace&>(testOutput)
                        : mode == Mode::kNoClobber ? static_cast<TOutputPlace&>(keepingOutput)
                                                   : FileOutput();
  WavWriter writer(place, &recorder, placement.writeBehind);
  writer.decodeOn = placement.decodeOn;
  const std::vector<std::uint8_t> content = Content();
  TMemoryStream archive(content);
  test::RunPass(1, Bank(), {RegionLocation{0, static_cast<std::uint32_t>(content.size())}, {}, {}}, "s.awd", archive,
                writer, selection);
  result.heard = recorder.heard;
  return result;
}

std::string Path(std::uint32_t id) { return SampleWavPath(PassOutputFolder(1, "s.awd", ""), id); }

Heard Written(std::uint32_t id, std::uint64_t missing = 0) {
  const bool decoded = id != 2;
  return {Path(id), id, decoded, missing, false, kWavHeaderBytes + (decoded ? 4 * kSizes[id - 1] : 0)};
}

std::vector<std::uint8_t> FileOf(std::uint32_t id) { return test::ReadFile(Path(id)); }

TEST(OutputPlaces, ASelectionReadsPastWhatItLeavesOut) {
  for (const Placement& placement : kPlacements) {
    std::vector<std::vector<std::uint8_t>> all;
    {
      test::ScratchDir scratch;
      const Result whole = RunPassWith(placement, Mode::kWrite, {});
      EXPECT_EQ(whole.heard, (std::vector<Heard>{Written(1), Written(2), Written(3), Written(4),
                                                 Written(5, kMissing)}));
      for (std::uint32_t id = 1; id <= 5; ++id) all.push_back(FileOf(id));
    }
    test::ScratchDir scratch;
    const Result chosen = RunPassWith(placement, Mode::kWrite, IdSelection({"0000000?"}, {"00000002"}));
    EXPECT_EQ(chosen.heard, (std::vector<Heard>{Written(1), Written(3), Written(4), Written(5, kMissing)}));
    EXPECT_EQ(chosen.console.find("00000002"), std::string::npos);
    EXPECT_FALSE(test::FileExists(Path(2)));
    for (std::uint32_t id : {1u, 3u, 4u, 5u}) EXPECT_EQ(FileOf(id), all[id - 1]) << id;

    // Nothing chosen in a pass: no folder, no line.
    const Result none = RunPassWith(placement, Mode::kWrite, IdSelection({}, {"*"}));
    EXPECT_TRUE(none.heard.empty());
    EXPECT_EQ(none.console, "");
  }
}

TEST(OutputPlaces, TestModeDecodesAndWritesNothing) {
  for (const Placement& placement : kPlacements) {
    test::ScratchDir scratch;
    const Result result = RunPassWith(placement, Mode::kTest, {});
    // Every file went whole into the place, which kept none of it.
    EXPECT_EQ(result.heard, (std::vector<Heard>{Written(1), Written(2), Written(3), Written(4), Written(5, kMissing)}));
    EXPECT_EQ(result.console, "");
    EXPECT_FALSE(test::FileExists("s_samples_srd"));
  }
}

TEST(OutputPlaces, NoClobberKeepsWhatExistsAndWritesAnUnfinishedFileAgain) {
  for (const Placement& placement : kPlacements) {
    std::vector<std::uint8_t> whole4;
    {
      test::ScratchDir scratch;
      RunPassWith(placement, Mode::kWrite, {});
      whole4 = FileOf(4);
    }
    test::ScratchDir scratch;
    test::MakeFolder(PassOutputFolder(1, "s.awd", ""));
    test::WriteFile(Path(1), "mine");
    test::WriteFile(Path(4), std::vector<std::uint8_t>(kWavHeaderBytes + 1000, 0));  // cut short by a fault
    const Result result = RunPassWith(placement, Mode::kNoClobber, {});
    Heard kept = Written(1);
    kept.kept = true;
    kept.written = 0;
    EXPECT_EQ(result.heard, (std::vector<Heard>{kept, Written(2), Written(3), Written(4), Written(5, kMissing)}));
    EXPECT_EQ(result.console.substr(0, 10 + 50 + 18), "Unpacking " + Path(1) + std::string(50 - Path(1).size(), ' ') +
                                                         "Kept (file exists)");
    const std::vector<std::uint8_t> mine = FileOf(1);
    EXPECT_EQ(std::string(mine.begin(), mine.end()), "mine");
    EXPECT_EQ(FileOf(4), whole4);
  }
}

// What a resumed run keeps, for a sample whose whole file is kHeader and then 400 bytes: everything but what is
// recognisably its own unfinished output.
TEST(OutputPlaces, WhatNoClobberKeeps) {
  const std::array<std::uint8_t, kWavHeaderBytes> header = MakeWavHeader({1, 8000, 2, 16, 1, 100}, 446);
  const auto bytes = [&](std::size_t headerBytes, std::size_t dataBytes) {
    std::vector<std::uint8_t> file(headerBytes + dataBytes, 7);
    std::copy_n(header.begin(), headerBytes, file.begin());
    return file;
  };
  std::vector<std::uint8_t> placeholder(kWavHeaderBytes + 8, 0);
  placeholder.back() = 1;
  std::vector<std::uint8_t> late(kWavHeaderBytes, 0);
  late.back() = 1;
  std::vector<std::uint8_t> other = bytes(kWavHeaderBytes, 400);
  other[24] ^= 1;  // another sample's header: another rate
  struct {
    const char* what;
    std::vector<std::uint8_t> file;
    bool keeps;
  } const cases[] = {
      {"an empty file", {}, false},
      {"zeros shorter than a header", std::vector<std::uint8_t>(10, 0), false},
      {"data after a zero header: still unfinished", placeholder, false},
      {"its own header, cut in its data", bytes(kWavHeaderBytes, 123), false},
      {"its own header, cut within it", bytes(20, 0), false},
      {"its own header and no data", bytes(kWavHeaderBytes, 0), false},
      {"its own file, whole", bytes(kWavHeaderBytes, 400), true},
      {"its own header and more than its data", bytes(kWavHeaderBytes, 500), false},
      {"a header that is not all zero and not its own", late, true},
      {"another sample's file", other, true},
      {"a file of the user's", {'m', 'i', 'n', 'e'}, true},
  };
  for (const auto& c : cases) {
    test::ScratchDir scratch;
    test::WriteFile("s.wav", c.file);
    EXPECT_EQ(KeepsExistingOutput("s.wav", header, 446), c.keeps) << c.what;
  }
  test::ScratchDir scratch;
  test::MakeFolder("folder.wav");
  EXPECT_TRUE(KeepsExistingOutput("folder.wav", header, 446));
  EXPECT_FALSE(KeepsExistingOutput("missing.wav", header, 446));
}

}  // namespace
}  // namespace tarnwell
