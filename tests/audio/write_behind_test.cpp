// The passes write each sample's file and line on the writer's worker while the next samples are read and
// decoded, and threads make files ahead of their turn. Nothing of that may show: for every fault below, a pass
// prints the same text, raises the same error after it and leaves the same files, byte for byte, as a pass that
// writes every sample within its call.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <cstdio>
#include <random>

#include "bank/passes.h"
#include "support/line_printer.h"
#include "support/run_pass.h"
#include "support/scripted_output.h"
#include "compression/decompression_stream.h"
#include "streams/errors.h"
#include "streams/memory_stream.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

// Sizes of the samples in the order they are written: small ones, empty ones, one of exactly one chunk and
// some of several chunks. Record 3 has another codec.
constexpr std::uint32_t kSizes[] = {100, 40000, 7, 0, 33000, 5, 70000, 300, 1, 32768, 2, 9, 65537, 50};
constexpr std::uint32_t kOtherCodecRecord = 3;

BankState Bank() {
  BankState bank;
  for (std::uint32_t i = 0; i < std::size(kSizes); ++i) {
    SampleRecord r;
    r.id = i + 1;
    r.sampleRate = 22050;
    r.codec = r.id == kOtherCodecRecord ? 7 : 2;
    r.bitsPerSample = 16;
    r.channels = i % 3 == 1 ? 2 : 1;
    r.dataOffset = i;  // only orders the samples; the data follows back to back
    r.dataSize = kSizes[i];
    bank.records.push_back(r);
  }
  bank.recordCount = bank.pass1Count = static_cast<std::uint32_t>(bank.records.size());
  return bank;
}

// Where the data of record id starts in the archive's content (after the region's 8 lead bytes).
std::size_t DataStart(std::uint32_t id) {
  std::size_t at = kPass1Lead;
  for (std::uint32_t i = 1; i < id; ++i) at += kSizes[i - 1];
  return at;
}

std::vector<std::uint8_t> Content() {
  std::mt19937 random(11);
  std::vector<std::uint8_t> bytes(DataStart(std::size(kSizes) + 1));
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// A zlib stream that holds the first cut bytes of content and then a block of a reserved type: reading on past
// cut raises the decompressing stream's error.
std::vector<std::uint8_t> DamagedAfter(const std::vector<std::uint8_t>& content, std::size_t cut) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(cut)) + 64);
  z.next_in = const_cast<Bytef*>(content.data());
  z.avail_in = static_cast<uInt>(cut);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  out.push_back(0xFF);  // a final block of type 3, which does not exist
  out.push_back(0xFF);
  return out;
}

std::string FileName(std::uint32_t id) {
  char name[16];
  std::snprintf(name, sizeof name, "%08X.wav", id);
  return name;
}

enum class Fault { kNone, kCreate, kWrite, kDamagedStream };

// An output file whose writes all fail, as on a full disk.
class RefusingOutput : public TMemoryStream {
 public:
  std::size_t Write(const void*, std::size_t) override { return 0; }
};

struct Outcome {
  std::string console;
  std::string error;  // "<kind>: <message>", or empty
  std::map<std::string, std::vector<std::uint8_t>> files;
};

// How the pass writes: within its calls, or behind them with the decoding on either side or balanced, and with
// none or several threads that make files ahead of their turn.
struct Mode {
  const char* name;
  bool writeBehind;
  WavWriter::DecodeOn decodeOn;
  std::size_t aheadThreads;
};
constexpr Mode kWithin = {"within", false, WavWriter::DecodeOn::kBalanced, 0};
constexpr Mode kBehind[] = {{"behind, balanced", true, WavWriter::DecodeOn::kBalanced, 0},
                            {"behind, decoded by the reader", true, WavWriter::DecodeOn::kReader, 0},
                            {"behind, decoded by the writer", true, WavWriter::DecodeOn::kWriter, 0},
                            {"1 ahead, balanced", true, WavWriter::DecodeOn::kBalanced, 1},
                            {"2 ahead, decoded by the reader", true, WavWriter::DecodeOn::kReader, 2},
                            {"4 ahead, decoded by the writers", true, WavWriter::DecodeOn::kWriter, 4}};

