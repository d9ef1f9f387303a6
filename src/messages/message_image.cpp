/*
 * Converts between the message texts and their packed form. LayOutMessageImage and
 * FramePackedBlock build the block, and UnpackMessageImage reverses that at start-up: it decodes
 * the packed stream into a buffer of the declared image size and points an entry at each text.
 * Every count and offset is checked against the block and image bounds, and any mismatch gives
 * nullopt, so no entry points outside the buffer.
 */
#include "messages/message_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "packcodec/packed_decoder.h"
#include "streams/bytes.h"

namespace tarnwell {

std::optional<MessageImage> UnpackMessageImage(std::span<const std::uint8_t> block) {
  const ByteView view(block);
  if (!view.Has(0, kPackedBlockHeaderSize)) return std::nullopt;
  const std::uint32_t packedCount = view.LE32(0);
  const std::uint32_t imageSize = view.LE32(4);
  // packedCount bytes must follow the 8-byte header, and the image must be large enough for its
  // count and 18 offsets.
  if (!view.Has(kPackedBlockHeaderSize, packedCount) || imageSize < kMessageImageHeaderSize) return std::nullopt;

  MessageImage image;
  try {
    // The bytes start uninitialized; the later check that written equals imageSize ensures every
    // byte was filled. A declared size too large to allocate becomes a failure, not an exception.
    image.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(imageSize);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  image.size = imageSize;

  // The reader serves the stream; the writer (ImageWriter) counts every byte it receives and stores none past
  // the image.
  std::uint64_t written = 0;
  const std::uint16_t result = DecodePacked(
      MemoryReader(block.subspan(kPackedBlockHeaderSize, packedCount)),
      [&](const std::uint8_t* buffer, int size) {
        if (written < imageSize) {
          // With imageSize 100, written 96 and a chunk of 10, four bytes are copied and written
          // becomes 106, which fails the size check below.
          const std::size_t room = imageSize - static_cast<std::size_t>(written);
          std::memcpy(image.bytes.get() + written, buffer, std::min(room, static_cast<std::size_t>(size)));
        }
        written += static_cast<std::uint64_t>(size);
        return 0;
      });
  if (result != kPackedOk || written != imageSize) return std::nullopt;

  // The build guarantees the offsets; checking them keeps a damaged block from pointing outside the image.
  if (image.bytes[imageSize - 1] != 0) return std::nullopt;
  for (int i = 0; i < kMessageCount; ++i) {
    // The offsets follow the 4-byte count, one every 4 bytes.
    const std::uint32_t offset = LoadLE32(image.bytes.get() + 4 + 4 * i);
    if (offset >= imageSize) return std::nullopt;
    image.entries[i] = reinterpret_cast<const char*>(image.bytes.get() + offset);
  }
  return image;
}

std::vector<std::uint8_t> LayOutMessageImage(std::span<const std::string_view> texts) {
  std::vector<std::uint8_t> image(4 + 4 * texts.size());
  StoreLE32(image.data(), static_cast<std::uint32_t>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Each offset is the image's size so far, where the text is about to go: 18 texts give a first
    // offset of 76, and after "Ok" and its zero the next offset is 79.
    StoreLE32(image.data() + 4 + 4 * i, static_cast<std::uint32_t>(image.size()));
    image.insert(image.end(), texts[i].begin(), texts[i].end());
    image.push_back(0);
  }
  return image;
}

std::vector<std::uint8_t> FramePackedBlock(std::span<const std::uint8_t> image,
                                           std::span<const std::uint8_t> stream) {
  std::vector<std::uint8_t> block(kPackedBlockHeaderSize + stream.size());
  StoreLE32(block.data(), static_cast<std::uint32_t>(stream.size()));
  // Only the image's size is recorded; the block carries the packed stream, not the image itself.
  StoreLE32(block.data() + 4, static_cast<std::uint32_t>(image.size()));
  std::copy(stream.begin(), stream.end(), block.begin() + kPackedBlockHeaderSize);
  return block;
}

}  // namespace tarnwell
