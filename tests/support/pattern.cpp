/*
 * Each byte takes one linear congruential step from start and adds the state's top four bits to
 * 'a', giving 'a' to 'p'. Equal arguments give equal bytes.
 */
#include "support/pattern.h"

namespace tarnwell::test {

std::vector<std::uint8_t> PatternBytes(std::size_t count, std::uint32_t start) {
  std::vector<std::uint8_t> bytes(count);
  std::uint32_t state = start;
  for (std::uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>('a' + (state >> 28));
  }
  return bytes;
}

}  // namespace tarnwell::test
