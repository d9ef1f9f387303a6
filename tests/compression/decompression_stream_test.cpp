#include "compression/decompression_stream.h"

#include <gtest/gtest.h>

#include <functional>

#include "archive_builder/compress.h"
#include "streams/errors.h"
#include "streams/memory_stream.h"
#include "support/pattern.h"

namespace tarnwell {
namespace {

using builder::CompressZlib;

// What an operation came to: its result as a number, or "<kind>: <message>" of the error it raised.
std::string Outcome(const std::function<std::int64_t()>& operation) {
  try {
    return std::to_string(operation());
  } catch (const Exception& error) {
    return error.Kind() + ": " + error.Message();
  }
}

const std::string kInvalid = "EDecompressionError: Invalid stream operation";
const std::string kDamaged = "EDecompressionError: error";
const std::string kReadError = "EReadError: Stream read error";

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
  return {bytes.begin() + from, bytes.begin() + from + count};
}

// The positioned access of the archive stream: a rewind, then a seek from the beginning; then count bytes.
std::vector<std::uint8_t> ReadAt(TStream& stream, std::int64_t offset, std::size_t count) {
  stream.Seek(0, soFromBeginning);
  stream.Seek(offset, soFromBeginning);
  return ReadUpTo(stream, count);
}

TEST(TDecompressionStream, SeeksForwardOnlyAndRefusesTheRest) {
  const std::vector<std::uint8_t> content = test::PatternBytes(5000);
  TMemoryStream source(CompressZlib(content, 9));
  TDecompressionStream stream(source);
  struct {
    std::int64_t offset;
    std::uint16_t origin;
    std::string outcome;
  } const steps[] = {
      {0, soFromBeginning, "0"},        {1000, soFromBeginning, "1000"}, {1000, soFromBeginning, kInvalid},
      {500, soFromBeginning, kInvalid}, {-5, soFromBeginning, kInvalid}, {0, soFromCurrent, "1000"},
      {24, soFromCurrent, "1024"},      {-1, soFromCurrent, kInvalid},   {0, soFromEnd, kInvalid},
      {10, 3, kInvalid},                {3000, soFromBeginning, "3000"}, {0, soFromBeginning, "0"},
      {0, soFromCurrent, "0"},          {5001, soFromBeginning, kReadError},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(Outcome([&] { return stream.Seek(step.offset, step.origin); }), step.outcome)
        << step.offset << "/" << step.origin;
  }
  EXPECT_EQ(Outcome([&] { return static_cast<std::int64_t>(stream.Write("x", 1)); }), kInvalid);

  // What the seeks leave behind is read from the right place.
  EXPECT_EQ(ReadAt(stream, 1024, 8), Slice(content, 1024, 8));
  stream.Seek(1000, soFromCurrent);
  EXPECT_EQ(ReadUpTo(stream, 4), Slice(content, 2032, 4));
  EXPECT_EQ(ReadAt(stream, 0, 4), Slice(content, 0, 4));
  EXPECT_EQ(ReadAt(stream, 5000, 10), std::vector<std::uint8_t>());
  EXPECT_EQ(stream.Position(), 5000);
}

TEST(TDecompressionStream, ReadsEndWithTheZlibStreamWhateverFollows) {
  const std::vector<std::uint8_t> content = test::PatternBytes(5000);
  struct {
    int level;
    std::uint8_t header;
    std::vector<std::uint8_t> trailing;
  } const cases[] = {
      {9, 0xDA, {}},
      {6, 0x9C, {}},
      {9, 0xDA, {'j', 'u', 'n', 'k'}},
      {6, 0x9C, CompressZlib(test::PatternBytes(3000, 7), 6)},  // a second zlib stream is not read on
      {9, 0xDA, test::PatternBytes(70000, 3)},                   // more than one input buffer of trailing bytes
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes = CompressZlib(content, c.level);
    ASSERT_EQ(bytes[0], 0x78);
    ASSERT_EQ(bytes[1], c.header);
    bytes.insert(bytes.end(), c.trailing.begin(), c.trailing.end());
    TMemoryStream source(bytes);
    TDecompressionStream stream(source);
    std::vector<std::uint8_t> buffer(8000);
    ASSERT_EQ(stream.Read(buffer.data(), buffer.size()), content.size()) << c.level << "/" << c.trailing.size();
    buffer.resize(content.size());
    EXPECT_EQ(buffer, content);
    EXPECT_EQ(stream.Read(buffer.data(), buffer.size()), 0u);
    EXPECT_EQ(ReadAt(stream, 4990, 100), Slice(content, 4990, 10));
  }
}

TEST(TDecompressionStream, StreamCutShortDeliversWhatCanBeInflated) {
  const std::vector<std::uint8_t> content = test::PatternBytes(5000);
  const std::vector<std::uint8_t> whole = CompressZlib(content, 9);
  std::size_t lastDelivered = 0;
  for (std::size_t length = 0; length < whole.size(); ++length) {
    TMemoryStream source(Slice(whole, 0, length));
    TDecompressionStream stream(source);
    std::vector<std::uint8_t> delivered;
    ASSERT_NO_THROW(delivered = ReadUpTo(stream, content.size() + 1)) << length;
    ASSERT_EQ(delivered, Slice(content, 0, delivered.size())) << length;
    ASSERT_GE(delivered.size(), lastDelivered) << length;
    lastDelivered = delivered.size();
    std::uint8_t byte;
    EXPECT_EQ(stream.Read(&byte, 1), 0u) << length;
    // Only the Adler-32 trailer is missing: all the content is there.
    if (length >= whole.size() - 4) {
      EXPECT_EQ(delivered.size(), content.size()) << length;
    }
    if (delivered.size() < content.size()) {
      EXPECT_EQ(Outcome([&] { return ReadAt(stream, 5000, 0).size(); }), kReadError) << length;
    }
  }
  EXPECT_GT(lastDelivered, 0u);
}

TEST(TDecompressionStream, DamagedDataRaisesError) {
  const std::vector<std::uint8_t> content = test::PatternBytes(5000);
  const std::vector<std::uint8_t> whole = CompressZlib(content, 9);
  struct {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  } const cases[] = {
      {"header check", 1, 0xDB},
      {"reserved block type", 2, 0xFF},
      {"Adler-32", whole.size() - 1, static_cast<std::uint8_t>(whole.back() ^ 1)},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> damaged = whole;
    damaged[c.at] = c.value;
    TMemoryStream source(damaged);
    TDecompressionStream stream(source);
    EXPECT_EQ(Outcome([&] { return ReadUpTo(stream, content.size() + 1).size(); }), kDamaged) << c.what;
    // Damage stays damage after a rewind, whether met by a read or by a skip.
    EXPECT_EQ(Outcome([&] { return ReadAt(stream, 0, content.size() + 1).size(); }), kDamaged) << c.what;
    EXPECT_EQ(Outcome([&] { return ReadAt(stream, content.size() + 1, 1).size(); }), kDamaged) << c.what;
  }
}

TEST(TDecompressionStream, ForwardSkipsLandExactlyAcrossBufferEdges) {
  // Content that compresses to more than one input buffer, so that skips also cross refills of the input.
  const std::vector<std::uint8_t> content = test::PatternBytes(300000);
  TMemoryStream source(CompressZlib(content, 9));
  ASSERT_GT(source.Bytes().size(), TDecompressionStream::kInputBufferBytes);
  TDecompressionStream stream(source);
  constexpr std::size_t kScratch = TDecompressionStream::kScratchBytes;
  for (const std::size_t skip : {std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
                                 kScratch - 1, kScratch, kScratch + 1, 2 * kScratch, std::size_t{299990}}) {
    EXPECT_EQ(ReadAt(stream, static_cast<std::int64_t>(skip), 1), Slice(content, skip, 1)) << skip;
    stream.Seek(0, soFromBeginning);
    stream.Seek(7, soFromBeginning);
    EXPECT_EQ(stream.Seek(static_cast<std::int64_t>(skip - 1), soFromCurrent), static_cast<std::int64_t>(skip + 6));
    EXPECT_EQ(ReadUpTo(stream, 1), Slice(content, skip + 6, 1)) << skip;
  }
}

// The archive stream is positioned by a rewind and a forward seek each time; going on from where inflate
// stands must give the same bytes as starting over, and only going back may start over.
TEST(TDecompressionStream, RewindFollowedBySeekOnwardInflatesNothingTwice) {
  const std::vector<std::uint8_t> content = test::PatternBytes(300000);
  TMemoryStream source(CompressZlib(content, 6));
  TDecompressionStream stream(source);
  struct {
    std::int64_t offset;
    std::size_t count;
    std::uint64_t inflatedAfter;
  } const accesses[] = {
      {0, 8, 8},
      {1000, 100, 1100},
      {100000, 5000, 105000},
      {105000, 10, 105010},    // exactly where inflate stands
      {250000, 20000, 270000},
      {500, 100, 270600},      // back: starts over
      {0, 8, 270608},          // back to the start: starts over again
      {250000, 50000, 570600},
  };
  for (const auto& access : accesses) {
    EXPECT_EQ(ReadAt(stream, access.offset, access.count), Slice(content, access.offset, access.count))
        << access.offset;
    EXPECT_EQ(stream.InflatedBytes(), access.inflatedAfter) << access.offset;
  }
  // Asking for the position between the rewind and the seek changes nothing of that.
  stream.Seek(0, soFromBeginning);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(stream.Seek(300000, soFromBeginning), 300000);
  EXPECT_EQ(stream.InflatedBytes(), 570600u);
}

// A source that counts the calls made to it.
class CountingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  std::size_t Read(void* buffer, std::size_t count) override {
    ++calls;
    return TMemoryStream::Read(buffer, count);
  }
  std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override {
    ++calls;
    return TMemoryStream::Seek(offset, origin);
  }
  int calls = 0;
};

TEST(TDecompressionStream, ReadsTheSourceFromWhereItLeftItAndLeavesItAloneAtTheEnd) {
  const std::vector<std::uint8_t> content = test::PatternBytes(300000);
  CountingStream source(CompressZlib(content, 9));
  {
    TDecompressionStream stream(source);
    source.Seek(123, soFromBeginning);
    EXPECT_EQ(ReadUpTo(stream, 10), Slice(content, 0, 10));
    // Someone else moves the source between two refills of the input buffer.
    source.Seek(0, soFromEnd);
    EXPECT_EQ(ReadUpTo(stream, 299990), Slice(content, 10, 299990));
    source.calls = 0;
  }
  EXPECT_EQ(source.calls, 0) << "the destructor touched its source";
}

}  // namespace
}  // namespace tarnwell
