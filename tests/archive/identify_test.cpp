/*
 * Checks that IdentifyArchive classifies an archive from its first kIdentifyBytes bytes alone. The
 * AWAD signature at the start means a plain archive; otherwise only two zlib headers at offset 4
 * mean a compressed one.
 */
#include "archive/identify.h"

#include <gtest/gtest.h>

namespace tarnwell {
namespace {

struct IdentifyCase {
  const char* what;
  std::array<std::uint8_t, kIdentifyBytes> head;
  ArchiveKind expected;
};

// Only 0x78 0xDA and 0x78 0x9C at offsets 4 and 5 count. Other zlib headers, one at offset 0, or a
// lower-case signature all give kNone.
TEST(IdentifyArchive, FirstEightBytesDecide) {
  const IdentifyCase cases[] = {
      {"signature alone (4-byte file)", {'A', 'W', 'A', 'D', 0, 0, 0, 0}, ArchiveKind::kPlain},
      {"signature wins over a zlib header", {'A', 'W', 'A', 'D', 0x78, 0xDA, 0, 0}, ArchiveKind::kPlain},
      {"best compression header", {1, 2, 3, 4, 0x78, 0xDA, 9, 9}, ArchiveKind::kCompressed},
      {"default compression header", {0, 0, 0, 0, 0x78, 0x9C, 0, 0}, ArchiveKind::kCompressed},
      {"fastest compression header", {0, 0, 0, 0, 0x78, 0x01, 0, 0}, ArchiveKind::kNone},
      {"low compression header", {0, 0, 0, 0, 0x78, 0x5E, 0, 0}, ArchiveKind::kNone},
      {"small window header", {0, 0, 0, 0, 0x68, 0xDE, 0, 0}, ArchiveKind::kNone},
      {"zlib header at the start is not enough", {0x78, 0xDA, 0, 0, 0, 0, 0, 0}, ArchiveKind::kNone},
      {"signature in lower case", {'a', 'w', 'a', 'd', 0, 0, 0, 0}, ArchiveKind::kNone},
      {"empty file", {0, 0, 0, 0, 0, 0, 0, 0}, ArchiveKind::kNone},
  };
  for (const IdentifyCase& c : cases) {
    EXPECT_EQ(IdentifyArchive(c.head), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tarnwell
