// The MessageImage: the decoded form of the message texts, and the PackedBlock that holds it packed.
//
// MessageImage layout (32-bit numbers, least significant byte first): the message count (18), for each message
// the offset of its text from the start of the image, then the texts in index order, each followed by one zero
// byte. PackedBlock layout: the packed count, the image size, then the packed stream.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "messages/message_table.h"

namespace tarnwell {

inline constexpr std::size_t kPackedBlockHeaderSize = 8;
inline constexpr std::size_t kMessageImageHeaderSize = 4 + 4 * kMessageCount;

// An unpacked MessageImage with the entry of every message pointing into it.
struct MessageImage {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  std::array<const char*, kMessageCount> entries{};
};

// Decodes block into a MessageImage. Fails (nullopt) when the block is too short for its counts, the decoder
// does not return 0, the stream decodes to more or fewer bytes than the image size, or the image does not hold
// its 18 offsets, each inside the image, and end in a zero byte (so every text ends inside it).
std::optional<MessageImage> UnpackMessageImage(std::span<const std::uint8_t> block);

// Lays out the MessageImage of texts (build time).
std::vector<std::uint8_t> LayOutMessageImage(std::span<const std::string_view> texts);

// The PackedBlock of image packed as stream (build time).
std::vector<std::uint8_t> FramePackedBlock(std::span<const std::uint8_t> image,
                                           std::span<const std::uint8_t> stream);

}  // namespace tarnwell
