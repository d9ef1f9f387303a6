// The PackedBlock: the message texts in packed form, as the build generated them. Layout (all numbers 32-bit,
// least significant byte first): the packed count, the image size, then packed-count bytes of packed stream
// that decode to the MessageImage.
#pragma once

#include <cstdint>
#include <span>

namespace tarnwell {

// The block that the build embedded in the program. Defined by the generated source alone.
std::span<const std::uint8_t> PackedMessageBlock();

}  // namespace tarnwell