Outcome RunWith(const Mode& mode, Fault fault, std::uint32_t at) {
  test::ScratchDir scratch;
  const std::string folder = "snd_samples_srd/";
  test::MakeFolder(folder);
  const std::string path = folder + FileName(at);
  if (fault == Fault::kCreate) test::MakeFolder(path);

  const std::vector<std::uint8_t> content = Content();
  TMemoryStream plain(content);
  // The stream breaks partway into the data of record at: after 2 bytes, or after 1.5 chunks if it has more.
  const std::size_t into =
      kSizes[at - 1] > kChunkBytes ? kChunkBytes + kChunkBytes / 2 : std::min<std::size_t>(2, kSizes[at - 1]);
  TMemoryStream zlib(DamagedAfter(content, DataStart(at) + into));
  TDecompressionStream damaged(zlib);
  TStream& archive = fault == Fault::kDamagedStream ? static_cast<TStream&>(damaged) : plain;

  Outcome outcome;
  test::TLinePrinter lines(outcome.console);
  test::TScriptedOutput refusing;
  const bool refuse = fault == Fault::kWrite && !test::MakeFullFile(path);
  if (refuse) {
    // No device refuses writes on Windows: the failing file's stream takes no byte instead, and is never made
    // ahead of its turn.
    refusing.create = [name = FileName(at)](const std::string& created) -> std::unique_ptr<TStream> {
      if (created.ends_with(name)) return std::make_unique<RefusingOutput>();
      return FileOutput().Create(created);
    };
    refusing.createNew = [name = FileName(at)](const std::string& created) -> std::unique_ptr<TStream> {
      return created.ends_with(name) ? nullptr : FileOutput().CreateNew(created);
    };
    refusing.remove = [](const std::string& made) { FileOutput().Remove(made); };
  }
  WavWriter writer(refuse ? static_cast<TOutputPlace&>(refusing) : FileOutput(), &lines, mode.writeBehind,
                   mode.aheadThreads);
  writer.decodeOn = mode.decodeOn;
  try {
    test::RunPass(1, Bank(), {RegionLocation{0, static_cast<std::uint32_t>(content.size())}, {}, {}}, "snd.awd",
                  archive, writer);
  } catch (const Exception& error) {
    outcome.error = error.Kind() + ": " + error.Message();
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.is_symlink()) {
      outcome.files[entry.path().filename().string()] = test::ReadFile(folder + entry.path().filename().string());
    }
  }
  return outcome;
}

TEST(WriteBehind, FaultsShowExactlyAsWithoutIt) {
  struct {
    const char* what;
    Fault fault;
    std::uint32_t at;      // the record that meets the fault
    const char* errorKind;  // of the error raised, or nullptr
    std::size_t failingFileBytes;  // the failing sample's file: a zero header and the data before the fault
  } const cases[] = {
      {"no fault", Fault::kNone, 1, nullptr, 0},
      {"the first file cannot be created", Fault::kCreate, 1, "EFCreateError", 0},
      {"a later file cannot be created", Fault::kCreate, 6, "EFCreateError", 0},
      {"a file of another codec cannot be created", Fault::kCreate, kOtherCodecRecord, "EFCreateError", 0},
      {"a later write fails", Fault::kWrite, 5, "EWriteError", 0},
      {"an empty sample's header write fails", Fault::kWrite, 4, "EWriteError", 0},
      {"the stream breaks in a small sample", Fault::kDamagedStream, 6, "EDecompressionError", kWavHeaderBytes},
      {"the stream breaks in a sample's second chunk", Fault::kDamagedStream, 7, "EDecompressionError",
       kWavHeaderBytes + 4 * kChunkBytes},
      {"the stream breaks in the first sample", Fault::kDamagedStream, 1, "EDecompressionError", kWavHeaderBytes},
  };
  for (const auto& c : cases) {
    const Outcome within = RunWith(kWithin, c.fault, c.at);
    for (const Mode& mode : kBehind) {
      const Outcome other = RunWith(mode, c.fault, c.at);
      EXPECT_EQ(other.console, within.console) << c.what << ", " << mode.name;
      EXPECT_EQ(other.error, within.error) << c.what << ", " << mode.name;
      EXPECT_EQ(other.files, within.files) << c.what << ", " << mode.name;
    }
    if (c.errorKind == nullptr) {
      EXPECT_EQ(within.error, "") << c.what;
      EXPECT_EQ(within.files.size(), std::size(kSizes)) << c.what;
      continue;
    }
    EXPECT_EQ(within.error.substr(0, within.error.find(':')), c.errorKind) << c.what;
    // The console ends with the unfinished line of the failing sample, after a line for every sample before it.
    const std::string failing = FileName(c.at) + " ";
    EXPECT_EQ(std::count(within.console.begin(), within.console.end(), '\n'), c.at - 1) << c.what;
    EXPECT_NE(within.console.rfind(failing), std::string::npos) << c.what;
    if (c.failingFileBytes != 0) {
      ASSERT_EQ(within.files.count(FileName(c.at)), 1u) << c.what;
      const std::vector<std::uint8_t>& failed = within.files.at(FileName(c.at));
      ASSERT_EQ(failed.size(), c.failingFileBytes) << c.what;
      EXPECT_TRUE(std::all_of(failed.begin(), failed.begin() + kWavHeaderBytes, [](auto b) { return b == 0; }))
          << c.what;
    }
    // No later sample's file was made.
    for (std::uint32_t later = c.at + 1; later <= std::size(kSizes); ++later) {
      EXPECT_EQ(within.files.count(FileName(later)), 0u) << c.what << ": " << later;
    }
  }
}

}  // namespace
}  // namespace tarnwell
