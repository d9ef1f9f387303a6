#include "messages/message_table.h"

#include <array>
#include <memory>
#include <optional>

#include "messages/message_image.h"
#include "messages/packed_message_block.h"

namespace tarnwell {
namespace {

// The MessageImage, from start-up to exit, and the table's entries into it.
std::unique_ptr<std::uint8_t[]> gImage;
std::array<const char*, kMessageCount> gTable{};

}  // namespace

bool LoadMessageTable() {
  std::optional<MessageImage> image = UnpackMessageImage(PackedMessageBlock());
  if (!image) return false;
  gImage = std::move(image->bytes);
  gTable = image->entries;
  return true;
}

void ReleaseMessageTable() {
  gTable = {};
  gImage.reset();
}

const char* Message(int index) { return gTable[index]; }

}  // namespace tarnwell
