// Reading and writing fixed-width numbers in byte buffers, built from shifts so that the host's byte order
// never matters, and a bounded view that knows the length of what it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnwell {


constexpr std::uint32_t LoadBE32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
constexpr std::uint32_t LoadLE32(const std::uint8_t* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}
constexpr std::uint64_t LoadLE64(const std::uint8_t* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}
constexpr std::uint16_t LoadLE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr void StoreLE16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}
constexpr void StoreLE32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
constexpr void StoreBE32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A read-only view of bytes whose reads are checked against its length: Has tells whether a field lies
// wholly inside; the loads expect the caller to have asked.
class ByteView {
 public:
  ByteView() = default;
  explicit ByteView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  // True when the count bytes from offset lie wholly inside the view.
  bool Has(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::uint8_t U8(std::size_t offset) const { return bytes_[offset]; }
  std::uint32_t BE32(std::size_t offset) const { return LoadBE32(bytes_.data() + offset); }
  std::uint32_t LE32(std::size_t offset) const { return LoadLE32(bytes_.data() + offset); }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace tarnwell
