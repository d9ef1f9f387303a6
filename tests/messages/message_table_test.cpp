/*
 * Checks the program's message table from text to packed form: each Message(i) against a
 * byte-exact list, the built-in packed block against the image that LayOutMessageImage makes from
 * that list, the program file for the absence of plain texts, and UnpackMessageImage against
 * blocks damaged one field at a time. The block starts with the packed byte count and the image
 * size, each 32-bit little-endian. The image starts with the text count, then one offset per text,
 * then the zero-terminated texts.
 */
#include "messages/message_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "messages/message_image.h"
#include "packcodec/packed_decoder.h"
#include "packcodec/packed_encoder.h"
#include "messages/packed_message_block.h"
#include "streams/bytes.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

// The texts, byte for byte: blanks at the ends of 2, 3, 4, 13 and 16, backslashes at the ends of 10 to 12.
constexpr std::string_view kExpected[kMessageCount] = {
    "Quillmere AWD->WAV converter v1.0.0",
    "Usage : tarnwell <filename.awd|filename.awd.clz>",
    "Processing ",
    " (uncompressed AudioWAD file)",
    " (compressed AudioWAD file)",
    ".aob",
    ".sti",
    ".srd",
    ".std",
    ".scd",
    "_samples_srd\\",
    "_streams_std\\",
    "_streams_scd\\",
    "Unable to open file ",
    "Ok",
    "Unknown data format",
    "Unpacking ",
    ".wav",
};

TEST(MessageTable, EveryMessageHoldsItsText) {
  for (int i = 0; i < kMessageCount; ++i) EXPECT_EQ(std::string_view(Message(i)), kExpected[i]) << i;
}

TEST(MessageTable, PackedBlockDecodesToTheMessageImage) {
  const std::span<const std::uint8_t> block = PackedMessageBlock();
  // The header must be there before its two counts are read; the first count is the number of
  // packed bytes that follow the header.
  ASSERT_GE(block.size(), kPackedBlockHeaderSize);
  EXPECT_EQ(LoadLE32(block.data()), block.size() - kPackedBlockHeaderSize);
  const PackedDecoding decoding = DecodePackedBuffer(block.subspan(kPackedBlockHeaderSize));
  ASSERT_EQ(decoding.result, kPackedOk);
  const std::vector<std::uint8_t>& image = decoding.output;
  ASSERT_EQ(image.size(), LoadLE32(block.data() + 4));
  // The decoder hands the whole image to its writer in one call of exactly the image's size.
  EXPECT_EQ(decoding.pieces, std::vector<int>{static_cast<int>(image.size())});  // one call at the end

  std::size_t textsSize = 0;
  for (const std::string_view text : kExpected) textsSize += text.size() + 1;
  // Worked layout: 18 texts need a count plus 18 offsets, 4 + 4 * 18 = 76 bytes, so the first text
  // starts at 76 and the second at 76 plus the first text's length and its zero byte.
  ASSERT_EQ(image.size(), 76 + textsSize);
  EXPECT_EQ(LoadLE32(image.data()), 18u);
  EXPECT_EQ(LoadLE32(image.data() + 4), 76u);
  EXPECT_EQ(LoadLE32(image.data() + 8), 76u + kExpected[0].size() + 1);
  // The last offset plus its text and zero byte reaches exactly the end of the image, so no bytes
  // trail the texts.
  EXPECT_EQ(LoadLE32(image.data() + 4 + 4 * 17) + kExpected[17].size() + 1, image.size());
  EXPECT_EQ(image.back(), 0);
  EXPECT_EQ(image, LayOutMessageImage(kExpected));
}

TEST(MessageTable, ProgramHoldsTheTextsOnlyPacked) {
  const std::vector<std::uint8_t> program = test::ReadFile(TARNWELL_BINARY);
  const std::string_view bytes(reinterpret_cast<const char*>(program.data()), program.size());
  // Each of these texts must be absent from the program file's bytes, so they can be there only in
  // packed form.
  EXPECT_EQ(bytes.find(kExpected[0]), std::string_view::npos);
  EXPECT_EQ(bytes.find(kExpected[1]), std::string_view::npos);
  EXPECT_EQ(bytes.find(kExpected[3]), std::string_view::npos);
}

