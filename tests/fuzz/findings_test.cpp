// Inputs that fuzzing found to break a promise, kept as regression cases. Each case names the target that found
// it and what was wrong.
#include <gtest/gtest.h>

#include "archive_builder/compress.h"
#include "compression/decompression_stream.h"
#include "streams/errors.h"
#include "streams/memory_stream.h"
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

}  // namespace
}  // namespace tarnwell
