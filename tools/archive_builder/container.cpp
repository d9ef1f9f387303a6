/*
 * Writes a plain container: a 4-byte signature, a count word and a directory of 28-byte records,
 * then the data of each entry appended in entry order. Each record holds a 16-byte name, a size
 * word at 16 and an offset word at 20; its last four bytes stay zero.
 */
#include "archive_builder/container.h"

#include <algorithm>

#include "streams/bytes.h"

namespace tarnwell::builder {

std::vector<std::uint8_t> BuildContainer(const std::vector<ContainerEntry>& entries,
                                         const ContainerOptions& options) {
  constexpr std::size_t kEntryBytes = 28;
  // Zero-filled from the start, so a short signature, a short name and bytes 24..27 of each record
  // stay zero.
  std::vector<std::uint8_t> out(8 + kEntryBytes * entries.size(), 0);
  std::copy_n(options.signature.begin(), std::min<std::size_t>(4, options.signature.size()), out.begin());
  StoreBE32(out.data() + 4, options.entryCount.value_or(static_cast<std::uint32_t>(entries.size())));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ContainerEntry& entry = entries[i];
    const std::size_t at = 8 + kEntryBytes * i;
    std::copy_n(entry.name.begin(), std::min<std::size_t>(16, entry.name.size()), out.begin() + at);
    // This is taken before the insert, so it is where this entry's data begins. With two entries,
    // the first data starts at 8 + 2 * 28 = 64.
    const auto offset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), entry.data.begin(), entry.data.end());
    StoreBE32(out.data() + at + 16, entry.size.value_or(static_cast<std::uint32_t>(entry.data.size())));
    StoreBE32(out.data() + at + 20, entry.offset.value_or(offset));
  }
  return out;
}

}  // namespace tarnwell::builder
