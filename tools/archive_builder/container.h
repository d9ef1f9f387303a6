// Building archive containers in memory: the plain layout (signature, entry count, directory, entry data) and,
// later, its compressed form. Every field can be chosen, so that tests can build damaged archives too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::builder {

struct ContainerEntry {
  std::string name;                  // up to 16 bytes are stored; a 16-byte name has no zero byte
  std::vector<std::uint8_t> data;    // placed after the directory, in entry order
  std::optional<std::uint32_t> size;    // stored instead of data.size() when set
  std::optional<std::uint32_t> offset;  // stored instead of the data's real offset when set
};

struct ContainerOptions {
  std::string signature = "AWAD";
  std::optional<std::uint32_t> entryCount;  // stored instead of the number of entries when set
};

// The bytes of a plain archive holding entries.
std::vector<std::uint8_t> BuildContainer(const std::vector<ContainerEntry>& entries,
                                         const ContainerOptions& options = {});

}  // namespace tarnwell::builder
