// Inputs that fuzzing found to break a promise, kept as regression cases. Each case names the target that found
// it and what was wrong.
#include <gtest/gtest.h>

#include "archive_builder/compress.h"
#include "platform/decompression_stream.h"
#include "platform/errors.h"
#include "platform/memory_stream.h"
#include "support/pattern.h"

namespace tarnwell {
namespace {

std::vector<std::uint8_t> ReadInPieces(TStream& stream, std::size_t piece) {
  std::vector<std::uint8_t> all;
  std::vector<std::uint8_t> buffer(piece);
  for (std::size_t got; (got = stream.Read(buffer.data(), piece)) > 0;) {
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
  }
  return all;
}

// decompression_stream_fuzz: a zlib stream cut short gave more content to a large read than to small ones. When
// the source had nothing more, the stream stopped without asking inflate for what it still held from the input
// already taken, so the bytes there were depended on the sizes of the reads (the input 78 9C 73 EA 74 74 gave 2
// bytes to reads of 1, 1 and 258 bytes, and 3 bytes to reads of 1 and 1537).
TEST(FuzzFindings, CutStreamDeliversTheSameContentWhateverTheReadSizes) {
  const std::vector<std::uint8_t> found = {0x78, 0x9C, 0x73, 0xEA, 0x74, 0x74};
  const std::vector<std::uint8_t> whole = builder::CompressZlib(test::PatternBytes(3000), 9);
  for (std::size_t length = 2; length <= whole.size(); ++length) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    for (const auto& source : {cut, found}) {
      TMemoryStream bytes(source);
      TDecompressionStream stream(bytes);
      const std::vector<std::uint8_t> atOnce = ReadUpTo(stream, 1 << 20);
      for (const std::size_t piece : {1, 2, 7}) {
        stream.Seek(0, soFromBeginning);
        ASSERT_EQ(ReadInPieces(stream, piece), atOnce) << length << " bytes in pieces of " << piece;
      }
    }
  }
}

// A source that delivers at most 11 bytes per read, as the finding below had it.
class ElevenAtATime : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  std::size_t Read(void* buffer, std::size_t count) override {
    return TMemoryStream::Read(buffer, std::min<std::size_t>(count, 11));
  }
};

// What reading in pieces of piece bytes gives: the bytes, then the error that ended it, if any.
std::string Pieces(const std::vector<std::uint8_t>& source, InflaterMaker inflater, std::size_t piece) {
  ElevenAtATime bytes(source);
  TDecompressionStream stream(bytes, inflater);
  std::string got;
  std::vector<std::uint8_t> buffer(piece);
  try {
    for (std::size_t n; (n = stream.Read(buffer.data(), piece)) > 0;) got.append(buffer.begin(), buffer.begin() + n);
  } catch (const Exception& error) {
    got += " / " + error.Kind() + ": " + error.Message();
  }
  return got;
}

// inflater_differential_fuzz: a block with no distance code at all left the scan of the block structure
// without a distance table (none for the first block of a stream, the table of the block before for a later
// one), so that a length code there looked its distance up in nothing, or in a stale table where zlib refuses
// it. The stream of the finding starts with such a block.
TEST(FuzzFindings, ABlockWithoutDistanceCodesGivesZlibsOutcome) {
  const std::vector<std::uint8_t> found = {
      0x78, 0xda, 0xb5, 0x00, 0x07, 0x04, 0x00, 0x41, 0x01, 0x00, 0x78, 0xda, 0xb5, 0x00, 0x02, 0x04, 0x00, 0x06,
      0xff, 0x00, 0x7e, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x8a, 0xff, 0xff, 0x00,
      0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0x5b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe,
      0xff, 0xff, 0x9e, 0xff, 0x01, 0x00, 0x78, 0xda, 0x23, 0x36, 0x01, 0x00, 0x78, 0xda, 0xb5, 0x00, 0x07, 0x04,
      0x00, 0x41, 0x01, 0x00, 0x78, 0xda, 0xb5, 0x00, 0x02, 0x04, 0x00, 0x06, 0xff, 0x00, 0x7e, 0x00, 0x00, 0x00,
      0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x8a, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
      0xff, 0xff, 0xff, 0xff, 0xff, 0x5b, 0xb5, 0x00, 0x02, 0x04, 0x00, 0x00, 0x40, 0xd0};
  for (const std::size_t piece : {1, 7, 4096}) {
    EXPECT_EQ(Pieces(found, MakeIsalInflater, piece), Pieces(found, MakeZlibInflater, piece)) << piece;
  }
}

}  // namespace
}  // namespace tarnwell
