// The writer against output that fails at each of its writes in turn, through the output seam: the first chunk
// (written behind the header placeholder), every further chunk and the final header. A file size limit can only
// meet the first two (the final header overwrites bytes that are already there), so the last one is shown here.
// Each failure raises EWriteError and leaves the line without its result.
#include <gtest/gtest.h>

#include <utility>

#include "audio/wav_writer.h"
#include "streams/errors.h"
#include "streams/memory_stream.h"
#include "support/line_printer.h"
#include "support/pattern.h"
#include "support/scripted_output.h"

namespace tarnwell {
namespace {

// An output that takes its writes until write number failAt, which it takes only half of.
class FailingOutput : public TMemoryStream {
 public:
  explicit FailingOutput(int failAt) : failAt_(failAt) {}
  std::size_t Write(const void* buffer, std::size_t count) override {
    return TMemoryStream::Write(buffer, ++writes_ == failAt_ ? count / 2 : count);
  }

 private:
  int failAt_;
  int writes_ = 0;
};

TEST(WavWriterFaults, EveryFailedWriteIsRaisedAndNeverEndsInAResult) {
  struct {
    const char* what;
    std::uint8_t codec;
    int failAt;
  } const cases[] = {
      {"placeholder and first chunk", 2, 1},
      {"second chunk", 2, 2},
      {"final header", 2, 3},
      {"header of a header-only file", 3, 1},
  };
  for (const auto& c : cases) {
    // Made in its turn, or first ahead of it (where the write fails too, and the file is made again in its turn).
    for (const std::size_t aheadThreads : {0, 2}) {
      TMemoryStream archive(test::PatternBytes(40000));
      test::TScriptedOutput place;
      place.create = [&](const std::string&) { return std::make_unique<FailingOutput>(c.failAt); };
      place.createNew = place.create;
      std::string console;
      test::TLinePrinter lines(console);
      WavWriter writer(place, &lines, true, aheadThreads);
      EXPECT_THROW(WriteSampleWav({1, 8000, c.codec, 16, 1, 32769}, "o/00000001.wav", 0, archive, writer),
                   EWriteError)
          << c.what << ", " << aheadThreads << " ahead";
      EXPECT_EQ(console, "Unpacking o/00000001.wav" + std::string(36, ' ')) << c.what << ", " << aheadThreads;
    }
  }
}

// An archive that counts the bytes asked of it.
class CountingArchive : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  std::size_t Read(void* buffer, std::size_t count) override {
    asked += count;
    return TMemoryStream::Read(buffer, count);
  }
  std::uint64_t asked = 0;
};

// A sample may claim far more data than the archive holds (it decodes as zeros). When its file cannot be
// written, the writer stops reading soon after the failed write, instead of reading and decoding the whole
// claimed size for output that is dropped.
TEST(WavWriterFaults, AFailedWriteStopsTheReading) {
  constexpr std::uint32_t kClaimed = 8192u * 32768u;
  using DecodeOn = WavWriter::DecodeOn;
  const std::pair<bool, DecodeOn> ways[] = {
      {true, DecodeOn::kReader}, {true, DecodeOn::kWriter}, {false, DecodeOn::kBalanced}};
  for (const auto& [writeBehind, decodeOn] : ways) {
    CountingArchive archive(test::PatternBytes(40000));
    test::TScriptedOutput place;
    place.create = [&](const std::string&) { return std::make_unique<FailingOutput>(2); };
    WavWriter writer(place, nullptr, writeBehind);
    writer.decodeOn = decodeOn;
    EXPECT_THROW(WriteSampleWav({1, 8000, 2, 16, 1, kClaimed}, "o/00000001.wav", 0, archive, writer), EWriteError);
    // The queue lets the reading run a few dozen chunks ahead of the writes at most.
    EXPECT_LT(archive.asked, 64u * 32768u)
        << "write behind: " << writeBehind << ", decoding on " << static_cast<int>(decodeOn);
  }
}

}  // namespace
}  // namespace tarnwell