// Packs and frames any image, so that a malformed layout arrives inside a well-formed block and
// only the layout checks of UnpackMessageImage can refuse it.
std::vector<std::uint8_t> BlockOf(std::vector<std::uint8_t> image) { return FramePackedBlock(image, EncodePacked(image)); }

// bytes with the 32-bit number at offset replaced by value.
std::vector<std::uint8_t> WithLE32(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  // Least significant byte first; at() throws if the four bytes run past the end.
  for (std::size_t i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

TEST(MessageTable, DamagedBlocksAreRefused) {
  const std::span<const std::uint8_t> real = PackedMessageBlock();
  const std::vector<std::uint8_t> good(real.begin(), real.end());
  const std::uint32_t imageSize = LoadLE32(good.data() + 4);
  const auto changed = [&](std::size_t offset, std::uint32_t value) { return WithLE32(good, offset, value); };
  // Keeps the 8 header bytes and streamSize stream bytes and rewrites the packed count to
  // streamSize, so the count agrees and only the shortened stream is at fault.
  const auto cut = [&](std::size_t streamSize) {
    return WithLE32(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(8 + streamSize)),
                    0, static_cast<std::uint32_t>(streamSize));
  };
  const std::vector<std::uint8_t> image = LayOutMessageImage(kExpected);
  // The offset of text 9 is moved to the image size, so it points just past the last byte.
  const std::vector<std::uint8_t> farOffset = WithLE32(image, 4 + 4 * 9, static_cast<std::uint32_t>(image.size()));
  std::vector<std::uint8_t> unterminated = image;
  unterminated.at(image.size() - 1) = '!';
  // One byte short of the 76 bytes that the count and the offsets need.
  const std::vector<std::uint8_t> tiny(75, 0);

  const struct {
    const char* name;
    std::vector<std::uint8_t> block;
  } cases[] = {
      {"empty", {}},
      {"cut inside the counts", std::vector<std::uint8_t>(good.begin(), good.begin() + 7)},
      {"packed count past the block", changed(0, static_cast<std::uint32_t>(good.size() - 7))},
      {"stream decodes to one byte fewer than the image size", changed(4, imageSize + 1)},
      {"stream decodes to one byte more than the image size", changed(4, imageSize - 1)},
      {"image size 0", changed(4, 0)},
      {"image size beyond any memory", changed(4, 0xFFFFFFFFu)},
      {"stream cut to half", cut((good.size() - 8) / 2)},
      {"stream cut by one byte", cut(good.size() - 9)},
      {"image smaller than its offsets", BlockOf(tiny)},
      {"offset at the end of the image", BlockOf(farOffset)},
      {"last text without its zero byte", BlockOf(unterminated)},
  };
  // Every damaged block yields no image at all.
  for (const auto& c : cases) EXPECT_FALSE(UnpackMessageImage(c.block).has_value()) << c.name;

  // The undamaged copy does unpack, so each refusal above comes from its one change.
  const std::optional<MessageImage> unpacked = UnpackMessageImage(good);
  ASSERT_TRUE(unpacked.has_value());
  for (int i = 0; i < kMessageCount; ++i) EXPECT_EQ(std::string_view(unpacked->entries[i]), kExpected[i]) << i;
}

// The program over a damaged block ends at start-up: no output at all, exit code 0.
TEST(MessageTable, StartUpWithADamagedBlockEndsSilently) {
  test::ScratchDir scratch;
  // Both programs carry a damaged block; each is run without arguments and with an archive
  // pattern.
  for (const char* program : {TARNWELL_SHORT_IMAGE_BINARY, TARNWELL_BROKEN_STREAM_BINARY}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"*.awd"}}) {
      const test::ProgramResult result = test::RunBinary(program, args);
      EXPECT_EQ(result.output, "") << program;
      EXPECT_EQ(result.exitCode, 0) << program;
    }
  }
}

}  // namespace
}  // namespace tarnwell
